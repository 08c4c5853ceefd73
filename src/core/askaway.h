// Back from away: once the user returns from a stretch away of at least the
// ask time, the screen asks what it was, without holding a tick. Stretches
// not answered yet are asked about together. An answer adds a correction
// span of its task for each stretch it answers, which reports, exports and
// the timeline show at once and the timeline can change like any other;
// "A break", and no answer, add nothing.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One stretch away asked about.
struct AwayQuestion {
    QDateTime from, to;
    QString reason; // as the journal has it: "idle", "screen locked", "screen saver", "asleep"
    bool operator==(const AwayQuestion&) const = default;
};

// What a stretch may have been: a project, or a task.
struct AwayAnswer {
    QString label;                 // as offered: the project's name, or the task's title
    QString program, title, child; // the task of the span added
    QString project;               // the project it gives; empty: the rules decide
    bool operator==(const AwayAnswer&) const = default;
};

// The ask time in seconds: ZARN_ASKAFTER_MS, else [away] askafter; 0 never asks.
double askafterseconds();
// A stretch away ended now: asked about when it lasted the ask time.
void askaboutaway(const QDateTime& from, const QDateTime& to, const QString& reason);
// The stretches not answered yet, oldest first.
const std::vector<AwayQuestion>& awayquestions();
// Called whenever awayquestions() changed, for the screen that asks.
extern std::function<void()> awayquestionschanged;

// "Away 12:03–12:47, screen locked".
QString awaystretchtext(const QDateTime& from, const QDateTime& to, const QString& reason);
QString awayquestiontext(const AwayQuestion& q);
// The last few projects and tasks this machine credited (today and
// yesterday, corrections applied), the newest first: a span with a
// project offers its project, one without it its task.
std::vector<AwayAnswer> recentanswers(int most);
// A text typed in: the recent project of that name, else a task of that title.
AwayAnswer typedanswer(const QString& text, const std::vector<AwayAnswer>& recent);
// The stretches are answered: with a task, a correction span of it each;
// with none (a break, or no answer), nothing is added. Either way they are
// asked no more.
void answeraway(const std::vector<AwayQuestion>& which, const std::optional<AwayAnswer>& answer);
void resetawayquestions();
