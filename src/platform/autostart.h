// Where the desktop finds the programs it starts at login (XDG autostart)
// and the entries of its applications.
#pragma once

#include <QString>
#include <QStringList>

QString userautostartdir();        // $XDG_CONFIG_HOME/autostart
QStringList systemautostartdirs(); // each of $XDG_CONFIG_DIRS + "/autostart", most important first
// Where desktop entries of applications live: $XDG_DATA_HOME, then each of
// $XDG_DATA_DIRS, each + "/applications", most important first.
QStringList applicationsdirs();
// Names of the ".desktop" files in a directory; none when it cannot be read.
QStringList desktopfilenames(const QString& dir);
// The executable file a desktop runs for a program: an absolute path when it
// names one, a bare name looked up on $PATH; empty when there is none.
QString findprogram(const QString& program);
QStringList currentdesktops(); // $XDG_CURRENT_DESKTOP
