// The window system as the sampling tick sees it: one query returns the
// active window, its owner, their titles and process ids, and the program
// file behind the window that identifies the task.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct ActiveWindow {
    uint32_t window = 0; // 0 when no window is active
    QByteArray title;    // UTF-8 as the window set it; a long one cut to what is kept
    int64_t pid = 0;     // 0 when unknown
    // The process id is only what the window says of itself, which may name
    // any process; otherwise it is the window system's own word.
    bool pidclaimed = false;
    uint32_t owner = 0; // WM_TRANSIENT_FOR, one level; 0 when none
    QByteArray ownertitle;
    int64_t ownerpid = 0;
    bool ownerpidclaimed = false;
    std::optional<QString> exe; // program file of the owner if any, else of the window
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    virtual ActiveWindow sample() = 0;
    // The source of the answers and what it cannot see, in plain words for
    // the About window and zarn --version.
    virtual QString status() const { return {}; }
    // What the session loses now to something outside Zarn that the user
    // can mend, in a few words for the status line; empty when nothing.
    virtual QString shortfall() const { return {}; }
    // The ticks stop asking for a while (a suspension): a source may stop
    // listening to the windows it read, whose changes would wake the program
    // for nothing; the next sample asks afresh.
    virtual void rest() {}
    // Set by the program: how a source tells the user, once, of something it
    // changed on the desktop for them.
    std::function<void(const QString&)> tell;
};

// UTF-8 cut off at some byte ends at its last whole character.
QByteArray wholeutf8(QByteArray text);
// What a source keeps of a title the caller keeps titlelength characters
// of: as the X11 source asks for it, 4 bytes a character (the most one takes
// in UTF-8), ending at a whole character.
QByteArray keptitle(const QByteArray& utf8, int titlelength);
