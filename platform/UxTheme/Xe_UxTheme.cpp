// The theme wrapper: the library is loaded once per module and its entry points
// resolved by name; each call tests the entry it needs and fails softly without it.
#include "XeUxTheme/Xe_UxTheme.h"

#include <xeport/sysdir.h>
#include <xeport/sysinfo.h>

#include <string>

namespace {

// Zero when the module loads, before any instance is made.
XE_UXTHEME_API g_theme;

const char* const kEntryNames[XE_UXTHEME_ENTRY_COUNT] = {
#define XE_UXTHEME_NAME(name) #name,
    XE_UXTHEME_ENTRIES(XE_UXTHEME_NAME)
#undef XE_UXTHEME_NAME
};

typedef HRESULT (*CloseThemeDataFn)(HTHEME);
typedef HTHEME (*GetWindowThemeFn)(HWND);
typedef HTHEME (*OpenThemeDataFn)(HWND, LPCWSTR);

// The entry point as its own type, null without the library or the entry.
template <class Fn> Fn Entry(Xe_UxThemeEntry which) {
    return g_theme.library
               ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(g_theme.entries[which]))
               : nullptr;
}

// A call of the entry with the arguments as they are typed, or the answer without it.
template <class R, class... A> R Forward(Xe_UxThemeEntry which, R without, A... args) {
    auto fn = Entry<R (*)(A...)>(which);
    return fn ? fn(args...) : without;
}

// Visual styles came with Windows 5.1.
bool SystemHasThemes() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) return false;
    return version.dwMajorVersion > 5 ||
           (version.dwMajorVersion == 5 && version.dwMinorVersion > 0);
}

} // namespace

const XE_UXTHEME_API& Xe_UxTheme::ModuleRecord() {
    return g_theme;
}

void Xe_UxTheme::LoadUxTheme() {
    // A load that failed or was skipped is not tried again while any instance lives.
    if (g_theme.library || g_theme.users != 0) {
        ++g_theme.users;
        return;
    }
    g_theme.users = 1;
    if (!SystemHasThemes()) return;
    WCHAR folder[520];
    const UINT length = GetSystemDirectoryW(folder, 520);
    if (length == 0 || length >= 520) return;
    std::u16string path(folder, length);
    path += u"/UxTheme.dll";
    g_theme.library = LoadLibraryW(path.c_str());
    if (!g_theme.library) return;
    for (int i = 0; i < XE_UXTHEME_ENTRY_COUNT; ++i)
        g_theme.entries[i] = GetProcAddress(g_theme.library, kEntryNames[i]);
}

void Xe_UxTheme::FreeUxTheme() {
    --g_theme.users;
    if (!g_theme.library || g_theme.users > 0) return;
    for (FARPROC& entry : g_theme.entries) entry = nullptr;
    FreeLibrary(g_theme.library);
    g_theme.library = nullptr;
}

Xe_UxTheme::Xe_UxTheme() : m_nOpenCount(0), m_hTheme(nullptr) {
    LoadUxTheme();
}

Xe_UxTheme::~Xe_UxTheme() {
    // An owned handle opened once is closed; a borrowed one is left to its window.
    if (m_hTheme) CloseThemeData();
    FreeUxTheme();
}

BOOL Xe_UxTheme::IsThemeActive() {
    return Forward<BOOL>(XE_UXTHEME_IsThemeActive, FALSE);
}

DWORD Xe_UxTheme::GetThemeAppProperties() {
    return Forward<DWORD>(XE_UXTHEME_GetThemeAppProperties, 0);
}

HRESULT Xe_UxTheme::SetWindowTheme(HWND window, LPCWSTR subAppName, LPCWSTR subIdList) {
    return Forward<HRESULT>(XE_UXTHEME_SetWindowTheme, E_FAIL, window, subAppName, subIdList);
}

int Xe_UxTheme::OpenThemeData(HWND window, LPCWSTR classList) {
    auto fn = Entry<OpenThemeDataFn>(XE_UXTHEME_OpenThemeData);
    if (!fn) return 0;
    if (!m_hTheme) {
        m_hTheme = fn(window, classList);
        if (!m_hTheme) return 0;
    }
    if (m_nOpenCount < 0) return 0;
    ++m_nOpenCount;
    return 1;
}

HRESULT Xe_UxTheme::CloseThemeData() {
    auto fn = Entry<CloseThemeDataFn>(XE_UXTHEME_CloseThemeData);
    // Without an open handle there is nothing to close, and the count must not go below
    // zero, where it would read as a borrowed handle.
    if (!fn || m_nOpenCount <= 0 || !m_hTheme) return E_FAIL;
    if (--m_nOpenCount > 0) return S_OK;
    const HRESULT result = fn(m_hTheme);
    m_hTheme = nullptr;
    return result;
}

int Xe_UxTheme::GetWindowTheme(HWND window) {
    auto fn = Entry<GetWindowThemeFn>(XE_UXTHEME_GetWindowTheme);
    if (!fn || m_hTheme) return 0;
    m_hTheme = fn(window);
    if (!m_hTheme) return 0;
    m_nOpenCount = -1;
    return 1;
}

int Xe_UxTheme::ReleaseWindowTheme() {
    if (!g_theme.library || !m_hTheme || m_nOpenCount >= 0) return 0;
    if (++m_nOpenCount != 0) return 0;
    m_hTheme = nullptr;
    return 1;
}

HRESULT Xe_UxTheme::DrawThemeBackground(HDC dc, int part, int state, LPCRECT rect, LPCRECT clip) {
    return Forward<HRESULT>(XE_UXTHEME_DrawThemeBackground, E_FAIL, m_hTheme, dc, part, state, rect,
                            clip);
}

HRESULT Xe_UxTheme::GetThemePartSize(HDC dc, int part, int state, LPCRECT rect, THEMESIZE kind,
                                     SIZE* size) {
    return Forward<HRESULT>(XE_UXTHEME_GetThemePartSize, E_FAIL, m_hTheme, dc, part, state, rect,
                            kind, size);
}

HRESULT Xe_UxTheme::GetThemeBackgroundContentRect(HDC dc, int part, int state, LPCRECT bounds,
                                                  LPRECT content) {
    return Forward<HRESULT>(XE_UXTHEME_GetThemeBackgroundContentRect, E_FAIL, m_hTheme, dc, part,
                            state, bounds, content);
}

HRESULT Xe_UxTheme::GetThemeMargins(HDC dc, int part, int state, int property, LPCRECT rect,
                                    MARGINS* margins) {
    return Forward<HRESULT>(XE_UXTHEME_GetThemeMargins, E_FAIL, m_hTheme, dc, part, state, property,
                            rect, margins);
}
