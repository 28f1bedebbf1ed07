// A plug-in module of the build loaded by file name from the test program's folder,
// with its three frame-object entry points resolved.
#pragma once

#include <dlfcn.h>

#include <string>

#include "xe_bin_dir.h"

struct XeFrameModule {
    using Create = void* (*)(const char16_t*);
    using Free = void (*)(void*);
    using Version = int (*)();

    explicit XeFrameModule(const char* fileName) {
        const std::u16string dir = XeBinDir();
        const std::string path = std::string(dir.begin(), dir.end()) + "/" + fileName;
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = dlerror();
            return;
        }
        create = reinterpret_cast<Create>(dlsym(handle, "CreateFrameObject"));
        release = reinterpret_cast<Free>(dlsym(handle, "FreeFrameObject"));
        version = reinterpret_cast<Version>(dlsym(handle, "GetFrameObjectVersion"));
    }
    ~XeFrameModule() {
        if (handle) dlclose(handle);
    }
    XeFrameModule(const XeFrameModule&) = delete;
    XeFrameModule& operator=(const XeFrameModule&) = delete;

    // All three entry points are there.
    bool Complete() const { return create && release && version; }

    void* handle = nullptr;
    std::string error;
    Create create = nullptr;
    Free release = nullptr;
    Version version = nullptr;
};
