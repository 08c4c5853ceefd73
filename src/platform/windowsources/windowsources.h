// Where the active window comes from: one source among several, chosen at
// start-up by what the session offers, and chosen again when the one in use
// stops working.
#pragma once

#include "platform/desktopsession.h"
#include "platform/windowsources/windowsystem.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What every source is opened with.
struct SourceSettings {
    // The characters the caller keeps of a title: all a source keeps of one.
    int titlelength;
    // Only to say what a start would see (zarn --version): the source changes
    // nothing on the desktop, loads nothing into the compositor and takes no
    // name on the bus, so a Zarn that runs is not disturbed.
    bool lookonly = false;
    // The X connection through which a compositor's source describes the
    // programs that run through Xwayland: the desktop's, given by the
    // chooser; none sees no X11 program.
    XConnector x11 = {};
};

// The first answer of a compositor, asked for without waiting: it is taken
// as gone when the answer has not come within a second, so no sample waits
// on a stalled one.
class AwaitedAnswer {
  public:
    void asked();
    void came() { waiting_ = false; }
    bool waiting() const { return waiting_; }
    bool overdue() const { return waiting_ && std::chrono::steady_clock::now() >= deadline_; }

  private:
    bool waiting_ = false;
    std::chrono::steady_clock::time_point deadline_{};
};

// One source of the active window behind the common interface.
class WindowSource : public WindowSystem {
  public:
    // False once what it reads from is gone (the compositor's socket closed,
    // the protocol's manager finished, the session bus lost): another source
    // is to be chosen.
    virtual bool working() const = 0;
    // Whether the desktop's first answers are in, so that status() says what
    // the source sees; every source asks without waiting, and those that
    // must hear from their compositor first have them a little later.
    virtual bool settled() const { return true; }
    // Whether status() and shortfall() say it when another program holds
    // Zarn's name on the session bus.
    virtual bool saysname() const { return false; }
};

// How a row of the table makes its source, connected; nothing where the
// desktop cannot have it.
using WindowSourceRow = SourceRow<
    std::function<std::unique_ptr<WindowSource>(Desktop&, const SourceSettings&)>>;
using WindowSourceTable = std::vector<WindowSourceRow>;

// Every source, best first. A compositor's source is a file of its own and
// a row here.
const WindowSourceTable& windowsourcetable();

// The rows worth trying, best first; only the forced one when
// ZARN_WINDOW_SOURCE names one.
std::vector<const WindowSourceRow*> windowsourceorder(const WindowSourceTable& table,
                                                      const DesktopOffers& offers);

// The source in use: the first row of the table in windowsourceorder that
// works. A source that stops working is replaced at the next sample by the
// first that works then, the same one reconnected included; while none
// does, it is looked for again with a back-off, and every sample is empty,
// so nothing is credited. A source made asks its compositor without
// waiting and is in use while the answer comes (its samples empty); one
// that gives up before its first answer makes way for the rows after it at
// once, and counts as a try that failed. What the desktop offers is read as the desktop
// keeps it, so no sample waits on a bus or a compositor's registry; when
// that changes (the bus's names came after the start, a shell appeared) and
// a better row is offered, the next sample chooses again.
class ChosenWindowSystem : public WindowSystem {
  public:
    ChosenWindowSystem(Desktop& desktop, const SourceSettings& settings,
                       const WindowSourceTable& table = windowsourcetable());
    ActiveWindow sample() override;
    // What the source says, and then what its row says it cannot see.
    QString status() const override;
    QString shortfall() const override;
    void rest() override;
    // Whether the source in use has the desktop's first answers, or none is
    // in use, and who holds Zarn's name is known, so that status() says
    // what it sees.
    bool settled() const;
    // The row in use, as ZARN_WINDOW_SOURCE names it; "none" without one.
    QString sourcename() const;

  private:
    bool working() const { return source_ && source_->working(); }
    bool nametaken() const;
    // The desktop changed since the choice, and now offers another row first.
    bool betteroffered();
    // The first row from the one given (none: the first) whose source works.
    void choose(const WindowSourceRow* from = nullptr);
    Desktop& desktop_;
    SourceSettings settings_;
    const WindowSourceTable& table_;
    std::unique_ptr<WindowSource> source_;
    const WindowSourceRow* row_ = nullptr;
    bool answered_ = false; // the source in use has had its first answer
    int generation_ = 0;    // the desktop's at the last choice
    Backoff retry_;
};
