// Xe_UxTheme: drawing with the visual styles of the system when it offers them,
// without linking the theme library. The library is loaded by file name from the
// system folder the first time an instance is made in a module; every call fails
// softly (0 or E_FAIL) when it could not be loaded, and the caller draws the classic
// way.
//
// This source is compiled into every module that draws with themes, its symbols
// hidden: each module keeps its own record of the library and of its live instances,
// and nothing is shared between modules. The record has no lock: instances are made
// and destroyed on one thread at a time (a module's own instance while the module
// loads and unloads, a window's member on its user-interface thread).
#pragma once

#include <xeport/com.h>
#include <xeport/module.h>
#include <xeport/uxtheme.h>
#include <xeport/wintypes.h>

#include <cstdint>

// The library's entry points in the order they are resolved.
#define XE_UXTHEME_ENTRIES(X)                                                                      \
    X(CloseThemeData)                                                                              \
    X(DrawThemeBackground)                                                                         \
    X(DrawThemeBackgroundEx)                                                                       \
    X(DrawThemeEdge)                                                                               \
    X(DrawThemeIcon)                                                                               \
    X(DrawThemeParentBackground)                                                                   \
    X(DrawThemeText)                                                                               \
    X(EnableThemeDialogTexture)                                                                    \
    X(EnableTheming)                                                                               \
    X(GetCurrentThemeName)                                                                         \
    X(GetThemeAppProperties)                                                                       \
    X(GetThemeBackgroundContentRect)                                                               \
    X(GetThemeBackgroundExtent)                                                                    \
    X(GetThemeBackgroundRegion)                                                                    \
    X(GetThemeBool)                                                                                \
    X(GetThemeColor)                                                                               \
    X(GetThemeDocumentationProperty)                                                               \
    X(GetThemeEnumValue)                                                                           \
    X(GetThemeFilename)                                                                            \
    X(GetThemeFont)                                                                                \
    X(GetThemeInt)                                                                                 \
    X(GetThemeIntList)                                                                             \
    X(GetThemeMargins)                                                                             \
    X(GetThemeMetric)                                                                              \
    X(GetThemePartSize)                                                                            \
    X(GetThemePosition)                                                                            \
    X(GetThemePropertyOrigin)                                                                      \
    X(GetThemeRect)                                                                                \
    X(GetThemeString)                                                                              \
    X(GetThemeSysBool)                                                                             \
    X(GetThemeSysColor)                                                                            \
    X(GetThemeSysColorBrush)                                                                       \
    X(GetThemeSysFont)                                                                             \
    X(GetThemeSysInt)                                                                              \
    X(GetThemeSysSize)                                                                             \
    X(GetThemeSysString)                                                                           \
    X(GetThemeTextExtent)                                                                          \
    X(GetThemeTextMetrics)                                                                         \
    X(GetWindowTheme)                                                                              \
    X(HitTestThemeBackground)                                                                      \
    X(IsAppThemed)                                                                                 \
    X(IsThemeActive)                                                                               \
    X(IsThemeBackgroundPartiallyTransparent)                                                       \
    X(IsThemeDialogTextureEnabled)                                                                 \
    X(IsThemePartDefined)                                                                          \
    X(OpenThemeData)                                                                               \
    X(SetThemeAppProperties)                                                                       \
    X(SetWindowTheme)                                                                              \
    X(OpenThemeDataEx)                                                                             \
    X(DrawThemeParentBackgroundEx)                                                                 \
    X(SetWindowThemeAttribute)

#define XE_UXTHEME_ENUM(name) XE_UXTHEME_##name,
enum Xe_UxThemeEntry { XE_UXTHEME_ENTRIES(XE_UXTHEME_ENUM) XE_UXTHEME_ENTRY_COUNT };
#undef XE_UXTHEME_ENUM

// The module's record: zero when the module loads.
struct XE_UXTHEME_API {
    HMODULE library; // the theme library while it is loaded
    int32_t users;   // live instances, counted also when the library is missing
    FARPROC entries[XE_UXTHEME_ENTRY_COUNT]; // null when not resolved
};

class Xe_UxTheme {
public:
    // Counts the instance; the first one of the module loads the library.
    Xe_UxTheme();
    // Closes what the instance holds, then lets the last instance unload the library.
    virtual ~Xe_UxTheme();
    Xe_UxTheme(const Xe_UxTheme&) = delete;
    Xe_UxTheme& operator=(const Xe_UxTheme&) = delete;

    // The system's answers, whatever the instance holds.
    BOOL IsThemeActive();
    DWORD GetThemeAppProperties();
    HRESULT SetWindowTheme(HWND window, LPCWSTR subAppName, LPCWSTR subIdList);

    // A theme of the instance's own for the window and class list: 1 when a handle is
    // held and counted (a second open while one is held ignores its class list and
    // only counts), 0 without one or while the window's own theme is borrowed.
    int OpenThemeData(HWND window, LPCWSTR classList);
    // One close for each successful open: S_OK while opens remain, the system's answer
    // at the last; E_FAIL for a borrowed handle.
    HRESULT CloseThemeData();
    // Borrows the window's own theme: 1 when taken, 0 while a handle is held or the
    // window has none. A borrowed handle is never closed by the wrapper.
    int GetWindowTheme(HWND window);
    // Gives a borrowed handle up: 1, or 0 (keeping it) for an owned one.
    int ReleaseWindowTheme();

    // Drawing and measuring with the handle held (the system fails without one).
    HRESULT DrawThemeBackground(HDC dc, int part, int state, LPCRECT rect, LPCRECT clip);
    HRESULT GetThemePartSize(HDC dc, int part, int state, LPCRECT rect, THEMESIZE kind, SIZE* size);
    HRESULT GetThemeBackgroundContentRect(HDC dc, int part, int state, LPCRECT bounds,
                                          LPRECT content);
    HRESULT GetThemeMargins(HDC dc, int part, int state, int property, LPCRECT rect,
                            MARGINS* margins);

    // The record of the module this code is compiled into.
    static const XE_UXTHEME_API& ModuleRecord();

protected:
    static void LoadUxTheme();
    static void FreeUxTheme();

    int32_t m_nOpenCount; // 0 none, n > 0 opened n times, -1 borrowed
    HTHEME m_hTheme;
};
