// The base control: a control with no properties, methods or events of its own that
// paints a white rectangle with an ellipse; it exists to be registered and made by
// class identifier. Its property page is an empty "General" page.
#pragma once

#include <xeport/mfcctl.h>

class CKestrovaBase330Ctrl : public COleControl {
    DECLARE_DYNCREATE(CKestrovaBase330Ctrl)

public:
    CKestrovaBase330Ctrl();
    ~CKestrovaBase330Ctrl() override;

    // The bounds white, the inscribed ellipse in the device context's pen and brush.
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
    // The version (1.0, older ones converted) and the base control's stock state.
    void DoPropExchange(CPropExchange* px) override;
    void OnResetState() override;

    DECLARE_OLECREATE_EX(CKestrovaBase330Ctrl)
    DECLARE_OLETYPELIB(CKestrovaBase330Ctrl)
    DECLARE_PROPPAGEIDS(CKestrovaBase330Ctrl)
    DECLARE_OLECTLTYPE(CKestrovaBase330Ctrl)
};

class CKestrovaBase330PropPage : public COlePropertyPage {
    DECLARE_DYNCREATE(CKestrovaBase330PropPage)

public:
    CKestrovaBase330PropPage();

    DECLARE_OLECREATE_EX(CKestrovaBase330PropPage)
};

// The module's type library: the library, its two empty dispatch interfaces and the
// coclass.
HRESULT XeBuildKestrovaBase330TypeLib(ITypeLib** out);
