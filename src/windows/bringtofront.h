// An open window of the program asked for again comes back in front:
// restored when the user had minimised it, raised and given the focus.
#pragma once

#include <QWidget>

inline void bringtofront(QWidget* w) {
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
}
