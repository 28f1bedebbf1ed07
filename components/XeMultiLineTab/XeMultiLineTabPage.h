// XeMultiLineTabPage: one page of a multi-line tab, a form-type container the tab
// makes for a page element. Declared here as far as its member tables need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"

class XeMultiLineTabPage : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    XE_COM_DECLARE_GET(ToolTipFont);
    XE_COM_DECLARE_SET(ToolTipFont);
    XE_COM_DECLARE_GET(Expr);
    XE_COM_DECLARE_SET(Expr);
    XE_COM_DECLARE_GET(Visible);
    XE_COM_DECLARE_SET(Visible);
    XE_COM_DECLARE_GET(Url);
    XE_COM_DECLARE_SET(Url);
    XE_COM_DECLARE_GET(Contents);
    XE_COM_DECLARE_SET(Contents);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(ImageID);
    XE_COM_DECLARE_SET(ImageID);
    XE_COM_DECLARE_GET(ImageEdgeWidth);
    XE_COM_DECLARE_SET(ImageEdgeWidth);
    XE_COM_DECLARE_GET(ImageEdgeHeight);
    XE_COM_DECLARE_SET(ImageEdgeHeight);
    XE_COM_DECLARE_GET(Selected);
    XE_COM_DECLARE_SET(Selected);
    XE_COM_DECLARE_GET(Title);
    XE_COM_DECLARE_SET(Title);
};
