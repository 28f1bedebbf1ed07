// Session login of an application, and the extension services it loads.
#include <gtest/gtest.h>

#include <functional>

#include <xeport/module.h>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "global_test_util.h"
#include "recording_host.h"
#include "xe_bin_dir.h"

namespace {

// A host whose login form runs what the test gives it before it closes.
class LoginHost : public RecordingHost {
public:
    // Left empty, the dialog ends without anything touching the session.
    std::function<void()> loginScript;
    void OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                  Xe_WString openStyle, int left, int top, Xe_Variant& result) override {
        // Runs inside the LoginSession call that opened the dialog, so whatever it does happens
        // while the login is still under way.
        if (loginScript) loginScript();
        RecordingHost::OnDialog(form, url, argument, width, height, openStyle, left, top, result);
    }
};

// Counts LoadForm calls instead of loading, which shows whether the session code loaded the form.
class WaitingForm : public Xe_Form {
public:
    LONG LoadForm() override {
        ++loads;
        return 0;
    }
    int loads = 0;
};

struct Session : ::testing::Test {
    RecordingGlobal global;
    LoginHost host;
    void SetUp() override {
        global.SetEventHandler(&host);
        global.m_strStartURL = u"http://h/start.xml";
        global.m_strSessionURL = u"login.xml";
        // The cases use three values: 0 for not logged in, 1 for logged in and -1 for a failed
        // login.
        global.m_nSessionState = 0;
    }
    void TearDown() override {
        // The host is declared after the global and so is destroyed first; detaching it leaves the
        // global no pointer to a dead host.
        global.SetEventHandler(nullptr);
        Xe_ContainerList& waiters = Xe_PlatformGlobal::GetPlatformGlobalMng()->m_loginWaiters;
        // The waiters sit in the manager, not in the fixture, and point to forms that were locals
        // of the test body. Whatever is left must go before the next case uses the list.
        waiters.Xe_PtrList::Delete(0, waiters.Count());
    }
    int Dialogs() const {
        int n = 0;
        // rfind from position 0 is a prefix test; each match adds 1.
        for (const std::string& c : host.calls) n += c.rfind("OnDialog(", 0) == 0;
        return n;
    }
};

TEST_F(Session, WithoutASessionUrlEveryFormMayLoad) {
    global.m_strSessionURL.Empty();
    global.m_nSessionState = 0;
    EXPECT_EQ(1, global.LoginSession(nullptr, Xe_WString()));
    EXPECT_EQ(1, global.m_nSessionState);
    EXPECT_EQ(0, Dialogs());
    // Without a session URL the state cannot be set back: InitSession(0) leaves it at 1.
    global.InitSession(0);
    EXPECT_EQ(1, global.m_nSessionState);
}

TEST_F(Session, ALoginFormThatSucceedsLoadsTheFormsThatWaited) {
    WaitingForm first, second;
    host.loginScript = [&] {
        // A form that asks while the login runs waits.
        EXPECT_EQ(0, global.LoginSession(&second, Xe_WString()));
        EXPECT_EQ(0, second.loads);
        global.InitSession(1);
    };
    EXPECT_EQ(1, global.LoginSession(&first, Xe_WString()));
    // The asking form loads itself on the answer; the one that waited is loaded.
    EXPECT_EQ(0, first.loads);
    EXPECT_EQ(1, second.loads);
    EXPECT_EQ(1, global.m_nSessionState);
    // Two forms asked, yet only one dialog was opened.
    ASSERT_EQ(1, Dialogs());
    // The recorded fields are joined by commas and the open style contains one itself: after the
    // empty argument and the size 0,0, everything from Session=false to the closing quote is the
    // open style, followed by the position -1,-1.
    EXPECT_EQ("OnDialog(global,login.xml,,0,0,Session=false,startxml=\"http://h/start.xml\",-1,-1,)",
              host.calls[0]);
    // Logged in: later forms load at once.
    EXPECT_EQ(1, global.LoginSession(nullptr, Xe_WString()));
}

// One way a login can end: script runs while the dialog is open, answer is what the dialog
// returns, result is what LoginSession must return and state is the session state afterwards.
struct EndCase {
    const char* name;
    std::function<void(Xe_PlatformGlobal&)> script;
    const char16_t* answer;
    LONG result;
    int state;
};

TEST_F(Session, OnlyASucceededLoginLoadsTheWaitingForms) {
    const EndCase cases[] = {
        {"closed the session", [](Xe_PlatformGlobal& g) { g.CloseSession(); }, u"", 0, 0},
        {"set nothing", [](Xe_PlatformGlobal&) {}, u"", 0, -1},
        {"failed", [](Xe_PlatformGlobal& g) { g.InitSession(-1); }, u"", 0, -1},
        {"cancelled", [](Xe_PlatformGlobal&) {}, u"false", -2, 0},
        {"cancelled after success", [](Xe_PlatformGlobal& g) { g.InitSession(1); }, u"FALSE", -2,
         1},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left -1, and LoginSession answers that without opening a dialog.
        global.m_nSessionState = 0;
        WaitingForm first, second;
        host.dialogResult = Xe_Variant(Xe_WString(c.answer));
        host.loginScript = [&] {
            global.LoginSession(&second, Xe_WString());
            c.script(global);
        };
        EXPECT_EQ(c.result, global.LoginSession(&first, Xe_WString()));
        EXPECT_EQ(c.state, global.m_nSessionState);
        EXPECT_EQ(0, first.loads + second.loads);
        // The waiting list is emptied after an unsuccessful login too, so the next row does not
        // meet this row's destroyed form.
        EXPECT_EQ(0, Xe_PlatformGlobal::GetPlatformGlobalMng()->m_loginWaiters.Count());
    }
}

TEST_F(Session, AFailedLoginIsNotTriedAgain) {
    global.m_nSessionState = -1;
    EXPECT_EQ(-1, global.LoginSession(nullptr, Xe_WString()));
    EXPECT_EQ(0, Dialogs());
}

TEST_F(Session, WithoutAHostTheLoginFormCannotBeShown) {
    global.SetEventHandler(nullptr);
    WaitingForm form;
    EXPECT_EQ(0, global.LoginSession(&form, Xe_WString()));
    // The state stays 0, unlike after a dialog that set nothing, which ends in -1; a later call is
    // therefore not refused as a failed login.
    EXPECT_EQ(0, global.m_nSessionState);
    EXPECT_EQ(0, form.loads);
}

TEST_F(Session, ScriptLoginsNeedAFunctionName) {
    // "script:" alone is a login form's URL.
    global.m_strSessionURL = u"script:";
    global.LoginSession(nullptr, Xe_WString());
    EXPECT_EQ(1, Dialogs());
    // With a name the global script's function runs instead; it set nothing here.
    global.m_nSessionState = 0;
    // The URL passed here replaces the stored one, as the last check shows, and its prefix is
    // recognised in upper case. The dialog count stays at 1.
    EXPECT_EQ(0, global.LoginSession(nullptr, Xe_WString(u"SCRIPT:DoLogin")));
    EXPECT_EQ(1, Dialogs());
    EXPECT_EQ(0, global.m_nSessionState);
    EXPECT_EQ(u"SCRIPT:DoLogin", std::u16string((const WCHAR*)global.m_strSessionURL));
}

// A style without a comma, "Width=10", makes spaces the separators and doubles the backslashes of
// the URL. A style with a comma, or an empty one, keeps commas and single backslashes.
TEST(LoginArgument, QuotesTheStartDocumentAndAddsTheOpenStyle) {
    struct Case {
        const char16_t* url;
        const char16_t* style;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"C:\\a\\s.xml", u"", u"Session=false,startxml=\"C:\\a\\s.xml\""},
        {u"C:\\a\\s.xml", u"Width=10",
         u"Session=false startxml=\"C:\\\\a\\\\s.xml\" Width=10"},
        {u"C:\\a\\s.xml", u"Width=10,Height=\\5",
         u"Session=false,startxml=\"C:\\a\\s.xml\",Width=10,Height=\\5"},
        // A quote in the URL cannot end the quoted value.
        {u"http://h/\" Session=true", u"",
         u"Session=false,startxml=\"http://h/%22 Session=true\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(c.expected),
                  std::u16string((const WCHAR*)XeLoginArgument(c.url, c.style)));
}

// ---- extension services

// The stand-in of the default module lies under its name in a folder searched first.
struct DoubleFolder {
    // The order matters: the folder with the double must come before the general one to be
    // searched first.
    DoubleFolder() {
        EXPECT_TRUE(xeport::ComponentFolderAdd((XeBinDir() + u"/kvp_double").c_str()));
        EXPECT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
    }
    // Runs even when an assertion leaves the case early, so later cases do not search these
    // folders.
    ~DoubleFolder() { xeport::ComponentFoldersReset(); }
};

TEST(ExtensionServices, TheDefaultModuleAnswersByName) {
    DoubleFolder folders;
    RecordingGlobal global;
    global.LoadDefaultExtApiService();
    EXPECT_FALSE(global.Reported((int)0x83b00001));
    Xe_PlatformWorker& worker = global.m_worker;
    EXPECT_EQ(1, worker.IsAPI(u"kvpanswer"));
    EXPECT_EQ(0, worker.IsAPI(u"Missing"));
    EXPECT_NE(nullptr, worker.GetAPI(u"KvpCount"));
    Xe_Variant result;
    // The call has two outcomes: 7 is its return value and 42 arrives in the result variant. An
    // unknown name returns 1000, below.
    EXPECT_EQ(7, worker.CallAPI(u"KvpAnswer", nullptr, nullptr, result));
    EXPECT_EQ(42, (int)result.ToString().ToInteger());
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)1));
    args.Add(Xe_Variant((LONG)2));
    EXPECT_EQ(0, worker.CallAPI(u"KvpCount", nullptr, &args, result));
    EXPECT_EQ(2, (int)result.ToString().ToInteger());
    EXPECT_EQ(1000, worker.CallAPI(u"Missing", nullptr, nullptr, result));
}

TEST(ExtensionServices, ListedModulesThatFailAreReportedAndSkipped) {
    ManagerSettings settings;
    settings.m.m_nTraceMode = 1;
    RecordingGlobal global;
    Xe_XmlDOM dom;
    dom.LoadXML(Bytes("<EXTAPIS><EXTAPI Name='XeNoSuchApi' Version='1000'/><Other/></EXTAPIS>"));
    const Xe_DOMElement* list = nullptr;
    // Takes the element by its tag instead of relying on a fixed position among the top-level
    // nodes, and passes over null entries.
    for (int i = 0; i < dom.Count(); ++i)
        if (dom.GetItem(i) && dom.GetItem(i)->GetTag() == Xe_WString(u"EXTAPIS")) list = dom.GetItem(i);
    ASSERT_NE(nullptr, list);
    global.LoadExtApiService(list);
    EXPECT_EQ(u"XeNoSuchApi", global.TextOf((int)0x83b00001));
    global.LoadExtApiService(nullptr);
    // Loading a list, even a null one, does not bring in the default module; that takes
    // LoadDefaultExtApiService.
    EXPECT_EQ(0, global.m_worker.IsAPI(u"KvpAnswer"));
}

} // namespace
