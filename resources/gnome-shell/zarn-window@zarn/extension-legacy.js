// GNOME Shell 43 and 44 load extensions in the older form; Zarn installs
// this file as extension.js there. The reporter, an ES module, is shared with
// the newer form and comes in through a dynamic import.
const Me = imports.misc.extensionUtils.getCurrentExtension();

class ZarnWindowExtension {
    enable() {
        this._enabled = true;
        import(`file://${Me.path}/reporter.js`).then(({Reporter}) => {
            // Turned off again while the module loaded.
            if (!this._enabled || this._reporter) return;
            this._reporter = new Reporter(global.display);
            this._reporter.start();
        }).catch(logError);
    }

    disable() {
        this._enabled = false;
        if (this._reporter) this._reporter.stop();
        this._reporter = null;
    }
}

function init() {
    return new ZarnWindowExtension();
}
