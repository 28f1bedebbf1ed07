// The control's type library, built in memory: the dual interface, the event
// interface and its dispinterface, and the class.
#include "installer/KvInstlr331/XeKvInstallerTypeLib.h"

#include <xeport/typeinfo.h>

#include "installer/KvInstlr331/XeKvInstallerIds.h"

namespace {

// Marks a pointer parameter as the result of the call, so a script gets the value back instead of
// passing a variable. Automation allows one such parameter per function, in last place.
constexpr USHORT kOut = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// One property of the dual interface: its type, and whether it can be put.
struct PropertyRow {
    DISPID id;
    const char16_t* name;
    const char16_t* type;
    // False gives a property without a put function, read-only for callers.
    bool put;
};

// A property's get (and put) functions.
void Property(xeport::TypeBuilder& t, const PropertyRow& p) {
    // BSTR becomes BSTR* and long becomes long*, because a get returns its value through a pointer
    // while the put takes it directly.
    const std::u16string out = std::u16string(p.type) + u"*";
    // Get and put share the id and the name and are told apart by the invoke kind.
    t.AddFunc(p.id, INVOKE_PROPERTYGET, u"HRESULT", p.name, {{out.c_str(), u"pVal", kOut}});
    if (p.put) t.AddFunc(p.id, INVOKE_PROPERTYPUT, u"HRESULT", p.name, {{p.type, u"newVal"}});
}

// Describes the members of the control's dual interface. Such an interface is also called through
// its vtable, so the order and the signatures here have to agree with the C++ interface that the
// control implements.
void Dual(xeport::TypeBuilder& t) {
    // A property can be put unless its row ends in false, as for VersionLocalFile, ErrorCode and
    // ErrorMsg.
    auto prop = [&](DISPID id, const char16_t* name, const char16_t* type, bool put = true) {
        Property(t, PropertyRow{id, name, type, put});
    };
    auto method = [&](DISPID id, const char16_t* name, std::initializer_list<xeport::ParamDef> params) {
        t.AddMethod(id, u"HRESULT", name, params);
    };
    prop(XE_DISPID_VERSIONLOCALFILE, u"VersionLocalFile", u"BSTR", false);
    method(XE_DISPID_STARTDOWNLOAD, u"StartDownload", {});
    prop(XE_DISPID_ERRORCODE, u"ErrorCode", u"long", false);
    prop(XE_DISPID_ERRORMSG, u"ErrorMsg", u"BSTR", false);
    prop(XE_DISPID_DEBUG, u"Debug", u"long");
    method(XE_DISPID_STOP, u"Stop", {});
    method(XE_DISPID_ADDALIAS, u"AddAlias", {{u"BSTR", u"pId"}, {u"BSTR", u"pDefaultURL"}, {u"BSTR", u"DeviceType"}});
    prop(XE_DISPID_TOP, u"Top", u"long");
    prop(XE_DISPID_LEFT, u"Left", u"long");
    prop(XE_DISPID_WIDTH, u"Width", u"BSTR");
    prop(XE_DISPID_HEIGHT, u"Height", u"BSTR");
    prop(XE_DISPID_ONLYONE, u"OnlyOne", u"long");
    prop(XE_DISPID_RESOURCE, u"Resource", u"BSTR");
    prop(XE_DISPID_KEY, u"Key", u"BSTR");
    prop(XE_DISPID_STARTXML, u"StartXML", u"BSTR");
    prop(XE_DISPID_GLOBALVAL, u"GlobalVal", u"BSTR");
    prop(XE_DISPID_VERSION, u"Version", u"BSTR");
    method(XE_DISPID_DPINFO, u"DPInfo", {{u"BSTR", u"bstrDPInfo"}});
    prop(XE_DISPID_UPDATEURL, u"UpdateURL", u"BSTR");
    prop(XE_DISPID_COMPONENTPATH, u"ComponentPath", u"BSTR");
    method(XE_DISPID_RUN, u"Run", {});
    method(XE_DISPID_PARSEKLFFILE, u"ParseKLFFile", {{u"BSTR", u"bstrKlfFile"}});
    prop(XE_DISPID_LAUNCH, u"Launch", u"long");
    prop(XE_DISPID_REINSTALL, u"ReInstall", u"long");
    prop(XE_DISPID_DEVICETYPE, u"DeviceType", u"BSTR");
    prop(XE_DISPID_URESOURCE, u"UResource", u"BSTR");
    prop(XE_DISPID_UPDATEHANDLE, u"UpdateHandle", u"BSTR");
    method(XE_DISPID_EXISTVERSIONUPCNT, u"ExistVersionUpCnt", {{u"long*", u"pbExist", kOut}});
    prop(XE_DISPID_RETRY, u"Retry", u"long");
    prop(XE_DISPID_TIMEOUT, u"TimeOut", u"long");
    // This property and Scroll can be put, but they are not in the property list of the control's
    // persistence, so neither the stream nor the bag carries them.
    prop(XE_DISPID_PREVERSIONCOMPARE, u"PreVersionCompare", u"long");
    prop(XE_DISPID_STARTIMAGE, u"StartImage", u"BSTR");
    prop(XE_DISPID_IRESOURCE, u"IResource", u"BSTR");
    method(XE_DISPID_MAKESHORTCUT, u"MakeShortCut",
           {{u"BSTR", u"bstrExeName"}, {u"BSTR", u"bstrCommand"}, {u"BSTR", u"bstrShortcutName"},
            {u"BSTR", u"bstrIConPath"}, {u"BSTR", u"bstrPos"}});
    prop(XE_DISPID_SCROLL, u"Scroll", u"BSTR");
    prop(XE_DISPID_SITEKEY, u"SiteKey", u"BSTR");
    prop(XE_DISPID_UBKIMAGE, u"UBKImage", u"BSTR");
    prop(XE_DISPID_NOTLAUNCHFORERR, u"NotLaunchForErr", u"long");
    prop(XE_DISPID_USESETPROXY, u"UseSetProxy", u"long");
    prop(XE_DISPID_PROXYVAL, u"ProxyVal", u"BSTR");
    method(XE_DISPID_IGNOREKESTROVASIZE, u"IgnoreKestrovaSize", {{u"long", u"newVal"}});
    prop(XE_DISPID_UPDATEKILLKESTROVA, u"UpdateKillKestrova", u"BSTR");
    // Matches the VT_VARIANT entry of the property list, where the value keeps the type it came
    // with.
    prop(XE_DISPID_EVENTRETURN, u"EventReturn", u"VARIANT");
    // Two values come back: pvarOutput through a variable the caller passes, and pvarRet as the
    // result of the call.
    method(XE_DISPID_RESERVED, u"Reserved",
           {{u"BSTR", u"bstrID"}, {u"VARIANT", u"varArgs"}, {u"VARIANT*", u"pvarOutput", PARAMFLAG_FOUT},
            {u"VARIANT*", u"pvarRet", kOut}});
    // By the COM rule for out parameters, the caller owns the reference it receives and releases
    // it.
    method(XE_DISPID_CREATEOBJECT, u"CreateObject", {{u"BSTR", u"ProgID"}, {u"IDispatch**", u"ppDisp", kOut}});
    method(XE_DISPID_ISUACENABLED, u"IsUACEnabled", {{u"long*", u"pbEnabled", kOut}});
    method(XE_DISPID_ISELEVATEDPROCESS, u"IsElevatedProcess", {{u"long*", u"pbElevated", kOut}});
    method(XE_DISPID_ISKESTROVARUNNING, u"IsKestrovaRunning", {{u"long*", u"pbRunning", kOut}});
    method(XE_DISPID_ALIASTOREALPATH, u"AliasToRealPath",
           {{u"BSTR", u"bstrAliasedPath"}, {u"BSTR*", u"pbstrRealPath", kOut}});
    method(XE_DISPID_ISADMINISTRATORSGROUP, u"IsAdministratorsGroup", {{u"long*", u"pbResult", kOut}});
    method(XE_DISPID_ISPOWERUSERSGROUP, u"IsPowerUsersGroup", {{u"long*", u"pbResult", kOut}});
    method(XE_DISPID_SETREFERER, u"SetReferer", {{u"BSTR", u"newVal"}});
}

// The events, for the vtable interface (HRESULT results) and the dispinterface.
void Events(xeport::TypeBuilder& t, const char16_t* result) {
    // Both event interfaces are filled from this one list, so an event added or changed here is
    // the same in both, with the same id and parameters.
    t.AddMethod(XE_EVENT_ONERROR, result, u"OnError",
                {{u"BSTR", u"DownFileName"}, {u"long", u"ErrorCode"}, {u"BSTR", u"ErrorMsg"}});
    t.AddMethod(XE_EVENT_ONSTARTDOWNLOAD, result, u"OnStartDownLoad",
                {{u"BSTR", u"VersionFileName"}, {u"BSTR", u"DownFileName"}, {u"long", u"Type"},
                 {u"long", u"TotalCnt"}, {u"long", u"CurIndex"}});
    // DownFileName is an out parameter here, unlike in OnStartDownLoad: the handler can give a
    // name back.
    t.AddMethod(XE_EVENT_ONENDDOWNLOAD, result, u"OnEndDownLoad",
                {{u"BSTR", u"VersionFileName"}, {u"BSTR*", u"DownFileName", PARAMFLAG_FOUT},
                 {u"long", u"Type"}, {u"long", u"TotalCnt"}, {u"long", u"CurIndex"}});
    // pbRet goes in and out, so a handler that leaves it alone keeps the value it was called with.
    t.AddMethod(XE_EVENT_ONCONFIRM, result, u"OnConfirm",
                {{u"long", u"bReBoot"}, {u"long*", u"pbRet", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    t.AddMethod(XE_EVENT_ONPROGRESS, result, u"OnProgress",
                {{u"BSTR", u"ItemName"}, {u"long", u"progress"}, {u"long", u"progressMax"},
                 {u"BSTR", u"StatusText"}});
    // A handler that replaces the text in pbstrMsg frees the string it received, as COM asks for
    // in-out strings.
    t.AddMethod(XE_EVENT_ONCONFIRMEX, result, u"OnConfirmEx",
                {{u"BSTR", u"bstrType"}, {u"VARIANT", u"varInfo"},
                 {u"BSTR*", u"pbstrMsg", PARAMFLAG_FIN | PARAMFLAG_FOUT}});
    t.AddMethod(XE_EVENT_ONRESERVEDEVENT, result, u"OnReservedEvent",
                {{u"BSTR", u"bstrEvent"}, {u"VARIANT", u"varArg"}});
}

} // namespace

// Builds a new library on each call and gives it to the caller; XeGetKvInstallerTypeLib is the one
// that keeps it. The interfaces are added before the class, which refers to them by name.
HRESULT XeBuildKvInstallerTypeLib(ITypeLib** out) {
    xeport::TypeLibBuilder b(u"XE_KVINSTALLER3Lib", LIBID_XE_KVINSTALLER3Lib, XE_KVINSTALLER3Lib_Major,
                             XE_KVINSTALLER3Lib_Minor, XE_KVINSTALLER3Lib_Locale);
    b.SetDoc(u"Xe_KvInstaller331 1.0 Type Library");
    xeport::TypeBuilder& dual = b.AddInterface(u"IXeKvInstaller321", IID_IXeKvInstaller321, u"IDispatch");
    // Dual means that the members can be reached by vtable and by Invoke. The automation flag
    // states that only automation types are used, so the system's own marshaller can carry the
    // calls.
    dual.SetFlags(TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE)
        .SetDoc(u"IXeKvInstaller331 Interface");
    Dual(dual);
    xeport::TypeBuilder& events =
        b.AddInterface(u"IXeKvInstaller321Events", IID_IXeKvInstaller321Events, u"IUnknown");
    events.SetDoc(u"IXeKvInstaller331Events Interface");
    Events(events, u"HRESULT");
    xeport::TypeBuilder& source = b.AddDispInterface(u"XeKvInstaller321Events", DIID_XeKvInstaller321Events);
    source.SetDoc(u"XeKvInstaller331Events Interface");
    Events(source, u"HRESULT");
    // The names given to AddImplType have to match those of the interfaces added above. The source
    // flag marks the dispinterface as one that the class calls and the client implements; as the
    // default source it is the one a script host connects to.
    b.AddCoClass(u"XeKvInstaller321", CLSID_XeKvInstaller321)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .SetDoc(u"XeKvInstaller331 Class")
        .AddImplType(u"IXeKvInstaller321", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"XeKvInstaller321Events", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    return b.Create(out);
}

namespace {

// Holds one reference to the finished library until static objects are destroyed, so repeated
// calls can share it.
struct Library {
    ITypeLib* lib = nullptr;
    ~Library() {
        if (lib) lib->Release();
    }
} g_library;

} // namespace

// Builds the library on the first call and hands out the same one afterwards; when the build
// fails, its code is returned and the caller's pointer stays null.
HRESULT XeGetKvInstallerTypeLib(ITypeLib** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!g_library.lib) {
        const HRESULT hr = XeBuildKvInstallerTypeLib(&g_library.lib);
        if (FAILED(hr)) return hr;
    }
    // This reference is for the caller, who releases it; the one held by g_library stays.
    g_library.lib->AddRef();
    *out = g_library.lib;
    return S_OK;
}
