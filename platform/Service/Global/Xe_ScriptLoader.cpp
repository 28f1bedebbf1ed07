// Pending downloads of a form: the loader hands a finished document to its executor and
// tells the container and the forms it is embedded in; the list owns the loaders.
#include "XePlatformLib/Xe_ScriptLoader.h"

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

const WCHAR kSource[] = u"ScriptLoader";

// The walk of the news goes on past a parent only while that parent is a form embedded in
// another: the first one that is not embedded (the form that owns the window, or the
// platform global) is the last told.
bool PassesNewsUp(Xe_Object* o) {
    auto* c = dynamic_cast<Xe_Container*>(o);
    return c && c->IsEmbedded();
}

} // namespace

void Xe_ScriptLoader::Init(Xe_Container* container, const WCHAR* url, const WCHAR* kind) {
    Initialize(container);
    m_pContainer = container;
    m_strURL = url;
    m_strName = kind;
}

LONG Xe_ScriptLoader::SetStream(Xe_CommParam* job) {
    if (!job) return 0;
    // A container that has gone is neither told nor touched, and nor are its parents.
    Xe_Container* container =
        m_pContainer && Xe_Object::IsValid(m_pContainer) ? m_pContainer : nullptr;

    if ((int)job->m_result == 0 && Xe_XmlDOM::IsXML_A(job->m_answer, job->m_answer.GetLength())) {
        int code = 0;
        Xe_WString message;
        if (Xe_CacheMng::GetWebListnerError(job->m_answer, code, message)) {
            Xe_WString text = Xe_WString::FromInteger(code);
            job->m_result.AddMsg(XE_MSG_SERVER_ERROR_ANSWER, "Xe_ScriptLoader", __LINE__, (const WCHAR*)text,
                                 (const WCHAR*)message, (const WCHAR*)nullptr);
            if (container) container->FireOnError(kSource, job->m_result);
        }
    }
    if (m_pExecutor) {
        m_bDone = 1;
        // An executor that has gone (a component destroyed while its download was on
        // the way) is not called; the form still hears that the download ended.
        if (!m_executorAlive.expired()) m_pExecutor->OnLoadScript(job);
    }
    // The executor may have closed the form.
    if (container && !Xe_Object::IsValid(container)) container = nullptr;
    if ((int)job->m_result != 0 && container) {
        container->MarkDownloadFailed();
        if (Xe_PlatformGlobal* global = container->GetPlatformGlobal())
            global->FireOnError(kSource, job->m_result);
    }
    if (container) {
        container->OnDownLoadCompleted();
        for (Xe_Object* parent = container->GetParentContext(); parent;
             parent = parent->GetParentContext()) {
            if (auto* component = dynamic_cast<Xe_Component*>(parent))
                component->OnDownLoadCompleted();
            if (!PassesNewsUp(parent)) break;
        }
    }
    return 0;
}

LONG Xe_ScriptLoader::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_ScriptLoader::SetNextData(Xe_CommParam*) {
    return 0;
}

// ---- the list

int Xe_ScriptLoaderList::IsDownLoadCompleted() {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_ScriptLoader* l = GetItem(i);
        if (l && !l->m_bDone) return 0;
    }
    return 1;
}

int Xe_ScriptLoaderList::gc(Xe_Container* container) {
    for (int i = Count() - 1; i >= 0; --i) {
        Xe_ScriptLoader* l = GetItem(i);
        if (!l || !l->m_bDone) continue;
        if (l->m_pContainer == container || !Xe_Object::IsValid(l->m_pContainer)) {
            delete l;
            Xe_PtrList::Delete(i, 1);
        }
    }
    return 1;
}

int Xe_ScriptLoaderList::Find(const WCHAR* url) {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_ScriptLoader* l = GetItem(i);
        if (l && xe_stricmp2W(l->m_strURL, url) == 0) return i;
    }
    return -1;
}

int Xe_ScriptLoaderList::Delete(Xe_ScriptLoader* loader) {
    const int i = loader ? IndexOf(loader) : -1;
    if (i < 0) return 0;
    delete loader;
    Xe_PtrList::Delete(i, 1);
    return 1;
}

void Xe_ScriptLoaderList::Clear() {
    for (int i = 0, n = Count(); i < n; ++i) {
        try {
            delete GetItem(i);
        } catch (...) {
            // One loader failing to go does not keep the others.
        }
    }
    Xe_PtrList::Clear();
}
