// Saving what a form shows on the screen as a bitmap file: the screen area of the form
// window, cut to what its parent windows show, written whole or not at all.
#include <xeport/wingdi.h>

#include <vector>

#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormScreen.h"
#include "XePlatformLib/Xe_FormWin32.h"

// Answers the part of the window to copy, in screen coordinates, by cutting its rectangle to the
// client area of each parent in turn. The result may have no area or a negative width when the
// window lies outside a parent, so callers must test the size before using it.
RECT Xe_ScreenCaptureRect(Xe_Form& form, HWND hwnd) {
    RECT rect;
    ::GetWindowRect(hwnd, &rect);
    HWND contextWindow = nullptr;
    // Set when the form's context was opened as a dialog or an open window. The context's own
    // window is then taken with its frame, and the walk up the parents ends there.
    bool whole = false;
    if (auto* context = dynamic_cast<Xe_Form*>(form.GetWindowContext())) {
        if (Xe_FormWin32* wnd = context->GetFormWnd()) {
            contextWindow = wnd->GetDefaultHandle();
            const Xe_WString& type = context->GetOpenTypeText();
            whole = type.CompareNoCase(u"Dialog") == 0 || type.CompareNoCase(u"Open") == 0;
        }
    }
    if (whole && hwnd == contextWindow) return rect;
    const HWND desktop = GetDesktopWindow();
    for (HWND up = ::GetParent(hwnd); up; up = ::GetParent(up)) {
        RECT client;
        ::GetClientRect(up, &client);
        // Converts both corners of the client rectangle to screen coordinates, so they can be
        // compared with the window rectangle.
        MapWindowPoints(up, nullptr, (LPPOINT)&client, 2);
        // A rectangle wider than the parent takes both of the parent's sides: 100 to 900 inside
        // 200 to 700 becomes 200 to 700. A narrower one loses only what passes the right side: 600
        // to 900 becomes 600 to 700.
        if (rect.right - rect.left > client.right - client.left) {
            rect.left = client.left;
            rect.right = client.right;
        } else if (rect.right > client.right) {
            rect.right = client.right;
        }
        if (rect.bottom > client.bottom) rect.bottom = client.bottom;
        // Tested after the cut, so the last window reached still limits the picture.
        if (up == desktop || (whole && up == contextWindow)) break;
    }
    return rect;
}

// Writes the bitmap as a BMP file and answers 1 only if every byte was written, else 0. The bitmap
// must not be selected into any DC when this is called, because GetDIBits requires that.
int Xe_Form::DDB2DIB(HDC dc, HBITMAP bitmap, const Xe_WString& fileName) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm)) return 0;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    int bits = bm.bmPlanes * bm.bmBitsPixel;
    // Depths above 8 bits are stored as 24-bit, which needs no colour table.
    if (bits > 8) bits = 24;
    header.biBitCount = (WORD)bits;
    // One 4-byte entry per colour: an 8-bit picture needs 256 * 4 = 1024 bytes, a 1-bit picture 8.
    const size_t colours = bits == 24 ? 0 : ((size_t)1 << bits) * 4;
    std::vector<BYTE> block(sizeof header + colours);
    memcpy(block.data(), &header, sizeof header);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    // With no pixel buffer this call only fills in the header, including the image size read next.
    if (!GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, nullptr, info, DIB_RGB_COLORS)) return 0;
    size_t image = info->bmiHeader.biSizeImage;
    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes a row.
    if (!image) image = (size_t)((bits * bm.bmWidth + 31) / 32) * 4 * (size_t)bm.bmHeight;
    const size_t infoBytes = sizeof header + colours;
    block.resize(infoBytes + image);
    // Resizing can move the block, so the earlier pointer must not be used any more.
    info = reinterpret_cast<BITMAPINFO*>(block.data());
    if (!GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, block.data() + infoBytes, info,
                   DIB_RGB_COLORS))
        return 0;

    BITMAPFILEHEADER file{};
    file.bfType = 19778; // "BM"
    // For a 24-bit picture of 5 by 2 pixels the pixels start at 14 + 40 = 54 and the file has 54 +
    // 32 = 86 bytes.
    file.bfSize = (DWORD)(14 + infoBytes + image);
    file.bfOffBits = (DWORD)(14 + infoBytes);
    std::vector<char> bytes(14 + block.size());
    // The 14 bytes of the file header, little-endian and packed.
    BYTE* p = reinterpret_cast<BYTE*>(bytes.data());
    // Writes the lowest byte first and moves p on, so the calls must follow the field order of the
    // header. 19778 is 0x4D42 and comes out as 0x42, 0x4D, the letters BM.
    auto put = [&p](DWORD value, int size) {
        for (int i = 0; i < size; ++i) *p++ = (BYTE)(value >> (8 * i));
    };
    put(file.bfType, 2);
    put(file.bfSize, 4);
    put(0, 2);
    put(0, 2);
    put(file.bfOffBits, 4);
    memcpy(bytes.data() + 14, block.data(), block.size());
    // Into a file beside the target that replaces it: the whole picture or nothing.
    return Xe_File::WriteFile(fileName, bytes.data(), (int)bytes.size()) == (int)bytes.size() ? 1
                                                                                             : 0;
}

// The outcome is in result, 1 for a written file and 0 otherwise; the return value is 0 in both
// cases. Setting result first makes the early exit report failure.
LONG Xe_Form::SaveScreen(const Xe_VariantList* args, Xe_Variant& result) {
    result = Xe_Variant((LONG)0);
    const Xe_WString fileName = args && args->Count() ? args->GetItemNN(0)->ToString() : Xe_WString();
    HWND hwnd = GetHandle();
    if (!hwnd || !IsWindow(hwnd)) return 0;
    const RECT rect = Xe_ScreenCaptureRect(*this, hwnd);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    int written = 0;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        // Deselected before DDB2DIB, which reads the bitmap through GetDIBits.
        SelectObject(memory, old);
        written = DDB2DIB(memory, bitmap, fileName);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    result = Xe_Variant((LONG)written);
    return 0;
}
