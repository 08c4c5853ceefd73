#include "core/sampling.h"

#include "core/away.h"
#include "core/datefmt.h"
#include "core/rulesinforce.h"
#include "core/services.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "core/trackerstatus.h"
#include "core/view.h"
#include "persistence/save.h"
#include "persistence/undo.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/windowsources/windowsystem.h"

QString cleantitle(const QString& text) {
    QString s = text.left(text.indexOf(QChar(0)));
    for (QChar& c : s) {
        if (c == '"')
            c = '/';
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x85 ||
                 c.unicode() == 0x2028 || c.unicode() == 0x2029)
            c = ' ';
    }
    return s;
}

QString cleantitle(const QByteArray& raw) {
    qsizetype nul = raw.indexOf('\0');
    return cleantitle(QString::fromUtf8(nul < 0 ? raw : raw.left(nul)));
}

QString cuttext(const QString& text, int n) {
    if (text.size() <= n) return text;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

namespace {

// What the module lookup leaves in its buffer when it fails.
const QString failedexe(255, ' ');

// A window is the program's own by the window system's word on its process;
// where the window only claims a process id, by its id, since any window
// may claim this program's process.
bool ownwindow(uint32_t window, int64_t pid, bool claimed) {
    return claimed ? svc.view->ownswindow(window) : pid == ownpid();
}

// The program's own windows earn nothing, nor those of another copy of it.
// Judged when the sample is taken: a queued sample's window may be gone by
// the time it is credited.
bool ownsample(const ActiveWindow& a, const QString& exe) {
    if (ownwindow(a.window, a.pid, a.pidclaimed)) return true;
    if (a.owner != 0 && ownwindow(a.owner, a.ownerpid, a.ownerpidclaimed)) return true;
    const int64_t taskpid = a.owner != 0 ? a.ownerpid : a.pid;
    return exe == ownexe && taskpid != ownpid();
}

// A title as the tick keeps it. The window system hands on the same bytes
// while a title stays as it was: they are not decoded and cleaned again.
class KeptTitle {
  public:
    QString operator()(const QByteArray& raw) {
        if (!raw.isSharedWith(raw_)) {
            raw_ = raw;
            kept_ = cuttext(cleantitle(raw), maxtextlength);
        }
        return kept_;
    }

  private:
    QByteArray raw_; // held, so that its bytes stay as they are
    QString kept_;
};

windowsample readsample() {
    static KeptTitle windowtitle, ownertitle;
    const ActiveWindow a = svc.windows->sample();
    windowsample s;
    s.wh = a.window;
    s.wtask = a.pid;
    s.ws = windowtitle(a.title);
    s.wtl = int(s.ws.size());
    s.pwh = a.owner;
    if (s.pwh != 0) {
        s.pws = ownertitle(a.ownertitle);
        s.pwtl = int(s.pws.size());
    } else {
        s.pws = s.ws;
        s.ws.clear();
    }
    s.exename = a.exe ? cuttext(cleantitle(*a.exe), 255) : failedexe;
    s.own = ownsample(a, s.exename);
    applyrules(s);
    s.taken = svc.clock->now();
    notepresence(s);
    return s;
}

} // namespace

void usesample(const windowsample& s) {
    wh = s.wh;
    wtask = s.wtask;
    ws = s.ws;
    wtl = s.wtl;
    pwh = s.pwh;
    if (s.pwh != 0) pwtl = s.pwtl; // without an owner it keeps the last owner's length
    pws = s.pws;
    exename = s.exename;
    sampletaken = s.taken;
}

namespace {

// On the monotonic clock alone: neither midnight nor a clock set back can
// hold the autosave off, and a tick reads no time of day (and so no time zone).
void checkautosave() {
    if (svc.clock->monotonic() - lastsavemono > double(autosavetime) * 60.0) savedatabase(true);
}

} // namespace

int samplinginterval() {
    const int ms = qEnvironmentVariableIntValue("ZARN_TICK_MS");
    return ms > 0 ? ms : 30000;
}

void takesample() {
    setundokind(undofallback(undokind));
    enableundo();

    notenocredit();
    creditsample(readsample());
    publishstatus();
    // A program ending at once saves nothing more: the last autosave is what the next start
    // recovers.
    if (quitting) return;
    checkautosave();
    svc.view->updatestatus();
}

void queuesample() {
    if (waitingsamples.size() >= maxwaitingsamples) waitingsamples.pop_front();
    waitingsamples.push_back(readsample());
}

void creditwaitingsamples() {
    // Taken off before it is credited, so that nothing credits it twice.
    while (!waitingsamples.empty() && !quitting) {
        const windowsample sample = waitingsamples.front();
        waitingsamples.pop_front();
        notenocredit();
        creditsample(sample);
    }
    publishstatus();
}
