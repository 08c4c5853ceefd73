#include "support/fixture.h"

#include "core/rulesinforce.h"
#include "persistence/history.h"
#include "support/processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

int runasnobody(const QString& filter, const QString& value) {
    // A runtime directory of its own, so that Qt makes none that stays behind.
    QTemporaryDir runtime;
    const passwd* user = ::getpwnam("nobody");
    if (!runtime.isValid() || !user ||
        ::chown(QFile::encodeName(runtime.path()).constData(), user->pw_uid, user->pw_gid) != 0)
        return -1;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(asnobody, value);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    passsanitizeroptions(env);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The test program, where nobody may run it: the checkout may be private.
    const QString self = foreveryone(QCoreApplication::applicationFilePath());
    if (self.isEmpty()) return -1;
    p.start("runuser", {"-u", "nobody", "--", self, "--gtest_filter=" + filter});
    if (!p.waitForFinished(120000)) endprocess(p);
    const QByteArray out = p.readAll();
    std::fputs(out.constData(), stderr);
    // A filter that names nothing, or a child that skipped, proves nothing.
    if (p.exitStatus() != QProcess::NormalExit || !out.contains("[  PASSED  ] ") ||
        out.contains("[  SKIPPED ]"))
        return -1;
    return p.exitCode();
}

void ZarnTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    freshstate();
    shortdatefmt = "yyyymmdd";
    timesep = ":";
    shellname = "XXX";
    ownexe = "/opt/zarn/zarn";
    svc = Services{&clock, &windows, &sound, &view, &fakeprinter, &absence};
    // Autosave files go to the test's directory too, and so does the default log directory.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + "/state"));
    qputenv("ZARN_WINDIR", QFile::encodeName(dir.path()));
}

void ZarnTest::freshstate() {
    resetstate();
    windir = dir.path();
    logfilepath = dir.path() + "/";
    logfile = logfilepath + "zarn.log";
}

void ZarnTest::TearDown() {
    resetrules();
    resethistory(); // the journal's thread ends before the test's folder goes
    qunsetenv("XDG_STATE_HOME");
    qunsetenv("ZARN_WINDIR");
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
