#include "windows/chartcolours.h"

#include "core/report.h"

QColor chartcolour(int place) {
    static const QColor colours[chartprograms] = {
        QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0xe1, 0x57, 0x59),
        QColor(0x59, 0xa1, 0x4f), QColor(0xb0, 0x7a, 0xa1)};
    if (place < 0 || place >= chartprograms) return QColor(0x9c, 0x9c, 0x9c);
    return colours[place];
}

QColor programcolour(const QStringList& chartnames, const QString& program) {
    return chartcolour(int(chartnames.indexOf(program)));
}
