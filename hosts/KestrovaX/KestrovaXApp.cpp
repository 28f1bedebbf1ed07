// The module object: start-up, the one-time set-up with its renames and per-user
// defaults, and the shutdown.
#include "hosts/KestrovaX/KestrovaXApp.h"

#include <xeport/crash.h>
#include <xeport/file.h>
#include <xeport/module.h>
#include <xeport/msgbox.h>
#include <xeport/process.h>
#include <xeport/resource.h>
#include <xeport/sysdir.h>
#include <xeport/sysparams.h>
#include <xeport/synch.h>
#include <xeport/utf.h>

#include <string>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "XeClassLib/Xe_Dir.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "XeClassLib/Xe_Variant.h"
#include "xeport/shlobj.h"

namespace {

// Carries the module from loading to unloading: start-up extends the search path, opens sockets
// and sets the crash hook, and shutdown clears the platform manager before the hook goes. The
// costlier set-up waits for InitModuleOnce, which works through the registry's pending renames,
// then the per-user defaults, then the platform manager, in that order. Controls reach the object
// through a file-level pointer to the latest instance. Settings already present in the registry
// win over the defaults, and lookups that fail lead to a fallback or a skipped step, while a
// socket failure makes the start fail.
constexpr int kMaxPath = 260;
// Together these bound the wait for one blocked item: five pauses of 500 ms, 2.5 seconds in all,
// spent on the calling thread.
constexpr int kRenameTries = 5;
constexpr DWORD kRenamePauseMs = 500;

// Not owned. The constructor sets it and the destructor clears it, so it is null outside the life
// of a module object.
CKestrovaXApp* g_current = nullptr;

bool EndsWithSeparator(const Xe_WString& s) {
    const int n = s.GetLength();
    return n > 0 && (s[n - 1] == u'/' || s[n - 1] == u'\\');
}

// Both kinds of separator count as an ending, so "a\" stays as it is and "a" becomes "a/". An
// empty text becomes "/", which is why callers deal with empty folders first.
Xe_WString WithSeparator(const Xe_WString& s) {
    return EndsWithSeparator(s) ? s : s + u"/";
}

// A file the installer left for this module to put in place: "_" and a plain file
// name. Anything that could name another folder is no such file.
bool IsPlainRenameItem(const Xe_WString& item) {
    // Two characters are the least: the underscore and one character of the final name.
    const int n = item.GetLength();
    if (n < 2 || item[0] != u'_') return false;
    const Xe_WString name = item.Mid(1);
    if (name.Compare(u".") == 0 || name.Compare(u"..") == 0) return false;
    // Checking starts behind the underscore. Separators, colons and blanks fail the test, so
    // "_a/b" is refused, while characters from 0xA0 up let names in other scripts through.
    for (int i = 1; i < n; ++i) {
        const WCHAR c = item[i];
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'-' || c == u'_' || c >= 0xA0;
        if (!plain) return false;
    }
    return true;
}

// A value that reads as a number: a number value, or a text of decimal digits.
bool ReadsAsNumber(CRegistry& key, const WCHAR* name) {
    Xe_Variant v;
    if (!key.GetValue(name, v)) return false;
    if (v.vt == XE_VAR_INTEGER) return true;
    if (v.vt != XE_VAR_STRING) return false;
    Xe_WString text = v.ToString();
    text.Trim();
    // One leading sign is skipped, and a sign with no digit behind it is no number: " +30 " passes
    // after trimming, "-" and "" do not.
    int i = text.GetLength() > 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (i >= text.GetLength()) return false;
    for (; i < text.GetLength(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    return true;
}

// A missing value and an empty one are treated alike; any other text is the user's and stays.
void DefaultText(CRegistry& key, const WCHAR* name, const Xe_WString& value) {
    Xe_WString now;
    if (!key.GetValue(name, now) || now.IsEmpty()) key.SetValue(name, (const WCHAR*)value);
}

// A value that is present but unreadable as a number, such as "abc", is overwritten with the
// default.
void DefaultNumber(CRegistry& key, const WCHAR* name, DWORD value) {
    if (!ReadsAsNumber(key, name)) key.SetValue(name, value);
}

// Empty when the system gives no folder; ApplyRenameLists then skips each item rather than build a
// target from nothing.
Xe_WString SystemFolder() {
    WCHAR buffer[kMaxPath] = {};
    if (!GetSystemDirectoryW(buffer, kMaxPath)) return Xe_WString();
    return WithSeparator(Xe_WString(buffer));
}

// Every item of the list that is separated by commas, trimmed.
void Items(const Xe_WString& text, Xe_WStrList& out) {
    out.Parse((const WCHAR*)text, u",", 0, 2, 0, 0, 1, 0);
}

} // namespace

// ---- the crash hook

CExceptionHandler::~CExceptionHandler() {
    Remove();
}

// The outcome is remembered so that Remove takes away only a hook this object set. A null text is
// passed on as an empty path.
BOOL CExceptionHandler::Install(const Xe_WString& reporter) {
    const std::string path = xeport::Utf16ToUtf8((const WCHAR*)reporter ? (const WCHAR*)reporter : u"");
    m_bInstalled = xeport::InstallCrashHook(path.c_str()) ? TRUE : FALSE;
    return m_bInstalled;
}

// May be called repeatedly: ExitInstance calls it, and the destructor calls it again without
// effect.
void CExceptionHandler::Remove() {
    if (!m_bInstalled) return;
    xeport::RemoveCrashHook();
    m_bInstalled = FALSE;
}

// ---- the module object

CKestrovaXApp::CKestrovaXApp() {
    g_current = this;
}

CKestrovaXApp::~CKestrovaXApp() {
    // A newer object may have taken the pointer over, and its entry must survive the end of this
    // one.
    if (g_current == this) g_current = nullptr;
}

CKestrovaXApp* CKestrovaXApp::Current() {
    return g_current;
}

// Cuts behind the last backslash, or behind the last slash if there is none: "/opt/k/m.so" gives
// "/opt/k/". Empty when the name has no separator at all.
Xe_WString CKestrovaXApp::ModuleFolder() const {
    WCHAR file[kMaxPath * 4] = {};
    GetModuleFileNameW(m_hInstance, file, kMaxPath * 4);
    Xe_WString path(file);
    int cut = path.ReverseFind(u'\\');
    if (cut < 0) cut = path.ReverseFind(u'/');
    return cut < 0 ? Xe_WString() : path.Left(cut + 1);
}

BOOL CKestrovaXApp::InitInstance() {
    // Files an update could not replace while they were in use go into place first.
    xeport::ApplyPendingMoves();
    // The base's answer is kept and returned at the end; the steps in between run whatever it was.
    const BOOL started = COleControlModule::InitInstance();

    // Programs beside the module are found by name.
    const Xe_WString folder = ModuleFolder();
    if (!folder.IsEmpty()) {
        Xe_WString entry = folder;
        // PATH entries are compared without their trailing slash; a lone "/" keeps its only
        // character.
        if (entry.GetLength() > 1) entry = entry.Left(entry.GetLength() - 1);
        std::u16string path;
        WCHAR small[1] = {};
        const DWORD need = GetEnvironmentVariableW(u"PATH", small, 1);
        if (need > 1) {
            // The first call counts the terminator, the second returns the length without it, so
            // the second resize drops the extra character.
            path.resize(need);
            path.resize(GetEnvironmentVariableW(u"PATH", path.data(), need));
        }
        bool held = false;
        // With the folder "/opt/k/" and PATH "/usr/bin:/opt/k/", the second part shrinks to
        // "/opt/k", matches the entry, and PATH stays unchanged. The position moves past the size
        // after the last part, which ends the loop.
        for (size_t at = 0; at <= path.size() && !held;) {
            size_t end = path.find(u':', at);
            if (end == std::u16string::npos) end = path.size();
            std::u16string part = path.substr(at, end - at);
            while (part.size() > 1 && part.back() == u'/') part.pop_back();
            held = part == (const WCHAR*)entry;
            at = end + 1;
        }
        if (!held) {
            // The module's folder goes in front, so its programs are found before others of the
            // same name.
            const std::u16string joined = path.empty() ? std::u16string((const WCHAR*)entry)
                                                       : std::u16string((const WCHAR*)entry) + u":" + path;
            SetEnvironmentVariableW(u"PATH", joined.c_str());
        }
    }

    AfxEnableControlContainer();

    if (!AfxSocketInit()) {
        WCHAR text[256] = {};
        LoadStringW(m_hInstance, IDS_SOCKETS_FAILED, text, 256);
        MessageBoxW(nullptr, text, u"KestrovaX330U", MB_OK | MB_ICONSTOP);
        return FALSE;
    }

    m_exceptionHandler.Install(folder + KESTROVA_CRASH_REPORTER);
    m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (IsRealMode() == 1) m_strDeviceName = u"win32";
    return started;
}

int CKestrovaXApp::ExitInstance() {
    // The manager is cleared while the crash hook is still set, so a fault during that work is
    // still covered.
    GetPlatformGlobalMng()->Clear();
    DetachMainWindow();
    m_exceptionHandler.Remove();
    return COleControlModule::ExitInstance();
}

void CKestrovaXApp::InitModuleOnce() {
    if (m_bSetUp) return;
    // Set before the work starts, so a call arriving during the set-up returns at once and no step
    // runs twice.
    m_bSetUp = TRUE;
    ApplyRenameLists();
    InitSettingsDefaults();
    GetPlatformGlobalMng()->Init();
}

void CKestrovaXApp::DetachMainWindow() {
    if (!m_mainWindow.m_hWnd) return;
    // Attach may have failed, leaving just the bare handle here. In MFC, Detach removes the map's
    // entry for the handle, which would then be another object's, so in that case only the handle
    // is cleared.
    if (CWnd::FromHandlePermanent(m_mainWindow.m_hWnd) == &m_mainWindow)
        m_mainWindow.Detach();
    else
        m_mainWindow.m_hWnd = nullptr;
    if (m_pMainWnd == &m_mainWindow) m_pMainWnd = nullptr;
}

void CKestrovaXApp::AttachMainWindow(HWND window) {
    DetachMainWindow();
    // The null check matters: GetTopWindow with null would answer with a top-level window of the
    // desktop. A null argument therefore only detaches.
    const HWND top = window ? GetTopWindow(window) : nullptr;
    if (!top) return;
    // A window another object routes is only named by this one.
    if (!m_mainWindow.Attach(top)) m_mainWindow.m_hWnd = top;
    m_pMainWnd = &m_mainWindow;
}

// Falls back to the temporary folder when the local application data folder is unknown or empty.
Xe_WString CKestrovaXApp::ApplicationFolder() {
    Xe_WString data;
    if (!Xe_GetSpacialFolderPath(CSIDL_LOCAL_APPDATA, data) || data.IsEmpty()) {
        WCHAR temp[kMaxPath] = {};
        GetTempPathW(kMaxPath, temp);
        data = temp;
    }
    return WithSeparator(data) + u"Pellmora/Kestrova330U";
}

void CKestrovaXApp::InitSettingsDefaults() {
    const Xe_WString application = ApplicationFolder();
    CRegistry key;
    // Failure to open this key does not stop the function; the Settings key below is tried on its
    // own.
    if (key.CreateKey(CRegistry::currentUser, KESTROVA_SETTINGS_KEY)) DefaultText(key, u"ExecPath", application);
    key.CloseKey();
    CRegistry settings;
    if (!settings.CreateKey(CRegistry::currentUser, KESTROVA_SETTINGS_KEY u"\\Settings")) return;
    const Xe_WString userApp = Xe_GetUserApp();
    DefaultText(settings, u"ComponentPath", application + u"/Component/");
    // The user folder is joined without adding a separator, so its text has to end with one.
    DefaultText(settings, u"CacheDir", userApp + u"Pellmora/Kestrova330U/Cache/");
    DefaultText(settings, u"ScriptPath", userApp + u"Pellmora/Kestrova330U/Script/");
    DefaultNumber(settings, u"Timeout", 30);
    DefaultNumber(settings, u"Retry", 2);
    DefaultNumber(settings, u"CurrentLayout", 4);
}

void CKestrovaXApp::ApplyRenameLists() {
    Xe_WString exec, list;
    {
        CRegistry key;
        if (key.OpenKey(CRegistry::currentUser, KESTROVA_SETTINGS_KEY)) {
            key.GetValue(u"ExecPath", exec);
            key.GetValue(u"RenameLists", list);
        }
    }
    if (list.IsEmpty()) return;
    // Before the first set-up wrote it, the folder is the one it will write.
    if (exec.IsEmpty()) exec = ApplicationFolder();
    exec = WithSeparator(exec);
    const Xe_WString system = SystemFolder();

    Xe_WStrList items;
    Items(list, items);
    for (int i = 0; i < items.Count(); ++i) {
        Xe_WString item = *items.GetItemNN(i);
        item.Trim();
        if (system.IsEmpty() || !IsPlainRenameItem(item)) continue;
        const Xe_WString source = exec + item;
        // The underscore is dropped on the way: "_a.dll" in the program folder becomes "a.dll" in
        // the system folder.
        const Xe_WString target = system + item.Mid(1);
        if (Xe_Dir::IsDir((const WCHAR*)source)) continue;
        if (MoveFileW(source, target)) continue;
        const DWORD attributes = GetFileAttributesW(target);
        // The read-only mark would keep the old file from being deleted below.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(target, attributes & ~FILE_ATTRIBUTE_READONLY);
        bool moved = false, failed = false;
        for (int attempt = 0; attempt < kRenameTries; ++attempt) {
            if (Xe_File::Delete(target) == 1) {
                if (MoveFileW(source, target)) {
                    moved = true;
                    break;
                }
                failed = true;
            }
            Sleep(kRenamePauseMs);
        }
        // Only a move that failed after a successful delete is reported; a target that could not
        // be deleted is passed over without a message.
        if (!moved && failed) {
            const Xe_WString text = source + u"을 " + target + u"로 Rename하는 도중 실패하였습니다.";
            MessageBoxW(nullptr, text, u"MoveFile Error", MB_OK);
        }
    }
    // The list is emptied after one pass, whatever became of its items, so the next start does not
    // repeat it.
    CRegistry key;
    if (key.CreateKey(CRegistry::currentUser, KESTROVA_SETTINGS_KEY)) key.SetValue(u"RenameLists", u"");
}
