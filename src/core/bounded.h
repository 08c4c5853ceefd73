// Reads of the history folder that may hang (a stalled network or FUSE
// mount): run on a thread of their own and waited for a bounded time, so that
// no window, and no tick behind it, waits on the folder.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// How long a read of the history folder may go without progress (no file
// opened, no chunk read) before it counts as hung.
inline constexpr int historyanswerms = 2000;

// A read of the history folder that ended, or none when it made no progress
// for the bound (or, uncounted, did not end within it): then the thread is left to end with the mount or the
// process, and while it waits no other read of the folder is begun. A large
// history that is read on never counts as hung.
class BoundedRead {
  public:
    template <class T>
    std::optional<T> run(std::function<T()> work,
                         std::shared_ptr<const std::atomic<uint64_t>> progress = nullptr,
                         int idlems = historyanswerms) {
        if (waiting_ && !waiting_->done()) return std::nullopt;
        auto job = std::make_shared<Job<T>>();
        waiting_ = job;
        std::thread([job, work = std::move(work)] { job->finish(work()); }).detach();
        // Without a count of its progress, a read is given the bound in all.
        static const std::atomic<uint64_t> none{0};
        return job->wait(progress ? *progress : none, idlems);
    }

  private:
    struct Waiting {
        virtual ~Waiting() = default;
        virtual bool done() = 0;
    };
    template <class T> struct Job : Waiting {
        std::mutex m;
        std::condition_variable cv;
        std::optional<T> out;
        bool done() override {
            std::lock_guard l(m);
            return out.has_value();
        }
        void finish(T r) {
            std::lock_guard l(m);
            out = std::move(r);
            cv.notify_all();
        }
        std::optional<T> wait(const std::atomic<uint64_t>& progress, int idlems) {
            using namespace std::chrono;
            std::unique_lock l(m);
            uint64_t seen = progress.load();
            auto quiet = steady_clock::now();
            while (!cv.wait_for(l, milliseconds(100), [this] { return out.has_value(); })) {
                if (const uint64_t now = progress.load(); now != seen) {
                    seen = now;
                    quiet = steady_clock::now();
                } else if (steady_clock::now() - quiet >= milliseconds(idlems)) {
                    return std::nullopt;
                }
            }
            return std::move(out);
        }
    };
    std::shared_ptr<Waiting> waiting_;
};
