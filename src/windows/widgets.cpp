/*
 * Scales lengths from twips to pixels, derives colours from the palette in force, builds named
 * controls and shows message boxes. The colour helpers build on one another: luminance feeds
 * contrast, contrast picks white or black in textonfill, and readableon blends towards that pick.
 * Palette colours stay current through an event filter owned by the widget, which runs a callback
 * at each palette change. Journal followers share a static list behind the single historychanged
 * hook.
 */
#include "windows/widgets.h"

#include "persistence/history.h"
#include "platform/console.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <vector>

// Multiplies before dividing, as dpi / 1440 alone would be 0 in integers. The fraction is cut off:
// 100 twips at 96 dpi are 9600 / 1440, so 6 pixels.
int twips(int t) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    return t * dpi / 1440;
}

// Each number is cut to whole pixels by itself: at 96 dpi a left and a width of 100 twips end at 6
// + 6 = 12, though twips(200) is 13.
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

namespace {

// A child of w, so Qt deletes it with w and fn may hold a plain pointer to w.
class PaletteFollower : public QObject {
  public:
    PaletteFollower(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::ApplicationPaletteChange)
            fn_();
        // The event goes on to w, which still has to handle its new palette.
        return false;
    }

  private:
    std::function<void()> fn_;
};

// Undoes the sRGB curve of each channel before weighting it. The weights add up to 1, so black
// gives 0 and white 1.
double luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

void followpalette(QWidget* w, std::function<void()> fn) {
    // Runs before the filter is installed, so what fn sets here doesn't call it again, and before
    // the move below, which gives fn away.
    fn();
    new PaletteFollower(w, std::move(fn));
}

bool lightpalette(const QPalette& p) {
    return p.color(QPalette::WindowText).lightness() < p.color(QPalette::Window).lightness();
}

void setcolour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    // Setting it changes the palette again: once is enough.
    if (w->palette().color(role) == colour) return;
    // Changes a copy of the whole palette: setColor puts the colour in the active, inactive and
    // disabled groups alike.
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

void greybackground(QWidget* w) {
    w->setAutoFillBackground(true);
    followpalette(w, [w] {
        // Asks the application's palette, not w's own: w's window colour may already be the grey
        // set here, which would hide a change of theme.
        const QPalette desktop = QApplication::palette(w);
        setcolour(w, QPalette::Window,
                  lightpalette(desktop) ? QColor(192, 192, 192) : desktop.color(QPalette::Window));
    });
}

// The order of the two doesn't matter. White and black give 1.05 / 0.05 = 21, equal colours 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor& a, const QColor& b, double share) {
    const auto mix = [share](double x, double y) { return x + (y - x) * share; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())));
}

// Moves from wanted towards white or black in steps of 5% and returns the first colour that
// reaches ratio. The better of white and black has a contrast of at least about 4.58 on any
// background, so the default 4.5 is always met; a higher ratio may not be.
QColor readableon(const QColor& wanted, const QColor& background, double ratio) {
    const QColor far = textonfill(background);
    for (int step = 0; step < 20; ++step) {
        const QColor c = blend(wanted, far, step / 20.0);
        if (contrast(c, background) >= ratio) return c;
    }
    return far;
}

QString shortname(const QString& program) {
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    return program.mid(program.lastIndexOf('/') + 1);
}

QColor textonfill(const QColor& fill) {
    return contrast(fill, Qt::white) > contrast(fill, Qt::black) ? QColor(Qt::white)
                                                                 : QColor(Qt::black);
}

QColor gridline(const QColor& base, const QColor& text) {
    return blend(base, text, 0.133);
}

QColor softtext(const QColor& base, const QColor& text) {
    // Starts halfway to text, but any further steps go towards white or black, not towards text.
    return readableon(blend(base, text, 0.5), base);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    QLabel* l = placed(new QLabel(text, parent), name, place);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    return placed(new QPushButton(caption, parent), name, place);
}

void followhistory(QObject* owner, std::function<void()> fn) {
    struct Follower {
        QPointer<QObject> owner;
        std::function<void()> fn;
    };
    static std::vector<Follower> followers;
    // The QPointer turns null when owner is deleted, so nobody has to sign off; the dead entry is
    // dropped at the next journal line.
    followers.push_back({owner, std::move(fn)});
    historychanged = [] {
        std::erase_if(followers, [](const Follower& f) { return !f.owner; });
        // A follower may open a window that follows too.
        const std::vector<Follower> now = followers;
        for (const Follower& f : now)
            if (f.owner) f.fn();
    };
}

void bringtofront(QWidget* w) {
    // Clears just the minimised bit, so a maximised window comes back maximised.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
}

namespace {

// Qt leaves a box 50 pixels beside its title, and the window manager's
// title bar, with its icon and buttons and mostly in bold, cut "Zarn
// Database Management" short: the box is made wide enough for both.
void roomfortitle(QMessageBox& box) {
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    // Measures the title, so the box must have it before this is called.
    const int width = title.horizontalAdvance(box.windowTitle()) + 6 * title.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

Answer showmessage(QWidget* parent, const QString& text, const QString& title, Buttons buttons,
                   Icon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Indexed by the number of the Icon value, so the order here must follow that enum; the button
    // sets below depend on Buttons in the same way.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Question,
                                              QMessageBox::Warning, QMessageBox::Information,
                                              QMessageBox::Critical};
    box.setIcon(icons[int(icon)]);
    static const QMessageBox::StandardButtons sets[] = {
        QMessageBox::Ok, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Yes | QMessageBox::No,
        QMessageBox::Retry | QMessageBox::Cancel};
    box.setStandardButtons(sets[int(buttons)]);
    roomfortitle(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return nochange(buttons); // closed without a button
    }
}

void shownote(const QString& text) {
    writestderr("zarn: " + text);
    // On the heap and shown without exec, so the call returns at once; the box deletes itself when
    // closed.
    auto* box = new QMessageBox(QMessageBox::Information, "Zarn", text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
