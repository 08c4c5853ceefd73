// The faces the windows were laid out with map to the desktop's default sans
// face at the given point size.
#pragma once

#include <QApplication>
#include <QFont>

inline QFont sansfont(double points, bool bold = false) {
    QFont f = QApplication::font();
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
