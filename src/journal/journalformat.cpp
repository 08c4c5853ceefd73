/*
 * Writes and reads single lines of the journal's tick and correction files. Writers build a line
 * from appendisotime, appendnumber and appendcsvfield; readers split it with splitfields into
 * views, then check each typed field before they report Good. Field order is held in three places
 * for each kind of file, the heading, the writer and the indexes in the reader, which have to
 * change together. TickParser alone keeps state between lines: its last date and offset, and
 * scratch for unescaped texts.
 */
#include "journal/journalformat.h"


#include <array>
#include <cstring>

// The readers compare a heading byte for byte, without its CR LF. With a changed text here, the
// heading of files already written would count as a damaged line.
const QByteArray journalheading = "start,seconds,program,main title,child title,kind,id\r\n";
const QByteArray correctionsheading =
    "made,host,from,to,action,program,main title,child title,project,"
    "of program,of main title,of child title,undoes,id\r\n";

namespace {

constexpr int64_t dayseconds = 24 * 3600;
// A tick's seconds stay within a day, the day the clocks go back included;
// a drop takes back at most as much.
constexpr int64_t tickmost = 25 * 3600;

// Indexed by the value of TickKind, and actionnames by that of CorrectionAction, both when writing
// and when reading. The order must match the enums, and the words are what stands in the files.
constexpr std::array<const char*, 4> kindnames = {"tick", "held", "drop", "away"};
constexpr std::array<const char*, 5> actionnames = {"task", "notwork", "split", "add", "undo"};

// Pads with zeros to width, the minus not counted: 5 at width 2 gives "05".
void appendnumber(QByteArray& out, int64_t value, int width = 0) {
    char buf[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating as unsigned also works for the smallest int64_t, whose positive value doesn't fit
    // the signed type.
    uint64_t v = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 || n < width);
    // The digits were gathered last first, so they are copied out backwards.
    if (negative) out += '-';
    while (n > 0) out += buf[--n];
}

// A whole decimal number, a minus allowed; false when the text is none or
// leaves 18 digits.
bool number(QByteArrayView text, int64_t& out) {
    qsizetype i = text.startsWith('-') ? 1 : 0;
    // Refuses an empty text and a lone minus. Eighteen digits always fit int64_t, so the loop
    // below can't overflow.
    if (text.size() == i || text.size() - i > 18) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    out = text.startsWith('-') ? -v : v;
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysfromcivil(int y, int m, int d) {
    // January and February count to the year before, so a year begins in March and the leap day
    // comes last. For 1970-01-01 that gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + doe - 719468;
}

bool validday(int y, int m, int d) {
    // February is let through up to 29 here; the next test then allows the 29th in leap years
    // alone: 2028 passes, 2027 and 2100 don't. A -1 from readdigits fails the range test.
    static constexpr int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > lengths[m - 1]) return false;
    return m != 2 || d < 29 || (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
}

// Splits a line into exactly n fields; false when it holds another number.
template <size_t n>
bool splitfields(QByteArrayView text, std::array<QByteArrayView, n>& f, QByteArray* scratch) {
    // scratch must hold n arrays, one for each field, as a field's view may point into its own.
    qsizetype pos = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!readcsvfield(text, pos, f[i], scratch[i])) return false;
        if (i + 1 < n) {
            if (pos >= text.size()) return false;
            // After a comma at the very end, pos equals the size and the next field reads as
            // empty: "a," is two fields, "a" is one.
            ++pos; // the comma
        }
    }
    // Anything left over, such as a further comma, means too many fields.
    return pos == text.size();
}

template <size_t n>
int nameindex(QByteArrayView text, const std::array<const char*, n>& names) {
    // An exact match, case included; -1 marks an unknown name, which the callers count as damage.
    for (size_t i = 0; i < n; ++i)
        if (text == QByteArrayView(names[i])) return int(i);
    return -1;
}

QString text(QByteArrayView utf8) {
    return QString::fromUtf8(utf8);
}

QDateTime datetime(int64_t epoch, int32_t offset) {
    // The written offset is kept, so the date and hour stay those of the machine's local time.
    return QDateTime::fromSecsSinceEpoch(epoch, Qt::OffsetFromUTC, offset);
}

bool timefield(QByteArrayView text, QDateTime& out) {
    int64_t epoch;
    int32_t offset;
    if (!parseisotime(text, epoch, offset)) return false;
    out = datetime(epoch, offset);
    return true;
}

} // namespace

int readdigits(QByteArrayView text, qsizetype from, int n) {
    int value = 0;
    // Doesn't check the bounds: the caller must have made sure that text reaches from + n.
    for (qsizetype i = from; i < from + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool readcsvfield(QByteArrayView text, qsizetype& pos, QByteArrayView& out, QByteArray& scratch) {
    // pos stands at the field's first byte on entry and on the comma or the end afterwards. In a
    // bare field a quote has no special meaning.
    if (pos >= text.size() || text[pos] != '"') {
        const void* comma = std::memchr(text.data() + pos, ',', size_t(text.size() - pos));
        const qsizetype end = comma ? static_cast<const char*>(comma) - text.data() : text.size();
        out = text.sliced(pos, end - pos);
        pos = end;
        return true;
    }
    const qsizetype start = ++pos;
    bool doubled = false;
    for (;;) {
        const void* found = std::memchr(text.data() + pos, '"', size_t(text.size() - pos));
        if (!found) return false;
        const qsizetype quote = static_cast<const char*>(found) - text.data();
        // A quote followed by another is text, a single one closes the field. In "a ""b""" the two
        // pairs are passed over and the last quote ends it, leaving a "b" once undone.
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            doubled = true;
            pos = quote + 2;
            continue;
        }
        out = text.sliced(start, quote - start);
        pos = quote + 1;
        break;
    }
    if (pos < text.size() && text[pos] != ',') return false;
    if (doubled) {
        // Copies only when a quote was doubled; otherwise out stays a view into the line. Such a
        // view into scratch lasts until scratch changes.
        scratch = out.toByteArray().replace("\"\"", "\"");
        out = scratch;
    }
    return true;
}

void appendcsvfield(QByteArray& out, QByteArrayView utf8) {
    out += '"';
    for (const char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

QString isotimetext(const QDateTime& t) {
    QByteArray out;
    appendisotime(out, t);
    return QString::fromLatin1(out);
}

void appendisotime(QByteArray& out, const QDateTime& t) {
    // Fixes the offset first, so that date, time and the offset written below belong together.
    const QDateTime local = t.toOffsetFromUtc(t.offsetFromUtc());
    const QDate d = local.date();
    const QTime h = local.time();
    appendnumber(out, d.year(), 4);
    out += '-';
    appendnumber(out, d.month(), 2);
    out += '-';
    appendnumber(out, d.day(), 2);
    out += 'T';
    appendnumber(out, h.hour(), 2);
    out += ':';
    appendnumber(out, h.minute(), 2);
    out += ':';
    appendnumber(out, h.second(), 2);
    const int offset = t.offsetFromUtc();
    out += offset < 0 ? '-' : '+';
    // The sign is already out, so hours and minutes come from the absolute value: -12600 gives
    // "-03:30".
    appendnumber(out, std::abs(offset) / 3600, 2);
    out += ':';
    appendnumber(out, std::abs(offset) / 60 % 60, 2);
}

bool parseisotime(QByteArrayView t, int64_t& epoch, int32_t& offset) {
    // "YYYY-MM-DDThh:mm:ss" and "Z" or "+hh:mm"
    if (t.size() != 20 && t.size() != 25) return false;
    // The length was checked above, so these positions and the readdigits calls stay within the
    // text. Fractions of a second have no place in either length.
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return false;
    const int y = readdigits(t, 0, 4), mo = readdigits(t, 5, 2), d = readdigits(t, 8, 2);
    const int h = readdigits(t, 11, 2), mi = readdigits(t, 14, 2), s = readdigits(t, 17, 2);
    if (y < 1970 || !validday(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    if (t.size() == 20) {
        if (t[19] != 'Z') return false;
        offset = 0;
    } else {
        if ((t[19] != '+' && t[19] != '-') || t[22] != ':') return false;
        const int oh = readdigits(t, 20, 2), om = readdigits(t, 23, 2);
        if (oh < 0 || oh > 14 || om < 0 || om > 59) return false;
        // The sign applies to hours and minutes together: "-03:30" is -12600.
        offset = (oh * 3600 + om * 60) * (t[19] == '-' ? -1 : 1);
    }
    // Local time less its offset is UTC: 1970-01-01T01:00:00+01:00 gives 0. epoch and offset are
    // set only when the whole text is good.
    epoch = daysfromcivil(y, mo, d) * dayseconds + h * 3600 + mi * 60 + s - offset;
    return true;
}

QByteArray journalline(const JournalTick& t) {
    QByteArray out;
    // A guess at the length that saves reallocations; a longer line still grows.
    out.reserve(64 + 3 * t.title.size());
    appendisotime(out, t.start);
    out += ',';
    appendnumber(out, t.seconds);
    for (const QString* s : {&t.program, &t.title, &t.child}) {
        out += ',';
        appendcsvfield(out, s->toUtf8());
    }
    out += ',';
    out += kindnames[size_t(t.kind)];
    out += ',';
    appendnumber(out, t.id);
    out += "\r\n";
    return out;
}

// A start as parseisotime reads it; the date's and the offset's part of the
// work done once for the lines that repeat them.
bool TickParser::start(QByteArrayView t, TickView& out) {
    // The quick way needs the same date and the same offset. The offset counts too, as a day on
    // which the clocks change has two of them and so two midnights.
    if (t.size() != 25 || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        std::memcmp(t.data(), lastday_, 10) != 0 || std::memcmp(t.data() + 19, lastoffset_, 6) != 0) {
        if (!parseisotime(t, out.start, out.offset)) return false;
        if (t.size() == 25) {
            const int h = readdigits(t, 11, 2), m = readdigits(t, 14, 2), s = readdigits(t, 17, 2);
            std::memcpy(lastday_, t.data(), 10);
            std::memcpy(lastoffset_, t.data() + 19, 6);
            // The time of day taken off gives local midnight in Unix seconds: for 09:30:00 that is
            // start - 34200. A later line adds its own time of day to it.
            lastmidnight_ = out.start - (h * 3600 + m * 60 + s);
            lastoffsetseconds_ = out.offset;
        }
        return true;
    }
    const int h = readdigits(t, 11, 2), m = readdigits(t, 14, 2), s = readdigits(t, 17, 2);
    // The quick way skips parseisotime and so has to check the time's ranges itself.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    out.start = lastmidnight_ + h * 3600 + m * 60 + s;
    out.offset = lastoffsetseconds_;
    return true;
}

LineResult TickParser::parse(QByteArrayView text, TickView& out) {
    // A line of ours begins with its start's year.
    const bool digit = !text.isEmpty() && text[0] >= '0' && text[0] <= '9';
    // Most lines begin with a digit, and for them the blank and heading tests are passed over.
    if (!digit && text.trimmed().isEmpty()) return LineResult::Blank;
    if (text.size() > journallinelimit) return LineResult::Damaged;
    if (!digit && text == QByteArrayView(journalheading).chopped(2)) return LineResult::Heading;
    std::array<QByteArrayView, 7> f;
    QByteArray scratch[7];
    // Only the three texts can hold a doubled quote worth keeping.
    if (!splitfields(text, f, scratch)) return LineResult::Damaged;
    for (int i = 0; i < 3; ++i)
        if (!scratch[2 + i].isEmpty()) scratch_[i] = std::move(scratch[2 + i]), f[2 + i] = scratch_[i];
    const int kind = nameindex(f[5], kindnames);
    // start and number write into out before the line is known to be good, so out counts only when
    // Good is returned.
    if (!start(f[0], out) || !number(f[1], out.seconds) || kind < 0 ||
        !number(f[6], out.id) || out.id < 0)
        return LineResult::Damaged;
    out.kind = TickKind(kind);
    // A drop's seconds run from -90000 to 0, the other kinds' from 0 to 90000. A zero is good for
    // both.
    const bool negative = out.kind == TickKind::Drop;
    if (negative ? out.seconds > 0 || out.seconds < -tickmost
                 : out.seconds < 0 || out.seconds > tickmost)
        return LineResult::Damaged;
    out.program = f[2];
    out.title = f[3];
    out.child = f[4];
    return LineResult::Good;
}

QByteArray correctionline(const Correction& c) {
    QByteArray out;
    appendisotime(out, c.made);
    out += ',';
    appendcsvfield(out, c.host.toUtf8());
    out += ',';
    appendisotime(out, c.from);
    out += ',';
    appendisotime(out, c.to);
    out += ',';
    out += actionnames[size_t(c.action)];
    // The seven texts in the order of the heading; parsecorrection reads them back from fields 5
    // to 11.
    for (const QString* s : {&c.program, &c.title, &c.child, &c.project, &c.ofprogram, &c.oftitle,
                             &c.ofchild}) {
        out += ',';
        appendcsvfield(out, s->toUtf8());
    }
    out += ',';
    appendnumber(out, c.undoes);
    out += ',';
    appendnumber(out, c.id);
    out += "\r\n";
    return out;
}

LineResult parsecorrection(QByteArrayView line, Correction& out) {
    if (line.trimmed().isEmpty()) return LineResult::Blank;
    if (line.size() > journallinelimit) return LineResult::Damaged;
    if (line == QByteArrayView(correctionsheading).chopped(2)) return LineResult::Heading;
    std::array<QByteArrayView, 14> f;
    QByteArray scratch[14];
    if (!splitfields(line, f, scratch)) return LineResult::Damaged;
    const int action = nameindex(f[4], actionnames);
    // from may equal to, as a split needs. A failure can leave out partly filled, so use it only
    // when Good is returned.
    if (!timefield(f[0], out.made) || !timefield(f[2], out.from) || !timefield(f[3], out.to) ||
        action < 0 || !number(f[12], out.undoes) || !number(f[13], out.id) || out.id < 0 ||
        out.to < out.from)
        return LineResult::Damaged;
    out.action = CorrectionAction(action);
    // The texts are copied, so unlike a TickView a Correction outlives the line it was read from.
    out.host = text(f[1]);
    out.program = text(f[5]);
    out.title = text(f[6]);
    out.child = text(f[7]);
    out.project = text(f[8]);
    out.ofprogram = text(f[9]);
    out.oftitle = text(f[10]);
    out.ofchild = text(f[11]);
    return LineResult::Good;
}
