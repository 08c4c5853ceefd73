/*
 * Fakes that hold their state in plain members, which a test sets beforehand or reads afterwards.
 * Most recorded calls become one line of text in calls, so a test can compare their order as well
 * as their values.
 */
#include "support/fakes.h"

void FakeWindowSystem::set(const QString& title, const QString& exe, const QString& dialog,
                           int64_t pid) {
    // Starting from an empty window drops the owner that an earlier dialog left behind.
    next = {};
    next.window = 0x400001;
    next.pid = pid;
    next.exe = exe;
    if (dialog.isEmpty()) {
        next.title = title.toUtf8();
    } else {
        next.title = dialog.toUtf8();
        next.owner = 0x400002;
        next.ownertitle = title.toUtf8();
        next.ownerpid = pid;
    }
}

void FakePrinter::setx(double twips) {
    x = twips;
    calls << "x " + QString::number(twips);
}

void FakePrinter::sety(double twips) {
    y = twips;
    calls << "y " + QString::number(twips);
}

void FakePrinter::setbold(bool on) {
    bold = on;
    calls << QString("bold %1").arg(on);
}

void FakePrinter::setfontsize(double points) {
    size = points;
    calls << "size " + QString::number(points);
}

void FakePrinter::print(const QString& text, bool endline) {
    // The line records where the text starts, before x moves on. At size 10 a character is 100
    // twips wide, so two characters printed at 0 leave x at 200.
    calls << QString("print \"%1\" at %2,%3%4")
                 .arg(text, QString::number(x), QString::number(y), QString(endline ? " end" : ""));
    x += textwidth(text);
    if (endline) {
        x = 0;
        y += lineheight();
    }
}

void FakePrinter::tab(int column) {
    // Columns count from 1: at size 10, column 11 lies at 1000 twips. From x 1200 the tab goes
    // there one line lower; from exactly 1000 it stays on its line.
    const double target = (column - 1) * charwidth();
    if (x > target) y += lineheight();
    x = target;
    calls << QString("tab %1").arg(column);
}

void FakePrinter::setlinewidth(int deviceunits) {
    calls << QString("linewidth %1").arg(deviceunits);
}

void FakePrinter::rule(double fromx, double tox) {
    calls << QString("rule %1-%2 at %3").arg(fromx).arg(tox).arg(y);
}

PrintResult FakePrinter::enddoc() {
    calls << "enddoc";
    // The next document starts at the top left again, while size and bold stay as they were.
    x = y = 0;
    return next;
}

Answer AnswerQueue::ask(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    boxes.append({text, title, buttons, icon});
    if (!answers.isEmpty()) return answers.takeFirst();
    if (buttons == Buttons::RetryCancel) return Answer::Cancel;
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

void RecordingView::showsortstate(SortState state) {
    sortstateshown = state;
    calls << QString("setsortstate %1").arg(state);
}

void RecordingView::setcaption(const QString& c) {
    caption = c;
    calls << "caption " + c;
}

void RecordingView::setundo(const QString& c, bool e) {
    // Counted rather than written to calls, so undo updates do not show up in a compared call
    // list.
    ++undosets;
    undocaption = c;
    undoenabled = e;
}

void RecordingView::selectsortchoice(int index) {
    calls << QString("selectsortchoice %1").arg(index);
}

void RecordingView::endprogram(int status) {
    ended = true;
    endstatus = status;
}
