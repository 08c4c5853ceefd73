/*
 * Turns spans with their projects into the bytes of a timesheet. A caller first passes its spans
 * to mergespans, which sorts them and joins neighbours, and then to exportspans, which picks one
 * writer and merges nothing itself. The calendar and interval writers share summary for the label
 * and icaltime for UTC times, while the CSV and JSON writers use the journal's own time format and
 * so keep each span's local offset. No state is kept between calls.
 */
#include "exports/exports.h"

#include "journal/journalformat.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <tuple>

namespace {

// What a span is counted under when it runs on: its project, else its task.
QString key(const ExportSpan& s) {
    // The prefixes keep a project from ever equalling a task of the same text. With a project the
    // titles don't count, so one joined span can cover several tasks.
    if (!s.project.isEmpty()) return "p\n" + s.project;
    return "t\n" + s.span.program + '\n' + s.span.title + '\n' + s.span.child;
}

// When the span's last tick came: its ticks were tickms apart, whatever each credited.
QDateTime clockend(const ExportSpan& s, const Pace& p) {
    // With 30 credited seconds and 30000 ms a tick, a span of 90 seconds has 3 ticks and ends 90 s
    // after its start. The inner max keeps a zero creditseconds from dividing, the outer one gives
    // a short span one tick.
    const qint64 ticks = std::max<qint64>(1, s.span.seconds / std::max<qint64>(1, p.creditseconds));
    return s.span.start.addMSecs(ticks * p.tickms);
}

QString summary(const ExportSpan& s) {
    return s.project.isEmpty() ? s.span.title : s.project;
}

QString description(const Span& s) {
    QString d = s.program + '\n' + s.title;
    if (!s.child.isEmpty()) d += '\n' + s.child;
    return d;
}

// --- iCalendar (RFC 5545)

QByteArray icaltext(const QString& text) {
    // Works on UTF-8 bytes: the bytes of a multibyte character are all above ASCII, so none is
    // mistaken for a character to escape. "a,b" becomes "a\,b".
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == ';' || c == ',') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        // A raw line break would end the content line early, so CR is dropped and LF is written as
        // the two characters "\n".
        if (c == '\r') continue;
        out += c;
    }
    return out;
}

QByteArray icaltime(const QDateTime& t) {
    // 09:30:00+01:00 on 2027-01-01 becomes 20270101T083000Z. T and Z are quoted because they are
    // literal letters, not format codes.
    return t.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
}

// A content line folded at 75 octets, never inside a UTF-8 sequence.
void icalline(QByteArray& out, const QByteArray& line) {
    qsizetype pos = 0, room = 75;
    while (line.size() - pos > room) {
        // The cut steps back over continuation bytes to the first byte of a character. A UTF-8
        // sequence has at most four bytes, so it moves back three at most and the piece is never
        // empty.
        qsizetype cut = pos + room;
        while (cut > pos && (uchar(line[cut]) & 0xC0) == 0x80) --cut;
        out += line.sliced(pos, cut - pos) + "\r\n ";
        pos = cut;
        room = 74; // the blank that begins a folded line counts
    }
    out += line.sliced(pos) + "\r\n";
}

// The same span in every export: a calendar that imports two shows it once.
QByteArray uid(const Span& s) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Each part ends in a newline, so "ab" and "c" hash differently from "a" and "bc". Seconds,
    // project and tags stay out: a span that grew or changed project keeps its id.
    for (const QString& part : {s.host, s.start.toUTC().toString(Qt::ISODate), s.program, s.title, s.child})
        h.addData((part + '\n').toUtf8());
    return h.result().toHex().left(32) + "@zarn";
}

QByteArray ical(const std::vector<ExportSpan>& spans, const QDateTime& made) {
    QByteArray out;
    icalline(out, "BEGIN:VCALENDAR");
    icalline(out, "VERSION:2.0");
    icalline(out, "PRODID:-//Zarn//Zarn time tracker//EN");
    for (const ExportSpan& s : spans) {
        icalline(out, "BEGIN:VEVENT");
        icalline(out, "UID:" + uid(s.span));
        icalline(out, "DTSTAMP:" + icaltime(made));
        icalline(out, "DTSTART:" + icaltime(s.span.start));
        // The end follows from the credited seconds, not from clockend, which serves the joining
        // alone.
        icalline(out, "DTEND:" + icaltime(s.span.end()));
        icalline(out, "SUMMARY:" + icaltext(summary(s)));
        icalline(out, "DESCRIPTION:" + icaltext(description(s.span)));
        if (!s.tags.isEmpty()) icalline(out, "CATEGORIES:" + icaltext(s.tags.join(',')));
        icalline(out, "END:VEVENT");
    }
    icalline(out, "END:VCALENDAR");
    return out;
}

// --- Timewarrior: the JSON of its export, which its import reads

QByteArray timewarrior(const std::vector<ExportSpan>& spans) {
    // Its ids count back from the latest interval, across machines.
    std::vector<const ExportSpan*> order;
    // Pointers into spans, which must stay unchanged until the JSON is built.
    for (const ExportSpan& s : spans) order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](const ExportSpan* a, const ExportSpan* b) {
        return a->span.start < b->span.start;
    });
    QJsonArray all;
    // Of three spans the earliest gets id 3 and the latest id 1. The stable sort leaves spans with
    // equal starts in their given order.
    int id = int(spans.size());
    for (const ExportSpan* p : order) {
        const ExportSpan& s = *p;
        QJsonArray tags{summary(s)};
        for (const QString& t : s.tags) tags.append(t);
        all.append(QJsonObject{{"id", id--},
                               {"start", QString::fromLatin1(icaltime(s.span.start))},
                               {"end", QString::fromLatin1(icaltime(s.span.end()))},
                               {"tags", tags}});
    }
    return QJsonDocument(all).toJson(QJsonDocument::Compact) + '\n';
}

// --- spans as CSV and JSON

QByteArray csv(const std::vector<ExportSpan>& spans) {
    QByteArray out = "start,end,seconds,machine,program,main title,child title,project,tags\r\n";
    for (const ExportSpan& s : spans) {
        const Span& p = s.span;
        appendisotime(out, p.start);
        out += ',';
        appendisotime(out, p.end());
        out += ',' + QByteArray::number(p.seconds);
        // Times and seconds are written bare, texts quoted. The tags share one quoted field, so
        // their commas don't add columns.
        for (const QString& f : {p.host, p.program, p.title, p.child, s.project, s.tags.join(',')}) {
            out += ',';
            appendcsvfield(out, f.toUtf8());
        }
        out += "\r\n";
    }
    return out;
}

// The keys are the names of the CSV columns, but seconds stays a number and the tags stay a list.
QByteArray json(const std::vector<ExportSpan>& spans) {
    QJsonArray all;
    for (const ExportSpan& s : spans) {
        const Span& p = s.span;
        all.append(QJsonObject{{"start", isotimetext(p.start)},
                               {"end", isotimetext(p.end())},
                               {"seconds", qint64(p.seconds)},
                               {"machine", p.host},
                               {"program", p.program},
                               {"main title", p.title},
                               {"child title", p.child},
                               {"project", s.project},
                               {"tags", QJsonArray::fromStringList(s.tags)}});
    }
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

} // namespace

std::vector<ExportSpan> mergespans(std::vector<ExportSpan> spans, const Pace& pace) {
    // Machine first, then start: spans of two machines that overlap in time would otherwise
    // interleave and break up each other's runs.
    std::stable_sort(spans.begin(), spans.end(), [](const ExportSpan& a, const ExportSpan& b) {
        return std::tie(a.span.host, a.span.start) < std::tie(b.span.host, b.span.start);
    });
    std::vector<ExportSpan> out;
    QDateTime lastend; // the clock end of the last span kept
    for (ExportSpan& s : spans) {
        if (!out.empty()) {
            ExportSpan& last = out.back();
            // Measured from the clock end, as credited seconds need not match elapsed time. With
            // the default pace a 90 second span from 09:00:00 ends at 09:01:30, so a next start up
            // to 09:02:30 still joins.
            const bool near = s.span.start <= lastend.addMSecs(2 * pace.tickms);
            if (last.span.host == s.span.host && key(last) == key(s) && near) {
                // Only seconds add up, the pause does not. The first span's start, titles and tags
                // stand for the whole run.
                last.span.seconds += s.span.seconds;
                // A span lying within the one before must not pull the end back.
                lastend = std::max(lastend, clockend(s, pace));
                continue;
            }
        }
        lastend = clockend(s, pace);
        out.push_back(std::move(s));
    }
    return out;
}

QByteArray exportspans(const std::vector<ExportSpan>& spans, ExportFormat format,
                       const QDateTime& made) {
    switch (format) {
    case ExportFormat::ICal: return ical(spans, made);
    case ExportFormat::Timewarrior: return timewarrior(spans);
    case ExportFormat::Csv: return csv(spans);
    case ExportFormat::Json: return json(spans);
    }
    // Reached only by a value outside the enum, which gives an empty export.
    return {};
}
