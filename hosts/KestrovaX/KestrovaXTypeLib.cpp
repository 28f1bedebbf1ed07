// The module's type library, built in memory: every member of the two controls'
// interfaces and of the element object, with the identifiers hosts call them by.
#include "hosts/KestrovaX/KestrovaXTypeLib.h"

#include "hosts/KestrovaX/KestrovaXIds.h"

namespace {

void Members(xeport::TypeLibBuilder& b) {
    xeport::TypeBuilder& x = b.AddDispInterface(u"_DKestrovaX", DIID__DKestrovaX);
    x.SetFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE).SetDoc(u"Dispatch interface for KestrovaX330U Control");
    x.AddProperty(1, u"BSTR", u"Key");
    x.AddProperty(2, u"BSTR", u"StartXML");
    x.AddProperty(3, u"BSTR", u"InitURL");
    x.AddProperty(4, u"BSTR", u"ScriptPath");
    x.AddProperty(5, u"long", u"HostHWnd");
    x.AddProperty(6, u"BSTR", u"ComponentPath");
    x.AddProperty(7, u"VARIANT_BOOL", u"Redraw");
    x.AddProperty(8, u"short", u"ConnectRetry");
    x.AddProperty(9, u"short", u"WaitTimeInterval");
    x.AddProperty(10, u"VARIANT_BOOL", u"RealMode");
    x.AddProperty(11, u"VARIANT_BOOL", u"TraceMode");
    x.AddProperty(12, u"VARIANT", u"RetValue");
    x.AddProperty(13, u"BSTR", u"SessionURL");
    x.AddProperty(14, u"VARIANT_BOOL", u"AutoSize");
    x.AddProperty(15, u"VARIANT_BOOL", u"SessionWindow");
    x.AddProperty(16, u"VARIANT_BOOL", u"EnableScroll");
    x.AddProperty(17, u"BSTR", u"ID");
    x.AddProperty(18, u"BSTR", u"SiteKey");
    x.AddProperty(19, u"VARIANT_BOOL", u"WantAllKeys");
    x.AddProperty(20, u"VARIANT_BOOL", u"IEHandleFlag");
    x.AddProperty(21, u"BSTR", u"InitBKText");
    x.AddProperty(22, u"VARIANT_BOOL", u"IECloseFlag");
    x.AddProperty(23, u"VARIANT", u"IERetValue");
    x.AddProperty(24, u"VARIANT_BOOL", u"SDI");
    x.AddProperty(25, u"IUnknown*", u"IPlatformGlobal");
    x.AddProperty(26, u"BSTR", u"QuickTabsImage");
    x.AddProperty(27, u"BSTR", u"QuickTabsImageLayout");
    x.AddProperty(28, u"BSTR", u"QuickTabsText");
    x.AddProperty(29, u"BSTR", u"QuickTabsTextAlign");
    x.AddProperty(30, u"BSTR", u"QuickTabsTextFont");
    x.AddProperty(-525, u"long", u"ReadyState", VARFLAG_FREADONLY);
    x.AddProperty(-515, u"OLE_HANDLE", u"Hwnd", VARFLAG_FREADONLY);
    x.AddMethod(31, u"void", u"DoRun", {});
    x.AddMethod(32, u"VARIANT_BOOL", u"SetGlobalVariableValue", {{u"BSTR", u"ID", PARAMFLAG_FIN}, {u"BSTR", u"value", PARAMFLAG_FIN}});
    x.AddMethod(33, u"BSTR", u"GetGlobalVariableValue", {{u"BSTR", u"ID", PARAMFLAG_FIN}});
    x.AddMethod(34, u"BSTR", u"GetSelectedURL", {});
    x.AddMethod(35, u"BSTR", u"GetSelectedSource", {});
    x.AddMethod(36, u"void", u"Stop", {});
    x.AddMethod(37, u"void", u"Reload", {});
    x.AddMethod(38, u"long", u"SetVariable", {{u"BSTR", u"Argument", PARAMFLAG_FIN}});
    x.AddMethod(39, u"long", u"GetFormNo", {});
    x.AddMethod(40, u"void", u"SetParentForm", {{u"long", u"No", PARAMFLAG_FIN}});
    x.AddMethod(41, u"void", u"AddChildForm", {{u"long", u"No", PARAMFLAG_FIN}});
    x.AddMethod(42, u"long", u"GetWidth", {});
    x.AddMethod(43, u"long", u"GetHeight", {});
    x.AddMethod(44, u"VARIANT_BOOL", u"CallScript", {{u"BSTR", u"Expr", PARAMFLAG_FIN}});
    x.AddMethod(45, u"VARIANT_BOOL", u"IsDestroyWindow", {});
    x.AddMethod(46, u"VARIANT_BOOL", u"Close", {});
    x.AddMethod(47, u"void", u"ResetPosition", {});
    x.AddMethod(48, u"VARIANT_BOOL", u"IsSessionSuccess", {});
    x.AddMethod(49, u"IPictureDisp*", u"CreateBitmap", {{u"BSTR", u"ImageID", PARAMFLAG_FIN}});
    x.AddMethod(50, u"VARIANT_BOOL", u"DestroyBitmap", {{u"IPictureDisp*", u"hBitmap", PARAMFLAG_FIN}});
    x.AddMethod(51, u"BSTR", u"GetIconPath", {});
    x.AddMethod(52, u"void", u"SetActivate", {{u"VARIANT_BOOL", u"bActivate", PARAMFLAG_FIN}});
    x.AddMethod(53, u"long", u"GetColorValue", {{u"BSTR", u"strColor", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bRGB", PARAMFLAG_FIN}});
    x.AddMethod(54, u"VARIANT_BOOL", u"Exit", {});
    x.AddMethod(55, u"long", u"GetDialogClientAreaAdjustWidth", {{u"VARIANT_BOOL", u"bTitleFlag", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bMenu", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bStatusBar", PARAMFLAG_FIN}});
    x.AddMethod(56, u"long", u"GetDialogClientAreaAdjustHeight", {{u"VARIANT_BOOL", u"bTitleFlag", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bMenu", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bStatusBar", PARAMFLAG_FIN}});
    x.AddMethod(57, u"void", u"SetMDIStatus", {{u"BSTR", u"bstrMDIStatus", PARAMFLAG_FIN}});
    x.AddMethod(58, u"void", u"CallEvent", {{u"BSTR", u"bstrEventName", PARAMFLAG_FIN}, {u"VARIANT", u"VarArg", PARAMFLAG_FIN}, {u"VARIANT*", u"pvarRet", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    x.AddMethod(59, u"BSTR", u"GetDescription", {});
    x.AddMethod(60, u"long", u"ReservedMethod", {{u"BSTR", u"bstrMethod", PARAMFLAG_FIN}, {u"VARIANT", u"varArgs", PARAMFLAG_FIN}, {u"VARIANT*", u"pvarRet", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    x.AddMethod(61, u"void", u"SetFormOpenType", {{u"BSTR", u"bstrOpenType", PARAMFLAG_FIN}});
    x.AddMethod(-552, u"void", u"AboutBox", {});

    xeport::TypeBuilder& xe = b.AddDispInterface(u"_DKestrovaXEvents", DIID__DKestrovaXEvents);
    xe.SetDoc(u"Event interface for KestrovaX330U Control");
    xe.AddMethod(1, u"void", u"FormSize", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pbCanceledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(2, u"void", u"ShowStatusBar", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bShow", PARAMFLAG_FIN}});
    xe.AddMethod(3, u"void", u"TitleChange", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrTitle", PARAMFLAG_FIN}});
    xe.AddMethod(4, u"void", u"StatusTextChange", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrStatusText", PARAMFLAG_FIN}});
    xe.AddMethod(5, u"void", u"NewWindow", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}, {u"BSTR", u"Arguement", PARAMFLAG_FIN}, {u"BSTR", u"OpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(6, u"void", u"Open", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}, {u"BSTR", u"Arguement", PARAMFLAG_FIN}, {u"BSTR", u"OpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(7, u"void", u"Dialog", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}, {u"BSTR", u"Arguement", PARAMFLAG_FIN}, {u"BSTR", u"OpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT*", u"pbstrResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(8, u"void", u"BeforeNavigate", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrReqID", PARAMFLAG_FIN}, {u"BSTR", u"bstrServiceID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}});
    xe.AddMethod(9, u"void", u"Close", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(10, u"void", u"Lock", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"LockFlag", PARAMFLAG_FIN}});
    xe.AddMethod(11, u"void", u"NavigateComplete", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrReqID", PARAMFLAG_FIN}, {u"BSTR", u"bstrServiceID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}});
    xe.AddMethod(12, u"void", u"UnloadMenu", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}});
    xe.AddMethod(13, u"void", u"AddLogView", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrMessage", PARAMFLAG_FIN}});
    xe.AddMethod(14, u"void", u"Communication", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bStart", PARAMFLAG_FIN}});
    xe.AddMethod(15, u"void", u"ShowTitleBar", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bShow", PARAMFLAG_FIN}});
    xe.AddMethod(-609, u"void", u"ReadyStateChange", {});
    xe.AddMethod(16, u"void", u"Initialize", {{u"long*", u"phHostwnd", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(17, u"void", u"Closing", {{u"VARIANT_BOOL*", u"CloseFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(18, u"void", u"RButtonDown", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"long", u"Flag", PARAMFLAG_FIN}, {u"long", u"x", PARAMFLAG_FIN}, {u"long", u"y", PARAMFLAG_FIN}});
    xe.AddMethod(-606, u"void", u"MouseMove", {{u"short", u"Button", PARAMFLAG_FIN}, {u"short", u"Shift", PARAMFLAG_FIN}, {u"OLE_XPOS_PIXELS", u"x", PARAMFLAG_FIN}, {u"OLE_YPOS_PIXELS", u"y", PARAMFLAG_FIN}});
    xe.AddMethod(19, u"void", u"LoadCompleted", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrReqID", PARAMFLAG_FIN}, {u"BSTR", u"bstrServiceID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}});
    xe.AddMethod(20, u"void", u"LoadMenu", {{u"IDispatch*", u"IXeDom", PARAMFLAG_FIN}});
    xe.AddMethod(21, u"void", u"FormMenu", {{u"IDispatch*", u"IXeDom", PARAMFLAG_FIN}});
    xe.AddMethod(22, u"void", u"CurrentPoint", {{u"long", u"x", PARAMFLAG_FIN}, {u"long", u"y", PARAMFLAG_FIN}});
    xe.AddMethod(23, u"void", u"UserNotify", {{u"long", u"nNotifyID", PARAMFLAG_FIN}, {u"BSTR", u"strMsg", PARAMFLAG_FIN}});
    xe.AddMethod(24, u"void", u"MDIInfo", {{u"IDispatch*", u"IXeDom", PARAMFLAG_FIN}});
    xe.AddMethod(25, u"void", u"PlatformError", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"long", u"Error", PARAMFLAG_FIN}, {u"BSTR", u"ErrorMsg", PARAMFLAG_FIN}});
    xe.AddMethod(26, u"void", u"DockInfo", {{u"IDispatch*", u"IXeDom", PARAMFLAG_FIN}});
    xe.AddMethod(27, u"void", u"RButtonUp", {{u"IDispatch*", u"IDispath", PARAMFLAG_FIN}, {u"long", u"Flag", PARAMFLAG_FIN}, {u"long", u"x", PARAMFLAG_FIN}, {u"long", u"y", PARAMFLAG_FIN}});
    xe.AddMethod(28, u"void", u"NewWindowEx", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrCi_MainUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrSessionUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrInitUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrArguement", PARAMFLAG_FIN}, {u"BSTR", u"bstrOpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(29, u"void", u"Activate", {});
    xe.AddMethod(30, u"void", u"ExitApplication", {});
    xe.AddMethod(31, u"void", u"ArrangeWindow", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrArrangeStyle", PARAMFLAG_FIN}});
    xe.AddMethod(32, u"void", u"Visible", {{u"VARIANT_BOOL", u"bShow", PARAMFLAG_FIN}});
    xe.AddMethod(33, u"void", u"EnableMenuItem", {{u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bEnable", PARAMFLAG_FIN}});
    xe.AddMethod(34, u"void", u"GetPosition", {{u"BSTR", u"ID", PARAMFLAG_FIN}, {u"long*", u"value", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(35, u"void", u"SetPosition", {{u"BSTR", u"ID", PARAMFLAG_FIN}, {u"long", u"value", PARAMFLAG_FIN}});
    xe.AddMethod(36, u"void", u"SetWindowPosition", {{u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}});
    xe.AddMethod(37, u"void", u"GetPlatformInfo", {{u"BSTR", u"Type", PARAMFLAG_FIN}, {u"BSTR", u"SubType", PARAMFLAG_FIN}, {u"BSTR*", u"RetVal", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(38, u"void", u"GetTitle", {{u"BSTR*", u"RetVal", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(39, u"void", u"SetTitle", {{u"BSTR", u"Title", PARAMFLAG_FIN}});
    xe.AddMethod(40, u"void", u"ChangedGlobalInfo", {{u"BSTR", u"bstrType", PARAMFLAG_FIN}, {u"BSTR", u"bstrValue", PARAMFLAG_FIN}});
    xe.AddMethod(41, u"long", u"ReservedEvent", {{u"BSTR", u"bstrEvent", PARAMFLAG_FIN}, {u"VARIANT", u"varArgs", PARAMFLAG_FIN}, {u"VARIANT*", u"pvarRet", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(42, u"void", u"LButtonDown", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"long", u"Flag", PARAMFLAG_FIN}, {u"long", u"x", PARAMFLAG_FIN}, {u"long", u"y", PARAMFLAG_FIN}});
    xe.AddMethod(43, u"void", u"BeforeClose", {{u"VARIANT_BOOL*", u"CloseFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(44, u"void", u"BeforeExitApplication", {{u"VARIANT_BOOL*", u"bExitFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(45, u"void", u"AddFrame", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrInitUrl", PARAMFLAG_FIN}, {u"long", u"nLeft", PARAMFLAG_FIN}, {u"long", u"nTop", PARAMFLAG_FIN}, {u"long", u"nWidth", PARAMFLAG_FIN}, {u"long", u"nHeight", PARAMFLAG_FIN}, {u"BSTR", u"strAlign", PARAMFLAG_FIN}, {u"long", u"nIndex", PARAMFLAG_FIN}, {u"long", u"nSubIndex", PARAMFLAG_FIN}, {u"BSTR", u"strStyle", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    xe.AddMethod(46, u"void", u"AddFrameEx", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrStartXML", PARAMFLAG_FIN}, {u"BSTR", u"bstrSessionUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrInitUrl", PARAMFLAG_FIN}, {u"long", u"nLeft", PARAMFLAG_FIN}, {u"long", u"nTop", PARAMFLAG_FIN}, {u"long", u"nWidth", PARAMFLAG_FIN}, {u"long", u"nHeight", PARAMFLAG_FIN}, {u"BSTR", u"strAlign", PARAMFLAG_FIN}, {u"long", u"nIndex", PARAMFLAG_FIN}, {u"long", u"nSubIndex", PARAMFLAG_FIN}, {u"BSTR", u"strStyle", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});

    b.AddCoClass(u"KestrovaX", CLSID_KestrovaX)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .SetDoc(u"KestrovaX330U Control")
        .AddImplType(u"_DKestrovaX", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"_DKestrovaXEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

    xeport::TypeBuilder& p = b.AddDispInterface(u"_DKestrovaP", DIID__DKestrovaP);
    p.SetFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE).SetDoc(u"Dispatch interface for KestrovaP330U Control");
    p.AddMethod(1, u"IDispatch*", u"GetConnectionGroupInfo", {{u"BSTR", u"ci_mainPath", PARAMFLAG_FIN}});
    p.AddMethod(2, u"IPictureDisp*", u"CreateBitmap", {{u"BSTR", u"ci_mainPath", PARAMFLAG_FIN}, {u"BSTR", u"ImageID", PARAMFLAG_FIN}});
    p.AddMethod(3, u"VARIANT_BOOL", u"DestroyBitmap", {{u"BSTR", u"ci_mainPath", PARAMFLAG_FIN}, {u"IPictureDisp*", u"iPicture", PARAMFLAG_FIN}});
    p.AddMethod(4, u"IDispatch*", u"GetMenu", {{u"BSTR", u"ci_mainPath", PARAMFLAG_FIN}});
    p.AddMethod(5, u"VARIANT_BOOL", u"CallScript", {{u"BSTR", u"ci_mainPath", PARAMFLAG_FIN}, {u"BSTR", u"expression", PARAMFLAG_FIN}});
    p.AddMethod(6, u"void", u"AddChildForm", {{u"BSTR", u"ci_mainPath", PARAMFLAG_FIN}, {u"long", u"No", PARAMFLAG_FIN}});
    p.AddMethod(7, u"long", u"GetColorValue", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}, {u"BSTR", u"strColor", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bRGB", PARAMFLAG_FIN}});
    p.AddMethod(8, u"void", u"InitSession", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}, {u"long", u"lSessionFlag", PARAMFLAG_FIN}});
    p.AddMethod(9, u"VARIANT_BOOL", u"Exit", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}});
    p.AddMethod(10, u"void", u"CloseSession", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}});
    p.AddMethod(11, u"VARIANT_BOOL", u"IsLoadedPlatformGlobal", {{u"BSTR", u"strKey", PARAMFLAG_FIN}, {u"BSTR", u"strStartXML", PARAMFLAG_FIN}});
    p.AddMethod(12, u"BSTR", u"GetStartXML", {{u"BSTR", u"strKey", PARAMFLAG_FIN}});
    p.AddMethod(13, u"VARIANT_BOOL", u"SetGlobalVariableValue", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}, {u"BSTR", u"ID", PARAMFLAG_FIN}, {u"BSTR", u"value", PARAMFLAG_FIN}});
    p.AddMethod(14, u"BSTR", u"GetGlobalVariableValue", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}, {u"BSTR", u"ID", PARAMFLAG_FIN}});
    p.AddMethod(15, u"VARIANT_BOOL", u"BeforeExit", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}});
    p.AddMethod(16, u"void", u"CallEvent", {{u"BSTR", u"strStartXML", PARAMFLAG_FIN}, {u"BSTR", u"bstrEventName", PARAMFLAG_FIN}, {u"VARIANT", u"VarArg", PARAMFLAG_FIN}});
    p.AddMethod(17, u"long", u"ReservedMethod", {{u"BSTR", u"bstrMethod", PARAMFLAG_FIN}, {u"VARIANT", u"varArgs", PARAMFLAG_FIN}, {u"VARIANT*", u"pvarRet", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    p.AddMethod(18, u"IUnknown*", u"GetPlatformOleControl", {});

    xeport::TypeBuilder& pe = b.AddDispInterface(u"_DKestrovaPEvents", DIID__DKestrovaPEvents);
    pe.SetDoc(u"Event interface for KestrovaP330U Control");
    pe.AddMethod(1, u"void", u"LoadStarted", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrReqID", PARAMFLAG_FIN}, {u"BSTR", u"bstrServiceID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}});
    pe.AddMethod(2, u"void", u"Lock", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"LockFlag", PARAMFLAG_FIN}});
    pe.AddMethod(3, u"void", u"AddLogView", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrMessage", PARAMFLAG_FIN}});
    pe.AddMethod(4, u"void", u"Communication", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bStart", PARAMFLAG_FIN}});
    pe.AddMethod(5, u"void", u"ShowTitleBar", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bShow", PARAMFLAG_FIN}});
    pe.AddMethod(6, u"void", u"LoadCompleted", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrReqID", PARAMFLAG_FIN}, {u"BSTR", u"bstrServiceID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}});
    pe.AddMethod(7, u"void", u"LoadMenu", {{u"IDispatch*", u"IXeDom", PARAMFLAG_FIN}, {u"BSTR", u"bstrStartXML", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrFont", PARAMFLAG_FIN}});
    pe.AddMethod(8, u"void", u"MDIInfo", {{u"IDispatch*", u"IXeDom", PARAMFLAG_FIN}});
    pe.AddMethod(9, u"void", u"PlatformError", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"long", u"Error", PARAMFLAG_FIN}, {u"BSTR", u"ErrorMsg", PARAMFLAG_FIN}});
    pe.AddMethod(10, u"void", u"ShowStatusBar", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bShow", PARAMFLAG_FIN}});
    pe.AddMethod(11, u"void", u"DockInfo", {{u"IDispatch*", u"IXeDom", PARAMFLAG_FIN}});
    pe.AddMethod(12, u"void", u"NewWindow", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}, {u"BSTR", u"Arguement", PARAMFLAG_FIN}, {u"BSTR", u"OpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(13, u"void", u"NewWindowEx", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrCi_MainUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrSessionUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrInitUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrArguement", PARAMFLAG_FIN}, {u"BSTR", u"bstrOpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(14, u"void", u"JobCompleted", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrReqID", PARAMFLAG_FIN}, {u"BSTR", u"bstrServiceID", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}});
    pe.AddMethod(15, u"void", u"Open", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}, {u"BSTR", u"Arguement", PARAMFLAG_FIN}, {u"BSTR", u"OpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(16, u"void", u"Dialog", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrUrl", PARAMFLAG_FIN}, {u"BSTR", u"Arguement", PARAMFLAG_FIN}, {u"BSTR", u"OpenStyle", PARAMFLAG_FIN}, {u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}, {u"VARIANT*", u"pbstrResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(17, u"void", u"ExitApplication", {});
    pe.AddMethod(18, u"void", u"ArrangeWindow", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrArrangeStyle", PARAMFLAG_FIN}});
    pe.AddMethod(19, u"void", u"EnableMenuItem", {{u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"VARIANT_BOOL", u"bEnable", PARAMFLAG_FIN}});
    pe.AddMethod(20, u"void", u"GetPosition", {{u"BSTR", u"ID", PARAMFLAG_FIN}, {u"long*", u"pValue", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(21, u"void", u"SetPosition", {{u"BSTR", u"ID", PARAMFLAG_FIN}, {u"long", u"value", PARAMFLAG_FIN}});
    pe.AddMethod(22, u"void", u"SetWindowPosition", {{u"long", u"left", PARAMFLAG_FIN}, {u"long", u"top", PARAMFLAG_FIN}, {u"long", u"width", PARAMFLAG_FIN}, {u"long", u"height", PARAMFLAG_FIN}});
    pe.AddMethod(23, u"void", u"GetPlatformInfo", {{u"BSTR", u"Type", PARAMFLAG_FIN}, {u"BSTR", u"SubType", PARAMFLAG_FIN}, {u"BSTR*", u"RetVal", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(24, u"void", u"GetTitle", {{u"BSTR*", u"RetVal", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(25, u"void", u"SetTitle", {{u"BSTR", u"Title", PARAMFLAG_FIN}});
    pe.AddMethod(26, u"void", u"UserNotify", {{u"long", u"nNotifyID", PARAMFLAG_FIN}, {u"BSTR", u"strMsg", PARAMFLAG_FIN}});
    pe.AddMethod(27, u"void", u"ChangedGlobalInfo", {{u"BSTR", u"bstrType", PARAMFLAG_FIN}, {u"BSTR", u"bstrValue", PARAMFLAG_FIN}});
    pe.AddMethod(28, u"void", u"ReservedEvent", {{u"BSTR", u"bstrEvent", PARAMFLAG_FIN}, {u"VARIANT", u"varArgs", PARAMFLAG_FIN}, {u"VARIANT*", u"pvarRet", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(29, u"void", u"BeforeExitApplication", {{u"VARIANT_BOOL*", u"bExitFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(30, u"void", u"AddFrame", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrInitUrl", PARAMFLAG_FIN}, {u"long", u"nLeft", PARAMFLAG_FIN}, {u"long", u"nTop", PARAMFLAG_FIN}, {u"long", u"nWidth", PARAMFLAG_FIN}, {u"long", u"nHeight", PARAMFLAG_FIN}, {u"BSTR", u"strAlign", PARAMFLAG_FIN}, {u"long", u"nIndex", PARAMFLAG_FIN}, {u"long", u"nSubIndex", PARAMFLAG_FIN}, {u"BSTR", u"strStyle", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    pe.AddMethod(31, u"void", u"AddFrameEx", {{u"IDispatch*", u"pDisp", PARAMFLAG_FIN}, {u"BSTR", u"bstrID", PARAMFLAG_FIN}, {u"BSTR", u"bstrStartXML", PARAMFLAG_FIN}, {u"BSTR", u"bstrSessionUrl", PARAMFLAG_FIN}, {u"BSTR", u"bstrInitUrl", PARAMFLAG_FIN}, {u"long", u"nLeft", PARAMFLAG_FIN}, {u"long", u"nTop", PARAMFLAG_FIN}, {u"long", u"nWidth", PARAMFLAG_FIN}, {u"long", u"nHeight", PARAMFLAG_FIN}, {u"BSTR", u"strAlign", PARAMFLAG_FIN}, {u"long", u"nIndex", PARAMFLAG_FIN}, {u"long", u"nSubIndex", PARAMFLAG_FIN}, {u"BSTR", u"strStyle", PARAMFLAG_FIN}, {u"VARIANT_BOOL*", u"pHandledFlag", PARAMFLAG_FIN | PARAMFLAG_FOUT}, {u"long*", u"plResult", PARAMFLAG_FIN | PARAMFLAG_FOUT}});

    b.AddCoClass(u"KestrovaP", CLSID_KestrovaP)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .SetDoc(u"KestrovaP330U Control")
        .AddImplType(u"_DKestrovaP", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"_DKestrovaPEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

    b.AddDispInterface(u"IXeAxDom", DIID_IXeAxDom)
        .AddProperty(1, u"BSTR", u"TagName", VARFLAG_FREADONLY)
        .AddProperty(2, u"long", u"AttributeCount", VARFLAG_FREADONLY)
        .AddProperty(3, u"long", u"ElementCount", VARFLAG_FREADONLY)
        .AddFunc(4, INVOKE_PROPERTYGET, u"BSTR", u"Attribute", {{u"long", u"idx"}})
        .AddFunc(5, INVOKE_PROPERTYGET, u"BSTR", u"NamedAttribute", {{u"BSTR", u"attr_id"}})
        .AddFunc(6, INVOKE_PROPERTYGET, u"IDispatch*", u"Element", {{u"long", u"idx"}});
    b.AddCoClass(u"XeAxDom", CLSID_XeAxDom)
        .SetFlags(TYPEFLAG_FCANCREATE)
        .AddImplType(u"IXeAxDom", IMPLTYPEFLAG_FDEFAULT);
}

} // namespace

HRESULT XeBuildKestrovaXTypeLib(ITypeLib** out) {
    xeport::TypeLibBuilder b(u"KESTROVAXLib", LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor,
                             KESTROVAXLib_Locale);
    b.SetDoc(u"KestrovaX330U ActiveX Control module", u"KestrovaX330U.hlp");
    b.SetFlags(LIBFLAG_FCONTROL);
    Members(b);
    return b.Create(out);
}
