// The signature pad's window: creation and its end, the canvas and its colours, strokes,
// painting through a mask, the prompt text, signature data in and out, the savers, the
// border, and the focus and right-button events.
#include "components/XeSign/Xe_SignWin32.h"

#include <xeport/icon.h>
#include <xeport/msgbox.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <cstring>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XeClassLib/Xe_Compress.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeSign/Xe_Sign.h"
#include "components/XeSign/Xe_SignImage.h"
#include "components/XeSign/Xe_SignSettings.h"
#include "XeBaseLib/Xe_StrFunc.h"

// Keeps a signature as a one-bit bitmap in which bit 0 is stroke and bit 1 is background, and
// paints it through a mask so that a background image shows between the strokes. Mouse segments go
// both to the screen and into the bitmap selected in the canvas context. One bitmap follows the
// pad's size and a second holds loaded data of another size; the canvas getters follow the one
// Picture() gives. Saving turns the current bits into BMP bytes, which are written directly or
// passed through the imaging kit. Release cuts the tie to the owner, and the object deletes itself
// once no message is being handled.
IMPLEMENT_DYNAMIC(Xe_SignWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_SignWin32, CWnd)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

namespace {

constexpr int kStrokeWidth = 2;

// Gives null when the form is missing or its global object is missing or no longer valid, so
// callers hand on either a live object or null.
Xe_PlatformGlobal* GlobalOf(Xe_Container* form) {
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

RGBQUAD Quad(COLORREF c) {
    return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Bytes of a one-bit row padded to 32 bits: width 32 gives 4 and width 33 gives 8. The 64-bit sum
// keeps the added 31 from overflowing, and a width of 0 or less gives 0.
LONG RowBytes(int width) {
    return width > 0 ? (LONG)((((int64_t)width + 31) / 32) * 4) : 0;
}

// Copies the top-left part both pictures share, rows bottom-up in both; the new
// picture's other pixels stay as they are.
void CopyTopLeft(const BYTE* from, int fromWidth, int fromHeight, BYTE* to, int toWidth,
                 int toHeight) {
    const int w = std::min(fromWidth, toWidth), h = std::min(fromHeight, toHeight);
    const LONG fromStride = RowBytes(fromWidth), toStride = RowBytes(toWidth);
    for (int y = 0; y < h; ++y) {
        // Row y counts from the top while the memory starts with the bottom row, so with a height
        // of 100 the top row is at index 99. Counting from the top is what keeps the top-left
        // corner in place when the heights differ.
        const BYTE* src = from + (size_t)(fromHeight - 1 - y) * fromStride;
        BYTE* dst = to + (size_t)(toHeight - 1 - y) * toStride;
        std::memcpy(dst, src, (size_t)(w / 8));
        if (const int rest = w % 8) {
            // The leftmost pixel is the highest bit. With 3 pixels left over, 0xFF00 >> 3 cut to a
            // byte is 0xE0: those three bits come from the source and the other five keep the new
            // picture's background.
            const BYTE keep = (BYTE)(0xFF00 >> rest);
            dst[w / 8] = (BYTE)((src[w / 8] & keep) | (dst[w / 8] & ~keep));
        }
    }
}

// Draws a part of a two-colour bitmap at (x, y) so that its background-coloured pixels
// leave the destination as it is and the others show in the stroke colour: a copy of
// the part, a mask of its background pixels, the destination cleared under the
// strokes and the copy's strokes painted in.
void DrawMaskedBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF background, COLORREF stroke,
                      int sourceX, int sourceY, int width, int height) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return;
    // A width or height of 0 stands for the whole bitmap, so a caller with nothing to show must
    // not call at all.
    if (width == 0) width = bm.bmWidth;
    if (height == 0) height = bm.bmHeight;
    if (width <= 0 || height <= 0) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ sourceOld = SelectObject(source, bitmap);
    HDC copyDC = CreateCompatibleDC(dc);
    HBITMAP copy = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ copyOld = SelectObject(copyDC, copy);
    // This background colour is also what the copy into the one-bit mask tests for, so it has to
    // stay set until the mask is filled.
    SetBkColor(copyDC, background);
    SetTextColor(copyDC, stroke);
    BitBlt(copyDC, 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    HDC maskDC = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(width * 2, height, 1, 1, nullptr);
    HGDIOBJ maskOld = SelectObject(maskDC, mask);
    // Pixels of the copy's background colour become 1.
    BitBlt(maskDC, 0, 0, width, height, copyDC, 0, 0, SRCCOPY);
    // A one-bit source shows its 1 bits in the background colour and its 0 bits in the text
    // colour. Here the mask therefore turns the copy's background pixels black and leaves its
    // strokes alone.
    SetBkColor(copyDC, RGB(0, 0, 0));
    SetTextColor(copyDC, RGB(255, 255, 255));
    BitBlt(copyDC, 0, 0, width, height, maskDC, 0, 0, SRCAND);
    // The opposite colours: background pixels are ANDed with white and stay as they are, while the
    // pixels under the strokes become black.
    const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    BitBlt(dc, x, y, width, height, maskDC, 0, 0, SRCAND);
    SetBkColor(dc, background);
    SetTextColor(dc, stroke);
    // The copy is black outside its strokes and the destination is black under them, so the OR
    // puts in exactly the stroke colour.
    BitBlt(dc, x, y, width, height, copyDC, 0, 0, SRCPAINT);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    // Each former object goes back before its bitmap is deleted, since GDI does not delete a
    // bitmap that is still selected into a context.
    SelectObject(maskDC, maskOld);
    DeleteObject(mask);
    DeleteDC(maskDC);
    SelectObject(copyDC, copyOld);
    DeleteObject(copy);
    DeleteDC(copyDC);
    SelectObject(source, sourceOld);
    DeleteDC(source);
}

} // namespace

Xe_SignWin32::Xe_SignWin32(Xe_Sign* owner) : m_pOwner(owner) {}

Xe_SignWin32::~Xe_SignWin32() {
    // What Release has not let go yet.
    if (m_hCanvasDC) {
        // The context's own first bitmap goes back in, which frees the canvas bitmap for deletion.
        SelectObject(m_hCanvasDC, m_hFirstBitmap);
        DeleteDC(m_hCanvasDC);
    }
    if (m_hCanvas) DeleteObject(m_hCanvas);
    if (m_hLoaded) DeleteObject(m_hLoaded);
    // An image of kind -1 came from the form's CreateBitmap and is not this object's to delete.
    if (m_hBkImage && m_nBkImageKind == 0) DeleteObject(m_hBkImage);
}

// ---- life

int Xe_SignWin32::Create(UINT controlId, HWND parent, const RECT& rect) {
    Xe_Sign* c = m_pOwner;
    DWORD ex = 0;
    const DWORD style = GetCreateStyle(&ex);
    if (!CreateEx(ex, nullptr, u"", style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent, (HMENU)(INT_PTR)controlId))
        return 0;
    const Xe_WString& id = c->GetBkImageID();
    if (!id.IsEmpty()) {
        // Kind -1 names an image the form can give at once; for other kinds the control starts a
        // download.
        if (c->GetBkImageKind() == -1)
            LoadBkImage(-1, id);
        else
            c->StartBkImageDownload(id);
    }
    if (!m_pOwner) return 0;
    CreateCanvas();
    // The window is created without WS_VISIBLE and shown only now, when the canvas is there, and
    // without being activated. At design time a pad set invisible is shown as well.
    if (c->IsDesignTime() || c->GetVisible()) ShowWindow(SW_SHOWNA);
    return 1;
}

void Xe_SignWin32::Release() {
    // This has to come while m_pOwner is still set, because a form image is handed back through
    // the owner's form.
    ReleaseBkImage();
    m_pImage.reset();
    if (m_hCanvasDC) {
        SelectObject(m_hCanvasDC, m_hFirstBitmap);
        DeleteDC(m_hCanvasDC);
        m_hCanvasDC = nullptr;
    }
    m_hSelected = nullptr;
    // The bitmaps are deleted after the context is gone, so neither is still selected.
    for (HBITMAP* b : {&m_hCanvas, &m_hLoaded}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    m_pCanvasBits = m_pLoadedBits = nullptr;
    // With the owner cleared before DestroyWindow, messages sent while the window ends go to
    // DefWindowProc in WindowProc and not to handlers that use the owner.
    m_pOwner = nullptr;
    // PostNcDestroy acts only with this flag set, so it must be set before the window is
    // destroyed.
    m_bReleased = true;
    if (m_hWnd) {
        // The window's end deletes the object (PostNcDestroy).
        DestroyWindow();
        return;
    }
    // Without a window no PostNcDestroy will come, so the same choice is made here: delete now, or
    // leave it to the outermost WindowProc on the stack. The caller must not use the object after
    // Release.
    if (m_nDepth == 0)
        delete this;
    else
        m_bDeleteLater = true;
}

void Xe_SignWin32::PostNcDestroy() {
    // A window destroyed before Release leaves the object alive, and Release later ends it by its
    // path without a window.
    if (!m_bReleased) return;
    if (m_nDepth == 0)
        delete this;
    else
        m_bDeleteLater = true;
}

LRESULT Xe_SignWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Counts nested messages. If an event raised by a handler ends in Release at depth 1, deletion
    // is only noted; the handler returns to a live object and the delete happens below when the
    // depth is 0 again.
    ++m_nDepth;
    const LRESULT result = m_pOwner ? CWnd::WindowProc(message, wParam, lParam)
                                    : DefWindowProc(message, wParam, lParam);
    --m_nDepth;
    if (m_nDepth == 0 && m_bDeleteLater) delete this;
    // The result is a local, because the object may just have been deleted.
    return result;
}

int Xe_SignWin32::Ready() const {
    // Focus and right-button events are raised only for a pad that has an owner inside a container
    // and whose IsInit() is false.
    return m_pOwner && m_pOwner->GetOwnerContainer() && !m_pOwner->IsInit();
}

DWORD Xe_SignWin32::GetCreateStyle(DWORD* exStyle) const {
    const Xe_Sign* c = m_pOwner;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    *exStyle = 0;
    if (!c->GetEnable()) style |= WS_DISABLED;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    // A border of 0 adds nothing and 1 adds a plain line; any other value adds the sunken client
    // edge as well.
    switch (c->GetBorder()) {
    case 0:
        break;
    case 1:
        style |= WS_BORDER;
        break;
    default:
        style |= WS_BORDER;
        *exStyle |= WS_EX_CLIENTEDGE;
        break;
    }
    return style;
}

// ---- the canvas

Xe_SignWin32::Colours Xe_SignWin32::CurrentColours() const {
    // The colours are worked out anew at each call, so a changed colour or enabled state counts
    // the next time they are asked for.
    Xe_Sign* c = m_pOwner;
    Xe_PlatformGlobal* global = GlobalOf(c->GetOwnerContainer());
    if (c->GetEnable())
        return Colours{GetRGBColor(c->GetRealColor(), global),
                       GetRGBColor(c->GetRealBKColor(), global)};
    return Colours{GetRGBColor(c->GetRealDisableColor(), global),
                   GetRGBColor(c->GetRealDisableBKColor(), global)};
}

LONG Xe_SignWin32::GetBitsSize(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Whole bytes first, then up to a multiple of 4: width 33 gives 5 and then 8, so 10 rows take
    // 80 bytes. This must agree with RowBytes, since the same bits are sized by both.
    int64_t stride = ((int64_t)width + 7) / 8;
    if (stride % 4) stride += 4 - stride % 4;
    const int64_t size = stride * height;
    // A size beyond what a LONG holds is capped rather than wrapped to a negative number.
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : (LONG)size;
}

HBITMAP Xe_SignWin32::CreateMonoBitmap(int width, int height, BYTE** bits) const {
    *bits = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    // A positive height makes the rows bottom-up, the order of the BMP data, so rows can be copied
    // in and out without turning them over.
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 2;
    info.header.biClrImportant = 2;
    const Colours colours = CurrentColours();
    // The order of the table fixes the meaning of the bits everywhere else: 0 is stroke, 1 is
    // background.
    info.colours[0] = Quad(colours.stroke);
    info.colours[1] = Quad(colours.background);
    HDC dc = ::GetDC(m_hWnd);
    void* p = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    ::ReleaseDC(m_hWnd, dc);
    if (!bitmap || !p) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    // Every pixel background: bit 1. The bits are set, not painted, so that a stroke
    // colour equal to the background still leaves an empty canvas.
    std::memset(p, 0xFF, (size_t)RowBytes(width) * (size_t)height);
    *bits = static_cast<BYTE*>(p);
    return bitmap;
}

void Xe_SignWin32::CreateCanvas() {
    HDC dc = ::GetDC(m_hWnd);
    m_hCanvasDC = CreateCompatibleDC(dc);
    ::ReleaseDC(m_hWnd, dc);
    // Kept so that it can be selected again whenever a canvas bitmap has to leave the context.
    m_hFirstBitmap = GetCurrentObject(m_hCanvasDC, OBJ_BITMAP);
    FitCanvas();
    const Colours colours = CurrentColours();
    SetBkColor(m_hCanvasDC, colours.background);
    SetTextColor(m_hCanvasDC, colours.stroke);
    SelectIntoCanvas(Picture());
}

void Xe_SignWin32::SelectIntoCanvas(HBITMAP bitmap) {
    if (!m_hCanvasDC || bitmap == m_hSelected) return;
    // Null stands for no picture and brings back the context's first bitmap. Selecting only
    // through this method keeps m_hSelected true to what the context holds.
    SelectObject(m_hCanvasDC, bitmap ? (HGDIOBJ)bitmap : m_hFirstBitmap);
    m_hSelected = bitmap;
}

void Xe_SignWin32::FitCanvas() {
    if (!m_hCanvasDC) return;
    const int maxSide = Xe_SignSettings::Get().GetMaxSide();
    // Each side is limited on its own: with the default limit of 8192, a pad 10000 by 300 gets a
    // canvas of 8192 by 300.
    const int width = std::min(m_pOwner->GetWidth(), maxSide);
    const int height = std::min(m_pOwner->GetHeight(), maxSide);
    // A pad of no size keeps what it has.
    if (width <= 0 || height <= 0) return;
    if (m_hCanvas && width == m_nCanvasBitmapWidth && height == m_nCanvasBitmapHeight) return;
    BYTE* bits = nullptr;
    // The new bitmap is made before the old one is touched, so a failure leaves the old canvas and
    // its strokes in use.
    HBITMAP canvas = CreateMonoBitmap(width, height, &bits);
    if (!canvas) return;
    if (m_hCanvas) {
        // A smaller pad loses what lies beyond its right and bottom edges; a larger one gains
        // background there, as the new bitmap starts with every bit at 1.
        CopyTopLeft(m_pCanvasBits, m_nCanvasBitmapWidth, m_nCanvasBitmapHeight, bits, width,
                    height);
        // The old bitmap must leave the context before it can be deleted. The new one is not
        // selected here; callers do that with SelectIntoCanvas(Picture()).
        if (m_hSelected == m_hCanvas) SelectIntoCanvas(nullptr);
        DeleteObject(m_hCanvas);
    }
    m_hCanvas = canvas;
    m_pCanvasBits = bits;
    m_nCanvasBitmapWidth = width;
    m_nCanvasBitmapHeight = height;
}

void Xe_SignWin32::RenewColours() {
    // Works only while m_bRenewColours is set. The pixel bits are not touched: changing the two
    // table entries recolours every stroke at once.
    if (!m_bRenewColours || !m_hCanvasDC) return;
    const Colours colours = CurrentColours();
    const RGBQUAD table[2] = {Quad(colours.stroke), Quad(colours.background)};
    bool renewed = true;
    // Both bitmaps, so that whichever is drawn into next holds the colours the pen and
    // the paint use.
    const HBITMAP selected = m_hSelected;
    for (HBITMAP bitmap : {m_hCanvas, m_hLoaded}) {
        if (!bitmap) continue;
        // GDI reads and sets the colour table of the bitmap selected into the context, so each
        // bitmap has to be selected in turn.
        SelectIntoCanvas(bitmap);
        RGBQUAD before[2];
        if (GetDIBColorTable(m_hCanvasDC, 0, 2, before) != 2 ||
            SetDIBColorTable(m_hCanvasDC, 0, 2, table) != 2)
            renewed = false;
    }
    SelectIntoCanvas(selected);
    SetBkColor(m_hCanvasDC, colours.background);
    SetTextColor(m_hCanvasDC, colours.stroke);
    // If either table could not be changed the flag stays set, and the next call tries again.
    if (renewed) m_bRenewColours = 0;
}

void Xe_SignWin32::PrepareCanvas() {
    // Fitting comes first because it can replace the bitmap and leave none selected; the picture
    // is selected last for the drawing that follows. Data with its own size does not follow the
    // pad, so the canvas is not fitted then.
    if (!m_bOwnSizeData) FitCanvas();
    RenewColours();
    SelectIntoCanvas(Picture());
}

int Xe_SignWin32::GetCanvasWidth() const {
    // The second test matters when there is no picture at all: Picture() and m_hLoaded could both
    // be null and compare equal, and the loaded size would be taken.
    return Picture() == m_hLoaded && m_hLoaded ? m_nLoadedWidth : m_nCanvasBitmapWidth;
}

int Xe_SignWin32::GetCanvasHeight() const {
    return Picture() == m_hLoaded && m_hLoaded ? m_nLoadedHeight : m_nCanvasBitmapHeight;
}

const BYTE* Xe_SignWin32::GetCanvasBits() const {
    return Picture() == m_hLoaded && m_hLoaded ? m_pLoadedBits : m_pCanvasBits;
}

void Xe_SignWin32::DropLoaded() {
    if (!m_hLoaded) return;
    // A selected bitmap cannot be deleted, so it leaves the context first. m_bOwnSizeData is left
    // to the callers, which set it to 0 beforehand.
    if (m_hSelected == m_hLoaded) SelectIntoCanvas(nullptr);
    DeleteObject(m_hLoaded);
    m_hLoaded = nullptr;
    m_pLoadedBits = nullptr;
}

void Xe_SignWin32::ClearCanvas() {
    m_bHasSignature = 0;
    m_bLoaded = 0;
    m_bOwnSizeData = 0;
    // The picture is the canvas again: data of another size is let go.
    DropLoaded();
    // The canvas is fitted before it is wiped, so that the fill covers the bitmap of the present
    // size. PrepareCanvas fits it only because m_bOwnSizeData is already 0.
    PrepareCanvas();
    if (m_pCanvasBits)
        std::memset(m_pCanvasBits, 0xFF,
                    (size_t)RowBytes(m_nCanvasBitmapWidth) * (size_t)m_nCanvasBitmapHeight);
    m_pOwner->Redraw(1);
}

void Xe_SignWin32::WriteBitmapData(Xe_Buffer& data) {
    // A resize since the last stroke is taken up here, so the data has the pad's present size
    // unless loaded data brought its own.
    if (!m_bOwnSizeData) FitCanvas();
    const int width = GetCanvasWidth(), height = GetCanvasHeight();
    const BYTE* bits = GetCanvasBits();
    // Without a bitmap this is 0, and the result is a header alone with width and height 0. A
    // picture of 100 by 50 has rows of 16 bytes and gives 800.
    const LONG n = bits ? GetBitsSize(width, height) : 0;
    BYTE header[XE_SIGN_HEADER_SIZE] = {};
    // BMP fields are little-endian; the bytes are placed one by one, so neither the machine's byte
    // order nor the field's alignment matters.
    auto put16 = [&](int at, uint32_t v) {
        header[at] = (BYTE)(v & 0xFF);
        header[at + 1] = (BYTE)((v >> 8) & 0xFF);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    // 72 dots per inch in dots per metre (1829), whatever the screen.
    const uint32_t resolution = (uint32_t)Xe_MulDiv(72, 2540, 100);
    header[0] = 'B';
    header[1] = 'M';
    put32(2, (uint32_t)(XE_SIGN_HEADER_SIZE + n));
    put32(10, XE_SIGN_HEADER_SIZE);
    put32(14, 40);
    put32(18, (uint32_t)(bits ? width : 0));
    put32(22, (uint32_t)(bits ? height : 0));
    put16(26, 1);
    put16(28, 1);
    put32(34, (uint32_t)n);
    put32(38, resolution);
    put32(42, resolution);
    put32(46, 2);
    put32(50, 2);
    // Colour 0 black, colour 1 white, whatever the pad shows.
    header[58] = header[59] = header[60] = 0xFF;
    data.Append(header, XE_SIGN_HEADER_SIZE);
    // The bits go out unchanged, as they already have the BMP row order and padding. Bit 0, the
    // stroke, reads as black through the table above.
    if (n > 0) data.Append(bits, n);
}

void Xe_SignWin32::LoadBitmapData(const BYTE* data, size_t size) {
    // The rows are copied only as far as both the data and the bitmap hold them.
    int width = 0, height = 0;
    // Data that is not a signature changes nothing: the present picture and the flags stay.
    if (!Xe_Sign::IsSignatureData(data, size, &width, &height)) return;
    const size_t rows = (size_t)GetBitsSize(width, height);
    const BYTE* pixels = data + XE_SIGN_HEADER_SIZE;
    m_bHasSignature = 1;
    m_bLoaded = 1;
    m_bOwnSizeData = 0;
    if (width == m_pOwner->GetWidth() && height == m_pOwner->GetHeight()) {
        FitCanvas();
        // FitCanvas may have kept another size, for instance when the limit on a side is below the
        // pad's width or the new bitmap could not be made. The data then gets a bitmap of its own
        // below.
        if (m_hCanvas && m_nCanvasBitmapWidth == width && m_nCanvasBitmapHeight == height) {
            RenewColours();
            std::memcpy(m_pCanvasBits, pixels, rows);
            SelectIntoCanvas(m_hCanvas);
            m_pOwner->Redraw(1);
            return;
        }
    }
    DropLoaded();
    RenewColours();
    // The bitmap takes the present colours when it is made, so it needs no renewal of its own.
    m_hLoaded = CreateMonoBitmap(width, height, &m_pLoadedBits);
    if (m_hLoaded) {
        m_nLoadedWidth = width;
        m_nLoadedHeight = height;
        // Set only once the bitmap exists. From then on the canvas is not fitted to the pad until
        // ClearCanvas or another load resets the flag.
        m_bOwnSizeData = 1;
        std::memcpy(m_pLoadedBits, pixels, rows);
    }
    SelectIntoCanvas(Picture());
    m_pOwner->Redraw(1);
}

// ---- background image

void Xe_SignWin32::ReleaseBkImage() {
    if (!m_hBkImage) return;
    if (m_nBkImageKind == 0) {
        DeleteObject(m_hBkImage);
    } else if (Xe_Container* form = m_pOwner ? m_pOwner->GetOwnerContainer() : nullptr) {
        // The form's image cache keeps it; a form already gone has taken it along.
        if (Xe_Object::IsValid(form)) form->DestroyBitmap(m_hBkImage);
    }
    m_hBkImage = nullptr;
}

int Xe_SignWin32::LoadBkImage(int kind, const Xe_WString& name) {
    HBITMAP image = nullptr;
    // An empty name loads nothing and passes, which removes the present image.
    if (!name.IsEmpty()) {
        if (kind == -1) {
            Xe_Container* form = m_pOwner->GetOwnerContainer();
            image = form ? form->CreateBitmap(name) : nullptr;
        } else {
            const int scheme = name.Find(u"://");
            const Xe_WString path = scheme > 0 ? name.Mid(scheme + 3) : name;
            image = (HBITMAP)LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        }
        // The old image is still in place here, so a failed load leaves the background as it was.
        if (!image) return 0;
    }
    ReleaseBkImage();
    // Stored after ReleaseBkImage, which needs the old kind to know how the old image is let go.
    m_nBkImageKind = kind;
    m_hBkImage = image;
    m_pOwner->Redraw(1);
    m_bHasBackground = name.IsEmpty() ? 0 : 1;
    return 1;
}

// ---- strokes

void Xe_SignWin32::DrawStroke(HDC dc, int width, POINT from, POINT to, COLORREF colour) {
    // A negative start means there is no point to draw from. A segment from (5, 3) to (-2, 3) is
    // drawn, but the next one, from (-2, 3) back to (4, 3), is skipped.
    if (!dc || from.x < 0 || from.y < 0) return;
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    const POINT line[2] = {from, to};
    Polyline(dc, line, 2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Xe_SignWin32::DrawSegment(POINT from, POINT to) {
    HDC dc = ::GetDC(m_hWnd);
    // Drawn straight on the window, so the stroke follows the pointer without a repaint for each
    // move.
    DrawStroke(dc, kStrokeWidth, from, to, m_stroke);
    ::ReleaseDC(m_hWnd, dc);
    // The pen's colour is matched to the bitmap's two table entries, so the colours must be
    // renewed before the same segment is drawn into it.
    PrepareCanvas();
    DrawStroke(m_hCanvasDC, kStrokeWidth, from, to, m_stroke);
}

void Xe_SignWin32::OnLButtonDown(UINT, POINT pt) {
    Xe_Sign* c = m_pOwner;
    m_bDrawing = 1;
    // Read before the flag is set, since the first stroke needs a full repaint at the end.
    const bool first = !m_bHasSignature;
    m_bHasSignature = 1;
    if (::GetFocus() != m_hWnd) {
        // SetFocus runs the focus handlers and the events they raise, which may end the control.
        // The weak pointer shows afterwards whether it still lives, and only then is the owner
        // used again.
        const std::weak_ptr<int> alive = c->Life();
        SetFocus();
        if (alive.expired() || !m_pOwner) return;
    }
    // With the capture, moves and the button's release also arrive when the pointer is outside the
    // pad.
    SetCapture();
    m_last = pt;
    // Taken once for the whole stroke, so every segment has the same colour even if the control's
    // colour changes meanwhile.
    m_stroke = GetRGBColor(c->GetRealColor(), GlobalOf(c->GetOwnerContainer()));
    // The segment runs from the point to itself, so a click without a move goes through the same
    // drawing.
    DrawSegment(m_last, pt);
    // Until now the pad showed its prompt; the repaint takes it away and draws the canvas instead.
    if (first) c->Redraw(1);
}

void Xe_SignWin32::OnMouseMove(UINT, POINT pt) {
    if (!m_bDrawing) return;
    DrawSegment(m_last, pt);
    // The end becomes the next start, so moves to (14, 12) and (20, 12) after a press at (10, 10)
    // give two joined segments.
    m_last = pt;
}

void Xe_SignWin32::OnLButtonUp(UINT, POINT) {
    m_bDrawing = 0;
    // A negative x is the mark DrawStroke refuses, so nothing can be joined to the finished
    // stroke.
    m_last.x = -1;
    ReleaseCapture();
}

void Xe_SignWin32::OnCaptureChanged(HWND) {
    // The stroke goes on until the button is released.
    Default();
}

// ---- painting

void Xe_SignWin32::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc) return;
    Xe_Sign* c = m_pOwner;
    RECT client;
    GetClientRect(&client);
    // The whole image is stretched to the control's size, not tiled or centred. Later steps leave
    // out their colour fill when m_bHasBackground is set, so that it stays visible.
    if (m_bHasBackground && m_hBkImage) {
        BITMAP bm{};
        GetObjectW(m_hBkImage, sizeof bm, &bm);
        HDC image = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(image, m_hBkImage);
        StretchBlt(dc, 0, 0, c->GetWidth(), c->GetHeight(), image, 0, 0, bm.bmWidth, bm.bmHeight,
                   SRCCOPY);
        SelectObject(image, old);
        DeleteDC(image);
    }
    const Colours colours = CurrentColours();
    RenewColours();
    // Strokes made on the pad are always shown. Loaded data is shown only if the control allows
    // it; otherwise its replacement text is drawn like a prompt.
    if (m_bHasSignature && (!m_bLoaded || c->IsDisplaySignedData())) {
        const COLORREF oldBk = SetBkColor(dc, colours.background);
        const COLORREF oldText = SetTextColor(dc, colours.stroke);
        if (!m_bHasBackground) Fill(dc, client, colours.background);
        // Fitting may delete the old canvas bitmap, so the handle is taken from Picture() only
        // after it.
        if (!m_bOwnSizeData) FitCanvas();
        const HBITMAP picture = Picture();
        // The picture leaves the canvas context while it is drawn from.
        SelectIntoCanvas(nullptr);
        // Only what the client area shows; a size of 0 would mean the whole picture.
        const int width = std::min(GetCanvasWidth(), (int)client.right);
        const int height = std::min(GetCanvasHeight(), (int)client.bottom);
        if (width > 0 && height > 0)
            DrawMaskedBitmap(dc, picture, 0, 0, colours.background, colours.stroke, 0, 0, width,
                             height);
        // Back into the context, so that the next stroke finds its picture selected.
        SelectIntoCanvas(picture);
        SetBkColor(dc, oldBk);
        SetTextColor(dc, oldText);
    } else {
        HFONT font = c->GetFont();
        // The control's own font comes first and the form's second; with neither, the context's
        // font is used.
        if (!font && c->GetOwnerContainer()) font = c->GetOwnerContainer()->GetFont();
        const Xe_WString text = m_bHasSignature ? c->GetDisplaySignedDataText() : c->GetText();
        SetBkMode(dc, TRANSPARENT);
        DrawPrompt(dc, text, font, client);
    }
    EndPaint(m_hWnd, &ps);
}

void Xe_SignWin32::DrawPrompt(HDC dc, const Xe_WString& prompt, HFONT font, RECT rect) {
    Xe_Sign* c = m_pOwner;
    Xe_WString text = prompt;
    // DrawTextW is not asked to expand tabs, so each one is written as eight spaces before
    // measuring and drawing.
    text.Replace(u"\t", u"        ");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const Colours colours = CurrentColours();
    const bool transparent = !c->GetSettedBKColor();
    if (!m_bHasBackground) Fill(dc, rect, colours.background);
    // The inset comes after the fill, so the colour reaches the edges while the text keeps 2
    // pixels away from them.
    InflateRect(&rect, -2, -2);
    const COLORREF oldBk = SetBkColor(dc, colours.background);
    const int oldMode = transparent ? SetBkMode(dc, TRANSPARENT) : GetBkMode(dc);
    const COLORREF oldText = SetTextColor(dc, colours.stroke);
    // The words are compared with case: "center" falls back to the left.
    const Xe_WString align = c->GetAlignText();
    UINT format = DT_NOPREFIX;
    if (xe_strcmpW(align, u"Center") == 0)
        format |= DT_CENTER;
    else if (xe_strcmpW(align, u"Right") == 0)
        format |= DT_RIGHT;
    const UINT wrap = c->IsWordWrap() ? DT_WORDBREAK : 0;
    RECT measured = rect;
    // DT_CALCRECT draws nothing and only changes the rectangle, hence the copy. The wrap flag must
    // be the same as in the real call, or the height would not fit the drawn lines.
    DrawTextW(dc, text, -1, &measured, format | DT_CALCRECT | wrap);
    const int h = measured.bottom - measured.top;
    const int top = rect.top, bottom = rect.bottom;
    const Xe_WString valign = c->GetValignText();
    if (valign.CompareNoCase(u"middle") == 0) {
        // From 2 to 102 with a text height of 20 the top is 2 + (100 - 20) / 2 = 42. A text of 120
        // gives -8 and runs over both edges by the same amount.
        rect.top = top + ((bottom - top) - h) / 2;
        rect.bottom = rect.top + h;
    } else if (valign.CompareNoCase(u"bottom") == 0) {
        // Text higher than the space keeps its last line in view and is cut at the top. Words
        // other than these two leave the text at the top.
        rect.top = bottom - h;
        rect.bottom = bottom;
    }
    DrawTextW(dc, text, -1, &rect, format | wrap);
    SetBkColor(dc, oldBk);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    if (font) SelectObject(dc, oldFont);
}

void Xe_SignWin32::OnNcPaint() {
    // The standard frame is painted first, so that the control's own border lies on top of it.
    Default();
    XeComPaintBorder(m_hWnd, m_pOwner, m_pOwner->GetBorder());
}

// ---- saving

int Xe_SignWin32::SaveBmp(const Xe_WString& path) {
    Xe_Buffer data;
    WriteBitmapData(data);
    if (m_pOwner->IsCompress()) {
        Xe_Compress compress;
        Xe_Buffer framed;
        // Anything but 0 is a failure, and no file is written then.
        if (compress.Encode(data, framed, 1, -1) != 0) return 0;
        data = framed;
    }
    const int length = data.GetLength();
    // Only a write of the full length counts as saved; an empty path is refused before the writer
    // is called.
    return !path.IsEmpty() && Xe_File::WriteFile(path, (const char*)data, length) == length ? 1 : 0;
}

int Xe_SignWin32::SaveThroughKit(const Xe_WString& path, int format, bool gray) {
    Xe_Buffer data;
    // The kit reads BMP bytes only, so the picture goes through the same data as SaveBmp,
    // uncompressed. The file is therefore black on white whatever colours the pad shows.
    WriteBitmapData(data);
    // The picture of an earlier save is let go before a new one is built, so two are not held at
    // once.
    m_pImage.reset();
    m_pImage = std::make_unique<Xe_SignImage>((const BYTE*)data, (size_t)data.GetLength(),
                                              Xe_SignImage::FORMAT_BMP);
    if (!m_pImage->IsValid()) {
        // The text is taken before the reset, because GetLastError points into the image object.
        const Xe_WString text(m_pImage->GetLastError(), -1, 0);
        m_pImage.reset();
        MessageBoxW(m_hWnd, text, nullptr, MB_OK);
        return 0;
    }
    // It has to run before Save, which looks at the gray flag to write a JPEG with one component.
    if (gray) m_pImage->GrayScale();
    // A failed save gives 0 without a message box, unlike a picture that could not be read; its
    // text stays in m_pImage.
    return m_pImage->Save(path, format) ? 1 : 0;
}

int Xe_SignWin32::SaveJpeg(const Xe_WString& path) {
    return SaveThroughKit(path, Xe_SignImage::FORMAT_JPG, true);
}

int Xe_SignWin32::SaveGif(const Xe_WString& path) {
    // Graying is left out because the data is pure black and white, which it would not change; the
    // palette needs just those two colours.
    return SaveThroughKit(path, Xe_SignImage::FORMAT_GIF, false);
}

// ---- events

void Xe_SignWin32::FireButtonEvent(int eventId, POINT pt) {
    if (!Ready()) return;
    Xe_VariantList args;
    // The handler gets x first and then y, in client coordinates as the mouse message gives them.
    // Its result is not used.
    args.Add(Xe_Variant((LONG)pt.x));
    args.Add(Xe_Variant((LONG)pt.y));
    Xe_Variant result;
    m_pOwner->FireEvent(eventId, &args, &result);
}

void Xe_SignWin32::OnRButtonDown(UINT, POINT pt) {
    FireButtonEvent(XE_EVENT_ONRBUTTONDOWN, pt);
}

void Xe_SignWin32::OnRButtonUp(UINT, POINT pt) {
    FireButtonEvent(XE_EVENT_ONRBUTTONUP, pt);
}

void Xe_SignWin32::OnSetFocus(HWND) {
    if (!Ready()) return;
    Default();
    const Xe_ComFocusContext context = XeComFocusContext(m_pOwner);
    if (!context.Complete() || XeComFocusGainMuted(context)) return;
    // Recorded before the event is raised, so a handler already finds this window as the focused
    // one.
    XeComRecordFocused(context, m_hWnd);
    if (m_pOwner) m_pOwner->FireEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
}

void Xe_SignWin32::OnKillFocus(HWND next) {
    if (!Ready()) return;
    Default();
    Xe_Sign* c = m_pOwner;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete()) return;
    // Worked out before any event is raised, so a handler that moves the focus does not change how
    // this loss is judged.
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
    // Nothing while the form moves the focus itself, or to a window of the pad's own.
    if (XeComFocusLossMuted(context, m_hWnd) || (next && ::IsChild(m_hWnd, next))) return;
    // The events below may end the control. After each step that can run a handler the weak
    // pointer is tested first, and only then are members and the owner used.
    const std::weak_ptr<int> alive = c->Life();
    if (!loss.toForm) {
        XeComRaiseKillFocus(c, context.global, loss.inside);
        if (alive.expired() || !m_pOwner) return;
    }
    // The new window is recorded only when the loss is not marked as inside.
    if (!loss.inside) XeComRecordFocused(context, next);
    if (alive.expired() || !m_pOwner) return;
    // Comes last, after the kill-focus event, and is sent without comparing values here.
    c->NotifyValueChanged();
}
