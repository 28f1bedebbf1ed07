// OLE Automation: BSTR, VARIANT, SAFEARRAY, the OLE DATE, IDispatch and its
// records, and the conversions between variant types.
//
// Linux adaptations: OLECHAR is char16_t (UTF-16); VARIANT's pointer members are
// pointer-sized, so a VARIANT is 24 bytes; the OLE DATE is a double counting days
// from 1899-12-30 (the fraction is the time of day, also for negative dates).
// VariantChangeType converts numbers, dates and booleans to and from text by
// invariant rules whatever the LCID: "." as decimal separator, no grouping,
// dates as "MM/DD/YYYY", times as "HH:MM:SS" (24 hours); see VariantChangeType.
#pragma once

#include "xeport/com.h"
#include "xeport/clock.h"
#include "xeport/codepage.h"

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef double DATE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Currency: a signed 64-bit count of ten-thousandths.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};

// 96-bit unsigned mantissa, a power-of-ten scale (0 to 28) and a sign.
struct DECIMAL {
    USHORT wReserved;
    BYTE scale;
    BYTE sign; // DECIMAL_NEG or 0
    ULONG Hi32;
    ULONGLONG Lo64;
};
#define DECIMAL_NEG ((BYTE)0x80)

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_INT_PTR = 37,
    VT_UINT_PTR = 38,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xffff,
    VT_ILLEGALMASKED = 0x0fff,
    VT_TYPEMASK = 0x0fff,
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
typedef SAFEARRAYBOUND* LPSAFEARRAYBOUND;

// Bounds are kept as Windows keeps them: rgsabound[0] describes the last
// dimension. Elements are stored with the first dimension varying fastest.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};
typedef SAFEARRAY* LPSAFEARRAY;

#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800
#define FADF_RESERVED 0xF008

class IDispatch;
class IRecordInfo;
struct VARIANT;

struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                void* byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                struct {
                    void* pvRecord;
                    IRecordInfo* pRecInfo;
                };
            };
        };
        DECIMAL decVal;
    };
};
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*), "VARIANT layout");
static_assert(sizeof(DECIMAL) == 16, "DECIMAL layout");

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (V_VT(v) & VT_BYREF)
#define V_ISARRAY(v) (V_VT(v) & VT_ARRAY)
#define V_I1(v) ((v)->cVal)
#define V_UI1(v) ((v)->bVal)
#define V_I2(v) ((v)->iVal)
#define V_UI2(v) ((v)->uiVal)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_I8(v) ((v)->llVal)
#define V_UI8(v) ((v)->ullVal)
#define V_INT(v) ((v)->intVal)
#define V_UINT(v) ((v)->uintVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ERROR(v) ((v)->scode)
#define V_BOOL(v) ((v)->boolVal)
#define V_ARRAY(v) ((v)->parray)
#define V_BYREF(v) ((v)->byref)
#define V_VARIANTREF(v) ((v)->pvarVal)
#define V_DECIMAL(v) ((v)->decVal)
#define V_I4REF(v) ((v)->plVal)
#define V_BSTRREF(v) ((v)->pbstrVal)
#define V_BOOLREF(v) ((v)->pboolVal)

// Automation error codes.
#define DISP_E_UNKNOWNINTERFACE XE_HR(0x80020001)
#define DISP_E_MEMBERNOTFOUND XE_HR(0x80020003)
#define DISP_E_PARAMNOTFOUND XE_HR(0x80020004)
#define DISP_E_TYPEMISMATCH XE_HR(0x80020005)
#define DISP_E_UNKNOWNNAME XE_HR(0x80020006)
#define DISP_E_NONAMEDARGS XE_HR(0x80020007)
#define DISP_E_BADVARTYPE XE_HR(0x80020008)
#define DISP_E_EXCEPTION XE_HR(0x80020009)
#define DISP_E_OVERFLOW XE_HR(0x8002000A)
#define DISP_E_BADINDEX XE_HR(0x8002000B)
#define DISP_E_UNKNOWNLCID XE_HR(0x8002000C)
#define DISP_E_ARRAYISLOCKED XE_HR(0x8002000D)
#define DISP_E_BADPARAMCOUNT XE_HR(0x8002000E)
#define DISP_E_PARAMNOTOPTIONAL XE_HR(0x8002000F)
#define DISP_E_BADCALLEE XE_HR(0x80020010)
#define DISP_E_NOTACOLLECTION XE_HR(0x80020011)
#define DISP_E_DIVBYZERO XE_HR(0x80020012)
#define TYPE_E_BUFFERTOOSMALL XE_HR(0x80028016)
#define TYPE_E_FIELDNOTFOUND XE_HR(0x80028017)
#define TYPE_E_INVDATAREAD XE_HR(0x80028018)
#define TYPE_E_UNSUPFORMAT XE_HR(0x80028019)
#define TYPE_E_REGISTRYACCESS XE_HR(0x8002801C)
#define TYPE_E_LIBNOTREGISTERED XE_HR(0x8002801D)
#define TYPE_E_UNDEFINEDTYPE XE_HR(0x80028027)
#define TYPE_E_QUALIFIEDNAMEDISALLOWED XE_HR(0x80028028)
#define TYPE_E_INVALIDSTATE XE_HR(0x80028029)
#define TYPE_E_WRONGTYPEKIND XE_HR(0x8002802A)
#define TYPE_E_ELEMENTNOTFOUND XE_HR(0x8002802B)
#define TYPE_E_AMBIGUOUSNAME XE_HR(0x8002802C)
#define TYPE_E_NAMECONFLICT XE_HR(0x8002802D)
#define TYPE_E_UNKNOWNLCID XE_HR(0x8002802E)
#define TYPE_E_DLLFUNCTIONNOTFOUND XE_HR(0x8002802F)
#define TYPE_E_BADMODULEKIND XE_HR(0x800288BD)
#define TYPE_E_SIZETOOBIG XE_HR(0x800288C5)
#define TYPE_E_DUPLICATEID XE_HR(0x800288C6)
#define TYPE_E_INVALIDID XE_HR(0x800288CF)
#define TYPE_E_TYPEMISMATCH XE_HR(0x80028CA0)
#define TYPE_E_OUTOFBOUNDS XE_HR(0x80028CA1)
#define TYPE_E_IOERROR XE_HR(0x80028CA2)
#define TYPE_E_CANTCREATETMPFILE XE_HR(0x80028CA3)
#define TYPE_E_CANTLOADLIBRARY XE_HR(0x80029C4A)
#define TYPE_E_INCONSISTENTPROPFUNCS XE_HR(0x80029C83)
#define TYPE_E_CIRCULARTYPE XE_HR(0x80029C84)

// Locales: Invoke's locale argument is accepted and does not change conversions.
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007f

// ---------------------------------------------------------------------------
// BSTR: UTF-16 text with its byte length in the 32 bits before the first
// character and a terminator after the last; may hold embedded zeros. A null
// BSTR is the empty string.
extern "C" {
XE_PORT_COM_API BSTR SysAllocString(const OLECHAR* text);
XE_PORT_COM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT cch); // text may be null
XE_PORT_COM_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT cb);
XE_PORT_COM_API INT SysReAllocString(BSTR* target, const OLECHAR* text);
XE_PORT_COM_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT cch);
XE_PORT_COM_API void SysFreeString(BSTR text);
XE_PORT_COM_API UINT SysStringLen(BSTR text);
XE_PORT_COM_API UINT SysStringByteLen(BSTR text);
}

namespace xeport {
// Live BSTRs of the process (allocations not yet freed), for leak checks in tests.
XE_PORT_COM_API int64_t LiveBstrCount();
} // namespace xeport

// ---------------------------------------------------------------------------
// VARIANT handling.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_CALENDAR_HIJRI 0x08
#define VARIANT_LOCALBOOL 0x10

extern "C" {
XE_PORT_COM_API void VariantInit(VARIANTARG* v);
// Frees what the variant owns (BSTR, interface reference, SAFEARRAY) and leaves
// it VT_EMPTY; by-reference variants own nothing. DISP_E_BADVARTYPE for a type
// that is not a VARIANT type, DISP_E_ARRAYISLOCKED for a locked array.
XE_PORT_COM_API HRESULT VariantClear(VARIANTARG* v);
// Deep copy (strings and arrays copied, references added); by-reference
// variants are copied as references.
XE_PORT_COM_API HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// As VariantCopy, but a by-reference source gives the value it points at.
XE_PORT_COM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// Converts src (which may be dest) to vt. Rules:
// - numbers convert with range checks (DISP_E_OVERFLOW); reals to integers round
//   half to even, as Automation does; VT_BOOL is -1/0, and any non-zero
//   number is true;
// - text to numbers: optional blanks and sign, digits, "." fraction, exponent,
//   also "&H" hexadecimal and "&O" octal; anything else DISP_E_TYPEMISMATCH;
// - numbers to text: integers in decimal, R8 with up to 15 significant digits,
//   R4 with up to 7, currency with up to 4 decimals; exponent form "1.5E+20"
//   beyond 15 digits;
// - VT_BOOL to text "-1"/"0" ("True"/"False" with VARIANT_ALPHABOOL or
//   VARIANT_LOCALBOOL); text to VT_BOOL takes "True"/"False" (any case) or a number;
// - dates to text "MM/DD/YYYY HH:MM:SS", only the date when the time is 0, only
//   the time when the date is 1899-12-30; text to dates takes that form,
//   "YYYY-MM-DD" with an optional time ("T" or a blank before it), times with
//   optional seconds and "AM"/"PM";
// - VT_NULL converts to nothing but VT_NULL (DISP_E_TYPEMISMATCH); VT_EMPTY is 0,
//   the empty text or false;
// - an object converts by reading its DISPID_VALUE property (unless
//   VARIANT_NOVALUEPROP), VT_UNKNOWN and VT_DISPATCH convert to each other through
//   QueryInterface (E_NOINTERFACE);
// - by-reference sources are read through; arrays convert only to their own type.
XE_PORT_COM_API HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags,
                                          VARTYPE vt);
XE_PORT_COM_API HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid,
                                            USHORT flags, VARTYPE vt);

// The OLE DATE and broken-down times. VariantTimeToSystemTime rounds to the
// second (milliseconds 0); both answer FALSE outside years 100 to 9999.
XE_PORT_COM_API INT SystemTimeToVariantTime(const SYSTEMTIME* st, DOUBLE* date);
XE_PORT_COM_API INT VariantTimeToSystemTime(DOUBLE date, SYSTEMTIME* st);
// A date text into an OLE DATE: the forms VariantChangeType takes, and listing
// forms with an English month name ("Jan 1 2008", "Jan 1 12:34", "1 Jan 2008");
// without a year the year of the layer's clock (local time). The locale and
// flags are not used. S_OK, DISP_E_TYPEMISMATCH for no date, E_INVALIDARG for
// null arguments.
XE_PORT_COM_API HRESULT VarDateFromStr(const OLECHAR* text, LCID lcid, ULONG flags, DATE* out);
}

// ---------------------------------------------------------------------------
// SAFEARRAY. Element types: every VARIANT type but VT_EMPTY, VT_NULL and
// VT_RECORD; arrays of BSTR, VARIANT and interfaces own their elements.
extern "C" {
XE_PORT_COM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds);
XE_PORT_COM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
XE_PORT_COM_API HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out);
XE_PORT_COM_API HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out);
XE_PORT_COM_API HRESULT SafeArrayAllocData(SAFEARRAY* psa);
XE_PORT_COM_API HRESULT SafeArrayDestroy(SAFEARRAY* psa);
XE_PORT_COM_API HRESULT SafeArrayDestroyData(SAFEARRAY* psa);
XE_PORT_COM_API HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa);
XE_PORT_COM_API UINT SafeArrayGetDim(SAFEARRAY* psa);
XE_PORT_COM_API UINT SafeArrayGetElemsize(SAFEARRAY* psa);
// nDim counts from 1 (the first dimension). DISP_E_BADINDEX outside.
XE_PORT_COM_API HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out);
XE_PORT_COM_API HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out);
XE_PORT_COM_API HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);
XE_PORT_COM_API HRESULT SafeArrayLock(SAFEARRAY* psa);
XE_PORT_COM_API HRESULT SafeArrayUnlock(SAFEARRAY* psa);
XE_PORT_COM_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
XE_PORT_COM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// Indices in dimension order (indices[0] for the first dimension).
XE_PORT_COM_API HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** out);
// Copies in and out: a BSTR or VARIANT is copied, an interface gets a reference.
XE_PORT_COM_API HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* out);
XE_PORT_COM_API HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* value);
XE_PORT_COM_API HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
XE_PORT_COM_API HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target);
// Changes the count and lower bound of the last dimension.
XE_PORT_COM_API HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* newBound);
}

// ---------------------------------------------------------------------------
// IDispatch.
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)
#define DISPID_CONSTRUCTOR (-6)
#define DISPID_DESTRUCTOR (-7)
#define DISPID_COLLECT (-8)
#define MEMBERID_NIL DISPID_UNKNOWN

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

// Arguments run from the last to the first: rgvarg[cArgs - 1] is the first
// argument. The named ones come first in rgvarg, their identifiers in
// rgdispidNamedArgs (DISPID_PROPERTYPUT names the value of a property put).
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};
typedef EXCEPINFO* LPEXCEPINFO;

class ITypeInfo;
class ITypeLib;
class ITypeComp;

extern "C" XE_PORT_COM_API const IID IID_IDispatch;
extern "C" XE_PORT_COM_API const IID IID_ITypeInfo;
extern "C" XE_PORT_COM_API const IID IID_ITypeLib;
extern "C" XE_PORT_COM_API const IID IID_ITypeComp;
extern "C" XE_PORT_COM_API const IID IID_IEnumVARIANT;
extern "C" XE_PORT_COM_API const IID IID_IFontDisp;
extern "C" XE_PORT_COM_API const IID IID_IPictureDisp;

class IDispatch : public IUnknown {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) PURE;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                             DISPID* rgDispId) PURE;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                      DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                      UINT* puArgErr) PURE;
};
typedef IDispatch* LPDISPATCH;

class IEnumVARIANT : public IUnknown {
public:
    STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumVARIANT** ppEnum) PURE;
};

