// The calendar's member tables: 96 properties, 12 methods, 21 events.
#include "components/XeCalendarEx/Xe_CalendarEx.h"

namespace {

// Describes to the scripting side what a calendar offers: its properties, methods and events.
// Three functions each put together a list, mixing rows borrowed from the component base with rows
// bound to the calendar's own members. The static tables at the end take these lists once, when
// the program or library is loaded, and the closing macros tie the tables to the class. A new
// member therefore needs its accessor in the class, a row in the right list and a higher count at
// the table.
#define G(name) XE_COM_GET(Xe_CalendarEx, name)
// The row macros below use the member's name twice, as part of the accessor and, through #name, as
// text. The empty u"" in front makes the joined literal 16-bit: OWN(Align, ...) yields u"Align"
// and u"Align Property". Renaming an accessor thus also renames the property that scripts see.
#define S(name) XE_COM_SET(Xe_CalendarEx, name)
#define M(name) XE_COM_METHOD(Xe_CalendarEx, name)
// A row of the calendar's own; its description is the name and " Property".
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)
// The same with another description.
#define OWN_AS(name, kind, choices, defaultText, description, group)                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, description, group)
// A part of the shown date: read only.
#define PART(name) XeComOwnProp(u"" #name, G(name), nullptr, 4, u"", u"", u"" #name " Property", 5)
// A row whose setter is the calendar's and getter the component base's.
#define SETTER(name, kind, choices, defaultText, group)                                            \
    XeComOwnProp(u"" #name, XE_COM_GET(Xe_Component, name), S(name), kind, choices, defaultText,   \
                 u"" #name " Property", group)

// Border, HeaderBorder and MonthPopupBorder share this list, so a name added here is offered by
// all three.
const WCHAR kBorders[] = u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default";

// The rows are added in four steps: seven base rows by name, FixedFont, a mixed batch of base
// rows, then the calendar's list. Written singly these are 7, 1, 16 and 64 rows, together 88; the
// Frame and Drag groups bring the other 8 of the 96 given to s_props.
std::vector<Xe_ComWrittenProp> CalendarProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const WCHAR* name : {u"Bottom", u"Column", u"DisplayFontName", u"DisplayFontSize", u"Font",
                              u"FontName", u"FontSize"})
        rows.push_back(XeComBaseProp(name));
    // Kept out of the loop above because this base row gets its description here.
    rows.push_back(XeComBaseProp(u"FixedFont").Describe(u"FixedFont Property"));
    // This call takes single names and whole groups such as XeComRowsOf::Frame in one list, which
    // the loop over plain names above cannot do.
    for (const Xe_ComWrittenProp& row : XeComBaseProps(
             {u"Height", u"ID", XeComRowsOf::Frame, u"Left", u"Redraw", u"Right", u"Style", u"Top",
              u"Visible", u"Width", u"Color", u"UserData", u"TabOrder", u"TabStop", u"DisableColor",
              u"DisableBkColor", XeComRowsOf::Drag, u"LayoutRtl"}))
        rows.push_back(row);
    // Rows of the same sort carry the same kind number: 7 for the colours, 6 for the fonts, 14 for
    // the four day columns, 15 where a list of choices follows. A new row should copy the kind of
    // its nearest relative. PART rows have a null setter, so the parts of the date cannot be
    // assigned, while SETTER rows read through the base and write through the calendar's own
    // setter.
    const std::vector<Xe_ComWrittenProp> own = {
        SETTER(DomainID, 23, u"", u"", 1),
        XeComBaseProp(u"BindDataset"),
        SETTER(Border, 15, kBorders, u"SUNKEN", 2),
        OWN(Align, 15, u"Left,Right", u"Left", 2),
        OWN(AutoIncrement, 2, u"", u"FALSE", 1),
        // The calendar's background is the component's edit colour.
        XeComOwnProp(u"BKColor", XE_COM_GET(Xe_Component, EditColor),
                     XE_COM_SET(Xe_Component, EditColor), 7, u"", u"-1", u"BKColor Property", 2),
        OWN(BackColorColumn, 14, u"", u"", 4),
        OWN(ClickedBkColor, 7, u"", u"", 2),
        OWN(ClickedTextColor, 7, u"", u"", 2),
        OWN(DateColumn, 14, u"", u"", 4),
        OWN(DateFormat, 15, u"SHORTDATE,LONGDATE", u"SHORTDATE", 1),
        PART(GetDay),
        OWN(DayFont, 6, u"", u"", 0),
        OWN(DaySelect, 15, u"Normal,Auto", u"Normal", 1),
        SETTER(Enable, 2, u"", u"TRUE", 1),
        PART(GetEndOfWeek),
        OWN(FocusIndex, 0, u"", u"-1", 1),
        OWN(HeaderFont, 6, u"", u"", 0),
        OWN(InnerDataset, 13, u"", u"", 4),
        PART(GetMonth),
        OWN(MonthBkColor, 7, u"", u"-1", 2),
        OWN(MonthOnly, 2, u"", u"FALSE", 1),
        OWN(NullValue, 1, u"", u"", 1),
        OWN(SelectedDayFont, 6, u"", u"", 0),
        OWN(SpinStyle, 2, u"", u"FALSE", 1),
        PART(GetStartOfWeek),
        OWN(Text, 4, u"", u"", 2),
        OWN(TextColor, 7, u"", u"-1", 2),
        OWN(TextColorColumn, 14, u"", u"", 4),
        OWN(TitleBkColor, 7, u"", u"-1", 2),
        OWN(TitleTextColor, 7, u"", u"-1", 2),
        OWN(TodayColor, 7, u"", u"", 2),
        OWN(TrailingTextColor, 7, u"", u"-1", 2),
        OWN(SaturdayTextColor, 7, u"", u"blue", 2),
        OWN(SundayTextColor, 7, u"", u"red", 2),
        // The value is the calendar's main property.
        OWN(Value, 1, u"", u"", 2).DispId(1),
        OWN(WeekColor, 7, u"", u"", 2),
        OWN(WeeksFont, 6, u"", u"", 0),
        PART(GetYear),
        OWN(EditAlign, 15, u"Left,Center,Right", u"Center", 1),
        OWN(EditVAlign, 15, u"Top,Middle,Bottom", u"Middle", 1),
        OWN(LeftMargin, 0, u"", u"0", 2),
        OWN(TopMargin, 0, u"", u"0", 2),
        OWN(RightMargin, 0, u"", u"0", 2),
        OWN_AS(BottomMargin, 0, u"", u"0", u"BootomMargin Property", 2),
        OWN_AS(EditCursor, 15,
               u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,SIZENESW,SIZENS,"
               u"SIZENWSE,SIZEWE,UPARROW,WAIT",
               u"ARROW", u"Cursor Property", 1),
        OWN(DayStyle, 21, u"", u"", 5),
        OWN_AS(HeadStyle, 21, u"", u"", u"HeaderStyle Property", 5),
        OWN(SelDayStyle, 21, u"", u"", 5),
        OWN(WeekStyle, 21, u"", u"", 5),
        OWN_AS(DayBKColor, 7, u"", u"-1", u"DayBkColor Property", 2),
        OWN_AS(WeekBKColor, 7, u"", u"-1", u"WeekBkColor Property", 2),
        OWN_AS(DisplayMaskChar, 1, u"", u"_", u"DisplayMaskchar Property", 1),
        OWN(MonthPickerFormat, 1, u"", u"MMMM yyyy", 1),
        OWN(UseTrailingDay, 2, u"", u"TRUE", 1),
        OWN(DaySpacingWidth, 0, u"", u"4", 2),
        OWN(DaySpacingHeight, 0, u"", u"4", 2),
        OWN(DrawWeekSeparator, 2, u"", u"TRUE", 2),
        OWN(HeaderBorder, 15, kBorders, u"Default", 2),
        OWN(MonthPopupBorder, 15, kBorders, u"Default", 2),
        SETTER(ToolTipText, 1, u"", u"", 5),
        OWN(InputPanel, 2, u"", u"TRUE", 5),
        OWN_AS(DisplayDate, 25, u"", u"TODAY", u"NullDisplayDate Property", 5),
        OWN(RoundColorColumn, 14, u"", u"", 4),
    };
    // The calendar's rows go behind the base rows already collected, so the order written above is
    // the order of the table.
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

// In the calendar's own rows the first number equals the arguments in the usage text: 2 for
// SetSel, 0 for the others. The second is 1 for the four methods that hand back a value and 0 for
// DropDown and SetSel. Six base rows and six own rows make the 12 given to s_methods.
std::vector<Xe_ComWrittenMethod> CalendarMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFocus"),
        XeComBaseMethod(u"SetFont"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"DropDown", M(DropDown), 0, 0, u"DropDown()"),
        XeComOwnMethod(u"SetSel", M(SetSel), 2, 0, u"SetSel([nStartPos[,nEndPos]])"),
        XeComOwnMethod(u"IsAboveSel", M(IsAboveSel), 0, 1, u"IsAboveSel()"),
        XeComOwnMethod(u"GetSelText", M(GetSelText), 0, 1, u"GetSelText()"),
        XeComOwnMethod(u"GetCaretPos", M(GetCaretPos), 0, 1, u"GetCaretPos()"),
        XeComOwnMethod(u"GetSel", M(GetSel), 0, 1, u"GetSel()"),
    };
}

#undef SETTER
#undef PART
#undef OWN_AS
#undef OWN
#undef G
#undef S
#undef M

// The usage text names the handler's arguments in order, the calendar object first. It has to
// agree with what the calendar passes when it fires the event under this identifier; here these
// are the text before and after.
constexpr _EXPR_OBJEVENT_INFO kOnCloseUp{
    XE_CALENDAR_EVENT_ONCLOSEUP, u"OnCloseUp", 0, 0, u"OnCloseUp(obj,strOldText,strNewText)", 1};
constexpr _EXPR_OBJEVENT_INFO kOnDropDown{
    XE_CALENDAR_EVENT_ONDROPDOWN, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1};
constexpr _EXPR_OBJEVENT_INFO kOnClickUpDown{XE_CALENDAR_EVENT_ONCLICKUPDOWN,
                                             u"OnClickUpDown",
                                             0,
                                             0,
                                             u"OnClickUpDown(obj,strOldText,strNewText)",
                                             1};
// Only one text follows the object here, unlike OnCloseUp and OnClickUpDown, which carry an old
// and a new one.
constexpr _EXPR_OBJEVENT_INFO kOnDayClick{
    XE_CALENDAR_EVENT_ONDAYCLICK, u"OnDayClick", 0, 0, u"OnDayClick(obj,strText)", 1};

// Fourteen entries make 21 events, because some XeComEv entries stand for several events at once.
// The count at s_events is therefore that of the expanded list, not of the entries written here.
std::vector<_EXPR_OBJEVENT_INFO> CalendarEvents() {
    return XeComEvents({XeComEv::OnChar, XeComEv::OnCharChanged, XeComEv::CanChange,
                        XeComEv::OnChangedOldNew, XeComEv::Focus, kOnCloseUp, kOnDropDown,
                        XeComEv::OnKeyDown, XeComEv::RButton, XeComEv::Hover, XeComEv::Drag,
                        kOnClickUpDown, kOnDayClick, XeComEv::OnClick});
}

// The number is the count of rows after groups are expanded and has to follow each change of the
// list. C++ does not fix the order in which statics of different source files are set up, so a
// static elsewhere must not use these tables while it is being constructed.
Xe_ComPropTable s_props("Xe_CalendarEx properties", 96, Xe_ComDefaults::Library, CalendarProps());
Xe_ComMethodTable s_methods("Xe_CalendarEx methods", 12, CalendarMethods());
Xe_ComEventTable s_events("Xe_CalendarEx events", 21, CalendarEvents());

} // namespace

// These stand outside the unnamed namespace because members of Xe_CalendarEx cannot be defined
// inside it. They must stay in this source file, the only place where the three tables are
// visible.
XE_COM_PROPERTY_METHOD_BODIES(Xe_CalendarEx, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_CalendarEx, s_events)
