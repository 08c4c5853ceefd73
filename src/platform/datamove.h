// The one move of the data from one folder to another, which may be on
// another file system. A run cut short anywhere leaves a state the next
// start takes up again: every file is copied under a scratch name, flushed
// and renamed into place beneath a marker that says a copy is under way;
// once all of it is on disk the marker says the copy is whole; only then
// are the originals removed, and last the marker. No symbolic link is
// followed: a link moves as a link, so a shared folder behind one is never
// copied nor emptied.
#pragma once

#include <QString>
#include <QStringList>

enum class MoveStage { None, Copying, Copied };

struct MoveFailure {
    QString path, reason; // empty: done
    bool failed() const { return !reason.isEmpty(); }
};

// Where a move into the folder to stands, by its marker.
MoveStage movestage(const QString& to);
// The names of the entries in a folder; none when it cannot be read.
QStringList foldernames(const QString& dir);
// Copies the entries names of from into to (made with its parents, 0700)
// and marks the copy whole.
MoveFailure copyentries(const QString& from, const QString& to, const QStringList& names);
// Removes the entries names of from (a folder with all it holds, a link
// itself), then the marker in to.
MoveFailure removemoved(const QString& from, const QString& to, const QStringList& names);
