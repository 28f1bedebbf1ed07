// Xe_MultiLineTab: the tab component whose buttons may run over several lines
// ("XeMultiLineTab"); it makes its pages from the page elements of its contents.
// Declared here as far as its member tables need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"
#include "Xe_TabRows.h"

class Xe_MultiLineTab : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    XE_COM_TAB_MEMBERS;
    // Its Border and Font rows read through its own getters.
    XE_COM_DECLARE_GET(Border);
    XE_COM_DECLARE_GET(Font);
    XE_COM_DECLARE_GET(TabButtonLocation);
    XE_COM_DECLARE_SET(TabButtonLocation);
    XE_COM_DECLARE_GET(MultiLine);
    XE_COM_DECLARE_SET(MultiLine);
    XE_COM_DECLARE_GET(KeepHoriz);
    XE_COM_DECLARE_SET(KeepHoriz);
};
