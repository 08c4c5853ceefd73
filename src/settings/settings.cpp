/*
 * Moves settings between the ini files and the program's shared globals. readsystemsettings comes
 * first, because it sets windir, on which the paths here are built; migratesettings belongs before
 * loadsettings, which reads the ini under its new name. loadsettings also needs svc.clock in
 * place. savesettings puts the globals back together, while writesetting and saveexclusions change
 * only their own part.
 */
#include "settings/settings.h"

#include "core/datefmt.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "persistence/history.h"
#include "settings/dataplace.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "platform/sound.h"

#include <algorithm>

namespace {

// The default for a missing newlogfile entry, which makes the log's age 0.
QString today() {
    return QString::number(daynumber(svc.clock->now().date()));
}

// The leading digits of a text, 0 when none.
int32_t leadingnumber(const QString& text) {
    const QString v = text.trimmed();
    // Nine digits at most, as 999999999 still fits an int32_t. "123abc" gives 123, and "-5" gives
    // 0 because the sign is no digit.
    int i = 0;
    while (i < v.size() && i < 9 && v[i].isDigit())
        ++i;
    return v.left(i).toInt();
}

QString exclusionkey(int k) {
    return "exclusion" + QString::number(k);
}

QString presentkey(int k) {
    return "present" + QString::number(k);
}

} // namespace

// The result ends in "/", which logpath relies on. "logs" becomes windir + "/logs/", and
// "/srv/log" becomes "/srv/log/".
QString logdirectory(QString dir) {
    dir = dir.trimmed();
    // No log belongs in the root directory: an empty path means the default.
    if (dir.isEmpty()) {
        // Without a data directory the log goes beside the settings.
        const QString data = datadirectory();
        return (data.isEmpty() ? windir : data) + "/";
    }
    // A relative path would follow wherever the program was started from.
    if (!dir.startsWith('/')) dir = windir + "/" + dir;
    return dir.endsWith('/') ? dir : dir + "/";
}

void movelogtodefault() {
    // Global and ini entry change together, so the next start looks in the same place.
    logfilepath = logdirectory({});
    writesetting("database", "logfilepath", logfilepath);
}

QString inipath() {
    return windir + "/zarn.ini";
}

QString logpath() {
    return logfilepath + "zarn.log";
}

int writesetting(const QString& section, const QString& key, const QString& value) {
    return writeprofilestring(inipath(), section, key, value);
}

void readsystemsettings() {
    // Before all else here, since win.ini and system.ini are looked for in it.
    windir = cuttext(defaultwindir(), 4096);
    makedirectory(windir);
    const Profile win(windir + "/win.ini");
    QString fmt = cleantitle(win.string("intl", "sShortDate", "x", 127));
    // has tells a missing entry from one that is there: only a missing one gives way to the
    // desktop's format.
    if (!win.has("intl", "sShortDate")) {
        const QString local = localeshortdate();
        if (!local.isEmpty()) fmt = local;
    }
    fmt.remove('\'');
    // "x" is left when neither win.ini nor the locale gave a format.
    shortdatefmt = fmt == "x" ? "yyyymmdd" : fmt;
    timesep = cleantitle(win.string("intl", "sTime", ":", 127));
    if (!win.has("intl", "sTime")) {
        const QString local = localetimeseparator();
        if (!local.isEmpty()) timesep = local;
    }
    const Profile system(windir + "/system.ini");
    if (system.has("boot", "shell"))
        shellname = cleantitle(system.string("boot", "shell", "", 254)); // paths keep their case
    else
        shellname = desktopshell(); // a program name here, in its own case
    if (shellname.isEmpty() && !system.has("boot", "shell")) shellname = "XXX";
}

void migratesettings() {
    const QString old = windir + "/veldmark.ini";
    // The odd default marks a missing entry, since an empty value has a meaning of its own: the
    // log lies beside the settings.
    const QString value =
        cleantitle(profilestring(old, "database", "logfilepath", "zz+z")).trimmed();
    if (value == "zz+z") return;
    // Those versions kept a log of no directory beside their settings.
    const QString p = value.isEmpty() ? windir + "/" : logdirectory(value);
    // Never replaces a file that already has the new name.
    renamenoreplace(p + "veldmark.log", p + "zarn.log");
    // Last, because the old ini tells where the log is: if the run stops before this, the next one
    // finds it and tries again.
    renamenoreplace(old, inipath());
}

void loadsettings() {
    const Profile ini(inipath());
    auto text = [&](const char* section, const char* key, const QString& def, int limit = -1) {
        return cleantitle(ini.string(section, key, def, limit));
    };
    logfilepath = placeoflog(text("database", "logfilepath", ""));
    lastnewlog = leadingnumber(text("autosave", "newlogfile", today(), 14));
    tempfilename = text("autosave", "tempfile", "");
    // A temporary file still named in the ini makes the start load from the autosave.
    if (!tempfilename.isEmpty()) loadfromautosave = true;
    daystokeep = ini.integer("database", "daystokeep", 0);
    const int age = daynumber(svc.clock->now().date()) - lastnewlog;
    // With daystokeep 7, a log begun on day 100 is kept on day 107, at age 7, and a new one is due
    // on day 108. A daystokeep of 0 asks for a new log at each load.
    newlogthistime = daystokeep == 0 || age > daystokeep ? 1 : 0;
    makebackup = ini.integer("database", "makebackup", 0);
    mintime = ini.integer("database", "mintime", 5);
    autosavetime = ini.integer("autosave", "autosavetime", 0);
    soundon = ini.integer("config", "sound", 1);
    expertmode = ini.integer("config", "expertmode", 1);
    sortorder = text("config", "sortorder", "O", 1);
    // Closes gaps: if exclusion1 is blank and exclusion2 is set, the latter lands in
    // exclusions[1]. Slots count from 1.
    int fill = 1;
    for (int k = 1; k <= exclusioncount; ++k) {
        const QString v = text("exclusions", exclusionkey(k).toLatin1(), "");
        if (!v.isEmpty()) exclusions[fill++] = v;
    }
    awayminutes = ini.integer("away", "awayminutes", 5);
    askafter = ini.integer("away", "askafter", 10);
    fill = 1;
    for (int k = 1; k <= presentcount; ++k) {
        const QString v = text("away", presentkey(k).toLatin1(), "");
        if (!v.isEmpty()) presentprograms[fill++] = v;
    }
    // A value that limits nothing (blank, text, zero, negative) would cut the
    // log to one entry at the first save: it means the default.
    const int records = ini.integer("config", "maxrecords", maxtasks);
    // Limited before the cast: 70000 cast directly to int16_t would wrap to 4464.
    maxrecords = int16_t(records < 1 ? maxtasks : std::min(records, maxtasks));
    readhistorysettings(ini);
}

int savesettings() {
    // Starts from the ini as it is; newlogfile and tempfile are not among the values set below.
    Profile ini(inipath());
    ini.set("database", "logfilepath", logfilepath);
    ini.set("database", "daystokeep", QString::number(daystokeep));
    ini.set("database", "makebackup", QString::number(makebackup));
    ini.set("database", "mintime", QString::number(mintime));
    ini.set("autosave", "autosavetime", QString::number(autosavetime));
    ini.set("config", "sound", QString::number(soundon));
    ini.set("config", "expertmode", QString::number(expertmode));
    ini.set("config", "sortorder", sortorder);
    ini.set("config", "Installed", "-1");
    // Blank slots are written too, so an exclusion taken out does not return from the ini.
    for (int k = 1; k <= exclusioncount; ++k)
        ini.set("exclusions", exclusionkey(k), exclusions[k]);
    ini.set("config", "maxrecords", QString::number(maxrecords));
    ini.set("away", "awayminutes", QString::number(awayminutes));
    ini.set("away", "askafter", QString::number(askafter));
    for (int k = 1; k <= presentcount; ++k)
        ini.set("away", presentkey(k), presentprograms[k]);
    return ini.save();
}

int saveexclusions() {
    // Works on a fresh Profile, so other globals changed since the last save are not written
    // along.
    Profile ini(inipath());
    for (int k = 1; k <= exclusioncount; ++k)
        ini.set("exclusions", exclusionkey(k), exclusions[k]);
    return ini.save();
}

bool isexcluded(const QString& path) {
    // An empty text is contained in every path: it must match nothing.
    if (!shellname.isEmpty() && path.contains(shellname)) return true;
    // This name, like the shell's, counts anywhere in the path, whereas an exclusion below must
    // equal the whole path, case included.
    if (path.contains("PRINTMAN.EXE")) return true;
    for (int k = 1; k <= exclusioncount; ++k)
        if (!exclusions[k].isEmpty() && path == exclusions[k]) return true;
    return false;
}

void soundeffect() {
    // Only exactly 1 plays; other values from the ini keep it silent.
    if (soundon == 1) svc.sound->play("veldmark.wav");
}
