// Picture files from outside bytes: the GIF scan, then the picture loader with its
// three decoders (GIF, JPEG, BMP); also OleLoadPicture straight from a stream.
#include <xeport/olectl.h>

#include <cstdint>

#include "platform/Service/Global/Xe_ImageWin32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Xe_ImageWin32 decoder;
    if (HBITMAP h = decoder.CreateBitmap(data, (int)size, 0)) decoder.DestroyBitmap(h);

    IStream* stream = nullptr;
    if (SUCCEEDED(xeport::CreateStreamOnBytes(data, size, &stream)) && stream) {
        void* picture = nullptr;
        if (SUCCEEDED(OleLoadPicture(stream, 0, FALSE, IID_IPicture, &picture)) && picture) {
            auto* p = static_cast<IPicture*>(picture);
            OLE_XSIZE_HIMETRIC w = 0;
            p->get_Width(&w);
            p->Release();
        }
        stream->Release();
    }
    return 0;
}
