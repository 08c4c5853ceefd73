// The log, autosave and error files of a test live in its own directory; the
// state directory (where autosave files are made) is a folder of it too.
#pragma once

#include "config/settings.h"
#include "persistence/logfile.h"
#include "persistence/save.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "support/fixture.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

class PersistenceTest : public ZarnTest {
  protected:
    QString statedir() const { return dir.path() + "/state/zarn"; }
    // An autosave file of an earlier run, named in the settings as the start-up reads them.
    QString oldautosave(const QByteArray& content, const QString& name = "ZARabc123") {
        QDir().mkpath(statedir());
        const QString p = statedir() + "/" + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        tempfilename = p;
        loadfromautosave = true;
        return p;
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
