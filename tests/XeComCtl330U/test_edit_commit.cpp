// The commit of an edit's text when the focus leaves or the form applies its data:
// what CanChange refuses and accepts, what reaches the dataset or the variable, and
// what is reported when the binding is missing or refuses the value.
#include <algorithm>

#include "components/XeEdit/Xe_Edit.h"
#include "edit_fixtures.h"

namespace {

using namespace edittest;

// The hexadecimal literal doesn't fit a signed int, so the cast turns it into the negative value
// that the reported codes are compared with.
const int kNoVariable = (int)0x83b03110;
const int kNoId = (int)0x83b01018;

// One row whose only column holds "alpha". That is the start text most tests expect, and typed
// letters land in front of it.
const std::u16string kDataset =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='name' type='STRING' size='20'/>"
    u"<record><name>alpha</name></record></Contents></Dataset></Datasets>";
// A second edit with no binding, there to take the focus so that the first one commits.
const std::u16string kNext = u"<XeEdit Id='e2' Left='10' Top='40' Width='200' Height='22'/>";

// Builds the edit bound to that column. The extra attributes go in just before the closing of the
// tag, so callers can add handlers without repeating the rest.
std::u16string Bound(const std::u16string& extra = u"") {
    return u"<XeEdit Id='e1' Left='10' Top='10' Width='200' Height='22' BindDataset='ds' "
           u"Column='name' " +
           extra + u"/>";
}

TEST_F(EditOnForm, TypedTextReachesTheBoundColumnWhenTheFocusLeaves) {
    ASSERT_EQ(0, form->Build(kDataset + Bound(u"OnChanged='fnChanged'") + kNext,
                             u"function fnChanged(obj, text) {}"));
    EXPECT_EQ("alpha", Prop(u"e1", u"Text"));
    EXPECT_EQ("alpha", WindowText(u"e1"));
    Focus(u"e1");
    Type(u"x");
    EXPECT_EQ("xalpha", Prop(u"e1", u"Text"));
    // Typing changes the edit's Text at once, but the dataset keeps the old value until a commit.
    EXPECT_EQ("alpha", form->Cell(u"ds", u"name"));
    Focus(u"e2");
    EXPECT_EQ("xalpha", form->Cell(u"ds", u"name"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(xalpha)"}, Events("OnChanged"));
    // The form's ApplyData commits without the focus moving.
    Focus(u"e1");
    // The caret is still behind the x typed before, so the y lands there and gives "xyalpha", not
    // "yxalpha".
    Type(u"y");
    Xe_Variant result;
    ASSERT_EQ(0, form->ApplyData(nullptr, result));
    EXPECT_EQ("xyalpha", form->Cell(u"ds", u"name"));
}

// The refusal depends on the type of the answer as well as its value: the number 0 refuses, while
// the text "0", another text, or no return value at all accepts. A handler that forgets to return
// therefore lets the change through.
TEST_F(EditOnForm, OnlyTheNumberZeroFromCanChangeRefusesTheText) {
    struct Case {
        const char16_t* answer; // the handler's body
        bool accepted;
    } cases[] = {
        {u"return 0;", false}, {u"return \"0\";", true},  {u"", true},
        {u"return 1;", true},  {u"return \"no\";", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.answer));
        // A fresh form for each case, so the row starts at "alpha" again and no events are left
        // over from the case before.
        NewForm();
        ASSERT_EQ(0,
                  form->Build(kDataset + Bound(u"CanChange='fnCan' OnChanged='fnChanged'") + kNext,
                              std::u16string(u"function fnCan(obj, before, now) {") + c.answer +
                                  u"}\nfunction fnChanged(obj, text) {}"));
        Focus(u"e1");
        Type(u"x");
        Focus(u"e2");
        EXPECT_EQ(std::vector<std::string>{"CanChange(alpha,xalpha)"}, Events("CanChange"));
        const std::string expected = c.accepted ? "xalpha" : "alpha";
        EXPECT_EQ(expected, form->Cell(u"ds", u"name"));
        // On refusal the property and the window text must both go back. Checking only one would
        // miss an edit that shows something other than what it holds.
        EXPECT_EQ(expected, Prop(u"e1", u"Text"));
        EXPECT_EQ(expected, WindowText(u"e1"));
        EXPECT_EQ(c.accepted ? 1u : 0u, Events("OnChanged").size());
    }
}

// The handler sets the text and applies the data while its own commit is still running. One
// CanChange event in the list shows that the inner ApplyData was ignored and didn't recurse.
TEST_F(EditOnForm, TextSetInsideCanChangeStartsNoSecondCommitAndKeepsTheStartText) {
    ASSERT_EQ(0, form->Build(kDataset + Bound(u"CanChange='fnCan'") + kNext,
                             u"function fnCan(obj, before, now) {\n"
                             u"  e1.Text = \"inside\";\n"
                             u"  ApplyData(e1);\n"
                             u"  return 0;\n"
                             u"}"));
    Focus(u"e1");
    Type(u"x");
    Focus(u"e2");
    EXPECT_EQ(std::vector<std::string>{"CanChange(alpha,xalpha)"}, Events("CanChange"));
    // Refused: back to the text editing began with, not the one set meanwhile.
    EXPECT_EQ("alpha", Prop(u"e1", u"Text"));
    EXPECT_EQ("alpha", WindowText(u"e1"));
    EXPECT_EQ("alpha", form->Cell(u"ds", u"name"));
}

// What an emptied edit writes depends on the cell before the first change, not on the last
// committed value. In the first case the cell goes null, "abc", null; in the second it goes
// "alpha", "abcalpha", "".
TEST_F(EditOnForm, AnEmptiedEditWritesNullWhereTheRowHeldNullBeforeItsFirstChange) {
    struct Case {
        const char* what;
        const char16_t* record;
        const char* typed;
        const char* written;
    } cases[] = {
        {"null before", u"<record/>", "abc", "<null>"},
        {"a text before", u"<record><name>alpha</name></record>", "abcalpha", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        ASSERT_EQ(0, form->Build(u"<Datasets><Dataset Id='ds'><Contents><colinfo id='name' "
                                 u"type='STRING' size='20'/>" +
                                 std::u16string(c.record) + u"</Contents></Dataset></Datasets>" +
                                 Bound() + kNext));
        // A first change, then the entry emptied.
        Focus(u"e1");
        Type(u"abc");
        Focus(u"e2");
        EXPECT_EQ(c.typed, form->Cell(u"ds", u"name"));
        Focus(u"e1");
        // Selects the whole text, so that a single delete key empties the edit.
        SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 0, -1);
        Key(VK_DELETE);
        EXPECT_EQ("", Prop(u"e1", u"Text"));
        Focus(u"e2");
        EXPECT_EQ(c.written, form->Cell(u"ds", u"name"));
    }
}

TEST_F(EditOnForm, AVariableBindingWritesTheVariableAndAMissingOneIsReported) {
    const std::u16string variables = u"<Variables><Var Id='v' Value='one'/></Variables>";
    ASSERT_EQ(0, form->Build(u"<XeEdit Id='e1' Left='10' Top='10' Width='200' Height='22' "
                             u"BindDataset='__VARBIND__' Column='v' CanChange='fnCan'/>" +
                                 kNext,
                             u"function fnCan(obj, before, now) {}", variables));
    EXPECT_EQ("one", Prop(u"e1", u"Text"));
    Focus(u"e1");
    Type(u"x");
    Focus(u"e2");
    EXPECT_EQ("xone", form->Var(u"v"));
    EXPECT_EQ(std::vector<std::string>{"CanChange(one,xone)"}, Events("CanChange"));

    NewForm();
    // The form has only the variable v, so the column nov names nothing to write to.
    ASSERT_EQ(0, form->Build(u"<XeEdit Id='e1' Left='10' Top='10' Width='200' Height='22' "
                             u"BindDataset='__VARBIND__' Column='nov' CanChange='fnCan'/>",
                             u"function fnCan(obj, before, now) {}", variables));
    form->codes.clear();
    form->arguments.clear();
    Put(u"e1", u"Text", u"typed");
    // Setting the text may report codes of its own. Clearing both lists again leaves only those of
    // the Apply below to be counted.
    form->codes.clear();
    form->arguments.clear();
    ASSERT_EQ(0, Apply(u"e1"));
    ASSERT_EQ(1, form->Reported(kNoVariable));
    // codes and arguments are filled side by side, so the index of the code is also the index of
    // its argument. The check before it ensures that the code is there and the index valid.
    const size_t at =
        std::find(form->codes.begin(), form->codes.end(), kNoVariable) - form->codes.begin();
    EXPECT_EQ("nov", form->arguments[at]);
    // CanChange is asked all the same; the write fails and the text goes back.
    EXPECT_EQ(std::vector<std::string>{"CanChange(,typed)"}, Events("CanChange"));
    EXPECT_EQ("", Prop(u"e1", u"Text"));
    EXPECT_EQ("<none>", form->Var(u"nov"));
}

TEST_F(EditOnForm, AWriteTheBindingRefusesPutsTheStartTextBackWithoutOnChanged) {
    ASSERT_EQ(0, form->Build(kDataset + Bound(u"OnChanged='fnChanged'") + kNext,
                             u"function fnChanged(obj, text) {}"));
    // Position -1 leaves the dataset without a current row, so the column has nowhere to take the
    // value.
    form->GetDatasetComp(u"ds")->SetRowPosition(-1);
    // The setter answers with an error but the edit keeps the typed text. Only the commit after it
    // restores the start text, and that commit answers 0 although the write failed.
    ASSERT_NE(0, Put(u"e1", u"Text", u"typed"));
    EXPECT_EQ("typed", Prop(u"e1", u"Text"));
    ASSERT_EQ(0, Apply(u"e1"));
    EXPECT_EQ("", Prop(u"e1", u"Text"));
    EXPECT_EQ("", WindowText(u"e1"));
    EXPECT_TRUE(Events("OnChanged").empty());
}

// The edit's own copy of the class, made as the form makes a component but without an
// id: its focus gain refuses editing, so only an applied text reaches the commit.
TEST_F(EditOnForm, AnEditWithoutIdPutsTheStartTextBackOnEveryCommit) {
    ASSERT_EQ(0, form->Build(kNext, u"function fnCan(obj, before, now) { return 1; }"));
    Xe_Edit edit;
    edit.InitObject(form, Xe_WString(u"XeEdit"));
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Text", u"start", 0);
    attributes.AddStr(u"CanChange", u"fnCan", 0);
    attributes.AddStr(u"Width", u"100", 0);
    attributes.AddStr(u"Height", u"20", 0);
    form->codes.clear();
    edit.CreateComponent(Xe_WString(), &attributes, nullptr, 30, 0);
    ASSERT_NE(nullptr, edit.GetHandle());
    EXPECT_EQ(1, form->Reported(kNoId));
    // The start text comes from the Text attribute at creation, with no focus gain needed.
    EXPECT_EQ(Xe_WString(u"start"), edit.GetStartText());
    // Two rounds, because a failed commit must not move the start text: if it became "one" after
    // the first, the second would restore the wrong text.
    for (const char16_t* typed : {u"one", u"two"}) {
        ASSERT_EQ(0, edit.SetProperty(Xe_WString(u"Text"), nullptr, Xe_Variant(typed)));
        Xe_Variant unused;
        edit.OnApplyData(nullptr, unused);
        EXPECT_EQ(Xe_WString(u"start"), edit.GetText());
    }
    // The handler would accept every text, so the empty list shows that the commit is given up
    // before CanChange is asked.
    EXPECT_TRUE(Events("CanChange").empty());
    // The edit is a local object, so its component is destroyed here, before its destructor runs.
    edit.DestroyComponent();
}

} // namespace
