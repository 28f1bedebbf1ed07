// The multi-window control module beside the test program, and its entry points
// called in the test's process.
#pragma once

#include <xeport/module.h>
#include <xeport/utf.h>

#include <string>

#include "xe_peer.h"

inline const std::u16string& MxModulePath() {
    static const std::u16string path = xeport::Utf8ToUtf16(XePeerProgram("KestrovaMX330.so"));
    return path;
}

// DllRegisterServer or DllUnregisterServer of the module: its answer, E_FAIL when the
// module does not load.
inline HRESULT CallMxModule(const char* entry) {
    HMODULE m = LoadLibraryW(MxModulePath().c_str());
    if (!m) return E_FAIL;
    typedef HRESULT (*EntryPoint)();
    auto call = reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(GetProcAddress(m, entry)));
    const HRESULT hr = call ? call() : E_NOTIMPL;
    FreeLibrary(m);
    return hr;
}
