// Packed bitmaps (a header, its colour table and the pixels, no file header) from
// outside bytes, as resource files carry them: made into a bitmap and saved as a file.
#include <cstdint>

#include "platform/Service/Global/Xe_ImageWin32.h"
#include "XePlatformLib/Xe_ImageItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Xe_ImageWin32 decoder;
    if (HBITMAP h = decoder.CreateBitmap(data, (int)size, 1)) decoder.DestroyBitmap(h);
    Xe_ImageItem item;
    item.m_bytes.Set(data, (LONG)size);
    Xe_Buffer file;
    item.GetSaveBuffer(file);
    return 0;
}
