// The OLE picture object over a bitmap, loaded from GIF, JPEG or BMP bytes of a
// stream or a file, or made around a bitmap the caller has; OLE colours.
#include <xeport/clock.h>
#include <xeport/imagecodec.h>
#include <xeport/inet.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <xeportcom/namedisp.h>
#include <xeportcom/oneinterface.h>

extern "C" const IID IID_IPicture = {
    0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

// Invoke answers these ids for reading alone, so each entry needs a case in its switch.
const xeport::com::NamedMember kPictureMembers[] = {
    {u"Handle", DISPID_PICT_HANDLE}, {u"hPal", DISPID_PICT_HPAL},  {u"Type", DISPID_PICT_TYPE},
    {u"Width", DISPID_PICT_WIDTH},   {u"Height", DISPID_PICT_HEIGHT},
};

// IPicture and its dispatch form on one count, atomic since pictures are handed
// between threads.
class Picture final
    : public xeport::com::WithDispatch<IPicture, &IID_IPicture, IPictureDisp, &IID_IPictureDisp> {
public:
    // The mask, when given, is the picture's own: 1 bits mark transparent pixels.
    Picture(HBITMAP bitmap, bool own, HBITMAP mask = nullptr)
        : m_bitmap(bitmap), m_mask(mask), m_own(own) {
        // GetObjectW returns the number of bytes it filled in, so a handle that is not a bitmap
        // fails the comparison and the picture keeps a size of 0 by 0.
        BITMAP bm{};
        if (bitmap && GetObjectW(bitmap, sizeof bm, &bm) == (int)sizeof bm) {
            m_width = bm.bmWidth;
            m_height = bm.bmHeight;
        }
    }
    // A copy would delete the same bitmap and mask a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The handle is lent, not given: the picture keeps its claim on the bitmap, so the caller must
    // not delete it and may use it only while the picture lives.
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
    // A picture made without a bitmap, as OleCreatePictureIndirect does for a null descriptor,
    // reports PICTYPE_NONE.
    HRESULT get_Type(SHORT* type) override {
        if (!type) return E_POINTER;
        *type = m_bitmap ? PICTYPE_BITMAP : PICTYPE_NONE;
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

    HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                   OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                   LPCRECT) override {
        // A missing target is the caller's mistake, while an empty picture has nothing to draw,
        // hence the two different errors.
        if (!dc) return E_INVALIDARG;
        if (!m_bitmap) return E_UNEXPECTED;
        // The source rectangle is in himetric with y counted upwards from the bottom edge, whereas
        // bitmap rows count downwards. For a picture 100 pixels high, the usual call passes ySrc
        // 2646 and cySrc -2646, giving sy = 100 - 100 = 0 and sh = 100. With ySrc 0 and cySrc
        // 2646, sh is -100 and sy becomes 99 after the step below, which draws the picture upside
        // down for a positive cy.
        const LONG height = m_height < 0 ? -m_height : m_height;
        const int sx = Pixels(xSrc), sw = Pixels(cxSrc);
        int sy = height - Pixels(ySrc), sh = -Pixels(cySrc);
        // A source running upwards starts on the row above its edge.
        if (sh < 0) --sy;
        HDC src = CreateCompatibleDC(dc);
        if (!src) return E_OUTOFMEMORY;
        // The previous object is kept because it must be selected back before the DC is deleted,
        // which frees the bitmap for use in another DC.
        HGDIOBJ old = SelectObject(src, m_bitmap);
        BOOL ok;
        if (!m_mask) {
            ok = StretchBlt(dc, x, y, cx, cy, src, sx, sy, sw, sh, SRCCOPY);
        } else {
            // dest ^ picture, cleared where opaque, ^ picture again: the picture where
            // opaque, dest untouched where transparent.
            HDC maskDc = CreateCompatibleDC(dc);
            HGDIOBJ oldMask = maskDc ? SelectObject(maskDc, m_mask) : nullptr;
            // A one-bit mask takes its colours from the target DC when blitted: 0 bits become the
            // text colour and 1 bits the background colour. Black and white make SRCAND clear
            // opaque pixels and keep transparent ones. Take picture 0000FF over target 00FF00: the
            // first pass gives 00FFFF, the mask turns that into 000000 or leaves it, and the last
            // pass yields 0000FF where opaque or 00FF00 where transparent.
            const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
            const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
            // The passes run in this order and stop at the first failure. The colours and DCs
            // below are restored either way.
            ok = maskDc && StretchBlt(dc, x, y, cx, cy, src, sx, sy, sw, sh, SRCINVERT) &&
                 StretchBlt(dc, x, y, cx, cy, maskDc, sx, sy, sw, sh, SRCAND) &&
                 StretchBlt(dc, x, y, cx, cy, src, sx, sy, sw, sh, SRCINVERT);
            SetTextColor(dc, text);
            SetBkColor(dc, back);
            if (maskDc) {
                SelectObject(maskDc, oldMask);
                DeleteDC(maskDc);
            }
        }
        SelectObject(src, old);
        DeleteDC(src);
        return ok ? S_OK : E_FAIL;
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return xeport::com::NamedIds(kPictureMembers, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
        VARIANT v;
        VariantInit(&v);
        // This type holds for the palette, width and height. The handle and type cases replace it
        // with their own.
        v.vt = VT_I4;
        switch (id) {
        case DISPID_PICT_HANDLE:
            // Handles travel whole in 64 bits.
            v.vt = VT_I8;
            v.llVal = (LONGLONG)(uintptr_t)m_bitmap;
            break;
        case DISPID_PICT_HPAL: v.lVal = 0; break;
        case DISPID_PICT_TYPE:
            v.vt = VT_I2;
            get_Type(&v.iVal);
            break;
        case DISPID_PICT_WIDTH: get_Width(&v.lVal); break;
        case DISPID_PICT_HEIGHT: get_Height(&v.lVal); break;
        default: return DISP_E_MEMBERNOTFOUND;
        }
        // None of these values owns memory, so a plain copy is enough and nothing needs clearing
        // when the caller passes no result.
        if (result) *result = v;
        return S_OK;
    }

private:
    // The own flag covers the bitmap alone. A mask is deleted regardless, so whoever passes one to
    // the constructor gives it up.
    ~Picture() {
        if (m_bitmap && m_own) DeleteObject(m_bitmap);
        if (m_mask) DeleteObject(m_mask);
    }
    // 2540 hundredths of a millimetre to the inch, 96 pixels to the inch.
    static LONG Himetric(LONG pixels) { return (LONG)(((int64_t)pixels * 2540 + 48) / 96); }
    // Back to pixels, to the nearest.
    static int Pixels(LONG himetric) {
        // Half a pixel, 1270, is added away from zero because the division truncates towards zero;
        // a negative cySrc thus rounds like a positive one. 100 pixels are 2646 himetric, and 2646
        // * 96 + 1270 = 255286, which divided by 2540 gives 100 again.
        const int64_t v = (int64_t)himetric * 96;
        return (int)((v >= 0 ? v + 1270 : v - 1270) / 2540);
    }

    HBITMAP m_bitmap;
    HBITMAP m_mask;
    bool m_own;
    LONG m_width = 0, m_height = 0;
};

// Hands a new picture to the caller under one temporary reference. If QueryInterface refuses riid,
// the Release destroys the picture, along with any bitmap it owns; this counts on new objects
// starting with no references.
HRESULT Hand(Picture* picture, REFIID riid, void** out) {
    picture->AddRef();
    const HRESULT hr = picture->QueryInterface(riid, out);
    picture->Release();
    return hr;
}

HRESULT FromBytes(const std::vector<BYTE>& bytes, REFIID riid, void** out) {
    HBITMAP mask = nullptr;
    // The decoder may also return a mask for transparency. Both handles pass to the picture, which
    // deletes them when it dies.
    HBITMAP bitmap = xeport::DecodeImageFile(bytes.data(), bytes.size(), &mask);
    if (!bitmap) return CTL_E_INVALIDPICTURE;
    return Hand(new Picture(bitmap, true, mask), riid, out);
}

// The bytes of the stream from its position: size of them, or all when size <= 0.
bool ReadAll(IStream* stream, LONG size, std::vector<BYTE>& out) {
    // The buffer grows by at most 64 KB per read instead of being sized from the caller's number.
    // With size 100000 the first request is for 65536 bytes and the next for 34464, so bytes that
    // follow the picture in the stream stay unread.
    const size_t kChunk = 64 * 1024;
    for (;;) {
        size_t want = kChunk;
        if (size > 0) {
            if (out.size() >= (size_t)size) return true;
            want = std::min(kChunk, (size_t)size - out.size());
        }
        const size_t at = out.size();
        out.resize(at + want);
        ULONG got = 0;
        const HRESULT hr = stream->Read(out.data() + at, (ULONG)want, &got);
        // Read may deliver less than was asked for, so the buffer is cut back to what arrived
        // before the result is looked at.
        out.resize(at + got);
        if (FAILED(hr)) return false;
        // An empty read marks the end of the stream. That is fine when everything was wanted, but
        // a stream that ends before the stated size is a failure.
        if (got == 0) return size <= 0 || out.size() == (size_t)size;
    }
}

// 16 MB, the most OleLoadPicturePath takes from a file or a server. It is atomic because it can be
// changed while other threads load pictures.
std::atomic<size_t> g_pathLimit{16u << 20};

// A null flag means the load cannot be cancelled. Relaxed order is enough because no other data is
// published through the flag.
bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Appends to out, so the caller must pass it empty for the limit to apply to this file alone.
// After a failure out may hold the first part of the file.
HRESULT ReadFileBytes(const std::string& path, std::vector<BYTE>& out, size_t limit,
                      const std::atomic<bool>* cancel) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return INET_E_RESOURCE_NOT_FOUND;
    BYTE buf[64 * 1024];
    size_t n;
    HRESULT hr = S_OK;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (Cancelled(cancel)) {
            hr = E_ABORT;
            break;
        }
        // Tested before the bytes are added, so out does not grow past the limit. A file of
        // exactly limit bytes still passes.
        if (out.size() + n > limit) {
            hr = E_OUTOFMEMORY;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    // fread returns 0 both at the end of the file and on an error, and ferror tells them apart.
    if (SUCCEEDED(hr) && std::ferror(f)) hr = INET_E_RESOURCE_NOT_FOUND;
    std::fclose(f);
    return hr;
}

// Aborts a transfer once the caller's cancel flag becomes true, also while the
// transfer waits for the server; the flag is another thread's, so it is looked at
// every 20 ms.
class CancelWatch {
public:
    // Without a flag no thread is started. Otherwise the thread uses both the transfer and the
    // flag by reference, so they must outlive this object.
    CancelWatch(xeport::inet::Transfer& transfer, const std::atomic<bool>* cancel) {
        if (!cancel) return;
        m_thread = std::thread([this, &transfer, cancel] {
            // The lock is held except while waiting, so the destructor cannot set m_done between
            // the test and the wait and have its wake-up missed.
            std::unique_lock<std::mutex> lock(m_mu);
            while (!m_done) {
                if (Cancelled(cancel)) {
                    transfer.Abort();
                    return;
                }
                m_cv.wait_for(lock, std::chrono::milliseconds(20));
            }
        });
    }
    ~CancelWatch() {
        // There is no thread to stop when the constructor was given no flag.
        if (!m_thread.joinable()) return;
        {
            // The lock is released before the join: the thread needs it to return from its wait,
            // so joining while holding it would deadlock. The notification spares the destructor
            // the rest of the 20 ms.
            std::lock_guard<std::mutex> lock(m_mu);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

bool HttpUrl(const std::string& url) {
    // Only the URL's characters are lowered, so the prefixes must be written in lower case.
    auto starts = [&](const char* prefix) {
        const size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower((unsigned char)url[i]) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// The value of the Location line of a head; empty when there is none.
std::string LocationOf(const std::string& head) {
    // Goes through the head line by line and returns the first match, whatever the case of its
    // name. The nine characters compared include the colon, and blanks around the value are
    // dropped.
    size_t at = 0;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(at, end - at);
        at = end + 2;
        if (line.size() > 9) {
            std::string name = line.substr(0, 9);
            for (char& c : name) c = (char)std::tolower((unsigned char)c);
            if (name == "location:") {
                size_t b = 9;
                while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
                size_t e = line.size();
                while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
                return line.substr(b, e - b);
            }
        }
    }
    return {};
}

// Where a redirect leads: an absolute URL, one without its scheme, a path from the
// root of the base's host, or one relative to the base's folder.
std::string Redirected(const std::string& base, const std::string& location) {
    // For a base whose path is /a/b.gif, the location /c.gif leads to /c.gif on the same host and
    // c.gif leads to /a/c.gif. A location that starts with two slashes brings its own host and
    // takes just the scheme and its colon from the base.
    if (HttpUrl(location)) return location;
    const size_t scheme = base.find("://");
    if (scheme == std::string::npos) return {};
    if (location.compare(0, 2, "//") == 0) return base.substr(0, scheme + 1) + location;
    const size_t path = base.find('/', scheme + 3);
    const std::string origin = path == std::string::npos ? base : base.substr(0, path);
    if (!location.empty() && location[0] == '/') return origin + location;
    std::string folder = path == std::string::npos ? origin + "/" : base.substr(0, base.rfind('/') + 1);
    // The last slash of the base may lie inside its query. For the path /a/b?p=/x the folder is
    // first cut to /a/b?p=/ and then, searching back from the question mark, to /a/.
    const size_t query = folder.find_first_of("?#");
    if (query != std::string::npos) folder = folder.substr(0, folder.rfind('/', query) + 1);
    return folder + location;
}

// The body callback for Transfer::Read; context is the vector that FetchUrl passes along, and each
// piece is appended to it.
void Keep(void* context, const char* data, size_t length) {
    auto* out = static_cast<std::vector<BYTE>*>(context);
    out->insert(out->end(), (const BYTE*)data, (const BYTE*)data + length);
}

// Pictures named by a URL come through the layer's HTTP engine, the process's one
// HTTP client: http and https only (redirects too, at most five), the environment's
// proxy, peers and host names verified, an error status a failure, 30 s to connect or
// between two bytes and 120 s in all on the layer's clock.
HRESULT FetchUrl(const std::string& url, std::vector<BYTE>& out, size_t limit,
                 const std::atomic<bool>* cancel) {
    // Set once before the loop, so redirects share the time instead of each starting afresh.
    const uint64_t deadline = xeport::ClockTickMs() + 120000;
    std::string where = url;
    // Hop 0 is the original request and hops 1 to 5 follow redirects. A redirect in answer to the
    // sixth request ends the loop and fails.
    for (int hop = 0; hop <= 5; ++hop) {
        if (Cancelled(cancel)) return E_ABORT;
        xeport::inet::Request request;
        request.method = "GET";
        request.url = where;
        request.timeoutSeconds = 30;
        request.deadlineMs = deadline;
        request.bodyLimit = (int64_t)limit;
        request.proxyFromEnvironment = true;
        // The transfer is declared before its watch, so on every way out of the loop body the
        // watch is destroyed first and its thread joined while the transfer still exists.
        xeport::inet::Transfer transfer;
        CancelWatch watch(transfer, cancel);
        out.clear();
        int rc = transfer.Open(request);
        const int status = transfer.Status();
        if (rc == 0 && (status == 301 || status == 302 || status == 303 || status == 307 ||
                        status == 308)) {
            where = Redirected(where, LocationOf(transfer.Head()));
            if (!HttpUrl(where)) return INET_E_DOWNLOAD_FAILURE;
            continue;
        }
        if (rc == 0 && status >= 400) return INET_E_DOWNLOAD_FAILURE;
        if (rc == 0) {
            long n;
            // Keep stores the bytes, so the loop has no body. Zero means the answer is complete
            // and a negative value that it broke off.
            while ((n = transfer.Read(Keep, &out, 0)) > 0) {
            }
            rc = n == 0 ? 0 : -1;
        }
        if (rc == 0) return S_OK;
        // Cancellation is tested first, so a cancelled load reports E_ABORT whatever else went
        // wrong with the transfer.
        if (Cancelled(cancel) || transfer.GetFault() == xeport::inet::Fault::Aborted) return E_ABORT;
        // The same result as ReadFileBytes gives for a file over the limit.
        if (transfer.GetFault() == xeport::inet::Fault::TooLarge) return E_OUTOFMEMORY;
        return INET_E_DOWNLOAD_FAILURE;
    }
    return INET_E_DOWNLOAD_FAILURE; // too many redirects
}

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           xeport::com::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

// A size of zero or less reads to the end of the stream. A failed or short read is reported as an
// invalid picture, just like bytes that cannot be decoded.
HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream) return E_POINTER;
    std::vector<BYTE> bytes;
    if (!ReadAll(stream, size, bytes)) return CTL_E_INVALIDPICTURE;
    return FromBytes(bytes, riid, out);
}

HRESULT OleCreatePictureIndirect(LPPICTDESC desc, REFIID riid, BOOL own, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A null descriptor is valid and gives an empty picture, with type PICTYPE_NONE and no size.
    if (!desc) return Hand(new Picture(nullptr, false), riid, out);
    if (desc->picType != PICTYPE_BITMAP || !desc->bmp.hbitmap) return E_INVALIDARG;
    // With own set, the picture deletes the bitmap when its last reference goes; otherwise the
    // caller must keep the bitmap alive for as long as the picture is used.
    return Hand(new Picture(desc->bmp.hbitmap, own != FALSE), riid, out);
}

HRESULT OleLoadPicturePath(LPOLESTR path, LPUNKNOWN, DWORD, DWORD, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!path || !*path) return E_INVALIDARG;
    std::vector<BYTE> bytes;
    const HRESULT hr = xeport::ReadPathBytes(path, bytes, g_pathLimit.load());
    if (FAILED(hr)) return hr;
    return FromBytes(bytes, riid, out);
}

namespace xeport {

// The path's prefix, in any letter case, chooses between the HTTP engine and the file system.
// Previous contents of out are dropped first, even when the path is then rejected.
HRESULT ReadPathBytes(LPCWSTR path, std::vector<BYTE>& out, size_t limit,
                      const std::atomic<bool>* cancel) {
    out.clear();
    if (!path || !*path) return E_INVALIDARG;
    const std::u16string_view text = xeport::com::View(path);
    if (StartsNoCase(text, u"http://") || StartsNoCase(text, u"https://"))
        return FetchUrl(xeport::com::Utf16ToUtf8(text), out, limit, cancel);
    std::u16string_view local = text;
    if (StartsNoCase(local, u"file://")) local.remove_prefix(7);
    std::u16string p(local);
    for (char16_t& c : p)
        if (c == u'\\') c = u'/';
    return ReadFileBytes(xeport::com::Utf16ToUtf8(p), out, limit, cancel);
}

} // namespace xeport

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* out) {
    COLORREF c;
    // The top byte tells the kind of colour. 0x00 and 0x02 carry the RGB value in the low three
    // bytes, and 0x80 carries a system colour index up to 30: 0x80000005 asks GetSysColor for 5,
    // while 0x8000001F, index 31, is refused.
    switch (color >> 24) {
    case 0x00:
    case 0x02: c = color & 0x00ffffff; break;
    case 0x80:
        if ((color & 0x00ffffff) > 30) return E_INVALIDARG;
        c = GetSysColor((int)(color & 0xff));
        break;
    default: return E_INVALIDARG;
    }
    // Passing no out pointer is allowed and just checks whether the colour is valid.
    if (out) *out = c;
    return S_OK;
}

namespace xeport {
size_t PicturePathLimit() { return g_pathLimit.load(); }
// A load that has already started keeps the limit it read at its beginning.
void SetPicturePathLimit(size_t bytes) { g_pathLimit.store(bytes); }
} // namespace xeport
