// The desktop window manager wrapper: one library load for all wrappers.
#include "XeHostFrame/Xe_DwmWrapper.h"

#include <xeport/module.h>
#include <xeport/sysdir.h>

#include <string>

namespace {

// In the order they are resolved.
const char* const kNames[] = {
    "DwmDefWindowProc",
    "DwmEnableBlurBehindWindow",
    "DwmEnableComposition",
    "DwmEnableMMCSS",
    "DwmExtendFrameIntoClientArea",
    "DwmGetColorizationColor",
    "DwmGetCompositionTimingInfo",
    "DwmGetWindowAttribute",
    "DwmIsCompositionEnabled",
    "DwmModifyPreviousDxFrameDuration",
    "DwmQueryThumbnailSourceSize",
    "DwmRegisterThumbnail",
    "DwmSetDxFrameDuration",
    "DwmSetPresentParameters",
    "DwmSetWindowAttribute",
    "DwmUnregisterThumbnail",
    "DwmUpdateThumbnailProperties",
    "DwmAttachMilContent",
    "DwmDetachMilContent",
    "DwmFlush",
    "DwmGetGraphicsStreamTransformHint",
    "DwmGetGraphicsStreamClient",
    "DwmGetTransportAttributes",
};
// Taken from the table, so the entries array and the loading loop grow with it.
constexpr int kCount = (int)(sizeof kNames / sizeof kNames[0]);
// This and the next constant are positions in kNames. A name inserted before them shifts both, and
// the casts below would then call the wrong function.
constexpr int kGetWindowAttribute = 7;
constexpr int kSetWindowAttribute = 14;

// Shared by all wrappers: entries[i] belongs to kNames[i], and users decides when the library
// goes.
struct DwmApi {
    HMODULE library = nullptr;
    int users = 0;
    FARPROC entries[kCount] = {};
};
DwmApi g_dwm;

typedef HRESULT (*WindowAttributeGet)(HWND, DWORD, void*, DWORD);
typedef HRESULT (*WindowAttributeSet)(HWND, DWORD, const void*, DWORD);

} // namespace

Xe_DwmWrapper::Xe_DwmWrapper() {
    LoadDwmApi();
}

Xe_DwmWrapper::~Xe_DwmWrapper() {
    FreeDwmApi();
}

// The first user loads the library, later ones only add to the count. The count is raised before
// anything can fail, because each destructor lowers it; a failed load is therefore not tried again
// until the count is back at 0.
int Xe_DwmWrapper::LoadDwmApi() {
    if (g_dwm.library || g_dwm.users != 0) {
        ++g_dwm.users;
        return 1;
    }
    g_dwm.users = 1;
    WCHAR folder[520] = {};
    const UINT n = GetSystemDirectoryW(folder, 520);
    // A result of 520 or more is the size needed, with the folder not written.
    if (n == 0 || n >= 520) return 0;
    std::u16string path(folder, n);
    path += u"/dwmapi.dll";
    g_dwm.library = LoadLibraryW(path.c_str());
    if (!g_dwm.library) return 0;
    // A function the library lacks leaves a null entry, which the two attribute calls answer with
    // E_FAIL.
    for (int i = 0; i < kCount; ++i) g_dwm.entries[i] = GetProcAddress(g_dwm.library, kNames[i]);
    return 1;
}

void Xe_DwmWrapper::FreeDwmApi() {
    --g_dwm.users;
    if (!g_dwm.library || g_dwm.users > 0) return;
    // Cleared before the library goes, since the addresses point into it; later calls then get
    // E_FAIL.
    for (FARPROC& e : g_dwm.entries) e = nullptr;
    FreeLibrary(g_dwm.library);
    g_dwm.library = nullptr;
}

HRESULT Xe_DwmWrapper::DwmGetWindowAttribute(HWND hwnd, DWORD attribute, void* data, DWORD size) {
    auto fn = reinterpret_cast<WindowAttributeGet>(
        reinterpret_cast<void (*)()>(g_dwm.entries[kGetWindowAttribute]));
    return fn ? fn(hwnd, attribute, data, size) : E_FAIL;
}

HRESULT Xe_DwmWrapper::DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* data,
                                             DWORD size) {
    auto fn = reinterpret_cast<WindowAttributeSet>(
        reinterpret_cast<void (*)()>(g_dwm.entries[kSetWindowAttribute]));
    return fn ? fn(hwnd, attribute, data, size) : E_FAIL;
}

HMODULE Xe_DwmWrapper::LoadedLibrary() {
    return g_dwm.library;
}

int Xe_DwmWrapper::UserCount() {
    return g_dwm.users;
}

// Valid indexes are 0 to 22, in the order of kNames; others give null, as does an unresolved
// entry.
FARPROC Xe_DwmWrapper::EntryPoint(int index) {
    return index >= 0 && index < kCount ? g_dwm.entries[index] : nullptr;
}
