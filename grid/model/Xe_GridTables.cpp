// The grid's member tables: its 104 properties, 78 methods and 33 events in
// declaration order, as the module holds them when it loads. Each table is sorted by
// name once, on its first request, whichever thread asks first; lookups afterwards
// only read it. The rows the component base serves carry its getters and setters;
// the grid's own rows are served by their members as the grid gains them.
#include "grid/model/Xe_Grid.h"

#include <atomic>

#include "XeComCtl/Xe_ComEvents.h"
#include "XeScriptLib/Xe_ExprMember.h"

namespace {

// Naming the member through Xe_Component binds the row to the getter found from that class, so a
// getter of the same name declared in Xe_Grid is reached only if the function is virtual. The
// static_cast gives the rows one pointer type whichever class declares the getter, and stops the
// build when no overload of that name fits. Since the tables are set up at namespace scope,
// outside the classes, the members named here have to be public.
#define XE_GRID_GET(name) static_cast<Xe_Object::Xe_PropGetter>(&Xe_Component::get_##name)
// The setter half of a pair: XE_GRID_SET(Left) expands to the address of Xe_Component::set_Left,
// cast to the setter type. Rows that can be read but not written, such as DisplayFontName, put
// nullptr in this place instead of using the macro.
#define XE_GRID_SET(name) static_cast<Xe_Object::Xe_PropSetter>(&Xe_Component::set_##name)
// For properties the grid answers itself, such as BindDataset and UseExprCache. The lookup of the
// name starts in Xe_Grid, so a getter declared there wins over one of the same name in a base
// class.
#define XE_GRID_OWNGET(name) static_cast<Xe_Object::Xe_PropGetter>(&Xe_Grid::get_##name)
// Used together with the getter macro for BindDataset and UseExprCache, and alone for Format and
// Contents, whose rows have a setter but a null getter: those two can be written through the table
// but not read through it.
#define XE_GRID_OWNSET(name) static_cast<Xe_Object::Xe_PropSetter>(&Xe_Grid::set_##name)
// Binds a method row to a method_ member of the grid. The macro looks only from Xe_Grid, which is
// why the IsComposite row, served by Xe_Component, spells out its cast by hand.
#define XE_GRID_METHOD(name) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_Grid::method_##name)

// The array is not const because the first call of GetObjPropertyMap reorders it in place; after
// that a row's position says nothing about where it was declared. Lookup goes by the first string,
// not by the description: UseDBuff is the name, though its text speaks of UseDoubleBuffer. A row
// with null getter and setter is still found, so whoever uses a row has to test the pointers
// before calling. Choice lists are one comma-separated string; the UseAutoSizing list is two
// literals joined by the compiler, and without the comma ending the first, its last two choices
// would become one.
_EXPR_OBJPROP_INFO g_properties[XE_GRID_PROPERTIES] = {
    {u"ID", XE_GRID_GET(ID), XE_GRID_SET(ID), -1, 0, 0, 1, u"", u"", 0, u"ID Property", 5},
    {u"Left", XE_GRID_GET(Left), XE_GRID_SET(Left), -1, 0, 0, 0, u"", u"0", 0, u"LEFT Property", 3},
    {u"Top", XE_GRID_GET(Top), XE_GRID_SET(Top), -1, 0, 0, 0, u"", u"0", 0, u"TOP Property", 3},
    {u"Right", XE_GRID_GET(Right), XE_GRID_SET(Right), -1, 0, 0, 0, u"", u"0", 0, u"RIGHT Property",
     3},
    {u"Bottom", XE_GRID_GET(Bottom), XE_GRID_SET(Bottom), -1, 0, 0, 0, u"", u"0", 0,
     u"BOTTOM Property", 3},
    {u"Width", XE_GRID_GET(Width), XE_GRID_SET(Width), -1, 0, 0, 0, u"", u"0", 0, u"WIDTH Property",
     3},
    {u"Height", XE_GRID_GET(Height), XE_GRID_SET(Height), -1, 0, 0, 0, u"", u"0", 0,
     u"HEIGHT Property", 3},
    {u"Color", XE_GRID_GET(Color), XE_GRID_SET(Color), -1, 0, 0, 7, u"", u"-1", 0,
     u"COLOR Property", 2},
    {u"Enable", XE_GRID_GET(Enable), XE_GRID_SET(Enable), -1, 0, 0, 2, u"", u"TRUE", 0,
     u"ENABLE Property", 1},
    {u"Redraw", XE_GRID_GET(Redraw), XE_GRID_SET(Redraw), -1, 0, 0, 25, u"", u"TRUE", 0,
     u"REDRAW Property", 1},
    {u"Visible", XE_GRID_GET(Visible), XE_GRID_SET(Visible), -1, 0, 0, 2, u"", u"TRUE", 0,
     u"VISIBLE Property", 1},
    {u"Font", XE_GRID_GET(Font), XE_GRID_SET(Font), -1, 0, 0, 6, u"", u"Default,-1", 0,
     u"FONT Property", 0},
    {u"FontName", XE_GRID_GET(FontName), XE_GRID_SET(FontName), -1, 0, 0, 5, u"", u"Default", 0,
     u"FONTNAME Property", 0},
    {u"FontSize", XE_GRID_GET(FontSize), XE_GRID_SET(FontSize), -1, 0, 0, 5, u"", u"-1", 0,
     u"FONTSIZE Property", 0},
    {u"DisplayFontName", XE_GRID_GET(DisplayFontName), nullptr, -1, 0, 0, 4, u"", u"", 0,
     u"DisplayFontName Property", 0},
    {u"DisplayFontSize", XE_GRID_GET(DisplayFontSize), nullptr, -1, 0, 0, 4, u"", u"", 0,
     u"DisplayFontSize Property", 0},
    {u"ToolTipText", nullptr, nullptr, -1, 0, 0, 1, u"", u"", 0, u"ToolTipText Property", 5},
    {u"ToolTipType", nullptr, nullptr, -1, 0, 0, 15, u"Default,CellTop,CellBottom,CellInplace",
     u"CellTop", 0, u"ToolTipType Property", 5},
    {u"Style", XE_GRID_GET(Style), XE_GRID_SET(Style), -1, 0, 0, 21, u"", u"", 0, u"Style Property",
     5},
    {u"BorderColor", XE_GRID_GET(BorderColor), XE_GRID_SET(BorderColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"BorderColor Property", 2},
    {u"DkShadowColor", XE_GRID_GET(DkShadowColor), XE_GRID_SET(DkShadowColor), -1, 0, 0, 7, u"",
     u"-1", 0, u"DkShadowColor Property", 2},
    {u"Hilight3dColor", XE_GRID_GET(Hilight3dColor), XE_GRID_SET(Hilight3dColor), -1, 0, 0, 7, u"",
     u"-1", 0, u"Hilight3dColor Property", 2},
    {u"Face3dColor", XE_GRID_GET(Face3dColor), XE_GRID_SET(Face3dColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"Face3DColor Property", 2},
    {u"ShadowColor", XE_GRID_GET(ShadowColor), XE_GRID_SET(ShadowColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"ShadowColor Property", 2},
    {u"UserData", XE_GRID_GET(UserData), XE_GRID_SET(UserData), -1, 0, 0, 1, u"", u"", 0,
     u"UserData Property", 5},
    {u"TabOrder", XE_GRID_GET(TabOrder), XE_GRID_SET(TabOrder), -1, 0, 0, 0, u"", u"", 0,
     u"TabOrder Property", 5},
    {u"TabStop", XE_GRID_GET(TabStop), XE_GRID_SET(TabStop), -1, 0, 0, 2, u"", u"TRUE", 0,
     u"TabStop Property", 1},
    {u"DragMode", XE_GRID_GET(DragMode), XE_GRID_SET(DragMode), -1, 0, 0, 2, u"", u"FALSE", 0,
     u"DragMode Property", 1},
    {u"DropMode", XE_GRID_GET(DropMode), XE_GRID_SET(DropMode), -1, 0, 0, 2, u"", u"FALSE", 0,
     u"DropMode Property", 1},
    {u"DragImageID", XE_GRID_GET(DragImageID), XE_GRID_SET(DragImageID), -1, 0, 0, 3, u"", u"", 0,
     u"DragImageID Property", 1},
    {u"ButtonColor", XE_GRID_GET(ButtonColor), XE_GRID_SET(ButtonColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"ButtonColor Property", 2},
    {u"DisableColor", XE_GRID_GET(DisableColor), XE_GRID_SET(DisableColor), -1, 0, 0, 7, u"", u"-1",
     0, u"DisableColor Property", 2},
    {u"DisableBkColor", XE_GRID_GET(DisableBkColor), XE_GRID_SET(DisableBkColor), -1, 0, 0, 7, u"",
     u"-1", 0, u"DisableBkColor Property", 2},
    {u"LayoutRtl", XE_GRID_GET(LayoutRtl), XE_GRID_SET(LayoutRtl), -1, 0, 0, 15,
     u"Language,False,True", u"Language", 0, u"LayoutRtl Property", 2},
    {u"BkColor", nullptr, nullptr, -1, 0, 0, 7, u"", u"-1", 0, u"BKCOLOR Property", 2},
    {u"BkColor2", nullptr, nullptr, -1, 0, 0, 7, u"", u"-1", 0, u"BKCOLOR2 Property", 2},
    {u"ExprFlag", nullptr, nullptr, -1, 0, 0, 5, u"", u"FALSE", 0,
     u"BkColorExprExecuteFlag Property", 2},
    {u"BindDataset", XE_GRID_OWNGET(BindDataset), XE_GRID_OWNSET(BindDataset), -1, 0, 0, 11, u"", u"", 0, u"BindDataset ID Property", 4},
    {u"Border", nullptr, nullptr, -1, 0, 0, 15,
     u"None,HalfFlat,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"SUNKEN", 0,
     u"Border Property", 2},
    {u"EndLineColor", nullptr, nullptr, -1, 0, 0, 7, u"", u"-1", 0, u"EndCellLindColor Property",
     2},
    {u"VLineColor", nullptr, nullptr, -1, 0, 0, 7, u"", u"-1", 0, u"VerticalLindColor Property", 2},
    {u"LineType", nullptr, nullptr, -1, 0, 0, 15, u"Default,OnlyVERT,OnlyHORZ,ExVERT,ExHORZ,NONE",
     u"Default", 0, u"LineType Property", 2},
    {u"AutoFitEndLine", nullptr, nullptr, -1, 0, 0, 15, u"Show,Hide", u"Show", 0,
     u"AutoFitEndLine Property", 2},
    {u"FillAreaType", nullptr, nullptr, -1, 0, 0, 15, u"Line,Data,Control,All", u"Line", 0,
     u"FillAreaType Property", 2},
    {u"HeadBorder", nullptr, nullptr, -1, 0, 0, 15,
     u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"RAISED", 0, u"HeadBorder Property",
     2},
    {u"HeadHeight", nullptr, nullptr, -1, 0, 0, 0, u"", u"18", 0, u"HeadHeight Property", 2},
    {u"RowHeight", nullptr, nullptr, -1, 0, 0, 0, u"", u"18", 0, u"RowHeight Property", 2},
    {u"TopSummary", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"TopSummary Property", 1},
    {u"LineColor", nullptr, nullptr, -1, 0, 0, 7, u"", u"-1", 0, u"LineColor Property", 2},
    {u"UseSelColor", nullptr, nullptr, -1, 0, 0, 2, u"", u"TRUE", 0, u"UseSelColor Property", 2},
    {u"BkSelColor", nullptr, nullptr, -1, 0, 0, 7, u"", u"-1", 0, u"BkSelColor Property", 2},
    {u"SelColor", nullptr, nullptr, -1, 0, 0, 7, u"", u"-1", 0, u"SelColor Property", 2},
    {u"FillArea", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"FillArea Property", 2},
    {u"BoldHead", nullptr, nullptr, -1, 0, 0, 2, u"", u"TRUE", 0, u"BoldHead Property", 2},
    {u"ColSelect", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"ColSelect Property", 1},
    {u"MultiSelect", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"MultiSelect Property", 1},
    {u"AreaSelect", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"AreaSelect Property", 1},
    {u"ColSizing", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"ColSizing Property", 1},
    {u"ScrollCell", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"ScrollCell Property", 1},
    {u"Editable", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"Editable Property", 1},
    {u"AutoEnter", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"AutoEnter Property", 1},
    {u"AutoEnterType", nullptr, nullptr, -1, 0, 0, 15, u"Always,Key", u"Always", 0,
     u"AutoEnterType Property", 1},
    {u"SuppressHorzCell", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0,
     u"SuppressHorzCell Property", 1},
    {u"CellEditAutoSize", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0,
     u"CellEditAutoSize Property", 1},
    {u"CellMoving", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"CellMoving Property", 1},
    {u"NoDataText", nullptr, nullptr, -1, 0, 0, 1, u"", u"", 0, u"NoDataText Property", 1},
    {u"NoDataImage", nullptr, nullptr, -1, 0, 0, 3, u"", u"", 0, u"NoDataImage Property", 1},
    {u"FixedColSizing", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"FixedColSizing Property",
     1},
    {u"AutoFit", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"AutoFit Property", 2},
    {u"MinWidth", nullptr, nullptr, -1, 0, 0, 0, u"", u"100", 0, u"MinWidth Property", 2},
    {u"CurrentRow", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"CurrentRow Property", 5},
    {u"CurrentCell", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"CurrentCell Property", 5},
    {u"CurrentPivotIndex", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0,
     u"CurrentPivotIndex Property", 5},
    {u"ClickedPivotIndex", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0,
     u"ClickedPivotIndex Property", 5},
    {u"ClickedRow", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"ClickedRow Property", 5},
    {u"ClickedCell", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"ClickedCell Property", 5},
    {u"AreaStartRow", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"AreaStartRow Property", 5},
    {u"AreaStartCol", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"AreaStartCol Property", 5},
    {u"AreaEndRow", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"AreaEndRow Property", 5},
    {u"AreaEndCol", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"AreaEndCol Property", 5},
    {u"AreaStartSubRow", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"AreaStartSubRow Property",
     5},
    {u"AreaEndSubRow", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"AreaEndSubRow Property", 5},
    {u"AreaStartPivotCol", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0,
     u"AreaStartPivotCol Property", 5},
    {u"AreaEndPivotCol", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"AreaEndPivotCol Property",
     5},
    {u"Format", nullptr, XE_GRID_OWNSET(Format), -1, 0, 0, 1, u"", u"", 0, u"Format Property", 5},
    {u"Contents", nullptr, XE_GRID_OWNSET(Contents), -1, 0, 0, 10, u"", u"", 0,
     u"Contents Property", 5},
    {u"InputPanel", nullptr, nullptr, -1, 0, 0, 2, u"", u"TRUE", 0, u"INPUTPANEL Property", 5},
    {u"AutoScrollBar", nullptr, nullptr, -1, 0, 0, 15,
     u"None,Horz,Vert,Both,AlwaysHorz,AlwaysVert,FixedHorz,FixedVert,FixedBoth", u"BOTH", 0,
     u"AutoScrollBar Property", 2},
    {u"HScrollPos", nullptr, nullptr, -1, 0, 0, 25, u"", u"", 0, u"HScrollPos Property", 1},
    {u"VScrollPos", nullptr, nullptr, -1, 0, 0, 25, u"", u"", 0, u"VScrollPos Property", 1},
    {u"SuppressSameLevel", nullptr, nullptr, -1, 0, 0, 15, u"Skip,Compare", u"Compare", 0,
     u"SuppressSameLevel Property", 1},
    {u"ShowProgressUsingExcel", nullptr, nullptr, -1, 0, 0, 25, u"", u"TRUE", 0,
     u"ShowProgressUsingExcel Property", 5},
    {u"WheelScrollRow", nullptr, nullptr, -1, 0, 0, 0, u"", u"", 0, u"WheelScrollRow Property", 1},
    {u"PageRowCount", nullptr, nullptr, -1, 0, 0, 4, u"", u"", 0, u"PageRowCount Property", 2},
    {u"UseDBuff", nullptr, nullptr, -1, 0, 0, 2, u"", u"TRUE", 0, u"UseDoubleBuffer Property", 2},
    {u"UsePopupMenu", nullptr, nullptr, -1, 0, 0, 2, u"", u"TRUE", 0, u"UsePopupMenu Property", 1},
    {u"UseExSizing", nullptr, nullptr, -1, 0, 0, 15, u"None,Row,Col,Both", u"None", 0,
     u"UseExSizing Property", 1},
    {u"UseAutoSizing", nullptr, nullptr, -1, 0, 0, 15,
     u"None,Row,Col,Both,Col_NoHead,Both_NoHead,Row_Merge,Col_Merge,Both_Merge,Col_NoHead_Merge,"
     u"Both_NoHead_Merge",
     u"None", 0, u"UseAutoSizing Property", 1},
    {u"UseExprCache", XE_GRID_OWNGET(UseExprCache), XE_GRID_OWNSET(UseExprCache), -1, 0, 0, 15, u"None,Row", u"None", 0,
     u"UseExprCache Property", 1},
    {u"AutoSelect", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"AutoSelect Property", 1},
    {u"HScrollCell", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"HScrollCell Property", 1},
    {u"UseGlobalLang", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"UseGlobalLang Property",
     5},
    {u"RightFixLine", nullptr, nullptr, -1, 0, 0, 2, u"", u"FALSE", 0, u"RightFixLine Property", 2},
    {u"UseNewScroll", nullptr, nullptr, -1, 0, 0, 5, u"", u"FALSE", 0, u"UseNewScroll Property", 2},
};

// A null function marks a method that is known by name and usage text but has nothing to call
// here, so finding a row does not mean the method can be run. To serve one, replace its nullptr
// with XE_GRID_METHOD and give Xe_Grid the matching member. In the usage text, square brackets
// enclose optional arguments, nested when a later one needs the earlier ones, and a line break
// separates alternative forms, as in SetColProp. The bound is the same constant the sort and the
// search receive: a surplus row does not compile, while a missing one leaves an empty row at the
// end that both would still visit.
_EXPR_OBJMETHOD_INFO g_methods[XE_GRID_METHODS] = {
    {u"SetFocus", nullptr, -1, 0, 0, u"SetFocus()"},
    {u"IsComposite", static_cast<Xe_Object::Xe_MethodFunc>(&Xe_Component::method_IsComposite), -1,
     0, 1, u"IsComposite()"},
    {u"ComboDropDown", nullptr, -1, 0, 1, u"ComboDropDown()"},
    {u"CreateFormat", XE_GRID_METHOD(CreateFormat), -1, 0, 0, u"CreateFormat()"},
    {u"ExportExcel", nullptr, -1, 3, 0, u"ExportExcel(strDocName[,bSelOnly[,bAsync]])"},
    {u"ExportExcelEx", nullptr, -1, 4, 0,
     u"ExportExcelEx(strDocName[,strCell[,bSelOnly[,bAddHeadSumm[,bAsync[,bMerge]]]]])"},
    {u"FitToArea", nullptr, -1, 0, 1, u"FitToArea()"},
    {u"FitToAreaByOrg", nullptr, -1, 0, 1, u"FitToAreaByOrg()"},
    {u"GetAreaEndCol", nullptr, -1, 0, 1, u"GetAreaEndCol()"},
    {u"GetAreaEndRow", nullptr, -1, 0, 1, u"GetAreaEndRow()"},
    {u"GetAreaStartCol", nullptr, -1, 0, 1, u"GetAreaStartCol()"},
    {u"GetAreaStartRow", nullptr, -1, 0, 1, u"GetAreaStartRow()"},
    {u"GetAreaEndSubRow", nullptr, -1, 0, 1, u"GetAreaEndSubRow()"},
    {u"GetAreaStartSubRow", nullptr, -1, 0, 1, u"GetAreaStartSubRow()"},
    {u"GetAreaStartPivotCol", nullptr, -1, 0, 1, u"GetAreaStartPivotCol()"},
    {u"GetAreaEndPivotCol", nullptr, -1, 0, 1, u"GetAreaEndPivotCol()"},
    {u"GetCellBodyRangeCnt", nullptr, -1, 8, 1,
     u"GetCellBodyRangeCnt(sCol,eCol,sSubRow,eSubRow,sRow,eRow,sPivotCol,ePivotCol)"},
    {u"GetCellBodyRangeText", XE_GRID_METHOD(GetCellBodyRangeText), -1, 8, 1,
     u"GetCellBodyRangeText(sCol,eCol,sSubRow,eSubRow,sRow,eRow,sPivotCol,ePivotCol)"},
    {u"GetCellBodyRangeValue", XE_GRID_METHOD(GetCellBodyRangeValue), -1, 8, 1,
     u"GetCellBodyRangeValue(sCol,eCol,sSubRow,eSubRow,sRow,eRow,sPivotCol,ePivotCol)"},
    {u"GetCellHeadRangeCnt", nullptr, -1, 8, 1,
     u"GetCellHeadRangeCnt(sCol,eCol,sSubRow,eSubRow,sPivotCol,ePivotCol)"},
    {u"GetCellHeadRangeText", XE_GRID_METHOD(GetCellHeadRangeText), -1, 8, 1,
     u"GetCellHeadRangeText(sCol,eCol,sSubRow,eSubRow,sPivotCol,ePivotCol)"},
    {u"GetCellHeadRangeValue", XE_GRID_METHOD(GetCellHeadRangeValue), -1, 8, 1,
     u"GetCellHeadRangeValue(sCol,eCol,sSubRow,eSubRow,sPivotCol,ePivotCol)"},
    {u"GetCellSummRangeCnt", nullptr, -1, 8, 1,
     u"GetCellSummRangeCnt(sCol,eCol,sSubRow,eSubRow,sPivotCol,ePivotCol)"},
    {u"GetCellSummRangeText", XE_GRID_METHOD(GetCellSummRangeText), -1, 8, 1,
     u"GetCellSummRangeText(sCol,eCol,sSubRow,eSubRow,sPivotCol,ePivotCol)"},
    {u"GetCellSummRangeValue", XE_GRID_METHOD(GetCellSummRangeValue), -1, 8, 1,
     u"GetCellSummRangeValue(sCol,eCol,sSubRow,eSubRow,sPivotCol,ePivotCol)"},
    {u"GetCellCount", nullptr, -1, 1, 1, u"GetCellCount(strBand)"},
    {u"GetCellPos", nullptr, -1, 0, 1, u"GetCellPos()"},
    {u"GetCellProp", nullptr, -1, 3, 1, u"GetCellProp(strBand,nCellIdx,strPropID)"},
    {u"GetCellRect", nullptr, -1, 3, 1, u"GetCellRect(nRow,nCell[,nPivotIndex])"},
    {u"GetCellValue", nullptr, -1, 3, 1, u"GetCellValue(nRow,nCell[,nPivotIndex])"},
    {u"GetClickedCell", nullptr, -1, 0, 1, u"GetClickedCell()"},
    {u"GetClickedRow", nullptr, -1, 0, 1, u"GetClickedRow()"},
    {u"GetColCount", nullptr, -1, 0, 1, u"GetColCount()"},
    {u"GetColProp", nullptr, -1, 2, 1, u"GetColProp(nColIdx,strPropID)"},
    {u"GetCSVData", nullptr, -1, 2, 1, u"GetCSVData(bSelOnly, bOrgOrder)"},
    {u"GetCurContents", nullptr, -1, 0, 1, u"GetCurContents()"},
    {u"GetCurEditType", nullptr, -1, 0, 1, u"GetCurEditType()"},
    {u"GetHeadValue", nullptr, -1, 2, 1, u"GetHeadValue(nCell[,nPivotIndex])"},
    {u"GetSubCellCount", nullptr, -1, 4, 1, u"GetSubCellCount(strBand,nColIdx)"},
    {u"GetSubCellProp", nullptr, -1, 4, 1,
     u"GetSubCellProp(strBand,nColIdx,nSubCellIdx,strPropID)"},
    {u"GetSummValue", nullptr, -1, 2, 1, u"GetSummValue(nCell[,nPivotIndex])"},
    {u"IsAboveSel", nullptr, -1, 0, 1, u"IsAboveSel()"},
    {u"IsInAreaCell", nullptr, -1, 2, 1, u"IsInAreaCell(nCell,strBand)"},
    {u"MoveToNextCell", nullptr, -1, 0, 1, u"MoveToNextCell()"},
    {u"MoveToPrevCell", nullptr, -1, 0, 1, u"MoveToPrevCell()"},
    {u"MoveWindow", nullptr, -1, 4, 0, u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
    {u"SaveExcel", nullptr, -1, 5, 0,
     u"SaveExcel(strFileName,strDocName[,strCell[,bSelOnly[,bAddHeadSumm[,bAsync[,bMerge]]]]])"},
    {u"SetBlinkColor", nullptr, -1, 0, 1,
     u"SetBlinkColor(nRow,nCell,clrBKColor,clrTextColor,nMilisec)"},
    {u"SetCellPos", nullptr, -1, 1, 0, u"SetCellPos(nCellIdx)"},
    {u"SetCellProp", nullptr, -1, 4, 0, u"SetCellProp(strBand,nCellIdx,strPropID,varValue)"},
    {u"SetColProp", nullptr, -1, 3, 0,
     u"SetColProp(nColIdx,strPropID,nValue)\nSetColProp(nColIdx,strPropID,strValue)"},
    {u"SetFormat", XE_GRID_METHOD(SetFormat), -1, 1, 0, u"SetFormat(strFormatID)"},
    {u"SetSubCellProp", nullptr, -1, 5, 0,
     u"SetSubCellProp(strBand,nColIdx,nSubCellIdx,strPropID,varValue)"},
    {u"ShowEditor", nullptr, -1, 1, 1, u"ShowEditor(bShow)"},
    {u"ReDraw", nullptr, -1, 0, 1, u"ReDraw(strBand,nRow,nCol)"},
    {u"GetCellText", XE_GRID_METHOD(GetCellText), -1, 5, 1,
     u"GetCellText(strBand,nRow,nCell[,nSubCellIdx[,nPivotIndex]])"},
    {u"GetOrgColIndex", nullptr, -1, 1, 1, u"GetOrgColIndex(DisplayIdx)"},
    {u"MoveColumn", nullptr, -1, 1, 1, u"MoveColumn(FromIdx,ToIdx)"},
    {u"GetBindCellIndex", nullptr, -1, 0, 1, u"GetBindCellIndex(strBand,strColID)"},
    {u"GetClickedPivotIndex", nullptr, -1, 0, 1, u"GetClickedPivotIndex()"},
    {u"GetPivotIndex", nullptr, -1, 0, 1, u"GetPivotIndex()"},
    {u"SetPivotIndex", nullptr, -1, 1, 1, u"SetPivotIndex(nPivotIndex)"},
    {u"GetPivotIndexCount", nullptr, -1, 0, 1, u"GetPivotIndexCount()"},
    {u"GetPivotRowCount", nullptr, -1, 0, 1, u"GetPivotRowCount()"},
    {u"GetPivotCellCount", nullptr, -1, 0, 1, u"GetPivotCellCount()"},
    {u"GetEditText", nullptr, -1, 0, 1, u"GetEditText()"},
    {u"SetEditText", nullptr, -1, 1, 1, u"SetEditText(strText)"},
    {u"GetEditSelText", nullptr, -1, 0, 1, u"GetEditSelText()"},
    {u"SetEditSelText", nullptr, -1, 1, 1, u"SetEditSelText(strText)"},
    {u"GetEditSel", nullptr, -1, 0, 1, u"GetEditSel()"},
    {u"SetEditSel", nullptr, -1, 2, 1, u"SetEditSel(nStart,nEnd)"},
    {u"GetEditCaret", nullptr, -1, 0, 1, u"GetEditCaret()"},
    {u"SetEditCaret", nullptr, -1, 1, 1, u"SetEditCaret(nPos)"},
    {u"AutoSizeCell", nullptr, -1, 1, 3, u"AutoSizeCell(strType,nUnit,nCell,strBand)"},
    {u"AutoSizeRow", nullptr, -1, 1, 3, u"AutoSizeRow(strType,nUnit,nCell,strBand)"},
    {u"ChangeColWidth", nullptr, -1, 1, 3, u"ChangeColWidth(nUnit,nCell,nWidth,strBand)"},
    {u"ChangeRowHeight", nullptr, -1, 1, 3, u"ChangeRowHeight(nUnit,nCell,nHeight,strBand)"},
    {u"SaveExcelEx", nullptr, -1, 5, 0,
     u"SaveExcelEx(strFileName,strDocName[,strPassword[,bAppOpen[,strCell[,bSelOnly[,bAddHeadSumm[,"
     u"bAsync[,bMerge]]]]]]])"},
};

// The XeComEv entries are copied into the array, so sorting moves this table's own copies and
// leaves the shared definitions as they are. The leading numbers follow neither the order of the
// rows nor that of the names (310, 320, 350, 330 at the start), and the sort moves rows about; an
// event's number therefore has to be read from its row and can't be worked out from its position.
_EXPR_OBJEVENT_INFO g_events[XE_GRID_EVENTS] = {
    XeComEv::OnFocus,
    XeComEv::OnKillFocus,
    {310, u"OnHeadClick", 4, 4, u"OnHeadClick(obj,nCell,nX,nY,nPivotIndex)", 1},
    {320, u"OnCellClick", 4, 4, u"OnCellClick(obj,nRow,nCell,nX,nY,nPivotIndex)", 1},
    {350, u"OnSummClick", 4, 4, u"OnSummClick(obj,nCell,nX,nY,nPivotIndex)", 1},
    {330, u"OnHeadDBLClick", 3, 3, u"OnHeadDblClick(obj,nCell,nX,nY,nPivotIndex)", 1},
    {340, u"OnCellDBLClick", 4, 4, u"OnCellDblClick(obj,nRow,nCell,nX,nY,nPivotIndex)", 1},
    {360, u"OnSummDBLClick", 3, 3, u"OnSummDblClick(obj,nCell,nX,nY,nPivotIndex)", 1},
    {410, u"OnEnterEdit", 3, 3, u"OnEnterEdit(obj,nRow,nCell,nPivotIndex)", 1},
    {440, u"OnEnterDown", 3, 3, u"OnEnterDown(obj,nRow,nCell,strVal,nPivotIndex)", 1},
    {430, u"OnExpandEdit", 3, 3, u"OnExpandEdit(obj,nRow,nCell,strVal,nPivotIndex)", 1},
    {510, u"OnScrollLast", 0, 0, u"OnScrollLast(obj)", 1},
    {520, u"OnCellPosChanged", 4, 4,
     u"OnCellPosChanged(obj,nRow,nCell,nOldRow,nOldCell,nPivotIndex,nOldPivotIndex)", 1},
    XeComEv::OnKeyDown,
    XeComEv::OnRButtonDownCell,
    XeComEv::OnRButtonUpCell,
    XeComEv::OnMouseOverCell,
    XeComEv::OnMouseOut,
    XeComEv::OnDragCell,
    XeComEv::OnDropCell,
    XeComEv::OnDragOverCell,
    XeComEv::OnDragLeave,
    XeComEv::OnDragEnterCell,
    {511, u"OnTrackLast", 0, 0, u"OnTrackLast(obj)", 1},
    XeComEv::OnHScroll,
    XeComEv::OnVScroll,
    {370, u"OnNoDataAreaClick", 2, 2, u"OnNoDataAreaClick(obj,nX,nY)", 1},
    XeComEv::OnCharCell,
    {610, u"OnFormatChanged", 3, 3, u"OnFormatChanged(obj,nReason,val1,val2)", 1},
    {431, u"OnExpandUp", 4, 4, u"OnExpandUp(obj,nRow,nCell,strVal,nPivotIndex)", 1},
    {710, u"OnCellBoundDBLClick", 7, 7,
     u"OnCellBoundDBLClick(obj,nRow,nCell,nType,bZero,nX,nY,nPivotIndex)", 1},
    {711, u"OnLButtonDown", 0, 0, u"OnLButtonDown(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)", 1},
    {712, u"OnLButtonUp", 0, 0, u"OnLButtonUp(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)", 1},
};

#undef XE_GRID_GET
#undef XE_GRID_SET
#undef XE_GRID_OWNGET
#undef XE_GRID_OWNSET
#undef XE_GRID_METHOD

// The sorts, counted: the engine's sort of a row kind, for the table of the index.
std::atomic<int> g_sorts[3];

// Wraps an engine sort without changing its signature: the counter's index and the sort are
// template arguments, so each use becomes a plain function taking a table and a count, which can
// be handed to Xe_ExprMapOnce with no extra state. Which has to be 0, 1 or 2, the places g_sorts
// has; nothing here checks it.
template <int Which, class Row, int (*Sort)(Row*, int)> int Counted(Row* table, int count) {
    // Counted before the sort runs, so a reader on another thread may see the number go up while
    // the rows are still being moved. The counter is atomic because that reader takes no lock.
    ++g_sorts[Which];
    // The engine's result is handed on unchanged, so the caller sees what it would have seen from
    // the bare sort.
    return Sort(table, count);
}

// One guard for each table, so that asking for the events does not sort the properties or methods.
// A guard must stay with its table: once it has done its work for one array, it would not sort a
// second one passed to it. They live at namespace scope because the tables are shared by all
// grids, so the first request from any grid settles the order for the rest.
Xe_ExprMapOnce g_propertiesSorted, g_methodsSorted, g_eventsSorted;

// The row of the name in a sorted table, or null.
template <class Row>
const Row* FindRow(const Row* table, int count, const Xe_WString& name,
                   int (*find)(const Row*, int, const WCHAR*)) {
    // The string is passed as a plain character pointer that is needed only during the call, since
    // what comes back is an index. The search counts on the order the matching sort produced; on a
    // table still in declaration order it could miss a name that is there.
    const int at = find(table, count, name);
    // Only a negative index means not found; 0 is a hit on the first row, so the test must not
    // become "at <= 0". With at = 0 the result is &table[0], with at = -1 it is null. The pointer
    // leads into the table itself and not to a copy, so it stays good as long as the module is
    // loaded and needs no freeing.
    return at < 0 ? nullptr : &table[at];
}

} // namespace

// Gives the array without going through the guard, so the call itself never sorts. The rows are in
// declaration order only until the first GetObjPropertyMap or FindObjPropInfo on any grid, and in
// name order afterwards; a caller that needs declaration order has to read before then.
_EXPR_OBJPROP_INFO* XeGridPropertyTable() {
    // The count is not returned with it; the array holds XE_GRID_PROPERTIES rows and has no end
    // marker.
    return g_properties;
}
// The method rows as they stand at the moment, without causing a sort. A caller that wants to
// search them by name should go through GetObjMethodMap instead, which makes sure of the order
// first.
_EXPR_OBJMETHOD_INFO* XeGridMethodTable() {
    // This is the same array GetObjMethodMap sorts, not a snapshot: a pointer to a row taken
    // before the first sort may show another method after it.
    return g_methods;
}
// The event rows without a sort, under the same condition: their order changes once, when
// GetObjEventMap is first called.
_EXPR_OBJEVENT_INFO* XeGridEventTable() {
    // Writable and shared by all grids, so a change made through this pointer is seen by each
    // later lookup.
    return g_events;
}
// Tells how often a table has been sorted: 0 asks for the properties, 1 for the methods, 2 for the
// events, matching the first template argument given to Counted in the three map functions. The
// answer is 0 before a table's first request and stays at 1 after it, however many grids and
// threads ask, because the guard lets one sort through.
int XeGridTableSorts(int which) {
    // The range is tested before the array is touched, so -1 or 3 gives 0 instead of reading
    // outside g_sorts. A result of 0 can thus mean either an unsorted table or an unknown index.
    return which >= 0 && which < 3 ? g_sorts[which].load() : 0;
}

// The length that goes with GetObjPropertyMap. The sort and the search both take it from here, so
// it has to equal the bound of g_properties: a smaller number would leave the last rows unsorted
// and out of reach, a larger one would run past the array.
int Xe_Grid::GetObjPropMapCount() {
    // The constant also sizes the array, which keeps the two in step when a property is added.
    return XE_GRID_PROPERTIES;
}
// Counts all method rows, including those with a null function, so it is not the number of methods
// that can be called.
int Xe_Grid::GetObjMethodMapCount() {
    // Needs no sort and no guard, so the count can be asked for at any time without fixing the
    // order of the rows.
    return XE_GRID_METHODS;
}
// Counts the grid's own event rows and those copied from XeComEv alike, since both kinds lie in
// one array.
int Xe_Grid::GetObjEventMapCount() {
    // To add an event, raise this constant together with the new row in g_events.
    return XE_GRID_EVENTS;
}

// The way to the properties for anyone who searches them: the first call sorts g_properties, and
// later calls get the same array back with the work already done. Other threads may ask at the
// same time; the guard sees to it that they receive the table only in its sorted state. Rows must
// not be moved or renamed afterwards, as nothing would sort them again.
_EXPR_OBJPROP_INFO* Xe_Grid::GetObjPropertyMap() {
    // The 0 selects the counter that XeGridTableSorts(0) reads, and SortObjPropMap is fixed at
    // compile time as the sort to run. Guard, table, count and sort all have to be of the same
    // kind; the compiler catches a wrong row type but not a wrong guard or counter number.
    return g_propertiesSorted.Sorted(g_properties, GetObjPropMapCount(),
                                     Counted<0, _EXPR_OBJPROP_INFO, SortObjPropMap>);
}
// Sorting moves whole rows, so a method's function pointer and usage text stay with its name. An
// index into this table is therefore good only when it was taken after the first call.
_EXPR_OBJMETHOD_INFO* Xe_Grid::GetObjMethodMap() {
    // Here the counter is 1, and the sort is the one for method rows, whose layout differs from
    // that of the property rows.
    return g_methodsSorted.Sorted(g_methods, GetObjMethodMapCount(),
                                  Counted<1, _EXPR_OBJMETHOD_INFO, SortObjMethodMap>);
}
// Works on g_events alone; the shared XeComEv definitions keep their place, so other components
// that use them are not affected by this sort.
_EXPR_OBJEVENT_INFO* Xe_Grid::GetObjEventMap() {
    // Counter 2 is the last one g_sorts has, so a fourth table would need a larger array and a
    // wider range check in XeGridTableSorts.
    return g_eventsSorted.Sorted(g_events, GetObjEventMapCount(),
                                 Counted<2, _EXPR_OBJEVENT_INFO, SortObjEventMap>);
}

// Finds a property by name, sorting the table first if nobody has asked for it yet. "Width" gives
// a row with the component's getter and setter, "HeadHeight" a row in which both are null, and a
// name not in the table gives a null pointer, so a caller has two things to check: the row, then
// the function in it.
const _EXPR_OBJPROP_INFO* Xe_Grid::FindObjPropInfo(const Xe_WString& name) {
    // GetObjPropertyMap is an argument of the call and so has finished before FindRow starts to
    // search; passing g_properties directly would skip the sort the search depends on.
    return FindRow<_EXPR_OBJPROP_INFO>(GetObjPropertyMap(), GetObjPropMapCount(), name,
                                       FindObjPropFuncIdx);
}
// Finds a method by name: "SetFormat" leads to a row that can be called, "ExportExcel" to one that
// only describes the method, and an unknown name to null.
const _EXPR_OBJMETHOD_INFO* Xe_Grid::FindObjMethodInfo(const Xe_WString& name) {
    // The find function has to be the partner of the sort used in GetObjMethodMap, since both must
    // agree on how names are ordered.
    return FindRow<_EXPR_OBJMETHOD_INFO>(GetObjMethodMap(), GetObjMethodMapCount(), name,
                                         FindObjMethodFuncIdx);
}
// Finds an event by its name, which is how its number is reached: "OnScrollLast" leads to the row
// that holds 510. Null when the grid has no such event.
const _EXPR_OBJEVENT_INFO* Xe_Grid::FindObjEventInfo(const Xe_WString& name) {
    // The result is const although the map is not, so a caller of the lookup can read the shared
    // row but not alter its name and so upset the order.
    return FindRow<_EXPR_OBJEVENT_INFO>(GetObjEventMap(), GetObjEventMapCount(), name,
                                        FindObjEventFuncIdx);
}
