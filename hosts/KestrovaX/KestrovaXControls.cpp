// Identity, registration and creation of the module's controls and page.
#include "KestrovaXControls.h"

#include <xeport/comreg.h>

#include "KestrovaXApp.h"
#include "KestrovaXIds.h"
#include "KestrovaXResource.h"

namespace {

// The per-user registration of a control class (type name, toolbox bitmap,
// apartment threading, miscellaneous status, library 1.0) marked safe for scripting
// and for initialisation; the result is the class's own, not the categories'.
BOOL UpdateControlRegistry(COleObjectFactory& factory, BOOL bRegister, UINT typeName, UINT bitmap,
                           DWORD misc) {
    if (!bRegister) return XeOleUnregisterClassPerUser(factory.GetClassID(), factory.GetProgID());
    const BOOL ok = XeOleRegisterClassPerUser(factory.GetModule(), factory.GetClassID(), factory.GetProgID(),
                                              typeName, bitmap, 2, misc, LIBID_KESTROVAXLib,
                                              KESTROVAXLib_Major, KESTROVAXLib_Minor);
    if (!ok) return FALSE;
    const std::pair<const CATID*, const char16_t*> categories[] = {
        {&CATID_SafeForScripting, u"Controls that are safely scriptable"},
        {&CATID_SafeForInitializing, u"Controls safely initializable from persistent data"}};
    for (const auto& [catid, description] : categories)
        if (SUCCEEDED(XeCreateComponentCategoryPerUser(*catid, description)))
            XeRegisterClassImplCategoryPerUser(factory.GetClassID(), *catid);
    return TRUE;
}

// The first control window of the process sets the module up.
void SetUpModule() {
    if (CKestrovaXApp* app = CKestrovaXApp::Current()) app->InitModuleOnce();
}

} // namespace

// ---- the form control

IMPLEMENT_DYNCREATE(CKestrovaXCtrl, COleControl)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaXCtrl, KESTROVAX_PROGID, CLSID_KestrovaX)
IMPLEMENT_OLETYPELIB(CKestrovaXCtrl, LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor)
IMPLEMENT_OLECTLTYPE(CKestrovaXCtrl, IDS_KESTROVAX, kKestrovaXOleMisc)

BEGIN_PROPPAGEIDS(CKestrovaXCtrl, 1)
PROPPAGEID(CLSID_KestrovaXPropPage)
END_PROPPAGEIDS(CKestrovaXCtrl)

BEGIN_MESSAGE_MAP(CKestrovaXCtrl, COleControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

CKestrovaXCtrl::CKestrovaXCtrl() {
    InitializeIIDs(&DIID__DKestrovaX, &DIID__DKestrovaXEvents);
}

CKestrovaXCtrl::~CKestrovaXCtrl() = default;

DWORD CKestrovaXCtrl::GetControlFlags() {
    return COleControl::GetControlFlags() | canOptimizeDraw;
}

int CKestrovaXCtrl::OnCreate(LPCREATESTRUCTW cs) {
    SetUpModule();
    return COleControl::OnCreate(cs);
}

BOOL CKestrovaXCtrl::CKestrovaXCtrlFactory::UpdateRegistry(BOOL bRegister) {
    return UpdateControlRegistry(*this, bRegister, IDS_KESTROVAX, IDB_KESTROVAX, kKestrovaXOleMisc);
}

// ---- the application control

IMPLEMENT_DYNCREATE(CKestrovaPCtrl, COleControl)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaPCtrl, KESTROVAP_PROGID, CLSID_KestrovaP)
IMPLEMENT_OLETYPELIB(CKestrovaPCtrl, LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor)
IMPLEMENT_OLECTLTYPE(CKestrovaPCtrl, IDS_KESTROVAP, kKestrovaPOleMisc)

BEGIN_MESSAGE_MAP(CKestrovaPCtrl, COleControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

CKestrovaPCtrl::CKestrovaPCtrl() {
    InitializeIIDs(&DIID__DKestrovaP, &DIID__DKestrovaPEvents);
}

CKestrovaPCtrl::~CKestrovaPCtrl() = default;

DWORD CKestrovaPCtrl::GetControlFlags() {
    return COleControl::GetControlFlags() | windowlessActivate;
}

void CKestrovaPCtrl::DoPropExchange(CPropExchange* px) {
    ExchangeVersion(px, kKestrovaControlVersion);
    COleControl::DoPropExchange(px);
}

int CKestrovaPCtrl::OnCreate(LPCREATESTRUCTW cs) {
    SetUpModule();
    return COleControl::OnCreate(cs);
}

BOOL CKestrovaPCtrl::CKestrovaPCtrlFactory::UpdateRegistry(BOOL bRegister) {
    return UpdateControlRegistry(*this, bRegister, IDS_KESTROVAP, IDB_KESTROVAP, kKestrovaPOleMisc);
}

// ---- the property page

IMPLEMENT_DYNCREATE(CKestrovaXPropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaXPropPage, KESTROVAX_PPG_PROGID, CLSID_KestrovaXPropPage)

CKestrovaXPropPage::CKestrovaXPropPage() : COlePropertyPage(IDD_PROPPAGE_KESTROVAX, IDS_KESTROVAX_PPG_CAPTION) {}

BOOL CKestrovaXPropPage::CKestrovaXPropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) return XeOleUnregisterClassPerUser(GetClassID(), nullptr);
    return XeOleRegisterPropertyPageClassPerUser(GetModule(), GetClassID(), IDS_KESTROVAX_PPG, 0);
}
