// The splitter's window: creation and its end, mouse input into the splitter's
// operations, the capture of a drag, the resize cursors, painting and the tracking
// rectangle.
#include "components/XeSplit/Xe_SplitWin32.h"

#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"

BEGIN_MESSAGE_MAP(Xe_SplitWin32, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace {

// WS_VISIBLE is absent: the window starts hidden and has to be shown separately.
constexpr DWORD kSplitStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Border thickness of a border kind: Default is painted as None.
int Thickness(int kind) {
    // The paint code also uses this thickness to push the border of an open side out of view; at 0
    // it draws no border.
    switch (kind) {
    case 1:
        return 1;
    case 2:
    case 3:
    case 5:
    case 6:
        return 2;
    default:
        return 0;
    }
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    // Insets can turn a small area inside out: height 3 with thickness 2 gives top 2 and bottom 1,
    // and nothing is filled.
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The colours a splitter paints with, as RGB.
struct Palette {
    COLORREF border, shadow, hilight3d, darkShadow, face3d, fill;
};

Palette ColoursOf(Xe_SplitComp& s, bool enabled) {
    Xe_Container* form = s.GetOwnerContainer();
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return Palette{GetRGBColor(s.GetRealBorderColor(), global),
                   GetRGBColor(s.GetRealShadowColor(), global),
                   GetRGBColor(s.GetReal3dHilightColor(), global),
                   GetRGBColor(s.GetRealDarkShadowColor(), global),
                   GetRGBColor(s.GetReal3dFaceColor(), global),
                   GetRGBColor(enabled ? s.GetRealBKColor() : s.GetRealDisableBKColor(), global)};
}

void Border(HDC dc, const RECT& r, int kind, const Palette& p) {
    DrawWindowBorder(dc, &r, kind == 4 ? 0 : kind, p.border, p.shadow, p.hilight3d, p.darkShadow,
                     p.face3d);
}

} // namespace

BOOL Xe_SplitWin32::CreateSplit(const RECT& rect, HWND parent, int controlId, bool disabled) {
    // A child window needs a parent, and it carries its control id in the menu argument, hence the
    // cast below.
    if (!parent) return FALSE;
    return CreateEx(0, nullptr, u"", kSplitStyle | (disabled ? WS_DISABLED : 0), rect.left,
                    rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                    (HMENU)(INT_PTR)controlId);
}

void Xe_SplitWin32::Release() {
    // The window must be on the heap because it deletes itself, and the caller's pointer is dead
    // afterwards. Clearing m_pOwner first makes Input return null, so messages sent during the
    // destruction no longer reach the owner.
    m_pOwner = nullptr;
    m_bReleased = true;
    if (!m_hWnd) {
        if (m_nDepth == 0)
            delete this;
        else
            m_bDeleteLater = true;
        return;
    }
    // The window's end deletes the object (PostNcDestroy), at once or when the message
    // being handled is done; nothing of it is touched here afterwards.
    DestroyWindow();
}

void Xe_SplitWin32::PostNcDestroy() {
    // A window destroyed without Release, for example along with its parent, keeps its object
    // until Release comes.
    if (!m_bReleased) return;
    if (m_nDepth == 0)
        delete this;
    else
        m_bDeleteLater = true;
}

LRESULT Xe_SplitWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers can cause further messages, so this nests. A Release inside a click handler
    // destroys the window at depth 2 or more; the delete waits until the click's own call is back
    // at 0, and result is a local so that it outlives the object.
    ++m_nDepth;
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    --m_nDepth;
    // A window released while it handled one of its messages goes once that is done.
    if (m_nDepth == 0 && m_bDeleteLater) delete this;
    return result;
}

Xe_SplitComp* Xe_SplitWin32::Input() const {
    return m_pOwner && m_pOwner->TakesInput() ? m_pOwner : nullptr;
}

int Xe_SplitWin32::Keys(UINT flags) {
    int keys = 0;
    // GetKeyState is negative while a key is down. Alt has no bit among the mouse flags, so it has
    // to come from here.
    if (GetKeyState(VK_CONTROL) < 0) keys |= XE_SPLIT_KEY_CTRL;
    if (GetKeyState(VK_MENU) < 0) keys |= XE_SPLIT_KEY_ALT;
    if (GetKeyState(VK_SHIFT) < 0) keys |= XE_SPLIT_KEY_SHIFT;
    if (flags & MK_LBUTTON) keys |= XE_SPLIT_KEY_LBUTTON;
    if (flags & MK_MBUTTON) keys |= XE_SPLIT_KEY_MBUTTON;
    if (flags & MK_RBUTTON) keys |= XE_SPLIT_KEY_RBUTTON;
    return keys;
}

// ---- mouse input

void Xe_SplitWin32::OnLButtonDown(UINT flags, POINT pt) {
    Xe_SplitComp* owner = Input();
    if (!owner) {
        Default();
        return;
    }
    // The owner may release this window or stop taking input during BeginDrag, so m_pOwner and
    // Input are asked again after it. A started drag uses up the press; otherwise it goes on as an
    // ordinary button press.
    if (owner->BeginDrag(pt.x, pt.y) == 1) {
        if (m_pOwner) SetCapture();
        return;
    }
    if (Xe_SplitComp* still = Input()) still->OnLButtonDown(pt.x, pt.y, Keys(flags));
}

void Xe_SplitWin32::OnLButtonUp(UINT flags, POINT pt) {
    Xe_SplitComp* owner = Input();
    if (!owner) {
        Default();
        return;
    }
    // ReleaseCapture sends WM_CAPTURECHANGED, and OnCaptureChanged calls EndDrag. The owner's
    // OnLButtonUp isn't called for a drag.
    if (owner->IsSplitDragging()) {
        // The drag ends where the capture goes.
        ReleaseCapture();
        return;
    }
    owner->OnLButtonUp(pt.x, pt.y, Keys(flags));
}

void Xe_SplitWin32::OnLButtonDblClk(UINT flags, POINT pt) {
    if (Xe_SplitComp* owner = Input())
        owner->OnLButtonDblClk(pt.x, pt.y, Keys(flags));
    else
        Default();
}

void Xe_SplitWin32::OnRButtonDown(UINT flags, POINT pt) {
    if (Xe_SplitComp* owner = Input())
        owner->OnRButtonDown(pt.x, pt.y, Keys(flags));
    else
        Default();
}

void Xe_SplitWin32::OnRButtonUp(UINT flags, POINT pt) {
    if (Xe_SplitComp* owner = Input())
        owner->OnRButtonUp(pt.x, pt.y, Keys(flags));
    else
        Default();
}

void Xe_SplitWin32::OnMButtonDown(UINT flags, POINT pt) {
    if (Xe_SplitComp* owner = Input())
        owner->OnMButtonDown(pt.x, pt.y, Keys(flags));
    else
        Default();
}

void Xe_SplitWin32::OnMButtonUp(UINT flags, POINT pt) {
    if (Xe_SplitComp* owner = Input())
        owner->OnMButtonUp(pt.x, pt.y, Keys(flags));
    else
        Default();
}

void Xe_SplitWin32::OnMouseMove(UINT flags, POINT pt) {
    Xe_SplitComp* owner = Input();
    if (!owner) {
        Default();
        return;
    }
    // A leave request is used up by one WM_MOUSELEAVE, so it is renewed with each move.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    if (owner->IsSplitDragging())
        owner->DragTo(pt.x, pt.y);
    else
        owner->OnMouseMove(pt.x, pt.y, Keys(flags));
}

void Xe_SplitWin32::OnMouseLeave() {
    Default();
    if (Xe_SplitComp* owner = Input()) owner->OnMouseLeave();
}

void Xe_SplitWin32::OnCaptureChanged(HWND capture) {
    // Covers a released button and a capture taken by another window alike. It tests m_pOwner, not
    // Input, so a drag also ends when the owner has stopped taking input.
    if (capture != m_hWnd && m_pOwner && m_pOwner->IsSplitDragging()) {
        POINT at{0, 0};
        // The message brings no mouse position, so it is read from the system and turned into
        // client coordinates, as the other drag calls use.
        GetCursorPos(&at);
        ScreenToClient(&at);
        m_pOwner->EndDrag(at.x, at.y);
    }
    Default();
}

BOOL Xe_SplitWin32::OnSetCursor(HWND, UINT, UINT) {
    Xe_SplitComp* owner = Input();
    if (!owner) return (BOOL)Default();
    LPCWSTR cursor = IDC_SIZEALL;
    if (owner->GetKind() == 0) {
        cursor = static_cast<Xe_Split*>(owner)->IsVertical() ? IDC_SIZENS : IDC_SIZEWE;
    } else {
        // The sum of the side bits picks the cursor: 12 is top and bottom, which leaves left-right
        // movement; 3 is left and right, which leaves up-down movement. 5 is left and top, 10
        // right and bottom, 6 right and top, 9 left and bottom. One, three or four bars, or none,
        // give the four-way cursor.
        switch (static_cast<Xe_SplitJoint*>(owner)->VisibleSides()) {
        case 12:
            cursor = IDC_SIZEWE;
            break;
        case 3:
            cursor = IDC_SIZENS;
            break;
        case 5:
        case 10:
            cursor = IDC_SIZENWSE;
            break;
        case 6:
        case 9:
            cursor = IDC_SIZENESW;
            break;
        default:
            cursor = IDC_SIZEALL;
            break;
        }
    }
    SetCursor(LoadCursorW(nullptr, cursor));
    return TRUE;
}

BOOL Xe_SplitWin32::OnEraseBkgnd(HDC) {
    // Reports the background as erased without drawing; OnPaint fills the area itself, which
    // avoids flicker.
    if (Input()) return TRUE;
    return (BOOL)Default();
}

// ---- painting

void Xe_SplitWin32::OnPaint() {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when nothing is drawn, or the area would stay invalid and
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc && m_pOwner && !m_pOwner->IsInit()) {
        RECT client{0, 0, 0, 0};
        GetClientRect(&client);
        if (m_pOwner->GetKind() == 0)
            PaintBar(dc, client);
        else
            PaintJoint(dc, client);
    }
    EndPaint(m_hWnd, &ps);
}

void Xe_SplitWin32::PaintBar(HDC dc, const RECT& client) {
    auto& bar = *static_cast<Xe_Split*>(m_pOwner);
    const Palette p = ColoursOf(bar, IsWindowEnabled());
    const int t = Thickness(bar.GetBorder());
    // The border runs along the long sides only: past the short ends it is cut off.
    RECT frame = client, inside = client;
    // For a client area of 200 by 6 with thickness 2 and IsVertical true, the frame runs from x -2
    // to 202, so its ends are clipped away, and the fill covers y 2 to 4.
    if (bar.IsVertical()) {
        frame.left -= t;
        frame.right += t;
        inside.top += t;
        inside.bottom -= t;
    } else {
        frame.top -= t;
        frame.bottom += t;
        inside.left += t;
        inside.right -= t;
    }
    Fill(dc, inside, p.fill);
    if (t) Border(dc, frame, bar.GetBorder(), p);
}

void Xe_SplitWin32::PaintJoint(HDC dc, const RECT& client) {
    auto& joint = *static_cast<Xe_SplitJoint*>(m_pOwner);
    const Palette p = ColoursOf(joint, IsWindowEnabled());
    const int kind = joint.GetBorder();
    const int t = Thickness(kind);
    const int sides = joint.VisibleSides();
    const bool left = sides & 1, right = sides & 2, top = sides & 4, bottom = sides & 8;
    // Sides with a bar are left open: the border passes beyond them, the fill reaches
    // them.
    RECT frame = client, inside = client;
    // With a client area of 10 by 10, thickness 2 and a bar on the left alone, frame becomes (-2,
    // 0, 10, 10) and inside (0, 2, 8, 8).
    if (left)
        frame.left -= t;
    else
        inside.left += t;
    if (right)
        frame.right += t;
    else
        inside.right -= t;
    if (top)
        frame.top -= t;
    else
        inside.top += t;
    if (bottom)
        frame.bottom += t;
    else
        inside.bottom -= t;
    Fill(dc, inside, p.fill);
    if (!t) return;
    Border(dc, frame, kind, p);
    // Where two bars meet at a corner, their borders turn around the corner point.
    const int w = client.right, h = client.bottom;
    // Large enough that a box's other edges fall outside the window; just the two edges meeting at
    // the corner point can show.
    const int far = 1 << 20;
    struct Corner {
        bool open;
        RECT square; // the corner's square of the thickness
        RECT box;    // a border box whose corner lies on the corner point
    } corners[] = {
        {left && top, {0, 0, t, t}, {0, 0, far, far}},
        {right && top, {w - t, 0, w, t}, {w - far, 0, w, far}},
        {left && bottom, {0, h - t, t, h}, {0, h - far, far, h}},
        {right && bottom, {w - t, h - t, w, h}, {w - far, h - far, w, h}},
    };
    for (const Corner& c : corners) {
        if (!c.open) continue;
        // IntersectClipRect can only shrink the clip, so it is restored after each corner;
        // otherwise the next square would meet an empty region.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, c.square.left, c.square.top, c.square.right, c.square.bottom);
        Fill(dc, c.square, p.fill);
        Border(dc, c.box, kind, p);
        RestoreDC(dc, saved);
    }
}

// ---- the tracking rectangle

void Xe_SplitWin32::InvertTracking(HWND parent, const RECT* first, const RECT* second) {
    if (!parent || (!first && !second)) return;
    // A device context for the whole screen lets the rectangle pass over child windows. PATINVERT
    // inverts, so drawing the same rectangle twice restores the pixels: passing the old and the
    // new one together moves it.
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!dc) return;
    // Every other pixel: rows 0x80 and 0x40 of a 2 by 2 monochrome pattern.
    static const WORD kPattern[2] = {0x80, 0x40};
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, kPattern);
    HBRUSH brush = CreatePatternBrush(bitmap);
    HGDIOBJ old = SelectObject(dc, brush);
    const int dx = GetScrollPos(parent, SB_HORZ);
    const int dy = GetScrollPos(parent, SB_VERT);
    for (const RECT* r : {first, second}) {
        if (!r) continue;
        // The scroll position is taken off first: a left of 120 with the parent scrolled by 20 is
        // client x 100, which is then turned into screen coordinates.
        POINT at{r->left - dx, r->top - dy};
        ::ClientToScreen(parent, &at);
        PatBlt(dc, at.x, at.y, r->right - r->left, r->bottom - r->top, PATINVERT);
    }
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
