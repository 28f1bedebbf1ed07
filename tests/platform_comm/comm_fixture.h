// The fixture of the job and cache-manager tests: a platform global with its hidden
// window, a form, the scripted adapter module loaded under the scheme "tst", a document
// group and a data group, and helpers to run a request to its end.
#pragma once

#include <gtest/gtest.h>
#include <xeport/module.h>

#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "comm_doubles.h"
#include "xe_bin_dir.h"

namespace commtest {

class CommFixture : public testing::Test {
protected:
    // Whether SetUp loads the scripted module and makes its adapter "tst".
    virtual bool WithTestAdapter() const { return true; }

    void MakeTestAdapter() {
        ASSERT_EQ(0, (int)GetPlatformGlobalMng()->LoadComponentDll(XeBinDir().c_str(), u"1000", u"",
                                                                   u"XeTestAdp", u"XeTestAdp"));
        ASSERT_EQ(0, protocols->CreateProtocol(u"tst", u"XeTestAdp", u"XeTestAdp", nullptr, nullptr,
                                               -1, 0));
    }

    void SetUp() override {
        ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
        global = std::make_unique<CommPlatformGlobal>(handOver);
        form = std::make_unique<CommForm>(*global);
        protocols = global->GetProtocolMng();
        protocols->Init(2, 30, u"agent", XeBinDir().c_str(), nullptr, 0);
        protocols->SetContainer(global.get());
        if (WithTestAdapter()) MakeTestAdapter();
        cache = global->GetCacheMng();
        cache->m_pProtocols = protocols;
        cache->m_strBaseURL = u"tst://host/app/";
        cache->m_strCacheRoot = Xe_WString(u"") + CacheRoot().c_str();
        auto* data = new Xe_AppGroup;
        data->m_strPrefix = u"data";
        data->m_strExt = u"dat";
        data->m_nCacheLevel = XE_CACHELEVEL_NONE;
        data->SetURL(u"tst://host/svc/");
        dataGroups.Add(data);
        cache->SetDataGroupList(&dataGroups);
        receiver = std::make_unique<RecordingReceiver>(handOver, form.get());
    }
    void TearDown() override {
        receiver.reset();
        form.reset();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }

    static std::u16string CacheRoot() {
        const char* base = getenv("XDG_CACHE_HOME");
        std::string root = std::string(base ? base : "/tmp") + "/comm-test";
        return std::u16string(root.begin(), root.end());
    }

    Xe_Component* Adapter(const char16_t* id = u"tst") {
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(id));
        return wrap ? wrap->GetComponent() : nullptr;
    }
    void SetAdapter(const char16_t* name, const Xe_Variant& value) {
        ASSERT_EQ(0, Adapter()->SetProperty(name, nullptr, value));
    }
    void Script(const char16_t* script) { SetAdapter(u"Script", Xe_Variant(Xe_WString(script))); }
    int Requests() {
        Xe_Variant v;
        Adapter()->GetProperty(u"Requests", nullptr, v);
        return (int)v.ToInteger();
    }
    Xe_Result Transaction(const char16_t* url = u"data::query", const char16_t* argument = u"") {
        return cache->GetDataset(receiver.get(), u"svc", url, u"", nullptr, nullptr, u"", argument,
                                 u"cb", nullptr, -1, nullptr, 0, nullptr, -1);
    }
    // Runs messages until the pool is empty (every job delivered and freed).
    bool Drain(int ms = 5000) {
        return Pump([&] { return cache->m_jobs.Count() == 0; }, ms);
    }
    // Runs messages until the pool's first job has no running worker.
    bool WaitWorker(int ms = 5000) {
        return Pump(
            [&] {
                Xe_CommParam* job = cache->m_jobs.GetItem(0);
                return !job || !job->m_thread.HasHandle() || job->m_thread.IsFinished();
            },
            ms);
    }
    std::vector<std::string> Log() { return handOver.Log(); }

    HandOver handOver;
    std::unique_ptr<CommPlatformGlobal> global;
    std::unique_ptr<CommForm> form;
    std::unique_ptr<RecordingReceiver> receiver;
    Xe_ProtocolAdpWrapMng* protocols = nullptr;
    Xe_CacheMng* cache = nullptr;
    Xe_AppGroupList dataGroups;
};

} // namespace commtest
