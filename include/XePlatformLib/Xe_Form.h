// Xe_Form: a container that owns a window and can be shown, as the top form of a
// host window or as a sub-form placed as a component inside another form (the
// div, tab-page and popup containers of the component library derive from it).
// It implements the window, host and user-interface services the container
// leaves pure, mostly by passing each request to the platform global, the host
// handler of its window context, the window context itself, or its window.
#pragma once

#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_StrList.h"

class XE_PLATFORM_API Xe_Form : public Xe_Container {
public:
    // The border kind starts at 0; the tooltip font holder is allocated with a
    // default description in it.
    Xe_Form();
    // Frees the tooltip font and its holder.
    ~Xe_Form() override;

    // ---- operations of the component and the container that the form replaces
    const WCHAR* GetDefaultProp() const override;
    int ConvToString(Xe_WString& text) const override;
    LONG _MoveWindow(int left, int top, int width, int height) override;
    LONG OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                 const Xe_Variant& value) override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG SetContents(const Xe_WString& text) override;
    LONG SetContents(const Xe_DOMElement* element) override;
    const Xe_XmlDOM* GetContents() override;
    LONG GetContents(Xe_WString& text) override;
    LONG ChangeFont() override;
    LONG ReservedMethod(const Xe_WString& name, void* first, void* second) override;
    void Clear() override;
    LONG EndScriptService(int flag) override;
    void ExecUpdater() override;
    LONG OnAfterLoadCompleted(void* first, void* second) override;
    LONG OnLoadScript(Xe_CommParam* job) override;

    // ---- the services the container leaves pure
    LONG OnDraw(HDC dc, int x, int y) override;
    void Reload() override;
    LONG ClickDefaultComponent(void* target) override;
    LONG ClickEscapeComponent(void* target) override;
    int GetDefaultDisableBkColor() override;
    int GetDefaultDisableColor() override;
    int GetDefaultBkColor() override;
    int GetDefaultColor() override;
    Xe_FontInfo* GetDefaultFontInfo() override;
    Xe_FontInfo* GetDefaultFixedFontInfo() override;
    Xe_Component* GetLastComponent(int noComposite) override;
    Xe_Component* GetFirstComponent(int noComposite) override;
    LONG FireContainerStatus(XE_CONTAINERSTATUS status) override;
    HWND GetFocusedHwnd() override;
    void SetFocuseHwnd(HWND hwnd) override;
    void SetPoint(int x, int y) override;
    void SetStatus(const Xe_WString& status) override;
    void SetTitle(const Xe_WString& title) override;
    LONG CheckNetwork(int flag) override;
    LONG ConnectNetwork(Xe_Thread* thread) override;
    LONG FireRButtonDown(Xe_Component* component, UINT flags, POINT point) override;
    LONG FireRButtonUp(Xe_Component* component, UINT flags, POINT point) override;
    LONG CloseConnection() override;
    void Alert(const Xe_WString& message) override;
    void InitError(tag_XE_ERRORMSG* messages, int count) override;
    void SetTimer(const Xe_Variant& id, const Xe_Variant& elapse) override;
    void KillTimer(const Xe_Variant& id) override;
    int SetWaitCursor(int on) override;
    void ShowProcDlg(Xe_CommParam* job, int begin) override;
    void CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) override;
    void RunThread(Xe_CommParam* job) override;
    void SetEventThreadDeleteParam(Xe_CommBase* receiver, Xe_CommParam* job) override;
    Xe_WString GetRegistryValue(const Xe_WString& name) override;
    int SetRegistryValue(const Xe_WString& name, const Xe_WString& value) override;
    void AddLog(const Xe_WString& text, int kind) override;
    void CreateDatasetInfo(Xe_DatasetComp* dataset, const Xe_NamedStrList* attributes,
                           const Xe_DOMElement* element) override;
    void CreateFormInfo(const Xe_NamedStrList* attributes, const Xe_DOMElement* element) override;
    void AddToolTip(CWnd* tool, const WCHAR* text, UINT toolId) override;
    void DeleteToolTip(CWnd* tool, UINT toolId) override;
    void UpdateToolTip(CWnd* tool, const WCHAR* text, UINT toolId) override;
    void* GetDefaultHandle() override;
    LONG LoadForm() override;
    LONG BeforeOnLoadCompleted() override;
    int GetPopupWindowVarType(const Xe_WString& name) override;
    int IsValidPopupWindow(Xe_Object* object) override;
    Xe_ExprObject* GetPopupWindowContext(const Xe_WString& name) override;
    Xe_Component* GetNextComponent(int descend) override;
    Xe_Component* GetPrevComponent(int descend) override;
    Xe_Component* GetCurrentComponent(int noComposite) override;
    void ReleaseCapture() override;
    void SetCapture() override;
    void ConnectOptionDialog(Xe_Variant& result) override;
    LONG DeleteCacheALL() override;
    LONG ResetCache() override;
    LONG Open(const Xe_WString& url, const Xe_WString& argument, int width, int height,
              const Xe_WString& openStyle, int left, int top, Xe_Variant& result) override;
    LONG NewWindow(const Xe_WString& id, const Xe_WString& url, const Xe_WString& argument,
                   int width, int height, const Xe_WString& openStyle, int left, int top,
                   Xe_Variant& result) override;
    LONG NewWindowEx(const Xe_WString& id, const Xe_WString& startUrl, const Xe_WString& sessionUrl,
                     const Xe_WString& url, const Xe_WString& argument, int width, int height,
                     const Xe_WString& openStyle, int left, int top, Xe_Variant& result) override;
    LONG ArrangeWindow(const Xe_WString& arrangeStyle) override;
    void EnableMenuItem(const Xe_WString& id, int enabled) override;
    void Dialog(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                const Xe_WString& openStyle, int left, int top, Xe_Variant& result) override;
    void Play(const Xe_WString& file) override;
    void Confirm(const Xe_WString& message, Xe_Variant& result) override;
    LONG Close(const Xe_Variant& returnValue) override;
    int Exit() override;
    void GoURL(const Xe_Variant& url, Xe_Variant& result) override;
    void ExecBR(const Xe_Variant& url, Xe_Variant& result) override;
    void Exec(const Xe_Variant& target, Xe_Variant& result) override;
    void InitWindowRect() override;
    LONG SetScroll(int x, int y) override;
    int GetHScroll() override;
    int GetVScroll() override;
    void UserNotify(int id, const WCHAR* message) override;
    LONG PrintScreen(const Xe_VariantList* args, Xe_Variant& result) override;
    void Idle() override;
    int ClientToScreenX(Xe_Component* component, int x) override;
    int ClientToScreenY(Xe_Component* component, int y) override;
    int ScreenToClientX(Xe_Component* component, int x) override;
    int ScreenToClientY(Xe_Component* component, int y) override;
    int GetCurrentMonitor() override;
    int GetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                        Xe_Variant& result) override;
    int ClearClipboard() override;
    int SetClipboard(const Xe_WString& format, const Xe_Variant* data) override;
    int GetClipboard(const Xe_WString& format, Xe_Variant& result) override;
    LONG SaveScreen(const Xe_VariantList* args, Xe_Variant& result) override;
    void ChangeDisplayType(const Xe_WString& type) override;
    LONG AddFrame(const Xe_WString& id, const Xe_WString& initialUrl, int left, int top, int width,
                  int height, const Xe_WString& align, int index, int subIndex,
                  const Xe_WString& style, Xe_Variant& result) override;
    LONG AddFrameEx(const Xe_WString& id, const Xe_WString& startUrl, const Xe_WString& sessionUrl,
                    const Xe_WString& initialUrl, int left, int top, int width, int height,
                    const Xe_WString& align, int index, int subIndex, const Xe_WString& style,
                    Xe_Variant& result) override;
    void CreateComponentInfo(Xe_ComponentWrapper* wrapper, const Xe_NamedStrList* attributes,
                             const Xe_DOMElement* element, int index) override;
    void TrackPopupMenu(const Xe_WString& datasetId, const Xe_WString& levelColumn,
                        const Xe_WString& idColumn, const Xe_WString& textColumn,
                        const Xe_WString& statusColumn, const Xe_WString& imageColumn, int x, int y,
                        const Xe_WString& callback, const Xe_Variant& object, int row, int cell) override;
    LONG ExecProcess(const Xe_WString& program, const Xe_WString& command) override;
    void CreateDataObjInfo(Xe_DataObject* object, const Xe_NamedStrList* attributes,
                           const Xe_DOMElement* element) override;
    void CreateWebSvcObjInfo(Xe_WebSvcObject* object, const Xe_NamedStrList* attributes,
                             const Xe_DOMElement* element) override;
    // ---- the form's own operations, in their order
    // Creates the form window and its Windows window.
    virtual LONG OnCreateComponent(int parentHint, HWND* window);
    // Loads or builds the contents once the window exists.
    virtual LONG OnCreateComponentCompleted();
    // Builds the form from its contents document.
    virtual LONG MakeForm(const Xe_WString& text);
    virtual int IsExistPhoneBook(const Xe_WString& name);
    virtual HWND GetNextTabComponent(HWND hwnd, int flag);
    // The screen rectangle of the form window (unchanged without a window).
    virtual void GetWindowRect(RECT& rect);
    virtual LONG fnreserv2(void* first, void* second);
    // Writes the bitmap (selected into dc or not) to the file as a BMP, through a
    // temporary file renamed into place; 1 only when the whole file was written.
    int DDB2DIB(HDC dc, HBITMAP bitmap, const Xe_WString& fileName);
    // Prints the screen picture; options packed as the script method packs them.
    virtual void PrintScreen(const Xe_Variant& options);

    using Xe_Container::MakeForm;

    // ---- script methods every form offers beside its components' (argument list,
    // result); the method tables of the main form and the sub-form components list them
    LONG IsExistVar(const Xe_VariantList* args, Xe_Variant& result);
    LONG IsExistFunc(const Xe_VariantList* args, Xe_Variant& result);
    LONG ResizeScroll(const Xe_VariantList* args, Xe_Variant& result);
    // The handle of the host window holding the form; the result is untouched without one.
    LONG GetHandle(const Xe_VariantList* args, Xe_Variant& result);
    using Xe_Component::GetHandle;
    using Xe_Container::IsExistFunc;
    using Xe_Container::IsExistVar;
    // The component extent recomputed and handed to the window as its scroll range;
    // nothing without a window.
    void ResizeScroll();

    // ---- members used by the neighbours
    Xe_WString GetTitle() const { return m_strTitleText; }
    // How the host opened the form ("normal", "dockbar", ...); the window object of
    // scripts asks the host more for a dock bar.
    const Xe_WString& GetOpenTypeText() const { return m_strOpenType; }
    void GetURL(Xe_Variant& url);
    void GetStatus(Xe_Variant& status);
    void SetStatus(const Xe_Variant& status);
    void SetPidWidth(int width);
    void SetPidHeight(int height);
    void CopyStyleEnv(const Xe_NamedStrList& attributes);
    void InitStyleEnv();
    void ApplyDomainInfo();
    void SetURL(const Xe_Variant& url);
    void SetEnable(const Xe_Variant& enable);
    void SetTitle(const Xe_Variant& title);
    Xe_FormWin32* GetFormWnd() const { return m_pFormWnd; }

    // Sets, then clears, bits of the dialog state (a modal dialog of a script uses 0x2
    // and 0x200).
    void ChangeDialogState(int set, int clear) { m_nDialogState = (m_nDialogState | set) & ~clear; }
    int GetDialogState() const { return m_nDialogState; }
    // ---- script properties of the form: the property tables of the main form and the
    // sub-form components list them; each answers 0.
#define XE_COMP_GET(name) LONG get_##name(const Xe_VariantList* args, Xe_Variant& result)
#define XE_COMP_SET(name) LONG set_##name(const Xe_VariantList* args, const Xe_Variant& value)
    XE_COMP_GET(Enable);
    XE_COMP_SET(Enable);
    XE_COMP_GET(Url);
    XE_COMP_SET(Url);
    XE_COMP_GET(Title);
    XE_COMP_SET(Title);
    XE_COMP_GET(Status);
    XE_COMP_SET(Status);
    XE_COMP_GET(Ver);
    XE_COMP_SET(Ver);
    XE_COMP_GET(Scroll);
    XE_COMP_SET(Scroll);
    XE_COMP_GET(Icon);
    XE_COMP_SET(Icon);
    XE_COMP_GET(MDIStatus);
    XE_COMP_SET(MDIStatus);
    XE_COMP_GET(Description);
    XE_COMP_SET(Description);
    XE_COMP_GET(PidAttrib);
    XE_COMP_SET(PidAttrib);
    XE_COMP_GET(WorkArea);
    XE_COMP_SET(WorkArea);
    XE_COMP_GET(OpenType);
    XE_COMP_GET(ToolTipFont);
    XE_COMP_SET(ToolTipFont);
    XE_COMP_GET(SyncContents);
    XE_COMP_SET(SyncContents);
    XE_COMP_GET(Contents);
    XE_COMP_SET(Contents);
    XE_COMP_GET(DomainID);
    XE_COMP_SET(DomainID);
#undef XE_COMP_GET
#undef XE_COMP_SET
    using Xe_Component::SetEnable;
    // The scroll flag (the Scroll property).
    int IsScroll() const { return m_bScroll; }
    int IsDownloadStarted() const { return m_bDownloadStarted; }
    void SetLoginRequired(int required) { m_bLoginRequired = required; }
    Xe_FontInfo* GetToolTipFont() const { return m_ppToolTipFont ? *m_ppToolTipFont : nullptr; }

    // The container's script methods of the names the form replaces as host operations.
    using Xe_Container::AddFrame;
    using Xe_Container::AddFrameEx;
    using Xe_Container::Alert;
    using Xe_Container::ArrangeWindow;
    using Xe_Container::ChangeDisplayType;
    using Xe_Container::ClearClipboard;
    using Xe_Container::ClientToScreenX;
    using Xe_Container::ClientToScreenY;
    using Xe_Container::Confirm;
    using Xe_Container::Dialog;
    using Xe_Container::EnableMenuItem;
    using Xe_Container::ExecUpdater;
    using Xe_Container::Exit;
    using Xe_Container::GetClipboard;
    using Xe_Container::GetCurrentComponent;
    using Xe_Container::GetCurrentMonitor;
    using Xe_Container::GetFirstComponent;
    using Xe_Container::GetHScroll;
    using Xe_Container::GetLastComponent;
    using Xe_Container::GetNextComponent;
    using Xe_Container::GetPlatformInfo;
    using Xe_Container::GetPrevComponent;
    using Xe_Container::GetVScroll;
    using Xe_Container::Idle;
    using Xe_Container::KillTimer;
    using Xe_Container::NewWindow;
    using Xe_Container::NewWindowEx;
    using Xe_Container::Open;
    using Xe_Container::Play;
    using Xe_Container::ReleaseCapture;
    using Xe_Container::Reload;
    using Xe_Container::ResetCache;
    using Xe_Container::ScreenToClientX;
    using Xe_Container::ScreenToClientY;
    using Xe_Container::SetCapture;
    using Xe_Container::SetClipboard;
    using Xe_Container::SetScroll;
    using Xe_Container::SetTimer;
    using Xe_Container::SetWaitCursor;
    using Xe_Container::TrackPopupMenu;
    using Xe_Container::UserNotify;

protected:
    // The window queues URLs, clears the form and moves its load state on the load message.
    friend class Xe_FormWin32;

    // Writes Title, Status, PidAttrib, Ver and WorkArea, each only when it has a value.
    void AddTitleAttributes(Xe_NamedStrList& attributes);

    Xe_WString m_strStatus;
    Xe_WString m_strTitleText; // an "expr:" title holds the evaluated text
    Xe_WString m_strVersion;
    Xe_WString m_strDescription;
    Xe_WString m_strWorkArea;
    Xe_WString m_strPidAttrib;
    Xe_WString m_strMDIStatus; // the hosts write it
    int m_bDesignLoad;         // at design time an embedded form loads its URL only then
    int m_nDialogState;        // bit flags of modal dialogs and focus handling
    Xe_WString m_strOpenType;
    Xe_FormWin32* m_pFormWnd;  // owned; made on the first OnCreateComponent
    Xe_WString m_strCompanion; // stored beside the URL by the main form
    int m_bLoginRequired;
    int m_bSyncContents;
    int m_bDownloadStarted;
    Xe_WStrList m_urlQueue; // LoadForm takes the last one
    int m_bScroll;
    Xe_WString m_strIcon;
    Xe_Expr m_titleExpr;           // the compiled "expr:" title; its text is kept
    Xe_NamedStrList m_styleEnv;    // style attribute name to value
    Xe_FontInfo** m_ppToolTipFont; // a one-slot holder; holder and font owned
    // The contents written back from the live form; kept apart from the form document,
    // whose elements the built form still points into.
    Xe_XmlDOM m_writtenContents;
};
