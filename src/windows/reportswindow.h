// The Reports window: the history of a range of days by program, task or
// day, on all machines or one, as a table with its total and a chart of the
// days stacked by the programs with the most time; exported as CSV or JSON,
// its range's spans as iCalendar, Timewarrior, CSV or JSON, and printed; and the range's timeline of spans, with corrections made
// from it. Not modal: the recording goes on while it is open.
#pragma once

#include "core/report.h"
#include "windows/timeline.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
struct ExportKind;

// The rows of the report, shown as they are.
class ReportModel : public QAbstractTableModel {
  public:
    void setreport(const Report* report);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const Report* report_ = nullptr;
};

// Bars of the range's days, stacked by program.
class ReportChart : public QWidget {
    Q_OBJECT

  public:
    ReportChart();
    void setreport(const Report& report);
    // Where the bar of a day of the range stands, all of its stack; empty
    // when the day has no time.
    QRect barrect(int day) const;
    QRect plotrect() const;
    QColor colour(int program) const; // of a chart name, by its place
    QSize sizeHint() const override;
    struct Label {
        QRect rect;
        QString text;
    };
    std::vector<Label> scalelabels() const; // beside the scale's lines, "90 min"
    std::vector<Label> daylabels() const;   // under the bars, "Dec 21"

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double slotwidth() const;
    QString summary() const; // what the chart shows, for a screen reader
    QString shownname(int k) const; // the k-th name as the legend shows it
    qint64 scaletop() const; // seconds at the top of the scale
    qint64 step() const;     // seconds between the scale's lines
    QString scaletext(qint64 seconds) const;
    int scaley(qint64 seconds) const;
    QStringList names_;
    std::vector<std::vector<qint64>> perday_;
    QDate from_;
    qint64 most_ = 0; // the longest day
};

class ReportsWindow : public QWidget {
    Q_OBJECT

  public:
    // Opens the window, or brings it to the front with its report made again.
    static void openreports();
    static ReportsWindow* instance(); // the open window, or null
    // Where the timeline's spans come from and its corrections go, for the
    // window open now and every one opened later: the journal unless set
    // otherwise (tests). Empty: the timeline says that no spans are recorded
    // and makes no corrections.
    static void setjournal(SpanSource source, CorrectionSink sink);
    ~ReportsWindow() override;

    // Reads the range anew.
    void refresh();
    const Report& report() const { return report_; }
    // The file chosen in the save dialog (empty: cancelled) and its filter;
    // tests answer here instead of a dialog.
    std::function<QString(QString& filter)> askexportpath;
    void exportcommand();
    void printcommand();
    void assigncommand(); // the Projects window with a rule from the current row's task
    // A project's row opens its tasks: the report by task of that project alone.
    void openrow(int row);

    QComboBox *cRange = nullptr, *cGroup = nullptr, *cMachine = nullptr;
    QDateEdit *tFrom = nullptr, *tTo = nullptr;
    QTableView* table = nullptr;
    ReportChart* chart = nullptr;
    QTabWidget* tabs = nullptr; // the report (its table and chart), the timeline
    TimelineView* timeline = nullptr;
    QLabel *ttotal = nullptr, *tfooter = nullptr;
    QPushButton *bExport = nullptr, *bPrint = nullptr, *bProjects = nullptr, *bClose = nullptr;
    QPushButton* bAllProjects = nullptr; // shown while one project's tasks are: back to all
    QAction* aAssign = nullptr; // on the table's rows: a rule made from the row's task

  protected:
    void keyPressEvent(QKeyEvent* event) override; // Escape closes it

  private:
    ReportsWindow();
    void buildcontrols();
    DateRange chosenrange() const;
    void fillmachines();
    // The range read anew: the history folder and this machine's local journal.
    void follow(); // a refresh once the change in hand is through
    void showfooter(const QString& text);
    QByteArray exported(const ExportKind& kind) const; // what Export writes

    Report report_;
    QString project_; // the project whose tasks alone are shown; empty: all
    ReportModel model_;
    bool following_ = false; // a refresh is on its way
    static QPointer<ReportsWindow> current_;
    static SpanSource spansource_;
    static CorrectionSink correctionsink_;
};
