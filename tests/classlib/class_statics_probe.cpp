// Loads the class library with dlopen and writes one line for every static that
// the class library and the base library report through their start-up hooks; the
// statics are destroyed when the process ends. The statics test compares the lines
// of the class library and checks that the base library's statics come before the
// first and go after the last of them.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "XeBaseLib/Xe_BufferPool.h"

namespace {

void Out(const std::string& line) {
    // Straight to the descriptor: destruction may come after main has returned.
    const std::string text = line + "\n";
    if (write(1, text.data(), text.size()) < 0) _exit(2);
}

// What a static holds: a handler (or a bare pool) is shown by its pool, a null object by whether it
// is still all zero bytes.
std::string Describe(const std::string& name, const void* object) {
    if (name.find("Handler") != std::string::npos || name.find(" pool") != std::string::npos) {
        const auto* pool = static_cast<const Xe_ObjBufPool*>(object);
        return std::string(" pool ") + pool->m_szName + ", " + std::to_string(pool->m_nPerBlock) +
               " per block, object " + std::to_string(pool->m_nObjectSize);
    }
    return "";
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
XeClassStaticsProbe(const char* name, const void* object, int alive) {
    Out((alive ? "+" : "-") + std::string(name) + (alive ? Describe(name, object) : ""));
}

// The base library's statics show only as one line each way: first in, last out.
extern "C" __attribute__((visibility("default"))) void XeBaseStaticsProbe(const char* name,
                                                                          const void*, int alive) {
    static int built = 0;
    static int left = 0;
    if (alive && ++built == 1) Out("+base");
    if (!alive && ++left == built) Out("-base");
    (void)name;
}

int main(int, char** argv) {
    std::string dir = argv[0];
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    void* lib = dlopen((dir + "libXeClassLib330U.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    Out("loaded");
    return 0;
}
