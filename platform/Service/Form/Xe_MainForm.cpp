// The top form of a single-form host: its life with the host window and the platform
// global, its position and size rules, the attributes it writes back, and the windows
// it opened from script.
#include "XePlatformLib/Xe_MainForm.h"

#include <xeport/threadid.h>

#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Goes into each system report together with the source line, so a logged message can be traced to
// the place that raised it.
const char kSource[] = "Service\\Form\\Xe_MainForm";
const int kNoProperty = XE_MSG_NO_PROPERTY;
const int kBadArgument = XE_MSG_BAD_ARGUMENT;
const int kWrongUsage = XE_MSG_TWO_LINES;

} // namespace

// Starts as a form that is not embedded, so width and height go through Size rather than the
// component's own setters. OnReqCache relies on m_bScroll starting as 1, because it writes scroll
// only when it is off.
Xe_MainForm::Xe_MainForm() : m_hParentWnd(nullptr) {
    m_bEmbedded = 0;
    m_bScroll = 1;
    m_strWorkArea = u"true";
    m_strPidAttrib = u"7";
}

Xe_MainForm::~Xe_MainForm() {}

// Ties the form to the platform global and its parent context, either of which may be null. The
// calling thread's id is registered with the global; Destroy releases the id of the thread it runs
// on, so both must be called on the same thread to balance.
void Xe_MainForm::Init(Xe_PlatformGlobal* global, Xe_Container* parentContext) {
    m_bEmbedded = 0;
    SetPlatformGlobal(global);
    m_pContainer = parentContext;
    SetParentCtx(parentContext);
    if (global) global->AddID(GetCurrentThreadId());
}

// Stores the rectangle, parent and design mode before creating the component. TRUE means
// CreateComponent answered 0; whether a window exists is checked separately, so showing it and
// recording its handle do not depend on that answer.
BOOL Xe_MainForm::Create(HWND parent, RECT& rect, int controlId, int designTime) {
    SetRect(rect);
    m_hParentWnd = parent;
    m_bDesignTime = designTime;
    Xe_WString name = GetID();
    // A form without an ID still needs a name to be created under.
    if (name.IsEmpty()) name = u"Xe_MainForm_";
    const LONG made = CreateComponent(name, nullptr, nullptr, controlId, designTime);
    if (Xe_FormWin32* window = GetFormWnd(); window && window->GetSafeHwnd()) {
        // A window that is already visible is left alone; otherwise the form's Visible property
        // decides between showing it and keeping it hidden.
        if (!::IsWindowVisible(window->GetSafeHwnd())) window->ShowWindow(GetVisible() ? 1 : 0);
        Xe_PlatformGlobal* global = GetPlatformGlobal();
        if (global && global->m_pHostRecord) global->m_pHostRecord->hWnd = window->GetSafeHwnd();
    }
    return made == 0 ? TRUE : FALSE;
}

// The event handler is set before the base class receives the URL, so it is already in place for
// whatever that call starts.
void Xe_MainForm::SetURL(Xe_PlatformEventHandler* handler, Xe_WString& url, Xe_WString& frameName) {
    SetEventHandler(handler);
    Xe_Form::SetURL(Xe_Variant(url));
    m_strCompanion = frameName;
}

// Undoes Init and Create. The thread id is released only if a global is set, but the component and
// its font are destroyed either way.
void Xe_MainForm::Destroy() {
    if (Xe_PlatformGlobal* global = GetPlatformGlobal()) global->ReleaseID(GetCurrentThreadId());
    OnDestroyComponent();
    Xe_Component::DestroyFont();
}

HWND Xe_MainForm::GetParentWnd() {
    return m_hParentWnd;
}

LONG Xe_MainForm::ReservedMethod(const Xe_WString& name, void* first, void* second) {
    return Xe_Form::ReservedMethod(name, first, second);
}

// ---- position and size

LONG Xe_MainForm::Position(const WCHAR* name, Xe_Variant*) {
    // Shared by the getters and setters of Left and Top. Once the form is initialised it answers 0
    // and leaves the value untouched; before that it answers -2 and, if the container logs system
    // errors, reports the property name.
    if (m_bInit) return 0;
    if (m_pContainer && m_pContainer->IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg(kNoProperty, kSource, __LINE__, (const WCHAR*)m_strID, name,
                      (const WCHAR*)nullptr);
        m_pContainer->OnSystemError(report);
    }
    return -2;
}

LONG Xe_MainForm::get_Left(const Xe_VariantList*, Xe_Variant& result) {
    return Position(u"left", &result);
}

LONG Xe_MainForm::set_Left(const Xe_VariantList*, const Xe_Variant&) {
    return Position(u"left", nullptr);
}

LONG Xe_MainForm::get_Top(const Xe_VariantList*, Xe_Variant& result) {
    return Position(u"top", &result);
}

LONG Xe_MainForm::set_Top(const Xe_VariantList*, const Xe_Variant&) {
    return Position(u"top", nullptr);
}

// Sets the width when the first argument is nonzero, else the height. Only an initialised form
// changes; before that a negative value at design time is refused with kBadArgument, and at run
// time the call is at most logged as wrong usage and still answers 0.
LONG Xe_MainForm::Size(int width, const Xe_Variant& value) {
    const int v = value.ToInteger();
    const int logging = m_pContainer && m_pContainer->IsSystemLogMode();
    if (!m_bInit && m_bDesignTime && v < 0) {
        if (logging) {
            Xe_Result report;
            report.AddMsg(kBadArgument, kSource, __LINE__, (const WCHAR*)m_strID,
                          width ? u"Width" : u"Height", (const WCHAR*)nullptr);
            m_pContainer->OnSystemError(report);
        }
        return kBadArgument;
    }
    if (m_bInit) {
        // The left or top edge stays and the opposite one moves: left 100, right 500 and a new
        // width of 300 give right 400. The sum is made in 64 bits because adding two large ints
        // would overflow.
        if (width && m_rect.right - m_rect.left != v)
            m_rect.right = (int)((long long)m_rect.left + v);
        else if (!width && m_rect.bottom - m_rect.top != v)
            m_rect.bottom = (int)((long long)m_rect.top + v);
    } else if (!m_bDesignTime && logging) {
        Xe_WString where;
        where.Format(u"%s - Wrong Usage : SDI/MDI, KestrovaX, Dialog or Open Window",
                     (const WCHAR*)m_strID);
        Xe_Result report;
        report.AddMsg(kWrongUsage, kSource, __LINE__, (const WCHAR*)where,
                      u"Cannot sett to Width or height for main form of SDI/ MDI-ChildFrame, "
                      u"KestrovaX, Dialog, or Open Window.\n"
                      u"You must use to change size of window then window.width or "
                      u"window.height\n",
                      (const WCHAR*)nullptr);
        m_pContainer->OnSystemError(report);
    }
    return 0;
}

// An embedded form is sized like any other component; only a form standing alone follows the rules
// in Size.
LONG Xe_MainForm::set_Width(const Xe_VariantList* args, const Xe_Variant& value) {
    if (m_bEmbedded) return Xe_Component::set_Width(args, value);
    return Size(1, value);
}

LONG Xe_MainForm::set_Height(const Xe_VariantList* args, const Xe_Variant& value) {
    if (m_bEmbedded) return Xe_Component::set_Height(args, value);
    return Size(0, value);
}

// ---- the attributes written back

LONG Xe_MainForm::OnReqCache(Xe_NamedStrList& attributes) {
    // Adds only values that differ from their defaults, so an attribute left out means the
    // default: no border or NONE, scrolling on, empty icon and description, default tool tip font.
    AddTitleAttributes(attributes);
    if (!m_strBorder.IsEmpty() && m_strBorder.CompareNoCase(u"NONE") != 0)
        attributes.AddStr(u"Border", m_strBorder, 1);
    if (!m_bScroll) attributes.AddStr(u"scroll", Xe_WString(u"false"), 1);
    if (!m_strIcon.IsEmpty()) attributes.AddStr(u"Icon", m_strIcon, 1);
    if (!m_strDescription.IsEmpty()) attributes.AddStr(u"Description", m_strDescription, 1);
    const Xe_FontInfo* tip = GetToolTipFont();
    if (tip && !tip->IsDefault()) attributes.AddStr(u"ToolTipFont", tip->GetSaveStr(), 1);
    return 0;
}

// ---- windows opened from script

int Xe_MainForm::GetPopupWindowVarType(const Xe_WString& name) {
    // Looks the name up among the windows opened from script and answers 49 when one is found,
    // 1000 when not.
    return m_windowList.FindContainer(name) ? 49 : 1000;
}

int Xe_MainForm::IsValidPopupWindow(Xe_Object* object) {
    // The pointer is checked with IsValid before the list is searched, because a script can still
    // hold an object that is gone.
    if (!object || !Xe_Object::IsValid(object)) return 0;
    // Searching by object gives an index, where 0 is a valid hit, so the test is >= 0. Searching
    // by name, as the functions around this one do, gives a pointer instead.
    return m_windowList.FindContainer(object) >= 0 ? 1 : 0;
}

// Uses the same lookup as GetPopupWindowVarType, where a null pointer means no window has that
// name.
Xe_ExprObject* Xe_MainForm::GetPopupWindowContext(const Xe_WString& name) {
    return m_windowList.FindContainer(name);
}
