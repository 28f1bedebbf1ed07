// The QuickTabs face: its texts, its picture's transfer and its drawing.
#include "hosts/KestrovaX/XeQuickTabs.h"

#include <xeport/htmlsite.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <string>

#include "XeBaseLib/Xe_StrList.h"
#include "XePlatformLib/Xe_DrawHelpers.h"

namespace {

// The words of a QuickTabs text: upper case, split at "&", "," and blanks.
void Tokens(const Xe_WString& text, Xe_WStrList& out) {
    Xe_WString upper = text;
    upper.Trim();
    upper.MakeUpper();
    Xe_WString word;
    // The loop runs one step past the end, where a zero character acts as a last separator and
    // flushes the final word. Separators in a row give no empty words: "left, middle" yields LEFT
    // and MIDDLE.
    for (int i = 0; i <= upper.GetLength(); ++i) {
        const WCHAR c = i < upper.GetLength() ? upper[i] : u'\0';
        if (c == u'&' || c == u',' || c == u' ' || c == u'\0') {
            if (!word.IsEmpty()) out.Add(word);
            word.Empty();
        } else {
            word += c;
        }
    }
}

// One word's part of flags: the horizontal one under hMask, the vertical one under vMask.
DWORD ApplyWord(DWORD flags, const Xe_WString& word, DWORD hMask, DWORD vMask, DWORD middle,
                DWORD bottom) {
    if (word.Compare(u"LEFT") == 0) return (flags & ~hMask) | XE_QT_LEFT;
    if (word.Compare(u"CENTER") == 0) return (flags & ~hMask) | XE_QT_CENTER;
    if (word.Compare(u"RIGHT") == 0) return (flags & ~hMask) | XE_QT_RIGHT;
    // Top is the absence of vertical bits, so clearing the mask is enough.
    if (word.Compare(u"TOP") == 0) return flags & ~vMask;
    if (word.Compare(u"MIDDLE") == 0) return (flags & ~vMask) | middle;
    if (word.Compare(u"BOTTOM") == 0) return (flags & ~vMask) | bottom;
    // An unknown word changes nothing, so a misspelt text falls back to the starting flags.
    return flags;
}

// Words apply from left to right over the start value, and each replaces just its own direction.
// The last word of a direction wins: "LEFT,RIGHT,TOP" ends as right and top. A direction not
// mentioned keeps its start bits.
DWORD ParseFlags(const Xe_WString& text, DWORD start, DWORD hMask, DWORD vMask, DWORD middle,
                 DWORD bottom) {
    Xe_WStrList words;
    Tokens(text, words);
    DWORD flags = start;
    for (int i = 0; i < words.Count(); ++i)
        flags = ApplyWord(flags, *words.GetItemNN(i), hMask, vMask, middle, bottom);
    return flags;
}

// The reverse of ParseFlags, always writing the horizontal word first. Bits that match neither
// edge read as CENTER or MIDDLE, so the text can differ from the one that was set: an alignment
// set from "bottom" comes back as "CENTER,BOTTOM".
Xe_WString FlagsText(DWORD flags, DWORD hMask, DWORD vMask, DWORD bottom) {
    const DWORD h = flags & hMask, v = flags & vMask;
    Xe_WString text = h == XE_QT_LEFT ? u"LEFT" : h == XE_QT_RIGHT ? u"RIGHT" : u"CENTER";
    text += v == 0 ? u",TOP" : v == bottom ? u",BOTTOM" : u",MIDDLE";
    return text;
}

// Text alignment in the system's text-drawing values.
constexpr DWORD kAlignH = 0x3, kAlignV = 0xC, kAlignMiddle = 0x4, kAlignBottom = 0x8;
// The horizontal place sits in the low four bits and the vertical one in the next four. Draw uses
// the same two masks as plain numbers, so a change here must be made there too.
constexpr DWORD kLayoutH = 0xF, kLayoutV = 0xF0;
// Single line, no prefix.
constexpr UINT kQuickTabsText = DT_SINGLELINE | DT_NOPREFIX;
// The colour the picture leaves transparent: teal.
constexpr COLORREF kPictureKey = RGB(0, 128, 128);

std::u16string U16(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

} // namespace

// ---- the picture

CQuickTabsPicture::CQuickTabsPicture(COleControl* control, XeQuickTabs* owner)
    : CDataPathProperty(control), m_pOwner(owner) {}

CQuickTabsPicture::~CQuickTabsPicture() {
    DestroyBitmap();
}

// Clearing the handle makes a second call harmless and lets Draw skip the picture until a new one
// is there.
void CQuickTabsPicture::DestroyBitmap() {
    if (m_hBitmap) m_image.DestroyBitmap(m_hBitmap);
    m_hBitmap = nullptr;
}

// Earlier notifications are ignored and the whole transfer is read at once on the last one. The
// old bitmap goes first, because its handle is about to be overwritten.
void CQuickTabsPicture::OnDataAvailable(DWORD, DWORD bscfFlag) {
    if (!(bscfFlag & BSCF_LASTDATANOTIFICATION)) return;
    DestroyBitmap();
    const ULONGLONG length = GetLength();
    SeekToBegin();
    m_image.m_bytes.SetSize(0);
    if (length > 0) {
        BYTE* bytes = m_image.m_bytes.GetSafeBuffer((LONG)length);
        const UINT read = bytes ? Read(bytes, (UINT)length) : 0;
        // The array is cut to the bytes really read, so a short read leaves no unfilled tail for
        // CreateBitmap.
        m_image.m_bytes.SetSize((LONG)read);
    }
    m_image.m_nKind = 0;
    m_hBitmap = m_image.CreateBitmap();
    if (m_pOwner) m_pOwner->OnPictureArrived();
}

// The result code is ignored: a failed transfer counts as finished just like a good one, so the
// control does not stay in the loading state.
void CQuickTabsPicture::OnStopBinding(HRESULT, LPCWSTR) {
    if (m_pOwner) m_pOwner->OnPictureStopped();
}

// ---- the texts

XeQuickTabs::XeQuickTabs(COleControl* control) : m_picture(control, this), m_pControl(control) {}

// STRETCH and TILE count only as the whole text. In "STRETCH,LEFT" the first word is unknown to
// ApplyWord, which leaves left and middle. An empty text gives centre and middle.
DWORD XeQuickTabs::ParseLayout(const Xe_WString& text) {
    Xe_WString upper = text;
    upper.Trim();
    upper.MakeUpper();
    if (upper.Compare(u"STRETCH") == 0) return XE_QT_STRETCH;
    if (upper.Compare(u"TILE") == 0) return XE_QT_TILE;
    return ParseFlags(upper, XE_QT_CENTER | XE_QT_MIDDLE, kLayoutH, kLayoutV, XE_QT_MIDDLE,
                      XE_QT_BOTTOM);
}

// Stretch is tested before tile, and both before the placement bits, in the same order as Draw
// chooses between them.
Xe_WString XeQuickTabs::LayoutText(DWORD flags) {
    if (flags & XE_QT_STRETCH) return Xe_WString(u"STRETCH");
    if (flags & XE_QT_TILE) return Xe_WString(u"TILE");
    return FlagsText(flags, kLayoutH, kLayoutV, XE_QT_BOTTOM);
}

// Starts from centre with no vertical bits, so an empty text means centred at the top, unlike
// ParseLayout, which starts from the middle.
DWORD XeQuickTabs::ParseAlign(const Xe_WString& text) {
    return ParseFlags(text, XE_QT_CENTER, kAlignH, kAlignV, kAlignMiddle, kAlignBottom);
}

Xe_WString XeQuickTabs::AlignText(DWORD flags) {
    return FlagsText(flags, kAlignH, kAlignV, kAlignBottom);
}

// A face of "Default" or a size of -1 stands for the container's ambient font, and each is
// replaced separately. After a successful replacement GetFontText no longer sees the placeholder.
// Without a control or an ambient font the placeholders stay.
void XeQuickTabs::SetFont(const Xe_WString& text) {
    int changed = 0;
    m_font.SetStr(text, changed);
    const bool face = m_font.m_strFace.CompareNoCase(u"Default") == 0;
    const bool size = m_font.m_nSize == -1;
    if ((!face && !size) || !m_pControl) return;
    IFontDisp* ambient = m_pControl->AmbientFont();
    IFont* font = nullptr;
    if (ambient) ambient->QueryInterface(IID_IFont, (void**)&font);
    if (font) {
        if (face) {
            BSTR name = nullptr;
            if (SUCCEEDED(font->get_Name(&name)) && name) m_font.m_strFace = Xe_WString(name);
            SysFreeString(name);
        }
        if (size) {
            // The size arrives as a currency value scaled by 10000, and the division drops the
            // fraction: 9.75 points is 97500 and becomes 9.
            CY cy{};
            if (SUCCEEDED(font->get_Size(&cy))) m_font.m_nSize = (int)(cy.int64 / 10000);
        }
        font->Release();
    }
    if (ambient) ambient->Release();
}

// The path is stored before the checks, so it is saved with the control's state and decides in
// Draw whether a picture shows, even when nothing is fetched.
void XeQuickTabs::SetImagePath(const Xe_WString& path) {
    m_strImage = path;
    // Without a site nobody says whether the control runs for a user: a state loaded
    // into a bare object fetches nothing.
    if (!m_pControl || !m_pControl->GetClientSite() || !m_pControl->AmbientUserMode()) return;
    if (path.IsEmpty()) {
        // Stopping reports the end of the transfer, which counts it off.
        m_picture.Close();
        return;
    }
    // Only the step from 0 to 1 pending transfers reports loading. A transfer that can't be opened
    // is counted off at once, so that the ready state can still reach complete.
    if (++m_nPending == 1) m_pControl->InternalSetReadyState(READYSTATE_LOADING);
    if (!m_picture.Open((const WCHAR*)path, m_pControl)) OnPictureStopped();
}

// Counts one transfer off and reports complete once none is left. With two pending, the first stop
// leaves 1 and the state stays loading. The count never drops below zero, so a surplus report
// can't upset later transfers.
void XeQuickTabs::OnPictureStopped() {
    if (m_nPending > 0) --m_nPending;
    if (m_nPending == 0 && m_pControl) m_pControl->InternalSetReadyState(READYSTATE_COMPLETE);
}

// Asks for a repaint only; the ready state changes when the transfer stops.
void XeQuickTabs::OnPictureArrived() {
    if (m_pControl) m_pControl->InvalidateControl();
}

void XeQuickTabs::Exchange(CPropExchange* px) {
    auto text = [&](LPCWSTR name, const Xe_WString& now, LPCWSTR def,
                    void (XeQuickTabs::*apply)(const Xe_WString&)) {
        // One path serves both directions. When saving, the current text goes out; when loading,
        // the value read, or the default, goes through the property's setter. Loading an image
        // path can therefore start a transfer, and a loaded font text is resolved against the
        // ambient font.
        std::u16string value = px->IsLoading() ? std::u16string() : U16(now);
        PX_String(px, name, value, def);
        if (px->IsLoading()) (this->*apply)(Xe_WString(value.c_str(), (int)value.size()));
    };
    text(u"QuickTabsImage", m_strImage, u"", &XeQuickTabs::SetImagePath);
    text(u"QuickTabsImageLayout", GetLayoutText(), u"CENTER,MIDDLE", &XeQuickTabs::SetLayout);
    text(u"QuickTabsText", m_strText, u"", &XeQuickTabs::SetText);
    text(u"QuickTabsTextAlign", GetAlignText(), u"TOP,MIDDLE", &XeQuickTabs::SetAlign);
    text(u"QuickTabsTextFont", GetFontText(), u"Default,-1", &XeQuickTabs::SetFont);
}

// ---- drawing

COLORREF XeQuickTabs::Background(COleControl& control) {
    // The container's own value wins over the class library's, but a system colour
    // index is still an index: it is translated like any other.
    OLE_COLOR ambient = control.AmbientBackColor();
    // A container that doesn't supply the property leaves the class library's colour in use. A
    // value that can't be translated falls back to the system's window colour.
    LONG raw = 0;
    if (control.GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_I4, &raw)) ambient = (OLE_COLOR)raw;
    COLORREF colour = 0;
    if (FAILED(OleTranslateColor(ambient, nullptr, &colour))) colour = GetSysColor(COLOR_WINDOW);
    return colour;
}

// Paints in layers: background, then picture, then text, so the text lies over the picture. The
// picture needs both a stored path and a bitmap, which keeps an old bitmap from showing once the
// path has been emptied.
void XeQuickTabs::Draw(HDC dc, const RECT& bounds, COLORREF background, HFONT font,
                       const Xe_WString& fallbackText) const {
    RECT r = bounds;
    const HBRUSH brush = CreateSolidBrush(background);
    ::FillRect(dc, &r, brush);
    DeleteObject(brush);
    const HBITMAP bitmap = m_picture.GetBitmap();
    BITMAP info{};
    if (!m_strImage.IsEmpty() && bitmap && GetObjectW(bitmap, sizeof info, &info)) {
        const int width = r.right - r.left, height = r.bottom - r.top;
        const int bw = info.bmWidth, bh = info.bmHeight;
        if (m_nLayout & XE_QT_STRETCH) {
            DrawStrechTransparentBitmap(dc, bitmap, r.left, r.top, width, height, kPictureKey, 0, 0, 0, 0);
        } else if ((m_nLayout & XE_QT_TILE) && bw > 0 && bh > 0) {
            // Tiles cover the rectangle where it lies, clipped to it.
            const int saved = SaveDC(dc);
            // Tiles at the right and bottom edges may overhang. With a width of 100 and a bitmap
            // of 30, they start at 0, 30, 60 and 90, and the last one is cut after 10 pixels. Both
            // sizes were checked to be above zero, as the loops would not end otherwise.
            IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
            for (int y = r.top; y < r.bottom; y += bh)
                for (int x = r.left; x < r.right; x += bw)
                    DrawTransparentBitmap(dc, bitmap, x, y, kPictureKey, 0, 0, bw, bh);
            RestoreDC(dc, saved);
        } else {
            // Centring halves the spare room: with left 10, width 200 and a bitmap of 50, x is 10
            // + 75 = 85. A bitmap wider than the rectangle gets a negative offset and starts left
            // of it, as this branch sets no clipping.
            const DWORD h = m_nLayout & 0xF, v = m_nLayout & 0xF0;
            const int x = h == XE_QT_CENTER ? r.left + (width - bw) / 2
                          : h == XE_QT_RIGHT ? r.right - bw
                                             : r.left;
            const int y = v == XE_QT_MIDDLE ? r.top + (height - bh) / 2
                          : v == XE_QT_BOTTOM ? r.bottom - bh
                                              : r.top;
            DrawTransparentBitmap(dc, bitmap, x, y, kPictureKey, 0, 0, bw, bh);
        }
    }
    SetBkColor(dc, background);
    // Without a font the text uses the one already selected in the device context. A selected font
    // is swapped back at the end, since the caller owns both.
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // The alignment applies to the control's own text. The fallback text is drawn without
    // alignment bits, which places it at the top left.
    if (!m_strText.IsEmpty())
        DrawTextW(dc, (const WCHAR*)m_strText, m_strText.GetLength(), &r, m_nAlign | kQuickTabsText);
    else
        DrawTextW(dc, (const WCHAR*)fallbackText, fallbackText.GetLength(), &r, kQuickTabsText);
    if (font) SelectObject(dc, old);
}

// ---- the view object

HRESULT XeContentViewObject::QueryInterface(REFIID iid, void** out) {
    // The interface is part of the owner's identity, so this call and the two reference counts
    // below go to the controlling unknown. The view object has no count of its own and must not
    // outlive its owner.
    return m_pOwner->GetControllingUnknown()->QueryInterface(iid, out);
}

ULONG XeContentViewObject::AddRef() {
    return m_pOwner->GetControllingUnknown()->AddRef();
}

ULONG XeContentViewObject::Release() {
    return m_pOwner->GetControllingUnknown()->Release();
}

HRESULT XeContentViewObject::Draw(DWORD aspect, LONG index, void* aspectInfo,
                                          DVTARGETDEVICE* device, HDC info, HDC dc, LPCRECTL bounds,
                                          LPCRECTL windowBounds, BOOL (*cont)(ULONG_PTR),
                                          ULONG_PTR contArg) {
    // For the content aspect the flag is raised just while the base class draws, so code reached
    // from there can tell this call from other drawing. Other aspects pass through without
    // touching it.
    IViewObject2* base = m_pOwner->GetDefaultViewObject();
    if (aspect != DVASPECT_CONTENT)
        return base->Draw(aspect, index, aspectInfo, device, info, dc, bounds, windowBounds, cont, contArg);
    *m_pDrawingContent = TRUE;
    const HRESULT hr =
        base->Draw(aspect, index, aspectInfo, device, info, dc, bounds, windowBounds, cont, contArg);
    *m_pDrawingContent = FALSE;
    return hr;
}

HRESULT XeContentViewObject::GetColorSet(DWORD aspect, LONG index, void* aspectInfo,
                                                 DVTARGETDEVICE* device, HDC info, LOGPALETTE** out) {
    return m_pOwner->GetDefaultViewObject()->GetColorSet(aspect, index, aspectInfo, device, info, out);
}

// Freezing is not supported. The key is still set to 0, so the caller doesn't read an undefined
// value.
HRESULT XeContentViewObject::Freeze(DWORD, LONG, void*, DWORD* freeze) {
    if (freeze) *freeze = 0;
    return E_NOTIMPL;
}

HRESULT XeContentViewObject::Unfreeze(DWORD) {
    return E_NOTIMPL;
}

HRESULT XeContentViewObject::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) {
    return m_pOwner->GetDefaultViewObject()->SetAdvise(aspects, advf, sink);
}

HRESULT XeContentViewObject::GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) {
    return m_pOwner->GetDefaultViewObject()->GetAdvise(aspects, advf, sink);
}

HRESULT XeContentViewObject::GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device,
                                               SIZEL* size) {
    return m_pOwner->GetDefaultViewObject()->GetExtent(aspect, index, device, size);
}

// ---- the container

BOOL XeSiteIsHtmlDocument(COleControl& control) {
    return xeport::SiteIsInHtmlDocument(control.GetClientSite()) ? TRUE : FALSE;
}
