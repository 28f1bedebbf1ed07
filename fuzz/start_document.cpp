// Start documents handed to SetStream: arbitrary bytes read as binary or text XML,
// truncated documents and servers' error answers, by a platform global and by a
// version-check global compared with an application over an empty cache. Every
// answer is one of the coded results, and the cache folder stays empty.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_VersionCheckPlatformGlobal.h"
#include "fuzz_temp.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class FuzzGlobal : public Xe_PlatformGlobal {
public:
    void AddLog(const Xe_WString&, int) override {}
};

std::string g_cache;

bool Empty(const std::string& folder) {
    std::error_code ec;
    return std::filesystem::is_empty(folder, ec) && !ec;
}

bool Among(LONG code, std::initializer_list<LONG> codes) {
    for (LONG c : codes)
        if (c == code) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The trace file the documents switch lives under a private data folder.
    std::string base = XeFuzzTempDir() + "/kestrova-startdoc-XXXXXX";
    Check(mkdtemp(base.data()) != nullptr);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    g_cache = base + "/cache";
    std::filesystem::create_directories(g_cache);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_cache.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    const Xe_WString url(u"http://h/app/start.xml");
    const Xe_WString cache(g_cache.c_str(), -1, 65001);
    Xe_Buffer bytes;
    bytes.Set(data, (LONG)size);

    {
        FuzzGlobal global;
        global.m_strStartURL = url;
        global.GetCacheMng()->m_strCacheRoot = cache;
        const LONG code = global.SetStream(url, bytes, (int)size);
        Check(Among(code, {0, -1, (LONG)0x83b03001, (LONG)0x83b03020, (LONG)0x83b03026,
                           (LONG)0x83b03067, (LONG)0x83b03103}));
    }
    {
        FuzzGlobal current;
        current.m_strStartURL = url;
        current.GetCacheMng()->m_strCacheRoot = cache;
        Xe_VersionCheckPlatformGlobal check;
        const Xe_Result read = check.SetStream(url, bytes, (int)size);
        Check(Among(read.GetLastCode(),
                    {0, (LONG)0x83b03001, (LONG)0x83b03026, (LONG)0x83b03046}));
        if (read.GetLastCode() == 0) Check(check.ExecCacheControl(current).GetLastCode() == 0);
    }
    Check(Empty(g_cache));
    GetPlatformGlobalMng()->m_nTraceMode = 1;
    return 0;
}
