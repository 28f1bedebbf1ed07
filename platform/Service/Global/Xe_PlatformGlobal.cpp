// Construction, initialisation and clearing of the platform global, with its
// accessors and the host settings it offers from the platform manager.
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"

#include <xeport/threadid.h>

#include "platform/Xe_PlatformPrivate.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_platform::W;

namespace {

// Builds, starts and clears the application-level object and answers queries about it. The
// constructor ties the object to the constructing thread, and the destructor undoes that tie after
// Clear. Init needs m_strStartURL to be set beforehand, and it brings up the cache manager before
// the protocol manager, which takes its agent information from it. Most accessors read lists,
// groups and the current style held here. The host settings at the end are kept in the object that
// ::GetPlatformGlobalMng returns, so they do not end with this one.
const char kSource[] = "Service\\Global\\Xe_PlatformGlobal";
// Size of the m_pUserColors array. GetUserColor and SetUserColor both check against it, so valid
// indices run from 0 to 63.
const int kUserColors = 64;
const int XE_ERR_URL_STRING = XE_MSG_BAD_URL;

} // namespace

// The trailing () after new DWORD[] zeroes the table, so GetUserColor gives 0 for an entry nobody
// has set. An m_nExitPhase of -1 means no exit is under way; BeforeExit moves it to 0. The thread
// ID is stored because the destructor may run on another thread and must still release this one.
Xe_PlatformGlobal::Xe_PlatformGlobal()
    : m_pUserColors(new DWORD[kUserColors]()), m_domain(this), m_nCodePage(0), m_nLanguage(0),
      m_bKeepAlive(0), m_nKeepAliveTime(60), m_nSocketCount(5), m_bLanguageGiven(0),
      m_nSessionState(1), m_globalVars(1), m_nLastDocError(0), m_pContainerSection(nullptr),
      m_pActiveXSection(nullptr), m_pProtocolSection(nullptr), m_pMenu(nullptr),
      m_pMDIInfo(nullptr), m_pDockBars(nullptr), m_pAppGroupSection(nullptr), m_pOwner(nullptr),
      m_nDomainCacheLevel(XE_CACHELEVEL_SESSION), m_hFocusedWindow(nullptr), m_nFlags(0),
      m_pDataObjectSection(nullptr), m_pServiceObjectSection(nullptr), m_pActionListener(nullptr),
      m_pHostRecord(new Xe_PlatformHostRecord), m_nExitPhase(-1), m_bExitDone(0),
      m_nSessionNumber(0), m_nFocusState(0), m_pMenuInfo(nullptr),
      m_nOwnerThreadID(GetCurrentThreadId()) {
    m_strID = u"global";
    m_bEmbedded = 0;
    // The object is its own platform global, so code that goes through this field ends up here.
    m_pPlatformGlobal = this;
    NewMethodEpoch();
    m_currentStyle.SetDefaultStyle();
    m_cacheMng.m_pOwner = this;
    // AddID's result is the index for GetItem. The registration made here is given back by
    // ReleaseID in the destructor, with the same stored thread ID.
    m_pOwnerWindow = m_threadWindows.GetItem(AddID(m_nOwnerThreadID));
}

// The jobs are stopped and their workers joined before anything else goes: a worker
// handing its job back walks the thread windows and reaches the cache manager. The
// registration released is then the constructing thread's, whichever thread destroys
// the platform global; a window another thread still holds is unbound, so a late job
// that reaches it finds no platform global instead of a freed one.
Xe_PlatformGlobal::~Xe_PlatformGlobal() {
    Clear();
    delete[] m_pUserColors;
    m_pUserColors = nullptr;
    ReleaseID(m_nOwnerThreadID);
    m_pOwnerWindow = nullptr;
    m_threadWindows.UnbindAll(this);
    // m_cacheMng is destroyed only after this body ends, so its pointer back to the half-destroyed
    // object is cut here.
    m_cacheMng.m_pOwner = nullptr;
    delete m_pHostRecord;
    m_pHostRecord = nullptr;
}

// Returns 0 when the object is not idle, XE_ERR_URL_STRING without a start URL, the cache error
// when the cache cannot be used, and otherwise what MakeDefaultAdaptor gave. The component path,
// host key, design mode and exit state are replaced before these checks, so they change even when
// nothing is started. The fifth parameter is ignored.
LONG Xe_PlatformGlobal::Init(const Xe_WString& hostKey, const Xe_WString& cacheFolder,
                             const Xe_WString& scriptPath, const Xe_WString& componentPath,
                             const Xe_WString&, int retry, int timeOut, const Xe_WString& device,
                             int screenWidth, int screenHeight, int design,
                             const Xe_WString& hostValue) {
    m_strComponentPath = componentPath;
    m_strHostKey = hostKey;
    SetDesignTime(design);
    // BeforeExit leaves the phase at 0 once an exit has been allowed, so a new start has to put it
    // back to -1.
    m_nExitPhase = -1;
    m_bExitDone = 0;
    if (m_nLoadState != XE_CONTAINER_IDLE) return 0;
    // The start URL is not a parameter of Init; the caller has to store it in the object first.
    if (m_strStartURL.IsEmpty()) {
        xe_platform::ReportTo(*this, kSource, __LINE__,
                          {{XE_ERR_URL_STRING, u"StartXML is NULL"}});
        return (LONG)XE_ERR_URL_STRING;
    }
    m_pHostRecord->strValue = hostValue;
    // The cache manager is handed the address of m_protocolMng before that manager's own Init has
    // run. The order cannot be turned round, because m_protocolMng.Init needs GetAgentInfo from
    // the cache manager. XE_MSG_CACHE_WRITE is the one cache error that ends the start; after
    // another error the start goes on.
    const Xe_Result cache = m_cacheMng.Init(&m_protocolMng, m_strHostKey, m_strStartURL, cacheFolder,
                                            scriptPath, retry, timeOut, device, screenWidth,
                                            screenHeight, design);
    // A key that would put the cache outside its folder starts nothing.
    if (cache.GetFirstError() == XE_MSG_CACHE_WRITE) {
        if (IsSystemLogMode()) OnSystemError(cache);
        return cache.GetFirstError();
    }
    m_protocolMng.Init(retry, timeOut, m_cacheMng.GetAgentInfo(), m_strComponentPath, nullptr,
                       design);
    // SetContainer runs whatever the adaptor call returned, so the result is held in a local and
    // handed back last.
    const LONG made = m_protocolMng.MakeDefaultAdaptor(this);
    m_protocolMng.SetContainer(this);
    return made;
}

// The section pointers refer to nodes of m_startDocument, so they are set to null before the
// document is cleared. Lookups such as FindProtocolElement treat a null section as empty and then
// find nothing, instead of walking nodes that are gone.
void Xe_PlatformGlobal::ReleaseStartDocument() {
    m_pContainerSection = m_pActiveXSection = m_pProtocolSection = nullptr;
    m_pMenu = m_pMDIInfo = m_pDockBars = m_pAppGroupSection = nullptr;
    m_pDataObjectSection = m_pServiceObjectSection = nullptr;
    // A menu info equal to m_pMenuElement is kept, because that element is not among the pointers
    // reset here.
    if (m_pMenuInfo && m_pMenuInfo != m_pMenuElement) m_pMenuInfo = nullptr;
    m_startDocument.Clear();
}

void Xe_PlatformGlobal::Clear() {
    ReleaseStartDocument();
    // The qualified call picks the Xe_PtrList version of Clear, even if the list's own class has
    // another.
    m_waitingContainers.Xe_PtrList::Clear();
    m_childList.Xe_PtrList::Clear();
    // The destructor calls Clear, and an exception that leaves a destructor ends the process, so
    // nothing may escape from here.
    try {
        m_cacheMng.Clear();
        m_protocolMng.Clear();
    } catch (...) {
        // Shutting down goes on whatever a job or an adapter threw.
    }
}

// Reads the same m_nTraceMode as IsDebugTraceMode, so system logging and debug tracing are
// switched together.
int Xe_PlatformGlobal::IsSystemLogMode() {
    return GetPlatformGlobalMng()->m_nTraceMode;
}

int Xe_PlatformGlobal::IsDebugTraceMode() {
    return GetPlatformGlobalMng()->m_nTraceMode;
}

Xe_PlatformGlobalMng* Xe_PlatformGlobal::GetPlatformGlobalMng() {
    // The leading :: is needed: without it the method would call itself without end.
    return ::GetPlatformGlobalMng();
}

// ---- accessors

// The start document's own "Resource" package is shared through the manager's image
// resource of its URL, which is then the global image list: pictures of that package
// are found by everyone who asks the application for an image.
Xe_ImageItemList* Xe_PlatformGlobal::GetImageList() {
    // The group's own images win. Otherwise the group's URL is looked up among the manager's image
    // resources, where a negative index means not found. Null comes back when there is no manager,
    // no URL or no match. The shared list returned is part of the manager's resource, so the
    // caller must not delete it.
    if (Xe_ImageItemList* own = m_resourceGroup.GetImageList(m_cacheMng.GetAgentInfo())) return own;
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    const Xe_WString url = m_resourceGroup.GetURL(nullptr);
    if (!manager || url.IsEmpty()) return nullptr;
    const int index = manager->m_imageResources.FindResourceW(url, this);
    Xe_ImgResource* shared = index >= 0 ? manager->m_imageResources.GetItem(index) : nullptr;
    return shared ? &shared->m_images : nullptr;
}

Xe_VariableList* Xe_PlatformGlobal::GetShareVarList() {
    // The shared variables are m_localVars, the same list that FindShareVarList searches.
    return &m_localVars;
}

int Xe_PlatformGlobal::FindShareVarList(const Xe_WString& name) {
    return m_localVars.FindId(W(name));
}

int Xe_PlatformGlobal::GetContainerCount() const {
    return m_windowList.Count();
}

Xe_Container* Xe_PlatformGlobal::GetContainer(int index) const {
    return m_windowList.GetItem(index);
}

// A container is listed once, however often it is added. Once the object is started its form is
// loaded at once and LoadForm's result is returned; before that the container just waits and the
// answer is 0. Loading does not take it off the list here; DeleteLoadContainer does.
LONG Xe_PlatformGlobal::AddLoadContainer(Xe_Container* container) {
    if (!container) return -1;
    if (m_waitingContainers.Find(container) < 0) m_waitingContainers.Add(container);
    if (m_nLoadState == XE_CONTAINER_STARTED) return container->LoadForm();
    return 0;
}

// Gives 0 when the container was on the list, and -1 when it is null or was not there.
LONG Xe_PlatformGlobal::DeleteLoadContainer(Xe_Container* container) {
    if (!container) return -1;
    return m_waitingContainers.Delete(container) ? 0 : -1;
}

int Xe_PlatformGlobal::AddID(DWORD threadId) {
    // ReleaseID casts the thread ID in the same way, so both calls use the same key even for IDs
    // above the int range.
    return m_threadWindows.AddID((int)threadId, this);
}

int Xe_PlatformGlobal::ReleaseID(DWORD threadId) {
    return m_threadWindows.ReleaseID((int)threadId, this);
}

Xe_PlatformGlobalWnd32* Xe_PlatformGlobal::GetDefaultPlatformGlobalWnd32() {
    // Takes entry 0 whatever thread is calling.
    return m_threadWindows.GetItem(0);
}

int Xe_PlatformGlobal::AddDevice(const Xe_WString& device) {
    // The device name has two users, the application groups and the protocol manager's agent name,
    // and both are updated here to keep them in step.
    m_appGroups.AddDevice(device);
    m_protocolMng.SetAgentName(device);
    return 1;
}

void Xe_PlatformGlobal::SetwindowRect(int left, int top, int right, int bottom) {
    m_rect.left = left;
    m_rect.top = top;
    m_rect.right = right;
    m_rect.bottom = bottom;
}

DWORD Xe_PlatformGlobal::GetUserColor(int index) {
    // The unsigned cast checks both ends at once: -1 becomes 4294967295, which is not below 64. An
    // index out of range gives 0, just like an entry that was never set.
    return (unsigned)index < (unsigned)kUserColors ? m_pUserColors[index] : 0;
}

int Xe_PlatformGlobal::SetUserColor(int index, const Xe_WString& text) {
    // A bad index is refused before the text is parsed, and the table stays as it was.
    if ((unsigned)index >= (unsigned)kUserColors) return 0;
    m_pUserColors[index] = (DWORD)GetColorValue(W(text), 1, nullptr);
    return 1;
}

int Xe_PlatformGlobal::SeperateAppGroupID(const Xe_WString& name, Xe_WString& prefix,
                                          Xe_WString& path) {
    return Xe_AppGroup::SeperateAppGroupID(name, prefix, path);
}

Xe_AppGroup* Xe_PlatformGlobal::GetAppGroup(const Xe_WString& prefix) {
    return m_appGroups.GetItem(prefix);
}

Xe_AppGroup* Xe_PlatformGlobal::GetDataGroup(const Xe_WString& prefix) {
    return m_dataGroups.GetItem(prefix);
}

Xe_VariableList* Xe_PlatformGlobal::GetAppVariable(const Xe_WString& prefix) {
    Xe_AppGroup* group = GetAppGroup(prefix);
    // The list is a member of the group, so the pointer is good only while the group exists.
    return group ? &group->m_variables : nullptr;
}

Xe_ImageItemList* Xe_PlatformGlobal::GetAppImgList(const Xe_WString& prefix) {
    Xe_AppGroup* group = GetAppGroup(prefix);
    return group ? group->GetImageList(m_cacheMng.GetAgentInfo()) : nullptr;
}

// Returns the first matching child, so a later one with the same Id is not reached. Without a
// protocol section the count is 0 and the result is null.
const Xe_DOMElement* Xe_PlatformGlobal::FindProtocolElement(const Xe_WString& id) {
    for (int i = 0, n = m_pProtocolSection ? m_pProtocolSection->GetChildCount() : 0; i < n; ++i) {
        const Xe_DOMElement* child = m_pProtocolSection->GetChildItem(i);
        if (xe_platform::IsNamed(child, u"Protocol") &&
            xe_stricmp2W(W(child->GetAttrStr(u"Id")), W(id)) == 0)
            return child;
    }
    return nullptr;
}

int Xe_PlatformGlobal::IsMainStartXml(const Xe_WString& url) {
    Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng();
    // Keeps GetItem(0) from being used on an empty list.
    if (platforms->Count() == 0) return 0;
    Xe_WString plain = url;
    if (plain.GetLength() >= 7 && xe_strnicmp2W(W(plain), u"file://", 7) == 0)
        plain = plain.Right(plain.GetLength() - 7);
    return xe_stricmp2W(W(plain), W(platforms->GetItem(0)->m_strStartURL)) == 0 ? 1 : 0;
}

Xe_FontInfo* Xe_PlatformGlobal::GetDefaultFontInfo() {
    if (m_bOwnFont) return &m_formFont;
    // The cast only fits the return type. The font is the one the current style hands out, so
    // writing through the pointer would change it for others who read that style.
    return const_cast<Xe_FontInfo*>(m_currentStyle.GetFont(XE_STYLEFONT_FONT));
}

Xe_FontInfo* Xe_PlatformGlobal::GetDefaultFixedFontInfo() {
    return const_cast<Xe_FontInfo*>(m_currentStyle.GetFont(XE_STYLEFONT_FIXED));
}

int Xe_PlatformGlobal::GetDefaultColor() {
    return (int)m_currentStyle.GetColor(XE_STYLECOLOR_TEXT);
}

int Xe_PlatformGlobal::GetDefaultBkColor() {
    return (int)m_currentStyle.GetColor(XE_STYLECOLOR_BACKGROUND);
}

int Xe_PlatformGlobal::GetDefaultDisableColor() {
    return (int)m_currentStyle.GetColor(XE_STYLECOLOR_DISABLED);
}

int Xe_PlatformGlobal::GetDefaultDisableBkColor() {
    return (int)m_currentStyle.GetColor(XE_STYLECOLOR_DISABLEDBK);
}

int Xe_PlatformGlobal::setActionListener(Xe_Component* component) {
    // There is one listener at a time. A second one is refused with 0 until null has been passed,
    // which is accepted at any time and ends recording.
    if (component && m_pActionListener) return 0;
    m_pActionListener = component;
    return 1;
}

int Xe_PlatformGlobal::IsRecording() {
    return m_pActionListener ? 1 : 0;
}

LONG Xe_PlatformGlobal::Record(Xe_Component* component, const Xe_WString& action,
                               const Xe_VariantList* args) {
    // The listener's own result is dropped; callers get -1 whether or not anything was recorded.
    if (m_pActionListener) m_pActionListener->Record(component, action, args);
    return -1;
}

// ---- the platform global's own operations with fixed answers

int Xe_PlatformGlobal::IsDialog() {
    return 0;
}

void Xe_PlatformGlobal::Dialog(const Xe_WString&, const Xe_WString&, Xe_Variant&) {}

LONG Xe_PlatformGlobal::CreateComponent(const Xe_WString&, const Xe_WString&) {
    return -1;
}

LONG Xe_PlatformGlobal::Open(const Xe_WString&, Xe_Variant&) {
    return 0;
}

Xe_Dataset* Xe_PlatformGlobal::GetDataset(const Xe_WString&) {
    return nullptr;
}

// ---- host settings kept by the platform manager

LONG Xe_PlatformGlobal::SetUseAutoDialFlag(int flag) {
    // This setter and those below store the value in the manager unchecked and answer 0. Platform
    // globals that share the manager therefore share the setting.
    GetPlatformGlobalMng()->m_bAutoDial = flag;
    return 0;
}

int Xe_PlatformGlobal::GetUseAutoDialFlag() {
    return GetPlatformGlobalMng()->m_bAutoDial;
}

LONG Xe_PlatformGlobal::SetRasEntryName(const Xe_WString& name) {
    GetPlatformGlobalMng()->m_strDialEntry = name;
    return 0;
}

LONG Xe_PlatformGlobal::GetRasEntryName(Xe_WString& name) {
    name = GetPlatformGlobalMng()->m_strDialEntry;
    return 0;
}

LONG Xe_PlatformGlobal::SetAboutImageID(const Xe_WString& id) {
    GetPlatformGlobalMng()->m_strAboutImageID = id;
    return 0;
}

LONG Xe_PlatformGlobal::GetAboutImageID(Xe_WString& id) {
    id = GetPlatformGlobalMng()->m_strAboutImageID;
    return 0;
}

LONG Xe_PlatformGlobal::SetAboutString(const Xe_WString& text) {
    GetPlatformGlobalMng()->m_strAboutText = text;
    return 0;
}

LONG Xe_PlatformGlobal::GetAboutString(Xe_WString& text) {
    text = GetPlatformGlobalMng()->m_strAboutText;
    return 0;
}

LONG Xe_PlatformGlobal::SetAboutScroll(int scroll) {
    GetPlatformGlobalMng()->m_bAboutScroll = scroll;
    return 0;
}

int Xe_PlatformGlobal::GetAboutScroll() {
    return GetPlatformGlobalMng()->m_bAboutScroll;
}

LONG Xe_PlatformGlobal::SetResizeFlag(int flag) {
    GetPlatformGlobalMng()->m_bResize = flag;
    return 0;
}

int Xe_PlatformGlobal::GetResizeFlag() {
    return GetPlatformGlobalMng()->m_bResize;
}

LONG Xe_PlatformGlobal::SetShowStatusBar(int show) {
    // Only stores the flag. Telling the host is the separate job of OnShowStatusBar, which does
    // not touch this value.
    GetPlatformGlobalMng()->m_bStatusBar = show;
    return 0;
}

int Xe_PlatformGlobal::GetShowStatusBar() {
    return GetPlatformGlobalMng()->m_bStatusBar;
}

LONG Xe_PlatformGlobal::SetShowTitleBar(int show) {
    GetPlatformGlobalMng()->m_bTitleBar = show;
    return 0;
}

int Xe_PlatformGlobal::GetShowTitleBar() {
    return GetPlatformGlobalMng()->m_bTitleBar;
}
