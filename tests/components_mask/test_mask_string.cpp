// The string engine: masks, typing over placeholders and literals, values read and
// built, deleting, pasting and undo.
#include <gtest/gtest.h>

#include "mask_test_util.h"

namespace {

// Drives a string mask engine through its own calls: a test builds it from a mask, gives it a
// value and a selection, types, pastes or deletes, then compares the results. Three texts are kept
// apart: the display with literals and placeholders, the cells with one entry per mask place, and
// the plain value, which edits rebuild from the cells. SetValue moves the caret, so a selection is
// set after it. Narrow only makes texts printable in failure messages.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? (char)c : '?';
    return out;
}

// Quotes make class characters literal and are dropped, so '#A'#A reads back as #A#A though only
// its last two places are placeholders. A backslash escapes inside quotes but is an ordinary
// literal outside them, and an unclosed quote runs to the end of the mask.
TEST(MaskStringMask, ClassesLiteralsAndQuotes) {
    struct Case {
        const char16_t* mask;
        const char16_t* chars; // GetProperty("Mask")
        const char16_t* display;
    } cases[] = {
        {u"###-####", u"###-####", u"___-____"},
        {u"'ID'###", u"ID###", u"ID___"},
        {u"'it\\'s'#", u"it's#", u"it's_"},
        {u"'a\\\\b'", u"a\\b", u"a\\b"},
        {u"\\#", u"\\#", u"\\_"},
        {u"'#A'#A", u"#A#A", u"#A__"},
        {u"@*9AZaz", u"@*9AZaz", u"_______"},
        {u"(999) 99", u"(999) 99", u"(___) __"},
        {u"'open", u"open", u"open"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        auto e = StringEngine(c.mask);
        EXPECT_EQ(c.chars, Text(e->GetProperty(u"Mask").ToString())) << Narrow(c.mask);
        // The display is built when a value is set, not when the mask changes, so even the empty
        // value has to be set before the placeholders can be compared.
        e->SetValue(u"");
        EXPECT_EQ(c.display, Display(*e)) << Narrow(c.mask);
    }
}

TEST(MaskStringTyping, Table) {
    struct Case {
        const char* label;
        const char16_t* mask;
        const char16_t* value;
        // The selection is half-open and counts display places, literals included: 1 to 6 of
        // 123-4567 covers 2, 3, the literal, 4 and 5, leaving 1__-__67 before the typed 9 lands at
        // place 1.
        int start, end;
        const char16_t* keys;
        // One digit per typed character. 1 means the engine changed something, which includes a
        // refused character that emptied a selection.
        const char* results;
        const char16_t* display;
        int caret;
        const char16_t* plain;
    } cases[] = {
        {"digits step over the literal", u"###-####", u"", 0, 0, u"123", "111", u"123-____", 4,
         u"123"},
        {"a letter where a digit goes", u"###-####", u"123", 4, 4, u"x", "0", u"123-____", 4,
         u"123"},
        {"caret on a literal types at the next placeholder", u"###-####", u"123", 3, 3, u"4", "1",
         u"123-4___", 5, u"1234"},
        {"upper-case class", u"AA", u"", 0, 0, u"ab", "11", u"AB", 2, u"AB"},
        {"lower-case class", u"zz", u"", 0, 0, u"Q7", "11", u"q7", 2, u"q7"},
        {"letters only", u"**", u"", 0, 0, u"1aB", "011", u"aB", 2, u"aB"},
        {"only ASCII letters and digits", u"*9", u"", 0, 0, u"\u00e9\uff11\u0130a1", "00011", u"a1",
         2, u"a1"},
        {"printable ASCII only", u"@@", u"", 0, 0, u"\u00e9 ~", "011", u" ~", 2, u" ~"},
        {"a full mask takes nothing more", u"##", u"12", 2, 2, u"3", "0", u"12", 2, u"12"},
        {"a selection is emptied, then typed into", u"###-####", u"1234567", 1, 6, u"9", "1",
         u"19_-__67", 2, u"1967"},
        {"a refused character still empties the selection", u"###", u"123", 0, 2, u"x", "1", u"__3",
         0, u"3"},
        {"codes below 30, and controls for the class, refused", u"@@", u"", 0, 0, u"\x1d\x1e", "00",
         u"__", 0, u""},
        {"without a mask nothing is typed", u"", u"", 0, 0, u"1a", "00", u"", 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = StringEngine(c.mask);
        e->SetValue(c.value);
        e->SetSel(c.start, c.end);
        EXPECT_EQ(c.results, Type(*e, c.keys));
        EXPECT_EQ(c.display, Display(*e));
        EXPECT_EQ(c.caret, e->GetSelStart());
        EXPECT_EQ(c.caret, e->GetSelEnd());
        EXPECT_EQ(c.plain, Value(*e));
    }
}

TEST(MaskStringValue, ReadAndBuilt) {
    struct Case {
        const char16_t* mask;
        const char16_t* fill; // FillMaskChar
        // With a blank as fill, 0 keeps the filled holes, 1 drops them at the front and 2 at the
        // end. Under 3 the cells of "1 2" give "1 2 ", which loses the last blank but keeps the
        // inner one.
        int trim;
        const char16_t* value;
        const char16_t* display;
        // Cells keep the letter as it was given: ZZ shows ab as AB yet builds ab. A hole builds
        // the fill character, or nothing when there is none, so 1_3-4567 gives 134567.
        const char16_t* plain; // built from the cells
        // Setting a value puts the caret on the first empty place, or behind the last placeholder
        // when none is empty.
        int caret;
    } cases[] = {
        {u"###-####", u"", 0, u"1234567", u"123-4567", u"1234567", 8},
        {u"###-####", u"", 0, u"123-4567", u"123-4567", u"1234567", 8},
        {u"###-####", u"", 0, u"12x3", u"123-____", u"123", 4},
        // Display form is read place by place: a hole stays a hole.
        {u"###-####", u"", 0, u"1_3-4567", u"1_3-4567", u"134567", 1},
        {u"AA", u"", 0, u"ab", u"__", u"", 0},
        {u"ZZ", u"", 0, u"ab", u"AB", u"ab", 2},
        {u"####", u"", 0, u"12", u"12__", u"12", 2},
        {u"####", u" ", 0, u"12", u"12__", u"12  ", 2},
        {u"####", u" ", 2, u"12", u"12__", u"12", 2},
        {u"####", u" ", 1, u" 12", u"_12_", u"12 ", 0},
        {u"####", u" ", 3, u"1 2", u"1_2_", u"1 2", 1},
        {u"####", u"*", 0, u"1*23", u"1_23", u"1*23", 1},
    };
    for (const auto& c : cases) {
        auto e = StringEngine(c.mask);
        // The fill character must be set before the value, because it also marks holes while
        // reading: with * as fill, 1*23 leaves the second place empty.
        SetText(*e, u"FillMaskChar", c.fill);
        SetInt(*e, u"TrimType", c.trim);
        e->SetValue(c.value);
        EXPECT_EQ(c.display, Display(*e)) << Narrow(c.value);
        EXPECT_EQ(c.value, Value(*e)) << Narrow(c.value); // SetValue keeps its text
        EXPECT_EQ(c.caret, e->GetSelStart()) << Narrow(c.value);
        // The value is built from the cells here because Value still returns the text as it was
        // set; for 12x3 the two differ, 12x3 against 123.
        EXPECT_EQ(c.plain, e->BuildValue(e->GetCells())) << Narrow(c.value);
    }
}

TEST(MaskStringValue, SameCellsFromValueAndDisplayForm) {
    auto a = StringEngine(u"###-####"), b = StringEngine(u"###-####");
    a->SetValue(u"1234567");
    b->SetValue(u"123-4567");
    EXPECT_EQ(a->GetCells(), b->GetCells());
    EXPECT_EQ(u"123-4567", Display(*a));
    EXPECT_EQ(u"123-4567", Display(*b));
}

// Reading a value does not change case to suit the class, whereas typing the same ab into AA gives
// AB.
TEST(MaskStringSteps, ParseValueKeepsCellsEmptyForTheWrongCase) {
    auto e = StringEngine(u"AA");
    const std::u16string cells = e->ParseValue(u"ab");
    ASSERT_EQ(2u, cells.size());
    EXPECT_EQ(Xe_MEStrLogic::kEmptyCell, cells[0]);
    EXPECT_EQ(Xe_MEStrLogic::kEmptyCell, cells[1]);
}

TEST(MaskStringSteps, Positions) {
    // Placeholders stand at 1, 2 and 4, literals at 0, 3 and 5. Both searches look strictly beyond
    // the given place, and a search forward that finds nothing gives 5, one behind the last
    // placeholder and not the mask's length of 6.
    auto e = StringEngine(u"-##-#-");
    const std::u16string empty = e->ParseValue(u"");
    const std::u16string full = e->ParseValue(u"123");
    struct Case {
        int p, next, prev;
    } cases[] = {{-1, 1, 1}, {0, 1, 1}, {1, 2, 1}, {2, 4, 1}, {3, 4, 2}, {4, 5, 2}, {9, 5, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.next, e->NextPlaceholder(empty, c.p)) << c.p;
        // Before the first placeholder the previous one is the first empty place.
        EXPECT_EQ(c.prev, e->PrevPlaceholder(empty, c.p)) << c.p;
    }
    EXPECT_EQ(1, e->FirstEmptyPos(empty));
    EXPECT_EQ(5, e->FirstEmptyPos(full));
    // No placeholder lies before 1, so the search falls back to the first empty place. In full
    // cells that is 5, which is behind the place asked about.
    EXPECT_EQ(5, e->PrevPlaceholder(full, 1));

    // Without placeholders the two end positions differ: the first empty place is 0, while the
    // search forward gives the mask's length, 2.
    auto literals = StringEngine(u"-/");
    EXPECT_EQ(0, literals->FirstEmptyPos(u"-/"));
    EXPECT_EQ(2, literals->NextPlaceholder(u"-/", 0));
    EXPECT_EQ(0, literals->PrevPlaceholder(u"-/", 2));
}

TEST(MaskStringSteps, ClearRangeAndPutChar) {
    auto e = StringEngine(u"##-##");
    std::u16string cells = e->ParseValue(u"1234");
    std::u16string display = e->BuildDisplay(cells);
    // Clears places 1 and 3, steps over the literal at 2 and returns the first place cleared. The
    // display and the cells are changed together, which the rebuilt display below confirms.
    EXPECT_EQ(1, e->ClearRange(display, cells, 1, 4));
    EXPECT_EQ(u"1_-_4", display);
    EXPECT_EQ(u"1_-_4", e->BuildDisplay(cells));
    // A range holding no placeholder clears nothing and returns the next place to type at, 3.
    EXPECT_EQ(2, e->ClearRange(display, cells, 2, 3)); // only a literal
    EXPECT_EQ(3, e->ClearRange(display, cells, 3, 3));

    // The return value is the place for the next character: after 1 comes 3, since 2 is a literal.
    // A refused character returns its own place, so a caller can try the next character there.
    EXPECT_EQ(3, e->PutChar(cells, u'7', 1));
    EXPECT_EQ(3, e->PutChar(cells, u'x', 3)); // refused
    EXPECT_EQ(4, e->PutChar(cells, u'8', 3));
    EXPECT_EQ(u"17-84", e->BuildDisplay(cells));
    EXPECT_EQ(3, e->PutChar(cells, u'x', 2)); // a literal takes it unseen
    EXPECT_EQ(u"17-84", e->BuildDisplay(cells));
    EXPECT_EQ(5, e->PutChar(cells, u'x', 9));
}

TEST(MaskStringKeys, BackspaceAndDelete) {
    struct Case {
        const char* label;
        const char16_t* value;
        int start, end;
        int key;
        // The return value of OnKeyDown. It is 0 only for backspace at the very start; moving over
        // a literal and delete at the end both return 1 although no cell changes.
        int result;
        const char16_t* display;
        int caret;
        const char16_t* plain;
    } cases[] = {
        {"backspace at 0", u"1234567", 0, 0, XE_MASK_KEY_BACK, 0, u"123-4567", 0, u"1234567"},
        {"backspace clears the place before", u"1234567", 2, 2, XE_MASK_KEY_BACK, 1, u"1_3-4567", 1,
         u"134567"},
        {"backspace over the literal only moves", u"1234567", 4, 4, XE_MASK_KEY_BACK, 1,
         u"123-4567", 3, u"1234567"},
        {"backspace over a selection", u"1234567", 1, 5, XE_MASK_KEY_BACK, 1, u"1__-_567", 1,
         u"1567"},
        {"delete at the end", u"1234567", 8, 8, XE_MASK_KEY_DELETE, 1, u"123-4567", 8, u"1234567"},
        {"delete the place after", u"1234567", 0, 0, XE_MASK_KEY_DELETE, 1, u"_23-4567", 0,
         u"234567"},
        {"delete a reversed selection", u"1234567", 6, 2, XE_MASK_KEY_DELETE, 1, u"12_-__67", 2,
         u"1267"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = StringEngine(u"###-####");
        e->SetValue(c.value);
        e->SetSel(c.start, c.end);
        EXPECT_EQ(c.result, e->OnKeyDown(c.key, 0, 0, 0));
        EXPECT_EQ(c.display, Display(*e));
        EXPECT_EQ(c.caret, e->GetSelStart());
        EXPECT_EQ(c.caret, e->GetSelEnd());
        EXPECT_EQ(c.plain, Value(*e));
    }
}

TEST(MaskStringKeys, DeleteSelectionKeepsTheRangeSelected) {
    auto e = StringEngine(u"###-####");
    e->SetValue(u"1234567");
    e->SetSel(5, 1);
    // The bounds were given in reverse and are put in order. Unlike the backspace and delete keys,
    // which leave a bare caret at the start, this call keeps 1 to 5 selected.
    EXPECT_EQ(0, e->DeleteSelection());
    EXPECT_EQ(u"1__-_567", Display(*e));
    EXPECT_EQ(1, e->GetSelStart());
    EXPECT_EQ(5, e->GetSelEnd());
    EXPECT_EQ(u"123-4567", Text(e->GetUndoText()));
    // Nothing selected: nothing happens, the undo text included.
    e->SetUndoText(u"kept");
    e->SetSel(2, 2);
    e->DeleteSelection();
    EXPECT_EQ(u"kept", Text(e->GetUndoText()));
}

TEST(MaskStringPaste, Table) {
    struct Case {
        const char* label;
        const char16_t* value;
        int start, end;
        const char16_t* pasted;
        const char16_t* display;
        int caret;
        const char16_t* plain;
    } cases[] = {
        {"a number over the literal", u"", 0, 0, u"1234567", u"123-4567", 8, u"1234567"},
        {"refused characters are tried at the same place", u"", 0, 0, u"1a-2b3", u"123-____", 4,
         u"123"},
        {"over a selection", u"1234567", 4, 8, u"99", u"123-99__", 6, u"12399"},
        {"past the end", u"1234567", 8, 8, u"8", u"123-4567", 8, u"1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = StringEngine(u"###-####");
        e->SetValue(c.value);
        // Taken before the paste, because the undo text must be the display as it stood before the
        // selection was emptied and not the half-edited one.
        const std::u16string shown = Display(*e);
        e->SetSel(c.start, c.end);
        // The result is 0 in each case, even when nothing fits, so it does not tell how much of
        // the text was taken.
        EXPECT_EQ(0, e->InsertText(c.pasted));
        EXPECT_EQ(c.display, Display(*e));
        EXPECT_EQ(c.caret, e->GetSelStart());
        EXPECT_EQ(c.plain, Value(*e));
        EXPECT_EQ(shown, Text(e->GetUndoText()));
    }
}

TEST(MaskStringUndo, ValueIsBuiltFromTheCells) {
    auto e = StringEngine(u"###-####");
    e->SetValue(u"123456");
    e->SetSel(7, 7);
    e->InsertText(u"7");
    ASSERT_EQ(u"123-4567", Display(*e));
    ASSERT_EQ(u"1234567", Value(*e));
    EXPECT_EQ(1, e->OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0));
    EXPECT_EQ(u"123-456_", Display(*e));
    EXPECT_EQ(u"123456", Value(*e));
    // Undo swaps: the text it replaces becomes the new undo text, this time as the plain value and
    // not in display form. Both forms read into the same cells, so a second undo restores
    // 123-4567.
    EXPECT_EQ(u"1234567", Text(e->GetUndoText()));
    EXPECT_EQ(8, e->GetSelStart()); // the caret stays
    // Undo again brings the last value back.
    e->OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0);
    EXPECT_EQ(u"123-4567", Display(*e));
    EXPECT_EQ(u"1234567", Value(*e));
}

TEST(MaskStringEngine, SelectedTextAndCompleteness) {
    // The first # is quoted, so the placeholders are at 2, 3 and 6, and 12x is shown as (#12)-x.
    auto e = StringEngine(u"'(#'##)-a");
    e->SetValue(u"12x");
    EXPECT_EQ(u"(#12)-x", Display(*e));
    // An end of -1 selects up to the end of the text.
    e->SetSel(0, -1);
    EXPECT_EQ(u"12x", Text(e->GetSelText()));
    e->SetSel(5, 1);
    // Places 1 to 4 are #12), but the selected text leaves out literals, the quoted # among them.
    EXPECT_EQ(u"12", Text(e->GetSelText()));
    EXPECT_EQ(1, e->IsComplete());
    e->SetSel(3, 4);
    e->DeleteSelection();
    EXPECT_EQ(0, e->IsComplete());
    // An empty mask is never complete, while a mask of literals alone is, having no place left to
    // fill.
    EXPECT_EQ(0, StringEngine(u"")->IsComplete());
    EXPECT_EQ(1, StringEngine(u"--")->IsComplete());
}

TEST(MaskStringEngine, SettingsReadBack) {
    auto e = StringEngine(u"'x'#");
    // Only the first character of the text is used, so this reads back as a single *.
    SetText(*e, u"DisplayMaskChar", u"*abc");
    SetText(*e, u"FillMaskChar", u" ");
    SetInt(*e, u"TrimType", 3);
    EXPECT_EQ(u"x#", Text(e->GetProperty(u"Mask").ToString()));
    EXPECT_EQ(u"*", Text(e->GetProperty(u"DisplayMaskChar").ToString()));
    EXPECT_EQ(u" ", Text(e->GetProperty(u"FillMaskChar").ToString()));
    EXPECT_EQ(3, e->GetProperty(u"TrimType").ToInteger());
    e->SetValue(u"");
    EXPECT_EQ(u"x*", Display(*e));
    // An empty text names no display character; the fill character it clears.
    SetText(*e, u"DisplayMaskChar", u"");
    SetText(*e, u"FillMaskChar", u"");
    EXPECT_EQ(u"*", Text(e->GetProperty(u"DisplayMaskChar").ToString()));
    EXPECT_EQ(u"", Text(e->GetProperty(u"FillMaskChar").ToString()));
}

TEST(MaskStringEngine, NewMaskLeavesTheTextsUntilTheValueIsSetAgain) {
    auto e = StringEngine(u"###");
    e->SetValue(u"123");
    SetText(*e, u"Mask", u"##-##");
    EXPECT_EQ(u"123", Display(*e));
    EXPECT_EQ(u"123", Value(*e));
    // Typing works on the new mask at once, and the display follows it.
    e->SetSel(0, 0);
    EXPECT_EQ(1, e->OnChar(u'9'));
    // Five is the length of ##-##; before the key the display still had the three characters of
    // the old mask.
    EXPECT_EQ(5, Display(*e).size());
    e->SetValue(u"1234");
    EXPECT_EQ(u"12-34", Display(*e));
}

} // namespace
