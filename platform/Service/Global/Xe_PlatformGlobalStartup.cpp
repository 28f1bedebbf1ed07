// The start-up of an application: the start document, the domain document and the
// image lists arrive one after the other at the hidden window of the calling thread,
// then the application's script starts and the forms that waited load.
#include <xeport/threadid.h>

#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XePlatformLib/Xe_VersionCheckPlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

using xe_text::W;

// Carries an application from its first request to running forms. GetCIMainInfo asks for the start
// document and names the calling thread's hidden window PellMain; each later request renames that
// window, and its SetStream picks the step for an answer by that name: PellMain, PellDomain, then
// PellImage. When no image list is left to fetch, a posted message leads to StartDownloadInfo;
// OnStartFormOnLoadScript then runs the start events and posts the message that loads the waiting
// forms. m_nLoadState holds the stage and returns to XE_CONTAINER_IDLE when a start cannot be
// requested. ResetCache rereads the start document outside this chain.
void ReportCode(Xe_PlatformGlobal& g, int code, const Xe_WString& arg) {
    // Outside system log mode the report is dropped, so callers still have to return or store the
    // code themselves.
    if (!g.IsSystemLogMode()) return;
    Xe_Result r;
    r.AddMsg(code, "Xe_PlatformGlobal", __LINE__, W(arg), (const WCHAR*)nullptr);
    g.OnSystemError(r);
}

Xe_WString FullUrl(const Xe_CommParam* job) {
    return job->m_strScheme + u"://" + job->m_strAddress;
}

// The application's own list wins; only without one is the list of the manager's resource for the
// same URL used. Null means that neither exists, and callers must check for it.
Xe_ImageItemList* GlobalImages(Xe_PlatformGlobal& g) {
    if (Xe_ImageItemList* list = g.GetImageList()) return list;
    Xe_PlatformGlobalMng* manager = Xe_PlatformGlobal::GetPlatformGlobalMng();
    if (!manager) return nullptr;
    Xe_ImgResource* res = manager->GetImgResource(g.GetResourceInfo()->GetURL(nullptr), &g);
    return res ? &res->m_images : nullptr;
}

} // namespace

// Only the first call in the idle state sends a request. While a start is running, further
// containers are just queued and get 0; once started, the caller gets AddLoadContainer's own
// result. The first handler passed in is kept, and later ones are ignored.
int Xe_PlatformGlobal::GetCIMainInfo(Xe_PlatformEventHandler* handler, Xe_Container* container) {
    const int state = (int)m_nLoadState;
    if (state == XE_CONTAINER_STARTED) {
        if (!m_pEventHandler) m_pEventHandler = handler;
        if (!container) return -1;
        container->SetPlatformGlobal(this);
        return AddLoadContainer(container);
    }
    if (state == XE_CONTAINER_LOADING || state == XE_CONTAINER_LOADINGDATA) {
        if (!container) return -1;
        if (!m_pEventHandler) m_pEventHandler = handler;
        container->SetPlatformGlobal(this);
        AddLoadContainer(container);
        return 0;
    }
    // Set before anything is requested, so that a second call made meanwhile takes the queueing
    // branch above instead of starting twice.
    m_nLoadState = XE_CONTAINER_LOADING;
    if (!m_pEventHandler) m_pEventHandler = handler;
    if (container) {
        container->SetPlatformGlobal(this);
        AddLoadContainer(container);
    }
    // The window belongs to the calling thread and receives the answers, so without it no answer
    // could arrive and the state goes back to idle.
    Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID((int)GetCurrentThreadId(), this);
    if (!window) {
        m_nLoadState = XE_CONTAINER_IDLE;
        return -1;
    }
    // SetStream compares this name to know which document an answer holds, so it has to be in
    // place before GetScript is called.
    window->m_strName = u"PellMain";
    // A start that cannot even be asked for leaves the application unstarted, so that
    // the host may ask again.
    if (IsRealMode()) {
        const LONG r = m_cacheMng.InitSessionFiles(m_cacheMng.m_strCacheRoot);
        if (r != 0) {
            ReportCode(*this, XE_MSG_SCRIPT_INSTALL, m_strStartURL);
            m_nLoadState = XE_CONTAINER_IDLE;
            return r;
        }
    }
    if (m_pEventHandler) m_pEventHandler->OnBeforeNavigate(u"PellMain", m_strStartURL, m_strStartURL);
    const Xe_Result r = m_cacheMng.GetScript(window, m_strStartURL, GetShareVarList(), 0, 1, nullptr);
    if ((int)r != 0) {
        ReportCode(*this, XE_MSG_SCRIPT_INSTALL, m_strStartURL);
        m_nLoadState = XE_CONTAINER_IDLE;
    }
    return (int)r;
}

// Returns 0 in two cases: the request was sent, or the URL's prefix has no group.
// m_bDomainRequested tells them apart, which is why it is cleared first and set only at the end.
// An empty URL gives -1, a refused request XE_MSG_XML_LOAD.
LONG Xe_PlatformGlobal::GetDomainInfo(Xe_CommBase* receiver) {
    receiver->m_strName = u"PellDomain";
    m_bDomainRequested = false;
    if (m_strDomainURL.IsEmpty()) return -1;
    m_nLoadState = XE_CONTAINER_LOADINGDATA;
    Xe_WString prefix, path;
    SeperateAppGroupID(m_strDomainURL, prefix, path);
    Xe_Result r;
    if (!prefix.IsEmpty()) {
        Xe_AppGroup* group = GetAppGroup(prefix);
        XeFileType type = (XeFileType)0;
        Xe_AppGroup* sub = group ? group->GetAppGroup(type, Xe_WString()) : nullptr;
        // No group for the prefix: nothing is asked for and start-up goes on with the images.
        if (!sub) return 0;
        if (m_pEventHandler)
            m_pEventHandler->OnBeforeNavigate(u"PellDomain", m_strDomainURL, m_strDomainURL);
        r = m_cacheMng.GetAppGroup(receiver, GetShareVarList(), sub, W(path));
    } else {
        // A URL without a prefix has no group to supply its settings, so a local one is filled
        // from the cache's base URL and the domain's own version, cache level, code page and
        // language.
        Xe_AppGroup temporary;
        temporary.m_nCacheLevel = m_nDomainCacheLevel;
        temporary.SetURL(m_cacheMng.m_strBaseURL);
        temporary.m_strVersion = Xe_WString::FromInteger(m_nDomainVersion);
        temporary.m_nCodePage = m_nCodePage;
        temporary.m_nLanguage = m_nLanguage;
        if (m_pEventHandler)
            m_pEventHandler->OnBeforeNavigate(u"PellDomain", m_strDomainURL, m_strDomainURL);
        r = m_cacheMng.GetAppGroup(receiver, GetShareVarList(), &temporary, W(m_strDomainURL));
    }
    if ((int)r != 0) {
        ReportCode(*this, XE_MSG_XML_LOAD, m_strDomainURL);
        return XE_MSG_XML_LOAD;
    }
    m_bDomainRequested = true;
    return 0;
}

LONG Xe_PlatformGlobal::SetDomainStream(const Xe_WString& url, const BYTE* bytes, int count) {
    m_nLastDocError = 0;
    m_strLastDocError.Empty();
    // Once the cache manager is closed the answer is refused before parsing, with the last
    // document error already cleared.
    if (m_cacheMng.m_bClosed) return XE_MSG_APPLICATION_ENDS;
    Xe_Buffer buffer;
    if (bytes && count > 0) buffer.Set(bytes, count);
    Xe_XmlDOM document;
    bool parsed;
    // The two loaders signal success differently: LoadBin by a value of 0 or more, LoadXML by a
    // nonzero one. A binary document that reports an error but still yielded entries counts as
    // parsed, while an empty buffer sent down the text path does not.
    if (Xe_XmlDOM::IsBin(buffer))
        parsed = document.LoadBin(buffer) >= 0 || document.Count() > 0;
    else
        parsed = !buffer.IsEmpty() && document.LoadXML(buffer) != 0;
    if (parsed) {
        m_domain.LoadXMLData(url, document);
        return 0;
    }
    m_nLastDocError = XE_MSG_XML_LOAD;
    m_strLastDocError = Xe_WString(u"Fail to DomainXml Parsing!\nCheck the ") + url +
                        u" DomainXml file!";
    ReportCode(*this, XE_MSG_XML_LOAD, url);
    return XE_MSG_XML_LOAD;
}

// Asks for one list per call: the application's own resource list first, then the next unfinished
// list of the groups. Null with a zero result means nothing is left; null with a nonzero result
// means the request failed. With a resource URL and two unfinished groups, three requests follow
// one another, each sent by SetStream after the previous answer.
Xe_ImageItemList* Xe_PlatformGlobal::GetImageList(Xe_CommBase* receiver, Xe_ImageItemList** out,
                                                  Xe_Result& result) {
    receiver->m_strName = u"PellImage";
    Xe_ImageItemList* images = GlobalImages(*this);
    const Xe_WString resourceUrl = m_resourceGroup.GetURL(nullptr);
    if (!resourceUrl.IsEmpty() && images && !images->IsLoadCompletedData()) {
        m_resourceGroup.m_strPrefix.Empty();
        // Handed out before the request, because an answer delivered while GetAppGroup is still
        // running needs m_pCurrentImages to be set already.
        if (out) *out = images;
        m_nLoadState = XE_CONTAINER_LOADINGDATA;
        if (m_pEventHandler) m_pEventHandler->OnBeforeNavigate(u"PellImage", resourceUrl, resourceUrl);
        const Xe_Result r = m_cacheMng.GetAppGroup(receiver, GetShareVarList(), &m_resourceGroup,
                                                   nullptr);
        if ((int)r == 0) return images;
        result = r;
        result.AddMsg(XE_MSG_IMAGE_GET, "Xe_PlatformGlobal", __LINE__, W(resourceUrl),
                      (const WCHAR*)nullptr);
        return nullptr;
    }
    Xe_AppGroup* group = nullptr;
    // Fills group with the owner of the list; both are needed, since the list receives the images
    // and the group supplies the URL.
    Xe_ImageItemList* next = m_appGroups.GetNotLoadImageList(group, m_cacheMng.GetAgentInfo());
    if (!next || !group) {
        result = Xe_Result();
        return nullptr;
    }
    if (out) *out = next;
    m_nLoadState = XE_CONTAINER_LOADINGDATA;
    const Xe_WString url = group->GetURL(nullptr);
    if (m_pEventHandler) m_pEventHandler->OnBeforeNavigate(u"PellImage", url, url);
    const Xe_Result r = m_cacheMng.GetAppGroup(receiver, GetShareVarList(), group, nullptr);
    if ((int)r == 0) {
        result = Xe_Result();
        return next;
    }
    result = r;
    result.AddMsg(XE_MSG_IMAGE_GET, "Xe_PlatformGlobal", __LINE__, W(url), (const WCHAR*)nullptr);
    return nullptr;
}

// Uses the same test for the resource list as GetImageList, and the two must stay in step: if this
// one reported completion earlier, SetStream would start the script with a list still outstanding.
// A missing list or an empty resource URL does not hold up the start.
int Xe_PlatformGlobal::IsLoadCompletedImage() {
    Xe_ImageItemList* images = GlobalImages(*this);
    if (!m_resourceGroup.GetURL(nullptr).IsEmpty() && images && !images->IsLoadCompletedData())
        return 0;
    return m_appGroups.IsLoadCompletedImage(m_cacheMng.GetAgentInfo());
}

void Xe_PlatformGlobal::StartDownloadInfo() {
    // The application's own document counts as read, as a form's does once it is built,
    // so that the script may start when its includes and datasets are in.
    m_bFormBuilt = 1;
    // Fires the init event before the completion check, so that the script's start cannot overtake
    // it.
    InitScriptService();
    const LONG r = OnDownLoadCompleted();
    if (r != 0) ReportCode(*this, XE_MSG_XML_LOAD, m_strStartURL);
}

LONG Xe_PlatformGlobal::InitScriptService() {
    // The application belongs to no form that would carry a component event: its OnInit
    // fires through its own event table, and without a form's size.
    m_nLoadState = XE_CONTAINER_LOADING;
    FireContainerStatus(XE_CONTAINER_LOADING);
    return FireGlobalEvent(0, nullptr, nullptr);
}

// The start events run to their end here, while the forms wait for the posted message and so load
// only after this call has returned to the message loop. Without a window handle nothing is
// posted.
LONG Xe_PlatformGlobal::OnStartFormOnLoadScript() {
    StartScriptService();
    if (Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID((int)GetCurrentThreadId(), this))
        if (window->m_hWnd) PostMessageW(window->m_hWnd, XE_WM_GO, 0, 0);
    return 0;
}

LONG Xe_PlatformGlobal::StartScriptService() {
    // Set before the events fire, so that a container opened from one of them takes the started
    // branch of GetCIMainInfo.
    m_nLoadState = XE_CONTAINER_STARTED;
    FireStartEventForComponent(nullptr, nullptr);
    // Order of the start events: the application's components, then its datasets, then the global
    // event with the start URL as its only argument.
    m_datasets.OnStartEventForComponent(nullptr, nullptr);
    Xe_VariantList args;
    args.Add(Xe_Variant(m_strStartURL));
    return FireGlobalEvent(1, &args, nullptr);
}

// The host learns of the frame parts first (MDI, dock bars, menu) and of the finished navigation
// last. Without a default font the menu call gets an empty string.
void Xe_PlatformGlobal::FireLoadPlatformGlobal() {
    if (!m_pEventHandler) return;
    if (m_pMDIInfo) m_pEventHandler->OnMDIInfo(m_pMDIInfo);
    if (m_pDockBars) m_pEventHandler->OnDockInfo(m_pDockBars);
    const Xe_FontInfo* font = GetDefaultFontInfo();
    m_pEventHandler->OnLoadMenu(m_pMenu, m_strStartURL, m_strStartURL,
                                font ? font->GetStr() : Xe_WString());
    m_pEventHandler->OnNavigateComplete(u"PellMain", m_strStartURL, m_strStartURL);
}

LONG Xe_PlatformGlobal::StartContainer() {
    m_nLoadState = XE_CONTAINER_STARTED;
    // Forms that came without a URL open the application's first form in its group.
    m_waitingContainers.m_strDefaultURL = m_strFirstURL;
    m_waitingContainers.m_strDefaultGroup = m_strDefaultPrefix;
    FireLoadPlatformGlobal();
    LONG result = 0;
    // The count is read once, so a form added while the others load is not picked up by this loop.
    // One failure does not stop the rest, and the last failing code is returned: results 0, -3, 0,
    // -5 give -5.
    for (int i = 0, n = m_waitingContainers.Count(); i < n; ++i) {
        const Xe_Result r = m_waitingContainers.LoadForm(i);
        if ((int)r != 0) result = (int)r;
    }
    return result;
}

// Replaces the start document with a freshly downloaded one. Nothing cached under the URL means
// nothing to reset, and the answer is 0. The old copy has to be read before the download, since
// its cache rules are applied afterwards.
LONG Xe_PlatformGlobal::ResetCache(const Xe_WString& url) {
    Xe_Buffer body;
    Xe_WString date, version;
    DWORD serial = 0;
    int level = 4;
    if (m_cacheMng.ReadCacheFile(url, u"EUC-KR", Xe_WString(), Xe_WString(),
                                 Xe_WString(), body, date, 0, 1, level, version, serial) <= 0)
        return 0;
    // The cached copy says which cache files the new document makes stale.
    Xe_VersionCheckPlatformGlobal previous;
    const int readBack = previous.SetStream(url, body, body.GetLength()).GetLastCode();
    if (readBack != 0) return readBack;
    // A new session in every mode: in real mode the copy cached in this session would
    // otherwise answer the download below, and the reset would read the old document.
    m_cacheMng.InitSessionFiles(m_cacheMng.m_strCacheRoot);
    Xe_Buffer fresh;
    Xe_WString freshVersion, freshDate;
    DWORD freshSerial = 0;
    // A synchronous download: the caller blocks until the document is in or has failed.
    const Xe_Result r = m_cacheMng.GetSyncScript(this, nullptr, url, GetShareVarList(), fresh,
                                                 freshVersion, freshSerial, freshDate, 0, 1);
    if ((int)r != 0) {
        ReportCode(*this, XE_MSG_SCRIPT_INSTALL, url);
        return (int)r;
    }
    // Cleared only after the download succeeded, so that a failed one leaves the current groups as
    // they were, and before SetStream, so that no entry of the old document stays behind.
    m_appGroups.Clear();
    m_dataGroups.Clear();
    m_resourceGroup.Clear();
    const LONG read = SetStream(url, fresh, fresh.GetLength());
    if (read != 0) return read;
    // A nonzero code ends the reset here with 0: the new document is already in effect, but this
    // method does not write it to the cache.
    if (previous.ExecCacheControl(*this).GetLastCode() != 0) return 0;
    // The downloaded document is fresh content (its serial 0): the serial of the old copy
    // would only renew that copy's header and keep the old document in the cache.
    m_cacheMng.WriteCacheFile(url, Xe_WString(), Xe_WString(), Xe_WString(), fresh, 0,
                              1, 4, version, freshSerial, date, IsRealMode());
    return 0;
}

LONG Xe_PlatformGlobal::ResetCache() {
    // The cursor shows the blocking download and is restored when the scope ends.
    CWaitCursor wait;
    return ResetCache(m_strStartURL);
}

// Points the resource group at a new URL and loads its images. The application's own list is
// emptied first; a list that comes from the manager is loaded into without being cleared. Returns
// 0 when neither exists.
int Xe_PlatformGlobal::ResetResourceInfo(const Xe_WString& prefix, const Xe_WString& version,
                                         const Xe_WString& url, int cacheLevel,
                                         const Xe_WString& ext) {
    m_resourceGroup.SetResGroup(prefix, version, url, cacheLevel, ext);
    Xe_ImageItemList* images = GetImageList();
    if (images) {
        images->Clear();
    } else {
        images = GlobalImages(*this);
        if (!images) return 0;
    }
    images->LoadImageW(this, url);
    return 1;
}

LONG Xe_PlatformGlobal::DeleteCacheALL() {
    // Keeps the recursive delete from being called with an empty path before a cache root has been
    // set.
    if (m_cacheMng.m_strCacheRoot.IsEmpty()) return 0;
    return m_cacheMng.DeleteDirnFiles(m_cacheMng.m_strCacheRoot);
}

// ---- the hidden window's start-up receiver

LONG Xe_PlatformGlobalWnd32::SetStream(Xe_CommParam* job) {
    Xe_PlatformGlobal* g = m_pPlatformGlobal;
    if (!job || !g || !m_hWnd) return 0;
    // Stores the reason before posting, since the message itself carries only -1 and
    // Xe_CompletedImageDown reads the reason from m_pLastResult. Posting lets the failure be
    // handled after this answer has been dealt with.
    auto fail = [&](const Xe_Result& r) {
        *m_pLastResult = r;
        PostMessageW(m_hWnd, XE_WM_COMPLETEDIMAGEDOWN, (WPARAM)-1, 0);
        return 0;
    };
    if ((int)job->m_result < 0) return fail(job->m_result);
    const Xe_WString full = FullUrl(job);
    auto failCode = [&](LONG code) {
        Xe_Result failure;
        failure.AddMsg((int)code, "Xe_PlatformGlobalWnd32", __LINE__, W(full), (const WCHAR*)nullptr);
        return fail(failure);
    };
    Xe_PlatformEventHandler* host = g->GetEventHandler();
    Xe_Result kept;
    // Asks for the next list and posts completion when there is none. The second test covers an
    // answer that arrived inside the call: the list pointer is set then, although everything is
    // already loaded.
    auto images = [&]() {
        Xe_Result r = kept;
        g->GetImageList(this, &m_pCurrentImages, r);
        if ((int)r != 0) return fail(r);
        if (!m_pCurrentImages || (m_strName == Xe_WString(u"PellImage") && g->IsLoadCompletedImage()))
            PostMessageW(m_hWnd, XE_WM_COMPLETEDIMAGEDOWN, 0, 0);
        return 0;
    };
    if (m_strName == Xe_WString(u"PellMain")) {
        const LONG r = g->SetStream(full, job->m_answer, job->m_answer.GetLength());
        if (r != 0) return failCode(r);
        if (host) host->OnLoadCompleted(u"PellMain", job->m_strAddress, full);
        if (!g->m_strDomainURL.IsEmpty()) {
            const LONG d = g->GetDomainInfo(this);
            // The domain stream, even one delivered before the request returned, goes on.
            if (d == 0 && g->m_bDomainRequested) return 0;
            if (d != 0 && d != -1)
                kept.AddMsg((int)d, "Xe_PlatformGlobalWnd32", __LINE__, W(g->m_strDomainURL),
                            (const WCHAR*)nullptr);
        }
        // GetImageList leaves the pointer alone when nothing is left to load, so a stale one would
        // keep the completion message from being posted. The other two branches reset it for the
        // same reason.
        m_pCurrentImages = nullptr;
        return images();
    }
    if (m_strName == Xe_WString(u"PellDomain")) {
        const LONG r = g->SetDomainStream(full, (const BYTE*)job->m_answer, job->m_answer.GetLength());
        if (r != 0) return failCode(r);
        if (host) host->OnLoadCompleted(u"PellDomain", job->m_strAddress, full);
        m_pCurrentImages = nullptr;
        return images();
    }
    if (m_strName == Xe_WString(u"PellImage")) {
        if (m_pCurrentImages) m_pCurrentImages->SetStream(job);
        // Checked again because the job has just passed through the image list, whose SetStream is
        // given the job itself and not a copy.
        if ((int)job->m_result < 0) return fail(job->m_result);
        if (host) host->OnLoadCompleted(u"PellImage", job->m_strAddress, full);
        if (g->IsLoadCompletedImage()) {
            PostMessageW(m_hWnd, XE_WM_COMPLETEDIMAGEDOWN, 0, 0);
            return 0;
        }
        m_pCurrentImages = nullptr;
        return images();
    }
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_CompletedImageDown(WPARAM wParam, LPARAM) {
    Xe_PlatformGlobal* g = m_pPlatformGlobal;
    if (!g) return 0;
    // The failure is posted as (WPARAM)-1, an unsigned value with all bits set; the cast to int
    // turns it back into -1 on 32 and 64 bit alike.
    if ((int)wParam == -1) {
        // Without a handler the failure still ends the start: the host may ask again.
        g->EndFailedStart();
        if (Xe_PlatformEventHandler* host = g->GetEventHandler())
            host->OnLoadFail(m_strName, Xe_WString(), *m_pLastResult);
        return 0;
    }
    g->StartDownloadInfo();
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_Go(WPARAM, LPARAM) {
    Xe_PlatformGlobal* g = m_pPlatformGlobal;
    if (!g) return 0;
    // Only one code comes back however many forms failed, so the host gets a single OnLoadFail for
    // the whole batch.
    const LONG r = g->StartContainer();
    if (r != 0)
        if (Xe_PlatformEventHandler* host = g->GetEventHandler()) {
            Xe_Result failure;
            failure.AddMsg((int)r, "Xe_PlatformGlobalWnd32", __LINE__, (const WCHAR*)nullptr);
            host->OnLoadFail(m_strName, Xe_WString(), failure);
        }
    return 0;
}
