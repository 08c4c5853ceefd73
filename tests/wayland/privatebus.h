// A dbus-daemon of its own for a test or a benchmark, ended by its id, and
// a connection of the process to it.
#pragma once

#include "support/processes.h"
#include "support/xserver.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

class PrivateBus {
  public:
    PrivateBus() {
        endswithtest(daemon_);
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1",
                                      "--address=unix:path=" + dir_.path() + "/bus"});
        waitfor([&] {
            address_ += daemon_.readAllStandardOutput();
            return address_.endsWith('\n') || daemon_.state() == QProcess::NotRunning;
        });
        address_ = address_.trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(name_);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    QDBusConnection connection() { return QDBusConnection::connectToBus(QString(address_), name_); }
    QString address() const { return QString(address_); }
    // The daemon stopped (SIGSTOP) or let go on (SIGCONT), while it runs.
    bool signal(int sig) { return signalprocess(daemon_, sig); }

  private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QByteArray address_;
    QString name_ = "zarn-test-" + QString::number(quintptr(this));
};
