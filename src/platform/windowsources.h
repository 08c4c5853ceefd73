// Where the active window comes from: one source among several, chosen at
// start-up by what the session offers, and chosen again when the one in use
// stops working.
#pragma once

#include "platform/windowsystem.h"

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

// One source of the active window behind the common interface.
class WindowSource : public WindowSystem {
  public:
    // False once what it reads from is gone (the compositor's socket closed,
    // the protocol's manager finished): another source is to be chosen.
    virtual bool working() const = 0;
};

// The source of this kind, connected; nothing where this build has none.
// titlelength: the characters the caller keeps of a title.
std::unique_ptr<WindowSource> openwindowsource(WindowSourceKind kind, const SessionOffers& s,
                                               int titlelength);

// The source in use: the first of windowsourceorder that works. A source
// that stops working is replaced at the next sample by the first that works
// then, the same one reconnected included; until one does, every sample is
// empty, so nothing is credited.
class ChosenWindowSystem : public WindowSystem {
  public:
    explicit ChosenWindowSystem(int titlelength);
    ActiveWindow sample() override;
    QString status() const override;
    // The kind in use, as ZARN_WINDOW_SOURCE names it; "none" without one.
    QString sourcename() const;

  private:
    void choose();
    int titlelength_;
    std::unique_ptr<WindowSource> source_;
    WindowSourceKind kind_ = WindowSourceKind::x11;
};
