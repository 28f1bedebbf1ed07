// Xe_CalendarEx: the date field ("XeCalendarEx"). Its value is a date text
// ("yyyyMMdd", "yyyyMMddHHmmss" with a time, empty for none; "TODAY" stands for the
// current date), the component's default property, bound to a dataset column or a
// form variable. It shows itself in one of two windows, chosen by MonthOnly: a date
// picker (a date text with a drop button or a spin) or a month calendar that stays
// open. The windows are reached only through Xe_CalendarExInterface; they read this
// component's settings through the accessors below and commit what the user picks
// through ApplyValue. Days can be coloured from an inner dataset (the day colour
// rules).
//
// The value path: an assignment fires CanChange (refused by the integer 0), writes
// the value back to the binding and fires OnChanged; a bound calendar compares with
// the bound column, so the column's own value fires nothing. Every event the
// component or its windows fire raises an event-nesting count, while which MonthOnly
// refuses to change (a change destroys and re-creates the window).
#pragma once

#include <memory>

#include <xeport/mfc.h>

#include "components/XeCalendarEx/Xe_CalendarDayRules.h"
#include "components/XeCalendarEx/Xe_CalendarExInterface.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"

class Xe_CalendarCellContext;
class Xe_StyleTemplate;

// The calendar's own events; the others are those every component shares.
enum : int {
    XE_CALENDAR_EVENT_ONCLOSEUP = 0,
    XE_CALENDAR_EVENT_ONDROPDOWN = 1,
    XE_CALENDAR_EVENT_ONDAYCLICK = 2,
    XE_CALENDAR_EVENT_ONCLICKUPDOWN = 3,
};

class Xe_CalendarEx : public Xe_Component {
public:
    Xe_CalendarEx();
    ~Xe_CalendarEx() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // ---- the base's operations
    const WCHAR* GetDefaultProp() const override;
    LONG OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                 const Xe_Variant& value) override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG ChangeFont() override;
    LONG ChangeFixedFont() override;
    DWORD GetDesignBkColor() override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;
    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count) override;

    // ---- what the windows call
    // Fires an event with the nesting count raised; FireEvent's status.
    LONG FireCalendarEvent(int eventId, const Xe_VariantList* args, Xe_Variant* result = nullptr);
    // One of the base's default events (key, mouse, drag) with the nesting count
    // raised; its answer.
    template <class Fire> LONG FireNested(Fire fire) {
        const std::weak_ptr<int> alive = m_life;
        ++m_nEventNesting;
        const LONG answer = fire();
        if (!alive.expired()) --m_nEventNesting;
        return answer;
    }
    // The Value setter: the date the user picked or typed.
    LONG ApplyValue(const Xe_Variant& value);
    // Rebuilds the day colour rules from the inner dataset: 0, or -1 with the
    // missing dataset or column reported.
    LONG LoadDayColors();
    // The colours the rules give a day of the month view; trailing: the day belongs
    // to the month before or after. Colours come as RGB, -1 where no rule gave one;
    // 1 when a rule applied. Expressions of the rules see the inner dataset's
    // columns at its current row and the built-in functions, nothing else: the
    // texts of the cells are data.
    int LookupDay(const Xe_DateTime& day, int trailing, Xe_CalendarDayPaint& paint);
    // Re-derives the fonts left at their default from the style templates and the
    // component's font, makes every missing handle, and repaints.
    void RebuildFonts();

    // ---- settings the windows read
    Xe_CalendarExInterface* GetWindow() { return LiveWindow(); }
    // The window Create gave (the picker's or the month calendar's), null before.
    HWND GetWindowHandle() const { return m_hWindow; }
    const Xe_WString& GetValueText() const { return m_strValue; }
    // The picker's edit showed the value: what it shows is the value from now on.
    void AdoptShownValue(const Xe_WString& text) { m_strValue = text; }
    const Xe_WString& GetDateFormat() const { return m_strDateFormat; }
    const Xe_WString& GetNullValue() const { return m_strNullValue; }
    WCHAR GetDisplayMaskChar() const { return m_chDisplayMask; }
    UINT GetLcid() const { return m_nLcid; }
    int GetFocusIndex() const { return m_nFocusIndex; }
    int GetAutoIncrement() const { return m_nAutoIncrement; }
    int GetAlign() const { return m_nAlign; }
    int GetEditAlign() const { return m_nEditAlign; }
    int GetEditVAlign() const { return m_nEditVAlign; }
    const RECT& GetMargins() const { return m_margins; }
    const Xe_WString& GetEditCursor() const { return m_strEditCursor; }
    int GetInputPanel() const { return m_nInputPanel; }
    int GetSpinStyle() const { return m_nSpinStyle; }
    int IsMonthOnly() const { return m_nMonthOnly; }
    const Xe_WString& GetDaySelect() const { return m_strDaySelect; }
    const Xe_WString& GetDisplayDateText() const { return m_strDisplayDate; }
    void SetDisplayDateText(const Xe_WString& text) { m_strDisplayDate = text; }
    const Xe_WString& GetInnerDataset() const { return m_strInnerDataset; }
    const Xe_FontInfo& GetHeaderFontInfo() const { return m_headerFont; }
    const Xe_FontInfo& GetWeeksFontInfo() const { return m_weeksFont; }
    const Xe_FontInfo& GetDayFontInfo() const { return m_dayFont; }
    const Xe_FontInfo& GetSelectedDayFontInfo() const { return m_selectedDayFont; }
    HFONT GetHeaderFontHandle() const { return m_fontHandles[kHeader]; }
    HFONT GetWeeksFontHandle() const { return m_fontHandles[kWeeks]; }
    HFONT GetDayFontHandle() const { return m_fontHandles[kDay]; }
    HFONT GetSelectedDayFontHandle() const { return m_fontHandles[kSelectedDay]; }
    DWORD GetTextColor() const { return m_colors[XE_CAL_TEXT]; }
    DWORD GetMonthBkColor() const { return m_colors[XE_CAL_MONTHBK]; }
    DWORD GetDayBkColor() const { return m_colors[XE_CAL_DAYBK]; }
    DWORD GetWeekBkColor() const { return m_colors[XE_CAL_WEEKBK]; }
    DWORD GetClickedTextColor() const { return m_colors[XE_CAL_CLICKEDTEXT]; }
    DWORD GetClickedBkColor() const { return m_colors[XE_CAL_CLICKEDBK]; }
    DWORD GetTitleTextColor() const { return m_colors[XE_CAL_TITLETEXT]; }
    DWORD GetTitleBkColor() const { return m_colors[XE_CAL_TITLEBK]; }
    DWORD GetTrailingTextColor() const { return m_colors[XE_CAL_TRAILINGTEXT]; }
    DWORD GetTodayColor() const { return m_colors[XE_CAL_TODAY]; }
    DWORD GetWeekColor() const { return m_colors[XE_CAL_WEEK]; }
    DWORD GetSaturdayTextColor() const { return m_colors[XE_CAL_SATURDAY]; }
    DWORD GetSundayTextColor() const { return m_colors[XE_CAL_SUNDAY]; }
    DWORD GetEditColorValue() const { return m_nEditColor; }
    const Xe_WString& GetDayStyle() const { return m_styles[kDay]; }
    const Xe_WString& GetHeadStyle() const { return m_styles[kHeader]; }
    const Xe_WString& GetSelDayStyle() const { return m_styles[kSelectedDay]; }
    const Xe_WString& GetWeekStyle() const { return m_styles[kWeeks]; }
    const Xe_StyleTemplate* GetDayTemplate() const { return m_templates[kDay]; }
    const Xe_StyleTemplate* GetHeadTemplate() const { return m_templates[kHeader]; }
    const Xe_StyleTemplate* GetSelDayTemplate() const { return m_templates[kSelectedDay]; }
    const Xe_StyleTemplate* GetWeekTemplate() const { return m_templates[kWeeks]; }
    void SetDayTemplate(const Xe_StyleTemplate* t) { m_templates[kDay] = t; }
    void SetHeadTemplate(const Xe_StyleTemplate* t) { m_templates[kHeader] = t; }
    void SetSelDayTemplate(const Xe_StyleTemplate* t) { m_templates[kSelectedDay] = t; }
    void SetWeekTemplate(const Xe_StyleTemplate* t) { m_templates[kWeeks] = t; }
    const Xe_WString& GetMonthPickerFormat() const { return m_strMonthPickerFormat; }
    int GetUseTrailingDay() const { return m_nUseTrailingDay; }
    int GetDaySpacingWidth() const { return m_nDaySpacingWidth; }
    int GetDaySpacingHeight() const { return m_nDaySpacingHeight; }
    int GetDrawWeekSeparator() const { return m_nDrawWeekSeparator; }
    int GetHeaderBorder() const { return m_nHeaderBorder; }
    int GetMonthPopupBorder() const { return m_nMonthPopupBorder; }
    Xe_CalendarDayRules& GetDayRules() { return m_dayRules; }
    int GetCreateParam() const { return m_nCreateParam; }
    int GetEventNesting() const { return m_nEventNesting; }

    // ---- state the windows keep here
    int m_nPopupState = 0;
    int m_nDaySelectState = 0;
    int m_bCancelled = 0;       // Escape closed the drop-down
    Xe_WString m_strSavedValue; // the value at the drop-down, back on a cancel
    int m_bClosedByClick = 0;   // a click outside closed the drop-down

    // Expires when the component is deleted: what runs script checks it afterwards.
    std::weak_ptr<int> Life() const { return m_life; }

    // ---- script members
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(NullValue);
    XE_COM_DECLARE_SET(NullValue);
    XE_COM_DECLARE_GET(DisplayDate);
    XE_COM_DECLARE_SET(DisplayDate);
    XE_COM_DECLARE_GET(MonthOnly);
    XE_COM_DECLARE_SET(MonthOnly);
    XE_COM_DECLARE_GET(SpinStyle);
    XE_COM_DECLARE_SET(SpinStyle);
    XE_COM_DECLARE_GET(DateFormat);
    XE_COM_DECLARE_SET(DateFormat);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(EditAlign);
    XE_COM_DECLARE_SET(EditAlign);
    XE_COM_DECLARE_GET(EditVAlign);
    XE_COM_DECLARE_SET(EditVAlign);
    XE_COM_DECLARE_GET(LeftMargin);
    XE_COM_DECLARE_SET(LeftMargin);
    XE_COM_DECLARE_GET(TopMargin);
    XE_COM_DECLARE_SET(TopMargin);
    XE_COM_DECLARE_GET(RightMargin);
    XE_COM_DECLARE_SET(RightMargin);
    XE_COM_DECLARE_GET(BottomMargin);
    XE_COM_DECLARE_SET(BottomMargin);
    XE_COM_DECLARE_GET(EditCursor);
    XE_COM_DECLARE_SET(EditCursor);
    XE_COM_DECLARE_GET(DisplayMaskChar);
    XE_COM_DECLARE_SET(DisplayMaskChar);
    XE_COM_DECLARE_GET(AutoIncrement);
    XE_COM_DECLARE_SET(AutoIncrement);
    XE_COM_DECLARE_GET(FocusIndex);
    XE_COM_DECLARE_SET(FocusIndex);
    XE_COM_DECLARE_GET(DaySelect);
    XE_COM_DECLARE_SET(DaySelect);
    XE_COM_DECLARE_GET(InputPanel);
    XE_COM_DECLARE_SET(InputPanel);
    XE_COM_DECLARE_GET(UseTrailingDay);
    XE_COM_DECLARE_SET(UseTrailingDay);
    XE_COM_DECLARE_GET(DaySpacingWidth);
    XE_COM_DECLARE_SET(DaySpacingWidth);
    XE_COM_DECLARE_GET(DaySpacingHeight);
    XE_COM_DECLARE_SET(DaySpacingHeight);
    XE_COM_DECLARE_GET(DrawWeekSeparator);
    XE_COM_DECLARE_SET(DrawWeekSeparator);
    XE_COM_DECLARE_GET(MonthPickerFormat);
    XE_COM_DECLARE_SET(MonthPickerFormat);
    XE_COM_DECLARE_GET(HeaderBorder);
    XE_COM_DECLARE_SET(HeaderBorder);
    XE_COM_DECLARE_GET(MonthPopupBorder);
    XE_COM_DECLARE_SET(MonthPopupBorder);
    XE_COM_DECLARE_GET(TextColor);
    XE_COM_DECLARE_SET(TextColor);
    XE_COM_DECLARE_GET(MonthBkColor);
    XE_COM_DECLARE_SET(MonthBkColor);
    XE_COM_DECLARE_GET(TitleTextColor);
    XE_COM_DECLARE_SET(TitleTextColor);
    XE_COM_DECLARE_GET(TitleBkColor);
    XE_COM_DECLARE_SET(TitleBkColor);
    XE_COM_DECLARE_GET(TrailingTextColor);
    XE_COM_DECLARE_SET(TrailingTextColor);
    XE_COM_DECLARE_GET(DayBKColor);
    XE_COM_DECLARE_SET(DayBKColor);
    XE_COM_DECLARE_GET(WeekBKColor);
    XE_COM_DECLARE_SET(WeekBKColor);
    XE_COM_DECLARE_GET(ClickedTextColor);
    XE_COM_DECLARE_SET(ClickedTextColor);
    XE_COM_DECLARE_GET(ClickedBkColor);
    XE_COM_DECLARE_SET(ClickedBkColor);
    XE_COM_DECLARE_GET(TodayColor);
    XE_COM_DECLARE_SET(TodayColor);
    XE_COM_DECLARE_GET(WeekColor);
    XE_COM_DECLARE_SET(WeekColor);
    XE_COM_DECLARE_GET(SaturdayTextColor);
    XE_COM_DECLARE_SET(SaturdayTextColor);
    XE_COM_DECLARE_GET(SundayTextColor);
    XE_COM_DECLARE_SET(SundayTextColor);
    XE_COM_DECLARE_GET(HeaderFont);
    XE_COM_DECLARE_SET(HeaderFont);
    XE_COM_DECLARE_GET(WeeksFont);
    XE_COM_DECLARE_SET(WeeksFont);
    XE_COM_DECLARE_GET(DayFont);
    XE_COM_DECLARE_SET(DayFont);
    XE_COM_DECLARE_GET(SelectedDayFont);
    XE_COM_DECLARE_SET(SelectedDayFont);
    XE_COM_DECLARE_GET(DayStyle);
    XE_COM_DECLARE_SET(DayStyle);
    XE_COM_DECLARE_GET(HeadStyle);
    XE_COM_DECLARE_SET(HeadStyle);
    XE_COM_DECLARE_GET(SelDayStyle);
    XE_COM_DECLARE_SET(SelDayStyle);
    XE_COM_DECLARE_GET(WeekStyle);
    XE_COM_DECLARE_SET(WeekStyle);
    XE_COM_DECLARE_GET(InnerDataset);
    XE_COM_DECLARE_SET(InnerDataset);
    XE_COM_DECLARE_GET(DateColumn);
    XE_COM_DECLARE_SET(DateColumn);
    XE_COM_DECLARE_GET(TextColorColumn);
    XE_COM_DECLARE_SET(TextColorColumn);
    XE_COM_DECLARE_GET(BackColorColumn);
    XE_COM_DECLARE_SET(BackColorColumn);
    XE_COM_DECLARE_GET(RoundColorColumn);
    XE_COM_DECLARE_SET(RoundColorColumn);
    XE_COM_DECLARE_GET(GetYear);
    XE_COM_DECLARE_GET(GetMonth);
    XE_COM_DECLARE_GET(GetDay);
    XE_COM_DECLARE_GET(GetStartOfWeek);
    XE_COM_DECLARE_GET(GetEndOfWeek);
    XE_COM_DECLARE_SET(Enable);
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_SET(ToolTipText);
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_METHOD(DropDown);
    XE_COM_DECLARE_METHOD(SetSel);
    XE_COM_DECLARE_METHOD(IsAboveSel);
    XE_COM_DECLARE_METHOD(GetSelText);
    XE_COM_DECLARE_METHOD(GetCaretPos);
    XE_COM_DECLARE_METHOD(GetSel);

    // The colours of the month views, in the order of their rows.
    enum ColorIndex {
        XE_CAL_TEXT,
        XE_CAL_MONTHBK,
        XE_CAL_TITLETEXT,
        XE_CAL_TITLEBK,
        XE_CAL_TRAILINGTEXT,
        XE_CAL_DAYBK,
        XE_CAL_WEEKBK,
        XE_CAL_CLICKEDTEXT,
        XE_CAL_CLICKEDBK,
        XE_CAL_TODAY,
        XE_CAL_WEEK,
        XE_CAL_SATURDAY,
        XE_CAL_SUNDAY,
        XE_CAL_COLOR_COUNT,
    };

private:
    // The fonts and style names, by their part of the month view.
    enum FontIndex { kHeader, kWeeks, kDay, kSelectedDay, kFontCount };

    // The window object, or null; a window that went with its parent took its
    // object along, which is then forgotten here.
    Xe_CalendarExInterface* LiveWindow();
    // Lets go of the window object: its window destroyed (the object goes with it),
    // or the object deleted when it never got a window.
    void ReleaseWindow();
    // Value assignment (the Value and Text setters, ApplyValue).
    LONG AssignValue(const Xe_WString& text);
    // DisplayDate as a value makes it: TODAY for an empty value or one that is
    // neither TODAY nor at least six digits.
    void FollowValue();
    // The domain element's visible and enable states, at run time.
    void ApplyDomain();
    // The picker's part windows (its child windows): their tool tips.
    void AddPartToolTips(const Xe_WString& text);
    void DeletePartToolTips();
    void UpdatePartToolTips(const Xe_WString& text);
    // Font handles: one released, all released, one made from a description.
    void ReleaseFont(int index);
    void ReleaseFonts();
    void MakeFont(int index, const Xe_FontInfo& font);
    // A font row's setter.
    LONG SetFontRow(int index, const Xe_Variant& value, int refuseSame);
    Xe_FontInfo& Font(int index);
    // A colour row's setter and getter.
    LONG SetColorRow(int index, const Xe_Variant& value);
    LONG GetColorRow(int index, Xe_Variant& result) const;
    // A style row's setter.
    LONG SetStyleRow(int index, const Xe_Variant& value);
    // A column row of the day colours: the rules follow a change once the window
    // exists.
    LONG SetDayColumn(Xe_WString& field, const Xe_Variant& value);
    // Refresh on the window when it exists; monthOnly: only for the month calendar.
    void RefreshWindow(int recalculate, bool monthOnly = false);
    // A query method takes no argument; 0 when it may go on.
    LONG CheckNoArguments(const Xe_VariantList* args, const WCHAR* method);
    // Whether one of the colour columns is named.
    bool NamesColorColumn() const;

    Xe_CalendarExInterface* m_pWindow = nullptr; // owned until it gets a window
    HWND m_hWindow = nullptr;                    // what Create gave, null before
    int m_bMonthWindow = 0;                      // the kind of the window made last
    CWnd m_windowRef;                            // the component's window for the base
    int m_nCreateParam = 0;
    Xe_WString m_strValue;
    int m_nSpinStyle = 0;
    int m_nMonthOnly = 0;
    int m_nAutoIncrement = 0;
    int m_bToday = 0;
    Xe_WString m_strInnerDataset;
    Xe_WString m_strDateFormat;
    Xe_WString m_strNullValue;
    Xe_WString m_strDateColumn;
    Xe_WString m_strTextColorColumn;
    Xe_WString m_strBackColorColumn;
    Xe_WString m_strRoundColorColumn;
    int m_nAlign = 0;
    int m_nEditAlign = 0;
    int m_nEditVAlign = 1;
    RECT m_margins{0, 0, 0, 0};
    Xe_WString m_strEditCursor;
    Xe_FontInfo m_headerFont;
    Xe_FontInfo m_weeksFont;
    Xe_FontInfo m_dayFont;
    Xe_FontInfo m_selectedDayFont;
    HFONT m_fontHandles[kFontCount] = {};
    UINT m_nLcid;
    DWORD m_colors[XE_CAL_COLOR_COUNT];
    DWORD m_nEditColor = (DWORD)-1;
    int m_nFocusIndex = -1;
    Xe_WString m_strDaySelect;
    Xe_WString m_styles[kFontCount];
    const Xe_StyleTemplate* m_templates[kFontCount] = {};
    WCHAR m_chDisplayMask = u'_';
    Xe_WString m_strMonthPickerFormat;
    int m_nUseTrailingDay = 1;
    int m_nDaySpacingWidth = 4;
    int m_nDaySpacingHeight = 4;
    int m_nDrawWeekSeparator = 1;
    int m_nHeaderBorder = 4;
    int m_nMonthPopupBorder = 4;
    Xe_CalendarDayRules m_dayRules;
    int m_nInputPanel = 1;
    int m_nEventNesting = 0;
    Xe_WString m_strDisplayDate;
    std::unique_ptr<Xe_CalendarCellContext> m_pCellContext;
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
