/*
 * Drives one edit window with messages and simulated input and reads back its state. SetUp makes
 * the parent and the font, and Make puts a child edit with id 7 into that parent; the other
 * EditTest helpers act on the window made last, so Make has to come first. Notices picks that
 * child's WM_COMMAND codes out of the shared uitest log and then empties the log, so a call
 * reports what arrived since the one before. Render calls Draw directly on a memory bitmap and
 * copies the pixels out.
 */
#include "edit_fixture.h"

#include <cstring>

#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

namespace edittest {

BEGIN_MESSAGE_MAP(TestEdit, Xe_EditBase)
ON_MESSAGE(XEEM_CTLCOLOR, OnColour)
ON_MESSAGE(XEEM_GETREMOVECRLF, OnRemoveCrLf)
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

void EditTest::SetUp() {
    FixedFontUiTest::SetUp();
    ASSERT_TRUE(Xe_EditBase::InitXe_EditBase());
    parent = uitest::MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 200);
    font = CreateFontW(16, 8, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                       xeport::kFixedTestFace);
}

void EditTest::TearDown() {
    // The window was given the font by WM_SETFONT, so it is destroyed before the font is deleted.
    edit.reset();
    if (font) DeleteObject(font);
    FixedFontUiTest::TearDown();
}

TestEdit* EditTest::Make(DWORD style, DWORD exStyle, const WCHAR* text, int width, int height) {
    // The assignment destroys the window of an earlier Make, and pointers to it end there. A test
    // that still needs the old window moves edit out first.
    edit = std::make_unique<TestEdit>();
    CWnd* p = CWnd::FromHandle(parent);
    EXPECT_TRUE(edit->CreateEx(exStyle, text, WS_CHILD | WS_VISIBLE | style,
                               RECT{10, 10, 10 + width, 10 + height}, p, 7));
    edit->SendMessage(WM_SETFONT, (WPARAM)font, 0);
    uitest::Pump();
    // Discards what creation and WM_SETFONT logged, so that a test counts only its own changes.
    Notices();
    return edit.get();
}

std::u16string EditTest::Text() const {
    const WCHAR* t = edit->Buffer().m_Text;
    return t ? std::u16string(t) : std::u16string();
}

void EditTest::Select(int a, int c) {
    edit->SendMessage(EM_SETSEL, (WPARAM)a, (LPARAM)c);
}

std::vector<WORD> EditTest::Notices() {
    std::vector<WORD> out;
    for (const uitest::Logged& l : uitest::Log())
        if (l.hwnd == parent && l.msg == WM_COMMAND && (HWND)l.lParam == H() &&
            LOWORD(l.wParam) == 7)
            out.push_back(HIWORD(l.wParam));
    uitest::ClearLog();
    return out;
}

void EditTest::Key(WORD vk, std::vector<WORD> mods) {
    for (WORD m : mods) xeport::InputKey(m, false);
    xeport::InputKey(vk, false);
    xeport::InputKey(vk, true);
    for (WORD m : mods) xeport::InputKey(m, true);
    uitest::Pump();
}

void EditTest::Type(const std::u16string& s) {
    for (char16_t c : s) xeport::InputChar(c);
    uitest::Pump();
}

POINT EditTest::At(int pos) {
    const DWORD v = (DWORD)edit->SendMessage(EM_POSFROMCHAR, (WPARAM)pos);
    // The casts to short keep the sign: an x of 0xFFFB, scrolled out to the left, reads as -5.
    return POINT{(short)LOWORD(v), (short)HIWORD(v)};
}

void SetClipboardText(const std::u16string& s) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * 2);
    std::memcpy(GlobalLock(h), s.c_str(), (s.size() + 1) * 2);
    GlobalUnlock(h);
    // Once this succeeds the system owns the block, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
}

void SetClipboardBytes(const std::string& s) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    std::memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

std::u16string ClipboardText() {
    std::u16string out;
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        const char16_t* p = (const char16_t*)GlobalLock(h);
        if (p) out = p;
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

bool Picture::Has(COLORREF c) const {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (At(x, y) == c) return true;
    return false;
}

Picture Render(Xe_EditBase& e) {
    Picture p;
    RECT rc;
    e.GetClientRect(&rc);
    p.w = rc.right;
    p.h = rc.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = p.w;
    // A negative height makes the bitmap top-down, so row y starts at y * w as Picture::At
    // expects.
    info.bmiHeader.biHeight = -p.h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    e.Draw(dc);
    GdiFlush();
    // The bits belong to bmp and go with it, so they are copied before DeleteObject, and after
    // GdiFlush has finished any batched drawing.
    p.px.assign((const uint32_t*)bits, (const uint32_t*)bits + (size_t)p.w * p.h);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return p;
}

} // namespace edittest
