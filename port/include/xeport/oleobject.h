// The interfaces of embeddable controls beyond automation: the object and its
// client site (verbs), in-place activation, drawing into a device context, and
// property pages with the property frame.
//
// Linux adaptations: objects always run in process, so OleRun only checks the
// object. There is no system property frame: OleCreatePropertyFrame hands its
// arguments to the host's frame service (tests script it) and answers
// E_NOTIMPL while none is set.
#pragma once

#include "xeport/oleauto.h"
#include "xeport/oleidl.h"
#include "xeport/wingdi.h"

#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_OPEN (-2)
#define OLEIVERB_HIDE (-3)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLEIVERB_DISCARDUNDOSTATE (-6)
#define OLEIVERB_PROPERTIES (-7)

#define OLEVERBATTRIB_NEVERDIRTIES 1
#define OLEVERBATTRIB_ONCONTAINERMENU 2

#define OLEOBJ_S_INVALIDVERB XE_HR(0x00040180)
#define OLEOBJ_E_NOVERBS XE_HR(0x80040180)
#define OLEOBJ_E_INVALIDVERB XE_HR(0x80040181)

#define OLECLOSE_SAVEIFDIRTY 0
#define OLECLOSE_NOSAVE 1
#define OLECLOSE_PROMPTSAVE 2

extern "C" XE_PORT_OLE_API const IID IID_IOleObject;
extern "C" XE_PORT_OLE_API const IID IID_IOleClientSite;
extern "C" XE_PORT_OLE_API const IID IID_IEnumOLEVERB;
extern "C" XE_PORT_OLE_API const IID IID_IOleWindow;
extern "C" XE_PORT_OLE_API const IID IID_IOleInPlaceObject;
extern "C" XE_PORT_OLE_API const IID IID_IViewObject;
extern "C" XE_PORT_OLE_API const IID IID_ISpecifyPropertyPages;

class IMoniker;
class IBindCtx;
class IEnumUnknown;
class IOleInPlaceUIWindow;

struct OLEVERB {
    LONG lVerb;
    LPOLESTR lpszVerbName;
    DWORD fuFlags;
    DWORD grfAttribs;
};
typedef OLEVERB* LPOLEVERB;

struct SIZEL {
    LONG cx;
    LONG cy;
};
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef const RECTL* LPCRECTL;
typedef const RECT* LPCRECT;

extern "C" XE_PORT_COM_API const IID IID_IParseDisplayName;
extern "C" XE_PORT_COM_API const IID IID_IOleContainer;
// A document a container puts its objects in; a control asks its client site
// for it to learn what holds it (an HTML document answers IID_IHTMLDocument2).
extern "C" XE_PORT_COM_API const IID IID_IHTMLDocument2;

class IParseDisplayName : public IUnknown {
public:
    STDMETHOD(ParseDisplayName)(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                IMoniker** ppmkOut) PURE;
};

class IOleContainer : public IParseDisplayName {
public:
    STDMETHOD(EnumObjects)(DWORD grfFlags, IEnumUnknown** ppenum) PURE;
    STDMETHOD(LockContainer)(BOOL fLock) PURE;
};

class IEnumOLEVERB : public IUnknown {
public:
    STDMETHOD(Next)(ULONG celt, LPOLEVERB rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumOLEVERB** ppenum) PURE;
};

class IOleClientSite : public IUnknown {
public:
    STDMETHOD(SaveObject)() PURE;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) PURE;
    STDMETHOD(ShowObject)() PURE;
    STDMETHOD(OnShowWindow)(BOOL fShow) PURE;
    STDMETHOD(RequestNewObjectLayout)() PURE;
};

class IOleObject : public IUnknown {
public:
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) PURE;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) PURE;
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) PURE;
    STDMETHOD(Close)(DWORD dwSaveOption) PURE;
    STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) PURE;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) PURE;
    STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) PURE;
    STDMETHOD(DoVerb)
    (LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
     LPCRECT lprcPosRect) PURE;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) PURE;
    STDMETHOD(Update)() PURE;
    STDMETHOD(IsUpToDate)() PURE;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) PURE;
    STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) PURE;
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
    STDMETHOD(Unadvise)(DWORD dwConnection) PURE;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) PURE;
    STDMETHOD(SetColorScheme)(LOGPALETTE* pLogpal) PURE;
};

class IOleWindow : public IUnknown {
public:
    STDMETHOD(GetWindow)(HWND* phwnd) PURE;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) PURE;
};

class IOleInPlaceObject : public IOleWindow {
public:
    STDMETHOD(InPlaceDeactivate)() PURE;
    STDMETHOD(UIDeactivate)() PURE;
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) PURE;
    STDMETHOD(ReactivateAndUndo)() PURE;
};

extern "C" XE_PORT_COM_API const IID IID_IOleInPlaceActiveObject;
extern "C" XE_PORT_COM_API const IID IID_IViewObject2;

// The object while it is active in place: what the container forwards to it (keys
// before they are dispatched, frame and document activation).
class IOleInPlaceActiveObject : public IOleWindow {
public:
    STDMETHOD(TranslateAccelerator)(MSG* lpmsg) PURE;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
};

// The windows of the container's frame and document an object is active in.
class IOleInPlaceUIWindow : public IOleWindow {
public:
    STDMETHOD(GetBorder)(LPRECT lprectBorder) PURE;
    STDMETHOD(RequestBorderSpace)(LPCRECT pborderwidths) PURE;
    STDMETHOD(SetBorderSpace)(LPCRECT pborderwidths) PURE;
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) PURE;
};

class IOleInPlaceFrame : public IOleInPlaceUIWindow {
public:
    STDMETHOD(InsertMenus)(HMENU hmenuShared, void* lpMenuWidths) PURE;
    STDMETHOD(SetMenu)(HMENU hmenuShared, HANDLE holemenu, HWND hwndActiveObject) PURE;
    STDMETHOD(RemoveMenus)(HMENU hmenuShared) PURE;
    STDMETHOD(SetStatusText)(LPCOLESTR pszStatusText) PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
    STDMETHOD(TranslateAccelerator)(MSG* lpmsg, WORD wID) PURE;
};

class IViewObject : public IUnknown {
public:
    STDMETHOD(Draw)
    (DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
     HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, BOOL (*pfnContinue)(ULONG_PTR),
     ULONG_PTR dwContinue) PURE;
    STDMETHOD(GetColorSet)
    (DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
     LOGPALETTE** ppColorSet) PURE;
    STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) PURE;
    STDMETHOD(Unfreeze)(DWORD dwFreeze) PURE;
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) PURE;
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) PURE;
};

class IViewObject2 : public IViewObject {
public:
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, SIZEL* lpsizel) PURE;
};

// A counted array of GUIDs from CoTaskMemAlloc; the receiver frees pElems.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

class ISpecifyPropertyPages : public IUnknown {
public:
    STDMETHOD(GetPages)(CAUUID* pPages) PURE;
};

// ---- Property pages: a page shows itself in the frame's window, on the objects
// the frame hands it.
extern "C" XE_PORT_COM_API const IID IID_IPropertyPage;
extern "C" XE_PORT_COM_API const IID IID_IPropertyPageSite;

struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;    // from CoTaskMemAlloc, the receiver frees it
    SIZE size;            // in pixels
    LPOLESTR pszDocString; // from CoTaskMemAlloc or null
    LPOLESTR pszHelpFile;  // from CoTaskMemAlloc or null
    DWORD dwHelpContext;
};

#define PROPPAGESTATUS_DIRTY 0x1
#define PROPPAGESTATUS_VALIDATE 0x2
#define PROPPAGESTATUS_CLEAN 0x4

class IPropertyPageSite : public IUnknown {
public:
    STDMETHOD(OnStatusChange)(DWORD dwFlags) PURE;
    STDMETHOD(GetLocaleID)(LCID* pLocaleID) PURE;
    STDMETHOD(GetPageContainer)(IUnknown** ppUnk) PURE;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) PURE;
};

class IPropertyPage : public IUnknown {
public:
    STDMETHOD(SetPageSite)(IPropertyPageSite* pPageSite) PURE;
    STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) PURE;
    STDMETHOD(Deactivate)() PURE;
    STDMETHOD(GetPageInfo)(PROPPAGEINFO* pPageInfo) PURE;
    STDMETHOD(SetObjects)(ULONG cObjects, IUnknown** ppUnk) PURE;
    STDMETHOD(Show)(UINT nCmdShow) PURE;
    STDMETHOD(Move)(LPCRECT pRect) PURE;
    STDMETHOD(IsPageDirty)() PURE;
    STDMETHOD(Apply)() PURE;
    STDMETHOD(Help)(LPCOLESTR pszHelpDir) PURE;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) PURE;
};

// ---- Sites of controls placed in a container window: in-place activation with
// a window of their own or without one (drawn by the container), and the
// control site.

extern "C" XE_PORT_OLE_API const IID IID_IOleInPlaceSite;
extern "C" XE_PORT_OLE_API const IID IID_IOleInPlaceSiteEx;
extern "C" XE_PORT_OLE_API const IID IID_IOleInPlaceSiteWindowless;
extern "C" XE_PORT_OLE_API const IID IID_IOleControlSite;
extern "C" XE_PORT_OLE_API const IID IID_IOleControl;

// Flags of OnInPlaceActivateEx.
#define ACTIVATE_WINDOWLESS 1

struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    void* haccel;
    UINT cAccelEntries;
};
typedef OLEINPLACEFRAMEINFO* LPOLEINPLACEFRAMEINFO;

struct POINTF {
    float x;
    float y;
};

class IOleInPlaceSite : public IOleWindow {
public:
    STDMETHOD(CanInPlaceActivate)() PURE;
    STDMETHOD(OnInPlaceActivate)() PURE;
    STDMETHOD(OnUIActivate)() PURE;
    STDMETHOD(GetWindowContext)
    (IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
     LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) PURE;
    STDMETHOD(Scroll)(SIZE scrollExtant) PURE;
    STDMETHOD(OnUIDeactivate)(BOOL fUndoable) PURE;
    STDMETHOD(OnInPlaceDeactivate)() PURE;
    STDMETHOD(DiscardUndoState)() PURE;
    STDMETHOD(DeactivateAndUndo)() PURE;
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) PURE;
};

class IOleInPlaceSiteEx : public IOleInPlaceSite {
public:
    STDMETHOD(OnInPlaceActivateEx)(BOOL* pfNoRedraw, DWORD dwFlags) PURE;
    STDMETHOD(OnInPlaceDeactivateEx)(BOOL fNoRedraw) PURE;
    STDMETHOD(RequestUIActivate)() PURE;
};

class IOleInPlaceSiteWindowless : public IOleInPlaceSiteEx {
public:
    STDMETHOD(CanWindowlessActivate)() PURE;
    STDMETHOD(GetCapture)() PURE;
    STDMETHOD(SetCapture)(BOOL fCapture) PURE;
    STDMETHOD(GetFocus)() PURE;
    STDMETHOD(SetFocus)(BOOL fFocus) PURE;
    STDMETHOD(GetDC)(LPCRECT pRect, DWORD grfFlags, HDC* phDC) PURE;
    STDMETHOD(ReleaseDC)(HDC hDC) PURE;
    STDMETHOD(InvalidateRect)(LPCRECT pRect, BOOL fErase) PURE;
    STDMETHOD(InvalidateRgn)(HRGN hRGN, BOOL fErase) PURE;
    STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT pRectScroll, LPCRECT pRectClip) PURE;
    STDMETHOD(AdjustRect)(LPRECT prc) PURE;
    STDMETHOD(OnDefWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
};

class IOleControlSite : public IUnknown {
public:
    STDMETHOD(OnControlInfoChanged)() PURE;
    STDMETHOD(LockInPlaceActive)(BOOL fLock) PURE;
    STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) PURE;
    STDMETHOD(TransformCoords)(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) PURE;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg, DWORD grfModifiers) PURE;
    STDMETHOD(OnFocus)(BOOL fGotFocus) PURE;
    STDMETHOD(ShowPropertyFrame)() PURE;
};

// What a container tells a control: its ambient properties changed (the
// identifier, DISPID_UNKNOWN for all), and freezing of its events.
class IOleControl : public IUnknown {
public:
    STDMETHOD(GetControlInfo)(void* pCI) PURE;
    STDMETHOD(OnMnemonic)(MSG* pMsg) PURE;
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) PURE;
    STDMETHOD(FreezeEvents)(BOOL bFreeze) PURE;
};

// ---- What a control offers containers beyond the basic interfaces: the extended
// view (its rectangle, how it paints, hit tests), windowless in-place activation,
// and quick activation (the site, sinks and ambient values handed over in one call).

extern "C" XE_PORT_OLE_API const IID IID_IViewObjectEx;
extern "C" XE_PORT_OLE_API const IID IID_IOleInPlaceObjectWindowless;
extern "C" XE_PORT_OLE_API const IID IID_IQuickActivate;

class IDropTarget;
class IOleUndoManager;
class IBindHost;
class IServiceProvider;
class IPropertyNotifySink;

#define VIEWSTATUS_OPAQUE 1
#define VIEWSTATUS_SOLIDBKGND 2
#define VIEWSTATUS_DVASPECTOPAQUE 4
#define VIEWSTATUS_DVASPECTTRANSPARENT 8

#define HITRESULT_OUTSIDE 0
#define HITRESULT_TRANSPARENT 1
#define HITRESULT_CLOSE 2
#define HITRESULT_HIT 3

#define DVEXTENT_CONTENT 0
#define DVEXTENT_INTEGRAL 1

struct DVEXTENTINFO {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
};

class IViewObjectEx : public IViewObject2 {
public:
    STDMETHOD(GetRect)(DWORD dwAspect, RECTL* pRect) PURE;
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) PURE;
    STDMETHOD(QueryHitPoint)
    (DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    STDMETHOD(QueryHitRect)
    (DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    STDMETHOD(GetNaturalExtent)
    (DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev, DVEXTENTINFO* pExtentInfo,
     SIZEL* pSizel) PURE;
};

class IOleInPlaceObjectWindowless : public IOleInPlaceObject {
public:
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
    STDMETHOD(GetDropTarget)(IDropTarget** ppDropTarget) PURE;
};

// Ambient flags of QACONTAINER.
#define QACONTAINER_SHOWHATCHING 0x0001
#define QACONTAINER_SHOWGRABHANDLES 0x0002
#define QACONTAINER_USERMODE 0x0004
#define QACONTAINER_DISPLAYASDEFAULT 0x0008
#define QACONTAINER_UIDEAD 0x0010
#define QACONTAINER_AUTOCLIP 0x0020
#define QACONTAINER_MESSAGEREFLECT 0x0040
#define QACONTAINER_SUPPORTSMNEMONICS 0x0080

struct QACONTAINER {
    ULONG cbSize;
    IOleClientSite* pClientSite;
    IAdviseSink* pAdviseSink;
    IPropertyNotifySink* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    DWORD colorFore; // OLE_COLOR
    DWORD colorBack; // OLE_COLOR
    IUnknown* pFont;
    IOleUndoManager* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HANDLE hpal;
    IBindHost* pBindHost;
    IOleControlSite* pOleControlSite;
    IServiceProvider* pServiceProvider;
};

struct QACONTROL {
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
};

class IQuickActivate : public IUnknown {
public:
    STDMETHOD(QuickActivate)(QACONTAINER* pQaContainer, QACONTROL* pQaControl) PURE;
    STDMETHOD(SetContentExtent)(SIZEL* pSizel) PURE;
    STDMETHOD(GetContentExtent)(SIZEL* pSizel) PURE;
};

// S_OK for an object (objects run in process from creation); E_INVALIDARG for null.
STDAPI OleRun(LPUNKNOWN pUnknown);
// The host's frame service with the arguments as given; E_NOTIMPL without one.
STDAPI OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption, ULONG cObjects,
                              LPUNKNOWN* ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID lcid,
                              DWORD dwReserved, LPVOID pvReserved);

namespace xeport {

typedef HRESULT (*PropertyFrameService)(HWND owner, LPCOLESTR caption, ULONG objectCount,
                                        LPUNKNOWN* objects, ULONG pageCount, const CLSID* pages,
                                        LCID lcid);
// Sets the process's frame service (null removes it); answers the one it replaces.
XE_PORT_OLE_API PropertyFrameService SetPropertyFrameService(PropertyFrameService service);

} // namespace xeport
