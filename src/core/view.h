// What the core and persistence ask of the screen. The main window
// implements it.
#pragma once

#include "core/state.h"

#include <QString>

#include <cstdint>

enum class Buttons { Ok, OkCancel, YesNo, RetryCancel };
enum class Icon { None, Question, Exclamation, Information, Critical };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class View {
  public:
    virtual ~View() = default;
    virtual void refreshgrid() = 0;
    // One entry made anew or given to another task: its row, and the count of rows.
    virtual void refreshentry(int entry) = 0;
    virtual void refreshtimecell(int entry) = 0;
    virtual void showsortstate(SortState state) = 0;
    virtual void updatestatus() = 0;
    virtual void setcaption(const QString& caption) = 0;
    virtual void setreloadenabled(bool enabled) = 0;
    virtual void setundo(const QString& caption, bool enabled) = 0;
    virtual void fillsortchoices(int index) = 0;  // -1 selects nothing
    virtual void selectsortchoice(int index) = 0; // as if the user chose it in the list
    enum Marker { NoMarker, SourceMarker, DropMarker };
    // Puts a marker picture into column 0 of an entry's row and makes it the current row.
    virtual void setmarker(int entry, Marker marker) = 0;
    virtual void setdragpointer(bool on) = 0;
    virtual void setgridvisible(bool visible) = 0;
    virtual Answer message(const QString& text, const QString& title, Buttons buttons,
                           Icon icon) = 0;
    virtual void endprogram(int status) = 0; // ends the event loop with this exit status
    // Whether a window of the window system is one of the program's own.
    virtual bool ownswindow(uint32_t window) const = 0;
};

// The answer that changes nothing: a question no one can answer is taken back.
inline Answer nochange(Buttons buttons) {
    return buttons == Buttons::YesNo ? Answer::No
           : buttons == Buttons::Ok  ? Answer::Ok
                                     : Answer::Cancel;
}

// The screen once the windows are gone (the quit at the program's exit):
// nothing is shown and every question gets the answer that changes nothing.
class NullView : public View {
  public:
    void refreshgrid() override {}
    void refreshentry(int) override {}
    void refreshtimecell(int) override {}
    void showsortstate(SortState) override {}
    void updatestatus() override {}
    void setcaption(const QString&) override {}
    void setreloadenabled(bool) override {}
    void setundo(const QString&, bool) override {}
    void fillsortchoices(int) override {}
    void selectsortchoice(int) override {}
    void setmarker(int, Marker) override {}
    void setdragpointer(bool) override {}
    void setgridvisible(bool) override {}
    Answer message(const QString&, const QString&, Buttons buttons, Icon) override {
        return nochange(buttons);
    }
    void endprogram(int status) override { endstatus = status; }
    bool ownswindow(uint32_t) const override { return false; }

    int endstatus = 0;
};
