// The framework's font, device context and menu objects: handles owned and let
// go, the object of a handle, drawing through a memory context.
#include <xeport/mfcgdi.h>

#include <cstring>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Checks who owns a menu, font or bitmap handle while framework objects wrap it. A menu object
// destroys its handle at the end of its scope unless Detach has taken it back, while a temporary
// object made for a bare handle owns nothing. The second test draws through a memory context,
// where selection order decides what may be deleted.
struct GdiObjects : UiTest {};

TEST_F(GdiObjects, MenusBelongToTheirObjectUntilDetached) {
    // Keeps the raw handle past the object's scope, so its destruction can be seen.
    HMENU kept;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_TRUE(menu.AppendMenu(MF_STRING, 5, u"Five"));
        EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);
        EXPECT_EQ(menu.GetMenuItemID(0), 5u);
        EXPECT_FALSE(menu.Attach(CreatePopupMenu())) << "one handle at a time";
        kept = menu.m_hMenu;
    }
    EXPECT_FALSE(IsMenu(kept)) << "destroyed with its object";
    // A handle without an object gets a temporary one that destroys nothing.
    HMENU bare = CreatePopupMenu();
    AppendMenuW(bare, MF_STRING, 9, u"Nine");
    CMenu* temp = CMenu::FromHandle(bare);
    ASSERT_TRUE(temp);
    EXPECT_EQ(CMenu::FromHandlePermanent(bare), nullptr);
    EXPECT_EQ(temp->GetMenuItemID(0), 9u);
    EXPECT_FALSE(temp->DestroyMenu());
    EXPECT_TRUE(IsMenu(bare));
    CMenu owner;
    ASSERT_TRUE(owner.Attach(bare));
    // After Detach the owner's destructor leaves the menu alone, and the test has to destroy it.
    EXPECT_EQ(owner.Detach(), bare);
    EXPECT_TRUE(IsMenu(bare));
    DestroyMenu(bare);
}

TEST_F(GdiObjects, FontsAndMemoryContexts) {
    CFont font;
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfUnderline = TRUE;
    // Five letters and the terminator at two bytes each make 12.
    std::memcpy(lf.lfFaceName, u"Arial", 12);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    LOGFONTW back{};
    ASSERT_TRUE(font.GetLogFont(&back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_TRUE(back.lfUnderline);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 8, 8);
    HGDIOBJ old = mem.SelectObject(bmp);
    const RECT r{0, 0, 8, 8};
    mem.FillSolidRect(&r, RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(mem, 3, 3), RGB(10, 20, 30));
    EXPECT_TRUE(mem.RectVisible(&r));
    // A bitmap cannot be deleted properly while a context holds it, so the old one goes back
    // first.
    mem.SelectObject(old);
    DeleteObject(bmp);
    EXPECT_TRUE(mem.DeleteDC());
    EXPECT_EQ(mem.GetSafeHdc(), nullptr);
}

} // namespace
