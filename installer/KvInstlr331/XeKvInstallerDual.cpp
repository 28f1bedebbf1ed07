// The dual interface IXeKvInstaller321: each member through its vtable slot, and
// IDispatch over the type library's description of the same members.
#include "installer/KvInstlr331/XeKvInstallerDual.h"

#include <xeport/codepage.h>

#include <cstdio>
#include <cstring>

#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_KvpSystem.h"
#include "installer/env/Xe_Registry.h"

namespace {

// "True" for a non-zero flag, as the settings store it.
const char* TrueFalse(LONG value) {
    // The spelling pairs with FlagOf, which ignores case, so a flag written with this text reads
    // back as 1.
    return value ? "True" : "False";
}

// A registry text read as a flag: 1 for "TRUE" in any case.
BOOL FlagOf(const Xe_AString& text) {
    // Only the word counts: an empty text, "1" or "-1" all give 0, so a value that is missing from
    // the settings reads as false.
    return text.CompareNoCase("TRUE") == 0 ? 1 : 0;
}

// Writes through out without testing it, so each caller checks its pointer first and picks its own
// answer for null.
HRESULT OutText(const Xe_AString& text, BSTR* out) {
    *out = XeKvBstr(text);
    return S_OK;
}

} // namespace

// The owner is kept as a plain pointer with no AddRef. Since this object forwards its own counts
// to the owner, a counted reference here would keep the owner alive for good.
CXeKvInstaller3::Dual::Dual(CXeKvInstaller3* owner) : o(owner) {}

// Identity and lifetime belong to the owner: a reference taken through this interface is a
// reference on the whole control.
HRESULT CXeKvInstaller3::Dual::QueryInterface(REFIID iid, void** ppv) {
    return o->InternalQueryInterface(iid, ppv);
}
ULONG CXeKvInstaller3::Dual::AddRef() {
    return o->InternalAddRef();
}
ULONG CXeKvInstaller3::Dual::Release() {
    return o->InternalRelease();
}

// On success the caller holds a reference to the type info. GetIDsOfNames and Invoke release it
// themselves, while GetTypeInfo hands it on to its own caller.
HRESULT CXeKvInstaller3::Dual::Info(ITypeInfo** out) {
    return o->GetTypeInfoOfGuid(0, IID_IXeKvInstaller321, out);
}

// The count of 1 matches GetTypeInfo, which accepts index 0 and refuses the rest.
HRESULT CXeKvInstaller3::Dual::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CXeKvInstaller3::Dual::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
    // The out pointer is cleared before the index test, so a refused index leaves null there and
    // not an old pointer.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return Info(out);
}

// Names are looked up in the type library, so the ids it gives must agree with the XE_DISPID_
// cases in InvokeMember. The interface id and the locale are ignored.
HRESULT CXeKvInstaller3::Dual::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    ITypeInfo* info = nullptr;
    HRESULT hr = Info(&info);
    if (FAILED(hr)) return hr;
    hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
}

// Lets DispInvoke match the call to the type library's description; the member itself then runs
// through InvokeMember on the target.
HRESULT CXeKvInstaller3::Dual::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                      VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    ITypeInfo* info = nullptr;
    HRESULT hr = Info(&info);
    if (FAILED(hr)) return hr;
    // The conversion selects the ITypeInvokeTarget base. With two bases its address differs from
    // that of the Dual object, so passing plain this to an untyped parameter would reach the wrong
    // vtable.
    xeport::ITypeInvokeTarget* target = this;
    hr = DispInvoke(target, info, id, flags, params, result, excep, argErr);
    // Released whether the call worked or not; hr already holds the answer to return.
    info->Release();
    return hr;
}

// ---- the dispatch calls reach the slots

namespace {

// A getter's out value as the call's result.
void Store(VARIANT* r, BSTR b) {
    // The variant is overwritten without being cleared, so it must arrive empty. The string now
    // belongs to the variant and is freed with it.
    r->vt = VT_BSTR;
    r->bstrVal = b;
}
// BOOL getters land here too, so a dispatch caller receives flags as VT_I4 and not as VT_BOOL.
void Store(VARIANT* r, LONG n) {
    r->vt = VT_I4;
    r->lVal = n;
}

// V is deduced from the getter's parameter, and that type then chooses the Store overload: BSTR
// gives VT_BSTR, LONG and BOOL give VT_I4.
template <class T, class V>
HRESULT Out(T* t, HRESULT (T::*getter)(V*), VARIANT* r) {
    // Zeroed because some getters return S_OK without writing, such as GetInstanceText while Key
    // is empty. The result is then a null string or 0, not a stray value. It is stored even when
    // the getter fails.
    V v{};
    const HRESULT hr = (t->*getter)(&v);
    Store(r, v);
    return hr;
}

} // namespace

// Arguments are indexed in declaration order, a[0] being the first, which is the reverse of the
// order in DISPPARAMS.
HRESULT CXeKvInstaller3::Dual::InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* a, UINT count,
                                            VARIANT* r, EXCEPINFO*) {
    // Any kind other than a property get is taken as a put by the property cases below.
    const bool get = kind == INVOKE_PROPERTYGET;
    using D = Dual;
    // An argument that is absent or not VT_BSTR becomes null, so the members behind it must accept
    // a null string. No conversion is made at this point.
    auto text = [&](UINT i) { return i < count && a[i].vt == VT_BSTR ? a[i].bstrVal : nullptr; };
    // The same rule for numbers: only VT_I4 is read, and anything else counts as 0.
    auto num = [&](UINT i) { return i < count && a[i].vt == VT_I4 ? a[i].lVal : 0; };
// Each use expands to one case that pastes the name onto get_ and put_, so both accessors must
// exist under exactly that name. A put takes the first argument.
#define XE_TEXT_PROP(dispid, name)                                                                 \
    case dispid:                                                                                   \
        return get ? Out(this, &D::get_##name, r) : put_##name(text(0));
#define XE_LONG_PROP(dispid, name)                                                                 \
    case dispid:                                                                                   \
        return get ? Out(this, &D::get_##name, r) : put_##name(num(0));
// The body equals the LONG form because flags also travel as VT_I4.
#define XE_BOOL_PROP(dispid, name)                                                                 \
    case dispid:                                                                                   \
        return get ? Out(this, &D::get_##name, r) : put_##name(num(0));
    switch (id) {
    // Members without a setter do not look at kind; they run the same call however they are
    // invoked.
    case XE_DISPID_VERSIONLOCALFILE: return Out(this, &D::get_VersionLocalFile, r);
    case XE_DISPID_STARTDOWNLOAD: return StartDownload();
    case XE_DISPID_ERRORCODE: return Out(this, &D::get_ErrorCode, r);
    case XE_DISPID_ERRORMSG: return Out(this, &D::get_ErrorMsg, r);
    XE_BOOL_PROP(XE_DISPID_DEBUG, Debug)
    case XE_DISPID_STOP: return Stop();
    case XE_DISPID_ADDALIAS: return AddAlias(text(0), text(1), text(2));
    XE_LONG_PROP(XE_DISPID_TOP, Top)
    XE_LONG_PROP(XE_DISPID_LEFT, Left)
    XE_TEXT_PROP(XE_DISPID_WIDTH, Width)
    XE_TEXT_PROP(XE_DISPID_HEIGHT, Height)
    XE_BOOL_PROP(XE_DISPID_ONLYONE, OnlyOne)
    XE_TEXT_PROP(XE_DISPID_RESOURCE, Resource)
    XE_TEXT_PROP(XE_DISPID_KEY, Key)
    XE_TEXT_PROP(XE_DISPID_STARTXML, StartXML)
    XE_TEXT_PROP(XE_DISPID_GLOBALVAL, GlobalVal)
    XE_TEXT_PROP(XE_DISPID_VERSION, Version)
    case XE_DISPID_DPINFO: return DPInfo(text(0));
    XE_TEXT_PROP(XE_DISPID_UPDATEURL, UpdateURL)
    XE_TEXT_PROP(XE_DISPID_COMPONENTPATH, ComponentPath)
    case XE_DISPID_RUN: return Run();
    case XE_DISPID_PARSEKLFFILE: return ParseKLFFile(text(0));
    XE_BOOL_PROP(XE_DISPID_LAUNCH, Launch)
    XE_BOOL_PROP(XE_DISPID_REINSTALL, ReInstall)
    XE_TEXT_PROP(XE_DISPID_DEVICETYPE, DeviceType)
    XE_TEXT_PROP(XE_DISPID_URESOURCE, UResource)
    XE_TEXT_PROP(XE_DISPID_UPDATEHANDLE, UpdateHandle)
    case XE_DISPID_EXISTVERSIONUPCNT: return Out(this, &D::ExistVersionUpCnt, r);
    XE_LONG_PROP(XE_DISPID_RETRY, Retry)
    XE_LONG_PROP(XE_DISPID_TIMEOUT, TimeOut)
    XE_BOOL_PROP(XE_DISPID_PREVERSIONCOMPARE, PreVersionCompare)
    XE_TEXT_PROP(XE_DISPID_STARTIMAGE, StartImage)
    XE_TEXT_PROP(XE_DISPID_IRESOURCE, IResource)
    case XE_DISPID_MAKESHORTCUT: return MakeShortCut(text(0), text(1), text(2), text(3), text(4));
    XE_TEXT_PROP(XE_DISPID_SCROLL, Scroll)
    XE_TEXT_PROP(XE_DISPID_SITEKEY, SiteKey)
    XE_TEXT_PROP(XE_DISPID_UBKIMAGE, UBKImage)
    XE_BOOL_PROP(XE_DISPID_NOTLAUNCHFORERR, NotLaunchForErr)
    XE_BOOL_PROP(XE_DISPID_USESETPROXY, UseSetProxy)
    XE_TEXT_PROP(XE_DISPID_PROXYVAL, ProxyVal)
    case XE_DISPID_IGNOREKESTROVASIZE: return IgnoreKestrovaSize(num(0));
    XE_TEXT_PROP(XE_DISPID_UPDATEKILLKESTROVA, UpdateKillKestrova)
    case XE_DISPID_EVENTRETURN:
        // This value is itself a VARIANT, so it skips Out and Store, and VariantCopy sets the type
        // of r.
        if (get) return get_EventReturn(r);
        // The count is tested here because a[0] is passed on whole, without the defaults that text
        // and num supply.
        return count ? put_EventReturn(a[0]) : DISP_E_BADPARAMCOUNT;
    case XE_DISPID_RESERVED: {
        // pvarOutput arrives by reference; the result is the [retval].
        VARIANT none;
        // VT_EMPTY stands in for a missing second argument, so the type tests in Reserved see "not
        // a string".
        VariantInit(&none);
        const VARIANT& args = count > 1 ? a[1] : none;
        // The flag test comes before pvarVal is used: without VT_BYREF the union holds a plain
        // value and not a pointer to a VARIANT.
        VARIANT* output = count > 2 && (a[2].vt & VT_BYREF) ? a[2].pvarVal : nullptr;
        return Reserved(text(0), args, output, r);
    }
    case XE_DISPID_CREATEOBJECT: {
        IDispatch* d = nullptr;
        const HRESULT hr = CreateObject(text(0), &d);
        // With no object, r stays as it came. Otherwise the reference moves into r, which is why d
        // is not released here.
        if (d) {
            r->vt = VT_DISPATCH;
            r->pdispVal = d;
        }
        return hr;
    }
    case XE_DISPID_ISUACENABLED: return Out(this, &D::IsUACEnabled, r);
    case XE_DISPID_ISELEVATEDPROCESS: return Out(this, &D::IsElevatedProcess, r);
    case XE_DISPID_ISKESTROVARUNNING: return Out(this, &D::IsKestrovaRunning, r);
    case XE_DISPID_ALIASTOREALPATH: {
        // Out fits only members whose single parameter is the out pointer. This one also takes a
        // path, so the same steps are written out.
        BSTR b = nullptr;
        const HRESULT hr = AliasToRealPath(text(0), &b);
        Store(r, b);
        return hr;
    }
    case XE_DISPID_ISADMINISTRATORSGROUP: return Out(this, &D::IsAdministratorsGroup, r);
    case XE_DISPID_ISPOWERUSERSGROUP: return Out(this, &D::IsPowerUsersGroup, r);
    case XE_DISPID_SETREFERER: return SetReferer(text(0));
    default: return DISP_E_MEMBERNOTFOUND;
    }
#undef XE_TEXT_PROP
#undef XE_LONG_PROP
#undef XE_BOOL_PROP
}

// ---- members

HRESULT CXeKvInstaller3::Dual::get_VersionLocalFile(BSTR* v) {
    // A null pointer is accepted here with S_OK, while getters that go through GetText answer
    // E_POINTER.
    return v ? OutText(o->m_strVersionLocalFile, v) : S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_ErrorCode(LONG* v) {
    if (v) *v = o->m_nErrorCode;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_ErrorMsg(BSTR* v) {
    return v ? OutText(o->m_strErrorMsg, v) : S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_Debug(BOOL* v) {
    if (v) *v = o->m_bDebug;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_Debug(BOOL v) {
    // Narrowed to 16 bits: 1 stays 1, and both -1 and 0xFFFF become -1.
    o->m_bDebug = (short)v;
    return S_OK;
}

// Only the second argument is used; the first and third are ignored.
HRESULT CXeKvInstaller3::Dual::AddAlias(BSTR, BSTR url, BSTR) {
    o->m_pConfig->SetAlias(XeKvText(url));
    return S_OK;
}

// Written only once the control is initialised.
void CXeKvInstaller3::Dual::WriteText(const char* name, const char* value) {
    // The setters update their member before calling this, so a value set too early is still held
    // in memory and only the write is skipped.
    if (o->m_bInitialised) o->WriteInstanceText(o->m_strInstanceName, name, value);
}
void CXeKvInstaller3::Dual::WriteNumber(const char* name, LONG value) {
    // A negative number is stored as its unsigned 32-bit pattern: -1 becomes 0xFFFFFFFF.
    if (o->m_bInitialised) o->WriteInstanceNumber(o->m_strInstanceName, name, (DWORD)value);
}

// Setting kXeKvUnset changes the member alone, so a position stored earlier stays in the settings.
HRESULT CXeKvInstaller3::Dual::PutPlacement(LONG& member, const char* name, LONG v) {
    member = v;
    if (v != kXeKvUnset) {
        // The longest value, "-2147483648", takes 12 bytes with its terminator, so 16 are enough.
        char text[16];
        std::snprintf(text, sizeof text, "%d", (int)v);
        WriteText(name, text);
    }
    return S_OK;
}
// An unset position is reported as -1, so a caller cannot tell it from a position that really is
// -1.
HRESULT CXeKvInstaller3::Dual::GetPlacement(LONG member, LONG* v) {
    if (!v) return E_POINTER;
    *v = member == kXeKvUnset ? -1 : member;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_Top(LONG* v) {
    return GetPlacement(o->m_nTop, v);
}
HRESULT CXeKvInstaller3::Dual::put_Top(LONG v) {
    return PutPlacement(o->m_nTop, "top", v);
}
HRESULT CXeKvInstaller3::Dual::get_Left(LONG* v) {
    return GetPlacement(o->m_nLeft, v);
}
HRESULT CXeKvInstaller3::Dual::put_Left(LONG v) {
    return PutPlacement(o->m_nLeft, "left", v);
}

HRESULT CXeKvInstaller3::Dual::GetText(const Xe_AString& member, BSTR* v) {
    return v ? OutText(member, v) : E_POINTER;
}
// A null name keeps the value in memory only. With unlessEmpty set, an empty text still replaces
// the member but leaves the stored value as it was; without it, the empty text is written too.
HRESULT CXeKvInstaller3::Dual::PutText(Xe_AString& member, const char* name, BSTR v, bool unlessEmpty) {
    member = XeKvText(v);
    if (name && (!unlessEmpty || !member.IsEmpty())) WriteText(name, member);
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::PutPath(Xe_AString& member, const char* name, BSTR v) {
    Xe_AString path = XeKvText(v);
    // ResolvePath changes its argument in place. Working on a local copy means the member and the
    // settings both receive the resolved path and never the raw text.
    o->ResolvePath(path);
    member = path;
    WriteText(name, member);
    return S_OK;
}
// The instance key's value; with Key empty the caller's value stays.
HRESULT CXeKvInstaller3::Dual::GetInstanceText(const char* name, BSTR* v, const Xe_AString* fallback) {
    if (!v) return E_POINTER;
    // A caller must preset its out value, since S_OK here does not mean that it was written.
    if (o->m_strKey.IsEmpty()) return S_OK;
    Xe_AString text;
    // A failed read is treated as an empty value, whatever it may have left in text.
    if (!o->ReadInstanceValue(o->m_strInstanceName, name, text)) text.Empty();
    // The fallback covers both a missing value and one stored as empty. Only ProxyVal supplies
    // one.
    if (text.IsEmpty() && fallback) text = *fallback;
    return OutText(text, v);
}
// Yields 1 or 0, unlike the group and elevation queries below, which use -1 for true. A missing
// value gives 0.
HRESULT CXeKvInstaller3::Dual::GetInstanceFlag(const char* name, BOOL* v) {
    if (!v) return E_POINTER;
    if (o->m_strKey.IsEmpty()) return S_OK;
    Xe_AString text;
    if (!o->ReadInstanceValue(o->m_strInstanceName, name, text)) text.Empty();
    *v = FlagOf(text);
    return S_OK;
}

HRESULT CXeKvInstaller3::Dual::get_Width(BSTR* v) {
    return GetText(o->m_strWidth, v);
}
HRESULT CXeKvInstaller3::Dual::put_Width(BSTR v) {
    return PutText(o->m_strWidth, "Width", v, true);
}
HRESULT CXeKvInstaller3::Dual::get_Height(BSTR* v) {
    return GetText(o->m_strHeight, v);
}
HRESULT CXeKvInstaller3::Dual::put_Height(BSTR v) {
    return PutText(o->m_strHeight, "Height", v, true);
}
// Reads the instance key and not m_strOnlyOne, so it reports what is stored rather than what was
// last assigned.
HRESULT CXeKvInstaller3::Dual::get_OnlyOne(BOOL* v) {
    return GetInstanceFlag("OnlyOne", v);
}
HRESULT CXeKvInstaller3::Dual::put_OnlyOne(BOOL v) {
    o->m_strOnlyOne = TrueFalse(v);
    WriteText("OnlyOne", o->m_strOnlyOne);
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_Resource(BSTR* v) {
    return GetInstanceText("Resource", v, nullptr);
}
HRESULT CXeKvInstaller3::Dual::put_Resource(BSTR v) {
    return PutPath(o->m_strResource, "Resource", v);
}

HRESULT CXeKvInstaller3::Dual::get_Key(BSTR* v) {
    return GetText(o->m_strKey, v);
}
HRESULT CXeKvInstaller3::Dual::put_Key(BSTR v) {
    const Xe_AString key = XeKvText(v);
    // The key names a registry key, a folder and a command-line item: one name only.
    if (!key.IsEmpty() && !IsSingleName(key)) {
        // The refusal goes out through ReportError while the call still returns S_OK; the old key
        // stays in force.
        o->ReportError("", 124, 0, 1);
        return S_OK;
    }
    o->m_strKey = key;
    // The order matters: CreateInstanceKey uses m_strInstanceName, which must first be rebuilt for
    // the new key, and the settings are loaded once both are in place. Before initialisation only
    // the member changes.
    if (o->m_bInitialised) {
        o->BuildInstanceName();
        o->CreateInstanceKey(o->m_strInstanceName);
        o->LoadSettings();
    }
    return S_OK;
}

HRESULT CXeKvInstaller3::Dual::get_StartXML(BSTR* v) {
    return GetText(o->m_strStartXML, v);
}
// Web addresses are kept as given. Local forms are recognised, turned to forward slashes and
// resolved; a bare name such as "start.xml" matches none of them and is stored unchanged.
HRESULT CXeKvInstaller3::Dual::put_StartXML(BSTR v) {
    Xe_AString text = XeKvText(v);
    auto begins = [&](const char* prefix) {
        return text.Left((int)std::strlen(prefix)).CompareNoCase(prefix) == 0;
    };
    if (!begins("http://") && !begins("https://")) {
        bool aliased = false;
        if (begins("file://")) {
            text = text.Mid(7);
            aliased = true;
        }
        const int n = text.GetLength();
        // The length test must come first because three characters are indexed. "C:\a.xml" passes,
        // while "C:/a.xml" does not, since the third character has to be a backslash.
        const bool drive = n >= 3 && (isalpha((unsigned char)text[0]) || text[0] == '\\') &&
                           text[1] == ':' && text[2] == '\\';
        // Also rooted are a double-backslash share path and a leading "/". Testing n keeps text[0]
        // from being read on an empty text.
        const bool rooted = drive || text.Left(2) == Xe_AString("\\\\") || (n && text[0] == '/');
        if (!rooted && (text.Left(2) == Xe_AString(".\\") || text.Left(3) == Xe_AString("..\\"))) {
            // A relative path is placed under the key's folder: with Key "Demo", ".\a.xml" becomes
            // "%USERAPP%Demo\.\a.xml", and the slashes are turned below. Key should therefore be
            // set before StartXML.
            text = Xe_AString("%USERAPP%") + o->m_strKey + "\\" + text;
            aliased = true;
        } else if (!rooted && n > 1 && text[0] == '%' && isalpha((unsigned char)text[1])) {
            // A text such as "%USERAPP%a.xml" already starts with an alias and needs only the
            // expansion.
            aliased = true;
        }
        if (rooted || aliased) {
            // Paths here separate by "/".
            text.Replace('\\', '/');
            o->ResolvePath(text);
        }
    }
    o->m_strStartXML = text;
    // The resolved text is written, so the settings agree with what get_StartXML returns.
    WriteText("StartXML", text);
    return S_OK;
}

HRESULT CXeKvInstaller3::Dual::get_GlobalVal(BSTR* v) {
    return GetInstanceText("GlobalVal", v, nullptr);
}
HRESULT CXeKvInstaller3::Dual::put_GlobalVal(BSTR v) {
    return PutText(o->m_strGlobalVal, "GlobalVal", v, false);
}
HRESULT CXeKvInstaller3::Dual::get_Version(BSTR* v) {
    return GetText(o->m_strVersion, v);
}
HRESULT CXeKvInstaller3::Dual::put_Version(BSTR v) {
    o->m_strVersion = XeKvText(v);
    // The configuration learns the version at once, even before initialisation; the runtime
    // defaults are written only afterwards.
    o->m_pConfig->SetVersion(o->m_strVersion);
    if (o->m_bInitialised) o->WriteRuntimeDefaults();
    return S_OK;
}
// The argument is ignored and no state changes.
HRESULT CXeKvInstaller3::Dual::DPInfo(BSTR) {
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_UpdateURL(BSTR* v) {
    return GetText(o->m_strUpdateURL, v);
}
HRESULT CXeKvInstaller3::Dual::put_UpdateURL(BSTR v) {
    return PutText(o->m_strUpdateURL, "UpdateURL", v, false);
}
// Asks the configuration for the folder of the current device, so the answer can differ from the
// text given to put_ComponentPath.
HRESULT CXeKvInstaller3::Dual::get_ComponentPath(BSTR* v) {
    if (!v) return E_POINTER;
    return OutText(o->m_pConfig->GetComponentFolder(xekvp::kDeviceCurrent), v);
}
HRESULT CXeKvInstaller3::Dual::put_ComponentPath(BSTR v) {
    Xe_AString path = XeKvText(v);
    o->ResolvePath(path);
    o->m_strComponentPath = path;
    o->m_pConfig->SetComponentPath(path);
    // Must follow SetComponentPath: what is stored is the folder the configuration derives from
    // the new path, the same one the getter returns.
    WriteText("ComponentPath", o->m_pConfig->GetComponentFolder(xekvp::kDeviceCurrent));
    return S_OK;
}

HRESULT CXeKvInstaller3::Dual::ParseKLFFile(BSTR file) {
    return o->ParseKLFFile(XeKvText(file));
}
HRESULT CXeKvInstaller3::Dual::get_Launch(BOOL* v) {
    if (!v) return E_POINTER;
    *v = o->m_bLaunch;
    return S_OK;
}
// Kept in memory only, as are ReInstall, PreVersionCompare and NotLaunchForErr; none of these
// setters writes to the instance key.
HRESULT CXeKvInstaller3::Dual::put_Launch(BOOL v) {
    o->m_bLaunch = (short)v;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_ReInstall(BOOL* v) {
    if (!v) return E_POINTER;
    *v = o->m_bReInstall;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_ReInstall(BOOL v) {
    o->m_bReInstall = (short)v;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_DeviceType(BSTR* v) {
    return GetText(o->m_strDeviceType, v);
}
HRESULT CXeKvInstaller3::Dual::put_DeviceType(BSTR v) {
    o->m_strDeviceType = XeKvText(v);
    o->m_pConfig->SetDeviceType(o->m_strDeviceType);
    // Before initialisation only the member and the configuration are set. Afterwards the defaults
    // are written again and the device type is resolved anew.
    if (o->m_bInitialised) {
        o->WriteRuntimeDefaults();
        o->ResolveDeviceType();
    }
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_UResource(BSTR* v) {
    return GetInstanceText("UResource", v, nullptr);
}
HRESULT CXeKvInstaller3::Dual::put_UResource(BSTR v) {
    return PutPath(o->m_strUResource, "UResource", v);
}
HRESULT CXeKvInstaller3::Dual::get_UpdateHandle(BSTR* v) {
    return v ? OutText(o->m_strUpdateHandle, v) : S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_UpdateHandle(BSTR v) {
    // The null name keeps the handle out of the settings.
    return PutText(o->m_strUpdateHandle, nullptr, v, false);
}

HRESULT CXeKvInstaller3::Dual::get_Retry(LONG* v) {
    if (!v) return E_POINTER;
    *v = o->m_nRetry;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_Retry(LONG v) {
    // The number is taken as given, with no range check, and the same holds for TimeOut.
    o->m_nRetry = v;
    WriteNumber("Retry", v);
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_TimeOut(LONG* v) {
    if (!v) return E_POINTER;
    *v = o->m_nTimeOut;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_TimeOut(LONG v) {
    o->m_nTimeOut = v;
    WriteNumber("TimeOut", v);
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_PreVersionCompare(BOOL* v) {
    if (v) *v = o->m_bPreVersionCompare;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_PreVersionCompare(BOOL v) {
    o->m_bPreVersionCompare = (short)v;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_StartImage(BSTR* v) {
    return GetText(o->m_strStartImage, v);
}
HRESULT CXeKvInstaller3::Dual::put_StartImage(BSTR v) {
    return PutPath(o->m_strStartImage, "StartImage", v);
}
HRESULT CXeKvInstaller3::Dual::get_IResource(BSTR* v) {
    return GetText(o->m_strIResource, v);
}
HRESULT CXeKvInstaller3::Dual::put_IResource(BSTR v) {
    o->m_strIResource = XeKvText(v);
    // Once initialised, the new message resource is loaded straight away; before that the name is
    // only remembered.
    if (o->m_bInitialised) {
        WriteText("IResource", o->m_strIResource);
        o->LoadMessageResource(o->m_strIResource);
    }
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_Scroll(BSTR* v) {
    return GetText(o->m_strScroll, v);
}
HRESULT CXeKvInstaller3::Dual::put_Scroll(BSTR v) {
    return PutText(o->m_strScroll, "Scroll", v, true);
}
HRESULT CXeKvInstaller3::Dual::get_SiteKey(BSTR* v) {
    return GetText(o->m_strSiteKey, v);
}
HRESULT CXeKvInstaller3::Dual::put_SiteKey(BSTR v) {
    const Xe_AString key = XeKvText(v);
    if (!key.IsEmpty()) {
        // The check applies to the decoded site and not to the key text, because the decoded form
        // is what goes into names.
        const Xe_AString site = DecodeSiteKey(key);
        // The site names the instance's registry key and folders, as the key does.
        if (!IsSingleName(site)) {
            o->ReportError("", 124, 0, 1);
            return S_OK;
        }
        // Both forms are kept: the key as given for get_SiteKey, and the decoded site as its own
        // member. Neither changes when the name is refused.
        o->m_strSiteKey = key;
        o->m_strSiteText = site;
        // Without a Key there is no instance to name yet. Unlike put_Key, this neither creates the
        // registry key nor reloads the settings.
        if (!o->m_strKey.IsEmpty()) o->BuildInstanceName();
        return S_OK;
    }
    o->m_strSiteKey = key;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_UBKImage(BSTR* v) {
    return GetText(o->m_strUBKImage, v);
}
HRESULT CXeKvInstaller3::Dual::put_UBKImage(BSTR v) {
    return PutPath(o->m_strUBKImage, "UBKImage", v);
}
HRESULT CXeKvInstaller3::Dual::get_NotLaunchForErr(BOOL* v) {
    if (!v) return E_POINTER;
    *v = o->m_bNotLaunchForErr;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_NotLaunchForErr(BOOL v) {
    o->m_bNotLaunchForErr = (short)v;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_UseSetProxy(BOOL* v) {
    return GetInstanceFlag("UseSetProxy", v);
}
HRESULT CXeKvInstaller3::Dual::put_UseSetProxy(BOOL v) {
    // Only the low 16 bits decide, the width of a VARIANT_BOOL: -1 and 1 turn it on, 0x10000 does
    // not.
    const bool on = (v & 0xFFFF) != 0;
    o->m_nUseGivenProxy = on ? 1 : 0;
    WriteText("UseSetProxy", TrueFalse(on));
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_ProxyVal(BSTR* v) {
    // The member serves as fallback, so a proxy text that has not reached the settings can still
    // be read back once Key is set.
    return GetInstanceText("ProxyVal", v, &o->m_strProxyVal);
}
HRESULT CXeKvInstaller3::Dual::put_ProxyVal(BSTR v) {
    return PutText(o->m_strProxyVal, "ProxyVal", v, false);
}
HRESULT CXeKvInstaller3::Dual::IgnoreKestrovaSize(BOOL v) {
    // Only VARIANT_TRUE, -1, switches this on; a plain 1 gives 0.
    o->m_nIgnoreSize = v == VARIANT_TRUE ? 1 : 0;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_UpdateKillKestrova(BSTR* v) {
    return v ? OutText(o->m_strUpdateKill, v) : S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_UpdateKillKestrova(BSTR v) {
    Xe_AString text = XeKvText(v);
    // An empty text selects the default, and the getter then returns "CONFIRM" and not an empty
    // string.
    if (text.IsEmpty()) text = "CONFIRM";
    o->m_strUpdateKill = text;
    // The mode is derived from the text, so the two must change together.
    o->m_nKillMode = KillModeOf(text);
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::get_EventReturn(VARIANT* v) {
    // VariantCopy clears its destination first, so v must point to an initialised VARIANT.
    return v ? VariantCopy(v, &o->m_varEventReturn) : S_OK;
}
HRESULT CXeKvInstaller3::Dual::put_EventReturn(VARIANT v) {
    // The member gets its own copy and its former content is freed; the argument still belongs to
    // the caller.
    return VariantCopy(&o->m_varEventReturn, &v);
}

// One entry for several functions, chosen by name without regard to case. An unknown name gives
// E_NOTIMPL, and the output argument is not used.
HRESULT CXeKvInstaller3::Dual::Reserved(BSTR id, VARIANT args, VARIANT*, VARIANT* ret) {
    const Xe_AString name = XeKvText(id);
    if (!name.CompareNoCase("AliasToReal")) {
        // With any other argument type the call still returns S_OK but leaves ret untouched.
        if (args.vt == VT_BSTR) {
            Xe_AString out;
            o->m_pConfig->ExpandAlias(XeKvText(args.bstrVal), out, xekvp::kDeviceCurrent);
            if (ret) {
                // Clearing first frees whatever ret held, so ret must be initialised on entry.
                VariantClear(ret);
                ret->vt = VT_BSTR;
                ret->bstrVal = XeKvBstr(out);
            }
        }
        return S_OK;
    }
    if (!name.CompareNoCase("IsIeProtectedMode")) {
        // No browser's protected mode exists here: nothing is loaded, the answer is 0.
        if (ret) {
            VariantClear(ret);
            ret->vt = VT_BOOL;
            ret->boolVal = VARIANT_FALSE;
        }
        return S_OK;
    }
    if (!name.CompareNoCase("LaunchUpdater")) {
        // An argument that is not a string is passed to the updater as an empty text.
        const Xe_AString text = args.vt == VT_BSTR ? XeKvText(args.bstrVal) : Xe_AString();
        // The updater runs even when the caller takes no result; its number is returned in ret and
        // does not affect the HRESULT.
        const LONG result = o->RunUpdater(text);
        if (ret) {
            VariantClear(ret);
            ret->vt = VT_I4;
            ret->lVal = result;
        }
        return S_OK;
    }
    return E_NOTIMPL;
}

HRESULT CXeKvInstaller3::Dual::CreateObject(BSTR, IDispatch**) {
    return E_NOTIMPL;
}

HRESULT CXeKvInstaller3::Dual::IsUACEnabled(BOOL* v) {
    if (!v) return E_INVALIDARG;
    // User Account Control arrived with Vista, so earlier systems answer 0 without a registry
    // read.
    if (!XeIsVistaOrLater()) {
        *v = 0;
        return S_OK;
    }
    *v = -1;
    Xe_RegistryWin32 reg;
    if (reg.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                 KEY_READ)) {
        // The answer starts as -1 and drops to 0 only if EnableLUA is read and is 0. A missing key
        // or value therefore counts as enabled.
        DWORD lua = 1;
        if (reg.ReadDword("EnableLUA", &lua) && lua == 0) *v = 0;
        reg.Close();
    }
    return S_OK;
}

HRESULT CXeKvInstaller3::Dual::IsElevatedProcess(BOOL* v) {
    if (!v) return E_INVALIDARG;
    *v = 0;
    BOOL uac = 0;
    const HRESULT hr = IsUACEnabled(&uac);
    if (FAILED(hr)) return hr;
    // With UAC off or absent the answer stays 0, even for a process run by an administrator.
    if (!uac) return S_OK;
    *v = XeIsElevatedProcess() ? -1 : 0;
    return S_OK;
}

// The same expansion as Reserved's "AliasToReal", but with a plain string result and E_INVALIDARG
// for a null pointer.
HRESULT CXeKvInstaller3::Dual::AliasToRealPath(BSTR path, BSTR* out) {
    if (!out) return E_INVALIDARG;
    Xe_AString real;
    o->m_pConfig->ExpandAlias(XeKvText(path), real, xekvp::kDeviceCurrent);
    *out = XeKvBstr(real);
    return S_OK;
}

HRESULT CXeKvInstaller3::Dual::IsAdministratorsGroup(BOOL* v) {
    if (!v) return E_INVALIDARG;
    *v = XeIsAdministratorsGroup() ? -1 : 0;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::IsPowerUsersGroup(BOOL* v) {
    if (!v) return E_INVALIDARG;
    *v = XeIsPowerUsersGroup() ? -1 : 0;
    return S_OK;
}
HRESULT CXeKvInstaller3::Dual::SetReferer(BSTR v) {
    // Kept in memory only; the interface offers no getter for it.
    o->m_strReferer = XeKvText(v);
    return S_OK;
}

// ---- the update run, launches and shortcuts: built with the update engine and the
// settings code.

HRESULT CXeKvInstaller3::Dual::StartDownload() {
    o->InitOnce();
    return E_NOTIMPL;
}
HRESULT CXeKvInstaller3::Dual::Stop() {
    return E_NOTIMPL;
}
HRESULT CXeKvInstaller3::Dual::Run() {
    o->InitOnce();
    return E_NOTIMPL;
}
HRESULT CXeKvInstaller3::Dual::ExistVersionUpCnt(BOOL*) {
    o->InitOnce();
    return E_NOTIMPL;
}
HRESULT CXeKvInstaller3::Dual::MakeShortCut(BSTR, BSTR, BSTR, BSTR, BSTR) {
    o->InitOnce();
    return E_NOTIMPL;
}
HRESULT CXeKvInstaller3::Dual::IsKestrovaRunning(BOOL*) {
    return E_NOTIMPL;
}
