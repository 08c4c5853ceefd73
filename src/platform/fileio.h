// Files on disk. Every function returns 0 or the program's error number
// (platform/errors.h). Files are created readable by the user alone.
//
// A write to a name that is a symbolic link goes to the file it names only
// when the user owns the link and no one else can write the folder that holds
// it, at each link of a chain: a log kept elsewhere by the user's own link
// stays where the user put it, but a link planted in a shared folder cannot
// turn a write onto another file. Any other link is refused (LinkRefused), and the
// file it names is left untouched.
#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// A missing file or directory below a mount point that is not mounted (one of
// /etc/fstab, or a removable medium's directory under /media or /run/media)
// counts as a drive that is not available.
int errnumber(int posixerrno, const QString& path);

// Where the medium of path is mounted, as a message of DriveNotAvailable names it: the
// mount point that is missing, else the deepest one that holds path.
QString mountpointof(const QString& path);

// The last failure of a function here: the file it concerned and the reason
// in words (the system's, or why a link was refused).
struct FileFailure {
    int number = 0;
    QString path;
    QString reason;
};
FileFailure lastfilefailure();
void clearfilefailure();

// Reads a whole regular file; a directory or device is refused (PathFileAccessError).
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
// A second name for a file that never replaces one (FileAlreadyExists when newname exists);
// on a file system without hard links, a copy flushed to disk. A link at
// existing is followed as a write would follow it.
int linkorcopy(const QString& existing, const QString& newname);
int makedirectory(const QString& path); // with its parents, mode 0700
// One folder, mode 0700, in a folder that must be there (a folder never made
// where a medium is not mounted); 0 also when it is there. A symbolic link at
// path counts only where a write would follow it.
int makefolder(const QString& path);

bool fileexists(const QString& path);
bool isdirectory(const QString& path);
std::optional<QDateTime> filemodified(const QString& path);

// Program file of a process, " (deleted)" stripped; nothing when unreadable.
std::optional<QString> processexe(int64_t pid);
QString ownexepath();
// When a process started, up to a second early (the system keeps its boot
// time in whole seconds); nothing when unreadable.
std::optional<QDateTime> processstarted(int64_t pid);
int64_t ownpid();
