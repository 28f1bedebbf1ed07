// List boxes of form documents: items from the inner dataset, Value between the list,
// the script and the bound column, the methods on the selection, and the selection
// kept while the inner dataset changes.
#include <xeport/registry.h>

#include "XePlatformLib/Xe_Registry.h"
#include "listbox_fixtures.h"

namespace {

using namespace listtest;

constexpr int kNoColumns = (int)0x13b04007;

class ListBoxComponent : public ListBoxOnForm {};

TEST_F(ListBoxComponent, ItemsComeFromTheColumnsThatAreSet) {
    struct Case {
        const char16_t* columns;
        std::vector<std::string> items;
        const char* value;
    } cases[] = {
        {u"CodeColumn='code' DataColumn='name'",
         {"Apple", "Banana", "Cherry", "Date", "Elder"},
         "A"},
        // One column stands for both.
        {u"DataColumn='name'", {"Apple", "Banana", "Cherry", "Date", "Elder"}, "Apple"},
        {u"CodeColumn='code'", {"A", "B", "C", "D", "E"}, "A"},
        {u"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.columns));
        NewForm();
        ASSERT_EQ(0, form->Build(Datasets() +
                                 Element(u"XeListBox", u"list", 10, 10, 150, 100,
                                         u"InnerDataset='codes' " + std::u16string(c.columns))));
        EXPECT_EQ(c.items, Items());
        EXPECT_EQ(c.value, Prop(u"list", u"Value"));
    }
    // Without columns the loading says so.
    form->codes.clear();
    EXPECT_EQ(kNoColumns, Lb()->LoadList(1));
    EXPECT_EQ(1, form->Reported(kNoColumns));
    EXPECT_EQ("list", form->arguments.back());
}

TEST_F(ListBoxComponent, TheMissingColumnsWarningKeepsItsCodeWhenSilenced) {
    const WCHAR* path = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
    for (DWORD off : {1u, 0u}) {
        SCOPED_TRACE(off);
        {
            CRegistry key;
            ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path));
            ASSERT_TRUE(key.SetValue(u"DisableWarning", off));
        }
        NewForm();
        ASSERT_EQ(0, form->Build(Datasets() + Element(u"XeListBox", u"list", 10, 10, 150, 100,
                                                      u"InnerDataset='codes'")));
        form->codes.clear();
        EXPECT_EQ(kNoColumns, Lb()->LoadList(1));
        EXPECT_EQ(off ? 0 : 1, form->Reported(kNoColumns));
        // Outside system-log mode nothing is told either way.
        form->logMode = 0;
        form->codes.clear();
        EXPECT_EQ(kNoColumns, Lb()->LoadList(1));
        EXPECT_EQ(0, form->Reported(kNoColumns));
    }
    CRegistry key;
    if (key.OpenKey(CRegistry::currentUser, path)) key.DeleteValue(u"DisableWarning");
}

TEST_F(ListBoxComponent, ValueSelectsTheItemOfItsCodeOrNone) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    EXPECT_EQ("0", Prop(u"list", u"Index"));
    ASSERT_EQ(0, Put(u"list", u"Value", u"C"));
    EXPECT_EQ("2", Prop(u"list", u"Index"));
    EXPECT_EQ(2, (int)SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0));
    // A code no row carries selects nothing; the value stays.
    ASSERT_EQ(0, Put(u"list", u"Value", u"Z"));
    EXPECT_EQ("-1", Prop(u"list", u"Index"));
    EXPECT_EQ("Z", Prop(u"list", u"Value"));
    // Codes compare with case.
    ASSERT_EQ(0, Put(u"list", u"Value", u"c"));
    EXPECT_EQ("-1", Prop(u"list", u"Index"));
    // Nothing is written back and no event fires for a script's value.
    EXPECT_TRUE(form->events.empty());
}

TEST_F(ListBoxComponent, AValueSetBeforeTheListLoadsWaitsForIt) {
    // The inner dataset's rows come after the list: the document's value waits.
    const std::u16string late =
        u"<Datasets><Dataset Id='late'><Contents><colinfo id='code' type='STRING' size='4'/>"
        u"</Contents></Dataset></Datasets>";
    ASSERT_EQ(0, form->Build(late + Element(u"XeListBox", u"list", 10, 10, 150, 100,
                                            u"InnerDataset='late' CodeColumn='code' Value='Y'")));
    EXPECT_EQ(0, Count());
    EXPECT_EQ("-1", Prop(u"list", u"Index"));
    Xe_DatasetComp* dataset = form->GetDatasetComp(u"late");
    for (const WCHAR* code : {u"X", u"Y", u"Z"}) {
        const int row = dataset->GetSafeDataset()->AppendRow(0);
        dataset->GetSafeDataset()->SetColumn(row, u"code", Xe_WString(code));
    }
    dataset->SetCurrentRow(0);
    Lb()->OnLoadCompleted(Xe_WString(u"late"), 0, Xe_WString(), 0);
    EXPECT_EQ(std::vector<std::string>({"X", "Y", "Z"}), Items());
    // The waiting value wins over the dataset's current row.
    EXPECT_EQ("Y", Prop(u"list", u"Value"));
    EXPECT_EQ("1", Prop(u"list", u"Index"));
    // A value a script sets is applied at once: no row carries it, and the list
    // loaded again follows the current row.
    ASSERT_EQ(0, Put(u"list", u"Value", u"Q"));
    EXPECT_EQ("-1", Prop(u"list", u"Index"));
    Lb()->OnLoadCompleted(Xe_WString(u"late"), 0, Xe_WString(), 0);
    EXPECT_EQ("X", Prop(u"list", u"Value"));
    // The reason the list ignores leaves it as it is.
    SendMessageW(Hwnd(), LB_RESETCONTENT, 0, 0);
    Lb()->OnLoadCompleted(Xe_WString(u"late"), 0, Xe_WString(), 20);
    EXPECT_EQ(0, Count());
}

TEST_F(ListBoxComponent, WithNothingChosenTheListFollowsTheCurrentRow) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    Xe_DatasetComp* codes = form->GetDatasetComp(u"codes");
    codes->SetCurrentRow(3);
    ASSERT_EQ(0, Put(u"list", u"Index", u"-1"));
    Lb()->OnLoadCompleted(Xe_WString(u"codes"), 0, Xe_WString(), 0);
    EXPECT_EQ("D", Prop(u"list", u"Value"));
    EXPECT_EQ("3", Prop(u"list", u"Index"));
}

TEST_F(ListBoxComponent, SingleSelectionMethods) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    EXPECT_EQ("1", Call(u"GetSelCount", {}));
    EXPECT_EQ("5", Call(u"GetCount", {}));
    EXPECT_EQ("0", Call(u"GetSel", {Xe_Variant((LONG)3)})); // the selected index
    // SetSel selects the item and gives no value; Value stays.
    EXPECT_EQ("", Call(u"SetSel", {Xe_Variant((LONG)2), Xe_Variant(u"true")}));
    EXPECT_EQ(2, (int)SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0));
    EXPECT_EQ("A", Prop(u"list", u"Value"));
    EXPECT_EQ("2", Call(u"GetSel", {Xe_Variant((LONG)0)}));
    ASSERT_EQ(0, Put(u"list", u"Value", u"Q"));
    EXPECT_EQ("0", Call(u"GetSelCount", {}));
    // Argument counts other than the method's own are refused and told.
    form->codes.clear();
    struct Bad {
        const WCHAR* method;
        int args;
    } bad[] = {{u"GetSel", 0},   {u"GetSel", 2},      {u"SetSel", 1},    {u"SetSel", 3},
               {u"GetCount", 1}, {u"GetSelCount", 1}, {u"IsAboveSel", 1}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(U8(b.method) + " " + std::to_string(b.args));
        EXPECT_EQ("<" + std::to_string((LONG)0x83b01008) + ">",
                  Call(b.method, std::vector<Xe_Variant>((size_t)b.args, Xe_Variant((LONG)1))));
        EXPECT_EQ("list," + U8(b.method), form->arguments.back());
    }
    EXPECT_EQ(7, form->Reported((int)0x83b01008));
}

TEST_F(ListBoxComponent, MultipleSelectionMethodsReachEveryItem) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", u"MultiSelect='true'")));
    EXPECT_EQ("1", Prop(u"list", u"MultiSelect"));
    EXPECT_NE(0u, (DWORD)GetWindowLongW(Hwnd(), GWL_STYLE) & LBS_MULTIPLESEL);
    // The list's own answer comes back: 0 for done.
    EXPECT_EQ("0", Call(u"SetSel", {Xe_Variant((LONG)3), Xe_Variant((LONG)1)}));
    EXPECT_EQ(std::vector<int>({0, 3}), Selected());
    EXPECT_EQ("2", Call(u"GetSelCount", {}));
    EXPECT_EQ("1", Call(u"GetSel", {Xe_Variant((LONG)3)}));
    EXPECT_EQ("0", Call(u"GetSel", {Xe_Variant((LONG)1)}));
    // SetCurSel with -1 clears them all.
    Lb()->GetListWindow()->SetCurSel(-1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ("-1", Prop(u"list", u"Index"));
    // Switching back to one selection takes the styles away.
    ASSERT_EQ(0, Put(u"list", u"MultiSelect", u"0"));
    EXPECT_EQ(0u, (DWORD)GetWindowLongW(Hwnd(), GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}

TEST_F(ListBoxComponent, AnUnknownBorderReadsSunken) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", u"Border='x'") +
                             List(u"flat", u"Border='Flat'", 120)));
    EXPECT_EQ("SUNKEN", Prop(u"list", u"Border"));
    EXPECT_NE(0u, (DWORD)GetWindowLongW(Hwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_NE(0u, (DWORD)GetWindowLongW(Hwnd(u"flat"), GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(0u, (DWORD)GetWindowLongW(Hwnd(u"flat"), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(ListBoxComponent, ARefusedEditDisablesTheWindowUntilAValueIsTaken) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", u"BindDataset='norow' Column='pick'")));
    ASSERT_EQ(0, Put(u"list", u"Value", u"B"));
    EXPECT_FALSE(IsWindowEnabled(Hwnd()));
    // The refused value still waits; once the bound dataset has a row it is taken.
    Xe_DatasetComp* norow = form->GetDatasetComp(u"norow");
    norow->GetSafeDataset()->AppendRow(0);
    norow->SetCurrentRow(0);
    ASSERT_EQ(0, Put(u"list", u"Value", u"C"));
    EXPECT_TRUE(IsWindowEnabled(Hwnd()));
    EXPECT_EQ("2", Prop(u"list", u"Index"));
}

// Rows inserted into or deleted from the inner dataset before the selection keep
// the same rows selected, focused and anchored, however many rows one notice names.
TEST_F(ListBoxComponent, RowsInsertedOrDeletedBeforeTheSelectionKeepTheSameRows) {
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        NewForm();
        ASSERT_EQ(0, form->Build(Datasets() + List(u"list", u"MultiSelect='true'")));
        Xe_ListBoxInterface* window = Lb()->GetListWindow();
        window->SetCurSel(-1);
        window->SetSel(2, 1);
        window->SetSel(4, 1);
        window->SetAnchorIndex(2);
        window->SetCaretIndex(4);
        Xe_DatasetComp* codes = form->GetDatasetComp(u"codes");
        Xe_Dataset* table = codes->GetSafeDataset();
        for (int i = 0; i < count; ++i) {
            table->InsertRow(1, 0);
            table->SetColumn(1, u"code", Xe_WString(u"N"));
            table->SetColumn(1, u"name", Xe_WString(u"New"));
        }
        Lb()->OnRowInserted(Xe_WString(u"codes"), 1, count);
        EXPECT_EQ(std::vector<int>({2 + count, 4 + count}), Selected());
        EXPECT_EQ(4 + count, window->GetCaretIndex());
        EXPECT_EQ(2 + count, window->GetAnchorIndex());
        for (int i = 0; i < count; ++i) table->DeleteRow(1);
        Lb()->OnRowDeleted(Xe_WString(u"codes"), 1, count);
        EXPECT_EQ(std::vector<int>({2, 4}), Selected());
        EXPECT_EQ(4, window->GetCaretIndex());
        EXPECT_EQ(2, window->GetAnchorIndex());
        EXPECT_EQ(5, Count());
    }
}

TEST_F(ListBoxComponent, RowsInsertedThroughTheDatasetMoveTheSingleSelection) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list")));
    ASSERT_EQ(0, Put(u"list", u"Value", u"C"));
    Xe_DatasetComp* codes = form->GetDatasetComp(u"codes");
    codes->InsertRow(0);
    EXPECT_EQ(6, Count());
    EXPECT_EQ("3", Prop(u"list", u"Index"));
    EXPECT_EQ("C", Prop(u"list", u"Value"));
    codes->DeleteRow(0);
    EXPECT_EQ("2", Prop(u"list", u"Index"));
    EXPECT_EQ("C", Prop(u"list", u"Value"));
}

TEST_F(ListBoxComponent, ScriptsSwitchTheDatasetAndColumnsAndTheListFollowsItsChanges) {
    const std::u16string fruit =
        u"<Dataset Id='fruit'><Contents><colinfo id='code' type='STRING' size='4'/>"
        u"<colinfo id='name' type='STRING' size='20'/><record><code>F</code><name>Fig</name>"
        u"</record><record><code>G</code><name>Grape</name></record></Contents></Dataset>";
    ASSERT_EQ(0, form->Build(Datasets(fruit) + List(u"list", u"MultiSelect='true'")));
    ASSERT_EQ(0, Put(u"list", u"InnerDataset", u"fruit"));
    EXPECT_EQ(std::vector<std::string>({"Fig", "Grape"}), Items());
    ASSERT_EQ(0, Put(u"list", u"DataColumn", u"code"));
    EXPECT_EQ(std::vector<std::string>({"F", "G"}), Items());
    // A dataset that is not there is told.
    form->codes.clear();
    EXPECT_EQ((LONG)0x83b01105, Put(u"list", u"InnerDataset", u"nowhere"));
    EXPECT_EQ(1, form->Reported((int)0x83b01105));
    EXPECT_EQ(0, Count());
    // A column the dataset lacks is told with the dataset and the column.
    ASSERT_EQ(0, Put(u"list", u"InnerDataset", u"codes"));
    form->codes.clear();
    EXPECT_EQ((LONG)0x83b01109, Put(u"list", u"DataColumn", u"none"));
    EXPECT_EQ("codes,none", form->arguments.back());
    ASSERT_EQ(0, Put(u"list", u"DataColumn", u"name"));
    // A changed cell of the inner dataset shows at once; the selection stays.
    Xe_ListBoxInterface* window = Lb()->GetListWindow();
    window->SetCurSel(-1);
    window->SetSel(1, 1);
    window->SetSel(3, 1);
    const Xe_Variant kiwi(u"Kiwi");
    form->GetDatasetComp(u"codes")->SetColumn(2, Xe_WString(u"name"), &kiwi, nullptr, -1);
    EXPECT_EQ("Kiwi", Items()[2]);
    EXPECT_EQ(std::vector<int>({1, 3}), Selected());
}

// In design mode the list is made without its notifications and horizontal bar, and
// stays empty: only its place and look are designed.
TEST_F(ListBoxComponent, ADesignTimeListShowsNoRows) {
    ASSERT_EQ(0, form->Build(Datasets()));
    Xe_ListBox list;
    list.InitObject(form, Xe_WString(u"XeListBox"));
    Xe_NamedStrList attributes;
    for (const auto& [name, value] : {std::pair{u"InnerDataset", u"codes"},
                                      {u"DataColumn", u"name"},
                                      {u"Width", u"100"},
                                      {u"Height", u"60"}})
        attributes.AddStr(name, value, 0);
    ASSERT_EQ(0, list.CreateComponent(Xe_WString(u"d1"), &attributes, nullptr, 30, 1));
    ASSERT_NE(nullptr, list.GetHandle());
    const DWORD style = (DWORD)GetWindowLongW(list.GetHandle(), GWL_STYLE);
    EXPECT_EQ(0u, style & (LBS_NOTIFY | WS_HSCROLL | WS_CLIPCHILDREN));
    EXPECT_NE(0u, style & LBS_OWNERDRAWFIXED);
    EXPECT_EQ(0, (int)SendMessageW(list.GetHandle(), LB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, list.LoadList(1));
    EXPECT_EQ(0, (int)SendMessageW(list.GetHandle(), LB_GETCOUNT, 0, 0));
    list.DestroyComponent();
}

TEST_F(ListBoxComponent, TheBoundRowGoneDisablesTheList) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list", u"BindDataset='picked' Column='pick'")));
    Lb()->OnRowPosChanged(Xe_WString(u"picked"), 0, -1);
    EXPECT_FALSE(IsWindowEnabled(Hwnd()));
    EXPECT_EQ("-1", Prop(u"list", u"Index"));
    Lb()->OnRowPosChanged(Xe_WString(u"picked"), -1, 0);
    EXPECT_TRUE(IsWindowEnabled(Hwnd()));
}

TEST_F(ListBoxComponent, TheWindowObjectGoesOnceWithTheFormOrTheComponent) {
    ASSERT_EQ(0, form->Build(Datasets() + List(u"list") + List(u"other", u"", 120)));
    HWND hwnd = Hwnd();
    // Destroying the component lets its window go; ASan sees a second free.
    ASSERT_EQ(0, form->Part(u"list")->DestroyComponent());
    EXPECT_FALSE(IsWindow(hwnd));
    // The form's own end takes the other list with it.
    HWND other = Hwnd(u"other");
    NewForm();
    EXPECT_FALSE(IsWindow(other));
}

} // namespace
