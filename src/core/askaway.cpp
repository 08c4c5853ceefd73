/*
 * Keeps the list of stretches away that wait for an answer and turns the answers into corrections
 * of the history. askaboutaway adds a stretch that lasted long enough, awayquestionschanged tells
 * the screen, and the screen can offer what recentanswers finds or pass a typed text through
 * typedanswer. answeraway then takes the stretches off the list and, given an answer, adds a
 * correction for each. The list is held in memory alone.
 */
#include "core/askaway.h"

#include "core/away.h"
#include "core/rulesinforce.h"
#include "core/services.h"
#include "core/state.h"
#include "journal/journalreader.h"
#include "persistence/history.h"
#include "platform/clock.h"
#include "projects/projectrules.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

std::function<void()> awayquestionschanged;

namespace {

// Away all week and never answered: the oldest are asked no more.
constexpr size_t mostquestions = 20;
// A window title offered as an answer is cut to this.
constexpr qsizetype longestlabel = 60;

std::vector<AwayQuestion> questions;

void changed() {
    if (awayquestionschanged) awayquestionschanged();
}

// Turns the journal's fixed words into the user's language; a reason not known here is shown as it
// stands.
QString reasontext(const QString& reason) {
    if (reason == "idle") return QCoreApplication::translate("Away", "idle");
    if (reason == "screen locked") return QCoreApplication::translate("Away", "screen locked");
    if (reason == "screen saver") return QCoreApplication::translate("Away", "screen saver");
    if (reason == "asleep") return QCoreApplication::translate("Away", "asleep");
    return reason;
}

// A text of 60 characters stays whole; one of 61 becomes its first 59 and an ellipsis, 60 again.
QString elided(const QString& text) {
    return text.size() <= longestlabel ? text : text.left(longestlabel - 1) + QChar(0x2026);
}

QString tasklabel(const Span& s) {
    if (!s.title.isEmpty()) return s.title;
    if (!s.child.isEmpty()) return s.child;
    return s.program.section('/', -1);
}

// A span's project where it has one, else its task.
AwayAnswer answerof(const Span& s) {
    const QString project =
        s.project.isEmpty() ? projectof(s.program, s.title, s.child) : s.project;
    // The project's name serves as the title of the span too, and no program is given.
    if (project != uncategorised) return {project, {}, project, {}, project};
    // Only the label is cut; the correction gets the whole title.
    return {elided(tasklabel(s)), s.program, s.title, s.child, {}};
}

} // namespace

double askafterseconds() {
    return settingseconds("ZARN_ASKAFTER_MS", askafter);
}

void askaboutaway(const QDateTime& from, const QDateTime& to, const QString& reason) {
    const double after = askafterseconds();
    // A stretch of exactly the ask time is still asked about.
    if (quitting || after <= 0 || from.msecsTo(to) < after * 1000) return;
    questions.push_back({from, to, reason});
    if (questions.size() > mostquestions) questions.erase(questions.begin());
    changed();
}

// The live list, not a copy: answeraway erases from it while it reads its own argument, so it must
// be handed a copy.
const std::vector<AwayQuestion>& awayquestions() {
    return questions;
}

QString awaystretchtext(const QDateTime& from, const QDateTime& to, const QString& reason) {
    const QDateTime start = from.toLocalTime(), end = to.toLocalTime();
    // A stretch over midnight (a night asleep) names its days.
    const bool days = start.date() != end.date();
    // In an English locale a night reads "Mon 23:50–Tue 07:10"; within one day the times stand
    // alone.
    const auto when = [days](const QDateTime& t) {
        const QString time = t.toString("HH:mm");
        return days ? QLocale().dayName(t.date().dayOfWeek(), QLocale::ShortFormat) + ' ' + time
                    : time;
    };
    const QString times =
        QCoreApplication::translate("Away", "Away %1\u2013%2").arg(when(start), when(end));
    return reason.isEmpty()
               ? times
               : QCoreApplication::translate("Away", "%1, %2").arg(times, reasontext(reason));
}

QString awayquestiontext(const AwayQuestion& q) {
    return awaystretchtext(q.from, q.to, q.reason);
}

std::vector<AwayAnswer> recentanswers(int most) {
    const QDate today = svc.clock->now().date();
    std::vector<Span> spans =
        readspans({{}, localjournal(), historyhost}, {today.addDays(-1), today, historyhost, today})
            .spans;
    // Newest first, so the loop below keeps the latest use of each answer and can stop once it has
    // enough.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.end() > b.end(); });
    std::vector<AwayAnswer> out;
    for (const Span& s : spans) {
        if (out.size() >= size_t(most)) break;
        const AwayAnswer a = answerof(s);
        if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    }
    return out;
}

// Typing "zarn" picks a recent "Zarn" with its program and project; the first match wins.
// Otherwise the whole trimmed text becomes the title.
AwayAnswer typedanswer(const QString& text, const std::vector<AwayAnswer>& recent) {
    const QString typed = text.trimmed();
    for (const AwayAnswer& a : recent)
        if (a.label.compare(typed, Qt::CaseInsensitive) == 0) return a;
    return {elided(typed), {}, typed, {}, {}};
}

void answeraway(const std::vector<AwayQuestion>& which, const std::optional<AwayAnswer>& answer) {
    bool any = false;
    for (const AwayQuestion& q : which) {
        // The window and the notification may both answer one.
        const auto it = std::find(questions.begin(), questions.end(), q);
        if (it == questions.end()) continue;
        // Erased before the correction is added, so a stretch named twice in which gets one span.
        questions.erase(it);
        any = true;
        if (!answer) continue;
        Correction c;
        c.action = CorrectionAction::Add;
        c.from = q.from;
        c.to = q.to;
        c.program = answer->program;
        c.title = answer->title;
        c.child = answer->child;
        c.project = answer->project;
        addcorrection(c);
    }
    // Told once after the loop, however many were answered.
    if (any) changed();
}

void resetawayquestions() {
    questions.clear();
}
