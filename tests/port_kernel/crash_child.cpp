// A program that crashes under the crash hook:
//   xe_crash_child <reporter> <report file> <line file>
//   xe_crash_child --module <module> <line file>
// It installs the hook with the reporter (which is given the report file), or loads
// a module whose start installs its own, writes the line of its faulting store to
// the line file and stores through a null pointer in CrashHere. Built with full
// debug information and without the sanitizers' handlers of those signals, which
// would take the fault first.
#include <xeport/crash.h>
#include <xeport/module.h>
#include <xeport/utf.h>

#include <cstring>

#include <string>

#include "xe_peer.h"

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0";
}

int* volatile g_nowhere = nullptr;

__attribute__((noinline)) void CrashHere(const char* lineFile) {
    const int line = __LINE__ + 2;
    XeWriteFileWhole(lineFile, std::to_string(line));
    *g_nowhere = 42;
}

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    if (std::strcmp(argv[1], "--module") == 0) {
        if (!LoadLibraryW(xeport::Utf8ToUtf16(argv[2]).c_str())) return 2;
    } else {
        const char* args[] = {argv[2], nullptr};
        if (!xeport::InstallCrashHook(argv[1], args)) return 2;
    }
    CrashHere(argv[3]);
    return 3;
}
