// The installer control's identity: class, library, interfaces and their members'
// dispatch identifiers, and the two interfaces in their vtable order.
#pragma once

#include <xeport/oleauto.h>

// {7BA60C95-4CDD-4C3E-9D9A-81CD3BE0B144}
inline constexpr CLSID CLSID_XeKvInstaller321 = {
    0x7BA60C95, 0x4CDD, 0x4C3E, {0x9D, 0x9A, 0x81, 0xCD, 0x3B, 0xE0, 0xB1, 0x44}};
// {9A1C865D-3FFC-4929-896F-8BA2025D8E29}
inline constexpr GUID LIBID_XE_KVINSTALLER3Lib = {
    0x9A1C865D, 0x3FFC, 0x4929, {0x89, 0x6F, 0x8B, 0xA2, 0x02, 0x5D, 0x8E, 0x29}};
// {468DAE59-4641-448E-9A35-5A1D62194270}
inline constexpr IID IID_IXeKvInstaller321 = {
    0x468DAE59, 0x4641, 0x448E, {0x9A, 0x35, 0x5A, 0x1D, 0x62, 0x19, 0x42, 0x70}};
// {3EC1E5D5-359C-494F-9F6C-ABF3BE405A93}
inline constexpr IID IID_IXeKvInstaller321Events = {
    0x3EC1E5D5, 0x359C, 0x494F, {0x9F, 0x6C, 0xAB, 0xF3, 0xBE, 0x40, 0x5A, 0x93}};
// {1C05950F-BBE3-40FA-B74B-4F630AFE89DA}
inline constexpr IID DIID_XeKvInstaller321Events = {
    0x1C05950F, 0xBBE3, 0x40FA, {0xB7, 0x4B, 0x4F, 0x63, 0x0A, 0xFE, 0x89, 0xDA}};

// Major and minor version together with the library's GUID and locale identify a registered type
// library. A registration and a later lookup have to use the same values.
constexpr WORD XE_KVINSTALLER3Lib_Major = 1;
constexpr WORD XE_KVINSTALLER3Lib_Minor = 0;
// 1033 is hexadecimal 0409, United States English.
constexpr LCID XE_KVINSTALLER3Lib_Locale = 1033;

// The trailing .1 makes this the versioned ProgID, while the next one, without it, is the
// version-independent form. Being macros, they can be joined to other string literals at compile
// time.
#define XE_KVINSTALLER_PROGID "Xe_KvInstaller3.XeKvInstaller331.1"
#define XE_KVINSTALLER_PROGID_ANY "Xe_KvInstaller3.XeKvInstaller331"
#define XE_KVINSTALLER_DESCRIPTION "XeKvInstaller331 Class"

// Members of IXeKvInstaller321 (27 and 48 do not exist).
enum XeKvInstallerDispid : DISPID {
    // These numbers are a contract with clients. Early-bound dispatch clients compile them in, so
    // a member keeps its number, and a new member needs an unused one.
    XE_DISPID_VERSIONLOCALFILE = 1,
    XE_DISPID_STARTDOWNLOAD = 2,
    XE_DISPID_ERRORCODE = 3,
    XE_DISPID_ERRORMSG = 4,
    // A property has one identifier for reading and writing; the flags of the Invoke call tell
    // get_Debug from put_Debug.
    XE_DISPID_DEBUG = 5,
    XE_DISPID_STOP = 6,
    XE_DISPID_ADDALIAS = 7,
    XE_DISPID_TOP = 8,
    XE_DISPID_LEFT = 9,
    XE_DISPID_WIDTH = 10,
    XE_DISPID_HEIGHT = 11,
    XE_DISPID_ONLYONE = 12,
    XE_DISPID_RESOURCE = 13,
    XE_DISPID_KEY = 14,
    XE_DISPID_STARTXML = 15,
    XE_DISPID_GLOBALVAL = 16,
    XE_DISPID_VERSION = 17,
    XE_DISPID_DPINFO = 18,
    XE_DISPID_UPDATEURL = 19,
    XE_DISPID_COMPONENTPATH = 20,
    XE_DISPID_RUN = 21,
    XE_DISPID_PARSEKLFFILE = 22,
    XE_DISPID_LAUNCH = 23,
    XE_DISPID_REINSTALL = 24,
    XE_DISPID_DEVICETYPE = 25,
    XE_DISPID_URESOURCE = 26,
    XE_DISPID_UPDATEHANDLE = 28,
    XE_DISPID_EXISTVERSIONUPCNT = 29,
    XE_DISPID_RETRY = 30,
    XE_DISPID_TIMEOUT = 31,
    XE_DISPID_PREVERSIONCOMPARE = 32,
    XE_DISPID_STARTIMAGE = 33,
    XE_DISPID_IRESOURCE = 34,
    XE_DISPID_MAKESHORTCUT = 35,
    XE_DISPID_SCROLL = 36,
    XE_DISPID_SITEKEY = 37,
    XE_DISPID_UBKIMAGE = 38,
    XE_DISPID_NOTLAUNCHFORERR = 39,
    XE_DISPID_UPDATEKILLKESTROVA = 40,
    XE_DISPID_EVENTRETURN = 41,
    XE_DISPID_RESERVED = 42,
    XE_DISPID_CREATEOBJECT = 43,
    XE_DISPID_ISUACENABLED = 44,
    XE_DISPID_ISELEVATEDPROCESS = 45,
    XE_DISPID_ISKESTROVARUNNING = 46,
    XE_DISPID_ALIASTOREALPATH = 47,
    XE_DISPID_ISADMINISTRATORSGROUP = 49,
    XE_DISPID_ISPOWERUSERSGROUP = 50,
    // The numbers follow neither the vtable order nor its grouping: 51, 52 and 54 belong to
    // members declared before the one numbered 40, and 53 belongs to the last slot.
    XE_DISPID_USESETPROXY = 51,
    XE_DISPID_PROXYVAL = 52,
    XE_DISPID_SETREFERER = 53,
    XE_DISPID_IGNOREKESTROVASIZE = 54,
};

// Events of XeKvInstaller321Events.
enum XeKvInstallerEventDispid : DISPID {
    // The firing functions pass these numbers to the sinks' IDispatch::Invoke, so they must match
    // what a sink expects. A changed number would reach the wrong handler or none.
    XE_EVENT_ONERROR = 1,
    XE_EVENT_ONSTARTDOWNLOAD = 2,
    XE_EVENT_ONENDDOWNLOAD = 3,
    XE_EVENT_ONCONFIRM = 4,
    XE_EVENT_ONPROGRESS = 5,
    XE_EVENT_ONCONFIRMEX = 6,
    XE_EVENT_ONRESERVEDEVENT = 7,
};

// The dual interface: its slots follow IDispatch's seven in this order.
class IXeKvInstaller321 : public IDispatch {
public:
    // Slot 7, counting IDispatch's own as 0 to 6. Clients bound to the vtable call by position, so
    // inserting, removing or reordering a method shifts the ones after it. By COM convention a
    // string returned through pVal belongs to the caller, who frees it with SysFreeString.
    STDMETHOD(get_VersionLocalFile)(BSTR* pVal) PURE;
    STDMETHOD(StartDownload)() PURE;
    STDMETHOD(get_ErrorCode)(LONG* pVal) PURE;
    STDMETHOD(get_ErrorMsg)(BSTR* pVal) PURE;
    // Slot 11, at byte offset 44 with four-byte pointers and 88 with eight-byte ones. The flag is
    // a BOOL, a four-byte integer with TRUE as 1, and not a VARIANT_BOOL, which has two bytes and
    // uses -1.
    STDMETHOD(get_Debug)(BOOL* pVal) PURE;
    STDMETHOD(put_Debug)(BOOL newVal) PURE;
    STDMETHOD(Stop)() PURE;
    STDMETHOD(AddAlias)(BSTR pId, BSTR pDefaultURL, BSTR DeviceType) PURE;
    STDMETHOD(get_Top)(LONG* pVal) PURE;
    STDMETHOD(put_Top)(LONG newVal) PURE;
    STDMETHOD(get_Left)(LONG* pVal) PURE;
    STDMETHOD(put_Left)(LONG newVal) PURE;
    // Width and height travel as text, unlike Top and Left, which are LONG. A vtable caller must
    // pass a BSTR here.
    STDMETHOD(get_Width)(BSTR* pVal) PURE;
    STDMETHOD(put_Width)(BSTR newVal) PURE;
    STDMETHOD(get_Height)(BSTR* pVal) PURE;
    STDMETHOD(put_Height)(BSTR newVal) PURE;
    STDMETHOD(get_OnlyOne)(BOOL* pVal) PURE;
    STDMETHOD(put_OnlyOne)(BOOL newVal) PURE;
    STDMETHOD(get_Resource)(BSTR* pVal) PURE;
    STDMETHOD(put_Resource)(BSTR newVal) PURE;
    STDMETHOD(get_Key)(BSTR* pVal) PURE;
    STDMETHOD(put_Key)(BSTR newVal) PURE;
    STDMETHOD(get_StartXML)(BSTR* pVal) PURE;
    STDMETHOD(put_StartXML)(BSTR newVal) PURE;
    STDMETHOD(get_GlobalVal)(BSTR* pVal) PURE;
    STDMETHOD(put_GlobalVal)(BSTR newVal) PURE;
    STDMETHOD(get_Version)(BSTR* pVal) PURE;
    STDMETHOD(put_Version)(BSTR newVal) PURE;
    STDMETHOD(DPInfo)(BSTR bstrDPInfo) PURE;
    STDMETHOD(get_UpdateURL)(BSTR* pVal) PURE;
    STDMETHOD(put_UpdateURL)(BSTR newVal) PURE;
    STDMETHOD(get_ComponentPath)(BSTR* pVal) PURE;
    STDMETHOD(put_ComponentPath)(BSTR newVal) PURE;
    STDMETHOD(Run)() PURE;
    STDMETHOD(ParseKLFFile)(BSTR bstrKlfFile) PURE;
    STDMETHOD(get_Launch)(BOOL* pVal) PURE;
    STDMETHOD(put_Launch)(BOOL newVal) PURE;
    STDMETHOD(get_ReInstall)(BOOL* pVal) PURE;
    STDMETHOD(put_ReInstall)(BOOL newVal) PURE;
    STDMETHOD(get_DeviceType)(BSTR* pVal) PURE;
    STDMETHOD(put_DeviceType)(BSTR newVal) PURE;
    STDMETHOD(get_UResource)(BSTR* pVal) PURE;
    STDMETHOD(put_UResource)(BSTR newVal) PURE;
    STDMETHOD(get_UpdateHandle)(BSTR* pVal) PURE;
    STDMETHOD(put_UpdateHandle)(BSTR newVal) PURE;
    STDMETHOD(ExistVersionUpCnt)(BOOL* pbExist) PURE;
    STDMETHOD(get_Retry)(LONG* pVal) PURE;
    STDMETHOD(put_Retry)(LONG newVal) PURE;
    STDMETHOD(get_TimeOut)(LONG* pVal) PURE;
    STDMETHOD(put_TimeOut)(LONG newVal) PURE;
    STDMETHOD(get_PreVersionCompare)(BOOL* pVal) PURE;
    STDMETHOD(put_PreVersionCompare)(BOOL newVal) PURE;
    STDMETHOD(get_StartImage)(BSTR* pVal) PURE;
    STDMETHOD(put_StartImage)(BSTR newVal) PURE;
    STDMETHOD(get_IResource)(BSTR* pVal) PURE;
    STDMETHOD(put_IResource)(BSTR newVal) PURE;
    STDMETHOD(MakeShortCut)(BSTR bstrExeName, BSTR bstrCommand, BSTR bstrShortcutName,
                            BSTR bstrIConPath, BSTR bstrPos) PURE;
    STDMETHOD(get_Scroll)(BSTR* pVal) PURE;
    STDMETHOD(put_Scroll)(BSTR newVal) PURE;
    STDMETHOD(get_SiteKey)(BSTR* pVal) PURE;
    STDMETHOD(put_SiteKey)(BSTR newVal) PURE;
    STDMETHOD(get_UBKImage)(BSTR* pVal) PURE;
    STDMETHOD(put_UBKImage)(BSTR newVal) PURE;
    STDMETHOD(get_NotLaunchForErr)(BOOL* pVal) PURE;
    STDMETHOD(put_NotLaunchForErr)(BOOL newVal) PURE;
    STDMETHOD(get_UseSetProxy)(BOOL* pVal) PURE;
    STDMETHOD(put_UseSetProxy)(BOOL newVal) PURE;
    STDMETHOD(get_ProxyVal)(BSTR* pVal) PURE;
    STDMETHOD(put_ProxyVal)(BSTR newVal) PURE;
    // A method with an argument rather than a property, so there is no matching getter.
    STDMETHOD(IgnoreKestrovaSize)(BOOL newVal) PURE;
    STDMETHOD(get_UpdateKillKestrova)(BSTR* pVal) PURE;
    STDMETHOD(put_UpdateKillKestrova)(BSTR newVal) PURE;
    STDMETHOD(get_EventReturn)(VARIANT* pVal) PURE;
    // The VARIANT comes by value, but the caller still owns what it holds; an implementation that
    // keeps it needs its own copy.
    STDMETHOD(put_EventReturn)(VARIANT newVal) PURE;
    // Has two separate outputs, so an implementation has to treat pvarOutput and pvarRet as
    // different destinations.
    STDMETHOD(Reserved)(BSTR bstrID, VARIANT varArgs, VARIANT* pvarOutput, VARIANT* pvarRet) PURE;
    // By COM rules the object returned through ppDisp carries a reference that the caller
    // releases.
    STDMETHOD(CreateObject)(BSTR ProgID, IDispatch** ppDisp) PURE;
    STDMETHOD(IsUACEnabled)(BOOL* pbEnabled) PURE;
    STDMETHOD(IsElevatedProcess)(BOOL* pbElevated) PURE;
    STDMETHOD(IsKestrovaRunning)(BOOL* pbRunning) PURE;
    STDMETHOD(AliasToRealPath)(BSTR bstrAliasedPath, BSTR* pbstrRealPath) PURE;
    STDMETHOD(IsAdministratorsGroup)(BOOL* pbResult) PURE;
    STDMETHOD(IsPowerUsersGroup)(BOOL* pbResult) PURE;
    STDMETHOD(SetReferer)(BSTR newVal) PURE;
};

// The event interface as a vtable (sinks are reached through the dispinterface).
class IXeKvInstaller321Events : public IUnknown {
public:
    // Slot 3, after IUnknown's three. Arguments are listed in declared order, while the dispatch
    // call stores them reversed: of these three, DownFileName goes to index 2, ErrorCode to 1 and
    // ErrorMsg to 0.
    STDMETHOD(OnError)(BSTR DownFileName, LONG ErrorCode, BSTR ErrorMsg) PURE;
    STDMETHOD(OnStartDownLoad)(BSTR VersionFileName, BSTR DownFileName, LONG Type, LONG TotalCnt,
                               LONG CurIndex) PURE;
    STDMETHOD(OnEndDownLoad)(BSTR VersionFileName, BSTR* DownFileName, LONG Type, LONG TotalCnt,
                             LONG CurIndex) PURE;
    // The answer comes back through pbRet. The firing function passes the caller's own variable by
    // reference, so a sink that writes nothing leaves the value it had before.
    STDMETHOD(OnConfirm)(short bReBoot, BOOL* pbRet) PURE;
    // Not fired while the control's m_nProxyPhase is 1, so a sink cannot count on an unbroken run
    // of progress calls.
    STDMETHOD(OnProgress)(BSTR ItemName, LONG progress, LONG progressMax, BSTR StatusText) PURE;
    // pbstrMsg goes both ways: it arrives holding the current message, and what is left there
    // becomes the caller's text. By the COM rule for such arguments, a sink that replaces the
    // string frees the old one first. With several sinks, a later one sees what an earlier one
    // left.
    STDMETHOD(OnConfirmEx)(BSTR bstrType, VARIANT varInfo, BSTR* pbstrMsg) PURE;
    STDMETHOD(OnReservedEvent)(BSTR bstrEvent, VARIANT varArg) PURE;
};
