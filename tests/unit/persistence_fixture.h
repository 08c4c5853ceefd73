// The log, autosave and error files of a test live in its own directory; the
// state directory (where autosave files are made) is a folder of it too.
#pragma once

#include "persistence/logfile.h"
#include "persistence/save.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "support/fixture.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

class PersistenceTest : public ZarnTest {
  protected:
    void SetUp() override {
        ZarnTest::SetUp();
        knownlog = logfile; // as after the start-up's load
    }
    QString statedir() const { return dir.path() + "/state/zarn"; }
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A file in the state directory.
    QString statefile(const QString& name, const QByteArray& content) const {
        QDir().mkpath(statedir());
        QFile f(statedir() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    // The text of a run file: the run's settings file and the log it knew.
    QByteArray runtext(const QString& log) const {
        return "ini=" + inipath().toUtf8() + "\nlog=" + log.toUtf8() + "\n";
    }
    // An autosave file of an earlier run that knew the log, named in the
    // settings as the start-up reads them.
    QString oldautosave(const QByteArray& content, const QString& name = "ZARabc123") {
        statefile(name + ".run", runtext(logfile));
        tempfilename = statefile(name, content);
        loadfromautosave = true;
        return tempfilename;
    }
    QString setting(const QString& section, const QString& key) const {
        return profilestring(inipath(), section, key, "(absent)");
    }
    // The error log's lines without their stamps ("date time count ").
    QStringList errors(const QString& file = "zarn.err") const {
        QStringList lines = QString::fromUtf8(readall(file)).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    QStringList boxtexts() const {
        QStringList t;
        for (const auto& b : view.boxes)
            t << b.text;
        return t;
    }
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    }
    static int mode(const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
};
