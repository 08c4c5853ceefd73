// The timeline of a day, or of a week of days one row each: the spans of
// work as bars along the hours, coloured by program as the Reports window's
// chart, the stretches away as such, a lane for each machine that worked
// that day; beside it the same entries as a list for the keyboard; and the
// corrections made from either. Plain inputs: the spans come from a source
// and the corrections go to a sink, both given by the program.
#pragma once

#include "journal/journalformat.h"
#include "journal/spans.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QItemSelectionModel>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;

// What the journal says of some days, corrections applied.
struct DaySpans {
    std::vector<Span> spans; // any order, every machine
    std::vector<AwayStretch> away;
    // The correction an undo takes back (the last made that still holds);
    // none: nothing to undo.
    std::optional<Correction> undoable;
};

// The spans and away stretches that begin on the days from to to (both
// included, local dates). Empty (no source): nothing is recorded.
using SpanSource = std::function<DaySpans(QDate from, QDate to)>;
// Appends a correction to the journal; the timeline asks its source again
// after it. Empty: corrections cannot be made.
using CorrectionSink = std::function<void(const Correction&)>;

// The spans and away stretches of the shown days in start order, one row
// each: start, end, machine, program, main title, child title, duration.
class TimelineModel : public QAbstractTableModel {
  public:
    enum Column { Start, End, Machine, Program, Title, Child, Duration, Columns };
    // dated: the times show their day (more than one day shown).
    void setspans(DaySpans data, const QStringList& chartnames, bool dated);
    const DaySpans& spans() const { return data_; }
    const Span* span(int row) const;        // null: the row is away
    const AwayStretch* away(int row) const; // null: the row is a span
    QString host(int row) const;
    QDateTime start(int row) const;
    QDateTime end(int row) const;
    qint64 startsecs(int row) const { return rows_[size_t(row)].start; } // Unix seconds
    qint64 seconds(int row) const { return rows_[size_t(row)].seconds; }
    QColor colour(int row) const;       // the chart's colour of its program; away: grey
    QString description(int row) const; // its task and times, as plain text
    // The row of the entry of that machine that begins then; -1: none.
    int rowof(const QString& host, const QDateTime& start) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QString hostof(size_t index) const; // of an index of data_
    DaySpans data_;
    struct Row {
        qint64 start, seconds;
        size_t index; // below spans.size(): a span; from there on: an away stretch
    };
    std::vector<Row> rows_;
    QStringList chartnames_;
    bool dated_ = false;
};

// "Away 12:03–12:47, screen locked".
QString awaytext(const AwayStretch& a);

// The bars. Selection is the model's selection model, shared with the list.
class Timeline : public QWidget {
    Q_OBJECT

  public:
    Timeline(TimelineModel* model, QItemSelectionModel* selection);
    // Lays the model's rows out on the days from to to.
    void layoutdays(QDate from, QDate to);
    struct Lane {
        QDate day;
        QString host; // empty: the day's only lane of a machine not named
        QRect rect;   // across the hours
    };
    const std::vector<Lane>& lanes() const { return lanes_; }
    // Where a row's bar stands (its first piece, when it runs past midnight);
    // empty when it is not drawn.
    QRect barrect(int row) const;
    int rowat(const QPoint& p) const; // -1: none there
    QSize sizeHint() const override;

  protected:
    bool event(QEvent* e) override; // the tooltip of the bar pointed at
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    struct Bar {
        int row;
        int lane;
        qint64 from, to; // seconds after the day's start
        QRect rect;
    };
    void placebars();
    QString summary() const; // what the bars show, for a screen reader
    int xof(qint64 seconds) const;
    int labelwidth(const QStringList& hosts) const; // of the days' and machines' names
    void selectrow(int row, QItemSelectionModel::SelectionFlags how);
    TimelineModel* model_;
    QItemSelectionModel* selection_;
    QDate from_, to_;
    qint64 first_ = 0, last_ = 3600; // the hours shown, in seconds after midnight
    bool named_ = false;             // the lanes say their machine: there are several
    int labelwidth_ = 8;             // left of the hours
    std::vector<Lane> lanes_;
    std::vector<Bar> bars_;     // in row order, a row's pieces together
    std::vector<int> firstbar_; // each row's first bar; -1: none
};

// The timeline with its list and the corrections: the Reports window's
// Timeline tab.
class TimelineView : public QWidget {
    Q_OBJECT

  public:
    TimelineView();
    void setjournal(SpanSource source, CorrectionSink sink);
    // The days and machine to show (empty host: all), the chart's programs
    // for the colours, and this machine (where a span added with nothing
    // selected goes). Asks the source at once when shown, else once shown.
    void setrange(QDate from, QDate to, const QString& host, const QStringList& chartnames,
                  const QString& ownhost);
    void reload(); // asks the source again, keeping the current entry

    void taskcommand();    // another task for the selected spans
    void notworkcommand(); // the selected spans are not work
    void splitcommand();   // the selected span cut at a time
    void addcommand();     // a span of time away from the computer
    void undocommand();    // the last correction taken back
    void projectcommand(); // a project for the selected spans, their tasks kept

    TimelineModel model;
    QItemSelectionModel selection{&model};
    Timeline* timeline = nullptr;
    QTableView* list = nullptr;
    QLabel* tsummary = nullptr;
    QPushButton *bTask = nullptr, *bNotWork = nullptr, *bSplit = nullptr, *bAdd = nullptr,
                *bUndo = nullptr, *bProject = nullptr;
    QAction *aTask = nullptr, *aNotWork = nullptr, *aSplit = nullptr, *aAdd = nullptr,
            *aUndo = nullptr, *aProject = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void buildcontrols();
    void sizecolumns(bool dated);
    QAction* command(const QString& text, const QKeySequence& key, QPushButton*& b,
                     const char* name, void (TimelineView::*run)());
    std::vector<Span> selectedspans() const; // in start order
    int selectedaway() const;                // the first selected away stretch; -1: none
    void enablecommands();
    void send(Correction c); // made now, then the picture asked for again

    SpanSource source_;
    CorrectionSink sink_;
    QDate from_, to_;
    QString host_, ownhost_;
    QStringList chartnames_;
    bool stale_ = true;
    QScrollArea* scroll_ = nullptr;
};
