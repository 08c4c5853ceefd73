#include "platform/desktopentry.h"

#include "platform/autostart.h"
#include "platform/fileio.h"

#include <QFileInfo>

namespace {

// The escapes of a desktop entry's string values.
QString unescapevalue(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i].unicode()) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\' + QString(v[i]);
        }
    }
    return out;
}

} // namespace

QHash<QString, QString> desktopentry(const QByteArray& data) {
    QHash<QString, QString> keys;
    bool ingroup = false;
    for (const QString& raw : QString::fromUtf8(data).split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            ingroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!ingroup || eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key)) keys.insert(key, unescapevalue(line.mid(eq + 1).trimmed()));
    }
    return keys;
}

std::optional<QStringList> execarguments(const QString& exec) {
    QStringList args;
    QString arg;
    bool quoted = false, inarg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inarg) args << arg;
            arg.clear();
            inarg = false;
            continue;
        }
        inarg = true;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '%') {
            // A field code (%U ...) is the desktop's to fill in; in the program
            // itself it is no path at all.
            if (i + 1 < exec.size() && exec[i + 1] == '%') {
                arg += '%';
                ++i;
            } else if (args.isEmpty()) {
                return std::nullopt;
            } else {
                arg += c;
            }
        } else if (quoted && c == '\\' && i + 1 < exec.size() &&
                   QStringLiteral("\"`$\\").contains(exec[i + 1])) {
            arg += exec[++i];
        } else {
            arg += c;
        }
    }
    if (inarg) args << arg;
    if (quoted || args.isEmpty()) return std::nullopt;
    return args;
}

QString desktopentryprogram(const QString& id) {
    if (id.isEmpty() || id.contains('/')) return {};
    for (const QString& dir : applicationsdirs()) {
        QByteArray data;
        const QString file = dir + "/" + id + ".desktop";
        if (!fileexists(file) || readfile(file, data) != 0) continue;
        // The first entry of an id hides the others, a hidden one included.
        const QHash<QString, QString> entry = desktopentry(data);
        const QString hidden = entry.value("Hidden");
        if (hidden == "true" || hidden == "1") return {};
        const std::optional<QStringList> args = execarguments(entry.value("Exec"));
        if (!args) return {};
        const QString program = findprogram(args->first());
        return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
    }
    return {};
}
