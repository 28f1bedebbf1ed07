// Folder, monitor, version and frame-size helpers.
#include "XePlatformLib/Xe_SystemHelpers.h"

#include <mutex>

#include "XeClassLib/Xe_Dir.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xeport/shlobj.h"
#include "xeport/sysparams.h"

namespace {

// Finds system folders, caches the per-user folder, reads a monitor's work area and works out how
// much a window's frame and bars add to its client area. The sizing functions share Metrics, which
// takes a size from the caller's table or from the system, and AddBars, which adds the menu and
// status bar heights last. Width and height are overwritten, not added to what the caller had in
// them. The cached folder is the state kept between calls, and its lock guards it.
constexpr int kMaxPath = 260;
constexpr int kStatusBarHeight = 19;

WCHAR g_userApp[kMaxPath];
std::mutex g_userAppLock;

struct FrameMetrics {
    int caption, menu, edgeW, edgeH, frameH, frameW, status;
};

// A table entry of 0 or more wins, so 0 is a real size and a negative entry asks for the system's.
// A systemIndex of -1 marks a size that GetSystemMetrics is not asked for: with no table, the
// status bar gets 19.
int Pick(const int* metrics, int slot, int systemIndex) {
    if (metrics && metrics[slot] >= 0) return metrics[slot];
    return systemIndex >= 0 ? GetSystemMetrics(systemIndex) : kStatusBarHeight;
}

// A table passed in must hold seven entries in this order. Slots 4 and 5 put the frame height
// before the width, while the edges in slots 2 and 3 go width first.
FrameMetrics Metrics(const int* metrics, bool dialogFrame) {
    FrameMetrics m;
    m.caption = Pick(metrics, 0, SM_CYCAPTION);
    m.menu = Pick(metrics, 1, SM_CYMENU);
    m.edgeW = Pick(metrics, 2, SM_CXEDGE);
    m.edgeH = Pick(metrics, 3, SM_CYEDGE);
    m.frameH = Pick(metrics, 4, dialogFrame ? SM_CYDLGFRAME : SM_CYFRAME);
    m.frameW = Pick(metrics, 5, dialogFrame ? SM_CXDLGFRAME : SM_CXFRAME);
    m.status = Pick(metrics, 6, -1);
    return m;
}

void AddBars(const FrameMetrics& m, int menu, int statusBar, int* height) {
    if (menu) *height += m.menu;
    if (statusBar) *height += m.status;
}

// Frame and edge count on both sides: with frameW 4 and edgeW 2 the width is 2 * (4 + 2) = 12. The
// caption counts once.
int SizingAdjust(int titleBar, int menu, int statusBar, int* width, int* height,
                 const int* metrics) {
    const FrameMetrics m = Metrics(metrics, false);
    *width = 2 * (m.frameW + m.edgeW);
    *height = 2 * (m.frameH + m.edgeH);
    if (titleBar) *height += m.caption;
    AddBars(m, menu, statusBar, height);
    return 1;
}

int SizingAdjustEx(int titleBar, int menu, int statusBar, int border, int resizable, int* width,
                   int* height, const int* metrics) {
    // Dialog frame sizes apply when resizable is 0, and also to a window with no title bar, border
    // 0 and resizable 1.
    const bool dialogFrame = resizable == 0 || (!titleBar && border == 0 && resizable == 1);
    const FrameMetrics m = Metrics(metrics, dialogFrame);
    const int fullW = 2 * (m.frameW + m.edgeW);
    const int fullH = 2 * (m.frameH + m.edgeH);
    if (titleBar) {
        *width = (border == 1 || resizable == 1) ? fullW : 2 * m.frameW;
        *height = border == 1 ? m.caption + fullH : resizable == 1 ? fullH : 2 * m.frameH;
    } else if (border == 1 || (border == 0 && resizable == 1)) {
        *width = fullW;
        *height = fullH;
    } else {
        *width = 0;
        *height = 0;
    }
    AddBars(m, menu, statusBar, height);
    return 1;
}

} // namespace

// Asks for the folder without creating it. path is overwritten even on failure, so test the result
// before using it; a non-empty path ends in "/".
extern "C" int Xe_GetSpacialFolderPath(int csidl, Xe_WString& path) {
    WCHAR buffer[kMaxPath] = {};
    const BOOL result = SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
    path = buffer;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != u'/') path += u"/";
    return result;
}

// The pointer stays good for the life of the process, as the buffer is static and is not rewritten
// once filled. On failure it holds an empty text, and the next call tries again.
const WCHAR* Xe_GetUserApp() {
    // Hosts log from their own threads; the buffer is filled once, under the lock.
    std::lock_guard<std::mutex> hold(g_userAppLock);
    if (g_userApp[0]) return g_userApp;
    Xe_WString folder;
    if (!Xe_GetSpacialFolderPath(CSIDL_LOCAL_APPDATA, folder) || folder.IsEmpty()) return g_userApp;
    folder += u"kestrova/";
    // A folder that does not fit stays unset rather than cut to another folder.
    if (folder.GetLength() >= kMaxPath) return g_userApp;
    // The folder is made before the buffer is filled, so a failed MakeDir is not remembered as a
    // success.
    if (!Xe_Dir::MakeDir((const WCHAR*)folder, 1)) return g_userApp;
    xe_strcpyW(g_userApp, (const WCHAR*)folder);
    return g_userApp;
}

extern "C" int IsWin98() {
    return 0;
}

extern "C" int IsAfterVista() {
    return 1;
}

extern "C" int IsProtectedMode() {
    return 0;
}

extern "C" int GetMonitorWorkArea(RECT* out, HWND window) {
    if (!out) return 0;
    MONITORINFO info = {};
    info.cbSize = sizeof(MONITORINFO);
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoW(monitor, &info) == 1) {
        *out = info.rcWork;
        return 1;
    }
    // Without a usable monitor the answer is the primary monitor's work area.
    return SystemParametersInfoW(SPI_GETWORKAREA, 0, out, 0);
}

extern "C" int GetCurrentClientAreaAdjust(int titleBar, int menu, int statusBar, int* width,
                                          int* height, const int* metrics) {
    return SizingAdjust(titleBar, menu, statusBar, width, height, metrics);
}

extern "C" int GetCurrentChildFrmClientAreaAdjust(int titleBar, int statusBar, int* width,
                                                  int* height, const int* metrics) {
    return SizingAdjust(titleBar, 0, statusBar, width, height, metrics);
}

extern "C" int GetCurrentDialogClientAreaAdjust(int titleBar, int menu, int statusBar, int* width,
                                                int* height, const int* metrics) {
    // Dialogs count the frame alone, without the edges that SizingAdjust adds.
    const FrameMetrics m = Metrics(metrics, true);
    *width = 2 * m.frameW;
    *height = 2 * m.frameH;
    if (titleBar) *height += m.caption;
    AddBars(m, menu, statusBar, height);
    return 1;
}

extern "C" int GetCurrentClientAreaAdjustEx(int titleBar, int menu, int statusBar, int border,
                                            int resizable, int* width, int* height,
                                            const int* metrics) {
    return SizingAdjustEx(titleBar, menu, statusBar, border, resizable, width, height, metrics);
}

extern "C" int GetCurrentChildFrmClientAreaAdjustEx(int titleBar, int statusBar, int border,
                                                    int resizable, int* width, int* height,
                                                    const int* metrics) {
    return SizingAdjustEx(titleBar, 0, statusBar, border, resizable, width, height, metrics);
}

extern "C" int GetCurrentDialogClientAreaAdjustEx(int titleBar, int menu, int statusBar, int border,
                                                  int resizable, int* width, int* height,
                                                  const int* metrics) {
    const FrameMetrics m = Metrics(metrics, true);
    if (!titleBar && border == 0 && resizable == 0) {
        *width = 0;
        *height = 0;
    } else {
        *width = 2 * m.frameW;
        *height = 2 * m.frameH;
        // As in SizingAdjustEx, the caption counts just when border is 1.
        if (titleBar && border == 1) *height += m.caption;
    }
    AddBars(m, menu, statusBar, height);
    return 1;
}

// Gives the position in WCHAR units, or -1 for no match or a null argument.
int Xe_FindNoCase(const WCHAR* text, const WCHAR* pattern) {
    if (!text || !pattern) return -1;
    const WCHAR* at = xe_stristrW(text, pattern);
    return at ? int(at - text) : -1;
}
