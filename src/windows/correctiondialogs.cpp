/*
 * Builds the dialogs for correcting the timeline: one takes a task, with a range if asked for, the
 * other a time to split a span at. Times are shown and given back in local time, whatever zone
 * they came in. In TaskDialog a pick merely fills the three text fields, so the result is read
 * from those alone, and check() runs after each edit to enable or disable OK. Both dialogs delete
 * themselves on closing, so their values must be read while acceptance is being handled.
 */
#include "windows/correctiondialogs.h"

#include "windows/widgets.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* field(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QDateTimeEdit* timefield(QWidget* parent, const char* name, const QDateTime& t,
                         const QString& format) {
    auto* e = new QDateTimeEdit(t.toLocalTime(), parent);
    e->setObjectName(name);
    e->setDisplayFormat(format);
    return e;
}

// The picker's line: the program's file name, the titles after it.
QString choicetext(const TaskText& t) {
    // The title keeps its place even when empty, while an empty child is left out: program "edit"
    // with title "notes" and no child gives "edit — notes".
    QStringList parts{shortname(t.program), t.title};
    if (!t.child.isEmpty()) parts << t.child;
    return parts.join(" \u2014 ");
}

QDialogButtonBox* okcancel(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

void prepare(QDialog* d, const char* name, const QString& caption) {
    d->setObjectName(name);
    d->setWindowTitle(caption);
    // A plain pointer to the dialog must not be used once it has closed.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::WindowModal);
}

} // namespace

TaskDialog::TaskDialog(QWidget* parent, const QString& caption, const std::vector<TaskText>& tasks,
                       const TaskText& prefill, const QDateTime& from, const QDateTime& to)
    : QDialog(parent) {
    prepare(this, "TaskDialog", caption);
    auto* form = new QFormLayout;
    cTask = new QComboBox(this);
    cTask->setObjectName("cTask");
    // This entry carries no data, so picking it leaves the fields as they are.
    cTask->addItem(tr("(as typed below)"));
    // The three texts travel as item data, since the line shown has the program shortened and
    // could not be taken apart again.
    for (const TaskText& t : tasks)
        cTask->addItem(choicetext(t), QStringList{t.program, t.title, t.child});
    eProgram = field(this, "eProgram", prefill.program);
    eTitle = field(this, "eTitle", prefill.title);
    eChild = field(this, "eChild", prefill.child);
    form->addRow(tr("&Pick a task:"), cTask);
    form->addRow(tr("P&rogram:"), eProgram);
    form->addRow(tr("&Main title:"), eTitle);
    form->addRow(tr("C&hild title:"), eChild); // &Cancel has the C
    // Without a valid start the two time fields stay null, which from(), to() and check() test
    // for.
    if (from.isValid()) {
        tSpanFrom = timefield(this, "tSpanFrom", from, "yyyy-MM-dd HH:mm");
        tSpanTo = timefield(this, "tSpanTo", to, "yyyy-MM-dd HH:mm");
        form->addRow(tr("&From:"), tSpanFrom);
        form->addRow(tr("&To:"), tSpanTo);
        for (QDateTimeEdit* e : {tSpanFrom, tSpanTo})
            connect(e, &QDateTimeEdit::dateTimeChanged, this, &TaskDialog::check);
    }
    buttons = okcancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // activated comes only from a choice by the user, also when the same entry is picked again,
    // which restores its texts after an edit.
    connect(cTask, &QComboBox::activated, this, [this](int i) {
        const QStringList t = cTask->itemData(i).toStringList();
        if (t.size() != 3) return;
        eProgram->setText(t[0]);
        eTitle->setText(t[1]);
        eChild->setText(t[2]);
    });
    for (QLineEdit* e : {eProgram, eTitle, eChild})
        connect(e, &QLineEdit::textChanged, this, &TaskDialog::check);
    // The fields were filled before their signals were connected, so the first state of OK has to
    // be set here.
    check();
    eTitle->setFocus();
}

// Trimmed, so that a field holding only blanks counts as empty in check() as well.
TaskText TaskDialog::task() const {
    return {eProgram->text().trimmed(), eTitle->text().trimmed(), eChild->text().trimmed()};
}

QDateTime TaskDialog::from() const {
    return tSpanFrom ? tSpanFrom->dateTime() : QDateTime();
}

QDateTime TaskDialog::to() const {
    return tSpanTo ? tSpanTo->dateTime() : QDateTime();
}

void TaskDialog::check() {
    const TaskText t = task();
    // A program or a main title is enough; a child title alone is not.
    const bool named = !t.program.isEmpty() || !t.title.isEmpty();
    // The range must run forwards: equal times keep OK disabled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(named && (!tSpanFrom || from() < to()));
}

SplitDialog::SplitDialog(QWidget* parent, const QDateTime& start, const QDateTime& end)
    : QDialog(parent) {
    prepare(this, "SplitDialog", tr("Split the span"));
    // One second inside each end, so that neither part of the split is empty. A span from 10:00:00
    // to 10:10:00 allows 10:00:01 to 10:09:59 and proposes 10:05:00. It takes a span of at least
    // two seconds for a time to lie between.
    const QDateTime first = start.toLocalTime().addSecs(1), last = end.toLocalTime().addSecs(-1);
    // The date is shown only where the allowed times reach over midnight; otherwise the time alone
    // is clear.
    const bool days = first.date() != last.date();
    tSplitAt = timefield(this, "tSplitAt", first.addSecs(first.secsTo(last) / 2),
                         days ? "yyyy-MM-dd HH:mm:ss" : "HH:mm:ss");
    tSplitAt->setDateTimeRange(first, last);
    auto* form = new QFormLayout;
    form->addRow(tr("Split &at:"), tSplitAt);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okcancel(this));
    tSplitAt->setFocus();
}

QDateTime SplitDialog::at() const {
    return tSplitAt->dateTime();
}
