// Windows-style initialisation files ([section], key=value): sections and keys
// are case-insensitive, a write replaces the key in place and keeps every
// other line, and every rewrite goes through a temporary file and a rename.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class Profile {
  public:
    explicit Profile(const QString& path); // reads the file; a missing one is empty
    // The value, or def when the key is absent; cut to limit characters (-1: whole).
    QString string(const QString& section, const QString& key, const QString& def,
                   int limit = -1) const;
    // The leading number of the value (sign, digits), limited to 16 bits; def when absent.
    int16_t integer(const QString& section, const QString& key, int16_t def) const;
    bool has(const QString& section, const QString& key) const;
    void set(const QString& section, const QString& key, const QString& value);
    int save() const; // 0 or the error number; an unreadable file is never replaced

  private:
    int find(const QString& section, const QString& key) const;
    QString path_;
    void insert(int at, const QString& line);
    QStringList lines_;     // as read, for finding keys
    QList<QByteArray> raw_; // as they stand in the file, written back unchanged
    int readerror_ = 0;     // the file is there but could not be read
};

// One key read or written on its own.
QString profilestring(const QString& path, const QString& section, const QString& key,
                      const QString& def, int limit = -1);
int16_t profileint(const QString& path, const QString& section, const QString& key, int16_t def);
int writeprofilestring(const QString& path, const QString& section, const QString& key,
                       const QString& value);

// The number a text begins with after blanks (sign and digits), 0 when none,
// limited to the 16-bit range.
int16_t leadingint16(const QString& text);
