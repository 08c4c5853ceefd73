#include "windows/gridform.h"

#include "core/askaway.h"
#include "core/away.h"
#include "core/busy.h"
#include "core/report.h"
#include "core/datefmt.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "persistence/history.h"
#include "core/trackerstatus.h"
#include "persistence/save.h"
#include "persistence/undo.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/windowsources/windowshelf.h"
#include "platform/windowsources/windowsystem.h"
#include "settings/settings.h"
#include "windows/awayquestion.h"
#include "windows/commands.h"
#include "windows/gridinput.h"
#include "windows/preferences.h"
#include "windows/printing.h"
#include "windows/projectswindow.h"
#include "windows/reportswindow.h"
#include "windows/startupwindow.h"
#include "windows/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const int columnwidths[] = {2250, 2500, 2500, 1100, 600};
const int rowtwips = 450;

const char* const headings[] = {QT_TRANSLATE_NOOP("GridForm", "Application\npath/program"),
                                QT_TRANSLATE_NOOP("GridForm", "\nMain task title"),
                                QT_TRANSLATE_NOOP("GridForm", "\nChild window title"),
                                QT_TRANSLATE_NOOP("GridForm", "Date/time\nStarted"),
                                QT_TRANSLATE_NOOP("GridForm", "Time\nin use")};

// Cell texts keep CR LF as their line break; the widget wants a line feed.
QString display(const QString& text) {
    QString s = text;
    s.replace("\r\n", "\n");
    return s;
}

// The status line's word on the log: while its saves fail, that and why;
// else the minutes since it was last saved, or since the start before that.
QString logline() {
    if (!logfailure.path.isEmpty())
        return QCoreApplication::translate("GridForm", "Log not saved: %1").arg(logfailure.reason);
    // Measured on the monotonic clock: never negative, whatever the time of day does.
    const double elapsed = std::max(0.0, svc.clock->monotonic() - logsavemono);
    const QString ago = plural(qint64(std::floor(elapsed / 60)),
                               QCoreApplication::translate("GridForm", "%1 minute ago"),
                               QCoreApplication::translate("GridForm", "%1 minutes ago"));
    return (logsaved ? QCoreApplication::translate("GridForm", "Log last saved %1")
                     : QCoreApplication::translate("GridForm", "Zarn started %1"))
        .arg(ago);
}

// A failure to write the log at length: the file, the reason, the last save.
QString logfailuretext() {
    // The day too once it is not today's: a failure may last past midnight.
    const QString day = logsavedat.date() == svc.clock->now().date()
                            ? QString()
                            : formatdate(logsavedat.date(), shortdatefmt) + " ";
    const QString at = day + formattime(logsavedat.time(), timesep);
    return QCoreApplication::translate("GridForm", "Zarn could not write the log file %1: %2.")
               .arg(logfailure.path, logfailure.reason) +
           "\n" +
           (logsaved ? QCoreApplication::translate("GridForm", "It was last saved at %1.").arg(at)
                     : QCoreApplication::translate(
                           "GridForm", "It has not been saved since Zarn started at %1.")
                           .arg(at));
}

QStringList rowtexts(const taskrecord& t) {
    const int p = lastbackslash(t.taskexe);
    return {t.taskexe.left(p - 1) + "\n" + t.taskexe.right(t.taskexe.size() - p), t.tasktitle,
            t.taskchild, t.taskstardate + "\n" + t.taskstartime,
            display(formatduration(t.taskduration, DurationStyle::Grid))};
}

// The grid's face: text is shaped only in a script that needs it (a Latin
// title keeps the font's kerning, not its ligatures). A tick draws a cell
// again whenever it changes its text, and shaping was most of that paint.
QFont unshaped(QFont font) {
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The small arrows that mark the source and the target of a merge.
QIcon markericon(const QColor& colour, bool down) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    const QPolygonF arrow =
        down ? QPolygonF({{4, 1}, {12, 1}, {12, 8}, {15, 8}, {8, 15}, {1, 8}, {4, 8}})
             : QPolygonF({{1, 4}, {8, 4}, {8, 1}, {15, 8}, {8, 15}, {8, 12}, {1, 12}});
    p.drawPolygon(arrow);
    return QIcon(pixmap);
}

// An SVG icon drawn once at the sizes a window system takes of a scalable
// one and a tray draws: the blink sets the closed picture twice a second,
// and the SVG is then not drawn anew each time.
QIcon pictures(const QString& svg) {
    const QIcon scalable(svg);
    QIcon drawn;
    for (int size : {16, 22, 24, 32, 64, 128})
        drawn.addPixmap(scalable.pixmap(size, size));
    return drawn;
}

// A picture of the icon's size with nothing on it.
QIcon blankpicture() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

} // namespace

GridForm::GridForm() {
    setObjectName("GridForm");
    setWindowTitle(tr("Zarn"));
    openicon = QIcon(":/zarn/zarn-open.svg");
    closedicon = pictures(":/zarn/zarn-closed.svg");
    blankicon = blankpicture();
    closedx11_ = x11icon(closedicon);
    blankx11_ = x11icon(blankicon);
    sourceicon = markericon(QColor(0, 128, 0), false);
    dropicon = markericon(QColor(192, 0, 0), true);
    setWindowIcon(openicon);
    buildcontrols();
    buildmenus();
    connect(&timer_, &QTimer::timeout, this, [this] { ontimer(); });
}

GridForm::~GridForm() {
    deferredquit = nullptr;
    hearx11window(); // the blink's thread ends before the window goes
}

void GridForm::buildcontrols() {
    auto* central = new QWidget(this);
    central->setObjectName("client");
    greybackground(central);
    central->setFixedSize(twips(9630), twips(6405));
    setCentralWidget(central);
    // A fixed single border: the window keeps its size and cannot be maximised.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    Grid1 = new QTableWidget(central);
    Grid1->setObjectName("Grid1");
    Grid1->setFont(unshaped(sansfont(8.25)));
    Grid1->setGeometry(twipsrect(120, 120, 9255, 5295));
    // Tab leaves the grid for the controls below it; the arrows move within.
    Grid1->setTabKeyNavigation(false);
    Grid1->setAccessibleName(tr("Tasks"));
    Grid1->setAccessibleDescription(
        tr("The task database, a row a task: its program, main task title, child window "
           "title, when it started and the time in use. Delete deletes the selected task, "
           "Ctrl+Delete excludes its program"));
    tlastsaved = label(central, "tlastsaved", {}, twipsrect(240, 5520, 3615, 255));
    text2 = label(central, "text2", {}, twipsrect(240, 5895, 3615, 255));
    bSort = button(central, "bSort", tr("S&ort"), twipsrect(4665, 5535, 705, 375));
    bSort->setEnabled(false);
    cSortOrder = new QComboBox(central);
    cSortOrder->setObjectName("cSortOrder");
    cSortOrder->setEditable(false);
    cSortOrder->setGeometry(twipsrect(5445, 5565, 1470, 300));
    sortmessage = label(central, "sortmessage", {}, twipsrect(4785, 5910, 2115, 225));
    sortmessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sortmessage->setFont(sansfont(8.25));
    bSuspend = button(central, "bSuspend", tr("S&uspend"), twipsrect(7080, 5505, 1455, 375));
    bContinue = button(central, "bContinue", tr("Continue"), twipsrect(7080, 5970, 1455, 375));
    bContinue->setDefault(true);
    bContinue->setAutoDefault(true);
    popen = label(central, "popen", {}, twipsrect(8760, 5640, 480, 480));
    popen->setPixmap(openicon.pixmap(twips(480), twips(480)));
    pclosed = label(central, "pclosed", {}, twipsrect(8760, 5640, 480, 480));
    pclosed->setPixmap(QIcon(":/zarn/zarn-closed.svg").pixmap(twips(480), twips(480)));
    pclosed->hide();
    describeclock();

    // A sort renumbers the entries: a merge waiting for its target is called off.
    connect(bSort, &QPushButton::clicked, this, [this] {
        command([] {
            pendingmode = NothingPending;
            sortdatabase();
        });
    });
    connect(bSuspend, &QPushButton::clicked, this, [this] { togglesuspend(); });
    connect(bContinue, &QPushButton::clicked, this, [this] {
        pendingmode = NothingPending;
        putaway();
    });
    connect(cSortOrder, &QComboBox::currentIndexChanged, this, [this](int i) { sortchosen(i); });
    cSortOrder->installEventFilter(this);
    popen->installEventFilter(this);
    Grid1->installEventFilter(this);
    Grid1->viewport()->installEventFilter(this);
    connect(Grid1, &QTableWidget::currentCellChanged, this,
            [this](int row) { currentcellchanged(row); });
    Grid1->horizontalHeader()->installEventFilter(this);
    Grid1->horizontalHeader()->viewport()->installEventFilter(this);
}

void GridForm::buildmenus() {
    mFile = menuBar()->addMenu(tr("&File"));
    mReload = mFile->addAction(tr("&Reload logfile"), this, [this] { reloadcommand(); });
    mCompact = mFile->addAction(tr("Co&mpact database"));
    mSave = mFile->addAction(tr("&Save"), QKeySequence("Ctrl+S"), this,
                             [this] { command([] { savecommand(); }); });
    mFile->addSeparator();
    mPrint = mFile->addAction(tr("&Print..."));
    mPrint->setShortcut(QKeySequence("Ctrl+P"));
    mFile->addAction(tr("Rep&orts..."), QKeySequence("Ctrl+R"), this,
                     [this] { command([] { ReportsWindow::openreports(); }); });
    mFile->addAction(tr("Pro&jects..."), this,
                     [this] { command([] { ProjectsWindow::openprojects(); }); });
    QAction* askedaway =
        mFile->addAction(tr("Time a&way..."), this, [] { AwayAsker::openquestions(); });
    mFile->addSeparator();
    mPreferences = mFile->addAction(tr("&Preferences"));
    mFile->addSeparator();
    msuspend =
        mFile->addAction(tr("S&uspend"), QKeySequence("Ctrl+U"), this, [this] { togglesuspend(); });
    mQuit = mFile->addAction(tr("&Quit"), QKeySequence("Ctrl+Q"), this,
                             [] { requestquit([] { quitcommand(); }); });
    connect(mFile, &QMenu::aboutToShow, this, [this, askedaway] {
        mSave->setEnabled(dbchanged);
        askedaway->setEnabled(!awayquestions().empty());
        pendingmode = NothingPending;
    });

    mTasks = menuBar()->addMenu(tr("&Task Management"));
    mDeltask = mTasks->addAction(tr("&Delete task"));
    mDeltask->setShortcut(QKeySequence(Qt::Key_Delete));
    mExclude = mTasks->addAction(tr("Exclude this task"));
    mAssign = mTasks->addAction(tr("&Assign to project..."));
    mConsolidate = mTasks->addMenu(tr("&Consolidate..."));
    mByHand = mConsolidate->addAction(tr("by &hand"));
    mConsolidate->addSeparator();
    mByTitle = mConsolidate->addAction(tr("by &task title"));
    mByApp = mConsolidate->addAction(tr("by &Application"));
    mTasks->addSeparator();
    mUndo = mTasks->addAction(tr("Reload from last save"));
    mUndo->setShortcut(QKeySequence("Ctrl+Z"));
    mUndo->setEnabled(false);
    connect(mTasks, &QMenu::aboutToShow, this, [this] {
        updatemenus();
        pendingmode = NothingPending;
    });

    mAbout = menuBar()->addAction(tr("About Zarn..."));
    routecommands();
}

void GridForm::routecommands() {
    auto route = [this](QAction* a, std::function<void()> fn) {
        connect(a, &QAction::triggered, this, [this, fn] { command(fn); });
    };
    route(mCompact, [] {
        pendingmode = NothingPending;
        compactdatabase();
    });
    route(mPrint, [] { printcommand(); });
    route(mPreferences, [] {
        pendingmode = NothingPending;
        fConfig::openpreferences();
    });
    route(mDeltask, [] { deletetask(); });
    route(mExclude, [] {
        if (currentrow > 0) excludetask();
        pendingmode = NothingPending;
    });
    route(mAssign, [] {
        pendingmode = NothingPending;
        if (!isentry(currentrow)) return;
        const taskrecord& t = tasks[size_t(currentrow)];
        ProjectsWindow::assign({t.taskexe, t.tasktitle, t.taskchild});
    });
    route(mByHand, [] { consolidatebyhand(); });
    route(mByTitle, [] { consolidatebytype('T'); });
    route(mByApp, [] { consolidatebytype('E'); });
    route(mUndo, [] {
        pendingmode = NothingPending; // the undo may renumber the entries a merge waits on
        undocommand();
        fConfig::exclusionschanged();
    });
    route(mAbout, [] {
        pendingmode = NothingPending;
        Startup::openabout();
    });
}

void GridForm::buildtray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(openicon, this);
    settooltip(awaytext());
    auto* menu = new QMenu(this);
    menu->addAction(tr("Restore"), this, [this] { restore(); });
    menu->addAction(tr("Rep&orts..."), this,
                    [this] { command([] { ReportsWindow::openreports(); }); });
    menu->addAction(tr("Pro&jects..."), this,
                    [this] { command([] { ProjectsWindow::openprojects(); }); });
    // The question after a stretch away, while one waits for its answer.
    QAction* askedaway =
        menu->addAction(tr("Time a&way..."), this, [] { AwayAsker::openquestions(); });
    connect(menu, &QMenu::aboutToShow, this,
            [askedaway] { askedaway->setVisible(!awayquestions().empty()); });
    traysuspend_ = menu->addAction(tr("S&uspend"), this, [this] { togglesuspend(); });
    menu->addAction(tr("&Quit"), this, [] { requestquit([] { quitcommand(); }); });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::Trigger) return;
        if (outofsight())
            restore();
        else
            putaway();
    });
    tray_->show();
}

bool GridForm::nativewayland() {
    return QGuiApplication::platformName().startsWith("wayland");
}

bool GridForm::hidestotray() const {
    return tray_ && nativewayland();
}

WindowShelf* GridForm::shelf() const {
    return shelf_ && shelf_->working() ? shelf_.get() : nullptr;
}

void GridForm::openshelf() {
    // The compositor knows the window by its X11 id or, native, by its title.
    const bool x11 = QGuiApplication::platformName() == "xcb";
    if (!x11 && !nativewayland()) return;
    shelf_ = openwindowshelf(defaultwindir(), [this, x11] {
        return OwnWindow{x11 ? uint32_t(winId()) : 0, windowTitle()};
    });
    if (shelf_) shelf_->showasked = [this] { restore(); };
}

void GridForm::putaway() {
    if (WindowShelf* s = shelf())
        s->shelve();
    else if (hidestotray())
        hide();
    else
        showMinimized();
}

void GridForm::restore() {
    showNormal();
    if (WindowShelf* s = shelf()) {
        s->bringout();
        return;
    }
    raise();
    activateWindow();
}

bool GridForm::outofsight() const {
    const WindowShelf* s = shelf();
    return isMinimized() || !isVisible() || (s && !s->onscreen());
}

void GridForm::command(const std::function<void()>& fn) {
    if (quitting) return;
    BusyGuard guard;
    const int was = currentrow;
    const taskrecord picked = isentry(was) ? tasks[was] : blankrec;
    fn();
    // A merge by hand waits for its target with its source as it is.
    if (pendingmode != NothingPending) return;
    // The selection stays with the entry the user picked, not with its row
    // number: where the command moved it, or nowhere once it removed it.
    currentrow = sourcerow = entrynow(picked, was);
    selectrow(currentrow);
}

void GridForm::ontimer() {
    // Ticks in a suspension credit nothing, also while a command runs.
    runtick([this] { timertick(); },
            [this] {
                if (!suspended_) queuesample();
            });
}

// ---- grid

void GridForm::setupgrid() {
    Grid1->clear();
    Grid1->setColumnCount(5);
    Grid1->setRowCount(0);
    QStringList labels;
    for (const char* h : headings)
        labels << tr(h);
    Grid1->setHorizontalHeaderLabels(labels);
    int width = twips(350);
    for (int c = 0; c < 5; ++c) {
        Grid1->setColumnWidth(c, columnpixels(c));
        width += columnpixels(c);
    }
    QHeaderView* h = Grid1->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setFixedHeight(twips(rowtwips));
    QHeaderView* v = Grid1->verticalHeader();
    v->hide();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setDefaultSectionSize(twips(rowtwips));
    Grid1->setWordWrap(true);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid1->resize(width, twips(rowtwips + 25));
    // The window holds the whole grid, its scroll bar included.
    centralWidget()->setFixedSize(std::max(twips(9630), Grid1->x() + width + twips(120)),
                                  twips(6405));
}

int GridForm::columnpixels(int column) const {
    // The time column holds its longest text in the desktop's font, which may
    // be wider than the one the layout was drawn for.
    const int width = twips(columnwidths[column]);
    if (column != 4) return width;
    return std::max(width, Grid1->fontMetrics().horizontalAdvance("273 hrs ") + twips(120));
}

void GridForm::setgridheight(int rows) {
    // The heading and up to ten entries, whole; past that the scroll bar takes
    // over. Counted in the widget's own pixels: its frame and heading are not
    // those the twips figures of the layout were drawn for.
    const int entries = std::min(rows - 1, 10);
    Grid1->resize(Grid1->width(), 2 * Grid1->frameWidth() + Grid1->horizontalHeader()->height() +
                                      entries * Grid1->verticalHeader()->defaultSectionSize());
}

bool GridForm::unseen() const {
    // Hidden after it was shown: with the tray icon in its place. One not
    // yet shown is laid out in full.
    return isMinimized() || (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void GridForm::refreshgrid() {
    if (unseen()) {
        // Drawn once the window is shown. The count of rows is kept, so that
        // a selection made meanwhile (a command from the tray) finds its row.
        Grid1->setRowCount(lastused);
        stale_ = true;
        updatestatus();
        return;
    }
    stale_ = false;
    const int top = Grid1->rowCount() > 0 ? Grid1->verticalScrollBar()->value() + 1 : 0;
    Grid1->setUpdatesEnabled(false);
    Grid1->setRowCount(lastused);
    for (int i = 1; i <= lastused; ++i)
        fillrow(i);
    setgridheight(lastused + 1);
    updatestatus();
    int newtop = top + 10 > lastused ? lastused - 9 : top;
    if (newtop > 0) Grid1->verticalScrollBar()->setValue(newtop - 1);
    Grid1->setUpdatesEnabled(true);
}

void GridForm::refreshentry(int entry) {
    // A grid not drawn since it was out of sight, or an entry past the next
    // row, needs the whole grid.
    if (stale_ || unseen() || entry < 1 || entry > Grid1->rowCount() + 1) return refreshgrid();
    const bool grows = entry > Grid1->rowCount();
    if (grows) Grid1->setRowCount(entry);
    fillrow(entry);
    if (grows) setgridheight(entry + 1);
    updatestatus();
}

void GridForm::fillrow(int entry) {
    const QStringList cells = rowtexts(tasks[entry]);
    for (int c = 0; c < 5; ++c) {
        QTableWidgetItem* item = Grid1->item(entry - 1, c);
        if (!item) {
            item = new QTableWidgetItem;
            Grid1->setItem(entry - 1, c, item);
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        // Only a cell whose text changed is drawn again: a new task often
        // keeps the program, the child and the minute of the entry it replaces.
        if (c == 0)
            setelided(item, cells[c]);
        else
            item->setText(cells[c]);
        if (!item->icon().isNull()) item->setIcon(QIcon());
    }
    // A merge that waits keeps its source marked.
    if (pendingmode != NothingPending && entry == sourcerow)
        Grid1->item(entry - 1, 0)->setIcon(sourceicon);
}

void GridForm::setelided(QTableWidgetItem* item, const QString& text) {
    // The whole text is kept beside the cell's, so an unchanged one is not elided again.
    if (item->data(Qt::UserRole).toString() == text) return;
    item->setData(Qt::UserRole, text);
    item->setText(elidelines(text, Grid1->columnWidth(0)));
}

QString GridForm::elidelines(const QString& text, int width) const {
    // Each line on its own, so a long directory never hides the program's name.
    const QFontMetrics metrics(Grid1->font());
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideMiddle, width - twips(120));
    return lines.join('\n');
}

void GridForm::refreshtimecell(int entry) {
    // Out of sight nobody sees it: the showing draws the grid.
    if (unseen()) {
        stale_ = true;
        return;
    }
    if (entry < 1 || entry > Grid1->rowCount()) return;
    if (QTableWidgetItem* item = Grid1->item(entry - 1, 4))
        item->setText(display(formatduration(tasks[entry].taskduration, DurationStyle::Grid)));
}

// ---- sort controls

void GridForm::showsortstate(SortState state) {
    static const char* const texts[] = {QT_TR_NOOP("Unsorted"), QT_TR_NOOP("Semi-sorted"),
                                        QT_TR_NOOP("Sorted")};
    sortmessage->setText(tr(texts[state]));
    bSort->setEnabled(state != Sorted);
}

void GridForm::fillsortchoices(int index) {
    QSignalBlocker block(cSortOrder);
    cSortOrder->clear();
    for (int i = 0; i < sortletters.size(); ++i)
        cSortOrder->addItem(sortcaption(int(i)));
    cSortOrder->setCurrentIndex(index);
    rememberedsort_ = index;
}

void GridForm::selectsortchoice(int index) {
    cSortOrder->setCurrentIndex(index);
}

void GridForm::sortchosen(int index) {
    if (index < 0 || index == rememberedsort_) return;
    sortorder = sortletters.mid(index, 1);
    command([] {
        pendingmode = NothingPending;
        sortdatabase();
    });
    // The list now shows the order the grid is in.
    rememberedsort_ = index;
}

void GridForm::sortleft() {
    const int index = cSortOrder->currentIndex();
    if (index < 0) return;
    sortorder = sortletters.mid(index, 1);
    if (index != rememberedsort_) {
        bSort->setEnabled(true);
        sortmessage->setText(tr("Unsorted"));
    }
}

// ---- status and suspend

void GridForm::updatestatus() {
    // Ctrl+S works whenever there is something to save, not only once the menu opened.
    mSave->setEnabled(dbchanged);
    // The tray is seen while the window is minimised.
    const QString away = awaytext();
    settooltip(away);
    // Minimised, nobody sees the lines: the restore redraws the grid, and them.
    if (isMinimized()) return;
    // A loss for the whole session outweighs the count, which the grid shows too.
    const QString shortfall = svc.windows->shortfall();
    text2->setText(!shortfall.isEmpty()
                       ? shortfall
                       : plural(lastused, tr("%1 task in database"), tr("%1 tasks in database")));
    text2->setToolTip(!shortfall.isEmpty() ? svc.windows->status() : QString());
    // While the user is away, when that began is what the line tells; the
    // whole of a long one is in its tooltip.
    showstatusline(!away.isEmpty() ? away : logline());
    // The history waiting for its folder is told beside the log's state.
    QStringList tips;
    if (!logfailure.path.isEmpty()) tips << logfailuretext();
    if (const QString waiting = historywaiting(); !waiting.isEmpty()) tips << waiting;
    tlastsaved->setToolTip(tips.join('\n'));
}

void GridForm::showstatusline(const QString& line) {
    // Laid out again only when it changed: it does once a minute, the tick far more often.
    if (line == statusline_ && tlastsaved->width() == statuswidth_) return;
    statusline_ = line;
    statuswidth_ = tlastsaved->width();
    tlastsaved->setText(tlastsaved->fontMetrics().elidedText(line, Qt::ElideRight, statuswidth_));
}

void GridForm::settooltip(const QString& away) {
    if (!tray_) return;
    QStringList lines{windowTitle()};
    for (const QString& line : {away, svc.windows->shortfall(), historywaiting()})
        if (!line.isEmpty()) lines << line;
    if (!logfailure.path.isEmpty()) lines << logfailuretext();
    tray_->setToolTip(lines.join('\n'));
}

void GridForm::togglesuspend() {
    pendingmode = NothingPending;
    suspended_ = !suspended_;
    const QString caption = suspended_ ? tr("&Wake up") : tr("S&uspend");
    // The icon is Qt's to set again, the blink's thread ended first; the
    // timer it stood in for runs again.
    hearx11window();
    if (std::exchange(blinkthread_, false) && !quitting) timer_.start();
    seticon(suspended_ ? closedicon : openicon);
    iconblank_ = false;
    popen->setVisible(!suspended_);
    pclosed->setVisible(suspended_);
    describeclock();
    msuspend->setText(caption);
    bSuspend->setText(caption);
    if (traysuspend_) traysuspend_->setText(caption);
    update();
    if (suspended_) svc.windows->rest();
    timer_.setInterval(suspended_ ? 500 : samplinginterval());
    notesuspended(suspended_);
}

void GridForm::describeclock() {
    // Both pictures say the same: the closed one blinks, in and out of sight.
    const QString name = suspended_ ? tr("Clock: recording suspended") : tr("Clock: recording");
    const QString description =
        suspended_ ? tr("Nothing is recorded until Wake up (Ctrl+U)")
                   : tr("The time of the window you work in is recorded; Suspend (Ctrl+U) "
                        "pauses it");
    for (QLabel* clock : {popen, pclosed}) {
        clock->setAccessibleName(name);
        clock->setAccessibleDescription(description);
    }
}

void GridForm::timertick() {
    if (suspended_)
        blink();
    else
        takesample();
}

void GridForm::blink() {
    if (outofsight()) {
        iconblank_ = !iconblank_;
        blinkicon();
    } else {
        hearx11window();
        // Restored while the icon blinked off: the closed picture again.
        if (iconblank_) {
            iconblank_ = false;
            seticon(closedicon);
        }
        pclosed->setVisible(!pclosed->isVisible());
    }
}

void GridForm::blinkicon() {
    const QIcon& icon = iconblank_ ? blankicon : closedicon;
    // Under X11 the window takes the pictures made once: Qt would make them
    // anew from the icon at every blink.
    const uint32_t window = windowHandle() ? uint32_t(winId()) : 0;
    const QList<uint32_t>& shown = iconblank_ ? blankx11_ : closedx11_;
    if (!setx11icon(window, shown)) return seticon(icon);
    // Out of sight, nothing but the icon changes until a restore. Without a
    // tray to blink too, the task bar's blinks on with the event loop asleep.
    if (tray_) {
        quietx11window(window);
        tray_->setIcon(icon);
    } else if (blinkx11window(window, shown, iconblank_ ? closedx11_ : blankx11_,
                              timer_.interval(), [this] { blinkrestored(); })) {
        blinkthread_ = true;
        timer_.stop();
    }
}

void GridForm::blinkrestored() {
    // The next blink, in sight, shows the closed picture whatever the last one was.
    iconblank_ = true;
    blinkthread_ = false;
    if (!quitting) timer_.start();
}

void GridForm::seticon(const QIcon& icon) {
    setWindowIcon(icon);
    if (tray_) tray_->setIcon(icon);
    // From a timer the change would wait in the display connection until the
    // server next sends something, and the next change would overtake it.
    flushdisplay();
}

// ---- menus and commands

void GridForm::updatemenus() {
    int used = 0;
    for (int k = 1; k <= exclusioncount; ++k)
        used += exclusions[k].isEmpty() ? 0 : 1;
    mDeltask->setEnabled(lastused >= 1);
    mAssign->setEnabled(isentry(currentrow));
    mExclude->setEnabled(lastused == 1 || (lastused >= 2 && used < exclusioncount));
    mConsolidate->setEnabled(lastused >= 2);
}

void GridForm::reloadcommand() {
    command([] { reloaddatabase(); });
}

// ---- the rest of the view

void GridForm::setcaption(const QString& caption) {
    setWindowTitle(caption);
    settooltip(awaytext());
}

void GridForm::setmarker(int entry, Marker marker) {
    if (entry < 1 || entry > Grid1->rowCount()) return;
    static const QIcon none;
    const QIcon& icon = marker == SourceMarker ? sourceicon
                        : marker == DropMarker ? dropicon
                                               : none;
    if (QTableWidgetItem* item = Grid1->item(entry - 1, 0)) item->setIcon(icon);
    Grid1->setCurrentCell(entry - 1, 0, QItemSelectionModel::NoUpdate);
}

void GridForm::setdragpointer(bool on) {
    if (on)
        Grid1->viewport()->setCursor(Qt::SizeVerCursor);
    else
        Grid1->viewport()->unsetCursor();
}

void GridForm::setgridvisible(bool visible) {
    Grid1->setUpdatesEnabled(visible);
}

void GridForm::setreloadenabled(bool enabled) {
    mReload->setEnabled(enabled);
}

void GridForm::setundo(const QString& caption, bool enabled) {
    mUndo->setText(caption);
    mUndo->setEnabled(enabled);
}

Answer GridForm::message(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    // A quit under way (the session ends, a signal) never waits for an answer.
    if (closingdown) return nochange(buttons);
    if (messagehook) return messagehook(text, title, buttons, icon);
    return showmessage(outofsight() ? nullptr : this, display(text), title, buttons, icon);
}

void GridForm::endprogram(int status) {
    quitting = true;
    endstatus_ = status;
    timer_.stop();
    QCoreApplication::exit(status);
}

// An active window is a top-level one; a window Qt has not yet made on the
// screen has no id to match.
bool GridForm::ownswindow(uint32_t window) const {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [window](QWindow* w) { return w->handle() && w->winId() == window; });
}

// ---- window events

void GridForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    requestquit([] { quitcommand(); });
}

void GridForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Shown again where no change of state says so (hidden with the tray icon).
    if (stale_ && !quitting && !unseen()) refreshgrid();
}

void GridForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (quitting) return;
    // A merge waiting for its target keeps its marker when a question box closes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        pendingmode == NothingPending) {
        refreshgrid();
    } else if (event->type() == QEvent::WindowStateChange) {
        if (minimisepending_ && !isMinimized()) {
            minimisepending_ = false;
            QTimer::singleShot(0, this, [this] { showMinimized(); });
            return;
        }
        pendingmode = NothingPending;
        if (!isMinimized()) refreshgrid();
    }
}

bool GridForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cSortOrder) {
        if (event->type() == QEvent::FocusIn) rememberedsort_ = cSortOrder->currentIndex();
        if (event->type() == QEvent::FocusOut) sortleft();
    } else if (watched == popen && event->type() == QEvent::MouseButtonDblClick) {
        command([] {
            soundeffect();
            Startup::openabout();
        });
        return true;
    } else if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        return gridkey(static_cast<QKeyEvent*>(event));
    } else if (gridmouse(watched, event)) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void GridForm::keyPressEvent(QKeyEvent* event) {
    // Continue is the default button: Enter minimises the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bContinue->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
