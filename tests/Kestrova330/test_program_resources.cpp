// The program's menu resource as the frame, the child windows and the platform
// dialogs read it.
#include <gtest/gtest.h>

#include "XeHostFrame/XeMenus.h"

TEST(ProgramResources, TheFramesMenu) {
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    const int count = menu.GetMenuItemCount();
    ASSERT_EQ(count, 4);
    const char16_t* captions[] = {u"&File", u"&Device", u"&Window", u"&Help"};
    for (int i = 0; i < count; ++i) {
        const CMenuExData* d = menu.GetItemData(i);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::u16string((const WCHAR*)d->m_strText), captions[i]);
    }
    // The device popup sits three from the end; the window popup holds the arrange
    // commands.
    CMenu* device = menu.GetSubMenu(count - 3);
    ASSERT_NE(device, nullptr);
    const UINT deviceIds[] = {32778, 32782, 32783, 32780};
    ASSERT_EQ(device->GetMenuItemCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(device->GetMenuItemID(i), deviceIds[i]);
    CMenu* window = menu.GetSubMenu(2);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(window->GetMenuItemID(i), 57650u + (UINT)i);
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemID(0), 1012u);
    EXPECT_EQ(menu.GetSubMenu(3)->GetMenuItemID(0), 57664u);
}
