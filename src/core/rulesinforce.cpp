#include "core/rulesinforce.h"

#include "core/bounded.h"
#include "core/state.h"
#include "persistence/history.h"
#include "platform/desktop.h"
#include "platform/filewatch.h"
#include "projects/projectrules.h"
#include "projects/rulesfile.h"

#include <QFuture>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <thread>

namespace {

// A look for folders that tell no watcher.
constexpr int lookms = 60 * 1000;
// Tasks kept matched; past it they are matched afresh, so a title that
// changes every tick cannot grow the program.
constexpr qsizetype keptmost = 4096;

struct Kept {
    RuleAction action = RuleAction::Project;
    QString project;
};

struct InForce {
    QByteArray text;
    ProjectRules rules;
    QHash<QString, Kept> kept; // by program, titles (this machine's tasks)
    QPointer<FileWatch> watch; // the application's, so it ends before the application
    bool reading = false; // a read runs, perhaps held by a hung folder
    bool again = false;   // the file may have changed since that read began
};
InForce inforce;

const Kept& matchof(const QString& program, const QString& title, const QString& child) {
    // Cleaned texts hold no line break, so the key is one task's alone.
    const QString key = program + '\n' + title + '\n' + child;
    auto it = inforce.kept.constFind(key);
    if (it != inforce.kept.constEnd()) return *it;
    if (inforce.kept.size() >= keptmost) inforce.kept.clear();
    const ProjectRules::Match m = inforce.rules.match({program, title, child, historyhost});
    return *inforce.kept.insert(key, {m.action, m.project});
}

void userules(const RulesText& r) {
    if (r.text != inforce.text) setrules(r.text);
}

// Reads the file on a thread of its own; its rules are put in force on this
// one. While a read hangs, none other begins and the last rules hold.
void lookagain() {
    if (!inforce.watch) return;
    inforce.again = inforce.reading;
    if (inforce.reading) return;
    inforce.reading = true;
    auto promise = std::make_shared<QPromise<RulesText>>();
    promise->start();
    promise->future().then(inforce.watch.data(), [](const RulesText& r) {
        inforce.reading = false;
        userules(r);
        if (inforce.again) lookagain();
    });
    std::thread([promise, folder = historyfolder(), state = statedirectory()] {
        promise->addResult(readrules(folder, state));
        promise->finish();
    }).detach();
}

} // namespace

void setrules(QByteArrayView text) {
    inforce.text = text.toByteArray();
    inforce.rules = ProjectRules::parse(text);
    inforce.kept.clear();
}

RulesText boundedrules() {
    static BoundedRead reads;
    const QString folder = historyfolder(), state = statedirectory();
    const std::optional<RulesText> r =
        reads.run<RulesText>([folder, state] { return readrules(folder, state); });
    return r ? *r : readkeptrules(state);
}

void startrules() {
    const QString folder = historyfolder();
    userules(boundedrules());
    delete inforce.watch;
    inforce.watch = new FileWatch(folder, rulesfilename, lookms, QCoreApplication::instance());
    // The watcher tells from its own thread: the look is made on this one.
    QObject::connect(inforce.watch.data(), &FileWatch::maybechanged, inforce.watch.data(),
                     [] { lookagain(); });
}

void resetrules() {
    delete inforce.watch;
    inforce.reading = inforce.again = false;
    setrules({});
}

void applyrules(windowsample& s) {
    const Kept& k = matchof(s.exename, s.pws, s.ws);
    s.ignored = k.action == RuleAction::Ignore;
    if (k.action != RuleAction::Redact) return;
    s.pws = k.project;
    s.ws = QString::fromLatin1(redactedmark);
    s.wtl = int(s.ws.size());
    s.pwtl = int(s.pws.size());
}

QString projectof(const QString& program, const QString& title, const QString& child) {
    if (child == QLatin1StringView(redactedmark)) return title;
    return matchof(program, title, child).project;
}
