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
    QByteArray title;    // raw bytes as the server holds them (UTF-8 expected)
    int64_t pid = 0;     // 0 when unknown
    uint32_t owner = 0;  // WM_TRANSIENT_FOR, one level; 0 when none
    QByteArray ownertitle;
    int64_t ownerpid = 0;
    std::optional<QString> exe; // program file of the owner if any, else of the window
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    virtual ActiveWindow sample() = 0;
    // What the source cannot see, in plain words for the About window and
    // --version; empty where it sees every window.
    virtual QString status() const { return {}; }
    // Set by the program: how a source tells the user, once, of something it
    // changed on the desktop for them.
    std::function<void(const QString&)> tell;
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
