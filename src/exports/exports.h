// Timesheets out: the spans of a range, their projects given, as iCalendar
// events, Timewarrior intervals, or CSV and JSON lines. Spans of one project
// (or one task, where it has none) on one machine run on across short
// pauses; each event runs from its start for its credited seconds, so the
// sums equal a report's. Nothing here reads the clock or a file.
#pragma once

#include "journal/spans.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <vector>

enum class ExportFormat { ICal, Timewarrior, Csv, Json };

struct ExportSpan {
    Span span;
    QString project; // empty: none
    QStringList tags;
};

struct Pace {
    qint64 creditseconds = 30; // what one tick credits
    qint64 tickms = 30000;     // how often a tick comes (shorter in tests)
};

// Sorted by machine and start, a span joined to the one before it when both
// have one project (or task) and no more than two ticks lie between them.
std::vector<ExportSpan> mergespans(std::vector<ExportSpan> spans, const Pace& pace);

// made: when the export was made (iCalendar's DTSTAMP). The spans as given:
// merge them first.
QByteArray exportspans(const std::vector<ExportSpan>& spans, ExportFormat format,
                       const QDateTime& made);
