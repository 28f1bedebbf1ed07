// The start image of the start-up window: the program's bitmap or a picture file
// at the screen's resolution, centred on the screen.
#include <filesystem>
#include <string>

#include <xeport/file.h>
#include <xeport/icon.h>
#include <xeport/sysparams.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/XeHostWindows.h"

namespace {

// HIMETRIC units are hundredths of a millimetre, and an inch is 25.4 mm.
constexpr int kHimetricPerInch = 2540;

// Needs the pixel size to be set already. An image 400 wide on a screen of 1920 gets the offset
// 760; one as large as the screen or larger gets 0 and so starts at the corner, never at a
// negative offset.
void Centre(Xe_StartImage& image) {
    const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
    image.m_nOffsetX = image.m_nWidth < screenW ? (screenW - image.m_nWidth) / 2 : 0;
    image.m_nOffsetY = image.m_nHeight < screenH ? (screenH - image.m_nHeight) / 2 : 0;
}

} // namespace

// The bitmap is deleted only when it is owned, while the picture's reference is always this
// object's to release.
Xe_StartImage::~Xe_StartImage() {
    if (m_pPicture) m_pPicture->Release();
    if (m_bOwnsBitmap && m_hBitmap) ::DeleteObject(m_hBitmap);
}

// The old image is dropped and every size reset before anything is loaded, so after a failure the
// previous image is gone, not kept. A null or empty path picks the built-in bitmap.
BOOL Xe_StartImage::Load(const WCHAR* path) {
    if (m_pPicture) {
        m_pPicture->Release();
        m_pPicture = nullptr;
    }
    // Has to come before m_bOwnsBitmap is set below, since it asks about the old bitmap.
    if (m_bOwnsBitmap && m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_nWidth = m_nHeight = m_nOffsetX = m_nOffsetY = 0;
    m_nHimetricWidth = m_nHimetricHeight = 0;
    m_strPath = path;
    m_bOwnsBitmap = 1;
    if (!path || !*path) {
        m_hBitmap = ::LoadBitmapW(nullptr, u"IDB_STARTUP");
        BITMAP bm{};
        if (!m_hBitmap || !::GetObjectW(m_hBitmap, sizeof bm, &bm)) return FALSE;
        m_nWidth = bm.bmWidth;
        m_nHeight = bm.bmHeight;
        Centre(*this);
        return TRUE;
    }
    std::u16string full(path);
    // A path without a drive or scheme is the current folder's; here a path from
    // the root ("/...") stands as it is too.
    if (full.find(u':') == std::u16string::npos && full[0] != u'/' && full[0] != u'\\') {
        // With the error code a failed lookup gives an empty folder instead of an exception, and
        // the path is then used as it was given.
        std::error_code error;
        std::u16string dir = std::filesystem::current_path(error).u16string();
        if (!dir.empty() && dir.back() != u'\\' && dir.back() != u'/') dir += u'\\';
        full = dir + full;
    }
    IPicture* picture = nullptr;
    if (FAILED(::OleLoadPicturePath(full.data(), nullptr, 0, 0, IID_IPicture, (void**)&picture)) || !picture)
        return FALSE;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // Stored only after the load succeeded; the reference now belongs to this object until the
    // next Load or the destructor.
    m_pPicture = picture;
    m_nHimetricWidth = w;
    m_nHimetricHeight = h;
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX), dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // Adding half the divisor rounds to the nearest pixel: a width of 1000 at 96 dpi is (96000 +
    // 1270) / 2540 = 38, where plain division would give 37. The product is taken in long long
    // because it can exceed an int.
    m_nWidth = (int)(((long long)w * dpiX + kHimetricPerInch / 2) / kHimetricPerInch);
    m_nHeight = (int)(((long long)h * dpiY + kHimetricPerInch / 2) / kHimetricPerInch);
    Centre(*this);
    return TRUE;
}

// Draws at the DC's origin; the offsets from Centre are not applied here, so placing the image is
// left to the caller. A picture takes precedence over the bitmap, and with neither nothing is
// drawn.
void Xe_StartImage::Paint(HDC dc) {
    if (m_pPicture) {
        HPALETTE palette = nullptr;
        OLE_HANDLE handle = 0;
        if (SUCCEEDED(m_pPicture->get_hPal(&handle))) palette = (HPALETTE)(UINT_PTR)handle;
        HPALETTE before = palette ? ::SelectPalette(dc, palette, FALSE) : nullptr;
        if (palette) ::RealizePalette(dc);
        // Pictures here cannot tell whether they are transparent, so every one is
        // laid over the window colour first and its holes never show what was on
        // the screen before.
        HDC memory = ::CreateCompatibleDC(dc);
        // Made from dc, not from memory: a new memory DC holds a monochrome bitmap, and one
        // compatible with it would lose the colours.
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, m_nWidth, m_nHeight);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        RECT all{0, 0, m_nWidth, m_nHeight};
        HBRUSH window = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
        ::FillRect(memory, &all, window);
        ::DeleteObject(window);
        // HIMETRIC coordinates run upwards, so the source starts at the full height and goes down
        // by a negative height. Without this the picture would come out upside down.
        m_pPicture->Render(memory, 0, 0, m_nWidth, m_nHeight, 0, m_nHimetricHeight, m_nHimetricWidth,
                           -m_nHimetricHeight, nullptr);
        ::BitBlt(dc, 0, 0, m_nWidth, m_nHeight, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        if (before) ::SelectPalette(dc, before, FALSE);
        return;
    }
    if (!m_hBitmap) return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_hBitmap);
    ::BitBlt(dc, 0, 0, m_nWidth, m_nHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
