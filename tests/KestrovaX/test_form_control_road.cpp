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
#include <xeport/sysparams.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXControls.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "hosts/KestrovaX/Xe_KestrovaWin32Form.h"
#include "hosts/KestrovaX/Xe_PlatformDialog.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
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
    <Component Id="XeButton" Module="XeComCtl330" Name="XeButton"/>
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

// The start document of an application run under an application control: window,
// dock-bar and menu descriptions, and a global script that notes its key events.
std::string AppStart() {
    std::string start = kEventsStart;
    start.replace(start.find("style=\"plain\">"), 14, "style=\"plain\" OnKeyDown=\"g_OnKeyDown\">");
    start.insert(start.find("</ConnectGroup>"), R"(  <Variables><Var Id="gkeys" Type="Global" Value="none"/></Variables>
  <MDIInfo Mode="MDI"/>
  <DockBars><DockBar Id="left"/></DockBars>
  <Menu><MenuItem Id="file" Text="File"/><MenuItem Id="edit" Text="Edit"/></Menu>
  <Script><![CDATA[
function g_OnKeyDown(obj, sender, nChar, bShift) { Global.Status = sender + " " + nChar + " " + bShift; }
]]></Script>
)");
    return start;
}

// The keys form: a default and an escape button, and an OnError that keeps every
// transaction running.
const char kButtonsForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="trail" Type="Local" Value=""/>
    <Var Id="ready" Type="Local" Value=""/>
  </Variables>
  <Form Id="f" Title="Keys" Width="300" Height="200" OnLoadCompleted="f_OnLoadCompleted"
      OnError="f_OnError" OnMouseDown="f_OnMouseDown" OnMouseUp="f_OnMouseUp">
    <XeButton Id="btOk" Left="10" Top="40" Width="80" Height="24" Text="OK" DefaultButton="true"
        OnClick="btOk_OnClick"/>
    <XeButton Id="btCancel" Left="100" Top="40" Width="80" Height="24" Text="Cancel"
        EscapeButton="true" OnClick="btCancel_OnClick"/>
  </Form>
  <Script><![CDATA[
function f_OnLoadCompleted(obj) { ready = "yes"; }
function f_OnError(obj, nErrorCode, strErrorMsg) { trail = trail + "error " + nErrorCode + " " + strErrorMsg + ";"; return 1; }
function f_OnMouseDown(obj, nButton, nX, nY) { trail = trail + "down " + nButton + " " + nX + " " + nY + ";"; }
function f_OnMouseUp(obj, nButton, nX, nY) { trail = trail + "up " + nButton + " " + nX + " " + nY + ";"; }
function btOk_OnClick(obj) { trail = trail + "ok;"; }
function btCancel_OnClick(obj) { trail = trail + "cancel;"; }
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
        if (beforeRun) beforeRun(d);
        Call(d, kDoRun);
        ASSERT_NE(control->GetForm(), nullptr);
        started = control->GetPlatformGlobal();
    }
    // The events form served from a folder of its own, loaded.
    // inPage: the container is a web page's.
    void RunEvents(bool inPage = false) {
        if (inPage) PlaceInPage();
        const fs::path folder = fs::path(env.Root()) / "events";
        fs::create_directories(folder);
        std::ofstream(folder / "start.xml") << kEventsStart;
        std::ofstream(folder / "form.xml") << kEventsForm;
        std::ofstream(folder / "popup.xml") << kPopupForm;
        std::ofstream(folder / "untitled.xml") << kUntitledForm;
        std::ofstream(folder / "keys.xml") << kKeysForm;
        RunLoaded(folder);
    }
    void PlaceInPage() {
        ASSERT_TRUE(host.InitControlContainer());
        auto* page = new PageDocument;
        host.GetControlContainer()->SetDocument(page);
        page->Release();
    }
    // The buttons form with its two buttons as the form's default and escape components
    // (the stand-in component module's buttons know no such roles of their own).
    void RunKeys() {
        RunForm("keys", kButtonsForm);
        Xe_ComponentWrapperList& list = Form()->GetComponentList();
        ASSERT_EQ(list.Count(), 2);
        Form()->SetDefaultComponent(list.GetItem(0));
        Form()->SetEscapeComponent(list.GetItem(1));
    }
    // A form of the events start (or another) served from a folder of its own, loaded;
    // inPage places the control in a web page first.
    void RunForm(const char* name, const char* formText, bool inPage = false,
                 const char* startText = kEventsStart) {
        const fs::path folder = fs::path(env.Root()) / name;
        fs::create_directories(folder);
        std::ofstream(folder / "start.xml") << startText;
        std::ofstream(folder / "form.xml") << formText;
        if (inPage) PlaceInPage();
        RunLoaded(folder);
    }
    void RunLoaded(const fs::path& folder) {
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
    // Told the form control's dispatch interface before it runs.
    std::function<void(IDispatch*)> beforeRun;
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
        // The control took the document's size, so the form window was fitted to
        // the form's own size and no OnSize told the script yet.
        {u"OnSize", u"Maximize", "size " + size + " Maximize;"},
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
    form->SetVisible(0);
    form->SetVisible(1);
    struct Row {
        DISPID id;
        std::vector<std::u16string> args;
    } rows[] = {
        {4, {u"disp", u"working"}},
        {22, {u"3", u"4"}},
        // The form's own activation, then its window's as it takes the focus.
        {29, {}},
        {29, {}},
        // Hiding the focused form leaves the focus to the control window, which hands
        // it back to the edit the form remembers as focused: the form window itself is
        // not focused again, so there is no third activation.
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
    // The edit took the focus from the form window and is what the form remembers.
    EXPECT_EQ(form->GetFocusedHwnd(), component->GetHandle());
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

namespace {

// A window on the form that answers a dialog code, writes down the keys it gets and
// whether the pre-translation walk offered it a message.
class KeyProbe : public CWnd {
public:
    UINT code = 0;
    std::vector<std::pair<UINT, WPARAM>> got;
    int offered = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GETDLGCODE) return code;
        if (message == WM_KEYDOWN || message == WM_CHAR) got.emplace_back(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL PreTranslateMessage(MSG*) override {
        ++offered;
        return FALSE;
    }
};

// A modeless platform dialog as the message hook knows one: a dialog window that
// answers the platform as a host; it takes the messages it is told to.
class ProbeDialog : public CDialog, public RecordingHost {
public:
    UINT take = WM_NULL;
    HWND of = nullptr; // the window whose keys and presses it writes down
    std::vector<MSG> seen;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->hwnd != of ||
            (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_LBUTTONDOWN))
            return FALSE;
        seen.push_back(*msg);
        return msg->message == take;
    }
};

MSG Key(HWND window, UINT message, WPARAM key) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = key;
    m.lParam = 1;
    return m;
}

void SetCtrl(bool down) {
    BYTE keys[256] = {};
    if (down) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    SetKeyboardState(keys);
}

const std::string kEscapeTrail = "error -2085612799 Transaction이 Esc Key에 의해 중단됩니다.;";

} // namespace

TEST_F(ControlRoad, EnterAndEscapeGoToTheFocusedWindowAsItAsksThenToTheFormsButtons) {
    RunKeys();
    struct Case {
        const char* name;
        UINT code;
        DWORD exStyle;
        WPARAM key;
        BOOL result;
        std::string trail;
        size_t keys;
    } cases[] = {
        {"single-line edit", DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS, 0, VK_RETURN, TRUE, "ok;", 1},
        {"multi-line edit wanting all keys", DLGC_WANTALLKEYS | DLGC_WANTCHARS, 0, VK_RETURN, FALSE, "", 0},
        {"window without wishes", 0, 0, VK_RETURN, TRUE, "ok;", 0},
        {"parent of controls", DLGC_WANTCHARS, WS_EX_CONTROLPARENT, VK_RETURN, FALSE, "", 0},
        // The form's OnError answers 1: nothing stops, the escape button is clicked.
        {"escape in an edit", DLGC_WANTCHARS, 0, VK_ESCAPE, TRUE, kEscapeTrail + "cancel;", 1},
        {"escape in a window wanting all keys", DLGC_WANTALLKEYS, 0, VK_ESCAPE, FALSE, kEscapeTrail, 0},
        {"escape in a window without wishes", 0, 0, VK_ESCAPE, TRUE, kEscapeTrail + "cancel;", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KeyProbe probe;
        probe.code = k.code;
        ASSERT_TRUE(probe.CreateEx(k.exStyle, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 60, 20,
                                   Window()->m_hWnd, nullptr));
        ::SetFocus(probe.m_hWnd);
        MSG m = Key(probe.m_hWnd, WM_KEYDOWN, k.key);
        EXPECT_EQ(control->PreTranslateMessage(&m), k.result);
        EXPECT_EQ(Trail(), k.trail);
        EXPECT_EQ(probe.got.size(), k.keys);
        probe.DestroyWindow();
        Clear();
    }
}

TEST_F(ControlRoad, OutsideAPageBackspaceReachesTheFocusedWindowAndArrowsGoTheUsualWay) {
    RunKeys();
    KeyProbe probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 60, 20, Window()->m_hWnd, nullptr));
    ::SetFocus(probe.m_hWnd);
    // Addressed to the control window, the key goes to the focused window inside it.
    MSG back = Key(control->m_hWnd, WM_KEYDOWN, VK_BACK);
    EXPECT_TRUE(control->PreTranslateMessage(&back));
    ASSERT_EQ(probe.got.size(), 2u);
    EXPECT_EQ(probe.got[0], std::make_pair((UINT)WM_KEYDOWN, (WPARAM)VK_BACK));
    EXPECT_EQ(probe.got[1], std::make_pair((UINT)WM_CHAR, (WPARAM)8));
    probe.got.clear();
    // An arrow is the form's to route: the walk from the window offers it.
    MSG down = Key(probe.m_hWnd, WM_KEYDOWN, VK_DOWN);
    control->PreTranslateMessage(&down);
    EXPECT_TRUE(probe.got.empty());
    EXPECT_EQ(probe.offered, 1);
    // A middle click raises the form's mouse events with button "1".
    MSG middle = Key(Window()->m_hWnd, WM_MBUTTONDOWN, 0);
    middle.lParam = MAKELPARAM(5, 7);
    control->PreTranslateMessage(&middle);
    middle.message = WM_MBUTTONUP;
    control->PreTranslateMessage(&middle);
    EXPECT_EQ(Trail(), "down 1 5 7;up 1 5 7;");
}

TEST_F(ControlRoad, WhileInputIsIgnoredAndTheFormHoldsTheMouseEveryKeyAndClickIsSwallowed) {
    RunKeys();
    KeyProbe probe;
    probe.code = DLGC_WANTCHARS;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 60, 20, Window()->m_hWnd, nullptr));
    ::SetFocus(probe.m_hWnd);
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    global->m_nFlags |= 1;
    control->SetCapture(TRUE);
    for (const WPARAM key : {(WPARAM)VK_RETURN, (WPARAM)'A', (WPARAM)VK_TAB}) {
        SCOPED_TRACE(key);
        MSG m = Key(probe.m_hWnd, WM_KEYDOWN, key);
        EXPECT_TRUE(control->PreTranslateMessage(&m));
    }
    // The first click takes the mouse to the control window.
    MSG click = Key(probe.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_TRUE(control->PreTranslateMessage(&click));
    EXPECT_EQ(::GetCapture(), control->m_hWnd);
    MSG middle = Key(probe.m_hWnd, WM_MBUTTONDOWN, 0);
    control->PreTranslateMessage(&middle);
    EXPECT_EQ(Trail(), "");
    EXPECT_TRUE(probe.got.empty());
    EXPECT_EQ(probe.offered, 0);
    ::ReleaseCapture();
    control->SetCapture(FALSE);
    global->m_nFlags &= ~1;
    // Without the capture flag the bit alone locks nothing.
    MSG enter = Key(probe.m_hWnd, WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(control->PreTranslateMessage(&enter));
    EXPECT_EQ(Trail(), "ok;");
}

TEST_F(ControlRoad, InAPageCtrlKeysStayWithTheBrowserUnlessTheControlWantsAllKeys) {
    RunForm("page", kButtonsForm, true);
    KeyProbe probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 60, 20, Window()->m_hWnd, nullptr));
    ::SetFocus(probe.m_hWnd);
    SetCtrl(true);
    MSG n = Key(probe.m_hWnd, WM_KEYDOWN, 'N');
    EXPECT_FALSE(control->PreTranslateMessage(&n));
    EXPECT_EQ(probe.offered, 0);
    // Ctrl+A selects in the window itself and goes on to the form, as Ctrl+C does.
    MSG a = Key(probe.m_hWnd, WM_KEYDOWN, 'A');
    control->PreTranslateMessage(&a);
    EXPECT_EQ(probe.got.size(), 1u);
    MSG c = Key(probe.m_hWnd, WM_KEYDOWN, 'C');
    control->PreTranslateMessage(&c);
    EXPECT_EQ(probe.offered, 2);
    constexpr DISPID kWantAllKeys = 19;
    Put(DispatchOf(control), kWantAllKeys, Bool(true));
    control->PreTranslateMessage(&n);
    EXPECT_EQ(probe.offered, 3);
    SetCtrl(false);
    // Arrows in a page go straight to the focused window.
    probe.got.clear();
    MSG down = Key(probe.m_hWnd, WM_KEYDOWN, VK_DOWN);
    EXPECT_TRUE(control->PreTranslateMessage(&down));
    EXPECT_EQ(probe.got.size(), 1u);
}

TEST_F(ControlRoad, TheHookHandsAModelessDialogTheQueuedMessagesOfItsForm) {
    RunKeys();
    ASSERT_NE(app.m_hMessageHook, nullptr);
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    const HWND formWindow = Window()->m_hWnd;
    const HWND controlWindow = control->m_hWnd;
    ::SetParent(formWindow, dialog.m_hWnd);
    KeyProbe probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 60, 20, formWindow, nullptr));
    dialog.take = WM_KEYDOWN;
    dialog.of = probe.m_hWnd;
    ::PostMessageW(probe.m_hWnd, WM_KEYDOWN, 'Q', 1);
    ::PostMessageW(probe.m_hWnd, WM_CHAR, 'q', 1);
    pump.RunFor(20);
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_EQ(dialog.seen[0].hwnd, probe.m_hWnd);
    // The dialog took the key-down: the window got only the character.
    ASSERT_EQ(probe.got.size(), 1u);
    EXPECT_EQ(probe.got[0].first, (UINT)WM_CHAR);
    // A press is offered at the message's point in the window's client coordinates, and
    // only while no window holds the mouse.
    dialog.seen.clear();
    POINT origin{0, 0};
    ::ClientToScreen(probe.m_hWnd, &origin);
    SetCursorPos(origin.x + 7, origin.y + 5);
    ::PostMessageW(probe.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(99, 99));
    pump.RunFor(20);
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(dialog.seen[0].lParam, MAKELPARAM(7, 5));
    dialog.seen.clear();
    ::SetCapture(host.m_hWnd);
    ::PostMessageW(probe.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(99, 99));
    pump.RunFor(20);
    ::ReleaseCapture();
    EXPECT_TRUE(dialog.seen.empty());

    // Messages of windows outside its form are not its.
    dialog.seen.clear();
    ::SetParent(formWindow, controlWindow);
    ::PostMessageW(probe.m_hWnd, WM_KEYDOWN, 'Q', 1);
    pump.RunFor(20);
    EXPECT_TRUE(dialog.seen.empty());
    probe.DestroyWindow();
    dialog.DestroyWindow();
}

namespace {

CKestrovaPCtrl* AppControlOf(const CWnd& w) {
    return ControlOfClass<CKestrovaPCtrl>(w);
}

std::u16string TagOf(IDispatch* dom) {
    return dom ? GetText(dom, 1) : u"<null>";
}

} // namespace

TEST_F(ControlRoad, TheApplicationControlOwnsTheApplicationItsFormControlsShare) {
    ASSERT_TRUE(CKestrovaPCtrl::factory.Register());
    Site appSite;
    ASSERT_TRUE(appSite.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &host, 2));
    CKestrovaPCtrl* app = AppControlOf(appSite);
    ASSERT_NE(app, nullptr);
    IDispatch* p = app->GetIDispatch(FALSE);
    // The form control starts its application under the application control.
    beforeRun = [&](IDispatch* d) {
        VARIANT self = Call(p, 18);
        Put(d, 25, self);
    };
    const std::string appStart = AppStart();
    RunForm("app", kEventsForm, false, appStart.c_str());
    const std::u16string start = W(server->Url("start.xml"));
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    ASSERT_NE(global, nullptr);

    // A started application replays its descriptions to the control that asks.
    appSite.events.clear();
    VARIANT loaded = Call(p, 11, {Text(u""), Text(start.c_str())});
    EXPECT_TRUE(V_BOOL(&loaded));
    EXPECT_EQ(global->GetEventHandler(), static_cast<Xe_PlatformEventHandler*>(app));
    std::vector<DISPID> ids;
    for (const Fired& f : appSite.events) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<DISPID>{8, 11, 7, 14}));
    ASSERT_EQ(appSite.Of(7).size(), 1u);
    EXPECT_EQ(appSite.Of(7)[0].args[1], start);

    // Its start document's parts as element objects.
    VARIANT group = Call(p, 1, {Text(start.c_str())});
    ASSERT_EQ(V_VT(&group), VT_DISPATCH);
    EXPECT_EQ(TagOf(V_DISPATCH(&group)), u"ConnectGroup");
    VariantClear(&group);
    VARIANT menu = Call(p, 4, {Text(start.c_str())});
    ASSERT_EQ(V_VT(&menu), VT_DISPATCH);
    EXPECT_EQ(TagOf(V_DISPATCH(&menu)), u"Menu");
    EXPECT_EQ(GetText(V_DISPATCH(&menu), 3), u"2");
    VariantClear(&menu);

    appSite.events.clear();
    // A value that is no list raises nothing; OnKeyDown in any case hands the script
    // the application itself in place of the first value.
    VARIANT byRef;
    VariantInit(&byRef);
    Call(p, 16, {Text(start.c_str()), Text(u"OnKeyDown"), Text(u"65")});
    SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    const char16_t* values[] = {u"first", u"65", u"1"};
    for (LONG i = 0; i < 3; ++i) {
        VARIANT v = Text(values[i]);
        SafeArrayPutElement(list, &i, &v);
        VariantClear(&v);
    }
    VARIANT args;
    VariantInit(&args);
    V_VT(&args) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&args) = list;
    Call(p, 16, {Text(start.c_str()), Text(u"onkeydown"), args});
    ASSERT_EQ(appSite.Of(27).size(), 1u);
    EXPECT_EQ(appSite.Of(27)[0].args, (std::vector<std::u16string>{u"Status", u"events 65 1"}));
    VARIANT keys = Call(p, 14, {Text(start.c_str()), Text(u"gkeys")});
    EXPECT_EQ(ArgText(keys), u"none");
    VariantClear(&keys);

    // Global variables by text.
    VARIANT set = Call(p, 13, {Text(start.c_str()), Text(u"gkeys"), Text(u"abc")});
    EXPECT_TRUE(V_BOOL(&set));
    VARIANT got = Call(p, 14, {Text(start.c_str()), Text(u"gkeys")});
    EXPECT_EQ(ArgText(got), u"abc");
    VariantClear(&got);

    // An image the application does not have: no picture, and the application's
    // error names the image.
    appSite.events.clear();
    VARIANT picture = Call(p, 2, {Text(start.c_str()), Text(u"no_such_image")});
    EXPECT_TRUE(V_VT(&picture) == VT_EMPTY || (V_VT(&picture) == VT_DISPATCH && !V_DISPATCH(&picture)));
    VariantClear(&picture);
    bool named = false;
    for (const Fired& f : appSite.Of(9))
        named = named || (f.args.size() == 3 && f.args[1] == u"-2085605312" &&
                          f.args[2].find(u"no_such_image") != std::u16string::npos);
    EXPECT_TRUE(named) << appSite.Of(9).size();

    // A start document no application runs is not loaded, and has no menu.
    VARIANT other = Call(p, 11, {Text(u"nobody"), Text(u"http://127.0.0.1:1/none.xml")});
    EXPECT_FALSE(V_BOOL(&other));
    VARIANT empty = Call(p, 4, {Text(u"http://127.0.0.1:1/none.xml")});
    ASSERT_EQ(V_VT(&empty), VT_DISPATCH);
    EXPECT_EQ(TagOf(V_DISPATCH(&empty)), u"");
    EXPECT_EQ(GetText(V_DISPATCH(&empty), 2), u"0");
    EXPECT_EQ(GetText(V_DISPATCH(&empty), 3), u"0");
    VariantClear(&empty);
    if (Xe_PlatformGlobal* none = GetPlatformGlobalMng()->GetPlatformGlobal(Xe_WString(u"http://127.0.0.1:1/none.xml"),
                                                                           app->Identity()))
        GetPlatformGlobalMng()->DestroyPlatformGlobal(none);

    global->SetEventHandler(control);
    appSite.DestroyWindow();
    CKestrovaPCtrl::factory.Revoke();
}

namespace {

// The box around the pixels that differ from the corner's colour; empty when none.
RECT InkBox(HDC dc, int width, int height) {
    const COLORREF paper = GetPixel(dc, 0, 0);
    RECT box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) != paper) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
    return box;
}

} // namespace

TEST_F(ControlRoad, AContainerDrawingTheContentGetsTheQuickTabsFaceOtherDrawingsTheInitialText) {
    RunEvents();
    IDispatch* d = DispatchOf(control);
    constexpr DISPID kQuickTabsText = 28, kQuickTabsTextAlign = 29, kQuickTabsTextFont = 30, kInitBKText = 21;
    Put(d, kQuickTabsText, Text(u"WWW"));
    Put(d, kQuickTabsTextFont, Text(u"Default,12"));
    Put(d, kQuickTabsTextAlign, Text(u"RIGHT,BOTTOM"));
    Put(d, kInitBKText, Text(u"WWW"));
    IViewObject2* view = nullptr;
    ASSERT_EQ(control->GetControllingUnknown()->QueryInterface(IID_IViewObject2, (void**)&view), S_OK);
    EXPECT_EQ(view->Freeze(DVASPECT_CONTENT, -1, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(view->Unfreeze(0), E_NOTIMPL);
    SIZEL extent{};
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              DV_E_DVASPECT);
    // A colour bitmap: one compatible with a memory device would be monochrome.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const RECTL bounds{0, 0, 200, 100};
    struct Case {
        DWORD aspect;
        bool rightBottom; // else centred
    } cases[] = {{DVASPECT_CONTENT, true}, {DVASPECT_DOCPRINT, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.aspect);
        ASSERT_EQ(view->Draw(k.aspect, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
        EXPECT_FALSE(control->IsContainerDrawing());
        const RECT ink = InkBox(dc, 200, 100);
        ASSERT_GE(ink.right, ink.left) << "no text";
        // The container's colour is a system colour's index: it is painted as that colour.
        if (k.aspect == DVASPECT_CONTENT) EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
        if (k.rightBottom) {
            EXPECT_GT(ink.left, 120);
            EXPECT_GT(ink.top, 60);
        } else {
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 4);
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    view->Release();
}

TEST_F(ControlRoad, TheContainersPlacingMovesTheWindowAndInAPageSizesItToTheForm) {
    for (bool inPage : {false, true}) {
        SCOPED_TRACE(inPage ? "page" : "frame");
        RunForm(inPage ? "placed_page" : "placed", kButtonsForm, inPage);
        IOleInPlaceObject* place = nullptr;
        ASSERT_EQ(control->GetControllingUnknown()->QueryInterface(IID_IOleInPlaceObject, (void**)&place), S_OK);
        const RECT position{10, 20, 410, 320};
        EXPECT_EQ(place->SetObjectRects(&position, &position), S_OK);
        RECT window{};
        ::GetWindowRect(control->m_hWnd, &window);
        MapWindowPoints(nullptr, host.m_hWnd, (LPPOINT)&window, 2);
        EXPECT_EQ(window.left, 10);
        EXPECT_EQ(window.top, 20);
        // A frame's control takes the position's size, a page's its form's.
        const RECT form = control->GetForm()->GetRect();
        EXPECT_EQ(window.right - window.left, inPage ? form.right - form.left : 400);
        EXPECT_EQ(window.bottom - window.top, inPage ? form.bottom - form.top : 300);
        place->Release();
        site.DestroyWindow();
        if (started) {
            started->SetEventHandler(nullptr);
            GetPlatformGlobalMng()->DestroyPlatformGlobal(started);
        }
        started = nullptr;
        control = nullptr;
    }
}

TEST_F(ControlRoad, TheUserInterfaceVerbBringsTheFocusIntoTheControlUnlessTheApplicationHoldsIt) {
    RunKeys();
    IOleObject* object = nullptr;
    ASSERT_EQ(control->GetControllingUnknown()->QueryInterface(IID_IOleObject, (void**)&object), S_OK);
    Xe_PlatformGlobal* global = control->GetPlatformGlobal();
    struct Case {
        DWORD state;
        bool moves;
    } cases[] = {{0, true}, {0x1, false}, {0x40, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        ::SetFocus(host.m_hWnd);
        global->m_nFocusState = k.state;
        EXPECT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, host.m_hWnd, nullptr), S_OK);
        const HWND focus = ::GetFocus();
        EXPECT_EQ(focus == control->m_hWnd || ::IsChild(control->m_hWnd, focus), k.moves);
        EXPECT_EQ(global->m_nFocusState, k.state);
    }
    global->m_nFocusState = 0;
    object->Release();
}

TEST_F(ControlRoad, InAPagesGridCtrlEnterOnItsKeyUpBecomesTheKeyDownFollowedByAKeyUpOfOurOwn) {
    RunForm("grid_page", kButtonsForm, true);
    static const WCHAR kGrid[] = u"grid";
    CWnd grid, cell;
    ASSERT_TRUE(grid.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, Window()->m_hWnd, nullptr));
    ::SetWindowLongPtrW(grid.m_hWnd, GWLP_USERDATA, (LONG_PTR)kGrid);
    ASSERT_TRUE(cell.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, grid.m_hWnd, nullptr));
    KeyProbe editor;
    ASSERT_TRUE(editor.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, cell.m_hWnd, nullptr));
    ::SetFocus(editor.m_hWnd);
    SetCtrl(true);
    // The browser kept the key-down: the key-up stands in for it.
    MSG up = Key(editor.m_hWnd, WM_KEYUP, VK_RETURN);
    control->PreTranslateMessage(&up);
    EXPECT_EQ(up.message, (UINT)WM_KEYDOWN);
    MSG queued{};
    ASSERT_TRUE(::PeekMessageW(&queued, control->m_hWnd, WM_KEYUP, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(queued.wParam, (WPARAM)VK_RETURN);
    // Our own key-up passes as it is, once.
    control->PreTranslateMessage(&queued);
    EXPECT_EQ(queued.message, (UINT)WM_KEYUP);
    // A key-up after a key-down the grid saw is left alone.
    MSG down = Key(editor.m_hWnd, WM_KEYDOWN, VK_RETURN);
    control->PreTranslateMessage(&down);
    MSG after = Key(editor.m_hWnd, WM_KEYUP, VK_RETURN);
    control->PreTranslateMessage(&after);
    EXPECT_EQ(after.message, (UINT)WM_KEYUP);
    EXPECT_FALSE(::PeekMessageW(&queued, control->m_hWnd, WM_KEYUP, WM_KEYUP, PM_REMOVE));
    SetCtrl(false);
    editor.DestroyWindow();
    cell.DestroyWindow();
    grid.DestroyWindow();
}

TEST_F(ControlRoad, TwoFormControlsOnOneStartDocumentShareTheirApplication) {
    const std::string appStart = AppStart();
    RunForm("shared", kEventsForm, false, appStart.c_str());
    Site second;
    ASSERT_TRUE(second.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 300, 400, 400}, &host,
                                     2));
    CKestrovaXCtrl* other = ControlOf(second);
    ASSERT_NE(other, nullptr);
    IDispatch* d = DispatchOf(other);
    Put(d, kStartXML, Text(W(server->Url("start.xml")).c_str()));
    Put(d, kComponentPath, Text(W(env.ComponentFolder()).c_str()));
    Call(d, kDoRun);
    ASSERT_NE(other->GetForm(), nullptr);
    EXPECT_EQ(other->GetPlatformGlobal(), control->GetPlatformGlobal());
    ASSERT_TRUE(pump.RunUntil([&] { return Road::Var(other->GetForm(), "ready") == "yes"; }, 10000));
    // The application's script variables are the same for both.
    constexpr DISPID kSetGlobal = 32, kGetGlobal = 33;
    Call(DispatchOf(control), kSetGlobal, {Text(u"gkeys"), Text(u"shared")});
    VARIANT seen = Call(d, kGetGlobal, {Text(u"gkeys")});
    EXPECT_EQ(ArgText(seen), u"shared");
    VariantClear(&seen);
    second.DestroyWindow();
    // The first control's form lives on.
    EXPECT_EQ(Road::Var(Form(), "ready"), "yes");
}

TEST_F(ControlRoad, EnterInAHostedControlIsOfferedToItAndDeliveredWhenItDoesNotTakeIt) {
    RunKeys();
    CWnd* formWindow = Window();
    ASSERT_TRUE(formWindow->InitControlContainer());
    Site hosted;
    ASSERT_TRUE(hosted.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, RECT{10, 100, 110, 150},
                                     formWindow, 7));
    ASSERT_NE(hosted.m_hWnd, nullptr);
    ::SetFocus(hosted.m_hWnd);
    MSG enter = Key(hosted.m_hWnd, WM_KEYDOWN, VK_RETURN);
    HWND found = nullptr;
    // The hosted control's own routing does not take Enter.
    EXPECT_EQ(control->TranslateHostedAccelerator(&enter, &found), -1);
    EXPECT_EQ(found, hosted.m_hWnd);
    // Enter is then the hosted control's: the form's default button stays unclicked.
    EXPECT_TRUE(control->PreTranslateMessage(&enter));
    EXPECT_EQ(Trail(), "");
    EXPECT_EQ(::GetFocus(), hosted.m_hWnd);
    hosted.DestroyWindow();
}

TEST_F(ControlRoad, TheControlWindowHandsItsFocusToTheFormsRememberedWindow) {
    RunEvents();
    KeyProbe probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 60, 20, Window()->m_hWnd, nullptr));
    ::SetFocus(host.m_hWnd);
    Form()->SetFocuseHwnd(probe.m_hWnd);
    ASSERT_EQ(Form()->GetFocusedHwnd(), probe.m_hWnd);
    ::SetFocus(control->m_hWnd);
    EXPECT_EQ(::GetFocus(), probe.m_hWnd);
    // With the form's activate events off the control keeps the focus.
    ::SetFocus(host.m_hWnd);
    Form()->EnableActivateEvent(0);
    ::SetFocus(control->m_hWnd);
    EXPECT_EQ(::GetFocus(), control->m_hWnd);
    Form()->EnableActivateEvent(1);
    probe.DestroyWindow();
}

TEST_F(ControlRoad, TheQuickTabsPictureIsStretchedTiledOrPlacedByItsLayout) {
    RunEvents();
    IDispatch* d = DispatchOf(control);
    constexpr DISPID kImage = 26, kLayout = 27, kInitBKText = 21;
    Put(d, kInitBKText, Text(u""));
    const std::u16string path = W(std::string(XE_FIXTURES) + "/images/three_by_two.bmp");
    ASSERT_EQ(Put(d, kImage, Text(path.c_str())), S_OK);
    ASSERT_TRUE(pump.RunUntil([&] { return control->GetPendingDownloads() == 0; }, 5000));
    const HBITMAP picture = control->GetPictureBitmap();
    ASSERT_NE(picture, nullptr);
    const HDC screen = GetDC(nullptr);
    // The picture's own pixels, read before it is drawn: a bitmap lives in one device at a time.
    COLORREF pixels[2][3];
    const HDC source = CreateCompatibleDC(screen);
    const HGDIOBJ oldSource = SelectObject(source, picture);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pixels[y][x] = GetPixel(source, x, y);
    SelectObject(source, oldSource);
    DeleteDC(source);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP canvas = CreateCompatibleBitmap(screen, 200, 100);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldCanvas = SelectObject(dc, canvas);
    IViewObject2* view = nullptr;
    ASSERT_EQ(control->GetControllingUnknown()->QueryInterface(IID_IViewObject2, (void**)&view), S_OK);
    const RECTL bounds{0, 0, 200, 100};
    const COLORREF paper = GetSysColor(COLOR_BTNFACE);
    struct Probe {
        int x, y;    // on the canvas
        int sx, sy;  // the picture's pixel expected there; -1: the container's colour
    };
    struct Case {
        const char16_t* layout;
        std::vector<Probe> probes;
    } cases[] = {
        {u"stretch", {{0, 0, 0, 0}, {199, 99, 2, 1}, {100, 30, 1, 0}}},
        {u"tile", {{0, 0, 0, 0}, {4, 3, 1, 1}, {197, 98, 2, 0}}},
        {u"left,top", {{0, 0, 0, 0}, {2, 1, 2, 1}, {3, 0, -1, -1}, {100, 50, -1, -1}}},
        {u"right,bottom", {{199, 99, 2, 1}, {197, 98, 0, 0}, {196, 99, -1, -1}, {0, 0, -1, -1}}},
        {u"center,middle", {{98, 49, 0, 0}, {100, 50, 2, 1}, {0, 0, -1, -1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(k.layout));
        Put(d, kLayout, Text(k.layout));
        ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
        for (const Probe& p : k.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            const COLORREF want = p.sx < 0 ? paper : pixels[p.sy][p.sx];
            EXPECT_EQ(GetPixel(dc, p.x, p.y), want);
        }
    }
    // Tiles cover a rectangle that does not start at the origin to its far edges.
    Put(d, kLayout, Text(u"tile"));
    const RECTL inner{20, 10, 200, 100};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &inner, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(GetPixel(dc, 20, 10), pixels[0][0]);
    EXPECT_EQ(GetPixel(dc, 197, 99), pixels[1][0]);
    view->Release();
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(dc);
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

TEST_F(ControlRoad, AKeyQueuedForAPopupsFormReachesThePopupThroughTheModulesHook) {
    RunEvents();
    Xe_PlatformDialog* popup = OpenLoaded(u"app::popup.xml", 200, 100, u"", u"Popup");
    ASSERT_NE(popup, nullptr);
    const HWND formWindow = popup->m_form.GetKestrovaWnd()->m_hWnd;
    ASSERT_EQ(::GetParent(formWindow), popup->m_hWnd);
    // Outside real mode the popup takes F5 as a reload of its form; only the hook can
    // hand it a key posted to the form's window.
    const size_t loads = site.Of(8).size();
    SetRealMode(0);
    ::PostMessageW(formWindow, WM_KEYDOWN, VK_F5, 1);
    const bool reloaded = pump.RunUntil([&] { return site.Of(8).size() > loads; }, 5000);
    SetRealMode(1);
    EXPECT_TRUE(reloaded);
}
