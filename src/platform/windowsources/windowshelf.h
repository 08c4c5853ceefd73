// Where the desktop keeps the program's main window out of sight until the
// user asks for it, in place of minimising it: sway, which minimises
// nothing, has its scratchpad.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// What tells the compositor's account of the program's main window apart
// from every other window.
struct OwnWindow {
    uint32_t x11 = 0; // its X11 id where it runs through Xwayland, else 0
    QString title;    // with the program's process id, what names a native one
};

class WindowShelf {
  public:
    virtual ~WindowShelf() = default;
    // False once the compositor is gone.
    virtual bool working() const = 0;
    // Out of sight, now or as soon as the compositor shows the window.
    virtual void shelve() = 0;
    // On the workspace the user is on, with the focus.
    virtual void bringout() = 0;
    // Whether the window is on a workspace that is shown.
    virtual bool onscreen() const = 0;
    // Another start of the program asked for the window.
    std::function<void()> showasked;
};

// The session's shelf for the program that keeps its settings in windir;
// window tells which window is the program's. Nothing where the session
// has no shelf.
std::unique_ptr<WindowShelf> openwindowshelf(const QString& windir,
                                             std::function<OwnWindow()> window);
// Asks the copy that runs on windir to bring its window out; false where
// the session carries no such request.
bool askforwindow(const QString& windir);
