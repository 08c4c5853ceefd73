// Writing the journal: every line first to the machine's local journal (the
// state directory, always reachable), then in batches to the machine's folder
// in the history folder by a thread of its own, so that a hung or missing
// folder never holds a tick up. Plain inputs and outputs: paths, names and
// lines in, what happened out. Errors are errno values (0: done).
#pragma once

#include "journal/journalformat.h"
#include "platform/safefolder.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// "YYYY-MM-DD.csv": the file of a day's tick lines, the day of each line's start.
QString journaldayname(const QDate& day);
inline const QString correctionsname = QStringLiteral("corrections.csv");
// The owner file of a machine's folder, and of the local journal (this machine's id).
inline const QString ownername = QStringLiteral(".owner");
// How much of a file's end is read for its last id: more than any line of ours.
inline constexpr qint64 tailbytes = 2 * journallinelimit;

// The largest id among the whole lines of text (a file's tail: its first line
// may be cut), ticks or corrections; -1 when none reads. whole: a line of its
// own at the start, as a file's start is.
int64_t lastid(QByteArrayView text, bool corrections, bool whole);

// This machine's journal in the state directory: one write(2) a line to the
// day's file, its descriptor kept open until the day changes.
class LocalJournal {
  public:
    // folder: the local journal's folder, made (0700) inside its parent when
    // it is not there. The next id comes from the last lines already there.
    explicit LocalJournal(const QString& folder);
    int error() const { return error_; } // why the folder could not be opened
    QString folder() const { return folder_; }
    // This machine's random id, made once (16 hex digits); empty when the
    // folder cannot be written.
    QByteArray machineid();

    // Gives t the next id and appends its line; 0 or errno.
    int append(JournalTick& t);
    // Gives c the next id of the corrections and appends its line; 0 or errno.
    int append(Correction& c);
    int64_t nextid() const { return nextid_; }

  private:
    int openday(const QDate& day);
    int64_t readnextid();
    QString folder_;
    SafeFolder dir_;
    int error_ = 0;
    QDate day_;
    FileHandle file_;
    int64_t nextid_ = 1;
};

// Where a batch goes.
struct DeliveryPlaces {
    QString local;            // the local journal's folder
    QString history;          // the history folder as the settings name it
    bool makehistory = false; // it may be made when missing (the default beside the log)
    QString host;             // the machine's name
    QByteArray id;            // this machine's id, the owner file's text
    bool operator==(const DeliveryPlaces&) const = default;
};

// What a batch did.
struct DeliveryResult {
    int error = 0;             // what stopped the batch (errno); 0: all delivered
    QString where;             // the path the error concerns
    QString folder;            // the machine's folder in use: host, or host-xxxx
    bool ownedbyother = false; // host's folder belongs to another machine's id
    QStringList links;         // links passed over, never followed
    int64_t lines = 0;         // lines appended
};

// What a batch remembers for the next: per local file its size and the
// delivered file's after the last batch, while the machine's folder is the
// same one; a file where neither changed is not read again.
struct DeliveryMemo {
    QByteArray folder; // identity of the machine's folder delivered to
    struct Delivered {
        qint64 localsize = -1, theresize = -1;
    };
    std::map<QString, Delivered> files;
};

// One batch, synchronously: the history folder opened again, the machine's
// folder claimed, and to each of its files the local lines after the last id
// it holds appended and flushed.
DeliveryResult deliverbatch(const DeliveryPlaces& places, DeliveryMemo& memo);

// The batches on a thread of their own. A request runs one batch (a request
// made while one runs starts the next after it); finish runs a last one and
// waits for it at most a bound, after which the thread is left to end with
// the process (a hung mount): what was not delivered waits in the local
// journal for the next run.
class JournalDelivery {
  public:
    // done: called on the thread after each batch with its result.
    explicit JournalDelivery(std::function<void(const DeliveryResult&)> done);
    // Ends the thread: a batch running is waited for a second at most, one
    // left by finish not at all.
    ~JournalDelivery();
    void request(const DeliveryPlaces& places);
    // How long the running batch has been running (ms); 0 when none runs.
    int64_t busyms() const;
    // True when the last batch ended within boundms.
    bool finish(const DeliveryPlaces& places, int boundms);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool leftbehind_ = false; // finish gave up on it
};
