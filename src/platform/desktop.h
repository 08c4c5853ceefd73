// What the desktop tells about itself: the Windows directory, the date and
// time format of the user's locale, the desktop shell, the state directory;
// and the display the windows go to.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QIcon;

QString defaultwindir();       // $ZARN_WINDIR, else $XDG_CONFIG_HOME/zarn
QString statedirectory();      // $XDG_STATE_HOME/zarn
QString datadirectory();       // $XDG_DATA_HOME/zarn; empty while $ZARN_WINDIR holds the data
QString localeshortdate();     // LC_TIME's date as a pattern such as "dd/MM/yy"; empty if none
QString localetimeseparator(); // LC_TIME's separator of hours and minutes; empty if none
QString desktopshell();        // program name of the running desktop shell; empty if none
// Asked before Qt tries to open its platform: empty when the one it will
// use has its display server named, else a line saying what is missing.
QString missingdisplay(int argc, char** argv);
// Before Qt opens its platform: under X11 the windows' pixels go to the
// server over the socket, not through shared memory (unless the user's
// environment says otherwise).
void drawoversocket();
// Sends at once what the program's windows asked of the display server.
void flushdisplay();
// An icon as an X11 window's _NET_WM_ICON holds it, made once: each picture
// its width, height and pixels, as Qt would make them at every change. Empty
// where the display is not X11's.
QList<uint32_t> x11icon(const QIcon& icon);
// Shows such an icon as the window's, and sends it at once; false where it
// cannot (not X11, nothing made), the icon then being Qt's to set.
bool setx11icon(uint32_t window, const QList<uint32_t>& icon);
// While a window of the program is out of sight and only its icon changes
// (the blink), Qt need not hear the window's property changes: each change
// of the icon would come back to Qt and wake it twice. Quiet, Qt hears again
// by itself when the window is mapped, exposed or focused (a restore by the
// window manager), and then reads the window's state anew; hearx11window
// ends it from the program's side. One window at a time; nothing where the
// display is not X11's.
void quietx11window(uint32_t window);
void hearx11window();
// Quiets the window as above, and swaps its icon between two such pictures
// (shown, the one it has now, and next) every interval ms from a thread of
// its own, so that the event loop sleeps until a restore. The thread ends
// before hearx11window returns, and at a restore by the window manager,
// which then calls restored from the event loop: the icon is then the
// caller's to set again. False where it cannot (not X11, nothing made).
bool blinkx11window(uint32_t window, const QList<uint32_t>& shown, const QList<uint32_t>& next,
                    int interval, const std::function<void()>& restored);
