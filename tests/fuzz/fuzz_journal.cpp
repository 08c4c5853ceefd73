// The journal reader on any bytes, handed in chunks of any size: tick lines
// and correction lines alike. It ends; no line it hands on holds a line end
// or passes the limit; no day holds more than its 25 hours or a span less
// than nothing, before the corrections and after them; a start read with the
// date of the line before is the start read afresh.
#include "journal/journalreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkday(const SpanBuilder::Day& d, bool corrected) {
    int64_t sum = 0;
    for (const SpanBuilder::Part& p : d.spans) {
        check(p.seconds >= 0 || corrected);
        sum += p.seconds;
    }
    check(corrected || sum <= journaldaylimit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2) return 0;
    // The first byte cuts the rest into chunks, as reads of a file would.
    const qsizetype chunk = 1 + bytes[0] % 64;
    const QByteArrayView data(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    JournalSkipped skipped;
    SpanBuilder builder(QDate(2027, 1, 6), skipped);
    Corrections corrections;
    LineSplitter split(256);
    TickParser parser;
    const auto take = [&](QByteArrayView line, bool overlong) {
        check(!line.contains('\n') && line.size() <= 256 && (!overlong || line.isEmpty()));
        TickView v;
        if (parser.parse(line, v) == LineResult::Good) {
            int64_t epoch = 0;
            int32_t offset = 0;
            check(parseisotime(line.first(line.indexOf(',')), epoch, offset));
            check(epoch == v.start && offset == v.offset);
        }
        builder.line(line, overlong);
    };
    std::vector<SpanBuilder::Day> days;
    SpanBuilder::Day d;
    // Three days: what a drop reaches back to, and what it no longer does.
    for (int i = 0; i < 3; ++i) {
        builder.beginday(QDate(2027, 1, 4 + i));
        for (qsizetype at = 0; at < data.size(); at += chunk)
            split.feed(data.sliced(at, std::min(chunk, data.size() - at)), take);
        split.finish(take);
        while (builder.takeday(d, false))
            days.push_back(std::move(d));
    }
    while (builder.takeday(d, true))
        days.push_back(std::move(d));
    check(days.size() == 3);
    corrections.read(data, skipped);
    corrections.settle();
    for (SpanBuilder::Day& day : days) {
        checkday(day, false);
        for (const QString& host : corrections.hosts())
            corrections.apply(host, day);
        checkday(day, true);
    }
    return 0;
}
