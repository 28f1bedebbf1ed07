// Type information: ITypeInfo and ITypeLib with the records Automation clients
// read, type libraries built in C++ (TypeLibBuilder) or read from a description
// text (LoadTypeLib), their registration under HKEY_CLASSES_ROOT "TypeLib" and
// "Interface", and the standard implementation of IDispatch over type
// information (DispInvoke, DispGetIDsOfNames).
//
// Linux adaptations:
// - LoadTypeLib takes a module ("x.so", or "x.dll"/"x.ocx" loaded as "x.so"),
//   which must export DllGetTypeLib (see LPFNGETTYPELIB), or a description text
//   file (format in TypeLibFromText). There are no binary type-library files.
// - ITypeInfo::Invoke reaches its instance through xeport::ITypeInvokeTarget in
//   place of the instance's virtual-function table.
// - Type descriptions (TYPEATTR, FUNCDESC, VARDESC) are owned by their type
//   information: Release* only accept them back, and they stay valid while the
//   type information is referenced.
#pragma once

#include "xeport/oleauto.h"

#include <initializer_list>
#include <string>
#include <vector>

typedef enum tagTYPEKIND {
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
} TYPEKIND;

typedef enum tagSYSKIND { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 } SYSKIND;

typedef enum tagFUNCKIND {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
} FUNCKIND;

typedef enum tagINVOKEKIND {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;

typedef enum tagCALLCONV {
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_PASCAL,
    CC_MACPASCAL,
    CC_STDCALL,
    CC_FPFASTCALL,
    CC_SYSCALL,
    CC_MPWCDECL,
    CC_MPWPASCAL,
    CC_MAX
} CALLCONV;

typedef enum tagVARKIND { VAR_PERINSTANCE = 0, VAR_STATIC, VAR_CONST, VAR_DISPATCH } VARKIND;

typedef enum tagTYPEFLAGS {
    TYPEFLAG_FAPPOBJECT = 0x1,
    TYPEFLAG_FCANCREATE = 0x2,
    TYPEFLAG_FLICENSED = 0x4,
    TYPEFLAG_FPREDECLID = 0x8,
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FCONTROL = 0x20,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FNONEXTENSIBLE = 0x80,
    TYPEFLAG_FOLEAUTOMATION = 0x100,
    TYPEFLAG_FRESTRICTED = 0x200,
    TYPEFLAG_FAGGREGATABLE = 0x400,
    TYPEFLAG_FREPLACEABLE = 0x800,
    TYPEFLAG_FDISPATCHABLE = 0x1000,
    TYPEFLAG_FREVERSEBIND = 0x2000,
    TYPEFLAG_FPROXY = 0x4000
} TYPEFLAGS;

typedef enum tagFUNCFLAGS {
    FUNCFLAG_FRESTRICTED = 0x1,
    FUNCFLAG_FSOURCE = 0x2,
    FUNCFLAG_FBINDABLE = 0x4,
    FUNCFLAG_FREQUESTEDIT = 0x8,
    FUNCFLAG_FDISPLAYBIND = 0x10,
    FUNCFLAG_FDEFAULTBIND = 0x20,
    FUNCFLAG_FHIDDEN = 0x40,
    FUNCFLAG_FUSESGETLASTERROR = 0x80,
    FUNCFLAG_FDEFAULTCOLLELEM = 0x100,
    FUNCFLAG_FUIDEFAULT = 0x200,
    FUNCFLAG_FNONBROWSABLE = 0x400,
    FUNCFLAG_FREPLACEABLE = 0x800,
    FUNCFLAG_FIMMEDIATEBIND = 0x1000
} FUNCFLAGS;

typedef enum tagVARFLAGS {
    VARFLAG_FREADONLY = 0x1,
    VARFLAG_FSOURCE = 0x2,
    VARFLAG_FBINDABLE = 0x4,
    VARFLAG_FREQUESTEDIT = 0x8,
    VARFLAG_FDISPLAYBIND = 0x10,
    VARFLAG_FDEFAULTBIND = 0x20,
    VARFLAG_FHIDDEN = 0x40,
    VARFLAG_FRESTRICTED = 0x80,
    VARFLAG_FDEFAULTCOLLELEM = 0x100,
    VARFLAG_FUIDEFAULT = 0x200,
    VARFLAG_FNONBROWSABLE = 0x400,
    VARFLAG_FREPLACEABLE = 0x800,
    VARFLAG_FIMMEDIATEBIND = 0x1000
} VARFLAGS;

typedef enum tagLIBFLAGS {
    LIBFLAG_FRESTRICTED = 0x1,
    LIBFLAG_FCONTROL = 0x2,
    LIBFLAG_FHIDDEN = 0x4,
    LIBFLAG_FHASDISKIMAGE = 0x8
} LIBFLAGS;

#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2
#define IMPLTYPEFLAG_FRESTRICTED 0x4
#define IMPLTYPEFLAG_FDEFAULTVTABLE 0x8

#define PARAMFLAG_NONE 0x00
#define PARAMFLAG_FIN 0x01
#define PARAMFLAG_FOUT 0x02
#define PARAMFLAG_FLCID 0x04
#define PARAMFLAG_FRETVAL 0x08
#define PARAMFLAG_FOPT 0x10
#define PARAMFLAG_FHASDEFAULT 0x20
#define PARAMFLAG_FHASCUSTDATA 0x40

#define IDLFLAG_NONE PARAMFLAG_NONE
#define IDLFLAG_FIN PARAMFLAG_FIN
#define IDLFLAG_FOUT PARAMFLAG_FOUT
#define IDLFLAG_FLCID PARAMFLAG_FLCID
#define IDLFLAG_FRETVAL PARAMFLAG_FRETVAL

struct TYPEDESC;
struct ARRAYDESC;

struct TYPEDESC {
    union {
        TYPEDESC* lptdesc;  // VT_PTR, VT_SAFEARRAY: the element type
        ARRAYDESC* lpadesc; // VT_CARRAY
        HREFTYPE hreftype;  // VT_USERDEFINED (never 0)
    };
    VARTYPE vt;
};

struct ARRAYDESC {
    TYPEDESC tdescElem;
    USHORT cDims;
    SAFEARRAYBOUND rgbounds[1];
};

struct PARAMDESCEX {
    ULONG cBytes;
    VARIANTARG varDefaultValue;
};
typedef PARAMDESCEX* LPPARAMDESCEX;

struct PARAMDESC {
    LPPARAMDESCEX pparamdescex; // with PARAMFLAG_FHASDEFAULT
    USHORT wParamFlags;
};

struct IDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};

struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};
typedef ELEMDESC* LPELEMDESC;

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias; // TKIND_ALIAS: the type it stands for
    IDLDESC idldescType;
};
typedef TYPEATTR* LPTYPEATTR;

struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};
typedef FUNCDESC* LPFUNCDESC;

struct VARDESC {
    MEMBERID memid;
    LPOLESTR lpstrSchema;
    union {
        ULONG oInst;
        VARIANT* lpvarValue; // VAR_CONST
    };
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
};
typedef VARDESC* LPVARDESC;

struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};
typedef TLIBATTR* LPTLIBATTR;

class ITypeInfo : public IUnknown {
public:
    STDMETHOD(GetTypeAttr)(TYPEATTR** ppTypeAttr) PURE;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
    STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** ppFuncDesc) PURE;
    STDMETHOD(GetVarDesc)(UINT index, VARDESC** ppVarDesc) PURE;
    STDMETHOD(GetNames)(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) PURE;
    STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* pRefType) PURE;
    STDMETHOD(GetImplTypeFlags)(UINT index, INT* pImplTypeFlags) PURE;
    STDMETHOD(GetIDsOfNames)(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) PURE;
    STDMETHOD(Invoke)(void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;
    STDMETHOD(GetDocumentation)(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                DWORD* pdwHelpContext, BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetDllEntry)(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName,
                           BSTR* pBstrName, WORD* pwOrdinal) PURE;
    STDMETHOD(GetRefTypeInfo)(HREFTYPE hRefType, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(AddressOfMember)(MEMBERID memid, INVOKEKIND invKind, void** ppv) PURE;
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) PURE;
    STDMETHOD(GetMops)(MEMBERID memid, BSTR* pBstrMops) PURE;
    STDMETHOD(GetContainingTypeLib)(ITypeLib** ppTLib, UINT* pIndex) PURE;
    STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* pTypeAttr) PURE;
    STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* pFuncDesc) PURE;
    STDMETHOD_(void, ReleaseVarDesc)(VARDESC* pVarDesc) PURE;
};
typedef ITypeInfo* LPTYPEINFO;

class ITypeLib : public IUnknown {
public:
    STDMETHOD_(UINT, GetTypeInfoCount)() PURE;
    STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetTypeInfoType)(UINT index, TYPEKIND* pTKind) PURE;
    STDMETHOD(GetTypeInfoOfGuid)(REFGUID guid, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetLibAttr)(TLIBATTR** ppTLibAttr) PURE;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
    // index -1 documents the library itself.
    STDMETHOD(GetDocumentation)(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                DWORD* pdwHelpContext, BSTR* pBstrHelpFile) PURE;
    // Without regard to case; on a match the name is rewritten in the case the
    // library holds.
    STDMETHOD(IsName)(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) PURE;
    STDMETHOD(FindName)(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo,
                        MEMBERID* rgMemId, USHORT* pcFound) PURE;
    STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* pTLibAttr) PURE;
};
typedef ITypeLib* LPTYPELIB;

// Entry point a module exports so that LoadTypeLib can take the module's path.
typedef HRESULT (*LPFNGETTYPELIB)(ITypeLib** out);

namespace xeport {
// The type library a module builds in memory (TypeLibBuilder), made on first use
// and kept while the module is loaded: what its DllGetTypeLib hands out.
class XE_PORT_COM_API BuiltTypeLib {
public:
    explicit BuiltTypeLib(LPFNGETTYPELIB build) : m_build(build) {}
    ~BuiltTypeLib();
    BuiltTypeLib(const BuiltTypeLib&) = delete;
    BuiltTypeLib& operator=(const BuiltTypeLib&) = delete;
    // One reference for the caller; the builder's failure otherwise (asked again
    // next time).
    HRESULT Get(ITypeLib** out);

private:
    LPFNGETTYPELIB m_build;
    ITypeLib* m_lib = nullptr;
};
} // namespace xeport

typedef enum tagREGKIND { REGKIND_DEFAULT, REGKIND_REGISTER, REGKIND_NONE } REGKIND;

extern "C" {
// A module or a description file; TYPE_E_CANTLOADLIBRARY when the file cannot
// be read or the module gives no library, TYPE_E_UNSUPFORMAT for text that is
// not a valid description.
XE_PORT_COM_API HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out);
XE_PORT_COM_API HRESULT LoadTypeLibEx(LPCOLESTR file, REGKIND kind, ITypeLib** out);
// The registered library with that major version and the highest minor version
// at least the one asked; locale lcid, else its primary language, else 0.
// TYPE_E_LIBNOTREGISTERED when none.
XE_PORT_COM_API HRESULT LoadRegTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid,
                                       ITypeLib** out);
XE_PORT_COM_API HRESULT QueryPathOfRegTypeLib(REFGUID libId, USHORT major, USHORT minor,
                                              LCID lcid, LPBSTR path);
// Writes HKEY_CLASSES_ROOT "TypeLib\{lib}\<major>.<minor>" (hexadecimal version
// numbers, as Windows names the key) with "<lcid>\win64" = path, "FLAGS" and
// "HELPDIR", and for every dispatch or Automation interface "Interface\{iid}"
// with its name, "ProxyStubClsid32" and "TypeLib" (the library and the value
// "Version" = "<major>.<minor>" in decimal). The ForUser forms write the same
// below HKEY_CURRENT_USER "Software\Classes"; the store's HKEY_CLASSES_ROOT
// writes go there too, so both reach the same keys here.
XE_PORT_COM_API HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir);
XE_PORT_COM_API HRESULT RegisterTypeLibForUser(ITypeLib* lib, OLECHAR* fullPath,
                                               OLECHAR* helpDir);
// Removes that version's key (the library key too when no version is left) and
// the interface keys that name the library.
XE_PORT_COM_API HRESULT UnRegisterTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid,
                                          SYSKIND syskind);
XE_PORT_COM_API HRESULT UnRegisterTypeLibForUser(REFGUID libId, WORD major, WORD minor,
                                                 LCID lcid, SYSKIND syskind);

// IDispatch over type information: GetIDsOfNames by member and parameter names
// (without regard to case; parameters get their position as identifier), and
// Invoke through ITypeInfo::Invoke.
XE_PORT_COM_API HRESULT DispGetIDsOfNames(ITypeInfo* info, LPOLESTR* names, UINT cNames,
                                          DISPID* ids);
XE_PORT_COM_API HRESULT DispInvoke(void* instance, ITypeInfo* info, DISPID member, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                   UINT* argErr);
}

namespace xeport {

// The instance that ITypeInfo::Invoke calls. Invoke has by then found the
// member, checked the argument count and converted the arguments:
// - args holds the parameters in declaration order, [retval] left out, a
//   property put's value last;
// - an [in] parameter comes converted to its declared type (a VARIANT
//   parameter as the caller passed it); a by-reference parameter is a VT_BYREF
//   variant pointing at the caller's storage, so writing through it writes back;
// - an omitted optional parameter is its default value, or VT_ERROR with
//   DISP_E_PARAMNOTFOUND when it has none.
// result is VT_EMPTY on entry and receives the return or [retval] value; it is
// never null. The arguments are Invoke's: the member must not clear them.
class ITypeInvokeTarget {
public:
    virtual HRESULT InvokeMember(MEMBERID memid, INVOKEKIND kind, VARIANT* args, UINT count,
                                 VARIANT* result, EXCEPINFO* excep) = 0;
    virtual ~ITypeInvokeTarget() = default;
};

// One parameter of a member built with TypeLibBuilder. Types are written as in
// the description text: a base name ("long", "BSTR", "VARIANT", "IDispatch*",
// a type of the library or of the standard library), "*" for each level of
// pointer, "SAFEARRAY(type)" for an array.
struct ParamDef {
    const char16_t* type;
    const char16_t* name;
    USHORT flags = PARAMFLAG_FIN; // PARAMFLAG_*
    const VARIANT* defaultValue = nullptr; // sets PARAMFLAG_FHASDEFAULT
};

class TypeLibData;
class TypeData;
struct TypeLibBuilderAccess;

// One type under construction; owned by its TypeLibBuilder.
class XE_PORT_COM_API TypeBuilder {
public:
    TypeBuilder& SetFlags(WORD typeFlags);
    TypeBuilder& SetDoc(const char16_t* doc, DWORD helpContext = 0);
    TypeBuilder& SetVersion(WORD major, WORD minor);
    // Enumerations and modules: a constant (an I4 unless value says otherwise).
    TypeBuilder& AddConst(const char16_t* name, LONG value);
    TypeBuilder& AddConst(const char16_t* name, const VARIANT& value);
    // Dispatch interfaces: a property held as a variable (get and put).
    TypeBuilder& AddProperty(MEMBERID id, const char16_t* type, const char16_t* name,
                             WORD varFlags = 0);
    // A function; for a property put the value is the last parameter.
    TypeBuilder& AddFunc(MEMBERID id, INVOKEKIND kind, const char16_t* returnType,
                         const char16_t* name, std::initializer_list<ParamDef> params = {},
                         WORD funcFlags = 0);
    TypeBuilder& AddFunc(MEMBERID id, INVOKEKIND kind, const char16_t* returnType,
                         const char16_t* name, const ParamDef* params, size_t count,
                         WORD funcFlags = 0);
    TypeBuilder& AddMethod(MEMBERID id, const char16_t* returnType, const char16_t* name,
                           std::initializer_list<ParamDef> params = {}, WORD funcFlags = 0);
    // Documentation of the member added last.
    TypeBuilder& SetMemberDoc(const char16_t* doc, DWORD helpContext = 0);
    // Coclasses: an implemented interface by name; interfaces: the base.
    TypeBuilder& AddImplType(const char16_t* name, INT implFlags = 0);
    // Aliases: the type it stands for.
    TypeBuilder& SetAliasOf(const char16_t* type);

    // Failures are kept and reported by TypeLibBuilder::Create.
    TypeData* data() { return data_; }

private:
    friend class TypeLibBuilder;
    explicit TypeBuilder(TypeData* data) : data_(data) {}
    TypeData* data_;
};

// Builds a type library in memory. Member and type names are checked and types
// resolved at Create: TYPE_E_NAMECONFLICT for two types of one name,
// TYPE_E_UNDEFINEDTYPE for a type name that is neither in the library nor in
// the standard library (IUnknown, IDispatch, IFontDisp, IPictureDisp, Font,
// Picture, OLE_COLOR and the other OLE_ aliases), TYPE_E_DUPLICATEID for one
// identifier used twice by one kind of member, E_INVALIDARG for a malformed type
// text or a misplaced member (a constant outside an enumeration, ...).
class XE_PORT_COM_API TypeLibBuilder {
public:
    TypeLibBuilder(const char16_t* name, REFGUID libId, WORD major, WORD minor, LCID lcid = 0);
    ~TypeLibBuilder();
    TypeLibBuilder(const TypeLibBuilder&) = delete;
    TypeLibBuilder& operator=(const TypeLibBuilder&) = delete;

    void SetDoc(const char16_t* doc, const char16_t* helpFile = nullptr, DWORD helpContext = 0);
    void SetFlags(WORD libFlags);

    TypeBuilder& AddEnum(const char16_t* name, REFGUID guid = GUID_NULL);
    TypeBuilder& AddDispInterface(const char16_t* name, REFGUID iid);
    TypeBuilder& AddInterface(const char16_t* name, REFGUID iid, const char16_t* base = u"IUnknown");
    TypeBuilder& AddCoClass(const char16_t* name, REFCLSID clsid);
    TypeBuilder& AddAlias(const char16_t* name, const char16_t* type);
    TypeBuilder& AddModule(const char16_t* name);

    HRESULT Create(ITypeLib** out);

private:
    friend struct TypeLibBuilderAccess;
    TypeBuilder& Add(TYPEKIND kind, const char16_t* name, REFGUID guid);
    TypeLibData* lib_;
    std::vector<TypeBuilder*> types_;
};

// A type library from its description text (UTF-8). The format, line by line
// ("#" starts a comment; names are identifiers, texts are in double quotes with
// \" and \\ escapes; numbers are decimal or 0x hexadecimal, optionally negative):
//
//   typelib 1
//   library NAME {GUID} MAJOR.MINOR [lcid N] [flags N] [doc "TEXT"] [helpfile "TEXT"]
//   enum NAME [{GUID}]              ... const NAME = VALUE ... end
//   dispinterface NAME {GUID} [flags N] [doc "TEXT"]
//       property ID TYPE NAME [readonly] [flags N] [doc "TEXT"]
//       method|propget|propput|propputref ID TYPE NAME(PARAMS) [flags N] [doc "TEXT"]
//   end
//   interface NAME {GUID} [: BASE] ... (functions as above) ... end
//   coclass NAME {GUID} [flags N]   ... implements NAME [default] [source] [restricted] ... end
//   alias NAME TYPE
//
// Types and members also take "helpcontext N". Lines are at most 4096 bytes.
// PARAMS: comma-separated "[attr, ...] TYPE NAME" with attributes in, out,
// retval, optional, lcid and defaultvalue(VALUE) (a number or a text). TYPE as
// for ParamDef. A text value of a constant or default is a BSTR.
// On failure, *errorLine (may be null) receives the 1-based line at fault.
XE_PORT_COM_API HRESULT TypeLibFromText(const char* text, size_t size, ITypeLib** out,
                                        int* errorLine = nullptr);

// Type libraries alive in the process (for reference-count checks in tests);
// the standard library is not counted.
XE_PORT_COM_API int LiveTypeLibCount();

} // namespace xeport
