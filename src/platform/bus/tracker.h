// Zarn's interface for panels and scripts on the session bus
// (org.zarn.Tracker1 on Zarn's object; resources/dbus/org.zarn.Tracker1.xml):
// the status the program sets, as properties with the standard signal of
// their changes, and the methods, answered by what the program attaches.
// Any connection on the session bus may call it: that bus is the user's.
#pragma once

#include "platform/bus/zarnbus.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

struct TrackerStatus {
    QString program;    // the program file of the task credited; empty while none is
    QString maintitle;  // its titles
    QString childtitle;
    QString project;    // its project
    bool away = false;
    qint64 awaysince = 0; // Unix seconds; 0 while not away
    bool suspended = false;
    qint64 todayseconds = 0; // credited today on this machine
    bool operator==(const TrackerStatus&) const = default;
};

// The status as its properties, by their names on the bus.
QVariantMap trackerproperties(const TrackerStatus& s);

// What a report asked for gives: the JSON, or the line that says why not.
struct TrackerReport {
    QByteArray json;
    QString refusal;
};

class Tracker : public QObject {
    Q_OBJECT
  public:
    static constexpr auto interface = "org.zarn.Tracker1";
    // The changes of TodaySeconds alone are signalled no more often.
    static constexpr qint64 todayintervalms = 60000;

    explicit Tracker(ZarnBus& zarn);
    ~Tracker() override;
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // The properties that changed are signalled, without waiting on anyone.
    void setstatus(const TrackerStatus& s);
    const TrackerStatus& status() const { return status_; }

    std::function<void()> suspend, resume;
    // The options as on the command line: "--from 2027-01-01 --by project".
    std::function<TrackerReport(const QString& options)> report;

  private:
    bool answer(const QDBusMessage& message);
    void answerproperties(const QDBusMessage& message);
    void reply(const QDBusMessage& message, const QVariantList& args = {});

    ZarnBus& zarn_;
    TrackerStatus status_;
    TrackerStatus signalled_; // as the signals have told it
    QElapsedTimer todaysignalled_;
};
