// Renders the Reports window on a week of made-up history of two machines,
// under the offscreen platform, for the README: renderreports out.png
#include "core/services.h"
#include "core/state.h"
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
    {"/usr/lib/firefox-esr/firefox-esr", "Issue 14: history and reports - Mozilla Firefox", 95},
    {"/usr/lib/libreoffice/program/soffice.bin", "Quarterly report.odt - LibreOffice Writer", 130},
    {"/usr/bin/thunderbird", "Inbox - Thunderbird", 55},
    {"/usr/bin/xterm", "make -C build", 70},
    {"/usr/bin/evince", "Datasheet.pdf", 25},
    {"/usr/bin/gimp", "Poster.xcf - GIMP", 30},
    {"/usr/bin/inkscape", "Logo.svg - Inkscape", 20},
};

QByteArray lines(const QDate& day, int share) {
    QByteArray out;
    for (const Work& w : week) {
        const int seconds = w.minutes * 60 * share / 6 * (2 + day.day() % 3) / 3;
        if (seconds <= 0) continue;
        out += day.toString(Qt::ISODate).toLatin1() + ",";
        for (const char* text : {w.exe, w.title, ""}) {
            appendcsvtext(out, text);
            out += ',';
        }
        out += QByteArray::number(seconds) + ",09:00:00,17:00:00\r\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: renderreports out.png\n");
        return 2;
    }
    QTemporaryDir dir;
    ShotClock clock;
    svc.clock = &clock;
    logfilepath = dir.path() + "/";
    historyhost = "desk";
    for (const auto& [host, share] : {std::pair{"desk", 4}, {"laptop", 2}}) {
        QByteArray month = historyheading;
        for (QDate day(2026, 12, 14); day <= QDate(2026, 12, 18); day = day.addDays(1))
            month += lines(day, day == QDate(2026, 12, 18) ? share / 2 : share);
        QDir().mkpath(historyfolder() + host);
        QFile f(historyfolder() + host + "/2026-12.csv");
        if (!f.open(QIODevice::WriteOnly) || f.write(month) != month.size()) return 1;
    }
    ReportsWindow::openreports();
    ReportsWindow* w = ReportsWindow::instance();
    w->cRange->setCurrentIndex(2); // this week
    w->resize(820, 660);
    if (!w->grab().save(app.arguments()[1], "PNG")) {
        std::fprintf(stderr, "renderreports: cannot write %s\n", qPrintable(app.arguments()[1]));
        return 1;
    }
    return 0;
}
