#include "persistence/autosave.h"

#include "core/state.h"
#include "persistence/logfile.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "platform/runfile.h"
#include "settings/settings.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

namespace {

RunFile runfile;     // this run's, locked until the process ends
QString runautosave; // the autosave file it belongs to

struct RunText {
    QString ini, log;
};

// A path holding a line end is left out, and reads back as not known.
QByteArray line(const QByteArray& key, const QString& value) {
    return value.contains('\n') ? QByteArray() : key + "=" + value.toUtf8() + "\n";
}

QByteArray runtext() {
    return line("ini", inipath()) + line("log", knownlog);
}

RunText readrun(const QString& autosave) {
    RunText t;
    QByteArray data;
    if (readfile(runfilename(autosave), data) != 0) return t;
    for (const QByteArray& l : data.split('\n')) {
        if (l.startsWith("ini="))
            t.ini = QString::fromUtf8(l.mid(4));
        else if (l.startsWith("log="))
            t.log = QString::fromUtf8(l.mid(4));
    }
    return t;
}

bool samepath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

int makeautosavefile(QString& path) {
    const int r = runfile.create(statedirectory(), runtext(), path);
    runautosave = r == 0 ? path : QString();
    return r;
}

int keepautosavefile(const QString& path) {
    int r = runfile.take(runfilename(path), true);
    if (r == 0) r = runfile.write(runtext());
    runautosave = r == 0 ? path : QString();
    return r;
}

void removeautosavefile(const QString& path) {
    if (samepath(path, runautosave)) {
        removefile(path);
        runfile.remove();
        runautosave.clear();
        return;
    }
    RunFile other;
    const QString run = runfilename(path);
    if (fileexists(run) && other.take(run, false) != 0) return;
    if (removefile(path) == 0 || !fileexists(path)) other.remove();
}

void endautosave() {
    if (ownautosavefile(tempfilename)) removefile(tempfilename);
    // Also when the file could not go: without its run file no start takes it
    // for a run that did not end.
    runfile.remove();
    runautosave.clear();
}

void forgetrunfile() {
    runfile.release();
    runautosave.clear();
}

void setknownlog(const QString& path) {
    if (path == knownlog) return;
    knownlog = path;
    // Left unchanged, the run file only makes a later start keep the log aside once more.
    runfile.write(runtext());
}

QString autosavelog(const QString& autosave) {
    return readrun(autosave).log;
}

QStringList autosavecandidates() {
    QStringList found;
    // Never the file of a copy that still runs.
    if (loadfromautosave && !tempfilename.isEmpty() &&
        runstate(runfilename(tempfilename)) != RunState::Running)
        found << tempfilename;
    const QFileInfoList files =
        QDir(statedirectory()).entryInfoList({"ZAR??????"}, QDir::Files, QDir::Time);
    for (const QFileInfo& f : files) {
        const QString path = f.filePath();
        if (samepath(path, tempfilename) || f.size() == 0 || !ownautosavefile(path) ||
            !ownregularfile(path) || runstate(runfilename(path)) != RunState::Over)
            continue;
        if (samepath(readrun(path).ini, inipath())) found << path;
    }
    return found;
}

void tidystatedirectory() {
    static const QRegularExpression name("^(ZAR[A-Za-z0-9]{6})(\\.run|\\.[A-Za-z0-9]{6})?$");
    const QString dir = statedirectory();
    QMap<QString, QStringList>
        temporary; // by autosave file: writes that never reached their rename
    for (const QString& n : QDir(dir).entryList({"ZAR*"}, QDir::Files)) {
        const QRegularExpressionMatch m = name.match(n);
        if (!m.hasMatch()) continue;
        QStringList& list = temporary[dir + "/" + m.captured(1)];
        if (m.captured(2).size() == 7) list << dir + "/" + n;
    }
    for (auto it = temporary.cbegin(); it != temporary.cend(); ++it) {
        const QString& autosave = it.key();
        const QString run = runfilename(autosave);
        // Held while its files go, so that no copy starts to use them meanwhile.
        RunFile finished;
        const bool hasrun = fileexists(run);
        if (hasrun && finished.take(run, false) != 0) continue; // its run goes on
        for (const QString& t : it.value())
            if (ownregularfile(t)) removefile(t);
        if (ownregularfile(autosave) && QFileInfo(autosave).size() == 0) removefile(autosave);
        if (hasrun && !fileexists(autosave) && ownregularfile(run)) finished.remove();
    }
}
