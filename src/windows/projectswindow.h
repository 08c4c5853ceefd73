// The Projects window: projects.ini as its text, edited by hand or through
// its list of rules (add, remove, move), its comments and order kept; the
// rule the cursor is in shown at once against the tasks of the last 7 days
// (the ones it takes, and those an earlier rule takes first); the tasks no
// rule takes, the most time first, each a click away from a rule of its
// own. A save refuses when the file changed since it was read, and reads it
// again. Not modal: the recording goes on while it is open.
#pragma once

#include "projects/projectrules.h"
#include "windows/correctiondialogs.h"
#include "windows/timeline.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// A task of the range on one machine, with its time there.
struct WeekTask {
    QString host, program, title, child;
    qint64 seconds = 0;
};
// The spans' tasks summed by machine and task; spans a correction gave a
// project are no rule's to take.
std::vector<WeekTask> weektasks(const std::vector<Span>& spans);

// What the preview holds for one rule.
struct RulePreview {
    struct Row {
        const WeekTask* task;
        int takenby = -1; // the earlier rule that takes it first; -1: this rule does
    };
    std::vector<Row> rows; // the most time first
    qint64 seconds = 0;    // of the rows this rule takes
};
// firsts: each task's first matching rule (-1: none), as matchall gives them.
RulePreview previewrule(const ProjectRules& rules, int rule, const std::vector<WeekTask>& tasks,
                        const std::vector<int>& firsts);
std::vector<int> matchall(const ProjectRules& rules, const std::vector<WeekTask>& tasks);

class ProjectsWindow : public QWidget {
    Q_OBJECT

  public:
    // Opens the window, or brings it to the front.
    static void openprojects();
    // The window with a new rule made from the task, for the user to name.
    static void assign(const TaskText& task);
    static ProjectsWindow* instance(); // the open window, or null
    // Where the week's spans come from, for this window and later ones: the
    // journal unless set otherwise (tests, benchmarks); empty: the journal.
    static void setsource(SpanSource source);
    ~ProjectsWindow() override;

    void reload();   // the file and the week read again
    void readweek(); // the week read again, the text kept
    void savecommand();
    void addrule(const TaskText& task = {}); // a new rule at the end, the cursor on its name
    void removerule();
    void moverule(int by);   // -1 up, +1 down
    int currentrule() const; // the usable rule the cursor is in; -1: none

    QListWidget* rulelist = nullptr;
    QPlainTextEdit* etext = nullptr;
    QLabel *tproblems = nullptr, *tpreview = nullptr, *tstatus = nullptr;
    QTableWidget *preview = nullptr, *uncategorisedlist = nullptr;
    QPushButton *bAdd = nullptr, *bRemove = nullptr, *bUp = nullptr, *bDown = nullptr,
                *bSave = nullptr, *bClose = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override; // Escape closes it
    void changeEvent(QEvent* event) override;

  private:
    ProjectsWindow();
    void buildcontrols();
    void textchanged(); // every keystroke: the rules parsed, everything shown anew
    void showrules();
    void showpreview();
    void showuncategorised();
    void gotoline(int line); // the cursor at the start of a line of the text
    void setstatus(const QString& text);

    ProjectRules rules_;
    std::vector<WeekTask> tasks_;
    std::vector<int> firsts_; // each task's first rule: matched once a keystroke
    QTimer weekdue_; // the journal changed: the week read again once a minute at most
    QByteArray version_;      // what the file was read as
    static QPointer<ProjectsWindow> current_;
    static SpanSource source_;
};
