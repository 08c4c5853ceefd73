// The tracker's signal on a private session bus: only the properties that
// changed, TodaySeconds alone at most once a minute and with every other
// change.
#include "privatebus.h"

#include "platform/bus/tracker.h"
#include "support/xserver.h"

#include <QDBusArgument>

#include <gtest/gtest.h>

namespace {

class Heard : public QObject {
    Q_OBJECT
  public:
    std::vector<QVariantMap> changes;
  public slots:
    void changed(const QString&, const QVariantMap& properties, const QStringList&) {
        changes.push_back(properties);
    }
};

} // namespace

TEST(TrackerDBus, SignalsWhatChangedAndTodaysSecondsAloneOnceAMinute) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    ZarnBus zarn(bus.connect());
    Tracker tracker(zarn);
    ASSERT_TRUE(waitfor([&] { return zarn.name() == ZarnBus::Name::Owned; }));
    QDBusConnection listener = bus.connect();
    Heard heard;
    ASSERT_TRUE(listener.connect(zarn.connection().baseService(), ZarnBus::path,
                                 "org.freedesktop.DBus.Properties", "PropertiesChanged", &heard,
                                 SLOT(changed(QString, QVariantMap, QStringList))));
    TrackerStatus s;
    s.program = "/usr/bin/editor";
    s.maintitle = "Draft";
    s.todayseconds = 30;
    tracker.setstatus(s);
    // Within the minute of that signal: not told, but read.
    s.todayseconds = 60;
    tracker.setstatus(s);
    EXPECT_EQ(trackerproperties(tracker.status()).value("TodaySeconds"), 60);
    s.away = true;
    s.awaysince = 1798761600;
    s.todayseconds = 90;
    tracker.setstatus(s);
    tracker.setstatus(s); // nothing changed
    // The last, so every signal sent before it has come with it.
    s.suspended = true;
    tracker.setstatus(s);
    ASSERT_TRUE(waitfor([&] { return heard.changes.size() >= 3; }));
    ASSERT_EQ(heard.changes.size(), 3u);
    EXPECT_EQ(heard.changes[0], (QVariantMap{{"MainTitle", "Draft"},
                                             {"Program", "/usr/bin/editor"},
                                             {"TodaySeconds", qlonglong(30)}}));
    EXPECT_EQ(heard.changes[1], (QVariantMap{{"Away", true},
                                             {"AwaySince", qlonglong(1798761600)},
                                             {"TodaySeconds", qlonglong(90)}}));
    EXPECT_EQ(heard.changes[2], (QVariantMap{{"Suspended", true}, {"TodaySeconds", qlonglong(90)}}));
}

#include "tracker_dbus_test.moc"
