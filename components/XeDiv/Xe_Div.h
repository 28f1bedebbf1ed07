// Xe_Div: a form placed inside a form ("XeDiv"), with its own document, components
// and script. Declared here as far as its member tables need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"

class Xe_Div : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // The tool-tip font as text; the form's contents (a setter call after creation is
    // applied or deferred by the form's state).
    XE_COM_DECLARE_GET(ToolTipFont);
    XE_COM_DECLARE_SET(ToolTipFont);
    XE_COM_DECLARE_GET(Contents);
    XE_COM_DECLARE_SET(Contents);
};
