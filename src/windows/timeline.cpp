/*
 * Shows a range of recorded days as bars over a list, and turns commands on the selected entries
 * into corrections. TimelineView::reload fetches the spans and stretches away, keeps those of one
 * machine where one is set, and gives them to TimelineModel, which merges them into rows ordered
 * by start. Timeline then cuts the rows into pieces by day and paints them. Bars and list share
 * one model and one selection model, so a row number means the same entry in both. After the model
 * changes, layoutdays has to run before bars are looked up by row. The commands send corrections
 * to the sink and reload to show the outcome.
 */
#include "windows/timeline.h"

#include "core/askaway.h"
#include "core/report.h"
#include "core/services.h"
#include "platform/clock.h"
#include "windows/chartcolours.h"
#include "windows/correctiondialogs.h"
#include "windows/widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor awayhatch(0x9c, 0x9c, 0x9c);
const QString dash = QStringLiteral("\u2013");
// The timeline shows a month of days at most; a longer range is the report's.
constexpr qint64 mostdays = 31;

QString hhmm(const QDateTime& t) {
    return t.toLocalTime().toString("HH:mm");
}

QString timesof(const QDateTime& from, const QDateTime& to) {
    return hhmm(from) + dash + hhmm(to);
}

QString spancount(qsizetype n) {
    return plural(n, QCoreApplication::translate("Timeline", "%1 span"),
                  QCoreApplication::translate("Timeline", "%1 spans"));
}

} // namespace

QString awaytext(const AwayStretch& a) {
    return awaystretchtext(a.start, a.start.addSecs(a.seconds), a.reason);
}

// ---- the entries

void TimelineModel::setspans(DaySpans data, const QStringList& chartnames, bool dated) {
    // The reset makes the views and the selection model forget their indexes, so a caller that
    // wants to keep a selection must note it before this call, as reload does.
    beginResetModel();
    data_ = std::move(data);
    chartnames_ = chartnames;
    dated_ = dated;
    rows_.clear();
    rows_.reserve(data_.spans.size() + data_.away.size());
    // A row's index numbers the spans first and the stretches away after them: with 5 spans, index
    // 4 is the last span and index 5 the first stretch away. hostof, span and away decode it by
    // the same rule.
    for (size_t i = 0; i < data_.spans.size(); ++i)
        rows_.push_back({data_.spans[i].start.toSecsSinceEpoch(), data_.spans[i].seconds, i});
    for (size_t i = 0; i < data_.away.size(); ++i)
        rows_.push_back({data_.away[i].start.toSecsSinceEpoch(), data_.away[i].seconds,
                         data_.spans.size() + i});
    // Machines in name order where two begin at once, a span before the stretch away.
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row& a, const Row& b) {
        // Starts are compared in whole seconds. The index settles what is left, and since spans
        // have the lower indexes, a span precedes a stretch away of the same machine and second.
        // rowof searches this order by halving, so start must stay the first key.
        if (a.start != b.start) return a.start < b.start;
        const int hosts = QString::compare(hostof(a.index), hostof(b.index));
        return hosts != 0 ? hosts < 0 : a.index < b.index;
    });
    endResetModel();
}

// Takes the combined index of a Row, not a row number; the sort needs the host while the rows are
// still being put in order.
QString TimelineModel::hostof(size_t index) const {
    return index < data_.spans.size() ? data_.spans[index].host
                                      : data_.away[index - data_.spans.size()].host;
}

// Null for a stretch away, which is how callers tell the two kinds apart; for a given row exactly
// one of span and away is non-null. The row is not checked, and the pointer leads into data_, so
// it must not be kept across setspans.
const Span* TimelineModel::span(int row) const {
    const size_t i = rows_[size_t(row)].index;
    return i < data_.spans.size() ? &data_.spans[i] : nullptr;
}

const AwayStretch* TimelineModel::away(int row) const {
    const size_t i = rows_[size_t(row)].index;
    return i < data_.spans.size() ? nullptr : &data_.away[i - data_.spans.size()];
}

QString TimelineModel::host(int row) const {
    return hostof(rows_[size_t(row)].index);
}

QDateTime TimelineModel::start(int row) const {
    const Span* s = span(row);
    return s ? s->start : away(row)->start;
}

QDateTime TimelineModel::end(int row) const {
    return start(row).addSecs(seconds(row));
}

QColor TimelineModel::colour(int row) const {
    const Span* s = span(row);
    return s ? programcolour(chartnames_, s->program) : awayhatch;
}

// A stretch away gives one line. A span gives its program, title and, where there is one, child
// title on lines of their own, then the times; the tool tip keeps these line breaks.
QString TimelineModel::description(int row) const {
    const QString where = ", " + shownduration(seconds(row)) + ", " + host(row);
    const Span* s = span(row);
    if (!s) return awaytext(*away(row)) + where;
    QStringList lines{s->program, s->title};
    if (!s->child.isEmpty()) lines << s->child;
    lines << timesof(s->start, s->end()) + where +
                 (s->corrected ? QCoreApplication::translate("Timeline", " (corrected)") : "");
    return lines.join('\n');
}

// Finds the first row of a machine that starts in the given second, or -1. The binary search stops
// at the first row of that second, and the loop then walks through the machines that begin
// together. Where a span and a stretch away of one machine share a start, the span is found.
int TimelineModel::rowof(const QString& host, const QDateTime& start) const {
    const qint64 t = start.toSecsSinceEpoch();
    auto it = std::lower_bound(rows_.begin(), rows_.end(), t,
                               [](const Row& r, qint64 v) { return r.start < v; });
    for (; it != rows_.end() && it->start == t; ++it)
        if (hostof(it->index) == host) return int(it - rows_.begin());
    return -1;
}

// The table is flat: a valid parent is a cell, and cells have no children.
int TimelineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TimelineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant TimelineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Duration ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    // The colour swatch ties a list entry to its bar. A stretch away gets none and falls to the
    // next line, which answers other roles with nothing.
    if (role == Qt::DecorationRole && index.column() == Program && span(row)) return colour(row);
    if (role != Qt::DisplayRole) return {};
    // Over several days a bare clock time would be ambiguous, so the date is put before it.
    const QString format = dated_ ? "yyyy-MM-dd HH:mm:ss" : "HH:mm:ss";
    const Span* s = span(row);
    switch (index.column()) {
    case Start: return start(row).toLocalTime().toString(format);
    case End: return end(row).toLocalTime().toString(format);
    case Machine: return host(row);
    case Program: return s ? s->program : QCoreApplication::translate("Timeline", "Away");
    case Title: return s ? s->title : away(row)->reason;
    case Child: return s ? s->child : QString();
    case Duration: return shownduration(seconds(row));
    }
    return {};
}

QVariant TimelineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Indexed by section, so the order must be that of the column numbers. The texts are only
    // marked for translation here; they are looked up at each call, because the array is built
    // once.
    static const char* const headings[Columns] = {
        QT_TRANSLATE_NOOP("Timeline", "Start"),      QT_TRANSLATE_NOOP("Timeline", "End"),
        QT_TRANSLATE_NOOP("Timeline", "Machine"),    QT_TRANSLATE_NOOP("Timeline", "Program"),
        QT_TRANSLATE_NOOP("Timeline", "Main title"), QT_TRANSLATE_NOOP("Timeline", "Child title"),
        QT_TRANSLATE_NOOP("Timeline", "Time")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Columns)
        return {};
    return QCoreApplication::translate("Timeline", headings[section]);
}

// ---- the bars

Timeline::Timeline(TimelineModel* model, QItemSelectionModel* selection)
    : model_(model), selection_(selection) {
    setFocusPolicy(Qt::StrongFocus);
    // On the palette's base, as the list below it.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setAccessibleDescription(summary());
    // The frames of the selection and of the current entry are painted by this widget, and each
    // can change without the other, so both signals repaint it.
    connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] { update(); });
    connect(selection_, &QItemSelectionModel::currentChanged, this, [this] { update(); });
}

// Works out days, pieces, hours, lanes and bars from the model's present rows. The order matters:
// the lanes need each day's machines, labelwidth reads named_ and lanes_, and placebars needs the
// hours and the label width.
void Timeline::layoutdays(QDate from, QDate to) {
    from_ = from;
    to_ = to;
    lanes_.clear();
    bars_.clear();
    firstbar_.assign(size_t(model_->rowCount()), -1);
    // Both ends count: the 1st to the 3rd is 3 days. An invalid date or a range that runs
    // backwards gives 0, and with it no lanes or bars.
    const qint64 days =
        from.isValid() && to.isValid() ? std::max<qint64>(0, from.daysTo(to) + 1) : 0;
    // Each day's start as Unix seconds, and the next day's after the last.
    std::vector<qint64> starts;
    // One start more than there are days, so that starts[d + 1] closes day d. They are local
    // midnights, so a day on which the clocks change is not 86400 seconds long.
    for (qint64 d = 0; d <= days; ++d)
        starts.push_back(QDateTime(from.addDays(d), QTime(0, 0)).toSecsSinceEpoch());
    // The machines of each day, and the pieces of the rows on them.
    std::vector<QStringList> hosts(static_cast<size_t>(days));
    struct Piece {
        int row;
        size_t day;
        qint64 from, to;
    };
    std::vector<Piece> pieces;
    qint64 first = 86400, last = 0;
    for (int r = 0; r < model_->rowCount(); ++r) {
        // A negative length counts as zero, so that no piece ends before it begins.
        const qint64 s = model_->startsecs(r), e = s + std::max<qint64>(0, model_->seconds(r));
        // The last day that starts at or before s. A row from before the range gives -1, which the
        // loop raises to the first day, so its part inside the range is still shown.
        auto day = std::upper_bound(starts.begin(), starts.end(), s) - starts.begin() - 1;
        // Cuts the row at each midnight. With days of 24 hours, a span from 23:30 to 00:30 becomes
        // 84600 to 86400 on its first day and 0 to 1800 on the next. A row of no length exactly at
        // midnight keeps its piece, as e > s is false for it.
        for (size_t d = size_t(std::max<ptrdiff_t>(0, day)); d + 1 < starts.size(); ++d) {
            // Ending at midnight, it has no piece in the next day.
            if (starts[d] > e || (starts[d] == e && e > s)) break;
            const qint64 a = std::max(s, starts[d]) - starts[d];
            const qint64 b = std::min(e, starts[d + 1]) - starts[d];
            pieces.push_back({r, d, a, b});
            if (!hosts[d].contains(model_->host(r))) hosts[d] << model_->host(r);
            first = std::min(first, a);
            last = std::max(last, b);
        }
    }
    // The hours from the first activity's to the last's.
    first_ = pieces.empty() ? 0 : first / 3600 * 3600;
    // Rounded outward to whole hours: activity from 09:12 to 17:05 is 33120 to 61500 seconds and
    // shows 9 to 18 o'clock. At least one hour remains even for a single moment at 09:00, so xof
    // and the hour grid never divide by zero.
    last_ = pieces.empty() ? 86400 : std::max(first_ + 3600, (last + 3599) / 3600 * 3600);
    // A lane for each machine of a day, in name order; a day without any has one.
    std::vector<size_t> firstlane;
    // Sorting comes first, because a bar's lane is found below as the day's first lane plus the
    // position of its machine in this list.
    for (size_t d = 0; d < hosts.size(); ++d) {
        hosts[d].sort();
        firstlane.push_back(lanes_.size());
        if (hosts[d].isEmpty()) lanes_.push_back({from.addDays(qint64(d)), {}, {}});
        for (const QString& h : std::as_const(hosts[d]))
            lanes_.push_back({from.addDays(qint64(d)), h, {}});
    }
    QStringList names;
    for (const QStringList& h : hosts)
        for (const QString& n : h)
            if (!names.contains(n)) names << n;
    // Must be set before labelwidth, which reserves room for machine names only when it is true.
    // It looks at the whole range, so two machines on different days are named as well.
    named_ = names.size() > 1;
    labelwidth_ = labelwidth(names);
    bars_.reserve(pieces.size());
    for (const Piece& p : pieces) {
        const int lane = int(firstlane[p.day] + size_t(hosts[p.day].indexOf(model_->host(p.row))));
        // Pieces were gathered row by row, so the bars of one row stand next to each other.
        // paintEvent relies on this when it starts at firstbar_ and goes on until the row changes.
        // A row without a piece in the range keeps -1.
        if (firstbar_[size_t(p.row)] < 0) firstbar_[size_t(p.row)] = int(bars_.size());
        bars_.push_back({p.row, lane, p.from, p.to, {}});
    }
    // Gives lanes and bars their rectangles; sizeHint reads the last lane, so this has to precede
    // updateGeometry.
    placebars();
    setAccessibleDescription(summary());
    updateGeometry();
    update();
}

// Puts in words what the bars show, for assistive technology. The times are the rounded hours of
// the axis, not the exact first and last activity.
QString Timeline::summary() const {
    if (model_->rowCount() == 0) return tr("No spans recorded");
    const QString days =
        from_ == to_ ? from_.toString("ddd MMM d")
                     : tr("%1 to %2").arg(from_.toString("ddd MMM d"), to_.toString("ddd MMM d"));
    QStringList hosts;
    qint64 away = 0, worked = 0;
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (!hosts.contains(model_->host(r))) hosts << model_->host(r);
        (model_->away(r) ? away : worked) += model_->seconds(r);
    }
    const auto hour = [](qint64 seconds) {
        // QTime wraps at midnight, so 86400 seconds would read 00:00; the end of a full day is
        // therefore written out as 24:00 below.
        return QTime(0, 0).addSecs(int(seconds)).toString("HH:mm");
    };
    return tr("%1 from %2 to %3: %4 on %5, %6 of work and %7 away. The arrows move along "
              "the bars; the list of spans holds the same")
        .arg(days, hour(first_), last_ >= 86400 ? QString("24:00") : hour(last_),
             plural(model_->rowCount(), tr("%1 entry"), tr("%1 entries")),
             plural(hosts.size(), tr("%1 machine"), tr("%1 machines")), shownduration(worked),
             shownduration(away));
}

// The width left of the bars: a margin of 8, then a column for the days and one for the machines,
// each with 12 of space and only where it is used. Dates 70 wide and names 100 wide give 8 + 82 +
// 112 = 202. The limit of 160 for a name matches the width at which paintEvent shortens it.
int Timeline::labelwidth(const QStringList& hosts) const {
    const QFontMetrics fm = fontMetrics();
    int days = 0, names = 0;
    if (from_ != to_)
        for (const Lane& l : lanes_)
            days = std::max(days, fm.horizontalAdvance(l.day.toString("ddd MMM d")));
    // Machines are named where there are several.
    if (named_)
        for (const QString& n : hosts)
            names = std::max(names, std::min(160, fm.horizontalAdvance(n)));
    return 8 + (days ? days + 12 : 0) + (names ? names + 12 : 0);
}

// Maps seconds since a day's midnight to a pixel, with 12 pixels kept free on the right. At a
// width of 640, labels of 90 and hours 9 to 18, noon lies a third of the way along 538 pixels: 90
// + 179 = 269.
int Timeline::xof(qint64 seconds) const {
    const int w = std::max(1, width() - labelwidth_ - 12);
    return labelwidth_ + int(std::lround(double(seconds - first_) / double(last_ - first_) * w));
}

// Recomputes the rectangles from the present width and font, leaving lanes and pieces as they are,
// so that a resize needs no new layout. The first lane starts below the line of hour labels.
void Timeline::placebars() {
    const QFontMetrics fm = fontMetrics();
    const int lane = fm.height() + 8, left = labelwidth_;
    int y = fm.height() + 8;
    for (size_t i = 0; i < lanes_.size(); ++i) {
        // A wider gap sets the days apart; machines of the same day stay close together.
        if (i > 0 && lanes_[i].day != lanes_[i - 1].day) y += 6;
        lanes_[i].rect = QRect(left, y, std::max(1, width() - left - 12), lane - 2);
        y += lane;
    }
    for (Bar& b : bars_) {
        const QRect& l = lanes_[size_t(b.lane)].rect;
        const int x0 = xof(b.from), x1 = xof(b.to);
        // Even a span of a second or of no length stays visible as one pixel.
        b.rect = QRect(x0, l.top() + 1, std::max(1, x1 - x0), l.height() - 2);
    }
}

// The height follows from the number of lanes and the font, not from the width, so it already
// holds before the widget gets its final size. The scroll area uses it to tell when to scroll.
QSize Timeline::sizeHint() const {
    const int bottom = lanes_.empty() ? 120 : lanes_.back().rect.bottom() + 10;
    return {640, std::max(120, bottom)};
}

void Timeline::resizeEvent(QResizeEvent*) {
    placebars();
}

// The rectangle of the row's first piece, also when the row goes on over midnight. It is empty for
// a row out of range or without a bar, so callers may pass the -1 of an invalid index.
QRect Timeline::barrect(int row) const {
    if (row < 0 || size_t(row) >= firstbar_.size() || firstbar_[size_t(row)] < 0) return {};
    return bars_[size_t(firstbar_[size_t(row)])].rect;
}

int Timeline::rowat(const QPoint& p) const {
    // A bar of a few seconds is a pixel wide: the nearest within a few pixels counts.
    int best = -1, distance = 4;
    // Backwards, so that where bars overlap the one painted last, and so seen on top, is found.
    // With distance starting at 4, a gap of up to 3 pixels counts: a bar one pixel wide at x 100
    // is hit from 97 to 103.
    for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) {
        const QRect& r = it->rect;
        if (p.y() < r.top() || p.y() > r.bottom()) continue;
        const int d = p.x() < r.left() ? r.left() - p.x() : std::max(0, p.x() - r.right());
        if (d < distance) {
            best = it->row;
            distance = d;
        }
        // The point is inside this bar, and a bar painted earlier could not come closer.
        if (d == 0) break;
    }
    return best;
}

bool Timeline::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const int row = rowat(help->pos());
    // Between bars the old tip is taken away, or it would go on describing an entry no longer
    // pointed at.
    if (row < 0) {
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    // Titles are other programs' text: never taken for rich text.
    QToolTip::showText(help->globalPos(),
                       Qt::convertFromPlainText(model_->description(row), Qt::WhiteSpacePre), this,
                       barrect(row));
    return true;
}

void Timeline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const QColor base = palette().color(QPalette::Base), ink = palette().color(QPalette::Text);
    if (model_->rowCount() == 0) {
        p.setPen(softtext(base, ink));
        p.drawText(rect(), Qt::AlignCenter,
                   QCoreApplication::translate("Timeline", "No spans recorded"));
        return;
    }
    // The hours, as many labelled as there is room for.
    const qint64 hours = (last_ - first_) / 3600;
    const double perhour = double(xof(last_) - xof(first_)) / double(hours);
    // Hours between two labels, from the room one label needs. If a label takes 45 pixels with its
    // space and an hour has 20, that is 2.25, rounded up to every third hour. perhour is above
    // zero because xof spreads the hours over at least one pixel.
    const qint64 every =
        std::max<qint64>(1, qint64(std::ceil((fm.horizontalAdvance("00:00") + 10) / perhour)));
    // There is a lane here: the view loads rows only for a range of at least one day, and each day
    // has at least one lane.
    const int bottom = lanes_.back().rect.bottom();
    for (qint64 h = first_ / 3600; h <= last_ / 3600; h += every) {
        const int x = xof(h * 3600);
        p.setPen(gridline(base, ink));
        p.drawLine(x, fm.height() + 4, x, bottom);
        p.setPen(ink);
        // The hour that closes a full day is 24, which is labelled 00:00.
        const QString text = QString("%1:00").arg(h % 24, 2, 10, QChar('0'));
        // The last label stays inside.
        QRect label(x - 30, 2, 60, fm.height());
        if (label.right() >= width()) label.moveRight(width() - 1);
        p.drawText(label, x + 30 >= width() ? Qt::AlignRight : Qt::AlignHCenter, text);
    }
    // The lanes: the day at its first, the machine where there are several.
    const int left = labelwidth_;
    for (size_t i = 0; i < lanes_.size(); ++i) {
        const Lane& l = lanes_[i];
        // The shades of grey of the light palette's white: f6 here, e4 and 9c for away.
        p.fillRect(l.rect, blend(base, ink, 0.035));
        p.setPen(ink);
        const QRect text(8, l.rect.top(), left - 20, l.rect.height());
        // The date is written once, at the first lane of its day, and left out when the range is a
        // single day. labelwidth leaves room for it by the same condition.
        if (from_ != to_ && (i == 0 || lanes_[i - 1].day != l.day))
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, l.day.toString("ddd MMM d"));
        if (named_)
            p.drawText(text, Qt::AlignRight | Qt::AlignVCenter,
                       fm.elidedText(l.host, Qt::ElideMiddle, 160));
    }
    // The bars, a text inside where it fits.
    const QBrush hatch(blend(base, ink, 0.388), Qt::BDiagPattern);
    for (const Bar& b : bars_) {
        const AwayStretch* a = model_->away(b.row);
        if (a) {
            p.fillRect(b.rect, blend(base, ink, 0.106));
            p.fillRect(b.rect, hatch);
        } else {
            p.fillRect(b.rect, model_->colour(b.row));
        }
        // Too narrow for a readable text; the tool tip still tells what the bar is.
        if (b.rect.width() < 48) continue;
        const QString shown = a ? awaytext(*a) : model_->span(b.row)->title;
        p.setPen(a ? ink : textonfill(model_->colour(b.row)));
        p.drawText(b.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(shown, Qt::ElideRight, b.rect.width() - 6));
    }
    // The selection framed, black with white inside to stand out on every
    // colour, and the current entry where the keys move from.
    p.setBrush(Qt::NoBrush);
    // selectedRows lists a row only when all of its columns are selected, which is why the
    // selecting code here works with whole rows.
    for (const QModelIndex& i : selection_->selectedRows()) {
        const int row = i.row();
        // Frames each piece of a row that runs over midnight. A row without a bar has -1 here and
        // is passed over.
        for (int b = firstbar_[size_t(row)];
             b >= 0 && size_t(b) < bars_.size() && bars_[size_t(b)].row == row; ++b) {
            const QRect& r = bars_[size_t(b)].rect;
            p.setPen(QPen(Qt::black, 2));
            p.drawRect(r.adjusted(-1, -1, 1, 1));
            p.setPen(Qt::white);
            // In a bar this narrow the inner frame would cover the colour.
            if (r.width() > 4) p.drawRect(r.adjusted(1, 1, -2, -2));
        }
    }
    if (hasFocus() && selection_->currentIndex().isValid()) {
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.drawRect(barrect(selection_->currentIndex().row()).adjusted(-3, -3, 2, 2));
    }
}

// Makes the row current as well as changing the selection by the given flags. The change of the
// current entry is what makes TimelineView scroll the bar into view.
void Timeline::selectrow(int row, QItemSelectionModel::SelectionFlags how) {
    const QModelIndex index = model_->index(row, 0);
    selection_->setCurrentIndex(index, how | QItemSelectionModel::Rows);
}

void Timeline::mousePressEvent(QMouseEvent* e) {
    const int row = rowat(e->position().toPoint());
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (row < 0) {
        // With Ctrl or Shift held, a press that misses the bars keeps the selection being put
        // together.
        if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) selection_->clearSelection();
        return;
    }
    const QModelIndex current = selection_->currentIndex();
    if (e->button() == Qt::RightButton) {
        // The menu is for what was pointed at.
        if (!selection_->isRowSelected(row)) selectrow(row, QItemSelectionModel::ClearAndSelect);
    } else if (mods & Qt::ShiftModifier && current.isValid()) {
        // Selects without moving the current entry, which so stays the anchor: with row 5 current,
        // Shift on row 2 takes 2 to 5, and Shift on row 8 then takes 5 to 8.
        const int a = std::min(current.row(), row), b = std::max(current.row(), row);
        selection_->select(
            QItemSelection(model_->index(a, 0), model_->index(b, TimelineModel::Columns - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (mods & Qt::ControlModifier) {
        selectrow(row, QItemSelectionModel::Toggle);
    } else {
        selectrow(row, QItemSelectionModel::ClearAndSelect);
    }
}

void Timeline::keyPressEvent(QKeyEvent* e) {
    // An invalid current index has row -1, so Right begins at the first entry without a case of
    // its own, while Left needs one.
    const int rows = model_->rowCount(), current = selection_->currentIndex().row();
    int row = -1;
    switch (e->key()) {
    case Qt::Key_Left: row = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Right: row = current + 1; break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = rows - 1; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // Drops steps past either end, and Home and End in an empty model.
    if (row >= 0 && row < rows) selectrow(row, QItemSelectionModel::ClearAndSelect);
}

// ---- the view and its corrections

TimelineView::TimelineView() {
    setObjectName("TimelineView");
    buildcontrols();
}

// Builds one action with its shortcut and button. The action is the single place that runs the
// command and holds whether it is enabled; the button only triggers it and copies its state.
QAction* TimelineView::command(const QString& text, const QKeySequence& key, QPushButton*& b,
                               const char* name, void (TimelineView::*run)()) {
    auto* a = new QAction(QString(text).remove('&'), this);
    a->setShortcut(key);
    // The shortcut works only while the focus is in this view or its children, so that keys such
    // as Delete keep their meaning elsewhere in the window.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    // Added to both widgets because their context menus are made of their own actions.
    timeline->addAction(a);
    list->addAction(a);
    b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(a->text() + " (" + key.toString(QKeySequence::NativeText) + ")");
    connect(a, &QAction::triggered, this, run);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // b refers to the caller's member, but the capture copies the pointer, so the member must have
    // been assigned by now.
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    return a;
}

void TimelineView::buildcontrols() {
    timeline = new Timeline(&model, &selection);
    timeline->setObjectName("Timeline");
    timeline->setAccessibleName(QCoreApplication::translate("Timeline", "Timeline"));
    scroll_ = new QScrollArea(this);
    // The scroll area takes ownership of the timeline, which was made without a parent.
    scroll_->setWidget(timeline);
    // Fits the timeline to the width of the view, so the bars scroll up and down only.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);

    list = new QTableView(this);
    list->setObjectName("SpanList");
    list->setAccessibleName(QCoreApplication::translate("Timeline", "Spans"));
    list->setModel(&model);
    list->setTabKeyNavigation(false); // Tab goes on to the buttons
    // Has to follow setModel, which gives the list a selection model of its own; Qt also refuses
    // one that belongs to a different model than the view's.
    list->setSelectionModel(&selection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->verticalHeader()->hide();
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setAlternatingRowColors(true);
    QHeaderView* header = list->horizontalHeader();
    for (int c : {TimelineModel::Program, TimelineModel::Title, TimelineModel::Child})
        header->setSectionResizeMode(c, QHeaderView::Stretch);

    tsummary = new QLabel(this);
    tsummary->setObjectName("tsummary");
    tsummary->setTextFormat(Qt::PlainText);

    aTask = command(QCoreApplication::translate("Timeline", "Tas&k..."), Qt::Key_F2, bTask, "bTask",
                    &TimelineView::taskcommand);
    aNotWork = command(QCoreApplication::translate("Timeline", "&Not work"), Qt::Key_Delete,
                       bNotWork, "bNotWork", &TimelineView::notworkcommand);
    aSplit = command(QCoreApplication::translate("Timeline", "Sp&lit..."), QKeySequence("Ctrl+K"),
                     bSplit, "bSplit", &TimelineView::splitcommand);
    aAdd = command(QCoreApplication::translate("Timeline", "&Add time away..."),
                   QKeySequence("Ctrl+N"), bAdd, "bAdd", &TimelineView::addcommand);
    aUndo = command(QCoreApplication::translate("Timeline", "&Undo correction"),
                    QKeySequence("Ctrl+Z"), bUndo, "bUndo", &TimelineView::undocommand);
    aProject = command(QCoreApplication::translate("Timeline", "Assign to pro&ject..."),
                       QKeySequence("Ctrl+J"), bProject, "bProject", &TimelineView::projectcommand);
    for (QWidget* w : {static_cast<QWidget*>(timeline), static_cast<QWidget*>(list)})
        w->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tsummary, 1);
    for (QPushButton* b : {bTask, bNotWork, bSplit, bAdd, bUndo, bProject})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_, 3);
    layout->addWidget(list, 2);
    layout->addLayout(buttons);
    setTabOrder(timeline, list);

    connect(&selection, &QItemSelectionModel::selectionChanged, this,
            &TimelineView::enablecommands);
    // Follows the current entry wherever it was changed, so choosing a line in the list brings its
    // bar into view too.
    connect(&selection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        const QRect bar = timeline->barrect(i.row());
        if (!bar.isEmpty())
            scroll_->ensureVisible(bar.center().x(), bar.center().y(), 0, bar.height());
    });
    enablecommands();
}

void TimelineView::setjournal(SpanSource source, CorrectionSink sink) {
    source_ = std::move(source);
    sink_ = std::move(sink);
    // A hidden view only notes that its data is old, and showEvent loads it. Several changes made
    // while hidden thus cost one load.
    stale_ = true;
    if (isVisible()) reload();
}

namespace {

// The programs, the most time first, as a chart of programs ranks them (its
// colours go to the first few): for when the chart stacks something else
// (projects).
QStringList programranking(const std::vector<Span>& spans) {
    QHash<QString, qint64> seconds;
    for (const Span& s : spans)
        seconds[s.program] += s.seconds;
    QStringList programs = seconds.keys();
    std::sort(programs.begin(), programs.end(), [&](const QString& a, const QString& b) {
        // Equal times are ordered by name, since the keys of a QHash come in no fixed order and
        // the colours would otherwise change between loads.
        return seconds[a] != seconds[b] ? seconds[a] > seconds[b] : a < b;
    });
    return programs;
}

} // namespace

void TimelineView::setrange(QDate from, QDate to, const QString& host,
                            const QStringList& chartnames, const QString& ownhost) {
    from_ = from;
    to_ = to;
    host_ = host;
    chartnames_ = chartnames;
    ownhost_ = ownhost;
    stale_ = true;
    if (isVisible()) reload();
}

void TimelineView::showEvent(QShowEvent*) {
    if (stale_) reload();
}

void TimelineView::reload() {
    stale_ = false;
    // The picture is asked for anew at every credited tick: what the user
    // selected stays selected, where it is still there.
    using Entry = std::pair<QString, QDateTime>;
    // Row numbers change with new data, so entries are remembered by machine and start. A span
    // that has only grown longer since is found again by these.
    const auto entry = [this](int row) { return Entry{model.host(row), model.start(row)}; };
    const QModelIndex current = selection.currentIndex();
    const Entry was = current.isValid() ? entry(current.row()) : Entry{};
    std::vector<Entry> chosen;
    for (const QModelIndex& i : selection.selectedRows())
        chosen.push_back(entry(i.row()));
    // Stays 0 for invalid dates. Outside 1 to mostdays the source is not asked, and the empty data
    // clears both bars and list.
    const qint64 days = from_.isValid() && to_.isValid() ? from_.daysTo(to_) + 1 : 0;
    DaySpans data;
    if (source_ && days > 0 && days <= mostdays) data = source_(from_, to_);
    if (!host_.isEmpty()) {
        std::erase_if(data.spans, [this](const Span& s) { return s.host != host_; });
        std::erase_if(data.away, [this](const AwayStretch& a) { return a.host != host_; });
    }
    // The counts and the ranking are taken before data is moved into the model.
    const qsizetype spans = qsizetype(data.spans.size()), away = qsizetype(data.away.size());
    const QStringList names = chartnames_.isEmpty() ? programranking(data.spans) : chartnames_;
    model.setspans(std::move(data), names, days > 1);
    sizecolumns(days > 1);
    // Must come before the selection is restored: a change of the current entry asks for barrect,
    // which needs the bars of the new rows.
    timeline->layoutdays(from_, to_);
    QItemSelection again;
    for (const auto& [host, start] : chosen)
        if (const int row = model.rowof(host, start); row >= 0)
            again.select(model.index(row, 0), model.index(row, TimelineModel::Columns - 1));
    selection.select(again, QItemSelectionModel::ClearAndSelect);
    // NoUpdate sets the current entry without touching the selection just restored.
    if (const int row = model.rowof(was.first, was.second); row >= 0)
        selection.setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate);
    if (days > mostdays)
        tsummary->setText(QCoreApplication::translate(
            "Timeline", "The timeline shows a month at most: choose a shorter range."));
    else if (spans + away == 0)
        tsummary->setText(QCoreApplication::translate("Timeline", "No spans recorded"));
    else
        tsummary->setText(spancount(spans) + ", " +
                          plural(away, QCoreApplication::translate("Timeline", "%1 stretch away"),
                                 QCoreApplication::translate("Timeline", "%1 stretches away")));
    enablecommands();
}

void TimelineView::sizecolumns(bool dated) {
    // From the widest text each can hold: measuring thousands of rows would
    // cost more than the timeline.
    QStringList hosts;
    for (int r = 0; r < model.rowCount(); ++r)
        if (!hosts.contains(model.host(r))) hosts << model.host(r);
    const QFontMetrics fm = list->fontMetrics();
    // Measures texts in the list's font and adds 16 for the cell's margins.
    const auto widest = [&fm](const QStringList& texts) {
        int w = 0;
        for (const QString& t : texts)
            w = std::max(w, fm.horizontalAdvance(t));
        return w + 16;
    };
    const QString time = dated ? "2026-12-22 23:59:59" : "23:59:59";
    QHeaderView* header = list->horizontalHeader();
    header->resizeSection(TimelineModel::Start, widest({time, "Start"}));
    header->resizeSection(TimelineModel::End, widest({time, "End"}));
    header->resizeSection(TimelineModel::Machine, std::min(200, widest(hosts << "Machine")));
    header->resizeSection(TimelineModel::Duration, widest({"23 hrs 59 mins"}));
}

// Returns copies, so that a dialog can hold them while a reload replaces the model's data.
// Stretches away in the selection are left out.
std::vector<Span> TimelineView::selectedspans() const {
    QModelIndexList rows = selection.selectedRows();
    // The selection lists rows in the order of its ranges; sorted, they follow time, so front is
    // the earliest span and back the one that starts last.
    std::sort(rows.begin(), rows.end());
    std::vector<Span> out;
    for (const QModelIndex& i : std::as_const(rows))
        if (const Span* s = model.span(i.row())) out.push_back(*s);
    return out;
}

// The topmost selected stretch away, or -1.
int TimelineView::selectedaway() const {
    int first = -1;
    for (const QModelIndex& i : selection.selectedRows())
        if (model.away(i.row()) && (first < 0 || i.row() < first)) first = i.row();
    return first;
}

void TimelineView::enablecommands() {
    const bool can = bool(sink_);
    const std::vector<Span> spans = selectedspans();
    aTask->setEnabled(can && !spans.empty());
    aNotWork->setEnabled(can && !spans.empty());
    aProject->setEnabled(can && !spans.empty());
    // One second cannot be divided, so a split needs exactly one span of at least 2.
    aSplit->setEnabled(can && spans.size() == 1 && spans[0].seconds >= 2);
    aAdd->setEnabled(can && from_.isValid() && from_ <= to_);
    aUndo->setEnabled(can && model.spans().undoable.has_value());
    bUndo->setToolTip(model.spans().undoable
                          ? QCoreApplication::translate(
                                "Timeline", "Takes back the last correction, made %1 (Ctrl+Z)")
                                .arg(model.spans().undoable->made.toString("yyyy-MM-dd HH:mm:ss"))
                          : QString());
}

// Stamps the correction when it is sent, not when its dialog was opened. sink_ is called
// unchecked: each command returns early without one.
void TimelineView::send(Correction c) {
    c.made = svc.clock->now();
    sink_(c);
}

namespace {

// The tasks of the shown spans, the most time first: the dialog's choices.
std::vector<TaskText> showntasks(const DaySpans& data) {
    QHash<QString, size_t> seen;
    std::vector<std::pair<qint64, TaskText>> sums;
    for (const Span& s : data.spans) {
        // The line breaks keep different tasks apart whose texts would read the same when simply
        // joined.
        const QString key = s.program + '\n' + s.title + '\n' + s.child;
        auto it = seen.find(key);
        if (it == seen.end()) {
            // The hash holds the position in sums, so the tasks stay in order of first appearance,
            // which the stable sort then keeps among equal times.
            it = seen.insert(key, sums.size());
            sums.push_back({0, {s.program, s.title, s.child}});
        }
        sums[*it].first += s.seconds;
    }
    std::stable_sort(sums.begin(), sums.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TaskText> out;
    for (auto& [seconds, task] : sums)
        out.push_back(std::move(task));
    return out;
}

// A correction of a machine's time from from to to, giving it a task.
Correction correction(CorrectionAction action, const QString& host, const QDateTime& from,
                      const QDateTime& to, const TaskText& task = {}) {
    Correction c;
    c.action = action;
    c.host = host;
    c.from = from;
    c.to = to;
    c.program = task.program;
    c.title = task.title;
    c.child = task.child;
    return c;
}

// Only the span's own ticks, whatever else its range's clock time holds.
Correction ofspan(Correction c, const Span& s) {
    c.ofprogram = s.program;
    c.oftitle = s.title;
    c.ofchild = s.child;
    return c;
}

} // namespace

void TimelineView::taskcommand() {
    const std::vector<Span> spans = selectedspans();
    if (!sink_ || spans.empty()) return;
    const Span& first = spans.front();
    auto* d = new TaskDialog(
        this,
        spans.size() == 1 ? QCoreApplication::translate("Timeline", "Another task for the span")
                          : QCoreApplication::translate("Timeline", "Another task for %1")
                                .arg(spancount(qsizetype(spans.size()))),
        showntasks(model.spans()), {first.program, first.title, first.child});
    // The dialog does not block, and a reload may happen while it is open; hence the captured copy
    // of the spans instead of a fresh look at the selection.
    connect(d, &QDialog::accepted, this, [this, d, spans] {
        const TaskText t = d->task();
        // One correction for each span, then a single reload for the lot.
        for (const Span& s : spans)
            send(ofspan(correction(CorrectionAction::Task, s.host, s.start, s.end(), t), s));
        reload();
    });
    d->open();
}

void TimelineView::notworkcommand() {
    const std::vector<Span> spans = selectedspans();
    if (!sink_ || spans.empty()) return;
    // Takes effect at once, without a question.
    for (const Span& s : spans)
        send(ofspan(correction(CorrectionAction::NotWork, s.host, s.start, s.end()), s));
    reload();
}

void TimelineView::splitcommand() {
    const std::vector<Span> spans = selectedspans();
    if (!sink_ || spans.size() != 1 || spans[0].seconds < 2) return;
    const Span s = spans[0];
    auto* d = new SplitDialog(this, s.start, s.end());
    connect(d, &QDialog::accepted, this, [this, d, s] {
        // A split is a moment and not a stretch, so from and to are both the chosen time.
        send(correction(CorrectionAction::Split, s.host, d->at(), d->at()));
        reload();
    });
    d->open();
}

void TimelineView::addcommand() {
    if (!sink_ || !from_.isValid()) return;
    // A stretch away selected is the time to fill; else the hour after a
    // selected span, or the first day's morning.
    QString host = host_.isEmpty() ? ownhost_ : host_;
    // These times are only proposals; what is sent comes from the dialog. A selected stretch away
    // goes before a selected span, and a span ending at 14:20 proposes 14:20 to 15:20.
    QDateTime from(from_, QTime(9, 0)), to = from.addSecs(3600);
    const std::vector<Span> spans = selectedspans();
    if (const int a = selectedaway(); a >= 0) {
        host = model.host(a);
        from = model.start(a);
        to = model.end(a);
    } else if (!spans.empty()) {
        host = spans.back().host;
        from = spans.back().end();
        to = from.addSecs(3600);
    }
    auto* d = new TaskDialog(
        this, QCoreApplication::translate("Timeline", "Add time away from the computer"),
        showntasks(model.spans()), {}, from, to);
    connect(d, &QDialog::accepted, this, [this, d, host] {
        send(correction(CorrectionAction::Add, host, d->from(), d->to(), d->task()));
        reload();
    });
    d->open();
}

void TimelineView::undocommand() {
    // A reference into the model's data, which reload replaces, so the correction is filled in
    // completely before that.
    const std::optional<Correction>& last = model.spans().undoable;
    if (!sink_ || !last) return;
    Correction c = correction(CorrectionAction::Undo, last->host, last->from, last->to);
    c.undoes = last->id;
    send(c);
    reload();
}

void TimelineView::projectcommand() {
    const std::vector<Span> spans = selectedspans();
    if (!sink_ || spans.empty()) return;
    auto* d = new QInputDialog(this);
    d->setObjectName("ProjectDialog");
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QCoreApplication::translate("Timeline", "Assign to project"));
    d->setLabelText(spans.size() == 1
                        ? QCoreApplication::translate("Timeline", "The project of the span:")
                        : QCoreApplication::translate("Timeline", "The project of %1:")
                              .arg(spancount(qsizetype(spans.size()))));
    d->setTextValue(spans.front().project);
    connect(d, &QInputDialog::textValueSelected, this, [this, spans](const QString& text) {
        const QString project = text.trimmed();
        // An empty name is no project, so nothing is sent; the project cannot be cleared this way.
        if (project.isEmpty()) return;
        for (const Span& s : spans) {
            // Sends the span's own task back to it unchanged, so that the project is the one thing
            // that differs.
            Correction c = ofspan(correction(CorrectionAction::Task, s.host, s.start, s.end(),
                                             {s.program, s.title, s.child}),
                                  s);
            c.project = project;
            send(c);
        }
        reload();
    });
    d->open();
}
