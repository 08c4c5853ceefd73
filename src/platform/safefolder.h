// Folders and files reached without following a symbolic link: each part
// below a folder the user chose is opened relative to its parent's handle
// with O_NOFOLLOW, so a link planted by another machine in a shared folder
// can neither turn a write onto another file nor a read onto one. Errors are
// errno values (0: done); a link is ELOOP, a part that is no folder ENOTDIR.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// An open file descriptor, closed with its owner.
class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& o) noexcept : fd_(o.release()) {}
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    int fd() const { return fd_; }
    bool isopen() const { return fd_ >= 0; }
    int release();

  private:
    int fd_ = -1;
};

class SafeFolder {
  public:
    enum class Kind { File, Folder, Link, Other };
    struct Entry {
        QString name;
        Kind kind;
    };

    SafeFolder() = default;
    // The folder at path as the system finds it (the user's own choice may be
    // a link): the root below which nothing is followed.
    static SafeFolder open(const QString& path, int& error);
    bool isopen() const { return dir_.isopen(); }

    // A folder inside, never through a link; made (0700) when create is set
    // and it is not there.
    SafeFolder sub(const QString& name, bool create, int& error) const;
    // A regular file inside, for reading; a link, a folder or a device is refused.
    FileHandle openread(const QString& name, int& error) const;
    // A regular file inside, for appending (and reading its tail), made 0600
    // when it is not there.
    FileHandle openappend(const QString& name, int& error) const;
    // A new file inside holding data, flushed; EEXIST when the name is taken.
    // scratch: a name only this writer uses, where data is written whole
    // before it takes the name, so no crash leaves the name half-made.
    int createexclusive(const QString& name, QByteArrayView data, const QString& scratch) const;
    // The size of a regular file inside, a link not followed; -1 when there is none.
    qint64 size(const QString& name) const;
    // Replaces name with a file holding data, by way of scratch (a name of
    // the writer's own, so a write cut short leaves at most that one behind,
    // taken up again by the next); flushed, the folder too.
    int replace(const QString& name, const QString& scratch, QByteArrayView data) const;
    // A new or emptied regular file inside, for writing, made 0600.
    FileHandle openwrite(const QString& name, int& error) const;
    // One name inside given another, replacing what had it (a link, not what it names).
    int rename(const QString& from, const QString& to) const;
    // One entry removed: a file or link itself, or an empty folder; 0 also when it is gone.
    int remove(const QString& name, Kind kind) const;
    // What a link inside names, as it stands.
    QByteArray linktarget(const QString& name, int& error) const;
    // A link inside naming target; EEXIST when the name is taken.
    int makelink(const QByteArray& target, const QString& name) const;
    int flush() const; // the folder's entries flushed to disk; 0 or errno
    // Every entry but "." and "..", with its kind as it is (a link stays a link).
    std::vector<Entry> entries(int& error) const;
    // The device and inode of the folder: the same folder again, or another
    // one mounted over its path since.
    QByteArray identity() const;

  private:
    explicit SafeFolder(FileHandle dir) : dir_(std::move(dir)) {}
    // A regular file inside opened with flags (made 0600 where they create it).
    FileHandle openregular(const QString& name, int flags, int& error) const;
    FileHandle dir_;
};

// Writes all of data at the file's end; 0 or errno.
int appendall(int fd, QByteArrayView data);
int flushfile(int fd); // fdatasync; 0 or errno
// The file's size; -1 when it cannot be told.
qint64 filesize(int fd);
// At most most bytes from the file's end (all of a smaller file).
QByteArray readtail(int fd, qint64 most, int& error);
// Reads the file from its start in chunks of at most chunk bytes, handing
// each to take, which returns false to stop; at most limit bytes in all.
// Returns errno or 0; truncated is set when the file held more than limit.
int readchunks(int fd, qint64 limit, qint64 chunk,
               const std::function<bool(QByteArrayView)>& take, bool& truncated);
// The system's words for an errno value; a link refused says so.
QString errortext(int error);
