// The tab windows' scroll arrows: what they read from the up-down control, the changes
// they refuse, and their painting through one off-screen bitmap.
#include "XeComCtl/CLBSpinButtonCtrl.h"

#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

#include <algorithm>
#include <utility>

namespace {

// Where the mask is 1 the brush, elsewhere the destination.
constexpr DWORD kBrushThroughMask = 0x00E20746;

// Zero or negative width or height counts as empty. OnPaint relies on this to read the zeroed
// m_rcPressed as "no arrow found yet".
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

BEGIN_MESSAGE_MAP(CLBSpinButtonCtrl, CSpinButtonCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CLBSpinButtonCtrl::CLBSpinButtonCtrl()
    : m_bVertical(FALSE), m_hBuddy(nullptr), m_bOwnerDraw(TRUE), m_bRangeReversed(TRUE),
      m_bPressed(FALSE), m_rcPressed{0, 0, 0, 0}, m_rcClient{0, 0, 0, 0}, m_nPosition(0),
      m_nLower(0), m_nUpper(0), m_nBuddyAlign(0), m_nLimitState(0), m_penLight(nullptr),
      m_penDarkShadow(nullptr), m_penShadow(nullptr), m_penHighlight(nullptr), m_penFace(nullptr) {}

// The pens exist only once PreSubclassWindow has run; an object never attached to a window still
// holds nulls here.
CLBSpinButtonCtrl::~CLBSpinButtonCtrl() {
    for (HPEN pen : {m_penLight, m_penDarkShadow, m_penShadow, m_penHighlight, m_penFace})
        if (pen) DeleteObject(pen);
}

void CLBSpinButtonCtrl::PreSubclassWindow() {
    // The colours of the moment the arrows are taken over.
    m_penLight = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_3DLIGHT));
    m_penDarkShadow = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_3DDKSHADOW));
    m_penShadow = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    m_penHighlight = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    m_penFace = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNFACE));
    // Init does nothing without a window handle, so this call counts on m_hWnd being set already.
    Init();
    CSpinButtonCtrl::PreSubclassWindow();
}

// Reads buddy, range, client area and position back from the control into the members that
// painting and OnDeltaPos work from. With owner drawing off only the buddy handle is refreshed.
void CLBSpinButtonCtrl::Init() {
    if (!m_hWnd) return;
    m_hBuddy = (HWND)SendMessage(UDM_GETBUDDY);
    const DWORD style = GetStyle();
    if (!m_bOwnerDraw) return;
    // Right is tested before left. With neither style the earlier alignment stays, and 0 makes
    // painting leave out the joint to the buddy.
    if (style & UDS_ALIGNRIGHT)
        m_nBuddyAlign = 1;
    else if (style & UDS_ALIGNLEFT)
        m_nBuddyAlign = 2;
    int lower = 0, upper = 0;
    SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
    // A range given as 10 to 0 is remembered as reversed and stored as 0 to 10, so m_nLower <=
    // m_nUpper holds for the comparisons and for the clamp in OnDeltaPos. Equal bounds count as
    // reversed too.
    m_bRangeReversed = lower < upper ? FALSE : TRUE;
    if (m_bRangeReversed) std::swap(lower, upper);
    m_nLower = lower;
    m_nUpper = upper;
    GetClientRect(&m_rcClient);
    // A position outside the range counts as its lower bound.
    int position = (int)LOWORD(SendMessage(UDM_GETPOS));
    if (position < m_nLower || position > m_nUpper) position = m_nLower;
    m_nPosition = position;
    if (m_bVertical)
        m_nLimitState = position == m_nLower ? 1 : position == m_nUpper ? 2 : 0;
    else
        m_nLimitState = position == m_nLower ? 2 : position == m_nUpper ? 1 : 0;
    // No erase is asked for, because OnPaint fills the whole client area itself.
    InvalidateRect(nullptr, FALSE);
}

// Init runs after the flag has changed because it tests it. When drawing is switched on, this also
// catches up with position changes that OnDeltaPos did not record while it was off.
BOOL CLBSpinButtonCtrl::SetOwnerDraw(BOOL on) {
    const BOOL before = m_bOwnerDraw;
    m_bOwnerDraw = on ? TRUE : FALSE;
    Init();
    return before;
}

LRESULT CLBSpinButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The base class goes first, so that the control already holds the new range or buddy when
    // Init asks for it.
    const LRESULT result = CSpinButtonCtrl::WindowProc(message, wParam, lParam);
    // The message just handled may have been the window's last.
    if (!m_hWnd) return result;
    if (message == UDM_SETRANGE || message == UDM_SETRANGE32) {
        Init();
    } else if (message == UDM_SETBUDDY) {
        Init();
        // The arrows lie directly behind their buddy.
        if (m_hBuddy && IsWindow(m_hBuddy))
            SetWindowPos(m_hBuddy, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    return result;
}

// The control's own notification comes back to it here before the parent's handlers see it. TRUE
// ends the handling, FALSE lets the parent have it.
BOOL CLBSpinButtonCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message != WM_NOTIFY || !header || header->code != UDN_DELTAPOS)
        return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, result);
    // NMUPDOWN begins with its NMHDR, so the same pointer serves for both once the code is known.
    return OnDeltaPos(*reinterpret_cast<const NMUPDOWN*>(lParam), result);
}

// Decides on a change the control has announced but not yet made. A value of 1 in *result makes
// the control drop it.
BOOL CLBSpinButtonCtrl::OnDeltaPos(const NMUPDOWN& change, LRESULT* result) {
    if (result) *result = 0;
    if (HWND parent = ::GetParent(m_hWnd)) ::InvalidateRect(parent, nullptr, TRUE);
    if (!m_bOwnerDraw) return FALSE;
    // Added in 64 bits, so that a position near the end of the int range cannot overflow before it
    // is clamped.
    const long long wanted = (long long)change.iPos + change.iDelta;
    // With a range of 0 to 10, position 9 and a delta of 3, wanted is 12 and target 10. The move
    // is accepted, and the next step upward gives 10 again and is refused below.
    const int target = (int)std::clamp<long long>(wanted, m_nLower, m_nUpper);
    if (target == m_nPosition) {
        // Nothing would move: refused before the parent hears of it.
        if (result) *result = 1;
        return TRUE;
    }
    // Only a request: the next OnPaint draws the pressed arrow and clears the flag.
    if (change.iDelta != 0) m_bPressed = TRUE;
    if (target > m_nLower && target < m_nUpper) {
        m_nLimitState = 0;
    } else {
        // An arrow at its limit is drawn greyed, not pressed.
        m_bPressed = FALSE;
        if (m_bVertical)
            m_nLimitState = target == m_nUpper ? 2 : 1;
        else
            m_nLimitState = target == m_nUpper ? 1 : 2;
    }
    // The next request is compared with this value; the control itself is not asked for its
    // position again until Init runs.
    m_nPosition = target;
    InvalidateRect(nullptr, FALSE);
    return FALSE;
}

// ---- mouse

void CLBSpinButtonCtrl::OnLButtonDown(UINT flags, POINT point) {
    // Cleared before the base class handles the click, so that the first pressed painting looks up
    // the arrow under the cursor. While the button stays down, repeated changes reuse the arrow
    // found then, even if the cursor drifts.
    m_rcPressed = RECT{0, 0, 0, 0};
    CSpinButtonCtrl::OnLButtonDown(flags, point);
}

void CLBSpinButtonCtrl::OnLButtonUp(UINT flags, POINT point) {
    // OnPaint drops m_bPressed after drawing it once, so one more immediate painting shows the
    // arrow raised again.
    Invalidate(TRUE);
    UpdateWindow();
    CSpinButtonCtrl::OnLButtonUp(flags, point);
}

BOOL CLBSpinButtonCtrl::OnEraseBkgnd(HDC) {
    // Reports the background as erased. OnPaint covers the whole client area in one copy, and
    // erasing first would flicker.
    return TRUE;
}

// ---- painting

void CLBSpinButtonCtrl::ArrowRects(RECT& first, RECT& second) const {
    RECT area = m_rcClient;
    // Two pixels stay free at the top, the bottom and the side away from the buddy, where OnPaint
    // draws the joint lines. The side towards the buddy stays flush.
    if (m_hBuddy && IsWindow(m_hBuddy) && m_nBuddyAlign) {
        area.top += 2;
        area.bottom -= 2;
        if (m_nBuddyAlign == 1)
            area.right -= 2;
        else
            area.left += 2;
    }
    const int h = area.bottom - area.top, w = area.right - area.left;
    if (m_bVertical) {
        // Both halves are rounded down and measured from opposite ends. A height of 21 gives rows
        // 0 to 9 and 11 to 20, and row 10 keeps the face colour.
        first = RECT{area.left, area.top, area.right, area.top + h / 2};
        second = RECT{area.left, area.bottom - h / 2, area.right, area.bottom};
    } else {
        first = RECT{area.left, area.top, area.left + w / 2, area.bottom};
        second = RECT{area.right - w / 2, area.top, area.right, area.bottom};
    }
}

// The layers build on each other: face, arrows, joint to the buddy, greyed glyph, pressed look.
// The last two rework pixels already in the bitmap, so they must follow the arrows.
void CLBSpinButtonCtrl::OnPaint() {
    if (!m_bOwnerDraw) {
        Default();
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc) return;
    const RECT& c = m_rcClient;
    const int width = c.right, height = c.bottom;
    HDC paint = CreateCompatibleDC(dc);
    // Made compatible with the window's DC, not with the new memory DC, whose initial bitmap is
    // monochrome. Each side is at least 1, so an empty client area still gives a usable bitmap.
    HBITMAP picture = CreateCompatibleBitmap(dc, width > 0 ? width : 1, height > 0 ? height : 1);
    HGDIOBJ oldPicture = SelectObject(paint, picture);
    FillRect(paint, &c, GetSysColorBrush(COLOR_BTNFACE));

    RECT first, second;
    ArrowRects(first, second);
    DrawFrameControl(paint, &first, DFC_SCROLL, m_bVertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(paint, &second, DFC_SCROLL, m_bVertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);

    // The joint to the buddy, over the whole client area.
    if (m_hBuddy && IsWindow(m_hBuddy) && m_nBuddyAlign) {
        const int l = c.left, t = c.top, r = c.right, b = c.bottom;
        HGDIOBJ oldPen = SelectObject(paint, m_penShadow);
        if (m_nBuddyAlign == 1) {
            // LineTo leaves out its end point and the next line starts there, also after a change
            // of pen. The last line therefore runs to l - 1, so that column l is painted.
            MoveToEx(paint, l, t, nullptr);
            LineTo(paint, r, t);
            SelectObject(paint, m_penDarkShadow);
            MoveToEx(paint, l, t + 1, nullptr);
            LineTo(paint, r - 1, t + 1);
            SelectObject(paint, m_penHighlight);
            LineTo(paint, r - 1, b - 1);
            LineTo(paint, l - 1, b - 1);
        } else {
            // The mirror image: the lines run along the top, down the left side and back along the
            // bottom, leaving the right side open towards the buddy.
            MoveToEx(paint, r, t, nullptr);
            LineTo(paint, l, t);
            LineTo(paint, l, b);
            SelectObject(paint, m_penDarkShadow);
            MoveToEx(paint, r, t + 1, nullptr);
            LineTo(paint, l + 1, t + 1);
            LineTo(paint, l + 1, b - 1);
            SelectObject(paint, m_penHighlight);
            LineTo(paint, r + 1, b - 1);
        }
        SelectObject(paint, oldPen);
    }

    // The arrow that points past the end the position is at: state 1 greys the up or the
    // right arrow, 2 the other; a range given from its upper end swaps them.
    if (m_nLimitState == 1 || m_nLimitState == 2) {
        // Horizontal arrows, range 0 to 10, position 0: the state is 2, swapped is false and the
        // left arrow is greyed. The same position in a range given as 10 to 0 makes swapped true
        // and greys the right arrow.
        const bool swapped = (m_nLimitState == 1) != (m_bRangeReversed != FALSE);
        const bool firstGreyed = m_bVertical ? swapped : !swapped;
        DrawDisabled(paint, firstGreyed ? first : second);
    }

    if (m_bPressed) {
        if (Empty(m_rcPressed)) {
            const DWORD at = GetMessagePos();
            // The casts to short keep the sign, since screen coordinates are negative on monitors
            // left of or above the primary one.
            POINT cursor{(short)LOWORD(at), (short)HIWORD(at)};
            ScreenToClient(&cursor);
            if (PtInRect(&first, cursor))
                m_rcPressed = first;
            else if (PtInRect(&second, cursor))
                m_rcPressed = second;
        }
        // Still empty when the cursor was over neither arrow; then nothing is drawn pressed.
        if (!Empty(m_rcPressed)) DrawPressed(paint, m_rcPressed);
        m_bPressed = FALSE;
    }

    BitBlt(dc, c.left, c.top, width - c.left, height - c.top, paint, c.left, c.top, SRCCOPY);
    // The bitmap must leave the DC before it can be deleted.
    SelectObject(paint, oldPicture);
    DeleteObject(picture);
    DeleteDC(paint);
    EndPaint(m_hWnd, &ps);
}

void CLBSpinButtonCtrl::DrawPressed(HDC dc, const RECT& rect) {
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // The picture moves one pixel right and down, as a pressed button's face does.
    BitBlt(dc, l + 1, t + 1, r - l - 1, b - t - 1, dc, l, t, SRCCOPY);
    // The moved picture carries its raised edge along, now one and two pixels inside the
    // rectangle. The three rings cover it: shadow and highlight outermost, dark shadow and light
    // next, then the face colour at the top and left.
    HGDIOBJ oldPen = SelectObject(dc, m_penShadow);
    MoveToEx(dc, l, b - 2, nullptr);
    LineTo(dc, l, t);
    LineTo(dc, r - 1, t);
    SelectObject(dc, m_penHighlight);
    LineTo(dc, r - 1, b - 1);
    LineTo(dc, l - 1, b - 1);
    SelectObject(dc, m_penDarkShadow);
    MoveToEx(dc, l + 1, b - 3, nullptr);
    LineTo(dc, l + 1, t + 1);
    LineTo(dc, r - 2, t + 1);
    SelectObject(dc, m_penLight);
    LineTo(dc, r - 2, b - 2);
    LineTo(dc, l, b - 2);
    SelectObject(dc, m_penFace);
    MoveToEx(dc, l + 2, b - 3, nullptr);
    LineTo(dc, l + 2, t + 2);
    LineTo(dc, r - 2, t + 2);
    SelectObject(dc, oldPen);
}

// Gives the glyph in rect an embossed look: a shadow glyph with a highlight glyph behind it, one
// pixel right and down. The work bitmaps are as large as the client area, so the same coordinates
// hold in all three DCs.
void CLBSpinButtonCtrl::DrawDisabled(HDC dc, const RECT& rect) {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    const int cw = client.right > 0 ? client.right : 1, ch = client.bottom > 0 ? client.bottom : 1;
    HDC maskDC = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(cw, ch, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDC, mask);
    HDC copyDC = CreateCompatibleDC(dc);
    HBITMAP copy = CreateCompatibleBitmap(dc, cw, ch);
    HGDIOBJ oldCopy = SelectObject(copyDC, copy);

    // The glyph's black pixels become the mask's ones; the picture is kept aside.
    const COLORREF oldBk = SetBkColor(dc, RGB(0, 0, 0));
    const int w0 = rect.right - rect.left, h0 = rect.bottom - rect.top;
    // A copy from colour to monochrome sets the pixels that equal the source DC's background
    // colour and clears the others.
    BitBlt(maskDC, rect.left, rect.top, w0, h0, dc, rect.left, rect.top, SRCCOPY);
    BitBlt(copyDC, rect.left, rect.top, w0, h0, dc, rect.left, rect.top, SRCCOPY);

    RECT r = rect;
    // The outermost pixels are left alone, so that dark edge pixels caught by the mask are not
    // recoloured as glyph.
    InflateRect(&r, -1, -1);
    const int w = r.right - r.left, h = r.bottom - r.top;

    // The glyph in shadow in the copy.
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldCopyBrush = SelectObject(copyDC, shadow);
    // A monochrome source is expanded with the destination's colours, ones to background and zeros
    // to text. White and black make it a clean mask for the raster operation.
    SetBkColor(copyDC, RGB(255, 255, 255));
    SetTextColor(copyDC, RGB(0, 0, 0));
    BitBlt(copyDC, r.left, r.top, w, h, maskDC, r.left, r.top, kBrushThroughMask);

    // A highlight glyph one pixel right and down, in the picture itself.
    HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldBrush = SelectObject(dc, highlight);
    SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    BitBlt(dc, r.left + 1, r.top + 1, w - 1, h - 1, maskDC, r.left, r.top, kBrushThroughMask);

    // The copy over the picture, its face-coloured pixels left out: the highlight shows
    // through them, the shadow glyph and the rest come from the copy.
    SetBkColor(copyDC, GetSysColor(COLOR_BTNFACE));
    BitBlt(maskDC, r.left, r.top, w, h, copyDC, r.left, r.top, SRCCOPY);
    // XOR, AND, XOR picks per pixel. With picture 0x0F and copy 0x3C the first step gives 0x33.
    // Where the mask is 1 it survives and the last step returns 0x0F, the picture; where it is 0
    // the result is 0x3C, the copy. The AND needs the white and black set on dc above.
    BitBlt(dc, r.left, r.top, w, h, copyDC, r.left, r.top, SRCINVERT);
    BitBlt(dc, r.left, r.top, w, h, maskDC, r.left, r.top, SRCAND);
    BitBlt(dc, r.left, r.top, w, h, copyDC, r.left, r.top, SRCINVERT);

    // The DC belongs to OnPaint, which goes on drawing with it, so its colours and brush are put
    // back.
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    SelectObject(dc, oldBrush);
    SelectObject(copyDC, oldCopyBrush);
    SelectObject(copyDC, oldCopy);
    SelectObject(maskDC, oldMask);
    DeleteObject(highlight);
    DeleteObject(shadow);
    DeleteObject(copy);
    DeleteObject(mask);
    DeleteDC(copyDC);
    DeleteDC(maskDC);
}
