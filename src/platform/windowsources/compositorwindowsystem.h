// What the GNOME Shell and KWin sources share: the active window as the
// compositor's side reports it through Zarn's method, and X11 programs
// through Xwayland while that side does not run.
#pragma once

#include "platform/windowsources/windowreports.h"
#include "platform/windowsources/windowsources.h"
#include "platform/windowsources/xwaylandidentity.h"

#include <QObject>

class CompositorWindowSystem : public QObject, public WindowSource {
    Q_OBJECT
  public:
    // The last report, read without a call, an X11 program's described by
    // X11; X11 windows only while the compositor's side is not running.
    ActiveWindow sample() override;
    // "NAME, through CHANNEL: every window is seen", or why not and what is.
    QString status() const override;
    // The source follows its compositor off the bus and back, so it works
    // for as long as the session bus does.
    bool working() const override { return reports_.connected(); }
    bool settled() const override;
    QString shortfall() const override;
    const WindowReports& reports() const { return reports_; }
    bool saysname() const override { return true; }

  protected:
    // name: the compositor in words; channel: its side in words.
    CompositorWindowSystem(const SourceSettings& settings, ZarnBus& zarn,
                           const QString& compositor, std::chrono::milliseconds nullgrace,
                           const QString& name, const QString& channel);
    // Whether the compositor's side runs, so that its reports are the truth.
    virtual bool running() const = 0;
    // Why it does not run, in words, where the compositor is on the bus.
    virtual QString whynot() const = 0;
    // Whether the compositor has answered what the source asked it.
    virtual bool answered() const { return true; }
    bool live() const;
    // Another connection holds Zarn's name: the compositor's side serves it
    // alone, so none of its reports reach this Zarn.
    bool nametaken() const;
    bool lookonly() const { return settings_.lookonly; }

    WindowReports reports_;

  private:
    SourceSettings settings_;
    QString name_, channel_;
    XwaylandIdentity xwayland_;
};
