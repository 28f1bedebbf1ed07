// Popup menus of a form from the rows of a dataset: nesting by level, item states,
// options, the callback with the choice, and the bitmaps of item images given back
// exactly as taken even when the rows change or the form goes away meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <xeport/menu.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_FormPopupMenu.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "event_fixtures.h"
#include "form_fixtures.h"
#include "window_fixtures.h"

namespace {

// What the owner does each time the menu waits: one step, given the open popups' menus.
std::vector<std::function<void()>> g_steps;
// Every TrackPopupMenuEx the owner saw begin: the flags' menu and the exclusion.
HMENU g_lastMenu = nullptr;
// Stays at zero as long as no menu waits for input, which is how FailuresShowNoMenu tells that no
// popup opened.
int g_idles = 0;

// Tracking a menu blocks its caller in a modal loop, so a test cannot act after the call starts.
// The loop sends its owner WM_ENTERIDLE whenever it runs out of input, and each such message runs
// one scripted step.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Clearing at loop entry makes the first WM_INITMENUPOPUP the root menu. Submenus opened later
    // find the handle set and leave it alone.
    if (msg == WM_ENTERMENULOOP) g_lastMenu = nullptr;
    if (msg == WM_INITMENUPOPUP && !g_lastMenu) g_lastMenu = (HMENU)wParam;
    if (msg == WM_ENTERIDLE && wParam == MSGF_MENU) {
        ++g_idles;
        if (!g_steps.empty()) {
            // The step is copied and removed before it runs. The copy outlives the erased element,
            // and a step that causes another idle message cannot be started twice.
            auto step = g_steps.front();
            g_steps.erase(g_steps.begin());
            step();
        } else {
            // Nothing scripted is left: close the menu rather than wait for ever.
            EndMenu();
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeOwner() {
    // The static initialiser registers the class once per process, although every test of the
    // fixture makes a new owner window.
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"XeMenuOwner";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, u"XeMenuOwner", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                           300, 200, nullptr, nullptr, nullptr, nullptr);
}

// Aims at the centre of the item at a zero-based position, in screen coordinates. A failed ASSERT
// leaves only this function, so the calling step carries on and the next idle message without a
// step closes the menu.
void Click(HMENU menu, UINT pos) {
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, menu, pos, &r));
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    xeport::InputMouseMove(x, y);
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
}

// A component whose window owns the menu.
class MenuPart : public Xe_Component {
public:
    HWND GetHandle() override { return m_hOwner; }
    HWND m_hOwner = nullptr;
};

// A form with a script, a dataset "menu" (lv, id, tx, st, im) and images "a" and "b".
class MenuForm : public EventForm {
public:
    MenuForm() : EventForm(u"f") {
        AddDataset(Xe_WString(u"menu"), nullptr, nullptr);
        Xe_Dataset* table = Table();
        table->AddColumn(u"lv", 1, 64, 0);
        table->AddColumn(u"id", 1, 64, 0);
        table->AddColumn(u"tx", 1, 64, 0);
        table->AddColumn(u"st", 1, 64, 0);
        table->AddColumn(u"im", 1, 64, 0);
        AddPackedImages(m_images, {u"a", u"b"});
    }
    Xe_Dataset* Table() { return GetDatasetComp(u"menu")->GetSafeDataset(); }
    // Appends after the last row, so calls define the row order that nesting depends on. Omitted
    // status and image are stored as empty text.
    void Row(int level, int id, const char16_t* text = u"", const char16_t* status = u"",
             const char16_t* image = u"") {
        Xe_Dataset* table = Table();
        const int r = table->InsertRow(table->GetRowCount(), 0);
        table->SetColumn(r, u"lv", (LONG)level);
        table->SetColumn(r, u"id", (LONG)id);
        table->SetColumn(r, u"tx", Xe_WString(text));
        table->SetColumn(r, u"st", Xe_WString(status));
        table->SetColumn(r, u"im", Xe_WString(image));
    }
    // Answers -1 for an unknown image, so that a missing item is not mistaken for one whose
    // bitmaps have all been given back, which is 0.
    int Refs(const char16_t* image) {
        Xe_ImageItem* item = m_images.GetItemFromID(Xe_WString(image));
        return item ? item->m_nBitmapRefs : -1;
    }
    HBITMAP TakeBitmap(const char16_t* image) { return CreateBitmap(Xe_WString(image)); }
    Xe_Script* GetScript() override {
        ++scriptAsked;
        return EventForm::GetScript();
    }
    int scriptAsked = 0;
};

struct PopupMenu : ::testing::Test {
    void SetUp() override {
        g_steps.clear();
        g_lastMenu = nullptr;
        g_idles = 0;
        form = std::make_unique<MenuForm>();
        // The callback appends instead of assigning, so the text shows the arguments as well as
        // the number of calls: one call leaves "btn|30|3|4;", none leaves it empty.
        form->Script(u"var got = \"\";\n"
                     u"function cb(obj, id, row, cell) { got = got + obj + \"|\" + id + \"|\" + "
                     u"row + \"|\" + cell + \";\"; }\n");
        part = new MenuPart;
        owner = MakeOwner();
        part->m_hOwner = owner;
        form->Hold(part, u"btn");
        window = std::make_unique<Xe_FormWin32>(form.get(), nullptr);
    }
    // The window was built on a raw pointer to the form, so it goes first. The form then takes its
    // component along, and the owner window that component refers to goes last. A form already
    // reset by a test is harmless here.
    void TearDown() override {
        window.reset();
        form.reset();
        DestroyWindow(owner);
        g_steps.clear();
    }
    // Tracks the menu of every column at (10, 20) of "btn".
    void Track(const Xe_Variant& object = Xe_Variant(u"btn"), const char16_t* level = u"lv",
               const char16_t* id = u"id", const char16_t* image = u"im") {
        // The final 3 and 4 are the row and cell handed through to the callback. They are fixed
        // numbers, unrelated to the dataset row that was chosen.
        window->TrackPopupMenu(u"menu", level, id, u"tx", u"st", image, 10, 20, u"cb", object, 3,
                               4);
    }
    std::unique_ptr<MenuForm> form;
    MenuPart* part = nullptr; // owned by the form
    HWND owner = nullptr;
    std::unique_ptr<Xe_FormWin32> window;
};

// The structure of the menu tracked, as text: items "id" and "(children)".
std::string Shape(HMENU menu) {
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (i) out += " ";
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_ID | MIIM_SUBMENU;
        // Looks up by position (TRUE), because ids may repeat or be 0 and a submenu entry has to
        // be found as well.
        GetMenuItemInfoW(menu, (UINT)i, TRUE, &mi);
        out += std::to_string(mi.wID);
        if (mi.hSubMenu) out += "(" + Shape(mi.hSubMenu) + ")";
    }
    return out;
}

// Only the order of levels matters, not their absolute values. In {1, 2, 0, 0} the first row is a
// root item although its level is 1, row 2 nests in it, and the two zeros return to the root:
// "1(2) 3 4".
TEST(PopupMenuRows, LevelsNestRelativeToTheRowsBefore) {
    struct Case {
        std::vector<int> levels;
        const char* shape;
    } cases[] = {
        {{0, 0, 1, 1, 0}, "1 2(3 4) 5"},
        {{5, 3}, "1 2"},          // the deeper first row is popped by a shallower one
        {{0, 2}, "1(2)"},         // a jump of two nests like one
        {{0, 2, 1}, "1(2 3)"},    // back to 1: still a child of the level-0 row
        {{1, 2, 0, 0}, "1(2) 3 4"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<Xe_PopupMenuRow> rows;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            Xe_PopupMenuRow row;
            row.level = c.levels[i];
            // Ids count from 1 in row order, so a number in the expected shape names the row
            // directly.
            row.id = (int)i + 1;
            rows.push_back(row);
        }
        Xe_PopupMenu menu = Xe_PopupMenuBuilder::Build(rows, nullptr);
        EXPECT_EQ(c.shape, Shape(menu.root)) << c.levels.size();
        // The check above is an EXPECT, so the menu is destroyed even when its shape is wrong.
        Xe_PopupMenuBuilder::Destroy(menu, nullptr);
    }
}

// The whole status is compared after trimming white space and ignoring case. A word inside a
// longer one ("xdisable") or two words together therefore give no state at all.
TEST(PopupMenuRows, StatusWords) {
    struct Case {
        const char16_t* status;
        UINT state;
    } cases[] = {{u" disable ", MF_GRAYED | MF_DISABLED},
                 {u"\tCheck\r\n", MF_CHECKED},
                 {u"xdisable", 0},
                 {u"DISABLE CHECK", 0},
                 {u"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.state, Xe_PopupMenuBuilder::StatusState(Xe_WString(c.status)))
            << Text(Xe_WString(c.status));
}

// Names and values ignore case and may be quoted either way. An unknown value adds no flag, and
// left is 0 in Win32, so it adds none either. The exclusion needs both sizes: Width alone, or a
// Height of -1, leaves it off.
TEST(PopupMenuRows, OptionsGiveFlagsAndTheExclusion) {
    struct Case {
        const char16_t* options;
        UINT flags;
        bool exclude;
    } cases[] = {
        {u"", TPM_RETURNCMD, false},
        {u"align=center valign=Bottom", TPM_RETURNCMD | TPM_CENTERALIGN | TPM_BOTTOMALIGN, false},
        {u"ALIGN='right' VALIGN=\"middle\"", TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_VCENTERALIGN,
         false},
        {u"ALIGN=left VALIGN=nowhere", TPM_RETURNCMD, false},
        {u"Width=30", TPM_RETURNCMD, false},
        {u"Width=30 Height=-1", TPM_RETURNCMD, false},
        {u"width=30 HEIGHT=40 align=right", TPM_RETURNCMD | TPM_RIGHTALIGN, true},
    };
    for (const Case& c : cases) {
        Xe_PopupMenuPlacement p = Xe_PopupMenuBuilder::Placement(Xe_WString(c.options));
        EXPECT_EQ(c.flags, p.flags) << Text(Xe_WString(c.options));
        EXPECT_EQ(c.exclude, p.exclude) << Text(Xe_WString(c.options));
        // The sizes are compared only when the exclusion is on; otherwise the test leaves their
        // values open.
        if (p.exclude) {
            EXPECT_EQ(30, p.width);
            EXPECT_EQ(40, p.height);
        }
    }
}

TEST_F(PopupMenu, ChoiceReachesTheCallbackWithRowAndCell) {
    form->Row(0, 10, u"one");
    form->Row(0, 20, u"two", u" disable ");
    form->Row(0, 30, u"three", u"check");
    g_steps = {[] {
        // MF_GRAYED is 1 and MF_DISABLED is 2, so the mask 3 keeps just these two bits and ignores
        // other state.
        EXPECT_EQ(MF_GRAYED | MF_DISABLED, GetMenuState(g_lastMenu, 20, MF_BYCOMMAND) & 3);
        EXPECT_EQ((UINT)MF_CHECKED, GetMenuState(g_lastMenu, 30, MF_BYCOMMAND) & MF_CHECKED);
        // Position 2 is the item with id 30. A check mark does not stop an item from being chosen.
        Click(g_lastMenu, 2);
    }};
    Track();
    EXPECT_EQ("btn|30|3|4;", form->Var(u"got"));
}

// With TPM_RETURNCMD the tracking call answers 0 for a cancelled menu, so an item whose id is 0
// looks the same as no choice and must not run the callback.
TEST_F(PopupMenu, IdZeroCancelAndEmptyRunNoCallback) {
    form->Row(0, 0, u"zero");
    g_steps = {[] { Click(g_lastMenu, 0); }};
    Track();
    // Without the id column every item is 0 too.
    g_steps = {[] { Click(g_lastMenu, 0); }};
    Track(Xe_Variant(u"btn"), u"lv", u"");
    g_steps = {[] { EndMenu(); }};
    Track();
    // One check covers the three menus above, since any callback would have left its text in the
    // variable.
    EXPECT_EQ("", form->Var(u"got"));
    // No rows: the empty menu closes at once.
    while (form->Table()->GetRowCount() > 0) form->Table()->DeleteRow(0);
    g_idles = 0;
    Track();
    EXPECT_EQ("", form->Var(u"got"));
}

// The first element names the component and the second carries the options. The callback must
// receive "btn", not the array.
TEST_F(PopupMenu, ArrayObjectHandsTheComponentToTheCallback) {
    form->Row(0, 7, u"seven");
    Xe_Variant array;
    Xe_VariantList items;
    items.Add(Xe_Variant(u"btn"));
    items.Add(Xe_Variant(u"ALIGN=RIGHT Width=5"));
    array.Set(items);
    g_steps = {[] { Click(g_lastMenu, 0); }};
    Track(array);
    EXPECT_EQ("btn|7|3|4;", form->Var(u"got"));
}

// A number as object, an unknown dataset and an unknown column are each reported once, while an
// unknown component is passed over. An empty column name is different from an unknown one: the id
// test uses it without failing.
TEST_F(PopupMenu, FailuresShowNoMenu) {
    form->Row(0, 1, u"one");
    Track(Xe_Variant((LONG)5));
    EXPECT_EQ(1, form->Reported((int)0x83b03005));
    EXPECT_EQ("5", form->ArgOf((int)0x83b03005));
    Track(Xe_Variant(u"nobody")); // silently
    window->TrackPopupMenu(u"none", u"lv", u"id", u"tx", u"st", u"im", 0, 0, u"cb",
                           Xe_Variant(u"btn"), 0, 0);
    EXPECT_EQ(1, form->Reported((int)0x83b01105));
    Track(Xe_Variant(u"btn"), u"lv", u"nosuch");
    EXPECT_EQ(1, form->Reported((int)0x83b01109));
    EXPECT_EQ(0, g_idles);
    EXPECT_EQ("", form->Var(u"got"));
}

// Two rows take "a", so its count is 2 while the menu is open and 0 afterwards. Reading the image
// column again at the end would release "b" instead, and the bitmap held here would lose its count
// of 1.
TEST_F(PopupMenu, BitmapsTakenAreGivenBackWhateverTheRowsBecome) {
    const HBITMAP held = form->TakeBitmap(u"b"); // an image someone else shows
    ASSERT_NE(held, nullptr);
    form->Row(0, 1, u"one", u"", u"a");
    form->Row(1, 2, u"two", u"", u"a");
    form->Row(0, 3, u"three", u"", u"nosuch");
    form->Row(0, 4, u"four");
    g_steps = {[this] {
        EXPECT_EQ(2, form->Refs(u"a"));
        // While the menu is open the rows change under it: images swapped, then gone.
        Xe_Dataset* table = form->Table();
        for (int r = 0; r < table->GetRowCount(); ++r) table->SetColumn(r, u"im", Xe_WString(u"b"));
        table->DeleteRow(0);
        // Row 2 is nested under row 1, so the root holds ids 1, 3 and 4, and position 2 is id 4.
        // Deleting the dataset row does not alter the menu already built.
        Click(g_lastMenu, 2);
    }};
    Track();
    EXPECT_EQ("btn|4|3|4;", form->Var(u"got"));
    EXPECT_EQ(0, form->Refs(u"a"));
    EXPECT_EQ(1, form->Refs(u"b"));
}

// The form is destroyed inside the tracking call, so the code after the modal loop must notice
// that before touching the form or its script.
TEST_F(PopupMenu, FormGoneDuringTheMenuRunsNoCallback) {
    form->Row(0, 1, u"one", u"", u"a");
    g_steps = {[this] {
        // The click comes before the form goes, so a choice has been made and the absent callback
        // is not merely that of a cancelled menu.
        Click(g_lastMenu, 0);
        part = nullptr;
        form.reset();
    }};
    Track();
    // Shows that the step really ran; a menu that never opened would leave the form alive.
    EXPECT_EQ(nullptr, form.get());
}

} // namespace
