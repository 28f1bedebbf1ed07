// Xe_MultiLineTab: the tab component whose buttons may run over several lines
// ("XeMultiLineTab"); it makes its pages from the page elements of its contents.
// Declared here as far as its member tables need.
#pragma once

#include "Xe_ComTables.h"
#include "Xe_Form.h"

class Xe_MultiLineTab : public Xe_Form {
public:
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    XE_COM_DECLARE_GET(Border);
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_GET(Font);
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
    XE_COM_DECLARE_GET(TabButtonLocation);
    XE_COM_DECLARE_SET(TabButtonLocation);
    XE_COM_DECLARE_GET(MultiLine);
    XE_COM_DECLARE_SET(MultiLine);
    XE_COM_DECLARE_GET(KeepHoriz);
    XE_COM_DECLARE_SET(KeepHoriz);
    XE_COM_DECLARE_METHOD(DeleteTab);
    XE_COM_DECLARE_METHOD(InsertTab);
    XE_COM_DECLARE_METHOD(GetIndex);
    XE_COM_DECLARE_METHOD(GetItem);
    XE_COM_DECLARE_METHOD(MoveTab);
};
