// The grid's entries in the property list a form writes when it saves: after the
// component base's, every property that differs from its starting value, in a fixed
// order.
#include "grid/model/Xe_Grid.h"

#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"

namespace {

// Turns a grid's settings into name and value entries, leaving out those that still have their
// starting value. OnReqCache tests one member after another and passes what differs to a small
// writer, which forms truth values and colours as text and adds them to the caller's list. The
// writer only refers to that list, so it must not outlive it. Several tests read a numeric code
// while the entry carries the text kept beside it, so the two members have to agree.
class Entries {
public:
    explicit Entries(Xe_NamedStrList& list) : m_list(list) {}
    void Text(const WCHAR* name, const Xe_WString& value) {
        m_list.AddStr(Xe_WString(name), value, 0);
    }
    void Truth(const WCHAR* name, int value) { Text(name, Xe_WString(value ? u"TRUE" : u"FALSE")); }
    void Number(const WCHAR* name, int value) { m_list.AddStr(Xe_WString(name), value, 0); }
    void Colour(const WCHAR* name, DWORD value) { Text(name, GetRGBColorValue(value)); }

private:
    Xe_NamedStrList& m_list;
};

} // namespace

// The constants in the tests must equal the starting values set elsewhere, or a changed setting
// would be left out unnoticed. A head height of 18 writes nothing, one of 20 writes an entry.
LONG Xe_Grid::OnReqCache(Xe_NamedStrList& attributes) {
    Entries put(attributes);
    if ((const WCHAR*)m_BindDataset) put.Text(u"BindDataset", m_BindDataset);
    if (m_BorderCode != 3) put.Text(u"Border", m_Border);
    if (m_HeadBorderCode != 2) put.Text(u"HeadBorder", m_HeadBorder);
    if (m_HeadHeight != 18) put.Number(u"HeadHeight", m_HeadHeight);
    if (m_RowHeight != 18) put.Number(u"RowHeight", m_RowHeight);
    if (m_LineColor != XE_GRID_NOCOLOR) put.Colour(u"LineColor", m_LineColor);
    // For a property that starts switched on, the test is reversed and the entry says FALSE.
    if (m_UseSelColor == 0) put.Truth(u"UseSelColor", 0);
    if (m_BkSelColor != XE_GRID_NOCOLOR) put.Colour(u"BkSelColor", m_BkSelColor);
    if (m_SelColor != XE_GRID_NOCOLOR) put.Colour(u"SelColor", m_SelColor);
    if (m_FillArea != 0) put.Truth(u"FillArea", 1);
    if (m_ColSelect != 0) put.Truth(u"ColSelect", 1);
    if (m_MultiSelect != 0) put.Truth(u"MultiSelect", 1);
    if (m_ColSizing != 0) put.Truth(u"ColSizing", 1);
    if (m_Editable != 0) put.Truth(u"Editable", 1);
    // The type depends on its switch: with AutoEnter off a type code of 2 is not written.
    if (m_AutoEnter != 0) {
        put.Truth(u"AutoEnter", 1);
        if (m_AutoEnterTypeCode == 2) put.Text(u"AutoEnterType", m_AutoEnterType);
    }
    if (m_CellMoving != 0) put.Truth(u"CellMoving", 1);
    if (m_BoldHead == 0) put.Truth(u"BoldHead", 0);
    if (m_TopSummary == 1) put.Truth(u"TopSummary", 1);
    if (!m_NoDataText.IsEmpty()) put.Text(u"NoDataText", m_NoDataText);
    if (!m_NoDataImage.IsEmpty()) put.Text(u"NoDataImage", m_NoDataImage);
    // MinWidth goes along whatever its value, but only together with AutoFit.
    if (m_AutoFit == 1) {
        put.Truth(u"AutoFit", 1);
        put.Number(u"MinWidth", m_MinWidth);
    }
    if (m_AreaSelectOn == 1) put.Truth(u"AreaSelect", 1);
    // An empty format and the one called default mean the same here, and neither is written.
    if (!m_FormatID.IsEmpty() && xe_stricmpW(m_FormatID, u"default") != 0)
        put.Text(u"Format", m_FormatID);
    if (IsSettedColor(XE_STYLECOLOR_WINDOW)) {
        // The colour is written as BKColor, so an entry under the other name is removed first and
        // the list holds it once.
        attributes.DelStr(u"WindowColor");
        put.Colour(u"BKColor", GetSettedColor(XE_STYLECOLOR_WINDOW));
    }
    if (m_InputPanel != 1) put.Truth(u"InputPanel", 0);
    if (m_FixedColSizing == 1) put.Truth(u"FixedColSizing", 1);
    if (m_FillAreaTypeCode != 0) put.Text(u"FillAreaType", m_FillAreaType);
    if (m_AutoScrollBarCode != 3) put.Text(u"AutoScrollBar", m_AutoScrollBar);
    if (m_EndLineColor != XE_GRID_NOCOLOR) put.Colour(u"EndLineColor", m_EndLineColor);
    if (m_SuppressSameLevelCode != 1) put.Text(u"SuppressSameLevel", m_SuppressSameLevel);
    if (m_ShowProgressUsingExcel != 1) put.Truth(u"ShowProgressUsingExcel", 0);
    if (m_VLineColor != XE_GRID_NOCOLOR) put.Colour(u"VLineColor", m_VLineColor);
    if (m_LineTypeCode != 0) put.Text(u"LineType", m_LineType);
    if (m_ToolTipTypeCode != 1) put.Text(u"ToolTipType", m_ToolTipType);
    if (m_AutoFitEndLineCode != 1) put.Text(u"AutoFitEndLine", m_AutoFitEndLine);
    if (m_UseDBuff != 1) put.Truth(u"UseDBuff", 0);
    if (m_WheelScrollRow != 1) put.Number(u"WheelScrollRow", m_WheelScrollRow);
    if (m_UsePopupMenu == 0) put.Truth(u"UsePopupMenu", 0);
    // One text covers columns and rows, so either flag is enough to write it.
    if (m_ExSizingCol || m_ExSizingRow) put.Text(u"UseExSizing", m_UseExSizing);
    if (m_AutoSizingCode != 0) put.Text(u"UseAutoSizing", m_UseAutoSizing);
    if (m_UseRowExprCache || m_UseColExprCache) put.Text(u"UseExprCache", m_UseExprCache);
    if (m_AutoSelect != 0) put.Truth(u"AutoSelect", 1);
    if (m_SuppressHorzCell != 0) put.Truth(u"SuppressHorzCell", 1);
    if (m_CellEditAutoSize != 0) put.Truth(u"CellEditAutoSize", 1);
    if (m_HScrollCell != 0) put.Truth(u"HScrollCell", 1);
    if (m_UseGlobalLang != 0) put.Truth(u"UseGlobalLang", 1);
    if (m_RightFixLine != 0) put.Truth(u"RightFixLine", 1);
    return 0;
}
