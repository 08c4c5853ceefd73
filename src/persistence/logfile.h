// The log file's format and loading it back.
#pragma once

#include "core/state.h"

#include <QByteArray>
#include <QString>

extern const QByteArray logheading; // the heading line with its CR LF

QByteArray entryline(const taskrecord& t); // one entry line with its CR LF

// Reads records of seven fields in a row from a file's text.
class RecordReader {
  public:
    explicit RecordReader(const QByteArray& data) : data_(data) {}
    bool atend() const; // only blanks and line ends are left
    // Reads one record into t; false at the end of the data inside the record.
    bool read(taskrecord& t);

  private:
    bool field(QString& out);
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

void loaddatabase();
