// The child of the device tests. When XE_CHILD_REPORT is set, its arguments go there
// first, one a line. Then, by its first argument:
//   exit <code> [ms]           waits ms, ends with code
//   load <module> <report>     loads the module, reports "loaded <pid>", waits to be ended
//   stubborn <module> <report> the same, but asks to end (SIGTERM) are ignored
// Anything else ends with XE_CHILD_EXIT (default 1).
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "xe_peer.h"
#include "xeport/module.h"
#include "xeport/utf.h"

int main(int argc, char** argv) {
    if (const char* report = std::getenv("XE_CHILD_REPORT")) {
        std::string text;
        for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + "\n";
        XeWriteFileWhole(report, text);
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc >= 3) {
        if (argc >= 4) usleep((useconds_t)std::atoi(argv[3]) * 1000);
        return std::atoi(argv[2]);
    }
    if ((mode == "load" || mode == "stubborn") && argc == 4) {
        if (mode == "stubborn") signal(SIGTERM, SIG_IGN);
        if (!LoadLibraryW(xeport::Utf8ToUtf16(argv[2]).c_str())) return 2;
        if (!XeWriteFileWhole(argv[3], "loaded " + std::to_string(getpid()))) return 3;
        for (;;) pause();
    }
    const char* code = std::getenv("XE_CHILD_EXIT");
    return code ? std::atoi(code) : 1;
}
