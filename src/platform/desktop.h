// What the desktop tells about itself: the Windows directory, the date and
// time format of the user's locale, the desktop shell, the state directory;
// and the display the windows go to.
#pragma once

#include <QString>

QString defaultwindir();       // $ZARN_WINDIR, else $XDG_CONFIG_HOME/zarn
QString statedirectory();      // $XDG_STATE_HOME/zarn
QString localeshortdate();     // LC_TIME's date as a pattern such as "dd/MM/yy"; empty if none
QString localetimeseparator(); // LC_TIME's separator of hours and minutes; empty if none
QString desktopshell();        // program name of the running desktop shell; empty if none
// Asked before Qt tries to open its platform: empty when the one it will
// use has its display server named, else a line saying what is missing.
QString missingdisplay(int argc, char** argv);
// Sends at once what the program's windows asked of the display server.
void flushdisplay();
