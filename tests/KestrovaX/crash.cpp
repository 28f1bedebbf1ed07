// A program that loads the control module and then faults:
//   xe_kestrovax_crash_child <module> <line file>
// The module's crash hook starts the module's reporter. The program writes the line
// of its faulting store to the line file first. Built with full debug information
// and without the sanitizers' handlers of the fault signals, which would take the
// fault first.
#include <xeport/module.h>
#include <xeport/utf.h>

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
    if (argc != 3) return 1;
    if (!LoadLibraryW(xeport::Utf8ToUtf16(argv[1]).c_str())) return 2;
    CrashHere(argv[2]);
    return 3;
}
