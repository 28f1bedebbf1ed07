// Loading the layer's own modules from the UI library's folder (where the build and
// an install put them), never through the dynamic linker's search path.
#include <dlfcn.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include <xeport/debug.h>

#include <xeportui/layermodules.h>

namespace xeport::modules {

namespace {

std::string OwnFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&Entry), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

void* Entry(const char* file, const char* symbol) {
    static std::mutex mu;
    static std::map<std::string, void*>* loaded = new std::map<std::string, void*>;
    std::lock_guard<std::mutex> lock(mu);
    auto it = loaded->find(file);
    void* handle = it == loaded->end() ? nullptr : it->second;
    if (it == loaded->end()) {
        const std::string path = OwnFolder() + "/" + file;
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            OutputDebugStringA((std::string("The layer module ") + file +
                                " could not be loaded: " + (why ? why : "") + "\n")
                                   .c_str());
        }
        // A module that failed is not tried again: the answer would be the same.
        (*loaded)[file] = handle;
    }
    return handle ? dlsym(handle, symbol) : nullptr;
}

namespace {
std::atomic<const XeSdlModule*> g_sdl{nullptr};
}

const XeSdlModule* Sdl() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto entry = reinterpret_cast<XeSdlEntryFn>(Entry("XePortSdl.so", "XeSdlEntry"));
        if (entry) g_sdl = entry();
    });
    return g_sdl.load();
}

const XeSdlModule* SdlIfLoaded() {
    return g_sdl.load();
}

const XePdfModule* Pdf() {
    static const XePdfModule* table = [] {
        auto entry = reinterpret_cast<XePdfEntryFn>(Entry("XePortPdf.so", "XePdfEntry"));
        return entry ? entry() : nullptr;
    }();
    return table;
}

} // namespace xeport::modules
