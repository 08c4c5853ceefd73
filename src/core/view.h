// What the core and persistence ask of the screen. The main window
// implements it; tests record it.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

enum class Buttons { Ok, OkCancel, YesNo, RetryCancel };
enum class Icon { None, Question, Exclamation, Information, Critical };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class View {
  public:
    virtual ~View() = default;
    virtual void refreshgrid() = 0;
    virtual void refreshtimecell(int entry) = 0;
    virtual void showsortstate(int state) = 0;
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

// Records every call; message boxes answer from a queue (OK, Yes, or Cancel for a
// retry, when it runs dry).
class RecordingView : public View {
  public:
    struct Box {
        QString text, title;
        Buttons buttons;
        Icon icon;
    };
    QList<Box> boxes;
    QList<Answer> answers;
    QStringList calls;
    QString caption = "Zarn", undocaption;
    bool reloadenabled = true, undoenabled = false, ended = false;
    int endstatus = -1;
    int sortstateshown = -1, sortindex = -2;

    void refreshgrid() override { calls << "refreshgrid"; }
    void refreshtimecell(int entry) override { calls << QString("refreshtimecell %1").arg(entry); }
    void showsortstate(int state) override {
        sortstateshown = state;
        calls << QString("setsortstate %1").arg(state);
    }
    void updatestatus() override { calls << "updatestatus"; }
    void setcaption(const QString& c) override {
        caption = c;
        calls << "caption " + c;
    }
    void setreloadenabled(bool e) override { reloadenabled = e; }
    void setundo(const QString& c, bool e) override {
        undocaption = c;
        undoenabled = e;
    }
    void fillsortchoices(int index) override { sortindex = index; }
    void selectsortchoice(int index) override {
        calls << QString("selectsortchoice %1").arg(index);
    }
    QMap<int, Marker> markers;
    bool dragpointer = false;
    void setmarker(int entry, Marker m) override { markers[entry] = m; }
    void setdragpointer(bool on) override { dragpointer = on; }
    void setgridvisible(bool v) override { calls << (v ? "showgrid" : "hidegrid"); }
    Answer message(const QString& text, const QString& title, Buttons b, Icon i) override {
        boxes.append({text, title, b, i});
        if (!answers.isEmpty()) return answers.takeFirst();
        if (b == Buttons::RetryCancel) return Answer::Cancel;
        return b == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    void endprogram(int status) override {
        ended = true;
        endstatus = status;
    }
    QList<uint32_t> ownwindows;
    bool ownswindow(uint32_t window) const override { return ownwindows.contains(window); }
};
