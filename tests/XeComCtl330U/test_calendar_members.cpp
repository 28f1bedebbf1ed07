// The calendar's members: every word of its three tables written out here from their
// descriptions, names as scripts reach them, the settings the window is told of, the
// border of the month calendar, fonts and tool tips, and the attributes it saves.
#include <xeport/registry.h>

#include <cstdio>
#include <cstdlib>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Registry.h"
#include "calendar_fixtures.h"

namespace {

using namespace caltest;

// The accessor name is pasted together, so G(Xe_CalendarEx, Value) becomes
// &Xe_CalendarEx::get_Value. The static_cast turns a pointer to a member of a derived class into
// one of Xe_Object, which lets rows of the base component and of the calendar share one table
// type. It also picks the right overload, should get_ or set_ have several.
#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::get_##x)
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::set_##x)
// Unlike G and S this adds no prefix, so the method table has to pass the full member name, such
// as method_SetSel.
#define M(cls, x) static_cast<Xe_Object::Xe_MethodFunc>(&cls::x)
// The helpers from here to BC expand to two arguments of a row, getter then setter. Which one a
// row uses records the class whose accessor the table must hold. A row that moves to an override
// in the calendar needs another helper here, or the comparison fails.
#define B(x) G(Xe_Component, x), S(Xe_Component, x)
// A null setter is what makes a property readable but not writable. Writing to such a row ends in
// an error code, as the GetDay case further down shows.
#define BR(x) G(Xe_Component, x), nullptr
#define C(x) G(Xe_CalendarEx, x), S(Xe_CalendarEx, x)
#define CR(x) G(Xe_CalendarEx, x), nullptr
// Mixed rows: the getter is the component's and the setter the calendar's. Border, Enable,
// DomainID and ToolTipText are built this way, because storing the value is followed by work on
// the calendar's own window.
#define BC(x) G(Xe_Component, x), S(Xe_CalendarEx, x)
// The name is turned into a UTF-16 literal from the token itself, so the first argument is exactly
// what scripts write. It need not match the accessors: the BKColor row goes through get_EditColor
// and set_EditColor.
#define P(name, ...) xecomtest::PropRow(u"" #name, __VA_ARGS__)

// Shared by Border, HeaderBorder and MonthPopupBorder. The words are separated by commas and their
// position counts, starting at 0 with None, so a new word in the middle would shift those behind
// it. The three rows differ in their default: SUNKEN for Border, Default for the other two.
const WCHAR kBorders[] = u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default";

// Builds the expected property table by hand instead of reading it from the calendar, so that a
// changed kind, choice list, default or description shows up as a difference. A new property needs
// a row here and a higher count in the table test.
std::vector<_EXPR_OBJPROP_INFO> CalendarProps() {
    // Value gets a variable of its own because its row also carries an id, which P has no argument
    // for. The other rows keep the id that PropRow gives them.
    _EXPR_OBJPROP_INFO value = P(Value, C(Value), 1, u"", u"", u"Value Property", 2);
    value.id = 1;
    // The order of these rows is free: the table test sorts them with the comparator for property
    // maps before it compares.
    return {
        P(Bottom, B(Bottom), 0, u"", u"0", u"Bottom Property", 3),
        P(Column, B(Column), 12, u"", u"", u"Column Property", 4),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(Font, B(Font), 6, u"", u"", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"", u"FontSize Property", 0),
        P(FixedFont, B(FixedFont), 6, u"", u"", u"FixedFont Property", 0),
        P(Height, B(Height), 0, u"", u"0", u"Height Property", 3),
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(BorderColor, B(BorderColor), 7, u"", u"-1", u"BorderColor Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3DColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(Left, B(Left), 0, u"", u"0", u"Left Property", 3),
        P(Redraw, B(Redraw), 25, u"", u"TRUE", u"Redraw Property", 1),
        P(Right, B(Right), 0, u"", u"0", u"Right Property", 3),
        P(Style, B(Style), 21, u"", u"", u"Style Property", 5),
        P(Top, B(Top), 0, u"", u"0", u"Top Property", 3),
        P(Visible, B(Visible), 2, u"", u"TRUE", u"Visible Property", 1),
        P(Width, B(Width), 0, u"", u"0", u"Width Property", 3),
        P(Color, B(Color), 7, u"", u"-1", u"Color Property", 2),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
        P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5),
        P(TabStop, B(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1),
        P(DisableColor, B(DisableColor), 7, u"", u"-1", u"DisableColor Property", 2),
        P(DisableBkColor, B(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(DragMode, B(DragMode), 2, u"", u"FALSE", u"DragMode Property", 1),
        P(DropMode, B(DropMode), 2, u"", u"FALSE", u"DropMode Property", 1),
        P(DragImageID, B(DragImageID), 3, u"", u"", u"DragImageID Property", 1),
        P(LayoutRtl, B(LayoutRtl), 15, u"Language,False,True", u"Language", u"LayoutRtl Property",
          2),
        P(DomainID, BC(DomainID), 23, u"", u"", u"DomainID Property", 1),
        P(BindDataset, B(BindDataset), 11, u"", u"", u"BindDataset Property", 4),
        P(Border, BC(Border), 15, kBorders, u"SUNKEN", u"Border Property", 2),
        P(Align, C(Align), 15, u"Left,Right", u"Left", u"Align Property", 2),
        P(AutoIncrement, C(AutoIncrement), 2, u"", u"FALSE", u"AutoIncrement Property", 1),
        P(BKColor, B(EditColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(BackColorColumn, C(BackColorColumn), 14, u"", u"", u"BackColorColumn Property", 4),
        P(ClickedBkColor, C(ClickedBkColor), 7, u"", u"", u"ClickedBkColor Property", 2),
        P(ClickedTextColor, C(ClickedTextColor), 7, u"", u"", u"ClickedTextColor Property", 2),
        P(DateColumn, C(DateColumn), 14, u"", u"", u"DateColumn Property", 4),
        P(DateFormat, C(DateFormat), 15, u"SHORTDATE,LONGDATE", u"SHORTDATE",
          u"DateFormat Property", 1),
        P(GetDay, CR(GetDay), 4, u"", u"", u"GetDay Property", 5),
        P(DayFont, C(DayFont), 6, u"", u"", u"DayFont Property", 0),
        P(DaySelect, C(DaySelect), 15, u"Normal,Auto", u"Normal", u"DaySelect Property", 1),
        P(Enable, BC(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
        P(GetEndOfWeek, CR(GetEndOfWeek), 4, u"", u"", u"GetEndOfWeek Property", 5),
        P(FocusIndex, C(FocusIndex), 0, u"", u"-1", u"FocusIndex Property", 1),
        P(HeaderFont, C(HeaderFont), 6, u"", u"", u"HeaderFont Property", 0),
        P(InnerDataset, C(InnerDataset), 13, u"", u"", u"InnerDataset Property", 4),
        P(GetMonth, CR(GetMonth), 4, u"", u"", u"GetMonth Property", 5),
        P(MonthBkColor, C(MonthBkColor), 7, u"", u"-1", u"MonthBkColor Property", 2),
        P(MonthOnly, C(MonthOnly), 2, u"", u"FALSE", u"MonthOnly Property", 1),
        P(NullValue, C(NullValue), 1, u"", u"", u"NullValue Property", 1),
        P(SelectedDayFont, C(SelectedDayFont), 6, u"", u"", u"SelectedDayFont Property", 0),
        P(SpinStyle, C(SpinStyle), 2, u"", u"FALSE", u"SpinStyle Property", 1),
        P(GetStartOfWeek, CR(GetStartOfWeek), 4, u"", u"", u"GetStartOfWeek Property", 5),
        P(Text, C(Text), 4, u"", u"", u"Text Property", 2),
        P(TextColor, C(TextColor), 7, u"", u"-1", u"TextColor Property", 2),
        P(TextColorColumn, C(TextColorColumn), 14, u"", u"", u"TextColorColumn Property", 4),
        P(TitleBkColor, C(TitleBkColor), 7, u"", u"-1", u"TitleBkColor Property", 2),
        P(TitleTextColor, C(TitleTextColor), 7, u"", u"-1", u"TitleTextColor Property", 2),
        P(TodayColor, C(TodayColor), 7, u"", u"", u"TodayColor Property", 2),
        P(TrailingTextColor, C(TrailingTextColor), 7, u"", u"-1", u"TrailingTextColor Property", 2),
        P(SaturdayTextColor, C(SaturdayTextColor), 7, u"", u"blue", u"SaturdayTextColor Property",
          2),
        P(SundayTextColor, C(SundayTextColor), 7, u"", u"red", u"SundayTextColor Property", 2),
        value,
        P(WeekColor, C(WeekColor), 7, u"", u"", u"WeekColor Property", 2),
        P(WeeksFont, C(WeeksFont), 6, u"", u"", u"WeeksFont Property", 0),
        P(GetYear, CR(GetYear), 4, u"", u"", u"GetYear Property", 5),
        P(EditAlign, C(EditAlign), 15, u"Left,Center,Right", u"Center", u"EditAlign Property", 1),
        P(EditVAlign, C(EditVAlign), 15, u"Top,Middle,Bottom", u"Middle", u"EditVAlign Property",
          1),
        P(LeftMargin, C(LeftMargin), 0, u"", u"0", u"LeftMargin Property", 2),
        P(TopMargin, C(TopMargin), 0, u"", u"0", u"TopMargin Property", 2),
        P(RightMargin, C(RightMargin), 0, u"", u"0", u"RightMargin Property", 2),
        P(BottomMargin, C(BottomMargin), 0, u"", u"0", u"BootomMargin Property", 2),
        P(EditCursor, C(EditCursor), 15,
          u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,SIZENESW,SIZENS,"
          u"SIZENWSE,SIZEWE,UPARROW,WAIT",
          u"ARROW", u"Cursor Property", 1),
        P(DayStyle, C(DayStyle), 21, u"", u"", u"DayStyle Property", 5),
        P(HeadStyle, C(HeadStyle), 21, u"", u"", u"HeaderStyle Property", 5),
        P(SelDayStyle, C(SelDayStyle), 21, u"", u"", u"SelDayStyle Property", 5),
        P(WeekStyle, C(WeekStyle), 21, u"", u"", u"WeekStyle Property", 5),
        P(DayBKColor, C(DayBKColor), 7, u"", u"-1", u"DayBkColor Property", 2),
        P(WeekBKColor, C(WeekBKColor), 7, u"", u"-1", u"WeekBkColor Property", 2),
        P(DisplayMaskChar, C(DisplayMaskChar), 1, u"", u"_", u"DisplayMaskchar Property", 1),
        P(MonthPickerFormat, C(MonthPickerFormat), 1, u"", u"MMMM yyyy",
          u"MonthPickerFormat Property", 1),
        P(UseTrailingDay, C(UseTrailingDay), 2, u"", u"TRUE", u"UseTrailingDay Property", 1),
        P(DaySpacingWidth, C(DaySpacingWidth), 0, u"", u"4", u"DaySpacingWidth Property", 2),
        P(DaySpacingHeight, C(DaySpacingHeight), 0, u"", u"4", u"DaySpacingHeight Property", 2),
        P(DrawWeekSeparator, C(DrawWeekSeparator), 2, u"", u"TRUE", u"DrawWeekSeparator Property",
          2),
        P(HeaderBorder, C(HeaderBorder), 15, kBorders, u"Default", u"HeaderBorder Property", 2),
        P(MonthPopupBorder, C(MonthPopupBorder), 15, kBorders, u"Default",
          u"MonthPopupBorder Property", 2),
        P(ToolTipText, BC(ToolTipText), 1, u"", u"", u"ToolTipText Property", 5),
        P(InputPanel, C(InputPanel), 2, u"", u"TRUE", u"InputPanel Property", 5),
        P(DisplayDate, C(DisplayDate), 25, u"", u"TODAY", u"NullDisplayDate Property", 5),
        P(RoundColorColumn, C(RoundColorColumn), 14, u"", u"", u"RoundColorColumn Property", 4),
    };
}

// The two numbers before the description are the argument count and the flag for a returned value:
// SetSel has 2 and 0, GetSel has 0 and 1. The count is an upper limit, not an exact demand, since
// SetSel is called with a single argument further down.
std::vector<_EXPR_OBJMETHOD_INFO> CalendarMethods() {
    return {
        {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"SetFont", M(Xe_Component, method_SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize[,strType[...]])"},
        {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
        {u"DropDown", M(Xe_CalendarEx, method_DropDown), -1, 0, 0, u"DropDown()"},
        {u"SetSel", M(Xe_CalendarEx, method_SetSel), -1, 2, 0, u"SetSel([nStartPos[,nEndPos]])"},
        {u"IsAboveSel", M(Xe_CalendarEx, method_IsAboveSel), -1, 0, 1, u"IsAboveSel()"},
        {u"GetSelText", M(Xe_CalendarEx, method_GetSelText), -1, 0, 1, u"GetSelText()"},
        {u"GetCaretPos", M(Xe_CalendarEx, method_GetCaretPos), -1, 0, 1, u"GetCaretPos()"},
        {u"GetSel", M(Xe_CalendarEx, method_GetSel), -1, 0, 1, u"GetSel()"},
    };
}

// The first number is the event number. The calendar's own four events take 0 to 3, while the
// others lie from 99901 upward, so the two ranges can't collide. The parameter names in the
// description are part of the comparison too.
std::vector<_EXPR_OBJEVENT_INFO> CalendarEvents() {
    return {
        {99901, u"OnChar", 0, 0, u"OnChar(obj,strPreText,nChar,strPostText,nLLParam,nHLParam)", 1},
        {99930, u"OnCharChanged", 0, 0, u"OnCharChanged(obj,strPreText,strPostText)", 1},
        {99902, u"CanChange", 0, 0, u"CanChange(obj,strOldText,strText)", 1},
        {99903, u"OnChanged", 0, 0, u"OnChanged(obj,strOldText,strNewText)", 1},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {0, u"OnCloseUp", 0, 0, u"OnCloseUp(obj,strOldText,strNewText)", 1},
        {1, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1},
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
        {3, u"OnClickUpDown", 0, 0, u"OnClickUpDown(obj,strOldText,strNewText)", 1},
        {2, u"OnDayClick", 0, 0, u"OnDayClick(obj,strText)", 1},
        {99907, u"OnClick", 0, 0, u"OnClick(obj)", 1},
    };
}

#undef P
#undef BC
#undef CR
#undef C
#undef BR
#undef B
#undef M
#undef S
#undef G

using xecomtest::Sorted;

// Compares the three hand-written tables with the calendar's maps, row by row at the same index.
// That works because the expected rows are sorted with SortObjPropMap and its siblings, the order
// the maps are expected to be in. A map in another order fails here even when its rows are right.
TEST(CalendarMembers, EveryRowOfTheThreeTablesIsAsDescribed) {
    // A bare object is enough: the maps can be read without a form, a window or a call to
    // InitObject.
    Xe_CalendarEx calendar;
    const std::vector<_EXPR_OBJPROP_INFO> props = Sorted(CalendarProps(), SortObjPropMap);
    const std::vector<_EXPR_OBJMETHOD_INFO> methods = Sorted(CalendarMethods(), SortObjMethodMap);
    const std::vector<_EXPR_OBJEVENT_INFO> events = Sorted(CalendarEvents(), SortObjEventMap);
    // The counts are asserted on both sides before the loops index into the vectors and the raw
    // map pointers, so a missing row stops the test instead of reading past an end. Written as
    // literals, they also catch a row dropped from both tables at once.
    ASSERT_EQ(96u, props.size());
    ASSERT_EQ(12u, methods.size());
    ASSERT_EQ(21u, events.size());
    ASSERT_EQ(96, calendar.GetObjPropMapCount());
    ASSERT_EQ(12, calendar.GetObjMethodMapCount());
    ASSERT_EQ(21, calendar.GetObjEventMapCount());
    for (int i = 0; i < 96; ++i)
        xecomtest::ExpectSameRow(props[i], calendar.GetObjPropertyMap()[i]);
    for (int i = 0; i < 12; ++i)
        xecomtest::ExpectSameRow(methods[i], calendar.GetObjMethodMap()[i]);
    for (int i = 0; i < 21; ++i) xecomtest::ExpectSameRow(events[i], calendar.GetObjEventMap()[i]);
}

// Looks names up in other spellings and checks that the row found still carries the spelling of
// the table, so monthonly leads to MonthOnly.
TEST(CalendarMembers, NamesAreFoundWithoutRegardToCase) {
    Xe_CalendarEx calendar;
    struct Case {
        const WCHAR* name;
        const char* row;
    } cases[] = {{u"monthonly", "MonthOnly"},
                 {u"BKCOLOR", "BKColor"},
                 {u"getday", "GetDay"},
                 {u"displaydate", "DisplayDate"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name));
        const _EXPR_OBJPROP_INFO* row = calendar.FindObjPropInfo(c.name);
        // An assertion and not an expectation, because the next line reads through the pointer.
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.row, U8(row->name));
    }
    // The choice text starts with a comma, so position 0 holds an empty word, APPSTARTING is 1 and
    // ARROW, the default, is 2. Dropping that comma would move each cursor word down by one.
    const _EXPR_OBJPROP_INFO* cursor = calendar.FindObjPropInfo(u"EditCursor");
    EXPECT_EQ(u',', cursor->choices[0]) << "the word of code 0 is empty";
    // The default is spelled in capitals although the choice list has Sunken. The comparison is
    // exact, so this pins the spelling as well as the word.
    EXPECT_EQ("SUNKEN", U8(calendar.FindObjPropInfo(u"Border")->defaultText));
    const _EXPR_OBJMETHOD_INFO* setSel = calendar.FindObjMethodInfo(u"setsel");
    ASSERT_NE(nullptr, setSel);
    EXPECT_EQ(2, setSel->argCount);
    EXPECT_EQ(0, setSel->valueFlag);
    // These four are looked up by name and must have numbers below 4, apart from the range that
    // starts at 99901.
    for (const WCHAR* own : {u"OnCloseUp", u"OnDropDown", u"OnDayClick", u"OnClickUpDown"}) {
        const _EXPR_OBJEVENT_INFO* e = calendar.FindObjEventInfo(own);
        ASSERT_NE(nullptr, e) << U8(own);
        EXPECT_GT(4, e->eventNo);
    }
}

// ---- on forms

class CalendarMembersOnForm : public CalendarOnForm {};

// Follows property and method calls from a script's side down to the window, whose calls are kept
// in Log(). The steps build on each other: the value written through Text is read back later, and
// MonthOnly is switched on and off again, which decides whether DropDown reaches a window.
TEST_F(CalendarMembersOnForm, ScriptsReachTheRowsAsTheirKindsSay) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"Value='20240101'")));
    // Text is listed as read only and still writes the value.
    ASSERT_EQ(0, Put(u"c1", u"Text", u"20240202"));
    EXPECT_EQ("20240202", Prop(u"c1", u"Value"));
    // A part of the shown date has no setter; reading gives the window's.
    EXPECT_EQ((int)0x83b01004, Put(u"c1", u"GetDay", u"3"));
    // The stored value is 20240202, yet the day read is 15 and the week ends on 20240316. These
    // properties therefore answer from the date the window shows and not from Value.
    EXPECT_EQ("15", Prop(u"c1", u"GetDay"));
    EXPECT_EQ("20240316", Prop(u"c1", u"GetEndOfWeek"));
    // The picker shows its text; the month calendar its value.
    SetWindowTextW(Window(u"c1")->m_hWnd, u"2024-02-02");
    // The same day in two spellings tells the two sources apart: 2024-02-02 can only be the text
    // put into the picker's window, 20240202 the calendar's value.
    EXPECT_EQ("2024-02-02", Prop(u"c1", u"Text"));
    ASSERT_EQ(0, Put(u"c1", u"MonthOnly", u"TRUE"));
    EXPECT_EQ("20240202", Prop(u"c1", u"Text"));

    // The selection methods take no argument.
    Xe_Variant result;
    // One list serves two purposes: it is one argument too many for the four methods that take
    // none, and a valid start position for SetSel below.
    Xe_VariantList one;
    one.Add(Xe_Variant((LONG)1));
    for (const WCHAR* method : {u"GetSel", u"GetSelText", u"GetCaretPos", u"IsAboveSel"})
        EXPECT_EQ((int)0x83b01008, Call(u"c1", method, result, &one)) << U8(method);
    ASSERT_EQ(0, Call(u"c1", u"GetCaretPos", result));
    EXPECT_EQ("7", Text(result));
    ASSERT_EQ(0, Call(u"c1", u"GetSel", result));
    EXPECT_EQ(XE_VAR_ARRAY, result.vt);
    // Called without arguments, the window receives -1 for both positions.
    ASSERT_EQ(0, Call(u"c1", u"IsAboveSel", result));
    EXPECT_EQ("IsAboveSel(-1,-1)", Log().Of("IsAboveSel").back());
    // The end position is left out, so the window is told -1 for it: SetSel(1) arrives as
    // SetSel(1,-1).
    ASSERT_EQ(0, Call(u"c1", u"SetSel", result, &one));
    EXPECT_EQ("SetSel(1,-1)", Log().Of("SetSel").back());
    // The month calendar has no drop-down to open.
    ASSERT_EQ(0, Call(u"c1", u"DropDown", result));
    // The call still answers 0; the empty log is what shows that nothing was opened. This relies
    // on no earlier step of the test having opened the drop-down.
    EXPECT_TRUE(Log().Of("DropDown").empty());
    ASSERT_EQ(0, Put(u"c1", u"MonthOnly", u"FALSE"));
    ASSERT_EQ(0, Call(u"c1", u"DropDown", result));
    // The log has not been cleared since the test began, so a count of 1 covers both calls: the
    // one on the month calendar left no entry, the one on the picker left one.
    EXPECT_EQ(1u, Log().Of("DropDown").size());
}

// Runs the calendar with makers that supply no window. Methods and properties then have to return
// 0 and leave the caller's result as it was, so scripts see neither an error nor a made-up value.
TEST_F(CalendarMembersOnForm, WithoutAWindowTheMethodsAnswerNothing) {
    // The makers are shared by the calendars of the whole process. The call hands back the
    // previous pair, which is put back right after CreateComponent, before the first check, so
    // that later tests get their windows again.
    const Xe_CalendarWindowMakers before =
        XeCalendarSetWindowMakers({&MakeNoWindow, &MakeNoWindow});
    Xe_CalendarEx calendar;
    calendar.InitObject(form, Xe_WString(u"XeCalendarEx"));
    calendar.CreateComponent(Xe_WString(u"c9"), nullptr, nullptr, 20, 0);
    XeCalendarSetWindowMakers(before);
    for (const WCHAR* method : {u"GetSel", u"GetSelText", u"GetCaretPos", u"IsAboveSel"}) {
        // The result is filled beforehand because an empty one could not show whether the method
        // wrote an empty value or left it alone.
        Xe_Variant result(u"untouched");
        EXPECT_EQ(0, calendar.CallMethod(Xe_WString(method), nullptr, result)) << U8(method);
        EXPECT_EQ("untouched", Text(result));
    }
    Xe_Variant text(u"untouched");
    EXPECT_EQ(0, calendar.GetProperty(Xe_WString(u"Text"), nullptr, text));
    EXPECT_EQ("untouched", Text(text));
    // Setters must accept a value without a window too. MonthOnly is the harder case, as changing
    // it on a form switches from one kind of window to the other.
    EXPECT_EQ(0, calendar.SetProperty(Xe_WString(u"Value"), nullptr, Xe_Variant(u"20240101")));
    EXPECT_EQ(0, calendar.SetProperty(Xe_WString(u"MonthOnly"), nullptr, Xe_Variant(u"1")));
    calendar.DestroyComponent();
}

// Writes properties one after another to a single calendar and checks which call reaches the
// window and what is read back. The rows depend on their order: SpinStyle set to 1 is silent
// because the row before has already set TRUE. Moving or removing a row can change what its
// followers should expect.
TEST_F(CalendarMembersOnForm, TheWindowHearsOfAChangeOnly) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1")));
    // Some values are read back in another form than written. An unknown word falls back: x
    // becomes LEFT for EditAlign and odd becomes DEFAULT for HeaderBorder. A mask of #x keeps its
    // first character. The color red reads as 255, red being the low byte of a COLORREF, and
    // #ff0000 is that same color, so its row expects no call.
    struct Case {
        const WCHAR* property;
        const WCHAR* value;
        const char* call; // the call the window gets once; empty: none
        const char* read;
    } cases[] = {
        {u"SpinStyle", u"TRUE", "SetSpinStyle(1)", "1"},
        {u"SpinStyle", u"1", "", "1"},
        {u"Align", u"right", "SetAlign(0,2)", "Right"},
        {u"Align", u"Right", "", "Right"},
        {u"EditAlign", u"center", "SetEditAlign(0,1)", "CENTER"},
        {u"EditAlign", u"x", "SetEditAlign(1,0)", "LEFT"},
        {u"EditVAlign", u"bottom", "SetEditVAlign(2)", "BOTTOM"},
        {u"DateFormat", u"LONGDATE", "SetDateFormat(LONGDATE)", "LONGDATE"},
        {u"DateFormat", u"LONGDATE", "", "LONGDATE"},
        {u"EditCursor", u"HAND", "SetEditCursor(HAND)", "HAND"},
        {u"EditCursor", u"hand", "", "HAND"},
        {u"NullValue", u"(null)", "", ""},
        {u"NullValue", u"(NULL)", "SetValue(,0)", "(NULL)"},
        {u"DisplayMaskChar", u"#x", "SetValue(,0)", "#"},
        {u"TextColor", u"red", "Refresh(0)", "255"},
        {u"TextColor", u"#ff0000", "", "255"},
        {u"MonthPickerFormat", u"yyyy MMMM", "Refresh(1)", "yyyy MMMM"},
        {u"HeaderBorder", u"flat", "", "FLAT"}, // the picker: only the month calendar repaints
        {u"HeaderBorder", u"odd", "", "DEFAULT"},
        {u"MonthPopupBorder", u"RaisedEdge", "", "RAISEDEDGE"},
        {u"LeftMargin", u"3", "SetEditMargins(3,0,0,0)", "3"},
        {u"LeftMargin", u"3", "SetEditMargins(3,0,0,0)", "3"}, // the margins go each time
        {u"DisplayDate", u"202212", "SetDisplayDate(202212)", "202212"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.property) + "=" + U8(c.value));
        // Cleared for each row, so that the calls found afterwards belong to this one write and
        // not to the build or to an earlier row.
        Log().calls.clear();
        ASSERT_EQ(0, Put(u"c1", c.property, c.value));
        EXPECT_EQ(c.read, Prop(u"c1", c.property));
        // Whole lists are compared, not just searched. An empty call text therefore demands
        // silence, and a second call beside the expected one fails as well.
        std::vector<std::string> expected;
        if (c.call[0]) expected.push_back(c.call);
        std::vector<std::string> calls;
        // StyleChanged entries are left out by their prefix, so the table makes no statement about
        // them.
        for (const std::string& call : Log().calls)
            if (call.rfind("StyleChanged(", 0) != 0) calls.push_back(call);
        EXPECT_EQ(expected, calls);
    }
}

// Changing the border must resize the control by the change in border thickness, so that the area
// inside stays the same.
TEST_F(CalendarMembersOnForm, TheMonthCalendarKeepsItsInnerSizeAcrossBorders) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"MonthOnly='TRUE' Border='Flat'")));
    const int width = std::stoi(Prop(u"c1", u"Width")), height = std::stoi(Prop(u"c1", u"Height"));
    // The growth is counted from the Flat start, not from the previous step. With a border of 0, 1
    // or 2 pixels on a side for None, Flat and Sunken or Raised, the size changes by twice the
    // difference to Flat: -2, 0 and 2. Going from Raised to None thus shrinks the control by 4.
    // The unknown word odd must leave it at the Flat size.
    struct Step {
        const WCHAR* border;
        int grown; // since the start
    } steps[] = {{u"Sunken", 2}, {u"Raised", 2}, {u"None", -2}, {u"Flat", 0}, {u"odd", 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(U8(s.border));
        ASSERT_EQ(0, Put(u"c1", u"Border", s.border));
        EXPECT_EQ(width + s.grown, std::stoi(Prop(u"c1", u"Width")));
        EXPECT_EQ(height + s.grown, std::stoi(Prop(u"c1", u"Height")));
    }
    // The rectangle is given by its edges, so right is 10 plus the width and bottom 20 plus the
    // height. The position stays put through the border changes, and after the last steps the
    // window is back at its first size.
    EXPECT_EQ("SetRect(10,20," + N(10 + width) + "," + N(20 + height) + ",1)",
              Log().Of("SetRect").back());
}

// Fonts not named in the XML get a default face with a size and weight that depend on the part,
// while a font given there stays as written. Switching to the month calendar must leave handles
// for all four, and saving must list the given font without the defaults.
TEST_F(CalendarMembersOnForm, FontsComeFromTheLocalesFaceAndSurviveAWindowSwitch) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"DayFont='Arial,11'")));
    EXPECT_EQ("Tahoma,9", Prop(u"c1", u"WeeksFont"));
    EXPECT_EQ("Tahoma,9,Bold", Prop(u"c1", u"SelectedDayFont"));
    EXPECT_EQ("Tahoma,10,Bold", Prop(u"c1", u"HeaderFont"));
    EXPECT_EQ("Arial,11", Prop(u"c1", u"DayFont"));
    // The day font refuses the font it has; a text of no font is refused.
    EXPECT_EQ(-1, Put(u"c1", u"DayFont", u"Arial,11"));
    // A LOGFONT face name holds 32 characters including the terminator, and this one has 44.
    // Refusing it keeps the name from being cut to a different face.
    EXPECT_EQ(-1, Put(u"c1", u"WeeksFont", u"A face name longer than the face field holds,9"));
    // An empty text is not an error: it is accepted, and WeeksFont then counts as not set, which
    // is why it is missing from the saved attributes below.
    EXPECT_EQ(0, Put(u"c1", u"WeeksFont", u""));
    Xe_CalendarEx* c = Calendar(u"c1");
    // The switch replaces the picker by the month calendar, so the handles below are asked for
    // after the change of window.
    ASSERT_EQ(0, Put(u"c1", u"MonthOnly", u"TRUE"));
    EXPECT_NE(nullptr, c->GetDayFontHandle());
    EXPECT_NE(nullptr, c->GetHeaderFontHandle());
    EXPECT_NE(nullptr, c->GetWeeksFontHandle());
    EXPECT_NE(nullptr, c->GetSelectedDayFontHandle());
    Xe_NamedStrList saved;
    c->ReqCache(saved);
    EXPECT_EQ("Arial,11", U8(saved.GetItem(u"DayFont")->Str()));
    // Saving a default face would tie the form to the locale it was saved under. A default is
    // therefore left out and worked out anew when the form is loaded.
    EXPECT_EQ(nullptr, saved.GetItem(u"WeeksFont"));
    EXPECT_EQ(nullptr, saved.GetItem(u"HeaderFont"));
}

// The default face comes from the machine's code-page database when it names one.
TEST_F(CalendarMembersOnForm, TheMachinesFaceForTheLocaleIsTheDefault) {
    const char* before = getenv("KESTROVA_MACHINE_REGISTRY");
    // Copied before the setenv below, which may invalidate the pointer getenv returned. An empty
    // string stands for a variable that was not set, and the end of the test unsets it in that
    // case.
    const std::string saved = before ? before : "";
    // XDG_CONFIG_HOME has to be set when this runs, since a std::string can't be built from a null
    // pointer.
    const std::string path = std::string(getenv("XDG_CONFIG_HOME")) + "/calendar-machine.db";
    setenv("KESTROVA_MACHINE_REGISTRY", path.c_str(), 1);
    // Closes stores that are already open, so that the next registry access goes to the file just
    // named in the environment.
    xeport::RegCloseStores();
    HKEY root = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, xeport::RegOpenMachineRootForSetup(&root));
    // The key ends in the code page as decimal digits, so code page 1252 would give
    // ...\Codepage\1252. Digits are plain ASCII, which is why copying them character by character
    // into the UTF-16 key is enough.
    const std::string cp = std::to_string(XeGetLocaleCP());
    std::u16string key = u"SOFTWARE\\Classes\\MIME\\Database\\Codepage\\";
    key += std::u16string(cp.begin(), cp.end());
    {
        // The inner block ends the life of this object before the root key is closed. Its
        // CreateKey and SetValue report success as 1, unlike the registry functions around them,
        // which return ERROR_SUCCESS.
        CRegistry entry;
        ASSERT_EQ(1, entry.CreateKey(root, key.c_str(), KEY_ALL_ACCESS));
        ASSERT_EQ(1, entry.SetValue(u"ProportionalFont", u"Locale Face"));
    }
    RegCloseKey(root);
    // Built after the registry value is in place, so the calendar finds the face when it works out
    // its defaults. Just the face changes; sizes 9 and 10 and the bold header stay as they are
    // without the entry.
    ASSERT_EQ(0, Build(CalendarXml(u"c1")));
    EXPECT_EQ("Locale Face,9", Prop(u"c1", u"WeeksFont"));
    EXPECT_EQ("Locale Face,10,Bold", Prop(u"c1", u"HeaderFont"));
    // The store is closed before the variable is put back and the file removed, so later tests
    // don't go on using this database.
    xeport::RegCloseStores();
    if (saved.empty())
        unsetenv("KESTROVA_MACHINE_REGISTRY");
    else
        setenv("KESTROVA_MACHINE_REGISTRY", saved.c_str(), 1);
    std::remove(path.c_str());
}

// Counts the tools registered with the form's tool tip window as the text and the kind of calendar
// change. The picker registers 3, the month calendar 1, and an empty text or a destroyed component
// leaves none.
TEST_F(CalendarMembersOnForm, ThePickersPartsCarryTheToolTip) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"ToolTipText='pick a date'")));
    EXPECT_EQ(3, ToolCount());
    ASSERT_EQ(0, Put(u"c1", u"ToolTipText", u"another"));
    // Still 3 and not 6: a new text updates the tools that are there instead of adding more.
    EXPECT_EQ(3, ToolCount());
    ASSERT_EQ(0, Put(u"c1", u"ToolTipText", u""));
    EXPECT_EQ(0, ToolCount());
    ASSERT_EQ(0, Put(u"c1", u"ToolTipText", u"back"));
    EXPECT_EQ(3, ToolCount());
    // The month calendar has no parts; its own window keeps the tip, with its text.
    ASSERT_EQ(0, Put(u"c1", u"MonthOnly", u"TRUE"));
    // The three tools of the picker must go with its window; leftovers would make this count 4.
    EXPECT_EQ(1, ToolCount());
    HWND window = form->Wnd(u"c1");
    WCHAR text[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // With TTF_IDISHWND a tool is identified by its window handle in uId together with the parent
    // in hwnd. Both must match what was registered, or the tool is not found and the buffer stays
    // empty.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = GetParent(window);
    tool.uId = (UINT_PTR)window;
    tool.lpszText = text;
    // The 80 is the size of the text buffer in characters. The text read is the one set while the
    // picker was shown, so it has to survive the switch.
    SendMessageW(form->GetFormWnd()->GetToolTipWnd(), TTM_GETTEXTW, 80, (LPARAM)&tool);
    EXPECT_EQ("back", U8(text));
    ASSERT_EQ(0, Put(u"c1", u"MonthOnly", u"FALSE"));
    EXPECT_EQ(3, ToolCount());
    form->Part(u"c1")->DestroyComponent();
    EXPECT_EQ(0, ToolCount());
}

// ReqCache gathers the attributes worth saving. A calendar built without settings must not list
// those named here, and a property set to something other than its default must appear under its
// attribute name with the right text.
TEST_F(CalendarMembersOnForm, OnlyWhatDiffersFromTheDefaultsIsSaved) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1")));
    Xe_Component* c = form->Part(u"c1");
    Xe_NamedStrList plain;
    c->ReqCache(plain);
    for (const WCHAR* name : {u"Value",           u"MonthOnly",       u"SaturdayTextColor",
                              u"SundayTextColor", u"TodayColor",      u"SpinStyle",
                              u"Dateformat",      u"FocusIndex",      u"DaySelect",
                              u"Align",           u"Border",          u"EditAlign",
                              u"EditVAlign",      u"DisplayMaskChar", u"MonthPickerFormat",
                              u"UseTrailingDay",  u"HeaderBorder",    u"InputPanel",
                              u"DisplayDate",     u"BKColor"})
        EXPECT_EQ(nullptr, plain.GetItem(name)) << U8(name);
    // NullValue is the exception: it is saved even when nobody has set it.
    ASSERT_NE(nullptr, plain.GetItem(u"NullValue"));

    // Property and attribute are separate columns because their spelling can differ, as in
    // DateFormat and Dateformat. The saved text can differ from the written one as well: EditAlign
    // turns Right into RIGHT, SpinStyle turns TRUE into 1 and UseTrailingDay turns 0 into FALSE,
    // while Align keeps its word. MonthOnly comes last, so the rows before it run on the picker.
    struct Case {
        const WCHAR* property;
        const WCHAR* value;
        const WCHAR* attribute;
        const char* saved;
    } cases[] = {
        {u"SaturdayTextColor", u"red", u"SaturdayTextColor", "red"},
        {u"TodayColor", u"blue", u"TodayColor", "blue"},
        {u"SpinStyle", u"TRUE", u"SpinStyle", "1"},
        {u"DateFormat", u"yyyy.MM.dd", u"Dateformat", "yyyy.MM.dd"},
        {u"FocusIndex", u"2", u"FocusIndex", "2"},
        {u"DaySelect", u"Auto", u"DaySelect", "Auto"},
        {u"Align", u"Right", u"Align", "Right"},
        {u"Border", u"Flat", u"Border", "Flat"},
        {u"EditAlign", u"Right", u"EditAlign", "RIGHT"},
        {u"EditVAlign", u"Top", u"EditVAlign", "Top"},
        {u"TopMargin", u"2", u"TopMargin", "2"},
        {u"DisplayMaskChar", u"*", u"DisplayMaskChar", "*"},
        {u"UseTrailingDay", u"0", u"UseTrailingDay", "FALSE"},
        {u"DaySpacingWidth", u"6", u"DaySpacingWidth", "6"},
        {u"HeaderBorder", u"Sunken", u"HeaderBorder", "SUNKEN"},
        {u"InputPanel", u"FALSE", u"InputPanel", "FALSE"},
        {u"BKColor", u"#102030", u"BKColor", "#102030"},
        {u"InnerDataset", u"days", u"InnerDataset", "days"}, // no such dataset: -1, stored
        {u"MonthOnly", u"TRUE", u"MonthOnly", "TRUE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(U8(k.property));
        // The result is not checked, because InnerDataset answers -1 here and still keeps its
        // text. What counts is the attribute found afterwards.
        Put(u"c1", k.property, k.value);
        // A new list for each row, since settings add up on the one calendar and an old list could
        // hold entries from earlier rows.
        Xe_NamedStrList saved;
        c->ReqCache(saved);
        const Xe_NamedStr* item = saved.GetItem(k.attribute);
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(k.saved, U8(item->Str()));
        // BKColor is stored through the EditColor accessors of the component. It must be saved
        // under the name the calendar gives it and not a second time as EditColor.
        if (U8(k.property) == "BKColor") {
            EXPECT_EQ(nullptr, saved.GetItem(u"EditColor"));
        }
    }
}

} // namespace
