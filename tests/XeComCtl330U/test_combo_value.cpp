// Combos of form documents: items from an inner dataset or Contents, the first
// selection, Index, Value and Text changed together and written back, the lookups of
// typed text in each search mode, the dataset notifications, the property rules and
// what a combo saves.
#include <xeport/registry.h>

#include "XePlatformLib/Xe_Registry.h"

#include "combo_fixtures.h"

namespace {

using namespace combotest;

// A cell value kept alive for the setter that takes its address.
const Xe_Variant& Cell(const WCHAR* text) {
    // One static object serves every call, so a returned reference holds its text until the next
    // call overwrites it. Two results of this function cannot be used in the same expression.
    static Xe_Variant value;
    value = Xe_Variant(text);
    return value;
}

// Each row is a code and a name, and the tests rely on the order: a is index 0, b is 1, c is 2.
// Two names begin with "Ap" and one is in lower case, which the prefix and case lookups below
// need.
const Rows kFruit = {{u"a", u"Apricot"}, {u"b", u"Apple"}, {u"c", u"banana"}};

class ComboValue : public ComboOnForm {};

TEST_F(ComboValue, AWaitingSourceReadsAsNothingSelected) {
    // The inner dataset has no rows yet: the first selection waits for them.
    ASSERT_EQ(0, form->Build(Datasets({}) + ListCombo(u"Value='b' Text='x' Index='1'")));
    EXPECT_EQ("-1", Prop(u"c1", u"Index"));
    EXPECT_EQ("<null>", ValueOf());
    EXPECT_EQ("", Prop(u"c1", u"Text"));
    EXPECT_EQ(0, Entries());
    // The rows arriving make the value chosen: Value is the strongest source.
    Xe_Dataset* table = List()->GetSafeDataset();
    // The row goes straight into the table behind the dataset component, so the combo learns of it
    // through the load notification fired by hand below.
    ASSERT_EQ(0, table->AppendRow(1));
    table->SetColumn(0, u"code", u"b", -1);
    table->SetColumn(0, u"name", u"Beta", -1);
    // A load of reason 20 is not the list's.
    List()->FireOnLoadCompleted(0, Xe_WString(), 20);
    EXPECT_EQ(0, Entries());
    List()->FireOnLoadCompleted(0, Xe_WString(), 0);
    // The single row is b, so its index is 0. The attributes Index='1' and Text='x' both give way
    // to Value, and the text shown is the row's own.
    EXPECT_EQ("0", Prop(u"c1", u"Index"));
    EXPECT_EQ("b", ValueOf());
    EXPECT_EQ("Beta", Prop(u"c1", u"Text"));
    EXPECT_EQ(1, Entries());
}

TEST_F(ComboValue, TheFirstSelectionTakesTheStrongestSource) {
    // The rows rank the sources by setting them against each other. Index='1' alone would give
    // Apple, but Text='banana' moves the choice to 2; Text='banana' would give 2, but Value='a'
    // moves it to 0. ResetIndex decides when the others choose nothing.
    struct Case {
        const char16_t* attributes;
        const char* index;
        const char* value;
    } cases[] = {
        {u"", "-1", "<null>"},
        {u"ResetIndex='FIRST'", "0", "a"},
        {u"Index='2'", "2", "c"},
        {u"Index='1' Text='banana'", "2", "c"},
        {u"Text='banana' Value='a'", "0", "a"},
        // A value no item has, unbound: nothing, then the reset index.
        {u"Value='zz'", "-1", "<null>"},
        {u"Value='zz' ResetIndex='FIRST'", "0", "a"},
        // Past the end the last item is chosen.
        {u"Index='7'", "2", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        // A new form for each case keeps the choice of one case from carrying into the next.
        NewForm();
        ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(c.attributes)));
        EXPECT_EQ(c.index, Prop(u"c1", u"Index"));
        EXPECT_EQ(c.value, ValueOf());
    }
}

TEST_F(ComboValue, ContentsRecordsAreTheItemsAndDefaultMarksTheFirstChoice) {
    ASSERT_EQ(0,
              form->Build(ContentsCombo({Record(u"1", u"One"), Record(u"2", u"Two", u"Default='1'"),
                                         Record(u"3", u"Three", u"Default='TRUE'")})));
    EXPECT_EQ(3, Entries());
    // Records 2 and 3 are both marked, one with '1' and one with 'TRUE'. The earlier mark wins, so
    // the index is 1 and not 2.
    EXPECT_EQ("1", Prop(u"c1", u"Index"));
    EXPECT_EQ("2", ValueOf());
    EXPECT_EQ("Two", Prop(u"c1", u"Text"));
    // A script's contents replace the items and keep the code when it is still there.
    ASSERT_EQ(0, Put(u"c1", u"Contents",
                     u"<Contents><Record Code='9' Data='Nine'/><Record Code='2' Data='Deux'/>"
                     u"</Contents>"));
    EXPECT_EQ(2, Entries());
    // Code 2 is the second record in the new contents as well, so the index stays 1 while the text
    // is read afresh from the new record.
    EXPECT_EQ("1", Prop(u"c1", u"Index"));
    EXPECT_EQ("Deux", Prop(u"c1", u"Text"));
    EXPECT_NE(std::string::npos, Prop(u"c1", u"Contents").find("Nine"));
}

TEST_F(ComboValue, AChildThatIsNoRecordLoadsNothing) {
    ASSERT_EQ(0, form->Build(ContentsCombo({Record(u"1", u"One"), u"<Item Code='2'/>"})));
    // One wrong child rejects the whole list, including the valid record before it. The build
    // itself still answers 0; the failure is seen in the report and in what LoadList returns.
    EXPECT_EQ(0, Entries());
    EXPECT_EQ(1, form->Reported((int)0x83b01032));
    EXPECT_EQ((LONG)0x83b01032, Combo()->LoadList());
    // New contents that fail to load leave no choice past their items.
    NewForm();
    ASSERT_EQ(0, form->Build(ContentsCombo({Record(u"1", u"One"), Record(u"2", u"Two"),
                                            Record(u"3", u"Three", u"Default='1'")})));
    // The choice must stand at 2 first, so that the checks after the failed load show it being
    // dropped and not merely missing from the start.
    ASSERT_EQ("2", Prop(u"c1", u"Index"));
    ASSERT_EQ(
        0, Put(u"c1", u"Contents", u"<Contents><Record Code='1' Data='One'/><Item/></Contents>"));
    EXPECT_EQ(0, Entries());
    EXPECT_EQ("-1", Prop(u"c1", u"Index"));
    EXPECT_EQ("<null>", ValueOf());
    // A text that does not parse reports the document and the combo, and leaves no items.
    form->codes.clear();
    // A good load comes first, so that the unparsable text has an item to remove. The reports were
    // cleared just before, so the counts of one below belong to that text alone.
    ASSERT_EQ(0, Put(u"c1", u"Contents", u"<Contents><Record Code='1' Data='One'/></Contents>"));
    ASSERT_EQ(1, Entries());
    ASSERT_EQ(0, Put(u"c1", u"Contents", u"not xml"));
    EXPECT_EQ(0, Entries());
    EXPECT_EQ(1, form->Reported((int)0x83b03001));
    EXPECT_EQ(1, form->Reported((int)0x83b01032));
    EXPECT_EQ("", Prop(u"c1", u"Contents"));
}

TEST_F(ComboValue, AnEmptyDataColumnFillsNothingEvenWithACodeColumn) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + Element(u"XeComboEx", u"c1", 10, 10, 150, 22,
                                                        u"InnerDataset='list' CodeColumn='code'")));
    EXPECT_EQ(0, Entries());
    // At least one report is asked for, not an exact number, so the test does not depend on how
    // often building the form loads the list.
    EXPECT_LE(1, form->Reported((int)0x13b04007));
    EXPECT_EQ((LONG)0x13b04007, Combo()->LoadList());
    // The registry's silencer keeps the warning back; the code is still answered.
    const WCHAR* path = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
    {
        // The inner block ends this key object's life before the combo loads its list again.
        CRegistry key;
        ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path));
        ASSERT_TRUE(key.SetValue(u"DisableWarning", (DWORD)1));
    }
    form->codes.clear();
    // The checks between writing the registry value and deleting it are EXPECT and not ASSERT. A
    // failing ASSERT would leave the test early and skip the deletion.
    EXPECT_EQ((LONG)0x13b04007, Combo()->LoadList());
    EXPECT_EQ(0, form->Reported((int)0x13b04007));
    // The value lies in the current user's registry and would outlast the test run, silencing the
    // warning for later tests, so it has to be removed here.
    CRegistry key;
    if (key.OpenKey(CRegistry::currentUser, path)) key.DeleteValue(u"DisableWarning");
}

TEST_F(ComboValue, ADataColumnAloneGivesCodesAndTexts) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                             Element(u"XeComboEx", u"c1", 10, 10, 150, 22,
                                     u"InnerDataset='list' DataColumn='name' Value='Apple'")));
    EXPECT_EQ(3, Entries());
    // Without a code column the names serve as codes too, so Value='Apple' finds the second row
    // and reads back as the name.
    EXPECT_EQ("1", Prop(u"c1", u"Index"));
    EXPECT_EQ("Apple", ValueOf());
}

TEST_F(ComboValue, AChoiceIsWrittenBackAndFiresOnChanged) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                                 ListCombo(u"BindDataset='rec' Column='pick' OnChanged='fn'"),
                             u"function fn(obj, code, text, o, n) {}"));
    ASSERT_EQ(0, Combo()->ChangeIndex(2));
    EXPECT_EQ("c", form->Cell(u"rec", u"pick"));
    // The event carries the code, the text, the old index and the new one. Nothing was selected
    // before, hence -1 and then 2.
    EXPECT_EQ(std::vector<std::string>{"OnChanged(c,banana,-1,2)"}, Events("OnChanged"));
    // The same choice again: nothing new.
    ASSERT_EQ(0, Combo()->ChangeIndex(2));
    EXPECT_EQ(1u, Events("OnChanged").size());
    // The bound column's value comes back into the combo.
    List();
    // This set goes through the dataset component and not its table, and the combo follows without
    // a notification fired by hand. Code a is the first row, so the index becomes 0.
    form->GetDatasetComp(u"rec")->SetColumn(0, Xe_WString(u"pick"), &Cell(u"a"), nullptr, -1);
    EXPECT_EQ("0", Prop(u"c1", u"Index"));
    EXPECT_EQ("Apricot", Prop(u"c1", u"Text"));
    // Index -1 clears a bound combo's text but keeps no code of its own.
    ASSERT_EQ(0, Put(u"c1", u"Index", u"-1"));
    EXPECT_EQ("-1", Prop(u"c1", u"Index"));
}

TEST_F(ComboValue, ACodeTheFilterHidesIsKeptOnlyByABoundCombo) {
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "unbound");
        NewForm();
        ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                                 ListCombo(bound ? u"BindDataset='rec' Column='pick'" : u"")));
        ASSERT_EQ(1, List()->ExprFilter(Xe_WString(u"code <> \"b\""), 0));
        // The combo is told of the filtered rows by a direct call with the dataset's name and
        // reason 0. Codes a and c remain, which makes two entries.
        Combo()->OnLoadCompleted(Xe_WString(u"list"), 0, Xe_WString(), 0);
        ASSERT_EQ(2, Entries());
        ASSERT_EQ(0, Put(u"c1", u"Value", u"b"));
        EXPECT_EQ("-1", Prop(u"c1", u"Index"));
        // The index is -1 either way because no entry carries b. The bound combo still answers the
        // code and even the text Apple, although that row is filtered out; the unbound one drops
        // both.
        EXPECT_EQ(bound ? "b" : "<null>", ValueOf());
        EXPECT_EQ(bound ? "Apple" : "", Prop(u"c1", u"Text"));
    }
}

TEST_F(ComboValue, TypedTextIsMatchedAsTheSearchModeSays) {
    // The typed "apple" differs from row 1 in case alone, so FILTERED finds it while FILTEREDCASE
    // and NONE do not. "Ap" begins both Apricot and Apple, and the earlier row, index 0, is taken.
    struct Case {
        const char16_t* search;
        const char16_t* typed;
        const char* index;
        const char* text;
    } cases[] = {
        {u"FILTERED", u"apple", "1", "Apple"},
        {u"FILTEREDCASE", u"apple", "-1", ""},
        {u"NONE", u"apple", "-1", ""},
        // Prefixes: the first row that begins so, unless one matches whole.
        {u"FILTERED", u"Ap", "0", "Apricot"},
        {u"NOTFILTERED", u"ban", "2", "banana"},
        {u"NONE", u"Ap", "-1", ""},
        // Kept as typed, with the matching code or none.
        {u"NOSEARCH", u"Apple", "1", "Apple"},
        {u"NOSEARCH", u"Pear", "-1", "Pear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.search) + " " + U8(c.typed));
        NewForm();
        ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE' Search='" +
                                                              std::u16string(c.search) + u"'")));
        Combo()->ApplyEditText(Xe_WString(c.typed));
        EXPECT_EQ(c.index, Prop(u"c1", u"Index"));
        EXPECT_EQ(c.text, Prop(u"c1", u"Text"));
    }
    // An exact match beats a prefix found first.
    NewForm();
    // "Apple" is a prefix of row 0 and the whole of row 1. A search that stopped at the first
    // prefix would answer 0 here.
    ASSERT_EQ(0, form->Build(Datasets({{u"1", u"Apple pie"}, {u"2", u"Apple"}}) +
                             ListCombo(u"Editable='TRUE' Search='FILTERED'")));
    Combo()->ApplyEditText(Xe_WString(u"Apple"));
    EXPECT_EQ("1", Prop(u"c1", u"Index"));
}

TEST_F(ComboValue, CanLookUpAndCanApplyMayRefuseTheTypedText) {
    // Either event can veto on its own, so each is tried alone with the same function, which
    // answers the string "FALSE".
    for (const char16_t* refusing : {u"CanLookUp", u"CanApply"}) {
        SCOPED_TRACE(U8(refusing));
        NewForm();
        ASSERT_EQ(0,
                  form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE' Value='a' " +
                                                           std::u16string(refusing) + u"='fnNo'"),
                              u"function fnNo(obj) { return \"FALSE\"; }"));
        ASSERT_EQ("0", Prop(u"c1", u"Index"));
        // The edit field is given the refused text first. Without this the window would still read
        // Apricot, and the check of the restored text below would prove nothing.
        SetWindowTextW(EditOf(), u"banana");
        Combo()->ApplyEditText(Xe_WString(u"banana"));
        EXPECT_EQ("0", Prop(u"c1", u"Index"));
        EXPECT_EQ("a", ValueOf());
        // The window shows the kept choice again.
        EXPECT_EQ("Apricot", Shown());
        EXPECT_EQ(1u, Events(U8(refusing)).size());
    }
}

TEST_F(ComboValue, SearchLeavingNosearchLooksTheTypedTextUp) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                                 ListCombo(u"Editable='TRUE' Search='NOSEARCH' OnChanged='fn'"),
                             u"function fn(obj, code, text, o, n) {}"));
    Combo()->ApplyEditText(Xe_WString(u"Pear"));
    ASSERT_EQ("Pear", Prop(u"c1", u"Text"));
    // Earlier events are dropped so that the comparison below sees just what the change of Search
    // fires.
    form->events.clear();
    ASSERT_EQ(0, Put(u"c1", u"Search", u"NONE"));
    EXPECT_EQ("", Prop(u"c1", u"Text"));
    // Old and new index are both -1, yet the event fires, because the text goes from Pear to
    // empty.
    EXPECT_EQ(std::vector<std::string>{"OnChanged(,,-1,-1)"}, Events("OnChanged"));
    EXPECT_EQ("NONE", Prop(u"c1", u"Search"));
    // Search also accepts numbers and reads them back as words. A word it does not know is not
    // refused: the set answers 0 and the mode becomes NONE.
    for (auto [text, read] : {std::pair{u"1", "FILTERED"},
                              {u"2", "NOTFILTERED"},
                              {u"-1", "NOSEARCH"},
                              {u"3", "FILTEREDCASE"},
                              {u"odd", "NONE"}}) {
        ASSERT_EQ(0, Put(u"c1", u"Search", text));
        EXPECT_EQ(read, Prop(u"c1", u"Search"));
    }
}

TEST_F(ComboValue, RowNotificationsKeepTheSelectedRow) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Value='b' ResetIndex='FIRST'")));
    ASSERT_EQ("1", Prop(u"c1", u"Index"));
    // A row inserted before the selection moves it along.
    ASSERT_EQ(0, List()->InsertRow(0));
    // The new row takes index 0 and pushes b from 1 to 2, so the combo keeps the row and not the
    // number.
    EXPECT_EQ(4, Entries());
    EXPECT_EQ("2", Prop(u"c1", u"Index"));
    EXPECT_EQ("b", ValueOf());
    // The selected row deleted: unbound with ResetIndex FIRST, the first item.
    ASSERT_LE(0, List()->DeleteRow(2));
    EXPECT_EQ(3, Entries());
    EXPECT_EQ("0", Prop(u"c1", u"Index"));
    // The first item is now the row inserted above, whose columns were not filled in, so its text
    // is empty although the index is 0.
    EXPECT_EQ("", Prop(u"c1", u"Text"));
    // A renamed row shows its new text.
    List()->SetColumn(0, Xe_WString(u"name"), &Cell(u"Fresh"), nullptr, -1);
    EXPECT_EQ("Fresh", U8(Combo()->GetTextOfIndex(0)));
}

TEST_F(ComboValue, EveryRowOfAManyRowInsertCanBeChosen) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Value='c'")));
    ASSERT_EQ("2", Prop(u"c1", u"Index"));
    // Three rows stored at once, told in one notification.
    Xe_Dataset* table = List()->GetSafeDataset();
    // Inserting into the table directly keeps the combo unaware of the single rows, so that it
    // gets one notification for all three.
    for (int i = 0; i < 3; ++i) ASSERT_LE(0, table->InsertRow(0, 1));
    const WCHAR* codes[] = {u"x", u"y", u"z"};
    for (int i = 0; i < 3; ++i) table->SetColumn(i, u"code", codes[i], -1);
    // The arguments are the first new row and the number of rows. The selection moves by that
    // number, from 2 to 5, and still stands on c.
    List()->FireOnRowInserted(0, 3);
    EXPECT_EQ(6, Entries());
    EXPECT_EQ("5", Prop(u"c1", u"Index"));
    EXPECT_EQ("c", ValueOf());
    // Index 2 is the last of the three new rows. Choosing it and reading z shows that each entry
    // is tied to its own row, not just that the entry count is right.
    ASSERT_EQ(0, Combo()->ChangeIndex(2));
    EXPECT_EQ("z", ValueOf());
    // And three deleted at once leave the entries matching the rows.
    for (int i = 0; i < 3; ++i) table->DeleteRow(0);
    List()->FireOnRowDeleted(0, 3);
    EXPECT_EQ(3, Entries());
}

TEST_F(ComboValue, HeightStaysWithinWhatTheComboCanDraw) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo()));
    // Small and large heights are pulled to 4 and 259, while 40 is kept. A negative height given
    // through the property is stored as it is.
    for (auto [given, stored] :
         {std::pair{u"2", "4"}, {u"300", "259"}, {u"-5", "-5"}, {u"40", "40"}}) {
        SCOPED_TRACE(U8(given));
        ASSERT_EQ(0, Put(u"c1", u"Height", given));
        EXPECT_EQ(stored, Prop(u"c1", u"Height"));
    }
    // The reports come from 2 and 300, the two values that were altered; -5 and 40 add none.
    EXPECT_EQ(2, form->Reported((int)0x83b06000));
    Xe_VariantList args;
    // The order is left, top, width, height. The same -5 that the property keeps is raised to 4
    // when it comes through MoveWindow.
    for (LONG v : {10, 10, 150, -5}) args.Add(Xe_Variant(v));
    Xe_Variant unused;
    ASSERT_EQ(0, Combo()->CallMethod(Xe_WString(u"MoveWindow"), &args, unused));
    EXPECT_EQ("4", Prop(u"c1", u"Height"));
}

TEST_F(ComboValue, EditableRefusesToChangeUnderItsOwnEvent) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"OnChanged='fn' ToolTipText='tip'"),
                             u"function fn(obj, code, text, o, n) {}"));
    // Starting from 0 lets the later check also prove that the handler ran, since the refusal code
    // can come from nowhere else.
    LONG refused = 0;
    form->onEvent = [&](XE_SENDMSG&) {
        refused = Combo()->SetProperty(Xe_WString(u"Editable"), nullptr, Xe_Variant(u"TRUE"));
    };
    ASSERT_EQ(0, Combo()->ChangeIndex(1));
    EXPECT_EQ((LONG)0x83b01030, refused);
    EXPECT_EQ("0", Prop(u"c1", u"Editable"));
    // The handler must be gone before Editable is set again, or an event fired on the way could
    // try the change a second time from inside.
    form->onEvent = nullptr;
    // Outside an event the window is made anew with the same id, tip and visibility.
    const int id = GetDlgCtrlID(form->Wnd(u"c1"));
    // The combo is hidden before it is remade, so that a hidden new window shows the state was
    // carried over.
    ASSERT_EQ(0, Put(u"c1", u"Visible", u"FALSE"));
    const int tools = ToolCount();
    ASSERT_EQ(0, Put(u"c1", u"Editable", u"TRUE"));
    // The handle has to be fetched again, since changing Editable replaces the window and an
    // earlier handle no longer belongs to the combo.
    HWND made = form->Wnd(u"c1");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(id, GetDlgCtrlID(made));
    EXPECT_FALSE(IsWindowVisible(made));
    EXPECT_NE(nullptr, EditOf());
    EXPECT_EQ(tools + 1, ToolCount());
    EXPECT_EQ("1", Prop(u"c1", u"Editable"));
}

TEST_F(ComboValue, MethodsRefuseExtraArgumentsByName) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE'")));
    Xe_VariantList three;
    for (LONG v : {0, 1, 2}) three.Add(Xe_Variant(v));
    Xe_Variant result;
    EXPECT_EQ((LONG)0x83b01008, Combo()->CallMethod(Xe_WString(u"SetSel"), &three, result));
    // This is an ASSERT because the next line reads the last element of the arguments, which must
    // not be done on an empty list.
    ASSERT_EQ(1, form->Reported((int)0x83b01008));
    EXPECT_EQ("c1,SetSel", form->arguments.back());
    Xe_VariantList one;
    one.Add(Xe_Variant((LONG)1));
    EXPECT_EQ((LONG)0x83b01008, Combo()->CallMethod(Xe_WString(u"GetSel"), &one, result));
    EXPECT_EQ("c1,GetSel", form->arguments.back());
    // Two are fine: the edit field's range is selected.
    SetWindowTextW(EditOf(), u"Apricot");
    // Removing one element at position 2 leaves the arguments 0 and 1, which become the start and
    // end of the selected range.
    three.Delete(2, 1);
    ASSERT_EQ(0, Combo()->CallMethod(Xe_WString(u"SetSel"), &three, result));
    EXPECT_EQ((std::pair<int, int>{0, 1}), EditSel());
}

TEST_F(ComboValue, SwitchesAndWordsReadBackAsTheyAreStored) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo()));
    // The cases run in order on one combo, and the order matters. ResetIndex passes through NULL
    // before "first" is tried, so FIRST cannot be left over from the earlier case; likewise VAlign
    // stands at Bottom before an unknown word turns it to Middle.
    struct Case {
        const WCHAR* name;
        const WCHAR* given;
        const char* read;
    } cases[] = {
        {u"ResetIndex", u"0", "FIRST"},     {u"ResetIndex", u"2", "NULL"},
        {u"ResetIndex", u"first", "FIRST"}, {u"VAlign", u" bottom ", "Bottom"},
        {u"VAlign", u"odd", "Middle"},      {u"UseIME", u"0", "0"},
        {u"InputPanel", u"1", "1"},         {u"Editable", u"yes", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name) + "=" + U8(c.given));
        // Unknown words are accepted with 0 and fall back, so "yes" leaves Editable at 0 and gives
        // no error.
        ASSERT_EQ(0, Put(u"c1", c.name, c.given));
        EXPECT_EQ(c.read, Prop(u"c1", c.name));
    }
    // Names are found without regard to case.
    EXPECT_EQ("NONE", Prop(u"c1", u"search"));
}

TEST_F(ComboValue, OnlyWhatDiffersFromTheDefaultsIsSaved) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo()));
    auto saved = Saved(Combo());
    for (const char* own :
         {"Value", "INDEX", "Text", "Editable", "InputPanel", "DisplayRowCnt", "ImeMode", "UseIME",
          "Search", "BKColor", "Border", "ResetIndex", "Cursor", "VAlign"})
        EXPECT_EQ(0u, saved.count(own)) << own;
    EXPECT_EQ("list", saved["InnerDataset"]);
    NewForm();
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                             ListCombo(u"Value='b' Editable='TRUE' DisplayRowCnt='5' "
                                       u"Search='FILTERED' BKColor='#102030' Border='Flat' "
                                       u"ResetIndex='FIRST' VAlign='TOP' UseIME='FALSE'")));
    saved = Saved(Combo());
    EXPECT_EQ("b", saved["Value"]);
    // The form gave Value alone, yet the index and text that belong to b are saved along with it.
    EXPECT_EQ("1", saved["INDEX"]);
    EXPECT_EQ("Apple", saved["Text"]);
    EXPECT_EQ("TRUE", saved["Editable"]);
    EXPECT_EQ("5", saved["DisplayRowCnt"]);
    EXPECT_EQ("FILTERED", saved["Search"]);
    EXPECT_EQ("#102030", saved["BKColor"]);
    // Setting BKColor does not cause EditColor to be saved as well.
    EXPECT_EQ(0u, saved.count("EditColor"));
    EXPECT_EQ("Flat", saved["Border"]);
    EXPECT_EQ("FIRST", saved["ResetIndex"]);
    EXPECT_EQ("TOP", saved["VAlign"]);
    EXPECT_EQ("FALSE", saved["UseIME"]);
}

TEST_F(ComboValue, AScriptDestroyingTheComboFromItsEventLeavesNoDanglingWindow) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"OnChanged='fn'"),
                             u"function fn(obj, code, text, o, n) {}"));
    // The handler destroys the combo while the combo is still in the middle of firing its event,
    // so the code after the event must not rely on the component or its window.
    form->onEvent = [&](XE_SENDMSG& message) {
        if (U8(message.strEventName) == "OnChanged") form->DestroyComponent(Xe_WString(u"c1"));
    };
    HWND combo = form->Wnd(u"c1");
    ASSERT_NE(nullptr, combo);
    // CB_SETCURSEL does not make Windows send CBN_SELCHANGE, so the notification a user's choice
    // would cause is sent to the parent by hand. Its low word is the control id and its high word
    // the code.
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 (LPARAM)combo);
    Pump();
    // Both sides are checked: the form no longer knows the component, and the window handle taken
    // before the event is dead.
    EXPECT_EQ(nullptr, form->Part(u"c1"));
    EXPECT_FALSE(IsWindow(combo));
}

} // namespace
