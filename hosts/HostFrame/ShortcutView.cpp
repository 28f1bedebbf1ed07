// The shortcut items of the view: layout, images, fonts, colours, background,
// dragging, sorting and keys, and the owner-drawn header of report mode.
#include <xeport/commctrl.h>
#include <xeport/icon.h>
#include <xeport/oleauto.h>
#include <xeport/shellapi.h>
#include <xeport/sysparams.h>
#include <xeport/vkeys.h>

#include <algorithm>
#include <cstdlib>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "XeBaseLib/Xe_BaseUtil.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

const WCHAR* Str(const Xe_WString& s) {
    // Gives callers a pointer they can read even for an empty string. Otherwise the pointer
    // belongs to the string and must not outlive it.
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

bool SameNoCase(const Xe_WString& s, const WCHAR* text) {
    return xe_stricmpW(Str(s), text) == 0;
}

bool KeyDown(int key) {
    // The high bit says the key is down; the low bit is only the toggle state and is masked out.
    return (::GetKeyState(key) & 0x8000) != 0;
}

// The colour a description leaves unset (-1) keeps the control's own.
COLORREF OrDefault(COLORREF colour, COLORREF fallback) {
    return colour == (COLORREF)-1 ? fallback : colour;
}

} // namespace

HWND CKestrovaSView::GetFrameHwnd() const {
    return m_pFrame && m_pFrame->m_hWnd && ::IsWindow(m_pFrame->m_hWnd) ? m_pFrame->m_hWnd : nullptr;
}

void CKestrovaSView::OnInitialUpdate() {
    // Set before the base call, so the set-up runs at most once, even if it leaves early below or
    // is entered again from inside.
    if (m_bInitialized) return;
    m_bInitialized = 1;
    CListView::OnInitialUpdate();
    m_pFrame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (!m_pFrame) return;
    m_pFrame->m_pView = this;
    if (m_pFrame->m_bRTL == 1) ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
    if (!m_pFrame->m_bMainJobCompleted) return;
    // Removing the edge changes the non-client area, which Windows works out again only with
    // SWP_FRAMECHANGED.
    if (m_pFrame->m_bBorder == 0) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    if (!m_toolTip.m_hWnd || !::IsWindow(m_toolTip.m_hWnd)) m_toolTip.Create(this);
    RECT margin{2, 2, 2, 2};
    m_toolTip.SetMargin(&margin);
    // Forced, so the icon look is applied without recording a mode: m_nDisplayMode can still be -1
    // when ArrangeShortcuts reads it. Item positions also need the icon view.
    SetIconMode(1);
    ArrangeShortcuts();
    ReadBackgroundSettings();
    // ArrangeShortcuts may have recorded the mode without changing the window style. An unforced
    // call would find the mode already set and return at once, hence the force.
    if (m_nDisplayMode == 1)
        SetReportMode(1);
    else
        SetIconMode(1);
    SetItemFont(Str(m_pFrame->m_strShortcutFont.IsEmpty() ? m_pFrame->m_strFont
                                                           : m_pFrame->m_strShortcutFont));
    m_toolTip.Activate(TRUE);
}

// ---- display modes

void CKestrovaSView::SetIconMode(int force) {
    // With force the look is applied whatever the mode, and m_nDisplayMode is left alone; without
    // it a repeated call does nothing.
    if (!force && m_nDisplayMode == 0) return;
    CListCtrl& list = GetListCtrl();
    // LVS_ICON is zero, so taking LVS_REPORT away is enough to get the icon view.
    ModifyStyle(LVS_REPORT, LVS_NOSCROLL);
    if (m_imageList.GetSafeHandle()) list.SetImageList(&m_imageList, LVSIL_NORMAL);
    if (m_pFrame && m_pFrame->m_bMDI == 1) {
        // No background of its own, so that what DrawBackground paints stays visible behind the
        // items.
        list.SetBkColor(CLR_NONE);
        list.SetTextBkColor(m_pFrame->m_crShortcutBack);
        list.SetTextColor(m_pFrame->m_crShortcutText);
    }
    if (!force) m_nDisplayMode = 0;
}

void CKestrovaSView::SetReportMode(int force) {
    if (!force && m_nDisplayMode == 1) return;
    CListCtrl& list = GetListCtrl();
    ModifyStyle(LVS_NOSCROLL, LVS_REPORT);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    // The columns are made on the first switch only; later switches find them and keep their
    // widths and titles.
    if (header && header->GetItemCount() == 0) {
        m_headerTitles.Clear();
        m_headerTitles.Parse(m_pFrame ? Str(m_pFrame->m_strShortcutHeaderTitle) : u"", u":", 0, 0, 0, 0, 1, 0);
        RECT client{};
        GetClientRect(&client);
        const int third = (client.right - client.left) / 3;
        // In a client area 900 wide the columns get 300, 300 and 900, so the last one runs past
        // the right edge and leaves no empty header space.
        const int widths[3] = {third, third, 900};
        for (int i = 0; i < 3; ++i) {
            list.InsertColumn(i, Str(m_headerTitles[i]), LVCFMT_LEFT, widths[i]);
        }
        HWND h = header->m_hWnd;
        // A window can be attached only once, so an m_header that already has a handle is left as
        // it is.
        if (!m_header.m_hWnd) m_header.SubclassWindow(h);
        // These two columns are the ones OnColumnClick sorts by; CHeaderCtrlEx::DrawItem paints
        // them, while the third stays with the system.
        for (int i = 0; i < 2; ++i) SetHeaderOwnerDraw(i, 1);
    }
    if (m_imageList.GetSafeHandle()) list.SetImageList(&m_imageList, LVSIL_SMALL);
    if (m_pFrame && m_pFrame->m_bMDI == 1) {
        list.SetBkColor(CLR_NONE);
        list.SetTextBkColor(GetSysColor(COLOR_WINDOW));
        list.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    }
    if (!force) m_nDisplayMode = 1;
}

// ---- items

int CKestrovaSView::GetTextHeight() {
    HDC dc = ::GetDC(m_hWnd);
    // A null result means the system font, which a fresh device context already has selected.
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc, u"0", 1, &size);
    // The font belongs to the control, so it is taken out of the context before the context goes
    // back.
    if (old) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cy;
}

// Walks the shortcuts in order and places each one relative to the one before. Every entry is
// inserted first, and those with state 0 are taken out at the end, so they still use up a place in
// the row or column.
void CKestrovaSView::ArrangeShortcuts() {
    if (!m_pFrame) return;
    // -1 means no mode chosen yet; once one is set, the display type text no longer decides.
    if (m_nDisplayMode == -1) m_nDisplayMode = SameNoCase(m_pFrame->m_strShortcutDisplayType, u"Report") ? 1 : 0;
    // Used where the first entry has 0 for a coordinate, which counts as unset.
    int x = 20, y = 10;
    const int textHeight = GetTextHeight();
    XeIConList& shortcuts = m_pFrame->m_shortcuts;
    for (int i = 0; i < shortcuts.Count(); ++i) {
        XeICon* entry = shortcuts.GetItem(i);
        // Has to come before the placing: the first image loaded sets m_sizeIcon, which the steps
        // below add.
        LoadItemImage(entry, Str(entry->m_strImageID.IsEmpty() ? m_pFrame->m_strShortcutImageID
                                                                : entry->m_strImageID));
        if (i == 0) {
            // The first item stays where its description put it.
            if (entry->m_nX) x = entry->m_nX;
            else entry->m_nX = x;
            if (entry->m_nY) y = entry->m_nY;
            else entry->m_nY = y;
        } else if (m_pFrame->m_nShortcutAlign == 0) {
            // From x 20 with a margin of 10 and icons 32 wide, the next item stands at 62.
            x += m_pFrame->m_nShortcutLeftMargin + m_sizeIcon.cx;
            entry->m_nX = x;
            entry->m_nY = y;
        } else if (m_pFrame->m_nShortcutAlign == 1) {
            // Going down, the label under the icon takes room too, so the text height is added.
            y += m_pFrame->m_nShortcutTopMargin + m_sizeIcon.cy + textHeight;
            entry->m_nX = x;
            entry->m_nY = y;
        }
        const int item = InsertItem(i, entry, Str(entry->m_strText));
        GetListCtrl().SetItemPosition(item, POINT{entry->m_nX, entry->m_nY});
    }
    // A separate pass, because the loop above inserts at index i and needs all earlier items in
    // place. Each deletion shifts the indexes, so the item is looked up by its entry pointer.
    for (int i = 0; i < shortcuts.Count(); ++i) {
        XeICon* entry = shortcuts.GetItem(i);
        if (entry->m_nState == 0) {
            const int item = FindItemByData(entry);
            if (item >= 0) GetListCtrl().DeleteItem(item);
        }
    }
}

// Stores the entry's address as the item's data. Painting, dragging, sorting and opening cast it
// back, so the entry must live as long as its list item.
int CKestrovaSView::InsertItem(int index, XeICon* entry, const WCHAR* text) {
    if (!entry) return -1;
    CListCtrl& list = GetListCtrl();
    const WCHAR* label = text && *text ? text : Str(entry->m_strText);
    // Overlay 1 is the shell icon that AddItemBitmap registers; it marks entries whose instance is
    // 0.
    const UINT state = entry->m_nInstance == 0 ? INDEXTOOVERLAYMASK(1) : 0;
    const int item = list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE, index, label, state,
                                     LVIS_OVERLAYMASK, entry->m_nImage, (LPARAM)entry);
    if (item < 0) return item;
    // Subitem texts show only in report mode but are set in either mode, so switching needs no
    // refill.
    list.SetItemText(item, 1, Str(entry->m_strDescription));
    if (entry->m_nState == 2) list.SetItemText(item, 2, u"Min");
    return item;
}

// Returns -1 when no item carries the entry, as for those ArrangeShortcuts has removed.
int CKestrovaSView::FindItemByData(const XeICon* entry) const {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = (LPARAM)entry;
    return GetListCtrl().FindItem(&find, -1);
}

void CKestrovaSView::LoadItemImage(XeICon* entry, const WCHAR* imageId) {
    // On any of these the entry keeps the image index it had.
    if (!entry || !imageId || !*imageId || !m_pFrame || !m_pFrame->m_appControl.GetControlUnknown()) return;
    const WCHAR* startXml = Str(m_pFrame->m_strStartXML);
    CXePictureDriver picture = m_pFrame->m_appControl.CreateBitmap(startXml, imageId);
    if (!picture.m_lpDispatch) return;
    // The image list copies the pixels, so the picture can be destroyed right afterwards, but not
    // before.
    AddItemBitmap(entry, (HBITMAP)(INT_PTR)picture.GetHandle());
    m_pFrame->m_appControl.DestroyBitmap(startXml, picture.m_lpDispatch);
}

// The first bitmap to arrive creates the image list and fixes the icon size for all that follow;
// later ones only add to it and record their index in the entry.
void CKestrovaSView::AddItemBitmap(XeICon* entry, HBITMAP bitmap) {
    BITMAP bm{};
    if (!entry || !bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return;
    if (!m_imageList.GetSafeHandle()) {
        m_sizeIcon = SIZE{bm.bmWidth, bm.bmHeight};
        // Starts empty and grows by 255 images at a time; the mask is needed for the transparent
        // colour used below.
        if (!m_imageList.Create(m_sizeIcon.cx, m_sizeIcon.cy, ILC_COLORDDB | ILC_MASK, 0, 255)) return;
        const bool large = m_sizeIcon.cx >= 32;
        if (large) m_nLabelWidth = 70;
        HICON icon = nullptr;
        // Wide images take the large version of the shell icon, others the small one, so that the
        // overlay suits the list's size.
        if (large)
            ExtractIconExW(u"Shell32.dll", 29, &icon, nullptr, 1);
        else
            ExtractIconExW(u"Shell32.dll", 29, nullptr, &icon, 1);
        if (icon) {
            const int index = m_imageList.Add(icon);
            // The 1 must agree with INDEXTOOVERLAYMASK(1) in InsertItem, or the marked entries
            // show no overlay.
            m_imageList.SetOverlayImage(index, 1);
            DestroyIcon(icon);
        }
        // Both modes share one list, so an entry's image index holds in either.
        GetListCtrl().SetImageList(&m_imageList, LVSIL_NORMAL);
        GetListCtrl().SetImageList(&m_imageList, LVSIL_SMALL);
    }
    if (bm.bmBitsPixel > 8) {
        // A COLORREF is laid out 0x00bbggrr, so this is red 0, green 128, blue 128; pixels of that
        // colour become transparent.
        entry->m_nImage = m_imageList.Add(bitmap, (COLORREF)0x808000);
    } else {
        // Bitmaps of up to 8 bits per pixel are first scaled to the icon size. If the copy fails
        // the original is added, and only the copy is deleted here.
        HBITMAP copy = (HBITMAP)CopyImage(bitmap, IMAGE_BITMAP, m_sizeIcon.cx, m_sizeIcon.cy, 0);
        entry->m_nImage = m_imageList.Add(copy ? copy : bitmap, (COLORREF)0x808000);
        if (copy) DeleteObject(copy);
    }
}

// An id that matches no form falls back to the frame's shortcut image. If that is empty too, the
// entry's image index stays as it was.
void CKestrovaSView::SetItemImageFromForm(XeICon* entry, const WCHAR* formId) {
    if (!entry || !m_pFrame) return;
    XeForm* form = m_pFrame->m_forms.FindById(formId ? formId : u"");
    entry->m_strImageID = form ? form->m_strIconID : m_pFrame->m_strShortcutImageID;
    if (!entry->m_strImageID.IsEmpty()) LoadItemImage(entry, Str(entry->m_strImageID));
}

void CKestrovaSView::SetItemFont(const WCHAR* fontText) {
    // Empty text keeps the present font; past this point the old one is gone.
    if (!m_pFrame || !fontText || !*fontText) return;
    if (m_hItemFont) DeleteObject(m_hItemFont);
    // Cleared at once, so that no later use can pick up the deleted handle; if creating the new
    // font fails, drawing falls back to the control's font.
    m_hItemFont = nullptr;
    Xe_FontInfo info;
    int changed = 0;
    info.SetStr(Xe_WString(fontText), changed);
    LOGFONTW lf{};
    // A negative size is taken as a height in pixels. A positive one is in points: 9 points at 96
    // dots per inch give -(9 * 96 / 72) = -12, the minus asking for character height instead of
    // cell height.
    if (info.m_nSize < 0) {
        lf.lfHeight = info.m_nSize;
    } else {
        HDC screen = ::GetDC(m_hWnd);
        lf.lfHeight = -Xe_MulDiv(info.m_nSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ::ReleaseDC(m_hWnd, screen);
    }
    lf.lfCharSet = XeGetlfCharSet();
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfWeight = info.m_bBold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (BYTE)(info.m_bItalic != 0);
    lf.lfStrikeOut = (BYTE)(info.m_bStrikeOut != 0);
    lf.lfUnderline = (BYTE)(info.m_bUnderline != 0);
    // For "Default" the face name stays empty, which lets GDI choose a face from the other
    // attributes.
    if (xe_stricmpW(Str(info.m_strFace), u"Default") != 0) {
        const std::u16string face = Str(info.m_strFace);
        // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator.
        face.copy(lf.lfFaceName, std::min<size_t>(face.size(), LF_FACESIZE - 1));
    }
    m_hItemFont = CreateFontIndirectW(&lf);
    // The font is selected only while items are drawn, so a repaint is what brings it into view.
    Invalidate();
}

// ---- background

void CKestrovaSView::ReadBackgroundSettings() {
    if (!m_pFrame || m_pFrame->m_strStartXML.IsEmpty() || !m_pFrame->m_appControl.GetControlUnknown()) return;
    CXeAxDomDriver group(m_pFrame->m_appControl.GetConnectionGroupInfo(Str(m_pFrame->m_strStartXML)));
    if (!group.m_lpDispatch) return;
    m_strBkImage = Xe_WString(group.GetNamedAttribute(u"BKImage").c_str());
    const Xe_WString valign(group.GetNamedAttribute(u"BKValign").c_str());
    // 0 is the top, 2 the bottom and 1 the middle, which missing or unknown text also gets.
    // AlignShift relies on these numbers.
    m_nBkVAlign = SameNoCase(valign, u"Top") ? 0 : SameNoCase(valign, u"BOTTOM") ? 2 : 1;
    const Xe_WString align(group.GetNamedAttribute(u"BKAlign").c_str());
    m_nBkAlign = SameNoCase(align, u"LEFT") ? 0 : SameNoCase(align, u"RIGHT") ? 2 : 1;
    const std::u16string width = group.GetNamedAttribute(u"BKWidth");
    // A missing width or height keeps the earlier setting, whereas the image name above is
    // replaced even by an empty one.
    if (!width.empty()) m_strBkWidth = Xe_WString(width.c_str());
    const std::u16string height = group.GetNamedAttribute(u"BKHeight");
    if (!height.empty()) m_strBkHeight = Xe_WString(height.c_str());
}

namespace {

int LeadingNumber(const WCHAR* text) {
    int sign = 1, value = 0;
    if (*text == u'-') sign = -1, ++text;
    // Stops at the first character that is no digit, so "120px" gives 120 and "abc" gives 0. The
    // limit on value lets in nine significant digits at most, 999999999, which fits an int.
    for (; *text >= u'0' && *text <= u'9' && value < 100000000; ++text) value = value * 10 + (*text - u'0');
    return sign * value;
}

// One edge of the background image: "Max" takes the client's extent, a number its
// own, anything that is not positive the bitmap's.
int ImageExtent(const Xe_WString& setting, int client, int bitmap) {
    int extent = 0;
    if (SameNoCase(setting, u"Max"))
        extent = client;
    else if (!setting.IsEmpty())
        extent = LeadingNumber(Str(setting));
    return extent > 0 ? extent : bitmap;
}

int AlignShift(int align, int difference) {
    // For a client 800 wide and an image of 300, align 1 shifts by 250 and align 2 by 500. A
    // larger image gives a negative shift: at 1000 wide, -100 cuts off the same amount on both
    // sides.
    return align == 2 ? difference : align == 1 ? difference / 2 : 0;
}

} // namespace

RECT CKestrovaSView::BackgroundImageRect(const RECT& client, SIZE bitmap) const {
    RECT image{0, 0, 0, 0};
    // The empty rectangle tells DrawBackground that there is no image to paint.
    if (bitmap.cx <= 0 || bitmap.cy <= 0) return image;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    // The rectangle still starts at 0, 0 here, so right and bottom are the width and height until
    // it is shifted.
    image.right = ImageExtent(m_strBkWidth, cw, bitmap.cx);
    image.bottom = ImageExtent(m_strBkHeight, ch, bitmap.cy);
    if (image.right != cw) OffsetRect(&image, AlignShift(m_nBkAlign, cw - image.right), 0);
    if (image.bottom != ch) OffsetRect(&image, 0, AlignShift(m_nBkVAlign, ch - image.bottom));
    return image;
}

// Paints the colour around the image and then the image itself, so no pixel is painted twice and
// the image does not flicker. The picture is created anew for each call and given back at the end.
void CKestrovaSView::DrawBackground(HDC dc) {
    const COLORREF colour =
        !m_pFrame || m_pFrame->m_crBack == (COLORREF)-1 ? GetSysColor(COLOR_APPWORKSPACE) : m_pFrame->m_crBack;
    RECT clip{};
    GetClipBox(dc, &clip);
    HRGN fill = CreateRectRgnIndirect(&clip);
    HBITMAP bitmap = nullptr;
    CXePictureDriver picture;
    if (!m_strBkImage.IsEmpty() && m_pFrame && m_pFrame->m_appControl.GetControlUnknown()) {
        // Paired with DestroyBitmap on the last line, which runs even if the handle turns out to
        // be unusable.
        picture = m_pFrame->m_appControl.CreateBitmap(Str(m_pFrame->m_strStartXML), Str(m_strBkImage));
        if (picture.m_lpDispatch) bitmap = (HBITMAP)(INT_PTR)picture.GetHandle();
    }
    BITMAP bm{};
    RECT image{0, 0, 0, 0};
    if (bitmap && GetObjectW(bitmap, sizeof bm, &bm)) {
        RECT client{};
        GetClientRect(&client);
        image = BackgroundImageRect(client, SIZE{bm.bmWidth, bm.bmHeight});
    }
    // Without an image the fill region stays the whole clip box.
    if (!IsRectEmpty(&image)) {
        HRGN hole = CreateRectRgnIndirect(&image);
        CombineRgn(fill, fill, hole, RGN_DIFF);
        DeleteObject(hole);
    }
    HBRUSH brush = CreateSolidBrush(colour);
    FillRgn(dc, fill, brush);
    DeleteObject(brush);
    DeleteObject(fill);
    if (!IsRectEmpty(&image)) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        const int w = image.right - image.left, h = image.bottom - image.top;
        // At its own size the image is copied as it is; scaling is left for when the settings ask
        // for another size.
        if (w == bm.bmWidth && h == bm.bmHeight) {
            BitBlt(dc, image.left, image.top, w, h, memory, 0, 0, SRCCOPY);
        } else {
            const int mode = SetStretchBltMode(dc, HALFTONE);
            StretchBlt(dc, image.left, image.top, w, h, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            SetStretchBltMode(dc, mode);
        }
        // The bitmap must leave the memory context before the context is deleted and the picture
        // destroyed.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (picture.m_lpDispatch) m_pFrame->m_appControl.DestroyBitmap(Str(m_pFrame->m_strStartXML), picture.m_lpDispatch);
}

void CKestrovaSView::OnCustomDraw(NMHDR* nm, LRESULT* result) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    *result = CDRF_DODEFAULT;
    // Without MDI the list draws itself and none of the entry colours or the background image
    // apply.
    if (!m_pFrame || m_pFrame->m_bMDI == 0) return;
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // The whole background goes down before the first item; the result then asks for a call
        // per item, without which the next case would never run.
        DrawBackground(cd->nmcd.hdc);
        *result = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        // The item's data is the entry that InsertItem stored.
        if (auto* entry = (XeICon*)cd->nmcd.lItemlParam) {
            if (m_hItemFont) SelectObject(cd->nmcd.hdc, m_hItemFont);
            // An entry colour of -1 leaves the control's colour in place.
            cd->clrText = OrDefault(entry->m_crText, cd->clrText);
            cd->clrTextBk = OrDefault(entry->m_crBack, cd->clrTextBk);
            *result = CDRF_NEWFONT;
        }
        break;
    case CDDS_POSTPAINT:
    case CDDS_ITEMPOSTPAINT:
    case CDDS_SUBITEM | CDDS_ITEMPREPAINT:
    case CDDS_SUBITEM | CDDS_ITEMPOSTPAINT:
        *result = CDRF_SKIPDEFAULT;
        break;
    default:
        break;
    }
}

// ---- dragging

void CKestrovaSView::OnBeginDrag(NMHDR* nm, LRESULT* result) {
    *result = 0;
    auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
    // Report rows have no free position, so there is nothing to drag.
    if (!m_pFrame || SameNoCase(m_pFrame->m_strShortcutDisplayType, u"Report") || lv->iItem < 0) return;
    auto* entry = (XeICon*)GetListCtrl().GetItemData(lv->iItem);
    if (!entry) return;
    // Entries with state 2 keep a position of their own, apart from the normal one, and
    // OnLButtonUp writes back to the same pair.
    const POINT at = entry->m_nState == 2 ? POINT{entry->m_nMinX, entry->m_nMinY} : POINT{entry->m_nX, entry->m_nY};
    m_pDragEntry = entry;
    // The distance from the item's origin to the pointer: a press at 110, 60 on an item at 100, 50
    // gives 10, 10. OnLButtonUp subtracts it again, so the item does not jump to the pointer.
    m_ptDragHotSpot = POINT{lv->ptAction.x - at.x, lv->ptAction.y - at.y};
    m_bDragging = 1;
    // With the capture the button's release arrives here even when the pointer has left the view.
    SetCapture();
    // Clears an image left from a drag that ended without EndDragImage, as after a double click.
    delete m_pDragImage;
    POINT upLeft{};
    m_pDragImage = GetListCtrl().CreateDragImage(lv->iItem, &upLeft);
    // The image is only decoration; without one the drag still goes on and the drop still counts.
    if (m_pDragImage) {
        m_pDragImage->BeginDrag(0, POINT{m_ptDragHotSpot.x + 8, m_ptDragHotSpot.y});
        RECT window{};
        GetWindowRect(&window);
        POINT screen = lv->ptAction;
        ClientToScreen(&screen);
        // Drag images are placed relative to the window's corner, not the client area's, so the
        // point goes through screen coordinates.
        CImageList::DragEnter(this, POINT{screen.x - window.left, screen.y - window.top});
    }
}

void CKestrovaSView::OnMouseMove(UINT flags, POINT pt) {
    Default();
    if (m_bDragging && (flags & MK_LBUTTON) && m_pDragImage) {
        RECT window{};
        GetWindowRect(&window);
        ClientToScreen(&pt);
        CImageList::DragMove(POINT{pt.x - window.left, pt.y - window.top});
    }
}

void CKestrovaSView::EndDragImage() {
    // Lets both ways of ending a drag call this, whether or not an image was made.
    if (!m_pDragImage) return;
    // The window must be released and the drag ended before the image goes; leaving also lifts the
    // lock that DragEnter put on the view's updates.
    CImageList::DragLeave(this);
    CImageList::EndDrag();
    delete m_pDragImage;
    m_pDragImage = nullptr;
}

void CKestrovaSView::OnLButtonUp(UINT, POINT pt) {
    if (m_bDragging) {
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // at once and OnCaptureChanged would otherwise take the drop for a cancelled drag.
        m_bDragging = 0;
        ::ReleaseCapture();
        EndDragImage();
        if (XeICon* entry = m_pDragEntry) {
            // With a hot spot of 10, 10 a release at 210, 160 puts the item's origin at 200, 150.
            const POINT to{pt.x - m_ptDragHotSpot.x, pt.y - m_ptDragHotSpot.y};
            if (entry->m_nState == 2) {
                WCHAR title[257] = {};
                if (entry->m_hWnd) ::GetWindowTextW(entry->m_hWnd, title, 257);
                const RECT label = GetLabelRect(entry->m_nMinX, entry->m_nMinY, title);
                // The entry counts as moved by hand only when it went farther than its label's
                // width or height; a smaller shift still updates the position but does not set the
                // flag.
                if (std::abs(to.x - entry->m_nMinX) > label.right - label.left ||
                    std::abs(to.y - entry->m_nMinY) > label.bottom - label.top)
                    entry->m_bMinMoved = 1;
                entry->m_nMinX = to.x;
                entry->m_nMinY = to.y;
            } else if (entry->m_nState == 1 || entry->m_nInstance != 1) {
                entry->m_nX = to.x;
                entry->m_nY = to.y;
            }
            const int selected = GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
            if (selected >= 0) GetListCtrl().SetItemPosition(selected, to);
            if (m_toolTip.m_hWnd) {
                m_toolTip.Activate(FALSE);
                m_toolTip.Activate(TRUE);
            }
        }
    }
    Default();
}

void CKestrovaSView::OnCaptureChanged(HWND other) {
    // Another window took the capture: the drag ends without a drop, and the entry keeps its old
    // position.
    if (m_bDragging && other != m_hWnd) {
        m_bDragging = 0;
        EndDragImage();
    }
    Default();
}

// Measures with the font already selected in dc; without one it borrows the view's context and
// selects the item font, or the control's when there is none.
RECT CKestrovaSView::GetLabelRect(int x, int y, const WCHAR* text, HDC dc) {
    HDC own = dc ? nullptr : ::GetDC(m_hWnd);
    HDC use = dc ? dc : own;
    HGDIOBJ old = nullptr;
    if (own) {
        HFONT font = m_hItemFont ? m_hItemFont : (HFONT)SendMessage(WM_GETFONT);
        if (font) old = SelectObject(own, font);
    }
    SIZE size{};
    const int length = text ? (int)std::char_traits<char16_t>::length(text) : 0;
    GetTextExtentPoint32W(use, text ? text : u"", length, &size);
    // Empty text has no height, so a digit supplies the line height while the width stays zero.
    if (!size.cy) GetTextExtentPoint32W(use, u"0", 1, &size), size.cx = 0;
    // Text wider than the label is given two lines and no more. At 100, 50 with a label width of
    // 70, an icon 32 high and text 100 by 13, the rectangle is left 95, top 87, right 170, bottom
    // 113.
    const int lines = size.cx > m_nLabelWidth ? 2 : 1;
    const int width = std::min<int>(size.cx, m_nLabelWidth);
    if (old) SelectObject(own, old);
    if (own) ::ReleaseDC(m_hWnd, own);
    RECT r;
    r.left = x - 5;
    r.top = y + m_sizeIcon.cy + 5;
    r.right = x + width;
    r.bottom = r.top + lines * size.cy;
    return r;
}

// ---- sorting and the header

void CKestrovaSView::SetHeaderOwnerDraw(int column, int on) {
    CHeaderCtrl* header = GetListCtrl().GetHeaderCtrl();
    // A negative column is ignored, so OnColumnClick can pass on a sort column that was never set.
    if (!header || column < 0) return;
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!header->GetItem(column, &item)) return;
    // The old format is read first so that the alignment bits survive the change.
    item.fmt = on ? (item.fmt | HDF_OWNERDRAW) : (item.fmt & ~HDF_OWNERDRAW);
    header->SetItem(column, &item);
}

void CKestrovaSView::OnColumnClick(NMHDR* nm, LRESULT* result) {
    *result = 0;
    const int column = reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem;
    if (column != 0 && column != 1) return;
    // Off before on: when the same column is clicked again, the reverse order would leave it
    // without its owner-drawn arrow.
    SetHeaderOwnerDraw(m_header.m_nSortColumn, 0);
    SetHeaderOwnerDraw(column, 1);
    // A new column starts ascending; a second click on the same one turns the order round.
    const int ascending = column != m_header.m_nSortColumn || !m_header.m_bSortAscending ? 1 : 0;
    SortItems(column, ascending);
}

namespace {
struct SortContext {
    int column;
    int ascending;
};
} // namespace

void CKestrovaSView::SortItems(int column, int ascending) {
    CHeaderCtrl* header = GetListCtrl().GetHeaderCtrl();
    if (!header || column < 0 || column >= header->GetItemCount()) return;
    // Recorded before the header is repainted, since DrawItem reads both to place and point the
    // arrow.
    m_header.m_nSortColumn = column;
    m_header.m_bSortAscending = ascending;
    SortContext context{column, ascending};
    // The context can live on the stack because the control finishes sorting before the call
    // returns. It hands CompareItems the items' data, which are entry pointers, not indexes.
    GetListCtrl().SortItems(&CKestrovaSView::CompareItems, (DWORD_PTR)&context);
    if (m_header.m_hWnd) m_header.Invalidate();
}

int CALLBACK CKestrovaSView::CompareItems(LPARAM a, LPARAM b, LPARAM data) {
    const auto* context = (const SortContext*)data;
    const auto* first = (const XeICon*)a;
    const auto* second = (const XeICon*)b;
    // Descending order swaps the two entries instead of negating the result, so the comparison
    // below stays the same for both.
    if (!context->ascending) std::swap(first, second);
    // An item without an entry compares equal to everything.
    if (!first || !second) return 0;
    const Xe_WString& x = context->column == 0 ? first->m_strText : first->m_strDescription;
    const Xe_WString& y = context->column == 0 ? second->m_strText : second->m_strDescription;
    return xe_strcmpW(Str(x), Str(y));
}

void CHeaderCtrlEx::DrawItem(LPDRAWITEMSTRUCT item) {
    HDC dc = item->hDC;
    // The matching RestoreDC undoes the clipping and the background mode in one step.
    const int saved = SaveDC(dc);
    const RECT rc = item->rcItem;
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    WCHAR text[256] = {};
    HDITEMW hd{};
    hd.mask = HDI_TEXT | HDI_FORMAT;
    hd.pszText = text;
    // One less than the buffer, so its last character stays zero.
    hd.cchTextMax = 255;
    GetItem((int)item->itemID, &hd);
    UINT flags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (hd.fmt & HDF_CENTER)
        flags = (flags & ~DT_LEFT) | DT_CENTER;
    else if (hd.fmt & HDF_RIGHT)
        flags = (flags & ~DT_LEFT) | DT_RIGHT;
    RECT textRect = rc;
    // A pressed header shifts its text a little to look pushed in.
    if (item->itemState & ODS_SELECTED) {
        textRect.left += 1;
        textRect.top += 2;
        textRect.right += 1;
    }
    // The unit for all spacing here. In a header 20 high it is 5: on the sorted column the text
    // ends 15 + 5 = 20 before the right edge, and the arrow takes up from about 17 to 5 before it.
    const int m = (rc.bottom - rc.top) / 4;
    const bool sorted = (int)item->itemID == m_nSortColumn;
    if (sorted) textRect.right -= 3 * m;
    textRect.left += m;
    textRect.right -= m;
    // In a very narrow column the margins use up the width, and the text is left out.
    if (textRect.left < textRect.right) {
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text, -1, &textRect, flags);
    }
    if (sorted) {
        const int R = rc.right, B = rc.bottom;
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(dc, light);
        if (m_bSortAscending) {
            // Ascending points up, with the tip at the top in the middle and the base at the
            // bottom; the highlight and shadow pens give it a raised edge.
            MoveToEx(dc, R - 2 * m, m, nullptr);
            LineTo(dc, R - m, B - m - 1);
            LineTo(dc, R - 3 * m - 2, B - m - 1);
            SelectObject(dc, shadow);
            MoveToEx(dc, R - 3 * m - 1, B - m - 1, nullptr);
            LineTo(dc, R - 2 * m, m - 1);
        } else {
            // Descending turns the shape over, with the base along the top and the tip at the
            // bottom.
            MoveToEx(dc, R - m - 1, m, nullptr);
            LineTo(dc, R - 2 * m - 1, B - m);
            SelectObject(dc, shadow);
            MoveToEx(dc, R - 2 * m - 2, B - m, nullptr);
            LineTo(dc, R - 3 * m - 1, m);
            LineTo(dc, R - m - 1, m);
        }
        // A pen cannot be deleted while it is selected, so the old one goes back first.
        SelectObject(dc, old);
        DeleteObject(light);
        DeleteObject(shadow);
    }
    RestoreDC(dc, saved);
}

// ---- mouse and keys

void CKestrovaSView::OnLButtonDown(UINT, POINT pt) {
    // Presses on an item go to the list, which handles selection and starts drags from them.
    if (GetListCtrl().HitTest(pt) >= 0) {
        Default();
        return;
    }
    HWND frame = GetFrameHwnd();
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; a frame
    // with a border alone still counts as having no caption.
    if (frame && (GetWindowLongW(frame, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) {
        // A frame without a caption is moved by dragging its view.
        POINT screen = pt;
        // WM_NCLBUTTONDOWN expects screen coordinates.
        ClientToScreen(&screen);
        ::SendMessageW(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
}

void CKestrovaSView::OnDblClk(NMHDR* nm, LRESULT* result) {
    *result = 0;
    // Drops a drag begun by the first click, so the release that follows moves nothing.
    m_bDragging = 0;
    auto* act = reinterpret_cast<NMITEMACTIVATE*>(nm);
    if (act->iItem >= 0 && act->iSubItem == 0) {
        const int mark = GetListCtrl().GetSelectionMark();
        OpenItem(mark >= 0 ? (XeICon*)GetListCtrl().GetItemData(mark) : nullptr);
    }
}

void CKestrovaSView::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
}

VARIANT CKestrovaSView::MakeKeyDownArgument(UINT key, UINT repeat, UINT flags) {
    // The order is what the event's receiver sees: 0, key, Shift, Ctrl, Alt, repeat count, flags.
    // The flags are the upper half of the message's lParam, so its Alt bit 29 is bit 13 here.
    const LONG values[7] = {0,
                            (LONG)key,
                            KeyDown(VK_SHIFT) ? 1 : 0,
                            KeyDown(VK_CONTROL) ? 1 : 0,
                            (flags & (1u << 13)) ? 1 : 0,
                            (LONG)repeat,
                            (LONG)flags};
    VARIANT out;
    VariantInit(&out);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 7);
    // If the array cannot be made the caller gets an empty variant.
    if (!array) return out;
    for (LONG i = 0; i < 7; ++i) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        V_I4(&v) = values[i];
        // The array stores a copy, and a plain integer holds nothing that needs freeing.
        SafeArrayPutElement(array, &i, &v);
    }
    // From here the variant owns the array; FireKeyDown frees both with VariantClear.
    V_VT(&out) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&out) = array;
    return out;
}

void CKestrovaSView::FireKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_pFrame || !m_pFrame->m_appControl.GetControlUnknown()) return;
    VARIANT argument = MakeKeyDownArgument(key, repeat, flags);
    m_pFrame->m_appControl.CallEvent(Str(m_pFrame->m_strStartXML), u"OnKeyDown", argument);
    VariantClear(&argument);
}

void CKestrovaSView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The event goes out before the list acts, so its handler runs ahead of an item being opened.
    FireKeyDown(key, repeat, flags);
    if (key == VK_RETURN) {
        const int mark = GetListCtrl().GetSelectionMark();
        // Enter on a marked item opens it and stops there; without one the key goes on to the list
        // like any other.
        if (auto* entry = mark >= 0 ? (XeICon*)GetListCtrl().GetItemData(mark) : nullptr) {
            OpenItem(entry);
            return;
        }
    }
    Default();
}

void CKestrovaSView::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    FireKeyDown(key, repeat, flags);
}

LRESULT CKestrovaSView::OnNcCalcSize(WPARAM, LPARAM) {
    // The image is aligned to the client area, so a new size can move all of it and a partial
    // repaint would leave old pieces behind.
    Invalidate();
    return Default();
}

LRESULT CKestrovaSView::OnParentNotify(WPARAM wParam, LPARAM) {
    // The low word names the child's event; when a child goes away the frame's border is drawn
    // again, 1 standing for the whole frame.
    if (LOWORD(wParam) == WM_DESTROY)
        if (HWND frame = GetFrameHwnd()) ::SendMessageW(frame, WM_NCPAINT, 1, 0);
    return Default();
}

// ---- command routing

BOOL CKestrovaSView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (nCode == CN_UPDATE_COMMAND_UI && !pHandlerInfo && m_pFrame) {
        XeDockBar* bar = m_pFrame->m_dockBars.FindByMenuID((int)nID);
        if (bar && bar->m_pBar) {
            const BOOL show = !bar->m_pBar->IsWindowVisible();
            m_pFrame->ShowControlBar(bar->m_pBar, show, FALSE);
            bar->m_pBar->SendMessage(0x40A, show ? 1 : 0);
            m_pFrame->m_dockContextMenu.CheckItem(nID, show ? MF_CHECKED : MF_UNCHECKED);
        }
    }
    // The normal routing runs in every case, including after a dock bar matched the id.
    return CListView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
