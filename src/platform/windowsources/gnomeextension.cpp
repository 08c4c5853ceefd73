// GIO first: its headers name struct members after Qt's keywords.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "platform/windowsources/gnomeextension.h"

#include "platform/fileio.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int firstmodularshell = 45;
const QString resources = ":/zarn/gnome-shell/zarn-window@zarn/";

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct StrvFree {
    void operator()(gchar** p) const { g_strfreev(p); }
};
using Strv = std::unique_ptr<gchar*[], StrvFree>;

QByteArray resource(const QString& name) {
    QFile f(resources + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The shell's settings, or why they cannot be written: a desktop without
// GNOME Shell's schema, or GIO without a settings store (its memory backend
// would take the change and forget it).
std::unique_ptr<GSettings, GObjectUnref> shellsettings(QString& error) {
    std::unique_ptr<GSettingsBackend, GObjectUnref> backend(g_settings_backend_get_default());
    if (!backend || QByteArray(G_OBJECT_TYPE_NAME(backend.get())) == "GMemorySettingsBackend") {
        error = "there is no settings store (dconf) to keep the list of extensions in";
        return nullptr;
    }
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.shell", TRUE) : nullptr;
    if (!schema) {
        error = "GNOME Shell's settings (org.gnome.shell) are not installed";
        return nullptr;
    }
    const bool complete = g_settings_schema_has_key(schema, "enabled-extensions") &&
                          g_settings_schema_has_key(schema, "disabled-extensions") &&
                          g_settings_schema_has_key(schema, "disable-user-extensions");
    std::unique_ptr<GSettings, GObjectUnref> s(
        complete ? g_settings_new_full(schema, nullptr, nullptr) : nullptr);
    g_settings_schema_unref(schema);
    if (!s) error = "GNOME Shell's settings do not hold a list of extensions";
    return s;
}

// Sets key to the list with uuid in or out; whether the list changed, or
// would change.
bool setmember(GSettings* s, const char* key, const QByteArray& uuid, bool member, bool write,
               QString& error) {
    const Strv list(g_settings_get_strv(s, key));
    if (bool(g_strv_contains(list.get(), uuid.constData())) == member) return false;
    if (!write) return true;
    std::vector<const gchar*> out;
    for (gchar** p = list.get(); *p; ++p)
        if (uuid != *p) out.push_back(*p);
    if (member) out.push_back(uuid.constData());
    out.push_back(nullptr);
    if (!g_settings_set_strv(s, key, out.data())) {
        error = QCoreApplication::translate("WindowSources",
                                            "the setting %1 of GNOME Shell cannot be changed")
                    .arg(key);
        return false;
    }
    return true;
}

} // namespace

QString userextensiondir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/gnome-shell/extensions/" + gnomeextensionuuid;
}

ExtensionChange installextension(const QString& dir, int shellmajor, bool write) {
    const bool modular = shellmajor <= 0 || shellmajor >= firstmodularshell;
    const std::pair<QString, QString> files[] = {
        {"metadata.json", "metadata.json"},
        {"reporter.js", "reporter.js"},
        {"extension.js", modular ? "extension.js" : "extension-legacy.js"},
    };
    ExtensionChange c;
    if (const int e = write ? makedirectory(dir) : 0) {
        c.error =
            QCoreApplication::translate("WindowSources", "the folder %1 cannot be made (error %2)")
                .arg(dir)
                .arg(e);
        return c;
    }
    for (const auto& [target, source] : files) {
        const QString path = dir + "/" + target;
        const QByteArray want = resource(source);
        QByteArray have;
        if (readfile(path, have) != 0 || have != want) {
            c.changed = true;
            if (!write) continue;
            if (const int e = writefileatomic(path, want)) {
                const FileFailure f = lastfilefailure();
                c.error = QCoreApplication::translate("WindowSources",
                                                      "%1 cannot be written (error %2: %3)")
                              .arg(f.path)
                              .arg(e)
                              .arg(f.reason);
                return c;
            }
        }
        if (const auto m = filemodified(path); m && (!c.modified.isValid() || *m > c.modified))
            c.modified = *m;
    }
    return c;
}

ExtensionChange enableextension(const QString& uuid, bool write) {
    ExtensionChange c;
    const auto s = shellsettings(c.error);
    if (!s) return c;
    const QByteArray id = uuid.toUtf8();
    c.changed = setmember(s.get(), "enabled-extensions", id, true, write, c.error);
    if (c.error.isEmpty())
        c.changed |= setmember(s.get(), "disabled-extensions", id, false, write, c.error);
    // Written through to the store before the shell is told anything.
    if (write) g_settings_sync();
    return c;
}

bool userextensionsoff() {
    QString error;
    const auto s = shellsettings(error);
    return s && g_settings_get_boolean(s.get(), "disable-user-extensions");
}
