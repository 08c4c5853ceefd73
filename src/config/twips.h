// Window geometry is given in twips (1/1440 inch): 15 twips make a pixel at
// 96 dpi, scaled by the screen's logical dpi.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

inline double pixelspertwip() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi / 1440.0;
}

inline int twips(int t) {
    return int(t * pixelspertwip() + 0.5);
}

inline QRect twipsrect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
