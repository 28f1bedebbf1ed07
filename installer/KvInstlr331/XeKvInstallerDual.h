// The dual face of the installer control: IXeKvInstaller321's slots, and its
// IDispatch over the type library.
#pragma once

#include <xeport/typeinfo.h>

#include "installer/KvInstlr331/XeKvInstaller3.h"

// Gives the control's callers two routes to the same members: a vtable call lands directly on a
// method, while a dispatch call goes from Invoke through the type library to InvokeMember, which
// calls that same method. The object keeps no settings of its own; values live in the owning
// control, and reference counts are forwarded to it. Setters change the owner's member first and
// write to the instance's settings only once the control is initialised. Some getters read the
// member and others the stored value, so the two can differ before initialisation.
class CXeKvInstaller3::Dual final : public IXeKvInstaller321, public xeport::ITypeInvokeTarget {
public:
    // The owner must outlive this object, which uses the pointer in nearly every call and never
    // checks it.
    explicit Dual(CXeKvInstaller3* owner);

    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The library describes one interface, so the locale arguments of these four dispatch methods
    // have no effect.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override;
    // Called back during Invoke with the arguments already separated. A new interface member needs
    // a case here as well as its own method, or dispatch callers get DISP_E_MEMBERNOTFOUND.
    HRESULT InvokeMember(MEMBERID memid, INVOKEKIND kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO* excep) override;

    // The slot order comes from IXeKvInstaller321 and not from the order here; override makes a
    // signature that drifts from the interface fail to compile.
    HRESULT get_VersionLocalFile(BSTR* pVal) override;
    HRESULT StartDownload() override;
    HRESULT get_ErrorCode(LONG* pVal) override;
    HRESULT get_ErrorMsg(BSTR* pVal) override;
    HRESULT get_Debug(BOOL* pVal) override;
    HRESULT put_Debug(BOOL newVal) override;
    HRESULT Stop() override;
    HRESULT AddAlias(BSTR pId, BSTR pDefaultURL, BSTR DeviceType) override;
    HRESULT get_Top(LONG* pVal) override;
    HRESULT put_Top(LONG newVal) override;
    HRESULT get_Left(LONG* pVal) override;
    HRESULT put_Left(LONG newVal) override;
    HRESULT get_Width(BSTR* pVal) override;
    HRESULT put_Width(BSTR newVal) override;
    HRESULT get_Height(BSTR* pVal) override;
    HRESULT put_Height(BSTR newVal) override;
    HRESULT get_OnlyOne(BOOL* pVal) override;
    HRESULT put_OnlyOne(BOOL newVal) override;
    HRESULT get_Resource(BSTR* pVal) override;
    HRESULT put_Resource(BSTR newVal) override;
    HRESULT get_Key(BSTR* pVal) override;
    // Set this before properties that depend on the instance: several getters leave their out
    // value alone while Key is empty.
    HRESULT put_Key(BSTR newVal) override;
    HRESULT get_StartXML(BSTR* pVal) override;
    HRESULT put_StartXML(BSTR newVal) override;
    HRESULT get_GlobalVal(BSTR* pVal) override;
    HRESULT put_GlobalVal(BSTR newVal) override;
    HRESULT get_Version(BSTR* pVal) override;
    HRESULT put_Version(BSTR newVal) override;
    HRESULT DPInfo(BSTR bstrDPInfo) override;
    HRESULT get_UpdateURL(BSTR* pVal) override;
    HRESULT put_UpdateURL(BSTR newVal) override;
    HRESULT get_ComponentPath(BSTR* pVal) override;
    HRESULT put_ComponentPath(BSTR newVal) override;
    HRESULT Run() override;
    HRESULT ParseKLFFile(BSTR bstrKlfFile) override;
    HRESULT get_Launch(BOOL* pVal) override;
    HRESULT put_Launch(BOOL newVal) override;
    HRESULT get_ReInstall(BOOL* pVal) override;
    HRESULT put_ReInstall(BOOL newVal) override;
    HRESULT get_DeviceType(BSTR* pVal) override;
    HRESULT put_DeviceType(BSTR newVal) override;
    HRESULT get_UResource(BSTR* pVal) override;
    HRESULT put_UResource(BSTR newVal) override;
    HRESULT get_UpdateHandle(BSTR* pVal) override;
    HRESULT put_UpdateHandle(BSTR newVal) override;
    HRESULT ExistVersionUpCnt(BOOL* pbExist) override;
    HRESULT get_Retry(LONG* pVal) override;
    HRESULT put_Retry(LONG newVal) override;
    HRESULT get_TimeOut(LONG* pVal) override;
    HRESULT put_TimeOut(LONG newVal) override;
    HRESULT get_PreVersionCompare(BOOL* pVal) override;
    HRESULT put_PreVersionCompare(BOOL newVal) override;
    HRESULT get_StartImage(BSTR* pVal) override;
    HRESULT put_StartImage(BSTR newVal) override;
    HRESULT get_IResource(BSTR* pVal) override;
    HRESULT put_IResource(BSTR newVal) override;
    HRESULT MakeShortCut(BSTR bstrExeName, BSTR bstrCommand, BSTR bstrShortcutName, BSTR bstrIConPath, BSTR bstrPos) override;
    HRESULT get_Scroll(BSTR* pVal) override;
    HRESULT put_Scroll(BSTR newVal) override;
    HRESULT get_SiteKey(BSTR* pVal) override;
    HRESULT put_SiteKey(BSTR newVal) override;
    HRESULT get_UBKImage(BSTR* pVal) override;
    HRESULT put_UBKImage(BSTR newVal) override;
    HRESULT get_NotLaunchForErr(BOOL* pVal) override;
    HRESULT put_NotLaunchForErr(BOOL newVal) override;
    HRESULT get_UseSetProxy(BOOL* pVal) override;
    HRESULT put_UseSetProxy(BOOL newVal) override;
    HRESULT get_ProxyVal(BSTR* pVal) override;
    HRESULT put_ProxyVal(BSTR newVal) override;
    HRESULT IgnoreKestrovaSize(BOOL newVal) override;
    HRESULT get_UpdateKillKestrova(BSTR* pVal) override;
    HRESULT put_UpdateKillKestrova(BSTR newVal) override;
    HRESULT get_EventReturn(VARIANT* pVal) override;
    // The VARIANT comes by value and remains the caller's to clear.
    HRESULT put_EventReturn(VARIANT newVal) override;
    HRESULT Reserved(BSTR bstrID, VARIANT varArgs, VARIANT* pvarOutput, VARIANT* pvarRet) override;
    HRESULT CreateObject(BSTR ProgID, IDispatch** ppDisp) override;
    // True is reported as -1 by this query, the elevation query and the two group queries, so test
    // for non-zero and not for 1.
    HRESULT IsUACEnabled(BOOL* pbEnabled) override;
    HRESULT IsElevatedProcess(BOOL* pbElevated) override;
    HRESULT IsKestrovaRunning(BOOL* pbRunning) override;
    HRESULT AliasToRealPath(BSTR bstrAliasedPath, BSTR* pbstrRealPath) override;
    HRESULT IsAdministratorsGroup(BOOL* pbResult) override;
    HRESULT IsPowerUsersGroup(BOOL* pbResult) override;
    HRESULT SetReferer(BSTR newVal) override;

private:
    // Each successful call yields a reference that has to be released.
    HRESULT Info(ITypeInfo** out);
    // Silent before initialisation, and it reports no failure to the setter.
    void WriteText(const char* name, const char* value);
    void WriteNumber(const char* name, LONG value);
    HRESULT PutPlacement(LONG& member, const char* name, LONG v);
    // Static because it needs only the value passed in; the caller picks which of the owner's
    // members that is.
    static HRESULT GetPlacement(LONG member, LONG* v);
    static HRESULT GetText(const Xe_AString& member, BSTR* v);
    // The member is passed by reference and belongs to the owner, so the change outlasts the call.
    HRESULT PutText(Xe_AString& member, const char* name, BSTR v, bool unlessEmpty);
    HRESULT PutPath(Xe_AString& member, const char* name, BSTR v);
    // A null fallback means that a missing value is returned as an empty string.
    HRESULT GetInstanceText(const char* name, BSTR* v, const Xe_AString* fallback);
    HRESULT GetInstanceFlag(const char* name, BOOL* v);

    // Not counted, and set once in the constructor.
    CXeKvInstaller3* o;
};
