// System services of a form for script: each method checks its arguments and hands
// them to the container's service, which a recording form answers here.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "form_fixtures.h"
#include "recording_host.h"

namespace {

// Calls the script-facing methods of Xe_Container through member pointers and checks what they
// pass on, what they put in the result and what they return. ServiceForm takes the place of the
// container's services, logging calls as text and giving scripted answers; SessionGlobal does the
// same for login and session calls. A case usually builds arguments with T and Args, runs them
// through Call, and compares the result and the log. An attached platform global is detached
// before the test ends, because it is declared after the form and so destroyed before it.
constexpr LONG kArgumentError = (LONG)0x83b01008;

std::string U8(const Xe_WString& s) {
    return RecordingHost::Text(s);
}

std::string U8(const Xe_Variant& v) {
    return RecordingHost::Text(v.ToString());
}

// Records each service the methods call, as "Name(arg,...)", and answers what the
// case scripted.
class ServiceForm : public TestForm {
public:
    ServiceForm() : TestForm(u"svc", 0) {}

    int logMode = 1;
    std::map<std::u16string, std::u16string> registry;
    int storeAnswer = 1;
    LONG execAnswer = 7;
    LONG resetAnswer = 0;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> errors; // both texts of each report

    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            auto arg = [&](int n) {
                const Xe_WString* a = n < m->GetArgCount() ? m->GetArg(n) : nullptr;
                return a ? U8(*a) : std::string("<none>");
            };
            errors.emplace_back(arg(0), arg(1));
            codes.push_back(m->GetCode());
        }
    }
    // A missing name and an empty stored value both come back as an empty string, so the method
    // under test cannot tell them apart. find is used because operator[] would add the name to the
    // map.
    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        calls.push_back("GetRegistryValue(" + U8(name) + ")");
        auto it = registry.find((const WCHAR*)name);
        return it == registry.end() ? Xe_WString() : Xe_WString(it->second.c_str());
    }
    int SetRegistryValue(const Xe_WString& name, const Xe_WString& value) override {
        calls.push_back("SetRegistryValue(" + U8(name) + "," + U8(value) + ")");
        return storeAnswer;
    }
    int ClearClipboard() override {
        calls.push_back("ClearClipboard()");
        return 5;
    }
    // The 1 returned here differs from the 0 the script method gives, which shows that the
    // clipboard content travels in result and the return value is not passed on.
    int GetClipboard(const Xe_WString& format, Xe_Variant& result) override {
        calls.push_back("GetClipboard(" + U8(format) + ")");
        result = u"clip";
        return 1;
    }
    int SetClipboard(const Xe_WString& format, const Xe_Variant* data) override {
        calls.push_back("SetClipboard(" + U8(format) + "," + (data ? U8(*data) : "null") + ")");
        return 3;
    }
    void SetTimer(const Xe_Variant& id, const Xe_Variant& elapse) override {
        calls.push_back("SetTimer(" + U8(id) + "," + U8(elapse) + ")");
    }
    void KillTimer(const Xe_Variant& id) override { calls.push_back("KillTimer(" + U8(id) + ")"); }
    LONG ExecProcess(const Xe_WString& program, const Xe_WString& command) override {
        calls.push_back("ExecProcess(" + U8(program) + "," + U8(command) + ")");
        return execAnswer;
    }
    void Exec(const Xe_Variant& target, Xe_Variant&) override {
        calls.push_back("Exec(" + U8(target) + ")");
    }
    void ExecBR(const Xe_Variant& url, Xe_Variant&) override {
        calls.push_back("ExecBR(" + U8(url) + ")");
    }
    void ExecUpdater() override { calls.push_back("ExecUpdater()"); }
    int GetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                        Xe_Variant& result) override {
        calls.push_back("GetPlatformInfo(" + U8(type) + "," + U8(subType) + ")");
        result = u"info";
        return -1;
    }
    void Play(const Xe_WString& file) override { calls.push_back("Play(" + U8(file) + ")"); }
    LONG DeleteCacheALL() override {
        calls.push_back("DeleteCacheALL()");
        return 0;
    }
    LONG DeleteCacheFile(const Xe_WString& url, const Xe_WString& argument, int isForm) override {
        calls.push_back("DeleteCacheFile(" + U8(url) + "," + U8(argument) + "," +
                        std::to_string(isForm) + ")");
        return 0;
    }
    LONG ResetCache() override {
        calls.push_back("ResetCache()");
        return resetAnswer;
    }
    void ShowMessage(const Xe_WString& text, int kind) override {
        calls.push_back("ShowMessage(" + U8(text) + "," + std::to_string(kind) + ")");
    }
};

// The platform global's session operations, recorded.
class SessionGlobal : public Xe_PlatformGlobal {
public:
    LONG loginAnswer = 1;
    std::vector<std::string> calls;
    // Notes whether a container arrived and which url. Declaring this function hides any base
    // class functions of the same name, so the using-declaration at the end brings them back into
    // scope.
    LONG LoginSession(Xe_Container* container, const Xe_WString& url) override {
        calls.push_back("LoginSession(" + std::string(container ? "form" : "null") + "," +
                        (url.IsEmpty() ? "" : U8(url)) + ")");
        return loginAnswer;
    }
    LONG InitSession(int state) override {
        calls.push_back("InitSession(" + std::to_string(state) + ")");
        return 0;
    }
    LONG CloseSession() override {
        calls.push_back("CloseSession()");
        return 0;
    }
    using Xe_PlatformGlobal::LoginSession;
};

// The signature picks the script method where a service shares its name, as with GetClipboard or
// SetTimer. Calling through the base class is also needed because ServiceForm's own functions hide
// the inherited ones of the same name.
typedef LONG (Xe_Container::*Method)(const Xe_VariantList*, Xe_Variant&);

Xe_VariantList Args(std::initializer_list<Xe_Variant> values) {
    Xe_VariantList list;
    for (const Xe_Variant& v : values) list.Add(v);
    return list;
}

// Makes a text variant; a number is passed as LONG instead, and the difference matters to
// GetKeyState, where 17 is a key code and the text 17 is refused.
Xe_Variant T(const char16_t* text) {
    return Xe_Variant(Xe_WString(text));
}

// No values means a null list and not an empty one, so the cases with {} test how a method handles
// a missing argument list. The result is the caller's variant, which lets a test see whether it
// was left untouched.
LONG Call(Xe_Container& form, Method method, std::initializer_list<Xe_Variant> values,
          Xe_Variant& result) {
    Xe_VariantList args = Args(values);
    return (form.*method)(values.size() ? &args : nullptr, result);
}

LONG Call(Xe_Container& form, Method method, std::initializer_list<Xe_Variant> values) {
    Xe_Variant result;
    return Call(form, method, values, result);
}

// SendInput changes the key state beyond this form, so a test that presses a key must release it,
// or later checks would read it as held.
void PressKey(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

} // namespace

TEST(SystemServices, ReadingTheRegistryFallsBackToTheDefaultForAMissingOrEmptyValue) {
    ServiceForm form;
    // X is not in the map and E is stored empty, so both give the default d, while V gives its own
    // v.
    form.registry[u"E"] = u"";
    form.registry[u"V"] = u"v";
    Xe_Variant result;
    EXPECT_EQ(Call(form, &Xe_Container::GetReg, {T(u"X"), T(u"d")}, result), 0);
    EXPECT_EQ(U8(result), "d");
    EXPECT_EQ(Call(form, &Xe_Container::GetReg, {T(u"E"), T(u"d")}, result), 0);
    EXPECT_EQ(U8(result), "d");
    EXPECT_EQ(Call(form, &Xe_Container::GetReg, {T(u"V"), T(u"d")}, result), 0);
    EXPECT_EQ(U8(result), "v");
    // Without a default the result is still a string, an empty one, and not an empty variant.
    EXPECT_EQ(Call(form, &Xe_Container::GetReg, {T(u"X")}, result), 0);
    EXPECT_EQ(result.vt, XE_VAR_STRING);
    EXPECT_EQ(U8(result), "");

    EXPECT_EQ(Call(form, &Xe_Container::SetReg, {T(u"K"), (LONG)5}, result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    form.storeAnswer = 0;
    Call(form, &Xe_Container::SetReg, {T(u"K"), T(u"v")}, result);
    EXPECT_EQ(result.ToInteger(), 0);
    EXPECT_EQ(form.calls.back(), "SetRegistryValue(K,v)");
}

// Runs each row with a wrong number of arguments and expects the same outcome: the error code, a
// result left as it was, no service call, and one report with the method's name and usage. The
// name is the script's, so ToColorName reports GetColorName. The rows for three colour arguments
// or two key names show that too many are refused as well as too few.
TEST(SystemServices, ArgumentErrorsNameTheMethodAndItsUsage) {
    struct Case {
        Method method;
        int argc;
        const char* name;
        const char* usage;
    } cases[] = {
        {&Xe_Container::GetReg, 0, "GetReg", "GetReg(Key[,defaultValue])"},
        {&Xe_Container::SetReg, 1, "SetReg", "SetReg(Key,Value)"},
        {&Xe_Container::ClearClipboard, 1, "ClearClipboard", "ClearClipboard()"},
        {&Xe_Container::GetClipboard, 0, "GetClipboard", "GetClipboard(strType)"},
        {&Xe_Container::SetClipboard, 1, "SetClipboard", "SetClipboard(strType,data)"},
        {&Xe_Container::SetTimer, 1, "SetTimer", "SetTimer(EventID,Elapse)"},
        {&Xe_Container::KillTimer, 0, "KillTimer", "KillTimer(EventID)"},
        {&Xe_Container::ExecProc, 0, "ExecProc", "ExecProc(strExeName, strCommand)"},
        {&Xe_Container::ExecShell, 0, "ExecShell", "ExecShell(URL)"},
        {&Xe_Container::ExecBrowser, 0, "ExecBrowser", "ExecBrowser(URL)"},
        {&Xe_Container::GetPlatformInfo, 1, "GetPlatformInfo",
         "GetPlatformInfo(varType,varSubType)"},
        {&Xe_Container::ToColorName, 0, "GetColorName", "GetColorName(strColor[,bReal])"},
        {&Xe_Container::ToColorName, 3, "GetColorName", "GetColorName(strColor[,bReal])"},
        {&Xe_Container::ToColorValue, 3, "GetColorValue", "GetColorValue(strColor[,bReal])"},
        {&Xe_Container::GetKeyState, 0, "GetKeyState", "GetKeyState(strKeyName)"},
        {&Xe_Container::GetKeyState, 2, "GetKeyState", "GetKeyState(strKeyName)"},
        {&Xe_Container::Play, 0, "Play", "Play(FilePath)"},
        {&Xe_Container::GetSession, 1, "GetSession", "GetSession()"},
        {&Xe_Container::DeleteCacheAll, 1, "DeleteCacheAll", "DeleteCacheAll()"},
        {&Xe_Container::DeleteCacheFile, 0, "DeleteCacheFile", "DeleteCacheFile(url)"},
        {&Xe_Container::ResetCache, 1, "ResetCache", "ResetCache()"},
    };
    for (const Case& c : cases) {
        for (int logMode : {1, 0}) {
            // A fresh form for each mode, so calls and errors start empty. With the log mode off
            // the code is still returned but nothing is reported.
            ServiceForm form;
            form.logMode = logMode;
            Xe_VariantList args;
            for (int i = 0; i < c.argc; ++i) args.Add(T(u"a"));
            Xe_Variant result(T(u"kept"));
            EXPECT_EQ((form.*c.method)(c.argc ? &args : nullptr, result), kArgumentError)
                << c.name << " " << c.argc;
            EXPECT_EQ(U8(result), "kept") << c.name;
            EXPECT_TRUE(form.calls.empty()) << c.name;
            if (logMode) {
                ASSERT_EQ(form.errors.size(), 1u) << c.name;
                EXPECT_EQ(form.codes[0], kArgumentError);
                EXPECT_EQ(form.errors[0].first, c.name);
                EXPECT_EQ(form.errors[0].second, c.usage);
            } else {
                EXPECT_TRUE(form.errors.empty()) << c.name;
            }
        }
    }
}

// Clipboard answers arrive in the result while the method returns 0; ExecProc and ResetCache
// return the service's own code, here 7, -1 and 0x83b03047.
TEST(SystemServices, ServicesReceiveTheArgumentsAndGiveTheirAnswers) {
    ServiceForm form;
    Xe_Variant result;
    EXPECT_EQ(Call(form, &Xe_Container::ClearClipboard, {}, result), 0);
    EXPECT_EQ(result.ToInteger(), 5);
    EXPECT_EQ(Call(form, &Xe_Container::GetClipboard, {T(u"CF_TEXT")}, result), 0);
    EXPECT_EQ(U8(result), "clip");
    EXPECT_EQ(Call(form, &Xe_Container::SetClipboard, {T(u"CF_CSV"), T(u"a,b")}, result), 0);
    EXPECT_EQ(result.ToInteger(), 3);
    EXPECT_EQ(Call(form, &Xe_Container::SetTimer, {(LONG)1, (LONG)500}), 0);
    EXPECT_EQ(Call(form, &Xe_Container::KillTimer, {(LONG)1}), 0);
    EXPECT_EQ(Call(form, &Xe_Container::ExecProc, {T(u"prog")}), 7);
    form.execAnswer = -1;
    EXPECT_EQ(Call(form, &Xe_Container::ExecProc, {T(u"prog"), T(u"-v")}), -1);
    EXPECT_EQ(Call(form, &Xe_Container::ExecShell, {T(u"x")}), 0);
    EXPECT_EQ(Call(form, &Xe_Container::ExecBrowser, {T(u"x")}), 0);
    EXPECT_EQ(Call(form, &Xe_Container::ExecUpdater, {T(u"ignored")}), 0);
    EXPECT_EQ(Call(form, &Xe_Container::GetPlatformInfo, {T(u"t"), T(u"s")}, result), 0);
    EXPECT_EQ(U8(result), "info");
    EXPECT_EQ(Call(form, &Xe_Container::Play, {T(u"a.wav")}), 0);
    EXPECT_EQ(Call(form, &Xe_Container::DeleteCacheAll, {}), 0);
    form.resetAnswer = 0x83b03047;
    EXPECT_EQ(Call(form, &Xe_Container::ResetCache, {}), (LONG)0x83b03047);
    // The log is compared as a whole, so the order and number of calls count too. The separator is
    // not escaped: SetClipboard(CF_CSV,a,b) is the format CF_CSV with the single text a,b.
    EXPECT_EQ(form.calls,
              (std::vector<std::string>{
                  "ClearClipboard()", "GetClipboard(CF_TEXT)", "SetClipboard(CF_CSV,a,b)",
                  "SetTimer(1,500)", "KillTimer(1)", "ExecProcess(prog,)", "ExecProcess(prog,-v)",
                  "Exec(x)", "ExecBR(x)", "ExecUpdater()", "GetPlatformInfo(t,s)",
                  "Play(a.wav)", "DeleteCacheALL()", "ResetCache()"}));
}

// The third argument decides the last number. Left out or empty it gives 1, the text False and the
// number 0 give 0, and other text such as no still gives 1. A missing second argument arrives as
// an empty string.
TEST(SystemServices, ACacheFileIsAFormUnlessTheFlagSaysNo) {
    ServiceForm form;
    Call(form, &Xe_Container::DeleteCacheFile, {T(u"a.xml"), T(u""), T(u"")});
    Call(form, &Xe_Container::DeleteCacheFile, {T(u"a.xml")});
    Call(form, &Xe_Container::DeleteCacheFile, {T(u"a.xml"), T(u"p"), T(u"False")});
    Call(form, &Xe_Container::DeleteCacheFile, {T(u"a.xml"), T(u"p"), (LONG)0});
    Call(form, &Xe_Container::DeleteCacheFile, {T(u"a.xml"), T(u"p"), T(u"no")});
    EXPECT_EQ(form.calls, (std::vector<std::string>{
                              "DeleteCacheFile(a.xml,,1)", "DeleteCacheFile(a.xml,,1)",
                              "DeleteCacheFile(a.xml,p,0)", "DeleteCacheFile(a.xml,p,0)",
                              "DeleteCacheFile(a.xml,p,1)"}));
}

// With the log mode off, trace returns 0 and shows nothing. With it on, the first argument is
// shown with kind 2 and a further one is dropped, so 12 followed by a second text shows 12; an
// empty variant and a missing list both read (null).
TEST(SystemServices, TraceShowsOnlyInSystemLogMode) {
    ServiceForm form;
    form.logMode = 0;
    EXPECT_EQ(Call(form, &Xe_Container::trace, {T(u"x")}), 0);
    EXPECT_TRUE(form.calls.empty());
    form.logMode = 1;
    Call(form, &Xe_Container::trace, {T(u"x")});
    Call(form, &Xe_Container::trace, {Xe_Variant()});
    Call(form, &Xe_Container::trace, {});
    Call(form, &Xe_Container::trace, {(LONG)12, T(u"more")});
    EXPECT_EQ(form.calls,
              (std::vector<std::string>{"ShowMessage(x,2)", "ShowMessage((null),2)",
                                        "ShowMessage((null),2)", "ShowMessage(12,2)"}));
}

TEST(SystemServices, KeyNamesCodesAndLettersAskForTheSameKey) {
    ServiceForm form;
    auto state = [&](const Xe_Variant& key) {
        Xe_Variant result(T(u"unset"));
        EXPECT_EQ(Call(form, &Xe_Container::GetKeyState, {key}, result), 0) << U8(key);
        return U8(result);
    };
    // 17 is the value of VK_CONTROL, so the names and the code must agree: 0 before the press, 1
    // while it is held.
    for (const Xe_Variant& key : {T(u"ctrl"), T(u"Ctrl"), T(u"CONTROL"), T(u"ctl"),
                                  Xe_Variant((LONG)17)})
        EXPECT_EQ(state(key), "0") << U8(key);
    PressKey(VK_CONTROL, true);
    for (const Xe_Variant& key : {T(u"ctrl"), T(u"Ctrl"), T(u"CONTROL"), T(u"ctl"),
                                  Xe_Variant((LONG)17)})
        EXPECT_EQ(state(key), "1") << U8(key);
    // A number written as text is a name: "17" is no key.
    EXPECT_EQ(Call(form, &Xe_Container::GetKeyState, {T(u"17")}), kArgumentError);
    PressKey(VK_CONTROL, false);
    EXPECT_EQ(state(Xe_Variant((LONG)17)), "0");

    // The virtual-key code of a letter is its capital, so a lower-case q must lead to the code of
    // Q to find the pressed key; NUMPAD8 stays 0 while NUMPAD7 is held.
    PressKey('Q', true);
    PressKey(VK_F12, true);
    PressKey(VK_NUMPAD7, true);
    EXPECT_EQ(state(T(u"q")), "1");
    EXPECT_EQ(state(T(u"F12")), "1");
    EXPECT_EQ(state(T(u"numpad7")), "1");
    EXPECT_EQ(state(T(u"NUMPAD8")), "0");
    PressKey('Q', false);
    PressKey(VK_F12, false);
    PressKey(VK_NUMPAD7, false);

    // Drops the report left by the text 17 above, so that the three calls below account for the
    // whole list.
    form.errors.clear();
    EXPECT_EQ(Call(form, &Xe_Container::GetKeyState, {T(u"ab")}), kArgumentError);
    EXPECT_EQ(Call(form, &Xe_Container::GetKeyState, {(LONG)0}), kArgumentError);
    EXPECT_EQ(Call(form, &Xe_Container::GetKeyState, {T(u"F13")}), kArgumentError);
    ASSERT_EQ(form.errors.size(), 3u);
    EXPECT_EQ(form.errors[1].first, "GetKeyState");
}

// The second argument chooses between a resolved colour and its symbolic code. 0 and false keep
// the code: user5 is 0x40000005, the index 5 under a marker bit, and BTNFACE is 0x8000000f, with
// COLOR_BTNFACE (15) in the low byte. Left out, or given as another text such as no, it resolves
// through the global's user colours or GetSysColor. Resolved values are in COLORREF order, so red
// is 0x0000ff although its text is #ff0000.
TEST(SystemServices, ColoursResolveThroughTheGlobalUnlessTheFlagSaysNo) {
    ServiceForm form;
    Xe_PlatformGlobal global;
    form.SetPlatformGlobal(&global);
    auto value = [&](std::initializer_list<Xe_Variant> args) {
        Xe_Variant result;
        EXPECT_EQ(Call(form, &Xe_Container::ToColorValue, args, result), 0);
        return (DWORD)result.ToInteger();
    };
    // A plain colour reads the same either way.
    EXPECT_EQ(value({T(u"red")}), 0x0000ffu);
    EXPECT_EQ(value({T(u"red"), T(u"0")}), 0x0000ffu);
    EXPECT_EQ(value({T(u"red"), T(u"no")}), 0x0000ffu);
    EXPECT_EQ(value({T(u"user5"), T(u"0")}), 0x40000005u);
    EXPECT_EQ(value({T(u"user5"), T(u"false")}), 0x40000005u);
    EXPECT_EQ(value({T(u"user5"), T(u"no")}), global.GetUserColor(5));
    EXPECT_EQ(value({T(u"user5")}), global.GetUserColor(5));
    EXPECT_EQ(value({T(u"BTNFACE"), T(u"0")}), 0x8000000fu);
    EXPECT_EQ(value({T(u"BTNFACE"), T(u"1")}), (DWORD)GetSysColor(COLOR_BTNFACE));

    Xe_Variant name;
    EXPECT_EQ(Call(form, &Xe_Container::ToColorName, {T(u"#ff0000")}, name), 0);
    EXPECT_EQ(U8(name), "red");
    Call(form, &Xe_Container::ToColorName, {T(u"user5"), T(u"0")}, name);
    EXPECT_EQ(U8(name), "user5");
    Call(form, &Xe_Container::ToColorName, {T(u"user5")}, name);
    EXPECT_EQ(name.ToString(), GetRGBColorValue(global.GetUserColor(5)));
    form.SetPlatformGlobal(nullptr);
}

TEST(SystemServices, DeviceFactsOfThisSystem) {
    ServiceForm form;
    // Flags match without regard to case, as the mixed spellings show. An unknown flag still
    // returns 0 and leaves the result alone, which the starting text unset makes visible.
    auto info = [&](const char16_t* flag) {
        Xe_Variant result(T(u"unset"));
        EXPECT_EQ(Call(form, &Xe_Container::GetDeviceInfo, {T(flag)}, result), 0);
        return U8(result);
    };
    EXPECT_EQ(info(u"OSVERSION"), "Windows NT 6.1");
    EXPECT_EQ(info(u"osversionsp"), "");
    EXPECT_EQ(info(u"OSProductType"), "Workstation");
    EXPECT_EQ(info(u"OEMINFO"), "Win32");
    EXPECT_EQ(info(u"cxscreen"), std::to_string(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(info(u"CYScreen"), std::to_string(GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(info(u"CMONITOR"), std::to_string(GetSystemMetrics(SM_CMONITORS)));
    EXPECT_EQ(info(u"other"), "unset");

    Xe_Variant agent(T(u"unset"));
    // Without arguments the method answers the cache manager's agent text, and with no platform
    // global there is nothing to ask, so the result stays unset.
    EXPECT_EQ(Call(form, &Xe_Container::GetDeviceInfo, {}, agent), 0);
    EXPECT_EQ(U8(agent), "unset");
    Xe_PlatformGlobal global;
    form.SetPlatformGlobal(&global);
    Call(form, &Xe_Container::GetDeviceInfo, {}, agent);
    EXPECT_EQ(agent.ToString(), global.GetCacheMng()->GetAgentInfo());
    form.SetPlatformGlobal(nullptr);
}

TEST(SystemServices, HostValueAndSimulation) {
    ServiceForm form;
    Xe_Variant result(T(u"unset"));
    Call(form, &Xe_Container::GetExeValue, {}, result);
    EXPECT_EQ(U8(result), "unset");
    Xe_PlatformGlobal global;
    global.m_pHostRecord->strValue = u"host value";
    form.SetPlatformGlobal(&global);
    Call(form, &Xe_Container::GetExeValue, {}, result);
    EXPECT_EQ(U8(result), "host value");
    form.SetPlatformGlobal(nullptr);

    // The real mode is not tied to this form, so it is saved here and put back at the end for the
    // tests that follow. IsSimulator answers its opposite: 1 for mode 0, 0 for mode 1.
    const int mode = IsRealMode();
    SetRealMode(0);
    Call(form, &Xe_Container::IsSimulator, {}, result);
    EXPECT_EQ(result.ToInteger(), 1);
    SetRealMode(1);
    Call(form, &Xe_Container::IsSimulator, {}, result);
    EXPECT_EQ(result.ToInteger(), 0);
    SetRealMode(mode);
}

TEST(SystemServices, TheSessionBelongsToThePlatformGlobal) {
    ServiceForm form;
    Xe_Variant result;
    // Without a global the session state reads -9999 and a login returns 0; with one, GetSession
    // gives m_nSessionState as it is.
    EXPECT_EQ(Call(form, &Xe_Container::GetSession, {}, result), 0);
    EXPECT_EQ(result.ToInteger(), -9999);
    EXPECT_EQ(Call(form, &Xe_Container::LoginSession, {}), 0);

    SessionGlobal global;
    form.SetPlatformGlobal(&global);
    global.m_nSessionState = -99;
    Call(form, &Xe_Container::GetSession, {}, result);
    EXPECT_EQ(result.ToInteger(), -99);

    EXPECT_EQ(Call(form, &Xe_Container::LoginSession, {}), 0);
    ASSERT_EQ(global.calls, (std::vector<std::string>{"LoginSession(form,)"}));
    // A login answer of -2 becomes 9998 for script, while the answer 1 above became 0.
    global.loginAnswer = -2;
    EXPECT_EQ(Call(form, &Xe_Container::LoginSession, {T(u"script:Login")}), 9998);
    EXPECT_EQ(global.calls.back(), "LoginSession(form,script:Login)");

    // A single argument false gives -1. TRUE, 1, an empty text, no argument, or false followed by
    // a second argument gives 1, so the number of arguments matters as well as the text.
    global.calls.clear();
    Call(form, &Xe_Container::InitSession, {T(u"false")});
    Call(form, &Xe_Container::InitSession, {T(u"TRUE")});
    Call(form, &Xe_Container::InitSession, {T(u"1")});
    Call(form, &Xe_Container::InitSession, {T(u"")});
    Call(form, &Xe_Container::InitSession, {});
    Call(form, &Xe_Container::InitSession, {T(u"false"), T(u"x")});
    Call(form, &Xe_Container::CloseSession, {T(u"ignored")});
    EXPECT_EQ(global.calls,
              (std::vector<std::string>{"InitSession(-1)", "InitSession(1)", "InitSession(1)",
                                        "InitSession(1)", "InitSession(1)", "InitSession(1)",
                                        "CloseSession()"}));
    form.SetPlatformGlobal(nullptr);
}
