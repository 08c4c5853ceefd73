// Renders the Reports window on a week of made-up history of two machines,
// under the offscreen platform, for the README: renderreports out.png
// [timeline.png], the second its Timeline tab on made-up spans of the week.
#include "core/services.h"
#include "core/state.h"
#include "journal/journalformat.h"
#include "persistence/history.h"
#include "platform/clock.h"
#include "windows/reportswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Friday 18 December 2026, late in the afternoon.
class ShotClock : public Clock {
  public:
    // Wall time never advances, so repeated runs date the history and the spans alike; the 18th
    // here matches the last day written in main and the cutoff in spans().
    QDateTime now() override { return {QDate(2026, 12, 18), QTime(17, 30)}; }
    double monotonic() override { return 0; }
    double boottime() override { return 0; }
    qint64 epochms() override { return now().toMSecsSinceEpoch(); }
};

struct Work {
    const char *exe, *title;
    int minutes; // on a weekday, the laptop a third of it
};

const Work week[] = {
    {"/usr/lib/firefox-esr/firefox-esr", "Release notes - Mozilla Firefox", 95},
    {"/usr/lib/libreoffice/program/soffice.bin", "Quarterly report.odt - LibreOffice Writer", 130},
    {"/usr/bin/thunderbird", "Inbox - Thunderbird", 55},
    {"/usr/bin/xterm", "make -C build", 70},
    {"/usr/bin/evince", "Datasheet.pdf", 25},
    {"/usr/bin/gimp", "Poster.xcf - GIMP", 30},
    {"/usr/bin/inkscape", "Logo.svg - Inkscape", 20},
};

// One day's CSV rows, one per entry of the week table. The share counts in sixths: 4 keeps two
// thirds of the minutes, 2 a third.
QByteArray lines(const QDate& day, int share) {
    QByteArray out;
    for (const Work& w : week) {
        // Evaluated left to right in whole numbers, so the multiplications must come before each
        // division; share / 6 on its own would be 0. The day factor is 2/3, 1 or 4/3. Firefox on
        // the 14th at share 4: 5700 * 4 / 6 = 3800, times 4 / 3 gives 5066 seconds.
        const int seconds = w.minutes * 60 * share / 6 * (2 + day.day() % 3) / 3;
        if (seconds <= 0) continue;
        out += day.toString(Qt::ISODate).toLatin1() + ",";
        // The third field stays empty but still gets its comma, which keeps the seconds in the
        // fifth column.
        for (const char* text : {w.exe, w.title, ""}) {
            appendcsvfield(out, text);
            out += ',';
        }
        out += QByteArray::number(seconds) + ",09:00:00,17:00:00\r\n";
    }
    return out;
}

// Each machine's days as spans cycling through the week's work from 09:00,
// away at lunch; the laptop from the afternoon on.
DaySpans spans(QDate from, QDate to) {
    DaySpans d;
    // Days after the clock's today yield nothing, however far the requested range reaches.
    for (QDate day = from; day <= to && day <= QDate(2026, 12, 18); day = day.addDays(1))
        for (const auto& [host, begin] : {std::pair{"desk", 9 * 60}, {"laptop", 14 * 60}}) {
            // Starting from the day of the month varies the first program: the 14th begins at
            // entry 0, the 15th at entry 1.
            int minute = begin, i = day.day();
            while (minute < 17 * 60 + 30) {
                if (minute >= 12 * 60 + 30 && minute < 13 * 60 + 15) {
                    // Starts at 12:30 even if a gap has already moved minute to 12:40. Only the
                    // desk gets here, as the laptop begins at 14:00.
                    d.away.push_back(
                        {host, QDateTime(day, QTime(12, 30)), 45 * 60, "screen locked"});
                    minute = 13 * 60 + 15;
                    continue;
                }
                const Work& w = week[size_t(i++) % std::size(week)];
                // A span is cut at lunch or at the day's end, so none crosses either.
                const int until = minute < 12 * 60 + 30 ? 12 * 60 + 30 : 17 * 60 + 30;
                // Uses i after its increment. The desk on the 14th: 95 / 2 + 5 * (15 % 4) = 62
                // minutes, then a 10 minute gap as 15 % 3 is 0, so the next span starts at 10:12.
                // The length stays above zero, which lets the loop end.
                const int length = std::min(w.minutes / 2 + 5 * (i % 4), until - minute);
                Span s;
                s.host = host;
                s.start = QDateTime(day, QTime(minute / 60, minute % 60));
                s.seconds = length * 60;
                s.program = w.exe;
                s.title = w.title;
                d.spans.push_back(s);
                minute += length + (i % 3 == 0 ? 10 : 0);
            }
        }
    return d;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: renderreports out.png [timeline.png]\n");
        return 2;
    }
    QTemporaryDir dir;
    ShotClock clock;
    // Holds the address of a local, so the clock has to outlive every use through svc.
    svc.clock = &clock;
    logfilepath = dir.path() + "/";
    historyhost = "desk";
    for (const auto& [host, share] : {std::pair{"desk", 4}, {"laptop", 2}}) {
        QByteArray month = historyheading;
        // Monday to Friday, with Friday at half share because that day is still running.
        for (QDate day(2026, 12, 14); day <= QDate(2026, 12, 18); day = day.addDays(1))
            month += lines(day, day == QDate(2026, 12, 18) ? share / 2 : share);
        QDir().mkpath(historyfolder() + host);
        QFile f(historyfolder() + host + "/2026-12.csv");
        // A short write counts as failure too. The file is flushed and closed at the end of each
        // pass, before the window opens.
        if (!f.open(QIODevice::WriteOnly) || f.write(month) != month.size()) return 1;
    }
    ReportsWindow::setjournal(spans, [](const Correction&) {}); // the commands shown as offered
    ReportsWindow::openreports();
    ReportsWindow* w = ReportsWindow::instance();
    w->cRange->setCurrentIndex(2); // this week
    w->resize(820, 660);
    // The shot number is both the argument index and the tab index plus one.
    for (int shot = 1; shot < args.size(); ++shot) {
        w->tabs->setCurrentIndex(shot - 1);
        // A span selected, in both the timeline and the list.
        if (shot == 2)
            w->timeline->selection.setCurrentIndex(w->timeline->model.index(1, 0),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
        // Writes PNG whatever the file's suffix; the target folder must already exist.
        if (!w->grab().save(args[shot], "PNG")) {
            std::fprintf(stderr, "renderreports: cannot write %s\n", qPrintable(args[shot]));
            return 1;
        }
    }
    return 0;
}
