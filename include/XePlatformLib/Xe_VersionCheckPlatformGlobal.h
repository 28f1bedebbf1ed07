// Xe_VersionCheckPlatformGlobal: a platform global that reads only the version
// information of a start document: its version, the URL groups, the resource group
// and the domain. It holds the cached copy of a start document for one comparison
// with the running application, whose stale cache files it then deletes.
#pragma once

#include "XePlatformLib/Xe_PlatformGlobal.h"

class XE_PLATFORM_API Xe_VersionCheckPlatformGlobal : public Xe_PlatformGlobal {
public:
    Xe_VersionCheckPlatformGlobal() {}
    ~Xe_VersionCheckPlatformGlobal() override {}

    // Reads the version information of a start document; the count is not used.
    Xe_Result SetStream(const Xe_WString& url, Xe_Buffer& data, int count);
    // Compares this (the cached document) with the current application and deletes
    // the cache files the current versions make stale. -1 without a cache folder.
    Xe_Result ExecCacheControl(Xe_PlatformGlobal& current);

    // Versions compare by their dotted parts: a run of digits as a number (the text
    // order decides between equal numbers written differently, "01" before "1"),
    // anything else by code units without regard to case. Negative, 0 or positive.
    static int CompareVersion(const Xe_WString& a, const Xe_WString& b);

protected:
    Xe_Result MakeCIMainInfo(const Xe_DOMElemList& children);
};
