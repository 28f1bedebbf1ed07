// XeRegSvr: registers an in-process server for the current user by calling its
// DllRegisterServer (or, with -u, DllUnregisterServer).
//
//   XeRegSvr [-u] <module>
//
// The module is named by the loader's rules (an absolute path, or a bare name from
// the program's folder; "x.dll" and "x.ocx" load "x.so"). Exit status 0 when the
// entry point answered S_OK, 1 otherwise, with the reason on standard error.
#include <xeport/module.h>
#include <xeport/utf.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

typedef HRESULT (*Entry)();

int Usage() {
    std::fprintf(stderr, "usage: XeRegSvr [-u] <module>\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else if (!file)
            file = argv[i];
        else
            return Usage();
    }
    if (!file) return Usage();
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const std::u16string path = xeport::Utf8ToUtf16(file);
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        std::fprintf(stderr, "XeRegSvr: %s cannot be loaded (error %u)\n", file, (unsigned)GetLastError());
        return 1;
    }
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    if (!entry) {
        std::fprintf(stderr, "XeRegSvr: %s has no %s\n", file, entryName);
        FreeLibrary(module);
        return 1;
    }
    const HRESULT hr = entry();
    FreeLibrary(module);
    if (hr != 0) {
        std::fprintf(stderr, "XeRegSvr: %s of %s failed: 0x%08X\n", entryName, file, (unsigned)hr);
        return 1;
    }
    return 0;
}
