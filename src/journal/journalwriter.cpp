#include "journal/journalwriter.h"

#include "journal/journalreader.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A day file's name, "YYYY-MM-DD.csv".
bool isdayname(const QString& name) {
    QDate day;
    return journalname(name, day) == JournalName::Day;
}

// The id of one line without its line end; -1 when it is no good line.
int64_t idof(QByteArrayView line, bool corrections) {
    if (corrections) {
        Correction c;
        return parsecorrection(line, c) == LineResult::Good ? c.id : -1;
    }
    TickParser parser;
    TickView t;
    return parser.parse(line, t) == LineResult::Good ? t.id : -1;
}

QByteArrayView withoutend(QByteArrayView line) {
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

int64_t steadyms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The folder at path. One the program makes itself (the history beside the
// log) is opened from its parent without following a link, and made when missing.
SafeFolder openormake(const QString& path, bool make, int& error) {
    if (!make) return SafeFolder::open(path, error);
    const QFileInfo info(QDir::cleanPath(path));
    const SafeFolder parent = SafeFolder::open(info.path(), error);
    if (error != 0) return {};
    return parent.sub(info.fileName(), true, error);
}

// The file's last id (tail read, bounded); -1 when none reads. ended: whether
// the file ends with a whole line (or is empty).
int64_t filelastid(int fd, bool corrections, bool& ended, int& error) {
    const QByteArray tail = readtail(fd, tailbytes, error);
    ended = tail.isEmpty() || tail.endsWith('\n');
    if (error != 0) return -1;
    return lastid(tail, corrections, filesize(fd) <= tailbytes);
}

// What goes before the lines appended to a file: the heading into an empty
// one, a line end after a torn last line (a cut write), so the next one stands alone.
QByteArray startof(int fd, bool corrections, bool ended) {
    if (filesize(fd) == 0) return corrections ? correctionsheading : journalheading;
    return ended ? QByteArray() : QByteArray("\r\n");
}

} // namespace

QString journaldayname(const QDate& day) {
    return day.toString(Qt::ISODate) + ".csv";
}

int64_t lastid(QByteArrayView text, bool corrections, bool whole) {
    int64_t most = -1;
    qsizetype pos = 0;
    if (!whole) {
        // The first line may be cut: it starts after the first line end.
        const qsizetype end = text.indexOf('\n');
        pos = end < 0 ? text.size() : end + 1;
    }
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0) break; // a torn last line is no line
        most = std::max(most, idof(withoutend(text.sliced(pos, end - pos)), corrections));
        pos = end + 1;
    }
    return most;
}

// --- the local journal

LocalJournal::LocalJournal(const QString& folder) : folder_(folder) {
    dir_ = openormake(folder, true, error_);
    if (error_ == 0) nextid_ = readnextid();
}

int64_t LocalJournal::readnextid() {
    int error = 0;
    std::vector<QString> days;
    for (const SafeFolder::Entry& e : dir_.entries(error))
        if (e.kind == SafeFolder::Kind::File && isdayname(e.name)) days.push_back(e.name);
    std::sort(days.begin(), days.end());
    // The latest days by name; a clock set back may have written an earlier
    // day's file last, so a few of them are read.
    int64_t most = 0;
    for (size_t i = days.size() > 3 ? days.size() - 3 : 0; i < days.size(); ++i) {
        const FileHandle f = dir_.openread(days[i], error);
        bool ended;
        if (f.isopen()) most = std::max(most, filelastid(f.fd(), false, ended, error));
    }
    return most + 1;
}

QByteArray LocalJournal::machineid() {
    if (!dir_.isopen()) return {};
    int error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const FileHandle f = dir_.openread(ownername, error);
        if (f.isopen()) {
            const QByteArray id = readtail(f.fd(), 64, error).trimmed();
            if (!id.isEmpty()) return id;
        }
        if (error != 0 && error != ENOENT) return {};
        const QByteArray made =
            QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
        error = dir_.createexclusive(ownername, made + "\n", ownername + ".new");
        if (error == 0) return made;
        if (error != EEXIST) return {};
    }
    return {};
}

int LocalJournal::openday(const QDate& day) {
    if (day == day_ && file_.isopen()) return 0;
    file_ = {};
    day_ = {};
    if (!dir_.isopen()) return error_;
    int error = 0;
    FileHandle f = dir_.openappend(journaldayname(day), error);
    if (error != 0) return error;
    bool ended = true;
    const int64_t last = filelastid(f.fd(), false, ended, error);
    if (error != 0) return error;
    nextid_ = std::max(nextid_, last + 1);
    if (const QByteArray start = startof(f.fd(), false, ended); !start.isEmpty())
        if ((error = appendall(f.fd(), start)) != 0) return error;
    file_ = std::move(f);
    day_ = day;
    return 0;
}

int LocalJournal::append(JournalTick& t) {
    if (const int r = openday(t.start.date())) return r;
    t.id = nextid_;
    const int r = appendall(file_.fd(), journalline(t));
    if (r != 0) {
        // The next line opens the file again: it may be on a disk freed meanwhile.
        file_ = {};
        return r;
    }
    ++nextid_;
    return 0;
}

int LocalJournal::append(Correction& c) {
    if (!dir_.isopen()) return error_;
    int error = 0;
    const FileHandle f = dir_.openappend(correctionsname, error);
    if (error != 0) return error;
    bool ended = true;
    c.id = std::max<int64_t>(0, filelastid(f.fd(), true, ended, error)) + 1;
    if (error != 0) return error;
    QByteArray out = startof(f.fd(), true, ended);
    out += correctionline(c);
    return appendall(f.fd(), out);
}

// --- delivery

namespace {

// Claims the machine's folder: host's own when its owner file holds this id or
// none yet (made exclusively), else one named after host and a part of the id.
SafeFolder claim(const SafeFolder& history, const DeliveryPlaces& p, DeliveryResult& r,
                 int& error) {
    const QString base = p.history.endsWith('/') ? p.history : p.history + "/";
    for (const int part : {0, 4, 8, 16}) {
        const QString name = part == 0 ? p.host : p.host + "-" + QString::fromLatin1(p.id.first(std::min<qsizetype>(part, p.id.size())));
        SafeFolder folder = history.sub(name, true, error);
        if (error == ELOOP) {
            r.links << base + name;
            r.ownedbyother = true;
            continue;
        }
        if (error != 0) {
            r.where = base + name;
            return {};
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            const FileHandle f = folder.openread(ownername, error);
            if (f.isopen()) {
                const QByteArray owner = readtail(f.fd(), 64, error).trimmed();
                if (error == 0 && owner == p.id) {
                    r.folder = name;
                    return folder;
                }
                break; // another machine's, or one being made by it
            }
            if (error == ELOOP) {
                r.links << base + name + "/" + ownername;
                break;
            }
            if (error != ENOENT) {
                r.where = base + name + "/" + ownername;
                return {};
            }
            error = folder.createexclusive(ownername, p.id + "\n",
                                           ownername + "-" + QString::fromLatin1(p.id));
            if (error == 0) {
                r.folder = name;
                return folder;
            }
            if (error != EEXIST) {
                r.where = base + name + "/" + ownername;
                return {};
            }
        }
        r.ownedbyother = true;
    }
    error = EEXIST;
    r.where = base + p.host;
    return {};
}

// Appends to out the lines of the local file after the id after; the local
// file is read in chunks, its torn last line left for a later batch. Bounded.
int linesafter(int fd, int64_t after, bool corrections, QByteArray& out) {
    QByteArray carry;
    bool truncated = false;
    const auto take = [&](QByteArrayView chunk) {
        carry += chunk;
        qsizetype pos = 0;
        for (qsizetype end; (end = carry.indexOf('\n', pos)) >= 0; pos = end + 1) {
            const QByteArrayView line = QByteArrayView(carry).sliced(pos, end + 1 - pos);
            if (idof(withoutend(line), corrections) > after) out += line;
        }
        carry.remove(0, pos);
        // A line past the limit is no line of ours: it is never carried whole.
        if (carry.size() > journallinelimit) carry.clear();
        return true;
    };
    return readchunks(fd, 1024 * 1024 * 1024, 256 * 1024, take, truncated);
}

// Delivers one local file to the machine's folder; 0 or errno, where set.
int deliverfile(const SafeFolder& local, const SafeFolder& machine, const QString& name,
                const QString& machinepath, DeliveryMemo& memo, DeliveryResult& r) {
    const bool corrections = name == correctionsname;
    DeliveryMemo::Delivered& done = memo.files[name];
    // Neither grown nor cut (a restore) since the last batch: nothing to read.
    if (done.localsize == local.size(name) && done.theresize == machine.size(name)) return 0;
    int error = 0;
    const FileHandle from = local.openread(name, error);
    if (error != 0) return 0; // gone meanwhile, or no file of ours
    const qint64 size = filesize(from.fd());
    const FileHandle to = machine.openappend(name, error);
    if (error == ELOOP) {
        r.links << machinepath + name;
        return 0; // passed over: the lines wait in the local journal
    }
    r.where = machinepath + name;
    if (error != 0) return error;
    bool ended = true;
    const int64_t there = filelastid(to.fd(), corrections, ended, error);
    if (error != 0) return error;
    QByteArray out = startof(to.fd(), corrections, ended);
    const qsizetype start = out.size();
    if ((error = linesafter(from.fd(), there, corrections, out)) != 0) {
        r.where = name; // the local file
        return error;
    }
    if (out.size() > start) {
        r.lines += std::count(out.cbegin() + start, out.cend(), '\n');
        if ((error = appendall(to.fd(), out)) != 0 || (error = flushfile(to.fd())) != 0)
            return error;
    }
    done = {size, filesize(to.fd())};
    r.where.clear();
    return 0;
}

} // namespace

DeliveryResult deliverbatch(const DeliveryPlaces& p, DeliveryMemo& memo) {
    DeliveryResult r;
    int error = 0;
    const SafeFolder history = openormake(p.history, p.makehistory, error);
    if (error != 0) {
        r.error = error;
        r.where = p.history;
        return r;
    }
    const SafeFolder machine = claim(history, p, r, error);
    if (error != 0) {
        r.error = error;
        return r;
    }
    // Another folder than the last batch's (a mount since, a new claim): every file is looked at.
    const QByteArray identity = machine.identity();
    if (identity != memo.folder) memo = {identity, {}};
    const SafeFolder local = SafeFolder::open(p.local, error);
    if (error != 0) {
        r.error = error;
        r.where = p.local;
        return r;
    }
    std::vector<SafeFolder::Entry> entries = local.entries(error);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    const QString machinepath =
        (p.history.endsWith('/') ? p.history : p.history + "/") + r.folder + "/";
    for (const SafeFolder::Entry& e : entries) {
        if (e.kind != SafeFolder::Kind::File || (!isdayname(e.name) && e.name != correctionsname))
            continue;
        if ((r.error = deliverfile(local, machine, e.name, machinepath, memo, r)) != 0) {
            memo.files.erase(e.name);
            return r;
        }
    }
    return r;
}

// --- the thread

struct JournalDelivery::Shared {
    std::mutex m;
    std::condition_variable wake, ended;
    std::function<void(const DeliveryResult&)> done;
    DeliveryPlaces places;
    bool requested = false, stopping = false, exited = false;
    int64_t busysince = 0;
    DeliveryMemo memo;

    void run() {
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [this] { return requested || stopping; });
            if (requested) {
                requested = false;
                const DeliveryPlaces p = places;
                busysince = steadyms();
                lock.unlock();
                const DeliveryResult r = deliverbatch(p, memo);
                lock.lock();
                if (done) done(r);
                busysince = 0;
                ended.notify_all();
            }
            if (stopping && !requested) break;
        }
        exited = true;
        ended.notify_all();
    }
};

JournalDelivery::JournalDelivery(std::function<void(const DeliveryResult&)> done)
    : shared_(std::make_shared<Shared>()) {
    shared_->done = std::move(done);
    // The thread holds the shared part: left behind on a hung mount, it outlives this.
    std::thread([s = shared_] { s->run(); }).detach();
}

JournalDelivery::~JournalDelivery() {
    std::unique_lock lock(shared_->m);
    shared_->stopping = true;
    shared_->done = nullptr;
    shared_->wake.notify_all();
    // An idle thread ends at once; one held by a mount is left to the process's end.
    if (!leftbehind_)
        shared_->ended.wait_for(lock, std::chrono::seconds(1), [this] { return shared_->exited; });
}

void JournalDelivery::request(const DeliveryPlaces& places) {
    const std::lock_guard lock(shared_->m);
    shared_->places = places;
    shared_->requested = true;
    shared_->wake.notify_all();
}

int64_t JournalDelivery::busyms() const {
    const std::lock_guard lock(shared_->m);
    return shared_->busysince == 0 ? 0 : std::max<int64_t>(1, steadyms() - shared_->busysince);
}

bool JournalDelivery::finish(const DeliveryPlaces& places, int boundms) {
    std::unique_lock lock(shared_->m);
    shared_->places = places;
    shared_->requested = true;
    shared_->stopping = true;
    shared_->wake.notify_all();
    leftbehind_ = !shared_->ended.wait_for(lock, std::chrono::milliseconds(boundms),
                                           [this] { return shared_->exited; });
    return !leftbehind_;
}
