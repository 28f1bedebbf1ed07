// The image's drawing: border, background, the list bitmap or the decoded picture by
// the fill type, and the text placed by the alignment.
#include "components/XeImage/Xe_ImageCompWin32.h"

#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <algorithm>

#include "XeComCtl/Xe_ComParts.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "components/XeImage/Xe_Image.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// The colour the bitmaps of the image lists leave out.
constexpr COLORREF kListTransparent = 0x808000;

// Null both for a missing form and for a global that is no longer a valid object, so callers hand
// the result to GetRGBColor without a check of their own.
Xe_PlatformGlobal* GlobalOf(Xe_Container* form) {
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

} // namespace

Xe_ImageCompWin32::Xe_ImageCompWin32(Xe_Image* image) : m_pImage(image) {}

// A static image gets no window and so no final message, which makes this its release of the
// picture. After OnFinalMessage it is the second release, so ReleasePicture has to bear being
// called twice.
Xe_ImageCompWin32::~Xe_ImageCompWin32() {
    m_picture.ReleasePicture();
}

Xe_Component* Xe_ImageCompWin32::SharedComponent() const {
    return m_pImage;
}

// The image is told first, so that it does not keep a pointer to a deleted object; after Orphan
// there is no image left to tell. The delete must stay last, as no member may be touched after it.
void Xe_ImageCompWin32::OnFinalMessage(HWND) {
    m_picture.ReleasePicture();
    m_hCursor = nullptr;
    if (m_pImage) m_pImage->WindowGone();
    delete this;
}

// Reads the image's properties as they stand at creation. A later change of transparency reaches
// the living window through SetTransparent instead.
void Xe_ImageCompWin32::GetCreateStyle(DWORD& style, DWORD& exStyle) const {
    style = WS_CHILD | WS_CLIPSIBLINGS | 0x030F;
    if (m_pImage->GetTabStop() == 1) style |= WS_TABSTOP;
    if (m_pImage->GetEnable() == 0) style |= WS_DISABLED;
    exStyle = m_pImage->IsTransparent() ? WS_EX_TRANSPARENT : 0;
}

// Null has two meanings here: the normal result for a static image, and a failed registration or
// creation for a windowed one. A caller has to ask IsStatic to tell them apart.
HWND Xe_ImageCompWin32::Create(const RECT& rect, HWND parent, UINT controlId) {
    DWORD style = 0, exStyle = 0;
    GetCreateStyle(style, exStyle);
    // Set ahead of the static branch because the picture needs its owner in both kinds.
    m_picture.SetOwner(m_pImage);
    if (m_pImage->IsStatic()) {
        m_picture.SetHostWindow(parent, 0);
        return nullptr;
    }
    m_pfnSuperWindowProc = ::DefWindowProcW;
    if (!GetWndClassInfo().Register(&m_pfnSuperWindowProc)) return nullptr;
    // The route to this object is set only around CreateWindowExW, which sends messages before it
    // returns. It is cleared before the result is tested, so a failed creation leaves no stale
    // route behind.
    xeport::atl::SetCreatingRoute(this);
    HWND hwnd = ::CreateWindowExW(exStyle, kClassName, u"Image", style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent,
                                  (HMENU)(UINT_PTR)controlId, nullptr, nullptr);
    xeport::atl::SetCreatingRoute(nullptr);
    if (!hwnd) return nullptr;
    m_picture.SetHostWindow(m_hWnd, 1);
    // The cursor name may have been set on the image before there was a window, so it is applied
    // here.
    if (!m_pImage->GetCursorName().IsEmpty()) SetCursorName(m_pImage->GetCursorName());
    return m_hWnd;
}

void Xe_ImageCompWin32::SetCursorName(const Xe_WString& name) {
    // The named cursors are the system's shared ones: nothing to destroy.
    m_hCursor = XeComNamedCursor(name);
}

// Only the value 1 turns the style on; any other value turns it off. Without a window nothing is
// done, since GetCreateStyle reads the property when one is made.
void Xe_ImageCompWin32::SetTransparent(int on) {
    if (!m_hWnd) return;
    const DWORD ex = (DWORD)GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    const DWORD now = on == 1 ? ex | WS_EX_TRANSPARENT : ex & ~(DWORD)WS_EX_TRANSPARENT;
    if (now == ex) return;
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, (LONG)now);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The rectangle comes in unscrolled form coordinates. The picture keeps it as it is, while the
// child window is shifted by the parent's scroll position: left 100 with a horizontal position of
// 30 puts the window at 70. A static image only has its paint rectangle updated.
void Xe_ImageCompWin32::OnMoveWindow(const RECT& rect) {
    m_picture.SetPaintRect(rect);
    if (!m_hWnd) return;
    HWND parent = ::GetParent(m_hWnd);
    const int dx = parent ? ::GetScrollPos(parent, SB_HORZ) : 0;
    const int dy = parent ? ::GetScrollPos(parent, SB_VERT) : 0;
    ::MoveWindow(m_hWnd, rect.left - dx, rect.top - dy, rect.right - rect.left,
                 rect.bottom - rect.top, TRUE);
}

// Without a form an enabled image falls back to white. Any enable value other than 1 selects the
// disabled colour.
COLORREF Xe_ImageCompWin32::Background() const {
    Xe_Container* form = m_pImage->GetOwnerContainer();
    Xe_PlatformGlobal* global = GlobalOf(form);
    if (m_pImage->GetEnable() == 1)
        return form ? GetRGBColor(form->GetRealBKColor(), global) : 0xFFFFFF;
    return GetRGBColor(m_pImage->GetRealDisableBKColor(), global);
}

// ---- messages

LRESULT Xe_ImageCompWin32::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    // The region is validated even while Redraw is off, or the paint would come back
    // without end.
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_pImage && m_pImage->GetRedraw() == 1 && dc) {
        RECT client{};
        GetClientRect(&client);
        const int w = client.right, h = client.bottom;
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, w, h) : nullptr;
        if (memory && bitmap) {
            // The drawing is built in memory and copied out in one step, which avoids flicker. The
            // old bitmap must be selected back before the deletes, because a bitmap still selected
            // into a device context can't be deleted.
            HGDIOBJ old = SelectObject(memory, bitmap);
            // A transparent image keeps what lies behind it.
            BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
            Draw(memory, 0, 0);
            BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
        }
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// Answers 1 on every path, so the system does no erasing of its own. A transparent image leaves
// what is behind it untouched.
LRESULT Xe_ImageCompWin32::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (!m_pImage || m_pImage->IsTransparent() || m_pImage->IsStatic()) return 1;
    HDC dc = (HDC)wParam;
    RECT r{};
    GetClientRect(&r);
    // Border style 0 takes no room, style 1 one pixel and every other style two. Draw uses the
    // same rule, and the two must agree or the erasing would run into the border or leave a gap
    // beside it.
    const int style = m_pImage->GetBorder(), inset = style == 0 ? 0 : style == 1 ? 1 : 2;
    InflateRect(&r, -inset, -inset);
    const COLORREF colour = Background();
    const int fill = m_pImage->GetFillType();
    HBITMAP list = m_pImage->GetListBitmap();
    int bw = 0, bh = 0;
    if (m_pImage->GetSourceKind() == -1 && list) {
        BITMAP bm{};
        if (GetObjectW(list, sizeof bm, &bm) == (int)sizeof bm) {
            bw = bm.bmWidth;
            bh = bm.bmHeight;
        }
        // A stretched bitmap covers the whole interior, so its region has to be made at that size
        // and not at the bitmap's own.
        if (fill == 1) {
            bw = r.right - r.left;
            bh = r.bottom - r.top;
        }
        // Building the region means examining the bitmap, so it is kept between erasures and made
        // again only when the bitmap handle or the wanted size differs. If it can't be made,
        // m_hRegion stays null and the plain fill below is used.
        if (!m_hRegion || m_hRegionBitmap != list || m_nRegionWidth != bw ||
            m_nRegionHeight != bh) {
            DropRegion();
            m_hRegion = CreateColorRegion(list, kListTransparent, bw, bh);
            if (m_hRegion) {
                m_hRegionBitmap = list;
                m_nRegionWidth = bw;
                m_nRegionHeight = bh;
            }
        }
    } else {
        // A region left from an earlier list bitmap would send the code below down the wrong
        // branch.
        DropRegion();
    }
    HBRUSH brush = CreateSolidBrush(colour);
    if (m_hRegion) {
        // Only the see-through pixels are erased: the paint draws the opaque ones, so
        // the bitmap does not flicker.
        HRGN clip = CreateRectRgnIndirect(&r);
        // Tiles may reach past the interior: with a width of 100 and tiles of 30, the fourth
        // covers 90 to 120. The clip keeps that excess off the border.
        SelectClipRgn(dc, clip);
        // The cached region is kept relative to the bitmap's corner, so it is moved to the tile,
        // filled and moved back. Without the way back, each tile would add to the shift of the
        // next.
        auto fillAt = [&](int x, int y) {
            OffsetRgn(m_hRegion, x, y);
            FillRgn(dc, m_hRegion, brush);
            OffsetRgn(m_hRegion, -x, -y);
        };
        if (fill == 2 && bw > 0 && bh > 0) {
            for (int ty = r.top; ty < r.bottom; ty += bh)
                for (int tx = r.left; tx < r.right; tx += bw) fillAt(tx, ty);
        } else {
            fillAt(r.left, r.top);
        }
        // The region covers only the bitmap's own area, so the rest of the interior is filled as
        // two strips. For a 30 x 20 bitmap in a 100 x 80 interior, the right strip is 70 wide and
        // 80 high, and the lower one 30 wide and 60 high, so they do not overlap.
        if (fill != 1 && fill != 2) {
            const int width = r.right - r.left;
            if (bw < width) {
                const RECT right{r.left + bw, r.top, r.right, r.bottom};
                FillRect(dc, &right, brush);
            }
            const RECT below{r.left, r.top + bh, r.left + std::min(bw, width), r.bottom};
            if (below.top < below.bottom) FillRect(dc, &below, brush);
        }
        SelectClipRgn(dc, nullptr);
        if (clip) DeleteObject(clip);
    } else {
        FillRect(dc, &r, brush);
        if (m_pImage->GetSourceKind() != -1 && m_picture.IsInitialised()) {
            m_picture.SetBkColor(colour);
            m_picture.Draw(dc, fill, r.left, r.top, r.right, r.bottom);
        }
    }
    DeleteObject(brush);
    return 1;
}

// Draw paints no background for an image with a window, so it is filled here first. With Redraw
// off only this background appears.
LRESULT Xe_ImageCompWin32::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = (HDC)wParam;
    RECT r{};
    GetClientRect(&r);
    if (m_pImage) {
        HBRUSH brush = CreateSolidBrush(Background());
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        if (m_pImage->GetRedraw() == 1) Draw(dc, 0, 0);
    }
    return 0;
}

LRESULT Xe_ImageCompWin32::OnSetFont(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    InvalidateRect(nullptr, TRUE);
    return result;
}

// The default handling runs first, so the image's own cursor has the last word. With no cursor
// set, the default choice stands.
LRESULT Xe_ImageCompWin32::OnSetCursor(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (m_hCursor) ::SetCursor(m_hCursor);
    return result;
}

// While the image is initialising or has no form, only the default handling runs and the shared
// focus handling is skipped.
LRESULT Xe_ImageCompWin32::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!m_pImage || !m_pImage->GetOwnerContainer() || m_pImage->IsInit())
        return DefWindowProc(message, wParam, lParam);
    return FocusArrived(DefWindowProc(message, wParam, lParam), false);
}

// For this message wParam is the window that receives the focus, which FocusLeft is given.
LRESULT Xe_ImageCompWin32::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!m_pImage || !m_pImage->GetOwnerContainer() || m_pImage->IsInit())
        return DefWindowProc(message, wParam, lParam);
    return FocusLeft(DefWindowProc(message, wParam, lParam), (HWND)wParam, false);
}

// The script receives the button text, then x, then y. The casts through SHORT keep the sign: a
// low word of 0xFFFB arrives as -5 and not as 65531, which matters for points left of or above the
// window.
void Xe_ImageCompWin32::FireButton(int eventId, const WCHAR* button, LPARAM lParam) {
    if (!m_pImage || m_pImage->IsInit()) return;
    Xe_VariantList args;
    args.Add(Xe_Variant(button));
    args.Add(Xe_Variant((LONG)(SHORT)LOWORD(lParam)));
    args.Add(Xe_Variant((LONG)(SHORT)HIWORD(lParam)));
    m_pImage->FireEvent(eventId, &args, nullptr);
}

// The order is record, drag event, focus, default handling, mouse-down event, click event. The
// click is thus fired on the press and not on the release. A drag event that answers 1 ends the
// handling, so neither focus nor the later events follow.
LRESULT Xe_ImageCompWin32::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam,
                                         BOOL& handled) {
    if (!m_pImage) {
        handled = FALSE;
        return 0;
    }
    XeComRecordMouse(m_pImage, u"MouseDown", 1, lParam);
    const POINT p{(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
    if (m_pImage->FireOnDragEvent(p) == 1) return 0;
    ::SetFocus(m_hWnd);
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    FireButton(XE_EVENT_ONMOUSEDOWN, u"0", lParam);
    // A script may have ended the image.
    if (m_pImage && !m_pImage->IsInit()) {
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)p.x));
        args.Add(Xe_Variant((LONG)p.y));
        m_pImage->FireEvent(XE_EVENT_ONCLICK, &args, nullptr);
    }
    return result;
}

LRESULT Xe_ImageCompWin32::OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!m_pImage) {
        handled = FALSE;
        return 0;
    }
    XeComRecordMouse(m_pImage, u"MouseUp", 1, lParam);
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    FireButton(XE_EVENT_ONMOUSEUP, u"0", lParam);
    return result;
}

// Serves both press and release. The recorder and the script number the buttons differently: left
// is 1 and "0", middle 4 and "1", right 2 and "2".
LRESULT Xe_ImageCompWin32::OnMButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!m_pImage) {
        handled = FALSE;
        return 0;
    }
    const bool down = message == WM_MBUTTONDOWN;
    XeComRecordMouse(m_pImage, down ? u"MouseDown" : u"MouseUp", 4, lParam);
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    FireButton(down ? XE_EVENT_ONMOUSEDOWN : XE_EVENT_ONMOUSEUP, u"1", lParam);
    return result;
}

// The component's default right-button event is fired ahead of the script's mouse event.
LRESULT Xe_ImageCompWin32::OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!m_pImage) {
        handled = FALSE;
        return 0;
    }
    const bool down = message == WM_RBUTTONDOWN;
    XeComRecordMouse(m_pImage, down ? u"MouseDown" : u"MouseUp", 2, lParam);
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (!m_pImage->IsInit()) {
        if (down)
            m_pImage->FireDefaultRButtonDownEvent(message, wParam, lParam);
        else
            m_pImage->FireDefaultRButtonUpEvent(message, wParam, lParam);
    }
    FireButton(down ? XE_EVENT_ONMOUSEDOWN : XE_EVENT_ONMOUSEUP, u"2", lParam);
    return result;
}

// A running animation is stopped before the picture it plays is released. The region goes too, so
// the next erasure starts from the bitmap then current.
void Xe_ImageCompWin32::UnloadPicture() {
    if (!m_picture.IsFinished()) m_picture.StopAnimation();
    m_picture.ReleasePicture();
    DropRegion();
}

// The remembered bitmap and size are cleared along with the region, so that they never describe a
// region that is gone.
void Xe_ImageCompWin32::DropRegion() {
    if (m_hRegion) DeleteObject(m_hRegion);
    m_hRegion = nullptr;
    m_hRegionBitmap = nullptr;
    m_nRegionWidth = m_nRegionHeight = 0;
}

HRGN Xe_ImageCompWin32::CreateColorRegion(HBITMAP bitmap, COLORREF colour, int width, int height) {
    if (!bitmap || width <= 0 || height <= 0) return nullptr;
    return XeComColorRegion(m_hWnd, bitmap, colour, width, height);
}

// Width comes first, then height. Both are those of the decoded picture, not of a bitmap from the
// image lists.
Xe_Variant Xe_ImageCompWin32::GetImageSize() const {
    Xe_VariantList size;
    size.Add(Xe_Variant((LONG)m_picture.GetWidth()));
    size.Add(Xe_Variant((LONG)m_picture.GetHeight()));
    return Xe_Variant(size);
}

// Serves both kinds: a windowed image draws in its client area, a static one in its rectangle on
// the form. Subtracting the origin moves form coordinates into dc, so a left edge of 120 with x =
// 100 is drawn at 20. An invisible image is still drawn in design mode.
LONG Xe_ImageCompWin32::Draw(HDC dc, int x, int y) {
    Xe_Image* c = m_pImage;
    if (!dc || (!c->IsDesignTime() && !c->GetVisible())) return 0;
    RECT r = c->GetRect();
    if (m_hWnd) ::GetClientRect(m_hWnd, &r);
    if (r.bottom < r.top || r.right < r.left) return 0;
    OffsetRect(&r, -x, -y);
    Xe_Container* form = c->GetOwnerContainer();
    Xe_PlatformGlobal* global = GlobalOf(form);

    const int style = c->GetBorder(), inset = style == 0 ? 0 : style == 1 ? 1 : 2;
    DrawWindowBorder(dc, &r, style, GetRGBColor(c->GetRealBorderColor(), global),
                     GetRGBColor(c->GetRealShadowColor(), global),
                     GetRGBColor(c->GetReal3dHilightColor(), global),
                     GetRGBColor(c->GetRealDarkShadowColor(), global),
                     GetRGBColor(c->GetReal3dFaceColor(), global));
    InflateRect(&r, -inset, -inset);

    const DWORD formColour = form ? GetRGBColor(form->GetRealBKColor(), global) : 0xFFFFFF;
    // Only a static image fills its own background here; for a windowed one WM_ERASEBKGND has done
    // it.
    if (!m_hWnd && !c->IsTransparent()) {
        const DWORD colour =
            c->GetEnable() == 1 ? formColour : GetRGBColor(c->GetRealDisableBKColor(), global);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    const RECT text = r;
    const int fill = c->GetFillType();
    HBITMAP list = c->GetListBitmap();
    if (c->GetSourceKind() == -1 && list) {
        BITMAP bm{};
        if (GetObjectW(list, sizeof bm, &bm) != (int)sizeof bm) {
            // In design mode the form may have made its image lists again: the bitmap
            // is asked for once more.
            if (c->IsDesignTime()) {
                list = c->RemakeListBitmap();
                if (!list || GetObjectW(list, sizeof bm, &bm) != (int)sizeof bm) return 0;
            } else {
                // With zero sizes the tiled and the plain case draw nothing, and the text is still
                // drawn.
                bm = BITMAP{};
            }
        }
        int w = bm.bmWidth, h = bm.bmHeight;
        const int W = r.right - r.left, H = r.bottom - r.top;
        // A bitmap larger than the interior is cut, not shrunk: 200 x 50 in 100 x 80 shows its
        // left 100 x 50 part. Stretching needs the full source size, so it is left out.
        if (fill != 1) {
            w = std::min(w, W);
            h = std::min(h, H);
        }
        if (fill == 1) {
            DrawStrechTransparentBitmap(dc, list, r.left, r.top, W, H, kListTransparent, 0, 0, w,
                                        h);
        } else if (fill == 2 && w > 0 && h > 0) {
            // The check for positive sizes above is essential, as a step of zero would loop
            // without end. Tiles at the right and lower edges are cut to what is left: with a
            // width of 100 and tiles of 30, the last is 10 wide.
            for (int ty = r.top; ty < r.bottom; ty += h)
                for (int tx = r.left; tx < r.right; tx += w)
                    DrawTransparentBitmap(dc, list, tx, ty, kListTransparent, 0, 0,
                                          std::min(w, (int)r.right - tx),
                                          std::min(h, (int)r.bottom - ty));
        } else if (w > 0 && h > 0) {
            DrawTransparentBitmap(dc, list, r.left, r.top, kListTransparent, 0, 0, w, h);
        }
    } else if (m_picture.IsInitialised()) {
        if (!c->IsTransparent()) m_picture.SetBkColor(formColour);
        m_picture.Draw(dc, fill, r.left, r.top, r.right, r.bottom);
        // While an animation plays, the text is not drawn.
        if (m_picture.IsPlaying()) return 0;
    }
    DrawImageText(dc, text);
    return 0;
}

// The rectangle is taken by value because measuring overwrites it. In design mode the text of the
// bound domain element, if the form finds one, replaces the image's own.
void Xe_ImageCompWin32::DrawImageText(HDC dc, RECT rect) {
    Xe_Image* c = m_pImage;
    Xe_WString text = c->GetShownText();
    Xe_Container* form = c->GetOwnerContainer();
    if (c->IsDesignTime() && !c->GetDomainID().IsEmpty() && form) {
        if (const Xe_DomainElement* domain = form->GetDomainElement(c->GetDomainID()))
            text = domain->GetText();
    }
    if (text.IsEmpty()) return;
    // Each tab becomes eight spaces whatever its column, so the text does not line up at tab
    // stops.
    text.Replace(u"\t", u"        ");
    Xe_PlatformGlobal* global = GlobalOf(form);
    const DWORD colour = c->GetEnable() == 1 ? c->GetRealColor() : c->GetRealDisableColor();
    HFONT font = c->GetFont();
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    // DT_NOPREFIX shows an "&" as a character instead of underlining the next one.
    const UINT format = (UINT)c->GetTextFormat() | DT_NOPREFIX;
    const UINT wrap = c->IsWordWrap() ? DT_WORDBREAK : 0;
    const RECT R = rect;
    // This call draws nothing; it only shrinks or grows the rectangle to the text. It must use the
    // same format and wrapping as the real drawing, or the height used for the placing would be
    // wrong.
    DrawTextW(dc, text, text.GetLength(), &rect, format | DT_CALCRECT | wrap);
    const Xe_WString& valign = c->GetVAlignText();
    if (valign.CompareNoCase(u"middle") == 0) {
        const int height = rect.bottom - rect.top;
        // In an interior from 10 to 110, text 20 high gets top 10 + (100 - 20) / 2 = 50 and bottom
        // 70. Text higher than the interior gives a negative offset and sticks out above and
        // below.
        rect.top = R.top + ((R.bottom - R.top) - height) / 2;
        rect.bottom = rect.top + height;
    } else if (valign.CompareNoCase(u"bottom") == 0) {
        // The measured text is moved down by the free space: with 10 to 30 measured and an
        // interior ending at 110, the top becomes 90. The top must be changed before the bottom it
        // is reckoned from.
        rect.top += R.bottom - rect.bottom;
        rect.bottom = R.bottom;
    } else {
        rect.top = R.top;
        rect.bottom = R.bottom;
    }
    // Measuring may have narrowed the rectangle to the text, so the full width is put back for the
    // horizontal alignment to work in. A left margin of zero or less, such as the initial -1, adds
    // nothing.
    rect.left = R.left;
    rect.right = R.right;
    if (c->GetLeftMargin() > 0) rect.left += c->GetLeftMargin();
    const COLORREF oldColour = SetTextColor(dc, GetRGBColor(colour, global));
    // Keeps the picture visible between the letters.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, text.GetLength(), &rect, format | wrap);
    SetBkMode(dc, oldMode);
    if (colour != (DWORD)-1) SetTextColor(dc, GetRGBColor(oldColour, global));
    // The device context belongs to the caller, so the font selected for the text is not left in
    // it.
    if (font) SelectObject(dc, oldFont);
}
