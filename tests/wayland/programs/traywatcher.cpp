// A tray for the tests: it owns org.kde.StatusNotifierWatcher on the session
// bus, with a host registered, as a panel with a tray does, and prints
// "item SERVICE" for each icon registered with it. A line on standard input
// clicks the last icon. As org.zarn.TestTray it takes the lists that a
// test's KWin script sends (Windows) and prints them as "windows LIST";
// with the argument "--no-tray" it does only that.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& word, const QString& text) {
    std::printf("%s %s\n", qPrintable(word), qPrintable(QString(text).replace('\n', '|')));
    std::fflush(stdout);
}

class Watcher : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostregistered)
    Q_PROPERTY(int ProtocolVersion READ protocolversion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

  public:
    explicit Watcher(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool hostregistered() const { return true; }
    int protocolversion() const { return 0; }
    QStringList items() const { return items_; }

  public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        items_ << service;
        say("item", service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

  private:
    QStringList items_;
};

class Lists : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zarn.TestTray")
  public:
    explicit Lists(QObject* parent) : QDBusAbstractAdaptor(parent) {}
  public slots:
    void Windows(const QString& list) { say("windows", list); }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QObject tray;
    auto* watcher = new Watcher(&tray);
    new Lists(&tray);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool traytoo = app.arguments().value(1) != "--no-tray";
    if (!bus.registerObject("/StatusNotifierWatcher", &tray, QDBusConnection::ExportAdaptors) ||
        !bus.registerService("org.zarn.TestTray") ||
        (traytoo && !bus.registerService("org.kde.StatusNotifierWatcher")))
        return 1;
    say("ready", bus.baseService());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) {
            QCoreApplication::quit();
            return;
        }
        if (watcher->items().isEmpty()) return;
        bus.send(QDBusMessage::createMethodCall(watcher->items().last(), "/StatusNotifierItem",
                                                "org.kde.StatusNotifierItem", "Activate")
                 << 0 << 0);
    });
    return app.exec();
}

#include "traywatcher.moc"
