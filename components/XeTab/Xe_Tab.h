// Xe_Tab: the tab component ("XeTab"), a form-type container of pages that it makes
// from the page elements of its contents. Declared here as far as its member tables
// need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"

class Xe_Tab : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // Border and Font are read through the component base.
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_SET(Font);
    XE_COM_DECLARE_GET(BKSelColor);
    XE_COM_DECLARE_SET(BKSelColor);
    XE_COM_DECLARE_GET(SelColor);
    XE_COM_DECLARE_SET(SelColor);
    XE_COM_DECLARE_GET(MouseOverColor);
    XE_COM_DECLARE_SET(MouseOverColor);
    XE_COM_DECLARE_GET(TabIndex);
    XE_COM_DECLARE_SET(TabIndex);
    XE_COM_DECLARE_GET(PreLoad);
    XE_COM_DECLARE_SET(PreLoad);
    XE_COM_DECLARE_GET(Contents);
    XE_COM_DECLARE_SET(Contents);
    XE_COM_DECLARE_GET(FixedImage);
    XE_COM_DECLARE_SET(FixedImage);
    XE_COM_DECLARE_GET(SelectFont);
    XE_COM_DECLARE_SET(SelectFont);
    XE_COM_DECLARE_GET(TabCount);
    XE_COM_DECLARE_GET(TabButtonBorder);
    XE_COM_DECLARE_SET(TabButtonBorder);
    XE_COM_DECLARE_METHOD(DeleteTab);
    XE_COM_DECLARE_METHOD(InsertTab);
    XE_COM_DECLARE_METHOD(GetIndex);
    XE_COM_DECLARE_METHOD(GetItem);
    XE_COM_DECLARE_METHOD(MoveTab);
};
