// Downloads of a form: the documents, scripts, domains and menus it asks the cache
// manager for, what it does with each when it arrives, and the included scripts the
// script engine asks for while parsing.
#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeScriptLib/Xe_ScriptText.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_form;

namespace {

// Turns a form's URLs into stream requests to the cache manager and acts on the answers.
// AddScriptLoader, AddFormLoader, LoadScript and LoadDomain lead to StartLoader, which splits off
// a URL group prefix, puts an Xe_ScriptLoader into m_loaders and then asks the cache. OnLoadScript
// takes the finished job and picks its action by the kind held in the receiver's name. Parsing can
// call LoadExternalScript for included scripts, whose loaders join the same m_loaders list. Go and
// GetSyncScript ask the cache without making a loader. The kind strings tie request to arrival, so
// both sides must keep them matched.
const char kSource[] = "Service\\Form\\Xe_ContainerDownloads";

// XE_ERR_ADD_LOADER, XE_ERR_NO_SCRIPT and XE_ERR_SYNC_SCRIPT double as return values of the
// methods below, where 0 means success, so their codes must stay nonzero.
enum : int {
    XE_ERR_BAD_URL = XE_MSG_BAD_URL,
    XE_ERR_NO_SCRIPT = XE_MSG_NO_SCRIPT,
    XE_ERR_SCRIPT_DOWNLOAD = XE_MSG_SCRIPT_ANALYZE,
    XE_ERR_NO_APPGROUP = XE_MSG_NO_APPGROUP,
    XE_ERR_SYNC_SCRIPT = XE_MSG_SCRIPT_INSTALL,
    XE_ERR_NO_GLOBAL = XE_MSG_NO_GLOBAL_INFO,
    XE_ERR_ADD_LOADER = XE_MSG_ADD_SCRIPT_LOADER,
    XE_ERR_FORM_SCRIPT = XE_MSG_SCRIPT_PARSE,
};

const WCHAR kNullUrl[] = u"URL is Null!";

// A result of one or two coded messages, each with at most one text.
Xe_Result Coded(int first, const WCHAR* firstText, int second = 0,
                const WCHAR* secondText = nullptr) {
    Xe_Result result;
    result.AddMsg(first, kSource, __LINE__, firstText ? firstText : u"", (const WCHAR*)nullptr);
    // A second code of 0 means there is no second message, so 0 cannot be used here as a real
    // message code.
    if (second)
        result.AddMsg(second, kSource, __LINE__, secondText ? secondText : u"",
                      (const WCHAR*)nullptr);
    return result;
}

// The answer bytes of a job as text of the job's code page.
Xe_WString AnswerText(const Xe_CommParam* job) {
    const Xe_Buffer& bytes = job->m_answer;
    // The length is tested as well as IsEmpty because GetLength is signed; a zero or negative
    // length must not reach the string constructor.
    if (bytes.IsEmpty() || bytes.GetLength() <= 0) return Xe_WString();
    // A job without a code page of its own (0) is read in the code page of the locale.
    const UINT codePage = job->m_nCodePage ? (UINT)job->m_nCodePage : XeGetLocaleCP();
    return Xe_WString(reinterpret_cast<const char*>(bytes.GetPtr(0)), bytes.GetLength(), codePage);
}

} // namespace

// ---- requesting streams

LONG Xe_Container::AddScriptLoader(Xe_ScriptLoaderExecutor* executor, const Xe_WString& url,
                                   const Xe_WString& kind, Xe_CommParam** job) {
    return StartLoader(executor, url, kind, job, 0);
}

// The form flag makes StartLoader collect old loaders first and, for a form that is not embedded,
// switch the cache to the URL's group. No job pointer is handed back.
LONG Xe_Container::AddFormLoader(Xe_ScriptLoaderExecutor* executor, const Xe_WString& url) {
    return StartLoader(executor, url, Xe_WString(u"PellForm"), nullptr, 1);
}

// Checks the URL and the platform global, makes the loader, then takes one of two routes: a URL
// whose prefix names a known group is resolved through that group, any other is requested from the
// cache as it stands. Returns 0 when the request was accepted or no cache exists on the plain
// route, else a code the host has also been told.
LONG Xe_Container::StartLoader(Xe_ScriptLoaderExecutor* executor, const Xe_WString& url,
                               const Xe_WString& kind, Xe_CommParam** job, int isForm) {
    // The caller gets XE_ERR_ADD_LOADER whatever the cause; the cause itself travels only in the
    // first message of the host's report.
    auto fail = [&](int code, const WCHAR* text) {
        if (m_pEventHandler)
            m_pEventHandler->OnLoadFail(kind, url, Coded(code, text, XE_ERR_ADD_LOADER, W(url)));
        return (LONG)XE_ERR_ADD_LOADER;
    };
    // Both of these refusals come before the loader is allocated, so fail has nothing to release.
    if (url.IsEmpty()) return fail(XE_ERR_BAD_URL, kNullUrl);
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (!global) return fail(XE_ERR_NO_GLOBAL, nullptr);
    Xe_CacheMng* cache = global->GetCacheMng();

    auto* loader = new Xe_ScriptLoader(executor);
    loader->Init(this, W(url), W(kind));
    Xe_WString prefix, path;
    const int grouped = Xe_AppGroup::SeperateAppGroupID(loader->m_strURL, prefix, path);
    // The group stays null both for a URL without a prefix and for a prefix the global does not
    // know; the two cases are told apart by grouped.
    Xe_AppGroup* group = grouped ? global->GetAppGroup(prefix) : nullptr;
    // Unlike fail, this passes the cache's own code back to the caller, while the host's report
    // carries XE_ERR_ADD_LOADER with the URL.
    auto refused = [&](const Xe_Result& answer) {
        if ((int)answer == 0) return 0;
        if (m_pEventHandler)
            m_pEventHandler->OnLoadFail(kind, url, Coded(XE_ERR_ADD_LOADER, W(url)));
        return (int)answer;
    };

    if (!grouped || !group) {
        // A prefix naming no URL group is fetched as it stands, without telling the host.
        if (!grouped && m_pEventHandler) m_pEventHandler->OnBeforeNavigate(kind, url, url);
        // gc runs before Add, so the loader of this request is not yet in the list it works
        // through.
        if (isForm) m_loaders.gc(this);
        m_loaders.Add(loader);
        if (!cache) return 0;
        // A PellImage request that is not a form gets 0 here; forms and all other kinds get 1.
        const int fresh = !isForm && xe_stricmp2W(W(kind), u"PellImage") == 0 ? 0 : 1;
        return refused(cache->GetScript(loader, loader->m_strURL, global->GetShareVarList(), fresh,
                                        0, job));
    }

    XeFileType documents = XE_FILETYPE_DOCUMENT;
    // The request needs the group's entry for documents, not just the group; without that entry or
    // without a cache the loader is given up before it enters m_loaders.
    Xe_AppGroup* own = group->GetAppGroup(documents, Xe_WString());
    if (!own || !cache) {
        // The address is copied first because it lives in the loader, and fail still needs the
        // text after the delete.
        Xe_WString address = loader->m_strURL;
        delete loader;
        return fail(XE_ERR_NO_APPGROUP, W(address));
    }
    Xe_WString resolved;
    group->MakeURL(resolved, path, documents, this);
    if (m_pEventHandler) m_pEventHandler->OnBeforeNavigate(kind, url, resolved);
    if (isForm) {
        // An embedded form leaves the cache's current group alone; only a form that is not
        // embedded changes it.
        if (!m_bEmbedded) cache->SetAppGroup(group);
        m_loaders.gc(this);
    }
    m_loaders.Add(loader);
    return refused(cache->GetAppGroup(loader, global->GetShareVarList(), own, W(path)));
}

// Reports a bare code to the host as a load failure. A code of 0 or a container without a host
// makes this do nothing, so callers can pass their result on without testing it.
void xe_form::TellLoadFail(Xe_Container& container, const WCHAR* kind, const Xe_WString& url,
                           LONG code) {
    Xe_PlatformEventHandler* host = container.GetEventHandler();
    if (!code || !host) return;
    Xe_Result result;
    result = (int)code;
    host->OnLoadFail(Xe_WString(kind), url, result);
}

LONG Xe_Container::LoadScript(const Xe_WString& url) {
    const LONG code = AddScriptLoader(this, url, Xe_WString(u"PellScript"), nullptr);
    xe_form::TellLoadFail(*this, u"PellScript", url, code);
    return code;
}

// Domains are loaded by the platform global when there is one: any other container hands the URL
// over, and the global, finding itself, makes the request. Without a global the container requests
// the domain itself.
LONG Xe_Container::LoadDomain(const Xe_WString& url) {
    Xe_Container* global = (Xe_Container*)m_pPlatformGlobal;
    if (global && global != this) return global->LoadDomain(url);
    const LONG code = AddScriptLoader(this, url, Xe_WString(u"PellDomain"), nullptr);
    xe_form::TellLoadFail(*this, u"PellDomain", url, code);
    return code;
}

// Requests a URL for a receiver the caller supplies, so nothing is added to m_loaders. Without a
// cache or a receiver it returns 0 and requests nothing.
LONG Xe_Container::Go(Xe_CommBase* receiver, const Xe_WString& url, int) {
    if (url.IsEmpty()) {
        xe_form::ReportTo(*this, kSource, __LINE__,
                          {{XE_ERR_BAD_URL, u"NULL"}, {XE_ERR_NO_SCRIPT, u"NULL"}});
        return XE_ERR_NO_SCRIPT;
    }
    Xe_WString prefix, path;
    Xe_AppGroup::SeperateAppGroupID(url, prefix, path);
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;
    if (!prefix.IsEmpty() && global) {
        if (Xe_AppGroup* group = global->GetAppGroup(prefix)) {
            // The cache is switched to the prefix's group before the request, because GetScript
            // below is given only the path, without the prefix.
            if (cache) cache->SetAppGroup(group);
        }
    }
    // The kind must be in the receiver before GetScript, since a synchronous adapter can deliver
    // inside that call.
    if (receiver) receiver->m_strName = u"PellForm";
    if (!cache || !receiver) return 0;
    return (LONG)(int)cache->GetScript(receiver, path, global->GetShareVarList(), 1, 0, nullptr);
}

// ---- arrival of streams

LONG Xe_Container::OnLoadScript(Xe_CommParam* job) {
    if (!job || !job->m_pReceiver) return 0;
    // The cast is unchecked: the receiver of a job passed in here must be an Xe_ScriptLoader.
    auto* loader = static_cast<Xe_ScriptLoader*>(job->m_pReceiver);
    // The kind and URL are copies, so the events and script calls below do not depend on the
    // loader staying alive.
    const Xe_WString kind = job->m_pReceiver->m_strName;
    const Xe_WString requested = loader->m_strURL;
    const Xe_WString resolved = job->m_strScheme.IsEmpty()
                                    ? job->m_strAddress
                                    : job->m_strScheme + Xe_WString(u"://") + job->m_strAddress;
    // Domains and menus run this after a failure too, so the form's event and OnLoadCompleted mean
    // that the load has ended, not that it succeeded.
    auto loadCompleted = [&]() {
        Xe_VariantList args;
        args.Add(Xe_Variant(requested));
        Xe_Component::FireEvent(1, &args, nullptr);
        if (m_pEventHandler) m_pEventHandler->OnLoadCompleted(kind, requested, resolved);
    };

    if (xe_stricmp2W(W(kind), u"PellDomain") == 0) {
        if ((int)job->m_result < 0) {
            if (m_pEventHandler) m_pEventHandler->OnLoadFail(kind, requested, job->m_result);
        } else if (m_pPlatformGlobal) {
            // An empty answer reaches SetDomainStream as a null pointer with length 0; GetPtr is
            // not called for it.
            const LONG length = job->m_answer.IsEmpty() ? 0 : job->m_answer.GetLength();
            const BYTE* bytes = length > 0 ? job->m_answer.GetPtr(0) : nullptr;
            if (m_pPlatformGlobal->SetDomainStream(requested, bytes, (int)length) != 0 &&
                m_pEventHandler) {
                Xe_Result result;
                result = (int)(m_pPlatformGlobal->m_nLastDocError);
                m_pEventHandler->OnLoadFail(kind, requested, result);
            }
        }
        loadCompleted();
        return 0;
    }
    if (xe_stricmp2W(W(kind), u"PellMenu") == 0) {
        // Any nonzero code of MakeMenuInfo replaces the job's result, so the host and later
        // readers of the job see the same failure.
        const LONG code = MakeMenuInfo(job);
        if (code) {
            job->m_result = (int)(code);
            if (m_pEventHandler) m_pEventHandler->OnLoadFail(kind, requested, job->m_result);
        }
        loadCompleted();
        return 0;
    }
    if (xe_stricmp2W(W(kind), u"PellScript") != 0) return 0;

    const Xe_WString text = AnswerText(job);
    // The first script with text becomes the form's own script; later ones are parsed into
    // m_script. An empty first answer leaves m_strFormScript empty, so the next script takes this
    // branch again.
    if (m_strFormScript.IsEmpty()) {
        const LONG code = SetScript(text, requested);
        if (code) job->m_result = (int)(code);
        m_strFormScript = text;
        const Xe_AString local(W(text), -1, XeGetLocaleCP());
        Xe_Buffer source;
        static const char open[] = "<!--\n", close[] = "\n-->";
        // The script is appended to the kept document source as an XML comment. The lengths 5 and
        // 4 count the markers without their terminating zero: 100 bytes of document and 20 bytes
        // of script make 129.
        const LONG had = m_documentSource.IsEmpty() ? 0 : m_documentSource.GetLength();
        source.Set(had > 0 ? m_documentSource.GetPtr(0) : nullptr, had);
        source.Append(reinterpret_cast<const BYTE*>(open), 5);
        source.Append(reinterpret_cast<const BYTE*>((const char*)local), local.GetLength());
        source.Append(reinterpret_cast<const BYTE*>(close), 4);
        m_documentSource = source;
        // This comes after the script and the document source are stored, so whatever it starts
        // finds both in place.
        OnDownLoadCompleted();
    } else {
        Xe_WStrList errors;
        const LONG parsed =
            m_script.Parse(requested, text.IsEmpty() ? u"" : W(text), this, &errors);
        // Collected syntax errors count as a failure even when Parse returns no negative code.
        if (parsed < 0 || errors.Count() > 0) {
            const Xe_WString detail = Xe_ScriptUtil::GetSyntexError(&errors);
            job->m_result.AddMsg(XE_ERR_FORM_SCRIPT, kSource, __LINE__, W(detail),
                                 (const WCHAR*)nullptr);
        }
    }
    // The result can hold a code from the download, from SetScript or from the parse; one test
    // here reports all three.
    if ((int)job->m_result != 0)
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_SCRIPT_DOWNLOAD, W(requested)}});
    if (m_pEventHandler) m_pEventHandler->OnLoadCompleted(kind, requested, resolved);
    return 0;
}

// Requests the scripts an include list names, for m_script only; any other script is answered with
// -1. The requests are made one by one, so an early return leaves the earlier ones standing and
// the rest unrequested.
LONG Xe_Container::LoadExternalScript(Xe_Script* script, Xe_WStrList& includes) {
    if (script != &m_script) return -1;
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;
    for (int i = 0, n = includes.Count(); i < n; ++i) {
        const Xe_WString url = includes[i];
        if (!global) continue;
        if (url.IsEmpty()) {
            Xe_Result report = Coded(XE_ERR_BAD_URL, kNullUrl);
            FireOnError(Xe_WString(u"Kestrova"), report);
            return -1;
        }
        // A URL that already has a loader in m_loaders is skipped, so a script included twice is
        // requested once while that loader is listed.
        if (m_loaders.Find(W(url)) >= 0) continue;
        auto* loader = new Xe_ScriptLoader(this);
        loader->Init(this, W(url), u"PellScript");
        Xe_WString prefix, path;
        if (Xe_AppGroup::SeperateAppGroupID(loader->m_strURL, prefix, path)) {
            Xe_AppGroup* group = global->GetAppGroup(prefix);
            XeFileType documents = XE_FILETYPE_DOCUMENT;
            Xe_AppGroup* own = group ? group->GetAppGroup(documents, Xe_WString()) : nullptr;
            if (!own || !cache) {
                Xe_Result report = Coded(XE_ERR_NO_APPGROUP, W(loader->m_strURL));
                FireOnError(Xe_WString(u"Kestrova"), report);
                delete loader;
                return 0;
            }
            if (m_pEventHandler) {
                Xe_WString resolved;
                group->MakeURL(resolved, path, documents, this);
                m_pEventHandler->OnBeforeNavigate(Xe_WString(u"PellScript"), url, resolved);
            }
            // The loader joins the pending list first: a synchronous adapter delivers inside
            // the request, and the form must count it then.
            m_loaders.Add(loader);
            Xe_Result answer = cache->GetAppGroup(loader, global->GetShareVarList(), own, W(path));
            if ((int)answer != 0) {
                FireOnError(Xe_WString(u"Kestrova"), answer);
                // The loader was listed before the request, so a refused one has to come out
                // again, or the form would go on counting it as pending.
                m_loaders.Delete(loader);
                return (int)answer;
            }
            continue;
        }
        m_loaders.Add(loader);
        if (!cache) continue;
        Xe_Result answer = cache->GetScript(loader, loader->m_strURL, global->GetShareVarList(), 1, 0,
                                            nullptr);
        if ((int)answer != 0) {
            FireOnError(Xe_WString(u"Kestrova"), answer);
            return 0;
        }
    }
    return 0;
}

// ---- cache services

LONG Xe_Container::GetSyncScript(const Xe_WString& url, Xe_Buffer& buffer, Xe_WString& version,
                                 DWORD& serial, Xe_WString& date) {
    if (url.IsEmpty()) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_BAD_URL, kNullUrl}});
        return XE_ERR_SYNC_SCRIPT;
    }
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;
    if (!cache) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_NO_GLOBAL}});
        return XE_ERR_SYNC_SCRIPT;
    }
    Xe_WString prefix, path;
    Xe_AppGroup* group = nullptr;
    // The group stays null for a URL without a prefix or with an unknown one, and the cache is
    // asked with that null group.
    if (Xe_AppGroup::SeperateAppGroupID(url, prefix, path)) group = global->GetAppGroup(prefix);
    Xe_Result answer = cache->GetSyncScript(this, group, path, global->GetShareVarList(), buffer,
                                            version, serial, date, 1, 0);
    // The cache's own code is returned, while the report names XE_ERR_SYNC_SCRIPT and the full
    // URL. On the two early returns above, the output arguments are left untouched.
    const int code = (int)answer;
    if (code) xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_SYNC_SCRIPT, W(url)}});
    return code;
}

LONG Xe_Container::LoadDomain(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 1)
        return XE_SCRIPT_ARG_ERROR(u"LoadDomain", u"LoadDomain(strURL)");
    // The result is dropped and the script call succeeds; a failed request is told to the host by
    // the LoadDomain called here.
    LoadDomain(ArgText(args, 0));
    return 0;
}
