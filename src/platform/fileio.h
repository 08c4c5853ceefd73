// Files on disk. Every function returns 0 or the program's error number
// (14 out of memory, 53 file not found, 55 file already open, 57 device I/O,
// 58 file already exists, 61 disk full, 68 drive not available, 70 permission
// denied, 75 path/file access error, 76 path not found). Files are created
// readable by the user alone. A target that is a symbolic link is written
// through it, so a log kept elsewhere by a link stays where the user put it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// A missing file or directory below a mount point that is not mounted (one of
// /etc/fstab, or a removable medium's directory under /media or /run/media)
// counts as a drive that is not available (68).
int errnumber(int posixerrno, const QString& path);

// Reads a whole regular file; a directory or device is refused (75).
int readfile(const QString& path, QByteArray& out);

// Writes data to a new file beside target and flushes it to disk; tmp names it.
int preparefile(const QString& target, const QByteArray& data, QString& tmp);
// Renames a prepared file over target and flushes the directory.
int commitfile(const QString& tmp, const QString& target);
// preparefile then commitfile; on failure target is untouched and no file is left.
int writefileatomic(const QString& target, const QByteArray& data);

int appendfile(const QString& path, const QByteArray& data);
int removefile(const QString& path);
int renamefile(const QString& from, const QString& to);
int renamenoreplace(const QString& from, const QString& to);
int linkfile(const QString& existing, const QString& newname);
// A second name for a file that never replaces one (58 when newname exists);
// on a file system without hard links, a copy flushed to disk.
int linkorcopy(const QString& existing, const QString& newname);
int makedirectory(const QString& path); // with its parents, mode 0700

bool fileexists(const QString& path);
bool isdirectory(const QString& path);
std::optional<QDateTime> filemodified(const QString& path);

// Program file of a process, " (deleted)" stripped; nothing when unreadable.
std::optional<QString> processexe(int64_t pid);
QString ownexepath();
int64_t ownpid();
