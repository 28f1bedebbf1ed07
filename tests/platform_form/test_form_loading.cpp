// The road of a form from its URL to its running script, through the cache manager and
// the scripted adapter module: documents and included scripts fetched inline or on
// workers, the OnInit and OnLoad sequence, children first, the close and its veto, the
// cache services, and application menus.
#include <gtest/gtest.h>
#include <xeport/module.h>
#include <xeport/msgbox.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "comm_doubles.h"
#include "recording_host.h"
#include "xe_bin_dir.h"

namespace {

using namespace commtest;

const int kBadUrl = (int)0x83b03004;
const int kAddLoader = (int)0x83b03052;
const int kXmlLoad = (int)0x83b03001;
const int kServer = (int)0x83b06000;

_EXPR_OBJEVENT_INFO* FormEvents() {
    static _EXPR_OBJEVENT_INFO table[] = {
        {99922, u"OnActivate", 0, 0, u"OnActivate(obj)", 0},
        {99923, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 0},
        {2, u"OnError", 0, 0, u"OnError(obj,code,msg,src)", 0},
        {0, u"OnInit", 0, 0, u"OnInit(obj,w,h)", 0},
        {1, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 0},
        {3, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 0},
    };
    return table;
}

// A form of the platform global whose events run its script through the recording host.
// As the form will, it hands its "PellForm" documents to SetStream.
class LoadingForm : public CommForm {
public:
    LoadingForm(CommPlatformGlobal& global, RecordingHost& host, const char16_t* id)
        : CommForm(global) {
        SetID(id);
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_pContainer = this;
        SetEventHandler(&host);
        for (const char16_t* e : {u"OnInit", u"OnLoadCompleted", u"OnActivate", u"OnDeactivate",
                                  u"OnUnloadCompleted", u"OnError"})
            SetEventFunction(Xe_WString(e), Xe_WString(e));
    }
    int GetObjEventMapCount() override { return 6; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return FormEvents(); }
    LONG OnLoadScript(Xe_CommParam* job) override {
        if (job && job->m_pReceiver && xe_stricmp2W(job->m_pReceiver->m_strName, u"PellForm") == 0)
            return SetStream(job);
        return Xe_Container::OnLoadScript(job);
    }
    // As the form will: its own close steps, then the container's.
    LONG EndScriptService(int mode) override { return Xe_Container::EndScriptService(mode); }
    LONG Open(const char16_t* url) {
        m_strFormURL = url;
        return AddFormLoader(this, Xe_WString(url));
    }
    std::string Var(const char16_t* name) {
        Xe_Variant value;
        if (GetCtxVar(Xe_WString(name), nullptr, &value) != 0) return "<none>";
        return RecordingHost::Text(value.ToString());
    }
    void Embed(LoadingForm* outer) {
        m_bEmbedded = 1;
        SetParentCtx(outer);
        outer->RegisterChildContainer(this);
    }
    using Xe_Container::m_bCanStart;
    using Xe_Container::m_bInit;
    using Xe_Container::m_loaders;
    using Xe_Container::m_pContainer;
    using Xe_Container::m_bFormBuilt;
    using Xe_Container::m_nLoadState;
    using Xe_Container::m_strFormScript;
    using Xe_Container::m_strFormURL;
};

// The script every test form carries: each event appends its name to "seen".
const char16_t kEventScript[] =
    u"var seen = \"\";\n"
    u"var answer = \"\";\n"
    u"function OnInit(obj, w, h) { seen = seen + \"init\" + w + \"x\" + h + \";\"; }\n"
    u"function OnLoadCompleted(obj) { seen = seen + \"loaded;\"; }\n"
    u"function OnActivate(obj) { seen = seen + \"active;\"; }\n"
    u"function OnDeactivate(obj) { seen = seen + \"inactive;\"; }\n"
    u"function OnUnloadCompleted(obj) { seen = seen + \"unload;\"; return answer; }\n"
    u"function OnError(obj, code, msg, src) { seen = seen + \"error\" + code + \";\"; }\n";

// The document binds the form's events to the functions of the same names.
const std::u16string kBindings =
    u" OnInit=\"OnInit\" OnLoadCompleted=\"OnLoadCompleted\" OnActivate=\"OnActivate\""
    u" OnDeactivate=\"OnDeactivate\" OnUnloadCompleted=\"OnUnloadCompleted\""
    u" OnError=\"OnError\"";

std::u16string Document(const std::u16string& inside, const std::u16string& window = u"") {
    return u"<?xml version=\"1.0\"?><Window" + window + u"><Form Width=\"300\" Height=\"200\"" +
           kBindings + u">" +
           inside + u"</Form></Window>";
}

// As the platform global will: downloads it asked for itself arrive at its container.
using LoadingGlobal = ReportingGlobal;

class FormLoading : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
        global = std::make_unique<LoadingGlobal>(handOver);
        protocols = global->GetProtocolMng();
        protocols->Init(2, 30, u"agent", XeBinDir().c_str(), nullptr, 0);
        protocols->SetContainer(global.get());
        ASSERT_EQ(0, (int)GetPlatformGlobalMng()->LoadComponentDll(XeBinDir().c_str(), u"1000", u"",
                                                                   u"XeTestAdp", u"XeTestAdp"));
        // One adapter per scheme, so that documents and scripts answer apart.
        for (const char16_t* scheme : {u"tst", u"tsa", u"tsb"})
            ASSERT_EQ(0, protocols->CreateProtocol(scheme, u"XeTestAdp", u"XeTestAdp", nullptr,
                                                   nullptr, -1, 0));
        cache = global->GetCacheMng();
        cache->m_pProtocols = protocols;
        cache->m_strBaseURL = u"tst://host/app/";
        const char* base = getenv("XDG_CACHE_HOME");
        cacheRoot = std::string(base ? base : "/tmp") + "/form-loading";
        cache->m_strCacheRoot = Xe_WString(cacheRoot.c_str(), -1, 65001);
        form = std::make_unique<LoadingForm>(*global, host, u"form");
        form->SetScript(Xe_WString(kEventScript), Xe_WString(u"events.js"));
    }
    void TearDown() override {
        form.reset();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    // Answers of an adapter: inline (sync) or on a worker.
    void Serve(const char16_t* scheme, const std::u16string& script, int sync = 1) {
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(scheme));
        ASSERT_NE(nullptr, wrap);
        Xe_Component* adapter = wrap->GetComponent();
        ASSERT_EQ(0, adapter->SetProperty(u"Script", nullptr, Xe_Variant(Xe_WString(script.c_str()))));
        ASSERT_EQ(0, adapter->SetProperty(u"Sync", nullptr, Xe_Variant((LONG)sync)));
        ASSERT_EQ(0, adapter->SetProperty(u"UseCache", nullptr, Xe_Variant((LONG)0)));
    }
    bool Drain() {
        return Pump([&] { return cache->m_jobs.Count() == 0; });
    }
    // The host calls whose names start with the text, in order.
    std::vector<std::string> Calls(const std::string& name) {
        std::vector<std::string> out;
        for (const std::string& c : host.calls)
            if (c.rfind(name, 0) == 0) out.push_back(c);
        return out;
    }
    int Position(const std::string& call) {
        auto it = std::find(host.calls.begin(), host.calls.end(), call);
        return it == host.calls.end() ? -1 : (int)(it - host.calls.begin());
    }

    HandOver handOver;
    RecordingHost host;
    std::unique_ptr<CommPlatformGlobal> global;
    std::unique_ptr<LoadingForm> form;
    Xe_ProtocolAdpWrapMng* protocols = nullptr;
    Xe_CacheMng* cache = nullptr;
    std::string cacheRoot;
};

// A document without Script, "tml" or datasets starts as soon as it is built, whether it
// arrives inline or from a worker.
TEST_F(FormLoading, PlainDocumentStartsWhenBuilt) {
    for (int sync : {1, 0}) {
        SCOPED_TRACE(sync);
        host.calls.clear();
        form->SetCtxVar(Xe_WString(u"seen"), Xe_Variant(u""), 0);
        Serve(u"tst", u"answer=" + Document(u""), sync);
        EXPECT_EQ(0, form->Open(u"tst://host/app/f.xml"));
        ASSERT_TRUE(Drain());
        EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
        EXPECT_EQ("init300x200;loaded;active;", form->Var(u"seen"));
        EXPECT_EQ(0, Position("OnBeforeNavigate(PellForm,tst://host/app/f.xml,tst://host/app/f.xml)"));
        const std::string done = "(PellForm,tst://host/app/f.xml,tst://host/app/f.xml)";
        const int loaded = Position("OnLoadCompleted" + done);
        ASSERT_GE(loaded, 0);
        EXPECT_EQ(loaded + 1, Position("OnNavigateComplete" + done));
        EXPECT_LT(Position("OnCallEvent(OnInit,OnInit,form)"), loaded);
        EXPECT_LT(loaded, Position("OnCallEvent(OnLoadCompleted,OnLoadCompleted,form)"));
    }
}

// OnLoadCompleted waits for both included scripts, also when one of them fails; the
// included functions are there once it runs.
TEST_F(FormLoading, IncludesArriveBeforeTheLoadSequence) {
    // On workers the includes come after the document; inline they arrive while its
    // script is still being read.
    for (int sync : {0, 1}) {
        SCOPED_TRACE(sync);
        host.calls.clear();
        form = std::make_unique<LoadingForm>(*global, host, u"form");
        form->SetScript(Xe_WString(kEventScript), Xe_WString(u"events.js"));
        // Adapter settings are ";"-separated: "%3B" stands for a ";" of an answer.
        Serve(u"tsa", u"answer=function fromA(x) { return 7%3B }", sync);
        Serve(u"tsb", u"fail=0", sync);
        // The include lines stand in the form's own Script element.
        Serve(u"tst",
              u"answer=<?xml version=\"1.0\"?><Window><Script>#include \"tsa://h/a.js\"\n"
              u"#include \"tsb://h/b.js\"\n"
              u"function OnLoadCompleted(obj) { seen = seen + \"loaded\" + fromA(1) + \"%3B\"%3B }\n"
              u"</Script><Form Width=\"1\" Height=\"2\"" + kBindings + u"/></Window>",
              1);
        EXPECT_EQ(0, form->Open(u"tst://host/app/f.xml"));
        if (!sync) EXPECT_EQ(XE_CONTAINER_LOADING, form->GetLoadState());
        ASSERT_TRUE(Drain());
        EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
        EXPECT_EQ("init1x2;loaded7;active;", form->Var(u"seen"));
        const int started = Position("OnCallEvent(OnLoadCompleted,OnLoadCompleted,form)");
        const int a = Position("OnLoadCompleted(PellScript,tsa://h/a.js,tsa://h/a.js)");
        const int b = Position("OnLoadCompleted(PellScript,tsb://h/b.js,tsb://h/b.js)");
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_LT(a, started);
        EXPECT_LT(b, started);
    }
}

// The first downloaded script of a form without Script text becomes its text; a second one
// only adds its functions.
TEST_F(FormLoading, SecondScriptIsAnAddedSource) {
    LoadingForm bare(*global, host, u"bare");
    bare.m_nLoadState = XE_CONTAINER_STARTED;
    Serve(u"tsa", u"answer=function first() { }");
    EXPECT_EQ(0, bare.LoadScript(Xe_WString(u"tsa://h/1.js")));
    Serve(u"tsa", u"answer=function second() { }");
    EXPECT_EQ(0, bare.LoadScript(Xe_WString(u"tsa://h/2.js")));
    ASSERT_TRUE(Drain());
    EXPECT_EQ("function first() { }", RecordingHost::Text(bare.m_strFormScript));
    EXPECT_NE(nullptr, bare.GetScript()->GetFunc(u"first"));
    EXPECT_NE(nullptr, bare.GetScript()->GetFunc(u"second"));
}

// An enclosing form starts its children first, then itself.
TEST_F(FormLoading, ChildrenStartFirst) {
    LoadingForm div(*global, host, u"div");
    div.SetScript(Xe_WString(kEventScript), Xe_WString(u"events.js"));
    div.Embed(form.get());
    div.m_strFormURL = u"tst://host/app/div.xml";
    // The div has its document and may start as soon as its form may.
    div.m_nLoadState = XE_CONTAINER_LOADINGDATA;
    div.m_bCanStart = 1;
    div.m_bFormBuilt = 1;
    Serve(u"tst", u"answer=" + Document(u""));
    EXPECT_EQ(0, form->Open(u"tst://host/app/f.xml"));
    ASSERT_TRUE(Drain());
    EXPECT_EQ(XE_CONTAINER_STARTED, div.GetLoadState());
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    const int child = Position("OnCallEvent(OnLoadCompleted,OnLoadCompleted,div)");
    ASSERT_GE(child, 0);
    EXPECT_LT(child, Position("OnCallEvent(OnLoadCompleted,OnLoadCompleted,form)"));
    EXPECT_EQ(1u, Calls("OnCallEvent(OnLoadCompleted,OnLoadCompleted,form)").size());
    // Only the top form tells the host that navigation is complete.
    EXPECT_EQ(1u, Calls("OnNavigateComplete").size());
    form->UnRegisterChildContainer(&div);
}

// OnUnloadCompleted answering "false", "0" or any other text keeps the form; nothing or
// "true" lets it close.
TEST_F(FormLoading, UnloadAnswerVetoes) {
    struct Case {
        const char16_t* answer;
        LONG result;
        XE_CONTAINERSTATUS state;
    };
    for (const Case& c : {Case{u"false", -1, XE_CONTAINER_STARTED},
                          Case{u"0", -1, XE_CONTAINER_STARTED},
                          Case{u"later", -1, XE_CONTAINER_STARTED},
                          Case{u"", 0, XE_CONTAINER_UNLOADING},
                          Case{u"TRUE", 0, XE_CONTAINER_UNLOADING},
                          Case{u"1", 0, XE_CONTAINER_UNLOADING}}) {
        SCOPED_TRACE(RecordingHost::Text(c.answer));
        form->m_nLoadState = XE_CONTAINER_STARTED;
        form->SetCtxVar(Xe_WString(u"seen"), Xe_Variant(u""), 0);
        form->SetCtxVar(Xe_WString(u"answer"), Xe_Variant(c.answer), 0);
        EXPECT_EQ(c.result, form->EndScriptService(0));
        EXPECT_EQ(c.state, form->GetLoadState());
        EXPECT_EQ("inactive;unload;", form->Var(u"seen"));
    }
    EXPECT_EQ(0, form->EndScriptService(1));
    EXPECT_EQ(XE_CONTAINER_CLOSING, form->GetLoadState());
    EXPECT_EQ(0, form->EndScriptService(-1));
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
}

// A child refusing to close keeps every child and the form open.
TEST_F(FormLoading, ChildVetoKeepsTheForm) {
    LoadingForm div(*global, host, u"div");
    div.SetScript(Xe_WString(kEventScript), Xe_WString(u"events.js"));
    div.Embed(form.get());
    div.m_nLoadState = XE_CONTAINER_STARTED;
    form->m_nLoadState = XE_CONTAINER_STARTED;
    div.SetCtxVar(Xe_WString(u"answer"), Xe_Variant(u"no"), 0);
    form->SetCtxVar(Xe_WString(u"seen"), Xe_Variant(u""), 0);
    EXPECT_EQ(-1, form->EndScriptService(0));
    EXPECT_EQ(XE_CONTAINER_STARTED, div.GetLoadState());
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    EXPECT_EQ("", form->Var(u"seen"));
    form->UnRegisterChildContainer(&div);
}

// A component that asked the form for a download and is destroyed before it arrives:
// the download still ends for the form, and the component is never called.
TEST_F(FormLoading, AnExecutorDestroyedMidDownloadIsNotCalled) {
    struct Requester : Xe_ScriptLoaderExecutor {
        LONG OnLoadScript(Xe_CommParam*) override {
            ++*calls;
            return 0;
        }
        int* calls;
    };
    int calls = 0;
    Serve(u"tsa", u"answer=picture bytes", 0);
    auto kept = std::make_unique<Requester>();
    kept->calls = &calls;
    auto gone = std::make_unique<Requester>();
    gone->calls = &calls;
    EXPECT_EQ(0, form->AddScriptLoader(kept.get(), Xe_WString(u"tsa://h/kept.gif"),
                                       Xe_WString(u"User"), nullptr));
    EXPECT_EQ(0, form->AddScriptLoader(gone.get(), Xe_WString(u"tsa://h/gone.gif"),
                                       Xe_WString(u"User"), nullptr));
    EXPECT_EQ(0, form->m_loaders.IsDownLoadCompleted());
    gone.reset();
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1, form->m_loaders.IsDownLoadCompleted());
}

TEST_F(FormLoading, FailuresOfRequests) {
    // An empty URL never reaches the cache manager; the host is told both codes.
    struct Failures : RecordingHost {
        void OnLoadFail(Xe_WString kind, Xe_WString url, Xe_Result result) override {
            for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
            RecordingHost::OnLoadFail(kind, url, result);
        }
        std::vector<int> codes;
    } failures;
    form->SetEventHandler(&failures);
    EXPECT_EQ(kAddLoader, form->AddFormLoader(form.get(), Xe_WString()));
    EXPECT_EQ(std::vector<int>({kBadUrl, kAddLoader}), failures.codes);
    form->SetEventHandler(&host);
    EXPECT_EQ(kAddLoader, form->AddFormLoader(form.get(), Xe_WString()));
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ("OnLoadFail(PellForm,," + std::string("0x83b03052") + ")", host.calls.back());
    EXPECT_EQ(kAddLoader, form->AddScriptLoader(form.get(), Xe_WString(), Xe_WString(u"PellScript"),
                                                nullptr));
    // A failed download reaches the host with the job's result, and the form starts no
    // script service.
    Serve(u"tst", u"fail=0");
    form->Open(u"tst://host/app/f.xml");
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1u, Calls("OnFormMenu(null)").size());
    // Inline, the cache manager's answer is the job's own failure as well.
    EXPECT_EQ(2u, Calls("OnLoadFail(PellForm,tst://host/app/f.xml").size());
}

// A data answer handed to SetStream in place of a form raises OnError with the URL in
// brackets and builds nothing; an empty one adds its codes to the job.
TEST_F(FormLoading, DataAnswerInPlaceOfAForm) {
    form->m_nLoadState = XE_CONTAINER_STARTED;
    form->m_strFormURL = u"tst://host/app/g.xml";
    Xe_CommParam job;
    job.m_strScheme = u"tst";
    job.m_strAddress = u"host/app/g.xml";
    const char answer[] = "<?xml version=\"1.0\"?><root><params>"
                          "<param id=\"ErrorCode\" type=\"INTEGER\">-5</param>"
                          "<param id=\"ErrorMsg\" type=\"STRING\">denied</param></params></root>";
    job.m_answer.Set(reinterpret_cast<const BYTE*>(answer), (LONG)strlen(answer));
    form->SetStream(&job);
    EXPECT_EQ(kServer, (int)job.m_result);
    EXPECT_EQ("error-5;", form->Var(u"seen"));
    ASSERT_EQ(1u, Calls("OnError(").size());
    EXPECT_NE(std::string::npos, Calls("OnError(")[0].find("denied[tst://host/app/g.xml]"));
    EXPECT_EQ(1u, Calls("OnLoadFail(PellForm,tst://host/app/g.xml,0x83b06000)").size());

    Xe_CommParam empty;
    form->SetStream(&empty);
    ASSERT_EQ(2, empty.m_result.Count());
    EXPECT_EQ(kXmlLoad, empty.m_result.GetMessageW(0)->GetCode());
    EXPECT_EQ((int)0x83b03003, empty.m_result.GetMessageW(1)->GetCode());
}

// A synchronous fetch hands back the answer bytes; an empty URL is refused before it.
TEST_F(FormLoading, SyncScriptFetch) {
    Serve(u"tst", u"answer=var s = 1%3B", 0);
    Xe_Buffer bytes;
    Xe_WString version, date;
    DWORD serial = 0;
    EXPECT_EQ(0, form->GetSyncScript(Xe_WString(u"tst://host/app/s.js"), bytes, version, serial,
                                     date));
    EXPECT_EQ("var s = 1;", std::string((const char*)bytes.GetPtr(0), bytes.GetLength()));
    EXPECT_EQ((int)0x83b03047,
              form->GetSyncScript(Xe_WString(), bytes, version, serial, date));
    EXPECT_EQ(1, form->Reported(kBadUrl));
}

// A cache write for a URL that resolves to a local file writes nothing.
TEST_F(FormLoading, WriteCacheOfALocalFile) {
    Xe_AppGroup group;
    group.m_strPrefix = u"app";
    auto* documents = new Xe_AppGroup;
    documents->m_strPrefix = u"app";
    documents->m_nCacheLevel = XE_CACHELEVEL_STATIC;
    documents->SetURL(u"file:///nowhere/forms/");
    group.m_scriptGroups.Add(documents);
    cache->SetAppGroup(&group);
    Xe_Buffer bytes;
    bytes.Set(reinterpret_cast<const BYTE*>("data"), 4);
    std::filesystem::remove_all(cacheRoot);
    EXPECT_EQ(0, form->WriteCache(Xe_WString(u"f.xml"), bytes, 1, 0, 1, Xe_WString(), 0,
                                  Xe_WString(), 0));
    EXPECT_FALSE(std::filesystem::exists(cacheRoot));
    // The same name over the network is written under the group's folder.
    documents->SetURL(u"tst://host/forms/");
    EXPECT_EQ(0, form->WriteCache(Xe_WString(u"f.xml"), bytes, 1, 0, 1, Xe_WString(), 0,
                                  Xe_WString(), 0));
    EXPECT_TRUE(std::filesystem::exists(cacheRoot));
    // Without any group there is nothing to write under.
    cache->SetAppGroup(nullptr);
    EXPECT_EQ((int)0x83b03030, form->WriteCache(Xe_WString(u"f.xml"), bytes, 1, 0, 1, Xe_WString(),
                                                0, Xe_WString(), 0));
    EXPECT_EQ((int)0x83b03030, form->WriteCache(Xe_WString(), bytes, 1, 0, 1, Xe_WString(), 0,
                                                Xe_WString(), 0));
    EXPECT_EQ(1, form->Reported(kBadUrl));
}

// ---- application menus

class FormMenus : public FormLoading {
protected:
    void SetUp() override {
        FormLoading::SetUp();
        global->SetEventHandler(&host);
        form->SetPlatformGlobal(global.get());
    }
    LONG Menu(const char* bytes, int length = -1) {
        Xe_ScriptLoader loader(global.get());
        loader.Init(global.get(), u"tst://host/menu.xml", u"PellMenu");
        Xe_CommParam job;
        job.m_pReceiver = &loader;
        job.m_strScheme = u"tst";
        job.m_strAddress = u"host/menu.xml";
        if (length < 0) length = (int)strlen(bytes);
        job.m_answer.Set(reinterpret_cast<const BYTE*>(bytes), length);
        return global->MakeMenuInfo(&job);
    }
};

TEST_F(FormMenus, LoadMenuFromAFormReachesTheApplication) {
    Serve(u"tst", u"answer=<?xml version=\"1.0\"?><Menu><Item id=\"a\"/></Menu>");
    EXPECT_EQ(0, form->LoadMenuW(Xe_WString(u"tst://host/menu.xml")));
    ASSERT_TRUE(Drain());
    const std::vector<std::string> menus = Calls("OnLoadMenu(");
    ASSERT_EQ(1u, menus.size());
    EXPECT_EQ(0u, menus[0].find("OnLoadMenu(Menu,"));
    EXPECT_NE(std::string::npos, menus[0].find(",tst://host/menu.xml,"));
    EXPECT_EQ(1u, Calls("OnLoadCompleted(PellMenu,tst://host/menu.xml").size());
    form->UnloadMenu();
    EXPECT_EQ(1u, Calls("OnUnloadMenu()").size());
}

TEST_F(FormMenus, AnswersThatAreNoMenu) {
    // Without a declaration the Menu element is the first node and is not looked at.
    EXPECT_EQ(0, Menu("<Menu><Item/></Menu>"));
    EXPECT_TRUE(Calls("OnLoadMenu(").empty());
    EXPECT_EQ(kXmlLoad, Menu(""));
    EXPECT_TRUE(Calls("OnLoadMenu(").empty());

    // Unreadable text: a box outside real mode, none in real mode.
    xeport::MessageBoxScript boxes;
    const int was = SetRealMode(0);
    EXPECT_EQ(kXmlLoad, Menu("no menu here"));
    ASSERT_EQ(1, boxes.Count());
    EXPECT_EQ(u"no menu here", boxes.At(0).text);
    SetRealMode(1);
    EXPECT_EQ(kXmlLoad, Menu("still none"));
    EXPECT_EQ(1, boxes.Count());
    // A Menu element the refused text still left behind is no menu for the host.
    EXPECT_EQ(kXmlLoad, Menu("\xb4\xb4<Menu><k/></Me\x94+u>not a menu"));
    EXPECT_TRUE(Calls("OnLoadMenu(").empty());
    SetRealMode(was);

    // A server error page raises the error path instead.
    EXPECT_EQ(kServer, Menu("<?xml version=\"1.0\"?><root><params>"
                            "<param id=\"ErrorCode\" type=\"INTEGER\">-7</param>"
                            "<param id=\"ErrorMsg\" type=\"STRING\">no menu</param>"
                            "</params></root>"));
    const std::vector<std::string> errors = Calls("OnError(");
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("no menu[tst://host/menu.xml]"));
    EXPECT_TRUE(Calls("OnLoadMenu(").empty());
}

} // namespace
