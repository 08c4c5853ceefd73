#include "core/datefmt.h"

namespace {

const char* const monthnames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
const char* const daynames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                "Friday", "Saturday", "Sunday"};

QString padded(int value, int width) {
    return QString::number(value).rightJustified(width, '0');
}

QString namerun(const char* name, int run) {
    QString s = QString::fromLatin1(name);
    return run == 3 ? s.left(3) : s;
}

} // namespace

QString formatdate(const QDate& date, const QString& pattern) {
    QString out;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        if (c == 'd') {
            out +=
                run >= 3 ? namerun(daynames[date.dayOfWeek() - 1], run) : padded(date.day(), run);
        } else if (c == 'm') {
            out +=
                run >= 3 ? namerun(monthnames[date.month() - 1], run) : padded(date.month(), run);
        } else if (c == 'y') {
            out += run >= 3 ? padded(date.year(), 4) : padded(date.year() % 100, 2);
        } else {
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString formattime(const QTime& time, const QString& separator) {
    return padded(time.hour(), 2) + separator + padded(time.minute(), 2);
}

QString formatstamp(const QDateTime& moment) {
    return formatdate(moment.date(), "dd/mm/yy") + " " + formattime(moment.time(), ":");
}

QString formatstartcode(const QDateTime& moment) {
    return formatdate(moment.date(), "yyyymmdd") + padded(moment.time().hour(), 2) +
           padded(moment.time().minute(), 2);
}

int32_t daynumber(const QDate& date) {
    return int32_t(QDate(1899, 12, 30).daysTo(date));
}

double secondsofday(const QDateTime& moment) {
    return moment.time().msecsSinceStartOfDay() / 1000.0;
}
