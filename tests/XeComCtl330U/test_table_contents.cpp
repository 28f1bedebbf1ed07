// Every word of every row of the container tables, the edit's, the spin's, the combo's and the
// signature pad's, written out here from their descriptions, against the tables the
// library builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/XeMultiLineTab/XeMultiLineTabPage.h"
#include "components/XeTab/XeTabPage.h"
#include "components/XeButton/Xe_Button.h"
#include "components/XeCheckBox/Xe_CheckBox.h"
#include "components/XeCombo/Xe_Combo.h"
#include "components/XeDiv/Xe_Div.h"
#include "components/XeEdit/Xe_Edit.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XePopupDiv/Xe_PopupDiv.h"
#include "components/XeProgressBar/Xe_ProgressBar.h"
#include "components/XeImage/Xe_Image.h"
#include "components/XeSign/Xe_Sign.h"
#include "components/XeSpin/Xe_Spin.h"
#include "components/XeTab/Xe_Tab.h"
#include "table_fixtures.h"

namespace {

using xecomtest::U8;

// The cast turns a pointer to a member of the class named into the base's getter type, which is
// the form a row stores. C++ allows that direction only through a cast, and the cast also fixes
// the signature, so an accessor of another shape does not compile. The class named is part of the
// expectation: G(Xe_Tab, x) stands for the tab's own getter where the tab declares one, and
// G(Xe_Component, x) for the base's.
#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::get_##x)
// A setter is named apart from its getter because many rows mix classes: the base reads the field,
// while a derived class sets it in its own way. A component that gains its own setter needs its
// row here changed from B(x) to such a pair.
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::set_##x)
// Unlike G and S this adds no prefix to the name, since the methods do not share one: the
// component's are called method_Click and the like, while the form's IsExistVar, IsExistFunc and
// ResizeScroll have none.
#define M(cls, x) static_cast<Xe_Object::Xe_MethodFunc>(&cls::x)
// Getter and setter of the component base, of the form, of a class.
#define B(x) G(Xe_Component, x), S(Xe_Component, x)
// The null setter is what marks the row as readable only. It is used for DisplayFontName and
// DisplayFontSize; TabCount and ReturnValue write their null setter out, because their getters
// belong to the tabs and the popup div.
#define BR(x) G(Xe_Component, x), nullptr
// The div and its popup take these accessors straight from the form class they build on, and so do
// both kinds of tab page for rows such as Scroll, Ver and PidAttrib.
#define F(x) G(Xe_Form, x), S(Xe_Form, x)
// A row: name, getter, setter, kind, choices, default, description, group.
#define P(name, ...) xecomtest::PropRow(u"" #name, __VA_ARGS__)
// Accessors made by the component's row from its field.
#define R xecomtest::RowMade{}

// The rows hold a pointer to their choices, so these lists stand at namespace level, where they
// outlive every table built from them. The order of the words is part of the expected text, not
// only their presence.
const WCHAR kBorders[] = u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default";
// The list of the tabs has no None at its head, so it holds six choices where kBorders holds
// seven. Both Border and TabButtonBorder of the two tab classes use it.
const WCHAR kTabBorders[] = u"Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default";
// Every LayoutRtl row of these tables shares this list, always with Language as the default.
const WCHAR kRtl[] = u"Language,False,True";

// ID to TabStop of both div tables; TabOrder and TabStop are the popup div's to change.
std::vector<_EXPR_OBJPROP_INFO> DivHead() {
    // These 33 rows open both tables, and their positions count: PopupProps changes two of them by
    // index, so TabOrder must stay at 31 and TabStop at 32. A row added before them would make the
    // popup's changes hit the wrong rows; a new shared row can go behind them. The descriptions
    // are compared as written, including their letter case, so HEIGHT Property beside Width
    // Property and Face3DColor beside Light3dColor must stay as they are.
    return {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(BkColor, B(BkColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(Border, B(Border), 15, kBorders, u"SUNKEN", u"Border Property", 2),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(DisableColor, B(DisableColor), 7, u"", u"-1", u"DisableColor Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(HilightColor, B(HilightColor), 7, u"", u"-1", u"HilightColor Property", 2),
        P(HilightTextColor, B(HilightTextColor), 7, u"", u"-1", u"HilightTextColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3DColor Property", 2),
        P(Light3dColor, B(Light3dColor), 7, u"", u"-1", u"Light3dColor Property", 2),
        P(ArrowColor, B(ArrowColor), 5, u"", u"-1", u"ArrowColor Property", 2),
        P(ScrollbarColor, B(ScrollbarColor), 5, u"", u"-1", u"ScrollbarColor Property", 2),
        P(Left, B(Left), 0, u"", u"0", u"Left Property", 3),
        P(Top, B(Top), 0, u"", u"0", u"Top Property", 3),
        P(Right, B(Right), 0, u"", u"0", u"Right Property", 3),
        P(Bottom, B(Bottom), 0, u"", u"0", u"Bottom Property", 3),
        P(Width, B(Width), 0, u"", u"0", u"Width Property", 3),
        P(Height, B(Height), 0, u"", u"0", u"HEIGHT Property", 3),
        P(Font, B(Font), 6, u"", u"", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"", u"FontSize Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(FixedFont, B(FixedFont), 6, u"", u"", u"Fixed FONT Property", 0),
        P(ToolTipText, B(ToolTipText), 1, u"", u"", u"ToolTipText Property", 5),
        P(Style, B(Style), 21, u"", u"", u"Style Property", 5),
        P(BorderColor, B(BorderColor), 7, u"", u"-1", u"BorderColor Property", 2),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
        P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5),
        P(TabStop, B(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1),
    };
}

// The div's table is the 33 shared rows plus 20 of its own, which makes the 53 that All() states
// for it. ToolTipFont and Contents name the div's own accessors, while Url, Scroll, Title and the
// other rows written with F are the form's. Text and Visible are here and not in the shared head
// because the popup div has neither row.
std::vector<_EXPR_OBJPROP_INFO> DivProps() {
    std::vector<_EXPR_OBJPROP_INFO> rows = DivHead();
    // The order of insertion is free, since the test sorts the rows before it compares them. Only
    // the positions within the shared head are relied on by index.
    rows.insert(rows.end(),
                {
                    P(Text, B(Text), 5, u"", u"", u"Text Property", 5),
                    P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1),
                    P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1),
                    P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1),
                    P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2),
                    P(DomainID, F(DomainID), 23, u"", u"", u"DomainInfo Property", 1),
                    P(Visible, B(Visible), 2, u"", u"TRUE", u"Visible Property", 1),
                    P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
                    P(WindowColor, B(WindowColor), 7, u"", u"-1", u"WindowColor Property", 2),
                    P(ButtonColor, B(ButtonColor), 7, u"", u"-1", u"ButtonColor Property", 2),
                    P(EditColor, B(EditColor), 7, u"", u"-1", u"EditColor Property", 2),
                    P(Scroll, F(Scroll), 2, u"", u"FALSE", u"Scroll Property", 1),
                    P(Ver, F(Ver), 5, u"", u"", u"Version Property", 5),
                    P(Url, F(Url), 8, u"", u"", u"Url Property", 1),
                    P(SyncContents, F(SyncContents), 2, u"", u"FALSE", u"SyncContents Property", 5),
                    P(ToolTipFont, G(Xe_Div, ToolTipFont), S(Xe_Div, ToolTipFont), 6, u"",
                      u"Default,-1", u"TooltipFont Property", 0),
                    P(Contents, G(Xe_Div, Contents), S(Xe_Div, Contents), 10, u"", u"",
                      u"Contents Property", 1),
                    P(PidAttrib, F(PidAttrib), 5, u"", u"7", u"PidAttrib Property", 5),
                    P(WorkArea, F(WorkArea), 5, u"", u"FALSE", u"WrokArea Property", 5),
                    P(Title, F(Title), 5, u"", u"", u"Title Property", 5),
                });
    return rows;
}

// The popup's table is the shared head, with two rows altered, plus 19 rows, 52 in all. Against
// the div it lacks Text and Visible and gains ReturnValue, so 20 - 2 + 1 = 19. Its Contents row
// takes the form's accessors, where the div's row takes the div's own, but its ToolTipFont row
// does name the div's, which the popup shares.
std::vector<_EXPR_OBJPROP_INFO> PopupProps() {
    std::vector<_EXPR_OBJPROP_INFO> rows = DivHead();
    // DivHead returns a new vector on each call, so these changes touch the popup's copy only and
    // the div's table keeps its kinds 0 and 2. The three assignments rest on the head's order and
    // must run before anything is inserted in front of it.
    rows[31].valueKind = 5; // TabOrder
    rows[32].valueKind = 5; // TabStop
    // Besides its kind the popup's TabStop differs in its default: the div starts with TRUE, the
    // popup with FALSE.
    rows[32].defaultText = u"FALSE";
    // ReturnValue has a getter of the popup and a null setter, so the table offers it for reading
    // only; what it gives is handed over by other means than a property, and ClosePopup is the
    // method whose usage names a return value.
    rows.insert(rows.end(),
                {
                    P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1),
                    P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1),
                    P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1),
                    P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2),
                    P(DomainID, F(DomainID), 23, u"", u"", u"DomainInfo Property", 1),
                    P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
                    P(WindowColor, B(WindowColor), 7, u"", u"-1", u"WindowColor Property", 2),
                    P(ButtonColor, B(ButtonColor), 7, u"", u"-1", u"ButtonColor Property", 2),
                    P(EditColor, B(EditColor), 7, u"", u"-1", u"EditColor Property", 2),
                    P(Scroll, F(Scroll), 2, u"", u"FALSE", u"Scroll Property", 1),
                    P(Ver, F(Ver), 5, u"", u"", u"Version Property", 5),
                    P(Url, F(Url), 8, u"", u"", u"Url Property", 1),
                    P(SyncContents, F(SyncContents), 2, u"", u"FALSE", u"SyncContents Property", 5),
                    P(Contents, F(Contents), 10, u"", u"", u"Contents Property", 1),
                    P(PidAttrib, F(PidAttrib), 5, u"", u"7", u"PidAttrib Property", 5),
                    P(WorkArea, F(WorkArea), 5, u"", u"FALSE", u"WrokArea Property", 5),
                    P(Title, F(Title), 5, u"", u"", u"Title Property", 5),
                    P(ReturnValue, G(Xe_PopupDiv, ReturnValue), nullptr, 4, u"", u"",
                      u"ReturnValue Property", 1),
                    P(ToolTipFont, G(Xe_Div, ToolTipFont), S(Xe_Div, ToolTipFont), 6, u"",
                      u"Default,-1", u"TooltipFont Property", 0),
                });
    return rows;
}

// Ten methods, seven of the component base and three of the form. SetFont carries the number 2 in
// its fourth field, where the edit, the spin and the tabs have 3, although the div's usage text is
// the same as the edit's; the field and the text are separate expectations and have to be kept
// apart when a row is copied from one table to another.
std::vector<_EXPR_OBJMETHOD_INFO> DivMethods() {
    return {
        {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"},
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 2, 0,
         u"SetFont(strFontName,nFontSize[,strType[...]])"},
        {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
        {u"IsExistVar", M(Xe_Form, IsExistVar), -1, 2, 1, u"IsExistVar(strVarID[,bSearchAllFlag])"},
        {u"IsExistFunc", M(Xe_Form, IsExistFunc), -1, 2, 1,
         u"IsExistFunc(strFuncID[,bSearchAllFlag])"},
        {u"ResizeScroll", M(Xe_Form, ResizeScroll), -1, 0, 0, u"ResizeScroll()"},
    };
}

// The popup keeps the ten rows of the div unchanged and adds three of its own, 13 in all.
// TrackPopup shows two forms of the call in a single usage text, parted by a line feed, so the
// line feed belongs to the expected string.
std::vector<_EXPR_OBJMETHOD_INFO> PopupMethods() {
    std::vector<_EXPR_OBJMETHOD_INFO> rows = DivMethods();
    rows.insert(
        rows.end(),
        {
            {u"TrackPopup", M(Xe_PopupDiv, method_TrackPopup), -1, 2, 1,
             u"TrackPopup(nXPos,nYPos)\nTrackPopup(nLeft,nTop,nWidth,nHeight)"},
            {u"IsPopup", M(Xe_PopupDiv, method_IsPopup), -1, 0, 1, u"IsPopup()"},
            {u"ClosePopup", M(Xe_PopupDiv, method_ClosePopup), -1, 1, 1, u"ClosePopup([RetVar])"},
        });
    return rows;
}

// These 19 events are common to the div and its popup. The first field is the event's number.
// Those in the 999xx range mean the same event in each table that uses them, while the small ones
// hold only within a class: 1 is OnLoadCompleted here, OnClickUpDown in the spin and OnCloseUp in
// the combo. A row must therefore not be moved to another class by its small number alone.
std::vector<_EXPR_OBJEVENT_INFO> DivHeadEvents() {
    return {
        {99907, u"OnClick", 0, 0, u"OnClick(obj,nX,nY)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {0, u"OnInit", 0, 0, u"Oninit(obj)", 5},
        {1, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 5},
        {2, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 5},
        {3, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 5},
        {5, u"OnTimer", 0, 0, u"OnTimer(obj,nEventID)", 5},
        {99922, u"OnActivate", 0, 0, u"OnActivate(obj)", 1},
        {99923, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1},
        {99904, u"OnKeyDown", 0, 0,
         u"OnKeyDown(obj,objSenderObj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1},
        {99918, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY)", 1},
        {99919, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 1},
        {99921, u"OnSize", 0, 0, u"OnSize(obj,nCx,nCy)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,objSenderObj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,objSenderObj,nPosX,nPosY)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,objSenderObj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj,objSenderObj)", 1},
        {99924, u"OnMove", 0, 0, u"OnMove(obj,nX,nY)", 1},
    };
}

// The div adds seven events to the common 19, which gives 26. The two scroll events have 2 and 1
// in their third and fourth fields, where the other rows of this table have 0 and 0.
std::vector<_EXPR_OBJEVENT_INFO> DivEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = DivHeadEvents();
    rows.insert(
        rows.end(),
        {
            {99945, u"OnHScroll", 2, 1, u"OnHScroll(obj,strType,nPos)", 1},
            {99946, u"OnVScroll", 2, 1, u"OnVScroll(obj,strType,nPos)", 1},
            {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
            {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1},
            {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
            {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
            {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
        });
    return rows;
}

// The popup also reaches 26 with seven more, but not the same seven: it has no scroll events and
// has OnCloseUp and OnDropDown instead. Its drag rows share their numbers with the div's and
// differ in the usage text, such as OnDragOver(obj) against the div's five arguments, so they are
// written out again and not taken from a shared list.
std::vector<_EXPR_OBJEVENT_INFO> PopupEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = DivHeadEvents();
    rows.insert(rows.end(),
                {
                    {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
                    {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY)", 1},
                    {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj)", 1},
                    {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj)", 1},
                    {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj)", 1},
                    {10, u"OnCloseUp", 0, 0, u"OnCloseUp(obj,varReturn,bSelOk)", 1},
                    {9, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1},
                });
    return rows;
}

// The 40 rows of the component base in both tab tables.
std::vector<_EXPR_OBJPROP_INFO> TabBase() {
    // Border and Font are missing on purpose: each tab class sets these two itself, so they stand
    // in the tables of the classes. The descriptions follow the tabs' own spelling, with LEFT,
    // VISIBLE and FONTNAME in capitals where the div has Left, Visible and FontName, which is why
    // these rows cannot be drawn from DivHead. The row for the face colour likewise reads
    // Face3dColor here and Face3DColor in the div.
    return {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(BkColor, B(BkColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(DisableColor, B(DisableColor), 7, u"", u"-1", u"DISABLECOLOR Property", 2),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DISABLEBKCOLOR Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(HilightColor, B(HilightColor), 7, u"", u"-1", u"HilightColor Property", 2),
        P(HilightTextColor, B(HilightTextColor), 7, u"", u"-1", u"HilightTextColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3dColor Property", 2),
        P(Light3dColor, B(Light3dColor), 7, u"", u"-1", u"Light3dColor Property", 2),
        P(ArrowColor, B(ArrowColor), 5, u"", u"-1", u"ArrowColor Property", 2),
        P(ScrollbarColor, B(ScrollbarColor), 5, u"", u"-1", u"ScrollbarColor Property", 2),
        P(Visible, B(Visible), 2, u"", u"TRUE", u"VISIBLE Property", 1),
        P(Enable, B(Enable), 2, u"", u"TRUE", u"ENABLE Property", 1),
        P(Left, B(Left), 0, u"", u"0", u"LEFT Property", 3),
        P(Top, B(Top), 0, u"", u"0", u"TOP Property", 3),
        P(Right, B(Right), 0, u"", u"0", u"RIGHT Property", 3),
        P(Bottom, B(Bottom), 0, u"", u"0", u"BOTTOM Property", 3),
        P(Width, B(Width), 0, u"", u"0", u"WIDTH Property", 3),
        P(Height, B(Height), 0, u"", u"0", u"HEIGHT Property", 3),
        P(FontName, B(FontName), 5, u"", u"", u"FONTNAME Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"", u"FONTSIZE Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(FixedFont, B(FixedFont), 6, u"", u"", u"Fixed FONT Property", 0),
        P(ToolTipText, B(ToolTipText), 1, u"", u"", u"ToolTipText Property", 5),
        P(Style, B(Style), 21, u"", u"", u"Style Property", 5),
        P(BorderColor, B(BorderColor), 7, u"", u"-1", u"BORDERCOLOR Property", 2),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
        P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5),
        P(TabStop, B(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1),
        P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1),
        P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1),
        P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1),
        P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2),
        P(WindowColor, B(WindowColor), 7, u"", u"-1", u"WindowColor Property", 2),
        P(ButtonColor, B(ButtonColor), 7, u"", u"-1", u"ButtonColor Property", 2),
        P(EditColor, B(EditColor), 7, u"", u"-1", u"EditColor Property", 2),
    };
}

// A short name for the tab's own getter and setter. It is undefined after TabProps and defined
// again for the multi-line tab, so the same row text can stand in both functions; without the
// undefinition in between, the second definition would clash with the first.
#define T(x) G(Xe_Tab, x), S(Xe_Tab, x)
// The 40 base rows and 12 of the tab give 52. Border and Font pair the base's getter with the
// tab's setter, and TabCount has a null setter because the number of pages follows from the
// contents. TabIndex and TabCount are separate rows with different rights: the first may be set,
// which selects a page, and the second can only be read.
std::vector<_EXPR_OBJPROP_INFO> TabProps() {
    std::vector<_EXPR_OBJPROP_INFO> rows = TabBase();
    rows.insert(
        rows.end(),
        {
            P(Border, G(Xe_Component, Border), S(Xe_Tab, Border), 15, kTabBorders, u"DEFAULT",
              u"BORDER Property", 2),
            P(Font, G(Xe_Component, Font), S(Xe_Tab, Font), 6, u"", u"", u"FONT Property", 0),
            P(BKSelColor, T(BKSelColor), 7, u"", u"-1", u"BKSELCOLOR Property", 2),
            P(SelColor, T(SelColor), 7, u"", u"", u"SELCOLOR Property", 2),
            P(MouseOverColor, T(MouseOverColor), 7, u"", u"", u"MOUSEOVERCOLOR Property", 2),
            P(TabIndex, T(TabIndex), 0, u"", u"0", u"TABINDEX Property", 5),
            P(PreLoad, T(PreLoad), 2, u"", u"FALSE", u"PRELOAD Property", 1),
            P(Contents, T(Contents), 25, u"", u"", u"Contents Property", 5),
            P(FixedImage, T(FixedImage), 2, u"", u"TRUE", u"FixedImage Property", 1),
            P(SelectFont, T(SelectFont), 6, u"", u"", u"SelectFont Property", 1),
            P(TabCount, G(Xe_Tab, TabCount), nullptr, 4, u"", u"", u"TabCount Property", 5),
            P(TabButtonBorder, T(TabButtonBorder), 15, kTabBorders, u"DEFAULT",
              u"TabButtonBorder Property", 2),
        });
    return rows;
}
#undef T

// The same row macro for the other tab class. Each class must name its own accessors even where
// the rest of the row is identical, as the member pointers are part of what is compared.
#define T(x) G(Xe_MultiLineTab, x), S(Xe_MultiLineTab, x)
// The first 12 added rows repeat those of TabProps with the accessors of this class, and three
// more follow: TabButtonLocation, MultiLine and KeepHoriz. That makes 40 + 15 = 55. A row changed
// in one of the two tab tables usually has its twin in the other, which needs its own look, since
// neither function calls the other.
std::vector<_EXPR_OBJPROP_INFO> MultiLineTabProps() {
    std::vector<_EXPR_OBJPROP_INFO> rows = TabBase();
    rows.insert(
        rows.end(),
        {
            P(Border, G(Xe_Component, Border), S(Xe_MultiLineTab, Border), 15, kTabBorders,
              u"DEFAULT", u"BORDER Property", 2),
            P(Font, G(Xe_Component, Font), S(Xe_MultiLineTab, Font), 6, u"", u"", u"FONT Property",
              0),
            P(BKSelColor, T(BKSelColor), 7, u"", u"-1", u"BKSELCOLOR Property", 2),
            P(SelColor, T(SelColor), 7, u"", u"", u"SELCOLOR Property", 2),
            P(MouseOverColor, T(MouseOverColor), 7, u"", u"", u"MOUSEOVERCOLOR Property", 2),
            P(TabIndex, T(TabIndex), 0, u"", u"0", u"TABINDEX Property", 5),
            P(PreLoad, T(PreLoad), 2, u"", u"FALSE", u"PRELOAD Property", 1),
            P(Contents, T(Contents), 25, u"", u"", u"Contents Property", 5),
            P(FixedImage, T(FixedImage), 2, u"", u"TRUE", u"FixedImage Property", 1),
            P(SelectFont, T(SelectFont), 6, u"", u"", u"SelectFont Property", 1),
            P(TabCount, G(Xe_MultiLineTab, TabCount), nullptr, 4, u"", u"", u"TabCount Property",
              5),
            P(TabButtonBorder, T(TabButtonBorder), 15, kTabBorders, u"DEFAULT",
              u"TabButtonBorder Property", 2),
            P(TabButtonLocation, T(TabButtonLocation), 15, u"Default,Top,Left,Right,Bottom",
              u"DEFAULT", u"TabButtonLocation Property", 2),
            P(MultiLine, T(MultiLine), 2, u"", u"TRUE", u"MultiLine Property", 1),
            P(KeepHoriz, T(KeepHoriz), 2, u"", u"TRUE", u"MultiLine Property", 1),
        });
    return rows;
}
#undef T

// The two tab classes offer the same 11 methods with the same texts, so one template serves both.
// The first six rows belong to the component base and come out alike for either class; the last
// five take their function from the class given. PageMethods relies on this split and keeps just
// the first six, so a new row for the tabs alone belongs at the end.
template <class Tab> std::vector<_EXPR_OBJMETHOD_INFO> TabMethods() {
    return {
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize,strType)"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"},
        {u"DeleteTab", M(Tab, method_DeleteTab), -1, 1, 0, u"DeleteTab(nIdx)"},
        {u"InsertTab", M(Tab, method_InsertTab), -1, 5, 0,
         u"InsertTab(strID[,nIdx[,strURL[,strText[,strImage]]]])"},
        {u"GetIndex", M(Tab, method_GetIndex), -1, 2, 1, u"GetIndex(nXPos,nYPos)"},
        {u"GetItem", M(Tab, method_GetItem), -1, 1, 1, u"GetItem(nIdx)"},
        {u"MoveTab", M(Tab, method_MoveTab), -1, 2, 1, u"MoveTab(nFromIdx,nToIdx)"},
    };
}

// One list of 24 events serves both tab classes, which differ only in the usage text of
// OnMouseOver: the plain tab's names a sender object and the multi-line tab's does not. That text
// is passed in, and everything else has to hold for both classes; a second difference would need a
// second argument.
std::vector<_EXPR_OBJEVENT_INFO> TabEvents(const WCHAR* mouseOver) {
    // OnChanging and OnChanged have 2 in their fourth field, where the other rows here have 0. The
    // blank after the closing parenthesis of OnMouseDown's usage is part of the expected text and
    // must survive a tidying of the list.
    return {
        {99922, u"OnActivate", 0, 0, u"OnActivate(obj)", 1},
        {99912, u"OnChanging", 0, 2, u"OnChanging(obj,nOldIndex,nNewIndex)", 1},
        {99903, u"OnChanged", 0, 2, u"OnChanged(obj,nOldIndex,nNewindex)", 1},
        {99907, u"OnClick", 0, 0, u"OnClick(obj,nButton,nX,nY)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {0, u"OnInit", 0, 0, u"OnInit(obj)", 5},
        {1, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 5},
        {2, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 5},
        {3, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 5},
        {99923, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1},
        {99904, u"OnKeyDown", 0, 0,
         u"OnKeyDown(obj,objSenderObj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,objSenderObj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,objSenderObj,nPosX,nPosY)", 1},
        {99918, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY) ", 1},
        {99919, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 1},
        {99921, u"OnSize", 0, 0, u"OnSize(obj,nCx,nCy)", 1},
        {99931, u"OnMouseOver", 0, 0, mouseOver, 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj,objSenderObj)", 1},
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState,nIndex)", 1},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState,nIndex)", 1},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nIndex)", 1},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nIndex)", 1},
    };
}

// ID to UserData of both page tables.
std::vector<_EXPR_OBJPROP_INFO> PageHead() {
    // These 31 rows are common to both kinds of page. Many agree with the div's in name and
    // accessors but not in kind: Left to Height, TabOrder and ToolTipText have 5 here, where the
    // div has 0 for the places and the order and 1 for the tip. The font defaults are also filled
    // in, Default and -1, where the div's are empty. For these reasons the pages have a head of
    // their own.
    return {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(BkColor, B(BkColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(Border, B(Border), 5, kBorders, u"SUNKEN", u"Border Property", 2),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(HilightColor, B(HilightColor), 7, u"", u"-1", u"HilightColor Property", 2),
        P(HilightTextColor, B(HilightTextColor), 7, u"", u"-1", u"HilightTextColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3dColor Property", 2),
        P(Light3dColor, B(Light3dColor), 7, u"", u"-1", u"Light3dColor Property", 2),
        P(ArrowColor, B(ArrowColor), 5, u"", u"-1", u"ArrowColor Property", 2),
        P(ScrollbarColor, B(ScrollbarColor), 5, u"", u"-1", u"ScrollbarColor Property", 2),
        P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
        P(Left, B(Left), 5, u"", u"0", u"Left Property", 3),
        P(Top, B(Top), 5, u"", u"0", u"Top Property", 3),
        P(Right, B(Right), 5, u"", u"0", u"Right Property", 3),
        P(Bottom, B(Bottom), 5, u"", u"0", u"Bottom Property", 3),
        P(Width, B(Width), 5, u"", u"0", u"Width Property", 3),
        P(Height, B(Height), 5, u"", u"0", u"Height Property", 3),
        P(Font, B(Font), 6, u"", u"Default,-1", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"Default", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"-1", u"FontSize Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(FixedFont, B(FixedFont), 6, u"", u"", u"Fixed FONT Property", 0),
        P(ToolTipText, B(ToolTipText), 5, u"", u"", u"ToolTipText Property", 5),
        P(Style, B(Style), 21, u"", u"", u"Style Property", 5),
        P(TabOrder, B(TabOrder), 5, u"", u"", u"TabOrder Property", 5),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
    };
}

// For rows where the page replaces both accessors; rows where it replaces only the setter are
// written out with G of the component and S of the page.
#define TP(x) G(XeTabPage, x), S(XeTabPage, x)
// The 31 shared rows and 22 more give 53. Visible, Contents and DomainID read through the
// component base but are set through the page. Url has kind 8 here and 1 in the multi-line page's
// table. LayoutRtl and BorderColor stand in this list and not in the shared head because the other
// page has neither of them.
std::vector<_EXPR_OBJPROP_INFO> TabPageProps() {
    std::vector<_EXPR_OBJPROP_INFO> rows = PageHead();
    rows.insert(
        rows.end(),
        {
            P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2),
            P(DomainID, G(Xe_Component, DomainID), S(XeTabPage, DomainID), 23, u"", u"",
              u"DomainID Property", 1),
            P(BorderColor, B(BorderColor), 5, kBorders, u"0", u"BorderColor Property", 2),
            P(WindowColor, B(WindowColor), 7, u"", u"-1", u"WindowColor Property", 2),
            P(ButtonColor, B(ButtonColor), 7, u"", u"-1", u"ButtonColor Property", 2),
            P(EditColor, B(EditColor), 7, u"", u"-1", u"EditColor Property", 2),
            P(Scroll, F(Scroll), 2, u"", u"FALSE", u"Scroll Property", 1),
            P(Status, F(Status), 5, u"", u"", u"Status Property", 5),
            P(Ver, F(Ver), 5, u"", u"", u"Version Property", 5),
            P(SyncContents, F(SyncContents), 2, u"", u"FALSE", u"SyncContents Property", 5),
            P(PidAttrib, F(PidAttrib), 5, u"", u"7", u"PidAttrib Property", 5),
            P(WorkArea, F(WorkArea), 5, u"", u"FALSE", u"WrokArea Property", 5),
            P(Expr, TP(Expr), 1, u"", u"", u"Expr Property", 1),
            P(Visible, G(Xe_Component, Visible), S(XeTabPage, Visible), 5, u"", u"TRUE",
              u"Visible Property", 1),
            P(Url, TP(Url), 8, u"", u"", u"Url Property", 1),
            P(Contents, G(Xe_Component, Contents), S(XeTabPage, Contents), 10, u"", u"",
              u"Contents Property", 1),
            P(Text, TP(Text), 1, u"", u"", u"Text Property", 1),
            P(ImageID, TP(ImageID), 3, u"", u"", u"ImageID Property", 1),
            P(ImageEdgeWidth, TP(ImageEdgeWidth), 0, u"", u"0", u"ImageEdgeWidth Property", 1),
            P(Selected, TP(Selected), 5, u"", u"FALSE", u"Selected Property", 1),
            P(Title, TP(Title), 5, u"", u"", u"Title Property", 5),
            P(ToolTipFont, TP(ToolTipFont), 6, u"", u"Default,-1", u"TooltipFont Property", 0),
        });
    return rows;
}
#undef TP

// Serves the one table below and is undefined after it, like the row macros of the other classes.
#define MP(x) G(XeMultiLineTabPage, x), S(XeMultiLineTabPage, x)
// The 31 shared rows and 21 more give 52. Against the plain tab's page it lacks LayoutRtl and
// BorderColor and gains ImageEdgeHeight, so 22 - 2 + 1 = 21. DomainID differs too: both of its
// accessors are the form's here, while the plain page pairs the base's getter with a setter of its
// own.
std::vector<_EXPR_OBJPROP_INFO> MultiLinePageProps() {
    std::vector<_EXPR_OBJPROP_INFO> rows = PageHead();
    rows.insert(
        rows.end(),
        {
            P(WindowColor, B(WindowColor), 7, u"", u"-1", u"WindowColor Property", 2),
            P(ButtonColor, B(ButtonColor), 7, u"", u"-1", u"ButtonColor Property", 2),
            P(EditColor, B(EditColor), 7, u"", u"-1", u"EditColor Property", 2),
            P(DomainID, F(DomainID), 23, u"", u"", u"DomainID Property", 1),
            P(Scroll, F(Scroll), 2, u"", u"FALSE", u"Scroll Property", 1),
            P(Status, F(Status), 5, u"", u"", u"Status Property", 5),
            P(Ver, F(Ver), 5, u"", u"", u"Version Property", 5),
            P(SyncContents, F(SyncContents), 2, u"", u"FALSE", u"SyncContents Property", 5),
            P(PidAttrib, F(PidAttrib), 5, u"", u"7", u"PidAttrib Property", 5),
            P(WorkArea, F(WorkArea), 5, u"", u"FALSE", u"WrokArea Property", 5),
            P(ToolTipFont, MP(ToolTipFont), 6, u"", u"Default,-1", u"TooltipFont Property", 0),
            P(Expr, MP(Expr), 1, u"", u"", u"Expr Property", 1),
            P(Visible, G(Xe_Component, Visible), S(XeMultiLineTabPage, Visible), 5, u"", u"TRUE",
              u"Visible Property", 1),
            P(Url, MP(Url), 1, u"", u"", u"Url Property", 1),
            P(Contents, G(Xe_Component, Contents), S(XeMultiLineTabPage, Contents), 10, u"", u"",
              u"Contents Property", 1),
            P(Text, MP(Text), 1, u"", u"", u"Text Property", 1),
            P(ImageID, MP(ImageID), 3, u"", u"", u"ImageID Property", 1),
            P(ImageEdgeWidth, MP(ImageEdgeWidth), 0, u"", u"0", u"ImageEdgeWidth Property", 1),
            P(ImageEdgeHeight, MP(ImageEdgeHeight), 0, u"", u"0", u"ImageEdgeHeight Property", 1),
            P(Selected, MP(Selected), 5, u"", u"FALSE", u"Selected Property", 1),
            P(Title, MP(Title), 5, u"", u"", u"Title Property", 5),
        });
    return rows;
}
#undef MP

// A page has the six base methods of a tab and three of the form, nine in all. None of them names
// a page class, so one list serves both kinds of page, and it does not matter which tab class the
// template is given here.
std::vector<_EXPR_OBJMETHOD_INFO> PageMethods() {
    std::vector<_EXPR_OBJMETHOD_INFO> rows = TabMethods<Xe_Tab>();
    // Cuts off the five rows that work on a tab's buttons, from DeleteTab to MoveTab. The number 6
    // depends on the order in TabMethods, so a row put among the first six there changes the
    // pages' table as well.
    rows.resize(6); // IsComposite to Click, as in the tab's table
    rows.insert(rows.end(),
                {
                    {u"IsExistVar", M(Xe_Form, IsExistVar), -1, 2, 1,
                     u"IsExistVar(strVarID[,bSearchAllFlag])"},
                    {u"IsExistFunc", M(Xe_Form, IsExistFunc), -1, 2, 1,
                     u"IsExistFunc(strFuncID[,bSearchAllFlag])"},
                    {u"ResizeScroll", M(Xe_Form, ResizeScroll), -1, 0, 0, u"ResizeScroll()"},
                });
    return rows;
}

// Both page classes share these 21 events. OnInit, OnLoadCompleted, OnError, OnUnloadCompleted and
// OnTimer end with 1, where the div's rows of the same numbers end with 5. The mouse events have
// shorter usages without a sender object, and there are no drag events, although the tab around
// the pages has five of them.
std::vector<_EXPR_OBJEVENT_INFO> PageEvents() {
    return {
        {99907, u"OnClick", 0, 0, u"OnClick(obj,nX,nY)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {0, u"OnInit", 0, 0, u"Oninit(obj)", 1},
        {1, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 1},
        {2, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 1},
        {3, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 1},
        {5, u"OnTimer", 0, 0, u"OnTimer(obj,strEventid)", 1},
        {99922, u"OnActivate", 0, 0, u"OnActivate(obj)", 1},
        {99923, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1},
        {99904, u"OnKeyDown", 0, 0,
         u"OnKeyDown(obj,objSender,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1},
        {99918, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY)", 1},
        {99919, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 1},
        {99921, u"OnSize", 0, 0, u"OnSize(obj,nCx,nCy)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1},
        {99945, u"OnHScroll", 2, 1, u"OnHScroll(obj,strType,nPos)", 1},
        {99946, u"OnVScroll", 2, 1, u"OnVScroll(obj,strType,nPos)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1},
        {99924, u"OnMove", 0, 0, u"OnMove(obj,nX,nY)", 1},
    };
}

// The edit: the component base's rows with the library's defaults, then its own.
std::vector<_EXPR_OBJPROP_INFO> EditProps() {
    // The row is built apart from the list because PropRow takes no id, so the id has to be set on
    // a finished row before it is placed.
    _EXPR_OBJPROP_INFO text = P(Text, B(Text), 1, u"", u"", u"Text Property", 2);
    // Marks Text as the edit's value property, as the id 1 does in the other tables. The edit has
    // a Value row too, but that one keeps the id PropRow gives it. In the spin, the combo, the
    // check box, the signature pad and the masked edit it is Value that has the 1, in the button
    // it is Text and in the image ImageID.
    text.id = 1;
    // Static: the rows keep a pointer to it.
    static const WCHAR cursors[] = u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,"
                                   u"SIZENESW,SIZENS,SIZENWSE,SIZEWE,UPARROW,WAIT";
// A preprocessor name knows no scope, so although it is defined inside the function it would reach
// the rest of the file; the undefinition behind the return statement ends it there.
#define E(x) G(Xe_Edit, x), S(Xe_Edit, x)
    // The 61 rows fall into three groups: the base's, a few with accessors written by the edit
    // such as Align and VAlign, and those marked R, whose accessors the row makes from a field and
    // which therefore cannot be named here. BKColor reads and sets the base's EditColor, not its
    // BkColor, so the edit's background is a different field from the BkColor of a div. DomainID
    // reads through the base and is set through the edit.
    return {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Border, B(Border), 15, kBorders, u"SUNKEN", u"Border Property", 2),
        P(Visible, B(Visible), 2, u"", u"TRUE", u"Visible Property", 1),
        P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
        text,
        P(Value, B(Value), 5, u"", u"", u"Value Property", 2),
        P(BindDataset, B(BindDataset), 11, u"", u"", u"BindDataset Property", 4),
        P(Column, B(Column), 12, u"", u"", u"Column Property", 4),
        P(Left, B(Left), 0, u"", u"0", u"Left Property", 3),
        P(Top, B(Top), 0, u"", u"0", u"Top Property", 3),
        P(Right, B(Right), 0, u"", u"0", u"Right Property", 3),
        P(Bottom, B(Bottom), 0, u"", u"0", u"Bottom Property", 3),
        P(Width, B(Width), 0, u"", u"0", u"Width Property", 3),
        P(Height, B(Height), 0, u"", u"0", u"Height Property", 3),
        P(Redraw, B(Redraw), 25, u"", u"TRUE", u"Redraw Property", 1),
        P(Font, B(Font), 6, u"", u"", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"", u"FontSize Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(ToolTipText, B(ToolTipText), 1, u"", u"", u"ToolTipText Property", 5),
        P(Style, B(Style), 21, u"", u"", u"Style Property", 5),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
        P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5),
        P(TabStop, B(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(BorderColor, B(BorderColor), 7, u"", u"-1", u"BorderColor Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3DColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(DisableColor, B(DisableColor), 7, u"", u"-1", u"DisableColor Property", 2),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1),
        P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1),
        P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1),
        P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2),
        P(DomainID, G(Xe_Component, DomainID), S(Xe_Edit, DomainID), 23, u"", u"",
          u"DomainID Property", 1),
        P(BKColor, B(EditColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(Align, E(Align), 15, u"Left,Center,Right", u"Left", u"Align Property", 1),
        P(VAlign, E(VAlign), 15, u"Top,Middle,Bottom", u"Middle", u"VAlign Property", 1),
        P(Number, R, 2, u"", u"FALSE", u"Number Property", 1),
        P(UseIME, R, 2, u"", u"TRUE", u"UseIME Property", 5),
        P(Password, R, 2, u"", u"FALSE", u"Password Property", 1),
        P(Readonly, R, 2, u"", u"FALSE", u"Readonly Property", 1),
        P(MaxLength, R, 0, u"", u"", u"MaxLength Property", 1),
        P(UpperOnly, R, 2, u"", u"FALSE", u"UpperOnly Property", 1),
        P(LowerOnly, R, 2, u"", u"FALSE", u"LowerOnly Property", 1),
        P(InputPanel, R, 2, u"", u"TRUE", u"InputPanel Property", 5),
        P(ImeMode, R, 24, u"", u"", u"ImeMode Property", 5),
        P(CheckLength, R, 15, u"Byte,Char", u"Char", u"CheckLength Property", 1),
        P(LeftMargin, R, 0, u"", u"0", u"LeftMargin Property", 2),
        P(TopMargin, R, 0, u"", u"0", u"TopMargin Property", 2),
        P(RightMargin, R, 0, u"", u"0", u"RightMargin Property", 2),
        P(BottomMargin, R, 0, u"", u"0", u"BottomMargin Property", 2),
        P(Cursor, R, 15, cursors, u"IBEAM", u"Cursor Property", 1),
        P(AutoSelect, R, 2, u"", u"FALSE", u"AutoSelect Property", 1),
        P(AutoSkip, R, 2, u"", u"FALSE", u"AutoSkip Property", 1),
        P(RemoveCRLF, R, 2, u"", u"FALSE", u"RemoveCRLF Property", 1),
        P(FireChangedEvent, R, 2, u"", u"FALSE", u"FireChangedEvent Property", 1),
        P(UsePopupMenu, R, 2, u"", u"TRUE", u"UsePopupMenu Property", 1),
    };
#undef E
}

// Seven methods of the base and six of the edit make 13. The usage of SetSel shows both arguments
// in brackets, yet its fourth field is 2; the spin and the combo have 0 there for their SetSel.
// Such differences between neighbouring classes are expected values, so the rows are not shared.
std::vector<_EXPR_OBJMETHOD_INFO> EditMethods() {
    return {
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize[,strType[...]])"},
        {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
        {u"GetLength", M(Xe_Edit, method_GetLength), -1, 0, 1, u"GetLength()"},
        {u"SetSel", M(Xe_Edit, method_SetSel), -1, 2, 0, u"SetSel([nStartPos[,nEndPos]])"},
        {u"IsAboveSel", M(Xe_Edit, method_IsAboveSel), -1, 0, 1, u"IsAboveSel()"},
        {u"GetSelText", M(Xe_Edit, method_GetSelText), -1, 0, 1, u"GetSelText()"},
        {u"GetCaretPos", M(Xe_Edit, method_GetCaretPos), -1, 0, 1, u"GetCaretPos()"},
        {u"GetSel", M(Xe_Edit, method_GetSel), -1, 0, 1, u"GetSel()"},
    };
}

// The masked edit starts from this list and replaces four usage texts by event name, so a row
// added here appears in its table too, and both counts of 17 in All() have to follow. The texts
// keep their own spacing and letter case, such as the blank before bAlt in OnKeyDown.
std::vector<_EXPR_OBJEVENT_INFO> EditEvents() {
    return {
        {99901, u"OnChar", 0, 0, u"OnChar(obj,strPreText,nChar,strPostText,LLParam,HLParam)", 1},
        {99930, u"OnCharChanged", 0, 0, u"OnCharChanged(obj,strPreText,strPostText)", 1},
        {99902, u"CanChange", 0, 0, u"CanChange(obj,stroldText,strText)", 1},
        {99903, u"OnChanged", 0, 0, u"OnChanged(obj,strText)", 1},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,nChar,bShift,bCtrl, bAlt,LLParam,HLParam)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1},
        {99907, u"OnClick", 0, 0, u"OnClick(obj)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1},
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
    };
}

// The spin: the component base's rows with the library's defaults, then its own.
std::vector<_EXPR_OBJPROP_INFO> SpinProps() {
    // Value has accessors written by the spin, unlike the edit, whose Value row goes to the base.
    // It is built first so that its id can be set before it enters the list.
    _EXPR_OBJPROP_INFO value = P(Value, G(Xe_Spin, Value), S(Xe_Spin, Value), 1, u"", u"",
                                 u"Value Property", 1);
    value.id = 1;
    // The array is static because the rows returned keep its address after the function has ended.
    // The text begins with a comma, so the first choice is the empty one and APPSTARTING is the
    // second.
    static const WCHAR cursors[] = u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,"
                                   u"SIZENESW,SIZENS,SIZENWSE,SIZEWE,UPARROW,WAIT";
// N stands for accessors that the spin writes itself; the combo's table defines the same letter
// for its own class after this one has been undefined.
#define N(x) G(Xe_Spin, x), S(Xe_Spin, x)
    // Six rows, Border, Visible, Enable, Redraw, ToolTipText and DomainID, read through the base
    // and are set through the spin. Min, Max and Increment start at 1, 10000 and 1 and have
    // accessors of the spin, while DisplayComma, InputPanel and the margins are made by their
    // rows. Align has only Left and Right to choose from; the three-way choice for the text is
    // EditAlign, so the two must not be exchanged. The total is 53.
    return {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(BindDataset, B(BindDataset), 11, u"", u"", u"BindDataset Property", 4),
        P(Column, B(Column), 12, u"", u"", u"Column Property", 4),
        P(Left, B(Left), 0, u"", u"0", u"Left Property", 3),
        P(Top, B(Top), 0, u"", u"0", u"Top Property", 3),
        P(Right, B(Right), 0, u"", u"0", u"Right Property", 3),
        P(Bottom, B(Bottom), 0, u"", u"0", u"Bottom Property", 3),
        P(Width, B(Width), 0, u"", u"0", u"Width Property", 3),
        P(Height, B(Height), 0, u"", u"0", u"Height Property", 3),
        P(Font, B(Font), 6, u"", u"", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"", u"FontSize Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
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
        P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(DisableColor, B(DisableColor), 7, u"", u"-1", u"DisalbeColor Property", 2),
        P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2),
        P(Border, G(Xe_Component, Border), S(Xe_Spin, Border), 15, kBorders, u"SUNKEN",
          u"Border Property", 2),
        P(BKColor, B(EditColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(Visible, G(Xe_Component, Visible), S(Xe_Spin, Visible), 2, u"", u"TRUE",
          u"Visible Property", 1),
        P(Enable, G(Xe_Component, Enable), S(Xe_Spin, Enable), 2, u"", u"TRUE",
          u"Enable Property", 1),
        P(Text, N(Text), 1, u"", u"", u"Text Property", 1),
        value,
        P(Redraw, G(Xe_Component, Redraw), S(Xe_Spin, Redraw), 25, u"", u"TRUE",
          u"Redraw Property", 1),
        P(Align, N(Align), 15, u"Left,Right", u"RIGHT", u"Align Property", 1),
        P(Readonly, N(Readonly), 2, u"", u"FALSE", u"ReadOnly Property", 1),
        P(Min, N(Min), 0, u"", u"1", u"Min Property", 1),
        P(Max, N(Max), 0, u"", u"10000", u"Max Property", 1),
        P(EditAlign, N(EditAlign), 15, u"Left,Center,Right", u"Center", u"EditAlign Property", 1),
        P(EditVAlign, N(EditVAlign), 15, u"Top,Middle,Bottom", u"Middle", u"EditVAlign Property",
          1),
        P(Increment, N(Increment), 0, u"", u"1", u"Increment Property", 1),
        P(InputPanel, R, 2, u"", u"TRUE", u"InputPanel Property", 5),
        P(DisplayComma, R, 2, u"", u"FALSE", u"DisplayComma Property", 1),
        P(LeftMargin, R, 0, u"", u"0", u"LeftMargin Property", 2),
        P(TopMargin, R, 0, u"", u"0", u"TopMargin Property", 2),
        P(RightMargin, R, 0, u"", u"0", u"RightMargin Property", 2),
        P(BottomMargin, R, 0, u"", u"0", u"BottomMargin Property", 2),
        P(Cursor, R, 15, cursors, u"ARROW", u"Cursor Property", 1),
        P(ToolTipText, G(Xe_Component, ToolTipText), S(Xe_Spin, ToolTipText), 1, u"", u"",
          u"ToolTipText Property", 5),
        P(DomainID, G(Xe_Component, DomainID), S(Xe_Spin, DomainID), 23, u"", u"",
          u"DomainID Property", 1),
    };
#undef N
}

// Seven methods of the base and four of the spin make 11. SetRange is the one the edit has no
// counterpart for; it takes the two limits that the properties Min and Max set one at a time.
// GetSel and GetCaretPos have the same texts as the edit's but functions of the spin.
std::vector<_EXPR_OBJMETHOD_INFO> SpinMethods() {
    return {
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize[,strType[...]])"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
        {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"},
        {u"SetSel", M(Xe_Spin, method_SetSel), -1, 0, 0, u"SetSel([nBegin[,nEnd]])"},
        {u"SetRange", M(Xe_Spin, method_SetRange), -1, 2, 0, u"SetRange(nMin,nMax)"},
        {u"GetCaretPos", M(Xe_Spin, method_GetCaretPos), -1, 0, 1, u"GetCaretPos()"},
        {u"GetSel", M(Xe_Spin, method_GetSel), -1, 0, 1, u"GetSel()"},
    };
}

// The list is close to the edit's, with OnClickUpDown added, which makes 18. That event has the
// number 1, which belongs to this class alone and has nothing to do with the id 1 of the Value
// property, as events and properties are sorted and compared in separate tables.
std::vector<_EXPR_OBJEVENT_INFO> SpinEvents() {
    return {
        {99901, u"OnChar", 0, 0, u"OnChar(obj,strPreText,nChar,strPostText,LLParam,HLParam)", 1},
        {99902, u"CanChange", 0, 0, u"CanChange(obj,strOldText,strText)", 1},
        {99903, u"OnChanged", 0, 0, u"OnChanged(obj,strText)", 1},
        {99930, u"OnCharChanged", 0, 0, u"OnCharChanged(obj,strPreText,strPostText)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,LLParam,HLParam)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1},
        {1, u"OnClickUpDown", 0, 0, u"OnClickUpDown(obj,strOldText,strText,bUp)", 1},
        {99907, u"OnClick", 0, 0, u"OnClick(obj)", 1},
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
    };
}

// The combo: the common rows (its font rows keep the base's defaults), then its own in
// stored order; rows with the base's getter take the combo's setter.
std::vector<_EXPR_OBJPROP_INFO> ComboProps() {
    // As in the spin, Value has the component's own accessors and is prepared outside the list,
    // because its id differs from what PropRow gives.
    _EXPR_OBJPROP_INFO value = P(Value, G(Xe_Combo, Value), S(Xe_Combo, Value), 1, u"", u"",
                                 u"Value Property", 1);
    value.id = 1;
    // The same words as in the edit and the spin, again static for the sake of the pointer the
    // Cursor row keeps. What differs is the default: ARROW for the combo and the spin, IBEAM for
    // the edit.
    static const WCHAR cursors[] = u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,"
                                   u"SIZENESW,SIZENS,SIZENWSE,SIZEWE,UPARROW,WAIT";
#define N(x) G(Xe_Combo, x), S(Xe_Combo, x)
// Pairs the base's getter with the combo's setter. The name is needed only in this table, where
// ten rows have that form; the other classes have fewer and write the pair out.
#define BS(x) G(Xe_Component, x), S(Xe_Combo, x)
    // The combo marks no row with R: even Cursor, InputPanel and UseIME, which the edit's rows
    // make from fields, name accessors of the combo. Height and Bottom are set through the combo,
    // while Left, Top, Right and Width go to the base. Border defaults to DEFAULT, where the edit
    // and the spin say SUNKEN. The choices of Search, ResetIndex and VAlign are in capitals,
    // unlike the edit's Top,Middle,Bottom, and are expected that way. The total is 53.
    return {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(DisableColor, B(DisableColor), 7, u"", u"-1", u"DisableColor Property", 2),
        P(Visible, B(Visible), 2, u"", u"TRUE", u"Visible Property", 1),
        P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
        P(Left, B(Left), 0, u"", u"0", u"Left Property", 3),
        P(Top, B(Top), 0, u"", u"0", u"Top Property", 3),
        P(Right, B(Right), 0, u"", u"0", u"Right Property", 3),
        P(Width, B(Width), 0, u"", u"0", u"Width Property", 3),
        P(Font, B(Font), 6, u"", u"Default,-1", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"Default", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"-1", u"FontSize Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(BorderColor, B(BorderColor), 7, u"", u"-1", u"BorderColor Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3DColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(Style, B(Style), 21, u"", u"", u"Style Property", 5),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
        P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5),
        P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1),
        P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1),
        P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1),
        P(DomainID, BS(DomainID), 23, u"", u"", u"DomainID Property", 1),
        P(Height, BS(Height), 0, u"", u"0", u"Height Property", 3),
        P(Bottom, BS(Bottom), 0, u"", u"0", u"Bottom Property", 3),
        P(TabStop, BS(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1),
        P(Redraw, BS(Redraw), 25, u"", u"TRUE", u"Redraw Property", 1),
        P(Border, BS(Border), 15, kBorders, u"DEFAULT", u"Border Property", 2),
        P(BKColor, B(EditColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(Index, N(Index), 0, u"", u"-1", u"Index Property", 1),
        P(Column, BS(Column), 12, u"", u"", u"Column Property", 4),
        P(BindDataset, BS(BindDataset), 11, u"", u"", u"BindDataset Property", 4),
        value,
        P(InnerDataset, N(InnerDataset), 13, u"", u"", u"InnerDataset Property", 4),
        P(CodeColumn, N(CodeColumn), 14, u"", u"", u"CodeColumn Property", 4),
        P(DataColumn, N(DataColumn), 14, u"", u"", u"DataColumn Property", 4),
        P(Editable, N(Editable), 2, u"", u"FALSE", u"Editable Property", 1),
        P(InputPanel, N(InputPanel), 2, u"", u"TRUE", u"InputPanel Property", 1),
        P(Text, N(Text), 1, u"", u"", u"Text Property", 1),
        P(DisplayRowCnt, N(DisplayRowCnt), 0, u"", u"20", u"DisplayRowCnt Property", 1),
        P(Contents, N(Contents), 10, u"", u"", u"Contents Property", 1),
        P(Search, N(Search), 15, u"NONE,FILTERED,FILTEREDCASE,NOTFILTERED,NOSEARCH", u"NONE",
          u"Search Property", 1),
        P(ResetIndex, N(ResetIndex), 15, u"NULL,FIRST", u"NULL", u"ResetIndex Property", 1),
        P(Cursor, N(Cursor), 15, cursors, u"ARROW", u"Cursor Property", 1),
        P(ToolTipText, BS(ToolTipText), 1, u"", u"", u"ToolTipText Property", 5),
        P(UseIME, N(UseIME), 2, u"", u"TRUE", u"UseIME Property", 5),
        P(ImeMode, N(ImeMode), 24, u"", u"", u"ImeMode Property", 5),
        P(VAlign, N(VAlign), 15, u"TOP,MIDDLE,BOTTOM", u"MIDDLE", u"VAlign Property", 2),
        P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2),
    };
#undef BS
#undef N
}

// Twelve methods, without a Click row, although the combo does have an OnClick event. MoveWindow
// names the combo's own function, which fits its own setters for Height and Bottom; a row copied
// from CommonMethods would name the base's. SetSel has 0 and 1 in its fourth and fifth fields,
// where the edit's has 2 and 0.
std::vector<_EXPR_OBJMETHOD_INFO> ComboMethods() {
    return {
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize[,strType[...]])"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
        {u"MoveWindow", M(Xe_Combo, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"ActionDownList", M(Xe_Combo, method_ActionDownList), -1, 0, 0, u"ActionDownList()"},
        {u"IsAboveSel", M(Xe_Combo, method_IsAboveSel), -1, 0, 1, u"IsAboveSel()"},
        {u"GetSelText", M(Xe_Combo, method_GetSelText), -1, 0, 1, u"GetSelText()"},
        {u"GetCaretPos", M(Xe_Combo, method_GetCaretPos), -1, 0, 1, u"GetCaretPos()"},
        {u"GetSel", M(Xe_Combo, method_GetSel), -1, 0, 1, u"GetSel()"},
        {u"SetSel", M(Xe_Combo, method_SetSel), -1, 0, 1, u"SetSel([nStartPos[,nEndPos]])"},
    };
}

// Four of the 20 events have numbers of this class: OnCloseUp 1, OnDropDown 2, CanLookUp 3 and
// CanApply 4. The popup div has events with the first two names too, but under 10 and 9 and with
// other arguments, so neither numbers nor usages can be carried over between the two classes.
std::vector<_EXPR_OBJEVENT_INFO> ComboEvents() {
    return {
        {99903, u"OnChanged", 0, 0, u"OnChanged(obj,strCode,strText,nOldIndex,nNewIndex)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {1, u"OnCloseUp", 0, 0, u"OnCloseUp(obj,strCode,strText,nOldIndex,nNewIndex,bSelOK)", 1},
        {2, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,LLParam,HLParam)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1},
        {99901, u"OnChar", 0, 0, u"OnChar(obj,strPreText,nChar,strPostText,LLParam,HLParam)", 1},
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,dragObj,dataObj,nX,nY,varKeyState)", 1},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
        {99907, u"OnClick", 0, 0, u"OnClick(obj)", 1},
        {99930, u"OnCharChanged", 0, 0, u"OnCharChanged(obj,strPreText,strPostText)", 1},
        {3, u"CanLookUp", 0, 0, u"CanLookUp(obj,strText)", 1},
        {4, u"CanApply", 0, 0, u"CanApply(obj,strText,strLookUpText,nIdxItem,bLikeLookUp)", 1},
    };
}

// The common rows of the button, display and file components, by name.
_EXPR_OBJPROP_INFO CommonRow(const char* name) {
    // Joins a row to the plain name it is asked for by. The key is kept beside the row so that the
    // lookup compares narrow strings and does not have to convert the row's wide name each time.
    struct Row {
        const char* name;
        _EXPR_OBJPROP_INFO row;
    };
    // Built on the first call and kept, as CommonRow is asked for well over a hundred rows in one
    // run of the test. The vector is const and rows leave it as copies, so a caller may set an id
    // or another field on what it receives without changing the row for the next class. A row
    // belongs here only if several classes have it with the same accessors, kind, default and
    // description.
    static const std::vector<Row> rows = {
        {"ID", P(ID, B(ID), 1, u"", u"", u"ID Property", 5)},
        {"Color", P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2)},
        {"BkColor", P(BkColor, B(BkColor), 7, u"", u"-1", u"BkColor Property", 2)},
        {"DisableColor",
         P(DisableColor, B(DisableColor), 7, u"", u"-1", u"DisableColor Property", 2)},
        {"DisableBkColor",
         P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2)},
        {"Visible", P(Visible, B(Visible), 2, u"", u"TRUE", u"Visible Property", 1)},
        {"Enable", P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1)},
        {"BindDataset", P(BindDataset, B(BindDataset), 11, u"", u"", u"BindDataset Property", 4)},
        {"Column", P(Column, B(Column), 12, u"", u"", u"Column Property", 4)},
        {"Left", P(Left, B(Left), 0, u"", u"0", u"Left Property", 3)},
        {"Top", P(Top, B(Top), 0, u"", u"0", u"Top Property", 3)},
        {"Right", P(Right, B(Right), 0, u"", u"0", u"Right Property", 3)},
        {"Bottom", P(Bottom, B(Bottom), 0, u"", u"0", u"Bottom Property", 3)},
        {"Width", P(Width, B(Width), 0, u"", u"0", u"Width Property", 3)},
        {"Height", P(Height, B(Height), 0, u"", u"0", u"Height Property", 3)},
        {"Redraw", P(Redraw, B(Redraw), 25, u"", u"TRUE", u"Redraw Property", 1)},
        {"Font", P(Font, B(Font), 6, u"", u"", u"Font Property", 0)},
        {"FontName", P(FontName, B(FontName), 5, u"", u"", u"FontName Property", 0)},
        {"FontSize", P(FontSize, B(FontSize), 5, u"", u"", u"FontSize Property", 0)},
        {"DisplayFontName",
         P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0)},
        {"DisplayFontSize",
         P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0)},
        {"ToolTipText", P(ToolTipText, B(ToolTipText), 1, u"", u"", u"ToolTipText Property", 5)},
        {"Style", P(Style, B(Style), 21, u"", u"", u"Style Property", 5)},
        {"BorderColor", P(BorderColor, B(BorderColor), 7, u"", u"-1", u"BorderColor Property", 2)},
        {"DkShadowColor",
         P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2)},
        {"Hilight3dColor",
         P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2)},
        {"Face3dColor", P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3DColor Property", 2)},
        {"ShadowColor", P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2)},
        {"UserData", P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5)},
        {"TabOrder", P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5)},
        {"TabStop", P(TabStop, B(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1)},
        {"DragMode", P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1)},
        {"DropMode", P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1)},
        {"DragImageID", P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1)},
        {"LayoutRtl", P(LayoutRtl, B(LayoutRtl), 15, kRtl, u"Language", u"LayoutRtl Property", 2)},
    };
    // The comparison is by content and minds letter case, so BkColor is found and BKColor is not.
    // That matters because some components have a row named BKColor with quite different
    // accessors.
    for (const Row& r : rows)
        if (std::string(r.name) == name) return r.row;
    // A misspelt name is a mistake in the expected tables, not in the library, and this message
    // says so directly. ADD_FAILURE does not leave the function, so a value still has to be
    // returned.
    ADD_FAILURE() << "no common row " << name;
    // The empty row keeps the number of rows right, so the count checks pass and the comparison of
    // the rows goes on for the other entries.
    return {};
}

// Gives the rows in the order of the names. The tables do not depend on that order, since they are
// sorted before the comparison, so the lists can follow the components' descriptions and be read
// beside them.
std::vector<_EXPR_OBJPROP_INFO> Common(std::initializer_list<const char*> names) {
    std::vector<_EXPR_OBJPROP_INFO> rows;
    for (const char* name : names) rows.push_back(CommonRow(name));
    return rows;
}

// Takes whatever has begin and end. The callers pass either the result of Common or a vector
// written on the spot; a bare list in braces would not do, because the compiler cannot deduce Rows
// from it, which is why the type is spelled out at each such call.
template <class Rows> void Append(std::vector<_EXPR_OBJPROP_INFO>& to, const Rows& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

// The counterpart of Common for methods, with the choice made by name. It differs in what happens
// to an unknown name: nothing is added and nothing is reported here, and the gap shows up later,
// when the number of rows fails to match the methodCount given in All().
std::vector<_EXPR_OBJMETHOD_INFO> CommonMethods(std::initializer_list<const char*> names) {
    // SetFont has 3 in its fourth field, as in the edit and the spin. The div's row has 2, so the
    // div and its popup do not draw their methods from this list.
    const std::vector<_EXPR_OBJMETHOD_INFO> all = {
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize[,strType[...]])"},
        {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"},
    };
    std::vector<_EXPR_OBJMETHOD_INFO> rows;
    // The names form the outer loop, so the result has the order the caller asked for and not that
    // of the list above. ProgressMethods depends on this: it names SetFocus second and then
    // changes row 1.
    for (const char* name : names)
        for (const _EXPR_OBJMETHOD_INFO& row : all)
            if (U8(row.name) == name) rows.push_back(row);
    return rows;
}

// The button and the check box have the same 13 events and differ in one text, the usage of
// OnClick: the check box passes its new value along and the button does not. The caller gives that
// text, and the other twelve rows must fit both classes.
std::vector<_EXPR_OBJEVENT_INFO> ClickEvents(const WCHAR* clickUsage) {
    return {
        {99907, u"OnClick", 0, 0, clickUsage, 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,nLLParam,nHLParam)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1},
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
    };
}

// The leading comma makes the first choice empty. The button and the masked edit use this list,
// and like the other choice lists it stands outside the functions because the rows point to it.
const WCHAR kCursorNames[] = u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,"
                             u"SIZENESW,SIZENS,SIZENWSE,SIZEWE,UPARROW,WAIT";

// The table is put together from common rows and rows of the button, 56 in all. A row is taken
// from Common only where every field agrees; where the accessor, the kind or the description
// differs it is written out, even if the name is the same. BKColor is not the common BkColor: it
// reads the base's ButtonColor, so asking Common for BkColor here would bring in a row the button
// does not have.
std::vector<_EXPR_OBJPROP_INFO> ButtonProps() {
#define O(x) G(Xe_Button, x), S(Xe_Button, x)
    std::vector<_EXPR_OBJPROP_INFO> rows =
        Common({"ID", "Color", "DisableColor", "DisableBkColor", "Visible", "Enable"});
    // Value is a plain row of the base here and not the button's value property; that is Text,
    // further down, which gets the id 1.
    rows.push_back(P(Value, B(Value), 5, u"", u"", u"Value Property", 2));
    // A new dataset ends the record the caption's expression holds with the old one.
    rows.push_back(P(BindDataset, G(Xe_Component, BindDataset), S(Xe_Button, BindDataset), 11, u"",
                     u"", u"BindDataset Property", 4));
    Append(rows, Common({"Column", "Left", "Top", "Right", "Bottom", "Width", "Height"}));
    // Not the common row, because the kind is 5 here and 25 there; everything else agrees.
    rows.push_back(P(Redraw, B(Redraw), 5, u"", u"TRUE", u"Redraw Property", 1));
    Append(rows, Common({"Font", "FontName", "FontSize", "DisplayFontName", "DisplayFontSize",
                         "ToolTipText", "Style", "BorderColor", "DkShadowColor", "Hilight3dColor",
                         "Face3dColor", "ShadowColor", "UserData", "TabOrder", "TabStop",
                         "DragMode", "DropMode", "DragImageID", "LayoutRtl"}));
    // The base holds the domain id and answers for it, while the button has its own setter. The
    // same pairing returns in the edit, the spin, the combo, the check box, the progress bar, the
    // image and the masked edit, each time with the setter of that class, so the row cannot be a
    // common one.
    rows.push_back(P(DomainID, G(Xe_Component, DomainID), S(Xe_Button, DomainID), 23, u"", u"",
                     u"DomainID Property", 1));
    // Text reads from the base and is set through the button, with kind 22 where the edit's Text
    // has 1. It is kept in a variable so that the id can be changed before it is added.
    _EXPR_OBJPROP_INFO text =
        P(Text, G(Xe_Component, Text), S(Xe_Button, Text), 22, u"", u"", u"Text Property", 2);
    text.id = 1;
    rows.push_back(text);
    // The last 19 rows. Those with O have accessors written by the button, and those with R only
    // hold a field. ImageStatus and ImageID are of the first sort, while Align, WordWrap and the
    // margins are of the second. ButtonStyle has the description Style Property, the same as the
    // common Style row, so the name and not the description tells the two apart.
    Append(rows,
           std::vector<_EXPR_OBJPROP_INFO>{
               P(Expr, O(Expr), 1, u"", u"", u"Expr Property", 1),
               P(BKColor, G(Xe_Component, ButtonColor), S(Xe_Button, BKColor), 7, u"", u"-1",
                 u"BKColor Property", 2),
               P(DefaultButton, O(DefaultButton), 2, u"", u"FALSE", u"DefaultButton Property", 5),
               P(EscapeButton, O(EscapeButton), 2, u"", u"FALSE", u"EscapeButton Property", 5),
               P(ImageID, O(ImageID), 3, u"", u"", u"ImageID Property", 5),
               P(Appearance, R, 15, u"3D,Flat", u"3D", u"Appearance Property", 2),
               P(ButtonStyle, R, 2, u"", u"FALSE", u"Style Property", 2),
               P(LeftMargin, R, 0, u"", u"0", u"LeftMargin Property", 2),
               P(Cursor, R, 15, kCursorNames, u"ARROW", u"Cursor Property", 1),
               P(AutoDraw, R, 2, u"", u"TRUE", u"AutoDraw Property", 1),
               P(ImageStatus, O(ImageStatus), 15, u"POP,PUSH,SELECT,DISABLE", u"POP",
                 u"ImageStatus Property", 1),
               P(Align, R, 15, u"Left,Center,Right", u"Center", u"Align Property", 2),
               P(VAlign, R, 15, u"Top,Middle,Bottom", u"Middle", u"VAlign Property", 2),
               P(TopMargin, R, 0, u"", u"0", u"TopMargin Property", 2),
               P(RightMargin, R, 0, u"", u"0", u"RightMargin Property", 2),
               P(BottomMargin, R, 0, u"", u"0", u"BottomMargin Property", 2),
               P(WordWrap, R, 2, u"", u"FALSE", u"WordWrap Property", 2),
               P(Transparent, R, 2, u"", u"FALSE", u"Transparent Property", 2),
               P(SwapDirectionKey, R, 5, u"", u"FALSE",
                 u"SwapDirectionKey Property", 5),
           });
#undef O
    return rows;
}

// The check box has 44 rows. Unlike the button it takes the common BkColor and has no row for a
// border or its colours, so it cannot share the button's list of names even though the two have
// the same methods and nearly the same events.
std::vector<_EXPR_OBJPROP_INFO> CheckBoxProps() {
#define O(x) G(Xe_CheckBox, x), S(Xe_CheckBox, x)
    std::vector<_EXPR_OBJPROP_INFO> rows =
        Common({"ID", "Color", "BkColor", "DisableColor", "DisableBkColor", "Visible"});
    // Written out only because the description says ENABLE in capitals; the common row says Enable
    // Property, and the descriptions are compared letter by letter.
    rows.push_back(P(Enable, B(Enable), 2, u"", u"TRUE", u"ENABLE Property", 1));
    Append(rows, Common({"BindDataset",
                         "Column",
                         "Left",
                         "Top",
                         "Right",
                         "Bottom",
                         "Width",
                         "Height",
                         "Redraw",
                         "Font",
                         "FontName",
                         "FontSize",
                         "DisplayFontName",
                         "DisplayFontSize",
                         "ToolTipText",
                         "Style",
                         "UserData",
                         "TabOrder",
                         "TabStop",
                         "DragMode",
                         "DropMode",
                         "DragImageID"}));
    rows.push_back(P(DomainID, G(Xe_Component, DomainID), S(Xe_CheckBox, DomainID), 23, u"", u"",
                     u"DomainID Property", 1));
    // The value of a check box is its state, with kind 2 and the default TRUE, so it has accessors
    // of its own and not the text-like Value of the base.
    _EXPR_OBJPROP_INFO value = P(Value, O(Value), 2, u"", u"TRUE", u"Value Property", 2);
    value.id = 1;
    // TextMargin is the one distance that starts at 5; the four outer margins start at 0. Align
    // offers Left and Right and defaults to RIGHT, in capitals, while TextAlign offers three
    // choices and defaults to Left. They are two properties, one row each, and the letter case of
    // each default is expected as written. TrueValue and FalseValue are made by their rows and
    // start empty.
    Append(
        rows,
        std::vector<_EXPR_OBJPROP_INFO>{
            P(Text, O(Text), 1, u"", u"", u"Text Property", 2),
            value,
            P(Align, O(Align), 15, u"Left,Right", u"RIGHT", u"Align Property", 2),
            P(TrueValue, R, 1, u"", u"", u"TrueValue Property", 1),
            P(FalseValue, R, 1, u"", u"", u"FalseValue Property", 1),
            P(Appearance, R, 15, u"3D,Flat", u"3D", u"Appearance Property", 2),
            P(LeftMargin, R, 0, u"", u"0", u"LeftMargin Property", 2),
            P(TopMargin, R, 0, u"", u"0", u"TopMargin Property", 2),
            P(RightMargin, R, 0, u"", u"0", u"RightMargin Property", 2),
            P(BottomMargin, R, 0, u"", u"0", u"BottomMargin Property", 2),
            P(TextMargin, R, 0, u"", u"5", u"TextMargin Property", 2),
            P(TextAlign, O(TextAlign), 15, u"Left,Center,Right", u"Left", u"TextAlign Property", 2),
            P(VAlign, O(VAlign), 15, u"Top,Middle,Bottom", u"Middle", u"VAlign Property", 2),
        });
    // LayoutRtl closes the list here and stands among the common names in other tables; since the
    // rows are sorted before they are compared, either place gives the same result.
    rows.push_back(CommonRow("LayoutRtl"));
#undef O
    return rows;
}

// With 24 rows this is the shortest property table. It has no font, tooltip or drag rows, so the
// names asked of Common are few, and none of its rows has the id 1 set, as there is no value
// property among them.
std::vector<_EXPR_OBJPROP_INFO> ProgressProps() {
#define O(x) G(Xe_ProgressBar, x), S(Xe_ProgressBar, x)
    std::vector<_EXPR_OBJPROP_INFO> rows =
        Common({"ID", "Visible", "Left", "Top", "Right", "Bottom", "Width", "Height", "Redraw",
                "Enable", "UserData", "TabOrder", "TabStop"});
    rows.push_back(P(DomainID, G(Xe_Component, DomainID), S(Xe_ProgressBar, DomainID), 23, u"", u"",
                     u"DomainID Property", 1));
    Append(rows, Common({"Style", "LayoutRtl"}));
    // The two colours have their own names over fields of the base: BarColor reads through
    // HilightColor and BkColor through WindowColor, each with a setter of the progress bar.
    // BkColor is therefore not the common row of that name. Min, Max and Smooth are made by their
    // rows, whereas Step, Origin and Pos have accessors of the class.
    Append(rows, std::vector<_EXPR_OBJPROP_INFO>{
                     P(Min, R, 0, u"", u"0", u"Min Property", 1),
                     P(Max, R, 0, u"", u"0", u"Max Property", 1),
                     P(Step, O(Step), 0, u"", u"0", u"Step Property", 1),
                     P(Origin, O(Origin), 15, u"Horizontal,Vertical", u"Horizontal",
                       u"Origin Property", 1),
                     P(Pos, O(Pos), 0, u"", u"0", u"Pos Property", 1),
                     P(Smooth, R, 2, u"", u"TRUE", u"Smooth Property", 1),
                     P(BarColor, G(Xe_Component, HilightColor), S(Xe_ProgressBar, BarColor), 7, u"",
                       u"WINDOW", u"BarColor Property", 2),
                     P(BkColor, G(Xe_Component, WindowColor), S(Xe_ProgressBar, BkColor), 7, u"",
                       u"HIGHLIGHT", u"BkColor Property", 2),
                 });
#undef O
    return rows;
}

// Five methods of the base and StepIt make six. There is no SetFont, in keeping with the property
// table, which has no font rows either.
std::vector<_EXPR_OBJMETHOD_INFO> ProgressMethods() {
    std::vector<_EXPR_OBJMETHOD_INFO> rows =
        CommonMethods({"IsComposite", "SetFocus", "MoveWindow", "GetForm", "GetType"});
    // Index 1 is SetFocus because CommonMethods keeps the order of the names asked for. The change
    // is made on this function's own copy, so the other components still get 0. A name put in
    // front of SetFocus above would move the change to another row.
    rows[1].valueFlag = 1; // SetFocus gives a result here
    rows.push_back({u"StepIt", M(Xe_ProgressBar, method_StepIt), -1, 0, 0, u"StepIt()"});
    return rows;
}

// The signature pad: its own setters over the base's getters where it only renews its
// colours or its prompt, its own rows otherwise.
std::vector<_EXPR_OBJPROP_INFO> SignProps() {
// Two macros, since the pad has rows of two sorts: O where it replaces both accessors and OS where
// the base still reads the field. Both are undefined at the end of the function, so the next table
// can use the letter O for its own class.
#define O(x) G(Xe_Sign, x), S(Xe_Sign, x)
#define OS(x) G(Xe_Component, x), S(Xe_Sign, x)
    // Only rows that agree in every field come from Common; here that is ID alone at first, as the
    // six rows for the place follow with other descriptions.
    std::vector<_EXPR_OBJPROP_INFO> rows = Common({"ID"});
    // These equal the common rows except for the capitals in the descriptions, such as LEFT
    // Property, so taking them from Common would fail on the text alone.
    Append(rows, std::vector<_EXPR_OBJPROP_INFO>{
                     P(Left, B(Left), 0, u"", u"0", u"LEFT Property", 3),
                     P(Top, B(Top), 0, u"", u"0", u"TOP Property", 3),
                     P(Right, B(Right), 0, u"", u"0", u"RIGHT Property", 3),
                     P(Bottom, B(Bottom), 0, u"", u"0", u"BOTTOM Property", 3),
                     P(Width, B(Width), 0, u"", u"0", u"WIDTH Property", 3),
                     P(Height, B(Height), 0, u"", u"0", u"HEIGHT Property", 3),
                 });
    rows.push_back(CommonRow("UserData"));
    rows.push_back(P(Visible, B(Visible), 2, u"", u"TRUE", u"VISIBLE Property", 1));
    rows.push_back(CommonRow("Redraw"));
    // The font rows have the defaults Default and -1, where the common rows are empty. The combo
    // and the tab pages expect the same filled-in defaults, and the edit and the spin the empty
    // ones.
    Append(rows, std::vector<_EXPR_OBJPROP_INFO>{
                     P(Font, B(Font), 6, u"", u"Default,-1", u"Font Property", 0),
                     P(FontName, B(FontName), 5, u"", u"Default", u"FontName Property", 0),
                     P(FontSize, B(FontSize), 5, u"", u"-1", u"FontSize Property", 0),
                 });
    Append(rows, Common({"DisplayFontName", "DisplayFontSize"}));
    // The border colour starts as the word black, while the other classes that have the row give
    // -1. The default is a text, so a colour name and a number are both possible in this place.
    Append(rows, std::vector<_EXPR_OBJPROP_INFO>{
                     P(Border, B(Border), 15, kBorders, u"SUNKEN", u"Border Property", 2),
                     P(BorderColor, B(BorderColor), 7, u"", u"black", u"BorderColor Property", 2),
                 });
    Append(rows, Common({"DkShadowColor", "Hilight3dColor", "ShadowColor", "Face3dColor"}));
    // Light3dColor is not among the names CommonRow knows, so it is given in full; asking Common
    // for it would record a failure and yield an empty row.
    rows.push_back(P(Light3dColor, B(Light3dColor), 7, u"", u"-1", u"Light3dColor Property", 2));
    Append(rows, Common({"TabOrder", "TabStop", "Enable", "BindDataset", "Column"}));
    // Kind 25 sets this Value apart from the one in the spin and the combo, which have 1. The id
    // is set on the next line, before the row is copied into the list.
    _EXPR_OBJPROP_INFO value = P(Value, O(Value), 25, u"", u"", u"Value Property", 2);
    value.id = 1;
    // Text holds the prompt and DisplaySignedDataText the words for a stored signature; both have
    // kind 22 and an English default that is expected to the letter, the full stop of the second
    // included. The four colour rows use the pad's setters, because the pad has to renew its own
    // colours when one changes, and so differ from the common rows of the same names. Valign is
    // spelt with a small a, unlike VAlign in the other tables.
    Append(rows,
           std::vector<_EXPR_OBJPROP_INFO>{
               P(Text, OS(Text), 22, u"", u"Sign here for this area", u"Text Property", 2),
               value,
               P(Color, OS(Color), 7, u"", u"-1", u"Color Property", 2),
               P(BkColor, OS(BkColor), 7, u"", u"-1", u"BKColor Property", 2),
               P(DisableColor, OS(DisableColor), 7, u"", u"-1", u"DisableColor Property", 2),
               P(DisableBkColor, OS(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
               P(WordWrap, R, 2, u"", u"FALSE", u"WordWrap Property", 2),
               P(BkImageID, O(BkImageID), 3, u"", u"", u"BkImageID Property", 1),
               P(Align, O(Align), 15, u"Left,Center,Right", u"Center", u"Align Property", 2),
               P(Valign, O(Valign), 15, u"Top,Middle,Bottom", u"Middle", u"Valign Property", 2),
               P(DisplaySignedData, O(DisplaySignedData), 2, u"", u"TRUE",
                 u"DisplaySignedData Property", 1),
               P(DisplaySignedDataText, O(DisplaySignedDataText), 22, u"",
                 u"Exist the signed data.", u"DisplaySignedDataText Property", 2),
               P(Compress, R, 2, u"", u"FALSE", u"Compress Property", 1),
           });
    rows.push_back(CommonRow("LayoutRtl"));
#undef OS
#undef O
    return rows;
}

// Six methods of the base and two of the pad make eight. The usage of SaveFile has a blank after
// the comma, which is part of the text, and Click is not offered.
std::vector<_EXPR_OBJMETHOD_INFO> SignMethods() {
    std::vector<_EXPR_OBJMETHOD_INFO> rows =
        CommonMethods({"IsComposite", "GetForm", "GetType", "SetFont", "MoveWindow", "SetFocus"});
    rows.push_back({u"Clear", M(Xe_Sign, method_Clear), -1, 0, 1, u"Clear()"});
    rows.push_back(
        {u"SaveFile", M(Xe_Sign, method_SaveFile), -1, 2, 1, u"SaveFile(Type, FilePath)"});
    return rows;
}

// Only four events, fewer than any class here but the progress bar with its three. The usages name
// the place nXPos and nYPos, with blanks after the commas, where the other classes write nPosX and
// nPosY without them, so these rows are not interchangeable with those of ClickEvents.
std::vector<_EXPR_OBJEVENT_INFO> SignEvents() {
    return {
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj, nXPos, nYPos)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj, nXPos, nYPos)", 1},
    };
}

// The image: the common rows, then its own; ImageID is the value property.
std::vector<_EXPR_OBJPROP_INFO> ImageProps() {
#define O(x) G(Xe_Image, x), S(Xe_Image, x)
    // 33 common rows, to which 15 of the image are added, 48 in all. BkColor and DisableColor are
    // left out because the image has no such rows. Border is missing as well, but only from this
    // list: it follows below with a setter of the image.
    std::vector<_EXPR_OBJPROP_INFO> rows =
        Common({"ID", "Color", "DisableBkColor", "Visible", "Enable", "BindDataset", "Column",
                "Left", "Top", "Right", "Bottom", "Width", "Height", "Redraw", "Font", "FontName",
                "FontSize", "DisplayFontName", "DisplayFontSize", "ToolTipText", "Style",
                "BorderColor", "DkShadowColor", "Hilight3dColor", "Face3dColor", "ShadowColor",
                "DragMode", "DropMode", "DragImageID", "UserData", "TabOrder", "TabStop",
                "LayoutRtl"});
    // ImageID has kind 3 like the button's ImageID, but only here does it have the id 1, because
    // what an image shows is its value. The button's value is its caption.
    _EXPR_OBJPROP_INFO image = P(ImageID, O(ImageID), 3, u"", u"", u"ImageID Property", 1);
    image.id = 1;
    // The choices of Cursor are the same words as in kCursorNames, but its default is empty and
    // not ARROW. LeftMargin starts at -1, where the other components start at 0, and it is the
    // only margin the image has. Stretch and FillType stand side by side: the first has kind 5 and
    // the default FALSE, the second a list of three choices in which STRETCH is one. The string
    // literals live as long as the program, so the rows may point to them.
    Append(rows,
           std::vector<_EXPR_OBJPROP_INFO>{
               P(DomainID, G(Xe_Component, DomainID), S(Xe_Image, DomainID), 23, u"", u"",
                 u"DomainID Property", 1),
               image,
               P(Static, O(Static), 2, u"", u"TRUE", u"Static Property", 1),
               P(Repeatcnt, O(Repeatcnt), 0, u"", u"1", u"RepeatCount Property", 5),
               P(Cursor, R, 15,
                 u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,SIZENESW,SIZENS,"
                 u"SIZENWSE,SIZEWE,UPARROW,WAIT",
                 u"", u"Cursor Property", 1),
               P(Text, O(Text), 22, u"", u"", u"Text Property", 1),
               P(LeftMargin, R, 0, u"", u"-1", u"LeftMargin Property", 1),
               P(Stretch, O(Stretch), 5, u"", u"FALSE", u"Stretch Property", 1),
               P(FillType, O(FillType), 15, u"NONE,STRETCH,TILE", u"NONE", u"FillType Property", 1),
               P(Align, O(Align), 15, u"Left,Center,Right", u"Center", u"Align Property", 1),
               P(VAlign, O(VAlign), 15, u"Top,Middle,Bottom", u"Middle", u"VAlign Property", 1),
               P(Transparent, O(Transparent), 2, u"", u"FALSE", u"Transparent Property", 2),
               P(WordWrap, R, 2, u"", u"FALSE", u"WordWrap Property", 2),
               P(Border, G(Xe_Component, Border), S(Xe_Image, Border), 15,
                 u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"NONE",
                 u"Border Property", 2),
               P(LastLoadDataOnly, R, 2, u"", u"FALSE",
                 u"LastLoadDataOnly Property", 1),
           });
#undef O
    return rows;
}

// All seven common methods and three of the image make ten. RepeatStart and RepeatStop have no
// arguments in their usages; how often the picture repeats is a property, Repeatcnt.
std::vector<_EXPR_OBJMETHOD_INFO> ImageMethods() {
    std::vector<_EXPR_OBJMETHOD_INFO> rows = CommonMethods(
        {"IsComposite", "MoveWindow", "SetFocus", "SetFont", "GetForm", "GetType", "Click"});
    rows.push_back({u"RepeatStart", M(Xe_Image, method_RepeatStart), -1, 0, 0, u"RepeatStart()"});
    rows.push_back({u"RepeatStop", M(Xe_Image, method_RepeatStop), -1, 0, 0, u"RepeatStop()"});
    // The fifth field is 2 here, a value no other method row in these tables has; the rest have 0
    // or 1. It must not be levelled to 1 with its neighbours.
    rows.push_back(
        {u"GetImageSize", M(Xe_Image, method_GetImageSize), -1, 0, 2, u"GetImageSize()"});
    return rows;
}

// OnLoadCompleted and OnLoadError have the numbers 3 and 4 in this class. In the div the completed
// load is number 1 and an error is 2, while 3 is OnUnloadCompleted, so the same name comes with
// different numbers and the same number with different names. The remaining 15 events use the
// common numbers.
std::vector<_EXPR_OBJEVENT_INFO> ImageEvents() {
    return {
        {99907, u"OnClick", 0, 0, u"OnClick(obj,nX,nY)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {99918, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY)", 1},
        {99919, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 1},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,nLLParam,nHLParam)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1},
        {3, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 1},
        {4, u"OnLoadError", 0, 0, u"OnLoadError(obj,nErrorCode,strErrorMsg)", 1},
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
    };
}

// The masked edit: the component base's rows with the library's defaults, then its
// own; Text and Value are its own.
std::vector<_EXPR_OBJPROP_INFO> MaskEditProps() {
#define O(x) G(Xe_MaskEdit, x), S(Xe_MaskEdit, x)
    std::vector<_EXPR_OBJPROP_INFO> rows = Common({"ID", "Color"});
    // Border is not among the common names, as its default and its setter vary between the
    // classes; here both accessors are the base's and the default is SUNKEN.
    rows.push_back(P(Border, B(Border), 15, kBorders, u"SUNKEN", u"Border Property", 2));
    Append(rows, Common({"DisableBkColor", "DisableColor", "Visible", "Enable", "BindDataset",
                         "Column", "Left", "Top", "Right", "Bottom", "Width", "Height", "Redraw",
                         "Font", "FontName", "FontSize", "DisplayFontName", "DisplayFontSize",
                         "ToolTipText", "Style", "BorderColor", "DkShadowColor", "Hilight3dColor",
                         "Face3dColor", "ShadowColor", "UserData", "TabOrder", "TabStop",
                         "DragMode", "DropMode", "DragImageID", "LayoutRtl"}));
    // Value and Text both have accessors of the masked edit, and the id 1 goes to Value. In the
    // plain edit it is the other way round: Text has the id, and both rows use the base's
    // accessors.
    _EXPR_OBJPROP_INFO value = P(Value, O(Value), 1, u"", u"", u"Value Property", 1);
    value.id = 1;
    // These 27 rows join the 35 above to make 62, the largest table of the test. DecimalLen and
    // DigitLen start at -1 but DecimalMinLen at 0. The default of Type is NUMBER, although the
    // choices spell it Number. ClipMode has the description FillSpace Property and VAlign the
    // description VerticalAlign Property, so the text cannot be derived from the name. Align has a
    // fourth choice, Default, which the edit's Align lacks. DisplayComma starts as TRUE, while the
    // spin's starts as FALSE.
    Append(rows,
           std::vector<_EXPR_OBJPROP_INFO>{
               P(DomainID, G(Xe_Component, DomainID), S(Xe_MaskEdit, DomainID), 23, u"", u"",
                 u"DomainID Property", 1),
               P(BKColor, B(EditColor), 7, u"", u"-1", u"BKColor Property", 2),
               P(Text, O(Text), 25, u"", u"", u"Text Property", 1),
               P(Readonly, R, 2, u"", u"FALSE", u"ReadOnly Property", 1),
               value,
               P(Mask, R, 1, u"", u"", u"Mask Property", 1),
               P(Type, O(Type), 15, u"Number,String", u"NUMBER", u"Type Property", 1),
               P(DisplayComma, R, 2, u"", u"TRUE", u"DisplayComma Property", 1),
               P(DecimalLen, R, 0, u"", u"-1", u"DecimalLen Property", 1),
               P(DecimalMinLen, R, 0, u"", u"0", u"DecimalMinLen Property", 1),
               P(DigitLen, R, 0, u"", u"-1", u"DigitLen Property", 1),
               P(DisplayMaskchar, O(DisplayMaskchar), 1, u"", u"_", u"DisplayMaskchar Property",
                 1),
               P(InputPanel, R, 2, u"", u"TRUE", u"InputPanel Property", 5),
               P(MaxLength, R, 0, u"", u"", u"MaxLength Property", 1),
               P(VAlign, O(VAlign), 15, u"Top,Middle,Bottom", u"Middle",
                 u"VerticalAlign Property", 1),
               P(LeftMargin, R, 0, u"", u"0", u"LeftMargin Property", 2),
               P(TopMargin, R, 0, u"", u"0", u"TopMargin Property", 2),
               P(RightMargin, R, 0, u"", u"0", u"RightMargin Property", 2),
               P(BottomMargin, R, 0, u"", u"0", u"BottomMargin Property", 2),
               P(Cursor, R, 15, kCursorNames, u"ARROW", u"Cursor Property", 1),
               P(AutoSkip, R, 2, u"", u"FALSE", u"AutoSkip Property", 1),
               P(AutoSelect, R, 2, u"", u"FALSE", u"AutoSelect Property", 1),
               P(NullValue, R, 1, u"", u"", u"NullValue Property", 1),
               P(ClipMode, O(ClipMode), 15, u"ExcludeSpace,IncludeSpace", u"ExcludeSpace",
                 u"FillSpace Property", 1),
               P(TrimType, O(TrimType), 15, u"None,Both,Left,Right", u"None",
                 u"TrimType Property", 1),
               P(Align, O(Align), 15, u"Default,Left,Center,Right", u"Default",
                 u"Align Property", 1),
               P(UsePopupMenu, R, 2, u"", u"TRUE", u"UsePopupMenu Property", 1),
           });
#undef O
    return rows;
}

// Six common methods and five for the selection make 11. Click and GetLength, which the plain edit
// has, are not offered, so EditMethods could not simply be reused with other functions.
std::vector<_EXPR_OBJMETHOD_INFO> MaskEditMethods() {
    std::vector<_EXPR_OBJMETHOD_INFO> rows = CommonMethods(
        {"IsComposite", "MoveWindow", "SetFocus", "SetFont", "GetForm", "GetType"});
    // The rows have the same numbers and texts as the edit's, but each names the function of the
    // masked edit; pointing to the edit's functions would be a different table.
    const std::vector<_EXPR_OBJMETHOD_INFO> own = {
        {u"SetSel", M(Xe_MaskEdit, method_SetSel), -1, 2, 0, u"SetSel([nStartPos[,nEndPos]])"},
        {u"IsAboveSel", M(Xe_MaskEdit, method_IsAboveSel), -1, 0, 1, u"IsAboveSel()"},
        {u"GetSelText", M(Xe_MaskEdit, method_GetSelText), -1, 0, 1, u"GetSelText()"},
        {u"GetCaretPos", M(Xe_MaskEdit, method_GetCaretPos), -1, 0, 1, u"GetCaretPos()"},
        {u"GetSel", M(Xe_MaskEdit, method_GetSel), -1, 0, 1, u"GetSel()"},
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

// The masked edit's events: the edit's, four of them used with other arguments.
std::vector<_EXPR_OBJEVENT_INFO> MaskEditEvents() {
    // The replacements are keyed by the narrow event name. The usage of OnClick differs most, with
    // a drag object and a place where the edit has only the object; the other three differ in the
    // spelling or spacing of their arguments.
    const std::pair<const char*, const WCHAR*> usages[] = {
        {"OnChar", u"OnChar(obj,strPreText,nChar,strPostText,nLLParam,nHLParam)"},
        {"CanChange", u"CanChange(obj,strOldText,strText)"},
        {"OnKeyDown", u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,nLLParam,nHLParam)"},
        {"OnClick", u"OnClick(obj,objDragObj,nX,nY)"},
    };
    // Starts from a fresh copy, since EditEvents builds a new vector on each call, so the edit's
    // own expectations are not touched by the changes below.
    std::vector<_EXPR_OBJEVENT_INFO> rows = EditEvents();
    // The rows are taken by reference, as a change to a copy would be lost. Only the usage is
    // replaced: number, flags and group stay the edit's. A name that matches no row is passed over
    // in silence, and the old usage would then fail in the comparison.
    for (_EXPR_OBJEVENT_INFO& row : rows)
        for (const auto& [name, usage] : usages)
            if (U8(row.name) == name) row.usage = usage;
    return rows;
}

#undef P
#undef F
#undef BR
#undef B
#undef M
#undef S
#undef G

// The expected and the built tables of one class.
struct ClassTables {
    // Used for the trace of the test, so that a failing row can be told from the row of the same
    // name in another class.
    const char* name;
    // Not owned: it points to a member of the fixture, so a ClassTables must not be kept longer
    // than the test that made it.
    Xe_Component* object;
    // The three lists hold the expected rows in the order in which they were written; the test
    // makes the sorted copies it needs.
    std::vector<_EXPR_OBJPROP_INFO> props;
    std::vector<_EXPR_OBJMETHOD_INFO> methods;
    std::vector<_EXPR_OBJEVENT_INFO> events;
    // The counts are stated apart from the lists on purpose. A row forgotten in a list above would
    // otherwise only show as a difference from the library; with the count given independently,
    // the test can tell an incomplete expectation from a table that the library built with too
    // many or too few rows.
    int propCount, methodCount, eventCount; // as the descriptions count them
};

// Holds one object of each of the 15 classes. They are only constructed, never given a form or a
// window, which is enough because the test asks for nothing but the tables. googletest makes a new
// fixture for each test, so no state passes from one to the next.
class TableContents : public testing::Test {
protected:
    Xe_Div div;
    Xe_PopupDiv popup;
    Xe_Tab tab;
    XeTabPage tabPage;
    Xe_MultiLineTab multiLineTab;
    XeMultiLineTabPage multiLinePage;
    Xe_Edit edit;
    Xe_MaskEdit maskEdit;
    Xe_Button button;
    Xe_CheckBox checkBox;
    Xe_ProgressBar progressBar;
    Xe_Sign sign;
    Xe_Image image;
    Xe_Spin spin;
    Xe_Combo combo;

    // Binds each object to its expected rows. The three numbers at the end of an entry are those
    // of its properties, methods and events, in that order; the div's 53, for example, is the 33
    // rows of DivHead and the 20 of DivProps. A row added to a shared list changes several
    // entries: one more in DivHeadEvents raises the last number of both the div and the popup. The
    // progress bar's three events have the numbers 500 to 502 and are used nowhere else, so they
    // stand here.
    std::vector<ClassTables> All() {
        return {
            {"Xe_Div", &div, DivProps(), DivMethods(), DivEvents(), 53, 10, 26},
            {"Xe_PopupDiv", &popup, PopupProps(), PopupMethods(), PopupEvents(), 52, 13, 26},
            {"Xe_Tab", &tab, TabProps(), TabMethods<Xe_Tab>(),
             TabEvents(u"OnMouseOver(obj,objSenderObj,nX,nY)"), 52, 11, 24},
            {"XeTabPage", &tabPage, TabPageProps(), PageMethods(), PageEvents(), 53, 9, 21},
            {"Xe_MultiLineTab", &multiLineTab, MultiLineTabProps(), TabMethods<Xe_MultiLineTab>(),
             TabEvents(u"OnMouseOver(obj,nX,nY)"), 55, 11, 24},
            {"XeMultiLineTabPage", &multiLinePage, MultiLinePageProps(), PageMethods(),
             PageEvents(), 52, 9, 21},
            {"Xe_Edit", &edit, EditProps(), EditMethods(), EditEvents(), 61, 13, 17},
            {"Xe_MaskEdit", &maskEdit, MaskEditProps(), MaskEditMethods(), MaskEditEvents(), 62,
             11, 17},
            {"Xe_Button", &button, ButtonProps(),
             CommonMethods({"Click", "IsComposite", "MoveWindow", "SetFocus", "SetFont", "GetForm",
                            "GetType"}),
             ClickEvents(u"OnClick(obj)"), 56, 7, 13},
            {"Xe_CheckBox", &checkBox, CheckBoxProps(),
             CommonMethods({"IsComposite", "MoveWindow", "SetFocus", "SetFont", "Click", "GetForm",
                            "GetType"}),
             ClickEvents(u"OnClick(obj,strValue)"), 44, 7, 13},
            {"Xe_ProgressBar",
             &progressBar,
             ProgressProps(),
             ProgressMethods(),
             {{500, u"OnClick", 0, 0, u"OnClick(obj)", 1},
              {501, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
              {502, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1}},
             24,
             6,
             3},
            {"Xe_Sign", &sign, SignProps(), SignMethods(), SignEvents(), 41, 8, 4},
            {"Xe_Image", &image, ImageProps(), ImageMethods(), ImageEvents(), 48, 10, 17},
            {"Xe_Spin", &spin, SpinProps(), SpinMethods(), SpinEvents(), 53, 11, 18},
            {"Xe_Combo", &combo, ComboProps(), ComboMethods(), ComboEvents(), 53, 12, 20},
        };
    }
};

// The expected rows sorted as a table is sorted, so that row i meets row i.
using xecomtest::Sorted;

// For each class the test first settles the numbers and then compares the rows in pairs. A missing
// row would otherwise shift all those behind it and give a long list of differences that hide the
// single cause. The expected rows are sorted with the library's own order functions, since the
// library keeps its tables sorted and the lists above are in the order of the descriptions.
TEST_F(TableContents, EveryRowOfEveryTableIsAsDescribed) {
    // All() returns a temporary vector, which the range-based loop keeps alive until its end, so
    // the reference to each entry stays valid in the body.
    for (ClassTables& c : All()) {
        // Names the class in each failure of this round; without it a report on a row such as ID
        // or OnClick would fit nearly every class.
        SCOPED_TRACE(c.name);
        Xe_Component* object = c.object;
        // These three checks compare the test with itself: the rows written above against the
        // counts stated in All(). If one fails, the expectation is incomplete and the library has
        // not been asked yet.
        ASSERT_EQ(c.propCount, (int)c.props.size());
        ASSERT_EQ(c.methodCount, (int)c.methods.size());
        ASSERT_EQ(c.eventCount, (int)c.events.size());
        // Now the library's counts. They must be ASSERT and not EXPECT, because the loops below
        // read both arrays up to the expected count; with a shorter built table they would read
        // past its end. An ASSERT also leaves the whole test, so the classes after the failing one
        // are not checked in that run.
        ASSERT_EQ(c.propCount, object->GetObjPropMapCount());
        ASSERT_EQ(c.methodCount, object->GetObjMethodMapCount());
        ASSERT_EQ(c.eventCount, object->GetObjEventMapCount());

        // Sorting by the library's own function puts equal rows at equal places, whatever order
        // they were written in above. The rows are handed to Sorted and come back as a new vector,
        // so the entry in c is still in its written order afterwards.
        const std::vector<_EXPR_OBJPROP_INFO> props = Sorted(c.props, SortObjPropMap);
        // A plain pointer to the first row, without a length of its own; the count checked above
        // is the only limit for the index.
        const _EXPR_OBJPROP_INFO* builtProps = object->GetObjPropertyMap();
        // The rows are compared one by one through a helper and not as whole arrays, so a failure
        // can name the row. Rows marked R need this as well, because their accessors are made by
        // the library's row and cannot be named in the expectation.
        for (int i = 0; i < c.propCount; ++i) xecomtest::ExpectSameRow(props[i], builtProps[i]);

        // The same steps for the methods, with their own order function: each kind of table has
        // its own row type, so neither the comparison nor the sorting can be shared by one call.
        const std::vector<_EXPR_OBJMETHOD_INFO> methods = Sorted(c.methods, SortObjMethodMap);
        const _EXPR_OBJMETHOD_INFO* builtMethods = object->GetObjMethodMap();
        for (int i = 0; i < c.methodCount; ++i)
            xecomtest::ExpectSameRow(methods[i], builtMethods[i]);

        // Events are sorted by a function of their own as well. Their small numbers repeat between
        // classes but the check runs class by class, so the number 1 of the spin never meets the
        // number 1 of the combo.
        const std::vector<_EXPR_OBJEVENT_INFO> events = Sorted(c.events, SortObjEventMap);
        const _EXPR_OBJEVENT_INFO* builtEvents = object->GetObjEventMap();
        for (int i = 0; i < c.eventCount; ++i) xecomtest::ExpectSameRow(events[i], builtEvents[i]);
    }
}

} // namespace
