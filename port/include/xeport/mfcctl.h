// The control side of ActiveX in the framework: the control module, the control
// (a window object and a COM object at once), its property exchange for
// persistence, its events, ambient properties and stock members, and the
// property page.
//
// COleControl answers, through its controlling IUnknown: IDispatch (its dispatch
// map), IOleObject, IOleControl, IOleInPlaceObject, IOleInPlaceActiveObject,
// IViewObject and IViewObject2, IPersistStreamInit, IPersistStream,
// IPersistMemory, IPersistPropertyBag, IProvideClassInfo and IProvideClassInfo2,
// ISpecifyPropertyPages and IConnectionPointContainer with one connection point,
// the default source's (the events IID given to InitializeIIDs), and a second one
// for property notifications when the class turns it on. A class may
// answer an interface with an object of its own through GetInterfaceHook, and
// reach the class library's view object for it through GetDefaultViewObject.
//
// Activation: in place (OLEIVERB_INPLACEACTIVATE, -5) the control makes its window
// as a child of the site's window at the site's position (or activates without
// one when its flags allow windowless activation and the site agrees); with the
// user interface (OLEIVERB_UIACTIVATE -4, OLEIVERB_SHOW -1, OLEIVERB_PRIMARY 0) it
// also tells the site and takes the focus. OLEIVERB_PROPERTIES (-7) opens the
// property frame (OleCreatePropertyFrame) on the pages of GetPropPageIDs. A class
// sees every verb first in OnDoVerb.
//
// Persistence: IPersistStreamInit, IPersistStream and IPersistMemory keep the
// properties exchanged by DoPropExchange, in exchange order, as one blob: a 32-bit
// byte count, then each value little-endian (I2 2 bytes, I4 and UI4 4, BOOL 2
// (-1 or 0), R4 4, R8 8, text a 32-bit count of UTF-16 units and the units). The
// blob is read whole (at most XE_CONTROL_BLOB_LIMIT bytes) before any property is
// touched; a blob that ends early or holds more than its count leaves every
// property at its default and the load fails (STG_E_READFAULT). A property bag
// holds each property by name ("_Version", "_ExtentX", "_ExtentY", "_StockProps"
// and the class's own): a missing or unreadable value takes the default.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xeport/comimpl.h"
#include "xeport/mfcdisp.h"
#include "xeport/objidl.h"
#include "xeport/ocidl.h"
#include "xeport/olectl.h"
#include "xeport/oleobject.h"

// Miscellaneous status bits.
#define OLEMISC_RECOMPOSEONRESIZE 0x00000001
#define OLEMISC_ONLYICONIC 0x00000002
#define OLEMISC_INSERTNOTREPLACE 0x00000004
#define OLEMISC_STATIC 0x00000008
#define OLEMISC_CANTLINKINSIDE 0x00000010
#define OLEMISC_CANLINKBYOLE1 0x00000020
#define OLEMISC_ISLINKOBJECT 0x00000040
#define OLEMISC_INSIDEOUT 0x00000080
#define OLEMISC_ACTIVATEWHENVISIBLE 0x00000100
#define OLEMISC_RENDERINGISDEVICEINDEPENDENT 0x00000200
#define OLEMISC_INVISIBLEATRUNTIME 0x00000400
#define OLEMISC_ALWAYSRUN 0x00000800
#define OLEMISC_ACTSLIKEBUTTON 0x00001000
#define OLEMISC_ACTSLIKELABEL 0x00002000
#define OLEMISC_NOUIACTIVATE 0x00004000
#define OLEMISC_ALIGNABLE 0x00008000
#define OLEMISC_SIMPLEFRAME 0x00010000
#define OLEMISC_SETCLIENTSITEFIRST 0x00020000
#define OLEMISC_IMEMODE 0x00040000

#define USERCLASSTYPE_FULL 1
#define USERCLASSTYPE_SHORT 2
#define USERCLASSTYPE_APPNAME 3

// Stock members.
#define DISPID_HWND (-515)
#define DISPID_READYSTATE (-525)
#define DISPID_ABOUTBOX (-552)
#define DISPID_MOUSEMOVE (-606)
#define DISPID_READYSTATECHANGE (-609)

#define READYSTATE_UNINITIALIZED 0
#define READYSTATE_LOADING 1
#define READYSTATE_LOADED 2
#define READYSTATE_INTERACTIVE 3
#define READYSTATE_COMPLETE 4

typedef IFontDisp* LPFONTDISP;
typedef IOleClientSite* LPOLECLIENTSITE;

// The largest persisted blob a control reads.
#define XE_CONTROL_BLOB_LIMIT (16u << 20)

// ---- property exchange

// One walk over a control's persisted properties (COleControl::DoPropExchange):
// saving reads them, loading and resetting write them.
class XE_PORT_MFC_API CPropExchange {
public:
    virtual ~CPropExchange();
    BOOL IsLoading() const { return m_bLoading; }
    DWORD GetVersion() const { return m_dwVersion; }
    // The version ("_Version"): loading, the stored one (versionDefault when none)
    // goes to versionLoaded; saving, versionDefault is written when convert is set,
    // else versionLoaded. FALSE when a stored version other than the default is
    // loaded without convert.
    virtual BOOL ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL convert);
    // One property. value points at its C++ value by type: VT_I2 short, VT_I4 LONG,
    // VT_UI4 ULONG, VT_BOOL BOOL, VT_R4 float, VT_R8 double, VT_BSTR std::u16string;
    // def at the same type, or null. Loading, a property that is missing or cannot
    // be read takes def (stays as it is without one). FALSE when the exchange
    // failed (the remaining properties then take their defaults).
    virtual BOOL ExchangeProp(LPCWSTR name, VARTYPE vt, void* value, const void* def) = 0;

protected:
    BOOL m_bLoading = FALSE;
    DWORD m_dwVersion = 0;
};

XE_PORT_MFC_API BOOL PX_Short(CPropExchange* px, LPCWSTR name, short& value, short def);
XE_PORT_MFC_API BOOL PX_Long(CPropExchange* px, LPCWSTR name, LONG& value, LONG def);
XE_PORT_MFC_API BOOL PX_ULong(CPropExchange* px, LPCWSTR name, ULONG& value, ULONG def);
XE_PORT_MFC_API BOOL PX_Bool(CPropExchange* px, LPCWSTR name, BOOL& value, BOOL def);
XE_PORT_MFC_API BOOL PX_Color(CPropExchange* px, LPCWSTR name, OLE_COLOR& value, OLE_COLOR def);
XE_PORT_MFC_API BOOL PX_Float(CPropExchange* px, LPCWSTR name, float& value, float def);
XE_PORT_MFC_API BOOL PX_Double(CPropExchange* px, LPCWSTR name, double& value, double def);
XE_PORT_MFC_API BOOL PX_String(CPropExchange* px, LPCWSTR name, std::u16string& value, LPCWSTR def);

// ---- event maps: the events a control declares (firing is by identifier)

struct XE_EVENTMAP_ENTRY {
    const char16_t* lpszName; // null ends the map
    DISPID dispid;
    const char* lpszParams;   // VTS codes
};

struct XE_EVENTMAP {
    const XE_EVENTMAP* (*pfnGetBaseMap)();
    const XE_EVENTMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENT_MAP()                                                                        \
protected:                                                                                         \
    static const XE_EVENTMAP* GetThisEventMap();                                                   \
    const XE_EVENTMAP* GetEventMap() const override;                                               \
                                                                                                   \
private:
#define BEGIN_EVENT_MAP(theClass, baseClass)                                                       \
    const XE_EVENTMAP* theClass::GetEventMap() const {                                             \
        return GetThisEventMap();                                                                  \
    }                                                                                              \
    const XE_EVENTMAP* theClass::GetThisEventMap() {                                               \
        typedef baseClass TheEventBaseClass;                                                       \
        static const XE_EVENTMAP_ENTRY _eventEntries[] = {
#define END_EVENT_MAP()                                                                            \
    { nullptr, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const XE_EVENTMAP eventMap = {&TheEventBaseClass::GetThisEventMap, &_eventEntries[0]};  \
    return &eventMap;                                                                              \
    }
// The firing function is the class's own; the row only names the event.
#define EVENT_CUSTOM_ID(szName, dispid, pfnFire, vtsParams) {u"" szName, (DISPID)(dispid), vtsParams},
#define EVENT_STOCK_MOUSEMOVE()                                                                    \
    {u"MouseMove", DISPID_MOUSEMOVE, VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS},
#define EVENT_STOCK_READYSTATECHANGE() {u"ReadyStateChange", DISPID_READYSTATECHANGE, VTS_NONE},

// ---- the control

class XE_PORT_MFC_API COleControl : public CWnd {
    DECLARE_DYNAMIC(COleControl)

public:
    COleControl();
    ~COleControl() override;

    enum ControlFlags {
        fastBeginPaint = 0x0001,
        clipPaintDC = 0x0002,
        pointerInactive = 0x0004,
        noFlickerActivate = 0x0008,
        windowlessActivate = 0x0010,
        canOptimizeDraw = 0x0020,
    };

    // ---- identity
    // The dispatch interface and the default source (events); called by the
    // constructor of every control.
    void InitializeIIDs(const IID* dispatch, const IID* events);
    BOOL GetDispatchIID(IID* iid) override;
    const IID& GetEventIID() const { return m_iidEvents; }
    // The user type name's string id and the miscellaneous status
    // (IMPLEMENT_OLECTLTYPE), the control flags (clipPaintDC unless a class adds).
    virtual UINT GetUserTypeNameID();
    virtual DWORD GetMiscStatus();
    virtual DWORD GetControlFlags();
    // The user type name: the string of GetUserTypeNameID in the control's module.
    virtual std::u16string GetUserType();
    // The class identifiers of the property pages (DECLARE_PROPPAGEIDS); null and
    // 0 without pages.
    virtual const CLSID* GetPropPageIDs(ULONG& count);
    // The module that holds the control's class (its resources).
    HINSTANCE GetResourceModule() const;

    // ---- persistence
    // The extent and the stock properties; a class exchanges its version first and
    // its own properties after calling this.
    virtual void DoPropExchange(CPropExchange* px);
    // Every property back to its default (DoPropExchange over a resetting exchange).
    virtual void OnResetState();
    BOOL ExchangeVersion(CPropExchange* px, DWORD versionDefault, BOOL convert = TRUE);
    BOOL ExchangeExtent(CPropExchange* px);
    void ExchangeStockProps(CPropExchange* px);
    DWORD GetVersionLoaded() const { return m_dwVersionLoaded; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }

    // ---- drawing and size
    // Paints the control into the device context (its window's, a container's or
    // a printer's) within the bounds.
    virtual void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid);
    void InvalidateControl(const RECT* rect = nullptr, BOOL erase = TRUE);
    // A new extent in HIMETRIC (0.01 mm); FALSE refuses it.
    virtual BOOL OnSetExtent(SIZEL* size);
    // The container places the control (container coordinates); the base moves
    // the window to the position.
    virtual BOOL OnSetObjectRects(LPCRECT position, LPCRECT clip);
    // The size before the container says otherwise, in pixels.
    void SetInitialSize(int cx, int cy);
    BOOL GetControlSize(int* cx, int* cy);
    const RECT& GetPositionRect() const { return m_rcPos; }
    // For a class that places its window itself.
    void SetPositionRect(const RECT& rect) { m_rcPos = rect; }
    // Asks the container to give the control this rectangle of its own coordinates
    // (in place: through the site's position change; otherwise the extent takes the
    // size); FALSE when the site refuses.
    BOOL SetRectInContainer(LPCRECT rect);

    // ---- activation
    // Every verb comes here first; TRUE when the class took it.
    virtual BOOL OnDoVerb(LONG verb, LPMSG msg, HWND parent, LPCRECT rect);
    // In-place activation, with the user interface when uiActivate is set.
    HRESULT OnActivateInPlace(BOOL uiActivate, LPMSG msg);
    void UIDeactivate();
    void InPlaceDeactivate();
    // The property frame on the control's pages.
    virtual BOOL OnProperties(LPMSG msg, HWND parent, LPCRECT rect);
    virtual void OnSetClientSite();
    virtual void OnFreezeEvents(BOOL freeze);
    virtual void OnAmbientPropertyChange(DISPID id);
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
    BOOL IsUIActive() const { return m_bUIActive; }
    // Active in place without its user interface in user mode, the control still
    // owes its container the user-interface activation, which its focus brings.
    BOOL IsUIActivationPending() const { return m_bPendingUIActivation; }
    void SetUIActivationPending(BOOL pending) { m_bPendingUIActivation = pending; }
    BOOL IsWindowless() const { return m_bWindowless; }
    LPOLECLIENTSITE GetClientSite() const { return m_pClientSite; }
    // The container's frame window of the in-place activation (no reference added);
    // null when the container gave none or the control is not active in place.
    IOleInPlaceFrame* GetInPlaceFrame() const { return m_pInPlaceFrame; }
    IOleControlSite* GetControlSite() const { return m_pControlSite; }
    // The control's view of a queued message before it is dispatched (containers
    // reach it through IOleInPlaceActiveObject::TranslateAccelerator).
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- ambient properties (the client site's IDispatch)
    // FALSE when the container does not answer. value by vt as for CPropExchange,
    // except VT_BSTR (a BSTR the caller frees), VT_DISPATCH (a reference the caller
    // releases), VT_VARIANT (a VARIANT the caller clears).
    BOOL GetAmbientProperty(DISPID id, VARTYPE vt, void* value);
    // TRUE when the container does not say.
    BOOL AmbientUserMode();
    // The container's colour, else the system's window colour.
    OLE_COLOR AmbientBackColor();
    // The container's font (one reference), else a new default font.
    LPFONTDISP AmbientFont();
    LCID AmbientLocaleID();

    // ---- events, to every sink of the default source
    // The arguments follow the codes: VTS_I2 int, VTS_I4 LONG, VTS_BOOL BOOL, VTS_UI4
    // ULONG, VTS_R4 and VTS_R8 double, VTS_BSTR LPCOLESTR (copied), VTS_DISPATCH and
    // VTS_UNKNOWN the pointer (no reference passed), VTS_VARIANT const VARIANT*, and
    // by reference short*, LONG*, BOOL*, BSTR*, VARIANT*, double*: what the sinks
    // write there is the caller's afterwards. Answers the connection point's result.
    HRESULT FireEvent(DISPID id, const char* params, ...);
    // The standard property-change connection point (IPropertyNotifySink), offered
    // after the events' by a class that turns it on in its constructor.
    void EnablePropertyNotifications();
    // The connection points (no reference added; null when there is none).
    IConnectionPoint* GetEventConnectionPoint() const;
    IConnectionPoint* GetPropertyNotifyConnectionPoint() const;
    void FireMouseMove(short button, short shift, LONG x, LONG y);
    void FireReadyStateChange();
    BOOL IsEventInMap(DISPID id) const;

    // ---- stock properties
    LONG GetReadyState() { return m_lReadyState; }
    // Sets the state; a change fires ReadyStateChange (when the event map has it).
    void InternalSetReadyState(LONG state);
    OLE_HANDLE GetHwnd() { return (OLE_HANDLE)(UINT_PTR)m_hWnd; }

    // A dispatch exception (DISP_E_EXCEPTION with the SCODE) out of a member.
    [[noreturn]] void ThrowError(SCODE sc, LPCWSTR description = nullptr, UINT helpId = 0);

    // The class library's own view object (no reference added), for a class that
    // answers IViewObject with a wrapper of its own.
    IViewObject2* GetDefaultViewObject();

    struct Impl;

protected:
    LPUNKNOWN GetInterfaceHook(REFIID iid) override;
    static const XE_EVENTMAP* GetThisEventMap();
    virtual const XE_EVENTMAP* GetEventMap() const;
    // Makes the control's window under the site's window; FALSE when it cannot.
    virtual BOOL CreateControlWindow(HWND parent, const RECT& position);
    // The control is the COM object's: its window going never deletes it.
    void PostNcDestroy() override;

    void OnPaint();
    void OnMouseMove(UINT flags, POINT pt);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    UINT OnGetDlgCode();
    int OnMouseActivate(HWND desktop, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    IID m_iidDispatch{};
    IID m_iidEvents{};
    LONG m_lReadyState = READYSTATE_COMPLETE;
    DWORD m_dwVersionLoaded = 0;
    BOOL m_bModified = FALSE;
    BOOL m_bInPlaceActive = FALSE;
    BOOL m_bUIActive = FALSE;
    BOOL m_bWindowless = FALSE;
    BOOL m_bPendingUIActivation = FALSE;
    LONG m_nFreezeEvents = 0;
    SIZEL m_extent = {2540, 2540}; // HIMETRIC
    RECT m_rcPos{};
    LPOLECLIENTSITE m_pClientSite = nullptr;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    IOleInPlaceFrame* m_pInPlaceFrame = nullptr; // one reference while active in place
    IOleControlSite* m_pControlSite = nullptr;
    IDispatch* m_pAmbientDispatch = nullptr;

private:
    void ReleaseSite();
    std::unique_ptr<Impl> m_impl;
};

// Stock properties in a dispatch map.
#define DISP_STOCKPROP_READYSTATE()                                                                \
    {u"ReadyState", DISPID_READYSTATE, VTS_NONE, VT_I4, xeDispProperty,                            \
     XE_DISP_FN(COleControl, GetReadyState)::Get, XE_DISP_FN(COleControl, SetNotSupported)::Set},
#define DISP_STOCKPROP_HWND()                                                                      \
    {u"hWnd", DISPID_HWND, VTS_NONE, VT_I4, xeDispProperty, XE_DISP_FN(COleControl, GetHwnd)::Get,  \
     XE_DISP_FN(COleControl, SetNotSupported)::Set},

// The user type name and the miscellaneous status of a control class.
#define DECLARE_OLECTLTYPE(class_name)                                                             \
public:                                                                                            \
    UINT GetUserTypeNameID() override;                                                             \
    DWORD GetMiscStatus() override;                                                                \
                                                                                                   \
private:
#define IMPLEMENT_OLECTLTYPE(class_name, idsUserTypeName, dwOleMisc)                               \
    UINT class_name::GetUserTypeNameID() {                                                         \
        return idsUserTypeName;                                                                    \
    }                                                                                              \
    DWORD class_name::GetMiscStatus() {                                                            \
        return dwOleMisc;                                                                          \
    }

// The property pages of a control class.
#define DECLARE_PROPPAGEIDS(class_name)                                                            \
public:                                                                                            \
    const CLSID* GetPropPageIDs(ULONG& count) override;                                            \
                                                                                                   \
private:
#define BEGIN_PROPPAGEIDS(class_name, count)                                                       \
    const CLSID* class_name::GetPropPageIDs(ULONG& cPropPages) {                                   \
        static const CLSID _pages[count] = {
#define PROPPAGEID(clsid) clsid,
#define END_PROPPAGEIDS(class_name)                                                                \
    }                                                                                              \
    ;                                                                                              \
    cPropPages = (ULONG)(sizeof _pages / sizeof _pages[0]);                                        \
    return _pages;                                                                                 \
    }

// ---- asynchronous properties

#define BSCF_FIRSTDATANOTIFICATION 0x01
#define BSCF_INTERMEDIATEDATANOTIFICATION 0x02
#define BSCF_LASTDATANOTIFICATION 0x04
#define BSCF_DATAFULLYAVAILABLE 0x08

// A property whose data a control reads from a path (a file, "file://" and a path,
// or an http or https URL, as xeport::ReadPathBytes reads them) in the background.
// Open starts a transfer on a thread of its own and returns; the notifications
// arrive on the thread that called Open, through its message loop: OnStartBinding at
// once, then, when the data is in, OnDataAvailable with all of it (its length, the
// first- and last-data flags and "fully available"), and in every case
// OnStopBinding with the transfer's result (S_OK, the read's failure, or E_ABORT when
// it was stopped). Read, Seek and GetLength work on the data received. At most
// Limit() bytes are taken (E_OUTOFMEMORY past it). Stopping a transfer (Close, a new
// Open, the object going) lets its thread end on its own: nothing it read reaches
// the object afterwards, and the object going waits a moment for it at most.
class XE_PORT_MFC_API CDataPathProperty {
public:
    explicit CDataPathProperty(COleControl* control = nullptr);
    CDataPathProperty(LPCWSTR path, COleControl* control);
    // Stops a transfer without notifications.
    virtual ~CDataPathProperty();
    CDataPathProperty(const CDataPathProperty&) = delete;
    CDataPathProperty& operator=(const CDataPathProperty&) = delete;

    void SetControl(COleControl* control) { m_pControl = control; }
    COleControl* GetControl() const { return m_pControl; }
    void SetPath(LPCWSTR path) { m_strPath = path ? path : u""; }
    const std::u16string& GetPath() const { return m_strPath; }

    // A transfer of the path set (or given); a transfer still running is stopped
    // first, with its OnStopBinding(E_ABORT). FALSE for an empty path, or when no
    // transfer can be started (nothing is notified then).
    BOOL Open(COleControl* control);
    BOOL Open(LPCWSTR path, COleControl* control);
    BOOL Open();
    // Stops a transfer in progress (OnStopBinding(E_ABORT)) and lets the data go.
    void Close();
    BOOL IsTransferring() const;

    // The data received, from the read position on.
    UINT Read(void* buffer, UINT count);
    ULONGLONG GetLength() const;
    // origin 0 from the start, 1 from the position, 2 from the end; the new position,
    // kept within the data.
    ULONGLONG Seek(LONGLONG offset, UINT origin);
    void SeekToBegin() { Seek(0, 0); }
    // The data let go, the position back at 0.
    void ResetData();

    virtual void OnStartBinding();
    virtual void OnDataAvailable(DWORD size, DWORD bscfFlag);
    virtual void OnStopBinding(HRESULT hresult, LPCWSTR error);

    // The largest data a transfer takes; 16 MiB unless set.
    static size_t Limit();
    static void SetLimit(size_t bytes);

    struct Transfer;

private:
    // The message a finished transfer posts to the window of the thread that opened it.
    void Finished(ULONGLONG serial);
    void Stop(bool notify);
    friend struct XeDataPathWindow;

    COleControl* m_pControl;
    std::u16string m_strPath;
    std::vector<BYTE> m_data;
    size_t m_nPosition = 0;
    HWND m_hWnd = nullptr; // the window the notifications come through
    std::shared_ptr<Transfer> m_transfer;
    ULONGLONG m_nSerial = 0;
};

// ---- the control module

// The module object of a control module (one per module, usually a static object
// named theApp). XE_CONTROL_MODULE_STARTUP, written once in the module after that
// object, runs InitInstance when the module is loaded and ExitInstance when it is
// unloaded, as the system's module entry would.
class CDocManager;

class XE_PORT_MFC_API COleControlModule : public CWinThread {
public:
    COleControlModule();
    ~COleControlModule() override;

    // The start and end of the module; the base starts and ends nothing.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Runs InitInstance once and keeps its answer; Stop runs ExitInstance after a
    // start.
    BOOL Start();
    void Stop();
    BOOL IsStarted() const { return m_bStarted; }
    // TRUE when InitInstance answered TRUE.
    BOOL StartSucceeded() const { return m_bStarted && m_bStartResult; }

    // The module's own handle (known from the start on).
    HINSTANCE m_hInstance = nullptr;
    // The application's document manager, for a module whose controls carry a
    // document frame: each control sets its own before it opens a document (not
    // owned). The main window is the thread object's m_pMainWnd.
    CDocManager* m_pDocManager = nullptr;

private:
    BOOL m_bStarted = FALSE;
    BOOL m_bStartResult = FALSE;
};

// The registration operation of a control's class factory for the current user:
// the class (apartment threading, marked as a control, the type library given),
// then the safe-for-scripting and safe-for-initialising categories, whose failures
// are not reported; bRegister FALSE removes the class and its ProgID.
XE_PORT_MFC_API BOOL XeUpdateControlRegistryPerUser(COleObjectFactory& factory, BOOL bRegister,
                                                    UINT typeName, UINT bitmap, DWORD misc,
                                                    REFGUID libId, WORD major, WORD minor);

#define XE_CONTROL_MODULE_STARTUP(app)                                                             \
    namespace {                                                                                    \
    struct XeControlModuleStartup {                                                                \
        XeControlModuleStartup() { (app).Start(); }                                                \
        ~XeControlModuleStartup() { (app).Stop(); }                                                \
    } xe_control_module_startup_;                                                                  \
    }

// A control module's class-object entry points: no objects from a module whose
// start failed.
#define XE_CONTROL_MODULE_CLASS_OBJECTS(app)                                                       \
    extern "C" XE_VISIBLE HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {      \
        if (out) *out = nullptr;                                                                   \
        if (!(app).StartSucceeded()) return E_UNEXPECTED;                                          \
        return AfxDllGetClassObject(clsid, iid, out);                                              \
    }                                                                                              \
    extern "C" XE_VISIBLE HRESULT DllCanUnloadNow() {                                              \
        return AfxDllCanUnloadNow();                                                               \
    }

// ---- property pages

// A page of a property frame, made by its class factory: a child dialog on the
// template in the page's module, over the objects the frame hands it.
class XE_PORT_MFC_API COlePropertyPage : public CDialog {
    DECLARE_DYNAMIC(COlePropertyPage)

public:
    COlePropertyPage(UINT idTemplate, UINT idCaption);
    ~COlePropertyPage() override;

    // The frame's objects as IDispatch (no references passed); count in *count.
    IDispatch** GetObjectArray(ULONG* count);
    void SetModifiedFlag(BOOL modified = TRUE);
    BOOL IsModified() const { return m_bDirty; }
    // After the frame gave other objects.
    virtual void OnObjectsChanged();
    // The caption: the string of idCaption in the page's module.
    std::u16string GetCaption() const;
    HINSTANCE GetResourceModule() const;

    struct Impl;

protected:
    LPUNKNOWN GetInterfaceHook(REFIID iid) override;
    // The page is the COM object's: its window going never deletes it.
    void PostNcDestroy() override;

    UINT m_idCaption;
    BOOL m_bDirty = FALSE;

private:
    std::unique_ptr<Impl> m_impl;
};
