// The worker the local-database benchmarks run: its one service definition served
// from memory, the recording driver DbLinkFakeU as its adapter.
#pragma once

#include <cstring>
#include <string>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeFrameLib/Xe_Provider.h"
#include "xe_bin_dir.h"

class LdbBenchWorker : public Xe_NQDBWorker {
public:
    LdbBenchWorker(Xe_EnvProvider* env, const char* doc) : Xe_NQDBWorker(env, nullptr), m_doc(doc) {}
    int RequestScript(const Xe_WString&, const Xe_WString&, Xe_Buffer& buffer) override {
        buffer.Set((const BYTE*)m_doc, (LONG)std::strlen(m_doc));
        return 0;
    }
    // The recording driver configured and the worker started; false when the
    // driver does not load.
    bool Start() {
        const std::u16string dir = XeBinDir();
        SetDriverPath(dir.c_str());
        SetDriverID(u"fake");
        SetDriverName(u"DbLinkFake");
        SetDriverVer(XE_ADAPTERDB_VERSION);
        return InitObject(0, u"") == 0;
    }

private:
    const char* m_doc;
};
