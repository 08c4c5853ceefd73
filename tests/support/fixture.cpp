#include "support/fixture.h"

#include <QFile>

void ZarnTest::SetUp() {
    resetstate();
    ASSERT_TRUE(dir.isValid());
    windir = dir.path();
    logfilepath = dir.path() + "/";
    logfile = logfilepath + "zarn.log";
    shortdatefmt = "yyyymmdd";
    timesep = ":";
    shellname = "XXX";
    ownexe = "/opt/zarn/zarn";
    svc = Services{&clock, &windows, &sound, &view, &fakeprinter};
    // Autosave files go to the test's directory too.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + "/state"));
}

void ZarnTest::TearDown() {
    qunsetenv("XDG_STATE_HOME");
    svc = Services{};
}

QByteArray ZarnTest::readall(const QString& name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ZarnTest::writeall(const QString& name, const QByteArray& data) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

int ZarnTest::addentry(const QString& title, int16_t ticks, const QString& exe,
                       const QString& child, const QString& startcode) {
    taskrecord& t = tasks[++lastused];
    t = blankrec;
    t.tasktitle = title;
    t.taskchild = child;
    t.taskexe = exe;
    t.taskduration = ticks;
    t.startcode = startcode;
    t.taskstardate = startcode.left(8);
    t.taskstartime = startcode.mid(8, 2) + ":" + startcode.mid(10, 2);
    return lastused;
}
