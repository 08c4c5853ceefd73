// Starting the program at login: through the desktop's autostart entries, or
// the BackMenu shell's start-up file when system.ini names that shell.
#pragma once

enum class AutoloadButton { Shown, Hidden, Greyed };

// How the preferences dialog shows its Autoload button.
AutoloadButton detectautoload();
// Adds the program to the desktop's autostart; true when it was added and the
// button is to be hidden. A failure shows nothing and leaves no entry behind.
bool addautoload();
