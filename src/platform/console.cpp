#include "platform/console.h"

#include <cstdio>

void writestderr(const QString& text) {
    QString line = text;
    line.replace("\r\n", "\n");
    std::fputs((line + "\n").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
