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

#include <vector>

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

void followhistory(QObject* owner, std::function<void()> fn) {
    struct Follower {
        QPointer<QObject> owner;
        std::function<void()> fn;
    };
    static std::vector<Follower> followers;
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
    auto* box = new QMessageBox(QMessageBox::Information, "Zarn", text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
