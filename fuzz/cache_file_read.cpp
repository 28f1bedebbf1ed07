// Arbitrary bytes as a real-mode cache file: written where a request's cache file
// lies and read back through ReadCacheFile. Whatever the bytes, the read must not
// over-read, and a copy it accepts must carry the header it was read from. The same
// bytes as a transaction's cached answer then go through the worker-side request, which
// reads a copy it accepts back into datasets and variables.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "fuzz_temp.h"
#include "xeport/utf.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Answers every request with nothing: an unchanged copy.
class Unchanged : public Xe_ProtocolObject {
public:
    int CallBackFromMainWnd(void*) override { return 0; }
    int GetDataset(XE_PROTOCOLPARAM*) override { return 0; }
    int GetNextData(XE_PROTOCOLPARAM* record) override {
        record->nPartKind = 11;
        return 0;
    }
    int GetScript(XE_PROTOCOLPARAM*) override { return 0; }
    void Stop() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = XeFuzzTempDir() + "/xe_cache_fuzz_" + std::to_string(getpid());
    SetRealMode(1);
    Xe_CacheMng mng;
    mng.m_strCacheRoot = Xe_WString(xeport::Utf8ToUtf16(root).c_str());
    mng.m_nSessionSerial = 5;
    mng.MakeDir(mng.m_strCacheRoot);
    const Xe_WString path =
        mng.m_strCacheRoot + u"/" + Xe_CacheMng::GetCacheFileName(u"doc", u"xml", u"", 0);
    Xe_Buffer bytes(data, (LONG)size);
    if (mng.SaveFile(path, bytes, bytes.GetLength()) != (int)size) return 0;

    Xe_Buffer body;
    Xe_WString date, version;
    int level = 3;
    DWORD serial = 0;
    const int n = mng.ReadCacheFile(u"doc", u"utf-8", u"", u"xml", u"", body, date, 0, 0, level,
                                    version, serial);
    Check(n == body.GetLength() || n <= 0);
    if (size < 64) Check(n <= 0);
    // The header pieces alone, straight from memory.
    Xe_Buffer rest;
    Xe_CacheMng::GetCacheInfo(bytes, level, version, serial, date, rest);
    Check(rest.GetLength() <= (LONG)size);
    Xe_CacheMng::IsSessionFile(path);

    // A transaction whose cache file holds the bytes.
    const Xe_WString dataPath =
        mng.m_strCacheRoot + u"/" + Xe_CacheMng::GetCacheFileName(u"q", u"dat", u"", 1);
    if (mng.SaveFile(dataPath, bytes, bytes.GetLength()) != (int)size) return 0;
    Unchanged request;
    for (int jobLevel : {2, 3}) {
        Xe_CommParam job;
        job.m_pCacheMng = &mng;
        job.m_pProtocolObject = &request;
        job.m_nJobType = 1;
        job.m_nCacheLevel = jobLevel;
        job.m_nCodePage = 65001;
        job.m_strRequestName = u"q";
        job.m_strCacheExt = u"dat";
        Check(mng.GetDataset(&job) == 0);
        // The manager has no adapters: the request object is only forgotten.
        job.m_pProtocolObject = nullptr;
    }
    return 0;
}
