// Icon files and icon resource images of any content: the reader answers an icon
// of the size asked or nothing, never reads past the bytes, and what it makes can
// be drawn, copied and destroyed. The first byte chooses the reader and the size.
#include <cstdint>
#include <cstdlib>

#include <xeport/icon.h>
#include <xeport/wingdi.h>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Use(HICON icon, int cx, int cy) {
    if (!icon) return;
    int w = 0, h = 0;
    Check(xeport::IconSize(icon, &w, &h));
    Check(w >= 1 && h >= 1 && w <= 1024 && h <= 1024);
    if (cx) Check(w == cx && h == cy);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateBitmap(24, 24, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    DrawIconEx(dc, 0, 0, icon, 24, 24, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
    HICON copy = (HICON)CopyImage(icon, IMAGE_ICON, 8, 8, 0);
    Check(copy != nullptr);
    Check(DestroyIcon(copy));
    Check(DestroyIcon(icon));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int kSizes[] = {0, 16, 32, 24, 48};
    const int cx = kSizes[(data[0] >> 2) % 5];
    const int before = xeport::IconCount();
    switch (data[0] & 3) {
    case 0:
    case 1: {
        const int frames = xeport::IconFileFrameCount(data + 1, size - 1);
        HICON icon = xeport::IconFromFileBytes(data + 1, size - 1, cx, cx);
        Check(!icon || frames > 0);
        Use(icon, cx, cx);
        break;
    }
    case 2:
        Use(CreateIconFromResourceEx(data + 1, (DWORD)(size - 1), TRUE, 0x30000, cx, cx, 0), cx, cx);
        break;
    default:
        Use(CreateIconFromResourceEx(data + 1, (DWORD)(size - 1), FALSE, 0x30000, cx, cx, 0), cx, cx);
        break;
    }
    Check(xeport::IconCount() == before);
    return 0;
}
