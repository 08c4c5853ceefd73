/*
 * Keeps one window where projects.ini is edited as plain text, and shows at each change what its
 * rules do with the week's tasks. The editor's text is the one source: the buttons rewrite it
 * whole, and a change to it runs textchanged, which parses it into rules_, matches tasks_ into
 * firsts_ and refills the lists. Sections are found here by their lines and include those the
 * parser does not use; a rule and its section meet where the rule's line, from 1, is the header's
 * line, from 0, plus one. Edits reach the file and the rules in force through savecommand, which
 * hands over the version reload kept.
 */
#include "windows/projectswindow.h"

#include "core/rulesinforce.h"

#include "core/report.h"
#include "core/services.h"
#include "persistence/errorlog.h"
#include "persistence/history.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "projects/rulesfile.h"
#include "windows/widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

// Turns null by itself when the closed window is deleted, so the next opening builds a new one.
QPointer<ProjectsWindow> ProjectsWindow::current_;
SpanSource ProjectsWindow::source_;

namespace {

constexpr int weekdays = 7;
// Rows shown of each list: more would cost the keystroke more than they tell.
constexpr int shownrows = 200;

// Stable, so tasks with equal time keep the order they came in and rows do not swap places from
// one keystroke to the next.
std::vector<WeekTask> sortedbytime(std::vector<WeekTask> tasks) {
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const WeekTask& a, const WeekTask& b) { return a.seconds > b.seconds; });
    return tasks;
}

// A rule's section in the text: its header, the comment lines right above
// it (they go with it when it moves), up to the next section's first line.
struct Section {
    // end is one past the last line, and the next section's first where there is one, so the
    // sections leave no gap between them.
    int first, header, end; // lines, from 0
    QString name;
};

// Example: "[A]", "program = x", "", "# note", "[B]" gives A first 0, header 0, end 3, and B first
// 3, header 4, end 5. The blank line stops the walk up from B, so it stays with A while the note
// goes with B. Whether the parser accepts a section plays no part here.
std::vector<Section> sections(const QStringList& lines) {
    std::vector<Section> out;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Both brackets are needed, so the line has at least two characters and the name's length
        // below cannot be negative; "[]" gives an empty name.
        if (!line.startsWith('[') || !line.endsWith(']')) continue;
        int first = i;
        while (first > 0 && (lines[first - 1].trimmed().startsWith('#') ||
                             lines[first - 1].trimmed().startsWith(';')))
            --first;
        if (!out.empty()) first = std::max(first, out.back().header + 1);
        // Each section is first entered as reaching the end of the text; the next header found
        // cuts it short.
        if (!out.empty()) out.back().end = first;
        out.push_back({first, i, int(lines.size()), line.mid(1, line.size() - 2).trimmed()});
    }
    return out;
}

// The section that holds the line; -1: none (above the first).
int sectionat(const std::vector<Section>& all, int line) {
    for (size_t s = 0; s < all.size(); ++s)
        if (line >= all[s].first && line < all[s].end) return int(s);
    return -1;
}

QTableWidgetItem* cell(const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The whole text, for where the column is too narrow and elides it.
    item->setToolTip(text);
    return item;
}

// stretched: the title's column, which takes the room left.
QTableWidget* table(QWidget* parent, const char* name, const QString& accessible,
                    const QStringList& headings, int stretched) {
    auto* t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(name);
    t->setTabKeyNavigation(false); // Tab goes on to the next control
    t->setAccessibleName(accessible);
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(false);
    // Keeps both the start and the end of a long title in view.
    t->setTextElideMode(Qt::ElideMiddle);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < headings.size(); ++c)
        t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // After the loop, which has set this column to its contents' width like the others.
    t->horizontalHeader()->setSectionResizeMode(stretched, QHeaderView::Stretch);
    return t;
}

QLabel* plainlabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // Titles and rules come from outside: as plain text, markup in them is shown as it is written.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// Rules count from 0 in the code and from 1 on the screen: rule 0 of Mail is "rule 1 [Mail]". Both
// texts go into one arg call, so a "%1" inside a project's name is not filled in a second time.
QString rulename(int rule, const QString& project) {
    return QCoreApplication::translate("ProjectsWindow", "rule %1 [%2]")
        .arg(QString::number(rule + 1), project);
}

} // namespace

// Two spans of 600 and 300 seconds of one task on one machine become one entry of 900; the same
// task on another machine is an entry of its own. previewrule relies on the order by time made
// here.
std::vector<WeekTask> weektasks(const std::vector<Span>& spans) {
    QHash<QString, size_t> seen;
    std::vector<WeekTask> out;
    for (const Span& s : spans) {
        if (!s.project.isEmpty()) continue;
        // The line breaks between the parts keep "ab" and "c" apart from "a" and "bc".
        const QString key = s.host + '\n' + s.program + '\n' + s.title + '\n' + s.child;
        auto it = seen.find(key);
        if (it == seen.end()) {
            // The hash holds places in out, not pointers, as out moves its entries when it grows.
            // Sorting would make the places wrong, so it comes last.
            it = seen.insert(key, out.size());
            out.push_back({s.host, s.program, s.title, s.child, 0});
        }
        out[*it].seconds += s.seconds;
    }
    return sortedbytime(std::move(out));
}

// The result runs beside tasks, entry for entry; whoever changes tasks or rules has to make it
// anew before previewrule uses the two together.
std::vector<int> matchall(const ProjectRules& rules, const std::vector<WeekTask>& tasks) {
    std::vector<int> out;
    out.reserve(tasks.size());
    for (const WeekTask& t : tasks)
        out.push_back(rules.match({t.program, t.title, t.child, t.host}).rule);
    return out;
}

// The rows point into tasks, so they hold only while that vector lives unchanged, and they keep
// its order. firsts must come from the same rules and tasks. A rule out of range, such as
// currentrule's -1, gives an empty preview.
RulePreview previewrule(const ProjectRules& rules, int rule, const std::vector<WeekTask>& tasks,
                        const std::vector<int>& firsts) {
    RulePreview out;
    if (rule < 0 || rule >= rules.size()) return out;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const WeekTask& t = tasks[i];
        const int first = firsts[i];
        // With no rule matching, or the first match after this rule, this one cannot match: rule 2
        // is passed over for a task whose first is 4. This saves most of the matching at each
        // keystroke.
        if (first < 0 || first > rule) continue;
        if (first == rule) {
            // Only these rows add to the seconds; a row an earlier rule takes is shown but gives
            // this rule no time.
            out.rows.push_back({&t, -1});
            out.seconds += t.seconds;
        } else if (rules.match({t.program, t.title, t.child, t.host}, rule).rule == rule) {
            out.rows.push_back({&t, first});
        }
    }
    return out;
}

// ---- the window

void ProjectsWindow::openprojects() {
    if (current_) {
        bringtofront(current_);
        return;
    }
    current_ = new ProjectsWindow();
    // Before show, so that the window appears with its text and lists filled.
    current_->reload();
    current_->show();
}

// In a window already open, the rule is added to the text as it stands, unsaved edits included.
void ProjectsWindow::assign(const TaskText& task) {
    openprojects();
    current_->addrule(task);
}

ProjectsWindow* ProjectsWindow::instance() {
    return current_;
}

void ProjectsWindow::setsource(SpanSource source) {
    source_ = std::move(source);
    // An open window shows the new source's week at once; its text stays.
    if (current_) current_->readweek();
}

ProjectsWindow::ProjectsWindow() {
    setObjectName("ProjectsWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window);
    setWindowTitle(tr("Zarn Projects"));
    buildcontrols();
    resize(900, 680);
    // Every credited tick changes the journal; the week's few more seconds
    // need not cost a read of every machine's week each time.
    weekdue_.setSingleShot(true);
    weekdue_.setInterval(60 * 1000);
    connect(&weekdue_, &QTimer::timeout, this, [this] { readweek(); });
    // A running timer is left alone: changes at 0, 10 and 50 seconds give one read at 60. Started
    // anew at each change, it would be put off for as long as changes keep coming within the
    // minute.
    followhistory(this, [this] {
        if (!weekdue_.isActive()) weekdue_.start();
    });
}

ProjectsWindow::~ProjectsWindow() = default;

void ProjectsWindow::buildcontrols() {
    rulelist = new QListWidget(this);
    rulelist->setObjectName("RuleList");
    rulelist->setAccessibleName(tr("Rules"));
    rulelist->setAccessibleDescription(tr("The rules in the order they are tried; the first that "
                                          "matches a task gives its project"));
    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    bAdd = button(tr("&Add rule"), "bAdd");
    bRemove = button(tr("&Remove"), "bRemove");
    bUp = button(tr("Move &up"), "bUp");
    bDown = button(tr("Move do&wn"), "bDown");
    auto* rulebuttons = new QHBoxLayout;
    for (QPushButton* b : {bAdd, bRemove, bUp, bDown})
        rulebuttons->addWidget(b);

    etext = new QPlainTextEdit(this);
    etext->setObjectName("eRules");
    etext->setAccessibleName("projects.ini");
    etext->setAccessibleDescription(
        tr("One [project] section a rule; keys program, title, child, host (wildcards, or re: "
           "and an expression), tags, action = redact or ignore"));
    etext->setLineWrapMode(QPlainTextEdit::NoWrap);
    etext->setTabChangesFocus(true);
    etext->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    tproblems = plainlabel(this, "tProblems");
    // Dark red on a light window; as little lighter as reads on a dark one.
    followpalette(tproblems, [this] {
        setcolour(tproblems, QPalette::WindowText,
                  readableon(QColor(0xa0, 0, 0), palette().color(QPalette::Window)));
    });

    tpreview = plainlabel(this, "tPreview");
    preview =
        table(this, "PreviewList", tr("Tasks the rule matches"),
              {tr("Machine"), tr("Program"), tr("Title"), tr("Child"), tr("Time"), tr("Taken")}, 2);
    auto* tuncat = plainlabel(this, "tUncategorised");
    tuncat->setText(tr("U&ncategorised tasks of the last 7 days, the most time first:"));
    uncategorisedlist = table(this, "UncategorisedList", tr("Uncategorised tasks"),
                              {tr("Program"), tr("Title"), tr("Child"), tr("Time"), ""}, 1);
    // The buddy makes the label's & a shortcut that puts the focus in the list.
    tuncat->setBuddy(uncategorisedlist);
    uncategorisedlist->setAccessibleDescription(
        tr("Enter or the row's New rule button makes a rule from the task"));
    tstatus = plainlabel(this, "tStatus");

    bSave = button(tr("&Save"), "bSave");
    bClose = button(tr("&Close"), "bClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tstatus, 1);
    buttons->addWidget(bSave);
    buttons->addWidget(bClose);

    // Made without a parent: the splitter takes both halves over below.
    auto* left = new QWidget;
    auto* leftlayout = new QVBoxLayout(left);
    leftlayout->setContentsMargins(0, 0, 0, 0);
    leftlayout->addWidget(rulelist, 1);
    leftlayout->addLayout(rulebuttons);
    leftlayout->addWidget(etext, 2);
    leftlayout->addWidget(tproblems);
    auto* right = new QWidget;
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->addWidget(tpreview);
    rightlayout->addWidget(preview, 1);
    rightlayout->addWidget(tuncat);
    rightlayout->addWidget(uncategorisedlist, 1);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    setTabOrder(rulelist, bAdd);
    setTabOrder(bAdd, bRemove);
    setTabOrder(bRemove, bUp);
    setTabOrder(bUp, bDown);
    setTabOrder(bDown, etext);
    setTabOrder(etext, preview);
    setTabOrder(preview, uncategorisedlist);
    setTabOrder(uncategorisedlist, bSave);
    setTabOrder(bSave, bClose);

    connect(etext, &QPlainTextEdit::textChanged, this, [this] { textchanged(); });
    // Moving the cursor changes neither rules_ nor firsts_, so only what depends on its place is
    // shown anew.
    connect(etext, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        showrules();
        showpreview();
    });
    connect(rulelist, &QListWidget::currentRowChanged, this, [this](int row) {
        // The line is read from the item before gotoline runs, as the moved cursor makes showrules
        // clear the list and delete the item. Row -1 has no item and moves nothing.
        if (QListWidgetItem* item = rulelist->item(row)) gotoline(item->data(Qt::UserRole).toInt());
    });
    // The keyboard's way: Enter on a row, as its button.
    connect(uncategorisedlist, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* i) {
        const auto text = [this, i](int column) {
            return uncategorisedlist->item(i->row(), column)->text();
        };
        // The texts are copied before addrule starts, since its change to the text refills this
        // table and replaces the row's items. The columns are those showuncategorised fills.
        addrule({text(0), text(1), text(2)});
    });
    connect(bAdd, &QPushButton::clicked, this, [this] { addrule(); });
    connect(bRemove, &QPushButton::clicked, this, [this] { removerule(); });
    connect(bUp, &QPushButton::clicked, this, [this] { moverule(-1); });
    connect(bDown, &QPushButton::clicked, this, [this] { moverule(1); });
    connect(bSave, &QPushButton::clicked, this, [this] { savecommand(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
}

void ProjectsWindow::reload() {
    const RulesText r = boundedrules();
    version_ = r.version;
    // Cleared first, so that the messages set further down, here or in readweek, stay.
    setstatus({});
    // Through the cursor: what was in the editor stays one undo away.
    QTextCursor all(etext->document());
    all.select(QTextCursor::Document);
    all.insertText(QString::fromUtf8(r.text));
    // The insertion has marked the text as modified; unless this is taken back, changeEvent would
    // hold it for unsaved edits and never read the file again.
    etext->document()->setModified(false);
    etext->moveCursor(QTextCursor::Start);
    if (r.fromcopy)
        setstatus(tr("The history folder is out of reach: these are the rules last read, and they "
                     "cannot be saved until it is back."));
    else if (r.error != 0 && r.error != ENOENT)
        setstatus(tr("projects.ini could not be read: %1.").arg(failurereason(r.error)));
    readweek();
}

void ProjectsWindow::readweek() {
    const QDate today = svc.clock->now().date();
    // Today is one of the 7 days: on the 10th the range starts on the 4th. The date is asked at
    // each read, so a window left open over midnight moves on with it.
    const QDate from = today.addDays(1 - weekdays);
    std::vector<Span> spans;
    if (source_) {
        spans = source_(from, today).spans;
    } else {
        QString hung;
        spans = folderspans({from, today, {}, today}, hung).spans;
        if (!hung.isEmpty())
            setstatus(
                tr("The history folder %1 does not answer: the tasks shown are this machine's "
                   "alone.")
                    .arg(hung));
    }
    tasks_ = weektasks(spans);
    // The text is the same, but firsts_ still belongs to the old tasks and has to be matched again
    // before anything is shown.
    textchanged();
}

// The order matters: the three lists read rules_ and firsts_, so both are made first. The rules in
// force stay as they are until savecommand.
void ProjectsWindow::textchanged() {
    rules_ = ProjectRules::parse(etext->toPlainText().toUtf8());
    firsts_ = matchall(rules_, tasks_);
    showrules();
    showpreview();
    showuncategorised();
}

int ProjectsWindow::currentrule() const {
    const std::vector<Section> all = sections(etext->toPlainText().split('\n'));
    const int s = sectionat(all, etext->textCursor().blockNumber());
    if (s < 0) return -1;
    for (int r = 0; r < rules_.size(); ++r)
        if (rules_.line(r) == all[size_t(s)].header + 1) return r;
    return -1;
}

void ProjectsWindow::showrules() {
    const std::vector<Section> all = sections(etext->toPlainText().split('\n'));
    const std::vector<RuleProblem> problems = rules_.problems();
    // Otherwise clearing the list and choosing its row would run gotoline, and the cursor would
    // jump to the header while the user types.
    const QSignalBlocker block(rulelist);
    rulelist->clear();
    // Goes up only at sections that are rules, so the numbers are the order in which rules are
    // tried: A, an unusable B and C show as "1. A", "Not used: B" and "2. C".
    int rule = 0;
    for (const Section& s : all) {
        QString text;
        if (rule < rules_.size() && rules_.line(rule) == s.header + 1) {
            text = QString::number(++rule) + ". " + s.name;
        } else {
            text = tr("Not used: %1").arg(s.name);
            for (const RuleProblem& p : problems)
                if (p.line > s.header && p.line <= s.end) text += " (" + p.text + ")";
        }
        auto* item = new QListWidgetItem(text, rulelist);
        // Where the cursor goes when the row is chosen.
        item->setData(Qt::UserRole, s.header);
        item->setToolTip(text);
    }
    // The list has one row for each section, so the section's place is the row; -1, above the
    // first section, chooses none.
    rulelist->setCurrentRow(sectionat(all, etext->textCursor().blockNumber()));
    const int at = rulelist->currentRow();
    bRemove->setEnabled(at >= 0);
    // The same limits as in moverule, counted in sections, so an unusable one can be moved too.
    bUp->setEnabled(at > 0);
    bDown->setEnabled(at >= 0 && at + 1 < int(all.size()));
    QStringList lines;
    for (const RuleProblem& p : problems)
        lines << p.text;
    tproblems->setText(lines.join('\n'));
    tproblems->setVisible(!lines.isEmpty());
}

void ProjectsWindow::showpreview() {
    const int rule = currentrule();
    const RulePreview p = previewrule(rules_, rule, tasks_, firsts_);
    preview->setRowCount(0);
    if (rule < 0) {
        tpreview->setText(
            tr("Put the cursor in a rule that can be used to see the tasks of the last "
               "7 days it matches."));
        return;
    }
    const int rows = int(std::min<size_t>(p.rows.size(), shownrows));
    preview->setRowCount(rows);
    // Counted over all rows, not just those shown, since the sentence below speaks of the whole
    // week.
    int taken = 0;
    for (const RulePreview::Row& r : p.rows)
        taken += r.takenby >= 0 ? 1 : 0;
    for (int i = 0; i < rows; ++i) {
        const RulePreview::Row& r = p.rows[size_t(i)];
        const WeekTask& t = *r.task;
        preview->setItem(i, 0, cell(t.host));
        preview->setItem(i, 1, cell(t.program));
        preview->setItem(i, 2, cell(t.title));
        preview->setItem(i, 3, cell(t.child));
        preview->setItem(i, 4, cell(shownduration(t.seconds), true));
        preview->setItem(i, 5,
                         cell(r.takenby >= 0 ? tr("taken by rule %1").arg(r.takenby + 1) : ""));
    }
    const std::vector<Section> all = sections(etext->toPlainText().split('\n'));
    // Never -1: currentrule has found this rule's header among the same sections.
    const int section = sectionat(all, rules_.line(rule) - 1);
    // With 250 rows, 30 of them an earlier rule's, it says that the rule takes 220 tasks, that an
    // earlier one takes 30 more, and that the 200 largest are shown. The time is that of the 220
    // alone.
    QString text =
        tr("%1 takes %2 tasks of the last 7 days, %3")
            .arg(rulename(rule, all[size_t(section)].name),
                 QString::number(p.rows.size() - size_t(taken)), shownduration(p.seconds));
    if (taken > 0) text += tr("; an earlier rule takes %1 more it matches").arg(taken);
    if (int(p.rows.size()) > rows) text += tr(" (the %1 largest shown)").arg(rows);
    tpreview->setText(text + ".");
}

// The machine is left out of the key: a task with 600 seconds on each of two machines is one row
// of 1200. The sums can change the order, hence the second sort.
void ProjectsWindow::showuncategorised() {
    QHash<QString, size_t> seen;
    std::vector<WeekTask> open;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (firsts_[i] >= 0) continue;
        const WeekTask& t = tasks_[i];
        const QString key = t.program + '\n' + t.title + '\n' + t.child;
        auto it = seen.find(key);
        if (it == seen.end()) {
            it = seen.insert(key, open.size());
            open.push_back({{}, t.program, t.title, t.child, 0});
        }
        open[*it].seconds += t.seconds;
    }
    open = sortedbytime(std::move(open));
    const int rows = int(std::min<size_t>(open.size(), shownrows));
    uncategorisedlist->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const WeekTask& t = open[size_t(i)];
        uncategorisedlist->setItem(i, 0, cell(t.program));
        uncategorisedlist->setItem(i, 1, cell(t.title));
        uncategorisedlist->setItem(i, 2, cell(t.child));
        uncategorisedlist->setItem(i, 3, cell(shownduration(t.seconds), true));
        auto* b = new QPushButton(tr("New rule"));
        b->setObjectName("bNewRule");
        // A row's Enter does the same: Tab does not stop at every row.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(tr("New rule from %1 %2").arg(t.program, t.title));
        // A copy for the button to keep, as the list it comes from ends with this method.
        const TaskText task{t.program, t.title, t.child};
        connect(b, &QPushButton::clicked, this, [this, task] { addrule(task); });
        uncategorisedlist->setCellWidget(i, 4, b);
    }
}

void ProjectsWindow::gotoline(int line) {
    QTextCursor c(etext->document()->findBlockByNumber(line));
    etext->setTextCursor(c);
    etext->ensureCursorVisible();
}

// The rule goes to the end, where it is tried last and takes nothing from the rules above it. The
// text is replaced in one insertion, so one Undo takes the rule away again.
void ProjectsWindow::addrule(const TaskText& task) {
    QString text = etext->toPlainText();
    if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
    if (!text.isEmpty()) text += '\n';
    const int header = int(text.count('\n'));
    const QString name = tr("New project");
    text += '[' + name + "]\n";
    text += "program = " + (task.program.isEmpty() ? QString("*") : task.program) + '\n';
    if (!task.title.isEmpty()) text += "title = " + task.title + '\n';
    QTextCursor all(etext->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    // The name selected: what the user types names the project.
    QTextCursor c(etext->document()->findBlockByNumber(header));
    // Steps over the bracket, so that typing replaces the name and leaves "[" and "]" in place.
    c.movePosition(QTextCursor::NextCharacter);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, int(name.size()));
    etext->setTextCursor(c);
    etext->setFocus();
}

// Works on sections, so one the parser does not use can be removed as well; the comment lines
// right above its header go with it.
void ProjectsWindow::removerule() {
    QStringList lines = etext->toPlainText().split('\n');
    const std::vector<Section> all = sections(lines);
    const int s = sectionat(all, etext->textCursor().blockNumber());
    if (s < 0) return;
    lines.remove(all[size_t(s)].first, all[size_t(s)].end - all[size_t(s)].first);
    QTextCursor c(etext->document());
    c.select(QTextCursor::Document);
    c.insertText(lines.join('\n'));
    gotoline(std::min(all[size_t(s)].first, int(lines.size()) - 1));
}

// Changes places with the neighbouring section, which also changes which of the two rules is tried
// first. Lines above and below the pair stay.
void ProjectsWindow::moverule(int by) {
    const QStringList lines = etext->toPlainText().split('\n');
    const std::vector<Section> all = sections(lines);
    const int s = sectionat(all, etext->textCursor().blockNumber());
    const int other = s + by;
    if (s < 0 || other < 0 || other >= int(all.size())) return;
    const Section& a = all[size_t(std::min(s, other))];
    const Section& b = all[size_t(std::max(s, other))];
    // Each section keeps its own lines; a blank line ends each that had one.
    QStringList upper = lines.mid(a.first, a.end - a.first);
    QStringList lower = lines.mid(b.first, b.end - b.first);
    const bool lastline = b.end == lines.size();
    // The text's last section often has no blank line after it. "[A]", "x", "", "[B]", "y" becomes
    // "[B]", "y", "", "[A]", "x"; without handing the blank line over, "y" and "[A]" would stand
    // right together.
    if (lastline && !upper.isEmpty() && upper.last().isEmpty() &&
        (lower.isEmpty() || !lower.last().isEmpty())) {
        upper.removeLast();
        lower << QString();
    }
    QStringList out = lines.mid(0, a.first) + lower + upper + lines.mid(b.end);
    QTextCursor c(etext->document());
    c.select(QTextCursor::Document);
    c.insertText(out.join('\n'));
    const int moved = by < 0 ? a.first : a.first + int(lower.size());
    gotoline(moved + (all[size_t(s)].header - all[size_t(s)].first));
}

void ProjectsWindow::savecommand() {
    const int r =
        saverules(historyfolder(), statedirectory(), etext->toPlainText().toUtf8(), version_);
    if (r == ESTALE) {
        // Before the message, as reload clears the status. It also takes the file's new version,
        // so a save after the Undo is measured against that.
        reload();
        setstatus(tr("projects.ini was changed since it was read, by hand or by another machine: "
                     "it is read again. Your edits are one Undo (Ctrl+Z) away in the text."));
        return;
    }
    // The text stays marked as modified, so coming back to the window does not read the file over
    // the edits.
    if (r != 0) {
        setstatus(tr("projects.ini could not be saved: %1.").arg(failurereason(r)));
        return;
    }
    // In force from the save on: a redacting rule never waits for the watcher.
    setrules(etext->toPlainText().toUtf8());
    etext->document()->setModified(false);
    setstatus(tr("Saved."));
}

void ProjectsWindow::setstatus(const QString& text) {
    tstatus->setText(text);
}

void ProjectsWindow::changeEvent(QEvent* event) {
    // Back from elsewhere: the week has more time, the file may be edited by
    // hand; the text is read again only when nothing in it waits for a save.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // With edits waiting, the file is not even read, as the first condition decides. The same
        // version means the same text, and only the week is read.
        if (etext->document()->isModified() || boundedrules().version == version_)
            readweek();
        else
            reload();
    }
    QWidget::changeEvent(event);
}

// Gets the keys that the focused control passes on to its parent.
void ProjectsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
