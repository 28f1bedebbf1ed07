// Script methods of a form that reach the system and the platform global: the
// registry, the clipboard, timers, programs and the browser, facts about the device,
// colour texts, the keyboard, trace output, sounds, the session and the cache.
#include <xeport/sysinfo.h>
#include <xeport/sysparams.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_CacheMng.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

using namespace xe_form;

namespace {

// ---- keys

struct KeyName {
    // Must be written in upper case, since a row with lower-case letters would never equal the
    // upper-cased text.
    const WCHAR* name;
    // Several names may share one code, as CONTROL, CTRL and CTL do; the search goes from name to
    // code only.
    int key;
};

// Names are compared after upper-casing the script's text.
constexpr KeyName kKeyNames[] = {
    {u"CONTROL", 0x11},   {u"CTRL", 0x11},        {u"CTL", 0x11},        {u"ALT", 0x12},
    {u"SHIFT", 0x10},     {u"MOUSELEFT", 0x01},   {u"MOUSEMIDDLE", 0x04}, {u"MOUSERIGHT", 0x02},
    {u"BACKSPACE", 0x08}, {u"DELETE", 0x2e},      {u"HOME", 0x24},       {u"END", 0x23},
    {u"PAGEUP", 0x21},    {u"PAGEDOWN", 0x22},    {u"F1", 0x70},         {u"F2", 0x71},
    {u"F3", 0x72},        {u"F4", 0x73},          {u"F5", 0x74},         {u"F6", 0x75},
    {u"F7", 0x76},        {u"F8", 0x77},          {u"F9", 0x78},         {u"F10", 0x79},
    {u"F11", 0x7a},       {u"F12", 0x7b},         {u"NUMPAD0", 0x60},    {u"NUMPAD1", 0x61},
    {u"NUMPAD2", 0x62},   {u"NUMPAD3", 0x63},     {u"NUMPAD4", 0x64},    {u"NUMPAD5", 0x65},
    {u"NUMPAD6", 0x66},   {u"NUMPAD7", 0x67},     {u"NUMPAD8", 0x68},    {u"NUMPAD9", 0x69},
    {u"LEFT", 0x25},      {u"RIGHT", 0x27},       {u"UP", 0x26},         {u"DOWN", 0x28},
};

// The virtual-key code a key name stands for; 0 when none.
int KeyOfName(Xe_WString name) {
    // The name is passed by value, so upper-casing it leaves the caller's text alone.
    name.MakeUpper();
    if (name.GetLength() == 1) {
        const WCHAR c = name[0];
        // For letters and digits the virtual-key code equals the upper-case character, so "a"
        // becomes 'A' and gives 0x41 without a row in the table.
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c;
    }
    for (const KeyName& row : kKeyNames)
        if (name.Compare(row.name) == 0) return row.key;
    return 0;
}

// ---- the system's version

Xe_WString OsVersionText() {
    OSVERSIONINFOW info{};
    // GetVersionExW fails unless the size of the record is filled in first.
    info.dwOSVersionInfoSize = sizeof info;
    Xe_WString text;
    if (GetVersionExW(&info)) {
        // The three systems of this family share major version 4 and differ in the minor number;
        // any other minor number leaves the text empty.
        if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMajorVersion == 4) {
            if (info.dwMinorVersion == 0) text = u"Windows 95";
            else if (info.dwMinorVersion == 10) text = u"Windows 98";
            else if (info.dwMinorVersion == 90) text = u"Windows Me";
        } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
            // The two version numbers are shown as they are, so 6 and 1 give "Windows NT 6.1".
            text.Format(u"Windows NT %d.%d", (int)info.dwMajorVersion, (int)info.dwMinorVersion);
        }
    }
    // One fallback covers a failed call, an unknown platform and an unknown minor number.
    if (text.IsEmpty()) text = u"Unknown OS";
    return text;
}

Xe_WString ServicePackText() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // A failed call gives an empty text, the same answer as for a system without a service pack,
    // not an "Unknown" text as the two functions around it give.
    if (!GetVersionExW(&info)) return Xe_WString();
    return Xe_WString(info.szCSDVersion);
}

Xe_WString ProductTypeText() {
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    Xe_WString text;
    // The extended record begins with the same fields as the plain one, and its size, set above,
    // tells the function which of the two it has been given. That is why the cast works.
    if (GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex))) {
        if (ex.dwPlatformId == VER_PLATFORM_WIN32_NT) {
            if (ex.wProductType == VER_NT_WORKSTATION) text = u"Workstation";
            else if (ex.wProductType == VER_NT_DOMAIN_CONTROLLER) text = u"Domain Controller";
            else if (ex.wProductType == VER_NT_SERVER) text = u"Server";
        }
    }
    // Without the extended record there is no product type to tell.
    if (text.IsEmpty()) text = u"Unknown Type";
    return text;
}

} // namespace

// ---- registry

LONG Xe_Container::GetReg(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"GetReg", u"GetReg(Key[,defaultValue])");
    Xe_WString value = GetRegistryValue(ArgText(args, 0));
    // An empty value is treated like a missing one, so a key that exists but holds an empty text
    // also gives the default.
    if (value.IsEmpty()) value = ArgText(args, 1);
    result = value;
    return 0;
}

LONG Xe_Container::SetReg(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2) return XE_SCRIPT_ARG_ERROR(u"SetReg", u"SetReg(Key,Value)");
    // The result is 1 when the value was written and 0 when it was not; a failed write is not a
    // script error.
    result = (LONG)(SetRegistryValue(ArgText(args, 0), ArgText(args, 1)) ? 1 : 0);
    return 0;
}

// ---- clipboard

LONG Xe_Container::ClearClipboard(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) != 0) return XE_SCRIPT_ARG_ERROR(u"ClearClipboard", u"ClearClipboard()");
    result = (LONG)ClearClipboard();
    return 0;
}

LONG Xe_Container::GetClipboard(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"GetClipboard", u"GetClipboard(strType)");
    GetClipboard(ArgText(args, 0), result);
    return 0;
}

LONG Xe_Container::SetClipboard(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"SetClipboard", u"SetClipboard(strType,data)");
    // The data is passed as a value and not as text, so its type reaches the overload. The code
    // that comes back is the script's result.
    result = (LONG)SetClipboard(ArgText(args, 0), &Arg(args, 1));
    return 0;
}

// ---- timers

LONG Xe_Container::SetTimer(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 2) return XE_SCRIPT_ARG_ERROR(u"SetTimer", u"SetTimer(EventID,Elapse)");
    // Both values are passed on as variants, so the overload decides how to read the id and the
    // interval.
    const Xe_Variant id(Arg(args, 0)), elapse(Arg(args, 1));
    SetTimer(id, elapse);
    return 0;
}

LONG Xe_Container::KillTimer(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"KillTimer", u"KillTimer(EventID)");
    const Xe_Variant id(Arg(args, 0));
    KillTimer(id);
    return 0;
}

// ---- programs, the browser and the updater: the container's services run them

LONG Xe_Container::ExecProc(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"ExecProc", u"ExecProc(strExeName, strCommand)");
    // The return value of ExecProcess becomes that of the script method, unlike in the methods
    // below, which return 0 whatever the call answered.
    return ExecProcess(ArgText(args, 0), ArgText(args, 1));
}

LONG Xe_Container::ExecShell(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"ExecShell", u"ExecShell(URL)");
    const Xe_Variant target(Arg(args, 0));
    Exec(target, result);
    return 0;
}

LONG Xe_Container::ExecBrowser(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"ExecBrowser", u"ExecBrowser(URL)");
    const Xe_Variant url(Arg(args, 0));
    ExecBR(url, result);
    return 0;
}

LONG Xe_Container::ExecUpdater(const Xe_VariantList*, Xe_Variant&) {
    ExecUpdater();
    return 0;
}

// ---- device, host and application

LONG Xe_Container::GetDeviceInfo(const Xe_VariantList* args, Xe_Variant& result) {
    // Without arguments the answer is the agent text of the cache manager. If there is no platform
    // global, the result is left untouched.
    if (ArgCount(args) == 0) {
        if (m_pPlatformGlobal) result = m_pPlatformGlobal->GetCacheMng()->GetAgentInfo();
        return 0;
    }
    // The flag is compared without regard to case. An unknown flag is no error and leaves the
    // result as it was.
    const Xe_WString flag = ArgText(args, 0);
    if (flag.CompareNoCase(u"CXScreen") == 0)
        result = (LONG)GetSystemMetrics(SM_CXSCREEN);
    else if (flag.CompareNoCase(u"CYScreen") == 0)
        result = (LONG)GetSystemMetrics(SM_CYSCREEN);
    else if (flag.CompareNoCase(u"OEMINFO") == 0)
        result = u"Win32";
    else if (flag.CompareNoCase(u"CMONITOR") == 0)
        result = (LONG)GetSystemMetrics(SM_CMONITORS);
    else if (flag.CompareNoCase(u"OSVERSION") == 0)
        result = OsVersionText();
    else if (flag.CompareNoCase(u"OSVERSIONSP") == 0)
        result = ServicePackText();
    else if (flag.CompareNoCase(u"OSPRODUCTTYPE") == 0)
        result = ProductTypeText();
    return 0;
}

LONG Xe_Container::GetPlatformInfo(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"GetPlatformInfo", u"GetPlatformInfo(varType,varSubType)");
    // The variants select the overload that asks the host; GetTopWindow goes through the same one
    // with "TopWindow" as the type.
    GetPlatformInfo(Arg(args, 0), Arg(args, 1), result);
    return 0;
}

LONG Xe_Container::GetExeValue(const Xe_VariantList*, Xe_Variant& result) {
    // Both the platform global and its host record must exist; otherwise the result keeps its
    // earlier value.
    if (m_pPlatformGlobal && m_pPlatformGlobal->m_pHostRecord)
        result = m_pPlatformGlobal->m_pHostRecord->strValue;
    return 0;
}

LONG Xe_Container::IsSimulator(const Xe_VariantList*, Xe_Variant& result) {
    // The answer is the opposite of IsRealMode: 0 in real mode, 1 otherwise.
    result = (LONG)(IsRealMode() ? 0 : 1);
    return 0;
}

// ---- colour texts

namespace {

// The colour of the first argument: resolved through the platform global unless the
// second of exactly two arguments says no.
DWORD ColorOf(const Xe_VariantList* args, Xe_PlatformGlobal* global) {
    // Only a false text as the second of two arguments turns resolving off; with one argument, or
    // any other second text, it stays on.
    const bool resolve = !(ArgCount(args) == 2 && IsFalseText(ArgText(args, 1)));
    const Xe_WString text = ArgText(args, 0);
    // The flag and the pointer go together: when resolving is off, the platform global is withheld
    // as well.
    return (DWORD)GetColorValue(W(text), resolve ? 1 : 0, resolve ? global : nullptr);
}

} // namespace

LONG Xe_Container::ToColorName(const Xe_VariantList* args, Xe_Variant& result) {
    const int n = ArgCount(args);
    if (n < 1 || n > 2) return XE_SCRIPT_ARG_ERROR(u"GetColorName", u"GetColorName(strColor[,bReal])");
    // The text is first turned into a colour number and then back into a text, so different
    // spellings of one colour give the same answer.
    result = GetRGBColorValue(ColorOf(args, m_pPlatformGlobal));
    return 0;
}

LONG Xe_Container::ToColorValue(const Xe_VariantList* args, Xe_Variant& result) {
    const int n = ArgCount(args);
    if (n < 1 || n > 2)
        return XE_SCRIPT_ARG_ERROR(u"GetColorValue", u"GetColorValue(strColor[,bReal])");
    // The same lookup as in ToColorName, but the number itself is handed out as a signed LONG.
    result = (LONG)ColorOf(args, m_pPlatformGlobal);
    return 0;
}

// ---- keyboard

LONG Xe_Container::GetKeyState(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) != 1) return XE_SCRIPT_ARG_ERROR(u"GetKeyState", u"GetKeyState(strKeyName)");
    const Xe_Variant& key = Arg(args, 0);
    // An integer is taken as the key code itself, and anything else is read as a name. The integer
    // 17 therefore means 0x11, the control key, while the text "17" matches no name and gives 0.
    const int code = TypeOf(key) == XE_VAR_INTEGER ? (int)key.ToInteger()
                                                  : KeyOfName(key.ToString());
    // Code 0 stands for an unknown name, and the integer 0 is refused along with it.
    if (code == 0) return XE_SCRIPT_ARG_ERROR(u"GetKeyState", u"GetKeyState(strKeyName)");
    // The high bit says that the key is down at this moment. The other bits are masked off, so the
    // script sees only 0 or 1.
    result = (LONG)((GetAsyncKeyState(code) & 0x8000) ? 1 : 0);
    return 0;
}

// ---- trace and sound

LONG Xe_Container::trace(const Xe_VariantList* args, Xe_Variant&) {
    // Outside log mode the call ends before its argument is looked at, so trace calls left in a
    // script cost little.
    if (!IsSystemLogMode()) return 0;
    // A missing argument and a null value are both shown as "(null)".
    const bool given = ArgCount(args) > 0 && TypeOf(Arg(args, 0)) != XE_VAR_NULL;
    ShowMessage(given ? Arg(args, 0).ToString() : Xe_WString(u"(null)"), 2);
    return 0;
}

LONG Xe_Container::Play(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"Play", u"Play(FilePath)");
    Play(ArgText(args, 0));
    return 0;
}

// ---- the session of the platform global

// ---- the download cache

void Xe_Container::ExecUpdater() {}
