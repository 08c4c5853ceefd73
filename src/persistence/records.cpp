#include "persistence/logfile.h"

#include <algorithm>

const QByteArray logheading = "\"start date\",\"start time\",\"path\\program\",\"main task title\","
                              "\"child window\",\"minutes\",\"startcode\"\r\n";

QByteArray entryline(const taskrecord& t) {
    QByteArray line;
    line.reserve(40 + 3 * (t.taskexe.size() + t.tasktitle.size() + t.taskchild.size()));
    auto text = [&line](const QString& s) {
        line += '"';
        line += s.toUtf8();
        line += "\",";
    };
    text(t.taskstardate);
    text(t.taskstartime);
    text(t.taskexe);
    text(t.tasktitle);
    text(t.taskchild);
    line += QByteArray::number(std::max<int>(0, t.taskduration) / 2);
    line += ",\"";
    line += t.startcode.toUtf8();
    line += "\"\r\n";
    return line;
}

namespace {

bool isblank(char c) {
    return c == ' ' || c == '\t';
}

bool islineend(char c) {
    return c == '\r' || c == '\n';
}

QString decode(QByteArrayView raw) {
    return raw.isValidUtf8() ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

// Column 6: a whole number after blanks; a negative one counts as 0, and a
// larger one than 16383 minutes is cut so that twice it fits 16 bits.
int16_t minutes(QByteArrayView raw) {
    qsizetype i = 0;
    while (i < raw.size() && isblank(raw[i]))
        ++i;
    bool negative = false;
    if (i < raw.size() && (raw[i] == '-' || raw[i] == '+')) negative = raw[i++] == '-';
    int value = 0;
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i)
        value = std::min(value * 10 + (raw[i] - '0'), maxduration / 2);
    return negative ? 0 : int16_t(value);
}

} // namespace

bool RecordReader::atend() const {
    qsizetype p = pos_;
    while (p < data_.size() && (isblank(data_[p]) || islineend(data_[p])))
        ++p;
    return p >= data_.size();
}

bool RecordReader::field(Field& out) {
    const qsizetype n = data_.size();
    while (pos_ < n && (isblank(data_[pos_]) || islineend(data_[pos_])))
        ++pos_;
    if (pos_ >= n) return false;
    qsizetype end;
    if (data_[pos_] == '"') {
        const qsizetype close = data_.indexOf('"', pos_ + 1);
        if (close < 0) return false;
        out = {pos_ + 1, close - pos_ - 1, false};
        // Whatever stands between the closing quote and the separator is dropped.
        end = close + 1;
        while (end < n && data_[end] != ',' && !islineend(data_[end]))
            ++end;
    } else {
        end = pos_;
        bool quote = false;
        while (end < n && data_[end] != ',' && !islineend(data_[end]))
            quote |= data_[end++] == '"';
        qsizetype last = end;
        while (last > pos_ && isblank(data_[last - 1]))
            --last;
        out = {pos_, last - pos_, quote};
    }
    pos_ = end;
    if (pos_ < n && data_[pos_] == ',') {
        ++pos_;
    } else if (pos_ < n) {
        // One line end, CR LF counted as one.
        pos_ += data_[pos_] == '\r' && pos_ + 1 < n && data_[pos_ + 1] == '\n' ? 2 : 1;
    }
    return true;
}

bool RecordReader::read(taskrecord& t) {
    Field f[7];
    for (Field& one : f)
        if (!field(one)) return false;
    auto text = [this](const Field& one) {
        const QByteArrayView raw(data_.constData() + one.start, one.size);
        if (!one.quote) return decode(raw);
        QString s = decode(raw);
        s.replace('"', '/');
        return s;
    };
    t.taskstardate = text(f[0]);
    t.taskstartime = text(f[1]);
    t.taskexe = text(f[2]);
    t.tasktitle = text(f[3]);
    t.taskchild = text(f[4]);
    t.taskduration = minutes(QByteArrayView(data_.constData() + f[5].start, f[5].size));
    t.startcode = text(f[6]);
    return true;
}
