// Loads the base library with dlopen and writes one line for every static the
// library reports through its start-up hook, with what the object holds at that
// moment; the statics are destroyed when the process ends. The library's statics
// test compares the lines. The library stays loaded: unloading it would strand the
// objects that other libraries' statics keep for the life of the process.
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

std::string Describe(const std::string& name, const void* object) {
    if (name.find("_XeNullString") != std::string::npos)
        return *static_cast<const void* const*>(object) ? " holds a buffer" : " empty";
    if (name.find("Handler") != std::string::npos) {
        const auto* pool = static_cast<const Xe_ObjBufPool*>(object);
        return std::string(" pool ") + pool->m_szName + ", " + std::to_string(pool->m_nPerBlock) +
               " per block";
    }
    std::string sizes;
    const auto* pools = static_cast<Xe_BufferPool* const*>(object);
    for (int i = 0; i < Xe_BufferPool::SIZE_CLASSES; ++i)
        sizes += " " + std::to_string(pools[i]->GetAllocSize());
    return sizes;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
XeBaseStaticsProbe(const char* name, const void* object, int alive) {
    Out((alive ? "+" : "-") + std::string(name) + (alive ? Describe(name, object) : ""));
}

int main(int, char** argv) {
    std::string dir = argv[0];
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    void* lib = dlopen((dir + "libXeBaseLib330U.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    Out("loaded");
    return 0;
}
