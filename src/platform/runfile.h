// The run file beside each autosave file: its name and ".run", locked by the
// run that made it for as long as that process lives. A later start tells by
// the lock the files of a finished run from those of a copy that still runs
// (copies with other Windows directories share the state directory); the
// kernel drops the lock however the process ends.
#pragma once

#include <QByteArray>
#include <QString>

class RunFile {
  public:
    RunFile() = default;
    ~RunFile(); // gives up the lock, the file stays
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    // A new run file with a name of its own in dir, locked and holding text,
    // then the autosave file beside it: a new empty file, mode 0600, named as
    // the run file without ".run". 0 or the error number.
    int create(const QString& dir, const QByteArray& text, QString& autosave);
    // Locks the run file of a finished run (made when missing and make is
    // set): FileAlreadyOpen while its run goes on, FileNotFound when there is none.
    int take(const QString& path, bool make);
    // Replaces the text in place: the file keeps its lock.
    int write(const QByteArray& text);
    // Removes the run file and gives up its lock.
    int remove();
    // Gives up the lock; the file stays.
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    QString path_;
};

QString runfilename(const QString& autosave); // autosave + ".run"

enum class RunState { Missing, Running, Over };
// Whether the run of a run file still goes on; Missing when there is no
// such file.
RunState runstate(const QString& runfile);

// A regular file of this user, not a link.
bool ownregularfile(const QString& path);
