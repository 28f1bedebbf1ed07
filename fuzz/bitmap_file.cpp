// Bitmap files of any content through LoadImageW from a file, as the signature pad loads
// its background image: a bitmap or nothing, never a read past the file, and what is
// made can be drawn, stretched and deleted. The first byte chooses the size asked and
// the kind of bitmap.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <xeport/icon.h>
#include <xeport/utf.h>
#include <xeport/wingdi.h>

#include "fuzz_temp.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const std::string& Path() {
    static const std::string path =
        XeFuzzTempDir() + "/bitmap_file." + std::to_string((long)getpid()) + ".bmp";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int kSizes[] = {0, 0, 16, 3};
    const int cx = kSizes[data[0] & 3], cy = kSizes[(data[0] >> 2) & 3];
    const UINT flags = LR_LOADFROMFILE | ((data[0] & 16) ? LR_CREATEDIBSECTION : 0);
    FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    const std::u16string path = xeport::Utf8ToUtf16(Path());
    HBITMAP b = (HBITMAP)LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, cx, cy, flags);
    if (!b) return 0;
    BITMAP bm{};
    Check(GetObjectW(b, sizeof bm, &bm) != 0);
    Check(bm.bmWidth >= 1 && bm.bmHeight >= 1);
    if (cx) Check(bm.bmWidth == cx);
    if (cy) Check(bm.bmHeight == cy);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, b);
    HDC canvas = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(24, 24, 1, 32, nullptr);
    HGDIOBJ oldTarget = SelectObject(canvas, target);
    StretchBlt(canvas, 0, 0, 24, 24, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(canvas, oldTarget);
    DeleteObject(target);
    DeleteDC(canvas);
    SelectObject(source, old);
    DeleteDC(source);
    Check(DeleteObject(b) != 0);
    return 0;
}
