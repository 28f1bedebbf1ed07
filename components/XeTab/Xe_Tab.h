// Xe_Tab: the tab component ("XeTab"), a form-type container of pages that it makes
// from the page elements of its contents. Declared here as far as its member tables
// need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"
#include "Xe_TabRows.h"

class Xe_Tab : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // Border and Font are read through the component base.
    XE_COM_TAB_MEMBERS;
};
