// The list box's members: every word of its three tables written out here from their
// descriptions, and the attributes it saves.
#include "listbox_fixtures.h"

namespace {

using namespace listtest;

// The handlers are members of Xe_Component or Xe_ListBox, while a table row holds pointers to
// members of Xe_Object. A pointer to a derived class's member does not convert to the base form by
// itself, so each macro casts it explicitly. G(Xe_ListBox, Index) yields &Xe_ListBox::get_Index as
// an Xe_PropGetter.
#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::get_##x)
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::set_##x)
#define M(cls, x) static_cast<Xe_Object::Xe_MethodFunc>(&cls::x)
// Expands to two arguments, getter then setter, so one B(x) fills both handler places of a P row.
#define B(x) G(Xe_Component, x), S(Xe_Component, x)
// The null setter marks a property that can be read but has no handler for writing, such as
// DisplayFontName.
#define BR(x) G(Xe_Component, x), nullptr
#define L(x) G(Xe_ListBox, x), S(Xe_ListBox, x)
// For properties whose getter is named through the component base while the setter is the list
// box's own: DomainID and Border. Using B or L for these would expect a different handler on one
// side.
#define BL(x) G(Xe_Component, x), S(Xe_ListBox, x)
// Pasting the empty u"" before the stringized name makes the whole literal UTF-16, so P(Index,
// ...) passes u"Index". The same word thus names the row and, inside L or B, its handlers.
#define P(name, ...) xecomtest::PropRow(u"" #name, __VA_ARGS__)

// The rows may be written in any order, because the test passes them through Sorted before
// comparing. Adding a property means adding a row here and raising the count of 41 in the test.
std::vector<_EXPR_OBJPROP_INFO> ListBoxProps() {
    // Built apart from the others because its id has to be changed after P has made the row; it
    // then takes its place in the list below.
    _EXPR_OBJPROP_INFO value = P(Value, L(Value), 1, u"", u"", u"Value Property", 1);
    value.id = 1;
    return {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(BkColor, B(BkColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(Visible, B(Visible), 2, u"", u"TRUE", u"Visible Property", 1),
        P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
        P(BindDataset, B(BindDataset), 11, u"", u"", u"BindDataset Property", 4),
        P(Column, B(Column), 12, u"", u"", u"Column Property", 4),
        P(Left, B(Left), 0, u"", u"0", u"Left Property", 3),
        P(Top, B(Top), 0, u"", u"0", u"Top Property", 3),
        P(Right, B(Right), 0, u"", u"0", u"Right Property", 3),
        P(Bottom, B(Bottom), 0, u"", u"0", u"Bottom Property", 3),
        P(Width, B(Width), 0, u"", u"0", u"Width Property", 3),
        P(Height, B(Height), 0, u"", u"0", u"Height Property", 3),
        P(Redraw, B(Redraw), 25, u"", u"TRUE", u"Redraw Property", 1),
        // The font rows keep the component base's defaults.
        P(Font, B(Font), 6, u"", u"Default,-1", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"Default", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"-1", u"FontSize Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(ToolTipText, B(ToolTipText), 1, u"", u"", u"ToolTipText Property", 5),
        P(Style, B(Style), 21, u"", u"", u"Style Property", 5),
        P(BorderColor, B(BorderColor), 7, u"", u"-1", u"BorderColor Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3DColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
        P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5),
        P(TabStop, B(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1),
        P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1),
        P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1),
        P(DomainID, BL(DomainID), 23, u"", u"", u"DomainID Property", 1),
        P(Index, L(Index), 0, u"", u"-1", u"Index Property", 1),
        value,
        P(Border, BL(Border), 15, u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default",
          u"SUNKEN", u"Border Property", 2),
        P(InnerDataset, L(InnerDataset), 13, u"", u"", u"InnerDataset Property", 4),
        P(CodeColumn, L(CodeColumn), 14, u"", u"", u"CodeColumn Property", 4),
        P(DataColumn, L(DataColumn), 14, u"", u"", u"DataColumn Property", 4),
        P(MultiSelect, L(MultiSelect), 2, u"", u"FALSE", u"MultiSelect Property", 1),
        P(LayoutRtl, B(LayoutRtl), 15, u"Language,False,True", u"Language", u"LayoutRtl Property",
          2),
    };
}

// The number after -1 is the count of arguments in the prototype text: 0 for GetCount(), 1 for
// GetSel(nIndex), 2 for SetSel(nIndex,bSelect), 4 for MoveWindow. Keep the two in step when a
// signature changes, since a call with another count is refused.
std::vector<_EXPR_OBJMETHOD_INFO> ListBoxMethods() {
    return {
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize,strType)"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
        {u"GetSelCount", M(Xe_ListBox, method_GetSelCount), -1, 0, 1, u"GetSelCount()"},
        {u"GetSel", M(Xe_ListBox, method_GetSel), -1, 1, 1, u"GetSel(nIndex)"},
        {u"SetSel", M(Xe_ListBox, method_SetSel), -1, 2, 1, u"SetSel(nIndex,bSelect)"},
        {u"GetCount", M(Xe_ListBox, method_GetCount), -1, 0, 1, u"GetCount()"},
        {u"IsAboveSel", M(Xe_ListBox, method_IsAboveSel), -1, 0, 1, u"IsAboveSel()"},
    };
}

// Events carry an id and a prototype but no handler pointer. Every prototype starts with obj, and
// OnDblClick takes the same arguments as OnChanged.
std::vector<_EXPR_OBJEVENT_INFO> ListBoxEvents() {
    return {
        {99903, u"OnChanged", 0, 0, u"OnChanged(obj,strCode,strText,nOldIndex,nNewIndex)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,nLLParam,nHLParam)", 1},
        {99925, u"OnDblClick", 0, 0, u"OnDblClick(obj,strCode,strText,nOldIndex,nNewIndex)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1},
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState,nRow)", 1},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState,nRow)", 1},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nRow)", 1},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nRow)", 1},
        {99907, u"OnClick", 0, 0, u"OnClick(obj)", 1},
    };
}

#undef P
#undef BL
#undef L
#undef BR
#undef B
#undef M
#undef S
#undef G

using xecomtest::Sorted;

TEST(ListBoxMembers, EveryRowOfTheThreeTablesIsAsDescribed) {
    // No form, InitObject or window is needed: the tables can be read from a list box that has
    // only been constructed.
    Xe_ListBox list;
    const auto props = Sorted(ListBoxProps(), SortObjPropMap);
    const auto methods = Sorted(ListBoxMethods(), SortObjMethodMap);
    const auto events = Sorted(ListBoxEvents(), SortObjEventMap);
    // Both sides are counted with ASSERT, which ends the test on a mismatch, so the loops below
    // cannot index past the end of either table.
    ASSERT_EQ(41u, props.size());
    ASSERT_EQ(11u, methods.size());
    ASSERT_EQ(15u, events.size());
    ASSERT_EQ(41, list.GetObjPropMapCount());
    ASSERT_EQ(11, list.GetObjMethodMapCount());
    ASSERT_EQ(15, list.GetObjEventMapCount());
    // Rows are compared by position, so the component's own tables must already stand in the order
    // that Sorted gives the expected ones. One row out of place shows up as several mismatches.
    for (int i = 0; i < 41; ++i) xecomtest::ExpectSameRow(props[i], list.GetObjPropertyMap()[i]);
    for (int i = 0; i < 11; ++i) xecomtest::ExpectSameRow(methods[i], list.GetObjMethodMap()[i]);
    for (int i = 0; i < 15; ++i) xecomtest::ExpectSameRow(events[i], list.GetObjEventMap()[i]);
}

// Adds nothing to the fixture; the separate name gives the saving test its own suite.
class ListBoxSaved : public ListBoxOnForm {};

TEST_F(ListBoxSaved, OnlyWhatDiffersFromTheDefaultsIsSaved) {
    ASSERT_EQ(0, form->Build(Datasets() + Element(u"XeList", u"plain", 10, 10, 100, 80) +
                             List(u"list", u"MultiSelect='true' Border='Flat'", 100)));
    const auto plain = Saved(form->Part(u"plain"));
    // The list without settings of its own must leave these attributes out altogether, not write
    // them with default values. The index is looked up as INDEX, although its property row is
    // spelled Index.
    for (const char* name :
         {"InnerDataset", "CodeColumn", "DataColumn", "Value", "INDEX", "Border", "MultiSelect"})
        EXPECT_EQ(0u, plain.count(name)) << name;
    // Loading chose the dataset's current row: its code and index are saved.
    const auto saved = Saved(form->Part(u"list"));
    // A missing name makes at throw, so an attribute that was not saved fails the test too. The
    // dataset and column names come from the List helper, as this test passes only MultiSelect and
    // Border.
    EXPECT_EQ("codes", saved.at("InnerDataset"));
    EXPECT_EQ("code", saved.at("CodeColumn"));
    EXPECT_EQ("name", saved.at("DataColumn"));
    // Value is saved as the row's code, A, not as the text shown for it, Apple.
    EXPECT_EQ("A", saved.at("Value"));
    // Index 0 is saved because the default is -1, meaning no selection.
    EXPECT_EQ("0", saved.at("INDEX"));
    EXPECT_EQ("Flat", saved.at("Border"));
    // The document said 'true', but the attribute is saved as 1.
    EXPECT_EQ("1", saved.at("MultiSelect"));
}

} // namespace
