#include "settings/dataplace.h"

#include "core/sampling.h"
#include "core/state.h"
#include "persistence/errorlog.h"
#include "platform/datamove.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>

#include <optional>

namespace {

// The log and everything beside it that belongs to it; not the settings or the lock.
bool isdata(const QString& name) {
    return name == "zarn.log" || name == "zarn.bak" || name == "zarn.err" || name == "archive" ||
           name == "history" || name.startsWith("zarn.log.");
}

QStringList datanames(const QString& dir) {
    QStringList names = foldernames(dir);
    names.removeIf([](const QString& n) { return !isdata(n); });
    return names;
}

bool holdslog(const QString& dir) {
    return foldernames(dir).contains("zarn.log");
}

struct Places {
    QString old, fresh; // each ending in "/"
};

// Only a user of the default places moves: one whose setting is none or the
// old default (which earlier versions wrote themselves), and never while
// ZARN_WINDIR keeps both places in one.
std::optional<Places> moveplaces(const QString& setting) {
    const Places p{windir + "/", logdirectory({})};
    if (p.old == p.fresh || (!setting.trimmed().isEmpty() && logdirectory(setting) != p.old))
        return std::nullopt;
    return p;
}

QString logsetting() {
    return cleantitle(profilestring(inipath(), "database", "logfilepath", ""));
}

QString movedfrom; // the old place, in the run that moved the data

QString said(const char* text) {
    return QCoreApplication::translate("DataPlace", text);
}

// Said in the error log of the place in use.
void tellfailure(const QString& text, const Places& p, const MoveFailure& f) {
    logerror(text.arg(p.old, p.fresh, f.path, f.reason));
}

// Copied when it was not yet; false where it could not be.
bool copied(const Places& p) {
    if (movestage(p.fresh) == MoveStage::Copied) return true;
    if (movestage(p.fresh) == MoveStage::None && !datanames(p.fresh).isEmpty()) {
        logerror(said(QT_TRANSLATE_NOOP("DataPlace",
                                        "The log stays in %1: %2 holds files of a log too. Move "
                                        "one of them away to have the log moved there."))
                     .arg(p.old, p.fresh));
        return false;
    }
    const MoveFailure f = copyentries(p.old, p.fresh, datanames(p.old));
    if (f.failed())
        tellfailure(said(QT_TRANSLATE_NOOP("DataPlace",
                                           "The log stays in %1: it could not be moved to %2 "
                                           "(%3: %4). The next start tries again.")),
                    p, f);
    return !f.failed();
}

QString moved(const Places& p) {
    movedfrom = p.old;
    logfilepath = p.fresh;
    if (const MoveFailure f = removemoved(p.old, p.fresh, datanames(p.old)); f.failed()) {
        tellfailure(said(QT_TRANSLATE_NOOP("DataPlace",
                                           "The log has moved from %1 to %2, but the old files "
                                           "could not be removed (%3: %4). The next start tries "
                                           "again.")),
                    p, f);
        return {};
    }
    // Only now: a setting of the new place would leave the old one's removal undone.
    writesetting("database", "logfilepath", p.fresh);
    const QString note = said(QT_TRANSLATE_NOOP("DataPlace",
                                                "Your log, its backup, error log, archive and "
                                                "history have moved from %1 to %2, where Zarn "
                                                "keeps them from now on."))
                             .arg(p.old, p.fresh);
    logerror(note);
    return note;
}

} // namespace

QString placeoflog(const QString& setting) {
    const std::optional<Places> p = moveplaces(setting);
    if (!p) return logdirectory(setting);
    return movestage(p->fresh) != MoveStage::Copied && holdslog(p->old) ? p->old : p->fresh;
}

QString settledataplace() {
    QString note;
    if (const std::optional<Places> p = moveplaces(logsetting())) {
        const bool started = movestage(p->fresh) != MoveStage::None;
        if ((started || holdslog(p->old)) && copied(*p)) note = moved(*p);
    }
    // As windir is: where a lost log directory's log goes.
    makedirectory(logdirectory({}));
    return note;
}

QString movedlog(const QString& path) {
    const QFileInfo file(path);
    return !movedfrom.isEmpty() && QDir::cleanPath(file.path()) == QDir::cleanPath(movedfrom)
               ? logfilepath + file.fileName()
               : path;
}
