// The drag data object's GetData over data objects holding arbitrary blocks: 8-bit
// and UTF-16 texts without terminators, "Csv" rows, and dropped-file lists with any
// offsets and counts. Every read stays inside its block; nothing crashes.
//
// Input: the first byte picks the format the block is stored under and the one read
// back; the rest is the block.
#include <cstdint>
#include <cstring>

#include <xeport/clipboard.h>
#include <xeport/shellapi.h>

#include "XePlatformLib/Xe_OleDragDrop.h"
#include "XeClassLib/Xe_Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const CLIPFORMAT kFormats[] = {CF_TEXT, CF_UNICODETEXT,
                                          Xe_DragDataObject::GetCsvFormat(), CF_HDROP};
    static const char16_t* const kNames[] = {u"CF_TEXT", u"CF_UNICODETEXT", u"CF_CSV", u"cf_file"};
    const int stored = data[0] & 3;
    const int read = (data[0] >> 2) & 3;

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size - 1);
    if (!block) return 0;
    if (size > 1) {
        std::memcpy(GlobalLock(block), data + 1, size - 1);
        GlobalUnlock(block);
    }
    auto* object = new CIDataObject(nullptr);
    object->AddRef();
    FORMATETC format{kFormats[stored], nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    object->SetData(&format, &medium, TRUE);

    auto* drag = new Xe_DragDataObject(object);
    object->Release();
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(kNames[read])));
    Xe_Variant result;
    drag->CallMethod(Xe_WString(u"GetData"), &args, result);
    result.ToString();
    drag->Release();
    return 0;
}
