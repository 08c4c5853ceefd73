// The journal's files as a test reads them: each good tick line in a short
// text, and every day file of a folder read in the order of its days.
#pragma once

#include "journal/journalformat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

// "kind seconds program|title|child hh:mm:ss #id" for each good line of data.
inline QStringList journalticks(const QByteArray& data) {
    QStringList out;
    TickParser parser;
    for (const QByteArray& line : data.split('\n')) {
        TickView t;
        if (parser.parse(QByteArrayView(line).chopped(line.endsWith('\r') ? 1 : 0), t) !=
            LineResult::Good)
            continue;
        static const char* const kinds[] = {"tick", "held", "drop", "away"};
        const QDateTime start = QDateTime::fromSecsSinceEpoch(t.start);
        out << QString("%1 %2 %3|%4|%5 %6 #%7")
                   .arg(kinds[int(t.kind)])
                   .arg(t.seconds)
                   .arg(QString::fromUtf8(t.program), QString::fromUtf8(t.title),
                        QString::fromUtf8(t.child), start.toString("HH:mm:ss"))
                   .arg(t.id);
    }
    return out;
}

// The seconds of a main title's lines (ticks and held ones, less those dropped).
inline int64_t journalseconds(const QByteArray& data, const QString& title) {
    int64_t sum = 0;
    TickParser parser;
    for (const QByteArray& line : data.split('\n')) {
        TickView t;
        if (parser.parse(QByteArrayView(line).chopped(line.endsWith('\r') ? 1 : 0), t) ==
                LineResult::Good &&
            t.kind != TickKind::Away && QString::fromUtf8(t.title) == title)
            sum += t.seconds;
    }
    return sum;
}

// Every day file of folder, oldest day first, one after the other.
inline QByteArray journaldays(const QString& folder) {
    QByteArray all;
    for (const QString& name : QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name)) {
        if (!QDate::fromString(name.chopped(4), Qt::ISODate).isValid()) continue; // no month file
        QFile f(folder + "/" + name);
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
}
