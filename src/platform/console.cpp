#include "platform/console.h"

#include <cstdio>

void writestderr(const QString& text) {
    QString line = text;
    line.replace("\r\n", "\n");
    std::fputs((line + "\n").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void writestdout(const QByteArray& data) {
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    std::fflush(stdout);
}
