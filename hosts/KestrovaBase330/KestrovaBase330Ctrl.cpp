// The base control and its property page: identity, registration, drawing and
// persistence.
#include "hosts/KestrovaBase330/KestrovaBase330Ctrl.h"

#include <xeport/comreg.h>
#include <xeport/typeinfo.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "hosts/KestrovaBase330/KestrovaBase330Ids.h"
#include "hosts/KestrovaBase330/KestrovaBase330Resource.h"

namespace {

// OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
// OLEMISC_RECOMPOSEONRESIZE
constexpr DWORD kOleMisc = 0x20091;

} // namespace

// These macros tie the class to its program id, class id, type library and status bits. kOleMisc
// is used here and again in UpdateRegistry, so what the control reports and what is registered
// stay the same value.
IMPLEMENT_DYNCREATE(CKestrovaBase330Ctrl, COleControl)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaBase330Ctrl, KESTROVABASE330_PROGID, CLSID_KestrovaBase330)
IMPLEMENT_OLETYPELIB(CKestrovaBase330Ctrl, LIBID_KestrovaBase330Lib, kKestrovaBase330LibMajor,
                     kKestrovaBase330LibMinor)
IMPLEMENT_OLECTLTYPE(CKestrovaBase330Ctrl, IDS_KESTROVABASE330, kOleMisc)

BEGIN_PROPPAGEIDS(CKestrovaBase330Ctrl, 1)
PROPPAGEID(CLSID_KestrovaBase330PropPage)
END_PROPPAGEIDS(CKestrovaBase330Ctrl)

// The class library's machine-wide registration of a control.
BOOL CKestrovaBase330Ctrl::CKestrovaBase330CtrlFactory::UpdateRegistry(BOOL bRegister) {
    // Only the class and program id entries go here; the type library is removed separately in
    // DllUnregisterServer.
    if (!bRegister) return AfxOleUnregisterClass(GetClassID(), GetProgID());
    return AfxOleRegisterControlClass(GetModule(), GetClassID(), GetProgID(), IDS_KESTROVABASE330,
                                      IDB_KESTROVABASE330, afxRegApartmentThreading, kOleMisc,
                                      LIBID_KestrovaBase330Lib, kKestrovaBase330LibMajor,
                                      kKestrovaBase330LibMinor);
}

CKestrovaBase330Ctrl::CKestrovaBase330Ctrl() {
    // The dispatch and event ids must be the ones XeBuildKestrovaBase330TypeLib describes, or
    // clients reading the library would ask for interfaces the control does not answer.
    InitializeIIDs(&DIID__DKestrovaBase330, &DIID__DKestrovaBase330Events);
}

CKestrovaBase330Ctrl::~CKestrovaBase330Ctrl() = default;

void CKestrovaBase330Ctrl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
    if (!dc) return;
    // The fill comes before the ellipse, which it would otherwise cover. The brush is a stock
    // object, so it is not deleted.
    FillRect(dc, &bounds, (HBRUSH)GetStockObject(WHITE_BRUSH));
    Ellipse(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void CKestrovaBase330Ctrl::DoPropExchange(CPropExchange* px) {
    // The version is exchanged first so that what is read after it can depend on it. Minor 0 goes
    // in the low word and major 1 in the high word, which gives 0x00010000.
    ExchangeVersion(px, MAKELONG(kKestrovaBase330LibMinor, kKestrovaBase330LibMajor));
    COleControl::DoPropExchange(px);
}

// The class adds no state of its own, so the base's reset is enough; a new member would need its
// default restored here.
void CKestrovaBase330Ctrl::OnResetState() {
    COleControl::OnResetState();
}

// ---- the property page

IMPLEMENT_DYNCREATE(CKestrovaBase330PropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaBase330PropPage, KESTROVABASE330_PPG_PROGID, CLSID_KestrovaBase330PropPage)

CKestrovaBase330PropPage::CKestrovaBase330PropPage()
    : COlePropertyPage(IDD_PROPPAGE_KESTROVABASE330, IDS_KESTROVABASE330_PPG_CAPTION) {}

// A page is registered without a program id, hence the null one when it is removed.
BOOL CKestrovaBase330PropPage::CKestrovaBase330PropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) return AfxOleUnregisterClass(GetClassID(), nullptr);
    return AfxOleRegisterPropertyPageClass(GetModule(), GetClassID(), IDS_KESTROVABASE330_PPG);
}

// ---- the type library

HRESULT XeBuildKestrovaBase330TypeLib(ITypeLib** out) {
    xeport::TypeLibBuilder b(u"KestrovaBase330Lib", LIBID_KestrovaBase330Lib, kKestrovaBase330LibMajor,
                             kKestrovaBase330LibMinor);
    b.SetDoc(u"KestrovaBase330 ActiveX Control module", u"KestrovaBase330.hlp");
    b.SetFlags(LIBFLAG_FCONTROL);
    // The interface is hidden from browsers but can still be called through IDispatch.
    b.AddDispInterface(u"_DKestrovaBase330", DIID__DKestrovaBase330)
        .SetFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE)
        .SetDoc(u"Dispatch interface for KestrovaBase330 Control");
    b.AddDispInterface(u"_DKestrovaBase330Events", DIID__DKestrovaBase330Events)
        .SetDoc(u"Event interface for KestrovaBase330 Control");
    // The implemented interfaces are named exactly as they were added above. IMPLTYPEFLAG_FSOURCE
    // marks the event interface as one the control calls and its client implements, so each
    // direction has a default of its own.
    b.AddCoClass(u"KestrovaBase330", CLSID_KestrovaBase330)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .SetDoc(u"KestrovaBase330 Control")
        .AddImplType(u"_DKestrovaBase330", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"_DKestrovaBase330Events", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    return b.Create(out);
}
