// The control-hosted document and view frame: the frame made inside a control on
// the framework's own container, filling it as it is resized; keys routed to the
// view's active child, the view and the frame; the idle updates on the control's
// timer; file-new with and without templates and a second time; commands the frame
// leaves reaching the control; saving and opening through the control's file
// dialog; object safety; the control's two threads apart.
#include <xeport/commdlg.h>
#include <xeport/file.h>
#include <xeport/msgbox.h>
#include <xeport/oleidl.h>
#include <xeport/servprov.h>
#include <xeport/utf.h>
#include <xeport/vkeys.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hosts/KestrovaMX330/ActiveXFrameClasses.h"
#include "mx_test_control.h"
#include "ui_test_util.h"
#include "xe_dialog_user.h"

using namespace mxtest;
using namespace uitest;

namespace {

RECT RectIn(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // The two points are the rectangle's two corners, turned from screen coordinates into the
    // parent's client coordinates in one call.
    MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
    return r;
}

bool Fills(HWND parent, HWND child) {
    RECT client, in = RectIn(parent, child);
    GetClientRect(parent, &client);
    // The rectangles must be equal, so a gap and an overhang of even one pixel both count as not
    // filling.
    return EqualRect(&client, &in) != FALSE;
}

// A key typed into the view's child's edit, as the container hands it to the
// control: S_OK when a step took it.
HRESULT TypeKey(TestControl* c, HWND target, UINT message = WM_KEYDOWN) {
    IOleInPlaceActiveObject* active = nullptr;
    // The key takes the way a container would use, through the active object interface, not a
    // direct call into the control's routing.
    c->InternalQueryInterface(IID_IOleInPlaceActiveObject, (void**)&active);
    // This error differs from S_FALSE, so a missing interface is not mistaken for a key that
    // nobody took.
    if (!active) return E_NOINTERFACE;
    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = 'A';
    const HRESULT hr = active->TranslateAccelerator(&msg);
    active->Release();
    return hr;
}

BOOL NewFrame(TestControl* c) {
    // A fresh CCommandLineInfo stands for file-new, so this runs the same step as a program
    // started without arguments.
    CCommandLineInfo info;
    return c->ProcessShellCommand(info);
}

struct MxControl : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        AfxEnableControlContainer();
        // These switches are static and would otherwise carry over from the test before; the
        // offered keys and answers belong to the thread and are reset for the same reason.
        TestControl::templates = Templates::Single;
        TestDoc::failNew = false;
        TestDoc::failOpen = false;
        TestDoc::touchOnFailedOpen = false;
        Offered().clear();
        Answers() = KeyAnswers{};
        // The class is registered only inside this process, which is enough for CreateControl to
        // find it by its class id.
        ASSERT_TRUE(TestControl::factory.Register());
    }
    void TearDown() override {
        // The host and its control have to go before the factory is revoked and the live controls
        // are counted, or the count would not be zero.
        host.reset();
        TestControl::factory.Revoke();
        EXPECT_EQ(TestControl::live, 0);
        UiTest::TearDown();
    }
    TestControl* Make(Templates templates = Templates::Single) {
        // The choice must be made before the host creates the control, because the control reads
        // it when it sets up its templates. The returned pointer belongs to the host and is null
        // when the creation failed.
        TestControl::templates = templates;
        host = std::make_unique<Host>();
        return host->Create() ? host->control : nullptr;
    }
    std::unique_ptr<Host> host;
};

TEST_F(MxControl, TheFrameFillsTheControlAndFollowsItsSize) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsInPlaceActive());
    // Before a frame, a resize only moves the control's window.
    host->site.GetControlSite()->MoveWindow(10, 20, 150, 80);
    EXPECT_EQ(c->GetHostedFrame(), nullptr);
    EXPECT_EQ(GetWindow(c->m_hWnd, GW_CHILD), nullptr);
    ASSERT_TRUE(NewFrame(c));
    CFrameWnd* frame = c->GetHostedFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetParent(frame->m_hWnd), c->m_hWnd);
    // Comparing both bits after masking asks for a window that is a child and visible at once; one
    // of them alone would not pass.
    EXPECT_EQ(frame->GetStyle() & (WS_CHILD | WS_VISIBLE), (DWORD)(WS_CHILD | WS_VISIBLE));
    EXPECT_TRUE(Fills(c->m_hWnd, frame->m_hWnd));
    EXPECT_EQ(static_cast<TestFrame*>(frame)->m_hOwnerLink, c->m_hWnd);
    // The document, the view and the frame of the template are the control's.
    auto* doc = dynamic_cast<TestDoc*>(c->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->newDocuments, 1);
    EXPECT_EQ(doc->GetTitle(), u"Test");
    EXPECT_NE(dynamic_cast<TestView*>(c->GetActiveView()), nullptr);
    EXPECT_EQ(XeControlOfTemplate(c->tpl), c);
    EXPECT_EQ(AfxGetMainWnd(), frame) << "the thread had no main window";
    // The control was 150 x 80 when the frame was made, so the first size makes it grow and the
    // second makes it shrink in both directions.
    for (SIZE s : {SIZE{300, 150}, SIZE{90, 40}}) {
        host->site.GetControlSite()->MoveWindow(5, 5, s.cx, s.cy);
        RECT r;
        GetClientRect(frame->m_hWnd, &r);
        EXPECT_EQ(r.right, s.cx);
        EXPECT_EQ(r.bottom, s.cy);
        EXPECT_TRUE(Fills(c->m_hWnd, frame->m_hWnd));
    }
    // The frame goes with the control's window; the hook runs first.
    const HWND frameWnd = frame->m_hWnd;
    // From here on only the saved handle is used, because the frame object deletes itself along
    // with its window.
    host->site.DestroyWindow();
    EXPECT_FALSE(IsWindow(frameWnd));
}

TEST_F(MxControl, KeysReachTheActiveChildThenTheViewThenTheFrame) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    auto* view = dynamic_cast<TestView*>(c->GetActiveView());
    ASSERT_NE(view, nullptr);
    const HWND edit = view->child.edit.m_hWnd;
    SetFocus(edit);
    // Each of the first three rows lets one step take the key, and the steps after it must not be
    // offered it. In the second row the child refuses and the view accepts, so the frame is
    // missing from the list. In the last row all refuse and the container gets S_FALSE, so it may
    // use the key itself.
    struct Case {
        KeyAnswers answers;
        std::vector<std::string> offered;
        HRESULT result;
    } cases[] = {
        {{TRUE, FALSE, FALSE, nullptr}, {"child"}, S_OK},
        {{FALSE, TRUE, FALSE, nullptr}, {"child", "view"}, S_OK},
        {{FALSE, FALSE, TRUE, nullptr}, {"child", "view", "frame"}, S_OK},
        {{FALSE, FALSE, FALSE, nullptr}, {"child", "view", "frame"}, S_FALSE},
    };
    for (const Case& k : cases) {
        Answers() = k.answers;
        Offered().clear();
        EXPECT_EQ(TypeKey(c, edit), k.result);
        EXPECT_EQ(Offered(), k.offered);
    }
    // Every key message is routed; other messages are not.
    Answers() = KeyAnswers{};
    for (UINT m : {(UINT)WM_KEYUP, (UINT)WM_CHAR, (UINT)WM_SYSKEYDOWN, 0x108u}) {
        Offered().clear();
        TypeKey(c, edit, m);
        // With every answer FALSE a key passes all three steps, so three entries mean that this
        // kind of message took the whole route.
        EXPECT_EQ(Offered().size(), 3u) << m;
    }
    Offered().clear();
    TypeKey(c, edit, WM_MOUSEMOVE);
    EXPECT_TRUE(Offered().empty());
    // A pre-translation nested in the child's own does not offer the key to the
    // child again; the steps not running still take their turn.
    int depth = 0;
    // The depth count lets only the first offer start a nested call, which keeps the callback from
    // calling itself without end. The callback holds references to locals of this test; the next
    // SetUp replaces it.
    Answers().insideChild = [&](MSG* msg) {
        if (depth++ == 0) c->PreTranslateMessage(msg);
    };
    Offered().clear();
    TypeKey(c, edit);
    // The outer call offers the key to the child, whose nested call skips the child and goes to
    // the view and the frame. Both refuse, the child then refuses too, and the outer call goes on
    // to the view and the frame: five entries in all.
    EXPECT_EQ(Offered(), (std::vector<std::string>{"child", "view", "frame", "view", "frame"}));
}

TEST_F(MxControl, BarsRefreshOnTheControlsTimerWithoutAnIdleLoop) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    auto* frame = static_cast<TestFrame*>(c->GetHostedFrame());
    // Messages left over from making the frame are worked off first, so that they do not count as
    // updates after the starting value is taken.
    Pump();
    const int before = frame->bar.updates;
    frame->barEnabled = FALSE;
    // No application runs an idle loop here: the control's timer drives the updates.
    xeport::ClockAdvance(299);
    // The clock has moved 299 ms and the next step adds 1, so the update has to come at exactly
    // 300 ms and just once.
    Pump();
    EXPECT_EQ(frame->bar.updates, before);
    xeport::ClockAdvance(1);
    Pump();
    EXPECT_EQ(frame->bar.updates, before + 1);
    // The bar asked the frame again and got the changed answer; a value of -1 would mean the
    // button had never been asked about.
    EXPECT_EQ(frame->bar.buttonEnabled, 0);
    frame->barEnabled = TRUE;
    // One more full period brings the next update, so the timer repeats and the button follows the
    // frame in both directions.
    xeport::ClockAdvance(300);
    Pump();
    EXPECT_EQ(frame->bar.buttonEnabled, 1);
}

TEST_F(MxControl, FileNewWithoutATemplateShowsTheFailureAndMakesNoFrame) {
    for (Templates t : {Templates::NullOnly, Templates::None}) {
        TestControl* c = Make(t);
        ASSERT_NE(c, nullptr);
        xeport::MessageBoxScript boxes;
        EXPECT_FALSE(NewFrame(c));
        // This check is fatal because the next line reads the first box, which has to exist.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.At(0).text, u"Failed to create empty document.");
        EXPECT_EQ(c->GetHostedFrame(), nullptr);
        EXPECT_EQ(GetWindow(c->m_hWnd, GW_CHILD), nullptr);
        // The control goes with its host, so c must not be used after this; the next round makes a
        // control of its own with the other choice.
        host.reset();
    }
    // A document that cannot start leaves no frame behind.
    TestDoc::failNew = true;
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    // The document's own refusal makes the whole command fail, and the checks below look both at
    // the control's pointer and at its child windows, since either could be left behind.
    EXPECT_FALSE(NewFrame(c));
    EXPECT_EQ(c->GetHostedFrame(), nullptr);
    EXPECT_EQ(GetWindow(c->m_hWnd, GW_CHILD), nullptr);
}

TEST_F(MxControl, ASecondFileNewReusesTheFrameAndDocumentWhenTheDocumentAgrees) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    CFrameWnd* frame = c->GetHostedFrame();
    auto* doc = static_cast<TestDoc*>(c->GetActiveDocument());
    ASSERT_TRUE(NewFrame(c));
    EXPECT_EQ(c->GetHostedFrame(), frame);
    EXPECT_EQ(c->GetActiveDocument(), doc);
    // The count rises to 2 while the pointers stay the same, so the document was started afresh in
    // place and not replaced.
    EXPECT_EQ(doc->newDocuments, 2);
    // A modified document is asked first: Cancel keeps it as it is, No renews it.
    doc->SetModifiedFlag(TRUE);
    xeport::MessageBoxScript boxes;
    // The answers are used up in the order they are pushed: Cancel for the first file-new below
    // and No for the second.
    boxes.Push(IDCANCEL);
    boxes.Push(IDNO);
    SendMessageW(c->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).text, u"Save changes to Test?");
    // Cancel stops the command before the document is started again, so the count stays at 2 and
    // the changes keep their mark.
    EXPECT_EQ(doc->newDocuments, 2);
    EXPECT_TRUE(doc->IsModified());
    SendMessageW(c->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
    // No gives up the changes, so the document starts a third time and comes back unmodified.
    EXPECT_EQ(doc->newDocuments, 3);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(c->GetHostedFrame(), frame);
    // The frame is the control's first child and has no sibling after it, which rules out a second
    // frame hidden behind the first.
    EXPECT_EQ(GetWindow(c->m_hWnd, GW_CHILD), frame->m_hWnd);
    EXPECT_EQ(GetWindow(frame->m_hWnd, GW_HWNDNEXT), nullptr) << "one frame only";
}

TEST_F(MxControl, AFileThatFailsToOpenLeavesNoDocumentAndNoFrameMadeForIt) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    const std::u16string path = u"/nowhere/a.test";
    // Without a frame: the frame made for the attempt goes again.
    TestDoc::failOpen = true;
    EXPECT_EQ(c->OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(c->GetHostedFrame(), nullptr);
    EXPECT_EQ(GetWindow(c->m_hWnd, GW_CHILD), nullptr);
    // With a frame: frame and document stay; an open that left the document as it
    // was gives it back its modified mark.
    TestDoc::failOpen = false;
    ASSERT_TRUE(NewFrame(c));
    CFrameWnd* frame = c->GetHostedFrame();
    auto* doc = static_cast<TestDoc*>(c->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    // The count is kept so that the checks below can tell a renewed document from one that was
    // left alone.
    const int renewed = doc->newDocuments;
    TestDoc::failOpen = true;
    doc->SetModifiedFlag(TRUE);
    xeport::MessageBoxScript boxes;
    // The document is marked as modified, so the open asks about saving first; No lets it go on to
    // the attempt that fails.
    boxes.Push(IDNO);
    EXPECT_EQ(c->OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(doc->IsModified());
    // An unchanged count shows that the failed open did not start the document again and so did
    // not lose its contents.
    EXPECT_EQ(doc->newDocuments, renewed);
    EXPECT_EQ(c->GetHostedFrame(), frame);
    // An open that changed the document half way leaves a fresh untitled one.
    TestDoc::touchOnFailedOpen = true;
    // Clearing the mark avoids another question, for which no answer has been pushed. The failing
    // open sets the mark itself, and that is how the control can tell that the document was
    // touched.
    doc->SetModifiedFlag(FALSE);
    EXPECT_EQ(c->OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(doc->newDocuments, renewed + 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), u"Test");
    EXPECT_EQ(doc->GetPathName(), u"");
    EXPECT_EQ(c->GetActiveDocument(), doc);
    EXPECT_EQ(c->GetHostedFrame(), frame);
}

TEST_F(MxControl, CommandsTheFrameLeavesReachTheControl) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    CFrameWnd* frame = c->GetHostedFrame();
    // The command goes to the frame's window, not to the control's, and neither the view, the
    // document nor the frame has a handler for it.
    SendMessageW(frame->m_hWnd, WM_COMMAND, kControlCommand, 0);
    EXPECT_EQ(c->controlCommands, 1);
    // Asked for the handler, the route names the control; nobody's goes nowhere.
    AFX_CMDHANDLERINFO info;
    // With a place for the handler's details the route is only looked up and no handler runs, so
    // asking for file-new here creates nothing.
    EXPECT_TRUE(frame->OnCmdMsg(kControlCommand, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, c);
    EXPECT_TRUE(frame->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, c);
    EXPECT_FALSE(frame->OnCmdMsg(4399, CN_COMMAND, nullptr, &info));
    // The frame's file-new goes the same way to the control's manager.
    auto* doc = static_cast<TestDoc*>(c->GetActiveDocument());
    SendMessageW(frame->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
    EXPECT_EQ(doc->newDocuments, 2);
}

TEST_F(MxControl, SavingAndOpeningAskTheControlsFileDialog) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    auto* doc = static_cast<TestDoc*>(c->GetActiveDocument());
    std::vector<std::u16string> captions;
    std::u16string proposed;
    xetest::DialogUser user;
    // The callback runs while the dialog is open and only reads its title and the proposed name;
    // it never presses OK, so both saves must report FALSE.
    user.does = [&](HWND dlg) {
        WCHAR text[64] = {};
        GetWindowTextW(dlg, text, 64);
        captions.push_back(text);
        proposed = xetest::TextOf(dlg, XE_FILEDLG_NAME);
    };
    EXPECT_FALSE(doc->DoSave(nullptr, TRUE));
    EXPECT_FALSE(doc->DoSave(nullptr, FALSE));
    // Two entries mean that the dialog came up for each call, with the same title for saving and
    // for saving a copy.
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Save As", u"Save As"}));
    EXPECT_EQ(proposed, u"") << "a copy of a document without a path proposes nothing";
    // File-open asks with its own title and opens what was chosen in the document.
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like one that is not set, and /tmp is used instead.
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/mx-open-XXXXXX";
    // The X characters are replaced inside the string itself, so from here on dir holds the real
    // name of the new folder.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::u16string path = xeport::Utf8ToUtf16(dir + "/a.test");
    // An empty file is enough, but it has to exist for the dialog and the document to open it.
    std::FILE* f = std::fopen((dir + "/a.test").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    user.does = [&](HWND dlg) {
        WCHAR text[64] = {};
        GetWindowTextW(dlg, text, 64);
        captions.push_back(text);
        xetest::Type(dlg, XE_FILEDLG_NAME, path);
        xetest::Press(dlg, IDOK);
    };
    std::string cwd;
    // The file dialog may change the working folder of the process, so the folder is noted before
    // the command and set back after it, before the temporary folder is removed.
    xeport::WorkingFolder(cwd);
    SendMessageW(c->m_hWnd, WM_COMMAND, ID_FILE_OPEN, 0);
    SetCurrentDirectoryW(xeport::Utf8ToUtf16(cwd).c_str());
    EXPECT_EQ(captions.back(), u"Open");
    // The chosen file is read into the document that was already there, which keeps its address
    // and takes over the new path.
    EXPECT_EQ(c->GetActiveDocument(), doc);
    EXPECT_EQ(doc->GetPathName(), path);
    // A folder can be removed only when it is empty, so the file goes first.
    std::remove((dir + "/a.test").c_str());
    rmdir(dir.c_str());
}

TEST_F(MxControl, ObjectSafetyIsAlwaysBothAndCannotBeChanged) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    IObjectSafety* safety = nullptr;
    ASSERT_EQ(c->InternalQueryInterface(IID_IObjectSafety, (void**)&safety), S_OK);
    const IID unknown = {0x11112222, 0x3333, 0x4444, {5, 5, 5, 5, 5, 5, 5, 5}};
    struct Get {
        const IID* iid;
        HRESULT result;
    } gets[] = {{&IID_IDispatch, S_OK}, {&IID_IPersistStreamInit, S_OK}, {&unknown, E_NOINTERFACE}};
    for (const Get& g : gets) {
        DWORD supported = 0, enabled = 0;
        // Both values start at zero, so the 3 must have been written by the call. It is written
        // even for the unknown interface, where the call itself fails.
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(*g.iid, &supported, &enabled), g.result);
        EXPECT_EQ(supported, 3u);
        EXPECT_EQ(enabled, 3u);
    }
    // The mask selects the bits to set and the second number gives their values. Mask 1 with 3 and
    // mask 3 with 3 ask for what is already on, and mask 0 asks for nothing, so these succeed.
    // Mask 4 names a bit that is not supported, and mask 3 with 1 would turn bit 2 off, so both
    // fail.
    struct Set {
        const IID* iid;
        DWORD mask, enabled;
        HRESULT result;
    } sets[] = {
        {&IID_IDispatch, 1, 3, S_OK},  {&IID_IDispatch, 3, 3, S_OK},        {&IID_IDispatch, 0, 0, S_OK},
        {&IID_IDispatch, 4, 4, E_FAIL}, {&IID_IDispatch, 3, 1, E_FAIL},     {&unknown, 1, 1, E_NOINTERFACE},
    };
    for (const Set& s : sets)
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*s.iid, s.mask, s.enabled), s.result)
            << s.mask << " " << s.enabled;
    // The face is the control's: queries and references pass through.
    IDispatch* d = nullptr;
    // The query comes back with an interface of the control itself, holding a reference of its own
    // that has to be released.
    EXPECT_EQ(safety->QueryInterface(IID_IDispatch, (void**)&d), S_OK);
    d->Release();
    safety->Release();
}

// The browser a page's site hands out: only its references count here.
struct Browser final : IWebBrowser2 {
    // The count starts at 1 for the test itself. The object lives on the stack, so Release only
    // counts down and never deletes.
    ULONG refs = 1;
    // Every query is refused, even for IUnknown, so the control can get the browser only from the
    // service call.
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// A client site of a page in a browser: its container and the browser service.
struct PageSite final : IOleClientSite, IServiceProvider, IOleContainer {
    // One count serves all the interfaces of the site, so a reference kept through any of them
    // shows up in it.
    ULONG refs = 1;
    IWebBrowser2* browser = nullptr;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // IUnknown is answered through the client site face each time, so the object has a single
        // identity. The casts matter, because each base has its own address in the object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
            *out = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(iid, IID_IServiceProvider))
            *out = static_cast<IServiceProvider*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    // The site is its own container and hands itself out with a reference that the caller has to
    // give back.
    HRESULT GetContainer(IOleContainer** out) override {
        *out = this;
        AddRef();
        return S_OK;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    HRESULT QueryService(REFGUID service, REFIID iid, void** out) override {
        *out = nullptr;
        // A wrong service, then a wrong interface or a page without a browser, are refused with
        // different errors; only after both checks is a reference added and handed out.
        if (!IsEqualGUID(service, SID_SWebBrowserApp)) return SVC_E_UNKNOWNSERVICE;
        if (!IsEqualIID(iid, IID_IWebBrowser2) || !browser) return E_NOINTERFACE;
        browser->AddRef();
        *out = browser;
        return S_OK;
    }
    HRESULT ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT EnumObjects(DWORD, IEnumUnknown** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT LockContainer(BOOL) override { return S_OK; }
};

TEST_F(MxControl, TheContainersBrowserIsFoundOnlyInABrowser) {
    // In the framework's own container there is none.
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetContainerBrowser(), nullptr);
    // A page's site answers it, with one reference for the caller and nothing else
    // kept.
    auto* alone = new TestControl;
    IOleObject* object = nullptr;
    // This reference is separate from the one the new control started with, so both are released
    // at the end.
    ASSERT_EQ(alone->InternalQueryInterface(IID_IOleObject, (void**)&object), S_OK);
    PageSite site;
    object->SetClientSite(&site);
    EXPECT_EQ(alone->GetContainerBrowser(), nullptr) << "no browser service";
    Browser page;
    site.browser = &page;
    // The count is taken after the site has been set, so it includes whatever the control keeps
    // for good. Equal counts afterwards mean that the lookup gave back all it borrowed.
    const ULONG siteRefs = site.refs;
    IWebBrowser2* browser = alone->GetContainerBrowser();
    EXPECT_EQ((void*)browser, (void*)&page);
    // One reference is the test's own and the other belongs to the caller of GetContainerBrowser,
    // which releases it below.
    EXPECT_EQ(page.refs, 2u);
    EXPECT_EQ(site.refs, siteRefs);
    if (browser) browser->Release();
    // The control has to let go of the site here, since site and page are locals that end with
    // this test.
    object->SetClientSite(nullptr);
    object->Release();
    // This gives back the reference the control was created with, which deletes it; TearDown would
    // otherwise count it as still alive.
    alone->GetControllingUnknown()->Release();
}

TEST_F(MxControl, FocusFinishesAPendingActivationAndGoesToTheView) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    EXPECT_FALSE(c->IsUIActive());
    // After file-new the activation is still waiting, and setting the focus is what completes it.
    EXPECT_TRUE(c->IsUIActivationPending());
    SetFocus(c->m_hWnd);
    EXPECT_TRUE(c->IsUIActive());
    EXPECT_FALSE(c->IsUIActivationPending());
    // The focus was given to the control's own window but ends up in the view, so that typing
    // works without another click.
    EXPECT_EQ(GetFocus(), c->GetActiveView()->m_hWnd);
    // A click activates the user interface first.
    c->UIDeactivate();
    // The message names the top-level window, then the place that was hit in the low half and the
    // mouse message in the high half, as the system would send it.
    SendMessageW(c->m_hWnd, WM_MOUSEACTIVATE, (WPARAM)host->window.m_hWnd, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_TRUE(c->IsUIActive());
}

TEST_F(MxControl, AFrameGoneOutsideTheControlIsNeverReadAgain) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    c->GetHostedFrame()->DestroyWindow(); // the frame deletes itself
    EXPECT_EQ(c->GetHostedFrame(), nullptr);
    EXPECT_EQ(c->GetActiveView(), nullptr);
    EXPECT_EQ(c->GetActiveDocument(), nullptr);
    Offered().clear();
    // Without a frame there is nobody to offer the key to, so it comes back to the container and
    // the list stays empty.
    EXPECT_EQ(TypeKey(c, c->m_hWnd), S_FALSE);
    EXPECT_TRUE(Offered().empty());
    // The resize must also go through with no frame to move along.
    host->site.GetControlSite()->MoveWindow(0, 0, 50, 50);
    // File-new makes a frame again for a new document.
    EXPECT_TRUE(NewFrame(c));
    EXPECT_NE(c->GetHostedFrame(), nullptr);
    // A forgotten frame stays the control's child; a new one is made beside it.
    CFrameWnd* first = c->GetHostedFrame();
    // Only the control's pointer is dropped; the window is not destroyed, so the pointer kept in
    // first stays good for the checks below.
    c->ForgetHostedFrame();
    EXPECT_TRUE(NewFrame(c));
    EXPECT_NE(c->GetHostedFrame(), first);
    EXPECT_EQ(GetParent(first->m_hWnd), c->m_hWnd);
}

TEST_F(MxControl, SwitchingViewsKeepsTheDocument) {
    TestControl* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(NewFrame(c));
    // The cast holds because Make uses the Single choice when it is given none.
    auto* tpl = static_cast<CActiveXSingleDocTemplate*>(c->tpl);
    CDocument* doc = c->GetActiveDocument();
    CView* old = c->GetActiveView();
    EXPECT_TRUE(tpl->SwitchView(doc));
    EXPECT_EQ(c->GetActiveView(), old) << "already of the template's class";
    tpl->m_pViewClass = RUNTIME_CLASS(OtherView);
    const HWND oldWnd = old->m_hWnd;
    // The template now names another class, so the same call that did nothing before has to
    // replace the view. The old handle was saved because the old view is deleted with its window.
    EXPECT_TRUE(tpl->SwitchView(doc));
    CView* now = c->GetActiveView();
    ASSERT_NE(dynamic_cast<OtherView*>(now), nullptr);
    EXPECT_FALSE(IsWindow(oldWnd));
    // The frame finds the window that fills its middle by this id, so the new view must take it
    // over to be laid out.
    EXPECT_EQ(now->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(c->GetActiveDocument(), doc);
    // The document must have let go of the old view and know only the new one, or it would later
    // update a view that no longer exists.
    EXPECT_EQ(doc->Views(), std::vector<CView*>{now});
    tpl->m_pViewClass = RUNTIME_CLASS(TestView);
}

TEST_F(MxControl, AMultipleDocumentTemplateIsKnownByItsKind) {
    TestControl* c = Make(Templates::Multi);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(XeControlOfTemplate(c->tpl), c);
    // A null path asks the template for a new, empty document, with its own frame and view.
    CDocument* first = c->tpl->OpenDocumentFile(nullptr, TRUE);
    ASSERT_NE(first, nullptr);
    CFrameWnd* frame = first->Views().front()->GetParentFrame();
    EXPECT_EQ(GetParent(frame->m_hWnd), c->m_hWnd);
    // The control holds no frame from it: a second document's frame is the
    // control's child too.
    CDocument* second = c->tpl->OpenDocumentFile(nullptr, TRUE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetParent(second->Views().front()->GetParentFrame()->m_hWnd), c->m_hWnd);
    // A multiple document template numbers its untitled documents, so the second one gets a 2
    // after its name.
    EXPECT_EQ(second->GetTitle(), u"Test2");
}

TEST_F(MxControl, TheHostFramesClassesAreMadeByClass) {
    // The template is not added to any control here, so the test owns it and deletes it through
    // the pointer.
    std::unique_ptr<CActiveXSingleDocTemplate> tpl(XeNewHostedFrameTemplate());
    EXPECT_EQ(tpl->m_nIDResource, 128u);
    // The objects are made through the runtime classes stored in the template, the same way it
    // would make them for a real document.
    CObject* doc = tpl->m_pDocClass->CreateObject();
    CObject* frame = tpl->m_pFrameClass->CreateObject();
    CObject* view = tpl->m_pViewClass->CreateObject();
    EXPECT_NE(dynamic_cast<CKestrovaSDoc*>(doc), nullptr);
    EXPECT_NE(dynamic_cast<CMainFrame*>(frame), nullptr);
    // This check is fatal because the next line uses the view through another of its bases. No
    // window has been made for it, so there can be no active child.
    ASSERT_NE(dynamic_cast<CKestrovaSView*>(view), nullptr);
    EXPECT_EQ(dynamic_cast<XeActiveChildView*>(view)->GetActiveChildWindow(), nullptr);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CKestrovaSDoc)));
    // The runtime class name is not the same as the C++ class name CMainFrame, so code that looks
    // the class up by name depends on this text.
    EXPECT_STREQ(frame->GetRuntimeClass()->m_lpszClassName, "CXMainFrame");
    // None of the three ever had a window or a document of its own, so nothing else deletes them
    // and the test has to.
    delete doc;
    delete frame;
    delete view;
}

// Keys on two threads, each with its control: while one thread's child routes a key,
// the other thread's routing is not held back by it.
TEST_F(MxControl, ControlsOnTwoThreadsRouteTheirKeysApart) {
    std::mutex m;
    std::condition_variable cv;
    // The two flags are written and waited for under the mutex; the results in ok are read only
    // after both threads have been joined.
    bool firstInside = false, secondDone = false;
    std::vector<std::string> secondOffered;
    bool ok[2] = {false, false};
    auto run = [&](int which) {
        Offered().clear();
        Answers() = KeyAnswers{};
        // The host is local to the thread's function, so its windows are created, used and
        // destroyed on the same thread.
        Host h;
        // Leaving early keeps the thread's ok at false, so a control that could not be made fails
        // the test after the join.
        if (!h.Create() || !NewFrame(h.control)) return;
        auto* view = dynamic_cast<TestView*>(h.control->GetActiveView());
        if (!view) return;
        if (which == 0) {
            // The first thread stays inside its child's step until the second has finished. The
            // wait gives up the mutex meanwhile, and its limit of 20 seconds ends the test with a
            // failure instead of a hang if the second thread is held back.
            Answers().insideChild = [&](MSG*) {
                std::unique_lock<std::mutex> lock(m);
                firstInside = true;
                cv.notify_all();
                cv.wait_for(lock, std::chrono::seconds(20), [&] { return secondDone; });
            };
            TypeKey(h.control, view->child.edit.m_hWnd);
        } else {
            {
                std::unique_lock<std::mutex> lock(m);
                // The lock lasts only for this block, so the mutex is free while the key is routed
                // and can be taken again below without the thread blocking itself.
                cv.wait_for(lock, std::chrono::seconds(20), [&] { return firstInside; });
            }
            TypeKey(h.control, view->child.edit.m_hWnd);
            // The list belongs to this thread and ends with it, so it is copied out for the check
            // after the join.
            secondOffered = Offered();
            std::lock_guard<std::mutex> lock(m);
            secondDone = true;
            cv.notify_all();
        }
        ok[which] = true;
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    EXPECT_TRUE(ok[0] && ok[1]);
    EXPECT_TRUE(firstInside);
    // If the mark that the child is busy were shared between the threads, the second thread's
    // route would skip its own child and the first entry would be missing.
    EXPECT_EQ(secondOffered, (std::vector<std::string>{"child", "view", "frame"}));
}

} // namespace
