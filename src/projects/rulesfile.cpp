#include "projects/rulesfile.h"

#include "platform/safefolder.h"

#include <QCryptographicHash>

#include <cerrno>

namespace {

// More than any rules file a person writes; the parser reads the first MiB.
constexpr qint64 readlimit = 1024 * 1024 + 1;
const QString scratchname = QStringLiteral(".projects.ini.saving");

QByteArray versionof(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

int readfrom(const QString& folder, QByteArray& text) {
    int error = 0;
    const SafeFolder dir = SafeFolder::open(folder, error);
    if (!dir.isopen()) return error;
    const FileHandle f = dir.openread(rulesfilename, error);
    if (!f.isopen()) return error;
    text.clear();
    bool truncated = false;
    return readchunks(f.fd(), readlimit, 64 * 1024, [&](QByteArrayView c) { text += c; return true; },
                      truncated);
}

void keepcopy(const QString& statefolder, const QByteArray& text) {
    // The folder is read again now and then: a copy that holds the text, or
    // no copy for no rules, is left as it is.
    QByteArray kept;
    const int e = readfrom(statefolder, kept);
    if (e == 0 ? kept == text : e == ENOENT && text.isEmpty()) return;
    int error = 0;
    const SafeFolder dir = SafeFolder::open(statefolder, error);
    if (dir.isopen()) dir.replace(rulesfilename, scratchname, text);
}

} // namespace

RulesText readrules(const QString& folder, const QString& statefolder, bool keep) {
    RulesText r;
    r.error = readfrom(folder, r.text);
    if (r.error == 0) {
        r.version = versionof(r.text);
        if (keep) keepcopy(statefolder, r.text);
        return r;
    }
    if (r.error == ENOENT) {
        r.text.clear();
        // Not there as a file, though the folder is: no rules, and none kept.
        int e = 0;
        if (SafeFolder::open(folder, e).isopen()) {
            if (keep) keepcopy(statefolder, {});
            return r;
        }
    }
    const RulesText copy = readkeptrules(statefolder);
    r.text = copy.text;
    r.fromcopy = copy.fromcopy;
    return r;
}

RulesText readkeptrules(const QString& statefolder) {
    RulesText r;
    r.error = readfrom(statefolder, r.text);
    r.fromcopy = r.error == 0;
    if (!r.fromcopy) r.text.clear();
    return r;
}

int saverules(const QString& folder, const QString& statefolder, const QByteArray& text,
              QByteArray& version) {
    QByteArray now;
    const int e = readfrom(folder, now);
    if (e != 0 && e != ENOENT) return e;
    if ((e == ENOENT ? QByteArray() : versionof(now)) != version) return ESTALE;
    int error = 0;
    const SafeFolder dir = SafeFolder::open(folder, error);
    if (!dir.isopen()) return error;
    if ((error = dir.replace(rulesfilename, scratchname, text)) != 0) return error;
    version = versionof(text);
    keepcopy(statefolder, text);
    return 0;
}
