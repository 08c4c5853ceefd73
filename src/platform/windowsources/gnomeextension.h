// Zarn's GNOME Shell extension on the user's side: its files in the user's
// extension folder and its place among the shell's enabled extensions.
#pragma once

#include <QDateTime>
#include <QString>

inline constexpr auto gnomeextensionuuid = "zarn-window@zarn";

// What a step changed, or with write false would change; error says in
// words why it failed.
struct ExtensionChange {
    bool changed = false;
    QString error;
    // The installed files' latest change, as they are after the step.
    QDateTime modified;
};

// $XDG_DATA_HOME/gnome-shell/extensions/zarn-window@zarn, where the shell
// looks for the user's own extensions.
QString userextensiondir();

// Writes the extension's files into dir in the form that a shell of this
// major version loads (an ES module from 45 on), each file only where it
// differs; 0 stands for a version not known, taken as the newest.
ExtensionChange installextension(const QString& dir, int shellmajor, bool write = true);

// The GSettings of org.gnome.shell: puts the uuid into enabled-extensions
// and takes it off disabled-extensions, where the user's settings allow.
ExtensionChange enableextension(const QString& uuid, bool write = true);
// Whether the user turned off every extension of their own
// (disable-user-extensions).
bool userextensionsoff();
