// The active window in a KDE Plasma session: Zarn loads a KWin script of its
// own through KWin's scripting interface, and the script reports the active
// window on every activation and caption change. The script is unloaded when
// the source ends, and loaded again when KWin lost it.
#pragma once

#include "platform/windowsources/compositorwindowsystem.h"

#include <QTemporaryFile>
#include <QTimer>

class KWinWindowSystem : public CompositorWindowSystem {
    Q_OBJECT
  public:
    // KWin tells no one when a script is unloaded: every checkinterval the
    // source asks whether its script still runs.
    // Looking only, it loads nothing: a Zarn that runs keeps its script.
    explicit KWinWindowSystem(const SourceSettings& settings,
                              ZarnBus& zarn,
                              std::chrono::milliseconds nullgrace = std::chrono::milliseconds(250),
                              std::chrono::milliseconds checkinterval = std::chrono::seconds(10));
    ~KWinWindowSystem() override;

  private:
    enum class Script { Off, Loading, Running, Failed };
    // A look only says what a start would see: the script runs with Zarn.
    bool running() const override { return lookonly() || script_ == Script::Running; }
    QString whynot() const override;
    void loadscript();
    void load(int generation);
    void run(int generation);
    void checkscript();
    void fail(const QString& why);

    QDBusConnection bus_;
    Script script_ = Script::Off;
    // Each load belongs to one KWin: answers for an earlier one are dropped.
    int generation_ = 0;
    QString problem_;
    QTemporaryFile file_;
    QTimer check_;
};
