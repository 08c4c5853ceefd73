/*
 * Puts the task database in the order named by sortorder and makes the duration and caption texts
 * that go with it. sortdatabase gives every entry a text key ending in the entry's number, sorts
 * the keys, then follows those numbers to pick the records. The records pass through undotasks, so
 * a sort overwrites the undo copy and the undo offer is set anew afterwards.
 */
#include "core/sorting.h"

#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/undo.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>

const QString sortletters = QStringLiteral("SLONAT");

QString formatduration(int ticks, DurationStyle style) {
    const QString separator = style == DurationStyle::Grid ? QStringLiteral("\r\n") : " ";
    const int h = ticks / 120;
    const int rest = ticks % 120;
    // Half a minute rounds to the even neighbour.
    int m = rest / 2;
    // With 243 ticks h is 2 and rest is 3: m starts at 1, is odd and becomes 2. A rest of 5 gives
    // 2, which is even and stays.
    if (rest % 2 == 1 && m % 2 == 1) ++m;
    const QString hours = h == 0 ? QString() : h == 1 ? "1 hr " : QString::number(h) + " hrs ";
    const QString minutes = m <= 1 ? "1 min " : QString::number(m) + "mins ";
    return hours + separator + minutes;
}

int lastbackslash(const QString& path) {
    for (int i = int(path.size()) - 2; i >= 0; --i)
        if (path[i] == '/') return i + 1;
    return int(path.size());
}

QString sortcaption(int i) {
    static const char* const captions[] = {
        QT_TRANSLATE_NOOP("Sorting", "Shortest"),    QT_TRANSLATE_NOOP("Sorting", "Longest"),
        QT_TRANSLATE_NOOP("Sorting", "Oldest"),      QT_TRANSLATE_NOOP("Sorting", "Newest"),
        QT_TRANSLATE_NOOP("Sorting", "Application"), QT_TRANSLATE_NOOP("Sorting", "Task title")};
    return QCoreApplication::translate("Sorting", captions[i]);
}

int sortindex() {
    return sortorder.size() == 1 ? int(sortletters.indexOf(sortorder)) : -1;
}

bool timeorder() {
    return sortorder == "S" || sortorder == "L";
}

namespace {

QString digits(int value, int width) {
    return QString::number(value).rightJustified(width, '0');
}

// Reverses the order of digit texts; a shorter text sorts after a longer one
// it begins, and an empty one last.
QString descending(const QString& code) {
    QString key;
    for (QChar c : code)
        key += c.isDigit() ? QChar('9' - (c.unicode() - '0')) : c;
    return key.leftJustified(12, '~') + '~';
}

QString keytext(const taskrecord& t) {
    switch (sortorder.at(0).unicode()) {
    case 'S': return digits(t.taskduration, 5);
    // Subtracting reverses the order: 40 ticks give 99959, which sorts before the 99987 of 12
    // ticks. Five digits hold durations up to 32767, and equal widths make text order agree with
    // number order.
    case 'L': return digits(99999 - t.taskduration, 5);
    case 'O': return t.startcode;
    case 'N': return descending(t.startcode);
    // For "/usr/bin/vi" lastbackslash gives 9, and the right 11 - 9 = 2 characters are "vi".
    case 'A': return t.taskexe.right(t.taskexe.size() - lastbackslash(t.taskexe));
    default: return t.tasktitle;
    }
}

} // namespace

QString sortkey(int entry) {
    // The number settles ties by present position. It must stay the last three characters, since
    // sortdatabase reads it back with right(3).
    return keytext(tasks[entry]) + "=" + digits(entry, 3);
}

void sortdatabase() {
    // An order that is no order (an edited settings file) leaves the grid,
    // and the undo copy, as they were.
    if (sortindex() < 0) {
        svc.view->refreshgrid();
        setsortstate(Unsorted);
        return;
    }
    const UndoKind kind = undokind;
    std::vector<QString> keys;
    for (int i = 1; i <= lastused; ++i)
        keys.push_back(sortkey(i));
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The key numbers point into tasks as it stands, so it must not change until every record is
    // copied.
    for (int n = 1; n <= lastused; ++n)
        undotasks[n] = tasks[keys[n - 1].right(3).toInt()];
    undocount = lastused;
    restoreundocopy();
    svc.view->refreshgrid();
    setundokind(undofallback(kind));
    setsortstate(Sorted);
}

void setsortstate(SortState state) {
    sortstate = state;
    svc.view->showsortstate(state);
}
