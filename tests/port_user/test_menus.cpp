// Popup menus: building by command id as a dataset of rows does, tracking with
// scripted input, the edit menu of "user32.dll".
#include <xeport/menu.h>
#include <xeport/module.h>
#include <xeport/threadid.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

struct MenuTest : UiTest {};

// Rows of (level, id, text, state) built the way a form builds its popup: a row
// deeper than the one before is its first child, attached by command id.
HMENU BuildRows(const std::vector<std::tuple<int, int, std::u16string, UINT>>& rows) {
    struct Rec {
        int level;
        int id;
        HMENU menu;
        HMENU sub;
    };
    HMENU root = CreatePopupMenu();
    std::vector<Rec> stack{{INT32_MIN, -1, nullptr, root}};
    for (const auto& [level, id, text, state] : rows) {
        while (stack.size() > 1 && level < stack.back().level) stack.pop_back();
        HMENU into;
        if (level != stack.back().level || stack.size() == 1) {
            Rec& top = stack.back();
            if (!top.sub) {
                top.sub = CreatePopupMenu();
                MENUITEMINFOW mi{};
                mi.cbSize = sizeof mi;
                mi.fMask = MIIM_SUBMENU;
                mi.hSubMenu = top.sub;
                EXPECT_TRUE(SetMenuItemInfoW(top.menu, (UINT)top.id, FALSE, &mi));
            }
            into = top.sub;
        } else {
            into = stack.back().menu;
            stack.pop_back();
        }
        AppendMenuW(into, MF_STRING | state, (UINT_PTR)id, text.c_str());
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_STATE;
        mi.fState = state;
        SetMenuItemInfoW(into, (UINT)id, FALSE, &mi);
        stack.push_back({level, id, into, nullptr});
    }
    return root;
}

// What the owner does each time the menu waits: one scripted step.
std::vector<std::function<void(HWND popup)>> g_steps;

void Script(HWND owner) {
    SetHandler(owner, [](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
        if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && !g_steps.empty()) {
            auto step = g_steps.front();
            g_steps.erase(g_steps.begin());
            step((HWND)lParam);
        }
        return false;
    });
}

POINT Centre(HMENU menu, UINT pos) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(nullptr, menu, pos, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Click(POINT p, int button = VK_LBUTTON) {
    xeport::InputMouseMove(p.x, p.y);
    xeport::InputMouseButton(button, false);
    xeport::InputMouseButton(button, true);
}

void Key(WORD vk) {
    xeport::InputKey(vk, false);
    xeport::InputKey(vk, true);
}

} // namespace

TEST_F(MenuTest, RowsBuildNestedMenusAndClicksChoose) {
    HMENU root = BuildRows({{0, 10, u"one", 0},
                            {0, 20, u"two", 0},
                            {1, 21, u"two.a", 0},
                            {1, 22, u"two.b", MF_GRAYED | MF_DISABLED},
                            {0, 30, u"three", MF_CHECKED}});
    ASSERT_EQ(GetMenuItemCount(root), 3);
    HMENU sub = GetSubMenu(root, 1);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(GetMenuItemCount(sub), 2);
    EXPECT_EQ(GetMenuItemID(sub, 1), 22u);
    EXPECT_EQ(GetMenuItemID(root, 1), (UINT)-1); // an item with a submenu
    EXPECT_EQ(GetMenuState(root, 30, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STATE | MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoW(root, 22, FALSE, &mi)); // found inside the submenu
    EXPECT_EQ(mi.fState, (UINT)MFS_GRAYED);
    EXPECT_EQ(mi.hSubMenu, nullptr);

    HWND owner = MakeTop();
    Script(owner);
    // A click on the first item answers its id.
    g_steps = {[&](HWND) { Click(Centre(root, 0)); }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 10);
    // Into the submenu: hovering "two" opens it, a click on "two.a" chooses.
    g_steps = {[&](HWND) {
                   POINT p = Centre(root, 1);
                   xeport::InputMouseMove(p.x, p.y);
               },
               [&](HWND) { Click(Centre(sub, 0)); }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 21);
    // A grayed item cannot be chosen: the click leaves the menu open, Escape twice
    // closes the submenu and then the menu.
    g_steps = {[&](HWND) {
                   POINT p = Centre(root, 1);
                   xeport::InputMouseMove(p.x, p.y);
               },
               [&](HWND) { Click(Centre(sub, 1)); }, [&](HWND) { Key(VK_ESCAPE); },
               [&](HWND) { Key(VK_ESCAPE); }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 0);
    EXPECT_TRUE(g_steps.empty());
    // Keys: Down, Down, Right into the submenu, Enter on its first item.
    g_steps = {[&](HWND) {
        Key(VK_DOWN);
        Key(VK_DOWN);
        Key(VK_RIGHT);
        Key(VK_RETURN);
    }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 21);
    // A press outside cancels; without TPM_RETURNCMD nothing is posted then.
    g_steps = {[&](HWND) { Click(POINT{600, 500}); }};
    EXPECT_FALSE(TrackPopupMenuEx(root, 0, 50, 50, owner, nullptr));
    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    g_steps = {[&](HWND) { Click(Centre(root, 2)); }};
    ClearLog();
    EXPECT_TRUE(TrackPopupMenuEx(root, 0, 50, 50, owner, nullptr));
    Pump();
    bool command = false;
    for (const Logged& l : Log())
        if (l.hwnd == owner && l.msg == WM_COMMAND && LOWORD(l.wParam) == 30) command = true;
    EXPECT_TRUE(command);
    EXPECT_TRUE(DestroyMenu(root));
    EXPECT_FALSE(IsMenu(sub)); // submenus go with their menu
}

TEST_F(MenuTest, AlignmentExclusionAndRightButton) {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 1, u"alpha");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, 2, u"beta");
    HWND owner = MakeTop();
    Script(owner);
    RECT win{};
    auto grab = [&](HWND popup) { GetWindowRect(popup, &win); };
    g_steps = {[&](HWND p) {
        grab(p);
        Key(VK_ESCAPE);
    }};
    TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 300, owner, nullptr);
    EXPECT_EQ(win.right, 300);
    EXPECT_EQ(win.bottom, 300);
    g_steps = {[&](HWND p) {
        grab(p);
        Key(VK_ESCAPE);
    }};
    TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_CENTERALIGN | TPM_VCENTERALIGN, 300, 300, owner,
                     nullptr);
    EXPECT_LE(std::abs((win.left + win.right) / 2 - 300), 1);
    EXPECT_LE(std::abs((win.top + win.bottom) / 2 - 300), 1);
    TPMPARAMS tp{sizeof tp, RECT{300, 300, 400, 340}};
    g_steps = {[&](HWND p) {
        grab(p);
        Key(VK_ESCAPE);
    }};
    TrackPopupMenuEx(m, TPM_RETURNCMD, 300, 300, owner, &tp);
    EXPECT_EQ(win.top, 340); // moved below the exclusion rectangle
    // Too tall for below and above a rectangle as high as the screen: it stays.
    tp.rcExclude = RECT{0, 0, 300, GetSystemMetrics(SM_CYSCREEN)};
    g_steps = {[&](HWND p) {
        grab(p);
        Key(VK_ESCAPE);
    }};
    TrackPopupMenuEx(m, TPM_RETURNCMD, 301, 200, owner, &tp);
    EXPECT_EQ(win.top, 200);
    EXPECT_EQ(win.left, 301);
    // The right button chooses only with TPM_RIGHTBUTTON.
    g_steps = {[&](HWND) { Click(Centre(m, 2), VK_RBUTTON); }, [&](HWND) { Key(VK_ESCAPE); }};
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 50, 50, owner, nullptr), 0);
    g_steps = {[&](HWND) { Click(Centre(m, 2), VK_RBUTTON); }};
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, 50, 50, owner, nullptr), 2);
    // Down skips the separator.
    g_steps = {[&](HWND) {
        Key(VK_DOWN);
        Key(VK_DOWN);
        Key(VK_RETURN);
    }};
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 50, 50, owner, nullptr), 2);
    // An empty popup returns at once.
    HMENU empty = CreatePopupMenu();
    EXPECT_EQ(TrackPopupMenuEx(empty, TPM_RETURNCMD, 50, 50, owner, nullptr), 0);
    DestroyMenu(empty);
    DestroyMenu(m);
}

TEST_F(MenuTest, EditMenuOfTheBuiltInModule) {
    HMODULE user32 = LoadLibraryW(u"USER32.DLL");
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(user32, xeport::BuiltinModule(u"user32.dll"));
    EXPECT_EQ(GetProcAddress(user32, "TrackPopupMenu"), nullptr);
    HMENU bar = LoadMenuW((HINSTANCE)user32, MAKEINTRESOURCEW(1));
    ASSERT_NE(bar, nullptr);
    HMENU edit = GetSubMenu(bar, 0);
    ASSERT_NE(edit, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(edit); ++i) ids.push_back(GetMenuItemID(edit, i));
    EXPECT_EQ(ids, (std::vector<UINT>{0x304, 0, 0x300, 0x301, 0x302, 0x303, 0, 0xb1}));
    EXPECT_EQ(EnableMenuItem(edit, 0x302, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(edit, 0x302, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(edit, 0x999, MF_BYCOMMAND), -1);
    EXPECT_EQ(LoadMenuW((HINSTANCE)user32, MAKEINTRESOURCEW(2)), nullptr);
    DestroyMenu(bar);
    EXPECT_TRUE(FreeLibrary(user32));
    EXPECT_FALSE(FreeLibrary(user32)); // the one reference is gone
}

// An owner-drawn entry keeps the owner's record as its item data and no caption;
// its state says it is owner-drawn, a separator stays a separator.
TEST(OwnerDrawnMenuEntries, KeepTheRecordAsItemData) {
    HMENU m = CreatePopupMenu();
    static int record = 7, sepRecord = 8;
    ASSERT_TRUE(AppendMenuW(m, MF_OWNERDRAW, 300, (LPCWSTR)&record));
    ASSERT_TRUE(AppendMenuW(m, MF_OWNERDRAW | MF_SEPARATOR, 0, (LPCWSTR)&sepRecord));
    ASSERT_TRUE(AppendMenuW(m, MF_STRING, 301, u"Plain"));
    struct Want {
        int pos;
        UINT type;
        ULONG_PTR data;
        UINT state;
    } want[] = {
        {0, MFT_OWNERDRAW, (ULONG_PTR)&record, MF_OWNERDRAW},
        {1, MFT_OWNERDRAW | MFT_SEPARATOR, (ULONG_PTR)&sepRecord, MF_OWNERDRAW | MF_SEPARATOR},
        {2, MFT_STRING, 0, 0},
    };
    for (const Want& w : want) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_DATA;
        ASSERT_TRUE(GetMenuItemInfoW(m, (UINT)w.pos, TRUE, &mi)) << w.pos;
        EXPECT_EQ(mi.fType, w.type) << w.pos;
        EXPECT_EQ(mi.dwItemData, w.data) << w.pos;
        EXPECT_EQ(GetMenuState(m, (UINT)w.pos, MF_BYPOSITION), w.state) << w.pos;
    }
    WCHAR text[16] = {};
    EXPECT_EQ(GetMenuStringW(m, 0, text, 16, MF_BYPOSITION), 0);
    DestroyMenu(m);
}

// Modifying an entry replaces it where it stands; a popup changed into a command
// takes its old sub-menu with it.
TEST(ModifyMenuEntries, ReplaceInPlaceAndFreeADroppedSubMenu) {
    HMENU m = CreateMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(m, MF_STRING, 10, u"Ten"));
    ASSERT_TRUE(AppendMenuW(m, MF_POPUP, (UINT_PTR)sub, u"Sub"));
    static int record = 1;
    ASSERT_TRUE(ModifyMenuW(m, 10, MF_BYCOMMAND | MF_OWNERDRAW, 11, (LPCWSTR)&record));
    EXPECT_EQ(GetMenuItemID(m, 0), 11u);
    EXPECT_TRUE(GetMenuState(m, 0, MF_BYPOSITION) & MF_OWNERDRAW);
    ASSERT_TRUE(ModifyMenuW(m, 1, MF_BYPOSITION | MF_POPUP, (UINT_PTR)sub, u"Renamed"));
    WCHAR text[16] = {};
    EXPECT_EQ(GetMenuStringW(m, 1, text, 16, MF_BYPOSITION), 7);
    EXPECT_EQ(std::u16string(text), u"Renamed");
    EXPECT_TRUE(IsMenu(sub)) << "the same sub-menu stays";
    ASSERT_TRUE(ModifyMenuW(m, 1, MF_BYPOSITION | MF_STRING, 12, u"Plain"));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(m), 2);
    EXPECT_FALSE(ModifyMenuW(m, 5, MF_BYPOSITION, 13, u"x"));
    EXPECT_FALSE(ModifyMenuW(m, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m, u"self"));
    DestroyMenu(m);
}

namespace {

struct Filtered {
    UINT msg;
    POINT pt;
    int code;
};
std::vector<Filtered> g_filtered;
UINT g_swallow = 0; // the message the filter takes

LRESULT CALLBACK RecordingFilter(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* m = (const MSG*)lParam;
    g_filtered.push_back(Filtered{m->message, POINT{(short)LOWORD(m->lParam), (short)HIWORD(m->lParam)}, code});
    if (m->message == g_swallow && m->wParam == VK_DOWN) return TRUE;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// The popup loop offers what it takes to the thread's message filters (mouse
// positions on the screen) and drops what they take; characters pick entries by
// their marks or by the owner's WM_MENUCHAR answer; a posted WM_CANCELMODE ends it.
TEST_F(MenuTest, FiltersCharactersAndCancelModeInTheLoop) {
    HMENU root = CreatePopupMenu();
    AppendMenuW(root, MF_STRING, 10, u"&Open");
    AppendMenuW(root, MF_STRING, 20, u"Save &As");
    AppendMenuW(root, MF_STRING | MF_OWNERDRAW, 30, nullptr);
    HWND owner = MakeTop();
    Script(owner);
    HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, RecordingFilter, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);

    // The filter takes the first Down: the second alone moves to "Open".
    g_swallow = WM_KEYDOWN;
    POINT at{};
    g_steps = {[&](HWND) {
        at = Centre(root, 1);
        xeport::InputMouseMove(at.x, at.y);
        Key(VK_DOWN);
        Key(VK_DOWN);
        Key(VK_RETURN);
    }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 20)
        << "the mouse on the second entry; every Down is taken by the filter";
    bool sawMove = false;
    for (const Filtered& f : g_filtered) {
        EXPECT_EQ(f.code, MSGF_MENU);
        if (f.msg == WM_MOUSEMOVE) {
            sawMove = true;
            EXPECT_EQ(f.pt.x, at.x) << "screen coordinates";
            EXPECT_EQ(f.pt.y, at.y);
        }
    }
    EXPECT_TRUE(sawMove);
    g_swallow = 0;

    // A marked character chooses its entry; an unmarked one asks the owner.
    int asked = 0;
    LRESULT answer = 0;
    SetHandler(owner, [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && !g_steps.empty()) {
            auto step = g_steps.front();
            g_steps.erase(g_steps.begin());
            step((HWND)lParam);
        }
        if (msg == WM_MENUCHAR) {
            ++asked;
            EXPECT_EQ(LOWORD(wParam), u'z');
            EXPECT_EQ(HIWORD(wParam), MF_POPUP);
            EXPECT_EQ((HMENU)lParam, root);
            *result = answer;
            return true;
        }
        return false;
    });
    g_steps = {[&](HWND) {
        xeport::InputKey('A', false);
        xeport::InputKey('A', true);
    }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 20);
    EXPECT_EQ(asked, 0);
    answer = MAKELRESULT(2, MNC_EXECUTE);
    g_steps = {[&](HWND) {
        xeport::InputKey('Z', false);
        xeport::InputKey('Z', true);
    }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 30) << "the owner's entry";
    EXPECT_EQ(asked, 1);
    answer = MAKELRESULT(0, MNC_CLOSE);
    g_steps = {[&](HWND) {
        xeport::InputKey('Z', false);
        xeport::InputKey('Z', true);
    }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 0);
    EXPECT_EQ(asked, 2);

    // Someone else wants the menu gone.
    g_steps = {[&](HWND) { PostMessageW(owner, WM_CANCELMODE, 0, 0); }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 0);
    EXPECT_TRUE(g_steps.empty());

    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    g_filtered.clear();
    g_steps = {[&](HWND) { Key(VK_ESCAPE); }};
    EXPECT_EQ(TrackPopupMenuEx(root, TPM_RETURNCMD, 50, 50, owner, nullptr), 0);
    EXPECT_TRUE(g_filtered.empty()) << "an unhooked filter sees nothing";
    DestroyMenu(root);
}

TEST_F(MenuTest, MenusOfTopLevelWindows) {
    HWND top = MakeTop();
    HWND child = MakeChild(top, 7, 0, 0, 10, 10);
    HMENU bar = CreateMenu();
    EXPECT_EQ(GetMenu(top), nullptr);
    EXPECT_TRUE(SetMenu(top, bar));
    EXPECT_EQ(GetMenu(top), bar);
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CHILD_WINDOW_NOMENU);
    EXPECT_EQ(GetDlgCtrlID(child), 7) << "a child keeps its id";
    HMENU gone = CreateMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(SetMenu(top, gone));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_MENU_HANDLE);
    EXPECT_EQ(GetMenu(top), bar);
    EXPECT_TRUE(SetMenu(top, nullptr));
    EXPECT_EQ(GetMenu(top), nullptr);
    EXPECT_TRUE(IsMenu(bar)) << "taking a menu off a window leaves it to its owner";
    DestroyMenu(bar);
}
