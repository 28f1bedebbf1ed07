// The edit's properties and methods as scripts reach them: alignments, the switches
// that exclude each other, domain rules, read-only with Redraw off, limits, margins,
// cursors, the query methods, the attributes it saves; and the alignment helpers of
// the library's edit windows.
#include <xeport/editctl.h>

#include <algorithm>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeEdit/Xe_Edit.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "edit_fixtures.h"

namespace {

using namespace edittest;

// The literal is too large for a signed int, so the cast turns it into the negative int that
// CallMethod's result and the reported codes are compared with.
const int kBadArgument = (int)0x83b01008;

// The extra text goes into the tag exactly as given, so it must be well-formed name='value' pairs
// in single quotes. Two edits on one form need different tops, or they would cover each other.
std::u16string Edit(const char16_t* id, int top, const std::u16string& extra = u"") {
    // to_string yields plain ASCII digits, so copying them one by one into a UTF-16 string is a
    // correct conversion.
    const std::string at = std::to_string(top);
    return u"<XeEdit Id='" + std::u16string(id) + u"' Left='10' Top='" +
           std::u16string(at.begin(), at.end()) + u"' Width='200' Height='22' " + extra + u"/>";
}

DWORD Style(HWND hwnd) {
    return (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
}

// The alignment word holds two independent digits. The low one is horizontal (0 left, 1 centre, 2
// right) and the high one vertical (0 middle, 1 top, 2 bottom), so right and top together read
// 0x12.
TEST_F(EditOnForm, AlignmentsReadInCapitalsAndOtherTextsAreTheMiddle) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10)));
    HWND hwnd = form->Wnd(u"e1");
    EXPECT_EQ(0x00, (int)SendMessageW(hwnd, XEEM_GETALIGN, 0, 0)); // left, middle
    struct Case {
        const WCHAR* property;
        const WCHAR* value;
        const char* read;
        // The rows act on one edit and build on each other, so their order matters: Align right
        // gives 0x02, VAlign top then gives 0x12, and VAlign x falls back to the middle with 0x02.
        int word; // the window's alignment word afterwards
    } cases[] = {
        {u"Align", u"x", "CENTER", 0x01},       {u"Align", u"right", "RIGHT", 0x02},
        {u"VAlign", u"top", "TOP", 0x12},       {u"VAlign", u"x", "MIDDLE", 0x02},
        {u"VAlign", u"Bottom", "BOTTOM", 0x22}, {u"Align", u"LEFT", "LEFT", 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.property) + "=" + U8(c.value));
        ASSERT_EQ(0, Put(u"e1", c.property, c.value));
        EXPECT_EQ(c.read, Prop(u"e1", c.property));
        EXPECT_EQ(c.word, (int)SendMessageW(hwnd, XEEM_GETALIGN, 0, 0));
        const DWORD bits = Style(hwnd) & (ES_CENTER | ES_RIGHT);
        // Only the low digit has a window style. For 0x12 the mask leaves 2, so ES_RIGHT is
        // expected; the last row, 0x20, leaves 0 and expects neither bit, since left alignment has
        // no bit of its own.
        EXPECT_EQ((c.word & 0x0F) == 1   ? (DWORD)ES_CENTER
                  : (c.word & 0x0F) == 2 ? (DWORD)ES_RIGHT
                                         : 0u,
                  bits);
    }
}

// The helpers take numbers where the properties take texts. For the vertical one 0 is top, 1
// middle and 2 bottom, which is not the order of the digit in the word: 0 on 0x02 gives 0x12.
// Numbers outside the range fall back to middle or left.
TEST(EditHelpers, EachAlignmentKeepsTheOther) {
    ASSERT_TRUE(Xe_EditBase::InitXe_EditBase());
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 100, 30, nullptr, nullptr));
    Xe_EditBase edit;
    ASSERT_TRUE(edit.CreateEx(0, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &top, 1));
    struct Case {
        // Every row starts from its own word. In {0x12, true, 5, 0x02} the unknown 5 clears the
        // vertical digit to middle while the horizontal 2 stays.
        int start;
        bool vertical;
        int value;
        int word;
    } cases[] = {
        {0x02, true, 0, 0x12},  {0x02, true, 2, 0x22},  {0x22, true, 1, 0x02},
        {0x12, true, 5, 0x02},  {0x21, true, -1, 0x01}, {0x10, false, 2, 0x12},
        {0x22, false, 1, 0x21}, {0x21, false, 7, 0x20}, {0x12, false, 0, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.start << (c.vertical ? " v " : " h ") << std::dec << c.value);
        // Setting the start word first makes the rows independent of each other, unlike the
        // property table above.
        edit.SetAlign(c.start);
        if (c.vertical)
            xe_SetEditVAlign(&edit, c.value);
        else
            xe_SetEditHAlign(&edit, c.value);
        EXPECT_EQ(c.word, edit.GetAlign());
    }
    // Any non-zero value counts as read-only, here 5. The same character is sent again after the
    // switch is cleared, so the first refusal can only come from the switch.
    xe_SetEditReadOnly(&edit, 5);
    edit.SendMessage(WM_CHAR, u'a', 1);
    EXPECT_EQ(0, edit.GetTextLength());
    xe_SetEditReadOnly(&edit, 0);
    edit.SendMessage(WM_CHAR, u'a', 1);
    EXPECT_EQ(1, edit.GetTextLength());
    // The child is destroyed first, because destroying the parent window would take the child
    // window with it.
    edit.DestroyWindow();
    top.DestroyWindow();
}

// Exclusion is the work of a Put on a finished edit: switching one on clears the other property
// and swaps the style bit, so the window never carries both bits after such a Put.
TEST_F(EditOnForm, UpperOnlyAndLowerOnlyExcludeEachOtherOnceTheWindowExists) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"UpperOnly='TRUE' LowerOnly='TRUE'")));
    // Both were stored while the edit was made.
    EXPECT_EQ("1", Prop(u"e1", u"UpperOnly"));
    EXPECT_EQ("1", Prop(u"e1", u"LowerOnly"));
    HWND hwnd = form->Wnd(u"e1");
    // UpperOnly is still 1 from the markup. Going through FALSE makes the next Put a real change
    // of value, and it also shows that a lower-case "true" is accepted.
    ASSERT_EQ(0, Put(u"e1", u"UpperOnly", u"FALSE"));
    ASSERT_EQ(0, Put(u"e1", u"UpperOnly", u"true"));
    EXPECT_EQ("1", Prop(u"e1", u"UpperOnly"));
    EXPECT_EQ("0", Prop(u"e1", u"LowerOnly"));
    EXPECT_EQ((DWORD)ES_UPPERCASE, Style(hwnd) & (ES_UPPERCASE | ES_LOWERCASE));
    Focus(u"e1");
    // The style has to act on input as well: typing aB with ES_UPPERCASE set arrives as AB.
    Type(u"aB");
    EXPECT_EQ("AB", Prop(u"e1", u"Text"));
    ASSERT_EQ(0, Put(u"e1", u"LowerOnly", u"1"));
    EXPECT_EQ("0", Prop(u"e1", u"UpperOnly"));
    EXPECT_EQ((DWORD)ES_LOWERCASE, Style(hwnd) & (ES_UPPERCASE | ES_LOWERCASE));
}

// A switch whose style filters the window's text takes Text along: what the window
// shows is what the next commit writes.
TEST_F(EditOnForm, ASwitchThatFiltersTheWindowsTextFiltersTextToo) {
    struct Case {
        const WCHAR* property;
        const char16_t* text;
        const char* filtered;
    } cases[] = {
        {u"Number", u"ab12", "12"}, {u"UpperOnly", u"ab", "AB"}, {u"LowerOnly", u"aB", "ab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.property));
        // A new form for each case keeps the switch of one row from acting on the text of the
        // next.
        NewForm();
        ASSERT_EQ(0, form->Build(
                         Edit(u"e1", 10,
                              u"Text='" + std::u16string(c.text) + u"' OnCharChanged='fnChanged'"),
                         u"function fnChanged(obj, before, after) {}"));
        ASSERT_EQ(0, Put(u"e1", c.property, u"TRUE"));
        EXPECT_EQ(c.filtered, WindowText(u"e1"));
        EXPECT_EQ(c.filtered, Prop(u"e1", u"Text"));
        // Comparing the whole list also proves the count: one switch raises one event, carrying
        // the text before and after the filter, such as OnCharChanged(ab12,12).
        EXPECT_EQ(std::vector<std::string>{"OnCharChanged(" + U8(c.text) + "," + c.filtered + ")"},
                  Events("OnCharChanged"));
    }
}

// A rule is applied in two ways that must agree: e1 carries DomainID in its markup, and e2 gets it
// by a Put once it exists. What the rule states wins over the edit's own attribute.
TEST_F(EditOnForm, ADomainRuleSetsTheSwitchesItsTypeNames) {
    Xe_XmlDOM domains;
    domains.LoadXML(
        Xe_WString(u"<domain><item id='up' type='uppernum'/><item id='low' type='lower'/>"
                   u"<item id='date' type='DATE'/><item id='int' type='INTEGER'/><item id='plain'/>"
                   u"<item id='odd' type='whatever'/><item id='short' limit='4' enable='false'/>"
                   u"<item id='hidden' visible='false'/></domain>"));
    // Load answers a positive number when it succeeds, unlike Build and Put, where 0 is success.
    ASSERT_LT(0, global->m_domain.GetDomains().Load(domains));
    struct Case {
        const char16_t* domain;
        // These attributes go to both edits and show what a rule overrides. A type that is not
        // numeric, even an unknown one, clears Number='TRUE'; the item without a type leaves it at
        // 1. Likewise limit='4' replaces MaxLength='9'.
        const char16_t* attributes;
        const WCHAR* property;
        const char* value;
    } cases[] = {
        {u"up", u"", u"UpperOnly", "1"},
        {u"low", u"", u"LowerOnly", "1"},
        {u"date", u"Number='TRUE'", u"Number", "0"},
        {u"odd", u"Number='TRUE'", u"Number", "0"},
        {u"int", u"", u"Number", "1"},
        {u"plain", u"Number='TRUE'", u"Number", "1"},
        {u"short", u"MaxLength='9'", u"MaxLength", "4"},
        {u"short", u"", u"Enable", "0"},
        {u"hidden", u"", u"Visible", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.domain) + " " + U8(c.property));
        NewForm();
        ASSERT_EQ(
            0, form->Build(Edit(u"e1", 10,
                                u"DomainID='" + std::u16string(c.domain) + u"' " + c.attributes) +
                           Edit(u"e2", 40, c.attributes)));
        EXPECT_EQ(c.value, Prop(u"e1", c.property));
        // The same rule given at run time.
        ASSERT_EQ(0, Put(u"e2", u"DomainID", (const WCHAR*)c.domain));
        EXPECT_EQ(c.value, Prop(u"e2", c.property));
        // The window follows.
        if (U8(c.property) == "MaxLength") {
            // The property could change without the window, so the edit control is asked for its
            // own limit, and below for its visible and enabled states.
            EXPECT_EQ(4, (int)SendMessageW(form->Wnd(u"e1"), EM_GETLIMITTEXT, 0, 0));
        }
        if (U8(c.property) == "Visible") {
            EXPECT_FALSE(IsWindowVisible(form->Wnd(u"e1")));
        }
        if (U8(c.property) == "Enable") {
            EXPECT_FALSE(IsWindowEnabled(form->Wnd(u"e1")));
        }
    }
}

// With Redraw off, Readonly is stored but the window style is left alone. The edit still refuses
// typing once it has gained the focus again.
TEST_F(EditOnForm, ReadonlyWithRedrawOffKeepsTheStyleAndRefusesTypingFromTheNextFocus) {
    ASSERT_EQ(0, form->Build(Edit(u"e0", 10) + Edit(u"e1", 40, u"Text='abc'")));
    HWND hwnd = form->Wnd(u"e1");
    ASSERT_EQ(0, Put(u"e1", u"Redraw", u"FALSE"));
    ASSERT_EQ(0, Put(u"e1", u"Readonly", u"TRUE"));
    EXPECT_EQ("1", Prop(u"e1", u"Readonly"));
    EXPECT_EQ(0u, Style(hwnd) & ES_READONLY);
    // The focus has to leave e1 and come back after the Put, since the refusal is only promised
    // from the next focus gain.
    Focus(u"e0");
    ::SetFocus(hwnd);
    Pump();
    Type(u"x");
    EXPECT_EQ("abc", Prop(u"e1", u"Text"));
    // With Redraw on, the window itself becomes read-only.
    ASSERT_EQ(0, Put(u"e1", u"Readonly", u"FALSE"));
    // Redraw must be back on before Readonly is set, because the style is only applied by a Put
    // made with Redraw on. Readonly was cleared first, so this is a change again.
    ASSERT_EQ(0, Put(u"e1", u"Redraw", u"TRUE"));
    ASSERT_EQ(0, Put(u"e1", u"Readonly", u"TRUE"));
    EXPECT_EQ((DWORD)ES_READONLY, Style(hwnd) & ES_READONLY);
}

// With MaxLength 3, Char admits a and two syllables. Byte counts in the locale code page, where a
// syllable takes two bytes: 1 + 2 = 3 fits, and a second syllable would make 5.
TEST_F(EditOnForm, TheLimitCountsCharactersOrLocaleBytes) {
    // The call answers the code page that was set before, which is handed back at the end so that
    // later tests count bytes as they did.
    const unsigned int cp = XeSetLocaleCP(949);
    struct Case {
        const char16_t* checkLength;
        // The expected texts are UTF-8, where this syllable is the three bytes ED 95 9C. That is
        // only the form of the comparison; the Byte limit counts two for it.
        const char* typed;
    } cases[] = {{u"Char", "a\xED\x95\x9C\xED\x95\x9C"},
                 {u"char", "a\xED\x95\x9C\xED\x95\x9C"},
                 {u"Byte", "a\xED\x95\x9C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.checkLength));
        NewForm();
        ASSERT_EQ(0, form->Build(Edit(u"e1", 10,
                                      u"MaxLength='3' CheckLength='" +
                                          std::u16string(c.checkLength) + u"'")));
        Focus(u"e1");
        // Four characters are typed, more than either way of counting allows, so every row reaches
        // its limit.
        Type(u"a\uD55C\uD55C\uD55C");
        EXPECT_EQ(c.typed, Prop(u"e1", u"Text"));
    }
    XeSetLocaleCP(cp);
}

// Left and top margins come from the markup and are offsets from the client's corner; the right
// margin is set at run time and is measured back from the right edge.
TEST_F(EditOnForm, MarginsFormTheWindowsFormattingRectangle) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"LeftMargin='3' TopMargin='2'")));
    HWND hwnd = form->Wnd(u"e1");
    RECT area{};
    SendMessageW(hwnd, EM_GETRECT, 0, (LPARAM)&area);
    EXPECT_EQ(3, area.left);
    EXPECT_EQ(2, area.top);
    ASSERT_EQ(0, Put(u"e1", u"RightMargin", u"5"));
    // The expected edge comes from the client area rather than from Width='200', because a border
    // makes the client narrower than the window.
    RECT client{};
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, EM_GETRECT, 0, (LPARAM)&area);
    EXPECT_EQ(client.right - 5, area.right);
    EXPECT_EQ("5", Prop(u"e1", u"RightMargin"));
}

// A named cursor is set by the window itself; "IBEAM" and unknown names leave the
// cursor to default processing, as for an edit without a Cursor.
TEST_F(EditOnForm, TheCursorIsTheNamedSystemCursorOrLeftToDefaultProcessing) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10) + Edit(u"plain", 40)));
    auto shown = [&](const WCHAR* id) {
        HWND hwnd = form->Wnd(id);
        // The cursor is cleared before the message, so an edit that sets nothing cannot pass with
        // the cursor left by the previous case.
        SetCursor(nullptr);
        SendMessageW(hwnd, WM_SETCURSOR, (WPARAM)hwnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return xeport::CursorResourceId(GetCursor());
    };
    // The default is measured on an edit without a Cursor instead of being written as a constant,
    // and the rows with id 0 are compared with it.
    const UINT byDefault = shown(u"plain");
    struct Case {
        // Names are matched without regard to case. The rows share one edit, so IBEAM after
        // UPARROW also shows that the earlier named cursor is dropped.
        const WCHAR* name;
        UINT id; // 0: as default processing gives
    } cases[] = {
        {u"HAND", 32649}, {u"wait", 32514}, {u"SizeAll", 32646}, {u"UPARROW", 32516}, {u"IBEAM", 0},
        {u"bogus", 0},    {u"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name));
        ASSERT_EQ(0, Put(u"e1", u"Cursor", c.name));
        EXPECT_EQ(c.id ? c.id : byDefault, shown(u"e1"));
    }
}

TEST_F(EditOnForm, QueryMethodsTakeNoArgumentAndAnswerTheSelection) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"Text='hello'")));
    Xe_Component* part = form->Part(u"e1");
    // The methods are called on the component directly, so that both the return code and the
    // result variant can be checked. Null args stand for a call without arguments.
    auto call = [&](const WCHAR* method, const Xe_VariantList* args, Xe_Variant& result) {
        return part->CallMethod(Xe_WString(method), args, result);
    };
    Xe_VariantList one;
    one.Add(Xe_Variant((LONG)1));
    for (const WCHAR* method : {u"IsAboveSel", u"GetSelText", u"GetCaretPos", u"GetSel"}) {
        SCOPED_TRACE(U8(method));
        // Both lists are emptied for each method, so the count of 1 and arguments[0] below belong
        // to this call alone.
        form->codes.clear();
        form->arguments.clear();
        // The result starts with a known text, which shows that a refused call leaves the caller's
        // variant as it was.
        Xe_Variant result(u"untouched");
        EXPECT_EQ(kBadArgument, call(method, &one, result));
        ASSERT_EQ(1, form->Reported(kBadArgument));
        EXPECT_EQ("e1," + U8(method), form->arguments[0]);
        EXPECT_EQ("untouched", Text(result));
    }
    // The selection runs from 1 up to but not including 3, so in hello it covers positions 1 and
    // 2, the text "el".
    Xe_VariantList range;
    range.Add(Xe_Variant((LONG)1));
    range.Add(Xe_Variant((LONG)3));
    Xe_Variant result;
    ASSERT_EQ(0, call(u"SetSel", &range, result));
    ASSERT_EQ(0, call(u"GetSel", nullptr, result));
    // GetSel answers an array of two numbers, start and end. The null check comes first, as the
    // array is only there when the result holds one.
    const Xe_VariantList* pair = result.GetConstArray();
    ASSERT_NE(nullptr, pair);
    ASSERT_EQ(2, pair->Count());
    EXPECT_EQ(1, pair->GetItem(0)->ToInteger());
    EXPECT_EQ(3, pair->GetItem(1)->ToInteger());
    ASSERT_EQ(0, call(u"GetSelText", nullptr, result));
    EXPECT_EQ("el", Text(result));
    ASSERT_EQ(0, call(u"GetLength", &one, result)); // arguments ignored
    EXPECT_EQ(5, result.ToInteger());
    ASSERT_EQ(0, call(u"GetCaretPos", nullptr, result));
    EXPECT_EQ(-1, result.ToInteger()); // not focused
    Focus(u"e1");
    // An empty selection at 4 puts the caret there; now that the edit has the focus, GetCaretPos
    // answers the position instead of -1.
    SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 4, 4);
    ASSERT_EQ(0, call(u"GetCaretPos", nullptr, result));
    EXPECT_EQ(4, result.ToInteger());
    ASSERT_EQ(0, call(u"IsAboveSel", nullptr, result));
    EXPECT_EQ(0, result.ToInteger());
    ASSERT_EQ(0, call(u"SetSel", nullptr, result)); // all
    ASSERT_EQ(0, call(u"GetSelText", nullptr, result));
    EXPECT_EQ("hello", Text(result));
}

// In design mode the window is made without the input method and raises nothing.
TEST_F(EditOnForm, ADesignTimeEditHasNoInputMethodAndRaisesNoEvent) {
    // The form is built without components and only supplies the script function, because the
    // design-time edit is created by hand below.
    ASSERT_EQ(0, form->Build(u"", u"function fnChar(obj, before, ch, after, lo, hi) {}"));
    Xe_Edit edit;
    edit.InitObject(form, Xe_WString(u"XeEdit"));
    // ImeMode and OnChar would both have an effect in a running edit, so their absence below is
    // due to design mode. DomainID names a rule this test does not load, and creation must still
    // succeed.
    Xe_NamedStrList attributes;
    for (const auto& [name, value] : {std::pair{u"ImeMode", u"hangul"},
                                      {u"OnChar", u"fnChar"},
                                      {u"Width", u"100"},
                                      {u"Height", u"20"},
                                      {u"DomainID", u"none"}})
        attributes.AddStr(name, value, 0);
    // The final 1 asks for design mode.
    ASSERT_EQ(0, edit.CreateComponent(Xe_WString(u"d1"), &attributes, nullptr, 30, 1));
    ASSERT_NE(nullptr, edit.GetHandle());
    EXPECT_EQ(nullptr, edit.GetImeContext().GetWindow());
    EXPECT_TRUE(IsWindowVisible(edit.GetHandle()));
    SendMessageW(edit.GetHandle(), WM_CHAR, u'a', 1);
    EXPECT_TRUE(Events("OnChar").empty());
    // The edit is a local object, so its window is taken down here, before the object goes out of
    // scope.
    edit.DestroyComponent();
}

// An attribute is saved when its value differs from the default, not because it was given:
// Password='FALSE' is in the markup but is not written. Alignments are saved in capitals, while
// Flat and hangul keep their spelling.
TEST_F(EditOnForm, SavedAttributesAreThoseThatDifferAndTheEditColourIsSavedAsBKColor) {
    ASSERT_EQ(0,
              form->Build(Edit(u"e1", 10,
                               u"Align='Right' VAlign='Top' Number='TRUE' UseIME='FALSE' "
                               u"Readonly='TRUE' MaxLength='7' InputPanel='FALSE' ImeMode='hangul' "
                               u"Border='Flat' CheckLength='Byte' LeftMargin='2' Cursor='HAND' "
                               u"AutoSelect='TRUE' UsePopupMenu='FALSE' Password='FALSE'") +
                          Edit(u"e2", 40)));
    ASSERT_EQ(0, Put(u"e1", u"BKColor", u"#102030"));
    Xe_DOMElement parent;
    // Both edits save into the same parent, and each adds its element at the end, so child 0 is e1
    // and child 1 is e2.
    ASSERT_EQ(0, form->Part(u"e1")->SaveXML(parent, Xe_WString(u"XeEdit")));
    ASSERT_EQ(0, form->Part(u"e2")->SaveXML(parent, Xe_WString(u"XeEdit")));
    const Xe_DOMElement* first = parent.GetChildItem(0);
    ASSERT_NE(nullptr, first);
    const struct {
        const WCHAR* name;
        const char* value;
    } saved[] = {
        {u"Align", "RIGHT"},      {u"VAlign", "TOP"},       {u"Number", "TRUE"},
        {u"UseIME", "FALSE"},     {u"Readonly", "TRUE"},    {u"MaxLength", "7"},
        {u"InputPanel", "FALSE"}, {u"ImeMode", "hangul"},   {u"Border", "Flat"},
        {u"BKColor", "#102030"},  {u"CheckLength", "Byte"}, {u"LeftMargin", "2"},
        {u"Cursor", "HAND"},      {u"AutoSelect", "TRUE"},  {u"UsePopupMenu", "FALSE"},
    };
    for (const auto& s : saved) EXPECT_EQ(s.value, U8(first->GetAttrStr(s.name))) << U8(s.name);
    for (const WCHAR* absent :
         {u"EditColor", u"Password", u"TopMargin", u"AutoSkip", u"RemoveCRLF", u"UpperOnly"})
        EXPECT_EQ(nullptr, first->GetAttrItem(absent)) << U8(absent);
    // An edit left as its defaults saves none of its own attributes.
    const Xe_DOMElement* second = parent.GetChildItem(1);
    ASSERT_NE(nullptr, second);
    // The same table serves the other way round: none of the names saved for e1 may appear for e2.
    for (const auto& s : saved) EXPECT_EQ(nullptr, second->GetAttrItem(s.name)) << U8(s.name);
}

} // namespace
