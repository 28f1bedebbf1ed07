// Loads and frees a module with thread-local state again and again, while threads
// that used it live on, then exits: the leak scan at exit must walk every thread's
// state without touching what the frees released.
//   xe_tls_unload_child <module file>
#include <xeport/module.h>
#include <xeport/utf.h>

#include <unistd.h>

#include <cstdio>
#include <future>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    const std::u16string file = xeport::Utf8ToUtf16(argv[1]);
    for (int round = 1; round <= 8; ++round) {
        HMODULE m = LoadLibraryW(file.c_str());
        if (!m) return 2;
        auto touch = reinterpret_cast<int (*)(int, int)>(
            reinterpret_cast<void (*)()>(GetProcAddress(m, "XeKernelTlsTouch")));
        if (!touch) return 3;
        touch(round, 0);
        // A thread that used the module and is still there when the process ends.
        std::promise<void> touched;
        std::thread([touch, round, &touched] {
            touch(round, 0);
            touched.set_value();
            for (;;) pause();
        }).detach();
        touched.get_future().wait();
        // A thread whose object with a destructor went with it before the free.
        int trail = 0;
        std::thread([touch, round, &trail] { trail = touch(round, 1); }).join();
        if (trail != round) return 4;
        if (!FreeLibrary(m)) return 5;
    }
    std::puts("done");
    return 0;
}
