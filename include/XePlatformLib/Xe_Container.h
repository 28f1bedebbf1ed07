// Xe_Container: the runtime of one form. It owns the form document, the
// component wrappers, the datasets, the data and web-service objects, the form's
// variables and bindings, its script and the downloads it waits for, and it is
// the script context in which the form's script runs; names it does not know
// climb the chain of parent contexts up to the platform global. It is itself a
// component, so a form can stand inside another form.
//
// The class is abstract: the window, host and user-interface services are pure
// and implemented by Xe_Form. Everything here runs on the user-interface thread
// of the form; only the registry of live containers (Xe_Object) is locked.
#pragma once

#include <initializer_list>

#include "XePlatformLib/Xe_BindInfo.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_ErrorMsg.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeScriptLib/Xe_Script.h"
#include "XePlatformLib/Xe_ScriptLoader.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_XmlDOM.h"

class Xe_DOMElemList;
class Xe_DomainElement;
class Xe_Thread;
struct _EXPR_SIMPLEPROP_INFO;

// One row of the container's script method table.
struct _EXPR_APIFUNC_INFO {
    WCHAR name[XE_EXPR_NAME_LEN];
    LONG (Xe_Container::*method)(const Xe_VariantList* args, Xe_Variant& result);
    int minArgs;
    int returnsValue;
    const WCHAR* usage;
};

// Row index of the name in a method table sorted by name without regard to case; negative
// when absent.
XE_PLATFORM_API int FindObjAPIIdx(const _EXPR_APIFUNC_INFO* table, int count, const WCHAR* name);

// The error record of the form runtime.
struct XE_PLATFORM_API tag_XE_ERRORMSG {
    Xe_WString strSource;
    int nCode = 0;
    Xe_WString strMessage;
    Xe_Result result;
};

class XE_PLATFORM_API Xe_Container : public Xe_Component,
                                     public Xe_CommBase,
                                     public Xe_ScriptLoadHandler,
                                     public Xe_ScriptLoaderExecutor {
public:
    // Registers the container as live; makes both group-transaction objects.
    Xe_Container();
    // Leaves the registry; frees the group-transaction objects.
    ~Xe_Container() override;
    Xe_Container(const Xe_Container&) = delete;
    Xe_Container& operator=(const Xe_Container&) = delete;

    // ---- operations of the component base that the container replaces
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    LONG AddCtxVar(const Xe_WString& name, const Xe_Variant& value) override;
    LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) override;
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int flag) override;
    int IsValidComponent(Xe_Object* component) const override;
    Xe_Object* GetComponent(const Xe_WString& name) override;
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    // The method epoch with the extension services' generation: the answers are
    // the script's functions, the services, the class's tables, then the parent's.
    ULONGLONG GetMethodStamp() override;
    Xe_ExprDataset* GetDefaultDataset() override;
    Xe_ExprDataset* GetChildDataset(const Xe_WString& name) override;
    void AddVariableListChain(Xe_VariableListChain& chain) override;
    LONG GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                            Xe_Variant& result) override;
    int IsSystemLogMode() override;
    int IsDebugTraceMode() override;
    void OnSystemError(const Xe_Result& result) override;
    void OnRunTimeError(const Xe_Result& result) override;
    void OnDebugTrace(const Xe_WString& text) override;
    Xe_ExprObject* GetChildContext(const Xe_WString& name) override;
    Xe_Script* GetScript() override;
    LONG FreeObject() override;
    LONG OnDownLoadCompleted() override;
    LONG CanStartScript() override;
    LONG ReservedMethod(const Xe_WString& name, void* first, void* second) override;
    LONG OnDraw(HDC dc, int x, int y) override = 0;
    void Reload() override = 0;

    // ---- the container's own operations, in their order
    virtual void Clear();
    virtual int RegisterChildContainer(Xe_Container* child);
    virtual int UnRegisterChildContainer(Xe_Container* child);
    virtual LONG ClickDefaultComponent(void* target) = 0;
    virtual LONG ClickEscapeComponent(void* target) = 0;
    virtual int GetDefaultDisableBkColor() = 0;
    virtual int GetDefaultDisableColor() = 0;
    virtual int GetDefaultBkColor() = 0;
    virtual int GetDefaultColor() = 0;
    virtual Xe_FontInfo* GetDefaultFontInfo() = 0;
    virtual Xe_FontInfo* GetDefaultFixedFontInfo() = 0;
    virtual Xe_Component* GetLastComponent(int noComposite) = 0;
    virtual Xe_Component* GetFirstComponent(int noComposite) = 0;
    virtual LONG FireContainerStatus(XE_CONTAINERSTATUS status) = 0;
    virtual HWND GetFocusedHwnd() = 0;
    virtual void SetFocuseHwnd(HWND hwnd) = 0;
    virtual void SetPoint(int x, int y) = 0;
    virtual void SetStatus(const Xe_WString& status) = 0;
    virtual void SetTitle(const Xe_WString& title) = 0;
    virtual LONG CheckNetwork(int flag) = 0;
    virtual LONG ConnectNetwork(Xe_Thread* thread) = 0;
    virtual LONG FireRButtonDown(HWND hwnd, UINT flags, POINT point);
    virtual LONG FireRButtonDown(Xe_Component* component, UINT flags, POINT point) = 0;
    virtual LONG FireRButtonUp(Xe_Component* component, UINT flags, POINT point) = 0;
    virtual LONG CloseConnection() = 0;
    virtual void Alert(const Xe_WString& message) = 0;
    virtual void InitError(tag_XE_ERRORMSG* messages, int count) = 0;
    virtual void SetTimer(const Xe_Variant& id, const Xe_Variant& elapse) = 0;
    virtual void KillTimer(const Xe_Variant& id) = 0;
    virtual int SetWaitCursor(int on) = 0;
    virtual void ShowProcDlg(Xe_CommParam* job, int begin) = 0;
    virtual void CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) = 0;
    virtual void RunThread(Xe_CommParam* job) = 0;
    virtual void SetEventThreadDeleteParam(Xe_CommBase* receiver, Xe_CommParam* job) = 0;
    virtual Xe_WString GetRegistryValue(const Xe_WString& name) = 0;
    virtual int SetRegistryValue(const Xe_WString& name, const Xe_WString& value) = 0;
    virtual void AddLog(const Xe_WString& text, int kind) = 0;
    virtual void CreateDatasetInfo(Xe_DatasetComp* dataset, const Xe_NamedStrList* attributes,
                                   const Xe_DOMElement* element) = 0;
    virtual void CreateFormInfo(const Xe_NamedStrList* attributes,
                                const Xe_DOMElement* element) = 0;
    virtual void AddToolTip(CWnd* tool, const WCHAR* text, UINT toolId) = 0;
    virtual void DeleteToolTip(CWnd* tool, UINT toolId) = 0;
    virtual void UpdateToolTip(CWnd* tool, const WCHAR* text, UINT toolId) = 0;
    virtual void* GetDefaultHandle() = 0;
    virtual LONG LoadForm() = 0;
    virtual LONG BeforeOnLoadCompleted() = 0;
    virtual int GetPopupWindowVarType(const Xe_WString& name) = 0;
    virtual int IsValidPopupWindow(Xe_Object* object) = 0;
    virtual Xe_ExprObject* GetPopupWindowContext(const Xe_WString& name) = 0;
    virtual Xe_Component* GetNextComponent(int descend) = 0;
    virtual Xe_Component* GetPrevComponent(int descend) = 0;
    virtual Xe_Component* GetCurrentComponent(int noComposite) = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetCapture() = 0;
    virtual void ConnectOptionDialog(Xe_Variant& result) = 0;
    virtual LONG DeleteCacheALL() = 0;
    virtual LONG ResetCache() = 0;
    virtual LONG Open(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                      const Xe_WString& openStyle, int left, int top, Xe_Variant& result) = 0;
    virtual LONG NewWindow(const Xe_WString& id, const Xe_WString& url, const Xe_WString& argument,
                           int width, int height, const Xe_WString& openStyle, int left, int top,
                           Xe_Variant& result) = 0;
    virtual LONG NewWindowEx(const Xe_WString& id, const Xe_WString& startUrl,
                             const Xe_WString& sessionUrl, const Xe_WString& url,
                             const Xe_WString& argument, int width, int height,
                             const Xe_WString& openStyle, int left, int top,
                             Xe_Variant& result) = 0;
    virtual LONG ArrangeWindow(const Xe_WString& arrangeStyle) = 0;
    virtual void EnableMenuItem(const Xe_WString& id, int enabled) = 0;
    virtual void Dialog(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                        const Xe_WString& openStyle, int left, int top, Xe_Variant& result) = 0;
    virtual void Play(const Xe_WString& file) = 0;
    virtual void Confirm(const Xe_WString& message, Xe_Variant& result) = 0;
    virtual LONG Close(const Xe_Variant& returnValue) = 0;
    virtual int Exit() = 0;
    virtual void GoURL(const Xe_Variant& url, Xe_Variant& result) = 0;
    virtual void ExecBR(const Xe_Variant& url, Xe_Variant& result) = 0;
    virtual void Exec(const Xe_Variant& target, Xe_Variant& result) = 0;
    virtual void InitWindowRect() = 0;
    virtual LONG SetScroll(int x, int y) = 0;
    virtual int GetHScroll() = 0;
    virtual int GetVScroll() = 0;
    virtual void UserNotify(int id, const WCHAR* message) = 0;
    virtual LONG CallScript(const Xe_WString& expression, Xe_Variant& value);
    virtual LONG DeleteCacheFile(const Xe_WString& url, const Xe_WString& argument, int isForm);
    virtual LONG PrintScreen(const Xe_VariantList* args, Xe_Variant& result) = 0;
    virtual void Idle() = 0;
    virtual int ClientToScreenX(Xe_Component* component, int x) = 0;
    virtual int ClientToScreenY(Xe_Component* component, int y) = 0;
    virtual int ScreenToClientX(Xe_Component* component, int x) = 0;
    virtual int ScreenToClientY(Xe_Component* component, int y) = 0;
    virtual int GetCurrentMonitor() = 0;
    virtual int GetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                                Xe_Variant& result) = 0;
    virtual int ClearClipboard() = 0;
    virtual int SetClipboard(const Xe_WString& format, const Xe_Variant* data) = 0;
    virtual int GetClipboard(const Xe_WString& format, Xe_Variant& result) = 0;
    virtual LONG SaveScreen(const Xe_VariantList* args, Xe_Variant& result) = 0;
    virtual void ChangeDisplayType(const Xe_WString& type) = 0;
    virtual LONG AddFrame(const Xe_WString& id, const Xe_WString& initialUrl, int left, int top,
                          int width, int height, const Xe_WString& align, int index, int subIndex,
                          const Xe_WString& style, Xe_Variant& result) = 0;
    virtual LONG AddFrameEx(const Xe_WString& id, const Xe_WString& startUrl,
                            const Xe_WString& sessionUrl, const Xe_WString& initialUrl, int left,
                            int top, int width, int height, const Xe_WString& align, int index,
                            int subIndex, const Xe_WString& style, Xe_Variant& result) = 0;
    virtual void CreateComponentInfo(Xe_ComponentWrapper* wrapper,
                                     const Xe_NamedStrList* attributes,
                                     const Xe_DOMElement* element, int index) = 0;
    virtual LONG LoadMenuW(const Xe_WString& url);
    virtual LONG LoadDomain(const Xe_WString& url);
    virtual LONG LoadScript(const Xe_WString& url);
    virtual LONG UnloadMenu();
    virtual LONG InitSession(int state);
    virtual LONG CloseSession();
    virtual LONG LoginSession(const Xe_WString& url);
    virtual int GetSession();
    virtual void TrackPopupMenu(const Xe_WString& datasetId, const Xe_WString& levelColumn,
                                const Xe_WString& idColumn, const Xe_WString& textColumn,
                                const Xe_WString& statusColumn, const Xe_WString& imageColumn,
                                int x, int y, const Xe_WString& callback, const Xe_Variant& object,
                                int row, int cell) = 0;
    virtual LONG CreateComponent(const Xe_DOMElement* element, const Xe_WString& id);
    virtual LONG CreateComponent(const Xe_WString& type, const Xe_WString& id,
                                 const Xe_WString& properties, const Xe_WString& persistData);
    virtual LONG CreateComponent(const Xe_WString& typeId, const Xe_WString& id,
                                 const Xe_WString& className, const Xe_WString& moduleName,
                                 const Xe_WString& style, const Xe_NamedStrList* properties,
                                 const Xe_DOMElement* contents, const Xe_WString* persistData,
                                 int index);
    virtual Xe_WString GetFunctionResult(const Xe_WString& expression);
    virtual LONG FreeSubObject();
    virtual LONG MoveComponent(const Xe_WString& id, int left, int top, int width, int height);
    virtual LONG OnMoveComponent(const Xe_WString& id, int left, int top, int width, int height);
    virtual LONG InitContainer(const Xe_WString& path, const Xe_NamedStrList* properties);
    virtual LONG FreeContainer();
    virtual LONG LoadComponent(const Xe_WString& moduleName, const Xe_NamedStrList* attributes);
    virtual LONG FreeComponent(const Xe_WString& id);
    virtual LONG DestroyComponent(const Xe_WString& id);
    virtual LONG DestroyComponentAll();
    virtual LONG GetChild(const Xe_VariantList* args, Xe_Variant& result);
    virtual Xe_Object* FindCompObject(const Xe_WString& name);
    virtual Xe_ComponentWrapper* FindComponent(HWND hwnd, int searchParents);
    virtual Xe_ComponentWrapper* FindComponent(const Xe_WString& id);
    virtual int FindCompIdx(HWND hwnd);
    virtual int IsHaveChild();
    // The current property values of the component or dataset of that id.
    virtual LONG ReqCache(const Xe_WString& id, Xe_NamedStrList& attributes);
    virtual void SetFont(Xe_FontInfo& font);
    virtual LONG FireOnChanged(Xe_Component* component, const Xe_WString& datasetId,
                               const Xe_WString& column, const Xe_Variant& value);
    virtual void SetDefaultComponent(Xe_ComponentWrapper* wrapper);
    virtual void SetEscapeComponent(Xe_ComponentWrapper* wrapper);
    virtual LONG FireEvent(XE_SENDMSG& message);
    // Builds the error record (source "Kestrova" when none) and raises it; dropped while
    // this thread is already raising one, and for an event refused before the form is ready.
    virtual void FireOnError(const Xe_WString& source, Xe_Result& result);
    // The form's OnError event, then a message box or the host's OnError.
    virtual void FireOnError(tag_XE_ERRORMSG* record);
    virtual LONG GetSyncScript(const Xe_WString& url, Xe_Buffer& buffer, Xe_WString& version,
                               DWORD& serial, Xe_WString& date);
    virtual LONG WriteCache(const Xe_WString& name, const Xe_Buffer& data, int level, int dataFlag,
                            int scriptFlag, const Xe_WString& version, DWORD serial,
                            const Xe_WString& date, int compress);
    virtual LONG FireStartEventForComponent(const Xe_VariantList* args, Xe_Variant* result);
    virtual LONG InitScriptService();
    virtual LONG StartScriptService();
    virtual LONG EndScriptService(int flag);
    virtual LONG MakeInfo(Xe_WString& cacheLevel, const Xe_WString& url, const Xe_WString& baseUrl,
                          int noMenu);
    virtual LONG MakeVariable(const Xe_DOMElemList* children);
    virtual LONG MakeForm(const Xe_DOMElemList* elements);
    virtual Xe_WString GetEnv(const Xe_WString& name);
    virtual LONG LoadProperty(const Xe_NamedStrList* list);
    virtual LONG AddEnv(const Xe_WString& name, const Xe_WString& value);
    virtual LONG SetEnv(const Xe_WString& name, const Xe_WString& value);
    virtual Xe_WString GetPropValue(const Xe_WString& text);
    virtual int Width();
    virtual int Height();
    virtual Xe_Variable* GetVariable(const Xe_WString& name, int kind);
    virtual LONG AddVariable(const Xe_WString& name, const Xe_Variant& value, int kind);
    virtual LONG AddVariableStr(const Xe_WString& name, const Xe_WString& value, int kind);
    virtual LONG SetVariable(const Xe_Variable& variable);
    virtual LONG SetVariable(const Xe_WString& name, const Xe_Variant& value, int kind);
    virtual LONG SetVariableStr(const Xe_WString& text, int kind);
    virtual LONG SetVariableStr(const Xe_WString& name, const Xe_WString& value, int kind);
    virtual Xe_DatasetComp* GetDatasetComp(const Xe_WString& id);
    virtual Xe_DatasetComp* GetDatasetComp(const WCHAR* id);
    virtual LONG AddDataset(const Xe_WString& id, const Xe_NamedStrList* properties,
                            const Xe_DOMElement* element);
    virtual LONG AttachDataset(Xe_DatasetComp* dataset);
    virtual LONG DetachDataset(Xe_DatasetComp* dataset);
    virtual LONG DeleteDataset(const Xe_WString& id);
    // Removes the dataset component of that id here or up the chain without deleting it.
    Xe_DatasetComp* DetachDataset(const Xe_WString& id);
    virtual void ShowMessage(const Xe_WString& text, int kind);
    virtual int IsExistVar(const Xe_WString& name, int searchAll);
    virtual int IsExistFunc(const Xe_WString& name, int searchAll);
    virtual LONG OnStartFormOnLoadScript();
    // Asks the cache manager for the URL as a form document for the receiver.
    virtual LONG Go(Xe_CommBase* receiver, const Xe_WString& url, int unused);
    virtual LONG AddVariableBind(const Xe_WString& name, Xe_Component* component,
                                 const Xe_WString& property, Xe_Variant* value);
    virtual LONG DeleteVariableBind(const Xe_WString& name, Xe_Component* component,
                                    const Xe_WString& property);
    // Adds the binding of a component to a variable found by the caller and hands out its
    // value; 0.
    LONG BindVariable(const Xe_WString& name, Xe_Component* component, const Xe_WString& property,
                      const Xe_Variable& found, Xe_Variant* value);
    virtual LONG ChangeVariableBind(const Xe_WString& name, const Xe_Variant& oldValue,
                                    const Xe_Variant& newValue, Xe_Component* source);
    virtual void DatasetOnLoadComplete(const Xe_WString& serviceId);
    virtual LONG InternalSetCtxVar(const Xe_WString& name, const Xe_Variant& value, int flag,
                                   Xe_Component* source);
    virtual void ExecUpdater();
    virtual LONG ExecProcess(const Xe_WString& program, const Xe_WString& command) = 0;
    virtual LONG SetColumn(const Xe_WString& datasetId, int row, const Xe_WString& column,
                           const Xe_Variant& value);
    virtual LONG Call_CallBack(const Xe_WString& callback, const Xe_WString& serviceId,
                               int errorCode, const Xe_WString& errorMessage, Xe_CommParam* job);
    virtual LONG Call_SingleCallBack(Xe_CommParam* job, const Xe_WString& callback,
                                     const Xe_WString& serviceId, int errorCode,
                                     const Xe_WString& message);
    virtual LONG Call_GroupCallBack(Xe_GroupTransactionObject* group, int sequence,
                                    int callTypeMask, int deleteAfterwards);
    virtual int GetAPIMapCount();
    virtual _EXPR_APIFUNC_INFO* GetAPIMap();
    virtual const _EXPR_APIFUNC_INFO* FindAPIInfo(const Xe_WString& name);
    virtual LONG OnAfterLoadCompleted(void* first, void* second);
    virtual void CreateDataObjInfo(Xe_DataObject* object, const Xe_NamedStrList* attributes,
                                   const Xe_DOMElement* element) = 0;
    virtual void CreateWebSvcObjInfo(Xe_WebSvcObject* object, const Xe_NamedStrList* attributes,
                                     const Xe_DOMElement* element) = 0;

    // ---- the receiver, the include loader and the executor
    LONG SetStream(Xe_CommParam* job) override;
    LONG SetDSList(Xe_CommParam* job) override;
    LONG SetNextData(Xe_CommParam* job) override;
    LONG LoadExternalScript(Xe_Script* script, Xe_WStrList& includes) override;
    LONG OnLoadScript(Xe_CommParam* job) override;

    // The component base's members of the same names.
    using Xe_Component::CreateComponent;
    using Xe_Component::DestroyComponent;
    using Xe_Component::FireEvent;
    using Xe_Component::FireOnError;
    using Xe_Component::FreeComponent;
    using Xe_Component::ReqCache;

    // ---- identity, owner and chain
    Xe_PlatformGlobal* GetPlatformGlobal() const { return m_pPlatformGlobal; }
    void SetPlatformGlobal(Xe_PlatformGlobal* global) {
        m_pPlatformGlobal = global;
        NewMethodEpoch();
    }
    void SetEventHandler(Xe_PlatformEventHandler* handler) { m_pEventHandler = handler; }
    Xe_PlatformEventHandler* GetEventHandler() const { return m_pEventHandler; }
    Xe_Container* GetForm() { return this; }
    Xe_Container* GetSafeForm() { return this; }
    void SetFixID(const Xe_WString& id);
    // A form set under another form (a dialog under its opener) is remembered by that
    // form, so whichever of the two goes first leaves the other no pointer to it.
    void SetParentCtx(Xe_ExprObject* parent);
    Xe_ExprObject* GetTopContext();
    Xe_Container* GetWindowContext();
    Xe_Container* GetConstWindowContext() { return GetWindowContext(); }
    void EnableActivateEvent(int enable);
    // 1 while the form windows of this container fire OnActivate and OnDeactivate.
    int IsActivateEventEnabled() const { return m_bActivateEvents; }
    int GetLoadState() const { return m_nLoadState; }
    // All component wrappers in creation order; those in tab navigation; datasets.
    Xe_ComponentWrapperList& GetComponentList() { return m_components; }
    Xe_ComponentWrapperList& GetTabOrderList() { return m_tabOrder; }
    Xe_DatasetCompList& GetDatasetList() { return m_datasets; }
    // A document this container waited for failed: the error flag is set and the load
    // state goes back to 1 unless the container has started.
    void MarkDownloadFailed() {
        m_bFormBuilt = 1;
        if (m_nLoadState != XE_CONTAINER_STARTED) m_nLoadState = XE_CONTAINER_LOADING;
    }
    int IsEmbedded() const { return m_bEmbedded; }
    // The containers this one opened or links (a top form's popup windows and child
    // forms; the platform global's top forms).
    Xe_ContainerList& GetWindowList() { return m_windowList; }
    // The bytes of the document the container was built from; empty before a load.
    const Xe_Buffer& GetDocumentSource() const { return m_documentSource; }

    // ---- resources and sessions
    HFONT CreateFontW(const Xe_FontInfo& font);
    int DestroyFont(HFONT font);
    HBITMAP CreateBitmap(const Xe_WString& id);
    void DestroyBitmap(HBITMAP bitmap);
    const Xe_DomainElement* GetDomainElement(const Xe_WString& path);
    UINT GetCurrentLcid();
    int IsRtlLang(UINT lcid);
    void InitAppGroup(const Xe_WString& name);
    void InitAppGroup(const Xe_Container* other);
    LONG LoginSession2();
    // The real path of a path with folder aliases ("%USERAPP%", "%DESKTOP%", ...), the
    // registry values and component path coming from this container.
    Xe_WString AliasToRealPath(const Xe_WString& path);

    // ---- used by the neighbours
    // The binding-update flag: while set, change notifications of components are ignored
    // (a value pushed into a bound property is not written back).
    int GetBindUpdate() const { return m_bSuppressChange; }
    void SetBindUpdate(int on) { m_bSuppressChange = on; }
    // The group that queues the form's transactions and prioritised loads; may be null.
    Xe_GroupTransactionObject* GetRealTimeGroup() const { return m_pRealTimeGroup; }
    // Runs the script handler named in an event message; the single-form hosts
    // answer OnCallEvent with it.
    LONG FireCallbackEvent(XE_SENDMSG& message) { return FireCallbackEvent(&message); }
    // -1 for no message.
    LONG FireCallbackEvent(XE_SENDMSG* message);
    LONG AddScriptLoader(Xe_ScriptLoaderExecutor* executor, const Xe_WString& url,
                         const Xe_WString& kind, Xe_CommParam** job);
    // The same for a form document: stream name "PellForm", finished downloads of this
    // container cleared first, and a top form's URL group made the current one.
    LONG AddFormLoader(Xe_ScriptLoaderExecutor* executor, const Xe_WString& url);
    // Parses a menu answer and hands its Menu element to the host: 0, 0x83b03001 for an
    // empty or unreadable answer, 0x83b06000 for a server's error answer.
    LONG MakeMenuInfo(Xe_CommParam* job);
    // 1 when this container and every embedded one up to the first window form may start.
    LONG IsParentsCanStartScript();
    LONG SetScript(const Xe_WString& text, const Xe_WString& url);
    // Parses form-document bytes into the form document: the binary form when they
    // start with FF 21, XML text otherwise; 1 when a document was read, else 0.
    int LoadFormDocument(const Xe_Buffer& bytes);
    // Builds inline contents already parsed into the form document: a whole document
    // when its first element is "Window" or "xml" (the text becomes the document
    // source, the URLs "nourl"), else the children of that element as those of a
    // Form element. The result of MakeInfo or MakeForm; 0 for an empty document.
    LONG MakeContents(const Xe_WString& text);
    // The component extent (the scroll range) recomputed from the visible components; 1.
    int ReCalcCompRect();
    // The extent widened to Left + Width and Top + Height of the list; 1.
    int CalcTotalCompRect(const Xe_NamedStrList* properties);
    // Copies the pairs of the source but the geometry (left, top, right, bottom, width,
    // height) into the target; 1.
    int SubFormInfoFilter(const Xe_NamedStrList* source, Xe_NamedStrList* target);
    int GetCompRight() const { return m_nCompRight; }
    int GetCompBottom() const { return m_nCompBottom; }
    // Removes every variable binding of the component here and up the chain, and every
    // record of the datasets of the chain that targets it.
    void DropVariableBinds(Xe_Component* component);
    int AddDataObject(const Xe_DOMElemList* elements);
    int AddWebSvcObject(const Xe_DOMElemList* elements);
    // One object of that id; the list's add result.
    int AddDataObject(const Xe_WString& id, const Xe_NamedStrList* attributes,
                      const Xe_DOMElement* contents);
    int AddWebSvcObject(const Xe_WString& id, const Xe_NamedStrList* attributes,
                        const Xe_DOMElement* contents);
    LONG DeleteWebSvcObject(const Xe_WString& id);
    Xe_DataObjectList& GetDataObjectList() { return m_dataObjects; }
    Xe_WebSvcObjectList& GetWebSvcObjectList() { return m_webSvcObjects; }
    int AddDataset(const Xe_DOMElemList* elements);
    Xe_DataObject* FindDataObject(const Xe_WString& id);
    LONG DeleteDataObject(const Xe_WString& id);
    LONG AddBind(const Xe_WString& datasetId, const Xe_WString& columnId, void* target,
                 const Xe_WString& property, int kind);
    LONG DeleteBind(const Xe_WString& datasetId, const Xe_WString& columnId, void* target,
                    const Xe_WString& property, int kind);
    LONG AddBindDataObject(const Xe_WString& id, Xe_DatasetComp* dataset);
    LONG DeleteBindDataObject(const Xe_WString& id, Xe_DatasetComp* dataset);
    Xe_WString GetCacheFilePath(Xe_CommParam* job);
    Xe_WString GetResultMessage(const Xe_Message& message);
    // The catalogue text of the code with its "%s" and "%d" places filled from the
    // arguments in order (a missing one empty, "%%" a percent sign), framed as
    // "ErrorNo=[code], Msg=[text]\n" by MakeErrMsg. 1, or 0 with out untouched when the
    // code has no text.
    int MakeErrMsg(Xe_WString& out, int code, std::initializer_list<Xe_WString> args = {});
    int MakeMsg(Xe_WString& out, int code, std::initializer_list<Xe_WString> args = {});
    // The script's Transaction and the operation that starts one.
    LONG Transaction(const Xe_VariantList* args, Xe_Variant& result);
    LONG Transaction(const Xe_WString& serviceId, const Xe_WString& url,
                     const Xe_WString& inDatasets, const Xe_WString& outDatasets,
                     const Xe_WString& argument, const Xe_WString& callback, int option,
                     Xe_GroupTransactionObject* rootGroup, int callbackSequence,
                     Xe_GroupTransactionObject* owningGroup, int entrySlot);
    LONG AddTransaction(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetTransaction(const Xe_VariantList* args, Xe_Variant& result);
    LONG DelTransaction(const Xe_VariantList* args, Xe_Variant& result);
    LONG ClearTransaction(const Xe_VariantList* args, Xe_Variant& result);
    LONG CreateGroupTRObject(const Xe_VariantList* args, Xe_Variant& result);
    LONG DefineGroupTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG StartGroupTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG CancelGroupTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG DeleteGroupTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG CreateRegExp(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Domain(const Xe_VariantList* args, Xe_Variant& result);

    // ---- script methods of the form (argument list, result) and the context properties.
    // GetChild(args, result), PrintScreen, SaveScreen, get_Domain and the transaction and
    // group members above have the same form. A class that replaces a host operation of
    // one of these names must bring these back with a using-declaration.
    // windows, dialogs, frames, messages, components and menus
    LONG AddFrame(const Xe_VariantList* args, Xe_Variant& result);
    LONG AddFrameEx(const Xe_VariantList* args, Xe_Variant& result);
    LONG Alert(const Xe_VariantList* args, Xe_Variant& result);
    LONG ApplyData(const Xe_VariantList* args, Xe_Variant& result);
    LONG ArrangeWindow(const Xe_VariantList* args, Xe_Variant& result);
    LONG CallScript(const Xe_VariantList* args, Xe_Variant& result);
    LONG ChangeDisplayType(const Xe_VariantList* args, Xe_Variant& result);
    LONG close(const Xe_VariantList* args, Xe_Variant& result);
    LONG Confirm(const Xe_VariantList* args, Xe_Variant& result);
    LONG Create(const Xe_VariantList* args, Xe_Variant& result);
    LONG CreateDataObject(const Xe_VariantList* args, Xe_Variant& result);
    LONG Destroy(const Xe_VariantList* args, Xe_Variant& result);
    LONG Dialog(const Xe_VariantList* args, Xe_Variant& result);
    LONG EnableMenuItem(const Xe_VariantList* args, Xe_Variant& result);
    LONG Exit(const Xe_VariantList* args, Xe_Variant& result);
    LONG Find(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetCurrentComponent(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFirstComponent(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFormFromHandle(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetLastComponent(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetNextComponent(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetPrevComponent(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetTopWindow(const Xe_VariantList* args, Xe_Variant& result);
    LONG Go(const Xe_VariantList* args, Xe_Variant& result);
    LONG LoadDomain(const Xe_VariantList* args, Xe_Variant& result);
    LONG LoadMenu(const Xe_VariantList* args, Xe_Variant& result);
    LONG NewWindow(const Xe_VariantList* args, Xe_Variant& result);
    LONG NewWindowEx(const Xe_VariantList* args, Xe_Variant& result);
    LONG Open(const Xe_VariantList* args, Xe_Variant& result);
    LONG OptionDialog(const Xe_VariantList* args, Xe_Variant& result);
    LONG Reload(const Xe_VariantList* args, Xe_Variant& result);
    LONG TrackPopupMenu(const Xe_VariantList* args, Xe_Variant& result);
    LONG UserNotify(const Xe_VariantList* args, Xe_Variant& result);
    LONG UnLoadMenu(const Xe_VariantList* args, Xe_Variant& result);
    // system services
    LONG ClearClipboard(const Xe_VariantList* args, Xe_Variant& result);
    LONG CloseSession(const Xe_VariantList* args, Xe_Variant& result);
    LONG DeleteCacheAll(const Xe_VariantList* args, Xe_Variant& result);
    LONG DeleteCacheFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExecBrowser(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExecProc(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExecShell(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExecUpdater(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetClipboard(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetDeviceInfo(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetExeValue(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetKeyState(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetPlatformInfo(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetReg(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetSession(const Xe_VariantList* args, Xe_Variant& result);
    LONG InitSession(const Xe_VariantList* args, Xe_Variant& result);
    LONG IsSimulator(const Xe_VariantList* args, Xe_Variant& result);
    LONG KillTimer(const Xe_VariantList* args, Xe_Variant& result);
    LONG LoginSession(const Xe_VariantList* args, Xe_Variant& result);
    LONG Play(const Xe_VariantList* args, Xe_Variant& result);
    LONG ResetCache(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetClipboard(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetReg(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetTimer(const Xe_VariantList* args, Xe_Variant& result);
    LONG ToColorName(const Xe_VariantList* args, Xe_Variant& result);
    LONG ToColorValue(const Xe_VariantList* args, Xe_Variant& result);
    LONG trace(const Xe_VariantList* args, Xe_Variant& result);
    LONG AliasToRealPath(const Xe_VariantList* args, Xe_Variant& result);
    // variables, scrolling, capture and screen coordinates
    LONG AddVariable(const Xe_VariantList* args, Xe_Variant& result);
    LONG ClientToScreenX(const Xe_VariantList* args, Xe_Variant& result);
    LONG ClientToScreenY(const Xe_VariantList* args, Xe_Variant& result);
    LONG DeleteVariable(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetCurrentMonitor(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetHScroll(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetVariable(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetVScroll(const Xe_VariantList* args, Xe_Variant& result);
    LONG Idle(const Xe_VariantList* args, Xe_Variant& result);
    LONG IsExistVariable(const Xe_VariantList* args, Xe_Variant& result);
    LONG ReleaseCapture(const Xe_VariantList* args, Xe_Variant& result);
    LONG ScreenToClientX(const Xe_VariantList* args, Xe_Variant& result);
    LONG ScreenToClientY(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetCapture(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetScroll(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetVariable(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetWaitCursor(const Xe_VariantList* args, Xe_Variant& result);
    // context properties (read-only)
    LONG get_AllWindows(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Components(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Global(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Globals(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Parent(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_This(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Window(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Windows(const Xe_VariantList* args, Xe_Variant& result);
    // The child object of that id: a component (kind 1), a dataset's script object (2), a
    // data object (3) or a web-service object (4); null and kind 0 when none. The kind is
    // written only when a place is given.
    virtual Xe_ExprObject* GetChild(const Xe_WString& id, int* kind);
    static const _EXPR_SIMPLEPROP_INFO* GetCtxPropFuncMap();
    static int GetCtxPropFuncMapCount();
    // Row index, negative when absent.
    int FindCtxPropFuncIdx(const Xe_WString& name);
    const _EXPR_SIMPLEPROP_INFO* GetCtxPropFunc(int index);

protected:
    // The form images from an Images element; false when there are none to read.
    bool LoadFormImages(const Xe_DOMElement* images);
    LONG StartLoader(Xe_ScriptLoaderExecutor* executor, const Xe_WString& url,
                     const Xe_WString& kind, Xe_CommParam** job, int isForm);
    // The Form element of a document: the form's properties, then its children.
    LONG MakeFormElement(const Xe_DOMElement* form);
    // Drops the links SetParentCtx made to and from this form, as it goes.
    void UnlinkForms();

    int m_bActivateEvents;
    Xe_ContainerList m_windowList;
    Xe_BindInfoList m_variableBinds;
    Xe_WString m_strTitle;
    Xe_Buffer m_documentSource;
    int m_bFixID;
    int m_bEmbedded;
    // Set while the container's own destructor runs: the derived form is gone, so
    // nothing is shown or logged through its virtuals any more.
    bool m_bTearingDown = false;
    int m_bFormBuilt;            // also set when a download of the form failed
    Xe_WString m_strDocumentURL; // "nourl" for inline contents
    Xe_WString m_strFormURL;
    Xe_VariableList m_localVars;
    Xe_ComponentWrapperList m_components; // owned, in creation order
    Xe_ComponentWrapperList m_tabOrder;   // not owning
    int m_nCompRight;
    int m_nCompBottom;
    XE_CONTAINERSTATUS m_nLoadState;
    Xe_ErrorMsg m_errorMsg;
    int m_bSuppressChange;
    Xe_FontInfo m_formFont;
    Xe_ImageItemList m_images;
    Xe_PlatformGlobal* m_pPlatformGlobal;
    Xe_ComponentWrapper* m_pDefaultComponent;
    Xe_ComponentWrapper* m_pEscapeComponent;
    UINT m_nLCID; // 0: the platform's locale applies
    int m_bDataLoadGuard;
    int m_bCanStart;
    // Set while SetStream builds the document: an include that arrives (or fails) inline
    // then must not start the script service before OnInit.
    int m_bBuilding = 0;
    Xe_Script m_script; // its external context is this container
    Xe_ScriptLoaderList m_loaders;
    Xe_NamedStrList m_env;
    Xe_VariableList* m_pGroupVars;    // of the URL group; not owned
    Xe_ImageItemList* m_pGroupImages; // of the URL group; not owned
    Xe_XmlDOM m_formDocument;
    Xe_XmlDOM m_menuDocument;
    Xe_WString m_strFormScript;
    Xe_DOMElement* m_pMenuElement;
    int m_nNextComponentIndex;
    Xe_DatasetCompList m_datasets;
    Xe_ContainerList m_childList;             // not owned
    Xe_ContainerList m_linkedForms;           // set under this one by SetParentCtx; not owned
    Xe_Container* m_pLinkedParent = nullptr;  // the form this one was set under
    Xe_PlatformEventHandler* m_pEventHandler; // not owned
    Xe_DataObjectList m_dataObjects;
    Xe_WebSvcObjectList m_webSvcObjects;
    Xe_GroupTransactionObject* m_pRealTimeGroup; // owned
    Xe_GroupTransactionObject* m_pBatchGroup;    // owned
    int* m_pRtlCell;                             // whether the form is laid out right to left
};
