// The multi-window control module's type library, built in memory: the dispatch
// interface with the members the control answers, the event interface and the
// coclass.
#include <xeport/typeinfo.h>

#include "hosts/KestrovaMX330/KestrovaMXIds.h"
#include "hosts/KestrovaMX330/KestrovaSXCtrl.h"

namespace {

// In and in-out are the two directions used here; the pointer parameters a callee may write
// through (pvarRet, phHostwnd, bExitFlag) take the second.
constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kInOut = PARAMFLAG_FIN | PARAMFLAG_FOUT;

// The numbers and types given here must agree with the dispatch map in KestrovaSXCtrl.cpp. A
// caller bound through the type library calls by these numbers, so a member renumbered on one side
// only would reach another member or none.
void Properties(xeport::TypeBuilder& x) {
    const char16_t* texts[] = {u"Key", u"ScriptPath", u"ComponentPath", u"StartXML", u"InitURL",
                               u"StartImage", u"SiteKey"};
    // The seven names take 1 to 7 in array order: Key gets 1 and SiteKey 7, and the numbers
    // written out by hand go on at 8. A name put into the array would shift those after it and run
    // into 8, so new members belong at the end with a number of their own.
    DISPID id = 1;
    for (const char16_t* name : texts) x.AddProperty(id++, u"BSTR", name);
    x.AddProperty(8, u"VARIANT_BOOL", u"IEHandleFlag");
    x.AddProperty(9, u"BSTR", u"InitBKText");
    x.AddProperty(10, u"VARIANT_BOOL", u"IECloseFlag");
    x.AddProperty(11, u"VARIANT", u"IERetValue");
    x.AddProperty(12, u"BSTR", u"QuickTabsImage");
    x.AddProperty(13, u"BSTR", u"QuickTabsImageLayout");
    x.AddProperty(14, u"BSTR", u"QuickTabsText");
    x.AddProperty(15, u"BSTR", u"QuickTabsTextAlign");
    x.AddProperty(16, u"BSTR", u"QuickTabsTextFont");
    // -515 is the standard DISPID_HWND, answered by the stock entry DISP_STOCKPROP_HWND and not by
    // a numbered one; read-only, since the window handle is the control's to give.
    x.AddProperty(-515, u"OLE_HANDLE", u"Hwnd", VARFLAG_FREADONLY);
}

// Methods share one number space with the properties of the same interface, so they start at 17,
// after property 16. The order of the parameters here has to be that of the VTS lists in the
// dispatch map.
void Methods(xeport::TypeBuilder& x) {
    x.AddMethod(17, u"void", u"DoRun", {});
    // Typed more closely than in the dispatch map, which answers VT_DISPATCH: IPictureDisp is a
    // dispatch interface, so both describe the same pointer.
    x.AddMethod(18, u"IPictureDisp*", u"CreateBitmap", {{u"BSTR", u"ci_mainpath", kIn}, {u"BSTR", u"ImageID", kIn}});
    x.AddMethod(19, u"VARIANT_BOOL", u"DestroyBitmap",
                {{u"BSTR", u"ci_mainpath", kIn}, {u"IPictureDisp*", u"iPicture", kIn}});
    x.AddMethod(20, u"VARIANT_BOOL", u"CallScript", {{u"BSTR", u"ci_mainpath", kIn}, {u"BSTR", u"expression", kIn}});
    // Sizes and positions are texts here and become numbers only in the control, through Number;
    // the event of the same name carries them as longs.
    x.AddMethod(21, u"void", u"NewWindow",
                {{u"BSTR", u"bstrID", kIn}, {u"BSTR", u"bstrURL", kIn}, {u"BSTR", u"bstrInArgument", kIn},
                 {u"BSTR", u"bstrWidth", kIn}, {u"BSTR", u"bstrHeight", kIn}, {u"BSTR", u"bstrOpenStyle", kIn},
                 {u"BSTR", u"bstrLeft", kIn}, {u"BSTR", u"bstrTop", kIn}});
    x.AddMethod(22, u"void", u"NewWindowEx",
                {{u"BSTR", u"bstrID", kIn}, {u"BSTR", u"bstrCi_main", kIn}, {u"BSTR", u"bSessionURL", kIn},
                 {u"BSTR", u"bstrURL", kIn}, {u"BSTR", u"bstrInArgument", kIn}, {u"BSTR", u"bstrWidth", kIn},
                 {u"BSTR", u"bstrHeight", kIn}, {u"BSTR", u"bstrOpenStyle", kIn}, {u"BSTR", u"bstrLeft", kIn},
                 {u"BSTR", u"bstrTop", kIn}});
    x.AddMethod(23, u"void", u"InitSession", {{u"BSTR", u"strStartXML", kIn}, {u"long", u"lSessionFlag", kIn}});
    x.AddMethod(24, u"VARIANT_BOOL", u"Exit", {{u"BSTR", u"strStartXML", kIn}});
    x.AddMethod(25, u"void", u"CloseSession", {{u"BSTR", u"strStartXML", kIn}});
    x.AddMethod(26, u"VARIANT_BOOL", u"IsLoadedPlatformGlobal",
                {{u"BSTR", u"strKey", kIn}, {u"BSTR", u"strStartXML", kIn}});
    x.AddMethod(27, u"VARIANT_BOOL", u"SetGlobalVariableValue",
                {{u"BSTR", u"strStartXML", kIn}, {u"BSTR", u"id", kIn}, {u"BSTR", u"value", kIn}});
    x.AddMethod(28, u"BSTR", u"GetGlobalVariableValue", {{u"BSTR", u"strStartXML", kIn}, {u"BSTR", u"id", kIn}});
    x.AddMethod(29, u"long", u"ReservedMethod",
                {{u"BSTR", u"bstrMethod", kIn}, {u"VARIANT", u"varArgs", kIn}, {u"VARIANT*", u"pvarRet", kInOut}});
    x.AddMethod(30, u"IUnknown*", u"GetPlatformOleControl", {});
    x.AddMethod(31, u"VARIANT_BOOL", u"ShowMenuBar", {{u"VARIANT_BOOL", u"bShow", kIn}});
}

// Events are numbered from 1 in a space of their own, so event 8 and property 8 do not collide.
// Number 8 must stay equal to kEvPlatformError in KestrovaSXCtrl.cpp, under which the control
// fires PlatformError.
void Events(xeport::TypeBuilder& e) {
    // Parameters that several events share are defined once, so their names and types cannot drift
    // apart between events.
    const xeport::ParamDef id{u"BSTR", u"bstrSendFormID", kIn};
    const xeport::ParamDef req{u"BSTR", u"bstrReqID", kIn}, service{u"BSTR", u"bstrServiceID", kIn},
        url{u"BSTR", u"bstrURL", kIn};
    // The order left, top, width, height differs from the NewWindow method, which takes width and
    // height before the style and the position last.
    const xeport::ParamDef place[] = {{u"long", u"left", kIn}, {u"long", u"top", kIn},
                                                {u"long", u"width", kIn}, {u"long", u"height", kIn}};
    e.AddMethod(1, u"void", u"AddLogView", {id, {u"BSTR", u"bstrMessage", kIn}});
    e.AddMethod(2, u"void", u"ExitApplication", {id});
    e.AddMethod(3, u"void", u"Communication", {id, {u"VARIANT_BOOL", u"bStart", kIn}});
    e.AddMethod(4, u"void", u"JobCompleted", {id, req, service, url});
    e.AddMethod(5, u"void", u"LoadCompleted", {id, req, service, url});
    e.AddMethod(6, u"void", u"LoadMenu",
                {{u"IDispatch*", u"IXeDom", kIn}, {u"BSTR", u"bstrStartXML", kIn}, {u"BSTR", u"bstrURL", kIn}});
    e.AddMethod(7, u"void", u"UnLoadMenu", {});
    // No form id leads this event: its two parameters are exactly the VTS_I4 VTS_BSTR that
    // FirePlatformError sends.
    e.AddMethod(8, u"void", u"PlatformError", {{u"long", u"Error", kIn}, {u"BSTR", u"ErrorMsg", kIn}});
    e.AddMethod(9, u"void", u"ShowStatusBar", {id, {u"VARIANT_BOOL", u"bShow", kIn}});
    e.AddMethod(10, u"void", u"UserNotify", {id, {u"long", u"nNotifyID", kIn}, {u"BSTR", u"strMsg", kIn}});
    e.AddMethod(11, u"void", u"ShowTitleBar", {id, {u"VARIANT_BOOL", u"bShow", kIn}});
    e.AddMethod(12, u"void", u"NewWindow",
                {id, {u"BSTR", u"bstrID", kIn}, url, {u"BSTR", u"bstrArguement", kIn},
                 {u"BSTR", u"bstrOpenStyle", kIn}, place[0], place[1], place[2], place[3]});
    e.AddMethod(13, u"void", u"NewWindowEx",
                {id, {u"BSTR", u"bstrID", kIn}, {u"BSTR", u"bstrStartXML", kIn}, {u"BSTR", u"bstrSessionUrl", kIn},
                 {u"BSTR", u"bstrInitUrl", kIn}, {u"BSTR", u"bstrArguement", kIn}, {u"BSTR", u"bstrOpenStyle", kIn},
                 place[0], place[1], place[2], place[3]});
    e.AddMethod(14, u"void", u"FormSize", {id, {u"long", u"nWidth", kIn}, {u"long", u"nHeight", kIn}});
    // Open (15) and Dialog (16) have one signature, so the loop adds both; they lead with a
    // dispatch pointer where most window events lead with the form id.
    for (const auto& [dispid, name] : {std::pair<DISPID, const char16_t*>{15, u"Open"}, {16, u"Dialog"}})
        e.AddMethod(dispid, u"void", name,
                    {{u"IDispatch*", u"pDisp", kIn}, url, {u"BSTR", u"bstrArguement", kIn},
                     {u"BSTR", u"bstrOpenStyle", kIn}, place[0], place[1], place[2], place[3]});
    e.AddMethod(17, u"void", u"BeforeNavigate", {id, req, service, url});
    e.AddMethod(18, u"void", u"Close", {id});
    e.AddMethod(19, u"void", u"Lock", {id, {u"VARIANT_BOOL", u"bLockFlag", kIn}});
    e.AddMethod(20, u"void", u"NavigateComplete", {id, req, service, url});
    // The long goes by pointer, in and out, so that a handler can hand a value back to the side
    // that fired the event.
    e.AddMethod(21, u"void", u"Initialize", {id, {u"long*", u"phHostwnd", kInOut}});
    e.AddMethod(22, u"void", u"Activate", {id});
    e.AddMethod(23, u"void", u"Visible", {id, {u"VARIANT_BOOL", u"bShow", kIn}});
    e.AddMethod(24, u"void", u"ReservedEvent",
                {{u"BSTR", u"bstrEvent", kIn}, {u"VARIANT", u"varArgs", kIn}, {u"VARIANT*", u"pvarRet", kInOut}});
    e.AddMethod(25, u"void", u"BeforeExitApplication", {{u"VARIANT_BOOL*", u"bExitFlag", kInOut}});
    // The ready state event keeps its standard negative number, which lies outside the run 1 to 25
    // and matches the stock entry in the control's event map.
    e.AddMethod(DISPID_READYSTATECHANGE, u"void", u"ReadyStateChange", {});
}

} // namespace

// Builds the library from nothing on each call and answers what Create answers; the module wraps
// this function in a BuiltTypeLib, which keeps the one result. Id and version come from the
// constants that registration and the control's type library macro use too, so all three name the
// same library.
HRESULT XeBuildKestrovaMXTypeLib(ITypeLib** out) {
    xeport::TypeLibBuilder b(u"KestrovaMXLib", LIBID_KestrovaMXLib, kKestrovaMXLibMajor, kKestrovaMXLibMinor);
    b.SetDoc(u"KestrovaMX 3.3U ActiveX Control module", u"KestrovaMX.hlp");
    b.SetFlags(LIBFLAG_FCONTROL);
    xeport::TypeBuilder& x = b.AddDispInterface(u"_DKestrovaMX", DIID__DKestrovaMX);
    // Hidden keeps the raw interface out of object browsers, which show the coclass instead; calls
    // through it work as before.
    x.SetFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE).SetDoc(u"Dispatch interface for KestrovaMX 3.3U Control");
    Properties(x);
    Methods(x);
    xeport::TypeBuilder& e = b.AddDispInterface(u"_DKestrovaMXEvents", DIID__DKestrovaMXEvents);
    e.SetDoc(u"Event interface for KestrovaMX 3.3U Control");
    Events(e);
    // The coclass refers to both interfaces by name, so these strings must stay those given to
    // AddDispInterface above. The default flag alone marks the interface callers get; default with
    // source marks the one whose events a host connects to. Without the source flag a host would
    // take the events for members it can call.
    b.AddCoClass(u"KestrovaMX", CLSID_KestrovaMX)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .SetDoc(u"KestrovaMX 3.3U Control")
        .AddImplType(u"_DKestrovaMX", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"_DKestrovaMXEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    return b.Create(out);
}
