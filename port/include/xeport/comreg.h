// Registration of in-process servers and ActiveX controls for the current user:
// classes, ProgIDs, property pages, type libraries and component categories below
// HKEY_CURRENT_USER "SoftWare\Classes", the per-user branch of the class registry
// that CoCreateInstance reads; and the class library's own registration of
// controls, pages and type libraries, the machine-wide one, below
// HKEY_CLASSES_ROOT (whose writes the registry keeps in the user's half: the same
// keys). The machine-wide category calls go through the
// system's component categories manager, which this system does not have: they
// answer REGDB_E_CLASSNOTREG (nothing here takes the machine-wide way).
//
// Identifiers are written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case;
// every value is REG_SZ. A module's "short path name" is its absolute path.
#pragma once

#include "xeport/com.h"
#include "xeport/oleauto.h"
#include "xeport/windef.h"

typedef GUID CATID;
typedef const GUID& REFCATID;

// {7DD95801-9882-11CF-9FA9-00AA006C42C4}, "Controls that are safely scriptable".
inline const CATID CATID_SafeForScripting = {0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
// {7DD95802-9882-11CF-9FA9-00AA006C42C4}, "Controls safely initializable from
// persistent data".
inline const CATID CATID_SafeForInitializing = {0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
// {0002E005-0000-0000-C000-000000000046}
inline const CLSID CLSID_StdComponentCategoriesMgr = {0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0002E012-0000-0000-C000-000000000046}
inline const IID IID_ICatRegister = {0x0002E012, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

class ICatRegister : public IUnknown {
public:
    STDMETHOD(RegisterCategories)(ULONG count, CATEGORYINFO* infos) PURE;
    STDMETHOD(UnRegisterCategories)(ULONG count, CATID* ids) PURE;
    STDMETHOD(RegisterClassImplCategories)(REFCLSID clsid, ULONG count, CATID* ids) PURE;
    STDMETHOD(UnRegisterClassImplCategories)(REFCLSID clsid, ULONG count, CATID* ids) PURE;
    STDMETHOD(RegisterClassReqCategories)(REFCLSID clsid, ULONG count, CATID* ids) PURE;
    STDMETHOD(UnRegisterClassReqCategories)(REFCLSID clsid, ULONG count, CATID* ids) PURE;
};

extern "C" {
// Machine-wide: the categories manager registers the category (locale 0x409, the
// description cut to 127 characters) or marks the class; the manager's creation
// failure otherwise.
XE_PORT_COM_API HRESULT XeCreateComponentCategory(REFCATID catid, LPCWSTR description);
XE_PORT_COM_API HRESULT XeRegisterClassImplCategory(REFCLSID clsid, REFCATID catid);

// "Component Categories\{category}" with "409" = the description, written only
// when that value is missing or empty; S_OK, or the registry's error OR 0x80070000.
XE_PORT_COM_API HRESULT XeCreateComponentCategoryPerUser(REFCATID catid, LPCWSTR description);
// "CLSID\{class}\Implemented Categories\{category}", no values.
XE_PORT_COM_API HRESULT XeRegisterClassImplCategoryPerUser(REFCLSID clsid, REFCATID catid);

// The type library of the module's file (or of the file named, in the module's
// folder) is loaded, its id compared with libId and registered for the user
// (RegisterTypeLibForUser); FALSE when it cannot be loaded, is another library or
// does not register.
XE_PORT_COM_API BOOL XeRegisterTypeLibPerUser(HINSTANCE module, REFGUID libId, LPCWSTR typeLibFile,
                                              LPCWSTR helpDir);
XE_PORT_COM_API BOOL XeUnregisterTypeLibPerUser(REFGUID libId, WORD major, WORD minor, LCID lcid);

// A control class with its ProgID: "CLSID\{class}" = the type name (string
// typeNameId of the module, else the class id text), "ProgID", "InprocServer32"
// (the module's path, "ThreadingModel" "Apartment"), "ToolboxBitmap32" ("path,
// bitmapId"), "MiscStatus" "0" and "MiscStatus\1" (miscStatus in decimal),
// "Control" "", "TypeLib" and "Version" ("major.minor"); "{ProgID}" = the type
// name and "{ProgID}\CLSID". Existing values are overwritten. The registration
// flags are not used: the threading model is always "Apartment" and the class is
// always a control. FALSE on the first registry failure (what was written stays).
XE_PORT_COM_API BOOL XeOleRegisterClassPerUser(HINSTANCE module, REFCLSID clsid, LPCWSTR progId,
                                               UINT typeNameId, UINT bitmapId, int regFlags,
                                               DWORD miscStatus, REFGUID typeLib, WORD major,
                                               WORD minor);
// A property page: "CLSID\{class}" = its name (string nameId, else the class id
// text) and "InprocServer32" = the module's path.
XE_PORT_COM_API BOOL XeOleRegisterPropertyPageClassPerUser(HINSTANCE module, REFCLSID clsid,
                                                           UINT nameId, int regFlags);
// Deletes "{ProgID}" (when given) and "CLSID\{class}" with everything below them;
// TRUE also when they were not there.
XE_PORT_COM_API BOOL XeOleUnregisterClassPerUser(REFCLSID clsid, LPCWSTR progId);
}

// Registration flags of the class library's registration.
enum {
    afxRegDefault = 0x0000,
    afxRegInsertable = 0x0001,
    afxRegApartmentThreading = 0x0002,
    afxRegFreeThreading = 0x0004,
    afxRegBothThreading = 0x0006,
};

// The same keys as the per-user calls above, below HKEY_CLASSES_ROOT; the
// threading model follows the flags ("Apartment", "Free", "Both", none without
// one of them) and the type library goes through RegisterTypeLib.
XE_PORT_COM_API BOOL AfxOleRegisterTypeLib(HINSTANCE module, REFGUID libId,
                                           LPCWSTR typeLibFile = nullptr, LPCWSTR helpDir = nullptr);
XE_PORT_COM_API BOOL AfxOleUnregisterTypeLib(REFGUID libId, WORD major = 0, WORD minor = 0,
                                             LCID lcid = 0);
XE_PORT_COM_API BOOL AfxOleRegisterControlClass(HINSTANCE module, REFCLSID clsid, LPCWSTR progId,
                                                UINT typeNameId, UINT bitmapId, int regFlags,
                                                DWORD miscStatus, REFGUID typeLib, WORD major,
                                                WORD minor);
XE_PORT_COM_API BOOL AfxOleRegisterPropertyPageClass(HINSTANCE module, REFCLSID clsid, UINT nameId,
                                                     int regFlags = afxRegDefault);
// Deletes "{ProgID}" (when given) and "CLSID\{class}" with everything below them;
// TRUE also when they were not there.
XE_PORT_COM_API BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCWSTR progId);
