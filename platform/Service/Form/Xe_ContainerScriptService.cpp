// The script service of a form: OnInit once the document is built, the datasets' first
// loads once every download is in, then the OnLoad sequence, children first; the close,
// which children and OnUnloadCompleted may refuse; and CallScript, which evaluates an
// expression in the form.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_form;

namespace {

// Moves a form through its load states, from LOADING through LOADINGDATA to STARTED, and on to
// UNLOADING or CLOSING. Finished downloads lead to OnDownLoadCompleted, which hands over to
// OnStartFormOnLoadScript once the data is in, and that starts the children before the form
// itself. The load state, m_bCanStart and m_bDataLoadGuard decide whether a step may run, so
// repeated calls do no harm to the order. Event handlers can destroy the form, which is why the
// start sequence checks its validity after them.
const char kSource[] = "Service\\Form\\Xe_ContainerScript";
const WCHAR kScriptSource[] = u"KvScript";

enum : int {
    XE_FORM_EVT_ONINIT = 0,
    XE_FORM_EVT_ONLOADCOMPLETED = 1,
    XE_FORM_EVT_ONUNLOADCOMPLETED = 3,
    XE_FORM_EVT_ONACTIVATE = 99922,
    XE_FORM_EVT_ONDEACTIVATE = 99923,
};

// The number of an attribute of the Form element of the document's Window element.
int FormAttribute(const Xe_XmlDOM& document, const WCHAR* name) {
    // Only the first Window counts, and in it the first Form that has attributes. A missing
    // attribute gives 0.
    for (int i = 0, n = document.Count(); i < n; ++i) {
        const Xe_DOMElement* window = document.GetItem(i);
        if (!IsNamed(window, u"Window")) continue;
        for (int c = 0, m = window->GetChildCount(); c < m; ++c) {
            const Xe_DOMElement* form = window->GetChildItem(c);
            if (!IsNamed(form, u"Form") || !form->GetAttrList()) continue;
            const Xe_NamedStrList* attributes = form->GetAttrList();
            for (int a = 0, k = attributes->Count(); a < k; ++a)
                if (xe_stricmp2W(W(attributes->Id(a)), name) == 0)
                    return attributes->Str(a).ToInteger();
            return 0;
        }
        return 0;
    }
    return 0;
}

bool IsTrueText(const Xe_WString& text) {
    return xe_stricmp2W(W(text), u"TRUE") == 0 || xe_stricmp2W(W(text), u"1") == 0;
}

} // namespace

LONG Xe_Container::InitScriptService() {
    m_nLoadState = XE_CONTAINER_LOADING;
    FireContainerStatus(XE_CONTAINER_LOADING);
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)FormAttribute(m_formDocument, u"Width")));
    args.Add(Xe_Variant((LONG)FormAttribute(m_formDocument, u"Height")));
    return Xe_Component::FireEvent(XE_FORM_EVT_ONINIT, &args, nullptr);
}

LONG Xe_Container::OnDownLoadCompleted() {
    // A call during the build is dropped and nothing is noted here, so the form needs another call
    // afterwards.
    if (m_bBuilding) return 0;
    if (m_nLoadState == XE_CONTAINER_LOADING && m_loaders.IsDownLoadCompleted()) {
        // At design time the datasets are not loaded. The state stays LOADING, which the test
        // below accepts too.
        if (IsDesignTime()) {
            m_bDataLoadGuard = 1;
        } else {
            m_nLoadState = XE_CONTAINER_LOADINGDATA;
            // A synchronous load inside LoadAllData must not start the OnLoad sequence
            // before every load has been started.
            m_bDataLoadGuard = 0;
            const LONG loads = m_datasets.LoadAllData();
            m_bDataLoadGuard = 1;
            // The state is already LOADINGDATA, so a later call does not start the loads again but
            // only asks whether they are complete.
            if (loads) return loads;
        }
    }
    const bool loaded = m_nLoadState == XE_CONTAINER_LOADING ||
                        (m_nLoadState == XE_CONTAINER_LOADINGDATA && m_datasets.IsLoadCompleted());
    if (loaded && m_bDataLoadGuard == 1 && m_bFormBuilt == 1 &&
        (m_nLoadState == XE_CONTAINER_LOADINGDATA || m_loaders.IsDownLoadCompleted())) {
        // The flag stays set if a parent or child holds the start back, so whichever becomes ready
        // last can still bring this form up.
        m_bCanStart = 1;
        return OnStartFormOnLoadScript();
    }
    return 0;
}

LONG Xe_Container::OnStartFormOnLoadScript() {
    if (!m_bCanStart) return 0;
    Xe_Container* parent = AsContainer(GetParentCtx());
    // Nothing is lost by waiting: the parent starts its unstarted children when its own turn
    // comes.
    if (parent && parent->IsParentsCanStartScript() != 1) return 0;
    LONG result = 0;
    const int children = m_childList.Count();
    if (children) {
        if (m_strFormURL.IsEmpty() || m_nLoadState != XE_CONTAINER_STARTED) {
            for (int i = 0; i < children; ++i) {
                Xe_Container* child = m_childList.GetItem(i);
                // No child starts until all are ready. The one that is late calls the parent again
                // after its own start.
                if (child && !child->CanStartScript()) return 0;
            }
        }
        // A child's start may close forms: the list is re-read and each child checked.
        for (int i = 0; i < m_childList.Count(); ++i) {
            Xe_Container* child = m_childList.GetItem(i);
            if (child && Xe_Object::IsValid(child) && child->GetLoadState() != XE_CONTAINER_STARTED)
                result = child->OnStartFormOnLoadScript();
        }
    }
    if (!Xe_Object::IsValid(this)) return result;
    // Each child that starts calls its parent back, so this method is re-entered. With children A
    // and B and the parent's data in, A's start leads back here and starts B, and B's start leads
    // back and starts the parent. As the calls unwind, the state is STARTED and the parent does
    // not start twice.
    if (m_nLoadState != XE_CONTAINER_STARTED && m_nLoadState != XE_CONTAINER_CLOSING) {
        result = StartScriptService();
        if (!Xe_Object::IsValid(this)) return result;
        parent = AsContainer(GetParentCtx());
        if (parent && Xe_Object::IsValid(parent) && parent->IsParentsCanStartScript() == 1)
            result = parent->OnDownLoadCompleted();
    }
    return result;
}

LONG Xe_Container::StartScriptService() {
    // Set before any event, so a call that comes back in from a handler finds the form started.
    m_nLoadState = XE_CONTAINER_STARTED;
    if (m_pEventHandler) {
        m_pEventHandler->OnLoadCompleted(Xe_WString(u"PellForm"), m_strFormURL, m_strDocumentURL);
        if (!m_bEmbedded)
            m_pEventHandler->OnNavigateComplete(Xe_WString(u"PellForm"), m_strFormURL,
                                                m_strDocumentURL);
    }
    FireStartEventForComponent(nullptr, nullptr);
    BeforeOnLoadCompleted();
    FireContainerStatus(XE_CONTAINER_STARTED);
    LONG result = m_datasets.OnStartEventForComponent(nullptr, nullptr);
    // A form without a URL gets neither the load nor the activate event, and the datasets' result
    // is returned instead.
    if (!m_strFormURL.IsEmpty()) {
        Xe_Component::FireEvent(XE_FORM_EVT_ONLOADCOMPLETED, nullptr, nullptr);
        if (!Xe_Object::IsValid(this)) return result;
        result = Xe_Component::FireEvent(XE_FORM_EVT_ONACTIVATE, nullptr, nullptr);
        if (!Xe_Object::IsValid(this)) return result;
    }
    OnAfterLoadCompleted(nullptr, nullptr);
    return result;
}

LONG Xe_Container::FireStartEventForComponent(const Xe_VariantList* args, Xe_Variant* result) {
    return m_components.OnStartEventForComponent(args, result);
}

LONG Xe_Container::CanStartScript() {
    return m_bCanStart;
}

LONG Xe_Container::IsParentsCanStartScript() {
    // Climbs from an embedded form to the first one that is not embedded or has no parent, and
    // every form on the way must be ready. For a form embedded in a top form, both flags have to
    // be set.
    for (Xe_Container* at = this; at;) {
        Xe_Container* parent = AsContainer(at->GetParentCtx());
        if (!parent || !at->IsEmbedded()) return at->CanStartScript() ? 1 : 0;
        if (!at->CanStartScript()) return 0;
        at = parent;
    }
    return 0;
}

// Mode 0 asks to close and may be refused with -1, mode 1 marks the form as closing, and mode -1
// opens it again. Children are handled before the form in each mode.
LONG Xe_Container::EndScriptService(int mode) {
    for (int i = 0, n = m_childList.Count(); i < n; ++i) {
        Xe_Container* child = m_childList.GetItem(i);
        if (!child || child->EndScriptService(mode) == 0 || mode != 0) continue;
        // One child refusing keeps every child open again, from it back to the first.
        for (int back = i; back >= 0; --back)
            if (Xe_Container* kept = m_childList.GetItem(back)) kept->EndScriptService(-1);
        return -1;
    }
    if (mode == 1) {
        m_nLoadState = XE_CONTAINER_CLOSING;
        return 0;
    }
    if (mode == -1) {
        m_nLoadState = XE_CONTAINER_STARTED;
        return 0;
    }
    Xe_Component::FireEvent(XE_FORM_EVT_ONDEACTIVATE, nullptr, nullptr);
    // The current component applies its data before the unload event, so the handler runs after
    // that step.
    if (Xe_Component* current = GetCurrentComponent(1)) {
        Xe_Variant applied;
        current->OnApplyData(nullptr, applied);
    }
    m_nLoadState = XE_CONTAINER_UNLOADING;
    Xe_Variant answer;
    Xe_Component::FireEvent(XE_FORM_EVT_ONUNLOADCOMPLETED, nullptr, &answer);
    const Xe_WString text = answer.ToString();
    // No answer, TRUE or 1 lets the form close. Any other text, such as "0", refuses.
    if (!text.IsEmpty() && !IsTrueText(text)) {
        m_nLoadState = XE_CONTAINER_STARTED;
        // Every child has agreed by now, so all of them must be reopened.
        for (int i = 0, n = m_childList.Count(); i < n; ++i)
            if (Xe_Container* child = m_childList.GetItem(i)) child->EndScriptService(-1);
        return -1;
    }
    return 0;
}

LONG Xe_Container::CallScript(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"CallScript", u"CallScript(strFuncName)");
    Xe_Variant value;
    CallScript(ArgText(args, 0), value);
    result = value;
    return 0;
}

// Evaluation codes 9998 and 9999 are the engine's own stop signals, not failures.
LONG Xe_Container::CallScript(const Xe_WString& expression, Xe_Variant& value) {
    Xe_Expr expr;
    Xe_WString error;
    LONG code = expr.Parse(expression, error);
    // A negative parse code skips the evaluation and goes on to the error report below.
    if (code >= 0) code = expr.ExecExpr(this, value);
    if (code == 0 || code == kFormMayBeGone || code == kStopScript) return code;
    Xe_Result failure;
    failure.AddMsg(XE_MSG_SCRIPT_CALL, kSource, __LINE__, W(expression), (const WCHAR*)nullptr);
    FireOnError(Xe_WString(kScriptSource), failure);
    return code;
}

LONG Xe_Container::OnAfterLoadCompleted(void*, void*) {
    return 0;
}
