// The application object as the frame classes see it, and the trace log.
#include "XeHostFrame/XeHostApp.h"

#include <xeport/clock.h>
#include <xeport/mfcframe.h>

#include <cstdio>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_Dir.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

// Gives the frame classes their application object, parses integers and appends to the trace log.
// Get prefers the object passed to Register and otherwise casts the framework's application, which
// yields null if that is of another type. Each log call opens and closes the file itself.
UINT WM_INSTANCE_ACTIVATE = 0;

namespace {
XeHostApp* g_registered = nullptr;
} // namespace

XeHostApp* XeHostApp::Get() {
    if (g_registered) return g_registered;
    return dynamic_cast<XeHostApp*>(AfxGetApp());
}

void XeHostApp::Register(XeHostApp* app) {
    g_registered = app;
}

int XeWtoi(const WCHAR* s) {
    if (!s) return 0;
    while (*s == u' ' || *s == u'\t' || *s == u'\n' || *s == u'\r') ++s;
    bool negative = false;
    if (*s == u'+' || *s == u'-') negative = *s++ == u'-';
    long long v = 0;
    // Once past 0x80000000 further digits are skipped, so v cannot overflow: 99999999999 stops at
    // 9999999999 and is then clamped to 2147483647.
    for (; *s >= u'0' && *s <= u'9'; ++s)
        if (v <= 0x80000000LL) v = v * 10 + (*s - u'0');
    if (negative) v = -v;
    return (int)(v > 0x7FFFFFFFLL ? 0x7FFFFFFFLL : v < -0x80000000LL ? -0x80000000LL : v);
}

void WriteTraceLog(const WCHAR* text) {
    Xe_WString folder(Xe_GetUserApp());
    folder += u"Pellmora/Kestrova330U/";
    Xe_Dir::MakeDir((const WCHAR*)folder, 1);
    Xe_WString path(folder);
    path += u"TraceLog_Kestrova.txt";
    Xe_File file;
    // Appending: records of several processes land whole, one after the other.
    if (file.Open((const WCHAR*)path, "a") != 0) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "[%04d%02d%02d:%02d:%02d:%02d]", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    Xe_AString bytes(stamp);
    bytes += Xe_AString(text ? text : u"", -1, 0);
    // Existing pairs are reduced first; otherwise the next step would turn "\r\n" into "\r\r\n".
    bytes.Replace("\r\n", "\n");
    bytes.Replace("\n", "\r\n");
    file.Write((const char*)bytes, bytes.GetLength(), 0);
    file.Close();
}
