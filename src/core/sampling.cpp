#include "core/sampling.h"

#include "core/datefmt.h"
#include "core/services.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "core/view.h"
#include "persistence/save.h"
#include "persistence/undo.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/windowsystem.h"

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
void creditsample(const ActiveWindow& a) {
    if (ownwindow(a.window, a.pid, a.pidclaimed)) return;
    if (a.owner != 0 && ownwindow(a.owner, a.ownerpid, a.ownerpidclaimed)) return;
    const int64_t taskpid = a.owner != 0 ? a.ownerpid : a.pid;
    if (exename == ownexe && taskpid != ownpid()) return;
    recordsample();
}

void checkautosave() {
    const QDateTime now = svc.clock->now();
    if (secondsofday(now) < lastsave) lastsave -= 86400;
    // Elapsed time comes from the monotonic clock, so neither midnight nor a
    // clock set back can hold the autosave off.
    if (svc.clock->monotonic() - lastsavemono > double(autosavetime) * 60.0) savedatabase(true);
}

} // namespace

void takesample() {
    setundokind(undokind == 3 ? 2 : 0);
    enableundo();

    const ActiveWindow a = svc.windows->sample();
    wh = a.window;
    wtask = a.pid;
    ws = cuttext(cleantitle(a.title), maxtextlength);
    wtl = int(ws.size());
    pwh = a.owner;
    if (pwh != 0) {
        pws = cuttext(cleantitle(a.ownertitle), maxtextlength);
        pwtl = int(pws.size());
    } else {
        pws = ws;
        ws.clear();
    }
    exename = a.exe ? cuttext(cleantitle(*a.exe), 255) : failedexe;

    creditsample(a);
    // A program ending at once saves nothing more: the last autosave is what the next start
    // recovers.
    if (quitting) return;
    checkautosave();
    svc.view->updatestatus();
}
