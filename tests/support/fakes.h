// The services and the view as the tests and benchmarks run the program on:
// they answer what the test set and record what the program asked of them.
#pragma once

#include "core/view.h"
#include "platform/away/absence.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "platform/windowsources/windowsources.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Starts at a fixed moment and moves only when told; counts the times of
// day read (the system's clock reads the time zone for each).
class FakeClock : public Clock {
  public:
    QDateTime current{QDate(2026, 12, 22), QTime(10, 45)};
    double mono = 1000.0;
    int nows = 0;
    QDateTime now() override {
        ++nows;
        return current;
    }
    double boot = 1500.0;
    double monotonic() override { return mono; }
    double boottime() override { return boot; }
    qint64 epochms() override { return current.toMSecsSinceEpoch(); }
    void advance(double seconds) {
        current = current.addMSecs(qint64(seconds * 1000));
        mono += seconds;
        boot += seconds;
    }
    // The machine sleeps: the time of day and the boot clock move on, the
    // monotonic clock does not.
    void sleep(double seconds) {
        current = current.addMSecs(qint64(seconds * 1000));
        boot += seconds;
    }
};

// Answers what the test set; reset at the start of every test by making a new one.
class FakeAbsence : public Absence {
    Q_OBJECT
  public:
    Presence now;
    double limit = 30;
    QStringList names, cannot;
    int clockchecks = 0;

    void setthreshold(double seconds) override { limit = seconds; }
    double threshold() const override { return limit; }
    Presence presence() const override { return now; }
    void checkclocks() override { ++clockchecks; }
    QStringList sources() const override { return names; }
    QStringList limits() const override { return cannot; }
    bool detects() const override { return !names.isEmpty(); }

    void set(const Presence& p) {
        now = p;
        emit changed();
    }
    void idlesince(double lastinput) { set(Presence{.idle = true, .lastinput = lastinput}); }
    void input(double at) { set(Presence{.lastinput = at}); }
    void sleep(const Slept& s) { emit slept(s); }
};

// A window system that answers what the test set.
class FakeWindowSystem : public WindowSystem {
  public:
    ActiveWindow next;
    int samples = 0;
    QString statustext, shortfalltext;
    ActiveWindow sample() override {
        ++samples;
        return next;
    }
    QString status() const override { return statustext; }
    QString shortfall() const override { return shortfalltext; }
    // A top-level window of a program, or a dialog owned by one.
    void set(const QString& title, const QString& exe, const QString& dialog = {},
             int64_t pid = 4242);
    void none() { next = {}; }
};

class FakeSound : public Sound {
  public:
    QStringList played;
    int beeps = 0;
    void play(const QString& file) override { played << file; }
    void beep() override { ++beeps; }
};

// Records every call with the print position it left, on a page 10000 twips
// wide whose characters are all 10 twips per point of font size wide and whose
// lines are 20 twips per point high. Nothing wraps and there are no pages.
class FakePrinter : public Printer {
  public:
    QStringList calls;
    PrintResult next; // what enddoc() answers
    double x = 0, y = 0, size = 10;
    bool bold = false;

    double width() override { return 10000; }
    double currentx() override { return x; }
    double currenty() override { return y; }
    void setx(double twips) override;
    void sety(double twips) override;
    void setbold(bool on) override;
    double fontsize() override { return size; }
    void setfontsize(double points) override;
    double textwidth(const QString& text) override { return charwidth() * double(text.size()); }
    void print(const QString& text, bool endline) override;
    void tab(int column) override;
    void setlinewidth(int deviceunits) override;
    void rule(double fromx, double tox) override;
    PrintResult enddoc() override;

  private:
    double charwidth() const { return 10 * size; }
    double lineheight() const { return 20 * size; }
};

// The message boxes of a test, whichever view shows them: each is recorded
// and answered from answers; when they run dry, with what goes ahead (OK,
// Yes), but Cancel for a retry, so that no failure is tried for ever.
struct AnswerQueue {
    struct Box {
        QString text, title;
        Buttons buttons;
        Icon icon;
    };
    QList<Box> boxes;
    QList<Answer> answers;
    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon);
};

// Records every call; its message boxes are those of its answer queue.
class RecordingView : public View, public AnswerQueue {
  public:
    QStringList calls;
    QString caption = "Zarn", undocaption;
    int undosets = 0; // calls of setundo
    bool reloadenabled = true, undoenabled = false, ended = false;
    int endstatus = -1;
    int sortstateshown = -1, sortindex = -2;
    QMap<int, Marker> markers;
    bool dragpointer = false;
    QList<uint32_t> ownwindows;

    void refreshgrid() override { calls << "refreshgrid"; }
    void refreshentry(int entry) override { calls << QString("refreshentry %1").arg(entry); }
    void refreshtimecell(int entry) override { calls << QString("refreshtimecell %1").arg(entry); }
    void showsortstate(SortState state) override;
    void updatestatus() override { calls << "updatestatus"; }
    void setcaption(const QString& c) override;
    void setreloadenabled(bool e) override { reloadenabled = e; }
    void setundo(const QString& c, bool e) override;
    void fillsortchoices(int index) override { sortindex = index; }
    void selectsortchoice(int index) override;
    void setmarker(int entry, Marker m) override { markers[entry] = m; }
    void setdragpointer(bool on) override { dragpointer = on; }
    void setgridvisible(bool v) override { calls << (v ? "showgrid" : "hidegrid"); }
    Answer message(const QString& text, const QString& title, Buttons b, Icon i) override {
        return ask(text, title, b, i);
    }
    void endprogram(int status) override;
    bool ownswindow(uint32_t window) const override { return ownwindows.contains(window); }
};

// A window source whose window and life the test sets.
class FakeSource : public WindowSource {
  public:
    explicit FakeSource(const QByteArray& title) { window.window = 1, window.title = title; }
    ActiveWindow sample() override { return window; }
    bool working() const override { return works; }
    QString status() const override { return "fake"; }
    ActiveWindow window;
    bool works = true;
};
