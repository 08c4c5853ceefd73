// The window system as the sampling tick sees it: one query returns the
// active window, its owner, their titles and process ids, and the program
// file behind the window that identifies the task.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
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
};

// A window system that answers what the test set.
class FakeWindowSystem : public WindowSystem {
  public:
    ActiveWindow next;
    int samples = 0;
    ActiveWindow sample() override {
        ++samples;
        return next;
    }
    // A top-level window of a program, or a dialog owned by one.
    void set(const QString& title, const QString& exe, const QString& dialog = {},
             int64_t pid = 4242) {
        next = {};
        next.window = 0x400001;
        next.pid = pid;
        next.exe = exe;
        if (dialog.isEmpty()) {
            next.title = title.toUtf8();
        } else {
            next.title = dialog.toUtf8();
            next.owner = 0x400002;
            next.ownertitle = title.toUtf8();
            next.ownerpid = pid;
        }
    }
    void none() { next = {}; }
};
