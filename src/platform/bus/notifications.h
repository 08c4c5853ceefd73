// A question through the desktop's notifications (org.freedesktop.Notifications
// on the session bus), its answers as the notification's actions. One is
// shown at a time: a question asked while one is shown replaces it. Every
// call is asynchronous, so nothing the program does waits for the server;
// only the signals of the server that showed ours, about ours, count.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class DesktopNotification : public QObject {
    Q_OBJECT
  public:
    // No bus: every question is unavailable.
    explicit DesktopNotification(const std::optional<QDBusConnection>& bus);
    ~DesktopNotification() override;
    DesktopNotification(const DesktopNotification&) = delete;
    DesktopNotification& operator=(const DesktopNotification&) = delete;

    struct Action {
        QString key, label; // "default": a click on the notification itself
    };
    struct Question {
        QString summary, body; // plain text
        std::vector<Action> actions;
    };
    // Shows the question in place of the one shown; unavailable() where no
    // server answers, or it offers no actions.
    void ask(const Question& q);
    // Takes the one shown away.
    void withdraw();

  signals:
    void invoked(const QString& key); // the user chose an action of the one shown
    void dismissed();                 // it was closed without one
    void unavailable();

  private slots:
    void actioninvoked(const QDBusMessage& m);
    void notificationclosed(const QDBusMessage& m);

  private:
    void send();
    void notify(const QStringList& capabilities);
    void shown(const QDBusMessage& reply);
    void close();
    bool ours(const QDBusMessage& m) const;

    std::optional<QDBusConnection> bus_;
    uint id_ = 0;                  // the one shown; 0: none
    QString server_;               // the unique name of the server that showed it
    bool asking_ = false;          // a call of ours is on its way
    std::optional<Question> next_; // to be shown once it is answered
    bool wanted_ = false;          // withdrawn meanwhile: false
};
