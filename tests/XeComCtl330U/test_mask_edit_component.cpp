// The masked edit as scripts and datasets meet it: the commit through CanChange, what
// Text and Value read, the number shown again from its value, masks, types and domain
// rules, values with a decimal comma, refused settings and method calls, and the
// attributes it saves.
#include "XePlatformLib/Xe_EditBase.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "mask_fixtures.h"

namespace {

using namespace masktest;

// The literal does not fit a signed int, so the cast turns it into the negative int that Put and
// CallMethod return. The same number is what form->Reported counts.
const int kBadArgument = (int)0x83b01008;

// One record in a STRING column, so a cell reads back the very characters written to it. The tests
// rely on that to tell 1234.5 from 1234,5.
const std::u16string kAmounts =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='amount' type='STRING' size='20'/>"
    u"<record><amount>1234.5</amount></record></Contents></Dataset></Datasets>";

TEST_F(MaskOnForm, CanChangeZeroPutsTheCommittedTextsBackAndOtherAnswersLetTheChangeStand) {
    // The handler's answer decides. Only the number 0 refuses the change. A handler that returns
    // nothing, the number 1 and the string "0" all let it through, so the answer must not be
    // converted to a number before it is compared.
    struct Case {
        const char16_t* answer; // the handler's body
        bool accepted;
    } cases[] = {
        {u"return 0;", false}, {u"", true}, {u"return 1;", true}, {u"return \"0\";", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.answer));
        // A new form for each answer starts with an empty event record and the column at 1234.5.
        // The exact event lists below depend on both.
        NewForm();
        // m2 is bound to nothing and has no handlers. It is there to take the focus, because the
        // commit happens when m1 loses it.
        ASSERT_EQ(0, form->Build(kAmounts +
                                     Mask(u"m1", 10,
                                          u"BindDataset='ds' Column='amount' CanChange='fnCan' "
                                          u"OnChanged='fnChanged'") +
                                     Mask(u"m2", 40),
                                 u"function fnCan(obj, before, now) {" + std::u16string(c.answer) +
                                     u"}\nfunction fnChanged(obj, text) {}"));
        EXPECT_EQ("1234.5", Prop(u"m1", u"Value"));
        Focus(u"m1");
        Type(u"6");
        // Typing changes Text and Value at once, while the column keeps 1234.5 until the focus
        // leaves. CanChange is therefore asked before anything reaches the dataset.
        EXPECT_EQ("1,234.56", Prop(u"m1", u"Text"));
        EXPECT_EQ("1234.56", Prop(u"m1", u"Value"));
        EXPECT_EQ("1234.5", form->Cell(u"ds", u"amount"));
        Focus(u"m2");
        // The event carries display texts, whose grouping commas run into the comma between
        // arguments. Read it as 1, then 234.5 belonging to the old text 1,234.5, and after it the
        // new text 1,234.56.
        EXPECT_EQ(std::vector<std::string>{"CanChange(1,234.5,1,234.56)"}, Events("CanChange"));
        // After a refusal the value, the display, the window text and the cell must all agree on
        // the old number. After any other answer they agree on the new one.
        const std::string value = c.accepted ? "1234.56" : "1234.5";
        const std::string shown = c.accepted ? "1,234.56" : "1,234.5";
        EXPECT_EQ(value, form->Cell(u"ds", u"amount"));
        EXPECT_EQ(value, Prop(u"m1", u"Value"));
        EXPECT_EQ(shown, Prop(u"m1", u"Text"));
        EXPECT_EQ(shown, WindowText(u"m1"));
        // OnChanged comes only with an accepted change and carries the new display text. A refusal
        // leaves no such event, although the text went from 1,234.56 back to 1,234.5.
        EXPECT_EQ(c.accepted ? std::vector<std::string>{"OnChanged(" + shown + ")"}
                             : std::vector<std::string>{},
                  Events("OnChanged"));
        // Nothing left to commit: the next focus loss asks nothing.
        Focus(u"m1");
        Focus(u"m2");
        // The record was not cleared after the first commit, so a count of one means the second
        // round added nothing. This holds after a refusal too, since the refused text is no longer
        // pending.
        EXPECT_EQ(1u, Events("CanChange").size());
    }
}

TEST_F(MaskOnForm, ACommittedNumberIsShownAgainFromItsValue) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"DecimalMinLen='2'") + Mask(u"m2", 40)));
    Focus(u"m1");
    Type(u"5");
    // The value is padded at once, the display only when the value is shown again.
    EXPECT_EQ("5", Prop(u"m1", u"Text"));
    EXPECT_EQ("5.00", Prop(u"m1", u"Value"));
    Focus(u"m2");
    EXPECT_EQ("5.00", Prop(u"m1", u"Text"));
    EXPECT_EQ("5.00", WindowText(u"m1"));
    Xe_Variant result;
    // Applying data runs the display path once more on an unbound entry. The padded 5.00 must
    // survive it and not fall back to the 5 that was typed.
    ASSERT_EQ(0, form->ApplyData(nullptr, result));
    EXPECT_EQ("5.00", Prop(u"m1", u"Text"));
}

TEST_F(MaskOnForm, TextReadsTheDisplayAndValueThePlainValue) {
    // n names no Type and is a number by default. The mask of s has room for six digits but its
    // value has seven: 0301234 shows as (030) 123, and Value still gives the last 4.
    ASSERT_EQ(0, form->Build(Mask(u"n", 10, u"Value='1234.5' Mask='###'") +
                             Mask(u"s", 40, u"Type='String' Mask='(###) ###' Value='0301234'")));
    struct Case {
        const WCHAR* id;
        const char* text;
        const char* value;
        const char* mask;
        const char* type;
    } cases[] = {
        // A number keeps its mask text and shows no mask.
        {u"n", "1,234.5", "1234.5", "###", "NUMBER"},
        {u"s", "(030) 123", "0301234", "(###) ###", "STRING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.id));
        EXPECT_EQ(c.text, Prop(c.id, u"Text"));
        EXPECT_EQ(c.text, WindowText(c.id));
        EXPECT_EQ(c.value, Prop(c.id, u"Value"));
        EXPECT_EQ(c.mask, Prop(c.id, u"Mask"));
        EXPECT_EQ(c.type, Prop(c.id, u"Type"));
    }
    Focus(u"n");
    Type(u"7");
    // The 7 lands behind the last decimal, 1,234.5 becoming 1,234.57. The three places of the
    // stored mask ### do not limit what a number accepts.
    EXPECT_EQ("1,234.57", Prop(u"n", u"Text"));
    // A mask differing only in case is another mask.
    ASSERT_EQ(0, Put(u"s", u"Mask", u"AA"));
    ASSERT_EQ(0, Put(u"s", u"Value", u"ab"));
    // Lower case letters do not fit AA, so both places show the placeholder. The value itself is
    // kept: with the mask aa the same ab appears without being set again.
    EXPECT_EQ("__", Prop(u"s", u"Text"));
    ASSERT_EQ(0, Put(u"s", u"Mask", u"aa"));
    EXPECT_EQ("ab", Prop(u"s", u"Text"));
}

TEST_F(MaskOnForm, ATypeChangeMakesTheEngineOfTheTypeAndAlignsByIt) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Value='1234' Mask='##-##'")));
    HWND hwnd = form->Wnd(u"m1");
    // The low four bits hold the horizontal alignment: 2 for a number, 0 for a string and 1 for
    // Align='Center', as the steps below show.
    EXPECT_EQ(2, (int)SendMessageW(hwnd, XEEM_GETALIGN, 0, 0) & 0x0F);
    ASSERT_EQ(0, Put(u"m1", u"Type", u"string"));
    // The mask was stored while the type was a number and takes effect once the type is a string.
    // The value stays 1234 throughout, which is why the number display later returns as 1,234
    // without the dash.
    EXPECT_EQ("12-34", Prop(u"m1", u"Text"));
    EXPECT_EQ(0, (int)SendMessageW(hwnd, XEEM_GETALIGN, 0, 0) & 0x0F);
    // A type name that is not known gives a number and is not refused. Known names are taken in
    // any case, as string was above.
    ASSERT_EQ(0, Put(u"m1", u"Type", u"anything"));
    EXPECT_EQ("NUMBER", Prop(u"m1", u"Type"));
    EXPECT_EQ("1,234", Prop(u"m1", u"Text"));
    EXPECT_EQ(2, (int)SendMessageW(hwnd, XEEM_GETALIGN, 0, 0) & 0x0F);
    // An alignment of its own stays whatever the type.
    ASSERT_EQ(0, Put(u"m1", u"Align", u"Center"));
    ASSERT_EQ(0, Put(u"m1", u"Type", u"STRING"));
    EXPECT_EQ(1, (int)SendMessageW(hwnd, XEEM_GETALIGN, 0, 0) & 0x0F);
}

TEST_F(MaskOnForm, ADomainRuleSetsTypeLimitsAndMask) {
    // The rules go into the global domain list before a form is built, because m1 looks its rule
    // up while it is being created. Load answers a number above zero when it has taken them.
    Xe_XmlDOM domains;
    domains.LoadXML(Xe_WString(
        u"<domain><item id='int' type='INTEGER'/><item id='plain' type='normal'/>"
        u"<item id='num' type='number' DECIMAL='2' limit='6'/>"
        u"<item id='code' type='upper' format='AA-##'/>"
        u"<item id='off' enable='false' visible='false'/></domain>"));
    ASSERT_LT(0, global->m_domain.GetDomains().Load(domains));
    // A rule's type wins over the Type attribute, as int turns STRING into NUMBER. The type normal
    // leaves the element's own type alone, so plain gives STRING or the default NUMBER. Without
    // limits in the rule, DecimalLen reads -1 and MaxLength 0; num sets them to 2 and 6.
    struct Case {
        const char16_t* domain;
        const char16_t* attributes;
        const char* type;
        const char* decimalLen;
        const char* maxLength;
        const char* mask;
    } cases[] = {
        {u"int", u"Type='STRING'", "NUMBER", "0", "0", ""},
        {u"plain", u"Type='STRING'", "STRING", "-1", "0", ""},
        {u"plain", u"", "NUMBER", "-1", "0", ""},
        {u"num", u"Type='STRING'", "NUMBER", "2", "6", ""},
        {u"code", u"", "STRING", "-1", "0", "AA-##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.domain) + " " + U8(c.attributes));
        NewForm();
        // m1 meets the rule while the form loads, m2 gets the same attributes first and the rule
        // afterwards. Both ways must end in the same settings.
        ASSERT_EQ(0, form->Build(Mask(u"m1", 10,
                                      u"DomainID='" + std::u16string(c.domain) + u"' " +
                                          c.attributes) +
                                 Mask(u"m2", 40, c.attributes)));
        // The same rule given at run time.
        ASSERT_EQ(0, Put(u"m2", u"DomainID", (const WCHAR*)c.domain));
        for (const WCHAR* id : {u"m1", u"m2"}) {
            EXPECT_EQ(c.type, Prop(id, u"Type"));
            EXPECT_EQ(c.decimalLen, Prop(id, u"DecimalLen"));
            EXPECT_EQ(c.maxLength, Prop(id, u"MaxLength"));
            EXPECT_EQ(c.mask, Prop(id, u"Mask"));
        }
    }
    // The form of the last case is still there, so m2 follows the rule code. Its mask AA-## raises
    // the typed letters to capitals and puts in the dash.
    Focus(u"m2");
    Type(u"ab12");
    EXPECT_EQ("AB-12", Prop(u"m2", u"Text"));
    ASSERT_EQ(0, Put(u"m2", u"DomainID", u"off"));
    EXPECT_FALSE(IsWindowEnabled(form->Wnd(u"m2")));
    EXPECT_FALSE(IsWindowVisible(form->Wnd(u"m2")));
    EXPECT_EQ("STRING", Prop(u"m2", u"Type")); // a rule without a type keeps it
}

// With a process locale that writes a decimal comma and the settings asking for its
// format, a number crosses to the script and the column with a comma and stands in the
// engine with a point; texts keep their commas and points whatever the locale.
TEST_F(MaskOnForm, NumbersCrossWithTheLocalesDecimalComma) {
    // The number format has to be in place before the form is built, as the bound column is read
    // and shown during the build.
    UseGermanNumbers();
    ASSERT_EQ(0, form->Build(kAmounts +
                             Mask(u"n", 10, u"BindDataset='ds' Column='amount'") +
                             Mask(u"s", 40, u"Type='STRING' Mask='@@@@@'") + Mask(u"m3", 70)));
    // Either decimal sign is taken from the script: 1234,5 and 99.25 both reach the engine with a
    // point and read back with a comma. In the display the point then groups thousands, as in
    // 1.234,5. The string keeps a.b,c unchanged in all forms.
    struct Case {
        const WCHAR* id;
        const WCHAR* given;
        const char* value;
        const char* engine;
        const char* text;
    } cases[] = {
        {u"n", u"1234,5", "1234,5", "1234.5", "1.234,5"},
        {u"n", u"99.25", "99,25", "99.25", "99,25"},
        {u"s", u"a.b,c", "a.b,c", "a.b,c", "a.b,c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.given));
        ASSERT_EQ(0, Put(c.id, u"Value", c.given));
        EXPECT_EQ(c.value, Prop(c.id, u"Value"));
        EXPECT_EQ(c.engine, EngineValue(c.id));
        EXPECT_EQ(c.text, Prop(c.id, u"Text"));
        EXPECT_EQ(c.text, WindowText(c.id));
    }
    // Typed and committed, the column gets the comma too.
    Focus(u"n");
    // n still holds 99.25 from the second case, the last one that set it, so the typed 7 makes
    // 99,257. Reordering the cases changes this number.
    Type(u"7");
    EXPECT_EQ("99,257", Prop(u"n", u"Value"));
    Focus(u"m3");
    EXPECT_EQ("99,257", form->Cell(u"ds", u"amount"));
    EXPECT_EQ("99.257", EngineValue(u"n"));
}

// A bound masked edit shows the column's value of each row it is moved to, and what is
// typed goes to the row it was typed on.
TEST_F(MaskOnForm, ABoundEntryFollowsTheRowsOfItsColumn) {
    // The case with the point stands first, so it runs before UseGermanNumbers has been called in
    // this test.
    struct Case {
        bool german;
        const char* first;  // Value, Text on the first row
        const char* second; // on the second
        const char* typed;  // the second row's column after a 9 was typed
    } cases[] = {
        {false, "1234.5|1,234.5", "77|77", "779"},
        {true, "1234,5|1.234,5", "77|77", "779"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.german ? "decimal comma" : "decimal point");
        NewForm();
        if (c.german) UseGermanNumbers();
        ASSERT_EQ(0, form->Build(u"<Datasets><Dataset Id='ds'><Contents>"
                                 u"<colinfo id='amount' type='STRING' size='20'/>"
                                 u"<record><amount>1234.5</amount></record>"
                                 u"<record><amount>77</amount></record></Contents></Dataset>"
                                 u"</Datasets>" +
                                     Mask(u"m1", 10, u"BindDataset='ds' Column='amount'") +
                                     Mask(u"m2", 40)));
        // Value and Text are joined in one string, so each comparison covers the plain number and
        // its display together.
        auto shown = [&] { return Prop(u"m1", u"Value") + "|" + Prop(u"m1", u"Text"); };
        EXPECT_EQ(c.first, shown());
        // Row positions count from zero, so this is the record with 77. Nothing was typed yet, and
        // the move alone must refresh the entry.
        form->GetDatasetComp(u"ds")->SetRowPosition(1);
        EXPECT_EQ(c.second, shown());
        EXPECT_EQ(Prop(u"m1", u"Text"), WindowText(u"m1"));
        Focus(u"m1");
        Type(u"9");
        // The focus leaves before the row changes, so the 9 is committed to the second row, 77
        // becoming 779. The return to row 0 then shows that the first record was not touched.
        Focus(u"m2");
        EXPECT_EQ(c.typed, form->Cell(u"ds", u"amount"));
        form->GetDatasetComp(u"ds")->SetRowPosition(0);
        EXPECT_EQ(c.first, shown());
        EXPECT_EQ(Prop(u"m1", u"Text"), WindowText(u"m1"));
    }
}

TEST_F(MaskOnForm, WithoutTheLocaleSettingsNumbersKeepTheirPoint) {
    // Only the locale is changed here, without UseGermanNumbers. That alone must not alter the
    // format: the value keeps its point and the display groups with a comma.
    XeSetLCID(1031);
    ASSERT_EQ(0, form->Build(Mask(u"n", 10, u"Value='1234.5'")));
    EXPECT_EQ("1234.5", Prop(u"n", u"Value"));
    EXPECT_EQ("1,234.5", Prop(u"n", u"Text"));
}

TEST_F(MaskOnForm, AnUnknownTrimTypeAndQueryMethodsWithArgumentsAreRefused) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Type='STRING' Mask='@@@' TrimType='Right'")));
    // A refused setting returns the code, reports it once with the element's id and the property
    // name, and leaves the earlier Right in force.
    EXPECT_EQ(kBadArgument, Put(u"m1", u"TrimType", u"x"));
    ASSERT_EQ(1, form->Reported(kBadArgument));
    EXPECT_EQ("m1,TrimType", form->arguments.back());
    EXPECT_EQ("Right", Prop(u"m1", u"TrimType"));
    // Spaces around the word and its case do not matter, and the property reads back in its
    // standard spelling.
    EXPECT_EQ(0, Put(u"m1", u"TrimType", u" both "));
    EXPECT_EQ("Both", Prop(u"m1", u"TrimType"));

    Xe_Component* part = form->Part(u"m1");
    Xe_VariantList one;
    one.Add(Xe_Variant((LONG)1));
    for (const WCHAR* method : {u"IsAboveSel", u"GetSelText", u"GetCaretPos", u"GetSel"}) {
        SCOPED_TRACE(U8(method));
        // Reports add up on the form, so they are cleared for each method. Otherwise the count of
        // one would hold for the first method only.
        form->codes.clear();
        form->arguments.clear();
        // The marker text shows whether a refused call wrote to its result; it must come back as
        // it was.
        Xe_Variant result(u"untouched");
        EXPECT_EQ(kBadArgument, part->CallMethod(Xe_WString(method), &one, result));
        ASSERT_EQ(1, form->Reported(kBadArgument));
        EXPECT_EQ("m1," + U8(method), form->arguments[0]);
        EXPECT_EQ("untouched", Text(result));
    }
    Xe_VariantList range;
    range.Add(Xe_Variant((LONG)1));
    range.Add(Xe_Variant((LONG)2));
    Xe_Variant result;
    ASSERT_EQ(0, Put(u"m1", u"Value", u"abc"));
    // The range runs from 1 up to but not including 2, counted from zero, which picks the b out of
    // abc.
    ASSERT_EQ(0, part->CallMethod(Xe_WString(u"SetSel"), &range, result));
    ASSERT_EQ(0, part->CallMethod(Xe_WString(u"GetSelText"), nullptr, result));
    EXPECT_EQ("b", Text(result));
    ASSERT_EQ(0, part->CallMethod(Xe_WString(u"GetCaretPos"), nullptr, result));
    EXPECT_EQ(-1, result.ToInteger()); // not focused
}

TEST_F(MaskOnForm, SavedAttributesAreTheListedOnesInTheirOrder) {
    ASSERT_EQ(0, form->Build(
                     Mask(u"m1", 10,
                          u"Align='Center' Value='12' Type='STRING' Mask='##' DisplayMaskchar='*' "
                          u"DisplayComma='FALSE' DigitLen='3' DecimalLen='1' DecimalMinLen='1' "
                          u"Readonly='TRUE' InputPanel='FALSE' Border='Flat' MaxLength='5' "
                          u"VAlign='Top' LeftMargin='2' BottomMargin='4' Cursor='HAND' "
                          u"AutoSkip='TRUE' AutoSelect='TRUE' NullValue='n/a' "
                          u"ClipMode='IncludeSpace' TrimType='Both' UsePopupMenu='FALSE'") +
                     Mask(u"m2", 40)));
    // Set last, yet expected between MaxLength and VAlign below. The saved order is the
    // component's own, not the order in which attributes were given.
    ASSERT_EQ(0, Put(u"m1", u"BKColor", u"#102030"));
    // Values are mostly written as they were given, but VAlign comes out as TOP after Top went in.
    const std::vector<std::pair<std::string, std::string>> own = {
        {"Align", "Center"},      {"Value", "12"},         {"Type", "STRING"},
        {"Mask", "##"},           {"DisplayMaskchar", "*"}, {"DisplayComma", "FALSE"},
        {"DigitLen", "3"},        {"DecimalLen", "1"},     {"DecimalMinLen", "1"},
        {"Readonly", "TRUE"},     {"InputPanel", "FALSE"}, {"Border", "Flat"},
        {"MaxLength", "5"},       {"BKColor", "#102030"},  {"VAlign", "TOP"},
        {"LeftMargin", "2"},      {"BottomMargin", "4"},   {"Cursor", "HAND"},
        {"AutoSkip", "TRUE"},     {"AutoSelect", "TRUE"},  {"NullValue", "n/a"},
        {"ClipMode", "IncludeSpace"}, {"TrimType", "Both"}, {"UsePopupMenu", "FALSE"},
    };
    // The list as the form is written from it, in the order it was filled.
    auto attributes = [&](const WCHAR* id) {
        Xe_NamedStrList all;
        EXPECT_EQ(0, form->Part(id)->ReqCache(all));
        std::vector<std::pair<std::string, std::string>> list;
        for (int i = 0; i < all.Count(); ++i) list.emplace_back(U8(all.Id(i)), U8(all.Str(i)));
        return list;
    };
    const auto first = attributes(u"m1");
    // The common attributes come first; the own ones follow as listed.
    auto from = std::find_if(first.begin(), first.end(),
                             [](const auto& pair) { return pair.first == "Align"; });
    // The slice reaches to the end of the list, so an extra attribute behind UsePopupMenu fails
    // the comparison as well. If Align is missing the slice is empty and fails too.
    const std::vector<std::pair<std::string, std::string>> written(from, first.end());
    EXPECT_EQ(own, written);
    for (const auto& [name, value] : first) {
        EXPECT_NE("text", name);
        EXPECT_NE("EditColor", name);
    }
    // A masked edit left as its defaults writes none of its own attributes.
    for (const auto& [name, value] : attributes(u"m2"))
        for (const auto& [ownName, ownValue] : own) EXPECT_NE(ownName, name);

    // The saved element carries them.
    Xe_DOMElement parent;
    // SaveXML adds the element as a child of the given parent, so the saved one is found at index
    // 0.
    ASSERT_EQ(0, form->Part(u"m1")->SaveXML(parent, Xe_WString(u"XeMaskEdit")));
    const Xe_DOMElement* element = parent.GetChildItem(0);
    ASSERT_NE(nullptr, element);
    const Xe_NamedStrList* saved = element->GetAttrList();
    ASSERT_NE(nullptr, saved);
    for (const auto& [name, value] : own) {
        const std::u16string wide(name.begin(), name.end());
        // The search by name does not depend on the order, which was compared above. A missing
        // name gives a negative index, and the assertion stops the test before that index is used.
        const int at = saved->FindId(wide.c_str());
        ASSERT_LE(0, at) << name;
        EXPECT_EQ(value, U8(saved->Str(at))) << name;
    }
}

} // namespace
