/*
 * Runs outside programs to their end and hands back what they printed. The replay builds a
 * throwaway Timewarrior database with one program run for each interval, then one more run that
 * exports it.
 */
#include "support/readers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

QByteArray outputof(const QString& program, const QStringList& args, const QByteArray& input,
                    const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    // Closing the channel gives the program end of file on its input; one that reads to the end
    // would otherwise go on waiting.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QByteArray timewreplay(const QByteArray& intervals) {
    QTemporaryDir db;
    QDir().mkpath(db.filePath("data"));
    // Opening for writing is enough to create the empty file.
    QFile(db.filePath("timewarrior.cfg")).open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TIMEWARRIORDB", db.path());
    for (const QJsonValue v : QJsonDocument::fromJson(intervals).array()) {
        QStringList args = {"track", v["start"].toString(), "-", v["end"].toString()};
        for (const QJsonValue t : v["tags"].toArray()) args << t.toString();
        outputof("timew", args, {}, env);
    }
    return outputof("timew", {"export"}, {}, env);
}
