#include "platform/sound.h"

#include <QCoreApplication>
#include <QFile>

#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The program's sound file: beside the program when run from the build, else
// where the install put it.
QString soundpath(const QString& file) {
    const QStringList dirs = {QCoreApplication::applicationDirPath(),
                              QCoreApplication::applicationDirPath() + "/../share/zarn",
                              QStringLiteral(ZARN_DATADIR), QStringLiteral(ZARN_SOURCE_RESOURCES)};
    for (const QString& dir : dirs)
        if (QFile::exists(dir + "/" + file)) return dir + "/" + file;
    return {};
}

} // namespace

CanberraSound::CanberraSound() {
    if (ca_context_create(&ctx) != CA_SUCCESS) ctx = nullptr;
}

CanberraSound::~CanberraSound() {
    if (ctx) ca_context_destroy(ctx);
}

namespace {

struct Done {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
};

void finished(ca_context*, uint32_t, int, void* userdata) {
    auto* done = static_cast<Done*>(userdata);
    std::lock_guard lock(done->m);
    done->finished = true;
    done->cv.notify_all();
}

} // namespace

void CanberraSound::play(const QString& file) {
    if (!ctx) return;
    const QString path = soundpath(file);
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) return;
    if (!path.isEmpty())
        ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData());
    else
        ca_proplist_sets(props, CA_PROP_EVENT_ID, "bell");
    ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Zarn");
    // The sound plays to its end before the caller goes on; without a sound
    // device the call fails at once and nothing is waited for. A bounded wait
    // keeps a stuck sound server from stopping the program.
    static Done done; // outlives every callback of the context
    {
        std::lock_guard lock(done.m);
        done.finished = false;
    }
    if (ca_context_play_full(ctx, 1, props, finished, &done) == CA_SUCCESS) {
        std::unique_lock lock(done.m);
        if (!done.cv.wait_for(lock, std::chrono::seconds(3), [] { return done.finished; })) {
            lock.unlock();
            ca_context_cancel(ctx, 1);
        }
    }
    ca_proplist_destroy(props);
}

void CanberraSound::beep() {
    if (ctx) ca_context_play(ctx, 0, CA_PROP_EVENT_ID, "dialog-question", nullptr);
}
