// Xe_PopupDiv: a form shown in a pop-up window ("XePopupDiv") that gives back a value
// when it closes. Declared here as far as its member tables need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"

class Xe_PopupDiv : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // The value the pop-up closed with (read only).
    XE_COM_DECLARE_GET(ReturnValue);
    XE_COM_DECLARE_GET(ToolTipFont);
    XE_COM_DECLARE_SET(ToolTipFont);
    XE_COM_DECLARE_METHOD(TrackPopup);
    XE_COM_DECLARE_METHOD(IsPopup);
    XE_COM_DECLARE_METHOD(ClosePopup);
};
