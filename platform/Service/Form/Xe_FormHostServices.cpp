// What a form needs from the world around it. Almost every request goes on to one of
// four places: the platform global, the top form of the window the form stands in
// (its window context), the host handler of that window context, or the form's own
// window; each answers a neutral value when its place is missing. The few requests
// with logic of their own (focus bookkeeping, drawing windowless components, Enter
// and Escape, menu items, the updater) are answered here.
#include <xeport/module.h>
#include <xeport/msgbox.h>
#include <xeport/process.h>
#include <xeport/user.h>
#include <xeport/wingdi.h>

#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormSettings.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

using xe_form::ArgCount;
using xe_form::ArgText;
using xe_form::AsContainer;
using xe_form::W;

namespace {

// Bit of the form's dialog state: the form holds the keyboard focus.
constexpr int kHasFocus = 0x1;
// Bit of the application's focus state word: a form's focus notification runs.
constexpr DWORD kFocusNotifying = 0x1;

// The top form of the window the form stands in, when that is another container.
Xe_Container* OtherWindowContext(Xe_Container& form) {
    Xe_Container* window = form.GetWindowContext();
    return window && window != &form ? window : nullptr;
}

// The host handler of the form's window context; null without one.
Xe_PlatformEventHandler* HostOf(Xe_Container& form) {
    Xe_Container* window = form.GetWindowContext();
    return window ? window->GetEventHandler() : nullptr;
}

// "TRUE" or "1" without regard to case.
bool IsTrueText(const Xe_WString& text) {
    return xe_stricmp2W(W(text), u"TRUE") == 0 || xe_stricmp2W(W(text), u"1") == 0;
}

// The optional second argument of IsExistVar and IsExistFunc.
int SearchAllArg(const Xe_VariantList* args) {
    if (ArgCount(args) < 2) return 0;
    const Xe_WString text = ArgText(args, 1);
    return !text.IsEmpty() && IsTrueText(text) ? 1 : 0;
}

} // namespace

// ---- passed to the platform global

LONG Xe_Form::CheckNetwork(int flag) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->CheckNetwork(flag) : 0;
}

int Xe_Form::IsExistPhoneBook(const Xe_WString& name) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->IsExistPhoneBook(name) : 0;
}

LONG Xe_Form::ConnectNetwork(Xe_Thread* thread) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->ConnectNetwork(thread) : 0;
}

LONG Xe_Form::CloseConnection() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->CloseConnection() : 0;
}

void Xe_Form::RunThread(Xe_CommParam* job) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->RunThread(job);
}

void Xe_Form::CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->CallBackFromMainWnd(threadId, object, data);
}

void Xe_Form::SetEventThreadDeleteParam(Xe_CommBase* receiver, Xe_CommParam* job) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->SetEventThreadDeleteParam(receiver, job);
}

LONG Xe_Form::DeleteCacheALL() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->DeleteCacheALL() : 0;
}

LONG Xe_Form::ResetCache() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->ResetCache() : 0;
}

void Xe_Form::InitError(tag_XE_ERRORMSG* messages, int count) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->InitError(messages, count);
}

void Xe_Form::ExecBR(const Xe_Variant& url, Xe_Variant& result) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->ExecBR(url, result);
}

void Xe_Form::Exec(const Xe_Variant& target, Xe_Variant& result) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->Exec(target, result);
}

Xe_WString Xe_Form::GetRegistryValue(const Xe_WString& name) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetRegistryValue(name) : Xe_WString();
}

int Xe_Form::SetRegistryValue(const Xe_WString& name, const Xe_WString& value) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->SetRegistryValue(name, value) : 0;
}

Xe_FontInfo* Xe_Form::GetDefaultFontInfo() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetDefaultFontInfo() : nullptr;
}

Xe_FontInfo* Xe_Form::GetDefaultFixedFontInfo() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetDefaultFixedFontInfo() : nullptr;
}

int Xe_Form::GetDefaultDisableBkColor() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetDefaultDisableBkColor() : -1;
}

int Xe_Form::GetDefaultDisableColor() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetDefaultDisableColor() : -1;
}

int Xe_Form::GetDefaultBkColor() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetDefaultBkColor() : -1;
}

int Xe_Form::GetDefaultColor() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetDefaultColor() : -1;
}

int Xe_Form::GetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                             Xe_Variant& result) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetPlatformInfo(type, subType, result) : -1;
}

int Xe_Form::ClearClipboard() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->ClearClipboard() : 0;
}

int Xe_Form::SetClipboard(const Xe_WString& format, const Xe_Variant* data) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->SetClipboard(format, data) : 0;
}

int Xe_Form::GetClipboard(const Xe_WString& format, Xe_Variant& result) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->GetClipboard(format, result) : 0;
}

void Xe_Form::ChangeDisplayType(const Xe_WString& type) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->ChangeDisplayType(type);
}

// The platform global's busy signal may run host code that closes this form: the form
// is read before it only, and its window context is told only while it still lives.
void Xe_Form::ShowProcDlg(Xe_CommParam* job, int begin) {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_Container* window = OtherWindowContext(*this);
    if (global) global->ShowProcDlg(job, begin);
    if (window && Xe_Object::IsValid(window)) window->ShowProcDlg(job, begin);
}

int Xe_Form::Exit() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->Exit() : 1;
}

// ---- passed to the window context when it is another form

void Xe_Form::ConnectOptionDialog(Xe_Variant& result) {
    if (Xe_Container* window = OtherWindowContext(*this)) window->ConnectOptionDialog(result);
}

void Xe_Form::Play(const Xe_WString& file) {
    if (Xe_Container* window = OtherWindowContext(*this)) window->Play(file);
}

void Xe_Form::Alert(const Xe_WString& message) {
    if (Xe_Container* window = OtherWindowContext(*this)) window->Alert(message);
}

void Xe_Form::Confirm(const Xe_WString& message, Xe_Variant& result) {
    if (Xe_Container* window = OtherWindowContext(*this)) window->Confirm(message, result);
}

void Xe_Form::SetStatus(const Xe_WString& status) {
    if (Xe_Container* window = OtherWindowContext(*this)) window->SetStatus(status);
}

void Xe_Form::SetPoint(int x, int y) {
    if (Xe_Container* window = OtherWindowContext(*this)) window->SetPoint(x, y);
}

void Xe_Form::InitWindowRect() {
    if (Xe_Container* window = OtherWindowContext(*this)) window->InitWindowRect();
}

LONG Xe_Form::ExecProcess(const Xe_WString& program, const Xe_WString& command) {
    Xe_Container* window = OtherWindowContext(*this);
    return window ? window->ExecProcess(program, command) : -1;
}

LONG Xe_Form::FireRButtonDown(Xe_Component* component, UINT flags, POINT point) {
    Xe_Container* window = OtherWindowContext(*this);
    return window ? window->FireRButtonDown(component, flags, point) : -1;
}

LONG Xe_Form::FireRButtonUp(Xe_Component* component, UINT flags, POINT point) {
    Xe_Container* window = OtherWindowContext(*this);
    return window ? window->FireRButtonUp(component, flags, point) : -1;
}

LONG Xe_Form::Close(const Xe_Variant& returnValue) {
    Xe_Container* window = OtherWindowContext(*this);
    return window ? window->Close(returnValue) : -1;
}

int Xe_Form::GetPopupWindowVarType(const Xe_WString& name) {
    Xe_Container* window = OtherWindowContext(*this);
    return window ? window->GetPopupWindowVarType(name) : 1000;
}

Xe_ExprObject* Xe_Form::GetPopupWindowContext(const Xe_WString& name) {
    Xe_Container* window = OtherWindowContext(*this);
    return window ? window->GetPopupWindowContext(name) : nullptr;
}

int Xe_Form::IsValidPopupWindow(Xe_Object* object) {
    Xe_Container* window = OtherWindowContext(*this);
    return window ? window->IsValidPopupWindow(object) : 0;
}

// ---- passed to the host handler of the window context

void Xe_Form::AddLog(const Xe_WString& text, int kind) {
    if (Xe_PlatformEventHandler* host = HostOf(*this)) host->OnAddLog(text, kind);
}

int Xe_Form::SetWaitCursor(int on) {
    Xe_PlatformEventHandler* host = HostOf(*this);
    if (!host) return 0;
    host->OnCommunication(on, 1);
    return 1;
}

void Xe_Form::SetCapture() {
    if (Xe_PlatformEventHandler* host = HostOf(*this)) host->OnCapture(1);
}

void Xe_Form::ReleaseCapture() {
    if (Xe_PlatformEventHandler* host = HostOf(*this)) host->OnCapture(0);
}

void Xe_Form::Dialog(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                     const Xe_WString& openStyle, int left, int top, Xe_Variant& result) {
    if (Xe_PlatformEventHandler* host = HostOf(*this))
        host->OnDialog(this, url, argument, width, height, openStyle, left, top, result);
}

LONG Xe_Form::Open(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                   const Xe_WString& openStyle, int left, int top, Xe_Variant& result) {
    Xe_PlatformEventHandler* host = HostOf(*this);
    return host ? host->OnOpen(this, url, argument, width, height, openStyle, left, top, result)
                : -1;
}

LONG Xe_Form::NewWindow(const Xe_WString& id, const Xe_WString& url, const Xe_WString& argument,
                        int width, int height, const Xe_WString& openStyle, int left, int top,
                        Xe_Variant& result) {
    Xe_PlatformEventHandler* host = HostOf(*this);
    return host ? host->OnNewWindow(this, id, url, argument, width, height, openStyle, left, top,
                                    result)
                : -1;
}

LONG Xe_Form::NewWindowEx(const Xe_WString& id, const Xe_WString& startUrl,
                          const Xe_WString& sessionUrl, const Xe_WString& url,
                          const Xe_WString& argument, int width, int height,
                          const Xe_WString& openStyle, int left, int top, Xe_Variant& result) {
    Xe_PlatformEventHandler* host = HostOf(*this);
    return host ? host->OnNewWindowEx(this, id, startUrl, sessionUrl, url, argument, width, height,
                                      openStyle, left, top, result)
                : -1;
}

LONG Xe_Form::ArrangeWindow(const Xe_WString& arrangeStyle) {
    Xe_PlatformEventHandler* host = HostOf(*this);
    return host ? host->OnArrangeWindow(this, arrangeStyle) : -1;
}

void Xe_Form::UserNotify(int id, const WCHAR* message) {
    if (Xe_PlatformEventHandler* host = HostOf(*this)) host->OnUserNotify(id, message);
}

LONG Xe_Form::AddFrame(const Xe_WString& id, const Xe_WString& initialUrl, int left, int top,
                       int width, int height, const Xe_WString& align, int index, int subIndex,
                       const Xe_WString& style, Xe_Variant& result) {
    Xe_PlatformEventHandler* host = HostOf(*this);
    return host ? host->OnAddFrame(this, id, initialUrl, left, top, width, height, align, index,
                                   subIndex, style, result)
                : 0;
}

LONG Xe_Form::AddFrameEx(const Xe_WString& id, const Xe_WString& startUrl,
                         const Xe_WString& sessionUrl, const Xe_WString& initialUrl, int left,
                         int top, int width, int height, const Xe_WString& align, int index,
                         int subIndex, const Xe_WString& style, Xe_Variant& result) {
    Xe_PlatformEventHandler* host = HostOf(*this);
    return host ? host->OnAddFrameEx(this, id, startUrl, sessionUrl, initialUrl, left, top, width,
                                     height, align, index, subIndex, style, result)
                : 0;
}

// ---- answered by the form itself

const WCHAR* Xe_Form::GetDefaultProp() const {
    return u"id";
}

void Xe_Form::SetTitle(const Xe_WString& title) {
    m_strTitleText = title;
}

void Xe_Form::GoURL(const Xe_Variant& url, Xe_Variant&) {
    SetURL(url);
}

LONG Xe_Form::EndScriptService(int flag) {
    const LONG result = Xe_Container::EndScriptService(flag);
    if (result == 0 && flag == 1) InitStyleEnv();
    return result;
}

// Design-time hooks: a running form keeps nothing of what it builds.
void Xe_Form::CreateComponentInfo(Xe_ComponentWrapper*, const Xe_NamedStrList*,
                                  const Xe_DOMElement*, int) {}

void Xe_Form::CreateDatasetInfo(Xe_DatasetComp*, const Xe_NamedStrList*, const Xe_DOMElement*) {}

void Xe_Form::CreateFormInfo(const Xe_NamedStrList*, const Xe_DOMElement*) {}

// The component rectangle; a top form only records it, its host places the window.
LONG Xe_Form::_MoveWindow(int left, int top, int width, int height) {
    m_rect.left = left;
    m_rect.top = top;
    m_rect.right = left + width;
    m_rect.bottom = top + height;
    if (m_bEmbedded && m_pFormWnd) m_pFormWnd->MoveWindow(left, top, width, height);
    return 0;
}

// ---- passed to the form window

void Xe_Form::Idle() {
    if (m_pFormWnd) m_pFormWnd->Idle();
}

void Xe_Form::Reload() {
    if (m_pFormWnd) m_pFormWnd->LoadForm();
}

void* Xe_Form::GetDefaultHandle() {
    return m_pFormWnd ? (void*)m_pFormWnd->GetDefaultHandle() : nullptr;
}

// OnFocus once per arrival of the keyboard focus, not again while it moves between the
// form's own controls; OnKillFocus when it leaves. An embedded form tells the form it
// stands in, so that form keeps its own bookkeeping.
void Xe_Form::SetFocuseHwnd(HWND hwnd) {
    if (m_nLoadState != XE_CONTAINER_STARTED || IsInit()) return;
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    const HWND own = GetHandle();
    const bool inside = hwnd == own || (own && hwnd && IsChild(own, hwnd) == 1);

    if (!inside) {
        m_nDialogState &= ~kHasFocus;
        if (global) global->m_nFocusState |= kFocusNotifying;
        FireEvent(XE_EVENT_ONKILLFOCUS, nullptr, nullptr);
        if (global && Xe_Object::IsValid(global)) global->m_nFocusState &= ~kFocusNotifying;
        // A script may have closed the form from its handler.
        if (!Xe_Object::IsValid(this)) return;
        if (m_bEmbedded)
            if (Xe_Container* parent = AsContainer(m_pParent)) parent->SetFocuseHwnd(hwnd);
        return;
    }

    // The window remembers the focused child, so the focus comes back to it.
    if (m_pFormWnd && hwnd && own && IsChild(own, hwnd) == 1) m_pFormWnd->SetFocuseHwnd(hwnd);

    if (!m_bEmbedded) {
        if (m_nDialogState & kHasFocus) return;
        m_nDialogState |= kHasFocus;
        FireEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
        return;
    }

    Xe_Container* parent = AsContainer(m_pParent);
    if (m_strOpenType.CompareNoCase(u"popupdiv") == 0) {
        if (m_nDialogState & kHasFocus) return;
    } else if (m_nDialogState & kHasFocus) {
        if (!parent) return;
        Xe_Form* outer = dynamic_cast<Xe_Form*>(parent);
        if (outer && (outer->m_nDialogState & kHasFocus) && parent->GetFocusedHwnd() == own) return;
    }
    m_nDialogState |= kHasFocus;
    if (parent) parent->SetFocuseHwnd(hwnd && own ? own : nullptr);
    if (!Xe_Object::IsValid(this)) return;
    FireEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
}

LONG Xe_Form::OnDraw(HDC dc, int x, int y) {
    if (m_nLoadState == XE_CONTAINER_IDLE || m_nLoadState == XE_CONTAINER_CLOSING) return 0;
    const int everyRect = IsWin98();
    for (int i = 0; i < m_components.Count(); ++i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        if (!component) continue;
        const int style = component->GetComponentStyle();
        const bool drawnHere = style == XE_COMSTYLE_WINDOWLESS ||
                               (style == XE_COMSTYLE_NONVISUAL ? IsDesignTime() != 0
                                                               : component->GetHandle() == nullptr);
        if (!drawnHere) continue;
        RECT rect = wrapper->GetRect();
        OffsetRect(&rect, -x, -y);
        if (everyRect || RectVisible(dc, &rect) == 1) wrapper->OnDraw(dc, x, y);
    }
    return 0;
}

LONG Xe_Form::OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                      const Xe_Variant& value) {
    if (m_nLoadState != XE_CONTAINER_IDLE && m_nLoadState != XE_CONTAINER_CLOSING) {
        for (int i = 0; i < m_components.Count(); ++i) {
            Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
            Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
            if (!component) continue;
            component->OnAmbientPropertyChange(name, flag, args, value);
            if (component->GetComponentStyle() == XE_COMSTYLE_CONTAINER) component->Redraw(flag);
        }
    }
    if (name.CompareNoCase(u"Style") == 0) OnRedraw(flag);
    return 0;
}

namespace {

// Enter or Escape: the form's own part for the key when it has a window, else the
// first form inside that takes the key. 0 when one did, else -1.
LONG ClickKeyComponent(Xe_ComponentWrapper* own, Xe_ComponentWrapperList& components,
                       LONG (Xe_Container::*ask)(void*), void* target) {
    if (own && own->GetHandle()) {
        own->FireEvent(XE_EVENT_ONCLICK);
        return 0;
    }
    for (int i = 0; i < components.Count(); ++i) {
        Xe_ComponentWrapper* wrapper = components.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        if (!component || component->GetComponentStyle() != XE_COMSTYLE_CONTAINER) continue;
        Xe_Container* inner = AsContainer(component);
        if (inner && (inner->*ask)(target) == 0) return 0;
    }
    return -1;
}

} // namespace

LONG Xe_Form::ClickDefaultComponent(void* target) {
    return ClickKeyComponent(m_pDefaultComponent, m_components,
                             &Xe_Container::ClickDefaultComponent, target);
}

LONG Xe_Form::ClickEscapeComponent(void* target) {
    return ClickKeyComponent(m_pEscapeComponent, m_components, &Xe_Container::ClickEscapeComponent,
                             target);
}

// Edits the menu document the application holds; the host reads it from there. Each
// segment of the dotted id names an item of the next level down. Only element
// children count: text between the items is passed over.
void Xe_Form::EnableMenuItem(const Xe_WString& id, int enabled) {
    Xe_DOMElement* menu =
        m_pPlatformGlobal ? const_cast<Xe_DOMElement*>(m_pPlatformGlobal->m_pMenuInfo) : nullptr;
    if (!menu) return;
    Xe_WStrList segments;
    segments.Parse(W(id), u".", '\\', 0, 1, 1, 1, 0);
    if (!menu->IsHaveChild()) return;

    Xe_DOMElement* level = menu;
    Xe_DOMElement* match = nullptr;
    for (int s = 0; s < segments.Count(); ++s) {
        const Xe_WString& segment = segments[s];
        match = nullptr;
        const int count = level->GetChildCount();
        for (int i = 0; i < count; ++i) {
            Xe_DOMElement* child = level->GetChildElement(i);
            if (!child) break;
            if (!xe_form::IsElement(child)) continue;
            const Xe_NamedStr* itemId = child->GetAttrItem(u"id");
            if (!itemId) break;
            if (xe_stricmp2W(W(itemId->Str()), W(segment)) == 0) {
                match = child;
                break;
            }
        }
        if (match && match->IsHaveChild()) level = match;
    }
    if (match)
        match->AddAttrStr(Xe_WString(u"Enable"), Xe_WString(enabled ? u"True" : u"False"), 1);
}

// ---- the updater

namespace {

constexpr const WCHAR* kUpdaterName = u"KvRododer331";
constexpr const WCHAR* kUserKeyPath = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\";

bool IsSeparator(WCHAR c) {
    return c == u'/' || c == u'\\';
}

bool IsAbsolute(const Xe_WString& path) {
    return !path.IsEmpty() && path.GetAt(0) == u'/';
}

// Joins a folder and a file name with "/".
Xe_WString JoinPath(const Xe_WString& folder, const WCHAR* name) {
    Xe_WString path = folder;
    if (path.IsEmpty() || !IsSeparator(path.GetAt(path.GetLength() - 1))) path += u"/";
    path += name;
    return path;
}

// The folder of the document command's program, up to its last separator; empty when
// the key or the value is missing.
Xe_WString DocumentCommandFolder() {
    CRegistry key;
    if (!key.OpenKey(HKEY_CLASSES_ROOT, u"DoDodavi330.Document\\shell\\open\\command", KEY_READ))
        return Xe_WString();
    Xe_WString command;
    if (!key.GetValue(nullptr, command)) return Xe_WString();
    for (int i = command.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(command.GetAt(i))) return command.Left(i + 1);
    return command;
}

// The folder of the running program.
Xe_WString ProgramFolder() {
    const std::string path = xeport::ProgramPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return Xe_WString();
    return Xe_WString(path.substr(0, slash + 1).c_str(), -1, 65001);
}

// The updater's absolute path: a configured "LauncherExe" of the settings key when it
// is absolute, else the document command's folder when that is absolute, else the
// configured updater folder (the program's folder by default). Scripts write the host
// key through SetReg, so nothing there decides what is run.
Xe_WString UpdaterPath() {
    CRegistry settings;
    Xe_WString settingsPath(kUserKeyPath);
    settingsPath += u"settings";
    if (settings.OpenKey(HKEY_CURRENT_USER, W(settingsPath), KEY_READ)) {
        Xe_WString launcher;
        if (settings.GetValue(u"LauncherExe", launcher) && IsAbsolute(launcher)) return launcher;
    }
    const Xe_WString folder = DocumentCommandFolder();
    if (IsAbsolute(folder)) return JoinPath(folder, kUpdaterName);
    Xe_WString configured = XeGetFormSettings().strUpdaterFolder;
    if (!IsAbsolute(configured)) configured = ProgramFolder();
    return JoinPath(configured, kUpdaterName);
}

} // namespace

void Xe_Form::ExecUpdater() {
    if (Xe_Container* window = OtherWindowContext(*this)) {
        window->ExecUpdater();
        return;
    }
    const Xe_WString program = UpdaterPath();
    const Xe_WString hostKey = m_pPlatformGlobal ? m_pPlatformGlobal->m_strHostKey : Xe_WString();
    const Xe_WString startUrl =
        m_pPlatformGlobal ? m_pPlatformGlobal->m_strStartURL : Xe_WString();
    const LPCWSTR argv[] = {u"-D", u"WIN32U", u"-V", u"3.3",  u"-K", W(hostKey),
                            u"-X", W(startUrl), u"-L", u"TRUE", u"-R", u"FALSE"};
    if (xeport::ProcessStartDetached(W(program), argv, (int)(sizeof argv / sizeof argv[0])))
        return;
    Xe_WString text;
    if (m_pPlatformGlobal && m_pPlatformGlobal->GetCodePage() == 949) {
        text = u"'";
        text += kUpdaterName;
        text += u"'를 실행하는데 실패하였습니다.";
    } else {
        text = u"Fail to run '";
        text += kUpdaterName;
        text += u"'";
    }
    MessageBoxW(GetHandle(), W(text), nullptr, MB_OK);
}

// ---- script methods of every form

LONG Xe_Form::IsExistVar(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"IsExistVar", u"IsExistVar(varid[,searchallflag])");
    result = (LONG)IsExistVar(ArgText(args, 0), SearchAllArg(args));
    return 0;
}

LONG Xe_Form::IsExistFunc(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"IsExistFunc", u"IsExistFunc(varid[,searchallflag])");
    result = (LONG)IsExistFunc(ArgText(args, 0), SearchAllArg(args));
    return 0;
}

LONG Xe_Form::ResizeScroll(const Xe_VariantList*, Xe_Variant&) {
    if (m_bScroll == 1 && m_pFormWnd) ResizeScroll();
    return 0;
}

// The handle of the host window that holds the form, as the number scripts see.
LONG Xe_Form::GetHandle(const Xe_VariantList*, Xe_Variant& result) {
    if (HWND own = GetHandle()) result = (LONG)(UINT_PTR)GetParent(own);
    return 0;
}

Xe_FormSettings& XeGetFormSettings() {
    static Xe_FormSettings settings;
    return settings;
}
