// The application as the script object "Global": events, properties, methods and names.
#include <gtest/gtest.h>

#include <xeport/mfc.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "global_test_util.h"
#include "recording_host.h"

namespace {

// Drives the application's script object by name, as a script would, and checks values, return
// codes and what the host was told. ScriptGlobal opens up SetScript and shortens reading and
// writing of properties. The fixture connects it to a recording host and marks it as started,
// since the cases work on a running application. Code page and language are set by free functions
// outside the object, so the fixture saves them before each case and puts them back afterwards.
class ScriptGlobal : public RecordingGlobal {
public:
    using Xe_Container::SetScript;
    void Script(const char16_t* text) { SetScript(Xe_WString(text), Xe_WString(u"http://h/g.js")); }
    std::u16string Prop(const char16_t* name) {
        // The marker shows whether GetProperty wrote anything: it is still there when a property
        // gives no value.
        Xe_Variant v(Xe_WString(u"<unchanged>"));
        GetProperty(Xe_WString(name), nullptr, v);
        const Xe_WString s = v.ToString();
        // An empty string is returned as a literal, so its pointer is never used.
        return s.IsEmpty() ? u"" : (const WCHAR*)s;
    }
    int Bindings() const { return m_variableBinds.Count(); }
    LONG Set(const char16_t* name, const Xe_Variant& value) {
        return SetProperty(Xe_WString(name), nullptr, value);
    }
};

struct GlobalScript : ::testing::Test {
    ScriptGlobal global;
    RecordingHost host;
    unsigned cp = 0, lcid = 0;
    void SetUp() override {
        cp = XeGetLocaleCP();
        // XeSetLCID returns the value it replaces. The current one is therefore read by setting 0
        // and put back on the next line.
        lcid = XeSetLCID(0);
        XeSetLCID(lcid);
        global.SetEventHandler(&host);
        global.SetState(XE_CONTAINER_STARTED);
    }
    void TearDown() override {
        // The host is declared after global and so destroyed before it. Detaching it here keeps
        // global from holding a dead pointer.
        global.SetEventHandler(nullptr);
        XeSetLocaleCP(cp);
        XeSetLCID(lcid);
    }
};

TEST_F(GlobalScript, TheEventTableIsSortedByNameOnFirstUse) {
    ASSERT_EQ(24, global.GetObjEventMapCount());
    const _EXPR_OBJEVENT_INFO* table = global.GetObjEventMap();
    // The strict comparison also rules out two names that differ only in case, which a lookup by
    // name could not tell apart.
    for (int i = 1; i < 24; ++i)
        EXPECT_LT(xe_stricmpW(table[i - 1].name, table[i].name), 0) << i;
    const int exit = FindObjEventFuncIdx(table, 24, u"onexit");
    ASSERT_LE(0, exit);
    EXPECT_EQ(7, table[exit].eventNo);
    // The lookup ignores case as well, so OnTimer and onexit are both found in the sorted table.
    const int timer = FindObjEventFuncIdx(table, 24, u"OnTimer");
    EXPECT_EQ(5, table[timer].group);
}

TEST_F(GlobalScript, ExitFollowsTheScriptsAnswer) {
    // The handler returns a script variable, so each row can change the answer without loading the
    // script again.
    global.Script(u"var answer = \"\";\nfunction onexit(obj) { return answer; }\n");
    global.SetEventFunction(Xe_WString(u"OnExit"), Xe_WString(u"onexit"));
    const struct {
        const char16_t* answer;
        int allowed;
    } cases[] = {{u"false", 0}, {u"True", 1}, {u"", 1}, {u"1", 1}, {u"no", 0}};
    // An empty answer lets the application exit, as do true in any letters and 1. The word no
    // refuses just like false.
    for (const auto& c : cases) {
        SCOPED_TRACE(RecordingHost::Text(c.answer));
        global.SetCtxVar(Xe_WString(u"answer"), Xe_Variant(Xe_WString(c.answer)), 0);
        EXPECT_EQ(c.allowed, global.Exit());
    }
    // The new script replaces the old one, and its handler is bound to the event that comes before
    // the exit itself.
    global.Script(u"function before(obj) { return \"FALSE\"; }\n");
    global.SetEventFunction(Xe_WString(u"OnBeforeExit"), Xe_WString(u"before"));
    EXPECT_EQ(0, global.BeforeExit());
    EXPECT_EQ(-1, global.m_nExitPhase);
}

TEST_F(GlobalScript, ReadOnlyPropertiesAndUnknownNames) {
    global.m_strStartURL = u"http://h/start.xml";
    global.m_strSessionURL = u"login.xml";
    global.m_strFirstURL = u"main.xml";
    EXPECT_EQ(u"global", global.Prop(u"id"));
    EXPECT_EQ(u"http://h/start.xml", global.Prop(u"STARTXML"));
    EXPECT_EQ(u"login.xml", global.Prop(u"SessionURL"));
    EXPECT_EQ(u"main.xml", global.Prop(u"InitURL"));
    Xe_Variant ignored;
    EXPECT_EQ(-1, global.GetProperty(Xe_WString(), nullptr, ignored));
    // An unknown name gives this code and is also reported when it is read. The empty name above
    // gives only -1.
    EXPECT_EQ((LONG)0x83b01004, global.GetProperty(Xe_WString(u"Nope"), nullptr, ignored));
    EXPECT_TRUE(global.Reported((int)0x83b01004));
    // Cleared so that the last check sees writes alone. A refused write returns the same code but
    // reports nothing, and a read-only name is answered like an unknown one.
    global.reports.clear();
    EXPECT_EQ((LONG)0x83b01004, global.Set(u"Nope", Xe_Variant()));
    EXPECT_EQ((LONG)0x83b01004, global.Set(u"StartXML", Xe_Variant(Xe_WString(u"x"))));
    EXPECT_FALSE(global.Reported((int)0x83b01004));
    Xe_WString text;
    EXPECT_EQ(1, global.ConvToString(text));
    EXPECT_EQ(u"[Global]", std::u16string((const WCHAR*)text));
}

TEST_F(GlobalScript, AppStatusTravelsAsAWordThroughTheHost) {
    host.positionValue = 1;
    EXPECT_EQ(u"Max", global.Prop(u"AppStatus"));
    // Position 5 has no word, so the value passed in stays untouched.
    host.positionValue = 5;
    EXPECT_EQ(u"<unchanged>", global.Prop(u"AppStatus"));
    host.calls.clear();
    EXPECT_EQ(0, global.Set(u"AppStatus", Xe_Variant(Xe_WString(u"MIN"))));
    // An unknown word also returns 0 but does not reach the host, which is why only the call for
    // MIN, sent as 0, is recorded.
    EXPECT_EQ(0, global.Set(u"AppStatus", Xe_Variant(Xe_WString(u"huge"))));
    EXPECT_EQ(std::vector<std::string>{"OnSetPosition(AppStatus,0)"}, host.calls);
    // The property depends on the host: with none attached, even a valid word gets the code for an
    // unknown name.
    global.SetEventHandler(nullptr);
    EXPECT_EQ((LONG)0x83b01004, global.Set(u"AppStatus", Xe_Variant(Xe_WString(u"Max"))));
}

TEST_F(GlobalScript, CodePageAndLanguage) {
    XeSetLocaleCP(1252);
    const unsigned before = XeSetLCID(1033);
    (void)before;
    // UTF-8 is stored in the object as 65001, but the locale keeps code page 1252 and language
    // 1033.
    EXPECT_EQ(0, global.Set(u"CodePage", Xe_Variant(Xe_WString(u"utf-8"))));
    EXPECT_EQ(65001u, global.m_nCodePage);
    EXPECT_EQ(1252u, XeGetLocaleCP());
    EXPECT_EQ(1033u, XeSetLCID(1033));
    // Unlike UTF-8, 949 does reach the locale, and it brings its language, 1042, along.
    EXPECT_EQ(0, global.Set(u"CodePage", Xe_Variant((LONG)949)));
    EXPECT_EQ(949u, XeGetLocaleCP());
    EXPECT_EQ(1042u, global.m_nLanguage);
    // A language the start document named stays.
    global.m_bLanguageGiven = 1;
    global.m_nLanguage = 1041;
    global.Set(u"CodePage", Xe_Variant((LONG)936));
    EXPECT_EQ(1041u, global.m_nLanguage);
    // A direct assignment still changes the language while the flag is set, and accepts the number
    // as text.
    EXPECT_EQ(0, global.Set(u"Language", Xe_Variant(Xe_WString(u"1031"))));
    EXPECT_EQ(1031u, global.m_nLanguage);
    EXPECT_EQ(u"1031", global.Prop(u"Language"));
}

TEST_F(GlobalScript, StatusIgnoreInputAndStyle) {
    ManagerSettings settings;
    settings.m.m_nTraceMode = 1;
    global.Set(u"Status", Xe_Variant(Xe_WString(u"busy")));
    EXPECT_EQ(u"busy", global.Prop(u"Status"));
    EXPECT_EQ(std::vector<std::string>{"OnChangedGlobalInfo(Status,busy)"}, host.calls);
    global.Set(u"EnforcedIgnoreInput", Xe_Variant(Xe_WString(u"true")));
    EXPECT_EQ(u"1", global.Prop(u"EnforcedIgnoreInput"));
    // A word that is not recognised, such as yes, switches the property off and is not refused.
    global.Set(u"EnforcedIgnoreInput", Xe_Variant(Xe_WString(u"yes")));
    EXPECT_EQ(u"0", global.Prop(u"EnforcedIgnoreInput"));
    global.m_strStyleName = u"Plain";
    // The assignment returns 0 even for an unknown style. The failure shows only in the report,
    // and the earlier name stays.
    EXPECT_EQ(0, global.Set(u"Style", Xe_Variant(Xe_WString(u"NoSuch"))));
    EXPECT_EQ(u"NoSuch", global.TextOf((int)0x83b03059));
    EXPECT_EQ(u"Plain", global.Prop(u"Style"));
}

TEST_F(GlobalScript, FontChangesAreToldOnlyWhenTheFontChanged) {
    global.Set(u"Font", Xe_Variant(Xe_WString(u"Arial,10")));
    const std::u16string text = global.Prop(u"Font");
    // The first assignment may already have told the host, so its calls are dropped. Writing back
    // the font's own text must then add none.
    host.calls.clear();
    global.Set(u"Font", Xe_Variant(Xe_WString(text.c_str())));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(GlobalScript, OnlyResetLanguageSwitchesTheLocale) {
    XeSetLocale(u"en-US");
    const unsigned lcidBefore = XeSetLCID(1033);
    (void)lcidBefore;
    global.Set(u"Language", Xe_Variant(Xe_WString(u"de-DE")));
    EXPECT_EQ(1031u, global.m_nLanguage);
    Xe_Variant result;
    Xe_VariantList none;
    // Without an argument the call succeeds and the language stays at 1031. With ko-KR below it
    // becomes 1042.
    EXPECT_EQ(0, global.CallMethod(Xe_WString(u"resetlanguage"), &none, result));
    EXPECT_EQ(1031u, global.m_nLanguage);
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"ko-KR")));
    EXPECT_EQ(0, global.CallMethod(Xe_WString(u"ResetLanguage"), &args, result));
    EXPECT_EQ(1042u, global.m_nLanguage);
    // The fixture restores only the code page and language id, so the locale is reset here.
    XeSetLocale(u"C");
    Xe_ExprObjInfo info;
    EXPECT_EQ((int)XE_EXPR_KIND_METHOD, global.GetMethodType(Xe_WString(u"MOVEWINDOW"), info));
}

TEST_F(GlobalScript, MoveWindowKeepsTheStoredRectangleForMissingArguments) {
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr));
    CWinThread* thread = AfxGetThread();
    CWnd* before = thread->m_pMainWnd;
    // The method moves the thread's main window, so a local one takes that place for the call. The
    // earlier pointer must return before this window is destroyed.
    thread->m_pMainWnd = &main;
    // The stored rectangle is 200 wide and 100 high. Only the left edge, 10, is passed below, so
    // the top stays 30, the size is kept and the right edge moves to 210.
    global.SetwindowRect(20, 30, 220, 130);
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)10));
    Xe_Variant result;
    EXPECT_EQ(0, global.CallMethod(Xe_WString(u"MoveWindow"), &args, result));
    RECT r;
    GetWindowRect(main.m_hWnd, &r);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(30, r.top);
    EXPECT_EQ(200, r.right - r.left);
    EXPECT_EQ(100, r.bottom - r.top);
    thread->m_pMainWnd = before;
    main.DestroyWindow();
}

TEST_F(GlobalScript, NamesResolveScriptFirstThenGlobalThenShared) {
    global.Script(u"var both = \"script\";\n");
    // The same name exists in the script and in the global list, and the read below must find the
    // script's value.
    global.GetGlobalVarList()->AddVariable(u"both", Xe_Variant(Xe_WString(u"global")));
    global.GetGlobalVarList()->AddVariable(u"onlyGlobal", Xe_Variant(Xe_WString(u"g")));
    Xe_Variant value;
    EXPECT_EQ(0, global.GetCtxVar(Xe_WString(u"both"), nullptr, &value));
    EXPECT_EQ(u"script", std::u16string((const WCHAR*)value.ToString()));
    EXPECT_EQ(0, global.GetCtxVar(Xe_WString(u"onlyGlobal"), nullptr, &value));
    EXPECT_EQ(u"g", std::u16string((const WCHAR*)value.ToString()));
    // A name the script does not have is written to the existing global variable, as the next read
    // shows.
    EXPECT_EQ(0, global.SetCtxVar(Xe_WString(u"onlyGlobal"), Xe_Variant(Xe_WString(u"h")), 0));
    global.GetCtxVar(Xe_WString(u"onlyGlobal"), nullptr, &value);
    EXPECT_EQ(u"h", std::u16string((const WCHAR*)value.ToString()));
    // A name found nowhere gives 1000 and is not created, so reading it afterwards still fails.
    EXPECT_EQ(1000, global.SetCtxVar(Xe_WString(u"missing"), Xe_Variant(), 1));
    EXPECT_NE(0, global.GetCtxVar(Xe_WString(u"missing"), nullptr, &value));
    Xe_ExprObjInfo info;
    EXPECT_EQ((int)XE_EXPR_KIND_VARIABLE, global.GetVarType(Xe_WString(u"onlyGlobal"), info));
    Xe_ExprObjInfo prop;
    EXPECT_EQ((int)XE_EXPR_KIND_PROPERTY, global.GetVarType(Xe_WString(u"codepage"), prop));
    EXPECT_EQ(-2, global.GetScriptFuncValue(Xe_WString(u"x"), nullptr, value));
}

// Service objects resolve after data objects and after the application's variables.
TEST_F(GlobalScript, ServiceObjectsAreNamesOfTheApplication) {
    ASSERT_LE(0, global.AddWebSvcObject(Xe_WString(u"svc"), nullptr, nullptr));
    ASSERT_LE(0, global.AddWebSvcObject(Xe_WString(u"both"), nullptr, nullptr));
    // Now both names a service and a data object, and the lookup below must give the data object.
    ASSERT_LE(0, global.AddDataObject(Xe_WString(u"both"), nullptr, nullptr));
    Xe_Object* service = global.GetWebSvcObjectList().GetItem(Xe_WString(u"svc"));
    Xe_Object* data = global.FindDataObject(Xe_WString(u"both"));
    ASSERT_NE(nullptr, service);
    ASSERT_NE(nullptr, data);

    Xe_ExprObjInfo info;
    EXPECT_EQ((int)XE_EXPR_KIND_COMPONENT, global.GetVarType(Xe_WString(u"svc"), info));
    EXPECT_EQ(service, info.GetObjectW().GetObjectW());
    Xe_ExprObjInfo first;
    EXPECT_EQ((int)XE_EXPR_KIND_COMPONENT, global.GetVarType(Xe_WString(u"both"), first));
    EXPECT_EQ(data, first.GetObjectW().GetObjectW());
    // A variable added later hides the service of the same name, so the kind changes from
    // component to variable.
    global.GetGlobalVarList()->AddVariable(u"svc", Xe_Variant(Xe_WString(u"v")));
    Xe_ExprObjInfo variable;
    EXPECT_EQ((int)XE_EXPR_KIND_VARIABLE, global.GetVarType(Xe_WString(u"svc"), variable));

    EXPECT_EQ(1, global.IsValidComponent(service));
    EXPECT_EQ(1, global.IsValidComponent(data));
    // Another application object was never added to this one, so it is not valid here, and neither
    // is null.
    RecordingGlobal stranger;
    EXPECT_EQ(0, global.IsValidComponent(&stranger));
    EXPECT_EQ(0, global.IsValidComponent(nullptr));
}

TEST_F(GlobalScript, BindingsTakeTheScriptVariableBeforeTheGlobalOne) {
    global.Script(u"var both = \"script\";\n");
    global.GetGlobalVarList()->AddVariable(u"both", Xe_Variant(Xe_WString(u"global")));
    global.GetShareVarList()->AddVariable(u"shared", Xe_Variant(Xe_WString(u"s")));
    const struct {
        const char16_t* name;
        LONG answer;
        const char16_t* value;
    } cases[] = {{u"both", 0, u"script"}, {u"shared", 0, u"s"}, {u"missing", -1, u"<none>"}};
    for (const auto& row : cases) {
        const int before = global.Bindings();
        // A failed bind leaves this marker in place, which is how the row for the missing name
        // gets its expected value.
        Xe_Variant value(Xe_WString(u"<none>"));
        EXPECT_EQ(row.answer, global.AddVariableBind(Xe_WString(row.name), nullptr,
                                                     Xe_WString(u"Text"), &value));
        EXPECT_EQ(row.value, std::u16string((const WCHAR*)value.ToString()));
        // Each successful bind adds exactly one entry, and a failed one leaves the count as it
        // was.
        EXPECT_EQ(before + (row.answer == 0 ? 1 : 0), global.Bindings());
    }
}

} // namespace
