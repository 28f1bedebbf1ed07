// The image's drawing: border, background, the list bitmap or the decoded picture by
// the fill type, and the text placed by the alignment.
#include "Xe_ImageCompWin32.h"

#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <algorithm>

#include "Xe_Container.h"
#include "Xe_DomainElement.h"
#include "Xe_DrawHelpers.h"
#include "Xe_Image.h"
#include "Xe_PlatformUtil.h"

namespace {

// The colour the bitmaps of the image lists leave out.
constexpr COLORREF kListTransparent = 0x808000;

Xe_PlatformGlobal* GlobalOf(Xe_Container* form) {
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

} // namespace

Xe_ImageCompWin32::Xe_ImageCompWin32(Xe_Image* image) : m_pImage(image) {}

Xe_ImageCompWin32::~Xe_ImageCompWin32() { m_picture.ReleasePicture(); }

HWND Xe_ImageCompWin32::Create(const RECT&, HWND parent, UINT) {
    // Only static images so far: the picture paints into the parent window.
    m_picture.SetHostWindow(parent, 0);
    m_picture.SetOwner(m_pImage);
    m_hWnd = nullptr;
    return nullptr;
}

void Xe_ImageCompWin32::UnloadPicture() {
    if (!m_picture.IsFinished()) m_picture.StopAnimation();
    m_picture.ReleasePicture();
}

Xe_Variant Xe_ImageCompWin32::GetImageSize() const {
    Xe_VariantList size;
    size.Add(Xe_Variant((LONG)m_picture.GetWidth()));
    size.Add(Xe_Variant((LONG)m_picture.GetHeight()));
    return Xe_Variant(size);
}

LONG Xe_ImageCompWin32::Draw(HDC dc, int x, int y) {
    Xe_Image* c = m_pImage;
    if (!dc || (!c->IsDesignTime() && !c->GetVisible())) return 0;
    RECT r = c->GetRect();
    if (m_hWnd) GetClientRect(m_hWnd, &r);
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
        if (GetObjectW(list, sizeof bm, &bm) != (int)sizeof bm) return 0;
        int w = bm.bmWidth, h = bm.bmHeight;
        const int W = r.right - r.left, H = r.bottom - r.top;
        if (fill != 1) {
            w = std::min(w, W);
            h = std::min(h, H);
        }
        if (fill == 1) {
            DrawStrechTransparentBitmap(dc, list, r.left, r.top, W, H, kListTransparent, 0, 0, w, h);
        } else if (fill == 2 && w > 0 && h > 0) {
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
        if (m_picture.IsPlaying()) return 0;
    }
    DrawImageText(dc, text);
    return 0;
}

void Xe_ImageCompWin32::DrawImageText(HDC dc, RECT rect) {
    Xe_Image* c = m_pImage;
    Xe_WString text = c->GetShownText();
    Xe_Container* form = c->GetOwnerContainer();
    if (c->IsDesignTime() && !c->GetDomainID().IsEmpty() && form) {
        if (const Xe_DomainElement* domain = form->GetDomainElement(c->GetDomainID()))
            text = domain->GetText();
    }
    if (text.IsEmpty()) return;
    text.Replace(u"\t", u"        ");
    Xe_PlatformGlobal* global = GlobalOf(form);
    const DWORD colour = c->GetEnable() == 1 ? c->GetRealColor() : c->GetRealDisableColor();
    HFONT font = c->GetFont();
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const UINT format = (UINT)c->GetTextFormat() | DT_NOPREFIX;
    const UINT wrap = c->IsWordWrap() ? DT_WORDBREAK : 0;
    const RECT R = rect;
    DrawTextW(dc, text, text.GetLength(), &rect, format | DT_CALCRECT | wrap);
    const Xe_WString& valign = c->GetVAlignText();
    if (valign.CompareNoCase(u"middle") == 0) {
        const int height = rect.bottom - rect.top;
        rect.top = R.top + ((R.bottom - R.top) - height) / 2;
        rect.bottom = rect.top + height;
    } else if (valign.CompareNoCase(u"bottom") == 0) {
        rect.top += R.bottom - rect.bottom;
        rect.bottom = R.bottom;
    } else {
        rect.top = R.top;
        rect.bottom = R.bottom;
    }
    rect.left = R.left;
    rect.right = R.right;
    if (c->GetLeftMargin() > 0) rect.left += c->GetLeftMargin();
    const COLORREF oldColour = SetTextColor(dc, GetRGBColor(colour, global));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, text.GetLength(), &rect, format | wrap);
    SetBkMode(dc, oldMode);
    if (colour != (DWORD)-1) SetTextColor(dc, GetRGBColor(oldColour, global));
    if (font) SelectObject(dc, oldFont);
}
