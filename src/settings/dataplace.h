// Where the log and what is kept beside it live by default, and their one
// move out of the folder of the settings, where earlier versions kept them.
#pragma once

#include <QString>

// The log directory for the logfilepath setting as read (empty when there is
// none): the user's own choice, else the default place, or the old one while
// the log still lies there.
QString placeoflog(const QString& setting);
// At a start, before the log is read: the data of a user who chose no place
// move from the old default into the new one, or a move cut short goes on.
// Where it cannot be made the old place stays in use, and the next start
// tries again. The note to show once, empty when there is none.
QString settledataplace();
// A log path as a run before the move knew it, where it lies since.
QString movedlog(const QString& path);
