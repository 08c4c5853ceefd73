#include "windows/chartcolours.h"

#include "core/report.h"

QColor chartcolour(int place) {
    // Each reads at 3:1 on a dark base, and carries white or black text at 5:1.
    static const QColor colours[chartprograms] = {
        QColor(0x46, 0x6d, 0x96), QColor(0xf2, 0x8e, 0x2b), QColor(0xe1, 0x57, 0x59),
        QColor(0x59, 0xa1, 0x4f), QColor(0xb0, 0x7a, 0xa1)};
    if (place < 0 || place >= chartprograms) return QColor(0x9c, 0x9c, 0x9c);
    return colours[place];
}

QColor programcolour(const QStringList& chartnames, const QString& program) {
    return chartcolour(int(chartnames.indexOf(program)));
}
