// The model's side of the journal: the tick's credits, take-backs, away
// stretches and merges as journal lines, the batches asked for, and what the
// delivery thread reports told once.
#include "persistence/history.h"

#include "core/sampling.h"
#include "core/services.h"
#include "core/view.h"
#include "journal/journalreader.h"
#include "journal/journalwriter.h"
#include "persistence/errorlog.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "platform/safefolder.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>
#include <mutex>
#include <vector>

std::function<void()> historychanged;

namespace {

// At most one batch a minute; a batch running longer than this is told as hung.
constexpr double batchseconds = 60;
constexpr int64_t hungms = 10000;
// How long a quit waits for its batch: never long on a hung mount.
constexpr int quitboundms = 1500;

struct Journal {
    std::unique_ptr<LocalJournal> local;
    std::unique_ptr<JournalDelivery> delivery;
    QByteArray id;
    double lastbatch = 0;
    bool batched = false;
    // The name the settings asked for, and the folder name in use for it.
    QString asked, inuse;
    QString waiting;       // where the history waits and why; empty while delivered
    QString toldfailure;   // the failure told last, so it is told once
    bool localtold = false;
    bool ownertold = false;
    QSet<QString> toldlinks;
    bool undoactive = false;
    std::vector<Correction> merges; // the last merge command's corrections
};

std::unique_ptr<Journal> journal;

// The thread's results, taken on the main thread.
std::mutex resultsmutex;
std::vector<DeliveryResult> results;

// Once, to every place that is not modal: the error log and standard error.
void tell(const QString& text) {
    logerror(text);
    writestderr(text);
}

DeliveryPlaces places() {
    Journal& j = *journal;
    // A change of the settings' name since the last batch is a name asked anew.
    if (historyhost != j.inuse) j.asked = j.inuse = historyhost;
    return {localjournal(), historyfolder(), historyfoldersetting.isEmpty(), j.asked, j.id};
}

void take(const DeliveryResult& r) {
    Journal& j = *journal;
    const QString waswaiting = j.waiting;
    if (!r.folder.isEmpty()) j.inuse = historyhost = r.folder;
    for (const QString& link : r.links)
        if (!j.toldlinks.contains(link)) {
            j.toldlinks.insert(link);
            tell(QCoreApplication::translate(
                     "History",
                     "The history folder holds a symbolic link, %1, that Zarn does not follow: it "
                     "writes nothing through it.")
                     .arg(link));
        }
    if (r.ownedbyother && !r.folder.isEmpty() && !j.ownertold) {
        j.ownertold = true;
        tell(QCoreApplication::translate(
                 "History",
                 "The history's folder %1 belongs to another machine: this machine writes its "
                 "history under %2.")
                 .arg(j.asked, r.folder));
    }
    if (r.error == 0) {
        j.waiting.clear();
        j.toldfailure.clear();
    } else {
        j.waiting = QCoreApplication::translate("History", "History waiting in %1: %2: %3")
                        .arg(localjournal(), r.where, errortext(r.error));
        if (j.waiting != j.toldfailure) {
            j.toldfailure = j.waiting;
            tell(QCoreApplication::translate("History", "Zarn could not write the history to %1: "
                                                        "%2. It waits in %3 and goes there once "
                                                        "it can.")
                     .arg(r.where, errortext(r.error), localjournal()));
        }
    }
    if (j.waiting != waswaiting && svc.view && !quitting) svc.view->updatestatus();
}

void takeresults() {
    std::vector<DeliveryResult> taken;
    {
        const std::lock_guard lock(resultsmutex);
        taken.swap(results);
    }
    for (const DeliveryResult& r : taken) take(r);
}

void delivered(const DeliveryResult& r) {
    {
        const std::lock_guard lock(resultsmutex);
        results.push_back(r);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { if (journal) takeresults(); }, Qt::QueuedConnection);
}

Journal& opened() {
    if (journal) return *journal;
    journal = std::make_unique<Journal>();
    Journal& j = *journal;
    j.asked = j.inuse = historyhost;
    makedirectory(statedirectory());
    j.local = std::make_unique<LocalJournal>(localjournal());
    if (const int e = j.local->error()) {
        j.localtold = true;
        tell(QCoreApplication::translate("History", "Zarn cannot write its journal in %1: %2.")
                 .arg(localjournal(), errortext(e)));
    }
    j.id = j.local->machineid();
    j.delivery = std::make_unique<JournalDelivery>(delivered);
    return j;
}

// A batch when the last one is a minute old, or none was asked yet; a
// batch that hangs on its folder is told, the lines waiting meanwhile.
void batchwhendue() {
    Journal& j = *journal;
    takeresults();
    // No id or no name (settings not read yet): no claim, the lines stay local.
    if (j.id.isEmpty() || historyhost.isEmpty()) return;
    const double now = svc.clock->monotonic();
    if (j.batched && now - j.lastbatch < batchseconds) {
        if (j.delivery->busyms() > hungms) {
            const QString folder = historyfolder();
            j.waiting =
                QCoreApplication::translate("History", "History waiting in %1: %2 does not answer")
                    .arg(localjournal(), folder);
            if (j.toldfailure != j.waiting) {
                j.toldfailure = j.waiting;
                tell(QCoreApplication::translate(
                         "History",
                         "The history folder %1 does not answer: the history waits in %2 and goes "
                         "there once it can.")
                         .arg(folder, localjournal()));
                if (svc.view) svc.view->updatestatus();
            }
        }
        return;
    }
    j.batched = true;
    j.lastbatch = now;
    j.delivery->request(places());
}

void written(int error) {
    Journal& j = *journal;
    if (error != 0 && !j.localtold) {
        j.localtold = true;
        tell(QCoreApplication::translate("History", "Zarn could not write its journal in %1: %2.")
                 .arg(localjournal(), errortext(error)));
    } else if (error == 0) {
        j.localtold = false;
    }
    batchwhendue();
    if (historychanged) historychanged();
}

void append(JournalTick t) {
    Journal& j = opened();
    written(j.local->append(t));
}

void append(Correction& c) {
    Journal& j = opened();
    if (!c.made.isValid()) c.made = svc.clock->now();
    if (c.host.isEmpty()) c.host = historyhost;
    written(j.local->append(c));
}

// When a tick's interval began: a tick before the sample that ends it.
QDateTime tickstart(const QDateTime& taken) {
    const QDateTime end = taken.isValid() ? taken : svc.clock->now();
    return end.addMSecs(-samplinginterval());
}

JournalTick tickof(const QString& exe, const QString& title, const QString& child,
                   const QDateTime& taken, TickKind kind, int seconds) {
    JournalTick t;
    t.start = tickstart(taken);
    t.seconds = seconds;
    t.program = exe;
    t.title = title;
    t.child = child;
    t.kind = kind;
    return t;
}

bool mergekind(UndoKind kind) {
    return kind == UndoConsolidate || kind == UndoConsolidateByTitle ||
           kind == UndoConsolidateByApplication;
}

} // namespace

QString localjournal() {
    return statedirectory() + "/journal/";
}

void credithistory(const taskrecord& entry, const QDateTime& when, HistoryCredit how) {
    if (how == HistoryCredit::Written) return;
    append(tickof(entry.taskexe, entry.tasktitle, entry.taskchild, when,
                  how == HistoryCredit::Held ? TickKind::Held : TickKind::Tick, historytick));
}

void holdhistory(const windowsample& s) {
    append(tickof(s.exename, s.pws, s.ws, s.taken, TickKind::Held, historytick));
}

void drophistory(const QString& exe, const QString& title, const QString& child,
                 const QDateTime& taken) {
    append(tickof(exe, title, child, taken, TickKind::Drop, -historytick));
}

void awayhistory(const QDateTime& start, const QString& reason) {
    JournalTick t;
    t.start = start;
    t.seconds = std::max<qint64>(0, start.secsTo(svc.clock->now()));
    t.title = reason;
    t.kind = TickKind::Away;
    append(t);
}

void mergehistory(const taskrecord& from, const taskrecord& into) {
    Correction c;
    const QDateTime now = svc.clock->now();
    c.from = now.date().startOfDay();
    c.to = now;
    c.action = CorrectionAction::Task;
    c.program = into.taskexe;
    c.title = into.tasktitle;
    c.child = into.taskchild;
    c.ofprogram = from.taskexe;
    c.oftitle = from.tasktitle;
    c.ofchild = from.taskchild;
    append(c);
    if (journal->undoactive) journal->merges.push_back(c);
}

void keephistoryundo(UndoKind kind) {
    Journal& j = opened();
    j.undoactive = mergekind(kind);
    j.merges.clear();
}

void restorehistoryundo(UndoKind kind) {
    if (!journal || !journal->undoactive || !mergekind(kind)) return;
    std::vector<Correction> merges;
    merges.swap(journal->merges);
    journal->undoactive = false;
    for (auto m = merges.rbegin(); m != merges.rend(); ++m) {
        Correction u;
        u.from = m->from;
        u.to = m->to;
        u.action = CorrectionAction::Undo;
        u.undoes = m->id;
        append(u);
    }
}

void addcorrection(const Correction& given) {
    Correction c = given;
    if (c.action != CorrectionAction::Undo) {
        append(c);
        return;
    }
    // An undo takes back the whole command that made the one it names: a
    // command on several spans made them in one second.
    const std::vector<Correction> held = heldcorrections(localjournal());
    const auto named = std::find_if(held.begin(), held.end(),
                                    [&](const Correction& h) { return h.id == c.undoes; });
    if (named == held.end()) return;
    const qint64 made = named->made.toSecsSinceEpoch();
    for (auto h = held.rbegin(); h != held.rend(); ++h) {
        if (h->made.toSecsSinceEpoch() != made) continue;
        Correction u = c;
        u.host = h->host;
        u.from = h->from;
        u.to = h->to;
        u.undoes = h->id;
        append(u);
    }
}

std::optional<Correction> undoablecorrection() {
    std::vector<Correction> held = heldcorrections(localjournal());
    if (held.empty()) return std::nullopt;
    return held.back();
}

void endjournal() {
    if (!journal || journal->id.isEmpty() || historyhost.isEmpty()) return;
    Journal& j = *journal;
    const bool ended = j.delivery->finish(places(), quitboundms);
    takeresults();
    // A run that goes on (a quit given up) delivers on a new thread; one left
    // on a hung mount ends with the process.
    j.delivery = std::make_unique<JournalDelivery>(delivered);
    j.batched = false;
    if (!ended)
        writestderr(
            QCoreApplication::translate(
                "History",
                "The history folder %1 did not answer: the history waits in %2 for the next "
                "start.")
                .arg(historyfolder(), localjournal()));
}

QString historywaiting() {
    return journal ? journal->waiting : QString();
}

void resethistory() {
    historyfoldersetting.clear();
    historyhost.clear();
    archivekeepdays = 0;
    journal.reset();
    const std::lock_guard lock(resultsmutex);
    results.clear();
}
