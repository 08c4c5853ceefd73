#include "platform/autostart.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Relative directories in the XDG variables are invalid and are ignored.
QStringList absolutedirs(const QString& list) {
    QStringList dirs;
    for (const QString& d : list.split(':', Qt::SkipEmptyParts))
        if (d.startsWith('/')) dirs << d;
    return dirs;
}

bool isexecutablefile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(native.constData(), X_OK) == 0;
}

} // namespace

QString userautostartdir() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    return (home.startsWith('/') ? home : QDir::homePath() + "/.config") + "/autostart";
}

QStringList systemautostartdirs() {
    QStringList dirs = absolutedirs(qEnvironmentVariable("XDG_CONFIG_DIRS"));
    if (dirs.isEmpty()) dirs << "/etc/xdg";
    for (QString& d : dirs)
        d += "/autostart";
    return dirs;
}

QStringList applicationsdirs() {
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    QStringList dirs = {home.startsWith('/') ? home : QDir::homePath() + "/.local/share"};
    const QStringList system = absolutedirs(qEnvironmentVariable("XDG_DATA_DIRS"));
    dirs += system.isEmpty() ? QStringList{"/usr/local/share", "/usr/share"} : system;
    for (QString& d : dirs)
        d += "/applications";
    return dirs;
}

QStringList desktopfilenames(const QString& dir) {
    return QDir(dir).entryList({"*.desktop"}, QDir::Files | QDir::Readable | QDir::Hidden,
                               QDir::Name);
}

QString findprogram(const QString& program) {
    if (program.startsWith('/')) return isexecutablefile(program) ? program : QString();
    if (program.isEmpty() || program.contains('/')) return {};
    for (const QString& dir : absolutedirs(qEnvironmentVariable("PATH"))) {
        const QString candidate = dir + "/" + program;
        if (isexecutablefile(candidate)) return candidate;
    }
    return {};
}

QStringList currentdesktops() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
}
