// A stand-in for the system's theme library, exporting its 51 entry points under
// their names. Themes are active; OpenThemeData hands out a handle per call (none for
// the class list "none"), GetWindowTheme the window's own handle. The calls are
// counted for the tests, which read them through FakeUxThemeCount.
#include <xeport/com.h>
#include <xeport/uxtheme.h>

#include <cstring>

namespace {

// Nothing here sets these counters back, so they run on for as long as the library stays loaded,
// and a test that is not the first to use it has to compare values from before and after its own
// calls.
int g_opens = 0;
int g_closes = 0;
int g_windowThemeCloses = 0;
int g_setWindowTheme = 0;
int g_draws = 0;
HTHEME g_lastDrawn = nullptr;
int g_active = 1;
// Only the addresses of these bytes matter: each successful open hands out the next one as a
// distinct handle, and their contents are never read.
char g_handles[64];
char g_windowTheme;

// Compares case-sensitively; a null string matches nothing, not even an empty one. The loop stops
// at the first difference or at the end of a, so "non" against "none" ends on 0 versus 'e' and is
// false.
bool Same(LPCWSTR a, const char16_t* b) {
    if (!a) return false;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

} // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT BOOL IsThemeActive() {
    return g_active;
}
FAKE_EXPORT DWORD GetThemeAppProperties() {
    return 3;
}
FAKE_EXPORT HRESULT SetWindowTheme(HWND, LPCWSTR, LPCWSTR) {
    ++g_setWindowTheme;
    return S_OK;
}
FAKE_EXPORT HTHEME OpenThemeData(HWND, LPCWSTR classes) {
    // A refused open is not counted. Closing never lowers g_opens, so after 64 successful opens
    // each further one yields null, even if all the earlier handles were closed.
    if (Same(classes, u"none") || g_opens >= (int)sizeof g_handles) return nullptr;
    return &g_handles[g_opens++];
}
FAKE_EXPORT HRESULT CloseThemeData(HTHEME theme) {
    // The window's own handle is counted apart, which keeps "closes" comparable with "opens". Any
    // other value, null included, counts as an ordinary close.
    if (theme == &g_windowTheme)
        ++g_windowThemeCloses;
    else
        ++g_closes;
    return S_OK;
}
FAKE_EXPORT HTHEME GetWindowTheme(HWND window) {
    return window ? &g_windowTheme : nullptr;
}
FAKE_EXPORT HRESULT DrawThemeBackground(HTHEME theme, HDC, int, int, LPCRECT, LPCRECT) {
    // Counting comes before the null check, so a failed draw also raises the count and leaves
    // g_lastDrawn null.
    ++g_draws;
    g_lastDrawn = theme;
    return theme ? S_OK : E_FAIL;
}
FAKE_EXPORT HRESULT GetThemePartSize(HTHEME theme, HDC, int, int, LPCRECT, THEMESIZE, SIZE* size) {
    if (!theme || !size) return E_FAIL;
    size->cx = 13;
    size->cy = 17;
    return S_OK;
}
FAKE_EXPORT HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int, int, LPCRECT bounds,
                                                  LPRECT content) {
    // The content is the bounds shrunk by one on each side: (0, 0, 20, 10) gives (1, 1, 19, 9).
    // There is no clamping, so bounds less than 2 wide or high come out inverted.
    if (!theme || !bounds || !content) return E_FAIL;
    *content = RECT{bounds->left + 1, bounds->top + 1, bounds->right - 1, bounds->bottom - 1};
    return S_OK;
}
FAKE_EXPORT HRESULT GetThemeMargins(HTHEME theme, HDC, int, int, int, LPCRECT, MARGINS* margins) {
    if (!theme || !margins) return E_FAIL;
    *margins = MARGINS{1, 2, 3, 4};
    return S_OK;
}

// The entry points no caller uses here answer nothing.
#define FAKE_STUB(name)                                                                            \
    FAKE_EXPORT int name() {                                                                       \
        return 0;                                                                                  \
    }
// For the entry points that return an HRESULT, 0 reads as S_OK, yet output arguments stay
// untouched.
FAKE_STUB(DrawThemeBackgroundEx)
FAKE_STUB(DrawThemeEdge)
FAKE_STUB(DrawThemeIcon)
FAKE_STUB(DrawThemeParentBackground)
FAKE_STUB(DrawThemeText)
FAKE_STUB(EnableThemeDialogTexture)
FAKE_STUB(EnableTheming)
FAKE_STUB(GetCurrentThemeName)
FAKE_STUB(GetThemeBackgroundExtent)
FAKE_STUB(GetThemeBackgroundRegion)
FAKE_STUB(GetThemeBool)
FAKE_STUB(GetThemeColor)
FAKE_STUB(GetThemeDocumentationProperty)
FAKE_STUB(GetThemeEnumValue)
FAKE_STUB(GetThemeFilename)
FAKE_STUB(GetThemeFont)
FAKE_STUB(GetThemeInt)
FAKE_STUB(GetThemeIntList)
FAKE_STUB(GetThemeMetric)
FAKE_STUB(GetThemePosition)
FAKE_STUB(GetThemePropertyOrigin)
FAKE_STUB(GetThemeRect)
FAKE_STUB(GetThemeString)
FAKE_STUB(GetThemeSysBool)
FAKE_STUB(GetThemeSysColor)
FAKE_STUB(GetThemeSysColorBrush)
FAKE_STUB(GetThemeSysFont)
FAKE_STUB(GetThemeSysInt)
FAKE_STUB(GetThemeSysSize)
FAKE_STUB(GetThemeSysString)
FAKE_STUB(GetThemeTextExtent)
FAKE_STUB(GetThemeTextMetrics)
FAKE_STUB(HitTestThemeBackground)
FAKE_STUB(IsAppThemed)
FAKE_STUB(IsThemeBackgroundPartiallyTransparent)
FAKE_STUB(IsThemeDialogTextureEnabled)
FAKE_STUB(IsThemePartDefined)
FAKE_STUB(SetThemeAppProperties)
FAKE_STUB(OpenThemeDataEx)
FAKE_STUB(DrawThemeParentBackgroundEx)
FAKE_STUB(SetWindowThemeAttribute)

// What the tests read: "opens", "closes", "windowThemeCloses", "setWindowTheme",
// "draws", "lastDrawnIsWindowTheme"; -1 for another name. "active" with a value of 0 or
// 1 switches IsThemeActive's answer.
FAKE_EXPORT int FakeUxThemeCount(const char* what, int value) {
    if (!std::strcmp(what, "opens")) return g_opens;
    if (!std::strcmp(what, "closes")) return g_closes;
    if (!std::strcmp(what, "windowThemeCloses")) return g_windowThemeCloses;
    if (!std::strcmp(what, "setWindowTheme")) return g_setWindowTheme;
    if (!std::strcmp(what, "draws")) return g_draws;
    if (!std::strcmp(what, "lastDrawnIsWindowTheme")) return g_lastDrawn == &g_windowTheme;
    // This stores the value unchecked and returns it, so asking for "active" always sets it too;
    // the other names ignore the value.
    if (!std::strcmp(what, "active")) return g_active = value;
    return -1;
}
