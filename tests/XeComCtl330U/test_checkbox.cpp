// Check boxes of form documents: the value between the box, the bound column or form
// variable and the script with its two value texts, the label from an expression or a
// domain element, what they save, where their window paints box and label, and the
// user's click with its write to the binding.
#include <xeport/btnctl.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include <cstdio>

#include "components/XeCheckBox/Xe_CheckBox.h"
#include "components/XeCheckBox/Xe_CheckBoxWnd32.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "button_fixtures.h"

namespace {

using namespace buttontest;

// A dataset of flags, "Y" in its one row; "empty" has the column but no row.
const std::u16string kDatasets =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='flag' type='STRING' size='2'/>"
    u"<record><flag>Y</flag></record></Contents></Dataset>"
    u"<Dataset Id='empty'><Contents><colinfo id='flag' type='STRING' size='2'/></Contents>"
    u"</Dataset></Datasets>";

// Left, width and height are fixed, so tests with several boxes space them by the top alone, for
// instance 10, 40 and 70 with a height of 20. The painting tests depend on the width of 100 and
// the height of 20 in their expected coordinates.
std::u16string Box(const char16_t* id, int top, const std::u16string& extra = u"") {
    return Element(u"XeCheckBox", id, 10, top, 100, 20, extra);
}

// A box bound to the flags through "Y" and "N", with a handler of its clicks.
const char16_t kBoundYN[] =
    u"BindDataset='ds' Column='flag' TrueValue='Y' FalseValue='N' OnClick='fnClick'";
const char16_t kClickScript[] = u"function fnClick(obj, value) {}";

class CheckBoxTest : public ButtonOnForm {
protected:
    LONG Set(const WCHAR* id, const WCHAR* property, const Xe_Variant& value) {
        Xe_Component* part = form->Part(id);
        return part ? part->SetProperty(Xe_WString(property), nullptr, value) : -1;
    }
    // Gives null both for an id the form does not have and for a component that is not a check
    // box, since dynamic_cast of a null pointer is null.
    Xe_CheckBoxWnd32* Window(const WCHAR* id) {
        auto* box = dynamic_cast<Xe_CheckBox*>(form->Part(id));
        return box ? box->GetCheckWnd() : nullptr;
    }
    // Reads the state from the window object, not from the component's Value, so a test can tell
    // when the two disagree. The box must exist with its window, because the pointer is used
    // unchecked.
    int Shown(const WCHAR* id) { return Window(id)->GetCheckState(); }
};

// One rectangle of a logged call: the four numbers after the skipped words.
RECT RectOf(const std::string& call, int skip) {
    // Each pass moves just past the next space. For "DrawFrameControl 0 4 13 17" one skip lands on
    // the first 0 and gives left 0, top 4, right 13, bottom 17. The call needs at least as many
    // spaces as words to skip: a failed find gives npos, and adding 1 wraps to the start of the
    // string.
    RECT r{};
    size_t at = 0;
    for (int i = 0; i < skip; ++i) at = call.find(' ', at) + 1;
    std::sscanf(call.c_str() + at, "%d %d %d %d", (int*)&r.left, (int*)&r.top, (int*)&r.right,
                (int*)&r.bottom);
    return r;
}

// A value counts as checked when it matches TrueValue without regard to case, or is "1" or "true".
// Other text counts as unchecked, so "X" reads back as "N" and "yes" as "0". The N rows put the
// box back to unchecked, which makes the following "true" and "1" real changes.
TEST_F(CheckBoxTest, ValueTextsTranslateBothWays) {
    ASSERT_EQ(0, form->Build(Box(u"yn", 10, u"TrueValue='Y' FalseValue='N'") + Box(u"plain", 40)));
    // A new box is checked, its label right of the box.
    EXPECT_EQ("1", Prop(u"plain", u"Value"));
    EXPECT_EQ("RIGHT", Prop(u"plain", u"Align"));
    EXPECT_EQ(1, Shown(u"plain"));
    struct Case {
        const WCHAR* id;
        const WCHAR* value;
        const char* reads;
    } cases[] = {
        {u"yn", u"y", "Y"},       {u"yn", u"N", "N"},        {u"yn", u"X", "N"},
        {u"yn", u"true", "Y"},    {u"yn", u"N", "N"},        {u"yn", u"1", "Y"},
        {u"plain", u"0", "0"},    {u"plain", u"TRUE", "1"},  {u"plain", u"yes", "0"},
        {u"plain", u"True", "1"}, {u"plain", u"FALSE", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.id) + " " + U8(c.value));
        ASSERT_EQ(0, Put(c.id, u"Value", c.value));
        EXPECT_EQ(c.reads, Prop(c.id, u"Value"));
        // The expected window state is worked out from the text the row should read: "Y" and "1"
        // are the checked texts of the two boxes. Another TrueValue in the table would have to be
        // added here.
        const bool checked = std::string(c.reads) == "Y" || std::string(c.reads) == "1";
        EXPECT_EQ(checked ? 1 : 0, Shown(c.id));
    }
    // New value texts translate nothing again: the checked box reads the new text.
    ASSERT_EQ(0, Put(u"yn", u"TrueValue", u"on"));
    EXPECT_EQ("on", Prop(u"yn", u"Value"));
    EXPECT_EQ(1, Shown(u"yn"));
    EXPECT_TRUE(Events("OnClick").empty());
}

// The one row holds "Y", so the bound box starts checked. The comparison is with the column's
// state and not the spelling: "y" means the same as the stored "Y" and leaves the cell alone,
// while "N" is written and raises OnClick.
TEST_F(CheckBoxTest, ABoundBoxWritesAndFiresOnlyForAChangeOfTheColumn) {
    ASSERT_EQ(0, form->Build(kDatasets + Box(u"bound", 10, kBoundYN) +
                                 Box(u"free", 40, u"OnClick='fnClick'"),
                             kClickScript));
    EXPECT_EQ("Y", Prop(u"bound", u"Value"));
    // An unbound box changes silently.
    ASSERT_EQ(0, Put(u"free", u"Value", u"FALSE"));
    EXPECT_TRUE(Events("OnClick").empty());
    // The column holds the state already: nothing is written, nothing fires.
    ASSERT_EQ(0, Put(u"bound", u"Value", u"y"));
    EXPECT_TRUE(Events("OnClick").empty());
    EXPECT_EQ("Y", form->Cell(u"ds", u"flag"));
    // The value as given reaches the column; OnClick gives the value text.
    ASSERT_EQ(0, Put(u"bound", u"Value", u"N"));
    EXPECT_EQ("N", form->Cell(u"ds", u"flag"));
    EXPECT_EQ(std::vector<std::string>{"OnClick(N)"}, Events("OnClick"));
    EXPECT_EQ(0, Shown(u"bound"));
    // A change of the column reaches the box without a write back or an event.
    form->events.clear();
    const Xe_Variant yes(u"Y");
    // This write goes through the dataset component, which passes the change on to the bound box.
    // Row 0 is the current row, so the box follows at once.
    form->GetDatasetComp(u"ds")->SetColumn(0, Xe_WString(u"flag"), &yes, nullptr, -1);
    EXPECT_EQ("Y", Prop(u"bound", u"Value"));
    EXPECT_EQ(1, Shown(u"bound"));
    EXPECT_TRUE(Events("OnClick").empty());
}

// The four boxes differ in where the binding breaks. A missing column in a dataset with a row and
// a missing form variable make the setter fail, each with its own code. The dataset without rows
// gives 0 and keeps the value, although its column is missing too.
TEST_F(CheckBoxTest, AMissingColumnOrVariableEndsTheSetterWithItsCode) {
    ASSERT_EQ(0, form->Build(kDatasets + Box(u"rows", 10, u"BindDataset='ds' Column='none'") +
                             Box(u"norows", 40, u"BindDataset='empty' Column='none'") +
                             Box(u"var", 70, u"BindDataset='__VARBIND__' Column='missing'") +
                             Box(u"nods", 100, u"BindDataset='nowhere' Column='flag'")));
    // Building the form can itself report codes for these broken bindings, so the list is emptied
    // before the counted assignment.
    form->codes.clear();
    EXPECT_EQ((LONG)0x83b01109, Put(u"rows", u"Value", u"FALSE"));
    EXPECT_EQ(1, form->Reported((int)0x83b01109));
    EXPECT_EQ(0, Put(u"norows", u"Value", u"FALSE"));
    EXPECT_EQ("1", Prop(u"norows", u"Value")); // unchanged
    EXPECT_EQ((LONG)0x83b03110, Put(u"var", u"Value", u"FALSE"));
    // A missing dataset is told, and the value is taken.
    form->codes.clear();
    EXPECT_EQ(0, Put(u"nods", u"Value", u"FALSE"));
    EXPECT_EQ(1, form->Reported((int)0x83b01105));
    EXPECT_EQ("0", Prop(u"nods", u"Value"));
}

// With __VARBIND__ as the dataset, Column names a variable of the form's script. The variable
// starts as "on", which is the TrueValue, so assigning "off" is a change: the variable takes the
// text and OnClick is raised with it.
TEST_F(CheckBoxTest, AFormVariableTakesTheValueAsGiven) {
    ASSERT_EQ(0, form->Build(Box(u"var", 10,
                                 u"BindDataset='__VARBIND__' Column='v' TrueValue='on' "
                                 u"FalseValue='off' OnClick='fnClick'"),
                             u"var v = \"on\";\nfunction fnClick(obj, value) {}"));
    ASSERT_EQ(0, Put(u"var", u"Value", u"off"));
    EXPECT_EQ("off", form->Var(u"v"));
    EXPECT_EQ(std::vector<std::string>{"OnClick(off)"}, Events("OnClick"));
}

// A row the edit check refuses: the box shows what the row holds, stays disabled, and
// the next accepted value enables it again.
TEST_F(CheckBoxTest, ARefusedValueShowsTheRowsStateAndDisablesTheBox) {
    // The row refuses edits once Editable is 0 and XPath is set. The assignment of "N" still
    // returns 0, but the box goes back to the cell's "Y", the window is disabled and no OnClick is
    // raised.
    ASSERT_EQ(0, form->Build(kDatasets + Box(u"b1", 10, kBoundYN), kClickScript));
    Xe_DatasetComp* ds = form->GetDatasetComp(u"ds");
    HWND hwnd = form->Wnd(u"b1");
    ds->Editable = 0;
    ds->XPath = u"/rows";
    ASSERT_EQ(0, Put(u"b1", u"Value", u"N"));
    EXPECT_EQ("Y", Prop(u"b1", u"Value"));
    EXPECT_EQ(1, Shown(u"b1"));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_EQ("Y", form->Cell(u"ds", u"flag"));
    EXPECT_TRUE(Events("OnClick").empty());
    // Without a current row the box shows unchecked.
    ds->SetRowPosition(-1);
    // With the position at -1 there is no cell to read back, so the box falls to unchecked and
    // Value reads the FalseValue "N", even though "Y" was assigned.
    ASSERT_EQ(0, Put(u"b1", u"Value", u"Y"));
    EXPECT_EQ("N", Prop(u"b1", u"Value"));
    EXPECT_EQ(0, Shown(u"b1"));
    // An accepted value enables the box again.
    ds->SetRowPosition(0);
    ds->Editable = 1;
    // Needs both the row position and Editable restored first. The cell still holds "Y" here, so
    // "N" is a real change that passes the edit check, reaches the cell and enables the window.
    ASSERT_EQ(0, Put(u"b1", u"Value", u"N"));
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    EXPECT_EQ("N", form->Cell(u"ds", u"flag"));
}

// An unknown word is treated differently by property. Align ignores "center" and stays LEFT,
// whereas TextAlign falls back to LEFT, as the empty text shows right after RIGHT. The word
// "center" reads back as CENTER from TextAlign but as MIDDLE from VAlign.
TEST_F(CheckBoxTest, AlignmentWordsOutsideTheirListsAreReadAsTheirRules) {
    ASSERT_EQ(0, form->Build(Box(u"b1", 10)));
    HWND hwnd = form->Wnd(u"b1");
    ASSERT_EQ(0, Put(u"b1", u"Align", u"left"));
    EXPECT_EQ("LEFT", Prop(u"b1", u"Align"));
    // Align is also kept as the BS_LEFTTEXT style bit of the window, which is set for LEFT and has
    // to be cleared again for RIGHT.
    EXPECT_NE(0, GetWindowLongW(hwnd, GWL_STYLE) & BS_LEFTTEXT);
    ASSERT_EQ(0, Put(u"b1", u"Align", u"center")); // ignored
    EXPECT_EQ("LEFT", Prop(u"b1", u"Align"));
    ASSERT_EQ(0, Put(u"b1", u"Align", u"Right"));
    EXPECT_EQ(0, GetWindowLongW(hwnd, GWL_STYLE) & BS_LEFTTEXT);
    struct Case {
        const WCHAR* property;
        const WCHAR* given;
        const char* reads;
    } cases[] = {
        {u"TextAlign", u"middle", "LEFT"}, {u"TextAlign", u"center", "CENTER"},
        {u"TextAlign", u"RIGHT", "RIGHT"}, {u"TextAlign", u"", "LEFT"},
        {u"VAlign", u"top", "TOP"},        {u"VAlign", u"center", "MIDDLE"},
        {u"VAlign", u"Bottom", "BOTTOM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.property) + "=" + U8(c.given));
        ASSERT_EQ(0, Put(u"b1", c.property, c.given));
        EXPECT_EQ(c.reads, Prop(u"b1", c.property));
    }
    ASSERT_EQ(0, Put(u"b1", u"Appearance", u"flat"));
    EXPECT_NE(0, GetWindowLongW(hwnd, GWL_STYLE) & BS_FLAT);
}

// The blanks after the prefix and at the end go, while those inside the expression stay. The label
// holds the result "ab", and Text reads back the expression with its prefix.
TEST_F(CheckBoxTest, AnExpressionLabelIsTrimmedAndReadBackWithItsPrefix) {
    ASSERT_EQ(0, form->Build(Box(u"b1", 10, u"Text='expr:  \"a\" + \"b\"  '")));
    EXPECT_EQ("expr:\"a\" + \"b\"", Prop(u"b1", u"Text"));
    EXPECT_EQ("ab", U8(dynamic_cast<Xe_CheckBox*>(form->Part(u"b1"))->GetLabel()));
    EXPECT_EQ("ab", WindowText(u"b1"));
    // A plain text changes the label; the expression stays what Text reads and saves.
    ASSERT_EQ(0, Put(u"b1", u"Text", u"R&D"));
    // The ampersand is doubled in the window's text, because a button would otherwise take a
    // single one as the mark of a shortcut letter.
    EXPECT_EQ("R&&D", WindowText(u"b1"));
    EXPECT_EQ("expr:\"a\" + \"b\"", Prop(u"b1", u"Text"));
    EXPECT_EQ("expr:\"a\" + \"b\"", SavedAs(u"b1", "Text"));
}

// The two boxes show values that are saved and values that are left out. A property missing from
// the saved set means the box relies on its default when it is loaded, so changing a default
// changes what older documents show.
TEST_F(CheckBoxTest, SavesItsOwnValuesByItsOwnRules) {
    ASSERT_EQ(0, form->Build(Box(u"b1", 10,
                                 u"Align='LEFT' TrueValue='Y' Value='N' FalseValue='N' Text='x' "
                                 u"Appearance='flat' LeftMargin='-3' TextMargin='5' "
                                 u"TextAlign='right' VAlign='top'") +
                             Box(u"b2", 40, u"TextMargin='7' BottomMargin='2'")));
    const auto b1 = Saved(form->Part(u"b1"));
    EXPECT_EQ("LEFT", b1.at("Align"));
    EXPECT_EQ("Y", b1.at("TrueValue"));
    EXPECT_EQ("N", b1.at("FalseValue"));
    // The state is saved as the word FALSE and not as the FalseValue text "N". The second box is
    // checked, which is how a new box starts, so its Value is not saved.
    EXPECT_EQ("FALSE", b1.at("Value"));
    EXPECT_EQ("x", b1.at("Text"));
    EXPECT_EQ("FLAT", b1.at("Appearance"));
    EXPECT_EQ("-3", b1.at("LeftMargin"));
    // A margin of 5 is the default and is left out, while the 7 of the second box is saved. The
    // painting test shows the same default: the box ends at 13 and the label starts at 18.
    EXPECT_EQ(0u, b1.count("TextMargin"));
    EXPECT_EQ("RIGHT", b1.at("TextAlign"));
    EXPECT_EQ("TOP", b1.at("VAlign"));
    const auto b2 = Saved(form->Part(u"b2"));
    EXPECT_EQ(0u, b2.count("Align"));
    EXPECT_EQ(0u, b2.count("Value"));
    EXPECT_EQ(0u, b2.count("Appearance"));
    EXPECT_EQ("7", b2.at("TextMargin"));
    EXPECT_EQ("2", b2.at("BottomMargin"));
    EXPECT_EQ(0u, b2.count("VAlign"));
}

// ---- painting

TEST_F(CheckBoxTest, TheBoxAndTheLabelRoomFollowAlignAndTheMargins) {
    // The box is 13 wide in each row. With LeftMargin 4 it runs from 4 to 17, and TextMargin 2
    // starts the label at 19. On the left-label side, RightMargin 10 moves the box from 85 to 75
    // and the end of the label's room from 82 to 72.
    struct Case {
        const char16_t* attributes;
        int boxLeft, boxRight;   // the box drawn
        int roomLeft, roomRight; // the label's room, seen with left and right text
    } cases[] = {
        {u"Align='RIGHT'", 0, 13, 18, 100},
        {u"Align='LEFT'", 85, 98, 1, 82},
        {u"Align='RIGHT' LeftMargin='4' TextMargin='2'", 4, 17, 19, 100},
        {u"Align='LEFT' RightMargin='10'", 75, 88, 1, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        // A drawn text shows one edge of its room at a time: left-aligned text starts at the left
        // edge and right-aligned text ends at the right one. Each case is therefore built and
        // painted twice.
        for (const char16_t* textAlign : {u"Left", u"Right"}) {
            NewForm();
            ASSERT_EQ(0, form->Build(Box(u"b1", 10,
                                         std::u16string(c.attributes) + u" Text='ab' TextAlign='" +
                                             textAlign + u"'")));
            const auto calls = Repainted(form->Wnd(u"b1"));
            const auto boxes = Named(calls, "DrawFrameControl");
            const auto texts = TextsDrawn(calls);
            ASSERT_EQ(1u, boxes.size());
            ASSERT_EQ(1u, texts.size());
            // One skip passes the function name of the frame call; two pass the name and the
            // quoted label of the text call. That works because the label "ab" has no blank in it.
            const RECT box = RectOf(boxes[0], 1), label = RectOf(texts[0], 2);
            EXPECT_EQ(c.boxLeft, box.left);
            EXPECT_EQ(c.boxRight, box.right);
            if (textAlign[0] == u'L')
                EXPECT_EQ(c.roomLeft, label.left);
            else
                EXPECT_EQ(c.roomRight, label.right);
            // The box is centred on the label.
            EXPECT_EQ(label.top + (label.bottom - label.top) / 2 - 6, box.top);
            EXPECT_EQ(box.top + 13, box.bottom);
        }
    }
}

// The 16 pixel font below a top margin of 2 puts the label from 2 to 18. Its middle is 2 + 16 / 2
// = 10, and 6, half the box height of 13 rounded down, is taken off, so the box runs from 4 to 17.
TEST_F(CheckBoxTest, TheBoxIsCentredOnTheLabelNotOnTheArea) {
    ASSERT_EQ(0, form->Build(Box(
                     u"b1", 10, u"Text='ab' VAlign='Top' TopMargin='2' Font='Xe Fixed Test,-16'")));
    const auto calls = Repainted(form->Wnd(u"b1"));
    const RECT label = RectOf(TextsDrawn(calls).at(0), 2);
    const RECT box = RectOf(Named(calls, "DrawFrameControl").at(0), 1);
    EXPECT_EQ(2, label.top);
    EXPECT_EQ(18, label.bottom);
    EXPECT_EQ(4, box.top);
    EXPECT_EQ(17, box.bottom);
}

// The document's label is an a, a tab, an ampersand and a b. The tab is drawn as eight blanks, and
// DT_NOPREFIX keeps the single ampersand visible. Both boxes get the focus, but the one without
// text must draw no focus rectangle.
TEST_F(CheckBoxTest, TheLabelIsDrawnAsItStandsAndFocusedOnlyWhenItHasText) {
    ASSERT_EQ(0, form->Build(Box(u"named", 10, u"Text='a&#9;&amp;b'") + Box(u"empty", 40)));
    for (const WCHAR* id : {u"named", u"empty"}) {
        SCOPED_TRACE(U8(id));
        Focus(id);
        const auto calls = Repainted(form->Wnd(id));
        EXPECT_EQ(id[0] == u'n' ? 1u : 0u, Named(calls, "DrawFocusRect").size());
    }
    Focus(u"named");
    const auto texts = TextsDrawn(Repainted(form->Wnd(u"named")));
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(0u, texts[0].find("DrawTextW \"a        &b\""));
    // The flags are the last word of the logged call. Comparing the whole number also catches an
    // extra flag, which testing single bits would miss.
    EXPECT_EQ(std::to_string(DT_NOPREFIX | DT_SINGLELINE),
              texts[0].substr(texts[0].rfind(' ') + 1));
}

TEST_F(CheckBoxTest, TheBoxShowsItsStateTheLookAndADisabledWindow) {
    ASSERT_EQ(0, form->Build(Box(u"b1", 10, u"Value='FALSE'") +
                             Box(u"b2", 40, u"Appearance='Flat' Enable='FALSE'")));
    // Repaints the window and takes the last number of the frame call, the state flags handed to
    // DrawFrameControl. The at(0) throws if no box was drawn, so a missing call fails the test.
    auto state = [&](const WCHAR* id) {
        const std::string call = Named(Repainted(form->Wnd(id)), "DrawFrameControl").at(0);
        return std::stoul(call.substr(call.rfind(' ') + 1));
    };
    EXPECT_EQ((unsigned long)DFCS_BUTTONCHECK, state(u"b1"));
    ASSERT_EQ(0, Put(u"b1", u"Value", u"TRUE"));
    EXPECT_EQ((unsigned long)(DFCS_BUTTONCHECK | DFCS_CHECKED), state(u"b1"));
    // The second box has no Value attribute and is checked by default, hence DFCS_CHECKED.
    // DFCS_INACTIVE comes from the disabled window and DFCS_FLAT from the appearance.
    EXPECT_EQ((unsigned long)(DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE | DFCS_FLAT),
              state(u"b2"));
}

// ---- the user's click and keys

TEST_F(CheckBoxTest, AClickWritesTheValueTextAndFiresOnClick) {
    ASSERT_EQ(0, form->Build(kDatasets + Box(u"bound", 10, kBoundYN) +
                                 Box(u"free", 40, u"OnClick='fnClick'"),
                             kClickScript));
    // The cell starts as "Y", so the first click writes "N" and the second "Y" again. The unbound
    // box starts checked too and has no value texts, so it gives "0" and then "1". Unlike an
    // assignment, a user's click raises OnClick on an unbound box as well.
    Click(u"bound", 5, 10);
    EXPECT_EQ("N", form->Cell(u"ds", u"flag"));
    EXPECT_EQ("N", Prop(u"bound", u"Value"));
    Click(u"bound", 5, 10);
    EXPECT_EQ("Y", form->Cell(u"ds", u"flag"));
    Click(u"free", 5, 10);
    Key(VK_SPACE); // the space bar clicks the focused box too
    EXPECT_EQ((std::vector<std::string>{"OnClick(N)", "OnClick(Y)", "OnClick(0)", "OnClick(1)"}),
              Events("OnClick"));
}

// A write the binding refuses: OnClick still fires, then the box shows the old state.
TEST_F(CheckBoxTest, AClickWhoseWriteFailsIsUndoneAfterOnClick) {
    // The dataset's own CanColumnChange handler returns 0 and so blocks the write, although the
    // row itself may be edited. OnClick is raised with "N", a value the cell never gets, before
    // the box returns to "Y".
    ASSERT_EQ(0, form->Build(u"<Datasets><Dataset Id='ds' CanColumnChange='fnNo'><Contents>"
                             u"<colinfo id='flag' type='STRING' size='2'/>"
                             u"<record><flag>Y</flag></record></Contents></Dataset></Datasets>" +
                                 Box(u"b1", 10, kBoundYN),
                             u"function fnNo(obj, column, before, now, row) { return 0; }\n" +
                                 std::u16string(kClickScript)));
    Click(u"b1", 5, 10);
    EXPECT_EQ(std::vector<std::string>{"OnClick(N)"}, Events("OnClick"));
    EXPECT_EQ("Y", form->Cell(u"ds", u"flag"));
    EXPECT_EQ("Y", Prop(u"b1", u"Value"));
    EXPECT_EQ(1, Shown(u"b1"));
}

// A click on a row that may not be edited changes nothing and fires nothing.
TEST_F(CheckBoxTest, ARefusedClickIsUndoneWithoutAnEvent) {
    ASSERT_EQ(0, form->Build(kDatasets + Box(u"b1", 10, kBoundYN), kClickScript));
    Xe_DatasetComp* ds = form->GetDatasetComp(u"ds");
    ds->Editable = 0;
    ds->XPath = u"/rows";
    // Sends the box the reflected notification directly, with the control id and BN_CLICKED in
    // wParam and the window in lParam. This runs the click handling without mouse input, so the
    // refusal by the edit check is tested on its own.
    SendMessageW(form->Wnd(u"b1"), OCM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(form->Wnd(u"b1")), BN_CLICKED), (LPARAM)form->Wnd(u"b1"));
    EXPECT_EQ(1, Shown(u"b1"));
    EXPECT_EQ("Y", Prop(u"b1", u"Value"));
    EXPECT_EQ("Y", form->Cell(u"ds", u"flag"));
    EXPECT_TRUE(Events("OnClick").empty());
}

// Arrow keys must reach both the script and the button's own window procedure. F10 reaches the
// script as a fifth OnKeyDown but is kept from the button. Windows delivers F10 as WM_SYSKEYDOWN,
// so that is the message looked for.
TEST_F(CheckBoxTest, KeysReachTheControlAndTheScriptButF10) {
    ASSERT_TRUE(Spy());
    ASSERT_EQ(0, form->Build(Box(u"b1", 10, u"OnKeyDown='fnKey'"),
                             u"function fnKey(obj, key, shift, ctrl, alt, low, high) {}"));
    HWND hwnd = form->Wnd(u"b1");
    for (WORD key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) SendMessageW(hwnd, WM_KEYDOWN, key, 1);
    EXPECT_EQ(4u, Events("OnKeyDown").size());
    EXPECT_TRUE(ButtonClassSpy::Saw(hwnd, WM_KEYDOWN, VK_LEFT));
    EXPECT_NE(0, SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
    Focus(u"b1");
    // Empties the spy's log so that the check after F10 sees the messages of that key alone.
    ButtonClassSpy::Log().clear();
    Key(VK_F10);
    EXPECT_FALSE(ButtonClassSpy::Saw(hwnd, WM_SYSKEYDOWN, VK_F10));
    EXPECT_EQ(5u, Events("OnKeyDown").size());
}

TEST_F(CheckBoxTest, FocusEventsAndRecordedActions) {
    ASSERT_EQ(0, form->Build(Box(u"b1", 10, u"OnFocus='fnIn' OnKillFocus='fnOut'") + Box(u"b2", 40),
                             u"function fnIn(obj) {}\nfunction fnOut(obj) {}"));
    // Moving the focus to the second box is what raises OnKillFocus on the first. The second has
    // no handlers, so the event list holds exactly these two entries.
    Focus(u"b1");
    Focus(u"b2");
    EXPECT_EQ((std::vector<std::string>{"OnFocus()", "OnKillFocus()"}), form->events);
    EXPECT_EQ(form->Wnd(u"b2"), form->GetFocusedHwnd());
    global->recording = 1;
    Click(u"b1", 3, 4);
    global->recording = 0;
    // Guards the two index accesses below. More actions may follow the press and the release, so a
    // minimum is asked for and not an exact count.
    ASSERT_LE(2u, global->recorded.size());
    EXPECT_EQ("MouseDown[1,3,4]", global->recorded[0]);
    EXPECT_EQ("MouseUp[1,3,4]", global->recorded[1]);
}

// A handler may destroy its own check box from any event the window or the value
// setter raises.
TEST_F(CheckBoxTest, AHandlerDestroyingItsBoxEndsTheHandlingThere) {
    for (const char16_t* event : {u"OnClick", u"OnFocus", u"OnKillFocus", u"OnKeyDown"}) {
        SCOPED_TRACE(U8(event));
        NewForm();
        ASSERT_EQ(0, form->Build(kDatasets +
                                     Box(u"b1", 10,
                                         u"BindDataset='ds' Column='flag' " +
                                             std::u16string(event) + u"='fnGone'") +
                                     Box(u"b2", 40),
                                 u"function fnGone(obj) { Destroy(\"b1\"); }"));
        // The click brings the focus as well, so it covers OnFocus and OnClick. A box still there
        // gets a key for OnKeyDown, and then loses the focus for OnKillFocus. The part is looked
        // up again before each step because the handler may have destroyed it.
        Click(u"b1", 5, 10);
        if (form->Part(u"b1")) Key('A');
        if (form->Part(u"b1")) Focus(u"b2");
        EXPECT_EQ(nullptr, form->Part(u"b1"));
    }
    // The value setter's OnClick.
    NewForm();
    ASSERT_EQ(0, form->Build(kDatasets + Box(u"b1", 10,
                                             u"BindDataset='ds' Column='flag' "
                                             u"OnClick='fnGone'"),
                             u"function fnGone(obj) { Destroy(\"b1\"); }"));
    // The column's "Y" reads unchecked without value texts.
    EXPECT_EQ(0, Put(u"b1", u"Value", u"TRUE"));
    // The setter has returned 0 although its own component was destroyed during the call. After
    // raising OnClick it must therefore not touch the component again without checking that it
    // still exists.
    EXPECT_EQ(nullptr, form->Part(u"b1"));
}

} // namespace
