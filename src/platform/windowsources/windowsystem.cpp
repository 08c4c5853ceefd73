#include "platform/windowsources/windowsystem.h"

QByteArray wholeutf8(QByteArray text) {
    // The lead byte of the last character lies at most 3 bytes back.
    for (qsizetype i = text.size() - 1; i >= 0 && i >= text.size() - 4; --i) {
        const auto c = uchar(text[i]);
        if ((c & 0xc0) == 0x80) continue;
        const int length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        if (text.size() - i < length) text.truncate(i);
        break;
    }
    return text;
}

QByteArray keptitle(const QByteArray& utf8, int titlelength) {
    const qsizetype most = qsizetype(titlelength) * 4;
    return utf8.size() <= most ? utf8 : wholeutf8(utf8.left(most));
}
