// The whole start-up of an application against the scripted adapter module: the start
// document arrives from a worker, the host hears each step in order and the forms that
// waited load at the end.
#include <gtest/gtest.h>

#include <xeport/module.h>
#include <xeport/threadid.h>
#include <xeport/user.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "comm_doubles.h"
#include "global_test_util.h"
#include "recording_host.h"
#include "xe_bin_dir.h"

namespace {

using commtest::Pump;

class StartupFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
        protocols = global.GetProtocolMng();
        protocols->Init(2, 30, u"agent", XeBinDir().c_str(), nullptr, 0);
        protocols->SetContainer(&global);
        ASSERT_EQ(0, (int)GetPlatformGlobalMng()->LoadComponentDll(XeBinDir().c_str(), u"1000", u"",
                                                                   u"XeTestAdp", u"XeTestAdp"));
        ASSERT_EQ(0, protocols->CreateProtocol(u"tst", u"XeTestAdp", u"XeTestAdp", nullptr, nullptr,
                                               -1, 0));
        cache = global.GetCacheMng();
        cache->m_pProtocols = protocols;
        cache->m_strBaseURL = u"tst://host/app/";
        const char* base = getenv("XDG_CACHE_HOME");
        const std::string root = std::string(base ? base : "/tmp") + "/startup-flow";
        cache->m_strCacheRoot = Xe_WString(root.c_str(), -1, 65001);
        global.m_strStartURL = u"tst://host/app/start.xml";
    }
    void TearDown() override {
        if (owned) {
            global.DeleteLoadContainer(&form);
            global.SetEventHandler(nullptr);
            owned.reset();
        }
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    void Serve(const std::u16string& script, int sync = 0) {
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(u"tst"));
        ASSERT_NE(nullptr, wrap);
        Xe_Component* adapter = wrap->GetComponent();
        ASSERT_EQ(0, adapter->SetProperty(u"Script", nullptr, Xe_Variant(Xe_WString(script.c_str()))));
        ASSERT_EQ(0, adapter->SetProperty(u"Sync", nullptr, Xe_Variant((LONG)sync)));
        ASSERT_EQ(0, adapter->SetProperty(u"UseCache", nullptr, Xe_Variant((LONG)0)));
    }
    Xe_Component* Adapter() {
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(u"tst"));
        return wrap ? wrap->GetComponent() : nullptr;
    }
    int Requests() {
        Xe_Variant count;
        Adapter()->GetProperty(u"Requests", nullptr, count);
        return count.ToInteger();
    }
    bool RunUntil(const std::string& prefix) {
        const bool reached = Pump([&] { return Index(prefix) >= 0; });
        if (!reached)
            for (const std::string& c : host.calls) ADD_FAILURE() << c;
        if (!reached)
            for (size_t i = 0; i < global.reports.size(); ++i) ADD_FAILURE() << std::hex << global.reports[i];
        return reached;
    }
    // The position among the host calls, leaving out the busy signals of the downloads.
    int Index(const std::string& prefix) const {
        int at = 0;
        for (const std::string& c : host.calls) {
            if (c.rfind("OnCommunication(", 0) == 0) continue;
            if (c.rfind(prefix, 0) == 0) return at;
            ++at;
        }
        return -1;
    }
    const std::string& Call(const std::string& prefix) const {
        static const std::string none = "<none>";
        for (const std::string& c : host.calls)
            if (c.rfind(prefix, 0) == 0) return c;
        return none;
    }

    std::unique_ptr<RecordingGlobal> owned = std::make_unique<RecordingGlobal>();
    RecordingGlobal& global = *owned;
    RecordingGlobal form;
    RecordingHost host;
    Xe_ProtocolAdpWrapMng* protocols = nullptr;
    Xe_CacheMng* cache = nullptr;
};

const char16_t* kPlain =
    u"answer=<?xml version=\"1.0\"?><ConnectGroup Id=\"flow\">"
    u"<AppGroups><AppGroup Prefix=\"app\" Version=\"1\" CacheLevel=\"session\" Ext=\"xml\">"
    u"<Script Prefix=\"app\" Url=\"tst://host/app\" Version=\"1\"/></AppGroup></AppGroups>"
    u"<MDIInfo Kind=\"tabs\"/><DockBars/><Menu/></ConnectGroup>";

TEST_F(StartupFlow, AStartDocumentAloneStartsTheApplicationInOrder) {
    Serve(kPlain);
    ASSERT_EQ(0, global.GetCIMainInfo(&host, &form));
    // A second request while the first runs only waits with it.
    EXPECT_EQ(0, global.GetCIMainInfo(&host, &form));
    ASSERT_TRUE(RunUntil("OnNavigateComplete("));
    const std::string url = "tst://host/app/start.xml";
    EXPECT_EQ(0, Index("OnBeforeNavigate(PellMain," + url + "," + url + ")"));
    const int loaded = Index("OnLoadCompleted(PellMain,");
    const int mdi = Index("OnMDIInfo("), dock = Index("OnDockInfo("), menu = Index("OnLoadMenu(");
    const int done = Index("OnNavigateComplete(PellMain," + url + "," + url + ")");
    EXPECT_EQ(1, loaded);
    EXPECT_LT(loaded, mdi);
    EXPECT_LT(mdi, dock);
    EXPECT_LT(dock, menu);
    EXPECT_LT(menu, done);
    // Neither a domain nor an image list was asked for.
    EXPECT_EQ(-1, Index("OnBeforeNavigate(PellDomain"));
    EXPECT_EQ(-1, Index("OnBeforeNavigate(PellImage"));
    EXPECT_EQ(-1, Index("OnLoadFail("));
    EXPECT_EQ(XE_CONTAINER_STARTED, global.GetLoadState());
    EXPECT_EQ(&global, form.GetPlatformGlobal());

    // A handler that comes later hears the same start information, without a download.
    RecordingHost late;
    global.SetEventHandler(&late);
    global.FireLoadPlatformGlobal();
    ASSERT_EQ(4u, late.calls.size());
    EXPECT_EQ(0u, late.calls[0].rfind("OnMDIInfo(", 0));
    EXPECT_EQ(0u, late.calls[3].rfind("OnNavigateComplete(PellMain", 0));
}

// The hidden window of the platform global, watched for its end: how many jobs its cache
// manager still held then.
WNDPROC g_hiddenWindowProc = nullptr;
Xe_CacheMng* g_watchedCache = nullptr;
int g_jobsWhenTheWindowWent = -1;

LRESULT CALLBACK WatchTheEnd(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY && g_watchedCache) g_jobsWhenTheWindowWent = g_watchedCache->m_jobs.Count();
    return CallWindowProcW(g_hiddenWindowProc, hwnd, msg, wParam, lParam);
}

// A worker still running when the application goes may hand its job back at any moment,
// through the hidden window: the platform global stops and joins it, and frees its job,
// before the window goes.
TEST_F(StartupFlow, AnApplicationDestroyedDuringItsStartDownloadEndsTheWorkerBeforeItsWindow) {
    Serve(std::u16string(u"delay=60000;") + kPlain);
    ASSERT_EQ(0, global.GetCIMainInfo(&host, &form));
    ASSERT_TRUE(Pump([&] { return Requests() == 1; }));
    ASSERT_EQ(1, cache->m_jobs.Count());
    Xe_PlatformGlobalWnd32* window = global.GetDefaultPlatformGlobalWnd32();
    ASSERT_TRUE(window && window->m_hWnd);
    g_watchedCache = cache;
    g_jobsWhenTheWindowWent = -1;
    g_hiddenWindowProc =
        (WNDPROC)SetWindowLongPtrW(window->m_hWnd, GWLP_WNDPROC, (LONG_PTR)&WatchTheEnd);
    global.DeleteLoadContainer(&form);
    owned.reset();
    g_watchedCache = nullptr;
    EXPECT_EQ(0, g_jobsWhenTheWindowWent);
    // Nothing reached the host after the request began.
    EXPECT_EQ(-1, Index("OnLoadCompleted("));
    EXPECT_EQ(-1, Index("OnLoadFail("));
}

TEST_F(StartupFlow, AFailedStartDownloadIsReportedAndMayBeAskedAgain) {
    Serve(u"answer=x;fail=0");
    ASSERT_EQ(0, global.GetCIMainInfo(&host, &form));
    ASSERT_TRUE(RunUntil("OnLoadFail("));
    EXPECT_EQ(0, Index("OnBeforeNavigate(PellMain,"));
    EXPECT_EQ(0u, Call("OnLoadFail(").rfind("OnLoadFail(PellMain,,", 0));
    EXPECT_EQ(0, global.GetLoadState());
    EXPECT_EQ(-1, Index("OnNavigateComplete("));

    host.calls.clear();
    Serve(kPlain);
    ASSERT_EQ(0, global.GetCIMainInfo(&host, &form));
    EXPECT_TRUE(RunUntil("OnNavigateComplete(PellMain"));
}

TEST_F(StartupFlow, AFailedImageDownloadEndsTheStartUnderTheImageName) {
    Serve(u"answer=<?xml version=\"1.0\"?><ConnectGroup Id=\"img\"><AppGroups>"
          u"<AppGroup Prefix=\"app\" Version=\"1\" CacheLevel=\"session\" Ext=\"xml\">"
          u"<Resource Prefix=\"res\" Url=\"tst://host/res\" Version=\"1\"/></AppGroup>"
          u"</AppGroups><Resource Url=\"tst://host/res\" Version=\"1\"/></ConnectGroup>;fail=1");
    ASSERT_EQ(0, global.GetCIMainInfo(&host, &form));
    ASSERT_TRUE(Pump([&] { return Index("OnLoadFail(") >= 0 || Index("OnNavigateComplete(") >= 0; }));
    EXPECT_GE(Index("OnBeforeNavigate(PellImage,tst://host/res,tst://host/res)"), 0);
    EXPECT_EQ(0u, Call("OnLoadFail(").rfind("OnLoadFail(PellImage,,", 0));
    EXPECT_EQ(0, global.GetLoadState());
}

// The domain document follows the start document; whether its answer arrives from a
// worker or before the request returns, start-up goes on once, after it.
class DomainFlow : public StartupFlow, public ::testing::WithParamInterface<int> {};

TEST_P(DomainFlow, TheDomainDocumentComesBetweenTheStartAndTheScript) {
    Serve(u"answer=<?xml version=\"1.0\"?><ConnectGroup Id=\"dom\">"
          u"<AppGroups><AppGroup Prefix=\"app\" Version=\"1\" CacheLevel=\"session\">"
          u"<Script Prefix=\"app\" Url=\"tst://host/app\" Version=\"1\"/></AppGroup>"
          u"</AppGroups><Domaininfo Url=\"domain.xml\" Version=\"3\"/></ConnectGroup>",
          GetParam());
    global.GetCIMainInfo(&host, &form);
    ASSERT_TRUE(RunUntil("OnNavigateComplete(PellMain"));
    const int main = Index("OnLoadCompleted(PellMain,");
    const int asked = Index("OnBeforeNavigate(PellDomain,domain.xml,domain.xml)");
    const int domain = Index("OnLoadCompleted(PellDomain,");
    EXPECT_LT(main, asked);
    EXPECT_LT(asked, domain);
    EXPECT_LT(domain, Index("OnNavigateComplete(PellMain"));
    Pump([] { return false; }, 50);
    int navigations = 0;
    for (const std::string& c : host.calls) navigations += c.rfind("OnNavigateComplete(", 0) == 0;
    EXPECT_EQ(1, navigations);
    EXPECT_EQ(-1, Index("OnLoadFail("));
}

INSTANTIATE_TEST_SUITE_P(FromAWorkerOrInline, DomainFlow, ::testing::Values(0, 1));

// The application's own script hears OnInit and OnLoadCompleted after every document is
// in and before the host is given the menu and told that the application started. Each
// handler leaves its trace among the host calls through the "Status" property.
TEST_F(StartupFlow, TheApplicationScriptStartsBetweenTheDocumentsAndTheHostsStart) {
    Serve(u"answer=<?xml version=\"1.0\"?>"
          u"<ConnectGroup Id=\"evt\" OnInit=\"fnInit\" OnLoadCompleted=\"fnLoaded\">"
          u"<AppGroups><AppGroup Prefix=\"app\" Version=\"1\" CacheLevel=\"session\">"
          u"<Script Prefix=\"app\" Url=\"tst://host/app\" Version=\"1\"/></AppGroup></AppGroups>"
          u"<Domaininfo Url=\"domain.xml\" Version=\"3\"/><MDIInfo/><DockBars/><Menu/>"
          u"<Script>function fnInit(obj) { Global.Status = \"init\"%3B }\n"
          u"function fnLoaded(obj, url) { Global.Status = \"loaded \" + url%3B }\n</Script>"
          u"</ConnectGroup>");
    ASSERT_EQ(0, global.GetCIMainInfo(&host, &form));
    ASSERT_TRUE(RunUntil("OnNavigateComplete("));
    const std::string url = "tst://host/app/start.xml";
    // Busy signals and the host's view of each script call are left out.
    std::vector<std::string> steps;
    for (const std::string& c : host.calls)
        if (c.rfind("OnCommunication(", 0) != 0 && c.rfind("OnCallEvent(", 0) != 0) steps.push_back(c);
    const std::vector<std::string> expected = {
        "OnBeforeNavigate(PellMain," + url + "," + url + ")",
        "OnLoadCompleted(PellMain,host/app/start.xml," + url + ")",
        "OnBeforeNavigate(PellDomain,domain.xml,domain.xml)",
        "OnLoadCompleted(PellDomain,host/app/domain.xml,tst://host/app/domain.xml)",
        "OnChangedGlobalInfo(Status,init)",
        "OnChangedGlobalInfo(Status,loaded " + url + ")",
        "OnMDIInfo(MDIInfo)",
        "OnDockInfo(DockBars)",
        "OnLoadMenu(Menu," + url + "," + url + ",Tahoma,9)",
        "OnNavigateComplete(PellMain," + url + "," + url + ")",
    };
    EXPECT_EQ(expected, steps);
}

// A reset of the cache asks the server for the start document again, even while the
// copy of this session is in the cache, and the application reads the new document.
TEST_F(StartupFlow, ResetCacheRequestsTheStartDocumentAgainAndReadsIt) {
    Serve(u"answer=<?xml version=\"1.0\"?><ConnectGroup Id=\"flow\" Title=\"first\">"
          u"<AppGroups><AppGroup Prefix=\"app\" Version=\"1\" CacheLevel=\"session\" Ext=\"xml\">"
          u"<Script Prefix=\"app\" Url=\"tst://host/app\" Version=\"1\"/></AppGroup></AppGroups>"
          u"</ConnectGroup>");
    ASSERT_EQ(0, global.GetCIMainInfo(&host, &form));
    ASSERT_TRUE(RunUntil("OnNavigateComplete(PellMain"));
    ASSERT_EQ(u"first", std::u16string((const WCHAR*)global.m_strAppTitle));
    Xe_Buffer cached;
    Xe_WString date, version;
    DWORD serial = 0;
    int level = 4;
    ASSERT_GT(cache->ReadCacheFile(global.m_strStartURL, u"EUC-KR", Xe_WString(), Xe_WString(),
                                   Xe_WString(), cached, date, 0, 1, level, version, serial), 0);

    const char16_t* second =
        u"<?xml version=\"1.0\"?><ConnectGroup Id=\"flow\" Title=\"second\">"
        u"<AppGroups><AppGroup Prefix=\"app\" Version=\"1\" CacheLevel=\"session\" Ext=\"xml\">"
        u"<Script Prefix=\"app\" Url=\"tst://host/app\" Version=\"1\"/></AppGroup></AppGroups>"
        u"<Variables><Var Id=\"fresh\" Type=\"Share\" Value=\"yes\"/></Variables></ConnectGroup>";
    Serve(std::u16string(u"answer=") + second);
    const int before = Requests();
    EXPECT_EQ(0, global.ResetCache());
    EXPECT_EQ(before + 1, Requests());
    EXPECT_EQ(u"second", std::u16string((const WCHAR*)global.m_strAppTitle));
    EXPECT_GE(global.GetShareVarList()->FindId(u"fresh"), 0);
    // The cache now holds the new document, not the copy the reset started from.
    level = 4;
    ASSERT_GT(cache->ReadCacheFile(global.m_strStartURL, u"EUC-KR", Xe_WString(), Xe_WString(),
                                   Xe_WString(), cached, date, 0, 1, level, version, serial), 0);
    const std::string text((const char*)(const BYTE*)cached, cached.GetLength());
    EXPECT_NE(std::string::npos, text.find("Title=\"second\"")) << text;
}

} // namespace
