#include "platform/profile.h"

#include "platform/fileio.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool issection(const QString& line, QString* name = nullptr) {
    QString t = line.trimmed();
    if (!t.startsWith('[')) return false;
    int end = t.indexOf(']');
    if (name) *name = t.mid(1, end < 0 ? -1 : end - 1).trimmed();
    return true;
}

bool iskey(const QString& line, QString* name = nullptr) {
    QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#') || t.startsWith('[')) return false;
    int eq = line.indexOf('=');
    if (eq < 0) return false;
    if (name) *name = line.left(eq).trimmed();
    return true;
}

QString oneline(QString value) {
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

QString cut(const QString& text, int limit) {
    if (limit < 0 || text.size() <= limit) return text;
    int n = limit;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n; // never split a character
    return text.left(n);
}

// Lines kept as they are; a text that is no UTF-8 reads as Latin-1.
QString decode(const QByteArray& line) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

} // namespace

Profile::Profile(const QString& path) : path_(path) {
    QByteArray data;
    const int r = readfile(path, data);
    // A file that is there but cannot be read is never replaced by one that
    // holds only the keys written now.
    if (r != 0) {
        if (r != FileNotFound && r != PathNotFound) readerror_ = r;
        return;
    }
    if (data.startsWith("\xef\xbb\xbf")) data.remove(0, 3);
    raw_ = data.split('\n');
    if (!raw_.isEmpty() && raw_.last().isEmpty()) raw_.removeLast();
    for (QByteArray& line : raw_) {
        if (line.endsWith('\r')) line.chop(1);
        lines_ << decode(line);
    }
}

int Profile::find(const QString& section, const QString& key) const {
    bool inside = false;
    QString name;
    for (int i = 0; i < lines_.size(); ++i) {
        if (issection(lines_[i], &name)) {
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
        } else if (inside && iskey(lines_[i], &name) &&
                   name.compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool Profile::has(const QString& section, const QString& key) const {
    return find(section, key) >= 0;
}

QString Profile::string(const QString& section, const QString& key, const QString& def,
                        int limit) const {
    int i = find(section, key);
    if (i < 0) return cut(def, limit);
    const QString& line = lines_[i];
    return cut(line.mid(line.indexOf('=') + 1), limit);
}

int16_t Profile::integer(const QString& section, const QString& key, int16_t def) const {
    int i = find(section, key);
    return i < 0 ? def : leadingint16(lines_[i].mid(lines_[i].indexOf('=') + 1));
}

void Profile::set(const QString& section, const QString& key, const QString& value) {
    const QString line = key + "=" + oneline(value);
    int i = find(section, key);
    if (i >= 0) {
        lines_[i] = line;
        raw_[i] = line.toUtf8();
        return;
    }
    // After the last key of the section, or a new section at the end.
    int insertat = -1;
    bool inside = false;
    QString name;
    for (int j = 0; j < lines_.size(); ++j) {
        if (issection(lines_[j], &name)) {
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inside) insertat = j + 1;
        } else if (inside && !lines_[j].trimmed().isEmpty()) {
            insertat = j + 1;
        }
    }
    if (insertat < 0) {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) insert(int(lines_.size()), {});
        insert(int(lines_.size()), "[" + section + "]");
        insertat = int(lines_.size());
    }
    insert(insertat, line);
}

void Profile::insert(int at, const QString& line) {
    lines_.insert(at, line);
    raw_.insert(at, line.toUtf8());
}

int Profile::save() const {
    if (readerror_) return readerror_;
    QByteArray data;
    for (const QByteArray& line : raw_)
        data += line + "\r\n";
    return writefileatomic(path_, data);
}

QString profilestring(const QString& path, const QString& section, const QString& key,
                      const QString& def, int limit) {
    return Profile(path).string(section, key, def, limit);
}

int16_t profileint(const QString& path, const QString& section, const QString& key, int16_t def) {
    return Profile(path).integer(section, key, def);
}

int writeprofilestring(const QString& path, const QString& section, const QString& key,
                       const QString& value) {
    Profile p(path);
    p.set(section, key, value);
    return p.save();
}

int16_t leadingint16(const QString& text) {
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 40000) value = 40000; // enough to know it is out of range
    }
    if (negative) value = -value;
    return int16_t(std::clamp<long long>(value, -32768, 32767));
}
