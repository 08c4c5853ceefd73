// What the windows are built with: geometry in twips, the desktop's sans
// face, the grey of their backgrounds and the colours that read on the
// palette, named controls that show plain text, and the program's message box.
#pragma once

#include "core/view.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// Window geometry is laid out in twips (1/1440 inch): 15 twips make a pixel
// at 96 dpi, and the screen's logical dpi scales them.
int twips(int t);
// A place given as left, top, width and height in twips.
QRect twipsrect(int left, int top, int width, int height);
// Where a window of this size stands in the middle of the screen.
QRect centred(const QSize& size);

// The faces the windows were laid out with map to the desktop's default sans
// face at the given point size.
QFont sansfont(double points, bool bold = false);
// The windows' grey, behind every control: the light palette's window
// colour; a dark palette keeps its own, so that its texts read.
void greybackground(QWidget* w);

// Dark text on a light window.
bool lightpalette(const QPalette& p);
// One colour of w's palette; the others stay the inherited ones.
void setcolour(QWidget* w, QPalette::ColorRole role, const QColor& colour);
// Calls fn now and whenever w's palette changes (the desktop switched to a
// dark theme, say), for as long as w lives.
void followpalette(QWidget* w, std::function<void()> fn);
// The contrast of two colours as WCAG measures it, from 1 to 21.
double contrast(const QColor& a, const QColor& b);
// A colour share of the way from a to b.
QColor blend(const QColor& a, const QColor& b, double share);
// wanted, or as little lighter or darker as it takes to read on background.
QColor readableon(const QColor& wanted, const QColor& background, double ratio = 4.5);
// The text on a bar of that colour: white or black, whichever reads better.
QColor textonfill(const QColor& fill);
// On a chart's base beside its text: the faint lines of a scale, and the
// grey of a note that still reads.
QColor gridline(const QColor& base, const QColor& text);
QColor softtext(const QColor& base, const QColor& text);

// A new control, named for the tests, at its place in pixels.
template <typename Control> Control* placed(Control* c, const QString& name, const QRect& place) {
    c->setObjectName(name);
    c->setGeometry(place);
    return c;
}
// A label of plain text (window titles are outside input) and a button.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place);

// An open window of the program asked for again comes back in front:
// restored when the user had minimised it, raised and given the focus.
void bringtofront(QWidget* w);

// Calls fn after each line the journal gets, for as long as owner lives:
// the journal has one hook, and more than one window follows it.
void followhistory(QObject* owner, std::function<void()> fn);

// The program's message box, over parent or on its own: plain text, with its
// icon and buttons. The answer, or the one that changes nothing when it is
// closed without a button.
Answer showmessage(QWidget* parent, const QString& text, const QString& title, Buttons buttons,
                   Icon icon);
// A note that asks nothing: the program goes on recording while it is open.
// Standard error has it too, for whoever started Zarn from a terminal.
void shownote(const QString& text);
// A program's file name, without its folder, where there is no room for it.
QString shortname(const QString& program);
