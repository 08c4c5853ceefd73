// Desktop entries as the Desktop Entry Specification defines them: the keys
// of an entry's main group, the arguments of its Exec value, and the program
// the entry of an application id starts.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The keys of the [Desktop Entry] group, values unescaped; other groups are
// actions and translations the desktop does not start from.
QHash<QString, QString> desktopentry(const QByteArray& data);

// The arguments of an Exec value, unquoted; nothing when it is malformed.
std::optional<QStringList> execarguments(const QString& exec);

// The program file that the entry ID.desktop starts: the first such entry in
// the applications folders of the XDG data directories decides; its program
// is looked up on $PATH when it is a bare name, and links are followed, so
// the path reads as the running process's would. Empty when there is no
// entry, it is hidden, or its program is not there.
QString desktopentryprogram(const QString& id);
