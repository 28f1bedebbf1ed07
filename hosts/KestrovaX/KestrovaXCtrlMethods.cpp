// The form control's methods: the application's global variables, the form's reload,
// stop, close, script and size, the forms of several controls linked into one context
// tree, pictures of images, and what a host needs to size dialog frames.
#include <xeport/olectl.h>
#include <xeport/userinput.h>

#include "hosts/KestrovaX/KestrovaXControls.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "hosts/KestrovaX/Xe_KestrovaWin32Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// The length is taken from the string itself, so a zero character inside the text does not cut the
// copy short. An empty string is answered without touching its buffer.
std::u16string U16(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

// A null pointer from the host becomes the empty string, so the methods below need no null test on
// their text arguments.
Xe_WString Xe(LPCOLESTR s) {
    return Xe_WString(s ? s : u"");
}

// Null comes back both for a null object and for one that is not a container. SelectedWalk relies
// on both to end its climb.
Xe_Container* AsContainer(Xe_ExprObject* object) {
    return dynamic_cast<Xe_Container*>(object);
}

// The focus-state bits the method reads and writes.
constexpr DWORD kFocusHeld = 0x1;
// Set by SetActivate(TRUE) while the focus is held. While it stands, a further SetActivate(TRUE)
// sends no second activation.
constexpr DWORD kActivatedWhileHeld = 0x8;
// Compared with >=, so it is met by any bit from 0x400 upwards and not just by this one.
constexpr DWORD kFocusCounter = 0x400;

const char16_t kBinarySource[] = u"[Source is encodded to binary]";

} // namespace

// ---- the selected context

// From the selected context up its parents while it holds no document; the topmost
// is taken as it is.
Xe_Container* CKestrovaXCtrl::SelectedWalk() const {
    // Null means that nothing is selected or that the selected object is gone. Each caller has its
    // own fallback: the URL and source getters take the top form, Reload reloads nothing.
    Xe_Container* context = m_pForm ? m_pForm->m_pSelectedContext : nullptr;
    if (!context || !Xe_Object::IsValid(context)) return nullptr;
    // With A inside B inside the top form T, an empty A and a B holding a document give B. If B is
    // empty too the walk ends at T, even when T has no document either.
    while (context->GetDocumentSource().GetLength() == 0) {
        Xe_Container* parent = AsContainer(context->GetParentCtx());
        if (!parent) break;
        context = parent;
        if (!parent->GetParentCtx()) break;
    }
    return context;
}

std::u16string CKestrovaXCtrl::GetSelectedURL() {
    if (!m_pForm) return std::u16string();
    Xe_Container* context = SelectedWalk();
    // A walked context that is not a form leaves this null and gives an empty text, not the top
    // form's address. The top form stands in when there was no usable selection at all.
    Xe_Form* form = context ? dynamic_cast<Xe_Form*>(context) : m_pForm;
    if (!form) return std::u16string();
    Xe_Variant url;
    form->GetURL(url);
    return U16(url.ToString());
}

std::u16string CKestrovaXCtrl::GetSelectedSource() {
    if (!m_pForm) return std::u16string();
    Xe_Container* context = SelectedWalk();
    if (!context) context = m_pForm;
    const Xe_Buffer& source = context->GetDocumentSource();
    // The binary form has to be sorted out before the charset search and the conversion below,
    // which both treat the bytes as text. The host gets a fixed notice instead.
    if (Xe_XmlDOM::IsBin(source)) return kBinarySource;
    const char* text = (const char*)source.GetPtr(0);
    const int length = source.GetLength();
    if (!text || length <= 0) return std::u16string();
    unsigned int codePage = 0;
    Xe_AString charset;
    if (Xe_XmlDOM::GetCharSet_A(text, length, charset)) codePage = xe_findcodepageA(charset);
    // Zero means still undecided: the document declared no charset, or its name led to no code
    // page. The locale's code page is then used.
    if (!codePage) codePage = XeGetLocaleCP();
    return U16(Xe_WString(text, length, codePage));
}

// ---- the application's variables

BOOL CKestrovaXCtrl::SetGlobalVariableValue(LPCOLESTR id, LPCOLESTR value) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->SetCtxVar(Xe(id), Xe_Variant(Xe(value)), 1);
    return TRUE;
}

std::u16string CKestrovaXCtrl::GetGlobalVariableValue(LPCOLESTR id) {
    if (!m_pPlatformGlobal) return std::u16string();
    Xe_Variant value;
    // A result other than 0 counts as not found. The host gets the same empty text for an unknown
    // variable, an empty one and a platform that has not started.
    if (m_pPlatformGlobal->GetCtxVar(Xe(id), nullptr, &value) != 0) return std::u16string();
    return U16(value.ToString());
}

// ---- the form

void CKestrovaXCtrl::Stop() {
    if (m_pForm && m_pForm->GetPlatformGlobal())
        m_pForm->GetPlatformGlobal()->GetCacheMng()->Stop(nullptr, 1);
}

void CKestrovaXCtrl::Reload() {
    if (!m_pForm) return;
    // Without a selection the whole form is loaded again. With one, just the context that
    // SelectedWalk settles on is.
    if (!m_pForm->m_pSelectedContext) {
        m_pForm->Reload();
        return;
    }
    if (Xe_Container* context = SelectedWalk()) context->Reload();
    // A selection serves one reload. This also drops a selection whose object is gone, so the next
    // call reloads the whole form.
    m_pForm->m_pSelectedContext = nullptr;
}

LONG CKestrovaXCtrl::SetVariable(LPCOLESTR argument) {
    const Xe_WString text = Xe(argument);
    // Both a missing form and an empty argument give -1 before the form is asked.
    if (!m_pForm || text.IsEmpty()) return -1;
    return m_pForm->SetVariableStr(text, 3);
}

LONG CKestrovaXCtrl::GetWidth() {
    if (!m_pForm) return -1;
    const RECT r = m_pForm->GetRect();
    // The subtraction is done in 64 bits so that it cannot overflow. A reversed rectangle still
    // gives a positive width: left 300 and right 100 make -200, returned as 200. The -1 above
    // stands for no form.
    const long long d = (long long)r.right - r.left;
    return (LONG)(d < 0 ? -d : d);
}

LONG CKestrovaXCtrl::GetHeight() {
    if (!m_pForm) return -1;
    const RECT r = m_pForm->GetRect();
    const long long d = (long long)r.bottom - r.top;
    return (LONG)(d < 0 ? -d : d);
}

BOOL CKestrovaXCtrl::CallScript(LPCOLESTR expression) {
    if (!m_pForm) return FALSE;
    Xe_Variant value;
    m_pForm->CallScript(Xe(expression), value);
    return TRUE;
}

BOOL CKestrovaXCtrl::IsDestroyWindow() {
    // With no form, or with the platform in exit phase 3, the window may go at once and the
    // scripts are not asked.
    if (!m_pForm || (m_pPlatformGlobal && m_pPlatformGlobal->m_nExitPhase == 3)) return TRUE;
    // Ending takes two calls: 0 asks, and -1 is a refusal that keeps the window; 1 then carries it
    // out. Exit uses the same pair, so the order must stay the same in both.
    if (m_pForm->EndScriptService(0) == -1) return FALSE;
    m_pForm->EndScriptService(1);
    return TRUE;
}

BOOL CKestrovaXCtrl::Close() {
    if (!m_pForm) return FALSE;
    // Only -1 is a refusal; every other result counts as closed.
    return m_pForm->Close(Xe_Variant((LONG)0)) == -1 ? FALSE : TRUE;
}

void CKestrovaXCtrl::ResetPosition() {
    // A guard already set means that a move or resize is in progress, and reporting the position
    // from inside it would start another round.
    if (!m_pForm || m_nResizeGuard != 0 || !m_hWnd) return;
    // OnWindowPosChanged takes the guard only when it is 0 and clears only its own value 3, so the
    // 1 set here outlasts a position change caused by the calls below.
    m_nResizeGuard = 1;
    RECT mine{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &mine);
    if (Xe_FormWin32* window = m_pForm->GetFormWnd()) window->FireSetMove(mine.left, mine.top);
    if (Xe_PlatformGlobal* global = m_pPlatformGlobal) {
        // The platform is told about the outermost window, not the control. Edges become a size
        // here: left 100 and right 900 give a width of 800. If no root window is found, zeros are
        // passed.
        RECT root{0, 0, 0, 0};
        if (const HWND top = GetAncestor(m_hWnd, GA_ROOT)) ::GetWindowRect(top, &root);
        global->SetwindowRect(root.left, root.top, root.right - root.left, root.bottom - root.top);
    }
    m_nResizeGuard = 0;
}

BOOL CKestrovaXCtrl::IsSessionSuccess() {
    return m_pPlatformGlobal && m_pPlatformGlobal->m_nSessionState == 1 ? TRUE : FALSE;
}

std::u16string CKestrovaXCtrl::GetIconPath() {
    return m_pForm ? U16(m_pForm->GetIconText()) : std::u16string();
}

std::u16string CKestrovaXCtrl::GetDescription() {
    return m_pForm ? U16(m_pForm->GetDescriptionText()) : std::u16string();
}

void CKestrovaXCtrl::SetMDIStatus(LPCOLESTR status) {
    if (m_pForm) m_pForm->SetWindowState(Xe(status));
}

void CKestrovaXCtrl::SetFormOpenType(LPCOLESTR openType) {
    if (m_pForm) m_pForm->SetOpenType(Xe(openType));
}

// An activation this method makes while the focus is held is marked, so the release
// that follows does not deactivate the form again.
void CKestrovaXCtrl::SetActivate(BOOL activate) {
    Xe_PlatformGlobal* global = m_pForm ? m_pForm->GetPlatformGlobal() : nullptr;
    if (!global) return;
    // The state is read once, before SendActivate, so that what the form does in answer cannot
    // change which branch is taken.
    const DWORD word = global->m_nFocusState;
    // Both parts are needed: 0x401 counts as held, while 0x001 and 0x400 alone do not.
    const bool held = (word & kFocusHeld) && word >= kFocusCounter;
    if (activate) {
        if (!(word & kActivatedWhileHeld)) m_pForm->SendActivate(1);
        // The activation runs the form's code, which may end the platform. Writing the state
        // afterwards would then touch a freed object.
        if (!Xe_Object::IsValid(global)) return;
        if (held)
            global->m_nFocusState |= kActivatedWhileHeld;
        else
            global->m_nFocusState &= ~kActivatedWhileHeld;
        return;
    }
    // While the focus is held no deactivation is sent and just the mark is taken off.
    if (!held) m_pForm->SendActivate(0);
    if (Xe_Object::IsValid(global)) global->m_nFocusState &= ~kActivatedWhileHeld;
}

void CKestrovaXCtrl::CallEvent(LPCOLESTR eventName, const VARIANT& args, VARIANT* result) {
    if (!m_pForm) return;
    Xe_Variant value;
    ComVariantToXeVariant(m_pForm, nullptr, args, value);
    // Only a list of arguments is passed on; anything else asks for nothing.
    if (value.vt != XE_VAR_ARRAY) return;
    const Xe_VariantList* list = value.GetConstArray();
    if (!list) return;
    Xe_Variant answer;
    m_pForm->FireHostEvent(Xe(eventName), list, answer);
    // The event has been fired by now, so a host that passes no result pointer loses only the
    // answer.
    if (!result) return;
    VARIANT converted;
    VariantInit(&converted);
    XeVariantToComVariant(nullptr, answer, converted);
    // Whatever the caller's VARIANT held is released first, so it must have been initialised. The
    // converted value is then moved in as it is, and the local copy must not be cleared, since its
    // contents now belong to the caller.
    VariantClear(result);
    *result = converted;
}

LONG CKestrovaXCtrl::ReservedMethod(LPCOLESTR, const VARIANT&, VARIANT*) {
    return (LONG)E_NOTIMPL;
}

// ---- linking the forms of several controls

LONG CKestrovaXCtrl::GetFormNo() {
    // The number is how one control names its form to another: the host passes it to that
    // control's SetParentForm or AddChildForm, which turn it back into the container. 0 means
    // there is no form.
    return m_pForm ? XeContainerNumber(m_pForm) : 0;
}

void CKestrovaXCtrl::SetParentForm(LONG number) {
    Xe_Container* parent = XeContainerFromNumber(number);
    // Just the upward link is set. The parent's window list and the platform's lists are filled by
    // AddChildForm, called on the parent's control.
    if (parent && m_pForm) m_pForm->SetParentCtx(parent);
}

void CKestrovaXCtrl::AddChildForm(LONG number) {
    Xe_Container* child = XeContainerFromNumber(number);
    if (!child || !m_pForm) return;
    Xe_Container* selected = m_pForm->m_pSelectedContext;
    // A selection whose object is gone counts as none, and the form itself becomes the owner.
    if (selected && !Xe_Object::IsValid(selected)) selected = nullptr;
    Xe_Container* owner = selected ? selected : m_pForm;
    child->SetParentCtx(owner);
    child->SetOwnerContainer(owner);
    // The search before each Add keeps a child that is linked twice from being listed twice.
    if (owner->GetWindowList().FindContainer(child) < 0) owner->GetWindowList().Add(child);
    Xe_PlatformGlobal* global = m_pForm->GetPlatformGlobal();
    if (!global) return;
    // This is done just when the form itself is the owner. A child put under a selected context
    // leaves the platform's window list as it was.
    if (!selected) global->GetWindowList().Delete(m_pForm);
    // The child is entered with this form's platform, which need not be its own. ReleaseForm in
    // the child's control takes it out again through the parent.
    if (global->m_hostForms.FindContainer(child) < 0) global->m_hostForms.Add(child);
}

// ---- pictures of images

LPDISPATCH CKestrovaXCtrl::CreateBitmap(LPCOLESTR imageId) {
    if (!m_pForm) return nullptr;
    const HBITMAP bitmap = m_pForm->CreateBitmap(Xe(imageId));
    if (!bitmap) return nullptr;
    IPictureDisp* picture = XeBitmapPicture(bitmap);
    // Nobody would give the bitmap back.
    if (!picture) m_pForm->DestroyBitmap(bitmap);
    // The picture now carries the bitmap, which still has to go back to the form. The host does
    // that by passing the picture to DestroyBitmap.
    return picture;
}

BOOL CKestrovaXCtrl::DestroyBitmap(LPDISPATCH picture) {
    if (!m_pForm) return FALSE;
    if (!picture) return TRUE;
    HBITMAP bitmap = nullptr;
    // A picture without a bitmap is refused and is not released, so it stays with the caller.
    if (!XePictureHandle(picture, bitmap) || !bitmap) return FALSE;
    // The handle has to be read out before the release below, because the picture may be gone
    // after it.
    m_pForm->DestroyBitmap(bitmap);
    picture->Release();
    return TRUE;
}

// ---- the application

LONG CKestrovaXCtrl::GetColorValue(LPCOLESTR color, BOOL rgb) {
    if (!m_pPlatformGlobal) return -1;
    // The leading scope operator reaches the free function, which this method of the same name
    // would otherwise hide.
    return ::GetColorValue(color ? color : u"", rgb ? 1 : 0, m_pPlatformGlobal);
}

BOOL CKestrovaXCtrl::Exit() {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (!global) return FALSE;
    // Preset to 1, so a host that does not handle the event lets the exit go on.
    int allowed = 1;
    OnBeforeExitApplication(&allowed);
    if (!allowed) return FALSE;
    // The platform is asked after the host and before the forms. A 0 ends the attempt while no
    // form has been told to finish.
    if (global->BeforeExit() == 0) return FALSE;
    Xe_ContainerList& forms = global->GetWindowList();
    for (int i = 0; i < forms.Count(); ++i) {
        Xe_Container* form = forms.GetItem(i);
        if (!form || !Xe_Object::IsValid(form)) continue;
        if (form->EndScriptService(0) == -1) return FALSE;
        form->EndScriptService(1);
    }
    // The host hears of the exit only once the platform has reported 1. Any other result leaves
    // the application running as far as the host knows.
    if (global->Exit() != 1) return FALSE;
    OnExitApplication();
    return TRUE;
}

LONG CKestrovaXCtrl::GetDialogClientAreaAdjustWidth(BOOL title, BOOL menu, BOOL statusBar) {
    int width = 0, height = 0;
    // Automation passes true as -1, so each flag is brought to 0 or 1 first. The helper works out
    // both measures, and the height method makes the same call and returns the other one.
    GetCurrentDialogClientAreaAdjust(title ? 1 : 0, menu ? 1 : 0, statusBar ? 1 : 0, &width,
                                     &height, nullptr);
    return width;
}

LONG CKestrovaXCtrl::GetDialogClientAreaAdjustHeight(BOOL title, BOOL menu, BOOL statusBar) {
    int width = 0, height = 0;
    GetCurrentDialogClientAreaAdjust(title ? 1 : 0, menu ? 1 : 0, statusBar ? 1 : 0, &width,
                                     &height, nullptr);
    return height;
}

void CKestrovaXCtrl::AboutBox() {
    CDialog about(IDD_ABOUTBOX_KESTROVAX, this);
    about.m_hResource = GetResourceModule();
    about.DoModal();
}
