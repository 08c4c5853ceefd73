// The active window in a GNOME Shell session: Zarn's own extension reports
// it from inside the shell, to the Zarn that asked it to. The shell loads
// extensions only when it starts, so where the extension is missing, turned
// off, of the other form or failing Zarn installs its own copy for this shell
// and turns it on, tells the user once, and sees X11 programs alone until it
// runs.
#pragma once

#include "platform/windowsources/compositorwindowsystem.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

class GnomeWindowSystem : public CompositorWindowSystem {
    Q_OBJECT
  public:
    // Looking only, it says what a start would do about the extension.
    explicit GnomeWindowSystem(
        const SourceSettings& settings, ZarnBus& zarn,
        std::chrono::milliseconds nullgrace = std::chrono::milliseconds(250));

  private slots:
    void extensionstatechanged(const QString& uuid, const QVariantMap& info);
    // The extension's reporter has started, and serves whoever asks from now on.
    void reporterready() { askreports(); }

  private:
    // The states of an extension as GNOME Shell names them.
    enum ExtensionState { Enabled = 1, Disabled = 2, Failed = 3, OutOfDate = 4, Initialized = 6 };
    bool running() const override { return state_ == Enabled && refused_.isEmpty(); }
    QString whynot() const override;
    bool answered() const override { return answered_; }
    void askshell();
    void askshellstart(const QString& owner, const QVariantMap& info, const QString& version);
    // shellstart: when the shell's process began, which is when it read its
    // extensions.
    void setup(const QVariantMap& info, const QString& version,
               const std::optional<QDateTime>& shellstart);
    void setstate(const QVariantMap& info);
    // Asks the extension to report to this Zarn, once it holds its name.
    void askreports();

    QDBusConnection bus_;
    bool answered_ = false;
    int state_ = 0; // the shell's word for the extension; 0 while it knows none
    bool nextlogin_ = false;
    bool turnson_ = false; // a look only: a start would turn it on, and it would run at once
    QString problem_;
    QString refused_; // why the extension would not report to this Zarn
};
