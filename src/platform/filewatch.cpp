#include "platform/filewatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// Watches the folder, and the file where it is there: a replace by rename
// leaves the watcher on the old file, so each word arms it again.
void arm(QFileSystemWatcher* w, const QString& folder, const QString& file) {
    if (!w->directories().contains(folder) && QFileInfo(folder).isDir()) w->addPath(folder);
    if (!w->files().contains(file) && QFileInfo(file).isFile()) w->addPath(file);
}

} // namespace

FileWatch::FileWatch(const QString& folder, const QString& name, int lookms, QObject* parent)
    : QObject(parent), thread_(new QThread), watcher_(new QFileSystemWatcher) {
    const QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString file = dir + "/" + name;
    QFileSystemWatcher* w = watcher_;
    w->moveToThread(thread_);
    const auto changed = [this, w, dir, file] {
        arm(w, dir, file);
        emit maybechanged();
    };
    connect(w, &QFileSystemWatcher::directoryChanged, w, changed);
    connect(w, &QFileSystemWatcher::fileChanged, w, changed);
    thread_->start();
    QMetaObject::invokeMethod(w, [w, dir, file] { arm(w, dir, file); }, Qt::QueuedConnection);
    connect(&look_, &QTimer::timeout, this, &FileWatch::maybechanged);
    look_.start(lookms);
}

FileWatch::~FileWatch() {
    thread_->quit();
    // A thread held by a hung mount is left to end with the process.
    if (!thread_->wait(QDeadlineTimer(1000))) return;
    delete watcher_; // its thread ended: no event of it runs any more
    delete thread_;
}
