// Identity, registration and creation of the module's controls and page.
#include "KestrovaXControls.h"

#include <xeport/comreg.h>

#include "KestrovaXApp.h"
#include "KestrovaXIds.h"
#include "KestrovaXResource.h"

// The result is the class's own, not the categories'.
BOOL XeUpdateControlRegistry(COleObjectFactory& factory, BOOL bRegister, UINT typeName, UINT bitmap,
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

void XeSetUpControlModule() {
    if (CKestrovaXApp* app = CKestrovaXApp::Current()) app->InitModuleOnce();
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
    XeSetUpControlModule();
    return COleControl::OnCreate(cs);
}

BOOL CKestrovaPCtrl::CKestrovaPCtrlFactory::UpdateRegistry(BOOL bRegister) {
    return XeUpdateControlRegistry(*this, bRegister, IDS_KESTROVAP, IDB_KESTROVAP, kKestrovaPOleMisc);
}

// ---- the property page

IMPLEMENT_DYNCREATE(CKestrovaXPropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaXPropPage, KESTROVAX_PPG_PROGID, CLSID_KestrovaXPropPage)

CKestrovaXPropPage::CKestrovaXPropPage() : COlePropertyPage(IDD_PROPPAGE_KESTROVAX, IDS_KESTROVAX_PPG_CAPTION) {}

BOOL CKestrovaXPropPage::CKestrovaXPropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) return XeOleUnregisterClassPerUser(GetClassID(), nullptr);
    return XeOleRegisterPropertyPageClassPerUser(GetModule(), GetClassID(), IDS_KESTROVAX_PPG, 0);
}
