// Reads of the history folder that may hang (a stalled network or FUSE
// mount): run on a thread of their own and waited for a bounded time, so that
// no window, and no tick behind it, waits on the folder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// How long a window waits for the history folder before it shows this
// machine's own journal alone.
inline constexpr int historyanswerms = 2000;

// A read of the history folder that ended within the bound, or none: then
// the thread is left to end with the mount or the process, and while it
// waits no other read of the folder is begun.
class BoundedRead {
  public:
    template <class T> std::optional<T> run(std::function<T()> work, int boundms = historyanswerms) {
        if (waiting_ && !waiting_->done()) return std::nullopt;
        auto job = std::make_shared<Job<T>>();
        waiting_ = job;
        std::thread([job, work = std::move(work)] { job->finish(work()); }).detach();
        return job->wait(boundms);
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
        std::optional<T> wait(int boundms) {
            std::unique_lock l(m);
            cv.wait_for(l, std::chrono::milliseconds(boundms), [this] { return out.has_value(); });
            return std::move(out);
        }
    };
    std::shared_ptr<Waiting> waiting_;
};
