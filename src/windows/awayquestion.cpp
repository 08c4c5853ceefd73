/*
 * Puts the question about time spent away to the user and hands the reply to answeraway().
 * AwayAsker installs the awayquestionschanged hook, folds a burst of changes into one queued
 * update, and then either fills the notification or refreshes the window if that is open. Window
 * and notification each keep their own copies of the stretches and answers they display, so a
 * reply is matched with what the user saw and not with what awayquestions() holds by then. The
 * window is a single instance, made on demand and given up by refresh() once no stretch is left.
 */
#include "windows/awayquestion.h"

#include "core/state.h"
#include "platform/bus/notifications.h"
#include "windows/widgets.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window offers more answers than a notification has room for; a list
// longer than its rows scrolls.
constexpr int windowanswers = 6;
constexpr int shownstretches = 5;
constexpr int notificationanswers = 2;

// The index into offered_ follows this prefix: the second answer offered has the key "answer-1".
const QString answerkey = "answer-";

// Named for the tests.
template <typename Control> Control* named(Control* c, const char* name) {
    c->setObjectName(name);
    return c;
}

// As high as its rows, up to most of them.
void fitrows(QListWidget* list, int most) {
    // An empty list has no row to measure, so a line of text stands in for one.
    const int row = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
    // The clamp leaves room for one row in an empty list: with most at 5, 0 rows count as 1, 3 as
    // 3 and 8 as 5. The frame is added above and below.
    list->setFixedHeight(std::clamp(list->count(), 1, most) * row + 2 * list->frameWidth());
}

bool holds(const std::vector<AwayQuestion>& list, const AwayQuestion& q) {
    return std::find(list.begin(), list.end(), q) != list.end();
}

} // namespace

// Becomes null by itself when the window is deleted, so no destructor has to clear it.
QPointer<AwayWindow> AwayWindow::current_;
// Lets the static openquestions() reach the notification; null while no asker exists.
AwayAsker* AwayAsker::current_ = nullptr;

// ---- the window

AwayWindow::AwayWindow() {
    setObjectName("AwayWindow");
    setWindowTitle(tr("Zarn: time away"));
    auto* layout = new QVBoxLayout(this);
    // Small, and as large as what it lists.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* question = new QLabel(tr("What was the time away?"), this);
    question->setTextFormat(Qt::PlainText);
    lStretches = named(new QListWidget(this), "lStretches");
    auto* itwas = new QLabel(tr("It was:"), this);
    lAnswers = named(new QListWidget(this), "lAnswers");
    auto* other = new QHBoxLayout;
    auto* another = new QLabel(tr("&Another:"), this);
    eOther = named(new QLineEdit(this), "eOther");
    eOther->setPlaceholderText(tr("type it in"));
    another->setBuddy(eOther);
    other->addWidget(another);
    other->addWidget(eOther);
    auto* buttons = new QDialogButtonBox(this);
    bAnswer = named(buttons->addButton(tr("A&dd"), QDialogButtonBox::AcceptRole), "bAnswer");
    // With the reject role, this button ends in reject() just as Escape does, and reject() answers
    // with a break.
    bBreak = named(buttons->addButton(tr("A &break"), QDialogButtonBox::RejectRole), "bBreak");
    bAnswer->setDefault(true);
    for (QWidget* w : {static_cast<QWidget*>(question), static_cast<QWidget*>(lStretches),
                       static_cast<QWidget*>(itwas), static_cast<QWidget*>(lAnswers)})
        layout->addWidget(w);
    layout->addLayout(other);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &AwayWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AwayWindow::reject);
    connect(lAnswers, &QListWidget::itemDoubleClicked, this, &AwayWindow::accept);
    // The arrows choose among the recent answers while the typing goes on.
    eOther->installEventFilter(this);
    eOther->setFocus();
}

void AwayWindow::showquestions(bool activate) {
    // The constructor leaves both lists empty; refresh() fills them, or clears current_ if nothing
    // is asked about, hence the second test below.
    if (!current_) current_ = new AwayWindow();
    current_->refresh();
    if (!current_) return;
    if (!current_->isVisible()) {
        // Read when the window is shown, so it has to be set before show().
        current_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        current_->show();
    }
    // A window that was already visible is not raised by the lines above, so this stands outside
    // their test.
    if (activate) bringtofront(current_);
}

AwayWindow* AwayWindow::instance() {
    return current_;
}

void AwayWindow::refresh() {
    const std::vector<AwayQuestion>& asked = awayquestions();
    if (asked.empty()) {
        hide();
        // The object lives on until the event loop deletes it. current_ is therefore cleared by
        // hand, or showquestions() would take the dying window for an open one.
        deleteLater();
        current_ = nullptr;
        return;
    }
    // The ticks are read before shown_ and the rows are replaced, while row and index still match.
    // If A and B were listed with B unticked and C has come since, A and C end up ticked and B
    // unticked.
    const std::vector<AwayQuestion> wasticked = ticked();
    std::vector<AwayQuestion> unticked;
    for (const AwayQuestion& q : shown_)
        if (!holds(wasticked, q)) unticked.push_back(q);
    shown_ = asked;
    lStretches->clear();
    for (const AwayQuestion& q : shown_) {
        auto* item = new QListWidgetItem(awayquestiontext(q), lStretches);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(holds(unticked, q) ? Qt::Unchecked : Qt::Checked);
    }
    // The choice is carried over by its label, since the same answer may stand in another row of
    // the new list.
    const QString current = lAnswers->currentItem() ? lAnswers->currentItem()->text() : QString();
    answers_ = recentanswers(windowanswers);
    lAnswers->clear();
    for (const AwayAnswer& a : answers_)
        new QListWidgetItem(a.label, lAnswers);
    const QList<QListWidgetItem*> again = lAnswers->findItems(current, Qt::MatchExactly);
    // The first answer is chosen when the earlier one is gone or there was none. With no answers
    // at all the current row stays -1, which chosen() allows for.
    lAnswers->setCurrentRow(again.isEmpty() ? 0 : lAnswers->row(again.first()));
    fitrows(lStretches, shownstretches);
    fitrows(lAnswers, windowanswers);
}

// Relies on row n of lStretches being shown_[n], which refresh() keeps so.
std::vector<AwayQuestion> AwayWindow::ticked() const {
    std::vector<AwayQuestion> out;
    for (int row = 0; row < lStretches->count() && size_t(row) < shown_.size(); ++row)
        if (lStretches->item(row)->checkState() == Qt::Checked) out.push_back(shown_[size_t(row)]);
    return out;
}

std::optional<AwayAnswer> AwayWindow::chosen() const {
    // Typed text goes before the selected row; blanks alone count as nothing typed.
    if (!eOther->text().trimmed().isEmpty()) return typedanswer(eOther->text(), answers_);
    const int row = lAnswers->currentRow();
    if (row < 0 || size_t(row) >= answers_.size()) return std::nullopt;
    return answers_[size_t(row)];
}

void AwayWindow::accept() {
    const std::optional<AwayAnswer> answer = chosen();
    // An empty result must stop here: answeraway() would take it for the break that reject()
    // sends.
    if (!answer) return;
    eOther->clear();
    answered(answer);
}

void AwayWindow::reject() {
    answered(std::nullopt);
}

// Those left unticked are the next to answer.
void AwayWindow::answered(const std::optional<AwayAnswer>& answer) {
    answeraway(ticked(), answer);
    // With A ticked and B not, A has just been answered and B gets its tick now, so the next
    // refresh() finds no unticked row to carry over.
    for (int row = 0; row < lStretches->count(); ++row)
        lStretches->item(row)->setCheckState(Qt::Checked);
}

bool AwayWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eOther && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The selection stops at both ends and does not wrap; from -1, nothing selected, Down
            // goes to row 0.
            const int row = lAnswers->currentRow() + (key == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < lAnswers->count()) lAnswers->setCurrentRow(row);
            // The key is used up at the ends of the list too, so the text field does not act on
            // it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the asker

AwayAsker::AwayAsker(DesktopNotification& notification) : notification_(notification) {
    current_ = this;
    // Asked from within a tick: the screen follows once it has ended.
    awayquestionschanged = [this] {
        // Sets the flag and tests its old value in one go: three changes before the event loop
        // runs give one update().
        if (std::exchange(queued_, true)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before update(), so that a change arriving during it queues another.
                queued_ = false;
                update();
            },
            Qt::QueuedConnection);
    };
    connect(&notification_, &DesktopNotification::invoked, this, &AwayAsker::invoked);
    // Dismissing the notification counts as a break for the stretches it listed.
    connect(&notification_, &DesktopNotification::dismissed, this,
            [this] { answeraway(listed_, std::nullopt); });
    connect(&notification_, &DesktopNotification::unavailable, this,
            [] { AwayWindow::showquestions(false); });
}

AwayAsker::~AwayAsker() {
    // The hook captured this object, so it must not outlive it.
    awayquestionschanged = nullptr;
    current_ = nullptr;
    // The window has no parent to delete it; deleting null does nothing.
    delete AwayWindow::instance();
}

void AwayAsker::openquestions() {
    if (current_) current_->notification_.withdraw();
    if (!awayquestions().empty()) AwayWindow::showquestions(true);
}

void AwayAsker::update() {
    // A stretch that ended with the quit is asked about no more.
    if (quitting) return;
    const std::vector<AwayQuestion>& asked = awayquestions();
    // An open window takes the question over from the notification. With no stretch left the
    // notification goes, and refresh() gives up the window if there is one.
    if (AwayWindow* w = AwayWindow::instance(); w || asked.empty()) {
        notification_.withdraw();
        if (w) w->refresh();
        return;
    }
    // Copies, because an action comes back later with no more than a key, by which time the lists
    // may have changed.
    listed_ = asked;
    offered_ = recentanswers(notificationanswers);
    DesktopNotification::Question q;
    q.summary = tr("What was the time away?");
    QStringList lines;
    for (const AwayQuestion& a : asked)
        lines << awayquestiontext(a);
    q.body = lines.join('\n');
    // A click on the notification opens the window, to pick or type another.
    q.actions.push_back({"default", tr("Answer...")});
    for (size_t i = 0; i < offered_.size(); ++i)
        q.actions.push_back({answerkey + QString::number(i), offered_[i].label});
    q.actions.push_back({"break", tr("A break")});
    q.actions.push_back({"other", tr("Another...")});
    notification_.ask(q);
}

void AwayAsker::invoked(const QString& key) {
    if (key == "break") {
        answeraway(listed_, std::nullopt);
        return;
    }
    if (key.startsWith(answerkey)) {
        bool ok = false;
        const size_t i = key.mid(answerkey.size()).toUInt(&ok);
        // A key whose rest is no number, or a number past the answers offered, is ignored.
        if (ok && i < offered_.size()) answeraway(listed_, offered_[i]);
        return;
    }
    // Reached by "default" and "other", and by a key not known here.
    openquestions();
}
