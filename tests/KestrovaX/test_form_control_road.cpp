// The form control running real applications served over loopback, in a test
// container: the demo from DoRun to its answer in the bound edit, and a small form of
// our own whose script writes down the events the top form and its window raise.
#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/menu.h>
#include <xeport/userframe.h>
#include <xeport/module.h>
#include <xeport/msgbox.h>
#include <xeport/process.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "KestrovaXApp.h"
#include "KestrovaXCtrl.h"
#include "KestrovaXIds.h"
#include "Xe_Buffer.h"
#include "Xe_CommBase.h"
#include "Xe_ComponentWrapper.h"
#include "Xe_KestrovaForm.h"
#include "Xe_KestrovaWin32Form.h"
#include "Xe_PlatformDialog.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_PlatformGlobalMng.h"
#include "Xe_Registry.h"
#include "form_control_util.h"
#include "platform/recording_host.h"
#include "xe_main_road.h"
#include "xe_peer.h"

using namespace formtest;
using kestrovax::Xe_PlatformDialog;
using xemainroad::Road;
namespace fs = std::filesystem;

namespace {

constexpr DISPID kStartXML = 2, kComponentPath = 6, kDoRun = 31, kCallEvent = 58, kLButtonDown = 42;

std::u16string W(const std::string& s) {
    return xeport::Utf8ToUtf16(s);
}

// The events form: every event the window raises leaves a line in "trail".
const char kEventsStart[] = R"(<?xml version="1.0" encoding="utf-8"?>
<ConnectGroup Id="events" Title="Events" Version="1.0" Initurl="app::form.xml" Prefix="app" style="plain">
  <GlobalStyle><style ID="plain" Font="Arial,9"/></GlobalStyle>
  <AppGroups>
    <AppGroup Prefix="app" Version="1.0" CacheLevel="none" Ext="xml">
      <Script Prefix="app" Url="${ORIGIN}/" Version="1.0"/>
    </AppGroup>
  </AppGroups>
  <Container URL="" Version="1000">
    <Component Id="XeEdit" Module="XeComCtl330" Name="XeEdit"/>
  </Container>
  <Protocols>
    <Protocol Id="http" Name="XeHttpAdp" Module="XeHttpAdp330" XmlFormat="false" Compress="false"/>
  </Protocols>
</ConnectGroup>
)";

const char kEventsForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="trail" Type="Local" Value=""/>
    <Var Id="ready" Type="Local" Value=""/>
  </Variables>
  <Form Id="f" Title="Events" Width="300" Height="200" OnLoadCompleted="f_OnLoadCompleted"
      OnSize="f_OnSize" OnCommunication="f_OnCommunication" OnMouseDown="f_OnMouseDown"
      OnClick="f_OnClick" OnSysCommand="f_OnSysCommand" OnActivate="f_OnActivate"
      OnDeactivate="f_OnDeactivate">
    <XeEdit Id="edName" Left="10" Top="10" Width="100" Height="22"/>
  </Form>
  <Script><![CDATA[
function f_OnLoadCompleted(obj) { ready = "yes"; }
function f_OnSize(obj, nCx, nCy, nState) { trail = trail + "size " + nCx + " " + nCy + " " + nState + ";"; }
function f_OnCommunication(obj, bStatus) { trail = trail + "comm " + bStatus + ";"; }
function f_OnMouseDown(obj, nButton, nX, nY) { trail = trail + "down " + nButton + " " + nX + " " + nY + ";"; }
function f_OnClick(obj, nX, nY) { trail = trail + "click;"; }
function f_OnSysCommand(obj, nCommand) { trail = trail + "sys;"; return 0; }
function f_OnActivate(obj) { trail = trail + "act;"; }
function f_OnDeactivate(obj) { trail = trail + "deact;"; }
]]></Script>
</Window>
)";

// The form a popup or a dialog shows; the untitled one has no title of its own.
const char kPopupForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="ready" Type="Local" Value=""/>
    <Var Id="who" Type="Local" Value=""/>
  </Variables>
  <Form Id="p" Title="Popup" Width="240" Height="120" OnLoadCompleted="p_OnLoadCompleted">
  </Form>
  <Script><![CDATA[
function p_OnLoadCompleted(obj) { ready = "yes"; }
]]></Script>
</Window>
)";

// A form whose OnError writes down what it hears and answers "answer".
const char kKeysForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="trail" Type="Local" Value=""/>
    <Var Id="answer" Type="Local" Value="1"/>
  </Variables>
  <Form Id="k" Title="Keys" Width="200" Height="100" OnError="k_OnError"></Form>
  <Script><![CDATA[
function k_OnError(obj, nErrorCode, strErrorMsg, strID) { trail = trail + nErrorCode + " " + strErrorMsg + ";"; return answer; }
]]></Script>
</Window>
)";

const char kUntitledForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables><Var Id="ready" Type="Local" Value=""/></Variables>
  <Form Id="u" Width="200" Height="100" OnLoadCompleted="u_OnLoadCompleted"></Form>
  <Script><![CDATA[
function u_OnLoadCompleted(obj) { ready = "yes"; }
]]></Script>
</Window>
)";

void SetSetting(const char16_t* name, const Xe_WString& value, const char16_t* subKey = u"Settings") {
    CRegistry key;
    const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + subKey;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path.c_str()));
    ASSERT_TRUE(key.SetValue(name, (const WCHAR*)value));
}

// A receiver of jobs that only has a name.
class NamedReceiver : public Xe_CommBase {
public:
    explicit NamedReceiver(const char16_t* name) { m_strName = name; }
    LONG SetStream(Xe_CommParam*) override { return 0; }
    LONG SetDSList(Xe_CommParam*) override { return 0; }
    LONG SetNextData(Xe_CommParam*) override { return 0; }
};

class ControlRoad : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.Ok());
        AfxEnableControlContainer();
        ASSERT_TRUE(CKestrovaXCtrl::factory.Register());
        const std::string program = XePeerProgram("");
        xeport::ComponentFolderAdd(W(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(W(env.ComponentFolder()).c_str());
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        SetSetting(u"CacheDir", Xe_WString(W(env.CacheFolder()).c_str()));
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                                  nullptr));
    }
    void TearDown() override {
        Xe_PlatformGlobal* global = started;
        site.DestroyWindow();
        host.DestroyWindow();
        pump.RunFor(50);
        xeport::ClockUnpin();
        if (global) {
            global->SetEventHandler(nullptr);
            GetPlatformGlobalMng()->DestroyPlatformGlobal(global);
        }
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        CKestrovaXCtrl::factory.Revoke();
    }
    // The control in the container, started on the served folder's start document.
    void Run(const std::string& folder) {
        server = std::make_unique<xemainroad::FolderServer>(folder);
        ASSERT_TRUE(site.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &host,
                                       1));
        control = ControlOf(site);
        ASSERT_NE(control, nullptr);
        IDispatch* d = DispatchOf(control);
        Put(d, kStartXML, Text(W(server->Url("start.xml")).c_str()));
        Put(d, kComponentPath, Text(W(env.ComponentFolder()).c_str()));
        Call(d, kDoRun);
        ASSERT_NE(control->GetForm(), nullptr);
        started = control->GetPlatformGlobal();
    }
    // The events form served from a folder of its own, loaded.
    // inPage: the container is a web page's.
    void RunEvents(bool inPage = false) {
        if (inPage) {
            ASSERT_TRUE(host.InitControlContainer());
            auto* page = new PageDocument;
            host.GetControlContainer()->SetDocument(page);
            page->Release();
        }
        const fs::path folder = fs::path(env.Root()) / "events";
        fs::create_directories(folder);
        std::ofstream(folder / "start.xml") << kEventsStart;
        std::ofstream(folder / "form.xml") << kEventsForm;
        std::ofstream(folder / "popup.xml") << kPopupForm;
        std::ofstream(folder / "untitled.xml") << kUntitledForm;
        std::ofstream(folder / "keys.xml") << kKeysForm;
        Run(folder.string());
        ASSERT_TRUE(pump.RunUntil([&] { return Road::Var(Form(), "ready") == "yes"; }, 10000))
            << Errors();
        Clear();
    }
    Xe_KestrovaForm* Form() const { return control ? control->GetForm() : nullptr; }
    // A popup the control opens itself for its form, once the served form in it has
    // started (its window shows title); null when the request failed.
    kestrovax::Xe_PlatformDialog* OpenLoaded(const char16_t* url, int width, int height, const char16_t* style,
                                             const char16_t* title);
    Xe_KestrovaWin32Form* Window() const { return Form() ? Form()->GetKestrovaWnd() : nullptr; }
    std::string Trail() const { return Road::Var(Form(), "trail"); }
    void Clear() { Form()->SetVariableStr(Xe_WString(u"trail="), 3); }
    std::string Errors() const {
        std::string text;
        for (const Fired& f : site.Of(25))
            for (const std::u16string& a : f.args) text += xeport::Utf16ToUtf8(a) + " ";
        return text;
    }

    xemainroad::Environment env;
    std::unique_ptr<xemainroad::FolderServer> server;
    Road pump{env};
    CKestrovaXApp app;
    Host host;
    Site site;
    CKestrovaXCtrl* control = nullptr;
    // The application the control started; it outlives a container a test destroys.
    Xe_PlatformGlobal* started = nullptr;
};

} // namespace

TEST_F(ControlRoad, TheDemoRunsFromDoRunToTheAnswerInTheBoundEdit) {
    const std::string form = [] {
        std::ifstream in(std::string(XE_DEMO_FOLDER) + "/main.xml");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::map<std::string, std::string> vars;
    std::map<std::string, std::vector<std::vector<std::string>>> rows;
    Run(XE_DEMO_FOLDER);
    ASSERT_EQ(0, xemainroad::ParseAnswer(server->Served("svc/order"), vars, rows));
    const std::vector<std::vector<std::string>>& out = rows.at("out");
    ASSERT_FALSE(out.empty());
    ASSERT_TRUE(pump.RunUntil([&] { return Road::Text(Form(), "edName") != "" && Road::Text(Form(), "edName") != "<none>"; },
                              15000))
        << Errors();
    const std::vector<std::string> columns = Road::Columns(Form(), "ds_out");
    const auto name = std::find(columns.begin(), columns.end(), "name");
    ASSERT_NE(name, columns.end());
    EXPECT_EQ(out[0][(size_t)(name - columns.begin())], Road::Text(Form(), "edName"));
    EXPECT_TRUE(site.Of(25).empty()) << Errors();
}

TEST_F(ControlRoad, AHostsSizeRequestRaisesOnSizeOnlyForANewSizeOrAMinimise) {
    RunEvents();
    Xe_KestrovaForm* form = Form();
    const std::string size = std::to_string(form->GetWidth()) + " " + std::to_string(form->GetHeight());
    struct Case {
        const char16_t* name;
        const char16_t* state;
        std::string trail;
    } cases[] = {
        // The load already sized the form into the control and told its script.
        {u"OnSize", u"Maximize", ""},
        {u"OnSize", u"minimize", "size 0 0 Minimize;"},
        {u"onsize", u"Maximize", "size " + size + " Maximize;"},
        {u"OnSize", u"Maximize", ""},
        {u"OnSize", u"minimize", "size 0 0 Minimize;"},
        {u"OnSize", u"Restore", "size " + size + " Restore;"},
        {u"OnMove", u"Restore", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(k.name) + " " + xeport::Utf16ToUtf8(k.state));
        Xe_VariantList args;
        args.Add(Xe_Variant(Xe_WString(k.state)));
        Xe_Variant result;
        EXPECT_EQ(form->FireHostEvent(Xe_WString(k.name), &args, result), 0);
        EXPECT_EQ(Trail(), k.trail);
        Clear();
    }
    // A value that is no list does nothing.
    VARIANT answer;
    VariantInit(&answer);
    VARIANT byRef;
    VariantInit(&byRef);
    V_VT(&byRef) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&byRef) = &answer;
    Call(DispatchOf(control), kCallEvent, {Text(u"OnSize"), Text(u"Minimize"), byRef});
    EXPECT_EQ(Trail(), "");
    // A list through the host's call raises it.
    SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG at = 0;
    VARIANT state = Text(u"Minimize");
    SafeArrayPutElement(list, &at, &state);
    VariantClear(&state);
    VARIANT args;
    VariantInit(&args);
    V_VT(&args) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&args) = list;
    Call(DispatchOf(control), kCallEvent, {Text(u"OnSize"), args, byRef});
    EXPECT_EQ(Trail(), "size 0 0 Minimize;");
    Clear();
    VariantClear(&answer);
    // A system command the script answers 0 to is refused.
    Xe_VariantList none;
    Xe_Variant refused;
    form->FireHostEvent(Xe_WString(u"OnSysCommand"), &none, refused);
    EXPECT_EQ(Trail(), "sys;");
    EXPECT_EQ(refused.ToInteger(), -1);
}

TEST_F(ControlRoad, OverlappingJobsAnnounceTheBusyStateOnceEachWay) {
    RunEvents();
    Xe_KestrovaWin32Form* window = Window();
    ASSERT_NE(window, nullptr);
    Xe_CommParam first, second;
    first.m_bOnWorker = second.m_bOnWorker = 0;
    auto signal = [&](Xe_CommParam& job, WPARAM begin) {
        ::SendMessageW(window->m_hWnd, XE_WM_KESTROVA_BUSY, begin, (LPARAM)&job);
    };
    // An end with nothing begun changes nothing.
    signal(first, 0);
    EXPECT_EQ(Trail(), "");
    EXPECT_EQ(window->m_nJobCount, 0);
    signal(first, 1);
    signal(second, 1);
    signal(first, 0);
    EXPECT_EQ(Trail(), "comm 1;");
    signal(second, 0);
    EXPECT_EQ(Trail(), "comm 1;comm 0;");
    EXPECT_EQ(window->m_nJobCount, 0);

    // A job of a receiver that does without the events counts only as a job.
    Clear();
    NamedReceiver user(u"User");
    Xe_CommParam quiet;
    quiet.m_bOnWorker = 0;
    quiet.m_pReceiver = &user;
    signal(quiet, 1);
    EXPECT_EQ(window->m_nJobCount, 1);
    EXPECT_EQ(window->m_nCountedJobs, 0);
    signal(quiet, 0);
    EXPECT_EQ(window->m_nJobCount, 0);
    EXPECT_EQ(Trail(), "");
}

TEST_F(ControlRoad, AWorkersBusySignalReachesTheFormAndOneForAGoneWindowReturns) {
    RunEvents();
    Xe_KestrovaForm* form = Form();
    Xe_CommParam job;
    job.m_bOnWorker = 1;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        form->ShowProcDlg(&job, 1);
        returned = true;
    });
    ASSERT_TRUE(pump.RunUntil([&] { return returned.load(); }, 10000));
    worker.join();
    EXPECT_EQ(Trail(), "comm 1;");
    form->ShowProcDlg(&job, 0);
    EXPECT_EQ(Trail(), "comm 1;comm 0;");

    // The form window goes while a worker offers it a signal (a job of no thread the
    // application has a window on, so only the form window is asked): the worker is
    // let go, and the job's end is not passed on.
    Clear();
    Xe_CommParam late;
    late.m_bOnWorker = 1;
    late.m_nCreatorThread = 1;
    std::atomic<bool> done{false};
    std::thread offer([&] {
        form->ShowProcDlg(&late, 1);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const HWND gone = Window()->m_hWnd;
    ::DestroyWindow(gone);
    ASSERT_TRUE(pump.RunUntil([&] { return done.load(); }, 10000));
    offer.join();
    form->ShowProcDlg(&late, 0);
    EXPECT_EQ(Trail(), "");
}

TEST_F(ControlRoad, AClickRaisesTheFormsEventsThenTheControlsInItsCoordinates) {
    RunEvents();
    Xe_KestrovaWin32Form* window = Window();
    ASSERT_NE(window, nullptr);
    ::SendMessageW(window->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 120));
    EXPECT_EQ(Trail(), "down 0 150 120;click;");
    const std::vector<Fired> clicks = site.Of(kLButtonDown);
    ASSERT_EQ(clicks.size(), 1u);
    POINT p{150, 120};
    ::ClientToScreen(window->m_hWnd, &p);
    ::ScreenToClient(control->m_hWnd, &p);
    ASSERT_EQ(clicks[0].args.size(), 4u);
    EXPECT_EQ(clicks[0].args[2], W(std::to_string(p.x)));
    EXPECT_EQ(clicks[0].args[3], W(std::to_string(p.y)));
}

TEST_F(ControlRoad, ASecondCloseWhileTheHostIsAskedDoesNothing) {
    RunEvents();
    Xe_KestrovaForm* form = Form();
    RecordingHost host;
    LONG inner = 99;
    int nested = 0;
    host.onCall = [&](const std::string& line) {
        if (line.rfind("OnClosing", 0) == 0 && !nested++) inner = form->Close(Xe_Variant((LONG)2));
    };
    form->SetEventHandler(&host);
    EXPECT_EQ(form->Close(Xe_Variant((LONG)1)), 0);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(nested, 1);
    // The close asked before and during once each.
    int before = 0, during = 0;
    for (const std::string& c : host.calls) {
        before += c.rfind("OnBeforeClose", 0) == 0;
        during += c.rfind("OnClosing", 0) == 0;
    }
    EXPECT_EQ(before, 1);
    EXPECT_EQ(during, 1);
    EXPECT_EQ(form->m_closeResult.ToInteger(), 1);
    // The host reads the value the accepted close was given.
    EXPECT_EQ(GetText(DispatchOf(control), 12), u"1");
    form->SetEventHandler(control);
}

TEST_F(ControlRoad, BoxesShowAtMost4096CharactersOfAnAlertAskQuestionsAndReportASilentSound) {
    RunEvents();
    xeport::MessageBoxScript boxes;
    struct Case {
        int length;
        std::u16string shown;
    } cases[] = {{4096, std::u16string(4096, u'a')}, {4097, std::u16string(4096, u'a') + u"..."}};
    for (const Case& k : cases) {
        const std::u16string text(k.length, u'a');
        Form()->Alert(Xe_WString(text.c_str()));
    }
    ASSERT_EQ(boxes.Count(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(boxes.At(i).text, cases[i].shown) << cases[i].length;
    // The caption is the title.
    EXPECT_EQ(boxes.At(0).caption, u"Events");

    // A question answers 1 for OK and 0 for anything else; a sound that cannot be
    // played says so.
    boxes.Push(IDOK);
    boxes.Push(IDCANCEL);
    Xe_Variant yes, no, option;
    Form()->Confirm(Xe_WString(u"Go on?"), yes);
    Form()->Confirm(Xe_WString(u"Go on?"), no);
    EXPECT_EQ(yes.ToInteger(), 1);
    EXPECT_EQ(no.ToInteger(), 0);
    Form()->Play(Xe_WString(u"/nowhere/sound.wav"));
    ASSERT_EQ(boxes.Count(), 5);
    EXPECT_EQ(boxes.At(2).type, (UINT)(MB_ICONINFORMATION | MB_OKCANCEL));
    EXPECT_EQ(boxes.At(4).text, u"Fail to Play /nowhere/sound.wav");
    Form()->ConnectOptionDialog(option);
    EXPECT_EQ(option.ToInteger(), 1);
}

namespace {

// The arguments the recorder program wrote, one a line; waits for it to end.
std::vector<std::string> Recorded(const std::string& file) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file + ".done") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

} // namespace

TEST_F(ControlRoad, AProgramGetsItsArgumentsWithoutAShell) {
    RunEvents();
    const std::u16string recorder = W(XePeerProgram("xe_arg_recorder"));
    struct Case {
        const char16_t* arguments;
        std::vector<std::string> seen;
    } cases[] = {
        {u"a b", {"a b"}},
        {u"\"a b\" c", {"a b", "c"}},
        {u"'x' ; rm -rf /", {"'x'", ";", "rm", "-rf", "/"}},
        {u"", {}},
    };
    int n = 0;
    for (const Case& k : cases) {
        const std::string file = env.Root() + "/args" + std::to_string(n++);
        setenv("XE_ARG_RECORD", file.c_str(), 1);
        EXPECT_EQ(Form()->ExecProcess(Xe_WString(recorder.c_str()), Xe_WString(k.arguments)), 0);
        EXPECT_EQ(Recorded(file), k.seen) << xeport::Utf16ToUtf8(k.arguments);
    }
    unsetenv("XE_ARG_RECORD");
    // Only an absolute program runs.
    EXPECT_EQ(Form()->ExecProcess(Xe_WString(u"xe_arg_recorder"), Xe_WString(u"a")), (LONG)0x83b01201);
}

TEST_F(ControlRoad, AnActivationMadeWhileTheFocusIsHeldIsMarkedSoItIsNotRepeated) {
    RunEvents();
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    ASSERT_NE(global, nullptr);
    struct Case {
        DWORD word;
        bool activate;
        std::string trail;
        DWORD after;
    } cases[] = {
        {0x000, true, "act;", 0x000},  {0x401, true, "act;", 0x409},  {0x409, true, "", 0x409},
        {0x409, false, "", 0x401},     {0x001, false, "deact;", 0x001}, {0x008, true, "", 0x000},
        {0x408, false, "deact;", 0x400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.word) + (k.activate ? " on" : " off"));
        global->m_nFocusState = k.word;
        Call(DispatchOf(control), 52, {Bool(k.activate)});
        EXPECT_EQ(Trail(), k.trail);
        EXPECT_EQ(global->m_nFocusState, k.after);
        Clear();
    }
    global->m_nFocusState = 0;
}

TEST_F(ControlRoad, TheSelectedSourceIsTheFormsDocumentWithoutASelectedContext) {
    RunEvents();
    VARIANT source = Call(DispatchOf(control), 35);
    ASSERT_EQ(V_VT(&source), VT_BSTR);
    EXPECT_EQ(xeport::Utf16ToUtf8(V_BSTR(&source)), kEventsForm);
    VariantClear(&source);
    // Binary documents are not shown; text is read in the code page its declaration
    // names.
    struct Case {
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {std::string("\xFF\x21\x01<a/>", 7), u"[Source is encodded to binary]"},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\xE9</a>",
         u"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\u00e9</a>"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xA9</a>",
         u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\u00e9</a>"},
    };
    auto& held = const_cast<Xe_Buffer&>(Form()->GetDocumentSource());
    for (const Case& k : cases) {
        held.Set(reinterpret_cast<const BYTE*>(k.bytes.data()), (int)k.bytes.size());
        VARIANT v = Call(DispatchOf(control), 35);
        EXPECT_EQ(std::u16string(V_BSTR(&v) ? V_BSTR(&v) : u""), k.shown) << k.bytes;
        VariantClear(&v);
    }
    VARIANT url = Call(DispatchOf(control), 34);
    EXPECT_NE(xeport::Utf16ToUtf8(V_BSTR(&url)).find("form.xml"), std::string::npos) << xeport::Utf16ToUtf8(V_BSTR(&url));
    VariantClear(&url);
}

TEST_F(ControlRoad, TheTopFormRaisesItsHostControlsEvents) {
    RunEvents();
    Xe_KestrovaForm* form = Form();
    site.events.clear();
    form->SetStatus(Xe_WString(u"working"));
    form->SetPoint(3, 4);
    form->OnSetFocus();
    form->OnSetVisible(0);
    form->OnSetVisible(1);
    struct Row {
        DISPID id;
        std::vector<std::u16string> args;
    } rows[] = {
        {4, {u"disp", u"working"}},
        {22, {u"3", u"4"}},
        // The form's own activation, then its window's as it takes the focus.
        {29, {}},
        {29, {}},
        {32, {u"0"}},
        {32, {u"1"}},
    };
    ASSERT_EQ(site.events.size(), std::size(rows)) << [&] {
        std::string ids;
        for (const Fired& f : site.events) ids += std::to_string(f.id) + " ";
        return ids;
    }();
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(site.events[i].id, rows[i].id) << i;
        EXPECT_EQ(site.events[i].args, rows[i].args) << i;
    }
    EXPECT_TRUE(::IsWindowVisible(control->m_hWnd));

    // A right button on the edit: in the control's coordinates, and outside real mode
    // the edit's container becomes the selected context.
    Xe_ComponentWrapper* edit = form->FindComponent(Xe_WString(u"edName"));
    ASSERT_NE(edit, nullptr);
    Xe_Component* component = edit->GetComponent();
    ASSERT_NE(component, nullptr);
    site.events.clear();
    form->m_pSelectedContext = nullptr;
    SetRealMode(0);
    EXPECT_EQ(form->FireRButtonDown(component, MK_RBUTTON, POINT{5, 6}), 0);
    EXPECT_EQ(form->FireRButtonUp(component, 0, POINT{5, 6}), 0);
    SetRealMode(1);
    POINT p{5, 6};
    ::ClientToScreen(component->GetHandle(), &p);
    ::ScreenToClient(control->m_hWnd, &p);
    const std::vector<std::u16string> down{u"disp", W(std::to_string(MK_RBUTTON)), W(std::to_string(p.x)),
                                           W(std::to_string(p.y))};
    ASSERT_EQ(site.events.size(), 2u);
    EXPECT_EQ(site.events[0].id, 18);
    EXPECT_EQ(site.events[0].args, down);
    EXPECT_EQ(site.events[1].id, 27);
    EXPECT_EQ(site.events[1].args[2], down[2]);
    EXPECT_EQ(form->m_pSelectedContext, static_cast<Xe_Container*>(form));

    // The title goes to the host's handler.
    RecordingHost recorder;
    form->SetEventHandler(&recorder);
    form->SetTitle(Xe_WString(u"New title"));
    form->SetEventHandler(control);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], "OnSetTitle(New title)");
}

TEST_F(ControlRoad, AReloadWithoutASelectedContextLoadsTheFormAgain) {
    RunEvents();
    Form()->SetVariableStr(Xe_WString(u"trail=before"), 3);
    Form()->SetVariableStr(Xe_WString(u"ready=no"), 3);
    const size_t asked = server->Log().size();
    Call(DispatchOf(control), 36);
    Call(DispatchOf(control), 37);
    ASSERT_TRUE(pump.RunUntil([&] { return Road::Var(Form(), "ready") == "yes"; }, 10000)) << Errors();
    // The variables started again from the document.
    EXPECT_EQ(Trail().find("before"), std::string::npos) << Trail();
    EXPECT_EQ(Form()->m_pSelectedContext, nullptr);
    // The form's document was asked for again.
    ASSERT_GT(server->Log().size(), asked);
    EXPECT_EQ(server->Log().back().path, "/form.xml");
}

TEST_F(ControlRoad, TheLoadedFormSizesTheControlAndAnswersPlatformInfoByItsOpenType) {
    RunEvents();
    Xe_KestrovaForm* form = Form();
    // The control takes the form's own size through one FormSize.
    ASSERT_EQ(site.Of(1).size(), 1u);
    EXPECT_EQ(site.Of(1)[0].args[1], u"300");
    EXPECT_EQ(site.Of(1)[0].args[2], u"200");
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(control->GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(form->GetWidth(), 300);
    ASSERT_FALSE(site.Of(19).empty());
    EXPECT_EQ(site.Of(19).back().args[1], u"PellForm");
    site.answer = [](DISPID id, const Args& a) {
        if (id == 37) *V_BSTRREF(&a[2]) = SysAllocString(u"800");
    };
    Xe_Variant info;
    control->OnGetPlatformInfo(Xe_Variant(u"t"), Xe_Variant(u"s"), info);
    EXPECT_EQ(info.vt, XE_VAR_INTEGER);
    EXPECT_EQ(info.ToInteger(), 800);
    form->SetOpenType(u"DockBar");
    control->OnGetPlatformInfo(Xe_Variant(u"t"), Xe_Variant(u"s"), info);
    ASSERT_EQ(info.vt, XE_VAR_STRING);
    EXPECT_EQ(xeport::Utf16ToUtf8((const WCHAR*)*info.GetStr()), "800");
}

// ---- windows the control opens itself

namespace {

// The popup a request opened, by the handle it answered.
Xe_PlatformDialog* PopupOf(const Xe_Variant& result) {
    const HWND h = (HWND)(INT_PTR)result.ToInteger();
    return ::IsWindow(h) ? dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(h)) : nullptr;
}

SIZE ClientSize(HWND h) {
    RECT r{0, 0, 0, 0};
    ::GetClientRect(h, &r);
    return SIZE{r.right, r.bottom};
}

std::u16string TitleOf(HWND h) {
    WCHAR title[64] = {};
    ::GetWindowTextW(h, title, 64);
    return title;
}

} // namespace

Xe_PlatformDialog* ControlRoad::OpenLoaded(const char16_t* url, int width, int height, const char16_t* style,
                                           const char16_t* title) {
    Xe_Variant result;
    EXPECT_EQ(control->OnOpen(Form(), url, u"", width, height, style, -1, -1, result), 0);
    Xe_PlatformDialog* popup = PopupOf(result);
    // A script opens windows once its form has started; a form opened from one
    // that has not would wait for it.
    if (popup && !pump.RunUntil([&] { return TitleOf(popup->m_hWnd) == title; }, 10000)) {
        ADD_FAILURE() << "not loaded: " << Errors();
        return nullptr;
    }
    return popup;
}

namespace {

// Where a window of size lands when centred over [lo, hi): never before lo.
LONG Centred(LONG lo, LONG hi, LONG size) {
    const LONG at = lo + (hi - lo - size) / 2;
    return at < lo ? lo : at + size > hi ? hi - size : at;
}

RECT WindowRect(HWND h) {
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(h, &r);
    return r;
}

bool CloseGreyed(HWND h) {
    HMENU menu = ::GetSystemMenu(h, FALSE);
    return menu && (::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Runs every modal dialog through a test's hands: it sees the dialog once made and
// may end it; one it leaves open is cancelled when no message waits.
struct DialogHands {
    explicit DialogHands(std::function<void(HWND)> f) : see(std::move(f)) {
        previous = xeport::SetDialogBoxService(&DialogHands::Run, this, &previousContext);
    }
    ~DialogHands() { xeport::SetDialogBoxService(previous, previousContext); }
    static void Run(void* self, HWND dialog) { static_cast<DialogHands*>(self)->see(dialog); }
    std::function<void(HWND)> see;
    xeport::DialogBoxService previous = nullptr;
    void* previousContext = nullptr;
};

} // namespace

TEST_F(ControlRoad, AnOpenTheHostLeavesAloneShowsTheServedFormInAPopupPlacedByItsStyle) {
    RunEvents();
    Xe_Variant result;
    ASSERT_EQ(control->OnOpen(Form(), u"app::popup.xml", u"who=me", -1, -1, u"width=300,height=200,title=false",
                              -1, -1, result),
              0);
    Xe_PlatformDialog* popup = PopupOf(result);
    ASSERT_NE(popup, nullptr);
    const HWND h = popup->m_hWnd;
    EXPECT_EQ(site.Of(6).size(), 1u);
    EXPECT_GE(Form()->m_popupWindows.IndexOf(popup), 0);
    EXPECT_GE(control->GetPlatformGlobal()->GetWindowList().FindContainer(&popup->m_form), 0);
    EXPECT_NE((DWORD)::GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, (DWORD)WS_CAPTION);
    EXPECT_EQ(::GetWindow(h, GW_OWNER) != nullptr, true);
    EXPECT_FALSE(CloseGreyed(h));
    EXPECT_EQ(ClientSize(h).cx, 300);
    EXPECT_EQ(ClientSize(h).cy, 200);
    // Centred over the control window, which the loaded form made 300 x 200: the
    // framed window is larger and starts at its left and top.
    const RECT over = WindowRect(control->m_hWnd), at = WindowRect(h);
    EXPECT_EQ(at.left, over.left);
    EXPECT_EQ(at.top, over.top);
    EXPECT_EQ(popup->OnGetPosition(u"WIDTH"), at.right - at.left);
    EXPECT_EQ(popup->OnGetPosition(u"depth"), -1);

    // The served form loads into it: its title names the window, the argument
    // becomes its variables, the window keeps its place.
    ASSERT_TRUE(pump.RunUntil([&] { return TitleOf(h) == u"Popup"; }, 10000)) << Errors();
    EXPECT_EQ(Road::Var(&popup->m_form, "who"), "me");
    EXPECT_EQ(site.Of(19).back().args[2], u"app::popup.xml");
    popup->OnSetTitle(u"");
    EXPECT_EQ(TitleOf(h), u"KestrovaU");

    // Closing it takes it off every list.
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    const int windows = global->GetWindowList().Count(), forms = global->m_hostForms.Count();
    ::SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(Form()->m_popupWindows.Count(), 0);
    EXPECT_EQ(Form()->GetWindowList().Count(), 0);
    EXPECT_EQ(global->GetWindowList().Count(), windows - 1);
    EXPECT_EQ(global->m_hostForms.Count(), forms - 1);
}

TEST_F(ControlRoad, StyleTextsShapeThePopup) {
    RunEvents();
    const RECT over = WindowRect(control->m_hWnd);
    struct Case {
        const char16_t* style;
        int left;
        bool caption, greyed, owned;
        int width, height;
        DWORD exStyle = 0;
    } cases[] = {
        {u"winlevel=2", -1, true, false, true, -1, -1, WS_EX_TOPMOST},
        {u"resize=1,width=100,height=50", -1, true, false, true, 100, 50, 0},
        {u"border=0,title=0,width=100,height=50", -1, false, false, true, 100, 50, 0},
        // One item read as a list of variables sets both sizes.
        {u"width=300 height=200", -1, true, false, true, 300, 200},
        {u"false", -1, true, true, true, -1, -1},
        {u"0", -1, true, true, true, -1, -1},
        // A taskbar window has no owner: the desktop is its parent.
        {u"taskbar=1,width=120,height=90", -1, true, false, false, 120, 90},
        {u"taskbar=yes,width=120,height=90", -1, true, false, true, 120, 90},
        // A left of its own: only the vertical place is centred.
        {u"width=100,height=50", 5, true, false, true, 100, 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(k.style));
        Xe_Variant result;
        ASSERT_EQ(control->OnOpen(Form(), u"app::popup.xml", u"", -1, -1, k.style, k.left, -1, result), 0);
        Xe_PlatformDialog* popup = PopupOf(result);
        ASSERT_NE(popup, nullptr);
        const HWND h = popup->m_hWnd;
        EXPECT_EQ(((DWORD)::GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, k.caption);
        EXPECT_EQ(CloseGreyed(h), k.greyed);
        EXPECT_EQ(::GetWindow(h, GW_OWNER) != nullptr, k.owned);
        if (k.exStyle) {
            EXPECT_EQ((DWORD)::GetWindowLongW(h, GWL_EXSTYLE) & k.exStyle, k.exStyle);
        }
        if (k.width >= 0) {
            EXPECT_EQ(ClientSize(h).cx, k.width);
            EXPECT_EQ(ClientSize(h).cy, k.height);
            const RECT at = WindowRect(h);
            EXPECT_EQ(at.top, Centred(over.top, over.bottom, at.bottom - at.top));
            if (k.left >= 0) {
                EXPECT_EQ(at.left, k.left);
            }
        }
        popup->DestroyWindow();
        EXPECT_EQ(Form()->m_popupWindows.Count(), 0);
    }
    // An application in a right-to-left language lays its windows out so.
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    const UINT language = global->m_nLanguage;
    global->m_nLanguage = 1037;
    Xe_Variant result;
    ASSERT_EQ(control->OnOpen(Form(), u"app::popup.xml", u"", 100, 50, u"", -1, -1, result), 0);
    global->m_nLanguage = language;
    Xe_PlatformDialog* rtl = PopupOf(result);
    ASSERT_NE(rtl, nullptr);
    EXPECT_NE((DWORD)::GetWindowLongW(rtl->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0u);
    rtl->DestroyWindow();
}

TEST_F(ControlRoad, ANestedPopupClosedFirstLeavesItsOpenersListsAndTheContainerTakesTheRest) {
    RunEvents();
    Xe_PlatformDialog* opener = OpenLoaded(u"app::popup.xml", 200, 100, u"", u"Popup");
    ASSERT_NE(opener, nullptr);
    Xe_Variant second;
    ASSERT_EQ(opener->OnOpen(&opener->m_form, u"app::untitled.xml", u"", 150, 80, u"", -1, -1, second), 0);
    Xe_PlatformDialog* nested = PopupOf(second);
    ASSERT_NE(nested, nullptr);
    // The nested window is the opener's, centred over it, and the control's host heard both.
    EXPECT_EQ(site.Of(6).size(), 2u);
    EXPECT_GE(opener->m_form.m_popupWindows.IndexOf(nested), 0);
    EXPECT_LT(Form()->m_popupWindows.IndexOf(nested), 0);
    ASSERT_TRUE(pump.RunUntil([&] { return TitleOf(nested->m_hWnd) == u"KestrovaU"; }, 10000)) << Errors();

    const HWND nestedWindow = nested->m_hWnd;
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    const int forms = global->m_hostForms.Count();
    nested->OnClose(&nested->m_form);
    EXPECT_FALSE(::IsWindow(nestedWindow));
    EXPECT_EQ(opener->m_form.m_popupWindows.Count(), 0);
    EXPECT_EQ(opener->m_form.GetWindowList().Count(), 0);
    EXPECT_EQ(global->m_hostForms.Count(), forms - 1);

    // One more nested window, then the container goes with both still open.
    Xe_Variant third;
    ASSERT_EQ(opener->OnOpen(&opener->m_form, u"app::popup.xml", u"", 150, 80, u"", -1, -1, third), 0);
    const HWND openerWindow = opener->m_hWnd, thirdWindow = (HWND)(INT_PTR)third.ToInteger();
    site.DestroyWindow();
    control = nullptr;
    EXPECT_FALSE(::IsWindow(openerWindow));
    EXPECT_FALSE(::IsWindow(thirdWindow));
}

TEST_F(ControlRoad, ADialogTheHostLeavesAloneRunsModallyAndASessionDialogAnswersTrue) {
    RunEvents();
    Xe_KestrovaForm* form = Form();
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    form->SetTitle(Xe_WString(u"Before"));
    const DWORD focusBefore = global->m_nFocusState;
    struct Seen {
        bool caption = true;
        bool greyed = false;
        DWORD focus = 0;
        int dialogState = 0;
        bool listed = false;
    } seen;
    DialogHands hands([&](HWND dialog) {
        seen.caption = ((DWORD)::GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
        seen.greyed = CloseGreyed(dialog);
        seen.focus = global->m_nFocusState;
        seen.dialogState = form->GetDialogState();
        auto* d = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        seen.listed = d && form->GetWindowList().FindContainer(&d->m_form) >= 0;
    });
    Xe_Variant result;
    control->OnDialog(form, u"app::popup.xml", u"", -1, -1, u"Session=false,width=120,height=80,title=false", -1,
                      -1, result);
    EXPECT_EQ(site.Of(7).size(), 1u);
    EXPECT_EQ(result.ToString(), Xe_WString(u"True"));
    EXPECT_FALSE(seen.caption);
    EXPECT_FALSE(seen.greyed);
    EXPECT_EQ(seen.focus, 2u);
    EXPECT_EQ(seen.dialogState & 2, 2);
    EXPECT_TRUE(seen.listed);
    EXPECT_EQ(global->m_nFocusState, focusBefore);
    EXPECT_EQ(form->GetDialogState() & 2, 0);
    EXPECT_EQ(form->GetWindowList().Count(), 0);
    // The title comes back to the host.
    const std::vector<Fired> titles = site.Of(39);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back().args[0], u"Before");

    // Without the session word the answer is the form's close value; "false" greys Close.
    Xe_Variant plain;
    control->OnDialog(form, u"app::popup.xml", u"", 100, 60, u"false", -1, -1, plain);
    EXPECT_TRUE(seen.greyed);
    EXPECT_NE(plain.ToString(), Xe_WString(u"True"));
}

TEST_F(ControlRoad, APopupDestroyedWhileItsOwnDialogRunsIsNotTouchedAfterwards) {
    RunEvents();
    Xe_PlatformDialog* popup = OpenLoaded(u"app::popup.xml", 200, 100, u"", u"Popup");
    ASSERT_NE(popup, nullptr);
    const HWND popupWindow = popup->m_hWnd;
    Xe_KestrovaForm* popupForm = &popup->m_form;
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    const int forms = global->m_hostForms.Count();
    bool ran = false;
    // The opener goes (the application exits, its own opener closes) while the
    // dialog it opened runs.
    DialogHands hands([&](HWND) {
        ran = true;
        ::DestroyWindow(popupWindow);
    });
    Xe_Variant result;
    popup->OnDialog(popupForm, u"app::popup.xml", u"", 100, 60, u"", -1, -1, result);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(::IsWindow(popupWindow));
    EXPECT_EQ(Form()->m_popupWindows.Count(), 0);
    // Neither the popup's form nor the dialog's is left behind.
    EXPECT_EQ(global->m_hostForms.Count(), forms - 1);
}

TEST_F(ControlRoad, ACaptionlessPopupIsDraggedByItsFormUnlessNoMoveIsSet) {
    RunEvents();
    struct Case {
        const char16_t* style;
        bool dragged;
    } cases[] = {
        {u"width=300,height=200,title=false", true},
        {u"width=300,height=200,title=false,nomove=1", false},
        // With a caption the form's click is the form's alone.
        {u"width=300,height=200", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(k.style));
        Xe_PlatformDialog* popup = OpenLoaded(u"app::form.xml", -1, -1, k.style, u"Events");
        ASSERT_NE(popup, nullptr);
        const HWND h = popup->m_hWnd;
        Xe_KestrovaWin32Form* inner = popup->m_form.GetKestrovaWnd();
        ASSERT_NE(inner, nullptr);
        popup->m_form.SetVariableStr(Xe_WString(u"trail="), 3);
        site.events.clear();
        // The release that ends a drag waits in the queue: a drag takes it.
        ::PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        ::SendMessageW(inner->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        MSG left;
        const bool waiting = ::PeekMessageW(&left, h, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE) != 0;
        EXPECT_EQ(!waiting, k.dragged);
        EXPECT_EQ(Road::Var(&popup->m_form, "trail"), "down 0 20 20;click;");
        // The host hears no click of a form inside a dialog.
        EXPECT_TRUE(site.Of(kLButtonDown).empty());
        popup->DestroyWindow();
    }
}

TEST_F(ControlRoad, APopupRoutesKeysAndButtonsToItsForm) {
    RunEvents();
    Xe_PlatformDialog* popup = OpenLoaded(u"app::form.xml", 200, 100, u"", u"Events");
    ASSERT_NE(popup, nullptr);
    const HWND inner = popup->m_form.GetKestrovaWnd()->m_hWnd;
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    auto route = [&](HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
        MSG m{to, message, wParam, lParam, 0, {0, 0}};
        return popup->PreTranslateMessage(&m) != FALSE;
    };
    popup->m_form.SetVariableStr(Xe_WString(u"trail="), 3);
    // The middle button raises the form's own mouse events with button "1".
    route(inner, WM_MBUTTONDOWN, 0, MAKELPARAM(7, 9));
    route(inner, WM_MBUTTONUP, 0, MAKELPARAM(7, 9));
    EXPECT_EQ(Road::Var(&popup->m_form, "trail"), "down 1 7 9;");

    // Outside real mode F3 and F4 are swallowed; in it they go to the form window.
    SetRealMode(0);
    EXPECT_TRUE(route(inner, WM_KEYDOWN, VK_F3, 0));
    EXPECT_TRUE(route(inner, WM_KEYDOWN, VK_F4, 0));
    SetRealMode(1);

    // The input lock: with the platform ignoring input and the form holding the
    // capture, keys and clicks are swallowed and the dialog holds the mouse.
    global->m_nFlags |= 1;
    popup->OnCapture(1);
    EXPECT_TRUE(route(inner, WM_KEYDOWN, 'A', 0));
    EXPECT_TRUE(route(inner, WM_CHAR, 'a', 0));
    EXPECT_TRUE(route(inner, WM_LBUTTONDOWN, 0, 0));
    EXPECT_EQ(::GetCapture(), popup->m_hWnd);
    popup->OnCapture(0);
    EXPECT_FALSE(route(inner, WM_CHAR, 'a', 0));
    global->m_nFlags &= ~1;
    EXPECT_NE(::GetCapture(), popup->m_hWnd);
    popup->DestroyWindow();
}

TEST_F(ControlRoad, TheKeysResourceFileNamesThePopupsIconsAndTheChainPassesTheMainOneOn) {
    RunEvents();
    const fs::path resource = fs::path(env.Root()) / "resource.xml";
    std::ofstream(resource) << R"(<?xml version="1.0" encoding="utf-8"?>
<root><params>
<param id="MainICon" type="string">/nowhere/main.ico</param>
<param id="SubICon" type="string">/nowhere/sub.ico</param>
</params></root>
)";
    auto bigIcon = [](HWND h) { return ::SendMessageW(h, WM_GETICON, ICON_BIG, 0) != 0; };
    // Without a resource file the module's own icon is the window's.
    Xe_PlatformDialog* plain = OpenLoaded(u"app::popup.xml", 100, 60, u"", u"Popup");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->m_strMainIcon.IsEmpty());
    EXPECT_TRUE(bigIcon(plain->m_hWnd));
    plain->DestroyWindow();

    // The instance's "Resource" names the file; icons that do not load leave none.
    SetSetting(u"Resource", Xe_WString(W(resource.string()).c_str()), (const WCHAR*)control->InstanceName());
    Xe_PlatformDialog* popup = OpenLoaded(u"app::popup.xml", 100, 60, u"", u"Popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_strMainIcon, Xe_WString(u"/nowhere/main.ico"));
    EXPECT_EQ(popup->m_strSmallIcon, Xe_WString(u"/nowhere/sub.ico"));
    EXPECT_FALSE(bigIcon(popup->m_hWnd));
    Xe_Variant nested;
    ASSERT_EQ(popup->OnOpen(&popup->m_form, u"app::popup.xml", u"", 100, 60, u"", -1, -1, nested), 0);
    Xe_PlatformDialog* inner = PopupOf(nested);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_strMainIcon, Xe_WString(u"/nowhere/main.ico"));
    EXPECT_TRUE(inner->m_strSmallIcon.IsEmpty());
    popup->DestroyWindow();

    // A main icon that loads is the window's.
    const std::string icon = std::string(XE_DEMO_FOLDER) + "/../../hosts/KestrovaX/res/kestrovax.ico";
    std::ofstream(resource) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><params>\n"
                               "<param id=\"MainICon\" type=\"string\">"
                            << icon << "</param>\n</params></root>\n";
    Xe_PlatformDialog* shown = OpenLoaded(u"app::popup.xml", 100, 60, u"", u"Popup");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(bigIcon(shown->m_hWnd));
    shown->DestroyWindow();
}

TEST_F(ControlRoad, AFormThatClosesEndsItsWindowAndHandsItsValueToTheModalCaller) {
    RunEvents();
    // A popup's form closing by script takes the window with it.
    Xe_PlatformDialog* popup = OpenLoaded(u"app::popup.xml", 100, 60, u"", u"Popup");
    ASSERT_NE(popup, nullptr);
    const HWND h = popup->m_hWnd;
    EXPECT_EQ(popup->m_form.Close(Xe_Variant(u"bye")), 0);
    ASSERT_TRUE(pump.RunUntil([&] { return !::IsWindow(h); }, 10000));
    EXPECT_EQ(Form()->m_popupWindows.Count(), 0);

    // A modal dialog's form closing gives the caller its value.
    DialogHands hands([](HWND dialog) {
        auto* d = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        if (d) d->m_form.Close(Xe_Variant(u"42"));
    });
    Xe_Variant result;
    control->OnDialog(Form(), u"app::popup.xml", u"", 100, 60, u"", -1, -1, result);
    EXPECT_EQ(result.ToString(), Xe_WString(u"42"));
}

TEST_F(ControlRoad, APopupMovesAndShowsItselfAsItsFormAsks) {
    RunEvents();
    Xe_PlatformDialog* popup = OpenLoaded(u"app::popup.xml", 100, 60, u"", u"Popup");
    ASSERT_NE(popup, nullptr);
    const HWND h = popup->m_hWnd;
    ::MoveWindow(h, 10, 20, 150, 90, TRUE);
    struct Case {
        const char16_t* name;
        int value;
        RECT after;
    } cases[] = {
        {u"Left", 30, {30, 20, 180, 110}},   {u"TOP", 40, {30, 40, 180, 130}},
        {u"width", 200, {30, 40, 230, 130}}, {u"Height", 100, {30, 40, 230, 140}},
        {u"Right", 250, {30, 40, 250, 140}}, {u"bottom", 150, {30, 40, 250, 150}},
        {u"depth", 5, {30, 40, 250, 150}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(k.name));
        popup->OnSetPosition(k.name, k.value);
        const RECT at = WindowRect(h);
        EXPECT_TRUE(EqualRect(&at, &k.after)) << at.left << " " << at.top << " " << at.right << " " << at.bottom;
        EXPECT_EQ(popup->m_nLeft, k.after.left);
        EXPECT_EQ(popup->m_nTop, k.after.top);
    }
    EXPECT_EQ(popup->OnGetPosition(u"Bottom"), 150);
    EXPECT_EQ(popup->OnSetWindowPosition(1, 2, 120, 80), 1);
    EXPECT_EQ(popup->OnGetPosition(u"height"), 80);

    popup->OnChangedGlobalInfo(u"ShowWindow", u"hide");
    EXPECT_FALSE(::IsWindowVisible(h));
    popup->OnChangedGlobalInfo(u"Other", u"Show");
    EXPECT_FALSE(::IsWindowVisible(h));
    popup->OnChangedGlobalInfo(u"ShowWindow", u"Show");
    EXPECT_TRUE(::IsWindowVisible(h));
    popup->OnChangedGlobalInfo(u"ShowWindow", u"Maximize");
    EXPECT_TRUE(::IsZoomed(h));
    popup->OnChangedGlobalInfo(u"ShowWindow", u"Restore");
    EXPECT_FALSE(::IsZoomed(h));
    popup->DestroyWindow();
}

TEST_F(ControlRoad, APopupsBoxesHaveNoOwnerAndAlertsAreCut) {
    RunEvents();
    Xe_PlatformDialog* popup = OpenLoaded(u"app::popup.xml", 100, 60, u"", u"Popup");
    ASSERT_NE(popup, nullptr);
    xeport::MessageBoxScript boxes;
    boxes.Push(IDOK);
    boxes.Push(IDCANCEL);
    boxes.Push(IDOK);
    const std::u16string longText(5000, u'x');
    EXPECT_EQ(popup->OnAlert(u"c", Xe_WString(longText.c_str())), 0);
    Xe_Variant cancelled, accepted;
    EXPECT_EQ(popup->OnConfirm(u"c", Xe_WString(longText.c_str()), cancelled), 0);
    EXPECT_EQ(popup->OnConfirm(u"c", u"sure?", accepted), 0);
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.At(0).text, std::u16string(4096, u'x') + u"...");
    EXPECT_EQ(boxes.At(0).owner, nullptr);
    EXPECT_EQ(boxes.At(0).type & MB_ICONINFORMATION, (UINT)MB_ICONINFORMATION);
    // A question is shown whole.
    EXPECT_EQ(boxes.At(1).text, longText);
    EXPECT_EQ(boxes.At(1).type & MB_OKCANCEL, (UINT)MB_OKCANCEL);
    EXPECT_EQ(cancelled.ToInteger(), 0);
    EXPECT_EQ(accepted.ToInteger(), 1);
    popup->DestroyWindow();
}

TEST_F(ControlRoad, ALoadedFormSizesItsPopupUnlessAutoSizeIsOff) {
    RunEvents();
    struct Case {
        const char16_t* style;
        SIZE client;
        std::string trail;
    } cases[] = {
        // The window follows the form's own 300 x 200.
        {u"width=120,height=80", {300, 200}, ""},
        // The form fills the window and its script hears the new size.
        {u"width=120,height=80,autosize=false", {120, 80}, "size 120 80 Restore;"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(k.style));
        Xe_PlatformDialog* popup = OpenLoaded(u"app::form.xml", -1, -1, k.style, u"Events");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(ClientSize(popup->m_hWnd).cx, k.client.cx);
        EXPECT_EQ(ClientSize(popup->m_hWnd).cy, k.client.cy);
        const RECT form = popup->m_form.GetRect();
        EXPECT_EQ(form.right - form.left, k.client.cx);
        EXPECT_EQ(form.bottom - form.top, k.client.cy);
        // Only the size script events count: activation comes and goes with focus.
        std::string sizes = Road::Var(&popup->m_form, "trail");
        for (size_t at; (at = sizes.find("act;")) != std::string::npos;) sizes.erase(at, 4);
        EXPECT_EQ(sizes, k.trail);
        popup->DestroyWindow();
    }
}

TEST_F(ControlRoad, EscapeInAPopupAsksItsFormWhetherToStopTheTransactions) {
    RunEvents();
    Xe_PlatformDialog* popup = OpenLoaded(u"app::keys.xml", 200, 100, u"", u"Keys");
    ASSERT_NE(popup, nullptr);
    MSG escape{popup->m_form.GetKestrovaWnd()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    popup->PreTranslateMessage(&escape);
    EXPECT_EQ(Road::Var(&popup->m_form, "trail"),
              std::to_string((int32_t)0x83b01301) + " Transaction이 Esc Key에 의해 중단됩니다.;");
    // Locked, a refused stop still swallows the key.
    control->GetPlatformGlobal()->m_nFlags |= 1;
    popup->OnCapture(1);
    EXPECT_TRUE(popup->PreTranslateMessage(&escape));
    popup->OnCapture(0);
    control->GetPlatformGlobal()->m_nFlags &= ~1;
    popup->DestroyWindow();
}

TEST_F(ControlRoad, InAPageAPopupKeepsTheBrowsersControlKeysAndClosesWhenTheApplicationEnds) {
    RunEvents(true);
    ASSERT_TRUE(control->IsInHtmlDocument());
    Xe_PlatformDialog* popup = OpenLoaded(u"app::keys.xml", 200, 100, u"", u"Keys");
    ASSERT_NE(popup, nullptr);
    const HWND inner = popup->m_form.GetKestrovaWnd()->m_hWnd;
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    MSG ctrlN{inner, WM_KEYDOWN, 'N', 0, 0, {0, 0}};
    EXPECT_FALSE(popup->PreTranslateMessage(&ctrlN));
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);

    const HWND h = popup->m_hWnd;
    popup->OnExitApplication();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(site.Of(30).size(), 1u);
}
