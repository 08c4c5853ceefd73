#include "persistence/history.h"

#include "journal/journalformat.h"

#include "core/sampling.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "settings/settings.h"

#include <QSysInfo>

#include <algorithm>

QString historyfoldersetting;
QString historyhost;
int16_t archivekeepdays = 0;

const QByteArray historyheading =
    "date,program,main title,child title,seconds,first seen,last seen\r\n";

namespace {

// The longest day: the one the clocks go back an hour.
constexpr int daysseconds = 25 * 3600;

const QByteArrayView headingline = QByteArrayView(historyheading).chopped(2);

// The next line of data from pos, without its line end (LF or CR LF).
bool nextline(QByteArrayView data, qsizetype& pos, QByteArrayView& line) {
    if (pos >= data.size()) return false;
    qsizetype end = data.indexOf('\n', pos);
    if (end < 0) end = data.size();
    line = data.sliced(pos, end - pos);
    if (line.endsWith('\r')) line.chop(1);
    pos = end + 1;
    return true;
}

// "hh:mm:ss" as seconds since midnight; -1 when it is no time of day.
int timeofday(QByteArrayView text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
    const int h = readdigits(text, 0, 2), m = readdigits(text, 3, 2), s = readdigits(text, 6, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

// "YYYY-MM-DD"; an invalid date when it is none.
QDate isodate(QByteArrayView text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
    const int y = readdigits(text, 0, 4), m = readdigits(text, 5, 2), d = readdigits(text, 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

} // namespace

void readhistorysettings(const Profile& ini) {
    historyfoldersetting = cleantitle(ini.string("history", "folder", "")).trimmed();
    const QString host = cleantitle(ini.string("history", "host", "")).trimmed();
    historyhost = foldername(host.isEmpty() ? QSysInfo::machineHostName() : host);
    archivekeepdays = std::max<int16_t>(0, ini.integer("history", "keepdays", 0));
}

QString historyfolder() {
    return historyfoldersetting.isEmpty() ? logfilepath + "history/"
                                          : logdirectory(historyfoldersetting);
}

QString foldername(const QString& host) {
    QString name = cuttext(host, 100);
    for (QChar& c : name)
        if (c == '/' || c.unicode() < 0x20) c = '_';
    if (name.startsWith('.')) name[0] = '_';
    return name.isEmpty() ? "localhost" : name;
}

QString monthname(const QDate& day) {
    return QString::asprintf("%04d-%02d", day.year(), day.month());
}

HistoryReader::HistoryReader(QByteArrayView data, const QDate& month, const QDate& today)
    : data_(data), year_(month.year()), month_(month.month()), today_(today) {}

HistoryReader::Result HistoryReader::parse(QByteArrayView text, historyline& line) {
    if (text.trimmed().isEmpty()) return Blank;
    QByteArrayView f[7];
    qsizetype pos = 0;
    for (int i = 0; i < 7; ++i) {
        if (!readcsvfield(text, pos, f[i], scratch_[i])) return Damaged;
        if (i < 6) {
            if (pos >= text.size() || text[pos] != ',') return Damaged;
            ++pos;
        } else if (pos != text.size()) {
            return Damaged;
        }
    }
    if (f[0] == QByteArrayView(lastdate_, sizeof lastdate_) && lastday_.isValid()) {
        line.day = lastday_;
    } else {
        line.day = isodate(f[0]);
        if (!line.day.isValid() || line.day.year() != year_ || line.day.month() != month_)
            return Damaged;
        std::copy(f[0].begin(), f[0].end(), lastdate_);
        lastday_ = line.day;
    }
    const int seconds = f[4].size() >= 1 && f[4].size() <= 5 ? readdigits(f[4], 0, int(f[4].size())) : -1;
    line.first = timeofday(f[5]);
    line.last = timeofday(f[6]);
    if (seconds < 0 || seconds > daysseconds || line.first < 0 || line.last < line.first)
        return Damaged;
    line.seconds = seconds;
    line.exe = f[1];
    line.title = f[2];
    line.child = f[3];
    if (today_.isValid() && line.day > today_) return Future;
    return Good;
}

bool HistoryReader::next(historyline& line) {
    QByteArrayView text;
    while (nextline(data_, pos_, text)) {
        if (text == headingline) continue;
        switch (parse(text, line)) {
        case Good: return true;
        case Damaged: ++damaged; break;
        case Future: ++future; break;
        case Blank: break;
        }
    }
    return false;
}

