// What the application level answers for the form operations that reach it: host
// notifications, message boxes, the shell, sounds, registry values, exit and fonts.
#include <xeport/mfc.h>
#include <xeport/wingdi.h>
#include <xeport/mmsystem.h>
#include <xeport/msgbox.h>
#include <xeport/shellexec.h>

#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_OpenTarget.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"

namespace {

// Carries out what forms ask of the application level or passes it to the host. Notifications and
// window requests go to m_pEventHandler and are dropped or given a fixed answer when there is
// none. Shell, sound, registry and font requests are done here through Windows. OpenTarget screens
// what Exec and ExecBR may launch, PlainHostKey decides for both registry methods whether the
// application has a key of its own, and Allows reads the script's answer for Exit and BeforeExit.
// The methods at the end mostly do nothing and return constants.
const WCHAR kRegistryRoot[] = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U";

using xe_text::W;

using xe_text::SameCollated;

// A script answer refuses when it is a text other than "TRUE" and "1".
bool Allows(const Xe_Variant& answer) {
    const Xe_WString text = answer.ToString();
    // An empty text allows, so a script that gives no opinion does not block the exit; "0" or "no"
    // refuses.
    return text.IsEmpty() || SameCollated(text, u"TRUE") || SameCollated(text, u"1");
}

// The scheme of a URL ("http" in "http://h"), or empty when the text has none. A
// single letter before ':' is no scheme.
Xe_WString SchemeOf(const Xe_WString& target) {
    const WCHAR* p = W(target);
    int n = 0;
    // Stops at the first ':' or path separator. "docs/a:b" stops at the slash and so has no
    // scheme, although a colon follows.
    while (p[n] && p[n] != ':' && p[n] != '/' && p[n] != '\\') {
        const WCHAR c = p[n];
        // The first character must be a letter; digits, '+', '-' and '.' count only after it.
        // "h2:x" gives "h2", while "2h:x" gives nothing.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (n > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return Xe_WString();
        ++n;
    }
    // For "C:\a.txt" the loop ends with n at 1, so a drive letter is treated as part of a path and
    // not as a scheme.
    if (p[n] != ':' || n < 2) return Xe_WString();
    return Xe_WString(p, n);
}

bool AllowedScheme(const Xe_WString& scheme) {
    for (const WCHAR* s : {u"http", u"https", u"mailto", u"file"})
        if (SameCollated(scheme, s)) return true;
    return false;
}

// A host key names one key under the runtime's root: no separators, never the common key.
bool PlainHostKey(const Xe_WString& key) {
    // An empty key would leave KeyPath with nothing below the root, and "Settings" is the common
    // key that SetRegistryValue must not write.
    if (key.IsEmpty() || SameCollated(key, u"Settings")) return false;
    // A separator would let the key reach a deeper level than the one directly under the root.
    for (int i = 0, n = key.GetLength(); i < n; ++i)
        if (key[i] == u'\\' || key[i] == u'/') return false;
    return true;
}

Xe_WString KeyPath(const WCHAR* leaf) {
    Xe_WString path(kRegistryRoot);
    path += u"\\";
    path += leaf;
    return path;
}

} // namespace

bool OpenTarget(const Xe_WString& target, bool urlOnly) {
    // A target that starts with '-' could be read as an option by the program that receives it.
    if (target.IsEmpty() || target[0] == u'-') return false;
    const Xe_WString scheme = SchemeOf(target);
    if (scheme.IsEmpty() ? urlOnly : !AllowedScheme(scheme)) return false;
    // ShellExecuteW reports success with a value above 32; smaller values are error codes. The
    // parameters are null, so the target cannot carry arguments of its own.
    return (INT_PTR)ShellExecuteW(nullptr, u"open", W(target), nullptr, nullptr, SW_SHOWDEFAULT) > 32;
}

// ---- host notifications

void Xe_PlatformGlobal::OnLock(int lock) {
    if (m_pEventHandler) m_pEventHandler->OnLock(lock);
}

void Xe_PlatformGlobal::OnAddLog(const Xe_WString& text, int level) {
    if (m_pEventHandler) m_pEventHandler->OnAddLog(text, level);
}

void Xe_PlatformGlobal::OnShowStatusBar(int show) {
    if (m_pEventHandler) m_pEventHandler->OnShowStatusBar(show);
}

void Xe_PlatformGlobal::OnShowTitleBar(int show) {
    if (m_pEventHandler) m_pEventHandler->OnShowTitleBar(show);
}

void Xe_PlatformGlobal::Alert(const Xe_WString& message) {
    // The form URL stands in when the application has no title.
    const Xe_WString title = m_strAppTitle.IsEmpty() ? m_strFormURL : m_strAppTitle;
    // The host is told to lock before the box and to unlock after it, so the two calls must stay
    // paired.
    OnLock(1);
    if (m_pEventHandler) m_pEventHandler->OnAlert(title, message);
    OnLock(0);
}

void Xe_PlatformGlobal::Confirm(const Xe_WString& message, Xe_Variant& result) {
    Xe_WString title = m_strAppTitle.IsEmpty() ? m_strFormURL : m_strAppTitle;
    // Confirm has one more fallback than Alert, so its title is never empty. Without a handler no
    // question is asked and the result keeps the value the caller gave it.
    if (title.IsEmpty()) title = u"Kestrova";
    OnLock(1);
    if (m_pEventHandler) m_pEventHandler->OnConfirm(title, message, result);
    OnLock(0);
}

// Shows only the first message, and the count is ignored. A handler takes the message in place of
// the box, in which case no lock is sent from here.
void Xe_PlatformGlobal::InitError(tag_XE_ERRORMSG* messages, int) {
    if (!messages) return;
    if (m_pEventHandler) {
        m_pEventHandler->OnError(messages->nCode, messages->strMessage);
        return;
    }
    OnLock(1);
    MessageBoxW(GetActiveWindow(), W(messages->strMessage), u"Error For Initilze!",
                MB_OK | MB_ICONINFORMATION);
    OnLock(0);
}

LONG Xe_PlatformGlobal::NewWindow(const Xe_WString& id, const Xe_WString& url,
                                  const Xe_WString& argument, int width, int height,
                                  const Xe_WString& openStyle, int left, int top,
                                  Xe_Variant& result) {
    // With no handler the answer is -1 and the result is left alone. NewWindowEx and ArrangeWindow
    // answer the same way.
    if (!m_pEventHandler) return -1;
    return m_pEventHandler->OnNewWindow(this, id, url, argument, width, height, openStyle, left,
                                        top, result);
}

LONG Xe_PlatformGlobal::NewWindowEx(const Xe_WString& id, const Xe_WString& startUrl,
                                    const Xe_WString& sessionUrl, const Xe_WString& url,
                                    const Xe_WString& argument, int width, int height,
                                    const Xe_WString& openStyle, int left, int top,
                                    Xe_Variant& result) {
    if (!m_pEventHandler) return -1;
    return m_pEventHandler->OnNewWindowEx(this, id, startUrl, sessionUrl, url, argument, width,
                                          height, openStyle, left, top, result);
}

LONG Xe_PlatformGlobal::ArrangeWindow(const Xe_WString& arrangeStyle) {
    if (!m_pEventHandler) return -1;
    return m_pEventHandler->OnArrangeWindow(this, arrangeStyle);
}

void Xe_PlatformGlobal::EnableMenuItem(const Xe_WString& id, int enabled) {
    if (m_pEventHandler) m_pEventHandler->OnEnableMenuItem(this, id, enabled);
}

void Xe_PlatformGlobal::UserNotify(int id, const WCHAR* message) {
    if (m_pEventHandler) m_pEventHandler->OnUserNotify(id, message);
}

int Xe_PlatformGlobal::GetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                                       Xe_Variant& result) {
    if (m_pEventHandler) m_pEventHandler->OnGetPlatformInfo(type, subType, result);
    // Returns -1 even when a handler has replied; the reply is in the result argument.
    return -1;
}

void Xe_PlatformGlobal::ChangeDisplayType(const Xe_WString& type) {
    if (m_pEventHandler) m_pEventHandler->OnChangedGlobalInfo(u"VIEWDISPLAY", type);
}

LONG Xe_PlatformGlobal::AddFrame(const Xe_WString& id, const Xe_WString& initialUrl, int left,
                                 int top, int width, int height, const Xe_WString& align,
                                 int index, int subIndex, const Xe_WString& style,
                                 Xe_Variant& result) {
    // Returns 0 with or without a handler, unlike NewWindow, so the return value does not show
    // whether a frame was added. AddFrameEx does the same.
    if (m_pEventHandler)
        m_pEventHandler->OnAddFrame(this, id, initialUrl, left, top, width, height, align, index,
                                    subIndex, style, result);
    return 0;
}

LONG Xe_PlatformGlobal::AddFrameEx(const Xe_WString& id, const Xe_WString& startUrl,
                                   const Xe_WString& sessionUrl, const Xe_WString& initialUrl,
                                   int left, int top, int width, int height,
                                   const Xe_WString& align, int index, int subIndex,
                                   const Xe_WString& style, Xe_Variant& result) {
    if (m_pEventHandler)
        m_pEventHandler->OnAddFrameEx(this, id, startUrl, sessionUrl, initialUrl, left, top, width,
                                      height, align, index, subIndex, style, result);
    return 0;
}

// ---- work done here

void Xe_PlatformGlobal::MoveWindow(int x, int y, int width, int height) {
    CWnd* main = AfxGetMainWnd();
    // The :: reaches the Windows function, which this method's own name would otherwise hide.
    // Before the main window exists there is nothing to move and the call is ignored.
    if (main && main->m_hWnd) ::MoveWindow(main->m_hWnd, x, y, width, height, TRUE);
}

void Xe_PlatformGlobal::Exec(const Xe_Variant& target, Xe_Variant&) {
    // Whether the launch worked is not passed on; the result argument is unused.
    OpenTarget(target.ToString(), false);
}

void Xe_PlatformGlobal::ExecBR(const Xe_Variant& url, Xe_Variant&) {
    OpenTarget(url.ToString(), true);
}

void Xe_PlatformGlobal::Play(const Xe_WString& file) {
    // SND_ASYNC makes the call return at once while the sound is still playing.
    if (!file.IsEmpty()) sndPlaySoundW(W(file), SND_ASYNC);
}

Xe_WString Xe_PlatformGlobal::GetRegistryValue(const Xe_WString& name) {
    Xe_WString text;
    // The application's own key is asked first, the common one second. A value stored as empty
    // text under the own key counts as missing, so the common value is returned instead. A host
    // key that PlainHostKey refuses skips straight to the common key.
    if (PlainHostKey(m_strHostKey)) {
        CRegistry own;
        if (own.OpenKey(CRegistry::currentUser, W(KeyPath(W(m_strHostKey)))))
            own.GetValue(W(name), text);
    }
    if (text.IsEmpty()) {
        CRegistry common;
        if (common.OpenKey(CRegistry::currentUser, W(KeyPath(u"Settings"))))
            common.GetValue(W(name), text);
    }
    return text;
}

// Only the application's own key is written: the common key holds the runtime's own
// settings (its component path picks the plug-in folders), which no script may change.
int Xe_PlatformGlobal::SetRegistryValue(const Xe_WString& name, const Xe_WString& value) {
    // Tested before CreateKey, so a refused host key or an empty name leaves no new key behind.
    if (!PlainHostKey(m_strHostKey) || name.IsEmpty()) return 0;
    CRegistry own;
    // Creates the key where GetRegistryValue only opens it, because the first write may find none.
    if (!own.CreateKey(CRegistry::currentUser, W(KeyPath(W(m_strHostKey))))) return 0;
    return own.SetValue(W(name), W(value)) ? 1 : 0;
}

int Xe_PlatformGlobal::Exit() {
    Xe_Variant answer;
    // Event 7 lets the script decide. Unlike BeforeExit, this does not change m_nExitPhase.
    FireGlobalEvent(7, nullptr, &answer);
    return Allows(answer) ? 1 : 0;
}

int Xe_PlatformGlobal::BeforeExit() {
    // Set before event 8 is fired, so code run by the event already sees an exit under way. A
    // refusal puts it back to -1; after consent it stays at 0, and Init resets it on the next
    // start.
    m_nExitPhase = 0;
    Xe_Variant answer;
    FireGlobalEvent(8, nullptr, &answer);
    if (Allows(answer)) return 1;
    m_nExitPhase = -1;
    return 0;
}

// The caller owns the returned handle and gives it back through DestroyFont. Null means the font
// has no face name or could not be turned into a LOGFONTW.
HFONT Xe_PlatformGlobal::CreateFontW(const Xe_FontInfo& font) {
    if (font.m_strFace.IsEmpty()) return nullptr;
    // Left unset here; it is read only after MakeLogFont has succeeded.
    LOGFONTW lf;
    if (!Xe_FontWin32::MakeLogFont(font, lf)) return nullptr;
    return CreateFontIndirectW(&lf);
}

int Xe_PlatformGlobal::DestroyFont(HFONT font) {
    if (!font) return 0;
    // The outcome is not checked, so 1 means only that the handle was not null. Windows does not
    // delete a font that is still selected into a device context.
    DeleteObject(font);
    return 1;
}

// ---- fixed answers: the application level has no window of its own

void Xe_PlatformGlobal::OnWait() {}

void Xe_PlatformGlobal::OnClose() {}

LONG Xe_PlatformGlobal::CheckNetwork(int) {
    return 0;
}

int Xe_PlatformGlobal::IsExistPhoneBook(const Xe_WString&) {
    return 0;
}

LONG Xe_PlatformGlobal::ConnectNetwork(Xe_Thread*) {
    return 0;
}

LONG Xe_PlatformGlobal::CloseConnection() {
    return 0;
}

LONG Xe_PlatformGlobal::ClickDefaultComponent(void*) {
    return -1;
}

LONG Xe_PlatformGlobal::ClickEscapeComponent(void*) {
    return -1;
}

int Xe_PlatformGlobal::GetHScroll() {
    return -1;
}

int Xe_PlatformGlobal::GetVScroll() {
    return -1;
}

// Gives -1 for whatever coordinate is passed, so the result must not be used as a position. The
// three conversions below do the same.
int Xe_PlatformGlobal::ClientToScreenX(Xe_Component*, int) {
    return -1;
}

int Xe_PlatformGlobal::ClientToScreenY(Xe_Component*, int) {
    return -1;
}

int Xe_PlatformGlobal::ScreenToClientX(Xe_Component*, int) {
    return -1;
}

int Xe_PlatformGlobal::ScreenToClientY(Xe_Component*, int) {
    return -1;
}

int Xe_PlatformGlobal::GetCurrentMonitor() {
    return -1;
}

Xe_Component* Xe_PlatformGlobal::GetLastComponent(int) {
    return nullptr;
}

Xe_Component* Xe_PlatformGlobal::GetFirstComponent(int) {
    return nullptr;
}

LONG Xe_PlatformGlobal::FireContainerStatus(XE_CONTAINERSTATUS) {
    return 0;
}

HWND Xe_PlatformGlobal::GetFocusedHwnd() {
    return nullptr;
}

void* Xe_PlatformGlobal::GetDefaultHandle() {
    return nullptr;
}

int Xe_PlatformGlobal::IsValidPopupWindow(Xe_Object*) {
    return 0;
}

Xe_ExprObject* Xe_PlatformGlobal::GetPopupWindowContext(const Xe_WString&) {
    return nullptr;
}

Xe_Component* Xe_PlatformGlobal::GetNextComponent(int) {
    return nullptr;
}

Xe_Component* Xe_PlatformGlobal::GetPrevComponent(int) {
    return nullptr;
}

Xe_Component* Xe_PlatformGlobal::GetCurrentComponent(int) {
    return nullptr;
}

// Closes nothing; the decision to leave is made in Exit and BeforeExit.
LONG Xe_PlatformGlobal::Close(const Xe_Variant&) {
    return 0;
}

LONG Xe_PlatformGlobal::SetScroll(int, int) {
    return 0;
}

LONG Xe_PlatformGlobal::SaveScreen(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

// Starts no process; Exec is the method here that launches something.
LONG Xe_PlatformGlobal::ExecProcess(const Xe_WString&, const Xe_WString&) {
    return 0;
}

LONG Xe_PlatformGlobal::OnAfterLoadCompleted(void*, void*) {
    return 0;
}

// Returns 1 although no cursor is changed.
int Xe_PlatformGlobal::SetWaitCursor(int) {
    return 1;
}

int Xe_PlatformGlobal::GetPopupWindowVarType(const Xe_WString&) {
    return 1000;
}

void Xe_PlatformGlobal::SetFocuseHwnd(HWND) {}

void Xe_PlatformGlobal::SetPoint(int, int) {}

void Xe_PlatformGlobal::SetStatus(const Xe_WString&) {}

void Xe_PlatformGlobal::SetTitle(const Xe_WString&) {}

void Xe_PlatformGlobal::SetTimer(const Xe_Variant&, const Xe_Variant&) {}

void Xe_PlatformGlobal::KillTimer(const Xe_Variant&) {}

void Xe_PlatformGlobal::ReleaseCapture() {}

void Xe_PlatformGlobal::SetCapture() {}

void Xe_PlatformGlobal::ConnectOptionDialog(Xe_Variant&) {}

// Does not navigate, and leaves the result as the caller passed it.
void Xe_PlatformGlobal::GoURL(const Xe_Variant&, Xe_Variant&) {}

void Xe_PlatformGlobal::InitWindowRect() {}

LONG Xe_PlatformGlobal::PrintScreen(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

void Xe_PlatformGlobal::TrackPopupMenu(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                       const Xe_WString&, const Xe_WString&, const Xe_WString&, int,
                                       int, const Xe_WString&, const Xe_Variant&, int, int) {}

const Xe_FontInfo* Xe_PlatformGlobal::GetFindFontInfo(HFONT font) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    // Looks only in the manager's font items. CreateFontW above adds nothing to them itself, so a
    // handle made there is not found on that account alone.
    return manager ? manager->m_fontItems.FindFontInfo(font) : nullptr;
}
