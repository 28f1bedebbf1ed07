// The dispatch calls of the controls' wrappers, one Invoke each.
#include "XeHostFrame/XeControlDrivers.h"

// ---- element objects and pictures

std::u16string CXeAxDomDriver::GetTagName() {
    // Starts empty, so a call that writes nothing still returns a usable string.
    std::u16string r;
    GetProperty(1, VT_BSTR, &r);
    return r;
}

LONG CXeAxDomDriver::GetElementCount() {
    LONG r = 0;
    // The helper writes through a bare pointer, so the variable must have the type the VT code
    // names: a LONG for VT_I4.
    GetProperty(3, VT_I4, &r);
    return r;
}

// A property that takes an argument cannot go through GetProperty, so the read is an InvokeHelper
// call flagged DISPATCH_PROPERTYGET.
std::u16string CXeAxDomDriver::GetNamedAttribute(LPCWSTR id) {
    std::u16string r;
    // A null id goes out as an empty string, so the control is handed text either way.
    InvokeHelper(5, DISPATCH_PROPERTYGET, VT_BSTR, &r, VTS_BSTR, id ? id : u"");
    return r;
}

LPDISPATCH CXeAxDomDriver::GetElement(LONG index) {
    LPDISPATCH r = nullptr;
    // The dispatch pointer comes back with a reference of its own, which the caller has to
    // release.
    InvokeHelper(6, DISPATCH_PROPERTYGET, VT_DISPATCH, &r, VTS_I4, index);
    return r;
}

// Reads the property as a whole VARIANT, because the width of the handle is known only from the
// type that comes back.
HBITMAP CXePictureDriver::GetHandle() {
    VARIANT v;
    VariantInit(&v);
    GetProperty(0, VT_VARIANT, &v);
    // Handles travel whole in 64 bits; a 32-bit number is a handle without a sign.
    UINT_PTR handle = 0;
    switch (V_VT(&v)) {
    case VT_I8:
    case VT_UI8:
        // Both 64-bit types share the same union bytes, so reading the signed member keeps every
        // bit of an unsigned one.
        handle = (UINT_PTR)v.llVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        // The step through ULONG stops sign extension: 0x80000001 becomes 0x0000000080000001,
        // where a direct cast from LONG would give 0xFFFFFFFF80000001.
        handle = (UINT_PTR)(ULONG)v.lVal;
        break;
    // A variant of another type, an empty one included, leaves the handle null.
    default:
        break;
    }
    // The number has been copied out by now; clearing frees what another variant type may hold and
    // leaves the bitmap behind the handle alone.
    VariantClear(&v);
    return (HBITMAP)handle;
}

// ---- the application control

IMPLEMENT_DYNCREATE(CKestrovaP, CWnd)

LPDISPATCH CKestrovaP::GetConnectionGroupInfo(LPCWSTR startXml) {
    LPDISPATCH r = nullptr;
    InvokeHelper(1, DISPATCH_METHOD, VT_DISPATCH, &r, VTS_BSTR, startXml);
    return r;
}

CXePictureDriver CKestrovaP::CreateBitmap(LPCWSTR startXml, LPCWSTR imageId) {
    LPDISPATCH r = nullptr;
    InvokeHelper(2, DISPATCH_METHOD, VT_DISPATCH, &r, VTS_BSTR VTS_BSTR, startXml, imageId);
    // By the framework's driver convention TRUE makes the wrapper the owner of the reference, so
    // it must not be released here as well.
    return CXePictureDriver(r, TRUE);
}

BOOL CKestrovaP::DestroyBitmap(LPCWSTR startXml, LPDISPATCH picture) {
    BOOL r = FALSE;
    // The picture is lent for the call: the caller still holds its own reference afterwards.
    InvokeHelper(3, DISPATCH_METHOD, VT_BOOL, &r, VTS_BSTR VTS_DISPATCH, startXml, picture);
    return r;
}

LPDISPATCH CKestrovaP::GetMenu(LPCWSTR startXml) {
    LPDISPATCH r = nullptr;
    InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &r, VTS_BSTR, startXml);
    return r;
}

BOOL CKestrovaP::CallScript(LPCWSTR startXml, LPCWSTR expression) {
    BOOL r = FALSE;
    // VT_BOOL pairs with a four-byte BOOL here; the helper converts from the two-byte
    // VARIANT_BOOL, whose true is -1.
    InvokeHelper(5, DISPATCH_METHOD, VT_BOOL, &r, VTS_BSTR VTS_BSTR, startXml, expression);
    return r;
}

void CKestrovaP::AddChildForm(LPCWSTR startXml, LONG formNumber) {
    // VT_EMPTY with a null result pointer tells the helper that no return value is wanted.
    InvokeHelper(6, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_I4, startXml, formNumber);
}

void CKestrovaP::InitSession(LPCWSTR startXml, LONG session) {
    InvokeHelper(8, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_I4, startXml, session);
}

void CKestrovaP::CloseSession(LPCWSTR startXml) {
    InvokeHelper(10, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, startXml);
}

BOOL CKestrovaP::SetGlobalVariableValue(LPCWSTR startXml, LPCWSTR id, LPCWSTR value) {
    BOOL r = FALSE;
    // The VTS codes are the only description of the variable arguments: their number and order
    // must match the values that follow, and the compiler does not check it.
    InvokeHelper(13, DISPATCH_METHOD, VT_BOOL, &r, VTS_BSTR VTS_BSTR VTS_BSTR, startXml, id, value);
    return r;
}

std::u16string CKestrovaP::GetGlobalVariableValue(LPCWSTR startXml, LPCWSTR id) {
    std::u16string r;
    InvokeHelper(14, DISPATCH_METHOD, VT_BSTR, &r, VTS_BSTR VTS_BSTR, startXml, id);
    return r;
}

BOOL CKestrovaP::Exit(LPCWSTR startXml) {
    BOOL r = FALSE;
    // The first number is the dispatch id the control knows the method by. It is independent of
    // the order of the functions here, so moving a function must not renumber it.
    InvokeHelper(9, DISPATCH_METHOD, VT_BOOL, &r, VTS_BSTR, startXml);
    return r;
}

BOOL CKestrovaP::IsLoadedPlatformGlobal(LPCWSTR key, LPCWSTR startXml) {
    BOOL r = FALSE;
    // The key goes before the start XML, the reverse of the other calls here that begin with
    // startXml; both are strings, so a swap would compile unnoticed.
    InvokeHelper(11, DISPATCH_METHOD, VT_BOOL, &r, VTS_BSTR VTS_BSTR, key, startXml);
    return r;
}

std::u16string CKestrovaP::GetStartXML(LPCWSTR key) {
    std::u16string r;
    InvokeHelper(12, DISPATCH_METHOD, VT_BSTR, &r, VTS_BSTR, key);
    return r;
}

BOOL CKestrovaP::BeforeExit(LPCWSTR startXml) {
    BOOL r = FALSE;
    InvokeHelper(15, DISPATCH_METHOD, VT_BOOL, &r, VTS_BSTR, startXml);
    return r;
}

void CKestrovaP::CallEvent(LPCWSTR startXml, LPCWSTR eventName, const VARIANT& argument) {
    // VTS_VARIANT expects a pointer to the VARIANT, hence the address of the reference; the
    // variant stays the caller's.
    InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BSTR VTS_VARIANT, startXml,
                 eventName, &argument);
}

LPUNKNOWN CKestrovaP::GetPlatformOleControl() {
    LPUNKNOWN r = nullptr;
    // As with a dispatch result, the returned interface pointer carries a reference that the
    // caller must release.
    InvokeHelper(18, DISPATCH_METHOD, VT_UNKNOWN, &r, VTS_NONE);
    return r;
}

// ---- a form control

IMPLEMENT_DYNCREATE(CKestrovaX, CWnd)

void CKestrovaX::SetKey(LPCWSTR value) {
    // A property put; VT_BSTR makes the helper build the BSTR from the plain wide string, so the
    // caller passes no BSTR of its own.
    SetProperty(1, VT_BSTR, value);
}
std::u16string CKestrovaX::GetStartXML() {
    std::u16string r;
    GetProperty(2, VT_BSTR, &r);
    return r;
}
void CKestrovaX::SetStartXML(LPCWSTR value) {
    // Uses the same id 2 as the getter; the two must change together.
    SetProperty(2, VT_BSTR, value);
}
void CKestrovaX::SetInitURL(LPCWSTR value) {
    SetProperty(3, VT_BSTR, value);
}
void CKestrovaX::SetScriptPath(LPCWSTR value) {
    SetProperty(4, VT_BSTR, value);
}
void CKestrovaX::SetComponentPath(LPCWSTR value) {
    SetProperty(6, VT_BSTR, value);
}
void CKestrovaX::SetRealMode(BOOL value) {
    // The BOOL is turned into a VARIANT_BOOL by the helper, so callers pass TRUE or FALSE and not
    // VARIANT_TRUE.
    SetProperty(10, VT_BOOL, value);
}
VARIANT CKestrovaX::GetRetValue() {
    VARIANT r;
    // Makes the result a valid VT_EMPTY before the call. The caller receives the VARIANT as a
    // plain struct and must VariantClear it, since it may own a string, an array or an object.
    VariantInit(&r);
    GetProperty(12, VT_VARIANT, &r);
    return r;
}
void CKestrovaX::SetSessionURL(LPCWSTR value) {
    SetProperty(13, VT_BSTR, value);
}
void CKestrovaX::SetAutoSize(BOOL value) {
    SetProperty(14, VT_BOOL, value);
}
void CKestrovaX::SetSessionWindow(BOOL value) {
    SetProperty(15, VT_BOOL, value);
}
void CKestrovaX::SetEnableScroll(BOOL value) {
    SetProperty(16, VT_BOOL, value);
}
void CKestrovaX::SetID(LPCWSTR value) {
    SetProperty(17, VT_BSTR, value);
}
void CKestrovaX::SetSiteKey(LPCWSTR value) {
    SetProperty(18, VT_BSTR, value);
}
void CKestrovaX::SetInitBKText(LPCWSTR value) {
    SetProperty(21, VT_BSTR, value);
}
void CKestrovaX::SetSDI(BOOL value) {
    SetProperty(24, VT_BOOL, value);
}
void CKestrovaX::SetIPlatformGlobal(LPUNKNOWN value) {
    // The interface is only passed on; the caller's reference is neither taken over nor released
    // here.
    SetProperty(25, VT_UNKNOWN, value);
}
void CKestrovaX::SetExeValue(LPCWSTR value) {
    SetProperty(62, VT_BSTR, value);
}

void CKestrovaX::DoRun() {
    InvokeHelper(31, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}
std::u16string CKestrovaX::GetSelectedURL() {
    std::u16string r;
    InvokeHelper(34, DISPATCH_METHOD, VT_BSTR, &r, VTS_NONE);
    return r;
}
std::u16string CKestrovaX::GetSelectedSource() {
    std::u16string r;
    InvokeHelper(35, DISPATCH_METHOD, VT_BSTR, &r, VTS_NONE);
    return r;
}
void CKestrovaX::Reload() {
    InvokeHelper(37, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}
LONG CKestrovaX::SetVariable(LPCWSTR arguments) {
    LONG r = 0;
    // All arguments travel as one string, passed on without being parsed here.
    InvokeHelper(38, DISPATCH_METHOD, VT_I4, &r, VTS_BSTR, arguments);
    return r;
}
LONG CKestrovaX::GetFormNo() {
    LONG r = 0;
    InvokeHelper(39, DISPATCH_METHOD, VT_I4, &r, VTS_NONE);
    return r;
}
void CKestrovaX::AddChildForm(LONG formNumber) {
    // Needs only the form number, whereas the application control's method of the same name takes
    // the start XML as well.
    InvokeHelper(41, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, formNumber);
}
BOOL CKestrovaX::CallScript(LPCWSTR expression) {
    BOOL r = FALSE;
    InvokeHelper(44, DISPATCH_METHOD, VT_BOOL, &r, VTS_BSTR, expression);
    return r;
}
BOOL CKestrovaX::IsDestroyWindow() {
    BOOL r = FALSE;
    InvokeHelper(45, DISPATCH_METHOD, VT_BOOL, &r, VTS_NONE);
    return r;
}
void CKestrovaX::ResetPosition() {
    InvokeHelper(47, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}
std::u16string CKestrovaX::GetIconPath() {
    std::u16string r;
    InvokeHelper(51, DISPATCH_METHOD, VT_BSTR, &r, VTS_NONE);
    return r;
}
void CKestrovaX::SetActivate(BOOL activate) {
    // VTS_BOOL takes a BOOL from the argument list and hands it over as a VARIANT_BOOL.
    InvokeHelper(52, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, activate);
}
void CKestrovaX::SetMDIStatus(LPCWSTR status) {
    InvokeHelper(57, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, status);
}
// Passes the event with one input and one by-reference output. A caller that does not care for the
// answer gives null, and a local VARIANT takes its place.
void CKestrovaX::CallEvent(LPCWSTR eventName, const VARIANT& argument, VARIANT* result) {
    VARIANT ignored;
    VariantInit(&ignored);
    // The control is thus handed a valid output address in both cases.
    VARIANT* out = result ? result : &ignored;
    try {
        InvokeHelper(58, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT VTS_PVARIANT,
                     eventName, &argument, out);
    } catch (...) {
        // VARIANT has no destructor, so an answer written before the failure must be freed by
        // hand; the bare throw then passes the same exception on.
        VariantClear(&ignored);
        throw;
    }
    // Frees an unwanted answer. When the caller gave a result, this local is still VT_EMPTY and
    // the answer is the caller's to clear.
    VariantClear(&ignored);
}
std::u16string CKestrovaX::GetDescription() {
    std::u16string r;
    InvokeHelper(59, DISPATCH_METHOD, VT_BSTR, &r, VTS_NONE);
    return r;
}
void CKestrovaX::SetFormOpenType(LPCWSTR openType) {
    InvokeHelper(61, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, openType);
}
