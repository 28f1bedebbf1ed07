// The module's two controls and the form control's property page: their identity,
// registration and creation. The form control (CKestrovaXCtrl) shows one form of an
// application; the application control (CKestrovaPCtrl) owns applications for a
// multi-window host and shows none.
#pragma once

#include <xeport/mfcctl.h>

#include "KestrovaXPaths.h"

class CKestrovaXCtrl : public COleControl, public Xe_KestrovaPaths {
    DECLARE_DYNCREATE(CKestrovaXCtrl)

public:
    CKestrovaXCtrl();
    ~CKestrovaXCtrl() override;
    DWORD GetControlFlags() override;

    DECLARE_OLECREATE_EX(CKestrovaXCtrl)
    DECLARE_OLETYPELIB(CKestrovaXCtrl)
    DECLARE_PROPPAGEIDS(CKestrovaXCtrl)
    DECLARE_OLECTLTYPE(CKestrovaXCtrl)

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()
};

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
