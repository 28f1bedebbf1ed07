// Xe_ColorDialog: the colour dialog component ("XeColorDialog"). SelectColor shows
// the colour chooser from a colour in the system's text form and answers the chosen
// colour in that form, or the starting one when the user cancels. It has no window,
// no events and no state.
#pragma once

#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"

class Xe_ColorDialog : public Xe_Component {
public:
    Xe_ColorDialog();
    ~Xe_ColorDialog() override;

    XE_COM_PROPERTY_METHOD_TABLES;

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;

    XE_COM_DECLARE_METHOD(SelectColor);
};
