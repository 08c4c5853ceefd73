// Where the active window comes from: one source among several, chosen at
// start-up by what the session offers, and chosen again when the one in use
// stops working.
#pragma once

#include "platform/windowsources/windowsystem.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

enum class WindowSourceKind { x11, gnome, kwin, sway, wlr };

// The name ZARN_WINDOW_SOURCE gives a kind, and back.
QString windowsourcename(WindowSourceKind kind);
std::optional<WindowSourceKind> windowsourcenamed(const QByteArray& name);

// What the session offers, as cheap probes without side effects find it.
struct SessionOffers {
    QByteArray sessiontype;      // $XDG_SESSION_TYPE
    bool waylanddisplay = false; // $WAYLAND_DISPLAY set
    bool x11display = false;     // $DISPLAY set
    bool swaysock = false;       // $SWAYSOCK set
    bool gnomeshell = false;     // org.gnome.Shell on the session bus
    bool kwin = false;           // org.kde.KWin on the session bus
    bool wlrmanager = false;     // zwlr_foreign_toplevel_manager_v1 in the Wayland registry
    QByteArray forced;           // $ZARN_WINDOW_SOURCE
};

SessionOffers probesession();

// A Wayland session by its type, or by a Wayland display where the type
// names no graphical session (a compositor started from a console login).
bool waylandsession(const SessionOffers& s);

// The sources worth trying, best first; only the forced one when
// ZARN_WINDOW_SOURCE names one.
std::vector<WindowSourceKind> windowsourceorder(const SessionOffers& s);

// What every source is opened with.
struct SourceSettings {
    // The characters the caller keeps of a title: all a source keeps of one.
    int titlelength;
    // Only to say what a start would see (zarn --version): the source changes
    // nothing on the desktop, loads nothing into the compositor and takes no
    // name on the bus, so a Zarn that runs is not disturbed.
    bool lookonly = false;
};

// One source of the active window behind the common interface.
class WindowSource : public WindowSystem {
  public:
    // False once what it reads from is gone (the compositor's socket closed,
    // the protocol's manager finished, the session bus lost): another source
    // is to be chosen.
    virtual bool working() const = 0;
    // Whether the desktop's first answers are in, so that status() says what
    // the source sees; those that ask without waiting have them a little later.
    virtual bool settled() const { return true; }
};

// The source of this kind, connected; nothing where the session cannot have it.
std::unique_ptr<WindowSource> openwindowsource(WindowSourceKind kind, const SessionOffers& s,
                                               const SourceSettings& settings);

// The source in use: the first of windowsourceorder that works. A source
// that stops working is replaced at the next sample by the first that works
// then, the same one reconnected included; until one does, every sample is
// empty, so nothing is credited.
class ChosenWindowSystem : public WindowSystem {
  public:
    explicit ChosenWindowSystem(const SourceSettings& settings);
    ActiveWindow sample() override;
    QString status() const override;
    QString shortfall() const override;
    // Whether the source in use has the desktop's first answers, so that
    // status() says what it sees.
    bool settled() const;
    // The kind in use, as ZARN_WINDOW_SOURCE names it; "none" without one.
    QString sourcename() const;

  private:
    void choose();
    SourceSettings settings_;
    std::unique_ptr<WindowSource> source_;
    WindowSourceKind kind_ = WindowSourceKind::x11;
};
