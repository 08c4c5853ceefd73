// Calls Zarn's method on the session bus with the focused window whenever
// the focus or the focused window's title changes, and once whenever Zarn's
// name appears. It exports nothing, so no program can read titles through it,
// and it calls only Zarn's connection, never a name another may take later.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';

const ZARN = 'org.zarn.Zarn';
const PATH = '/org/zarn/Zarn';
const IFACE = 'org.zarn.ActiveWindow';

// An unknown process id is 0, as Zarn takes it.
function pid(window) {
    const p = window ? window.get_pid() : 0;
    return p > 0 ? p : 0;
}

export class Reporter {
    constructor(display) {
        this._display = display;
        this._window = null;
        this._titleId = 0;
        this._zarn = null;
    }

    start() {
        this._focusId = this._display.connect('notify::focus-window', () => this._follow());
        this._watchId = Gio.bus_watch_name(Gio.BusType.SESSION, ZARN, Gio.BusNameWatcherFlags.NONE,
            (_connection, _name, owner) => {
                this._zarn = owner;
                this._send();
            },
            () => {
                this._zarn = null;
            });
        this._follow();
    }

    // Zarn credits nothing from here on: the shell stops the extension at the
    // lock screen and when the user turns it off.
    stop() {
        this._display.disconnect(this._focusId);
        this._track(null);
        this._send();
        Gio.bus_unwatch_name(this._watchId);
        this._zarn = null;
    }

    _follow() {
        this._track(this._display.focus_window);
        this._send();
    }

    _track(window) {
        if (window === this._window) return;
        if (this._window && this._titleId) {
            try {
                this._window.disconnect(this._titleId);
            } catch (e) {
                // The window is gone, and its handlers with it.
            }
        }
        this._window = window;
        this._titleId = window ? window.connect('notify::title', () => this._send()) : 0;
    }

    _send() {
        if (!this._zarn) return;
        const w = this._window;
        const parent = w ? w.get_transient_for() : null;
        const args = new GLib.Variant('(sxssx)', [
            w ? w.get_title() ?? '' : '',
            pid(w),
            w ? w.get_wm_class() ?? '' : '',
            parent ? parent.get_title() ?? '' : '',
            pid(parent),
        ]);
        Gio.DBus.session.call(this._zarn, PATH, IFACE, 'Report', args, null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }
}
