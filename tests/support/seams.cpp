// Faults for the process tests, preloaded into the real program
// (LD_PRELOAD, the `seams` entry of tests/process/program.h), so that the
// program itself reads no test variable:
//   ZARN_FAIL_AGEKEYS=n  every age key fails with number n;
//   ZARN_STOP_IN_SAVE    every save to the log stops the program (SIGSTOP)
//                        once its autosave file is written, before the new
//                        log file is begun.
//   ZARN_STOP_IN_MOVE=n  the move of the data out of the settings' folder
//                        stops the program (SIGSTOP) once its n-th copy is
//                        renamed into place; "whole": once the copy is
//                        marked whole, before an original is removed.
#include "core/taskdb.h"

#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

namespace {

int agekeynumber = 0;

int failagekey(int) {
    return agekeynumber;
}

// Before any of the program runs, so the program finds the seam set.
__attribute__((constructor)) void install() {
    if (const char* n = std::getenv("ZARN_FAIL_AGEKEYS"); n && (agekeynumber = std::atoi(n)))
        agekeyfailure = failagekey;
}

// The new log file is begun as a temporary file beside the log.
bool beginslog(const char* name) {
    const char* base = std::strrchr(name, '/');
    return std::strcmp(base ? base + 1 : name, "zarn.log.XXXXXX") == 0;
}

} // namespace

extern "C" int mkostemp(char* name, int flags) {
    using Real = int (*)(char*, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mkostemp"));
    if (std::getenv("ZARN_STOP_IN_SAVE") && beginslog(name)) ::raise(SIGSTOP);
    return real(name, flags);
}

namespace {

bool endswith(const char* text, const char* end) {
    const size_t n = std::strlen(text), m = std::strlen(end);
    return n >= m && std::strcmp(text + n - m, end) == 0;
}

bool stopsmove(const char* from, const char* to) {
    static int copies = 0;
    const char* stop = std::getenv("ZARN_STOP_IN_MOVE");
    if (!stop) return false;
    if (std::strcmp(stop, "whole") == 0) return endswith(to, ".zarn-moved");
    return endswith(from, ".zarn-copy") && ++copies == std::atoi(stop);
}

} // namespace

extern "C" int renameat(int fromdir, const char* from, int todir, const char* to) {
    using Real = int (*)(int, const char*, int, const char*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat"));
    const int r = real(fromdir, from, todir, to);
    if (r == 0 && stopsmove(from, to)) ::raise(SIGSTOP);
    return r;
}
