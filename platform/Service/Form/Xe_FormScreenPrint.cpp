// Printing what a form shows on the screen: the picture of the form's visible area,
// scaled from the screen's resolution to the printer's and placed on one page below
// the form's title.
#include <xeport/globalmem.h>
#include <xeport/msgbox.h>
#include <xeport/print.h>
#include <xeport/event.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormScreen.h"
#include "XeClassLib/Xe_SysError.h"

namespace {

// Answers 1 when argument index equals a, 2 when it equals b, and 0 for anything else, so the
// caller can store the answer directly as a small code. Case does not count: "TOP" and "top" both
// match. A null list, or one too short to hold the index, gives 0 just as an unknown word does,
// and b may be null when only one word is accepted.
int TextEquals(const Xe_VariantList* args, int index, const char16_t* a, const char16_t* b) {
    if (!args || args->Count() <= index) return 0;
    const Xe_WString text = args->GetItemNN(index)->ToString();
    if (text.CompareNoCase(a) == 0) return 1;
    if (b && text.CompareNoCase(b) == 0) return 2;
    return 0;
}

// The owner may be null, as it is when the form has no window; the message box then simply has no
// owner.
void Tell(HWND owner, const char16_t* text) {
    MessageBoxW(owner, text, nullptr, MB_OK);
}

} // namespace

// Works out where the picture goes on the page and how large it becomes, in printer pixels. vAlign
// is 0 for centred, 1 for top and 2 for bottom; hAlign is 0 for centred, 1 for left and 2 for
// right, the codes Pack produces. An empty picture returns early with only the title scale filled
// in.
Xe_PrintLayout Xe_PrintLayout::Place(int pageWidth, int pageHeight, int width, int height,
                                     double scaleX, double scaleY, int vAlign, int hAlign,
                                     int textHeight) {
    Xe_PrintLayout out;
    // Taken before the fitting below lowers scaleY, so the title keeps its size however much the
    // picture shrinks.
    out.titleScale = scaleY;
    if (width <= 0 || height <= 0) return out;
    auto centred = [](int page, int extent, double scale) {
        return page / 2 - (int)(extent * scale) / 2;
    };
    // Lowering both scales by halves until the picture fits along one direction; a step
    // that would reach 0 fits the picture to the page instead, so it is never lost or
    // mirrored.
    auto fit = [&](int page, int extent, double& scale, double& other) {
        // A negative start means the scaled picture is wider than the page. With page 4960, extent
        // 1000 and scale 6.25 the start is 2480 - 3125 = -645; steps to 5.75 and 5.25 give -395
        // and -145, and 4.75 gives 105, which ends the loop.
        int at = centred(page, extent, scale);
        while (at < 0) {
            if (scale - 0.5 <= 0 || other - 0.5 <= 0) {
                // Reached when another half step would use up either scale. With page 400 and
                // extent 1000, scale 1.0 drops to 0.5 and still starts at -50, so the scale
                // becomes 400 / 1000 = 0.4 and the start 0. The other scale is only ever lowered
                // here, never raised.
                const double whole = (double)page / extent;
                scale = whole;
                if (other > whole) other = whole;
                return centred(page, extent, scale);
            }
            scale -= 0.5;
            other -= 0.5;
            at = centred(page, extent, scale);
        }
        return at;
    };
    int x = fit(pageWidth, width, scaleX, scaleY);
    int y = fit(pageHeight, height, scaleY, scaleX);
    // Measured after both fits, because each of them can lower both scales.
    out.width = (int)(width * scaleX);
    out.height = (int)(scaleY * height);
    // Top starts four text heights down and bottom ends four text heights above the page end: with
    // a page of 7000, text of 100 and a picture of 3000, y is 7000 - 400 - 3000 = 3600. It needs
    // out.height, so it must follow the line that sets it.
    if (vAlign == 1) y = 4 * textHeight;
    else if (vAlign == 2) y = pageHeight - 4 * textHeight - out.height;
    if (hAlign == 1) x = 0;
    else if (hAlign == 2) x = pageWidth - out.width;
    out.x = x;
    out.y = y;
    out.scaleX = scaleX;
    out.scaleY = scaleY;
    return out;
}

// Packs the script arguments into one number: bits 0 to 3 say whether to print without asking,
// bits 4 to 7 hold the vertical code and the bits from 8 up the horizontal one. "TRUE", "top",
// "right" gives ((2 * 16 + 1) << 4) | 1 = 529. With no arguments the default printer is used
// unasked; a first argument other than TRUE or 1 brings up the dialog.
int Xe_PrintLayout::Pack(const Xe_VariantList* args) {
    int printDefault = 1;
    if (args && args->Count() > 0) printDefault = TextEquals(args, 0, u"TRUE", u"1") ? 1 : 0;
    const int vAlign = TextEquals(args, 1, u"top", u"bottom");
    const int hAlign = TextEquals(args, 2, u"left", u"right");
    return ((hAlign * 16 + vAlign) << 4) | printDefault;
}

// The script entry only packs its arguments and calls the overload below. It answers 0 even when
// printing fails, since failures are reported there by message box.
LONG Xe_Form::PrintScreen(const Xe_VariantList* args, Xe_Variant&) {
    PrintScreen(Xe_Variant((LONG)Xe_PrintLayout::Pack(args)));
    return 0;
}

// Undoes Pack: for 529, 529 % 16 = 1 means no dialog, (529 >> 4) % 16 = 1 is top and 529 >> 8 = 2
// is right. The picture is taken first, then the printer is chosen, then one page is printed.
void Xe_Form::PrintScreen(const Xe_Variant& options) {
    const int packed = (int)options.ToInteger();
    const bool ask = packed % 16 != 1;
    const int vAlign = (packed >> 4) % 16;
    const int hAlign = packed >> 8;
    HWND hwnd = GetHandle();

    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = hwnd;
    // Fills in the default printer's hDevMode and hDevNames without showing a dialog. Both handles
    // belong to this function from here on, so each later exit has to free them.
    pd.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgW(&pd)) return; // no default printer
    pd.Flags = 0x14000c;

    // Half a second for the screen to settle, on the layer's clock.
    xeport::ClockSleep(500);
    // Checked after the wait, because the window can disappear during it. The release helper does
    // not exist yet, so the two printer handles are freed by hand.
    if (!hwnd || !IsWindow(hwnd)) {
        Tell(hwnd, u"Windows handle is NULL!");
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        return;
    }
    const RECT rect = Xe_ScreenCaptureRect(*this, hwnd);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // The clipped rectangle can be empty or even inverted, hence the size test. The bitmap is made
    // to match the screen DC, because a new memory DC holds a monochrome bitmap and would give a
    // monochrome picture.
    HBITMAP bitmap = width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    HDC printer = nullptr;
    HGLOBAL pixels = nullptr, header = nullptr;
    // The one cleanup for all exits below. It captures by reference, so it sees whatever printer,
    // pixels and header hold when it is called, including printer handles the dialog has replaced.
    // The screen DC stays open until then because its resolution is still needed for scaling.
    auto release = [&] {
        if (printer) DeleteDC(printer);
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        pd.hDevMode = pd.hDevNames = nullptr;
        if (pixels) GlobalFree(pixels);
        if (header) GlobalFree(header);
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    };
    if (!bitmap) {
        Tell(hwnd, u"Fail to Create Bitmap!");
        release();
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, old);

    // Four bytes per pixel is enough for 24-bit rows padded to a multiple of four: 5 pixels need
    // 15 bytes, padded to 16, and 20 are reserved. The cast keeps the product from overflowing
    // int.
    pixels = GlobalAlloc(GHND, (SIZE_T)width * height * 4);
    header = GlobalAlloc(GHND, sizeof(BITMAPINFO));
    if (!pixels || !header) {
        Tell(hwnd, u"PrintScreen : GlobalAlloc Failed");
        release();
        return;
    }
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(header));
    void* bits = GlobalLock(pixels);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, (UINT)height, bits, info, DIB_RGB_COLORS);

    // Asked only after the capture, so the dialog cannot appear in the picture. Cancelling ends
    // quietly, with no message.
    if (ask && !PrintDlgW(&pd)) {
        release();
        return;
    }
    // Ownership of a DC the dialog returned moves to printer, which release deletes.
    printer = pd.hDC;
    pd.hDC = nullptr;
    if (!printer && pd.hDevNames) {
        // The device the dialog settled on.
        if (auto* names = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames))) {
            // wDeviceOffset counts characters from the start of the structure, not bytes, so the
            // pointer is cast to WCHAR before the offset is added.
            printer = CreatePrinterDC(reinterpret_cast<const WCHAR*>(names) + names->wDeviceOffset);
            GlobalUnlock(pd.hDevNames);
        }
    }
    if (!printer) {
        Tell(hwnd, u"PrintScreen : CreatePrinterDC Failed");
        release();
        return;
    }
    Idle();
    // The name serves both as the print job's name and as the heading on the page, so a form
    // without title text gets a fixed one.
    const Xe_WString name = m_strTitleText.IsEmpty() ? Xe_WString(u"Kestrova") : m_strTitleText;
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name;
    if (StartDocW(printer, &doc) <= 0) {
        // The error is read before release, whose calls could overwrite it. No document has begun
        // at this point, so there is nothing to abort.
        Tell(hwnd, XeSysErrorStr((int)GetLastError()));
        release();
        return;
    }
    if (StartPage(printer) <= 0) {
        Tell(hwnd, u"PrintScreen : StartPage Failed");
        // Once StartDocW has succeeded, a failure must end the job with AbortDoc before release
        // deletes the DC.
        AbortDoc(printer);
        release();
        return;
    }
    // Divides the larger resolution by the smaller, so 96 against 600 gives 6.25. A resolution of
    // 0 or less counts as a scale of 1.
    auto ratio = [](int a, int b) {
        if (a <= 0 || b <= 0) return 1.0;
        const double r = a > b ? (double)a / b : (double)b / a;
        return r < 1.0 ? 1.0 : r;
    };
    const double scaleX = ratio(GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSX));
    const double scaleY = ratio(GetDeviceCaps(screen, LOGPIXELSY), GetDeviceCaps(printer, LOGPIXELSY));
    const int pageWidth = GetDeviceCaps(printer, HORZRES), pageHeight = GetDeviceCaps(printer, VERTRES);
    SIZE text{};
    // Measured in the font the printer DC starts with; this height is the unit for the top and
    // bottom margins in Place.
    GetTextExtentPoint32W(printer, name, name.GetLength(), &text);
    const Xe_PrintLayout at = Xe_PrintLayout::Place(pageWidth, pageHeight, width, height, scaleX,
                                                    scaleY, vAlign, hAlign, text.cy);
    if (StretchDIBits(printer, at.x, at.y, at.width, at.height, 0, 0, width, height, bits, info,
                      DIB_RGB_COLORS, SRCCOPY) == (int)GDI_ERROR) {
        Tell(hwnd, u"PrintScreen : StretchDIBits Failed");
        AbortDoc(printer);
        release();
        return;
    }
    // The height grows with the printer's resolution: a title scale of 6.25 gives 75 printer
    // pixels.
    HFONT font = ::CreateFontW((int)(at.titleScale * 12), 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, u"Arial");
    HGDIOBJ oldFont = font ? SelectObject(printer, font) : nullptr;
    // Measured again because the new font changes the width used for centring and the height used
    // for the line position.
    GetTextExtentPoint32W(printer, name, name.GetLength(), &text);
    TextOutW(printer, pageWidth / 2 - text.cx / 2, 3 * text.cy, name, name.GetLength());
    // A font must not be deleted while it is selected, so the earlier one is put back first.
    if (oldFont) SelectObject(printer, oldFont);
    if (font) DeleteObject(font);
    EndPage(printer);
    EndDoc(printer);
    GlobalUnlock(pixels);
    GlobalUnlock(header);
    release();
}
