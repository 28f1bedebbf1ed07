// Xe_PlatformGlobal: one running application. It is a form without a window of
// its own, the parent context of every form of the application, and the script
// object "Global"; it carries what the start document configures for the whole
// application and owns the download and cache manager, the protocol adapter
// manager and the hidden per-thread windows through which worker threads reach
// the user-interface threads.
#pragma once

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "XeScriptLib/Xe_ExprDomain.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_XmlDOM.h"

class Xe_Dataset;

// The extension services of an application.
class XE_PLATFORM_API Xe_PlatformWorker : public Xe_Provider {
public:
    Xe_PlatformWorker() : Xe_Provider(nullptr, nullptr) {}
    ~Xe_PlatformWorker() override {}

    int IsAPI(const Xe_WString& name);
    // The first function of that name among the loaded extension services, or null.
    Xe_ExprExtApiPtr GetAPI(const Xe_WString& name);
    // 1000 when no service has the name.
    LONG CallAPI(const Xe_WString& name, Xe_ExprObject* context, const Xe_VariantList* args,
                 Xe_Variant& result);
};

// The hidden message window of one user-interface thread (Xe_PlatformGlobalWnd32.h):
// only what draws or handles its messages needs the window layer's declarations.
class Xe_PlatformGlobalWnd32;

// The private messages of the hidden window.
enum : UINT {
    XE_WM_GO = 0x402,
    XE_WM_PROCDLG = 0x403,
    XE_WM_COMPLETEDIMAGEDOWN = 0x404,
    XE_WM_CALLBACKFROMMAINWND = 0x407,
    XE_WM_DELETEPARAM = 0x409,
    XE_WM_ADDLOG = 0x40C,
    XE_WM_PROCTHREAD = 0x40D,
    XE_WM_WEBSVCCALLBACK = 0x415,
};

// How long a worker keeps offering a hand-over its window's queue refuses.
struct XE_PLATFORM_API Xe_HandOverSettings {
    DWORD nPostRetryMs = 30000;
};
XE_PLATFORM_API Xe_HandOverSettings& XeGetHandOverSettings();
// A worker's busy signal of a job (wParam begin, lParam the job) for a window of the
// job's user-interface thread: offered until the window's queue takes it, for at most
// the settings' retry time, then waited for until the window's handler sets the job's
// sync event. false when it was given up (the window went or refuses, or the time ran
// out) or the window let it go unhandled; the job is then lost (HandOverLost).
XE_PLATFORM_API bool XeHandOverBusySignal(HWND hwnd, UINT message, int begin, Xe_CommParam* job);
// On the window's thread: from now on every hand-over posted to the window is refused,
// and the busy signals queued for it are let go, their jobs lost.
XE_PLATFORM_API void XeRefuseWindowHandOvers(HWND hwnd);

// Where a hand-over goes: the handle, the owning thread and the platform global of a
// hidden window, copied while the list was held, so nobody keeps a window another
// thread may free.
struct Xe_HandOverWindow {
    HWND hWnd = nullptr;
    DWORD nThreadID = 0;
    Xe_PlatformGlobal* pGlobal = nullptr;
};

// The hidden windows of one platform global, one per user-interface thread. Workers
// look windows up while user-interface threads add and release theirs, so every walk
// and every change holds the list's lock, and a window leaves the list before it goes.
class XE_PLATFORM_API Xe_PGWin32List : public Xe_PtrList {
public:
    Xe_PGWin32List() {}
    virtual ~Xe_PGWin32List() {}
    Xe_PGWin32List(const Xe_PGWin32List&) = delete;
    Xe_PGWin32List& operator=(const Xe_PGWin32List&) = delete;

    Xe_PlatformGlobalWnd32* GetItem(int index) const {
        Xe_MutexLock hold(m_lock);
        return static_cast<Xe_PlatformGlobalWnd32*>(Items(index));
    }
    // Index of the first window of the thread (and of the global, when given); -1.
    int FindPGWin32(int threadId, Xe_PlatformGlobal* global) const;
    // Thread -1: the first window of the list; else the thread's window, or null.
    Xe_PlatformGlobalWnd32* GetThreadID(int threadId, Xe_PlatformGlobal* global) const;
    // The thread's window gets one more reference, or is made, bound and appended;
    // its index (-1 for an empty slot).
    int AddID(int threadId, Xe_PlatformGlobal* global);
    // -1 when the thread has no window; 0 when the last reference went and the
    // entry was removed; else the index.
    int ReleaseID(int threadId, Xe_PlatformGlobal* global);
    // The window GetThreadID would answer, as a copy of what reaches it; false when none.
    bool GetHandOverWindow(int threadId, Xe_PlatformGlobal* global,
                           Xe_HandOverWindow& window) const;
    // Every window still bound to the global is unbound and the list emptied.
    void UnbindAll(Xe_PlatformGlobal* global);

private:
    int FindUnlocked(int threadId, Xe_PlatformGlobal* global) const;

    mutable Xe_ThreadMutex m_lock;
};

// The record a host gives the platform global: its window and a value.
struct XE_PLATFORM_API Xe_PlatformHostRecord {
    HWND hWnd = nullptr; // null until the host's top form has its window
    Xe_WString strValue; // handed over by the host; GetExeValue answers it
};

class XE_PLATFORM_API Xe_PlatformGlobal : public Xe_Form {
public:
    // Identifier "global", session state 1, exit phase -1; the constructing thread
    // is registered.
    Xe_PlatformGlobal();
    // Releases the constructing thread's registration, then Clear.
    ~Xe_PlatformGlobal() override;

    // ---- the platform global's own operations, in their order
    virtual LONG LoginSession(Xe_Container* container, const Xe_WString& url);
    virtual int IsDialog();
    virtual void Dialog(const Xe_WString& url, const Xe_WString& argument, Xe_Variant& result);
    virtual LONG CreateComponent(const Xe_WString& type, const Xe_WString& id);
    virtual LONG Open(const Xe_WString& url, Xe_Variant& result);
    virtual void MoveWindow(int x, int y, int width, int height);
    virtual void OnWait();
    virtual void OnLock(int lock);
    virtual void OnClose();
    virtual void OnAddLog(const Xe_WString& text, int level);
    virtual void OnShowStatusBar(int show);
    virtual void OnShowTitleBar(int show);
    virtual Xe_Dataset* GetDataset(const Xe_WString& id);

    using Xe_Container::CreateComponent;
    using Xe_Container::Dialog;
    using Xe_Container::LoginSession;
    using Xe_Container::Open;
    using Xe_Container::SetStream;
    // The container's script methods of the names the global replaces as host operations.
    using Xe_Container::Alert;
    using Xe_Container::ChangeDisplayType;
    using Xe_Container::ClearClipboard;
    using Xe_Container::CloseSession;
    using Xe_Container::Confirm;
    using Xe_Container::EnableMenuItem;
    using Xe_Container::Exit;
    using Xe_Container::GetClipboard;
    using Xe_Container::GetPlatformInfo;
    using Xe_Container::InitSession;
    using Xe_Container::ResetCache;
    using Xe_Container::SetClipboard;
    using Xe_Container::UserNotify;
    using Xe_Container::ClientToScreenX;
    using Xe_Container::ClientToScreenY;
    using Xe_Container::GetCurrentMonitor;
    using Xe_Container::GetHScroll;
    using Xe_Container::GetVScroll;
    using Xe_Container::KillTimer;
    using Xe_Container::ReleaseCapture;
    using Xe_Container::ScreenToClientX;
    using Xe_Container::ScreenToClientY;
    using Xe_Container::SetCapture;
    using Xe_Container::SetScroll;
    using Xe_Container::SetTimer;
    using Xe_Container::SetWaitCursor;
    using Xe_Container::TrackPopupMenu;
    using Xe_Object::GetContainer;

    // The manager's trace-mode flag.
    int IsSystemLogMode() override;
    int IsDebugTraceMode() override;

    // ---- inherited operations the platform global answers itself
    void Clear() override;
    int IsRecording() override;
    LONG Record(Xe_Component* component, const Xe_WString& action,
                const Xe_VariantList* args) override;
    void Alert(const Xe_WString& message) override;
    void Confirm(const Xe_WString& message, Xe_Variant& result) override;
    void ChangeDisplayType(const Xe_WString& type) override;
    LONG CheckNetwork(int flag) override;
    int IsExistPhoneBook(const Xe_WString& name) override;
    LONG ConnectNetwork(Xe_Thread* thread) override;
    LONG CloseConnection() override;
    // Form operations that need a window of their own: the application level answers
    // them with fixed values.
    LONG ClickDefaultComponent(void* target) override;
    LONG ClickEscapeComponent(void* target) override;
    int GetHScroll() override;
    int GetVScroll() override;
    int ClientToScreenX(Xe_Component* component, int x) override;
    int ClientToScreenY(Xe_Component* component, int y) override;
    int ScreenToClientX(Xe_Component* component, int x) override;
    int ScreenToClientY(Xe_Component* component, int y) override;
    int GetCurrentMonitor() override;
    Xe_Component* GetLastComponent(int noComposite) override;
    Xe_Component* GetFirstComponent(int noComposite) override;
    LONG FireContainerStatus(XE_CONTAINERSTATUS status) override;
    HWND GetFocusedHwnd() override;
    void* GetDefaultHandle() override;
    int IsValidPopupWindow(Xe_Object* object) override;
    Xe_ExprObject* GetPopupWindowContext(const Xe_WString& name) override;
    Xe_Component* GetNextComponent(int descend) override;
    Xe_Component* GetPrevComponent(int descend) override;
    Xe_Component* GetCurrentComponent(int noComposite) override;
    LONG Close(const Xe_Variant& returnValue) override;
    LONG SetScroll(int x, int y) override;
    LONG SaveScreen(const Xe_VariantList* args, Xe_Variant& result) override;
    LONG ExecProcess(const Xe_WString& program, const Xe_WString& command) override;
    LONG OnAfterLoadCompleted(void* first, void* second) override;
    int SetWaitCursor(int on) override;
    int GetPopupWindowVarType(const Xe_WString& name) override;
    void SetFocuseHwnd(HWND hwnd) override;
    void SetPoint(int x, int y) override;
    void SetStatus(const Xe_WString& status) override;
    void SetTitle(const Xe_WString& title) override;
    void SetTimer(const Xe_Variant& id, const Xe_Variant& elapse) override;
    void KillTimer(const Xe_Variant& id) override;
    void ReleaseCapture() override;
    void SetCapture() override;
    void ConnectOptionDialog(Xe_Variant& result) override;
    void GoURL(const Xe_Variant& url, Xe_Variant& result) override;
    void InitWindowRect() override;
    LONG PrintScreen(const Xe_VariantList* args, Xe_Variant& result) override;
    void TrackPopupMenu(const Xe_WString& datasetId, const Xe_WString& levelColumn,
                        const Xe_WString& idColumn, const Xe_WString& textColumn,
                        const Xe_WString& statusColumn, const Xe_WString& imageColumn, int x, int y,
                        const Xe_WString& callback, const Xe_Variant& object, int row, int cell) override;
    int ClearClipboard() override;
    int SetClipboard(const Xe_WString& format, const Xe_Variant* data) override;
    int GetClipboard(const Xe_WString& format, Xe_Variant& result) override;
    LONG CloseSession() override;
    LONG InitSession(int state) override;
    LONG DeleteCacheALL() override;
    LONG ResetCache() override;
    void EnableMenuItem(const Xe_WString& id, int enabled) override;
    void Exec(const Xe_Variant& target, Xe_Variant& result) override;
    void ExecBR(const Xe_Variant& url, Xe_Variant& result) override;
    int Exit() override;
    Xe_FontInfo* GetDefaultFontInfo() override;
    Xe_FontInfo* GetDefaultFixedFontInfo() override;
    int GetDefaultDisableBkColor() override;
    int GetDefaultDisableColor() override;
    int GetDefaultBkColor() override;
    int GetDefaultColor() override;
    int GetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                        Xe_Variant& result) override;
    Xe_WString GetRegistryValue(const Xe_WString& name) override;
    int SetRegistryValue(const Xe_WString& name, const Xe_WString& value) override;
    void InitError(tag_XE_ERRORMSG* messages, int count) override;
    void ShowProcDlg(Xe_CommParam* job, int begin) override;
    void RunThread(Xe_CommParam* job) override;
    void CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) override;
    void SetEventThreadDeleteParam(Xe_CommBase* receiver, Xe_CommParam* job) override;
    void UserNotify(int id, const WCHAR* message) override;

    // ---- start-up
    // The host asks for the application with its handler and top form: 0 or a result
    // code; -1 without a container once start-up runs.
    int GetCIMainInfo(Xe_PlatformEventHandler* handler, Xe_Container* container);
    // 0 request started (or nothing to request), -1 no domain, 0x83b03001 failed.
    LONG GetDomainInfo(Xe_CommBase* receiver);
    // The image list whose download started, or null (result 0: every list complete).
    Xe_ImageItemList* GetImageList(Xe_CommBase* receiver, Xe_ImageItemList** out,
                                   Xe_Result& result);
    int IsLoadCompletedImage();
    void StartDownloadInfo();
    LONG OnStartFormOnLoadScript() override;
    LONG InitScriptService() override;
    LONG StartScriptService() override;
    LONG StartContainer();
    // For a host that attaches its handler after start-up.
    void FireLoadPlatformGlobal();
    LONG ResetCache(const Xe_WString& url);
    // The resource group takes new values and its images load again from the URL: 1, or
    // 0 when there is no image resource for it.
    int ResetResourceInfo(const Xe_WString& prefix, const Xe_WString& version,
                          const Xe_WString& url, int cacheLevel, const Xe_WString& ext);
    // A start that failed: the application is unstarted again.
    void EndFailedStart() { m_nLoadState = XE_CONTAINER_IDLE; }

    // ---- the script object "Global"
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    // Adapters, forms of the application, data and service objects, global datasets.
    int IsValidComponent(Xe_Object* object) const override;
    // Binds a component to a script, global, shared or default-group variable; -1 when
    // there is none of that name.
    LONG AddVariableBind(const Xe_WString& name, Xe_Component* component,
                         const Xe_WString& property, Xe_Variant* value) override;
    int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) override;
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override;
    LONG InternalSetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create,
                           Xe_Component* component) override;
    void AddVariableListChain(Xe_VariableListChain& chain) override;
    Xe_Object* GetComponent(const Xe_WString& name) override;
    int ConvToString(Xe_WString& text) const override;
    LONG GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                            Xe_Variant& result) override;
    int GetObjEventMapCount() override;
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override;
    // Fires one of the application's own events at the function bound to it; 0 when
    // nothing is bound.
    LONG FireGlobalEvent(int eventId, const Xe_VariantList* args, Xe_Variant* result);
    // The script methods of the application itself.
    LONG ScriptMoveWindow(const Xe_VariantList* args, Xe_Variant& result);
    LONG ScriptResetLanguage(const Xe_VariantList* args, Xe_Variant& result);

    // ---- host services passed through to the host
    LONG NewWindow(const Xe_WString& id, const Xe_WString& url, const Xe_WString& argument,
                   int width, int height, const Xe_WString& openStyle, int left, int top,
                   Xe_Variant& result) override;
    LONG NewWindowEx(const Xe_WString& id, const Xe_WString& startUrl,
                     const Xe_WString& sessionUrl, const Xe_WString& url,
                     const Xe_WString& argument, int width, int height,
                     const Xe_WString& openStyle, int left, int top, Xe_Variant& result) override;
    LONG ArrangeWindow(const Xe_WString& arrangeStyle) override;
    LONG AddFrame(const Xe_WString& id, const Xe_WString& initialUrl, int left, int top,
                  int width, int height, const Xe_WString& align, int index, int subIndex,
                  const Xe_WString& style, Xe_Variant& result) override;
    LONG AddFrameEx(const Xe_WString& id, const Xe_WString& startUrl,
                    const Xe_WString& sessionUrl, const Xe_WString& initialUrl, int left, int top,
                    int width, int height, const Xe_WString& align, int index, int subIndex,
                    const Xe_WString& style, Xe_Variant& result) override;
    // Queues the WAV file and returns.
    void Play(const Xe_WString& file) override;

    // ---- worker hand-over
    // In system-log mode the line reaches OnAddLog on the first registered thread.
    void AddLog(const Xe_WString& text, int level) override;

    // ---- start-up, accessors and small operations
    LONG Init(const Xe_WString& hostKey, const Xe_WString& cacheFolder,
              const Xe_WString& scriptPath, const Xe_WString& componentPath,
              const Xe_WString& firstUrl, int retry, int timeOut, const Xe_WString& device,
              int screenWidth, int screenHeight, int design, const Xe_WString& hostValue);
    // ---- the start document
    // Reads the document: 0, -1 when no section gave a result, or a result code.
    LONG SetStream(const Xe_WString& url, Xe_Buffer& bytes, int count);
    // The children of "ConnectGroup": 0, -1 or a result code.
    LONG MakeCIMainInfo(const Xe_DOMElemList& children);
    LONG MakeUserColorInfo(const Xe_NamedStrList& attributes);
    LONG MakeDomainInfo(const Xe_NamedStrList& attributes);
    LONG MakeStyleInfo(const Xe_DOMElemList& children);
    LONG MakeAppGroupInfo(const Xe_DOMElemList& children);
    // The extension services: the default one, and those an "EXTAPIS" element lists.
    LONG LoadDefaultExtApiService();
    LONG LoadExtApiService(const Xe_DOMElement* list);
    // The hosts' trace file, "TraceLog_Kestrova.txt" in the product's user folder.
    static Xe_WString GetTraceFilePath();

    Xe_CacheMng* GetCacheMng() { return &m_cacheMng; }
    Xe_ProtocolAdpWrapMng* GetProtocolMng() { return &m_protocolMng; }
    Xe_AppGroup* GetResourceInfo() { return &m_resourceGroup; }
    Xe_ImageItemList* GetImageList();
    Xe_VariableList* GetShareVarList();
    Xe_VariableList* GetGlobalVarList() { return &m_globalVars; }
    // The index of the shared variable, or negative.
    int FindShareVarList(const Xe_WString& name);
    UINT GetCodePage() const { return m_nCodePage; }
    LONG SetCodePage(UINT codePage) {
        m_nCodePage = codePage;
        return 0;
    }
    // -1 for null; else waits for the start (added once), or loads at once when started.
    LONG AddLoadContainer(Xe_Container* container);
    // 0 when it was waiting and no longer is, else -1.
    LONG DeleteLoadContainer(Xe_Container* container);
    int IsReady() const { return m_nLoadState == XE_CONTAINER_STARTED ? 1 : 0; }
    int GetContainerCount() const;
    Xe_Container* GetContainer(int index) const;
    int AddID(DWORD threadId);
    int ReleaseID(DWORD threadId);
    // Refuses (1) or takes again (0) the hand-overs to the calling thread's window.
    void RefuseHandOvers(int refuse);
    Xe_PlatformGlobalWnd32* GetDefaultPlatformGlobalWnd32();
    // The user colour at index 0 to 63; 0 for any other index.
    DWORD GetUserColor(int index);
    // Index 0 to 63: the colour value of the text, 1; any other index 0.
    int SetUserColor(int index, const Xe_WString& text);
    // An image list for the device in every URL group, and the adapters' agent name; 1.
    int AddDevice(const Xe_WString& device);
    void SetwindowRect(int left, int top, int right, int bottom);
    Xe_VariableList* GetAppVariable(const Xe_WString& prefix);
    Xe_ImageItemList* GetAppImgList(const Xe_WString& prefix);
    const Xe_DOMElement* FindProtocolElement(const Xe_WString& id);
    // 1 when the URL (less a leading "file://") is the first platform global's key.
    int IsMainStartXml(const Xe_WString& url);
    LONG SetUseAutoDialFlag(int flag);
    int GetUseAutoDialFlag();
    LONG SetRasEntryName(const Xe_WString& name);
    LONG GetRasEntryName(Xe_WString& name);
    LONG SetAboutImageID(const Xe_WString& id);
    LONG GetAboutImageID(Xe_WString& id);
    LONG SetAboutString(const Xe_WString& text);
    LONG GetAboutString(Xe_WString& text);
    LONG SetAboutScroll(int scroll);
    int GetAboutScroll();
    LONG SetResizeFlag(int flag);
    int GetResizeFlag();
    LONG SetShowStatusBar(int show);
    int GetShowStatusBar();
    LONG SetShowTitleBar(int show);
    int GetShowTitleBar();
    static int SeperateAppGroupID(const Xe_WString& name, Xe_WString& prefix, Xe_WString& path);
    Xe_AppGroup* GetAppGroup(const Xe_WString& prefix);
    Xe_AppGroup* GetDataGroup(const Xe_WString& prefix);
    const Xe_DOMElement* FindComponentElement(const Xe_WString& typeName);
    int setActionListener(Xe_Component* component);
    int BeforeExit();
    HFONT CreateFontW(const Xe_FontInfo& font);
    int DestroyFont(HFONT font);
    // The description of the process font cache's font with that handle, or null.
    const Xe_FontInfo* GetFindFontInfo(HFONT font);
    LONG SetDomainStream(const Xe_WString& url, const BYTE* bytes, int length);
    static Xe_PlatformGlobalMng* GetPlatformGlobalMng();

    Xe_CacheMng m_cacheMng;
    DWORD* m_pUserColors;                 // 64 entries; owned
    Xe_ContainerList m_waitingContainers; // with the first URL and the default prefix
    Xe_PGWin32List m_threadWindows;
    Xe_ExprDomain m_domain; // its parent context is the platform global
    Xe_AppGroup m_resourceGroup;
    Xe_WString m_strStyleName;
    Xe_StyleTemplateList m_styleTemplates;
    Xe_StyleTemplate m_currentStyle;
    Xe_ContainerList m_hostForms;
    UINT m_nCodePage;
    UINT m_nLanguage;
    int m_bKeepAlive;
    int m_nKeepAliveTime;
    int m_nSocketCount;
    int m_bLanguageGiven;
    Xe_XmlDOM m_startDocument;
    Xe_WString m_strFirstURL;
    Xe_WString m_strSessionURL;
    Xe_WString m_strSessionOpenStyle;
    int m_nSessionState;          // 1 none needed or logged in, 0 not, -1 failed, -99 running
    Xe_VariableList m_globalVars; // sorted
    Xe_ProtocolAdpWrapMng m_protocolMng;
    Xe_WString m_strComponentPath;
    Xe_WString m_strHostKey;
    Xe_WString m_strStartURL; // the key of the platform global
    Xe_WString m_strAppTitle;
    Xe_WString m_strVersionText;
    Xe_WString m_strDefaultPrefix;
    int m_nLastDocError;
    Xe_WString m_strLastDocError;
    Xe_AppGroupList m_appGroups;
    Xe_AppGroupList m_dataGroups;
    const Xe_DOMElement* m_pContainerSection;
    const Xe_DOMElement* m_pActiveXSection;
    const Xe_DOMElement* m_pProtocolSection;
    const Xe_DOMElement* m_pMenu;
    const Xe_DOMElement* m_pMDIInfo;
    const Xe_DOMElement* m_pDockBars;
    const Xe_DOMElement* m_pAppGroupSection;
    Xe_PlatformWorker m_worker;
    Xe_WString m_strStatusText;
    void* m_pOwner; // the host object; set by the manager
    int m_nDomainCacheLevel;
    HWND m_hFocusedWindow;
    int m_nFlags; // bit 0: input ignored while busy
    const Xe_DOMElement* m_pDataObjectSection;
    const Xe_DOMElement* m_pServiceObjectSection;
    Xe_Component* m_pActionListener;
    Xe_PlatformHostRecord* m_pHostRecord; // owned
    int m_nExitPhase;                     // -1 none or refused, 0 allowed, 1-2 closing, 3 confirmed
    int m_bExitDone;
    // Read by the form runtime as well.
    int m_nSessionNumber;
    DWORD m_nFocusState;              // shared by all forms of the application
    const Xe_DOMElement* m_pMenuInfo; // the Menu element last handed to the host
    // The thread that built the platform global: its registration goes with it.
    DWORD m_nOwnerThreadID;
    // That thread's window, also held here: the list keeps its items in pooled memory,
    // which leak checkers do not search.
    Xe_PlatformGlobalWnd32* m_pOwnerWindow = nullptr;
    int m_bOwnFont = 0; // the start document named the font
    Xe_WString m_strDomainURL; // of the domain document
    int m_nDomainVersion = 0;
    // Set by GetDomainInfo when it asked the cache manager for the domain document.
    bool m_bDomainRequested = false;

protected:
    // Releases the start document and forgets the sections that pointed into it.
    void ReleaseStartDocument();
    // The bytes into the start document, as binary XML when they have that form, else
    // as text; false when they cannot be read.
    bool LoadStartDocument(const Xe_Buffer& bytes);
    // A server's error answer in place of the document (its second top-level node is
    // a "root" element): its code and message, followed by "[" URL "]", become the last
    // document error, and codeText the code in decimal.
    bool ReadServerError(const Xe_Buffer& bytes, const Xe_WString& url, Xe_WString& codeText);
    // The "ConnectGroup" attributes, in the order they apply.
    void ApplyConnectGroup(const Xe_DOMElement& group, const Xe_WString& url, int isMain,
                           int firstReading);
    // The trace switch of the "tracemode" attribute.
    void ApplyTraceMode(const Xe_WString& mode, int isMain);
    // Whether a report made in system-log mode reaches anything, so that a lookup that
    // misses makes one only then: the global's own road ends at the host handler's
    // OnAddLog; a derived global may take it anywhere on the way.
    bool ReportIsTaken();
};

// The argument a login form gets: the start-document URL as a quoted value and the
// session open style.
XE_PLATFORM_API Xe_WString XeLoginArgument(const Xe_WString& startUrl, const Xe_WString& openStyle);

// The manager's list of platform globals; it does not own them.
class XE_PLATFORM_API Xe_PlatformGlobalList : public Xe_ContainerList {
public:
    Xe_PlatformGlobalList() {}
    ~Xe_PlatformGlobalList() override {}
    Xe_PlatformGlobalList(const Xe_PlatformGlobalList&) = delete;
    Xe_PlatformGlobalList& operator=(const Xe_PlatformGlobalList&) = delete;

    Xe_Container* GetSafeItem(int n, const Xe_WString& key) override;
    int CountWindow(const WCHAR* key) override;
    using Xe_ContainerList::GetSafeItem;

    Xe_PlatformGlobal* GetItem(int index) const {
        return static_cast<Xe_PlatformGlobal*>(Items(index));
    }
    // The first with that key (case ignored) and, when given, that owner; -1.
    int FindPlatformGlobal(const Xe_WString& key, void* owner) const;
    // Out of range: one shared empty platform global.
    Xe_PlatformGlobal& operator[](int index) const;
};
