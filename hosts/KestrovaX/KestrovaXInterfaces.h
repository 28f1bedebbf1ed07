// The dispatch interfaces of the module's two controls, one row a member: the single
// list their dispatch maps, their event maps, the identifiers they fire events with
// and the type library are all made from, so that an identifier, a type or a
// parameter is written once.
//
// Members (KESTROVAX_MEMBERS, KESTROVAP_MEMBERS), in the type library's order:
// PR(name, dispid, kind, getter, setter) a property; PM(...) a property the dispatch
// map answers but the type library does not list; SP(name, dispid, kind) a stock
// property (read-only in the library, named by its own macro at the map's end);
// M(name, dispid, result kind, parameters) a method, served by the member function of
// its name.
//
// Events (KESTROVAX_EVENTS, KESTROVAP_EVENTS): E(name, dispid, return type,
// parameters); N(...) an event fired by its identifier that the control's event map
// leaves out; S(...) a stock event, which the map names by its own macro after the
// custom events.
//
// Each parameter is XE_ARG(kind, name): the kind gives its VTS code and its type in
// the type library (the kinds starting with P, but PICTURE, are by reference, in and
// out); the name is the type library's. XE_ARG is defined only while a table is
// expanded.
#pragma once

#include <xeport/mfcctl.h>
#include <xeport/oleauto.h>

// ---- the parameter kinds

#define XE_HOST_TYPE_DISPATCH u"IDispatch*"
// Each kind name is pasted onto a family prefix, so a kind needs an entry in every family where it
// is used: TYPE for the type library, VT for properties and results in the dispatch map, VTS for
// parameters, and FLAGS for the direction of a parameter.
#define XE_HOST_TYPE_I2 u"short"
#define XE_HOST_TYPE_I4 u"long"
// Automation's VARIANT_BOOL is 16 bits wide with -1 for true, while the C++ side passes a BOOL.
// The VTS_BOOL code makes the framework convert between them, so the two spellings are both
// needed.
#define XE_HOST_TYPE_BOOL u"VARIANT_BOOL"
#define XE_HOST_TYPE_BSTR u"BSTR"
#define XE_HOST_TYPE_VARIANT u"VARIANT"
// The by-reference kinds spell the pointer in the type name, and their VTS codes and flags must
// say the same. They serve only as parameters, which is why the VT family has no entries for them.
#define XE_HOST_TYPE_PBOOL u"VARIANT_BOOL*"
#define XE_HOST_TYPE_PI4 u"long*"
#define XE_HOST_TYPE_PVARIANT u"VARIANT*"
#define XE_HOST_TYPE_PBSTR u"BSTR*"
// The two pixel kinds are used by the MouseMove row alone. They are long integers under other
// names, which lets the type library show that the values are coordinates in pixels.
#define XE_HOST_TYPE_XPOS_PIXELS u"OLE_XPOS_PIXELS"
#define XE_HOST_TYPE_YPOS_PIXELS u"OLE_YPOS_PIXELS"
// PICTURE starts with P but is an interface pointer passed by value. CreateBitmap returns one and
// DestroyBitmap takes one back.
#define XE_HOST_TYPE_PICTURE u"IPictureDisp*"
// UNKNOWN serves as a property type and as a method result, so it has no VTS or FLAGS entry. A row
// that used it as a parameter would not compile until both were added.
#define XE_HOST_TYPE_UNKNOWN u"IUnknown*"
// HANDLE needs only a type name. Its one user is the stock property Hwnd, whose dispatch map entry
// comes from a ready-made macro and not from the kind.
#define XE_HOST_TYPE_HANDLE u"OLE_HANDLE"
// VOID is for method results only. Event rows do not use it, because they write their return type
// out as void or long.
#define XE_HOST_TYPE_VOID u"void"

// The VT family gives the dispatch map the type of a property or of a method's result. Parameters
// do not pass through it.
#define XE_HOST_VT_DISPATCH VT_DISPATCH
// IPictureDisp derives from IDispatch, so calls carry a picture as a plain dispatch pointer, while
// the type library keeps the more exact type.
#define XE_HOST_VT_PICTURE VT_DISPATCH
#define XE_HOST_VT_UNKNOWN VT_UNKNOWN
#define XE_HOST_VT_I2 VT_I2
#define XE_HOST_VT_I4 VT_I4
#define XE_HOST_VT_BOOL VT_BOOL
#define XE_HOST_VT_BSTR VT_BSTR
#define XE_HOST_VT_VARIANT VT_VARIANT
// VT_EMPTY is how a dispatch map entry says that its member function returns nothing.
#define XE_HOST_VT_VOID VT_EMPTY

// These must stay string literals, because a row's codes are joined by literal concatenation. The
// parameters of Lock give VTS_DISPATCH VTS_BOOL, which the compiler merges into one string.
#define XE_HOST_VTS_DISPATCH VTS_DISPATCH
#define XE_HOST_VTS_PICTURE VTS_DISPATCH
#define XE_HOST_VTS_I2 VTS_I2
#define XE_HOST_VTS_I4 VTS_I4
#define XE_HOST_VTS_BOOL VTS_BOOL
#define XE_HOST_VTS_BSTR VTS_BSTR
#define XE_HOST_VTS_VARIANT VTS_VARIANT
// With this code the C++ side passes the address of a BOOL, as the forwarder does with its handled
// flag, and not the address of a VARIANT_BOOL.
#define XE_HOST_VTS_PBOOL VTS_PBOOL
#define XE_HOST_VTS_PI4 VTS_PI4
#define XE_HOST_VTS_PVARIANT VTS_PVARIANT
// The argument is the address of a BSTR that the receiver may replace. The side that fires the
// event frees the string, as OnGetTitle does.
#define XE_HOST_VTS_PBSTR VTS_PBSTR
#define XE_HOST_VTS_XPOS_PIXELS VTS_XPOS_PIXELS
#define XE_HOST_VTS_YPOS_PIXELS VTS_YPOS_PIXELS

// The flags are used only for the type library's parameter descriptions. The by-value kinds are
// marked as input.
#define XE_HOST_FLAGS_DISPATCH PARAMFLAG_FIN
#define XE_HOST_FLAGS_I2 PARAMFLAG_FIN
#define XE_HOST_FLAGS_I4 PARAMFLAG_FIN
#define XE_HOST_FLAGS_BOOL PARAMFLAG_FIN
#define XE_HOST_FLAGS_BSTR PARAMFLAG_FIN
#define XE_HOST_FLAGS_VARIANT PARAMFLAG_FIN
// In and out together mean that the receiver also sees the value set before the call. A handled
// flag arrives as false and stays so unless the host changes it.
#define XE_HOST_FLAGS_PBOOL (PARAMFLAG_FIN | PARAMFLAG_FOUT)
#define XE_HOST_FLAGS_PI4 (PARAMFLAG_FIN | PARAMFLAG_FOUT)
#define XE_HOST_FLAGS_PVARIANT (PARAMFLAG_FIN | PARAMFLAG_FOUT)
#define XE_HOST_FLAGS_PBSTR (PARAMFLAG_FIN | PARAMFLAG_FOUT)
#define XE_HOST_FLAGS_XPOS_PIXELS PARAMFLAG_FIN
#define XE_HOST_FLAGS_YPOS_PIXELS PARAMFLAG_FIN
// It is input only, in spite of the leading P, because the pointer itself is passed by value.
#define XE_HOST_FLAGS_PICTURE PARAMFLAG_FIN

// ---- the form control (_DKestrovaX and _DKestrovaXEvents)

// clang-format off
#define KESTROVAX_MEMBERS(PR, PM, SP, M) \
    PR(Key, 1, BSTR, GetKey, SetKey) \
    PR(StartXML, 2, BSTR, GetStartXML, SetStartXML) \
    PR(InitURL, 3, BSTR, GetInitURL, SetInitURL) \
    PR(ScriptPath, 4, BSTR, GetScriptPath, SetScriptPath) \
    PR(HostHWnd, 5, I4, GetHostHWnd, SetHostHWnd) \
    PR(ComponentPath, 6, BSTR, GetComponentPath, SetComponentPath) \
    PR(Redraw, 7, BOOL, GetRedrawFlag, SetRedrawFlag) \
    PR(ConnectRetry, 8, I2, GetConnectRetry, SetConnectRetry) \
    PR(WaitTimeInterval, 9, I2, GetWaitTimeInterval, SetWaitTimeInterval) \
    PR(RealMode, 10, BOOL, GetRealMode, SetRealMode) \
    PR(TraceMode, 11, BOOL, GetTraceMode, SetTraceMode) \
    PR(RetValue, 12, VARIANT, GetRetValue, SetNotSupported) \
    PR(SessionURL, 13, BSTR, GetSessionURL, SetSessionURL) \
    PR(AutoSize, 14, BOOL, GetAutoSize, SetAutoSize) \
    PR(SessionWindow, 15, BOOL, GetSessionWindow, SetSessionWindow) \
    PR(EnableScroll, 16, BOOL, GetEnableScroll, SetEnableScroll) \
    PR(ID, 17, BSTR, GetID, SetID) \
    PR(SiteKey, 18, BSTR, GetSiteKey, SetSiteKey) \
    PR(WantAllKeys, 19, BOOL, GetWantAllKeys, SetWantAllKeys) \
    PR(IEHandleFlag, 20, BOOL, GetIEHandleFlag, SetIEHandleFlag) \
    PR(InitBKText, 21, BSTR, GetInitBKText, SetInitBKText) \
    PR(IECloseFlag, 22, BOOL, GetIECloseFlag, SetIECloseFlag) \
    PR(IERetValue, 23, VARIANT, GetIERetValue, SetIERetValue) \
    PR(SDI, 24, BOOL, GetNotSupported, SetSDI) \
    PR(IPlatformGlobal, 25, UNKNOWN, GetIPlatformGlobal, SetIPlatformGlobal) \
    PR(QuickTabsImage, 26, BSTR, GetQuickTabsImage, SetQuickTabsImage) \
    PR(QuickTabsImageLayout, 27, BSTR, GetQuickTabsImageLayout, SetQuickTabsImageLayout) \
    PR(QuickTabsText, 28, BSTR, GetQuickTabsText, SetQuickTabsText) \
    PR(QuickTabsTextAlign, 29, BSTR, GetQuickTabsTextAlign, SetQuickTabsTextAlign) \
    PR(QuickTabsTextFont, 30, BSTR, GetQuickTabsTextFont, SetQuickTabsTextFont) \
    SP(ReadyState, -525, I4) \
    SP(Hwnd, -515, HANDLE) \
    M(DoRun, 31, VOID, ) \
    M(SetGlobalVariableValue, 32, BOOL, XE_ARG(BSTR, ID) XE_ARG(BSTR, value)) \
    M(GetGlobalVariableValue, 33, BSTR, XE_ARG(BSTR, ID)) \
    M(GetSelectedURL, 34, BSTR, ) \
    M(GetSelectedSource, 35, BSTR, ) \
    M(Stop, 36, VOID, ) \
    M(Reload, 37, VOID, ) \
    M(SetVariable, 38, I4, XE_ARG(BSTR, Argument)) \
    M(GetFormNo, 39, I4, ) \
    M(SetParentForm, 40, VOID, XE_ARG(I4, No)) \
    M(AddChildForm, 41, VOID, XE_ARG(I4, No)) \
    M(GetWidth, 42, I4, ) \
    M(GetHeight, 43, I4, ) \
    M(CallScript, 44, BOOL, XE_ARG(BSTR, Expr)) \
    M(IsDestroyWindow, 45, BOOL, ) \
    M(Close, 46, BOOL, ) \
    M(ResetPosition, 47, VOID, ) \
    M(IsSessionSuccess, 48, BOOL, ) \
    M(CreateBitmap, 49, PICTURE, XE_ARG(BSTR, ImageID)) \
    M(DestroyBitmap, 50, BOOL, XE_ARG(PICTURE, hBitmap)) \
    M(GetIconPath, 51, BSTR, ) \
    M(SetActivate, 52, VOID, XE_ARG(BOOL, bActivate)) \
    M(GetColorValue, 53, I4, XE_ARG(BSTR, strColor) XE_ARG(BOOL, bRGB)) \
    M(Exit, 54, BOOL, ) \
    M(GetDialogClientAreaAdjustWidth, 55, I4, XE_ARG(BOOL, bTitleFlag) XE_ARG(BOOL, bMenu) XE_ARG(BOOL, bStatusBar)) \
    M(GetDialogClientAreaAdjustHeight, 56, I4, XE_ARG(BOOL, bTitleFlag) XE_ARG(BOOL, bMenu) XE_ARG(BOOL, bStatusBar)) \
    M(SetMDIStatus, 57, VOID, XE_ARG(BSTR, bstrMDIStatus)) \
    M(CallEvent, 58, VOID, XE_ARG(BSTR, bstrEventName) XE_ARG(VARIANT, VarArg) XE_ARG(PVARIANT, pvarRet)) \
    M(GetDescription, 59, BSTR, ) \
    M(ReservedMethod, 60, I4, XE_ARG(BSTR, bstrMethod) XE_ARG(VARIANT, varArgs) XE_ARG(PVARIANT, pvarRet)) \
    M(SetFormOpenType, 61, VOID, XE_ARG(BSTR, bstrOpenType)) \
    PM(ExeValue, 62, BSTR, GetExeValue, SetExeValue) \
    M(AboutBox, DISPID_ABOUTBOX, VOID, )
// Hosts bind to the numbers and parameter lists of these rows, so a new event takes a new number
// and existing rows keep theirs. Row order matters only for the type library. Parameters stand
// side by side without commas, since each expansion of XE_ARG brings the separator it needs. The N
// row LButtonDown gets an identifier, codes and a type library entry but no event map entry.
#define KESTROVAX_EVENTS(E, N, S) \
    E(FormSize, 1, void, XE_ARG(DISPATCH, pDisp) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PBOOL, pbCanceledFlag)) \
    E(ShowStatusBar, 2, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, bShow)) \
    E(TitleChange, 3, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrTitle)) \
    E(StatusTextChange, 4, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrStatusText)) \
    E(NewWindow, 5, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrUrl) XE_ARG(BSTR, Arguement) XE_ARG(BSTR, OpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(Open, 6, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrUrl) XE_ARG(BSTR, Arguement) XE_ARG(BSTR, OpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(Dialog, 7, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrUrl) XE_ARG(BSTR, Arguement) XE_ARG(BSTR, OpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PVARIANT, pbstrResult) XE_ARG(PBOOL, pHandledFlag)) \
    E(BeforeNavigate, 8, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrReqID) XE_ARG(BSTR, bstrServiceID) XE_ARG(BSTR, bstrUrl)) \
    E(Close, 9, void, XE_ARG(DISPATCH, pDisp) XE_ARG(PBOOL, pHandledFlag)) \
    E(Lock, 10, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, LockFlag)) \
    E(NavigateComplete, 11, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrReqID) XE_ARG(BSTR, bstrServiceID) XE_ARG(BSTR, bstrUrl)) \
    E(UnloadMenu, 12, void, XE_ARG(DISPATCH, pDisp)) \
    E(AddLogView, 13, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrMessage)) \
    E(Communication, 14, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, bStart)) \
    E(ShowTitleBar, 15, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, bShow)) \
    S(ReadyStateChange, -609, void, ) \
    E(Initialize, 16, void, XE_ARG(PI4, phHostwnd)) \
    E(Closing, 17, void, XE_ARG(PBOOL, CloseFlag)) \
    E(RButtonDown, 18, void, XE_ARG(DISPATCH, pDisp) XE_ARG(I4, Flag) XE_ARG(I4, x) XE_ARG(I4, y)) \
    S(MouseMove, -606, void, XE_ARG(I2, Button) XE_ARG(I2, Shift) XE_ARG(XPOS_PIXELS, x) XE_ARG(YPOS_PIXELS, y)) \
    E(LoadCompleted, 19, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrReqID) XE_ARG(BSTR, bstrServiceID) XE_ARG(BSTR, bstrUrl)) \
    E(LoadMenu, 20, void, XE_ARG(DISPATCH, IXeDom)) \
    E(FormMenu, 21, void, XE_ARG(DISPATCH, IXeDom)) \
    E(CurrentPoint, 22, void, XE_ARG(I4, x) XE_ARG(I4, y)) \
    E(UserNotify, 23, void, XE_ARG(I4, nNotifyID) XE_ARG(BSTR, strMsg)) \
    E(MDIInfo, 24, void, XE_ARG(DISPATCH, IXeDom)) \
    E(PlatformError, 25, void, XE_ARG(DISPATCH, pDisp) XE_ARG(I4, Error) XE_ARG(BSTR, ErrorMsg)) \
    E(DockInfo, 26, void, XE_ARG(DISPATCH, IXeDom)) \
    E(RButtonUp, 27, void, XE_ARG(DISPATCH, IDispath) XE_ARG(I4, Flag) XE_ARG(I4, x) XE_ARG(I4, y)) \
    E(NewWindowEx, 28, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrCi_MainUrl) XE_ARG(BSTR, bstrSessionUrl) XE_ARG(BSTR, bstrInitUrl) XE_ARG(BSTR, bstrArguement) XE_ARG(BSTR, bstrOpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(Activate, 29, void, ) \
    E(ExitApplication, 30, void, ) \
    E(ArrangeWindow, 31, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrArrangeStyle)) \
    E(Visible, 32, void, XE_ARG(BOOL, bShow)) \
    E(EnableMenuItem, 33, void, XE_ARG(BSTR, bstrID) XE_ARG(BOOL, bEnable)) \
    E(GetPosition, 34, void, XE_ARG(BSTR, ID) XE_ARG(PI4, value)) \
    E(SetPosition, 35, void, XE_ARG(BSTR, ID) XE_ARG(I4, value)) \
    E(SetWindowPosition, 36, void, XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height)) \
    E(GetPlatformInfo, 37, void, XE_ARG(BSTR, Type) XE_ARG(BSTR, SubType) XE_ARG(PBSTR, RetVal)) \
    E(GetTitle, 38, void, XE_ARG(PBSTR, RetVal)) \
    E(SetTitle, 39, void, XE_ARG(BSTR, Title)) \
    E(ChangedGlobalInfo, 40, void, XE_ARG(BSTR, bstrType) XE_ARG(BSTR, bstrValue)) \
    E(ReservedEvent, 41, long, XE_ARG(BSTR, bstrEvent) XE_ARG(VARIANT, varArgs) XE_ARG(PVARIANT, pvarRet)) \
    N(LButtonDown, 42, void, XE_ARG(DISPATCH, pDisp) XE_ARG(I4, Flag) XE_ARG(I4, x) XE_ARG(I4, y)) \
    E(BeforeClose, 43, void, XE_ARG(PBOOL, CloseFlag)) \
    E(BeforeExitApplication, 44, void, XE_ARG(PBOOL, bExitFlag)) \
    E(AddFrame, 45, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrInitUrl) XE_ARG(I4, nLeft) XE_ARG(I4, nTop) XE_ARG(I4, nWidth) XE_ARG(I4, nHeight) XE_ARG(BSTR, strAlign) XE_ARG(I4, nIndex) XE_ARG(I4, nSubIndex) XE_ARG(BSTR, strStyle) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(AddFrameEx, 46, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrStartXML) XE_ARG(BSTR, bstrSessionUrl) XE_ARG(BSTR, bstrInitUrl) XE_ARG(I4, nLeft) XE_ARG(I4, nTop) XE_ARG(I4, nWidth) XE_ARG(I4, nHeight) XE_ARG(BSTR, strAlign) XE_ARG(I4, nIndex) XE_ARG(I4, nSubIndex) XE_ARG(BSTR, strStyle) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult))

// ---- the application control (_DKestrovaP and _DKestrovaPEvents)

#define KESTROVAP_MEMBERS(PR, PM, SP, M) \
    M(GetConnectionGroupInfo, 1, DISPATCH, XE_ARG(BSTR, ci_mainPath)) \
    M(CreateBitmap, 2, PICTURE, XE_ARG(BSTR, ci_mainPath) XE_ARG(BSTR, ImageID)) \
    M(DestroyBitmap, 3, BOOL, XE_ARG(BSTR, ci_mainPath) XE_ARG(PICTURE, iPicture)) \
    M(GetMenu, 4, DISPATCH, XE_ARG(BSTR, ci_mainPath)) \
    M(CallScript, 5, BOOL, XE_ARG(BSTR, ci_mainPath) XE_ARG(BSTR, expression)) \
    M(AddChildForm, 6, VOID, XE_ARG(BSTR, ci_mainPath) XE_ARG(I4, No)) \
    M(GetColorValue, 7, I4, XE_ARG(BSTR, strStartXML) XE_ARG(BSTR, strColor) XE_ARG(BOOL, bRGB)) \
    M(InitSession, 8, VOID, XE_ARG(BSTR, strStartXML) XE_ARG(I4, lSessionFlag)) \
    M(Exit, 9, BOOL, XE_ARG(BSTR, strStartXML)) \
    M(CloseSession, 10, VOID, XE_ARG(BSTR, strStartXML)) \
    M(IsLoadedPlatformGlobal, 11, BOOL, XE_ARG(BSTR, strKey) XE_ARG(BSTR, strStartXML)) \
    M(GetStartXML, 12, BSTR, XE_ARG(BSTR, strKey)) \
    M(SetGlobalVariableValue, 13, BOOL, XE_ARG(BSTR, strStartXML) XE_ARG(BSTR, ID) XE_ARG(BSTR, value)) \
    M(GetGlobalVariableValue, 14, BSTR, XE_ARG(BSTR, strStartXML) XE_ARG(BSTR, ID)) \
    M(BeforeExit, 15, BOOL, XE_ARG(BSTR, strStartXML)) \
    M(CallEvent, 16, VOID, XE_ARG(BSTR, strStartXML) XE_ARG(BSTR, bstrEventName) XE_ARG(VARIANT, VarArg)) \
    M(ReservedMethod, 17, I4, XE_ARG(BSTR, bstrMethod) XE_ARG(VARIANT, varArgs) XE_ARG(PVARIANT, pvarRet)) \
    M(GetPlatformOleControl, 18, UNKNOWN, )

// The numbering is separate from the form control's, and a shared name does not promise shared
// parameters: LoadMenu has four here and one there. The events that Xe_HostEventForwarder fires do
// need equal parameter lists in both tables, because one call serves both controls. A change to
// such a row therefore has to be made in both tables and in the forwarder. This table has no N or
// S rows.
#define KESTROVAP_EVENTS(E, N, S) \
    E(LoadStarted, 1, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrReqID) XE_ARG(BSTR, bstrServiceID) XE_ARG(BSTR, bstrUrl)) \
    E(Lock, 2, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, LockFlag)) \
    E(AddLogView, 3, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrMessage)) \
    E(Communication, 4, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, bStart)) \
    E(ShowTitleBar, 5, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, bShow)) \
    E(LoadCompleted, 6, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrReqID) XE_ARG(BSTR, bstrServiceID) XE_ARG(BSTR, bstrUrl)) \
    E(LoadMenu, 7, void, XE_ARG(DISPATCH, IXeDom) XE_ARG(BSTR, bstrStartXML) XE_ARG(BSTR, bstrUrl) XE_ARG(BSTR, bstrFont)) \
    E(MDIInfo, 8, void, XE_ARG(DISPATCH, IXeDom)) \
    E(PlatformError, 9, void, XE_ARG(DISPATCH, pDisp) XE_ARG(I4, Error) XE_ARG(BSTR, ErrorMsg)) \
    E(ShowStatusBar, 10, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BOOL, bShow)) \
    E(DockInfo, 11, void, XE_ARG(DISPATCH, IXeDom)) \
    E(NewWindow, 12, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrUrl) XE_ARG(BSTR, Arguement) XE_ARG(BSTR, OpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(NewWindowEx, 13, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrCi_MainUrl) XE_ARG(BSTR, bstrSessionUrl) XE_ARG(BSTR, bstrInitUrl) XE_ARG(BSTR, bstrArguement) XE_ARG(BSTR, bstrOpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(JobCompleted, 14, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrReqID) XE_ARG(BSTR, bstrServiceID) XE_ARG(BSTR, bstrUrl)) \
    E(Open, 15, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrUrl) XE_ARG(BSTR, Arguement) XE_ARG(BSTR, OpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(Dialog, 16, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrUrl) XE_ARG(BSTR, Arguement) XE_ARG(BSTR, OpenStyle) XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height) XE_ARG(PVARIANT, pbstrResult) XE_ARG(PBOOL, pHandledFlag)) \
    E(ExitApplication, 17, void, ) \
    E(ArrangeWindow, 18, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrArrangeStyle)) \
    E(EnableMenuItem, 19, void, XE_ARG(BSTR, bstrID) XE_ARG(BOOL, bEnable)) \
    E(GetPosition, 20, void, XE_ARG(BSTR, ID) XE_ARG(PI4, pValue)) \
    E(SetPosition, 21, void, XE_ARG(BSTR, ID) XE_ARG(I4, value)) \
    E(SetWindowPosition, 22, void, XE_ARG(I4, left) XE_ARG(I4, top) XE_ARG(I4, width) XE_ARG(I4, height)) \
    E(GetPlatformInfo, 23, void, XE_ARG(BSTR, Type) XE_ARG(BSTR, SubType) XE_ARG(PBSTR, RetVal)) \
    E(GetTitle, 24, void, XE_ARG(PBSTR, RetVal)) \
    E(SetTitle, 25, void, XE_ARG(BSTR, Title)) \
    E(UserNotify, 26, void, XE_ARG(I4, nNotifyID) XE_ARG(BSTR, strMsg)) \
    E(ChangedGlobalInfo, 27, void, XE_ARG(BSTR, bstrType) XE_ARG(BSTR, bstrValue)) \
    E(ReservedEvent, 28, void, XE_ARG(BSTR, bstrEvent) XE_ARG(VARIANT, varArgs) XE_ARG(PVARIANT, pvarRet)) \
    E(BeforeExitApplication, 29, void, XE_ARG(PBOOL, bExitFlag)) \
    E(AddFrame, 30, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrInitUrl) XE_ARG(I4, nLeft) XE_ARG(I4, nTop) XE_ARG(I4, nWidth) XE_ARG(I4, nHeight) XE_ARG(BSTR, strAlign) XE_ARG(I4, nIndex) XE_ARG(I4, nSubIndex) XE_ARG(BSTR, strStyle) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult)) \
    E(AddFrameEx, 31, void, XE_ARG(DISPATCH, pDisp) XE_ARG(BSTR, bstrID) XE_ARG(BSTR, bstrStartXML) XE_ARG(BSTR, bstrSessionUrl) XE_ARG(BSTR, bstrInitUrl) XE_ARG(I4, nLeft) XE_ARG(I4, nTop) XE_ARG(I4, nWidth) XE_ARG(I4, nHeight) XE_ARG(BSTR, strAlign) XE_ARG(I4, nIndex) XE_ARG(I4, nSubIndex) XE_ARG(BSTR, strStyle) XE_ARG(PBOOL, pHandledFlag) XE_ARG(PI4, plResult))

// clang-format on

// ---- what the rows make

// The dispatch map's rows of a control (XE_HOST_CLASS names it while they expand):
// every row but the stock properties, then those.
#define XE_HOST_MAP_PR(name, id, kind, get, set)                                                   \
    DISP_PROPERTY_EX_ID(XE_HOST_CLASS, #name, id, get, set, XE_HOST_VT_##kind)
// The row's name is used twice, as the text a script looks up and as the member function that
// serves it. XE_ARG must stand for XE_HOST_VTS_P while this expands. The leading empty literal
// keeps the code string valid when there are no parameters: DoRun gives an empty string, and
// GetColorValue of the form control gives VTS_BSTR VTS_BOOL.
#define XE_HOST_MAP_M(name, id, ret, params)                                                       \
    DISP_FUNCTION_ID(XE_HOST_CLASS, #name, id, name, XE_HOST_VT_##ret, "" params)
// Stock rows expand to nothing in the first pass and are added by the second.
#define XE_HOST_MAP_SKIP_SP(name, id, kind)
// The stock macro brings its own identifier and accessors, so the number in the row reaches only
// the type library. The two have to agree, or clients bound through the library would ask for
// another member.
#define XE_HOST_STOCK_PROP_ReadyState DISP_STOCKPROP_READYSTATE()
#define XE_HOST_STOCK_PROP_Hwnd DISP_STOCKPROP_HWND()
// The row's name selects the macro, so a new SP row also needs an XE_HOST_STOCK_PROP_ definition
// of the same name.
#define XE_HOST_MAP_SP(name, id, kind) XE_HOST_STOCK_PROP_##name
// The empty macros silence row kinds that a pass does not want. This one drops ordinary properties
// from the stock pass, and it also keeps PM rows out of the type library.
#define XE_HOST_SKIP_PR(name, id, kind, get, set)
#define XE_HOST_SKIP_M(name, id, ret, params)
// The table is expanded twice, since a single pass would leave the stock entries among the others.
// PM rows are handled like PR rows, so ExeValue can be called by name or number although the
// library does not list it. For the application control the second pass yields nothing.
#define XE_HOST_DISPATCH_MAP_ROWS(TABLE)                                                           \
    TABLE(XE_HOST_MAP_PR, XE_HOST_MAP_PR, XE_HOST_MAP_SKIP_SP, XE_HOST_MAP_M)                      \
    TABLE(XE_HOST_SKIP_PR, XE_HOST_SKIP_PR, XE_HOST_MAP_SP, XE_HOST_SKIP_M)

// The type library's members of a control's dispatch interface, added to the type
// builder `ev`.
#define XE_HOST_TLB_PR(name, id, kind, get, set) ev.AddProperty(id, XE_HOST_TYPE_##kind, u"" #name);
// A stock property is listed as read-only through the extra flag. Joining u"" to the stringized
// name makes the whole literal UTF-16.
#define XE_HOST_TLB_SP(name, id, kind)                                                             \
    ev.AddProperty(id, XE_HOST_TYPE_##kind, u"" #name, VARFLAG_FREADONLY);
// XE_ARG must stand for XE_HOST_TLB_P here. Each parameter then becomes a braced group of type,
// name and flags followed by a comma, and a trailing comma is allowed in an initializer list. A
// method without parameters passes an empty list.
#define XE_HOST_TLB_M(name, id, ret, params)                                                       \
    ev.AddMethod(id, XE_HOST_TYPE_##ret, u"" #name, {params});
// Here the PM position gets the empty macro, the one difference from the dispatch map's handling
// of properties. Rows are added in table order, with the stock properties in their places.
#define XE_HOST_TLB_MEMBERS(TABLE)                                                                 \
    TABLE(XE_HOST_TLB_PR, XE_HOST_SKIP_PR, XE_HOST_TLB_SP, XE_HOST_TLB_M)
// And of its event interface: every row, the stock events at their places.
#define XE_HOST_TLB_E(name, id, ret, params) ev.AddMethod(id, u"" #ret, u"" #name, {params});
// All three row kinds use the same macro, so N and S events are described like the custom ones.
// The return type is the row's own text, for example long for the form control's ReservedEvent.
#define XE_HOST_TLB_EVENTS(TABLE) TABLE(XE_HOST_TLB_E, XE_HOST_TLB_E, XE_HOST_TLB_E)

// The VTS codes of a row's parameters.
#define XE_HOST_VTS_P(kind, name) XE_HOST_VTS_##kind
// The type library's parameters of a row.
#define XE_HOST_TLB_P(kind, name) {XE_HOST_TYPE_##kind, u"" #name, XE_HOST_FLAGS_##kind},

// The event map's row of a custom event: its name, identifier and VTS codes.
#define XE_HOST_MAP_E(name, id, ret, params) {u"" #name, (DISPID)(id), "" params},
// This drops the rows that a pass over an event table does not want: N and S rows from the custom
// part of the map, E and N rows from the stock part.
#define XE_HOST_MAP_SKIP(name, id, ret, params)
// The event map of a control: every E row, then the stock events its table holds.
#define XE_HOST_EVENT_MAP_ROWS(TABLE) TABLE(XE_HOST_MAP_E, XE_HOST_MAP_SKIP, XE_HOST_MAP_SKIP)
// As with stock properties, the framework's macro supplies the whole map entry, and the number and
// parameters in the row are not used for it.
#define XE_HOST_STOCK_ROW_ReadyStateChange EVENT_STOCK_READYSTATECHANGE()
#define XE_HOST_STOCK_ROW_MouseMove EVENT_STOCK_MOUSEMOVE()
// The row's name is pasted on, so a new S row fails to compile until a matching XE_HOST_STOCK_ROW_
// definition exists.
#define XE_HOST_MAP_S(name, id, ret, params) XE_HOST_STOCK_ROW_##name
// This is a separate expansion so that the stock entries can follow the custom ones, although the
// table has them in between. It yields nothing for the application control, which has no S rows.
#define XE_HOST_EVENT_MAP_STOCK(TABLE) TABLE(XE_HOST_MAP_SKIP, XE_HOST_MAP_SKIP, XE_HOST_MAP_S)

// A row's identifier and its VTS codes: kEv<Name> and kEv<Name>Vts for the form
// control, kP<Name> and kP<Name>Vts for the application control.
#define XE_HOST_X_ID(name, id, ret, params) kEv##name = (id),
// The constants are inline so that several source files can include the header and still share one
// definition. The empty literal again covers events without parameters, so kEvExitApplicationVts
// is an empty string.
#define XE_HOST_X_VTS(name, id, ret, params)                                                       \
    inline constexpr const char kEv##name##Vts[] = "" params;
// The prefix is part of the pasted name, so the application control needs its own pair of macros.
// The comma ends the enumerator and lets the rows follow one another directly inside the enum.
#define XE_HOST_P_ID(name, id, ret, params) kP##name = (id),
// This uses the same joining of codes as the form control's macro. kPLockVts is VTS_DISPATCH
// VTS_BOOL, which equals kEvLockVts although the two identifiers differ.
#define XE_HOST_P_VTS(name, id, ret, params)                                                       \
    inline constexpr const char kP##name##Vts[] = "" params;

namespace kestrovax {

// From here to the undef, a row's parameters turn into VTS codes. The name has to be released
// afterwards so that a source file can define it as XE_HOST_TLB_P when it builds the type library.
#define XE_ARG XE_HOST_VTS_P
namespace xevents {
// The fixed underlying type makes the enumerators as wide and as signed as a DISPID, which the
// negative stock identifiers need. A repeated name is a compile error, but a repeated number is
// not, so unique numbers are up to whoever edits the table.
enum : DISPID { KESTROVAX_EVENTS(XE_HOST_X_ID, XE_HOST_X_ID, XE_HOST_X_ID) };
// The second pass makes one code string per row, stock and N rows included. Each expansion ends
// with its own semicolon, so none follows the table. Identifier and codes come from the same row
// and cannot drift apart.
KESTROVAX_EVENTS(XE_HOST_X_VTS, XE_HOST_X_VTS, XE_HOST_X_VTS)
} // namespace xevents

namespace pevents {
// A namespace of its own lets a source file bring in one control's constants without the other's.
// LoadStarted gives kPLoadStarted = 1 here.
enum : DISPID { KESTROVAP_EVENTS(XE_HOST_P_ID, XE_HOST_P_ID, XE_HOST_P_ID) };
// These strings must have the same layout as the form control's for the forwarded events:
// kPNewWindowExVts and kEvNewWindowExVts both describe thirteen arguments in the same order.
KESTROVAP_EVENTS(XE_HOST_P_VTS, XE_HOST_P_VTS, XE_HOST_P_VTS)
} // namespace pevents
#undef XE_ARG

} // namespace kestrovax
