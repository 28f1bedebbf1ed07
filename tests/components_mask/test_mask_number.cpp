// The number engine: typing, deleting, pasting and undoing in a number entry, and
// the steps that turn texts into display and value texts.
#include <gtest/gtest.h>

#include "mask_test_util.h"

namespace {

// The settings a case starts from; -2 leaves the engine's default.
struct Settings {
    // The marker is -2 because -1 is the engine's own default for DigitLen and DecimalLen, and 0
    // is a real limit. The tables fill these fields by position, so changing their order changes
    // the meaning of rows: {-2, -2, -2, -2, 1, 0} sets displayComma to 1 and negativeOrder to 0.
    int digitLen = -2, decimalLen = -2, maxLength = -2, decimalMinLen = -2, displayComma = -2;
    // Where a negative sign stands: 0 shows (12), 1 shows -12, 2 shows "- 12", 3 shows 12- and 4
    // shows "12 -".
    int negativeOrder = 1;
    // Digits are group sizes from the right, the last one repeating: 3 gives 1,234,567 and 32
    // gives 12,34,56,789. A closing 0 stops the repeating, so 30 gives 1234,567.
    UINT grouping = 3;
};

// Sign order and grouping come in with the format at construction, the limits by name afterwards.
// Callers set the value last, because its display is built under the limits in force: with
// DecimalMinLen 2 a "3" shows as "3.00".
std::unique_ptr<Xe_MENumLogic> NumberEngine(const Settings& s) {
    auto e = std::make_unique<Xe_MENumLogic>(NumberFormat(s.negativeOrder, s.grouping));
    if (s.digitLen != -2) SetInt(*e, u"DigitLen", s.digitLen);
    if (s.decimalLen != -2) SetInt(*e, u"DecimalLen", s.decimalLen);
    if (s.maxLength != -2) SetInt(*e, u"MaxLength", s.maxLength);
    if (s.decimalMinLen != -2) SetInt(*e, u"DecimalMinLen", s.decimalMinLen);
    if (s.displayComma != -2) SetInt(*e, u"DisplayComma", s.displayComma);
    return e;
}

// Keys: "\b" is Backspace and "\x7f" Delete (OnKeyDown); anything else goes to
// OnChar. The results joined.
std::string Press(Xe_MaskEditLogic& e, const char16_t* keys) {
    std::string results;
    for (const char16_t* k = keys; *k; ++k) {
        int r;
        // OnChar answers 0 to the backspace character, so this key has to go through OnKeyDown to
        // have an effect.
        if (*k == u'\b')
            r = e.OnKeyDown(XE_MASK_KEY_BACK, 0, 0, 0);
        else if (*k == u'\x7f')
            r = e.OnKeyDown(XE_MASK_KEY_DELETE, 0, 0, 0);
        else
            r = e.OnChar(*k);
        // One digit for each key keeps the results in step with the keys: "0000" for "a,x " means
        // that all four were refused.
        results += (char)('0' + r);
    }
    return results;
}

struct KeyCase {
    const char* label;
    Settings settings;
    const char16_t* value; // SetValue first
    int start, end;        // then SetSel
    // Pressed one after another on the same engine, so each key meets the display and caret left
    // by the one before.
    const char16_t* keys;
    // A 1 means that the key was taken, not that the text changed: Delete at the end of "12"
    // answers 1 and leaves it as it was.
    const char* results;
    const char16_t* display;
    // Counted in the display, with separators and sign. A 9 typed behind "999" gives "9,999" and
    // moves the caret from 3 to 5, behind the new digit. A trailing sign does not count before it:
    // "12" made negative in order 3 keeps the caret at 2.
    int caret;
    // A leading minus and a point, however the display is decorated: "(12)" has the value "-12".
    // Padding shows up here first: with DecimalMinLen 2, a typed 5 is displayed as "5" while the
    // value is "5.00".
    const char16_t* plain;
};

// Names the one field that differs; written by position, a row would need a -2 for each field
// before it.
Settings Order(int order) {
    Settings s;
    s.negativeOrder = order;
    return s;
}
Settings DecimalLen(int n) {
    Settings s;
    s.decimalLen = n;
    return s;
}
Settings DigitLen(int n) {
    Settings s;
    s.digitLen = n;
    return s;
}

// Rows worth knowing before a change: with DecimalLen 2, a 9 at the end of "12.34" is refused, but
// before the 4 it overwrites it and gives "12.39". With DigitLen 3, a 5 behind "123" opens a
// fraction, "123.5". Backspace behind the comma of "1,234" takes comma and digit together and
// leaves "234" with the caret at 0. Deleting part of the sign decoration removes the whole sign,
// as when Backspace over the space of "- 1,234" gives "1,234".
const KeyCase kKeys[] = {
    {"digit at the end of the fraction",
     {},
     u"1234567.5",
     11,
     11,
     u"8",
     "1",
     u"1,234,567.58",
     12,
     u"1234567.58"},
    {"typed into an empty entry", {}, u"", 0, 0, u"1234", "1111", u"1,234", 5, u"1234"},
    {"a new group keeps the caret behind the digit",
     {},
     u"999",
     3,
     3,
     u"9",
     "1",
     u"9,999",
     5,
     u"9999"},
    {"order 2, digit inside", Order(2), u"-12", 3, 3, u"3", "1", u"- 132", 4, u"-132"},
    {"full fraction, caret at the end", DecimalLen(2), u"12.34", 5, 5, u"9", "0", u"12.34", 5,
     u"12.34"},
    {"full fraction, caret before the last digit", DecimalLen(2), u"12.34", 4, 4, u"9", "1",
     u"12.39", 5, u"12.39"},
    {"full integer part goes on behind a new point", DigitLen(3), u"123", 3, 3, u"5", "1", u"123.5",
     5, u"123.5"},
    {"full integer part, caret inside, overwrites",
     {3, 0},
     u"123",
     1,
     1,
     u"9",
     "1",
     u"193",
     2,
     u"193"},
    {"full integer part and full fraction",
     {3, 2},
     u"123.45",
     3,
     3,
     u"9",
     "1",
     u"123.95",
     5,
     u"123.95"},
    {"integer part always 0", DigitLen(0), u"", 0, 0, u"5", "1", u"0.5", 3, u"0.5"},
    {"no digit fits anywhere", {0, 0}, u"", 0, 0, u"5", "0", u"", 0, u""},
    {"all digits counted against MaxLength",
     {-2, -2, 4},
     u"1234",
     5,
     5,
     u"5",
     "0",
     u"1,234",
     5,
     u"1234"},
    {"a point still goes in behind a full entry",
     {-2, -2, 4},
     u"1234",
     5,
     5,
     u".",
     "1",
     u"1,234.",
     6,
     u"1234.0"},
    {"zero replaced", {}, u"0", 1, 1, u"7", "1", u"7", 1, u"7"},
    {"decimal separator moves the caret behind it",
     {},
     u"12.5",
     0,
     0,
     u"..",
     "10",
     u"12.5",
     3,
     u"12.5"},
    {"decimal separator inserted", {}, u"1234", 3, 3, u".", "1", u"12.34", 3, u"12.34"},
    {"decimal separator behind a grouping separator",
     {},
     u"1234",
     2,
     2,
     u".",
     "1",
     u"1.234",
     2,
     u"1.234"},
    {"decimal separator before the sign joins the digits",
     {},
     u"-12",
     0,
     0,
     u".",
     "1",
     u"-0.12",
     3,
     u"-0.12"},
    {"decimal separator without fraction", DecimalLen(0), u"12", 2, 2, u".", "1", u"12", 2, u"12"},
    {"minus, order 1", {}, u"12", 2, 2, u"-", "1", u"-12", 3, u"-12"},
    {"minus toggles back, order 1", {}, u"12", 2, 2, u"--", "11", u"12", 2, u"12"},
    {"minus, order 0", Order(0), u"12", 2, 2, u"-", "1", u"(12)", 3, u"-12"},
    {"minus twice, order 0, caret stays a caret", Order(0), u"12", 1, 1, u"--", "11", u"12", 1,
     u"12"},
    {"minus, order 2", Order(2), u"12", 2, 2, u"-", "1", u"- 12", 4, u"-12"},
    {"minus, order 3", Order(3), u"12", 2, 2, u"-", "1", u"12-", 2, u"-12"},
    {"minus, order 4", Order(4), u"12", 2, 2, u"-", "1", u"12 -", 2, u"-12"},
    {"minus twice, order 4", Order(4), u"12", 2, 2, u"--", "11", u"12", 2, u"12"},
    {"plus removes the sign, order 1", {}, u"-12", 3, 3, u"+", "1", u"12", 2, u"12"},
    {"plus removes the sign with its space, order 2", Order(2), u"-12", 4, 4, u"+", "1", u"12", 2,
     u"12"},
    {"plus removes a trailing sign, order 3", Order(3), u"-12", 2, 2, u"+", "1", u"12", 2, u"12"},
    {"plus removes the parentheses, order 0", Order(0), u"-12", 3, 3, u"+", "1", u"12", 2, u"12"},
    {"minus into an empty entry, then digits", {}, u"", 0, 0, u"-5", "11", u"-5", 2, u"-5"},
    {"only ASCII digits", {}, u"", 0, 0, u"\uff11\u0661", "00", u"", 0, u""},
    {"letters and the grouping separator refused",
     {},
     u"12",
     2,
     2,
     u"a,x ",
     "0000",
     u"12",
     2,
     u"12"},
    {"selection replaced by a digit", {}, u"1234567", 2, 5, u"9", "1", u"19,567", 2, u"19567"},
    {"backspace takes the separator with the digit",
     {},
     u"1234",
     2,
     2,
     u"\b",
     "1",
     u"234",
     0,
     u"234"},
    {"backspace at 0 still normalises the value", {}, u"007", 0, 0, u"\b", "1", u"7", 0, u"7"},
    {"backspace in the fraction", {}, u"12.345", 6, 6, u"\b\b", "11", u"12.3", 4, u"12.3"},
    {"backspace over the point joins the parts", {}, u"12.5", 3, 3, u"\b", "1", u"125", 2, u"125"},
    {"delete before a separator takes the digit behind it",
     {},
     u"1234",
     1,
     1,
     u"\x7f",
     "1",
     u"134",
     1,
     u"134"},
    {"delete at the end", {}, u"12", 2, 2, u"\x7f", "1", u"12", 2, u"12"},
    {"delete a range ending before a separator",
     {},
     u"1234567",
     2,
     5,
     u"\x7f",
     "1",
     u"1,567",
     1,
     u"1567"},
    // Deleting within the sign decoration takes the sign, never a digit.
    {"backspace over the space of order 2", Order(2), u"-1234", 2, 2, u"\b", "1", u"1,234", 0,
     u"1234"},
    {"backspace over a bare sign of order 2", Order(2), u"-1", 3, 3, u"\b\b", "11", u"", 0, u""},
    {"delete the space of order 4", Order(4), u"-12", 2, 2, u"\x7f", "1", u"12", 2, u"12"},
    {"delete a range over the space and a digit", Order(2), u"-12", 1, 3, u"\x7f", "1", u"- 2", 2,
     u"-2"},
    {"delete the closing parenthesis", Order(0), u"-12", 3, 3, u"\x7f", "1", u"12", 2, u"12"},
    {"grouping 32",
     {-2, -2, -2, -2, -2, 1, 32},
     u"",
     0,
     0,
     u"123456789",
     "111111111",
     u"12,34,56,789",
     12,
     u"123456789"},
    {"grouping 30",
     {-2, -2, -2, -2, -2, 1, 30},
     u"",
     0,
     0,
     u"1234567",
     "1111111",
     u"1234,567",
     8,
     u"1234567"},
    {"without grouping",
     {-2, -2, -2, -2, 0},
     u"",
     0,
     0,
     u"1234567",
     "1111111",
     u"1234567",
     7,
     u"1234567"},
    {"padding follows the typing", {-2, -2, -2, 2}, u"", 0, 0, u"5", "1", u"5", 1, u"5.00"},
};

TEST(MaskNumberKeys, Table) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.label);
        auto e = NumberEngine(c.settings);
        e->SetValue(c.value);
        // After SetValue, because positions are bounded by the display that is there at the time.
        e->SetSel(c.start, c.end);
        EXPECT_EQ(c.results, Press(*e, c.keys));
        EXPECT_EQ(c.display, Display(*e));
        // Both ends are compared with the same caret, so a selection left standing after a key
        // fails the case.
        EXPECT_EQ(c.caret, e->GetSelStart());
        EXPECT_EQ(c.caret, e->GetSelEnd());
        EXPECT_EQ(c.plain, Value(*e));
    }
}

TEST(MaskNumberKeys, RefusedKeyLeavesEverything) {
    // The fraction is full and the caret stands at the end, so a further digit has nowhere to go.
    auto e = NumberEngine(DecimalLen(2));
    e->SetValue(u"12.34");
    e->SetUndoText(u"before");
    e->SetSel(5, 5);
    EXPECT_EQ(0, e->OnChar(u'9'));
    EXPECT_EQ(u"12.34", Value(*e)); // SetValue's text, not rebuilt
    // A text that no edit would produce, so a refused key that still recorded an undo step would
    // be noticed.
    EXPECT_EQ(u"before", Text(e->GetUndoText()));
    EXPECT_EQ(5, e->GetSelStart());
}

TEST(MaskNumberSteps, NormalizeValue) {
    struct Case {
        Settings settings;
        const char16_t* text;
        // With true the text is read as a plain number: commas are dropped and a sign counts in
        // front. With false it is read as a display, so "(1,234)" gives -1234 although this engine
        // writes its own negatives in order 1.
        bool dotMode;
        // Leading zeros go, and trailing zeros go down to one fraction digit: "-007.000" becomes
        // "-7.0". Zero loses its minus. Padding by DecimalMinLen ends at DecimalLen and at
        // MaxLength: with 5 digits allowed, "1234" gets a single zero. MaxLength does not shorten
        // the integer part here, so "12345" stays whole under a limit of 3. A second point or a
        // letter empties the result.
        const char16_t* plain;
    } cases[] = {
        {{}, u"-0", true, u"0"},
        {{}, u"007.500", true, u"7.5"},
        {{}, u"-007.000", true, u"-7.0"},
        {{-2, -2, -2, 2}, u"5", true, u"5.00"},
        {{-2, 1, -2, 3}, u"5", true, u"5.0"},
        {{-2, 0, -2, 2}, u"5.5", true, u"5"},
        {{-2, -2, 5, 2}, u"1234", true, u"1234.0"},
        {{-2, -2, 3, 2}, u"12345", true, u"12345"},
        {{}, u"1,234.5", true, u"1234.5"},
        {{}, u" 12 ", true, u"12"},
        {{}, u"12.3.4", true, u""},
        {{}, u"12a", true, u""},
        {{}, u"", true, u""},
        {{}, u".", true, u"0.0"},
        {{}, u".5", true, u"0.5"},
        {{}, u"-.5", true, u"-0.5"},
        {{}, u"+007", true, u"+7"},
        {{}, u"-", true, u""},
        {{-2, -2, -2, 2}, u"-", false, u""},
        {{}, u"-1,234.50", false, u"-1234.5"},
        {{}, u"(1,234)", false, u"-1234"},
        {{}, u"- 0.000", false, u"0.0"},
    };
    for (const Case& c : cases) {
        auto e = NumberEngine(c.settings);
        // The text is copied into a std::string for the failure message; its characters are all
        // ASCII, so the copy reads the same.
        EXPECT_EQ(c.plain, e->NormalizeValue(c.text, c.dotMode))
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(MaskNumberSteps, FormatNumber) {
    struct Case {
        // The limits cut from different ends. DigitLen 3 keeps the front of "12345", "123", while
        // MaxLength 4 keeps the back of "123456", "3,456". With a fraction MaxLength takes digits
        // off its end: "12.345" becomes "12.34".
        Settings settings;
        const char16_t* plain;
        // Surplus decimals are cut, not rounded: "1.5" without decimals is "1". A bare point at
        // the end stays, so "12." is shown as typed. A plus is kept and placed like a minus, "12
        // +" in order 4.
        const char16_t* display;
    } cases[] = {
        {{}, u"1234567.5", u"1,234,567.5"},
        {{}, u"-1234", u"-1,234"},
        {{}, u"0.5", u"0.5"},
        {{}, u".5", u"0.5"},
        {{}, u"12.", u"12."},
        {{3}, u"12345", u"123"},
        {{0}, u"12.5", u"0.5"},
        {{-2, 2}, u"1.2345", u"1.23"},
        {{-2, 0}, u"1.5", u"1"},
        {{-2, -2, 4}, u"123456", u"3,456"},
        {{-2, -2, 4}, u"12.345", u"12.34"},
        {{-2, -2, -2, -2, 0}, u"1234567", u"1234567"},
        {{-2, -2, -2, -2, 1, 0}, u"-1234", u"(1,234)"},
        {{-2, -2, -2, -2, 1, 2}, u"-1234", u"- 1,234"},
        {{-2, -2, -2, -2, 1, 3}, u"-1234", u"1,234-"},
        {{-2, -2, -2, -2, 1, 4}, u"-1234", u"1,234 -"},
        {{-2, -2, -2, -2, 1, 1}, u"+12", u"+12"},
        {{-2, -2, -2, -2, 1, 4}, u"+12", u"12 +"},
        // A bare fraction's zero stands behind the sign, wherever the sign goes.
        {{-2, -2, -2, -2, 1, 2}, u"-.5", u"- 0.5"},
        {{-2, -2, -2, -2, 1, 3}, u"-.5", u"0.5-"},
        {{-2, -2, -2, -2, 1, 1, 32}, u"123456789", u"12,34,56,789"},
        {{}, u"", u""},
    };
    for (const Case& c : cases) {
        auto e = NumberEngine(c.settings);
        EXPECT_EQ(c.display, e->FormatNumber(c.plain, true))
            << std::string(c.plain, c.plain + std::char_traits<char16_t>::length(c.plain));
    }
}

// The ends may come in either order and past the text: (9, 1) on "1,234" removes all behind the 1.
// A separator just before the range goes with it, so (2, 5) on "1,234,567" leaves "1,567" and the
// caret at 1. Taking the 0 of "0.5" brings it back, with the caret behind it.
TEST(MaskNumberSteps, DeleteRange) {
    struct Case {
        const char16_t* display;
        int start, end;
        const char16_t* text;
        int caret;
    } cases[] = {
        {u"1,234,567", 2, 3, u"134,567", 1},
        {u"1,234,567", 3, 2, u"134,567", 1},
        {u"1,234,567", 2, 5, u"1,567", 1},
        {u"1,234", 0, 5, u"", 0},
        {u"12.345", 3, 4, u"12.45", 3},
        {u"12.345", 6, 5, u"12.34", 5},
        {u"12.345", 2, 2, u"12.345", 2},
        {u"0.5", 0, 1, u"0.5", 1},
        {u"-12", 0, 1, u"12", 0},
        {u"1,234", 9, 1, u"1", 1},
    };
    auto e = NumberEngine({});
    for (const Case& c : cases) {
        // The display is passed in and the outcome comes back as an Edit, so one engine serves all
        // the rows.
        const Xe_MENumLogic::Edit edit = e->DeleteRange(c.display, c.start, c.end);
        EXPECT_EQ(c.text, edit.strText) << c.start << "," << c.end;
        EXPECT_EQ(c.caret, edit.nCaret) << c.start << "," << c.end;
    }
}

TEST(MaskNumberPaste, Table) {
    struct Case {
        const char* label;
        Settings settings;
        const char16_t* value;
        int start, end;
        // A sign counts as the first character and is skipped later, and a second point is skipped
        // too: "1-2" gives 12, "1.2.3" gives 1.23. Digits beyond MaxLength are left out, so
        // "123456" under a limit of 3 gives 123.
        const char16_t* pasted;
        // It is 1 in all rows, even for "abc", where nothing goes in.
        int result;
        // Unlike typing, pasting shows the padding at once: a pasted 5 under DecimalMinLen 2 is
        // displayed as "5.00", with the caret behind the 5.
        const char16_t* display;
        int caret;
        const char16_t* plain;
    } cases[] = {
        {"a number", {}, u"", 0, 0, u"1234.5", 1, u"1,234.5", 7, u"1234.5"},
        {"over a selection", {}, u"1234", 0, 5, u"99", 1, u"99", 2, u"99"},
        {"at the caret", {}, u"1234", 5, 5, u"5", 1, u"12,345", 6, u"12345"},
        {"a sign first, order 1", {}, u"", 0, 0, u"-12", 1, u"-12", 3, u"-12"},
        {"a sign first, order 2", Order(2), u"", 0, 0, u"-12", 1, u"- 12", 4, u"-12"},
        {"a sign first, order 3, before digits", Order(3), u"34", 0, 0, u"-12", 1, u"1,234-", 3,
         u"-1234"},
        {"a sign later is skipped", {}, u"", 0, 0, u"1-2", 1, u"12", 2, u"12"},
        {"one decimal separator", {}, u"", 0, 0, u"1.2.3", 1, u"1.23", 4, u"1.23"},
        {"value padded, display with it", {-2, -2, -2, 2}, u"", 0, 0, u"5", 1, u"5.00", 1, u"5.00"},
        {"nothing usable", {}, u"12", 2, 2, u"abc", 1, u"12", 2, u"12"},
        {"limits hold", {-2, -2, 3}, u"", 0, 0, u"123456", 1, u"123", 3, u"123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = NumberEngine(c.settings);
        e->SetValue(c.value);
        // Taken before the paste, because InsertText must keep exactly this display as the undo
        // text, also when the paste had nothing usable.
        const std::u16string shown = Display(*e);
        e->SetSel(c.start, c.end);
        EXPECT_EQ(c.result, e->InsertText(c.pasted));
        EXPECT_EQ(c.display, Display(*e));
        EXPECT_EQ(c.caret, e->GetSelStart());
        EXPECT_EQ(c.plain, Value(*e));
        EXPECT_EQ(shown, Text(e->GetUndoText()));
    }
}

// Undo exchanges the display with the undo text, so a second Ctrl+Z brings the edit back. The
// value is not stored alongside; it is worked out from the restored display, which is why "1,234"
// must come back as 1234.
TEST(MaskNumberUndo, ValueIsThePlainFormOfWhatIsShown) {
    auto e = NumberEngine({});
    e->SetValue(u"1234");
    e->SetSel(5, 5);
    e->InsertText(u"5");
    ASSERT_EQ(u"12,345", Display(*e));
    EXPECT_EQ(1, e->OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0));
    EXPECT_EQ(u"1,234", Display(*e));
    EXPECT_EQ(u"1234", Value(*e));
    EXPECT_EQ(u"12,345", Text(e->GetUndoText()));
    // The caret stood at 6 behind "12,345"; the restored "1,234" has five characters, so it must
    // have moved in.
    EXPECT_LE(e->GetSelStart(), 5);
    // And back again.
    EXPECT_EQ(1, e->OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0));
    EXPECT_EQ(u"12,345", Display(*e));
    EXPECT_EQ(u"12345", Value(*e));

    // Deleting keeps the display it replaced for undo.
    e->SetSel(0, 2);
    e->DeleteSelection();
    EXPECT_EQ(u"345", Display(*e));
    // The selection took the "12" in front of the comma; undo keeps the display from before,
    // separators included.
    EXPECT_EQ(u"12,345", Text(e->GetUndoText()));
    e->OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0);
    EXPECT_EQ(u"12345", Value(*e));
}

// SetValue formats the display but returns its text untouched, even "abc", which shows as nothing.
// The value is rebuilt by a later edit: in the key table a mere Backspace at 0 turns "007" into
// "7".
TEST(MaskNumberEngine, SetValueKeepsItsText) {
    struct Case {
        Settings settings;
        const char16_t* value;
        const char16_t* display;
    } cases[] = {
        {{}, u"007.500", u"7.5"}, {{}, u"1,234.5", u"1,234.5"}, {{}, u"", u""},
        {{}, u"abc", u""},        {{}, u"12-", u"-12"},         {{-2, -2, -2, 2}, u"3", u"3.00"},
    };
    for (const auto& c : cases) {
        auto e = NumberEngine(c.settings);
        e->SetSel(0, 0);
        e->SetValue(c.value);
        EXPECT_EQ(c.display, Display(*e));
        EXPECT_EQ(c.value, Value(*e));
        // The caret was put at 0 in the empty entry and stays there; setting a value does not move
        // it to the end.
        EXPECT_EQ(0, e->GetSelStart());
        EXPECT_EQ(0, e->GetSelEnd());
    }
}

// MaxLength counts digits without the point, so "12.34" fills 4, and the 0 of "0.1" counts. With
// DigitLen and DecimalLen both parts must be full: "12.45" is one short for 3 and 2. With DigitLen
// 0 the leading 0 does not matter, and with both at 0 the empty entry is already complete. Without
// limits a number is not complete, however long.
TEST(MaskNumberEngine, IsComplete) {
    struct Case {
        Settings settings;
        const char16_t* value;
        int complete;
    } cases[] = {
        {{-2, -2, 4}, u"1234", 1}, {{-2, -2, 4}, u"123", 0}, {{-2, -2, 4}, u"12.34", 1},
        {{3, 2}, u"123.45", 1},    {{3, 2}, u"123.4", 0},    {{3, 2}, u"12.45", 0},
        {{0, 2}, u"0.12", 1},      {{0, 2}, u"0.1", 0},      {{-2, -2, 2}, u"0.1", 1},
        {{}, u"123456789", 0},     {{0, 0}, u"", 1},
    };
    for (const auto& c : cases) {
        auto e = NumberEngine(c.settings);
        e->SetValue(c.value);
        EXPECT_EQ(c.complete, e->IsComplete())
            << std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value));
    }
}

TEST(MaskNumberEngine, SelectedTextWithoutSeparators) {
    auto e = NumberEngine({});
    e->SetValue(u"-1234567.25");
    struct Case {
        int start, end;
        const char16_t* text;
    } cases[] = {{0, 6, u"-1234"}, {6, 0, u"-1234"}, {3, 3, u""}, {10, 20, u".25"}};
    for (const auto& c : cases) {
        e->SetSel(c.start, c.end);
        EXPECT_EQ(c.text, Text(e->GetSelText()));
    }
}

TEST(MaskNumberEngine, SettingsReadBack) {
    auto e = NumberEngine({});
    struct Case {
        // As text, "1" and "true" in any case switch the commas on. The whole text must match, so
        // "TRUE " with its space and "TRU" switch them off.
        const char16_t* text;
        int comma;
    } commas[] = {{u"TRUE", 1}, {u"true", 1}, {u"1", 1},    {u"yes", 0},
                  {u"0", 0},    {u"", 0},     {u"FALSE", 0}, {u"tRuE", 1},
                  {u"TRUE ", 0}, {u"TRU", 0}};
    for (const auto& c : commas) {
        SetText(*e, u"DisplayComma", c.text);
        EXPECT_EQ(c.comma, e->GetProperty(u"DisplayComma").ToInteger());
    }
    SetText(*e, u"DecimalLen", u"3");
    SetInt(*e, u"DigitLen", 5);
    SetInt(*e, u"DecimalMinLen", 1);
    EXPECT_EQ(3, e->GetProperty(u"DecimalLen").ToInteger());
    EXPECT_EQ(5, e->GetProperty(u"DigitLen").ToInteger());
    EXPECT_EQ(1, e->GetProperty(u"DecimalMinLen").ToInteger());
    // The defaults without settings: -1 leaves DigitLen and DecimalLen open, since 0 there forbids
    // digits, while MaxLength is open at 0.
    Xe_MENumLogic fresh;
    EXPECT_EQ(1, fresh.GetProperty(u"DisplayComma").ToInteger());
    EXPECT_EQ(0, fresh.GetProperty(u"MaxLength").ToInteger());
    EXPECT_EQ(-1, fresh.GetProperty(u"DecimalLen").ToInteger());
    EXPECT_EQ(-1, fresh.GetProperty(u"DigitLen").ToInteger());
    EXPECT_EQ(0, fresh.GetProperty(u"DecimalMinLen").ToInteger());
}

// Taken literally, a DecimalMinLen of 0x7fffffff would pad the value with some two billion zeros.
// Loading, typing and pasting must each keep the texts short, also when the other limits are as
// large and do not hold the padding back.
TEST(MaskNumberEngine, HostileLimitsAreBounded) {
    struct Case {
        int decimalMinLen, maxLength, digitLen;
    } cases[] = {{0x7fffffff, -2, -2},
                 {0x7fffffff, 5, -2},
                 {0x7fffffff, 0x7fffffff, 0x7fffffff},
                 {0x7fffffff, 0x7fffffff, -2}};
    for (const auto& c : cases) {
        Settings s;
        s.decimalMinLen = c.decimalMinLen;
        s.maxLength = c.maxLength;
        s.digitLen = c.digitLen;
        auto e = NumberEngine(s);
        e->SetValue(u"1");
        // The display is padded by now, so position 1 lies between the 1 and its fraction, not at
        // the end.
        e->SetSel(1, 1);
        e->OnChar(u'2');
        e->InsertText(u"345");
        // Indexing an empty string here gives a null character, so a lost value fails the
        // comparison instead of reading past the text.
        EXPECT_EQ(u'1', Value(*e)[0]);
        // The 200 is a generous bound of the test, not the engine's exact limit.
        EXPECT_LT(Value(*e).size(), 200u);
        EXPECT_LT(Display(*e).size(), 200u);
    }
}

} // namespace
