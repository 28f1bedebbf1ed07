// The calendar's date-time edit on forms of documents: a calendar whose date picker
// is a small stand-in holding the library's edit, typed into, stepped, pasted into
// and committed with injected keys on the pinned clock (15 March 2024, UTC).
#include <xeport/clipboard.h>
#include <xeport/globalmem.h>
#include <xeport/menu.h>

#include <cstdlib>
#include <cstring>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeCalendarEx/Xe_DateTimeEdit.h"
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "calendar_fixtures.h"

namespace {

using namespace caltest;

// The library's edit, watched: the system keys that reach the default processing, and
// the context menus it opens (each closed with Escape once it waits for input).
class ProbeEdit : public Xe_DateTimeEdit {
public:
    using Xe_DateTimeEdit::Xe_DateTimeEdit;
    // Records the key before the base class sees it, so a system key that the edit swallows in its
    // own handling leaves no entry. The Alt key test tells F9 from F10 this way.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SYSKEYDOWN) defaults.push_back((UINT)wParam);
        return Xe_DateTimeEdit::DefWindowProc(message, wParam, lParam);
    }
    // WM_ENTERIDLE arrives while a popup menu waits in its modal loop. The Escape injected there
    // ends that loop; without it, the SendMessageW that opened the menu would not return to the
    // test.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITMENUPOPUP) ++menus;
        if (message == WM_ENTERIDLE) {
            xeport::InputKey(VK_ESCAPE, false);
            xeport::InputKey(VK_ESCAPE, true);
        }
        return Xe_DateTimeEdit::WindowProc(message, wParam, lParam);
    }
    // Virtual key codes, in the order in which they reached the default processing.
    std::vector<UINT> defaults;
    int menus = 0;
};

// The picker as the component sees it, with no more than the edit: the edit fills
// it, gets the focus it is given and shows what the component passes on.
class EditPicker : public Xe_DateTimePickerCtrl {
public:
    // The edit is made in Create, not here, because it needs the picker's window as its parent.
    explicit EditPicker(Xe_CalendarEx* owner) : Xe_DateTimePickerCtrl(owner) {}

    BEGIN_MSG_MAP(EditPicker)
    MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouse)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnMouse)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnMouse)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    // What reached the picker from its edit: "message x y" lines and timers.
    std::vector<std::string> heard;
    // The coordinates go through short, so a position left of or above the picker is written as a
    // negative number and not as one near 65535.
    LRESULT OnMouse(UINT message, WPARAM, LPARAM at, BOOL&) {
        heard.push_back(std::string(message == WM_MOUSEMOVE     ? "move "
                                    : message == WM_RBUTTONDOWN ? "rdown "
                                                                : "rup ") +
                        std::to_string((short)LOWORD(at)) + " " +
                        std::to_string((short)HIWORD(at)));
        return 0;
    }
    // A window timer repeats until it is killed, so it is stopped at its first tick and leaves one
    // line in heard.
    LRESULT OnTimer(UINT, WPARAM id, LPARAM, BOOL&) {
        heard.push_back("timer " + std::to_string((long long)id));
        ::KillTimer(m_hWnd, id);
        return 0;
    }

    // The focus given to the picker's window goes straight on to the edit. Both the pointer and
    // the handle are checked, because edit is assigned before its window is created.
    LRESULT OnFocus(UINT, WPARAM, LPARAM, BOOL&) {
        if (edit && edit->m_hWnd) ::SetFocus(edit->m_hWnd);
        return 0;
    }
    // Makes the picker's own window first, then the edit as its child, and returns null if either
    // fails. The edit starts 2 pixels in and ends 17 pixels before the right border: in a picker
    // 120 wide it spans 2 to 103.
    HWND Create(const RECT* rect, HWND parent, UINT id) override {
        RECT at = *rect;
        HWND hwnd = ATL::CWindowImpl<Xe_DateTimePickerCtrl>::Create(
            parent, at, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, id);
        if (!hwnd) return nullptr;
        edit = new ProbeEdit(this);
        const RECT inside{2, 0, rect->right - rect->left - 17, rect->bottom - rect->top};
        if (!edit->Create(hwnd, inside, u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | WS_TABSTOP, 0,
                          3))
            return nullptr;
        ::SendMessageW(edit->m_hWnd, WM_SETFONT, (WPARAM)component->GetFont(), 0);
        // The edit takes the component's pattern here, because a pattern passed to SetDateFormat
        // before the edit exists is dropped.
        edit->SetDateFormat(component->GetDateFormat());
        return hwnd;
    }
    // Until Create has made the edit, a value is dropped here, and GetValue answers with an empty
    // text.
    void SetValue(Xe_WString value, BOOL) override {
        if (edit) edit->SetValueText(value);
    }
    void SetDateFormat(Xe_WString format) override {
        if (edit) edit->SetDateFormat(format);
    }
    Xe_WString GetValue() override { return edit ? edit->GetValueText() : Xe_WString(); }
    // The alignment is kept in the window's style bits, so there is nothing to change until the
    // edit has a window.
    void SetEditAlign(int oldAlign, int newAlign) override {
        if (edit && edit->m_hWnd) xe_SetEditAlignStyle(edit, oldAlign, newAlign);
    }
    BOOL MoveWindow(int x, int y, int width, int height) override {
        return ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
    }
};

// The clipboard holding a Unicode text, and its Unicode text.
void PutClipboard(const std::u16string& text) {
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with
    // whatever the clipboard holds.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The size counts the closing null as well, since readers of CF_UNICODETEXT find the end of
    // the text by it.
    const size_t size = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    ASSERT_NE(nullptr, block);
    std::memcpy(GlobalLock(block), text.c_str(), size);
    GlobalUnlock(block);
    // Once this succeeds the block belongs to the system, so it is unlocked beforehand and not
    // freed here.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

std::string ClipboardText() {
    std::string out = "<none>";
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const WCHAR* p = (const WCHAR*)GlobalLock(h)) {
            out = U8(p);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

// The factory that the fixture hands to the calendars. The later casts of a calendar's window to
// EditPicker and of its edit to ProbeEdit depend on the picker coming from here.
Xe_CalendarExInterface* MakeEditPicker(Xe_CalendarEx* component) {
    return new EditPicker(component);
}

class DateEdit : public CalendarInUtc {
protected:
    DateEdit() : CalendarInUtc({&MakeEditPicker, &MakeTestMonth}) {}
    // One calendar "c" of the pattern and value, a second one "d" to move the focus
    // to; handlers of the script are named by extra.
    void Make(const std::u16string& pattern, const std::u16string& value,
              const std::u16string& extra = u"", const std::u16string& script = u"",
              const std::u16string& datasets = u"") {
        // Tests call Make repeatedly, once per case, and each call starts from a new form. An edit
        // pointer or window handle taken before a call must not be used after it; the tests ask
        // Edit() again.
        NewForm();
        // The pattern and value are pasted unescaped between single quotes. Double quotes may
        // occur in them, as in the pattern with the literal "on", but a single quote would end the
        // attribute early.
        ASSERT_EQ(0, Build(CalendarXml(u"c", u"DateFormat='" + pattern + u"' Value='" + value +
                                                 u"' " + extra) +
                               u"<XeCalendarEx Id='d' Left='10' Top='60' Width='120' "
                               u"Height='22'/>",
                           script, datasets));
        // These checks end Make and not the calling test, so a form that failed to build also
        // shows up as failures further down.
        ASSERT_NE(nullptr, Edit());
        ASSERT_NE(nullptr, Edit()->m_hWnd);
    }
    // Looks the edit up afresh by the calendar's id. It is null when there is no such calendar, as
    // after DestroyComponent, or when the calendar's window is not a date picker.
    Xe_DateTimeEdit* Edit(const WCHAR* id = u"c") {
        Xe_CalendarEx* c = Calendar(id);
        auto* picker = c ? dynamic_cast<Xe_DateTimePickerCtrl*>(c->GetWindow()) : nullptr;
        return picker ? picker->GetEdit() : nullptr;
    }
    // Reads the window's text, which is what a user sees, blanks and separators included.
    // ValueText reads the value the edit makes of it; the two differ while a date is incomplete or
    // impossible. Without an edit the answer is empty.
    std::string Shown(const WCHAR* id = u"c") {
        WCHAR text[256] = {};
        if (Xe_DateTimeEdit* e = Edit(id)) GetWindowTextW(e->m_hWnd, text, 256);
        return U8(text);
    }
    // Start and end of the selection in calendar "c"; two equal numbers are a caret with nothing
    // selected.
    std::pair<int, int> Sel() {
        DWORD start = 0, end = 0;
        SendMessageW(Edit()->m_hWnd, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        return {(int)start, (int)end};
    }
    void FocusAt(int caret, const WCHAR* id = u"c") {
        ::SetFocus(Edit(id)->m_hWnd);
        // The focus messages run before the caret is set, because gaining the focus places the
        // caret by FocusIndex and would otherwise undo the position asked for.
        edittest::Pump();
        SendMessageW(Edit(id)->m_hWnd, EM_SETSEL, (WPARAM)caret, (LPARAM)caret);
    }
    // Characters go in one after another with a single pump at the end, so a test sees the state
    // after the last one. The caret moves between them are the edit's own.
    void Type(const std::u16string& text) {
        for (char16_t ch : text) xeport::InputChar(ch);
        edittest::Pump();
    }
    // Presses and releases the key; the second argument of InputKey is true for the release. Shift
    // is pressed before the key and released after it, so it is down for both.
    void Key(WORD vk, bool shift = false) {
        if (shift) xeport::InputKey(VK_SHIFT, false);
        xeport::InputKey(vk, false);
        xeport::InputKey(vk, true);
        if (shift) xeport::InputKey(VK_SHIFT, true);
        edittest::Pump();
    }
    std::string ValueText() { return U8(Edit()->GetValueText()); }
};

TEST_F(DateEdit, AValueTextShowsThroughThePatternOrEmptiesTheEdit) {
    // Eight digits are a date and fourteen a date with a time. Seven digits, or 30 February, show
    // the same as an empty value: NullValue's text if there is one, else mask characters in the
    // date fields. Time fields have no blank state and show 00.
    struct Case {
        const char16_t* pattern;
        const char16_t* value;
        const char16_t* extra;
        const char* shown;
    } cases[] = {
        {u"yyyy-MM-dd", u"20130418", u"", "2013-04-18"},
        {u"yyyy-MM-dd HH:mm", u"20130418", u"", "2013-04-18 00:00"},
        {u"yyyy-MM-dd", u"20130418123000", u"", "2013-04-18"},
        {u"yyyy-MM-dd", u"2013041", u"", "____-__-__"},
        {u"yyyy-MM-dd", u"2013041", u"NullValue='none'", "none"},
        {u"yyyy-MM-dd", u"", u"NullValue='none'", "none"},
        {u"yyyy-MM-dd", u"20130230", u"", "____-__-__"},
        {u"yyyy-MM-dd HH:mm", u"", u"DisplayMaskChar='*'", "****-**-** 00:00"},
        {u"dd MMMM yyyy", u"", u"", "__ _______ ____"},
        {u"yy/MM/dd", u"19990102", u"", "99/01/02"},
        // A 12-hour field holds 00 to 11.
        {u"hh:mm tt", u"20130418120000", u"", "00:00 PM"},
        {u"hh:mm tt", u"20130418235900", u"", "11:59 PM"},
    };
    // In the 12-hour rows the hour is taken modulo 12: 12:00 shows as 00 PM and 23:59 as 11:59 PM.
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.pattern) + " " + U8(c.value) + " " + U8(c.extra));
        Make(c.pattern, c.value, c.extra);
        EXPECT_EQ(c.shown, Shown());
    }
    // Noon reads back as noon, the date from the value.
    Make(u"hh:mm tt", u"20130418120000");
    // The field shows 00 with PM, which reads back as 0 + 12 = 12. The pattern has no date fields,
    // so 20130418 can come from nowhere but the value.
    EXPECT_EQ("20130418120000", ValueText());
    // The caret stands at the first field.
    Make(u"\"on\" yyyy-MM-dd", u"20130418");
    EXPECT_EQ("on 2013-04-18", Shown());
    // The literal and its blank take positions 0 to 2, so the year starts at 3.
    EXPECT_EQ(std::make_pair(3, 3), Sel());
}

TEST_F(DateEdit, ADateInAnotherFormIsIgnored) {
    Make(u"yyyy-MM-dd", u"20130418");
    // Ten digits are neither a date nor a date with a time. The shown date stays, unlike with an
    // empty text, which clears the fields.
    Edit()->SetValueText(Xe_WString(u"2013050112"));
    EXPECT_EQ("2013-04-18", Shown());
    Edit()->SetValueText(Xe_WString(u"20130501"));
    EXPECT_EQ("2013-05-01", Shown());
}

TEST_F(DateEdit, TheLocaleDatePatternsOfTheFormsLocale) {
    struct Case {
        unsigned int lcid;
        const char16_t* format;
        const char* shown;
    } cases[] = {
        {1033, u"SHORTDATE", " 4/18/2013"},
        {1042, u"SHORTDATE", "2013-04-18"},
        {1033, u"longdate", "Thursday, April 18, 2013"},
        {1042, u"LONGDATE", "2013년  4월 18일 목요일"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.format) + " " + std::to_string(c.lcid));
        // The locale is set before the form is built, so that SHORTDATE and LONGDATE are resolved
        // under it.
        XeSetLCID(c.lcid);
        Make(c.format, u"20130418");
        EXPECT_EQ(c.shown, Shown());
        // The weekday in the long patterns is text worked out from the date, and the value reads
        // back without it.
        EXPECT_EQ("20130418", ValueText());
    }
}

TEST_F(DateEdit, ShownTextReadsBack) {
    // Each row types over the value and reads the edit, not the component. In the last row the
    // typed year leaves month and day blank, and a date with a blank field reads as an empty text.
    struct Case {
        const char16_t* pattern;
        const char16_t* value; // the component's value
        const char16_t* typed; // from the first field on
        const char* read;
    } cases[] = {
        // A two-digit year is of this century.
        {u"yy-MM-dd", u"", u"990102", "20990102"},
        // No day field: the value's day, else 1.
        {u"yyyy-MM", u"20130418", u"201305", "20130518"},
        {u"yyyy-MM", u"", u"201305", "20130501"},
        // No year field: the value's year, else this year.
        {u"MM-dd", u"", u"0102", "20240102"},
        // A time beyond its range in the value reads as 0.
        {u"yyyy-MM-dd HH", u"20130418126000", u"2013041812", "20130418120000"},
        {u"yyyy-MM-dd HH:mm", u"20130418120060", u"201304181230", "20130418123000"},
        {u"yyyy-MM-dd", u"", u"2013", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.pattern) + " " + U8(c.typed));
        Make(c.pattern, c.value);
        FocusAt(0);
        // The separators are not typed: after a field's last digit the caret jumps to the next
        // field, so 201305 fills yyyy-MM.
        Type(c.typed);
        EXPECT_EQ(c.read, ValueText());
    }
}

// A month typed over a full date does not correct the day. The text then shows 30 February while
// the value stays at the last date that existed.
TEST_F(DateEdit, ADateThatDoesNotExistKeepsTheLastValue) {
    Make(u"yyyy-MM-dd", u"20130130");
    FocusAt(5);
    Type(u"02");
    EXPECT_EQ("2013-02-30", Shown());
    EXPECT_EQ("20130130", ValueText());
    // Tab commits the value the edit answers with and not the shown text, so the component keeps
    // 30 January.
    Key(VK_TAB);
    EXPECT_EQ("20130130", Prop(u"c", u"Value"));
}

TEST_F(DateEdit, ClearingARangeBlanksDatesAndZeroesTimes) {
    Make(u"yyyy-MM-dd HH:mm", u"20130418123000");
    EXPECT_EQ("2013-04-18 12:30", Shown());
    // The end is exclusive: 5 to 16 runs from the month to the end of the text and leaves the year
    // alone.
    Edit()->ClearRange(5, 16);
    EXPECT_EQ("2013-__-__ 00:00", Shown());
    // An end of -1 clears the one character at the start position, here the third digit of the
    // year.
    Edit()->ClearRange(2, -1);
    EXPECT_EQ("20_3-__-__ 00:00", Shown());
    // One blank in a date field is enough to make the whole value empty, whatever the time fields
    // hold.
    EXPECT_EQ("", ValueText());
}

TEST_F(DateEdit, AMonthNameIsOneField) {
    Make(u"dd MMMM yyyy", u"20130418");
    ASSERT_EQ("18 April 2013", Shown());
    Xe_DateTimeEdit* e = Edit();
    // In "18 April 2013" the name covers positions 3 to 7, the blank is 8 and the year starts at
    // 9.
    EXPECT_EQ(XE_DTFIELD_MONTH, e->FieldAt(5));
    // The first, a middle and the last letter give the same selection, since the name cannot be
    // edited letter by letter.
    for (int at : {3, 5, 7}) {
        e->SelectAt(at);
        EXPECT_EQ(std::make_pair(3, 8), Sel()) << at;
    }
    // Going left out of the year lands on the start of the name, not on its last letter. From the
    // name the next stop is 1, the day's last digit, because digit fields are walked digit by
    // digit.
    EXPECT_EQ(3, e->NextFieldPos(9, -1));
    EXPECT_EQ(1, e->NextFieldPos(3, -1));
    EXPECT_EQ(9, e->NextFieldPos(8, 1));
    // Left out of the year selects the name; Right out of it goes on to the year.
    FocusAt(9);
    Key(VK_LEFT);
    EXPECT_EQ(std::make_pair(3, 8), Sel());
    Key(VK_RIGHT);
    EXPECT_EQ(std::make_pair(9, 9), Sel());
    // Backspace over the selected name clears the day's last digit.
    SendMessageW(e->m_hWnd, EM_SETSEL, 3, 8);
    // The name itself is left standing: the backspace acts on the position before the selection's
    // start.
    Type(u"\b");
    EXPECT_EQ("1_ April 2013", Shown());
    EXPECT_EQ(std::make_pair(1, 1), Sel());
}

TEST_F(DateEdit, DigitsFollowTheRulesOfTheirField) {
    // A digit is judged with the digit that stands beside it, and a refused one moves nothing.
    // Typing 13 at month 04: the 1 gives 14 and moves the caret to 6, then the 3 would give 13 and
    // is dropped, so 14 stays. In February 2013, 29 gives 21, since the 9 would pass 28; in 2012
    // it is accepted.
    struct Case {
        const char16_t* pattern;
        const char16_t* value;
        int caret;
        const char16_t* typed;
        const char* shown;
        int after; // the caret
    } cases[] = {
        {u"yyyy-MM-dd", u"20130418", 5, u"13", "2013-14-18", 6},
        {u"yyyy-MM-dd", u"20130418", 5, u"00", "2013-04-18", 6},
        {u"yyyy-MM-dd", u"20130418", 5, u"12", "2013-12-18", 8},
        {u"yyyy-MM-dd", u"20120201", 8, u"3", "2012-02-01", 8},
        {u"yyyy-MM-dd", u"20120201", 8, u"29", "2012-02-29", 10},
        {u"yyyy-MM-dd", u"20130201", 8, u"29", "2013-02-21", 9},
        {u"yyyy-MM-dd", u"20130401", 8, u"00", "2013-04-01", 9},
        {u"yyyy-MM-dd", u"20130418", 4, u"7", "2013-04-18", 4},
        {u"yyyy-MM-dd", u"20130418", 0, u"x9", "9013-04-18", 1},
        {u"yyyy-MM-dd HH:mm", u"20130418", 11, u"24", "2013-04-18 20:00", 12},
        {u"yyyy-MM-dd HH:mm", u"20130418", 11, u"23", "2013-04-18 23:00", 14},
        {u"yyyy-MM-dd HH:mm", u"20130418", 14, u"65", "2013-04-18 00:50", 15},
        {u"yyyy-MM-dd hh:mm", u"20130418", 11, u"12", "2013-04-18 10:00", 12},
        {u"yyyy-MM-dd hh:mm", u"20130418", 11, u"11", "2013-04-18 11:00", 14},
        // Month names: a first 1 or 2 waits for the second digit.
        {u"dd MMMM yyyy", u"20130118", 3, u"1", "18 January 2013", 3},
        {u"dd MMMM yyyy", u"20130118", 3, u"11", "18 November 2013", 12},
        {u"dd MMMM yyyy", u"20130118", 3, u"4", "18 April 2013", 9},
        {u"dd MMMM yyyy", u"20130118", 3, u"25", "18 _______ 2013", 11},
        // Backspace: into the previous field over the separator; at 0 the first.
        {u"yyyy-MM-dd", u"20130418", 8, u"\b", "2013-0_-18", 6},
        {u"yyyy-MM-dd", u"20130418", 0, u"\b", "_013-04-18", 0},
        {u"yyyy-MM-dd HH:mm", u"20130418123000", 14, u"\b", "2013-04-18 10:30", 12},
    };
    // In time fields a digit above the range is refused as well: for 65 at the minute the 6 is
    // dropped and the 5 gives 50. A backspace there writes 0 where a date field gets a blank, so
    // 12:30 becomes 10:30.
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.pattern) + " " + U8(c.value) + " at " + std::to_string(c.caret) + " " +
                     U8(c.typed));
        Make(c.pattern, c.value);
        FocusAt(c.caret);
        Type(c.typed);
        EXPECT_EQ(c.shown, Shown());
        // The start alone is compared, because a month name can be selected as a whole and the end
        // would then depend on the name's length.
        const auto sel = Sel();
        EXPECT_EQ(c.after, sel.first);
    }
}

TEST_F(DateEdit, SteppingAFieldWrapsOrCarries) {
    // Without carry a field wraps inside its own range: second 59 goes to 00 and the minute stays
    // 59. With carry the same step runs through to 2014-01-01 00:00:00. When a new month or year
    // has no such day, the day drops to the last one: 31 March down a month is 28 February. The
    // stepped field ends up selected.
    struct Case {
        const char16_t* pattern;
        const char16_t* value;
        int caret;
        WORD key;
        bool carry;
        const char* shown;
        std::pair<int, int> selected;
    } cases[] = {
        {u"yyyy-MM-dd", u"20130131", 8, VK_UP, false, "2013-01-01", {8, 10}},
        {u"yyyy-MM-dd", u"20130131", 9, VK_UP, true, "2013-02-01", {8, 10}},
        {u"yyyy-MM-dd HH:mm:ss",
         u"20131231235959",
         17,
         VK_UP,
         true,
         "2014-01-01 00:00:00",
         {17, 19}},
        {u"yyyy-MM-dd HH:mm:ss",
         u"20131231235959",
         17,
         VK_UP,
         false,
         "2013-12-31 23:59:00",
         {17, 19}},
        {u"yyyy-MM-dd", u"20130331", 5, VK_DOWN, false, "2013-02-28", {5, 7}},
        {u"yyyy-MM-dd", u"20130301", 8, VK_DOWN, true, "2013-02-28", {8, 10}},
        {u"yyyy-MM-dd", u"20130101", 8, VK_DOWN, true, "2012-12-31", {8, 10}},
        {u"yyyy-MM-dd", u"20130301", 8, VK_DOWN, false, "2013-03-31", {8, 10}},
        {u"yyyy-MM-dd", u"20120229", 0, VK_UP, false, "2013-02-28", {0, 4}},
        {u"yyyy-MM-dd", u"99991231", 2, VK_UP, false, "0000-12-31", {0, 4}},
        {u"yyyy-MM-dd", u"00000131", 2, VK_DOWN, false, "9999-01-31", {0, 4}},
        // The separator steps the field before it.
        {u"yyyy-MM-dd", u"20130418", 7, VK_UP, false, "2013-05-18", {5, 7}},
        // An empty date takes today's parts where the field needs them.
        {u"yyyy-MM-dd", u"", 8, VK_UP, false, "2024-03-16", {8, 10}},
        {u"yyyy-MM-dd", u"", 5, VK_UP, false, "2024-04-__", {5, 7}},
        {u"yyyy-MM-dd", u"", 0, VK_DOWN, false, "2023-__-__", {0, 4}},
        {u"dd MMMM yyyy", u"20130118", 4, VK_UP, false, "18 February 2013", {3, 11}},
        {u"yyyy-MM-dd hh:mm tt",
         u"20130418093000",
         17,
         VK_UP,
         false,
         "2013-04-18 09:30 PM",
         {17, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.pattern) + " " + U8(c.value) + " at " + std::to_string(c.caret));
        // The carry is the component's AutoIncrement property, absent by default in these rows. On
        // an empty date the clock's 15 March 2024 is the start: a step of the day fills in year
        // and month too and gives 16, while a step of the year leaves month and day blank.
        Make(c.pattern, c.value, c.carry ? u"AutoIncrement='true'" : u"");
        FocusAt(c.caret);
        Key(c.key);
        EXPECT_EQ(c.shown, Shown());
        EXPECT_EQ(c.selected, Sel());
    }
}

TEST_F(DateEdit, LeftAndRightSkipSeparatorsUnlessShiftIsHeld) {
    Make(u"yyyy-MM-dd", u"20130418");
    // Position 3 is the year's last digit and 4 the hyphen, so Right goes to 5 and Left comes back
    // to 3.
    FocusAt(3);
    Key(VK_RIGHT);
    EXPECT_EQ(std::make_pair(5, 5), Sel());
    Key(VK_LEFT);
    EXPECT_EQ(std::make_pair(3, 3), Sel());
    // Caps Lock toggled on changes nothing.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // In the keyboard state the low bit of a key is its toggle and the high bit says it is
    // pressed. This sets the toggle alone, as Caps Lock does once switched on and let go.
    keys[VK_CAPITAL] |= 1;
    SetKeyboardState(keys);
    Key(VK_RIGHT);
    EXPECT_EQ(std::make_pair(5, 5), Sel());
    // The toggle is taken back before the Shift check, which then runs with Shift as the sole
    // modifier.
    keys[VK_CAPITAL] &= ~1;
    SetKeyboardState(keys);
    // Shift held selects as an edit does.
    FocusAt(3);
    Key(VK_RIGHT, true);
    // The selection ends at 4, next to the hyphen: with Shift the edit moves by one character and
    // skips nothing.
    EXPECT_EQ(std::make_pair(3, 4), Sel());
}

TEST_F(DateEdit, ASpaceInTheAmPmTextMovesTwelveHours) {
    Make(u"yyyy-MM-dd hh:mm tt", u"20130418093000");
    ASSERT_EQ("2013-04-18 09:30 AM", Shown());
    FocusAt(17);
    Type(u" ");
    EXPECT_EQ("2013-04-18 09:30 PM", Shown());
    EXPECT_EQ(std::make_pair(17, 19), Sel());
    // The value follows the text: 09 in the morning and 12 hours more make 21.
    EXPECT_EQ("20130418213000", ValueText());
    Type(u" ");
    EXPECT_EQ("2013-04-18 09:30 AM", Shown());
    EXPECT_EQ("20130418093000", ValueText());
    // Digits do nothing there; Backspace over the text goes into the minute.
    Type(u"5");
    EXPECT_EQ("2013-04-18 09:30 AM", Shown());
    SendMessageW(Edit()->m_hWnd, EM_SETSEL, 17, 19);
    // The caret lands on the minute's last digit. Clearing a time digit writes 0 and that digit is
    // 0 already, so the text stays 09:30 and the caret is what shows that the key worked.
    Type(u"\b");
    EXPECT_EQ("2013-04-18 09:30 AM", Shown());
    EXPECT_EQ(std::make_pair(15, 15), Sel());
}

TEST_F(DateEdit, OnCharMayRefuseACharacter) {
    // fnNo refuses by returning 0. fnYes returns nothing, which counts as consent.
    const std::u16string script = u"function fnNo(obj, before, ch, after, n, f) { return 0; }\n"
                                  u"function fnYes(obj, before, ch, after, n, f) { }\n"
                                  u"function fnChanged(obj, before, after) { }\n";
    Make(u"yyyy-MM-dd", u"20130418", u"OnChar='fnNo' OnCharChanged='fnChanged'", script);
    FocusAt(0);
    Type(u"3");
    EXPECT_EQ("2013-04-18", Shown());
    EXPECT_EQ(std::make_pair(0, 0), Sel());
    // The event carries the text before, the character code (51 is the digit 3) and the text as it
    // would become, although that text is never shown here.
    EXPECT_EQ(std::vector<std::string>{"OnChar(2013-04-18,51,3013-04-18,1,0)"}, Events("OnChar"));
    // OnCharChanged follows an accepted character, so a refusal in OnChar leaves it out.
    EXPECT_TRUE(Events("OnCharChanged").empty());

    Make(u"yyyy-MM-dd", u"20130418", u"OnChar='fnYes' OnCharChanged='fnChanged'", script);
    FocusAt(0);
    Type(u"3");
    EXPECT_EQ("3013-04-18", Shown());
    EXPECT_EQ(std::vector<std::string>{"OnCharChanged(2013-04-18,3013-04-18)"},
              Events("OnCharChanged"));
    // A refused digit fires both with equal texts; Delete fires them with 46.
    FocusAt(5);
    // No month starts with 5. The caret stays at 5 after the refusal, which is why the Delete that
    // follows clears the month's first digit.
    Type(u"5");
    EXPECT_EQ("OnCharChanged(3013-04-18,3013-04-18)", Events("OnCharChanged").back());
    Key(VK_DELETE);
    EXPECT_EQ("3013-_4-18", Shown());
    EXPECT_EQ("OnChar(3013-04-18,46,3013-_4-18,1,0)", Events("OnChar").back());
}

TEST_F(DateEdit, PastedDigitsAreTypedAndCopiesLeaveSeparatorsOut) {
    Make(u"yyyy-MM-dd", u"");
    FocusAt(0);
    PutClipboard(u"2013x0418");
    // The x is passed over and the hyphens come from the pattern, so the eight digits fill the
    // three fields.
    SendMessageW(Edit()->m_hWnd, WM_PASTE, 0, 0);
    EXPECT_EQ("2013-04-18", Shown());

    // Positions 2 to 8 hold "13-04-1"; without the hyphens that is 13041.
    SendMessageW(Edit()->m_hWnd, EM_SETSEL, 2, 9);
    SendMessageW(Edit()->m_hWnd, WM_COPY, 0, 0);
    EXPECT_EQ("13041", ClipboardText());
    SendMessageW(Edit()->m_hWnd, EM_SETSEL, 0, 3);
    SendMessageW(Edit()->m_hWnd, WM_CUT, 0, 0);
    EXPECT_EQ("___3-04-18", Shown());
    EXPECT_EQ("201", ClipboardText());
    // Clearing a range deletes it character by character.
    SendMessageW(Edit()->m_hWnd, EM_SETSEL, 2, 9);
    // The 8 at position 9 lies outside the range and stays; the hyphens inside it stay as well.
    SendMessageW(Edit()->m_hWnd, WM_CLEAR, 0, 0);
    EXPECT_EQ("____-__-_8", Shown());
}

TEST_F(DateEdit, WhatTheEditShowsOrCopiesPastesBackInEveryLocale) {
    // One-digit months and days stand behind a blank in patterns of one letter.
    const char16_t* const dates[] = {u"19190430", u"20280229", u"20050105", u"20101010",
                                     u"19991231", u"20000229", u"20241109", u"20130418"};
    // Counts the shown texts that contain a blank. The check after the loops makes sure the
    // locales really produced some, as the test would otherwise say nothing about blanks.
    int padded = 0;
    for (unsigned int lcid : {1033u, 1042u, 1041u, 2052u, 1028u, 3076u, 1031u, 1036u, 1040u,
                              1034u, 1046u, 1049u, 2057u}) {
        XeSetLCID(lcid);
        for (const char16_t* format : {u"SHORTDATE", u"LONGDATE"}) {
            SCOPED_TRACE(std::to_string(lcid) + " " + U8(format));
            Make(format, u"");
            // Digits cannot bring back a month name.
            if (Edit()->GetFields().nMonthKind != 0) continue;
            for (const char16_t* date : dates) {
                SCOPED_TRACE(U8(date));
                Edit()->SetValueText(Xe_WString(date));
                const std::string shown = Shown();
                if (shown.find(' ') != std::string::npos) ++padded;
                // From 0 to -1 selects the whole text.
                SendMessageW(Edit()->m_hWnd, EM_SETSEL, 0, -1);
                SendMessageW(Edit()->m_hWnd, WM_COPY, 0, 0);
                // A copy leaves out what the pattern writes, so after a blank of the
                // pattern's own it is not read back; short dates have none.
                std::vector<std::string> texts = {shown};
                if (format[0] == u'S') texts.push_back(ClipboardText());
                for (const std::string& text : texts) {
                    SCOPED_TRACE("pasted '" + text + "'");
                    // The fields are emptied before the paste. Otherwise the old date would still
                    // stand and a paste that did nothing would pass.
                    Edit()->SetValueText(Xe_WString());
                    // A long date can start with a weekday name or other fixed text, so the paste
                    // begins at the first field and not at 0.
                    FocusAt(Edit()->FirstFieldPos());
                    // Shown and ClipboardText give UTF-8, and 65001 is that code page, so texts
                    // with Korean or Chinese characters go back to the clipboard unchanged.
                    const Xe_WString wide(text.c_str(), -1, 65001);
                    PutClipboard(std::u16string((const char16_t*)(const WCHAR*)wide,
                                                (size_t)wide.GetLength()));
                    SendMessageW(Edit()->m_hWnd, WM_PASTE, 0, 0);
                    // A weekday name is no field: it shows again with the value.
                    if (format[0] == u'S') EXPECT_EQ(shown, Shown());
                    EXPECT_EQ(U8(date), ValueText());
                }
            }
        }
    }
    EXPECT_GT(padded, 0);

    // Typed: a blank, then the digit, fills a field of one letter.
    Make(u"M/d/yyyy", u"");
    FocusAt(0);
    // The first blank and the 4 fill the month, the second blank and the 9 the day, and 1919 the
    // year; the slashes are skipped by the caret.
    Type(u" 4 91919");
    EXPECT_EQ(" 4/ 9/1919", Shown());
    EXPECT_EQ("19190409", ValueText());
    // A blank counts as a leading zero for the digit behind it.
    Make(u"M/d/yyyy", u"");
    FocusAt(0);
    // The first blank is accepted, and then 0 would make month 00 and is refused. The second blank
    // and 0 meet the same position and are refused too, so one blank is what remains.
    Type(u" 0 0");
    EXPECT_EQ(" _/__/____", Shown());
    // A field of two letters takes no blank.
    Make(u"MM/dd/yyyy", u"");
    FocusAt(0);
    // The blank is refused, and so is the 4, which cannot be the first digit of a two-digit month.
    // The edit stays empty.
    Type(u" 4");
    EXPECT_EQ("__/__/____", Shown());
}

TEST_F(DateEdit, TheTwentyNinthOfFebruaryWaitsForTheYear) {
    // While the year is blank, 29 February might exist, so the day is accepted. The decision falls
    // when the year is complete: 2028 keeps the 29th, 2027 turns it into the 28th. With the year
    // typed first the limit is known already, so the 9 is refused and the day stays half filled.
    struct Case {
        const char16_t* pattern;
        const char16_t* typed; // from the first field, into an empty edit
        bool paste;
        const char* shown;
        const char* value;
    } cases[] = {
        {u"MM/dd/yyyy", u"02292028", false, "02/29/2028", "20280229"},
        {u"MM/dd/yyyy", u"02/29/2028", true, "02/29/2028", "20280229"},
        {u"M/d/yyyy", u" 2/29/2024", true, " 2/29/2024", "20240229"},
        // A year without the day corrects it to the month's last.
        {u"MM/dd/yyyy", u"02292027", false, "02/28/2027", "20270228"},
        {u"d/M/yyyy", u"29/ 2/2027", true, "28/ 2/2027", "20270228"},
        {u"dd.MM.yyyy", u"31042024", false, "30.04.2024", "20240430"},
        {u"MM/dd/yy", u"022927", false, "02/28/27", "20270228"},
        // Once the year stands, the day follows it.
        {u"yyyy-MM-dd", u"20270229", false, "2027-02-2_", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.pattern) + " " + U8(c.typed));
        Make(c.pattern, u"");
        // The edit is empty, so no digit already there can influence which typed digits are
        // accepted.
        FocusAt(Edit()->FirstFieldPos());
        if (c.paste) {
            PutClipboard(c.typed);
            SendMessageW(Edit()->m_hWnd, WM_PASTE, 0, 0);
        } else {
            Type(c.typed);
        }
        EXPECT_EQ(c.shown, Shown());
        EXPECT_EQ(c.value, ValueText());
    }
}

TEST_F(DateEdit, TabEnterAndTheFocusLossCommit) {
    Make(u"yyyy-MM-dd", u"", u"OnKillFocus='fnKill'", u"function fnKill(obj) { }\n");
    FocusAt(0);
    Type(u"20130418");
    // Typing changes the edit alone; the component's value waits for a commit.
    EXPECT_EQ("", Prop(u"c", u"Value"));
    std::string atTab;
    // The hook runs while the event is being fired, so it catches the value at that moment.
    // Reading it after the key could not show whether the commit came before OnKillFocus.
    form->onEvent = [&](XE_SENDMSG& m) {
        if (U8(m.strEventName) == "OnKillFocus") atTab = Prop(u"c", u"Value");
    };
    Key(VK_TAB);
    EXPECT_EQ("20130418", atTab);
    EXPECT_EQ("20130418", Prop(u"c", u"Value"));
    EXPECT_EQ(Edit(u"d")->m_hWnd, GetFocus());
    form->onEvent = nullptr;
    // Enter commits and keeps the focus.
    FocusAt(8);
    // The 2 turns day 18 into 28 and the 1 makes it 21; both steps are days of April, so neither
    // digit is refused.
    Type(u"21");
    Key(VK_RETURN);
    EXPECT_EQ("20130421", Prop(u"c", u"Value"));
    EXPECT_EQ(Edit()->m_hWnd, GetFocus());
    // Leaving commits before OnKillFocus runs.
    std::string atLeave;
    form->onEvent = [&](XE_SENDMSG& m) {
        if (U8(m.strEventName) == "OnKillFocus") atLeave = Prop(u"c", u"Value");
    };
    FocusAt(8);
    Type(u"20");
    ::SetFocus(Edit(u"d")->m_hWnd);
    edittest::Pump();
    EXPECT_EQ("20130420", atLeave);
    EXPECT_EQ("20130420", Prop(u"c", u"Value"));
    // A date typed incomplete commits as no date.
    FocusAt(5);
    // From the month's first digit the backspaces step over the hyphen and blank the year's last
    // two digits. An incomplete date empties the value, whereas a full date that does not exist
    // keeps the last one.
    Type(u"\b\b");
    ::SetFocus(Edit(u"d")->m_hWnd);
    edittest::Pump();
    EXPECT_EQ("", Prop(u"c", u"Value"));
}

TEST_F(DateEdit, TabWritesTheTypedDateToTheBoundColumnBeforeTheFocusMoves) {
    // The empty Value attribute gives way to the bound column, so the edit starts with the date of
    // the dataset's row.
    Make(u"yyyy-MM-dd", u"", u"BindDataset='ds' Column='day' OnKillFocus='fnKill'",
         u"function fnKill(obj) { }\n", Datasets(Dataset(u"ds", {u"day"}, {{u"20130101"}})));
    ASSERT_EQ("2013-01-01", Shown());
    std::string atLeave;
    form->onEvent = [&](XE_SENDMSG& m) {
        if (U8(m.strEventName) == "OnKillFocus") atLeave = form->Cell(u"ds", u"day");
    };
    FocusAt(8);
    Type(u"18");
    // The column follows the commit and not the typing.
    EXPECT_EQ("20130101", form->Cell(u"ds", u"day"));
    Key(VK_TAB);
    EXPECT_EQ("20130118", atLeave);
    EXPECT_EQ(Edit(u"d")->m_hWnd, GetFocus());
}

TEST_F(DateEdit, AScriptEndingTheCalendarFromAnEventIsSafe) {
    // For each event the hook destroys the calendar while the handling that fired the event is
    // still running, so that code returns with its component already gone.
    const char* events[] = {"OnChar", "OnCharChanged", "OnKillFocus", "OnClick", "OnKeyDown"};
    for (const char* event : events) {
        SCOPED_TRACE(event);
        Make(u"yyyy-MM-dd", u"20130418",
             u"OnChar='fnChar' OnCharChanged='fnChanged' OnKillFocus='fnKill' OnClick='fnClick' "
             u"OnKeyDown='fnKey'",
             u"function fnChar(obj, b, c, a, n, f) { }\nfunction fnChanged(obj, b, a) { }\n"
             u"function fnKill(obj) { }\nfunction fnClick(obj) { }\n"
             u"function fnKey(obj, k, s, c, a, lo, hi) { }\n");
        bool destroyed = false;
        form->onEvent = [&](XE_SENDMSG& m) {
            // Destroying the calendar can fire further events, and the flag keeps the hook from
            // destroying it a second time.
            if (destroyed || U8(m.strEventName) != event) return;
            destroyed = true;
            form->DestroyComponent(Xe_WString(u"c"));
        };
        FocusAt(0);
        // The handle is taken now because Edit() answers null once the calendar is gone.
        HWND edit = Edit()->m_hWnd;
        if (std::string(event) == "OnClick") {
            RECT r;
            GetClientRect(edit, &r);
            POINT p{5, r.bottom / 2};
            // Injected mouse input takes screen coordinates, so the point inside the edit is
            // converted first.
            ClientToScreen(edit, &p);
            xeport::InputMouseMove(p.x, p.y);
            xeport::InputMouseButton(VK_LBUTTON, false);
            xeport::InputMouseButton(VK_LBUTTON, true);
            edittest::Pump();
        } else if (std::string(event) == "OnKillFocus") {
            ::SetFocus(Edit(u"d")->m_hWnd);
            edittest::Pump();
        } else if (std::string(event) == "OnKeyDown") {
            Key(VK_UP);
        } else {
            // One accepted digit serves both OnChar and OnCharChanged, as an accepted character
            // fires the two in turn.
            Type(u"1");
        }
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(IsWindow(edit));
        EXPECT_EQ(nullptr, form->Part(u"c"));
    }
}

TEST_F(DateEdit, GainingTheFocusPlacesTheCaretByFocusIndex) {
    // Small indexes count the fields from 0 and put the caret at the field's start. A month name
    // is selected whole, 90 selects the AM/PM text, 99 the whole text, and -1 keeps the selection
    // the edit had.
    struct Case {
        const char16_t* focusIndex;
        const char16_t* pattern;
        std::pair<int, int> selected;
    } cases[] = {
        {u"0", u"yyyy-MM-dd HH:mm", {0, 0}},   {u"1", u"yyyy-MM-dd HH:mm", {5, 5}},
        {u"2", u"yyyy-MM-dd HH:mm", {8, 8}},   {u"3", u"yyyy-MM-dd HH:mm", {11, 11}},
        {u"4", u"yyyy-MM-dd HH:mm", {14, 14}}, {u"99", u"yyyy-MM-dd HH:mm", {0, 16}},
        {u"1", u"dd MMMM yyyy", {3, 8}},       {u"90", u"hh:mm tt", {6, 8}},
        {u"-1", u"yyyy-MM-dd HH:mm", {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.focusIndex) + " " + U8(c.pattern));
        Make(c.pattern, u"20130418123000",
             u"FocusIndex='" + std::u16string(c.focusIndex) + u"' OnFocus='fnFocus'",
             u"function fnFocus(obj) { }\n");
        // The focus is parked on the other calendar, so that giving it to this edit is a real
        // change and fires OnFocus.
        FocusAt(0, u"d");
        // A script's selection while the edit has no focus is the one kept at -1.
        Edit()->SetSelection(2, 6);
        ::SetFocus(Edit()->m_hWnd);
        edittest::Pump();
        EXPECT_EQ(c.selected, Sel());
        EXPECT_EQ(1u, Events("OnFocus").size());
    }
}

TEST_F(DateEdit, AClickOnAnUnfocusedEditWithAFocusIndexOnlyTakesTheFocus) {
    Make(u"yyyy-MM-dd", u"20130418", u"FocusIndex='2' OnClick='fnClick'",
         u"function fnClick(obj) { }\n");
    FocusAt(0, u"d");
    const HWND edit = Edit()->m_hWnd;
    // The point is at the left edge, in the year. A caret at 8 therefore comes from FocusIndex 2,
    // the day, and not from the mouse.
    POINT p{3, 8};
    ClientToScreen(edit, &p);
    xeport::InputMouseMove(p.x, p.y);
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    edittest::Pump();
    // Moves the pinned clock past the double-click time, so the next press at the same place
    // counts as a new single click.
    xeport::ClockAdvance(GetDoubleClickTime() + 1);
    EXPECT_EQ(edit, GetFocus());
    EXPECT_EQ(std::make_pair(8, 8), Sel());
    EXPECT_EQ(1u, Events("OnClick").size());
    // Focused, a click places the caret where it lands.
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    edittest::Pump();
    EXPECT_LE(Sel().first, 1); // at the left edge, not the day
}

TEST_F(DateEdit, ColoursAnswerFromTheComponent) {
    Make(u"yyyy-MM-dd", u"20130418", u"BKColor='#102030' DisableBkColor='#405060' Color='#708090'");
    const HWND edit = Edit()->m_hWnd;
    // The answers are COLORREF values with red in the lowest byte, so '#102030' comes back as
    // 0x302010. Codes for which the component has no colour answer 0.
    struct Case {
        int code;
        LRESULT rgb;
    } enabled[] = {{17, 0x908070}, {18, 0x908070}, {33, 0x302010}, {34, 0x302010}, {36, 0x605040},
                   {49, 0x302010}, {53, 0x302010}, {48, 0},        {54, 0},        {0, 0}};
    for (const Case& c : enabled)
        EXPECT_EQ(c.rgb, SendMessageW(edit, XEEM_CTLCOLOR, (WPARAM)c.code, 0)) << c.code;
    // Disabling the component changes the answer for code 49 to DisableBkColor, while code 33
    // keeps BKColor.
    ASSERT_EQ(0, Put(u"c", u"Enable", u"false"));
    EXPECT_EQ(0x605040, SendMessageW(edit, XEEM_CTLCOLOR, 49, 0));
    EXPECT_EQ(0x302010, SendMessageW(edit, XEEM_CTLCOLOR, 33, 0));
}

TEST_F(DateEdit, TheCursorAndAlignmentChosenAtCreation) {
    Make(u"yyyy-MM-dd", u"20130418", u"EditCursor='hand' EditAlign='Right'");
    const HWND edit = Edit()->m_hWnd;
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_RIGHT);
    // The first row has no name and sets nothing, so it checks the hand cursor given at creation.
    // The others show that upper and lower case do not matter.
    struct Case {
        const char16_t* name;
        LPCWSTR id;
    } cases[] = {{u"", IDC_HAND},
                 {u"WAIT", IDC_WAIT},
                 {u"sizeall", IDC_SIZEALL},
                 {u"IBeam", IDC_IBEAM},
                 {u"UpArrow", IDC_UPARROW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name));
        if (c.name[0]) Edit()->SetEditCursor(Xe_WString(c.name));
        // The cursor is cleared first, so one left from the row before cannot satisfy the
        // comparison.
        SetCursor(nullptr);
        EXPECT_TRUE(SendMessageW(edit, WM_SETCURSOR, (WPARAM)edit, MAKELPARAM(HTCLIENT, 0)));
        // System cursors are shared: loading the same one again gives the same handle, so handles
        // can be compared.
        EXPECT_EQ(LoadCursorW(nullptr, c.id), GetCursor());
    }
    Make(u"yyyy-MM-dd", u"20130418", u"EditAlign='Center'");
    EXPECT_TRUE(GetWindowLongW(Edit()->m_hWnd, GWL_STYLE) & ES_CENTER);
    // Changed later, the old alignment's bit goes.
    ASSERT_EQ(0, Put(u"c", u"EditAlign", u"Right"));
    const LONG style = GetWindowLongW(Edit()->m_hWnd, GWL_STYLE);
    EXPECT_EQ(ES_RIGHT, style & (ES_RIGHT | ES_CENTER));
    // ES_LEFT is 0, so left alignment shows as the absence of the other two bits.
    ASSERT_EQ(0, Put(u"c", u"EditAlign", u"Left"));
    EXPECT_EQ(0, GetWindowLongW(Edit()->m_hWnd, GWL_STYLE) & (ES_RIGHT | ES_CENTER));
}

TEST_F(DateEdit, MouseMovesAndRightPressesReachThePicker) {
    Make(u"yyyy-MM-dd", u"20130418");
    auto* picker = static_cast<EditPicker*>(Calendar(u"c")->GetWindow());
    const HWND edit = Edit()->m_hWnd;
    // Switches on the recording of user actions for the three messages and off again afterwards,
    // so nothing later gets into the list.
    global->recording = 1;
    SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    SendMessageW(edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 3));
    // The edit opens its context menu inside this call; ProbeEdit answers the waiting menu with
    // Escape, and then the call returns.
    SendMessageW(edit, WM_RBUTTONUP, 0, MAKELPARAM(8, 4));
    global->recording = 0;
    // The edit stands 2 pixels inside the picker; the release opened the edit's menu
    // first.
    EXPECT_EQ((std::vector<std::string>{"move 7 6", "rdown 9 3", "rup 10 4"}), picker->heard);
    EXPECT_EQ(1, static_cast<ProbeEdit*>(Edit())->menus);
    // The record has the edit's own coordinates, 8 and not the picker's 10, and of the three
    // messages the release alone is recorded.
    EXPECT_EQ(std::vector<std::string>{"RUp[8,4]"}, global->recorded);
    // The picker's mouse-leave timer runs 50 ms after the last move.
    xeport::ClockAdvance(60);
    edittest::Pump();
    EXPECT_EQ("timer 200", picker->heard.back());
}

TEST_F(DateEdit, AltKeysAndStepsFireTheKeyEvent) {
    Make(u"yyyy-MM-dd", u"20130418", u"OnKeyDown='fnKey'",
         u"function fnKey(obj, k, s, c, a, lo, hi) { }\n");
    FocusAt(0);
    const HWND edit = Edit()->m_hWnd;
    // In lParam the 1 is the repeat count and bit 29 says that Alt is held.
    SendMessageW(edit, WM_SYSKEYDOWN, VK_F10, 1 | (1 << 29));
    SendMessageW(edit, WM_SYSKEYDOWN, VK_F9, 1 | (1 << 29));
    EXPECT_EQ(2u, Events("OnKeyDown").size());
    // F10 would open the frame's menu: only F9 reached the default processing.
    EXPECT_EQ(std::vector<UINT>{VK_F9}, static_cast<ProbeEdit*>(Edit())->defaults);
    EXPECT_EQ(edit, GetFocus());
    // Up steps the field and then fires the key event.
    Key(VK_UP);
    EXPECT_EQ("2014-04-18", Shown());
    EXPECT_EQ(3u, Events("OnKeyDown").size());
}

TEST_F(DateEdit, ActionsAreRecordedUnderTheirNames) {
    Make(u"yyyy-MM-dd", u"20130418");
    // Recording starts before the focus is set, so the list also shows that taking the focus and
    // placing the caret leave no record.
    global->recording = 1;
    FocusAt(0);
    Type(u"1");
    Key(VK_RIGHT, true);
    SendMessageW(Edit()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 5));
    SendMessageW(Edit()->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(14, 6));
    global->recording = 0;
    std::vector<std::string> mine;
    // The layer's injected character comes as a key of its own (231) first.
    for (const std::string& r : global->recorded)
        if (r != "OnKeyDown[231,0]") mine.push_back(r);
    // 49 is the code of the typed digit 1. The keys 16 and 39 are Shift and Right; both carry 4,
    // where the key without Shift filtered out above carries 0.
    EXPECT_EQ((std::vector<std::string>{"Char[49]", "OnKeyDown[16,4]", "OnKeyDown[39,4]",
                                        "LDown[12,5]", "LUp[14,6]"}),
              mine);
}

} // namespace
