// The other process of the kernel's multi-process tests:
//   xe_kernel_peer mutex <name> <own 0|1> <report file>
// makes the named mutex, reports "created" or "exists" (and "owned" when it owns
// it), then waits to be killed.
//   xe_kernel_peer load <module> <report file>
// loads the module, reports "loaded" and its process id, then waits to be killed.
#include <xeport/module.h>
#include <xeport/synch.h>
#include <xeport/utf.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "xe_peer.h"

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "mutex") == 0) {
        const std::u16string name = xeport::Utf8ToUtf16(argv[2]);
        HANDLE h = CreateMutexW(nullptr, argv[3][0] == '1', name.c_str());
        if (!h) return 2;
        std::string state = GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created";
        if (argv[3][0] == '1' && state == "created") state += " owned";
        if (!XeWriteFileWhole(argv[4], state)) return 3;
        for (;;) pause();
    }
    if (argc == 4 && std::strcmp(argv[1], "load") == 0) {
        const std::u16string path = xeport::Utf8ToUtf16(argv[2]);
        if (!LoadLibraryW(path.c_str())) return 2;
        if (!XeWriteFileWhole(argv[3], "loaded " + std::to_string(getpid()))) return 3;
        for (;;) pause();
    }
    return 1;
}
