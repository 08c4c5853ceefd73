// Window geometry is laid out in twips (1/1440 inch): 15 twips make a pixel
// at 96 dpi, and the screen's logical dpi scales them.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

inline int twips(int t) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    return t * dpi / 1440;
}

// A place given as left, top, width and height in twips.
inline QRect twipsrect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}
