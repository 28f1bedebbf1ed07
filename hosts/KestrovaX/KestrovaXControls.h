// The module's two controls and the form control's property page: their identity,
// registration and creation. The form control (CKestrovaXCtrl) shows one form of an
// application; the application control (CKestrovaPCtrl) owns applications for a
// multi-window host and shows none.
#pragma once

#include <xeport/mfcctl.h>

#include "KestrovaXCtrl.h"

class CKestrovaPCtrl : public COleControl {
    DECLARE_DYNCREATE(CKestrovaPCtrl)

public:
    CKestrovaPCtrl();
    ~CKestrovaPCtrl() override;
    DWORD GetControlFlags() override;
    // The version only: the control persists no properties.
    void DoPropExchange(CPropExchange* px) override;

    DECLARE_OLECREATE_EX(CKestrovaPCtrl)
    DECLARE_OLETYPELIB(CKestrovaPCtrl)
    DECLARE_OLECTLTYPE(CKestrovaPCtrl)

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()
};

// The form control's property page: an empty page on dialog 200 ("General").
class CKestrovaXPropPage : public COlePropertyPage {
    DECLARE_DYNCREATE(CKestrovaXPropPage)

public:
    CKestrovaXPropPage();

    DECLARE_OLECREATE_EX(CKestrovaXPropPage)
};

// The version the controls persist (1.0).
inline constexpr DWORD kKestrovaControlVersion = 0x10000;

// The per-user registration of a control class of the module (type name, toolbox
// bitmap, apartment threading, miscellaneous status, library 1.0), marked safe for
// scripting and for initialisation; with bRegister FALSE the class is removed.
BOOL XeUpdateControlRegistry(COleObjectFactory& factory, BOOL bRegister, UINT typeName, UINT bitmap,
                             DWORD misc);
// The first control window of the process sets the module up.
void XeSetUpControlModule();
