// Xe_DateTimeEdit: the date picker's text field. It shows the calendar's date-time
// through a date pattern, keeps it as separate parts (year, month, day, hour,
// minute, second; unset parts are a year below -1900, month -1 and day 0), lets the
// user type and step it field by field, and converts between what it shows and
// the component's value text ("yyyyMMdd", "yyyyMMddHHmmss" or empty).
//
// Typing and stepping change only the edit; the value reaches the component on
// Tab, Enter and the loss of the focus. Each field has fixed positions in the shown
// text: typing replaces characters, so the text keeps its length; a month or
// AM/PM name is replaced whole.
//
// Scripts run from the handlers may destroy the component, the picker and this
// window: every handler checks after each event it raises that the component and
// the window are still there, and the object is deleted only once the messages it
// is handling return (Discard).
#pragma once

#include <ctime>
#include <initializer_list>
#include <memory>

#include "XeComCtl/Xe_ComHeldWindow.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "XeComCtl/Xe_ImeContext.h"
#include "XeClassLib/Xe_Variant.h"

class Xe_CalendarEx;
class Xe_DateTimePickerCtrl;

// What FieldAt answers.
enum : int {
    XE_DTFIELD_NONE = -1,
    XE_DTFIELD_YEAR = 1,
    XE_DTFIELD_MONTH = 2,
    XE_DTFIELD_DAY = 3,
    XE_DTFIELD_HOUR = 11,
    XE_DTFIELD_MINUTE = 12,
    XE_DTFIELD_SECOND = 13,
    XE_DTFIELD_AMPM = 90,
};

class Xe_DateTimeEdit : public XeComHeldWindow<Xe_EditBase> {
    DECLARE_DYNAMIC(Xe_DateTimeEdit)

public:
    explicit Xe_DateTimeEdit(Xe_DateTimePickerCtrl* owner);
    ~Xe_DateTimeEdit() override;

    // ---- own operations
    // Shows a value text: an exact "yyyyMMdd" or "yyyyMMddHHmmss" of an existing
    // date; empty (or too short, or no date) shows the empty date, or NullValue; a
    // date in any other form is ignored.
    virtual void SetValueText(Xe_WString value);
    // "SHORTDATE", "LONGDATE" (the locale's patterns) or a pattern; the current
    // value is shown anew.
    virtual void SetDateFormat(Xe_WString format);
    // The shown date-time as a value text; empty for an incomplete date, the
    // component's value for a date that does not exist.
    virtual Xe_WString GetValueText();

    // The window: ES_CENTER or ES_RIGHT by EditAlign; null when it cannot be made.
    using Xe_EditBase::Create;
    HWND Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id,
                LPVOID param = nullptr);

    Xe_WString GetDisplayText() const { return m_strDisplay; }
    int FieldAt(int pos) const;
    // A caret position inside a field at or after pos + delta (delta >= 0), or in
    // the last field starting before it (delta < 0).
    int NextFieldPos(int pos, int delta) const;
    int FirstFieldPos() const;
    int EndFieldPos() const;
    // The caret at pos; a month or AM/PM name is selected whole.
    void SelectAt(int pos);
    // The field characters of [from, to) blanked (only from when to < 0 or to is
    // from): dates to the mask character, times to "0".
    void ClearRange(int from, int to);
    void ParseText(struct tm& parts) const;
    void Reformat();
    // A complete date that does not exist becomes the last day of its month.
    void NormalizeParts(struct tm& parts);
    void SetEditCursor(Xe_WString name);
    void SetSelection(int start, int end);
    int GetCaretCharPos();
    Xe_VariantList GetSelList();

    // ---- input (the handlers use them; the tests and the fuzz target too)
    // One typed character: digits, Backspace and a space in the AM/PM text; a blank
    // at the first position of a field of one letter stands for the blank that pads
    // a one-digit value there.
    void ProcessChar(WCHAR ch);
    // Up (up) or down on the field at the selection start; carry: a wrap steps the
    // next larger field.
    void StepField(bool up, bool carry);

    const struct tm& GetParts() const { return m_parts; }
    const XE_DATETIME_FORMATINFO& GetFields() const { return m_fields; }
    const Xe_WString& GetPattern() const { return m_strPattern; }
    int GetPendingMonthDigit() const { return m_nPendingMonth; }
    Xe_DateTimePickerCtrl* GetOwner() const { return m_pOwner; }
    // The picker is going: the window goes, and the object once its messages end.
    void Release();

protected:
    void OnDestroy();
    UINT OnGetDlgCode();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnRButtonDown(UINT flags, POINT pt);
    void OnRButtonUp(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    LRESULT OnCopy(WPARAM, LPARAM);
    LRESULT OnCut(WPARAM, LPARAM);
    LRESULT OnClear(WPARAM, LPARAM);
    LRESULT OnPaste(WPARAM, LPARAM);
    LRESULT OnColorQuery(WPARAM code, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    struct Span {
        int id;
        int pos;
        int len;
    };
    // The pattern's fields as they stand in the shown text; count of them.
    int Spans(Span out[7]) const;
    Xe_CalendarEx* Component() const;
    WCHAR MaskChar() const;
    // The shown text to the window, the caret left to the caller.
    void ShowDisplay();
    // parts by the pattern into displayText and the field positions, with the
    // component's locale in force; unset parts as the mask.
    void FormatParts(const struct tm& parts);
    void EmptyParts(struct tm& parts) const;
    // The digits of [pos, pos + len) of the shown text: -1 with the mask character
    // or no digit.
    int FieldNumber(int pos, int len) const;
    bool InField(int pos, int fieldPos, int len) const {
        return fieldPos >= 0 && pos >= fieldPos && pos < fieldPos + len;
    }
    int MonthLen() const { return m_fields.nMonthLen; }
    bool MonthIsName() const { return m_fields.nMonthPos >= 0 && m_fields.nMonthKind != 0; }
    // The most days the day field takes for what the text shows now.
    int ShownMonthDays() const;
    // Whether the pattern writes the digit field at pos from one letter, a blank
    // padding one-digit values.
    bool OneLetterField(int pos) const;
    // A day the month and year now shown do not have becomes the month's last day.
    void CheckShownDay();
    // The ordered selection.
    void OrderedSel(int& start, int& end);
    void Replace(int pos, WCHAR ch);
    // The component lives and this window too: a handler may go on.
    bool Live(const std::weak_ptr<int>& alive) const { return !alive.expired() && m_hWnd; }
    // Typing's OnChar and OnCharChanged; false when a script ended the window.
    bool CharEvents(const Xe_WString& before, int oldStart, UINT ch, UINT repeat);
    // The value text to the component's Value, shown anew.
    bool Commit();
    bool Loading() const;
    // The default key-down event with the nesting count raised; its answer.
    LONG DefaultKeyDown(UINT message, UINT key, LPARAM data);
    void ToPicker(UINT message, UINT flags, POINT pt);
    void Record(const WCHAR* action, std::initializer_list<LONG> args);

    Xe_DateTimePickerCtrl* m_pOwner; // not owned
    int m_bSelectOnFocus = 0;
    Xe_ImeContext m_ime;
    Xe_WString m_strDisplay;
    Xe_WString m_strPattern;
    Xe_DateTime m_value;
    struct tm m_parts;
    int m_nPendingMonth = -1;
    XE_DATETIME_FORMATINFO m_fields;
    // Bits 1 << id of the digit fields of one letter (XE_DTFIELD_YEAR to _SECOND).
    unsigned m_nOneLetter = 0;
    HCURSOR m_hCursor = nullptr;
};

// Days of a month 0-11 of a year since 1900; an unset month (-1) allows 31.
int XeDateTimeMonthDays(int month, int yearSince1900);
