// Radio groups of form documents: items from an inner dataset laid out in a grid or
// from "Layout" contents, the selection by value, index, click and arrow key with
// what reaches the bound column, the items' own properties, the dataset
// notifications, items cleared from a script handler, and what a group saves.
#include <xeport/msgbox.h>
#include <xeport/registry.h>
#include <xeport/vkeys.h>

#include "components/XeRadio/Xe_Radio.h"
#include "components/XeRadio/Xe_RadioInterface.h"
#include "components/XeRadio/Xe_RadioWin32.h"
#include "XePlatformLib/Xe_Registry.h"
#include "button_fixtures.h"

namespace {

using namespace buttontest;

// The list the items come from (code, name) and the record the group is bound to.
std::u16string Datasets(const std::vector<std::pair<std::u16string, std::u16string>>& rows) {
    std::u16string xml =
        u"<Datasets><Dataset Id='list'><Contents><colinfo id='code' type='STRING' size='10'/>"
        u"<colinfo id='name' type='STRING' size='20'/>";
    for (const auto& [code, name] : rows)
        xml += u"<record><code>" + code + u"</code><name>" + name + u"</name></record>";
    xml += u"</Contents></Dataset><Dataset Id='rec'><Contents>"
           u"<colinfo id='pick' type='STRING' size='10'/><record><pick></pick></record>"
           u"</Contents></Dataset></Datasets>";
    return xml;
}

const std::vector<std::pair<std::u16string, std::u16string>> kThree = {
    {u"a", u"Alpha"}, {u"b", u"Beta"}, {u"c", u"Gamma"}};

std::u16string ListRadio(const std::u16string& extra = u"") {
    return Element(u"XeRadio", u"r1", 10, 10, 300, 90,
                   u"InnerDataset='list' CodeColumn='code' DataColumn='name' BindDataset='rec' "
                   u"Column='pick' " +
                       extra);
}

// A group of contents items, one "Layout" per line of attributes.
std::u16string ContentsRadio(const std::vector<std::u16string>& children,
                             const std::u16string& extra = u"") {
    std::u16string xml =
        u"<XeRadio Id='r1' Left='10' Top='10' Width='300' Height='90' " + extra + u"><Contents>";
    for (const std::u16string& child : children) xml += child;
    return xml + u"</Contents></XeRadio>";
}

std::u16string Layout(const char16_t* code, int top, const std::u16string& extra = u"") {
    return u"<Layout Left='4' Top='" + Num(top) + u"' Width='120' Height='20' Code='" + code +
           u"' Text='" + code + u" text' " + extra + u"/>";
}

class RadioTest : public ButtonOnForm {
protected:
    RadioTest() {
        typeNames = {u"XeRadio"};
    }
    Xe_Radio* Radio() { return dynamic_cast<Xe_Radio*>(form->Part(u"r1")); }
    // The positions of the checked items, as "0,2".
    std::string Checked() {
        std::string out;
        for (int i = 0; i < Radio()->ItemCount(); ++i)
            if (static_cast<Xe_RadioWin32*>(Radio()->Item(i))->GetCheck())
                out += (out.empty() ? "" : ",") + std::to_string(i);
        return out;
    }
    LONG Call(const WCHAR* method, std::initializer_list<Xe_Variant> args, Xe_Variant& result) {
        Xe_VariantList list;
        for (const Xe_Variant& arg : args) list.Add(arg);
        return Radio()->CallMethod(Xe_WString(method), &list, result);
    }
    std::string ItemProp(int position, const WCHAR* name) {
        Xe_Variant result;
        const LONG r = Call(u"GetRadioProp", {Xe_Variant((LONG)position), Xe_Variant(name)}, result);
        return r == 0 ? Text(result) : "<" + std::to_string(r) + ">";
    }
    HWND ItemWnd(int position) {
        Xe_RadioInterface* item = Radio()->Item(position);
        return item ? item->GetHwnd() : nullptr;
    }
    // The item window's place in the group window's client area.
    RECT Placed(int position) {
        RECT r{};
        GetWindowRect(ItemWnd(position), &r);
        MapWindowPoints(nullptr, form->Wnd(u"r1"), (POINT*)&r, 2);
        return r;
    }
    void ClickOn(int position) {
        HWND hwnd = ItemWnd(position);
        RECT r{};
        GetWindowRect(hwnd, &r);
        xeport::InputMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
        Pump();
        xeport::ClockAdvance(GetDoubleClickTime() + 1);
    }
};

TEST_F(RadioTest, DatasetItemsFillAGridOfColumnCountColumns) {
    std::vector<std::pair<std::u16string, std::u16string>> seven;
    for (int i = 0; i < 7; ++i) seven.push_back({Num(i), u"n" + Num(i)});
    ASSERT_EQ(0, form->Build(Datasets(seven) + ListRadio(u"ColumnCount='3'")));
    ASSERT_EQ(7, Radio()->ItemCount());
    RECT client{};
    GetClientRect(form->Wnd(u"r1"), &client);
    // The default border takes two pixels off every side.
    const int top = client.top + 2, cell = (client.bottom - client.top - 4) / 3;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::to_string(top + (i / 3) * cell), ItemProp(i, u"Top"));
        EXPECT_EQ(std::to_string(cell), ItemProp(i, u"Height"));
        EXPECT_EQ("n" + std::to_string(i), ItemProp(i, u"Text"));
    }
    // The last grid row holds one item, at the left.
    EXPECT_EQ(ItemProp(0, u"Left"), ItemProp(6, u"Left"));
    EXPECT_NE(ItemProp(0, u"Left"), ItemProp(1, u"Left"));
    EXPECT_EQ("<-1>", ItemProp(7, u"Text"));

    // A count of 0 is ignored; a new count moves the items without making them again.
    const HWND first = ItemWnd(0);
    ASSERT_EQ(0, Put(u"r1", u"ColumnCount", u"0"));
    EXPECT_EQ("3", Prop(u"r1", u"ColumnCount"));
    ASSERT_EQ(0, Put(u"r1", u"ColumnCount", u"1"));
    EXPECT_EQ(first, ItemWnd(0));
    const int single = (client.bottom - client.top - 4) / 7;
    EXPECT_EQ(std::to_string(top + 6 * single), ItemProp(6, u"Top"));
    EXPECT_EQ(top + 6 * single, Placed(6).top);
    EXPECT_EQ("<absent>", SavedAs(u"r1", "ColumnCount"));
}

TEST_F(RadioTest, ARowWithoutTextMakesNoItem) {
    ASSERT_EQ(0, form->Build(Datasets({{u"a", u"Alpha"}, {u"b", u""}, {u"c", u"Gamma"}}) +
                             ListRadio()));
    ASSERT_EQ(2, Radio()->ItemCount());
    EXPECT_EQ("Gamma", ItemProp(1, u"Text"));
    EXPECT_EQ("c", ItemProp(1, u"Code"));
}

TEST_F(RadioTest, AValueChecksTheFirstItemOfItsCodeAndReachesTheBoundColumn) {
    ASSERT_EQ(0, form->Build(Datasets({{u"a", u"Alpha"}, {u"b", u"Beta"}, {u"a", u"Again"}}) +
                             ListRadio()));
    ASSERT_EQ(3, Radio()->ItemCount());
    ASSERT_EQ(0, Put(u"r1", u"Value", u"a"));
    EXPECT_EQ("0", Prop(u"r1", u"Index"));
    EXPECT_EQ("Alpha", Prop(u"r1", u"Text"));
    EXPECT_EQ("0", Checked());
    EXPECT_EQ("a", form->Cell(u"rec", u"pick"));
    // A code no item has clears the selection and is still written.
    ASSERT_EQ(0, Put(u"r1", u"Value", u"zz"));
    EXPECT_EQ("-1", Prop(u"r1", u"Index"));
    EXPECT_EQ("", Prop(u"r1", u"Text"));
    EXPECT_EQ("", Checked());
    EXPECT_EQ("zz", form->Cell(u"rec", u"pick"));
    // By index: beyond the items nothing happens; a negative one clears and writes "".
    ASSERT_EQ(0, Put(u"r1", u"Index", u"1"));
    EXPECT_EQ("b", Prop(u"r1", u"Value"));
    EXPECT_EQ("b", form->Cell(u"rec", u"pick"));
    ASSERT_EQ(0, Put(u"r1", u"Index", u"3"));
    EXPECT_EQ("1", Prop(u"r1", u"Index"));
    ASSERT_EQ(0, Put(u"r1", u"Index", u"-5"));
    EXPECT_EQ("-5", Prop(u"r1", u"Index"));
    EXPECT_EQ("", Checked());
    EXPECT_EQ("", form->Cell(u"rec", u"pick"));
}

TEST_F(RadioTest, AClickSelectsFiresOnClickAndOnChangedForANewValue) {
    ASSERT_EQ(0, form->Build(Datasets(kThree) +
                                 ListRadio(u"OnClick='fnClick' OnChanged='fnChanged'"),
                             u"function fnClick(obj) {}\nfunction fnChanged(obj, c, t, o, n) {}"));
    ASSERT_EQ(3, Radio()->ItemCount());
    ClickOn(1);
    EXPECT_EQ("1", Prop(u"r1", u"Index"));
    EXPECT_EQ("b", form->Cell(u"rec", u"pick"));
    EXPECT_EQ(std::vector<std::string>{"OnClick()"}, Events("OnClick"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(b,Beta,-1,1)"}, Events("OnChanged"));
    // The same item again: a click, no change.
    ClickOn(1);
    EXPECT_EQ(2u, Events("OnClick").size());
    EXPECT_EQ(1u, Events("OnChanged").size());
    // The arrows choose the next item as a click would, through the form's
    // pre-translation.
    Key(VK_DOWN);
    EXPECT_EQ("2", Prop(u"r1", u"Index"));
    EXPECT_EQ("c", form->Cell(u"rec", u"pick"));
    EXPECT_EQ("OnChanged(c,Gamma,1,2)", Events("OnChanged").back());
    Key(VK_DOWN);
    EXPECT_EQ("0", Prop(u"r1", u"Index"));
}

TEST_F(RadioTest, ARefusedClickFiresOnErrorAndKeepsTheSelection) {
    ASSERT_EQ(0, form->Build(Datasets(kThree) + ListRadio()));
    // No current row: the bound value may not be edited; the value set stays shown.
    form->GetDatasetComp(u"rec")->SetRowPosition(-1);
    ASSERT_EQ(0, Put(u"r1", u"Value", u"a"));
    ASSERT_EQ("0", Checked());
    // The form without a handler of its own shows the error.
    xeport::MessageBoxScript boxes;
    Radio()->ClickItem(Radio()->Item(2));
    EXPECT_EQ("0", Prop(u"r1", u"Index"));
    EXPECT_EQ("a", Prop(u"r1", u"Value"));
    EXPECT_EQ("0", Checked());
    bool told = false;
    for (int i = 0; i < boxes.Count(); ++i)
        told |= U8(boxes.At(i).text.c_str()).find("unchangeable value. (r1)") != std::string::npos;
    EXPECT_TRUE(told);
    // A refused value no item has clears the mark, and the index with it.
    ASSERT_EQ(0, Put(u"r1", u"Value", u"zz"));
    EXPECT_EQ("", Checked());
    EXPECT_EQ("-1", Prop(u"r1", u"Index"));
    EXPECT_EQ("", Prop(u"r1", u"Text"));
}

TEST_F(RadioTest, ItemPropertiesMoveAnItemOnlyWhenRedrawIsTrue) {
    ASSERT_EQ(0, form->Build(ContentsRadio({Layout(u"x", 4), Layout(u"y", 30)})));
    ASSERT_EQ(2, Radio()->ItemCount());
    const RECT before = Placed(1);
    Xe_Variant result(u"kept");
    ASSERT_EQ(0, Call(u"SetRadioProp", {Xe_Variant((LONG)1), Xe_Variant(u"Left"), Xe_Variant((LONG)40)},
                      result));
    EXPECT_EQ(before.left, Placed(1).left);
    EXPECT_EQ("40", ItemProp(1, u"Left"));
    for (const WCHAR* other : {u"FALSE", u"yes"}) {
        ASSERT_EQ(0, Call(u"SetRadioProp", {Xe_Variant((LONG)1), Xe_Variant(u"Redraw"), Xe_Variant(other)},
                          result));
        EXPECT_EQ(before.left, Placed(1).left);
    }
    ASSERT_EQ(0, Call(u"SetRadioProp", {Xe_Variant((LONG)1), Xe_Variant(u"redraw"), Xe_Variant(u"true")},
                      result));
    EXPECT_EQ(40, Placed(1).left);
    EXPECT_EQ(before.top, Placed(1).top);
    // Text shows at once; unknown names leave the result; outside the items -1.
    ASSERT_EQ(0, Call(u"SetRadioProp", {Xe_Variant((LONG)0), Xe_Variant(u"Text"), Xe_Variant(u"A&B")},
                      result));
    EXPECT_EQ("A&B", ItemProp(0, u"Text"));
    WCHAR shown[32] = {};
    GetWindowTextW(ItemWnd(0), shown, 32);
    EXPECT_EQ("A&&B", U8(shown));
    Xe_Variant untouched(u"kept");
    EXPECT_EQ(0, Call(u"GetRadioProp", {Xe_Variant((LONG)0), Xe_Variant(u"Colour")}, untouched));
    EXPECT_EQ("kept", Text(untouched));
    EXPECT_EQ(-1, Call(u"GetRadioProp", {Xe_Variant((LONG)2), Xe_Variant(u"Code")}, result));
    EXPECT_EQ((LONG)0x83b01008, Call(u"GetRadioProp", {Xe_Variant((LONG)0)}, result));
    EXPECT_EQ((LONG)0x83b01008,
              Call(u"SetRadioProp", {Xe_Variant((LONG)0), Xe_Variant(u"Code")}, result));
}

// A drop names the item under the mouse (screen coordinates), -1 elsewhere.
TEST_F(RadioTest, ADropTellsTheItemUnderThePoint) {
    ASSERT_EQ(0, form->Build(ContentsRadio({Layout(u"x", 4), Layout(u"y", 30)})));
    struct Case {
        int item; // -1: a point of the group outside the items
        LONG told;
    } cases[] = {{0, 0}, {1, 1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        RECT r{};
        GetWindowRect(c.item >= 0 ? ItemWnd(c.item) : form->Wnd(u"r1"), &r);
        const POINT at = c.item >= 0 ? POINT{r.left + 2, r.top + 2} : POINT{r.right - 3, r.bottom - 3};
        Xe_VariantList args;
        Radio()->GetExtraDropArgument(args, at);
        ASSERT_EQ(1, args.Count());
        EXPECT_EQ(c.told, args.GetItem(0)->ToInteger());
    }
}

TEST_F(RadioTest, ContentsDefaultsNameItemPositionsAndLeaveOneMark) {
    // A child that is no item comes first: the item numbers are one higher than
    // their positions, and the index names the position.
    ASSERT_EQ(0, form->Build(ContentsRadio(
                     {u"<Note/>", Layout(u"x", 4, u"Default='TRUE'"), Layout(u"y", 30)})));
    ASSERT_EQ(2, Radio()->ItemCount());
    EXPECT_EQ(1, Radio()->Item(0)->GetNumber());
    EXPECT_EQ("0", Prop(u"r1", u"Index"));
    EXPECT_EQ("x text", Prop(u"r1", u"Text"));
    EXPECT_EQ("0", Checked());
    // Two defaults: the later one stands alone.
    NewForm();
    ASSERT_EQ(0, form->Build(ContentsRadio({Layout(u"x", 4, u"Default='TRUE'"),
                                            Layout(u"y", 30, u"Default='1'"), Layout(u"z", 56)})));
    EXPECT_EQ("1", Prop(u"r1", u"Index"));
    EXPECT_EQ("1", Checked());
    EXPECT_EQ("y", Prop(u"r1", u"Value"));
    // Selecting another item leaves one mark.
    ASSERT_EQ(0, Put(u"r1", u"Value", u"z"));
    EXPECT_EQ("2", Checked());
}

TEST_F(RadioTest, DeletingAListRowKeepsTheBoundRecord) {
    ASSERT_EQ(0, form->Build(Datasets(kThree) + ListRadio()));
    ASSERT_EQ(0, Put(u"r1", u"Value", u"b"));
    ASSERT_EQ("b", form->Cell(u"rec", u"pick"));
    Xe_DatasetComp* list = form->GetDatasetComp(u"list");
    list->DeleteRow(2);
    Radio()->OnRowDeleted(Xe_WString(u"list"), 2, 1);
    EXPECT_EQ(2, Radio()->ItemCount());
    EXPECT_EQ("b", form->Cell(u"rec", u"pick"));
    EXPECT_EQ("1", Prop(u"r1", u"Index"));
    EXPECT_EQ("1", Checked());
}

TEST_F(RadioTest, ALoadOfReason20LeavesTheItems) {
    ASSERT_EQ(0, form->Build(Datasets(kThree) + ListRadio()));
    const HWND first = ItemWnd(0);
    ASSERT_NE(nullptr, first);
    Radio()->OnLoadCompleted(Xe_WString(u"list"), 0, Xe_WString(), 20);
    EXPECT_EQ(first, ItemWnd(0));
    // Another dataset's load is none of the group's business either.
    Radio()->OnLoadCompleted(Xe_WString(u"rec"), 0, Xe_WString(), 0);
    EXPECT_EQ(first, ItemWnd(0));
    Radio()->OnLoadCompleted(Xe_WString(u"LIST"), 0, Xe_WString(), 0);
    EXPECT_NE(first, ItemWnd(0));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(3, Radio()->ItemCount());
}

// The handler of a click clears the items: the window that raised the event outlives
// it, hidden, and goes once the event is over.
TEST_F(RadioTest, ItemsClearedFromOnClickGoAfterTheHandler) {
    ASSERT_EQ(0, form->Build(ContentsRadio({Layout(u"x", 4), Layout(u"y", 30)},
                                           u"OnClick='fnClick' OnChanged='fnChanged'"),
                             u"function fnClick(obj) { obj.Contents = \"\"; }\n"
                             u"function fnChanged(obj, c, t, o, n) {}"));
    const HWND clicked = ItemWnd(1);
    ASSERT_NE(nullptr, clicked);
    bool hiddenDuring = false;
    int retiredDuring = 0;
    form->onEvent = [&](XE_SENDMSG& message) {
        if (U8(message.strEventName) != "OnChanged") return;
        hiddenDuring = IsWindow(clicked) && !IsWindowVisible(clicked);
        retiredDuring = Radio()->GetRetiredCount();
    };
    ClickOn(1);
    EXPECT_TRUE(hiddenDuring);
    EXPECT_EQ(2, retiredDuring);
    EXPECT_EQ(0, Radio()->ItemCount());
    EXPECT_EQ(0, Radio()->GetRetiredCount());
    EXPECT_FALSE(IsWindow(clicked));
}

TEST_F(RadioTest, AGroupWithoutColumnsWarnsUnlessWarningsAreOff) {
    const WCHAR* path = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
    {
        CRegistry key;
        if (key.OpenKey(CRegistry::currentUser, path)) key.DeleteValue(u"DisableWarning");
    }
    const std::u16string group = Datasets(kThree) + Element(u"XeRadio", u"r1", 10, 10, 300, 90);
    ASSERT_EQ(0, form->Build(group));
    EXPECT_EQ((LONG)0x13b04007, Put(u"r1", u"InnerDataset", u"list"));
    EXPECT_EQ(0, Radio()->ItemCount());
    // Every record made with the loaded dataset builds once more.
    EXPECT_LE(1, form->Reported((int)0x13b04007));
    EXPECT_EQ("r1", form->arguments.back());
    for (DWORD off : {1u, 0u}) {
        SCOPED_TRACE(off);
        {
            CRegistry key;
            ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path));
            ASSERT_TRUE(key.SetValue(u"DisableWarning", off));
        }
        NewForm();
        ASSERT_EQ(0, form->Build(group));
        EXPECT_EQ((LONG)0x13b04007, Put(u"r1", u"InnerDataset", u"list"));
        EXPECT_EQ(off ? 0 : 1, form->Reported((int)0x13b04007) > 0 ? 1 : 0);
    }
    CRegistry key;
    if (key.OpenKey(CRegistry::currentUser, path)) key.DeleteValue(u"DisableWarning");
}

TEST_F(RadioTest, ADefaultGroupSavesOnlyItsIndex) {
    ASSERT_EQ(0, form->Build(Element(u"XeRadio", u"r1", 10, 10, 300, 90)));
    const auto saved = Saved(form->Part(u"r1"));
    EXPECT_EQ("-1", saved.at("INDEX"));
    for (const char* name : {"InnerDataset", "DataColumn", "CodeColumn", "Value", "Align",
                             "ColumnCount", "LeftMargin", "TopMargin", "RightMargin",
                             "BottomMargin", "Appearance", "Border"})
        EXPECT_EQ(0u, saved.count(name)) << name;
    ASSERT_EQ(0, Put(u"r1", u"Align", u"left"));
    ASSERT_EQ(0, Put(u"r1", u"Appearance", u"flat"));
    ASSERT_EQ(0, Put(u"r1", u"TopMargin", u"-2"));
    ASSERT_EQ(0, Put(u"r1", u"LeftMargin", u"3"));
    EXPECT_EQ("LEFT", SavedAs(u"r1", "Align"));
    EXPECT_EQ("Flat", SavedAs(u"r1", "Appearance"));
    EXPECT_EQ("<absent>", SavedAs(u"r1", "TopMargin"));
    EXPECT_EQ("3", SavedAs(u"r1", "LeftMargin"));
}

} // namespace
