// Test tooling for GNOME Shell 43 and 44, which no client may ask for its
// windows or give the focus to one: org.zarn.TestDrive on the session bus
// activates a window by title and lists the windows as JSON.
const {Gio} = imports.gi;
const Main = imports.ui.main;

const xml = `<node><interface name="org.zarn.TestDrive">
<method name="Activate"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
<method name="Windows"><arg type="s" direction="out"/></method>
</interface></node>`;

class Drive {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(xml, this);
        this._object.export(Gio.DBus.session, '/org/zarn/TestDrive');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.zarn.TestDrive',
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        Gio.bus_unown_name(this._name);
        this._object.unexport();
    }

    _windows() {
        return global.get_window_actors().map(a => a.meta_window);
    }

    Activate(title) {
        const w = this._windows().find(w => w.get_title() === title);
        if (w) Main.activateWindow(w);
        return w !== undefined;
    }

    Windows() {
        const focus = global.display.focus_window;
        return JSON.stringify(this._windows().map(w => ({
            title: w.get_title(),
            pid: w.get_pid(),
            focus: w === focus,
        })));
    }
}

function init() {
    return new Drive();
}
