#include "persistence/archive.h"

#include "core/datefmt.h"
#include "core/services.h"
#include "core/state.h"
#include "persistence/autosave.h"
#include "persistence/errorlog.h"
#include "persistence/history.h"
#include "persistence/save.h"
#include "platform/clock.h"
#include "platform/fileio.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace {

const QRegularExpression dated("^zarn-(\\d{8})-\\d{4}(-\\d+)?\\.log$");

QString logpath() {
    return logfilepath + "zarn.log";
}

// The same file or the same bytes: a log archived before, by an earlier start
// that did not save.
bool samefile(const QString& a, const QString& b) {
    QByteArray x, y;
    return readfile(a, x) == 0 && readfile(b, y) == 0 && x == y;
}

} // namespace

QString archivefolder() {
    return logfilepath + "archive/";
}

int archivelog(QString& name) {
    name.clear();
    const QString log = logpath();
    const std::optional<QDateTime> saved = filemodified(log);
    if (!saved) return 0;
    if (const int r = makefolder(archivefolder())) return r;
    const QString code = formatstartcode(*saved);
    const QString stem = archivefolder() + "zarn-" + code.left(8) + "-" + code.mid(8);
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = stem + (n == 1 ? QString() : "-" + QString::number(n)) + ".log";
        const int r = linkorcopy(log, candidate);
        if (r == FileAlreadyExists) {
            if (!samefile(log, candidate)) continue;
        } else if (r != 0) {
            return r;
        }
        name = candidate;
        return 0;
    }
    return FileAlreadyExists;
}

void retirelog() {
    QString name;
    const int r = archivelog(name);
    if (r == 0) {
        setknownlog(logpath());
        prunearchive(name);
        return;
    }
    if (keeplogaside("retired",
                     QCoreApplication::translate(
                         "Archive", "Zarn could not keep the log file %1 in the archive %2: %3.")
                         .arg(logpath(), archivefolder(), failurereason(r))) != 0)
        setknownlog(QString());
}

void prunearchive(const QString& keep) {
    if (archivekeepdays <= 0) return;
    const QDate oldest = svc.clock->now().date().addDays(-archivekeepdays);
    const QDir dir(archivefolder());
    for (const QString& f : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = dated.match(f);
        if (!m.hasMatch() || dir.filePath(f) == keep) continue;
        const QDate day = QDate::fromString(m.captured(1), "yyyyMMdd");
        if (day.isValid() && day < oldest) removefile(dir.filePath(f));
    }
}
