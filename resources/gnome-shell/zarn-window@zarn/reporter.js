// Calls Zarn's method on the session bus with the focused window whenever
// the focus or the focused window's title changes, and once when Zarn asks
// for the reports. It reports to the one connection that asked, once it has
// found that connection's process to be Zarn's, and to nobody before: not to
// whoever holds Zarn's well-known name, which any program may take first.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';

const PATH = '/org/zarn/Zarn';
const IFACE = 'org.zarn.ActiveWindow';

// What the extension offers on the shell's connection: Register, which gives
// nothing back but to the caller found to be Zarn, and Ready, said whenever
// the reporter starts, so that a Zarn which asked too early asks again.
const REPORTER_PATH = '/org/zarn/WindowReporter';
const REPORTER_XML = `<node><interface name="org.zarn.WindowReporter">
<method name="Register"/>
<signal name="Ready"/>
</interface></node>`;

// An unknown process id is 0, as Zarn takes it.
function pid(window) {
    const p = window ? window.get_pid() : 0;
    return p > 0 ? p : 0;
}

function busCall(member, args, type) {
    return new Promise((resolve, reject) => {
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', member, args, new GLib.VariantType(type),
            Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                try {
                    resolve(bus.call_finish(result).recursiveUnpack());
                } catch (e) {
                    reject(e);
                }
            });
    });
}

// Whether the caller is Zarn: a process of the shell's own user whose
// program file, as the kernel names it, is called zarn. The bus names the
// process, not the caller, so a program cannot claim to be another. (Any
// program of the user could change this extension itself: the check keeps
// titles from programs that hold Zarn's name or call here by mistake.)
async function isZarn(caller) {
    const [credentials] = await busCall('GetConnectionCredentials',
        new GLib.Variant('(s)', [caller]), '(a{sv})');
    if (credentials.UnixUserID !== new Gio.Credentials().get_unix_user())
        return false;
    let exe;
    try {
        exe = GLib.file_read_link(`/proc/${credentials.ProcessID}/exe`);
    } catch (e) {
        return false;
    }
    // A program file replaced while it runs reads back with this suffix.
    exe = exe.replace(/ \(deleted\)$/, '');
    return GLib.path_get_basename(exe) === 'zarn';
}

export class Reporter {
    constructor(display) {
        this._display = display;
        this._window = null;
        this._titleId = 0;
        this._zarn = null;
        this._zarnWatch = 0;
        this._object = null;
    }

    start() {
        this._focusId = this._display.connect('notify::focus-window', () => this._follow());
        this._track(this._display.focus_window);
        this._object = Gio.DBusExportedObject.wrapJSObject(REPORTER_XML, this);
        this._object.export(Gio.DBus.session, REPORTER_PATH);
        this._object.emit_signal('Ready', new GLib.Variant('()', []));
    }

    // Zarn credits nothing from here on: the shell stops the extension at the
    // lock screen and when the user turns it off.
    stop() {
        this._display.disconnect(this._focusId);
        this._track(null);
        this._send();
        this._object.unexport();
        this._object = null;
        this._serve(null);
    }

    // Register, on the bus: the caller is served from now on if it is Zarn.
    RegisterAsync(_args, invocation) {
        const caller = invocation.get_sender();
        isZarn(caller).catch(() => false).then(zarn => {
            if (!this._object) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed',
                    'The reporter has stopped');
            } else if (!zarn) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                    'Only Zarn, a program file named zarn of this user, is told the window');
            } else {
                this._serve(caller);
                invocation.return_value(null);
                this._send();
            }
        });
    }

    // One connection at a time, until it leaves the bus.
    _serve(caller) {
        if (this._zarnWatch)
            Gio.bus_unwatch_name(this._zarnWatch);
        this._zarnWatch = 0;
        this._zarn = caller;
        if (caller) {
            this._zarnWatch = Gio.bus_watch_name(Gio.BusType.SESSION, caller,
                Gio.BusNameWatcherFlags.NONE, null, () => {
                    if (this._zarn === caller)
                        this._zarn = null;
                });
        }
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
