// The log file's format and loading it back.
#pragma once

#include "core/state.h"

#include <QByteArray>
#include <QString>

extern const QByteArray logheading; // the heading line with its CR LF

QByteArray entryline(const taskrecord& t); // one entry line with its CR LF

// Reads records of seven fields in a row from a file's text. Line ends
// separate fields as commas do, so a short line takes its missing fields from
// the next one. Texts come back as written (UTF-8, or Latin-1 where a field is
// no valid UTF-8), a double quote of an unquoted field turned into "/" so the
// record can be written back unchanged; taskduration holds the minutes of
// column 6, 0 to 16383. Needs nothing but QtCore.
class RecordReader {
  public:
    explicit RecordReader(const QByteArray& data) : data_(data) {}
    bool atend() const; // only blanks and line ends are left
    // Reads one record into the seven stored fields of t; false when the data
    // ends inside the record.
    bool read(taskrecord& t);

  private:
    struct Field {
        qsizetype start = 0, size = 0;
        bool quote = false; // an unquoted text holding a double quote
    };
    bool field(Field& out);
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

// Reads the log file, or the autosave file that a run which did not end
// normally left, and handles every failure by its number. The recovered
// autosave file is deleted by newautosavefile once this run's own autosave
// file holds its entries.
void loaddatabase();
// The load of the start-up when no new log is due. When one is due and the
// last run ended without its final save, that save is completed first: the
// entries of its autosave file become the log file, and the database starts
// empty as a new log does.
void loadatstartup();
// The file that the tempfile key names is one of the program's own autosave
// files: a ZAR name in the state directory.
bool ownautosavefile(const QString& path);
