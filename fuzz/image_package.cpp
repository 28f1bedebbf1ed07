// Image packages and compiled resource files from outside bytes, read into an image
// list; every item's bitmap is made and freed and its file form taken.
#include <cstdint>

#include "XePlatformLib/Xe_ImageItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Xe_ImageItemList list;
    list.SetStream(data, (int)size);
    for (int i = 0; i < list.Count() && i < 8; ++i) {
        Xe_ImageItem* item = list.GetSafeItem(i);
        if (!item) continue;
        HBITMAP h = item->CreateBitmap();
        if (h) item->DestroyBitmap(h);
        Xe_Buffer file;
        item->GetSaveBuffer(file);
    }
    return 0;
}
