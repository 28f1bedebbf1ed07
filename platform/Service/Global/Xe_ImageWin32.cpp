// Bitmaps of pictures: packed bitmaps as DIB sections, picture files through the
// picture loader after a scan of GIF files for their number of images.
#include "platform/Service/Global/Xe_ImageWin32.h"

#include <xeport/imagecodec.h>
#include <xeport/olectl.h>

#include <cstdint>
#include <cstring>

namespace {

// 3 times 2 to the power (low three bits + 1) when bit 7 is set.
int ColourTableSize(BYTE packed) {
    // This is the GIF flag byte: 0xF7 has bit 7 set and low bits 7, so 3 * 256 = 768 bytes; 0x80
    // gives the smallest table, 6 bytes.
    return (packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0;
}

} // namespace

Xe_ImageWin32::~Xe_ImageWin32() {
    if (m_pPicture) m_pPicture->Release();
    m_pPicture = nullptr;
}

HBITMAP Xe_ImageWin32::CreateBitmap(const BYTE* data, int length, int kind) {
    if (!data || length <= 0) return nullptr;
    if (kind == 1) return xeport::CreateBitmapFromPackedDib(data, (size_t)length);
    // OleLoadPicture reads from a stream, and the stream needs a movable global block. The extra
    // byte holds a zero after the data.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, (SIZE_T)length + 1);
    if (!block) return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, data, (size_t)length);
        static_cast<BYTE*>(p)[length] = 0;
        GlobalUnlock(block);
    }
    const int loaded = LoadPicture(block, length);
    // The block can go now because LoadPicture has already released its stream, which was created
    // not to free the block itself.
    GlobalFree(block);
    if (!loaded || !m_pPicture) return nullptr;
    // The handle still belongs to the picture, so it stays valid only as long as m_pPicture is
    // held.
    OLE_HANDLE handle = 0;
    if (FAILED(m_pPicture->get_Handle(&handle))) return nullptr;
    return reinterpret_cast<HBITMAP>(handle);
}

int Xe_ImageWin32::DestroyBitmap(HBITMAP bitmap) {
    if (!bitmap) return 0;
    // A loaded picture owns its bitmap and deletes it when it goes; only a bitmap of
    // our own is deleted here, so that no handle is deleted twice.
    if (m_pPicture) {
        m_pPicture->Release();
        m_pPicture = nullptr;
    } else {
        DeleteObject(bitmap);
    }
    m_nPos = 0;
    return 0;
}

int Xe_ImageWin32::LoadPicture(HGLOBAL block, int length) {
    if (m_pPicture) m_pPicture->Release();
    m_pPicture = nullptr;
    m_nPos = 0;
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(block));
    if (!data || length <= 0) {
        if (data) GlobalUnlock(block);
        return 0;
    }
    const bool gif = length >= 3 && std::memcmp(data, "GIF", 3) == 0;
    if (gif) {
        // The first block follows the 6-byte signature, the 7-byte screen descriptor and the
        // global colour table, if any. With flags 0xF7 at offset 10, that is 13 + 768 = 781.
        m_nPos = 13 + (length > 10 ? ColourTableSize(data[10]) : 0);
        int images = 0;
        while (images < 2 && FindNextGifImage(data, length)) ++images;
        // Only a GIF with exactly one image is loaded. Counting stops at two, which is enough to
        // refuse an animation without scanning the rest.
        if (images != 1) {
            GlobalUnlock(block);
            return 0;
        }
    }
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream)) || !stream) return 0;
    void* picture = nullptr;
    const HRESULT hr = OleLoadPicture(stream, length, FALSE, IID_IPicture, &picture);
    stream->Release();
    if (FAILED(hr) || !picture) return 0;
    m_pPicture = static_cast<IPicture*>(picture);
    return 1;
}

// Names the block at m_nPos: 1 application, 2 comment, 3 graphic control, 4 plain text, 5 image, 6
// trailer. 0 means unknown or past the end, and the callers stop on it.
int Xe_ImageWin32::GetGifBlockType(const BYTE* data, int length) const {
    if (!data || m_nPos < 0 || m_nPos >= length) return 0;
    const BYTE b = data[m_nPos];
    if (b == 0x2C) return 5;
    if (b == 0x3B) return 6;
    if (b != 0x21 || m_nPos + 1 >= length) return 0;
    switch (data[m_nPos + 1]) {
    case 0xFF:
        return 1;
    case 0xFE:
        return 2;
    case 0xF9:
        return 3;
    case 0x01:
        return 4;
    }
    return 0;
}

// Each sub-block is a length byte and that many bytes, and a zero length ends the chain. The
// result counts the length bytes and the final zero: 03 with three bytes and then 00 gives 5.
int Xe_ImageWin32::GetGifSubBlockSize(const BYTE* data, int length, int start) const {
    int64_t at = start, sum = 0;
    for (;;) {
        if (at < 0 || at >= length) return -1; // the chain runs past the data
        const BYTE n = data[at];
        if (n == 0) break;
        sum += n + 1;
        at += n + 1;
    }
    return sum + 1 > INT32_MAX ? -1 : (int)(sum + 1);
}

int Xe_ImageWin32::GetGifBlockSize(const BYTE* data, int length) const {
    // Adds the sub-block chain that starts after the block's fixed part; -1 from either means the
    // block is cut short.
    auto chain = [&](int fixed) -> int {
        const int64_t start = (int64_t)m_nPos + fixed;
        if (start >= length) return -1;
        const int sub = GetGifSubBlockSize(data, length, (int)start);
        return sub < 0 ? -1 : fixed + sub;
    };
    switch (GetGifBlockType(data, length)) {
    case 1:
        return chain(14);
    case 2:
        return chain(2);
    case 3:
        return 8;
    case 4:
        return chain(15);
    case 5:
        // The descriptor's flag byte at offset 9 must be readable first. The fixed part is the
        // 10-byte descriptor, the local colour table and one byte of LZW code size.
        if ((int64_t)m_nPos + 9 >= length) return -1;
        return chain(11 + ColourTableSize(data[m_nPos + 9]));
    case 6:
        return 1;
    }
    return -1;
}

int Xe_ImageWin32::SkipGifBlock(const BYTE* data, int length) {
    if (!data) return 0;
    const int size = GetGifBlockSize(data, length);
    // The position moves only when the whole block lies within the data, so m_nPos never passes
    // the end.
    if (size <= 0 || (int64_t)m_nPos + size > length) return 0;
    m_nPos += size;
    return 1;
}

// Moves m_nPos past the next image or plain text block and returns 1, or 0 when the trailer, an
// unknown block or cut-off data comes first. Each call continues where the last one stopped, which
// lets LoadPicture count by repeating it.
int Xe_ImageWin32::FindNextGifImage(const BYTE* data, int length) {
    int kind = GetGifBlockType(data, length);
    if (kind != 3) {
        for (;;) {
            if (kind == 0 || kind == 6) return 0;
            if (kind == 5 || kind == 4) return SkipGifBlock(data, length);
            if (!SkipGifBlock(data, length)) return 0; // application or comment
            kind = GetGifBlockType(data, length);
            if (kind == 3) break;
        }
    }
    if (!SkipGifBlock(data, length)) return 0; // the graphic control extension
    // Other extensions may stand between the control extension and the block it applies to, so
    // they are skipped until that block arrives.
    for (;;) {
        kind = GetGifBlockType(data, length);
        if (kind == 0 || kind == 6) return 0;
        if (kind == 5 || kind == 4) return SkipGifBlock(data, length);
        if (!SkipGifBlock(data, length)) return 0;
    }
}
