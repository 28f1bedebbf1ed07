// A form with its window: created on the form template inside a host window, loaded from
// a URL through the cache manager and the scripted adapter module, given new contents
// and new URLs by script, cleared through its load message, and written back as
// contents.
#include <gtest/gtest.h>
#include <xeport/module.h>
#include <xeport/msgbox.h>

#include <algorithm>
#include <memory>

#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "comm_doubles.h"
#include "recording_host.h"
#include "xe_bin_dir.h"

namespace {

using namespace commtest;

// Compared both with returned results and with the codes that the form and the global collect.
const int kXmlLoad = (int)0x83b03001;
const int kContents = (int)0x83b01032;
const int kNoTag = (int)0x83b03054;
const int kNoGroup = (int)0x83b03024;

std::string Text(const Xe_WString& s) {
    return RecordingHost::Text(s);
}

// The platform global reports to itself; it is ready once a test says so.
using WindowGlobal = ReportingGlobal;

// A top form of the global inside a host window. Its script may refuse to close.
class WindowForm : public CommForm {
public:
    // The form acts as its own container, so failures passed to the container are recorded in this
    // object. The rectangle from 10,20 to 310,220 gives a window of 300 by 200, which the window
    // test measures.
    WindowForm(CommPlatformGlobal& global, RecordingHost& host, HWND parent)
        : CommForm(global), m_hParent(parent) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_pContainer = this;
        SetEventHandler(&host);
        SetLoginRequired(0);
        m_rect = RECT{10, 20, 310, 220};
    }
    HWND GetParentWnd() override { return m_hParent; }
    // Adds one entry per message, empty when it has no argument, because Calls() reads args with
    // the index it uses for codes.
    void OnSystemError(const Xe_Result& result) override {
        CommForm::OnSystemError(result);
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* message = result.GetMessageW(i);
            const Xe_WString* first = message->GetArgCount() ? message->GetArg(0) : nullptr;
            args.push_back(first ? Text(*first) : "");
        }
    }
    std::vector<std::string> args;
    // Mode 0 asks whether the form may close and can be refused; any other mode always reaches the
    // base. The tests read "ends" to see how far a close went: {0} is a refusal, {0, 1} a
    // completed end.
    LONG EndScriptService(int mode) override {
        ends.push_back(mode);
        if (mode == 0 && refuseClose) return -1;
        return Xe_Container::EndScriptService(mode);
    }
    // The component-creation hook, as another form's document would run it.
    HWND Make() {
        CWnd* window = OnCreateComponent(nullptr, nullptr, 0);
        return window ? window->GetSafeHwnd() : nullptr;
    }
    HWND Hwnd() const { return GetFormWnd() ? GetFormWnd()->GetSafeHwnd() : nullptr; }
    std::string Var(const char16_t* name) {
        Xe_Variant value;
        if (GetCtxVar(Xe_WString(name), nullptr, &value) != 0) return "<none>";
        return Text(value.ToString());
    }
    // Takes the getter as a member pointer, so one helper serves all properties. A failing getter
    // fails the test but still yields a text.
    std::string Prop(LONG (Xe_Form::*get)(const Xe_VariantList*, Xe_Variant&)) {
        Xe_Variant value;
        EXPECT_EQ(0, (this->*get)(nullptr, value));
        return Text(value.ToString());
    }
    LONG Set(LONG (Xe_Form::*set)(const Xe_VariantList*, const Xe_Variant&), const char16_t* text) {
        return (this->*set)(nullptr, Xe_Variant(Xe_WString(text)));
    }
    // A component the form owns, as a built form holds it; tagId empty leaves it without one.
    Xe_Component* Hold(const char16_t* id, const char16_t* tagId) {
        auto* component = new Xe_Component;
        component->SetID(id);
        if (*tagId) component->InitObject(this, Xe_WString(tagId));
        auto* wrapper = new Xe_ComponentWrapper;
        wrapper->SetComponent(component);
        wrapper->m_strID = id;
        m_components.Add(wrapper);
        return component;
    }
    int Components() const { return m_components.Count(); }
    using Xe_Container::m_bEmbedded;
    using Xe_Container::m_nLCID;
    using Xe_Container::m_nLoadState;
    using Xe_Container::m_pContainer;
    using Xe_Container::m_strFormURL;
    using Xe_Form::m_urlQueue;
    using Xe_Component::m_bEnable;
    using Xe_Component::m_bTabStop;
    using Xe_Component::m_nBorder;
    using Xe_Form::OnCreateComponent;

    HWND m_hParent;
    std::vector<int> ends;
    int refuseClose = 0;
};

// Each script event appends to "seen"; the marker tells which document was built.
std::u16string Document(const char16_t* marker) {
    return std::u16string(u"<?xml version=\"1.0\"?><Window><Script>var marker = \"") + marker +
           u"\";</Script><Form Width=\"300\" Height=\"200\"></Form></Window>";
}

class FormWindow : public testing::Test {
protected:
    // The component folder is registered before the adapter module is needed. The host window is
    // visible because IsWindowVisible on a child is true only when its parents are visible too.
    void SetUp() override {
        ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
        global = std::make_unique<WindowGlobal>(handOver);
        protocols = ServeFromTestAdapter(*global, {u"tst"}, "form-window");
        ASSERT_NE(nullptr, protocols);
        cache = global->GetCacheMng();
        ASSERT_TRUE(hostWnd.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     640, 480, nullptr, nullptr));
        form = std::make_unique<WindowForm>(*global, host, hostWnd.m_hWnd);
    }
    // Runs from user to used: the form refers to the host window and the global, and the component
    // modules may be unloaded only after the objects made from them are gone.
    void TearDown() override {
        form.reset();
        hostWnd.DestroyWindow();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    // Sets what the adapter answers to the next requests. With sync 0 and a delay, the download
    // stays under way while the test goes on.
    void Serve(const std::u16string& document, int sync = 1, int delayMs = 0) {
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(u"tst"));
        ASSERT_NE(nullptr, wrap);
        Xe_Component* adapter = wrap->GetComponent();
        // The adapter's script separates its settings with ";".
        std::u16string answer = document;
        // The loop ends because the replacement contains no ";" itself. The script in Document()
        // does contain one, so every served document needs this.
        for (size_t at; (at = answer.find(u';')) != std::u16string::npos;)
            answer.replace(at, 1, u"%3B");
        std::u16string script = u"answer=" + answer;
        if (delayMs) {
            const std::string delay = std::to_string(delayMs);
            script += u";delay=" + std::u16string(delay.begin(), delay.end());
        }
        ASSERT_EQ(0, adapter->SetProperty(u"Script", nullptr, Xe_Variant(Xe_WString(script.c_str()))));
        ASSERT_EQ(0, adapter->SetProperty(u"Sync", nullptr, Xe_Variant((LONG)sync)));
        // Caching is switched off so that a document served later is not hidden by an earlier
        // answer.
        ASSERT_EQ(0, adapter->SetProperty(u"UseCache", nullptr, Xe_Variant((LONG)0)));
    }
    // Runs the thread's messages until the downloads are done.
    bool Drain() {
        // Gives false when jobs are still listed after the time limit. An empty list also
        // satisfies it, so a load that is only posted must be started with Pump first.
        return Pump([&] { return cache->m_jobs.Count() == 0; }, 5000);
    }
    // Everything the host, the form and the global recorded, as text for a failure message.
    std::string Calls() {
        std::string out;
        for (const std::string& c : host.calls) out += c + "\n";
        for (size_t i = 0; i < form->codes.size(); ++i)
            out += "form " + std::to_string(form->codes[i]) + " " + form->args[i] + "\n";
        for (int c : global->codes) out += "global " + std::to_string(c) + "\n";
        return out;
    }
    int Requests() {
        // A search that may only match at position 0 is a prefix test, so just the navigation
        // calls for forms are counted.
        return (int)std::count_if(host.calls.begin(), host.calls.end(), [](const std::string& c) {
            return c.rfind("OnBeforeNavigate(PellForm", 0) == 0;
        });
    }
    // A running form built from the document at url.
    void Running(const char16_t* url, const char16_t* marker) {
        Serve(Document(marker));
        form->m_strFormURL = url;
        ASSERT_NE(nullptr, form->Make());
        ASSERT_TRUE(Drain());
        ASSERT_EQ(Text(marker), form->Var(u"marker")) << Calls();
        ASSERT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
        global->Ready();
    }

    HandOver handOver;
    RecordingHost host;
    CWnd hostWnd;
    std::unique_ptr<WindowGlobal> global;
    std::unique_ptr<WindowForm> form;
    Xe_ProtocolAdpWrapMng* protocols = nullptr;
    Xe_CacheMng* cache = nullptr;
};

// ---- the window

TEST_F(FormWindow, WindowStandsOnTheFormRectangleInsideItsParent) {
    // Cleared so that the style check below can expect no WS_TABSTOP.
    form->m_bTabStop = 0;
    const HWND hwnd = form->Make();
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(hostWnd.m_hWnd, ::GetParent(hwnd));
    const DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
    for (DWORD bit : {(DWORD)WS_CHILD, (DWORD)WS_CLIPSIBLINGS, (DWORD)WS_CLIPCHILDREN})
        EXPECT_EQ(bit, style & bit);
    EXPECT_EQ(0u, style & (WS_DISABLED | WS_TABSTOP | WS_BORDER));
    EXPECT_EQ((DWORD)WS_EX_CONTROLPARENT, (DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    RECT r;
    ::GetWindowRect(hwnd, &r);
    // GetWindowRect gives screen coordinates; mapping both corners into the host's client area
    // makes them comparable with the form rectangle.
    MapWindowPoints(nullptr, hostWnd.m_hWnd, (LPPOINT)&r, 2);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(300, r.right - r.left);
    EXPECT_EQ(200, r.bottom - r.top);
    // FromHandlePermanent does not create temporary wrappers, so equality shows that the window is
    // attached to the form's own object.
    EXPECT_EQ(form->GetFormWnd(), CWnd::FromHandlePermanent(hwnd));
}

TEST_F(FormWindow, BorderKindsChooseTheFrame) {
    // Only 1 gives a plain border and only 2 the dialog frame; 3, 5 and 6 share the client edge,
    // and 0 and 4 add nothing.
    struct Case {
        int border;
        DWORD style;
        DWORD exStyle;
    } cases[] = {
        {0, 0, 0},
        {1, WS_BORDER, 0},
        {2, 0, WS_EX_DLGMODALFRAME},
        {3, 0, WS_EX_CLIENTEDGE},
        {4, 0, 0},
        {5, 0, WS_EX_CLIENTEDGE},
        {6, 0, WS_EX_CLIENTEDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border);
        // The frame is chosen when the window is created, so each border kind needs a form of its
        // own.
        WindowForm one(*global, host, hostWnd.m_hWnd);
        one.m_nBorder = c.border;
        const HWND hwnd = one.Make();
        ASSERT_NE(nullptr, hwnd);
        EXPECT_EQ(c.style, (DWORD)GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER);
        const DWORD ex = (DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE);
        EXPECT_EQ(c.exStyle, ex & (WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE));
        // A chosen frame replaces the template's extended style.
        EXPECT_EQ(c.exStyle ? 0u : (DWORD)WS_EX_CONTROLPARENT, ex & WS_EX_CONTROLPARENT);
        // Ends the window before the form object leaves the scope.
        one.OnDestroyComponent();
    }
}

// The opposite settings of the plain window test. Design time is on as well and does not keep the
// disabled style away.
TEST_F(FormWindow, StateOfTheFormReachesTheStyle) {
    form->m_bEnable = 0;
    form->m_bTabStop = 1;
    form->SetDesignTime(1);
    const HWND hwnd = form->Make();
    ASSERT_NE(nullptr, hwnd);
    const DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_EQ((DWORD)WS_DISABLED, style & WS_DISABLED);
    EXPECT_EQ((DWORD)WS_TABSTOP, style & WS_TABSTOP);
}

TEST_F(FormWindow, RightToLeftLanguageLaysTheWindowOutFromTheRight) {
    // 1037 is Hebrew and 1033 US English. Only the first mirrors the window, but both carry the
    // style that keeps child windows from inheriting the layout.
    for (UINT lcid : {1037u, 1033u}) {
        SCOPED_TRACE(lcid);
        WindowForm one(*global, host, hostWnd.m_hWnd);
        one.m_nLCID = lcid;
        const HWND hwnd = one.Make();
        ASSERT_NE(nullptr, hwnd);
        const DWORD ex = (DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE);
        EXPECT_EQ(lcid == 1037u ? (DWORD)WS_EX_LAYOUTRTL : 0u, ex & WS_EX_LAYOUTRTL);
        EXPECT_EQ((DWORD)WS_EX_NOINHERITLAYOUT, ex & WS_EX_NOINHERITLAYOUT);
        one.OnDestroyComponent();
    }
}

TEST_F(FormWindow, WindowWithoutParentFailsWithAMessage) {
    xeport::MessageBoxScript boxes;
    form->m_hParent = nullptr;
    // Starts as a non-null value so that the null afterwards proves the failing call wrote to it.
    HWND hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(-1, form->OnCreateComponent(0, &hwnd));
    EXPECT_EQ(nullptr, hwnd);
    ASSERT_EQ(1, boxes.Count());
    EXPECT_EQ(u"Fail to Create Dialog!", boxes.At(0).text);
}

TEST_F(FormWindow, CloseAndEscapeLeaveTheWindowOpen) {
    const HWND hwnd = form->Make();
    ASSERT_NE(nullptr, hwnd);
    form->GetFormWnd()->ShowWindow(1);
    // The default dialog handling of these messages would close the window. They are sent, not
    // posted, so they have been handled before the checks run.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(FormWindow, ShowOneShowsAnyOtherValueHides) {
    ASSERT_NE(nullptr, form->Make());
    Xe_FormWin32* window = form->GetFormWnd();
    window->ShowWindow(1);
    EXPECT_TRUE(IsWindowVisible(form->Hwnd()));
    // SW_SHOW is 5, not 1, so even this value hides the window.
    window->ShowWindow(SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(form->Hwnd()));
    // Shown again so that the following 0 has something to hide.
    window->ShowWindow(1);
    window->ShowWindow(0);
    EXPECT_FALSE(IsWindowVisible(form->Hwnd()));
}

// An embedded form takes its position in the scrolled contents of the parent: with scroll
// positions 30 and 40, 100,100 becomes 70,60. A form that is not embedded stays at 100,100, and
// the size is the same for both.
TEST_F(FormWindow, ChildFormMovesInItsParentsScrolledView) {
    ASSERT_TRUE(hostWnd.ModifyStyle(0, WS_HSCROLL | WS_VSCROLL));
    SetScrollRange(hostWnd.m_hWnd, SB_HORZ, 0, 500, FALSE);
    SetScrollRange(hostWnd.m_hWnd, SB_VERT, 0, 500, FALSE);
    SetScrollPos(hostWnd.m_hWnd, SB_HORZ, 30, FALSE);
    SetScrollPos(hostWnd.m_hWnd, SB_VERT, 40, FALSE);
    for (int embedded : {1, 0}) {
        SCOPED_TRACE(embedded);
        WindowForm one(*global, host, hostWnd.m_hWnd);
        one.m_bEmbedded = embedded;
        ASSERT_NE(nullptr, one.Make());
        one.GetFormWnd()->MoveWindow(100, 100, 50, 60);
        RECT r;
        ::GetWindowRect(one.Hwnd(), &r);
        MapWindowPoints(nullptr, hostWnd.m_hWnd, (LPPOINT)&r, 2);
        EXPECT_EQ(embedded ? 70 : 100, r.left);
        EXPECT_EQ(embedded ? 60 : 100, r.top);
        EXPECT_EQ(50, r.right - r.left);
        EXPECT_EQ(60, r.bottom - r.top);
        one.OnDestroyComponent();
    }
}

TEST_F(FormWindow, IdleRunsWhatIsQueuedAndKeepsTheQuit) {
    ASSERT_NE(nullptr, form->Make());
    form->GetFormWnd()->PostSetContents(Xe_WString(Document(u"idle").c_str()));
    // Idle has to run the posted contents and yet hand the quit on with its exit code 7.
    PostQuitMessage(7);
    form->GetFormWnd()->Idle();
    EXPECT_EQ("idle", form->Var(u"marker"));
    MSG msg;
    // Taking the quit message out also keeps it from ending the message loop of a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ((UINT)WM_QUIT, msg.message);
    EXPECT_EQ(7u, (unsigned)msg.wParam);
}

// Destroying only the window while the form lives still runs the posted contents, so nothing
// accepted is lost.
TEST_F(FormWindow, DestroyRunsTheLoadsStillQueuedForTheWindow) {
    ASSERT_NE(nullptr, form->Make());
    const HWND hwnd = form->Hwnd();
    form->GetFormWnd()->PostSetContents(Xe_WString(Document(u"last").c_str()));
    form->GetFormWnd()->Destroy();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ("last", form->Var(u"marker"));
}

// Here the form itself goes away with two loads posted, so running them would touch a destroyed
// object. They must be dropped instead.
TEST_F(FormWindow, LoadsQueuedForAFormThatIsGoneAreDropped) {
    ASSERT_NE(nullptr, form->Make());
    const HWND hwnd = form->Hwnd();
    form->GetFormWnd()->PostSetContents(Xe_WString(Document(u"late").c_str()));
    form->GetFormWnd()->LoadForm();
    // Cleared so that a call found at the end can only come from after this point.
    host.calls.clear();
    form.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    // The condition is never true, so this runs the message loop for the given 20 ms.
    Pump([] { return false; }, 20);
    // Nothing was built or requested for the form that went away.
    EXPECT_EQ(std::vector<std::string>{}, host.calls);
}

// ---- contents

TEST_F(FormWindow, ContentsArriveThroughTheWindowUnlessSynchronous) {
    // The form has no URL and is already started, so the contents below replace those of a running
    // form.
    ASSERT_NE(nullptr, form->Make());
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Contents, Document(u"posted").c_str()));
    // The setter has only posted the text. The marker exists once the message loop has run, while
    // the synchronous setting builds the form before the setter returns.
    EXPECT_EQ("<none>", form->Var(u"marker"));
    Pump([] { return false; }, 20);
    EXPECT_EQ("posted", form->Var(u"marker"));

    EXPECT_EQ(0, form->Set(&Xe_Form::set_SyncContents, u"true"));
    EXPECT_EQ("1", form->Prop(&Xe_Form::get_SyncContents));
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Contents, Document(u"at once").c_str()));
    EXPECT_EQ("at once", form->Var(u"marker"));
}

// Text that is not XML is refused before anything of the form is touched.
TEST_F(FormWindow, ContentsThatAreNotXmlKeepTheForm) {
    Running(u"tst://host/app/f.xml", u"old");
    form->Hold(u"b1", u"Button");
    // Emptied so that the later check shows the script was not even asked to close.
    form->ends.clear();
    // One failure gives two reports, the XML error and the contents error; the second is also the
    // result.
    EXPECT_EQ(kContents, form->SetContents(Xe_WString(u"<a")));
    EXPECT_EQ(1, global->Reported(kXmlLoad));
    EXPECT_EQ(1, global->Reported(kContents));
    EXPECT_TRUE(form->ends.empty());
    EXPECT_EQ(1, form->Components());
    EXPECT_EQ("old", form->Var(u"marker"));
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
}

TEST_F(FormWindow, FailedContentsFromTheWindowReachTheContainer) {
    ASSERT_NE(nullptr, form->Make());
    form->GetFormWnd()->PostSetContents(Xe_WString(u"<a"));
    Pump([] { return false; }, 20);
    // A posted load has no caller to return its failure to, so it goes to the container, which
    // here is the form itself.
    EXPECT_EQ(1, form->Reported(kContents));

    // Without a container the form's URL is shown in a message box.
    xeport::MessageBoxScript boxes;
    form->m_pContainer = nullptr;
    form->m_strFormURL = u"u1";
    form->GetFormWnd()->PostSetContents(Xe_WString(u"<a"));
    Pump([] { return false; }, 20);
    // Put back before the assertion, which may leave the test early.
    form->m_pContainer = form.get();
    ASSERT_EQ(1, boxes.Count());
    EXPECT_EQ(u"Fail To LoadForm url=u1", boxes.At(0).text);
}

TEST_F(FormWindow, ScriptThatRefusesToCloseKeepsTheForm) {
    Running(u"tst://host/app/f.xml", u"old");
    form->refuseClose = 1;
    form->ends.clear();
    // A refusal is not an error: the result is 0. Only mode 0 was run, so the old script and
    // contents are still in place.
    EXPECT_EQ(0, form->SetContents(Xe_WString(Document(u"new").c_str())));
    EXPECT_EQ(std::vector<int>{0}, form->ends);
    EXPECT_EQ("old", form->Var(u"marker"));
}

TEST_F(FormWindow, WrittenContentsHoldOnlyTheComponents) {
    ASSERT_NE(nullptr, form->Make());
    form->Hold(u"b1", u"Button");
    // This component has no tag and cannot be written as an element. It is reported and left out,
    // while the rest is still written.
    form->Hold(u"x", u"");
    Xe_WString text;
    ASSERT_EQ(0, form->GetContents(text));
    const std::string xml = Text(text);
    EXPECT_NE(std::string::npos, xml.find("<Button")) << xml;
    EXPECT_NE(std::string::npos, xml.find("b1")) << xml;
    for (const char* absent : {"Contents", "DataObjects", "ServiceObjects", "Datasets"})
        EXPECT_EQ(std::string::npos, xml.find(absent)) << xml;
    // Checked before the contents are collected again, since the component without a tag is still
    // held.
    EXPECT_EQ(1, form->Reported(kNoTag));

    // An embedded form wraps them in its Contents element; with a URL it holds nothing else.
    form->m_bEmbedded = 1;
    const Xe_XmlDOM* document = form->GetContents();
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(1, document->Count());
    EXPECT_EQ("Contents", Text(document->GetItem(0)->GetTag()));
    // The one child is the button. With a URL set, the same call gives an empty element, because
    // the contents then come from that URL.
    EXPECT_EQ(1, document->GetItem(0)->GetChildCount());
    form->m_strFormURL = u"tst://host/app/sub.xml";
    document = form->GetContents();
    ASSERT_EQ(1, document->Count());
    EXPECT_EQ(0, document->GetItem(0)->GetChildCount());
}

TEST_F(FormWindow, WrittenContentsGroupTheDataObjectsBeforeTheComponents) {
    ASSERT_NE(nullptr, form->Make());
    form->Hold(u"b1", u"Button");
    ASSERT_LE(0, form->AddDataObject(Xe_WString(u"do1"), nullptr, nullptr));
    Xe_WString text;
    ASSERT_EQ(0, form->GetContents(text));
    const std::string xml = Text(text);
    const size_t objects = xml.find("<DataObjects");
    ASSERT_NE(std::string::npos, objects) << xml;
    // The space after the tag name tells the single element from the group element, whose name
    // starts with the same letters.
    EXPECT_NE(std::string::npos, xml.find("<DataObject ", objects)) << xml;
    EXPECT_LT(objects, xml.find("<Button")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("Datasets")) << xml;
}

// ---- properties

TEST_F(FormWindow, ExpressionTitleShowsItsValueAndReadsBackTrimmed) {
    // The spaces around the expression are dropped, so the property reads "expr:1 + 2" while
    // GetTitle gives the computed "3". The cached attribute holds the expression, so it can be
    // evaluated again after a reload.
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Title, u"expr:  1 + 2  "));
    EXPECT_EQ("expr:1 + 2", form->Prop(&Xe_Form::get_Title));
    EXPECT_EQ("3", Text(form->GetTitle()));
    Xe_NamedStrList cached;
    form->OnReqCache(cached);
    EXPECT_EQ("expr:1 + 2", Text(cached.Str(u"Title")));

    EXPECT_EQ(0, form->Set(&Xe_Form::set_Title, u"Plain"));
    EXPECT_EQ("Plain", form->Prop(&Xe_Form::get_Title));
    EXPECT_EQ("Plain", Text(form->GetTitle()));
}

TEST_F(FormWindow, PropertiesStoreTheirTexts) {
    // The flag properties take "true" in any case or "1" as on, and other texts as off. All cases
    // run on the same form in order, so "yes" after "True" shows that an unknown text really
    // switches the flag off.
    struct Case {
        LONG (Xe_Form::*set)(const Xe_VariantList*, const Xe_Variant&);
        LONG (Xe_Form::*get)(const Xe_VariantList*, Xe_Variant&);
        const char16_t* in;
        const char* out;
    } cases[] = {
        {&Xe_Form::set_Status, &Xe_Form::get_Status, u"busy", "busy"},
        {&Xe_Form::set_Ver, &Xe_Form::get_Ver, u"2.5", "2.5"},
        {&Xe_Form::set_Description, &Xe_Form::get_Description, u"d", "d"},
        {&Xe_Form::set_PidAttrib, &Xe_Form::get_PidAttrib, u"p", "p"},
        {&Xe_Form::set_WorkArea, &Xe_Form::get_WorkArea, u"w", "w"},
        {&Xe_Form::set_Icon, &Xe_Form::get_Icon, u"a.ico", "a.ico"},
        {&Xe_Form::set_Enable, &Xe_Form::get_Enable, u"false", "0"},
        {&Xe_Form::set_Enable, &Xe_Form::get_Enable, u"True", "1"},
        {&Xe_Form::set_Enable, &Xe_Form::get_Enable, u"yes", "0"},
        {&Xe_Form::set_SyncContents, &Xe_Form::get_SyncContents, u"1", "1"},
        {&Xe_Form::set_SyncContents, &Xe_Form::get_SyncContents, u"on", "0"},
        {&Xe_Form::set_Scroll, &Xe_Form::get_Scroll, u"TRUE", "1"},
        {&Xe_Form::set_DomainID, &Xe_Form::get_DomainID, u"Dom", "Dom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(0, form->Set(c.set, c.in));
        EXPECT_EQ(c.out, form->Prop(c.get));
    }
    EXPECT_EQ("normal", form->Prop(&Xe_Form::get_OpenType));
    // The host is told of a new icon; the MDI status text is the host's to write.
    EXPECT_NE(host.calls.end(),
              std::find(host.calls.begin(), host.calls.end(), "OnChangedGlobalInfo(Icon,a.ico)"));
    // The setter only passes the text to the host, so the property itself still reads as empty.
    EXPECT_EQ(0, form->Set(&Xe_Form::set_MDIStatus, u"max"));
    EXPECT_EQ("", form->Prop(&Xe_Form::get_MDIStatus));
    EXPECT_NE(host.calls.end(), std::find(host.calls.begin(), host.calls.end(),
                                          "OnChangedGlobalInfo(MDIStatus,max)"));
    Xe_WString text;
    form->ConvToString(text);
    EXPECT_EQ("[Form:form]", Text(text));
}

// ---- loading

TEST_F(FormWindow, NothingToLoadLeavesTheFormStarted) {
    ASSERT_NE(nullptr, form->Make());
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    EXPECT_EQ(0, Requests());
}

// The word is recognised in any case but read back as it was written. The queue is checked twice,
// after the setter and after creation, since both are points where a URL could be queued.
TEST_F(FormWindow, NullUrlIsKeptButNeverQueued) {
    for (const char16_t* url : {u"null", u"NuLL"}) {
        SCOPED_TRACE(Text(url));
        WindowForm one(*global, host, hostWnd.m_hWnd);
        EXPECT_EQ(0, one.Set(&Xe_Form::set_Url, url));
        EXPECT_EQ(Text(url), one.Prop(&Xe_Form::get_Url));
        EXPECT_EQ(0, one.m_urlQueue.Count());
        ASSERT_NE(nullptr, one.Make());
        EXPECT_EQ(0, one.m_urlQueue.Count());
        one.OnDestroyComponent();
    }
    EXPECT_EQ(0, Requests());
}

TEST_F(FormWindow, UrlSetTwiceLoadsOnce) {
    ASSERT_NE(nullptr, form->Make());
    global->Ready();
    Serve(Document(u"first"));
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, u"tst://host/app/f.xml"));
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, u"tst://host/app/f.xml"));
    // The load runs from the message loop, after the setter returned.
    EXPECT_EQ(0, Requests());
    // Starts the posted load. Drain alone could find the job list still empty and return before
    // the download exists.
    Pump([] { return false; }, 20);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1, Requests());
    EXPECT_EQ("first", form->Var(u"marker"));
    EXPECT_EQ(1, form->IsDownloadStarted());
    EXPECT_EQ("tst://host/app/f.xml", form->Prop(&Xe_Form::get_Url));
}

TEST_F(FormWindow, InlineXmlReplacesTheContentsAndKeepsTheUrl) {
    // This load accounts for the one request counted below; the inline text adds none and is built
    // without the message loop.
    Running(u"tst://host/app/f.xml", u"old");
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, Document(u"inline").c_str()));
    EXPECT_EQ("inline", form->Var(u"marker"));
    EXPECT_EQ("tst://host/app/f.xml", form->Prop(&Xe_Form::get_Url));
    EXPECT_EQ(1, Requests());

    // Text that is not XML becomes the URL.
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, u"<a"));
    EXPECT_EQ("<a", form->Prop(&Xe_Form::get_Url));
}

TEST_F(FormWindow, RunningFormGivenNoUrlIsClearedAndLoadsNothing) {
    for (const char16_t* url : {u"NULL", u""}) {
        SCOPED_TRACE(Text(url));
        form = std::make_unique<WindowForm>(*global, host, hostWnd.m_hWnd);
        // The host is shared by both rounds, so without this the request of the first would be
        // counted in the second.
        host.calls.clear();
        Running(u"tst://host/app/f.xml", u"old");
        form->Hold(u"b1", u"Button");
        form->ends.clear();
        EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, url));
        // Cleared from the message loop.
        EXPECT_EQ(1, form->Components());
        Pump([] { return false; }, 20);
        // The script was asked first and then ended, in that order. The request count stays at the
        // one made by Running.
        EXPECT_EQ((std::vector<int>{0, 1}), form->ends);
        EXPECT_EQ(0, form->Components());
        EXPECT_EQ("<none>", form->Var(u"marker"));
        EXPECT_EQ(0, cache->m_jobs.Count());
        EXPECT_EQ(1, Requests());
    }
}

TEST_F(FormWindow, ClearingStopsTheDownloadUnderWay) {
    Running(u"tst://host/app/f.xml", u"old");
    // Not synchronous and 4000 ms late, so the job is still waiting for its answer when the URL is
    // emptied.
    Serve(Document(u"slow"), 0, 4000);
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, u"tst://host/app/slow.xml"));
    ASSERT_TRUE(Pump([&] { return cache->m_jobs.Count() == 1; }, 2000));
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, u""));
    Pump([] { return false; }, 20);
    // A stopped job stays with the cache manager until it clears; it delivers nothing.
    ASSERT_EQ(1, cache->m_jobs.Count());
    EXPECT_EQ(1, cache->m_jobs.GetItem(0)->m_bStop);
    Pump([] { return false; }, 200);
    EXPECT_EQ("<none>", form->Var(u"marker"));
    EXPECT_EQ(0, form->Components());
}

TEST_F(FormWindow, RunningFormWhoseScriptRefusesIsNotCleared) {
    Running(u"tst://host/app/f.xml", u"old");
    form->Hold(u"b1", u"Button");
    form->refuseClose = 1;
    // The setter returns 0 because the script is asked only later, from the message loop.
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, u"null"));
    Pump([] { return false; }, 20);
    EXPECT_EQ(1, form->Components());
    EXPECT_EQ("old", form->Var(u"marker"));
}

TEST_F(FormWindow, UrlOfAnUnknownGroupIsReported) {
    ASSERT_NE(nullptr, form->Make());
    global->Ready();
    // The part before "::" names a group. An unknown one stops the load before any request; the
    // report may come more than once.
    EXPECT_EQ(0, form->Set(&Xe_Form::set_Url, u"nogroup::f.xml"));
    Pump([] { return false; }, 20);
    EXPECT_LE(1, form->Reported(kNoGroup));
    EXPECT_EQ(0, Requests());
}

// ---- style environment, cached attributes, domain entry, end

TEST_F(FormWindow, StyleEnvironmentPutsTheStylesBack) {
    Xe_NamedStrList attributes;
    attributes.AddStr(u"BkColor", Xe_WString(u"#ff0000"), 1);
    attributes.AddStr(u"Left", Xe_WString(u"5"), 1);
    form->CopyStyleEnv(attributes);
    // Overwrites the kept style and sets one that was not kept, so that both ways of restoring are
    // exercised.
    EXPECT_EQ(0, form->SetProperty(u"BkColor", nullptr, Xe_Variant(Xe_WString(u"#00ff00"))));
    EXPECT_EQ(0, form->SetProperty(u"Color", nullptr, Xe_Variant(Xe_WString(u"#0000ff"))));
    form->InitStyleEnv();
    Xe_Variant bk, color;
    EXPECT_EQ(0, form->GetProperty(u"BkColor", nullptr, bk));
    EXPECT_EQ(0, form->GetProperty(u"Color", nullptr, color));
    // The kept style comes back; one that was not kept goes back to its default.
    EXPECT_EQ("red", Text(bk.ToString()));
    EXPECT_EQ("-1", Text(color.ToString()));
}

TEST_F(FormWindow, CachedAttributesAreThoseThatAreSet) {
    Xe_NamedStrList empty;
    form->OnReqCache(empty);
    // The version starts as "1.0"; nothing else of a new form is written, not even the
    // border it does not have.
    EXPECT_EQ(1, empty.Count());
    EXPECT_EQ("1.0", Text(empty.Str(u"Ver")));

    // Flags are written to the cache as "true", although the properties read them as "1".
    form->Set(&Xe_Form::set_Status, u"s");
    form->Set(&Xe_Form::set_Scroll, u"1");
    form->Set(&Xe_Form::set_SyncContents, u"true");
    form->Set(&Xe_Form::set_Title, u"T");
    // Set directly, since the setter would also queue a load.
    form->m_strFormURL = u"tst://host/app/f.xml";
    Xe_NamedStrList top;
    form->OnReqCache(top);
    EXPECT_EQ("s", Text(top.Str(u"Status")));
    EXPECT_EQ("true", Text(top.Str(u"scroll")));
    EXPECT_EQ("true", Text(top.Str(u"SyncContents")));
    EXPECT_EQ("T", Text(top.Str(u"Title")));
    // Only an embedded form writes its URL.
    EXPECT_EQ(-1, top.FindId(u"Url"));
    form->m_bEmbedded = 1;
    Xe_NamedStrList embedded;
    form->OnReqCache(embedded);
    EXPECT_EQ("tst://host/app/f.xml", Text(embedded.Str(u"Url")));
}

TEST_F(FormWindow, DomainEntryShowsEnablesAndTitlesTheForm) {
    Xe_XmlDOM doc;
    doc.LoadXML(Xe_WString(u"<domain><item id='Dom' visible='0' enable='0' text='Tt'/>"
                           u"<item id='Keep'/></domain>"));
    ASSERT_LT(0, global->m_domain.GetDomains().Load(doc));
    // The entry without attributes comes first, while the form still has its defaults: missing
    // attributes must leave it visible and enabled.
    EXPECT_EQ(0, form->Set(&Xe_Form::set_DomainID, u"Keep"));
    EXPECT_EQ(1, form->GetVisible());
    EXPECT_EQ(1, form->GetEnable());
    EXPECT_EQ(0, form->Set(&Xe_Form::set_DomainID, u"Dom"));
    EXPECT_EQ(0, form->GetVisible());
    EXPECT_EQ(0, form->GetEnable());
    EXPECT_EQ("Tt", Text(form->GetTitle()));
}

TEST_F(FormWindow, DestroyingTheComponentEndsTheWindow) {
    ASSERT_NE(nullptr, form->Make());
    // Kept here because the form gives up its window object when it is destroyed.
    const HWND hwnd = form->Hwnd();
    form->Hold(u"b1", u"Button");
    EXPECT_EQ(0, form->OnDestroyComponent());
    EXPECT_EQ(XE_CONTAINER_CLOSING, form->GetLoadState());
    EXPECT_EQ(nullptr, form->GetFormWnd());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(0, form->Components());
}

TEST_F(FormWindow, FailedCreationIsReportedToTheContext) {
    // Catches the box that a failed creation shows, so that the test does not wait for a user.
    xeport::MessageBoxScript boxes;
    form->m_hParent = nullptr;
    EXPECT_EQ(nullptr, form->Make());
    EXPECT_EQ(1, global->Reported((int)0x83b03022));
}

TEST_F(FormWindow, PidSizesMeasureFromTheLeftAndTop) {
    // The form starts at 10,20, so a width of 50 puts the right edge at 60 and a height of 70 the
    // bottom at 90.
    form->SetPidWidth(50);
    form->SetPidHeight(70);
    EXPECT_EQ(60, form->GetRight());
    EXPECT_EQ(90, form->GetBottom());
}

// ---- inline contents of a form element

// The component module of the form tests, registered as a start document does.
class InlineContents : public FormWindow {
protected:
    void SetUp() override {
        FormWindow::SetUp();
        std::u16string start =
            u"<Start><Container><Component Id='Part' Name='TestPart' Module='XeTestParts' "
            u"Path='BIN'/></Container></Start>";
        start.replace(start.find(u"BIN"), 3, XeBinDir());
        ASSERT_NE(0, global->m_startDocument.LoadXML(Xe_WString(start.c_str())));
        // Points into the start document, which must stay loaded while the section is in use. The
        // container is initialised after it is set.
        global->m_pContainerSection = global->m_startDocument.FindTagRecurs(u"Container", 0);
        form->InitContainer(Xe_WString(u"./"), nullptr);
    }
    void TearDown() override {
        // The base resets the form again, which does nothing once the pointer is empty.
        form.reset();
        FormWindow::TearDown();
    }
    Xe_XmlDOM document;
    // The element belongs to the fixture's document, so a further call makes an earlier pointer
    // invalid.
    const Xe_DOMElement* Element(const char16_t* xml) {
        document.Clear();
        document.LoadXML(Xe_WString(xml));
        return document.GetItem(0);
    }
};

TEST_F(InlineContents, ElementWithChildrenBuildsTheFormWhenItIsCreated) {
    const Xe_DOMElement* div = Element(u"<Div Id='d'><Part Id='p1'/><Part Id='p2'/></Div>");
    ASSERT_NE(nullptr, div);
    // The element is given at creation, and its children are built before the call returns,
    // without a message loop or a request.
    CWnd* window = form->OnCreateComponent(nullptr, div, 0);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(2, form->Components());
    EXPECT_NE(nullptr, form->FindComponent(Xe_WString(u"p2")));
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    EXPECT_EQ(0, Requests());
}

TEST_F(InlineContents, ElementContentsReplaceTheForm) {
    ASSERT_NE(nullptr, form->Make());
    form->Hold(u"old", u"Button");
    form->ends.clear();
    EXPECT_EQ(0, form->SetContents(Element(u"<Div><Part Id='p1'/></Div>")));
    // The old form is asked and ended just as for text contents. The count of 1 shows that the
    // held button went with it.
    EXPECT_EQ((std::vector<int>{0, 1}), form->ends);
    EXPECT_EQ(1, form->Components());
    EXPECT_NE(nullptr, form->FindComponent(Xe_WString(u"p1")));
    // Without an element the form is left empty.
    EXPECT_EQ(0, form->SetContents(static_cast<const Xe_DOMElement*>(nullptr)));
    EXPECT_EQ(0, form->Components());
}

} // namespace
