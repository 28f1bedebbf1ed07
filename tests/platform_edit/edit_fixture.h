// A headless edit window under a recording parent, with the fixed-metric font
// (8 x 16 cells) and colours that tell each XEEM_CTLCOLOR code apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <xeport/clipboard.h>
#include <xeport/gditools.h>
#include <xeport/globalmem.h>
#include <xeport/menu.h>
#include <xeport/mfc.h>
#include <xeport/userdraw.h>

#include "XePlatformLib/Xe_EditBase.h"
#include "ui_test_util.h"

namespace edittest {

// The colour a test window answers for a colour code below 48.
inline COLORREF CodeColour(int code) {
    return RGB(code * 5, 0x40, 0xff - code * 3);
}

class TestEdit : public Xe_EditBase {
public:
    int removeCrLf = 0;
    int ownerDraws = 0;
    std::vector<UINT> seen;                       // messages that reached the window
    std::vector<std::pair<UINT, bool>> menuItems; // (id, enabled) of the context menu
    std::vector<WORD> menuKeys;                   // keys pressed while the menu waits

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        return Xe_EditBase::WindowProc(message, wParam, lParam);
    }
    void OnOwnerDraw(HDC) override { ++ownerDraws; }
    const Xe_VScreenMgr& Screen() const { return m_VScreen; }
    LRESULT OnColour(WPARAM code, LPARAM l) {
        if (code >= 48) return OnXeEm_CtlColor(code, l);
        return (LRESULT)CodeColour((int)code);
    }
    LRESULT OnRemoveCrLf(WPARAM, LPARAM) { return removeCrLf; }
    LRESULT OnInitMenuPopup(WPARAM menu, LPARAM) {
        HMENU m = (HMENU)menu;
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            const UINT id = GetMenuItemID(m, i);
            if (id == 0 || id == (UINT)-1) continue;
            menuItems.push_back(
                {id, !(GetMenuState(m, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))});
        }
        return 0;
    }
    LRESULT OnEnterIdle(WPARAM, LPARAM) {
        if (!menuKeys.empty()) {
            const WORD vk = menuKeys.front();
            menuKeys.erase(menuKeys.begin());
            xeport::InputKey(vk, false);
            xeport::InputKey(vk, true);
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

struct Notice {
    WORD code;
    HWND from;
};

struct EditTest : uitest::FixedFontUiTest {
    HWND parent = nullptr;
    std::unique_ptr<TestEdit> edit;
    HFONT font = nullptr;

    void SetUp() override;
    void TearDown() override;
    // A child edit window at (10, 10), 200 x 24 with a client edge unless told.
    TestEdit* Make(DWORD style = 0, DWORD exStyle = WS_EX_CLIENTEDGE, const WCHAR* text = u"",
                   int width = 200, int height = 24);
    HWND H() const { return edit->m_hWnd; }
    std::u16string Text() const;
    int Anchor() const { return edit->Buffer().m_Anchor.m_BuffIdx; }
    int Caret() const { return edit->Buffer().m_Caret.m_BuffIdx; }
    void Select(int a, int c);
    // The parent's EN_ notifications from the edit window since the last call.
    std::vector<WORD> Notices();
    // A key with the modifiers held (VK_SHIFT, VK_CONTROL, VK_MENU), pumped.
    void Key(WORD vk, std::vector<WORD> mods = {});
    void Type(const std::u16string& s);
    // The point of a text position, in client coordinates (EM_POSFROMCHAR).
    POINT At(int pos);
};

void SetClipboardText(const std::u16string& s);
void SetClipboardBytes(const std::string& s);
std::u16string ClipboardText();

// The window's client area drawn by Draw into a memory surface.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    COLORREF At(int x, int y) const {
        const uint32_t v = px[(size_t)y * w + x];
        return RGB((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    }
    bool Has(COLORREF c) const;
};
Picture Render(Xe_EditBase& e);

} // namespace edittest
