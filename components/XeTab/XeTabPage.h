// XeTabPage: one page of a tab, a form-type container the tab makes for a page
// element (it has no type name of its own). Declared here as far as its member
// tables need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"

class XeTabPage : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // DomainID, Visible and Contents are read through the component base.
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Expr);
    XE_COM_DECLARE_SET(Expr);
    XE_COM_DECLARE_SET(Visible);
    XE_COM_DECLARE_GET(Url);
    XE_COM_DECLARE_SET(Url);
    XE_COM_DECLARE_SET(Contents);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(ImageID);
    XE_COM_DECLARE_SET(ImageID);
    XE_COM_DECLARE_GET(ImageEdgeWidth);
    XE_COM_DECLARE_SET(ImageEdgeWidth);
    XE_COM_DECLARE_GET(Selected);
    XE_COM_DECLARE_SET(Selected);
    XE_COM_DECLARE_GET(Title);
    XE_COM_DECLARE_SET(Title);
    XE_COM_DECLARE_GET(ToolTipFont);
    XE_COM_DECLARE_SET(ToolTipFont);
};
