// The OLE picture object over a bitmap, loaded from GIF, JPEG or BMP bytes of a stream.
#include <xeport/imagecodec.h>
#include <xeport/olectl.h>

#include <vector>

#include "oneinterface.h"

extern "C" const IID IID_IPicture = {
    0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

class Picture final : public xeport::com::OneInterface<IPicture, &IID_IPicture> {
public:
    // Takes ownership of the bitmap, which the destructor deletes. If GetObjectW cannot describe
    // it, both sizes stay 0.
    explicit Picture(HBITMAP bitmap) : m_bitmap(bitmap) {
        BITMAP bm{};
        if (GetObjectW(bitmap, sizeof bm, &bm) == (int)sizeof bm) {
            m_width = bm.bmWidth;
            m_height = bm.bmHeight;
        }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The handle is lent: the picture still owns the bitmap and deletes it with itself.
    HRESULT get_Handle(OLE_HANDLE* handle) override {
        if (!handle) return E_POINTER;
        *handle = reinterpret_cast<OLE_HANDLE>(m_bitmap);
        return S_OK;
    }
    HRESULT get_hPal(OLE_HANDLE* palette) override {
        if (!palette) return E_POINTER;
        *palette = 0;
        return S_OK;
    }
    HRESULT get_Type(SHORT* type) override {
        if (!type) return E_POINTER;
        *type = PICTYPE_BITMAP;
        return S_OK;
    }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override {
        if (!width) return E_POINTER;
        *width = Himetric(m_width < 0 ? -m_width : m_width);
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override {
        if (!height) return E_POINTER;
        *height = Himetric(m_height < 0 ? -m_height : m_height);
        return S_OK;
    }

private:
    ~Picture() {
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    // 2540 hundredths of a millimetre to the inch, 96 pixels to the inch.
    static LONG Himetric(LONG pixels) { return (LONG)(((int64_t)pixels * 2540 + 48) / 96); }

    HBITMAP m_bitmap;
    LONG m_width = 0, m_height = 0;
};

// The bytes of the stream from its position: size of them, or all when size <= 0.
bool ReadAll(IStream* stream, LONG size, std::vector<BYTE>& out) {
    const size_t kChunk = 64 * 1024;
    for (;;) {
        size_t want = kChunk;
        if (size > 0) {
            if (out.size() >= (size_t)size) return true;
            // Never asks for more than size, so data behind the picture stays unread: 100000 bytes
            // are fetched as 65536 and then 34464.
            want = std::min(kChunk, (size_t)size - out.size());
        }
        const size_t at = out.size();
        out.resize(at + want);
        ULONG got = 0;
        const HRESULT hr = stream->Read(out.data() + at, (ULONG)want, &got);
        // Trims the buffer to what arrived. A short read just continues the loop; only a read of
        // zero bytes counts as the end.
        out.resize(at + got);
        if (FAILED(hr)) return false;
        // Ending early is an error when a size was given.
        if (got == 0) return size <= 0 || out.size() == (size_t)size;
    }
}

} // namespace

HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream) return E_POINTER;
    std::vector<BYTE> bytes;
    if (!ReadAll(stream, size, bytes)) return CTL_E_INVALIDPICTURE;
    HBITMAP bitmap = xeport::DecodeImageFile(bytes.data(), bytes.size());
    if (!bitmap) return CTL_E_INVALIDPICTURE;
    Picture* picture = new Picture(bitmap);
    // Holds the picture through QueryInterface; if riid is refused, Release gives this reference
    // back and out carries no picture.
    picture->AddRef();
    const HRESULT hr = picture->QueryInterface(riid, out);
    picture->Release();
    return hr;
}
