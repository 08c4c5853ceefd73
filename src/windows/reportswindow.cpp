#include "windows/reportswindow.h"

#include "core/busy.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "journal/journalreader.h"
#include "persistence/errorlog.h"
#include "persistence/history.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "windows/chartcolours.h"
#include "windows/printing.h"
#include "windows/projectswindow.h"
#include "windows/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace {

// The journal's spans of those days, every machine's, corrections applied.
DaySpans journaldays(QDate from, QDate to) {
    QString hung;
    JournalRead r = folderspans({from, to, {}, svc.clock->now().date()}, hung);
    return {std::move(r.spans), std::move(r.away), undoablecorrection()};
}

} // namespace

QPointer<ReportsWindow> ReportsWindow::current_;
SpanSource ReportsWindow::spansource_ = journaldays;
CorrectionSink ReportsWindow::correctionsink_ = addcorrection;

namespace {

const char* const rangenames[] = {QT_TRANSLATE_NOOP("ReportsWindow", "Today"),
                                  QT_TRANSLATE_NOOP("ReportsWindow", "Yesterday"),
                                  QT_TRANSLATE_NOOP("ReportsWindow", "This week"),
                                  QT_TRANSLATE_NOOP("ReportsWindow", "Last week"),
                                  QT_TRANSLATE_NOOP("ReportsWindow", "This month"),
                                  QT_TRANSLATE_NOOP("ReportsWindow", "Last month"),
                                  QT_TRANSLATE_NOOP("ReportsWindow", "Custom range")};
constexpr int customrange = 6;

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (name) l->setObjectName(name);
    return l;
}

} // namespace

// ---- the table

void ReportModel::setreport(const Report* report) {
    beginResetModel();
    report_ = report;
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !report_ ? 0 : int(report_->rows.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !report_ ? 0 : int(reportheadings(*report_->by).size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!report_ || !index.isValid()) return {};
    const bool time = index.column() == columnCount() - 1;
    if (role == Qt::TextAlignmentRole)
        return int((time ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const ReportRow& row = report_->rows[size_t(index.row())];
    return time ? shownminutes(row.minutes) : reportcells(row, *report_->by).value(index.column());
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !report_) return {};
    return QCoreApplication::translate("Report",
                                       reportheadings(*report_->by).value(section).toUtf8());
}

// ---- the chart

ReportChart::ReportChart() {
    setObjectName("ReportChart");
    setMinimumHeight(180);
    // On the palette's base, as the table above it.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setAccessibleName(tr("Chart of the days"));
}

void ReportChart::setreport(const Report& report) {
    names_ = report.chartnames;
    perday_ = report.perday;
    from_ = report.from;
    most_ = 0;
    for (const auto& day : perday_)
        most_ = std::max(most_, std::accumulate(day.begin(), day.end(), qint64(0)));
    setAccessibleDescription(summary());
    update();
}

// "Other programs" and the like are the chart's own words, in the user's language.
QString ReportChart::shownname(int k) const {
    return shortname(QCoreApplication::translate("ReportChart", names_[k].toUtf8()));
}

QString ReportChart::summary() const {
    if (perday_.empty()) return tr("No days to show");
    const QString from = from_.toString("MMM d"),
                  to = from_.addDays(qint64(perday_.size()) - 1).toString("MMM d");
    if (most_ == 0) return tr("No time recorded from %1 to %2").arg(from, to);
    // What the bars hold, the largest first, as the legend names them.
    std::vector<std::pair<qint64, QString>> shares;
    qint64 total = 0;
    size_t longest = 0;
    for (int k = 0; k < names_.size(); ++k) {
        qint64 sum = 0;
        for (const auto& day : perday_)
            sum += size_t(k) < day.size() ? day[size_t(k)] : 0;
        if (sum > 0) shares.push_back({sum, shownname(k)});
        total += sum;
    }
    for (size_t d = 0; d < perday_.size(); ++d)
        if (std::accumulate(perday_[d].begin(), perday_[d].end(), qint64(0)) == most_) {
            longest = d;
            break;
        }
    std::stable_sort(shares.begin(), shares.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList parts;
    for (const auto& [seconds, name] : shares)
        parts << tr("%1 %2").arg(name, shownduration(seconds));
    return tr("The time of each day from %1 to %2, stacked: %3. Total %4; the longest day %5 "
              "with %6.")
        .arg(from, to, parts.join(", "), shownduration(total),
             from_.addDays(qint64(longest)).toString("MMM d"), shownduration(most_));
}

QSize ReportChart::sizeHint() const {
    return {640, 240};
}

QColor ReportChart::colour(int program) const {
    return chartcolour(program);
}

qint64 ReportChart::step() const {
    static const qint64 steps[] = {300, 600, 900, 1800, 3600, 7200, 10800, 14400, 21600, 43200};
    for (qint64 s : steps)
        if (most_ <= 5 * s) return s;
    return 86400;
}

qint64 ReportChart::scaletop() const {
    const qint64 s = step();
    return std::max<qint64>(s, (most_ + s - 1) / s * s);
}

QString ReportChart::scaletext(qint64 seconds) const {
    if (seconds == 0) return "0";
    if (step() < 3600) return QCoreApplication::translate("Duration", "%1 min").arg(seconds / 60);
    return (seconds == 3600 ? QCoreApplication::translate("Duration", "%1 hr")
                            : QCoreApplication::translate("Duration", "%1 hrs"))
        .arg(seconds / 3600);
}

QRect ReportChart::plotrect() const {
    const QFontMetrics fm = fontMetrics();
    const int legend = fm.height() + 10;
    // Room for the widest label of the scale.
    int widest = 0;
    for (qint64 v = 0; v <= scaletop(); v += step())
        widest = std::max(widest, fm.horizontalAdvance(scaletext(v)));
    const int left = widest + 12;
    return QRect(left, legend + 6, std::max(1, width() - left - 12),
                 std::max(1, height() - legend - 6 - fm.height() - 10));
}

int ReportChart::scaley(qint64 seconds) const {
    const QRect plot = plotrect();
    return plot.bottom() - int(std::lround(double(seconds) / double(scaletop()) * plot.height()));
}

std::vector<ReportChart::Label> ReportChart::scalelabels() const {
    const QFontMetrics fm = fontMetrics();
    const int right = plotrect().left() - 6;
    std::vector<Label> out;
    for (qint64 v = 0; v <= scaletop(); v += step()) {
        const QString text = scaletext(v);
        const int w = fm.horizontalAdvance(text);
        out.push_back({QRect(right - w, scaley(v) - fm.height() / 2, w, fm.height()), text});
    }
    return out;
}

std::vector<ReportChart::Label> ReportChart::daylabels() const {
    const QFontMetrics fm = fontMetrics();
    const QRect plot = plotrect();
    const double slot = slotwidth();
    const auto dated = [this](size_t d) { return from_.addDays(qint64(d)).toString("MMM d"); };
    int widest = 0;
    for (size_t d = 0; d < perday_.size(); ++d)
        widest = std::max(widest, fm.horizontalAdvance(dated(d)));
    const size_t every = size_t(std::max(1.0, std::ceil((widest + 12) / std::max(slot, 1.0))));
    std::vector<Label> out;
    for (size_t d = 0; d < perday_.size(); d += every) {
        // Where days are left out, every label says its month.
        const QDate day = from_.addDays(qint64(d));
        const QString text =
            every > 1 || d == 0 || day.day() == 1 ? dated(d) : QString::number(day.day());
        const int w = fm.horizontalAdvance(text);
        const int cx = plot.left() + int(std::lround((double(d) + 0.5) * slot));
        const QRect rect(cx - w / 2, plot.bottom() + 4, w, fm.height());
        if (rect.right() < width()) out.push_back({rect, text});
    }
    return out;
}

double ReportChart::slotwidth() const {
    return perday_.empty() ? 0 : double(plotrect().width()) / double(perday_.size());
}

QRect ReportChart::barrect(int day) const {
    if (day < 0 || size_t(day) >= perday_.size()) return {};
    const qint64 total =
        std::accumulate(perday_[size_t(day)].begin(), perday_[size_t(day)].end(), qint64(0));
    if (total <= 0) return {};
    const QRect plot = plotrect();
    const double slot = slotwidth();
    const int x = plot.left() + int(std::lround(day * slot + slot * 0.15));
    const int w = std::max(1, int(std::lround(slot * 0.7)));
    const int h = std::max(1, int(std::lround(double(total) / double(scaletop()) * plot.height())));
    return QRect(x, plot.bottom() - h + 1, w, h);
}

void ReportChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const QRect plot = plotrect();
    const QColor base = palette().color(QPalette::Base), ink = palette().color(QPalette::Text);
    // The legend: a square of each colour and the program's name.
    int x = plot.left();
    for (int i = 0; i < names_.size(); ++i) {
        const QString name =
            fm.elidedText(shownname(i), Qt::ElideMiddle, 160);
        p.fillRect(QRect(x, 6, 10, 10), colour(i));
        p.setPen(ink);
        p.drawText(QPoint(x + 14, 6 + fm.ascent() - 2), name);
        x += 14 + fm.horizontalAdvance(name) + 16;
    }
    // The scale: a line at each step, hours or minutes beside it.
    for (const Label& l : scalelabels()) {
        const int y = l.rect.top() + fm.height() / 2;
        p.setPen(gridline(base, ink));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(ink);
        p.drawText(l.rect, Qt::AlignRight | Qt::AlignVCenter, l.text);
    }
    // The days: a stack each, the first program at the bottom.
    const qint64 top = scaletop();
    for (size_t d = 0; d < perday_.size(); ++d) {
        const QRect bar = barrect(int(d));
        if (bar.isEmpty()) continue;
        double below = 0;
        for (size_t k = 0; k < perday_[d].size(); ++k) {
            if (perday_[d][k] <= 0) continue;
            const double share = double(perday_[d][k]) / double(top) * plot.height();
            const int y0 = plot.bottom() + 1 - int(std::lround(below));
            const int y1 = plot.bottom() + 1 - int(std::lround(below + share));
            p.fillRect(QRect(bar.left(), y1, bar.width(), std::max(1, y0 - y1)), colour(int(k)));
            below += share;
        }
    }
    p.setPen(ink);
    for (const Label& l : daylabels())
        p.drawText(l.rect, Qt::AlignHCenter, l.text);
    // A refused range has no days, and nothing to say of them.
    if (most_ == 0 && !perday_.empty()) {
        p.setPen(softtext(base, ink));
        p.drawText(plot, Qt::AlignCenter,
                   QCoreApplication::translate("ReportChart", "No time recorded"));
    }
}

// ---- the window

void ReportsWindow::openreports() {
    if (current_) {
        current_->refresh();
        bringtofront(current_);
        return;
    }
    current_ = new ReportsWindow();
    current_->refresh();
    current_->show();
}

ReportsWindow* ReportsWindow::instance() {
    return current_;
}

void ReportsWindow::setjournal(SpanSource source, CorrectionSink sink) {
    spansource_ = std::move(source);
    correctionsink_ = std::move(sink);
    if (current_) current_->timeline->setjournal(spansource_, correctionsink_);
}

ReportsWindow::ReportsWindow() {
    setObjectName("ReportsWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window);
    setWindowTitle(tr("Zarn Reports"));
    buildcontrols();
    resize(780, 640);
    followhistory(this, [this] { follow(); });
}

ReportsWindow::~ReportsWindow() = default;

void ReportsWindow::buildcontrols() {
    auto* top = new QHBoxLayout;
    cRange = new QComboBox(this);
    cRange->setObjectName("cRange");
    for (const char* name : rangenames)
        cRange->addItem(tr(name));
    tFrom = new QDateEdit(this);
    tFrom->setObjectName("tFrom");
    tTo = new QDateEdit(this);
    tTo->setObjectName("tTo");
    for (QDateEdit* d : {tFrom, tTo}) {
        d->setDisplayFormat("yyyy-MM-dd");
        d->setCalendarPopup(true);
        d->setEnabled(false);
    }
    cGroup = new QComboBox(this);
    cGroup->setObjectName("cGroup");
    for (const Grouping* g : reportgroupings())
        cGroup->addItem(QCoreApplication::translate("Report", g->label.toUtf8()),
                        QVariant::fromValue(g));
    cMachine = new QComboBox(this);
    cMachine->setObjectName("cMachine");
    cMachine->addItem(tr("All machines"));
    const auto field = [this, top](const QString& caption, QWidget* w) {
        QLabel* l = label(caption, this);
        l->setBuddy(w);
        top->addWidget(l);
        top->addWidget(w);
    };
    field(tr("&Range:"), cRange);
    field(tr("&from"), tFrom);
    field(tr("&to"), tTo);
    top->addSpacing(12);
    field(tr("&Group by:"), cGroup);
    top->addSpacing(12);
    field(tr("&Machines:"), cMachine);
    top->addStretch();

    table = new QTableView(this);
    table->setObjectName("ReportTable");
    table->setModel(&model_);
    table->setTabKeyNavigation(false); // Tab goes on to the chart's tab and the buttons
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    chart = new ReportChart;
    timeline = new TimelineView;
    timeline->setjournal(spansource_, correctionsink_);
    auto* report = new QWidget;
    auto* reportlayout = new QVBoxLayout(report);
    reportlayout->setContentsMargins(0, 0, 0, 0);
    reportlayout->addWidget(table, 3);
    reportlayout->addWidget(chart, 2);
    tabs = new QTabWidget(this);
    tabs->setObjectName("tabs");
    tabs->addTab(report, tr("Rep&ort"));
    tabs->addTab(timeline, tr("T&imeline"));
    ttotal = label({}, this, "ttotal");
    QFont bold = ttotal->font();
    bold.setBold(true);
    ttotal->setFont(bold);
    tfooter = label({}, this, "tfooter");
    tfooter->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    bExport = new QPushButton(tr("&Export..."), this);
    bExport->setObjectName("bExport");
    bPrint = new QPushButton(tr("&Print"), this);
    bPrint->setObjectName("bPrint");
    bProjects = new QPushButton(tr("Proje&cts..."), this);
    bProjects->setObjectName("bProjects");
    bClose = new QPushButton(tr("Clo&se"), this);
    bClose->setObjectName("bClose");
    bAllProjects = new QPushButton(this);
    bAllProjects->setObjectName("bAllProjects");
    bAllProjects->hide();
    buttons->addWidget(ttotal);
    buttons->addWidget(bAllProjects);
    buttons->addStretch();
    buttons->addWidget(bExport);
    buttons->addWidget(bPrint);
    buttons->addWidget(bProjects);
    buttons->addWidget(bClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);
    layout->addWidget(tfooter);
    layout->addLayout(buttons);

    connect(cRange, &QComboBox::currentIndexChanged, this, [this](int i) {
        tFrom->setEnabled(i == customrange);
        tTo->setEnabled(i == customrange);
        refresh();
    });
    for (QDateEdit* d : {tFrom, tTo})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (cRange->currentIndex() == customrange) refresh();
        });
    connect(cGroup, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(cMachine, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(bExport, &QPushButton::clicked, this, [this] { exportcommand(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { printcommand(); });
    connect(bProjects, &QPushButton::clicked, this, [] { ProjectsWindow::openprojects(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(table, &QAbstractItemView::activated, this,
            [this](const QModelIndex& i) { openrow(i.row()); });
    connect(bAllProjects, &QPushButton::clicked, this, [this] {
        project_.clear();
        refresh();
    });
    aAssign = new QAction(tr("Assign to project..."), table);
    table->addAction(aAssign);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(aAssign, &QAction::triggered, this, [this] { assigncommand(); });
}

DateRange ReportsWindow::chosenrange() const {
    if (cRange->currentIndex() == customrange) return {tFrom->date(), tTo->date()};
    return namedrange(NamedRange(cRange->currentIndex()), svc.clock->now().date(),
                      QLocale().firstDayOfWeek());
}

void ReportsWindow::fillmachines() {
    const QSignalBlocker block(cMachine);
    const QString chosen = cMachine->currentIndex() > 0 ? cMachine->currentText() : QString();
    QStringList hosts = report_.hosts;
    if (!hosts.contains(historyhost)) hosts << historyhost;
    hosts.sort();
    cMachine->clear();
    cMachine->addItem(tr("All machines"));
    cMachine->addItems(hosts);
    cMachine->setCurrentIndex(std::max(0, int(hosts.indexOf(chosen)) + 1));
}

void ReportsWindow::follow() {
    // A credit comes in the middle of a sample: the report waits for its end,
    // once for all the ticks it credits.
    if (std::exchange(following_, true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The user may be reading far down the table.
            QScrollBar* bar = table->verticalScrollBar();
            const int scrolled = bar->value();
            refresh();
            table->doItemsLayout();
            bar->setValue(scrolled);
        },
        Qt::QueuedConnection);
}

void ReportsWindow::refresh() {
    following_ = false;
    const DateRange range = chosenrange();
    if (cRange->currentIndex() != customrange) {
        const QSignalBlocker a(tFrom), b(tTo);
        tFrom->setDate(range.from);
        tTo->setDate(range.to);
    }
    // The old report goes first: a year by task is large, twice as large.
    model_.setreport(nullptr);
    report_ = Report{};
    const bool refused = range.from > range.to;
    bExport->setEnabled(!refused);
    bPrint->setEnabled(!refused);
    if (refused) {
        // As the command line: no report of the days between them.
        chart->setreport(report_);
        timeline->setrange(range.from, range.to, {}, {}, historyhost);
        ttotal->clear();
        showfooter(tr("The \"from\" date %1 is after the \"to\" date %2: no report.")
                       .arg(range.from.toString(Qt::ISODate), range.to.toString(Qt::ISODate)));
        return;
    }
    const QString host = cMachine->currentIndex() > 0 ? cMachine->currentText() : QString();
    FolderReport read = folderreport(range, *cGroup->currentData().value<const Grouping*>(), host,
                                     svc.clock->now().date(), project_);
    // A name's own ampersands are no access key.
    bAllProjects->setText(tr("Project %1: sho&w all").arg(QString(project_).replace('&', "&&")));
    bAllProjects->setVisible(!project_.isEmpty());
    report_ = std::move(read.report);
    model_.setreport(&report_);
    fillmachines();
    QHeaderView* header = table->horizontalHeader();
    const int last = model_.columnCount() - 1;
    for (int c = 0; c < last; ++c)
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    header->setSectionResizeMode(last, QHeaderView::Fixed);
    header->resizeSection(last, table->fontMetrics().horizontalAdvance("8888 hrs 59 mins") + 16);
    chart->setreport(report_);
    // Bars are coloured by program: a chart of projects leaves the timeline to rank them.
    timeline->setrange(range.from, range.to, host,
                       report_.by->chartprojects ? QStringList() : report_.chartnames, historyhost);
    ttotal->setText(tr("Total: %1").arg(shownduration(report_.total)));
    QStringList notes;
    if (!read.missing.isEmpty())
        notes << tr("The history folder %1 ([history] folder in zarn.ini) is not there: the report "
                    "holds only this machine's own journal.")
                     .arg(read.missing);
    if (!read.hung.isEmpty())
        notes << tr("The history folder %1 does not answer: the report holds only this machine's "
                    "own journal.")
                     .arg(read.hung);
    if (const QString f = footer(report_); !f.isEmpty()) notes << f;
    notes << ruleproblemlines(report_);
    showfooter(notes.join('\n'));
}

void ReportsWindow::openrow(int row) {
    if (report_.by != &byproject || row < 0 || size_t(row) >= report_.rows.size()) return;
    project_ = report_.rows[size_t(row)].group;
    const int bytaskrow = cGroup->findData(QVariant::fromValue(&bytask));
    if (cGroup->currentIndex() == bytaskrow)
        refresh();
    else
        cGroup->setCurrentIndex(bytaskrow); // which reads the range anew
}

void ReportsWindow::showfooter(const QString& text) {
    tfooter->setText(text);
    tfooter->setVisible(!text.isEmpty());
}

void ReportsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

// What Export writes: the report's table, or the spans of its range as a timesheet.
struct ExportKind {
    QString filter;
    QString ending;
    std::optional<ExportFormat> spans; // none: the report's table
    bool json = false;                 // the report's table as JSON
};

namespace {

std::vector<ExportKind> exportkinds() {
    return {{ReportsWindow::tr("CSV files (*.csv)"), ".csv", {}, false},
            {ReportsWindow::tr("JSON files (*.json)"), ".json", {}, true},
            {ReportsWindow::tr("iCalendar events (*.ics)"), ".ics", ExportFormat::ICal},
            {ReportsWindow::tr("Timewarrior JSON (*.json)"), ".json", ExportFormat::Timewarrior},
            {ReportsWindow::tr("Spans as CSV (*.csv)"), ".csv", ExportFormat::Csv},
            {ReportsWindow::tr("Spans as JSON (*.json)"), ".json", ExportFormat::Json}};
}

// The kind of the filter chosen, unless the name ends as another kind does:
// the first of those then. A name without such an ending gets the filter's.
ExportKind exportkind(QString& path, const QString& filter) {
    const std::vector<ExportKind> kinds = exportkinds();
    const auto chosen = std::find_if(kinds.begin(), kinds.end(),
                                     [&](const ExportKind& k) { return k.filter == filter; });
    const ExportKind& asked = chosen == kinds.end() ? kinds.front() : *chosen;
    if (path.endsWith(asked.ending, Qt::CaseInsensitive)) return asked;
    for (const ExportKind& k : kinds)
        if (path.endsWith(k.ending, Qt::CaseInsensitive)) return k;
    path += asked.ending;
    return asked;
}

} // namespace

QByteArray ReportsWindow::exported(const ExportKind& kind) const {
    if (!kind.spans) return kind.json ? reportjson(report_) : reportcsv(report_);
    const QDateTime now = svc.clock->now();
    const FolderReport f =
        folderexport({report_.from, report_.to}, report_.host, now.date(), project_);
    return exportspans(f.spans, *kind.spans, now);
}

void ReportsWindow::exportcommand() {
    QStringList filters;
    for (const ExportKind& k : exportkinds())
        filters << k.filter;
    QString filter = filters.first();
    const QString suggested =
        logfilepath + "zarn-report-" + report_.from.toString(Qt::ISODate) + ".csv";
    const QString chosen = askexportpath
                               ? askexportpath(filter)
                               : QFileDialog::getSaveFileName(this, tr("Export report"), suggested,
                                                              filters.join(";;"), &filter);
    if (chosen.isEmpty()) return;
    QString path = chosen;
    const ExportKind kind = exportkind(path, filter);
    if (const int r = writefileatomic(path, exported(kind)))
        svc.view->message(tr("Zarn could not write the report %1: %2.").arg(path, failurereason(r)),
                          "Zarn", Buttons::Ok, Icon::Exclamation);
}

void ReportsWindow::assigncommand() {
    const int row = table->currentIndex().row();
    if (row < 0 || size_t(row) >= report_.rows.size()) return;
    const ReportRow& r = report_.rows[size_t(row)];
    if (r.program.isEmpty()) return; // a row by day has no task
    ProjectsWindow::assign({r.program, QString::fromUtf8(r.title), QString::fromUtf8(r.child)});
}

void ReportsWindow::printcommand() {
    printreport(report_);
}
