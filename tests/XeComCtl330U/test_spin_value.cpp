// The spin's value as scripts and bindings see it: the format its decimals choose,
// thousands separators, the text a key would make, the range and the values moved
// into it, the commit with CanChange and the binding, and the attributes it saves.
#include "XeClassLib/Xe_NamedStr.h"
#include "components/XeSpin/Xe_Spin.h"
#include "spin_fixtures.h"

namespace {

using namespace spintest;

// The literal is too large for a signed int, so the cast turns it into a negative number. The
// tests compare it exactly, both as the result of CallMethod and as the code the form records.
constexpr int kBadArgument = (int)0x83b01008;

// One row whose only column starts at 7. The column is a STRING, so what a spin writes back is
// compared as text, for example "73".
const std::u16string kDataset =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='n' type='STRING' size='20'/>"
    u"<record><n>7</n></record></Contents></Dataset></Datasets>";

// Gives a std::string, so that EXPECT_EQ against a const char* compares the characters and a
// failure prints readable text.
std::string S(const Xe_WString& text) {
    return U8(text);
}

// The sign must not count as a digit: "-123" stays whole and does not become "-,123", while
// "-1234" has four digits and becomes "-1,234". Digits after the point are left alone, so the four
// in "12345.6789" get no separator. Empty text and text starting with the point pass through
// unchanged.
TEST(SpinModel, SeparatorsGoBetweenGroupsOfThreeLeftOfThePoint) {
    const struct {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"", ""},
        {u"1", "1"},
        {u"123", "123"},
        {u"1234", "1,234"},
        {u"123456", "123,456"},
        {u"1234567.891", "1,234,567.891"},
        {u"-123", "-123"},
        {u"-1234", "-1,234"},
        {u"-123456", "-123,456"},
        {u".5", ".5"},
        {u"12345.6789", "12,345.6789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, S(Xe_Spin::AddThousandsSeparators(Xe_WString(c.in)))) << U8(c.in);
}

// The insert flag is needed because '.' and VK_DELETE share the code 0x2E. With "123" and the
// caret at 1, flag 1 types a point and gives "1.23", while flag 0 deletes the '2' and gives "13".
// Backspace arrives as character 8 with the flag set, so it has to be recognised by its code.
TEST(SpinModel, APostTextIsWhatTheKeyMakesOfTheSelection) {
    // One spin serves every case, without a form or a window: the text, the key and the selection
    // are passed in, so no case depends on the one before.
    Xe_Spin spin;
    const struct {
        const char16_t* text;
        WCHAR ch;
        int insert, start, end;
        const char* out;
    } cases[] = {
        {u"123", u'4', 1, 3, 3, "1234"},
        {u"123", u'4', 1, 0, 0, "4123"},
        {u"123", u'9', 1, 1, 2, "193"},
        {u"123", u'9', 1, 2, 1, "193"}, // a selection given backwards
        {u"123", 8, 1, 3, 3, "12"},
        {u"123", 8, 1, 0, 0, "123"},
        // Backspace only deletes: never a character 8 in the text.
        {u"123", 8, 1, 0, 3, ""},
        {u"1,234", 8, 1, 1, 3, "134"},
        // The Delete key: the character after the caret, or only the selection.
        {u"123", u'.', 0, 1, 1, "13"},
        {u"123", u'.', 0, 3, 3, "123"},
        {u"123", u'.', 0, 0, 2, "3"},
        {u"123", u'.', 1, 1, 1, "1.23"},
        // Positions past the text are taken at its end.
        {u"12", u'5', 1, 9, 40, "125"},
    };
    for (const auto& c : cases) {
        const Xe_WString out = spin.MakePostText(Xe_WString(c.text), c.ch, c.insert, c.start, c.end);
        EXPECT_EQ(c.out, S(out)) << U8(c.text) << " " << (int)c.ch << " " << c.start << "-" << c.end;
        // A negative position means not found. This catches a backspace that was inserted as a
        // character, which could be hard to spot in printed output.
        EXPECT_LT(out.Find(8, 0), 0);
    }
}

// Two counts of decimals compete and the larger wins: increment 0.5 has one, text 1.125 has three,
// so the format is "%.3f". Having a point matters even with no digits behind it: "2." gives
// "%.0f", not "%d". With "%d" the value is cut to an integer and held at the int limits, so 1e300
// is written as 2147483647.
TEST(SpinModel, TheFormatTakesTheLongerDecimalsOfIncrementAndText) {
    const struct {
        const char16_t* increment;
        const char16_t* text;
        double value;
        const char* format;
        const char* written;
    } cases[] = {
        {u"1", u"", 3, "%d", "3"},
        {u"1", u"12.5", 12.5, "%.1f", "12.5"},
        {u"0.25", u"3", 3, "%.2f", "3.00"},
        {u"0.5", u"1.125", 1.125, "%.3f", "1.125"},
        {u"2.", u"7", 7, "%.0f", "7"},
        {u"1", u"", -7.9, "%d", "-7"}, // integers truncate toward zero
        {u"1", u"", 1e300, "%d", "2147483647"},
        {u"1", u"", -1e300, "%d", "-2147483648"},
        {u"0.000000000000000000000000000000000000001", u"1", 1.5, "%.39f", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.increment) + " " + U8(c.text));
        Xe_Spin spin;
        // Defaults go in first, so that the increment and text of the case are what GetFormat
        // finds.
        spin.OnDefaultProperty();
        ASSERT_EQ(0, spin.SetProperty(Xe_WString(u"Increment"), nullptr, Xe_Variant(c.increment)));
        ASSERT_EQ(0, spin.SetProperty(Xe_WString(u"Text"), nullptr, Xe_Variant(c.text)));
        EXPECT_EQ(c.format, S(spin.GetFormat()));
        // The number comes from the argument and only the format from the properties: in the last
        // case the text is "1" but 1.5 is written.
        const Xe_WString written = spin.FormatValue(c.value);
        if (c.written)
            EXPECT_EQ(c.written, S(written));
        else
            EXPECT_EQ(0, written.Find(u"1.5", 0)); // many decimals: written, however many
    }
}

// Saving compares with the defaults, so this test also pins them: if a default changes in only one
// of the two places, the untouched spin starts to save an attribute.
TEST(SpinModel, ADefaultSpinSavesNothingAndAChangedOneItsOwnWords) {
    Xe_Spin spin;
    spin.OnDefaultProperty();
    Xe_NamedStrList saved;
    spin.OnReqCache(saved);
    EXPECT_EQ(0, saved.Count());

    // Several values are given in a spelling other than the one saved, to show that the parsed
    // setting is written and not the input: "true" and "1" come back as TRUE, "0" as FALSE,
    // "right" as RIGHT, "top" as Top.
    for (const auto& [name, value] :
         std::vector<std::pair<const char16_t*, const char16_t*>>{{u"Readonly", u"true"},
                                                                  {u"EditAlign", u"right"},
                                                                  {u"EditVAlign", u"top"},
                                                                  {u"Max", u"500"},
                                                                  {u"Min", u"-5"},
                                                                  {u"Align", u"left"},
                                                                  {u"Increment", u"0.5"},
                                                                  {u"InputPanel", u"0"},
                                                                  {u"Border", u"FLAT"},
                                                                  {u"DisplayComma", u"1"},
                                                                  {u"TopMargin", u"3"},
                                                                  {u"Cursor", u"HAND"}})
        ASSERT_EQ(0, spin.SetProperty(Xe_WString(name), nullptr, Xe_Variant(value))) << U8(name);
    // The list can be used again because the first call left it empty.
    spin.OnReqCache(saved);
    std::string all;
    for (int i = 0; i < saved.Count(); ++i)
        all += U8(saved.GetItem(i)->Id()) + "=" + U8(saved.GetItem(i)->Str()) + ";";
    // Joining the pairs into one string checks their order and that no further attribute was
    // saved, as well as the values.
    EXPECT_EQ("Readonly=TRUE;EditAlign=RIGHT;EditVAlign=Top;Max=500;Min=-5;Align=LEFT;"
              "Increment=0.5;InputPanel=FALSE;Border=FLAT;DisplayComma=TRUE;TopMargin=3;"
              "Cursor=HAND;",
              all);
}

// Text given in the markup is moved to the nearest bound: 50 in the range 10 to 20 shows 20, and
// -3 with Min 0 shows 0. The cases with large or negative numbers widen the range themselves,
// since the default of 1 to 10000 would clamp them. Separators appear in Text and on screen, while
// Value stays a plain number.
TEST_F(SpinOnForm, AFreshSpinShowsItsValueInItsFormat) {
    const struct {
        const char16_t* attributes;
        const char* shown;
        const char* text;
        const char* value;
    } cases[] = {
        {u"", "1", "1", "1"},
        {u"Text='12.5' Increment='1'", "12.5", "12.5", "12.5"},
        {u"Text='3' Increment='0.25'", "3.00", "3.00", "3.00"},
        {u"Text='50' Min='10' Max='20'", "20", "20", "20"},
        {u"Text='-3' Min='0'", "0", "0", "0"},
        {u"Text='1234567' Max='2000000' DisplayComma='TRUE'", "1,234,567", "1,234,567",
         "1234567"},
        {u"Text='-1234.5' Min='-5000' DisplayComma='1'", "-1,234.5", "-1,234.5", "-1234.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        NewForm();
        ASSERT_EQ(0, form->Build(Spin(u"s", 10, c.attributes)));
        EXPECT_EQ(c.shown, Shown(u"s"));
        EXPECT_EQ(c.text, Prop(u"s", u"Text"));
        EXPECT_EQ(c.value, Prop(u"s", u"Value"));
    }
}

// Separators belong to the display only. Input may carry them whether DisplayComma is on or off,
// and Value drops them in both cases.
TEST_F(SpinOnForm, AValueWithSeparatorsIsStoredWithoutThem) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10)));
    ASSERT_EQ(0, Put(u"s", u"Value", u"1,234"));
    EXPECT_EQ("1234", Prop(u"s", u"Value"));
    EXPECT_EQ("1234", Prop(u"s", u"Text"));
    EXPECT_EQ("1234", Shown(u"s"));
    // Switching the property on must rewrite the text already shown, without a new value being
    // set.
    ASSERT_EQ(0, Put(u"s", u"DisplayComma", u"TRUE"));
    EXPECT_EQ("1,234", Shown(u"s"));
    EXPECT_EQ("1,234", Prop(u"s", u"Text"));
    EXPECT_EQ("1234", Prop(u"s", u"Value"));
    ASSERT_EQ(0, Put(u"s", u"Text", u"9,876"));
    EXPECT_EQ("9876", Prop(u"s", u"Value"));
    EXPECT_EQ("9,876", Shown(u"s"));
    // Past the range: the value is clamped as it is shown.
    ASSERT_EQ(0, Put(u"s", u"Value", u"20000"));
    EXPECT_EQ("10000", Prop(u"s", u"Value"));
}

// Changing a bound does not clamp to the nearest end, unlike setting a value. With the value at
// 20, lowering Max to 10 gives Min, which is 1, and not 10. A bound that still contains the value
// leaves it alone, but SetRange(5, 50) moves it to 5 although 20 would fit.
TEST_F(SpinOnForm, ABoundOutOfTheNewRangeGoesToMinAndSetRangeAlwaysDoes) {
    const struct {
        const char* what;
        const char16_t* name; // a property, or null for SetRange(5, 50)
        const char16_t* value;
        const char* after;
    } cases[] = {
        {"Max below the value", u"Max", u"10", "1"},
        {"Min above the value", u"Min", u"30", "30"},
        {"Max above the value", u"Max", u"50", "20"},
        {"Min below the value", u"Min", u"-4", "20"},
        {"SetRange inside", nullptr, nullptr, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='20'")));
        ASSERT_EQ("20", Prop(u"s", u"Value"));
        if (c.name) {
            ASSERT_EQ(0, Put(u"s", c.name, c.value));
        } else {
            // The arguments go by position, the lower bound first.
            Xe_VariantList args;
            args.Add(Xe_Variant((LONG)5));
            args.Add(Xe_Variant((LONG)50));
            Xe_Variant result;
            ASSERT_EQ(0, form->Part(u"s")->CallMethod(Xe_WString(u"SetRange"), &args, result));
        }
        EXPECT_EQ(c.after, Prop(u"s", u"Value"));
        EXPECT_EQ(c.after, Shown(u"s"));
    }
}

TEST_F(SpinOnForm, MethodsRefuseWrongArguments) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='20'")));
    Xe_Component* s = form->Part(u"s");
    Xe_Variant result;
    // Codes recorded while the form was built would otherwise make the check for an empty list
    // fail.
    form->codes.clear();
    // SetRange with no bound at all: refused, unreported, nothing changed.
    Xe_VariantList none;
    // An empty list and a null list must be refused alike, so a method has to test the pointer
    // before it counts the arguments.
    EXPECT_EQ(kBadArgument, s->CallMethod(Xe_WString(u"SetRange"), &none, result));
    EXPECT_EQ(kBadArgument, s->CallMethod(Xe_WString(u"SetRange"), nullptr, result));
    EXPECT_TRUE(form->codes.empty());
    EXPECT_EQ("20", Prop(u"s", u"Value"));
    // One bound given keeps the other.
    Xe_VariantList one;
    // A single argument is taken as the lower bound: Min becomes 3 and Max keeps its default.
    one.Add(Xe_Variant((LONG)3));
    ASSERT_EQ(0, s->CallMethod(Xe_WString(u"SetRange"), &one, result));
    EXPECT_EQ("3", Prop(u"s", u"Min"));
    EXPECT_EQ("10000", Prop(u"s", u"Max"));
    // The queries take no argument; reported in system-log mode only.
    for (const WCHAR* method : {u"GetCaretPos", u"GetSel"}) {
        // Both lists are emptied for each method, because the exact comparison below expects one
        // report and reads its arguments at index 0.
        form->codes.clear();
        form->arguments.clear();
        EXPECT_EQ(kBadArgument, s->CallMethod(Xe_WString(method), &one, result));
        ASSERT_EQ(std::vector<int>{kBadArgument}, form->codes);
        EXPECT_EQ("s," + U8(method), form->arguments[0]);
    }
    // Only the report depends on the log mode; the caller still gets the error code.
    form->logMode = 0;
    form->codes.clear();
    EXPECT_EQ(kBadArgument, s->CallMethod(Xe_WString(u"GetSel"), &one, result));
    EXPECT_TRUE(form->codes.empty());
    // Without arguments: the caret is nowhere without the focus; the selection pair.
    ASSERT_EQ(0, s->CallMethod(Xe_WString(u"GetCaretPos"), nullptr, result));
    EXPECT_EQ("-1", Text(result));
    FocusSpin(u"s");
    // An empty selection places the caret, so GetCaretPos has a single position to answer with.
    Select(u"s", 1, 1);
    ASSERT_EQ(0, s->CallMethod(Xe_WString(u"GetCaretPos"), nullptr, result));
    EXPECT_EQ("1", Text(result));
    Select(u"s", 0, 1);
    ASSERT_EQ(0, s->CallMethod(Xe_WString(u"GetSel"), nullptr, result));
    const Xe_VariantList* pair = result.GetConstArray();
    ASSERT_NE(nullptr, pair);
    ASSERT_EQ(2, pair->Count());
    EXPECT_EQ(0, pair->GetItem(0)->ToInteger());
    EXPECT_EQ(1, pair->GetItem(1)->ToInteger());
}

// Refusal is narrow: the word "false" in any case, the number 0 or the text "0". Anything else
// accepts, including "no", an empty string and a function that returns nothing, so a handler that
// only looks at the values does not block the change.
TEST_F(SpinOnForm, CanChangeRefusesWithFalseInAnyCaseOrZero) {
    const struct {
        const char16_t* body;
        bool accepted;
    } cases[] = {
        {u"return \"FALSE\";", false}, {u"return \"false\";", false}, {u"return \"fAlSe\";", false},
        {u"return 0;", false},         {u"return \"0\";", false},     {u"", true},
        {u"return 1;", true},          {u"return \"no\";", true},     {u"return \"\";", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.body));
        NewForm();
        ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='20' CanChange='fnCan' OnChanged='fnChanged'") +
                                     kOther,
                                 std::u16string(u"function fnCan(obj, before, now) {") + c.body +
                                     u"}\nfunction fnChanged(obj, text) {}"));
        FocusSpin(u"s");
        // The caret goes behind "20", so typing 5 makes "205". Value already reads 205 here,
        // before CanChange has been asked; a refusal therefore has to put the old value back, not
        // just skip the commit.
        Select(u"s", 2, 2);
        Type(u"5");
        EXPECT_EQ("205", Prop(u"s", u"Value"));
        Leave();
        EXPECT_EQ(std::vector<std::string>{"CanChange(20,205)"}, Events("CanChange"));
        const std::string expected = c.accepted ? "205" : "20";
        EXPECT_EQ(expected, Prop(u"s", u"Value"));
        EXPECT_EQ(expected, Shown(u"s"));
        // A refused change must stay silent, so OnChanged is expected only when the new value was
        // kept.
        EXPECT_EQ(c.accepted ? std::vector<std::string>{"OnChanged(205)"}
                             : std::vector<std::string>{},
                  Events("OnChanged"));
    }
}

// The old value handed to CanChange is read from the dataset at commit time, not remembered from
// when editing began. The spin starts at 7 and is edited to 73 while the cell becomes 9, so the
// script hears 9 and 73. It returns nothing, which accepts, and 73 replaces the 9.
TEST_F(SpinOnForm, CanChangeHearsTheBoundValueReadJustBeforeIt) {
    ASSERT_EQ(0, form->Build(kDataset +
                                 Spin(u"s", 10, u"BindDataset='ds' Column='n' CanChange='fnCan'") +
                                 kOther,
                             u"function fnCan(obj, before, now) {}"));
    EXPECT_EQ("7", Prop(u"s", u"Value"));
    FocusSpin(u"s");
    Select(u"s", 1, 1);
    Type(u"3");
    // The row changes behind the spin's back while it is being edited.
    Xe_Dataset* table = form->GetDatasetComp(u"ds")->GetDataset();
    const Xe_Variant changed(u"9");
    table->SetColumn(0, 0, &changed);
    Leave();
    EXPECT_EQ(std::vector<std::string>{"CanChange(9,73)"}, Events("CanChange"));
    EXPECT_EQ("73", form->Cell(u"ds", u"n"));
}

// ApplyData asks for a commit while the outer one is still waiting for the script's answer. If the
// inner commit ran, it would call CanChange again, and that would call ApplyData again without
// end. One event of each kind shows that only the outer commit went through.
TEST_F(SpinOnForm, ACommitStartedInsideCanChangeDoesNothing) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='20' CanChange='fnCan' OnChanged='fnChanged'") +
                                 kOther,
                             u"function fnCan(obj, before, now) {\n"
                             u"  ApplyData(s);\n"
                             u"  return 1;\n"
                             u"}\nfunction fnChanged(obj, text) {}"));
    FocusSpin(u"s");
    Select(u"s", 0, 2);
    Type(u"4");
    Leave();
    EXPECT_EQ(std::vector<std::string>{"CanChange(20,4)"}, Events("CanChange"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(4)"}, Events("OnChanged"));
    // Clamped only at the focus loss: Min is 1.
    EXPECT_EQ("4", Prop(u"s", u"Value"));
}

// The dataset's own handler returns 0 and so refuses the write after the spin has accepted "71".
// The write must come before OnChanged, or scripts would hear of a value that was not stored.
// Afterwards the cell, Value and the shown text agree on 7 again.
TEST_F(SpinOnForm, AFailingWriteBackRestoresTheCommittedValueWithoutOnChanged) {
    ASSERT_EQ(0, form->Build(u"<Datasets><Dataset Id='ds' CanColumnChange='fnNo'><Contents>"
                             u"<colinfo id='n' type='STRING' size='20'/><record><n>7</n></record>"
                             u"</Contents></Dataset></Datasets>" +
                                 Spin(u"s", 10, u"BindDataset='ds' Column='n' OnChanged='fnChanged'") +
                                 kOther,
                             u"function fnChanged(obj, text) {}\n"
                             u"function fnNo(obj, row, column, before, after) { return 0; }"));
    FocusSpin(u"s");
    Select(u"s", 1, 1);
    Type(u"1");
    EXPECT_EQ("71", Prop(u"s", u"Value"));
    Leave();
    EXPECT_TRUE(Events("OnChanged").empty());
    EXPECT_EQ("7", form->Cell(u"ds", u"n"));
    EXPECT_EQ("7", Prop(u"s", u"Value"));
    EXPECT_EQ("7", Shown(u"s"));
}

// The bound variable does not exist, so there is no old value to offer CanChange. The commit ends
// early but still answers 0, keeps the 2 in the spin and does not create the variable.
TEST_F(SpinOnForm, AMissingBoundVariableStopsTheCommitBeforeCanChange) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"BindDataset='__VARBIND__' Column='nov' "
                                            u"CanChange='fnCan'") +
                                 kOther,
                             u"function fnCan(obj, before, now) {}"));
    Put(u"s", u"Value", u"2");
    ASSERT_EQ(0, Apply(u"s"));
    EXPECT_TRUE(Events("CanChange").empty());
    EXPECT_EQ("2", Prop(u"s", u"Value"));
    EXPECT_EQ("<none>", form->Var(u"nov"));
}

TEST_F(SpinOnForm, ADomainRuleHidesOrDisablesTheSpinAndItsChildren) {
    Xe_XmlDOM domains;
    domains.LoadXML(Xe_WString(u"<domain><item id='off' enable='false'/>"
                               u"<item id='hidden' visible='false'/><item id='plain'/></domain>"));
    // Load answers with a positive number on success, whereas the property setters here answer 0.
    // The rules have to be in place before the forms are built, since s1 names its rule in the
    // markup.
    ASSERT_LT(0, global->m_domain.GetDomains().Load(domains));
    const struct {
        const char16_t* domain;
        const WCHAR* property;
        const char* value;
    } cases[] = {
        {u"off", u"Enable", "0"},
        {u"hidden", u"Visible", "0"},
        {u"plain", u"Enable", "1"},
        {u"plain", u"Visible", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.domain) + " " + U8(c.property));
        NewForm();
        // The first spin takes its rule while it is being built and the second gets it afterwards,
        // so both ways are held to the same result.
        ASSERT_EQ(0, form->Build(Spin(u"s1", 10, u"DomainID='" + std::u16string(c.domain) + u"'") +
                                 Spin(u"s2", 40)));
        EXPECT_EQ(c.value, Prop(u"s1", c.property));
        // The same rule given at run time.
        ASSERT_EQ(0, Put(u"s2", u"DomainID", (const WCHAR*)c.domain));
        EXPECT_EQ(c.value, Prop(u"s2", c.property));
        const bool on = std::string(c.value) == "1";
        for (const WCHAR* id : {u"s1", u"s2"}) {
            if (U8(c.property) == "Enable") {
                // The edit and the buttons are windows of their own, and IsWindowEnabled looks
                // only at the window it is given. Disabling the spin's outer window alone would
                // not show here, so each child is checked.
                EXPECT_EQ(on, IsWindowEnabled(EditOf(id)) != FALSE);
                EXPECT_EQ(on, IsWindowEnabled(ButtonsOf(id)) != FALSE);
            } else {
                // IsWindowVisible also takes the parents into account, so the spin's own window is
                // enough: once it is hidden, its children do not show either.
                EXPECT_EQ(on, IsWindowVisible(form->Wnd(id)) != FALSE);
            }
        }
    }
}

} // namespace
