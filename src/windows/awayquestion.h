// The question after a stretch away. The desktop's notification asks it,
// the recent answers its actions; where the desktop has none with actions,
// a small window of the program's own asks, shown without taking the focus
// from the user's work: the tray's menu and the File menu bring it to the
// front, and it is answered by keyboard as well as by mouse. Neither holds
// a tick.
#pragma once

#include "core/askaway.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class DesktopNotification;
class QLineEdit;
class QListWidget;
class QPushButton;

class AwayWindow : public QDialog {
    Q_OBJECT

  public:
    // Shows the stretches asked about; in front, with the focus, where asked.
    static void showquestions(bool activate);
    static AwayWindow* instance(); // the open window, or null
    // The stretches asked about now (those the user unticked stay so); the
    // window goes once none is left.
    void refresh();

    QListWidget* lStretches = nullptr; // ticked: the ones an answer answers
    QListWidget* lAnswers = nullptr;   // the recent projects and tasks
    QLineEdit* eOther = nullptr;       // another one, typed in
    QPushButton *bAnswer = nullptr, *bBreak = nullptr;

    // The answer chosen or typed (Enter), or a break (Escape, closing it).
    void accept() override;
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    AwayWindow();
    std::vector<AwayQuestion> ticked() const;
    std::optional<AwayAnswer> chosen() const;
    void answered(const std::optional<AwayAnswer>& answer);

    std::vector<AwayQuestion> shown_; // the rows of lStretches
    std::vector<AwayAnswer> answers_; // the rows of lAnswers
    static QPointer<AwayWindow> current_;
};

// Asks whenever the stretches asked about change: through the notification
// while the window is not open, else in the window.
class AwayAsker : public QObject {
    Q_OBJECT

  public:
    explicit AwayAsker(DesktopNotification& notification);
    ~AwayAsker() override;
    AwayAsker(const AwayAsker&) = delete;
    AwayAsker& operator=(const AwayAsker&) = delete;

    // The tray's and the File menu's: the window in front, the notification gone.
    static void openquestions();

  private:
    void update();
    void invoked(const QString& key);

    DesktopNotification& notification_;
    std::vector<AwayQuestion> listed_; // what the notification asks about
    std::vector<AwayAnswer> offered_;  // its answers
    bool queued_ = false;
    static AwayAsker* current_;
};
