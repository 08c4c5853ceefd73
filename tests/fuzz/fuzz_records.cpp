// The record reader on any bytes: it ends, keeps column 6 in range, and
// every record it returns is written back and read again unchanged.
#include "persistence/logfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    RecordReader reader(data);
    // Every field takes at least one byte, so this many reads always suffice.
    for (size_t reads = 0; !reader.atend(); ++reads) {
        check(reads <= size);
        taskrecord t;
        if (!reader.read(t)) break;
        check(t.taskduration >= 0 && t.taskduration <= 16383);
        t.taskduration = int16_t(t.taskduration * 2);

        const QByteArray line = entryline(t);
        RecordReader again(line);
        taskrecord back;
        check(again.read(back));
        check(again.atend());
        back.taskduration = int16_t(back.taskduration * 2);
        check(back == t);
    }
    return 0;
}
