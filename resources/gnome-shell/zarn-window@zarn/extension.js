// GNOME Shell 45 and later load extensions as ES modules.
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import {Reporter} from './reporter.js';

export default class ZarnWindowExtension extends Extension {
    enable() {
        this._reporter = new Reporter(global.display);
        this._reporter.start();
    }

    disable() {
        this._reporter.stop();
        this._reporter = null;
    }
}
