// Tells when a file in a folder may have changed: a watcher on the folder and
// on the file (armed again when the file is replaced or made), and a slow
// look now and then for folders that tell no watcher (network, FUSE).
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;
class QThread;

class FileWatch : public QObject {
    Q_OBJECT
  public:
    // lookms: how often it says so without a watcher's word.
    FileWatch(const QString& folder, const QString& name, int lookms, QObject* parent = nullptr);
    ~FileWatch() override;

  signals:
    void maybechanged();

  private:
    // The watcher lives on a thread of its own: arming it looks the path up,
    // which a hung mount would hold.
    QThread* thread_;
    QFileSystemWatcher* watcher_;
    QTimer look_;
};
