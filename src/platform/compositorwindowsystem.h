// What the GNOME Shell and KWin sources share: the active window as the
// compositor's side reports it through Zarn's method, and X11 programs
// through Xwayland while that side does not run.
#pragma once

#include "platform/windowreports.h"
#include "platform/windowsystem.h"
#include "platform/x11windowsystem.h"

#include <QObject>

#include <memory>

class CompositorWindowSystem : public QObject, public WindowSystem {
    Q_OBJECT
  public:
    // The last report, read without a call; X11 windows only while the
    // compositor's side is not running.
    ActiveWindow sample() override;
    // "NAME, through CHANNEL: every window is seen", or why not and what is.
    QString status() const override;
    const WindowReports& reports() const { return reports_; }

  protected:
    // titlelength: the characters the caller keeps of a title; name: the
    // compositor in words; channel: its side in words.
    CompositorWindowSystem(int titlelength, const QDBusConnection& bus, const QString& compositor,
                           std::chrono::milliseconds nullgrace, const QString& name,
                           const QString& channel);
    // Whether the compositor's side runs, so that its reports are the truth.
    virtual bool running() const = 0;
    // Why it does not run, in words, where the compositor is on the bus.
    virtual QString whynot() const = 0;
    bool live() const;

    WindowReports reports_;

  private:
    int titlelength_;
    QString name_, channel_;
    std::unique_ptr<X11WindowSystem> x11_;
};
