/*
 * Copies chosen entries of one folder into another and, in a separate call, removes the originals.
 * Both calls open their folders as SafeFolder objects and send each chosen entry through a Walk,
 * which recurses into folders and stops at the first error. copyentries comes first, then
 * removemoved with the same names; movestage tells from the markers which of them is still due.
 * Errors travel as errno numbers, 0 for success, until Walk::check turns the first into a
 * MoveFailure with its path.
 */
#include "platform/datamove.h"

#include "platform/fileio.h"
#include "platform/safefolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <limits>
#include <sys/stat.h>

namespace {

const QString copyingmarker = ".zarn-moving", copiedmarker = ".zarn-moved";
// Appended to the final name: log.txt is first written as log.txt.zarn-copy in the same folder, so
// the rename stays within one file system.
const QString scratchsuffix = ".zarn-copy";
using Kind = SafeFolder::Kind;

int copybytes(int in, int out) {
    int written = 0;
    bool truncated = false;
    const int read = readchunks(
        in, std::numeric_limits<qint64>::max(), 256 * 1024,
        [&](QByteArrayView chunk) { return (written = appendall(out, chunk)) == 0; }, truncated);
    return read != 0 ? read : written;
}

// The copy keeps the original's times: an archived log's age is its own.
int keeptimes(int in, int out) {
    // To be called after the last byte is written, since a later write would set the modification
    // time anew.
    struct stat st;
    if (fstat(in, &st) != 0) return errno;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    return futimens(out, times) == 0 ? 0 : errno;
}

// One walk over a tree, which keeps where it first failed.
class Walk {
  public:
    MoveFailure failure;

    bool copy(const SafeFolder& from, const QString& frompath, const SafeFolder& to,
              const SafeFolder::Entry& e) {
        const QString path = frompath + "/" + e.name;
        switch (e.kind) {
        case Kind::File: return check(copyfile(from, to, e.name), path);
        case Kind::Link: return check(copylink(from, frompath, to, e.name), path);
        case Kind::Folder: return copyfolder(from, path, to, e.name);
        case Kind::Other: break;
        }
        return check(ENODEV, path); // a FIFO or a device is no data to copy
    }

    bool remove(const SafeFolder& dir, const QString& dirpath, const SafeFolder::Entry& e) {
        const QString path = dirpath + "/" + e.name;
        if (e.kind == Kind::Folder) {
            int error = 0;
            const SafeFolder sub = dir.sub(e.name, false, error);
            // A folder already gone counts as removed, so a removal cut short can be run again.
            if (error == ENOENT) return true;
            if (!check(error, path)) return false;
            const std::vector<SafeFolder::Entry> inside = sub.entries(error);
            if (!check(error, path)) return false;
            // What is inside goes first, as a folder can only be removed empty; one failure leaves
            // the folders above it standing.
            for (const SafeFolder::Entry& i : inside)
                if (!remove(sub, path, i)) return false;
        }
        return check(dir.remove(e.name, e.kind), path);
    }

    // Keeps the first error only, so the path reported is where the walk broke off.
    bool check(int error, const QString& path) {
        if (error != 0 && !failure.failed()) failure = {path, errortext(error)};
        return error == 0;
    }

  private:
    static int copyfile(const SafeFolder& from, const SafeFolder& to, const QString& name) {
        int error = 0;
        const FileHandle in = from.openread(name, error);
        if (!in.isopen()) return error;
        const QString scratch = name + scratchsuffix;
        {
            const FileHandle out = to.openwrite(scratch, error);
            if (!out.isopen()) return error;
            error = copybytes(in.fd(), out.fd());
            if (error == 0) error = keeptimes(in.fd(), out.fd());
            // Bytes and times are flushed before the rename, or a power cut could leave the final
            // name on a file whose data never reached the disk.
            if (error == 0) error = flushfile(out.fd());
        }
        if (error == 0) error = to.rename(scratch, name);
        if (error != 0) to.remove(scratch, Kind::File);
        return error;
    }

    // A relative link named its target from the old folder: it names it whole now.
    static int copylink(const SafeFolder& from, const QString& frompath, const SafeFolder& to,
                        const QString& name) {
        int error = 0;
        QByteArray target = from.linktarget(name, error);
        if (error != 0) return error;
        // With frompath /home/u/old, the target ../shared/log becomes /home/u/shared/log. An
        // absolute target is kept byte for byte.
        if (!target.startsWith('/'))
            target = QFile::encodeName(QDir::cleanPath(frompath + "/" + QFile::decodeName(target)));
        const QString scratch = name + scratchsuffix;
        // A run cut short may have left its scratch link, and a symbolic link cannot be made over
        // an existing name. Mostly there is none, so the result is not looked at.
        to.remove(scratch, Kind::Link);
        error = to.makelink(target, scratch);
        if (error == 0) error = to.rename(scratch, name);
        if (error != 0) to.remove(scratch, Kind::Link);
        return error;
    }

    bool copyfolder(const SafeFolder& from, const QString& path, const SafeFolder& to,
                    const QString& name) {
        int error = 0;
        const SafeFolder src = from.sub(name, false, error);
        if (!check(error, path)) return false;
        const SafeFolder dst = to.sub(name, true, error);
        if (!check(error, path)) return false;
        const std::vector<SafeFolder::Entry> inside = src.entries(error);
        if (!check(error, path)) return false;
        for (const SafeFolder::Entry& e : inside)
            if (!copy(src, path, dst, e)) return false;
        // New names in a folder are sure to be on disk only once the folder itself is flushed.
        // Inner folders end their walk here before outer ones, so the flushes go from the deepest
        // up.
        return check(dst.flush(), path);
    }
};

// The entries of from that are named, as they are.
std::vector<SafeFolder::Entry> chosen(const SafeFolder& from, const QStringList& names,
                                      int& error) {
    // A name without an entry is passed over without error, which lets removemoved run again after
    // some are gone. The caller must check error, as an empty list does not tell a failed reading
    // from no match.
    std::vector<SafeFolder::Entry> out;
    for (const SafeFolder::Entry& e : from.entries(error))
        if (names.contains(e.name)) out.push_back(e);
    return out;
}

// Takes the reason from the record of the last file failure, so it must come right after the call
// that failed.
MoveFailure failed(const QString& path) {
    return {path, lastfilefailure().reason};
}

} // namespace

MoveStage movestage(const QString& to) {
    return fileexists(to + "/" + copiedmarker)    ? MoveStage::Copied
           : fileexists(to + "/" + copyingmarker) ? MoveStage::Copying
                                                  : MoveStage::None;
}

QStringList foldernames(const QString& dir) {
    int error = 0;
    const SafeFolder folder = SafeFolder::open(dir, error);
    QStringList names;
    if (error == 0)
        for (const SafeFolder::Entry& e : folder.entries(error))
            names << e.name;
    return names;
}

MoveFailure copyentries(const QString& from, const QString& to, const QStringList& names) {
    if (makedirectory(to) != 0) return failed(to);
    Walk walk;
    int error = 0;
    const SafeFolder src = SafeFolder::open(from, error);
    if (!walk.check(error, from)) return walk.failure;
    const SafeFolder dst = SafeFolder::open(to, error);
    if (!walk.check(error, to)) return walk.failure;
    // The marker must stand before the first entry is copied: without it a half copy would look
    // like MoveStage::None. It holds the source path and a line end.
    if (!walk.check(dst.replace(copyingmarker, copyingmarker + scratchsuffix,
                                QFile::encodeName(from) + "\n"),
                    to + "/" + copyingmarker))
        return walk.failure;
    const std::vector<SafeFolder::Entry> entries = chosen(src, names, error);
    if (!walk.check(error, from)) return walk.failure;
    for (const SafeFolder::Entry& e : entries)
        if (!walk.copy(src, from, dst, e)) return walk.failure;
    // The order matters: the entries' names are flushed before the marker changes, so a marker
    // that says copied never reaches the disk ahead of them. The second flush puts the marker's
    // new name on disk before the caller goes on to remove originals.
    if (walk.check(dst.flush(), to)) walk.check(dst.rename(copyingmarker, copiedmarker), to);
    if (!walk.failure.failed()) walk.check(dst.flush(), to);
    return walk.failure;
}

// To be called only once the copy is marked whole, since the originals are removed without a look
// at what lies in to.
MoveFailure removemoved(const QString& from, const QString& to, const QStringList& names) {
    Walk walk;
    int error = 0;
    const SafeFolder src = SafeFolder::open(from, error);
    if (!walk.check(error, from)) return walk.failure;
    const std::vector<SafeFolder::Entry> entries = chosen(src, names, error);
    if (!walk.check(error, from)) return walk.failure;
    for (const SafeFolder::Entry& e : entries)
        if (!walk.remove(src, from, e)) return walk.failure;
    // The removals are flushed before the marker goes; otherwise a power cut could bring originals
    // back with no marker left to say that their removal is unfinished.
    if (!walk.check(src.flush(), from)) return walk.failure;
    const SafeFolder dst = SafeFolder::open(to, error);
    if (walk.check(error, to)) walk.check(dst.remove(copiedmarker, Kind::File), to);
    return walk.failure;
}
