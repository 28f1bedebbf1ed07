// The extension functions and their table.
#include "plugins/XeKvpApi/XeKvpExtApi.h"

#include <xeport/com.h>
#include <xeport/msgbox.h>
#include <xeport/oleauto.h>
#include <xeport/process.h>
#include <xeport/processmsg.h>
#include <xeport/registry.h>
#include <xeport/synch.h>
#include <xeport/userflash.h>

#include <cstring>
#include <vector>

#include "XePlatformLib/Xe_AxClassWrap.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_Digest.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "plugins/XeKvpApi/Xe_KvpCommandLine.h"
#include "plugins/XeKvpApi/Xe_KvpExport.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

constexpr LONG kArgumentError = XE_MSG_BAD_ARGUMENT;
constexpr LONG kExecError = XE_MSG_EXECPROC_FAILED;
const WCHAR* const kSource = u"[ExtAPI:KvpExtApi]";

int Count(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// An argument past the end reads as the shared null value; a reference reads as
// what it refers to.
const Xe_Variant& Arg(const Xe_VariantList* args, int i) {
    const Xe_Variant* v = args && i < args->Count() ? args->GetItemNN(i) : nullptr;
    // One reference is followed, not a chain of them.
    if (v && v->vt == XE_VAR_REFERENCE && v->GetConstReference()) v = v->GetConstReference();
    return v ? *v : Xe_Variant::_XeNullVariant;
}

std::u16string Text(const Xe_Variant& v) {
    const Xe_WString s = v.ToString();
    // An empty value is handled apart, so no string is ever built from the pointer of an empty
    // Xe_WString.
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
}

// The argument error every function reports: 0x83b01008 with the source and the
// usage text, handed to the calling object in system-log mode (or always, when
// the function does not ask).
LONG ArgumentError(Xe_ExprObject* context, const WCHAR* usage, const WCHAR* source = kSource,
                   bool askLogMode = true) {
    // Without a context nothing is reported, but the caller still gets the error code.
    // EnableOnlyOne passes false for askLogMode, so its usage error is reported in any mode.
    if (context && (!askLogMode || context->IsSystemLogMode())) {
        Xe_Result r;
        r.AddMsg((int)kArgumentError, "KvpExtApi", __LINE__, source, usage, (const WCHAR*)nullptr);
        context->OnSystemError(r);
    }
    return kArgumentError;
}

// ---- the functions ------------------------------------------------------------------

LONG TestMyPExtApi(Xe_ExprObject*, const Xe_VariantList*, Xe_Variant&) {
    // The result is left as it came.
    return 0;
}

// Shared body of the digest functions; Digest supplies the algorithm. An empty argument list is
// allowed and gives the digest of no bytes, while a missing list or a second argument is a usage
// error.
template <class Digest>
LONG DigestOf(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result,
              const WCHAR* usage) {
    if (!args || args->Count() > 1) return ArgumentError(context, usage);
    // The digest runs over the 8-bit form of the text, so the same characters in another encoding
    // would give another digest.
    const Xe_AString bytes = args->Count() ? Arg(args, 0).ToAString(0) : Xe_AString();
    const char* data = bytes;
    Xe_WString hex;
    // The empty literal stands in for a null pointer, so the digest gets a valid address even when
    // the length is 0.
    Digest::Digest(hex, (const BYTE*)(data ? data : ""), 0, bytes.GetLength());
    result = hex;
    return 0;
}

LONG SHA1Digest(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    return DigestOf<Xe_SHA1Digest>(context, args, result, u"SHA1Digest(input)");
}

LONG MD5Digest(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    return DigestOf<Xe_MD5Digest>(context, args, result, u"MD5Digest(input)");
}

// The server's type library, from the file its registration names, joins what the
// wrapper knows of it.
void AddServerTypeInfo(Xe_AxDispatchWrap* wrapper, REFCLSID clsid) {
    // A class id in text form takes 38 characters with its braces, plus the terminator, so 40 are
    // enough.
    WCHAR id[40] = {};
    if (!StringFromGUID2(clsid, id, 40)) return;
    const std::u16string text = id;
    CRegistry key;
    // The machine-wide view of the classes is tried first, then the user's own. When neither has
    // the key the wrapper simply goes without the extra type information.
    if (!key.OpenKey(HKEY_CLASSES_ROOT, (u"CLSID\\" + text + u"\\InprocServer32").c_str(), KEY_READ) &&
        !key.OpenKey(HKEY_CURRENT_USER, (u"SoftWare\\Classes\\CLSID\\" + text + u"\\InprocServer32").c_str(),
                     KEY_READ))
        return;
    Xe_Variant file;
    // A null name reads the key's default value, which under InprocServer32 holds the path of the
    // server's file.
    key.GetValue(nullptr, file);
    key.CloseKey();
    wrapper->ReservedMethod(Xe_WString(u"AddTypeInfo"), &file, nullptr);
}

// Only a missing argument is an error to the script. When the object cannot be made the call still
// returns 0 with an empty result, so a script must test the result.
LONG CreateObject(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 1) return ArgumentError(context, u"CreateObject(PROGID)");
    const std::u16string name = Text(Arg(args, 0));
    CLSID clsid{};
    if (!name.empty()) {
        // A leading brace marks a class id in text form; anything else is looked up as a ProgID. A
        // failed lookup does not end the call here: creation is still tried, and its failure is
        // what gets shown.
        const HRESULT hr = name[0] == u'{' ? CLSIDFromString(name.c_str(), &clsid)
                                           : CLSIDFromProgID(name.c_str(), &clsid);
        if (FAILED(hr)) clsid = CLSID{};
    }
    // Only the text "0" as third argument silences the message box; a missing argument or any
    // other text leaves it on.
    const bool boxes = !(Count(args) >= 3 && Text(Arg(args, 2)) == u"0");
    IDispatch* made = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, (void**)&made);
    if (FAILED(hr) || !made) {
        made = nullptr;
        // CLSCTX_SERVER leaves out the in-process handler that CLSCTX_ALL also accepts, so the
        // second try asks for real servers only.
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, (void**)&made);
    }
    if (FAILED(hr) || !made) {
        if (boxes) MessageBoxW(nullptr, u"it Couldn't CoCreateInstance api!", u"Automation Error", MB_OK);
        result.Clear();
        return 0;
    }
    IDispatch* dispatch = nullptr;
    if (FAILED(made->QueryInterface(IID_IDispatch, (void**)&dispatch))) dispatch = nullptr;
    // QueryInterface has given a reference of its own, so the one from creation is released
    // whether or not that call succeeded.
    made->Release();
    if (!dispatch) {
        result.Clear();
        return 0;
    }
    Xe_AxDispatchWrap* wrapper = new Xe_AxDispatchWrap(nullptr, dispatch, nullptr);
    // Released only after the wrapper is built: the wrapper must hold its own reference by now, or
    // the server could end here.
    dispatch->Release();
    if (!wrapper) {
        result.Clear();
        return 0;
    }
    // The script owns the object until it ends it with DestroyObject.
    wrapper->HoldForScript();
    result.SetObject(nullptr, nullptr, wrapper);
    // Only the text "1" as second argument asks for the type library.
    if (Count(args) >= 2 && Text(Arg(args, 1)) == u"1") AddServerTypeInfo(wrapper, clsid);
    return 0;
}

// An object ended while other values still hold it would leave them freed memory:
// a dispatch wrapper ends its work at once (its server let go, later calls
// answering 0x83b01004) and goes with its last holder. Objects that cannot end
// their work while held (components, datasets and the other objects of forms)
// stay with their holders.
LONG DestroyObject(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant&) {
    if (Count(args) != 1) return ArgumentError(context, u"DestroyObject(Obj)");
    const Xe_Variant& value = Arg(args, 0);
    // A value that is no object is passed over without an error.
    if (value.vt != XE_VAR_OBJECT) return 0;
    Xe_Object* object = value.GetConstObject()->GetObjectW();
    // The cast gives null for any other kind of object, and also for a null one, so only dispatch
    // wrappers go on.
    auto* wrapper = dynamic_cast<Xe_AxDispatchWrap*>(object);
    // A control's class wrapper belongs to its component, which ends it.
    if (wrapper && !dynamic_cast<Xe_AxClassWrap*>(wrapper)) wrapper->EndWork();
    return 0;
}

LONG FlashWindow(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant&) {
    const int n = Count(args);
    if (n < 1 || n > 3) return ArgumentError(context, u"FlashWindowEx(strType[,nCount[,nInterval]])");
    // The default of -1 lets COUNT tell a missing number from a 0: "COUNT" alone is a usage error,
    // while "COUNT" with 3 flashes three times. An interval of 0 means the system's default rate.
    const LONG count = n >= 2 ? Arg(args, 1).ToInteger() : -1;
    const LONG interval = n >= 3 ? Arg(args, 2).ToInteger() : 0;
    Xe_WString type = Arg(args, 0).ToString();
    type.MakeUpper();
    const WCHAR* word = type.IsEmpty() ? u"" : (const WCHAR*)type;
    // The choice for an unknown or empty word: flash until the window comes to the foreground.
    // TIMER below flashes until a later STOP.
    DWORD flags = FLASHW_ALL | FLASHW_TIMERNOFG;
    UINT times = 0;
    if (xe_strcmp2W(word, u"STOP") == 0) {
        flags = FLASHW_STOP;
    } else if (xe_strcmp2W(word, u"TIMER") == 0) {
        flags = FLASHW_ALL | FLASHW_TIMER;
    } else if (xe_strcmp2W(word, u"COUNT") == 0) {
        if (count < 0) return ArgumentError(context, u"FlashWindowEx(\"COUNT\",nCount[,nInterval])");
        flags = FLASHW_ALL;
        times = (UINT)count;
    }
    // A script without a component (a local service's) has no window to flash.
    auto* component = dynamic_cast<Xe_Component*>(context);
    if (!component) return 0;
    HWND top = component->GetHandle();
    // Climbs from the component's window to the outermost one, since that is the window with a
    // taskbar button. The bound of 256 steps ends the climb even if the chain of parents never
    // does.
    for (int depth = 0; top && depth < 256; ++depth) {
        HWND parent = GetParent(top);
        if (!parent) break;
        top = parent;
    }
    FLASHWINFO info{sizeof(FLASHWINFO), top, flags, times, (DWORD)interval};
    FlashWindowEx(&info);
    return 0;
}

LONG MakePhoneCall(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant&) {
    if (Count(args) != 1) return ArgumentError(context, u"MakePhoneCall(strPhoneNum)");
    (void)Arg(args, 0).ToString(); // a desktop has no telephone to give it to
    return 0;
}

// Only checks the arguments; the script gets a fixed 1, as it does from SipHide.
LONG SipShow(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) > 0) return ArgumentError(context, u"SipShow()");
    result = (LONG)1;
    return 0;
}

LONG SipHide(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) > 0) return ArgumentError(context, u"SipHide()");
    result = (LONG)1;
    return 0;
}

LONG SipStatus(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) > 0) return ArgumentError(context, u"SipStatus()");
    // An empty result, not a number: there is no state to report.
    result.Clear();
    return 0;
}

LONG CreateExportObject(Xe_ExprObject* context, const Xe_VariantList*, Xe_Variant& result) {
    // The new object is made for the calling object, so without one there is nothing to build on.
    // A failed creation, in contrast, is no error and gives an empty result.
    if (!context) return kArgumentError;
    Xe_ExprObject* made = xekvp::NewExportObject(context);
    if (!made) {
        result.Clear();
        return 0;
    }
    result.SetObject(context, nullptr, made);
    // The result holds the object by now, so the reference from its creation is given back. Done
    // before SetObject, this could free the object too early.
    made->Release();
    return 0;
}

LONG ShowMigrationList(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant&) {
    if (!context) return kArgumentError;
    if (Count(args) != 2)
        return ArgumentError(context, u"ShowMigrationList(strStartXML,strMigrationListXML)",
                             u"[ExtAPI:ShowMigrationList]");
    // Both texts are converted to 8 bits first, because the record counts and stores bytes.
    const Xe_AString start = Arg(args, 0).ToAString(0);
    const Xe_AString list = Arg(args, 1).ToAString(0);
    unsigned char record[xekvp::kMigrationRecordSize];
    xekvp::MigrationRecord(start, start.GetLength(), list, list.GetLength(), record);
    // The record lives on the stack. That is enough, as the send below returns only when the
    // windows have answered or their time is up.
    COPYDATASTRUCT data{101, (DWORD)sizeof record, record};
    // Each window has 5 seconds to take it: one that hangs is passed over.
    SendMessageTimeoutW(HWND_BROADCAST, WM_COPYDATA, 0, (LPARAM)&data, SMTO_NORMAL, 5000, nullptr);
    return 0;
}

// Reports the program and the full command line, in system-log mode only; the error code is
// returned in either case.
LONG ExecFailed(Xe_ExprObject* context, const std::u16string& program, const std::u16string& line) {
    if (context && context->IsSystemLogMode()) {
        Xe_Result r;
        r.AddMsg((int)kExecError, "KvpExtApi", __LINE__, program.c_str(), line.c_str(),
                 (const WCHAR*)nullptr);
        context->OnSystemError(r);
    }
    return kExecError;
}

// Starts a program, waits for it without a time limit and returns its exit code. The calling
// script stands still until the program ends.
LONG ExecProcEx(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 1) return ArgumentError(context, u"ExecProcEx(strExec[,strArgument]])");
    // Cleared first, so that a failed start leaves no older value that could pass for an exit
    // code.
    result.Clear();
    const std::u16string program = Text(Arg(args, 0));
    const std::u16string argLine = Count(args) >= 2 ? Text(Arg(args, 1)) : std::u16string();
    // With an empty program the second argument is the whole command line: "tool.exe /q" is taken
    // as it is, and LaunchFor finds the name in it.
    const std::u16string line = program.empty() ? argLine : xekvp::CommandLineFor(program, argLine);
    const xekvp::Launch launch = xekvp::LaunchFor(line);
    // Without a program the command line names it, as it does for CreateProcessW.
    const std::u16string file =
        xekvp::FindProgram(program.empty() ? launch.name : program, xekvp::ProcessPlaces());
    if (file.empty()) return ExecFailed(context, program, line);
    std::vector<LPCWSTR> argv;
    // argv only points into launch.args, so those strings must stay unchanged until the process
    // has been started.
    for (const std::u16string& a : launch.args) argv.push_back(a.c_str());
    xeport::ProcessHandle* process = xeport::ProcessStartNamed(
        file.c_str(), launch.name.c_str(), argv.empty() ? nullptr : argv.data(), (int)argv.size());
    if (!process) return ExecFailed(context, program, line);
    DWORD code = 0;
    const int waited = xeport::ProcessWait(process, INFINITE, &code);
    // Closed before the outcome is tested, so the handle is released after a failed wait too.
    xeport::ProcessClose(process);
    if (waited != 0) return ExecFailed(context, program, line);
    // The exit code turns signed: 0xFFFFFFFF reads as -1 in the script.
    result = (LONG)code;
    return 0;
}

// Tells a script whether its process is the first to use a name: 1 for the first, 0 when the name
// is taken. A missing registry key also gives 0, and then no mutex is made.
LONG EnableOnlyOne(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 1) return ArgumentError(context, u"EnableOnlyOne(strRegKey)", kSource, false);
    const std::u16string name = Text(Arg(args, 0));
    CRegistry key;
    if (!key.OpenKey(CRegistry::currentUser,
                     (u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\" + name).c_str())) {
        result = (LONG)0;
        return 0;
    }
    key.SetValue(u"OnlyOne", u"True");
    key.CloseKey();
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    // Read at once, because any later system call may overwrite it. CreateMutexW succeeds for an
    // existing name too, and only this code tells the two cases apart.
    const DWORD error = GetLastError();
    // The handle stays open for the life of the process, so the name stays taken.
    if (mutex) ReleaseMutex(mutex);
    result = (LONG)(error == ERROR_ALREADY_EXISTS ? 0 : 1);
    return 0;
}

// In the order of the module; sorted by name on first use.
_EXPR_EXTAPI_INFO g_rows[] = {
    {u"testmypextapi", TestMyPExtApi, 2, 1, u"testmypextapi()"},
    {u"SHA1Digest", SHA1Digest, 1, 1, u"SHA1Digest(input)"},
    {u"MD5Digest", MD5Digest, 1, 1, u"MD5Digest(input)"},
    {u"CreateObject", CreateObject, 1, 1, u"CreateObject(PROGID[,bExtend[,bShowMsgBox]])"},
    {u"DestroyObject", DestroyObject, 1, 0, u"DestroyObject(Obj)"},
    {u"FlashWindow", FlashWindow, 3, 0, u"FlashWindow(strType[,nCount[,nInterval]])"},
    {u"MakePhoneCall", MakePhoneCall, 1, 1, u"MakePhoneCall(strPhoneNum)"},
    {u"SipShow", SipShow, 0, 1, u"SipShow()"},
    {u"SipHide", SipHide, 0, 1, u"SipHide()"},
    {u"SipStatus", SipStatus, 0, 1, u"SipStatus()"},
    {u"CreateExportObject", CreateExportObject, 0, 1, u"CreateExportObject()"},
    {u"ShowMigrationList", ShowMigrationList, 0, 1, u"ShowMigrationList(strStartXML,strMigrationListXML)"},
    {u"ExecProcEx", ExecProcEx, 1, 1, u"ExecProcEx(strExec[,strArgument])"},
    {u"EnableOnlyOne", EnableOnlyOne, 1, 1, u"EnableOnlyOne(strRegKey)"},
};
// Counted from the table, so a new row needs no change here.
constexpr int kRows = (int)(sizeof g_rows / sizeof g_rows[0]);

Xe_ExprMapOnce g_sorted;

} // namespace

XeKvpExtApi::~XeKvpExtApi() = default;

int XeKvpExtApi::GetExtApiMapCount() {
    return kRows;
}

_EXPR_EXTAPI_INFO* XeKvpExtApi::GetExtApiMap() {
    // The table is sorted in place, so a row's index is meaningful only after this call;
    // FindExtApiInfo therefore fetches the table before it searches.
    return g_sorted.Sorted(g_rows, GetExtApiMapCount(), SortExtApiMap);
}

_EXPR_EXTAPI_INFO* XeKvpExtApi::FindExtApiInfo(const Xe_WString& name) {
    _EXPR_EXTAPI_INFO* table = GetExtApiMap();
    const int i = FindExtApiFuncIdx(table, GetExtApiMapCount(), name.IsEmpty() ? u"" : (const WCHAR*)name);
    // The pointer leads into the static table: the caller must not free it. An unknown name gives
    // null.
    return i >= 0 ? &table[i] : nullptr;
}

namespace xekvp {

// Fills a record of two equal slots, each a 4-byte count followed by a text area of
// kMigrationTextSize bytes. The caller must supply kMigrationRecordSize bytes.
void MigrationRecord(const char* start, int startLength, const char* list, int listLength,
                     unsigned char* record) {
    // Zeroed first: this supplies the terminator behind each text and keeps stale stack bytes out
    // of a record that goes to other processes.
    std::memset(record, 0, kMigrationRecordSize);
    auto put = [record](int at, const char* text, int length) {
        // The count includes the terminator, and a negative length is taken as 0. It is written
        // lowest byte first whatever the machine's byte order: a length of 5 gives 6, stored as 06
        // 00 00 00.
        const uint32_t counted = (uint32_t)(length < 0 ? 0 : length) + 1;
        for (int b = 0; b < 4; ++b) record[at + b] = (unsigned char)(counted >> (8 * b));
        // One byte of the area is kept free, so even a text that is cut ends with a zero.
        const int copied = length < 0 ? 0 : length < kMigrationTextSize - 1 ? length : kMigrationTextSize - 1;
        if (copied > 0 && text) std::memcpy(record + at + 4, text, (size_t)copied);
    };
    put(0, start, startLength);
    // The second slot starts behind the first one's count and text area.
    put(4 + kMigrationTextSize, list, listLength);
}

} // namespace xekvp
