// Window geometry is laid out in twips (1/1440 inch): 15 twips make a pixel
// at 96 dpi, and the screen's logical dpi scales them.
#pragma once

#include <QFontMetricsF>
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

// The boxes were measured for a narrower face than the desktop's: a text
// that would not fit its box is set a little smaller instead of being cut.
// extra: what the control itself takes beside its text (a check box's box).
inline void fittobox(QWidget* w, const QString& text, int extra = 0) {
    QFont f = w->font();
    while (f.pointSizeF() > 6 && QFontMetricsF(f).horizontalAdvance(text) + extra > w->width())
        f.setPointSizeF(f.pointSizeF() - 0.25);
    w->setFont(f);
}
