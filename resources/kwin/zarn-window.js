// Zarn's KWin script: calls Zarn's method on the session bus with the active
// window at start, on every activation and on every caption change of the
// active window. KWin 6 renamed the active window and its signal; whichever
// exists is used, so one script serves KWin 5 and 6.
//
// Zarn writes the line that defines `zarn` before it: the unique bus name of
// the Zarn that loads it. The script calls that connection alone, so a
// script left behind by a Zarn that died tells no other program anything.
var kwin6 = workspace.windowActivated !== undefined;
var watched = null;

function active() {
    return kwin6 ? workspace.activeWindow : workspace.activeClient;
}

// A null activation (nothing active) reports no window: Zarn lets it pass
// when the next window follows at once.
function report() {
    var w = active();
    follow(w);
    var p = w ? w.transientFor : null;
    callDBus(zarn, "/org/zarn/Zarn", "org.zarn.ActiveWindow", "Report",
             w ? String(w.caption) : "", w ? w.pid : 0,
             w ? String(w.desktopFileName || w.resourceClass || "") : "",
             p ? String(p.caption) : "", p ? p.pid : 0);
}

function follow(w) {
    if (w === watched) return;
    if (watched) {
        try {
            watched.captionChanged.disconnect(report);
        } catch (e) {
            // Closed: its signals went with it.
        }
    }
    watched = w;
    if (w) w.captionChanged.connect(report);
}

(kwin6 ? workspace.windowActivated : workspace.clientActivated).connect(report);
report();
