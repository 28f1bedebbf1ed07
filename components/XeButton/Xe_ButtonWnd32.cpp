// The push button's window: creation and styles, painting of picture, edges, caption
// and focus, the background under a picture's see-through pixels, colours, cursor,
// keys, mouse and focus with their script events.
#include "components/XeButton/Xe_ButtonWnd32.h"

#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include <cstring>
#include <vector>

#include "components/XeButton/Xe_Button.h"
#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// The see-through colour of picture strips: red 0, green 128, blue 128.
constexpr COLORREF kSeeThrough = 0x808000;

// The kind tag a component window leaves in its user data for other parts of the
// system to read.
const WCHAR kButtonTag[] = u"Button";

// A null or unreadable bitmap gives 0 and leaves height untouched, so callers must initialise it.
// The division rounds down: a strip 66 pixels wide has slices of 16, and its last two columns are
// never used.
int QuarterWidth(HBITMAP bitmap, int* height = nullptr) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return 0;
    if (height) *height = info.bmHeight;
    return info.bmWidth / 4;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Relies on the four arrow key codes being consecutive: left, up, right, down.
bool IsArrow(WPARAM key) {
    return key >= VK_LEFT && key <= VK_DOWN;
}

} // namespace

Xe_ButtonWnd32::Xe_ButtonWnd32(Xe_Button* component) : m_pComponent(component) {}

Xe_ButtonWnd32::~Xe_ButtonWnd32() {
    // The cursor is a shared system cursor: it is only let go.
    m_hCursor = nullptr;
    // The brush and the region are this object's own GDI objects. m_hRegionBitmap is not freed
    // here, because it only remembers the component's bitmap for comparison.
    if (m_hBrush) DeleteObject(m_hBrush);
    if (m_hRegion) DeleteObject(m_hRegion);
}

// Once Orphan has run there is no component left to tell. The object must have been allocated with
// new, and nothing may touch its members after the delete.
void Xe_ButtonWnd32::OnFinalMessage(HWND) {
    if (m_pComponent) m_pComponent->WindowGone();
    delete this;
}

// Null once Orphan has run, so the result has to be checked before use.
Xe_Component* Xe_ButtonWnd32::SharedComponent() const {
    return m_pComponent;
}

// Colours travel through this class as the component's raw values and are converted here, just
// before GDI needs them. Without a component or form the conversion gets a null platform global.
COLORREF Xe_ButtonWnd32::Rgb(DWORD value) const {
    Xe_Container* form = m_pComponent ? m_pComponent->GetContainer() : nullptr;
    return GetRGBColor(value, form ? form->GetPlatformGlobal() : nullptr);
}

// ---- creation and styles

void Xe_ButtonWnd32::ComputeStyle(DWORD& style, DWORD& exStyle) const {
    // BS_OWNERDRAW makes the system ask the parent to paint the button. That request comes back
    // reflected as OCM_DRAWITEM and ends in OnDrawItem. The component is used unchecked here, so
    // this must not run after Orphan.
    style = WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW;
    if (m_pComponent->GetTabStop() == 1) style |= WS_TABSTOP;
    if (m_pComponent->GetEnable() == 0) style |= WS_DISABLED;
    if (m_pComponent->IsFlat()) style |= BS_FLAT;
    exStyle = m_pComponent->IsTransparent() ? WS_EX_TRANSPARENT : 0;
}

HWND Xe_ButtonWnd32::CreateControl(const RECT& rect, HWND parent, UINT id) {
    DWORD style = 0, exStyle = 0;
    ComputeStyle(style, exStyle);
    if (!parent) return nullptr;
    if (!CreateSubclassed(u"BUTTON", exStyle, style, rect, parent, id)) return nullptr;
    Xe_Button* c = m_pComponent;
    // The window text is set just for a button not bound to both a dataset and a column. Painting
    // does not depend on it, since DrawCaption asks the component for the caption each time.
    if (c->GetDatasetID().IsEmpty() || c->GetBindColumn().IsEmpty()) {
        const Xe_WString caption = c->GetDisplayText();
        if (!caption.IsEmpty()) SetWindowText(caption);
    }
    if (!c->GetCursorName().IsEmpty()) LoadNamedCursor(c->GetCursorName());
    // The stored value is the address of a static array, so the tag needs no freeing and outlives
    // the window.
    SetWindowLongPtr(GWLP_USERDATA, (LONG_PTR)kButtonTag);
    return m_hWnd;
}

void Xe_ButtonWnd32::LoadNamedCursor(const Xe_WString& name) {
    // A shared system cursor: the one loaded so far is only let go.
    m_hCursor = XeComNamedCursor(name);
}

void Xe_ButtonWnd32::SetTransparent(int on) {
    // Hidden around the change, so the windows below show through at once; a hidden
    // button stays hidden.
    const bool shown = IsWindowVisible() != FALSE;
    ShowWindow(SW_HIDE);
    const DWORD ex = GetExStyle();
    const DWORD now = on ? ex | WS_EX_TRANSPARENT : ex & ~(DWORD)WS_EX_TRANSPARENT;
    // An unchanged style needs no window update, but the button has still been hidden and has to
    // be shown again below.
    if (now != ex) {
        SetWindowLong(GWL_EXSTYLE, (LONG)now);
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (shown) ShowWindow(SW_SHOWNA);
}

// ---- painting

LRESULT Xe_ButtonWnd32::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    // Paints in layers: picture slice, edges, caption, focus rectangle. The state number picks
    // both the slice and the look of the edge: 1 normal, 2 pushed, 3 focused, 4 disabled.
    Xe_Button* c = m_pComponent;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!c || !item) {
        handled = FALSE;
        return 0;
    }
    HDC dc = item->hDC;
    const RECT whole = item->rcItem;
    const UINT itemState = item->itemState;

    DWORD text = 0, bk = 0;
    int state = 1;
    if (itemState & ODS_DISABLED) {
        text = c->GetRealDisableColor();
        bk = c->GetRealDisableBKColor();
        state = 4;
    } else {
        text = c->GetRealColor();
        bk = c->GetRealButtonColor();
    }
    // Pushed wins over disabled for the state number, while the colours chosen above stay as they
    // are.
    if (itemState & ODS_SELECTED) state = 2;

    HBITMAP bitmap = c->GetBitmap();
    if (!c->GetImageID().IsEmpty() && bitmap && c->GetRedraw()) {
        // State 3 is set just when a picture is drawn. A focused button without one stays in state
        // 1, keeps its edge and gets a focus rectangle instead.
        if ((itemState & ODS_FOCUS) && state != 2) state = 3;
        const int index = c->IsAutoDraw() ? state : c->GetImageIndex();
        const int quarter = QuarterWidth(bitmap);
        // Slices lie side by side, so the source offset is the slice width times index - 1. In a
        // strip 80 pixels wide, index 2 starts at 20 and is 20 wide. With AutoDraw off the
        // component's ImageIndex picks the slice, but the state still decides the edge.
        DrawTransparentBitmap(dc, bitmap, 0, 0, kSeeThrough, quarter * (index - 1), 0, quarter, 0);
    }
    if (!bitmap || c->IsButtonStyle()) {
        // A picture is drawn as a button only with ButtonStyle; a focused picture
        // (state 3) has no edge.
        const COLORREF border = Rgb(c->GetRealBorderColor());
        if (c->IsFlat()) {
            if (state != 3)
                Draw3DStyle(dc, whole.left, whole.top, whole.right, whole.bottom,
                            state == 2 ? 5 : 2, border);
        } else if (state != 3) {
            DrawWindowBorder(dc, &whole, state == 2 ? 3 : 2, border, Rgb(c->GetRealShadowColor()),
                             Rgb(c->GetReal3dHilightColor()), Rgb(c->GetRealDarkShadowColor()),
                             Rgb(c->GetReal3dFaceColor()));
        }
        // The caption area lies inside the edge and moves one pixel right and down while pushed.
        // For a button of 100 by 30 it is 2,2 to 98,28, or 3,3 to 99,29 when pushed.
        RECT room = whole;
        InflateRect(&room, -2, -2);
        const int shift = state == 2 ? 1 : 0;
        OffsetRect(&room, shift, shift);
        if (c->GetRedraw()) {
            DrawCaption(dc, room, text, bk, c->IsButtonStyle());
            c = m_pComponent; // an expression's script may have ended the button
            // The caption may have cleared m_pComponent, so the rest of the painting, which needs
            // the component, is given up.
            if (!c) return TRUE;
        }
        // Takes the push shift back, so the focus rectangle stays put while the caption moves. In
        // the 100 by 30 example it runs from 3,3 to 97,27.
        OffsetRect(&room, -shift, -shift);
        InflateRect(&room, -1, -1);
        Xe_Container* form = c->GetContainer();
        Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
        // A missing or invalid global counts as 0, which does not suppress the focus rectangle.
        const DWORD focusState = global && Xe_Object::IsValid(global) ? global->m_nFocusState : 0;
        if (!c->IsDesignTime() && focusState != 1 && (itemState & ODS_FOCUS) && !bitmap)
            DrawFocusRect(dc, &room);
    }
    // Has to come last: see-through buttons above this one must be drawn over its finished pixels.
    c->RedrawTransparentSiblings();
    return TRUE;
}

void Xe_ButtonWnd32::DrawCaption(HDC dc, RECT rect, DWORD textColor, DWORD bkColor, int) {
    Xe_Button* c = m_pComponent;
    // Fetching the text can run a script that ends the button. It therefore comes before any
    // change to the device context, and the member is tested afterwards because the local pointer
    // would not show the loss.
    Xe_WString caption = c->GetDisplayText();
    if (!m_pComponent) return;
    // DrawTextW is called without DT_EXPANDTABS, so tabs are replaced by eight spaces beforehand.
    if (!caption.IsEmpty()) caption.Replace(u"\t", u"        ");
    const COLORREF oldText = SetTextColor(dc, Rgb(textColor));
    HBITMAP bitmap = c->GetBitmap();
    // With a picture or a see-through button the fill is skipped, as it would cover what already
    // shows there.
    if (!bitmap && !c->IsTransparent()) Fill(dc, rect, Rgb(bkColor));
    SetBkMode(dc, TRANSPARENT);

    UINT format = DT_NOPREFIX | DT_LEFT;
    const Xe_WString& align = c->GetAlignText();
    // A picture with a left margin keeps its caption at the left.
    if (!XeComIs(align, u"left") && (!bitmap || c->GetLeftMargin() <= 0)) {
        if (XeComIs(align, u"center"))
            format = DT_NOPREFIX | DT_CENTER;
        else if (XeComIs(align, u"right"))
            format = DT_NOPREFIX | DT_RIGHT;
    }
    const UINT wrap = c->IsWordWrap() ? DT_WORDBREAK : 0;
    RECT measured = rect;
    DrawTextW(dc, caption, -1, &measured, format | DT_CALCRECT | wrap);
    const int height = measured.bottom - measured.top;

    // DrawTextW aligns vertically by itself only for single-line text, so the box is placed by
    // hand. With 24 pixels of room and a measured height of 14, "middle" starts 5 below the top
    // and "bottom" 10 below. Any other value starts at the top.
    RECT box = rect;
    const Xe_WString& valign = c->GetVAlignText();
    if (XeComIs(valign, u"middle")) {
        box.top = rect.top + (rect.bottom - rect.top - height) / 2;
        box.bottom = box.top + height;
    } else if (XeComIs(valign, u"bottom")) {
        box.top = rect.bottom - height;
    }
    // Margins move the box; they do not shrink it.
    if (c->GetLeftMargin() > 0) OffsetRect(&box, c->GetLeftMargin(), 0);
    // Opposite margins work against each other: left 10 and right 4 move the caption 6 to the
    // right.
    if (c->GetTopMargin() > 0) OffsetRect(&box, 0, c->GetTopMargin());
    if (c->GetRightMargin() > 0) OffsetRect(&box, -c->GetRightMargin(), 0);
    if (c->GetBottomMargin() > 0) OffsetRect(&box, 0, -c->GetBottomMargin());

    HFONT font = c->GetFont();
    // Without a font of its own the caption uses the one already in the device context. A selected
    // font is swapped out again after drawing, because the context is not this method's own.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, caption, -1, &box, format | wrap);
    if (oldFont) SelectObject(dc, oldFont);
    if (oldText != 0) SetTextColor(dc, oldText);
}

// Returns 1 in every case, so the system does no erasing of its own. Without a picture nothing is
// filled here, and DrawCaption fills the caption area instead. With a picture, just the
// see-through pixels and the space around the slice are filled, which avoids painting under opaque
// pixels that are about to be drawn.
LRESULT Xe_ButtonWnd32::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    Xe_Button* c = m_pComponent;
    HDC dc = (HDC)wParam;
    HBITMAP bitmap = c ? c->GetBitmap() : nullptr;
    if (!bitmap || c->IsTransparent() || !dc) return 1;
    const COLORREF bk = Rgb(c->GetEnable() == 1 ? c->GetRealBKColor() : c->GetRealDisableBKColor());
    int index = c->GetImageIndex();
    if (c->IsAutoDraw()) {
        const UINT state = GetState();
        // The slice has to be worked out from the live control, because an erase message carries
        // no item state as OnDrawItem gets.
        index = !IsWindowEnabled() ? 4 : (state & BST_PUSHED) ? 2 : (state & BST_FOCUS) ? 3 : 1;
    }
    if (m_hRegion && m_hRegionBitmap != bitmap) {
        DeleteObject(m_hRegion);
        m_hRegion = nullptr;
    }
    // The region is kept between erases and rebuilt when the bitmap handle changes. If none could
    // be made, the next erase tries again.
    if (!m_hRegion) {
        m_hRegion = MakeColorRegion(bitmap, kSeeThrough);
        m_hRegionBitmap = bitmap;
    }
    int height = 0;
    const int quarter = QuarterWidth(bitmap, &height);
    HBRUSH brush = CreateSolidBrush(bk);
    if (m_hRegion) {
        // The region covers the whole strip, so it is moved left until the current slice starts at
        // 0. With slices of 20 and index 3 that is 40 pixels. It must be moved back afterwards, or
        // the kept region would drift with each erase.
        const int dx = quarter * (index - 1);
        OffsetRgn(m_hRegion, -dx, 0);
        FillRgn(dc, m_hRegion, brush);
        OffsetRgn(m_hRegion, dx, 0);
    }
    RECT client{};
    GetClientRect(&client);
    // Right of the slice the full height is filled, below it just the slice's width, so the two
    // areas do not overlap. For a 20 by 16 slice in a 50 by 30 client area they are 20,0 to 50,30
    // and 0,16 to 20,30. A slice width of 0 makes the first one cover everything.
    if (quarter < client.right) {
        const RECT right{quarter, client.top, client.right, client.bottom};
        FillRect(dc, &right, brush);
    }
    if (height < client.bottom) {
        const RECT below{client.left, height, quarter, client.bottom};
        FillRect(dc, &below, brush);
    }
    DeleteObject(brush);
    return 1;
}

HRGN Xe_ButtonWnd32::MakeColorRegion(HBITMAP bitmap, COLORREF colour) {
    return XeComColorRegion(m_hWnd, bitmap, colour);
}

LRESULT Xe_ButtonWnd32::OnCtlColor(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    Xe_Button* c = m_pComponent;
    if (!c) {
        handled = FALSE;
        return 0;
    }
    HDC dc = (HDC)wParam;
    Xe_Container* form = c->GetContainer();
    DWORD bk = 0, text = 0;
    if (form && form->GetEnable() == 1 && !c->GetNotRequestEdit()) {
        bk = c->GetRealButtonColor();
        text = c->GetRealColor();
    } else {
        bk = c->GetRealDisableBKColor();
        text = c->GetRealDisableColor();
    }
    // The comparison uses the raw colour value, before conversion by Rgb. The brush stays a member
    // because the system paints with it after this handler returns, so it is deleted only on
    // replacement or in the destructor.
    if (bk != m_nBrushColor || !m_hBrush) {
        if (m_hBrush) DeleteObject(m_hBrush);
        m_hBrush = CreateSolidBrush(Rgb(bk));
        m_nBrushColor = bk;
    }
    SetBkColor(dc, Rgb(bk));
    SetTextColor(dc, Rgb(text));
    return (LRESULT)m_hBrush;
}

LRESULT Xe_ButtonWnd32::OnSetCursor(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Without a cursor of its own the button leaves the choice to the default handling.
    if (!m_hCursor) return DefWindowProc(message, wParam, lParam);
    ::SetCursor(m_hCursor);
    return 0;
}

// ---- the click, the mouse and keys

LRESULT Xe_ButtonWnd32::OnClicked(WORD, WORD, HWND, BOOL&) {
    Xe_Button* c = m_pComponent;
    Xe_Container* form = c ? c->GetContainer() : nullptr;
    // Only the button the form records as focused was clicked by the user.
    if (!c || c->IsInit() || !form || form->GetFocusedHwnd() != m_hWnd) return 0;
    // A false result ends the click without firing OnClick. The component is read from the member
    // again afterwards, not from the local pointer taken before the call.
    if (!Repainted(true)) return 0;
    m_pComponent->FireEvent(XE_EVENT_ONCLICK, nullptr, nullptr);
    return 0;
}

LRESULT Xe_ButtonWnd32::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return PressLeft(message, wParam, lParam, handled, true);
}

LRESULT Xe_ButtonWnd32::OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return ReleaseLeft(message, wParam, lParam, handled, true);
}

LRESULT Xe_ButtonWnd32::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Arrows belong to the form's own navigation unless the button takes them.
    if (m_pComponent && IsArrow(wParam) && !m_pComponent->IsSwapDirectionKey()) return -1;
    // Gets the non-arrow keys, and arrows too when SwapDirectionKey is on. The arrows turned away
    // above never reach the BUTTON control's own key handling.
    return KeyDown(message, wParam, lParam, handled, true);
}

LRESULT Xe_ButtonWnd32::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return SysKeyDown(message, wParam, lParam, handled, true);
}

// ---- focus

LRESULT Xe_ButtonWnd32::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The control handles the focus first, so its own state is up to date before the form or a
    // script learns of it. The component is read only after that call. While it is being set up or
    // has no form, nothing is reported.
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    Xe_Button* c = m_pComponent;
    if (!c || !c->GetContainer() || c->IsInit()) return 0;
    return FocusArrived(result, true);
}

LRESULT Xe_ButtonWnd32::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    Xe_Button* c = m_pComponent;
    if (!c || !c->GetContainer() || c->IsInit()) return 0;
    // For WM_KILLFOCUS, wParam is the window receiving the focus, and it can be null.
    return FocusLeft(result, (HWND)wParam, true);
}
