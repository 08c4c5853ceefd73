#include "settings/autoload.h"

#include "core/state.h"
#include "platform/autostart.h"
#include "platform/desktopentry.h"
#include "platform/fileio.h"
#include "platform/profile.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace {

enum class ShellClass { Autostart, BackMenu, Other };

ShellClass shellclass() {
    // Without a shell named in system.ini the running desktop decides, and
    // desktops here follow XDG autostart.
    if (!Profile(windir + "/system.ini").has("boot", "shell")) return ShellClass::Autostart;
    if (shellname.compare("PROGMAN.EXE", Qt::CaseInsensitive) == 0 ||
        shellname.compare("NDW.EXE", Qt::CaseInsensitive) == 0)
        return ShellClass::Autostart;
    if (shellname.compare("BACKMENU.EXE", Qt::CaseInsensitive) == 0) return ShellClass::BackMenu;
    return ShellClass::Other;
}

QStringList lines(const QByteArray& data) {
    QStringList out = QString::fromUtf8(data).split('\n');
    for (QString& l : out)
        if (l.endsWith('\r')) l.chop(1);
    return out;
}

bool backmenuinstalled() {
    QByteArray data;
    if (readfile(windir + "/backmenu.ini", data) != 0) return false;
    for (const QString& line : lines(data))
        if (line.contains(ownexe, Qt::CaseInsensitive)) return true;
    return false;
}

QString escapevalue(const QString& v) {
    QString out;
    for (QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// A program path with "%" is started through the shell: GLib's launcher
// looks for the first word before it turns "%%" into "%", and would not find
// it. The shell receives the path as an argument, never as code.
const QStringList shellstart = {"/bin/sh", "-c", "exec \"$0\""};

// The program an Exec value runs.
std::optional<QString> execprogram(const QString& exec) {
    const std::optional<QStringList> args = execarguments(exec);
    if (!args) return std::nullopt;
    if (args->size() == 4 && args->mid(0, 3) == shellstart) return args->at(3);
    return args->first();
}

// One quoted argument: nothing inside it can split it or be expanded.
QString quoteprogram(const QString& program) {
    QString out = "\"";
    for (QChar c : program) {
        if (QStringLiteral("\"`$\\").contains(c))
            out += '\\' + QString(c);
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out + '"';
}

QString execline(const QString& program) {
    if (!program.contains('%')) return quoteprogram(program);
    return shellstart[0] + ' ' + shellstart[1] + ' ' + quoteprogram(shellstart[2]) + ' ' +
           quoteprogram(program);
}

bool isvalue(const QHash<QString, QString>& entry, const QString& key, const QString& value) {
    return entry.value(key).split(';', Qt::SkipEmptyParts).contains(value);
}

// Whether the desktop would start this entry at login, and it runs this program.
bool startsprogram(const QHash<QString, QString>& entry) {
    const QString hidden = entry.value("Hidden");
    if (hidden == "true" || hidden == "1") return false;
    // GNOME's own switch for an entry it will not start.
    if (entry.value("X-GNOME-Autostart-enabled") == "false") return false;
    if (entry.contains("TryExec") && findprogram(entry.value("TryExec")).isEmpty()) return false;
    const QStringList desktops = currentdesktops();
    if (entry.contains("OnlyShowIn")) {
        bool shown = false;
        for (const QString& d : desktops)
            shown = shown || isvalue(entry, "OnlyShowIn", d);
        if (!shown) return false;
    }
    for (const QString& d : desktops)
        if (isvalue(entry, "NotShowIn", d)) return false;
    const std::optional<QString> program = execprogram(entry.value("Exec"));
    if (!program) return false;
    return *program == ownexe || (!program->contains('/') && findprogram(*program) == ownexe);
}

bool autostartinstalled() {
    QStringList dirs = {userautostartdir()};
    dirs += systemautostartdirs();
    QSet<QString> seen; // a file name in a more important directory hides the others
    for (const QString& dir : dirs) {
        for (const QString& name : desktopfilenames(dir)) {
            if (seen.contains(name)) continue;
            seen.insert(name);
            QByteArray data;
            if (readfile(dir + "/" + name, data) == 0 && startsprogram(desktopentry(data)))
                return true;
        }
    }
    return false;
}

} // namespace

AutoloadButton detectautoload() {
    // Without its own path the program cannot name itself to the desktop.
    if (ownexe.isEmpty()) return AutoloadButton::Greyed;
    switch (shellclass()) {
    case ShellClass::Autostart:
        return autostartinstalled() ? AutoloadButton::Hidden : AutoloadButton::Shown;
    case ShellClass::BackMenu:
        return backmenuinstalled() ? AutoloadButton::Hidden : AutoloadButton::Shown;
    case ShellClass::Other: break;
    }
    return AutoloadButton::Greyed;
}

bool addautoload() {
    if (ownexe.isEmpty() || shellclass() != ShellClass::Autostart) return false;
    const QString dir = userautostartdir();
    const QString entry =
        "[Desktop Entry]\nType=Application\nName=Zarn\nExec=" + escapevalue(execline(ownexe)) +
        "\n";
    if (makedirectory(dir) != 0) return false;
    // Written beside its place and renamed into it: never a half-written entry.
    return writefileatomic(dir + "/zarn.desktop", entry.toUtf8()) == 0;
}
