#include "windows/widgets.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

int twips(int t) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    return t * dpi / 1440;
}

QRect twipsrect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

QRect centred(const QSize& size) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return {QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2),
            size};
}

QFont sansfont(double points, bool bold) {
    QFont f = QApplication::font();
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void greybackground(QWidget* w) {
    QPalette grey = w->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    w->setPalette(grey);
    w->setAutoFillBackground(true);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    QLabel* l = placed(new QLabel(text, parent), name, place);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    return placed(new QPushButton(caption, parent), name, place);
}

void bringtofront(QWidget* w) {
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
}
