// How a form gets its window and its contents: created as a component of another
// form, loaded from a URL through the cache manager, given a new URL by script, and
// ended when its component is destroyed.
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::AsContainer;
using xe_form::W;

namespace {

// Reports pair this text with __LINE__ to tell where a message was raised.
const char kSource[] = "Service\\Form\\Xe_Form";

// XE_FORM_NO_GROUP is also a return value of LoadForm, so it must stay different from 0, which
// callers take as success.
enum : int {
    XE_FORM_UNBIND = XE_MSG_DESTROY_COMPONENT,
    XE_FORM_CREATE = XE_MSG_COMPONENT_CREATE,
    XE_FORM_NO_GROUP = XE_MSG_NO_APPGROUP,
};

// Case is ignored, so "NULL" and "null" both match, but an empty string does not; callers test for
// that separately.
bool IsNullUrl(const Xe_WString& url) {
    return url.CompareNoCase(u"null") == 0;
}

// The platform global of the form when it is another, live object.
Xe_PlatformGlobal* OtherGlobal(Xe_Container& form) {
    Xe_PlatformGlobal* global = form.GetPlatformGlobal();
    // The global can be the form itself, in which case the answer is null and callers skip the
    // requests they would send to it. Both pointers are compared as Xe_Container so that they
    // refer to the same base.
    return global && static_cast<Xe_Container*>(global) != &form && Xe_Object::IsValid(global)
               ? global
               : nullptr;
}

} // namespace

// The form reports about this one go to: its context, else itself.
static Xe_Container& ReportTarget(Xe_Form& form) {
    Xe_Container* context = AsContainer(form.GetParentCtx());
    return context ? *context : form;
}

static void TellCode(Xe_Container& to, int code, const Xe_WString& first, int line) {
    Xe_Result result;
    // The texts given to AddMsg end with a null pointer. An empty first text is left out, so the
    // code then goes alone.
    if (first.IsEmpty())
        result.AddMsg(code, kSource, line, (const WCHAR*)nullptr);
    else
        result.AddMsg(code, kSource, line, W(first), (const WCHAR*)nullptr);
    to.OnSystemError(result);
}

// Each stage runs only if the one before returned 0, and a failure is reported with
// XE_FORM_CREATE. The window pointer is returned either way, so a non-null result does not prove
// that the contents loaded.
CWnd* Xe_Form::OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                                 int controlId) {
    if (attributes) CopyStyleEnv(*attributes);
    Xe_Container* context = AsContainer(GetParentCtx());
    // A form that is its own container has no outer form, so it must not be taken as its own
    // context.
    if (!context) context = m_pContainer != this ? m_pContainer : nullptr;
    if (m_bEmbedded && context) m_nLCID = context->GetCurrentLcid();
    if (element && element->IsHaveChild()) m_formDocument.Add(element);
    // This has to be set before OnCreateComponentCompleted runs, because LoadForm skips an
    // embedded form at design time unless the flag is on.
    if (Xe_Form* outer = dynamic_cast<Xe_Form*>(context)) m_bDesignLoad = outer->m_bDesignLoad;
    HWND window = nullptr;
    LONG result = OnCreateComponent(controlId, &window);
    if (result == 0) result = Xe_Component::CreateComponent(m_pFormWnd);
    if (result == 0) result = OnCreateComponentCompleted();
    if (result != 0) TellCode(ReportTarget(*this), XE_FORM_CREATE, m_strID, __LINE__);
    ApplyDomainInfo();
    return m_pFormWnd;
}

// Despite its name, parentHint receives the control id from the overload above and is passed to
// Create as such. The result is 0 with a window handle and -1 without one.
LONG Xe_Form::OnCreateComponent(int parentHint, HWND* window) {
    m_bUseDefaultBind = 0;
    SetComponentStyle(XE_COMSTYLE_CONTAINER);
    if (!m_pFormWnd) m_pFormWnd = new Xe_FormWin32(this, nullptr);
    HWND handle = m_pFormWnd->GetSafeHwnd();
    // A second call keeps the window the first one made.
    if (!handle) handle = m_pFormWnd->Create(GetRect(), GetParentWnd(), (UINT)parentHint);
    if (window) *window = handle;
    return handle ? 0 : -1;
}

// A URL takes precedence over inline elements. With neither, the form has nothing to wait for and
// counts as started at once. A URL of "null" is not queued, so with an empty queue LoadForm
// returns 0 and loads nothing.
LONG Xe_Form::OnCreateComponentCompleted() {
    if (!m_pFormWnd) return -1;
    LONG result = 0;
    if (!m_strFormURL.IsEmpty()) {
        if (!IsNullUrl(m_strFormURL)) m_urlQueue.Add(m_strFormURL);
        result = LoadForm();
    } else if (m_formDocument.Count() > 0) {
        result = MakeForm(Xe_WString());
    } else {
        m_nLoadState = XE_CONTAINER_STARTED;
        return 0;
    }
    if (result != 0) TellCode(ReportTarget(*this), (int)result, Xe_WString(), __LINE__);
    return result;
}

// Only the newest queued URL is loaded: with "a" and then "b" waiting, "b" goes to the loader and
// "a" is dropped. A result of 0 can also mean that the load was skipped.
LONG Xe_Form::LoadForm() {
    if (m_urlQueue.Count() == 0) return 0;
    const int design = IsDesignTime();
    if (design && m_bEmbedded && !m_bDesignLoad) return 0;
    if (m_pFormWnd && !design) {
        // A -1 stops here, before the old contents are cleared and with the URL still queued.
        if (EndScriptService(0) == -1) return 0;
        EndScriptService(1);
        m_documentSource.Empty();
        if (Xe_PlatformGlobal* global = OtherGlobal(*this)) global->GetCacheMng()->Stop(this, 0);
        Clear();
        m_pFormWnd->InitScroll(0);
        m_pFormWnd->Invalidate();
    } else if (design && m_bEmbedded) {
        Clear();
    }
    if (m_strFormURL.IsEmpty()) return 0;
    // This is a copy, so it remains usable after the queue is cleared below.
    const Xe_WString url = *m_urlQueue.GetItemNN(m_urlQueue.Count() - 1);
    if (!design && m_bLoginRequired) {
        Xe_PlatformGlobal* global = OtherGlobal(*this);
        if (!global || global->LoginSession(this, Xe_WString()) != 1) return 0;
    }
    // The login may have ended this form or emptied the queue. Validity is tested first, so that
    // no member of a dead form is read.
    if (!Xe_Object::IsValid(this) || m_urlQueue.Count() == 0) return 0;
    m_urlQueue.Clear();
    Xe_WString group, path;
    // A URL that names a group needs one the global knows. Without a name, the group comes from
    // the parent context.
    if (Xe_AppGroup::SeperateAppGroupID(url, group, path)) {
        Xe_PlatformGlobal* global = OtherGlobal(*this);
        if (!global || !global->GetAppGroup(group)) {
            xe_form::ReportTo(*this, kSource, __LINE__, {{XE_FORM_NO_GROUP, W(m_strFormURL)}});
            return XE_FORM_NO_GROUP;
        }
        InitAppGroup(group);
    } else {
        InitAppGroup(AsContainer(GetParentCtx()));
    }
    // Both flags are set before the loader is added, so whatever it triggers already sees them.
    m_bDownloadStarted = 1;
    m_bCanStart = 0;
    return AddFormLoader(this, url);
}

// Setting the same non-empty URL again does nothing. Text starting with '<' is tried as contents
// first and is kept as a URL only if SetContents returns nonzero.
void Xe_Form::SetURL(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (!m_strFormURL.IsEmpty() && m_strFormURL.Compare(text) == 0) return;
    if (text.GetLength() > 0 && text.GetAt(0) == u'<' && SetContents(text) == 0) return;
    m_strFormURL = text;
    if (m_bInit) return;
    Xe_PlatformGlobal* global = OtherGlobal(*this);
    // With a live window and a ready global, the window starts the load. Otherwise the URL waits
    // in the queue, unless it is empty or "null".
    if (m_pFormWnd && m_pFormWnd->GetSafeHwnd() && global && global->IsReady())
        m_pFormWnd->LoadForm();
    else if (!text.IsEmpty() && !IsNullUrl(text))
        m_urlQueue.Add(text);
}

LONG Xe_Form::OnLoadScript(Xe_CommParam* job) {
    if (!job || !job->m_pReceiver) return 0;
    // Only a job whose receiver has this name carries the form's document; others go to the
    // container.
    if (xe_stricmp2W(W(job->m_pReceiver->m_strName), u"PellForm") != 0)
        return Xe_Container::OnLoadScript(job);
    const HWND hwnd = m_pFormWnd ? m_pFormWnd->GetSafeHwnd() : nullptr;
    if (!hwnd) return 0;
    const int design = IsDesignTime();
    const bool top = !design && !m_bEmbedded;
    // The document is built into an enabled, visible window.
    if (top) {
        if (!IsWindowEnabled(hwnd)) EnableWindow(hwnd, TRUE);
        if (!IsWindowVisible(hwnd)) ::ShowWindow(hwnd, SW_SHOW);
    }
    const bool layoutMark = design && m_bEmbedded && m_bDesignLoad;
    if (layoutMark) m_pLayoutBlock[1] = 1;
    const LONG result = SetStream(job);
    if (layoutMark) m_pLayoutBlock[1] = 0;
    // Building the document can end this form or its window, so the steps below need both to be
    // still there.
    if (!Xe_Object::IsValid(this) || !m_pFormWnd) return result;
    if (top) {
        ApplyDomainInfo();
        // Passing through the other state makes it reach the new child windows.
        if (!m_bEnable) {
            EnableWindow(hwnd, TRUE);
            EnableWindow(hwnd, FALSE);
        }
        // The window was shown for the build, so a form with m_bVisible off has to end hidden
        // again.
        if (!m_bVisible) {
            ::ShowWindow(hwnd, SW_SHOW);
            ::ShowWindow(hwnd, SW_HIDE);
        }
    }
    m_pFormWnd->InitScroll(m_bScroll);
    m_pFormWnd->Invalidate();
    return result;
}

// The closing state is set before anything is torn down. A failed unbind does not stop the rest;
// its code is returned at the end.
LONG Xe_Form::OnDestroyComponent() {
    m_nLoadState = XE_CONTAINER_CLOSING;
    LONG unbind = 0;
    // A binding needs both a dataset and a column, so with either one empty there is nothing to
    // undo.
    if (!m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty()) {
        unbind = Xe_Component::DeleteBind();
        if (unbind != 0)
            xe_form::ReportTo(*this, kSource, __LINE__, {{XE_FORM_UNBIND, W(m_strID)}});
    }
    if (Xe_PlatformGlobal* global = OtherGlobal(*this)) global->GetCacheMng()->Stop(this, 0);
    DestroyComponentAll();
    Xe_Component::DestroyFont();
    if (m_pFormWnd) m_pFormWnd->Destroy();
    if (unbind < 0) xe_form::ReportTo(*this, kSource, __LINE__, {{XE_FORM_UNBIND, W(m_strID)}});
    // The form owns this object, made in OnCreateComponent. Setting the pointer to null makes a
    // later OnLoadScript return early and a later creation build a new window.
    delete m_pFormWnd;
    m_pFormWnd = nullptr;
    return unbind;
}
