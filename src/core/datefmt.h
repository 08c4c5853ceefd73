// Dates and times as the program writes them: ASCII digits whatever the locale.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// A short-date pattern: runs of d, m or M, y; anything else stands as written.
// "yyyymmdd" gives 20261222 ("m" is the month in a date pattern).
QString formatdate(const QDate& date, const QString& pattern);
// "hh", separator, "mm".
QString formattime(const QTime& time, const QString& separator);
// "dd/mm/yy hh:mm".
QString formatstamp(const QDateTime& moment);
// "yyyymmddhhmm".
QString formatstartcode(const QDateTime& moment);
// Days since 30 December 1899.
int32_t daynumber(const QDate& date);
double secondsofday(const QDateTime& moment);
