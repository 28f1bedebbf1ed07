/*
 * Decodes picture bytes and paints them, playing GIFs of several frames on a timer. A load first
 * walks the GIF blocks to count frames: a single frame or another format goes to OleLoadPicture,
 * while several frames are cut into small GIFs and decoded to palette indexes. Playback composes
 * these in order on a 32-bit canvas, undoing each frame as its disposal asks before the next is
 * drawn, and copies the canvas to the host window. Draw starts playback, and each timer tick then
 * advances one frame and sets the next delay. Timer callbacks find their painter through a
 * process-wide map, so an animation must be stopped before its painter goes.
 */
#include "components/XeImage/CPictureEx.h"

#include <xeport/globalmem.h>
#include <xeport/imagecodec.h>
#include <xeport/lasterror.h>
#include <xeport/muldiv.h>
#include <xeport/objidl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <XeBaseLib/Xe_Buffer.h>
#include <XePlatformLib/Xe_Component.h>

namespace {

// The canvas refuses screens larger than a single decoded picture may be.
const uint64_t kCanvasPixels = 1u << 24;

// GIF words are stored low byte first: the bytes 0x2C, 0x01 give 44 + 256 = 300.
int Word(const BYTE* p) {
    return p[0] | (p[1] << 8);
}

// Timers of animations by id, so that the timer procedure finds its painter. Ids are
// unique over the process, hence also on every host window.
std::mutex g_timersLock;
// The painters are not owned. StopAnimation removes the entry, and the destructor reaches it
// through ReleasePicture, so no entry outlives its painter.
std::unordered_map<UINT_PTR, CPictureEx*> g_timers;
// Ids only count up, so a late message of a stopped timer does not find a newer animation.
UINT_PTR g_nextTimer = 0x5E000000;

IPicture* DecodeStream(HGLOBAL memory, BOOL own, DWORD size) {
    IStream* stream = nullptr;
    // Until a stream exists, nobody else would free memory that was handed over, so this path does
    // it; afterwards the stream frees it on its last Release.
    if (FAILED(CreateStreamOnHGlobal(memory, own, &stream)) || !stream) {
        if (own) GlobalFree(memory);
        return nullptr;
    }
    IPicture* picture = nullptr;
    if (FAILED(OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture, (void**)&picture)))
        picture = nullptr;
    stream->Release();
    return picture;
}

} // namespace

// ---- block parser

bool CPictureEx::IsGifData(const BYTE* data, size_t size) {
    return data && size >= 6 && std::memcmp(data, "GIF", 3) == 0 &&
           (std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0);
}

bool CPictureEx::Parser::Start() {
    // The signature and screen descriptor take 13 bytes, and the global colour table follows. Its
    // size comes from the low three bits of the packed byte: 7 gives 3 << 8 = 768 bytes, 256
    // colours of three bytes each.
    if (m_size < 13) return false;
    const BYTE packed = m_data[10];
    m_table = (packed & 0x80) ? 3 << ((packed & 7) + 1) : 0;
    if ((size_t)13 + m_table > m_size) return false;
    m_at = 13 + (size_t)m_table;
    return true;
}

int CPictureEx::Parser::Width() const {
    return m_size >= 10 ? Word(m_data + 6) : 0;
}
int CPictureEx::Parser::Height() const {
    return m_size >= 10 ? Word(m_data + 8) : 0;
}

long CPictureEx::Parser::Background() const {
    if (m_table == 0 || m_size < 13) return -1;
    const size_t at = 13 + 3 * (size_t)m_data[11];
    // An index beyond the colour table counts as no background, so the read stays inside the bytes
    // that Start has checked.
    if (at + 3 > 13 + (size_t)m_table) return -1;
    return (long)RGB(m_data[at], m_data[at + 1], m_data[at + 2]);
}

CPictureEx::Parser::Kind CPictureEx::Parser::KindAt(size_t at) const {
    if (at >= m_size) return NONE;
    switch (m_data[at]) {
    case 0x2C:
        return IMAGE;
    case 0x3B:
        return TRAILER;
    case 0x21:
        if (at + 1 >= m_size) return NONE;
        switch (m_data[at + 1]) {
        case 0x01:
            return PLAIN_TEXT;
        case 0xF9:
            return CONTROL;
        case 0xFE:
            return COMMENT;
        case 0xFF:
            return APPLICATION;
        }
        return NONE;
    }
    return NONE;
}

long CPictureEx::Parser::Chain(size_t at) const {
    // Measures a run of data sub-blocks, each a length byte and its data, up to and including the
    // zero length that ends it. The bytes 02 AA BB 00 give 3 + 1 = 4.
    long total = 0;
    while (at < m_size) {
        const BYTE length = m_data[at];
        if (length == 0) return total + 1;
        total += length + 1;
        at += (size_t)length + 1;
    }
    return -1; // the chain runs past the end
}

long CPictureEx::Parser::Size(Kind kind, size_t at) {
    // The fixed part of a block is tested before it is read, and a broken chain (-1) makes the
    // whole block fail instead of giving a size that is too short.
    auto fixed = [&](size_t bytes) { return at + bytes <= m_size; };
    auto after = [&](long head, long chain) { return chain > 0 ? head + chain : -1; };
    switch (kind) {
    case APPLICATION: {
        if (!fixed(18)) return -1;
        const long size = after(14, Chain(at + 14));
        // The 14-byte head is followed by a sub-block of length byte, id byte and count, which
        // puts the count at offset 16; this is why 18 bytes are required above.
        if (size > 0) m_repeatFound = Word(m_data + at + 16);
        return size;
    }
    case COMMENT:
        return after(2, Chain(at + 2));
    case CONTROL:
        return fixed(8) ? 8 : -1;
    case PLAIN_TEXT:
        return fixed(15) ? after(15, Chain(at + 15)) : -1;
    case IMAGE: {
        // The ten bytes of the image descriptor and the code size byte make 11; a local colour
        // table, if the packed byte declares one, lies between them and the data chain.
        if (!fixed(11)) return -1;
        const BYTE packed = m_data[at + 9];
        const long table = (packed & 0x80) ? 3L << ((packed & 7) + 1) : 0;
        if (!fixed(11 + (size_t)table)) return -1;
        return after(11 + table, Chain(at + 11 + (size_t)table));
    }
    case TRAILER:
        return 1;
    case NONE:
        break;
    }
    return -1;
}

long CPictureEx::Parser::BlockSize(size_t at) const {
    // Size can store a repeat count, so the measuring is done on a copy and this parser stays
    // unchanged.
    Parser copy = *this;
    return copy.Size(KindAt(at), at);
}

bool CPictureEx::Parser::SkipBlock() {
    // The repeat count is put back when the block does not fit, so a failed step changes neither
    // the count nor the position.
    const int repeat = m_repeatFound;
    const long size = Size(KindAt(m_at), m_at);
    if (size <= 0 || m_at + (size_t)size > m_size) {
        m_repeatFound = repeat;
        return false;
    }
    m_at += (size_t)size;
    return true;
}

// Passes the application and comment extensions before a frame; true when the
// frame's first block (control, plain text or image) is at the offset.
bool CPictureEx::Parser::Lead(Kind& kind) {
    for (;;) {
        kind = KindAt(m_at);
        if (kind == APPLICATION || kind == COMMENT) {
            if (!SkipBlock()) return false;
            continue;
        }
        return kind == CONTROL || kind == PLAIN_TEXT || kind == IMAGE;
    }
}

bool CPictureEx::Parser::SkipFrame() {
    const size_t start = m_at;
    Kind kind;
    if (!Lead(kind) || !SkipBlock()) {
        m_at = start;
        return false;
    }
    // A control block only introduces a picture, so the frame goes on to the next image or plain
    // text, passing other blocks in between. An image or plain text without a control block is a
    // frame by itself.
    if (kind != CONTROL) return true;
    for (;;) {
        kind = KindAt(m_at);
        if (kind == NONE || kind == TRAILER || !SkipBlock()) return false;
        if (kind == IMAGE || kind == PLAIN_TEXT) return true;
    }
}

bool CPictureEx::Parser::ExtractFrame(Cut& out) {
    Kind kind;
    if (!Lead(kind)) return false;
    const size_t s = m_at;
    out.frame = Frame{};
    if (kind == CONTROL) {
        if (!SkipBlock()) return false;
        // The delay is the word at offset 4 of the control block, and the disposal is bits 2 to 4
        // of the packed byte: 0x0D >> 2 = 3, which means restoring what lay beneath.
        out.frame.delay = Word(m_data + s + 4);
        out.frame.disposal = (m_data[s + 3] >> 2) & 7;
        for (;;) {
            kind = KindAt(m_at);
            if (kind == NONE || kind == TRAILER) return false;
            if (kind == IMAGE || kind == PLAIN_TEXT) break;
            if (!SkipBlock()) return false;
        }
    }
    const size_t last = m_at;
    if (!SkipBlock()) return false;
    if (kind == IMAGE) {
        out.frame.left = Word(m_data + last + 1);
        out.frame.top = Word(m_data + last + 3);
        out.frame.width = Word(m_data + last + 5);
        out.frame.height = Word(m_data + last + 7);
    }
    // The cut is a complete GIF: the file's header and global table, the blocks from the frame's
    // first one through its picture, and a trailer byte. With a 768-byte table the head is 781
    // bytes. Extensions that Lead passed are left out.
    const size_t head = 13 + (size_t)m_table, length = m_at - s;
    out.gif.resize(head + length + 1);
    std::memcpy(out.gif.data(), m_data, head);
    std::memcpy(out.gif.data() + head, m_data + s, length);
    out.gif.back() = 0x3B;
    return true;
}

// ---- painter

CPictureEx::CPictureEx() = default;

CPictureEx::~CPictureEx() {
    ReleasePicture();
}

int CPictureEx::Load(const Xe_Buffer& bytes) {
    return Load(bytes.GetPtr(0), bytes.IsEmpty() ? 0 : (size_t)bytes.GetLength());
}

int CPictureEx::Load(const BYTE* data, size_t size) {
    // The upper limit lets the length fit in an int even after the extra byte of the allocation is
    // added.
    if (!data || size == 0 || size > 0x7FFFFFFE) {
        ReleasePicture();
        return 0;
    }
    m_bufferLength = (int)size;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, size + 1);
    if (!memory) return 0;
    void* p = GlobalLock(memory);
    if (!p) {
        GlobalFree(memory);
        return 0;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(memory);
    const int result = LoadFromMemory(memory, (DWORD)size);
    // LoadFromMemory leaves the block to its caller, so it is freed here whether or not the load
    // succeeded.
    GlobalFree(memory);
    return result;
}

int CPictureEx::LoadFromMemory(HGLOBAL memory, DWORD size) {
    m_initialised = 0;
    ReleasePicture();
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(memory));
    if (!data) return 0;
    m_bufferLength = (int)size;

    auto still = [&]() -> int {
        // Each path through still unlocks the memory exactly once, here, so its callers must
        // neither unlock it again nor use data or the parser afterwards.
        GlobalUnlock(memory);
        m_still = DecodeStream(memory, FALSE, size);
        if (!m_still) return 0;
        if (!m_gif) {
            OLE_XSIZE_HIMETRIC w = 0;
            OLE_YSIZE_HIMETRIC h = 0;
            m_still->get_Width(&w);
            m_still->get_Height(&h);
            HDC dc = GetDC(m_host);
            // OLE sizes are in hundredths of a millimetre, 2540 to the inch: a width of 2540 at 96
            // dots per inch gives 96 pixels. A GIF keeps the screen size from its header instead.
            m_width = MulDiv(w, dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96, 2540);
            m_height = MulDiv(h, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 2540);
            if (dc) ReleaseDC(m_host, dc);
        }
        m_initialised = 1;
        return 1;
    };

    if (!IsGifData(data, size)) return still();

    Parser parser(data, size);
    m_gif = 1;
    if (!parser.Start()) {
        // Shorter than its own descriptor and colour table.
        GlobalUnlock(memory);
        ReleasePicture();
        return 0;
    }
    const long background = parser.Background();
    if (background >= 0) m_background = (COLORREF)background;
    m_width = parser.Width();
    m_height = parser.Height();
    if (!parser.SkipFrame()) {
        GlobalUnlock(memory);
        ReleasePicture();
        return 0;
    }
    int more = 0;
    while (parser.SkipFrame()) ++more;
    const int repeat = parser.Repeat();
    // A GIF with only one frame needs no canvas or timer and is shown as a still picture.
    if (more == 0) {
        const int w = m_width, h = m_height;
        const int ok = still();
        m_width = w;
        m_height = h;
        // A negative count means that none was found and leaves the 1 set by ReleasePicture, a
        // single pass.
        if (repeat >= 0) m_repeat = repeat;
        if (!ok) ReleasePicture();
        return ok;
    }

    // Each frame is cut out as a GIF of its own and decoded into its indexes; the
    // frames that use the global table share one list of its colours.
    Parser cutter(data, size);
    cutter.Start();
    std::shared_ptr<const std::vector<uint32_t>> global;
    uint64_t spent = 0;
    bool refused = false;
    Cut cut;
    while (cutter.ExtractFrame(cut)) {
        // What the frame declares is what it will hold: refused before it is decoded.
        spent += (uint64_t)cut.frame.width * (uint64_t)cut.frame.height;
        // The total runs over all frames, since every frame's indexes stay in memory at one byte
        // per pixel: 20 frames of 1000 by 500 count as 10,000,000.
        if (spent > kFrameBytes) {
            refused = true;
            break;
        }
        xeport::GifImage image;
        // A frame that cannot be decoded is left out and the rest still play; the load fails only
        // if none remains.
        if (!xeport::DecodeGifImage(cut.gif.data(), cut.gif.size(), image)) continue;
        Frame frame = cut.frame;
        frame.left = image.left;
        frame.top = image.top;
        frame.width = image.width;
        frame.height = image.height;
        frame.transparent = image.transparent;
        frame.indexes = std::move(image.indexes);
        if (image.localTable) {
            frame.colours = std::make_shared<const std::vector<uint32_t>>(std::move(image.colours));
        } else {
            // A new list is made only when the colours differ from the last shared one; frames
            // already stored keep their own reference to the older list.
            if (!global || *global != image.colours)
                global = std::make_shared<const std::vector<uint32_t>>(std::move(image.colours));
            frame.colours = global;
        }
        m_frames.push_back(std::move(frame));
    }
    if (refused) {
        GlobalUnlock(memory);
        ReleasePicture();
        // The error is set after the release, whose system calls could otherwise replace it.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    GlobalUnlock(memory);
    if (m_frames.empty()) {
        ReleasePicture();
        return 0;
    }
    if (repeat >= 0) m_repeat = repeat;
    if (!MakeCanvas(m_width, m_height)) {
        ReleasePicture();
        return 0;
    }
    return 1;
}

int CPictureEx::MakeCanvas(int width, int height) {
    m_initialised = 0;
    // Without a host window the load still succeeds, but there is no canvas and m_initialised
    // stays 0, so Draw only stores its rectangle and returns 0.
    if (!m_host) return 1;
    // The product is taken in 64 bits so that large sides cannot overflow. A screen of 4096 by
    // 4096 is exactly the limit of 16,777,216 pixels and is accepted.
    if (width <= 0 || height <= 0 || (uint64_t)width * (uint64_t)height > kCanvasPixels) return 0;
    HDC dc = GetDC(m_host);
    if (!dc) return 0;
    FreeCanvas();
    // A 32-bit section, so that frames are composed straight into its pixels.
    m_canvas = CreateCompatibleDC(dc);
    if (m_canvas) m_canvasBitmap = xeport::MakePictureSection(width, height, &m_canvasBits);
    ReleaseDC(m_host, dc);
    if (!m_canvas || !m_canvasBitmap || !m_canvasBits) {
        FreeCanvas();
        return 0;
    }
    m_canvasOld = SelectObject(m_canvas, m_canvasBitmap);
    // This replaces the background read from the file, so frames with disposal 2 are cleared to
    // the system's button face colour until SetBkColor sets another.
    m_background = GetSysColor(COLOR_BTNFACE);
    m_initialised = 1;
    return 1;
}

void CPictureEx::FreeCanvas() {
    // The original bitmap goes back into the DC first, because a bitmap cannot be deleted while it
    // is selected. The single tests let this also clean up a canvas that was only partly made.
    if (m_canvas && m_canvasOld) SelectObject(m_canvas, m_canvasOld);
    if (m_canvas) DeleteDC(m_canvas);
    if (m_canvasBitmap) DeleteObject(m_canvasBitmap);
    m_canvas = nullptr;
    m_canvasBitmap = nullptr;
    m_canvasBits = nullptr;
    m_canvasOld = nullptr;
}

void CPictureEx::FreeSaved() {
    if (m_saved && m_savedOld) SelectObject(m_saved, m_savedOld);
    if (m_saved) DeleteDC(m_saved);
    if (m_savedBitmap) DeleteObject(m_savedBitmap);
    m_saved = nullptr;
    m_savedBitmap = nullptr;
    m_savedOld = nullptr;
}

void CPictureEx::ReleasePicture() {
    // The timer must stop before the frames go, or a tick could index an empty list. StopAnimation
    // also sets m_finished, so the reset below has to come later; otherwise Draw would not start
    // the next picture.
    StopAnimation();
    if (m_still) m_still->Release();
    m_still = nullptr;
    m_frames.clear();
    FreeCanvas();
    FreeSaved();
    m_paint = RECT{};
    m_initialised = 0;
    m_gif = 0;
    m_current = 0;
    m_finished = 0;
    m_width = m_height = 0;
    m_repeat = 1;
    m_background = 0xFFFFFF;
}

void CPictureEx::SetBkColor(COLORREF color) {
    m_background = color;
    if (!m_initialised || !m_canvas) return;
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, m_width, m_height};
    FillRect(m_canvas, &all, brush);
    DeleteObject(brush);
}

// ---- frames on the canvas

void CPictureEx::RenderFrame(size_t i, HDC, bool* ok) {
    const Frame& f = m_frames[i];
    *ok = false;
    if (!m_canvasBits || !f.colours || f.indexes.size() < (size_t)f.width * (size_t)f.height) return;
    // The frame's pixels over the canvas, cut at the screen; its transparent index and
    // indexes its table lacks leave what lies beneath.
    GdiFlush();
    const std::vector<uint32_t>& colours = *f.colours;
    // The frame is cut to the screen before any pixel is written: on a screen 100 wide, a frame at
    // 90 with width 20 fills only columns 90 to 99. Without this the loop would write outside the
    // canvas.
    const int x0 = std::max(f.left, 0), x1 = std::min(f.left + f.width, m_width);
    const int y0 = std::max(f.top, 0), y1 = std::min(f.top + f.height, m_height);
    for (int y = y0; y < y1; ++y) {
        const BYTE* from = f.indexes.data() + (size_t)(y - f.top) * (size_t)f.width;
        uint32_t* to = m_canvasBits + (size_t)y * (size_t)m_width;
        for (int x = x0; x < x1; ++x) {
            const BYTE index = from[x - f.left];
            if ((int)index != f.transparent && (size_t)index < colours.size()) to[x] = colours[index];
        }
    }
    *ok = true;
}

void CPictureEx::TakeSaved(size_t i) {
    const Frame& f = m_frames[i];
    // Only disposal 3 needs a copy of the area under the frame. It has to be taken before
    // RenderFrame draws there, and Dispose puts it back later.
    if (f.disposal != 3 || !m_canvas) return;
    FreeSaved();
    m_saved = CreateCompatibleDC(m_canvas);
    // The bitmap is made compatible with m_canvas, which holds the colour section; a new memory DC
    // such as m_saved would give a monochrome one.
    if (m_saved) m_savedBitmap = CreateCompatibleBitmap(m_canvas, f.width, f.height);
    if (!m_saved || !m_savedBitmap) {
        FreeSaved();
        return;
    }
    m_savedOld = SelectObject(m_saved, m_savedBitmap);
    BitBlt(m_saved, 0, 0, f.width, f.height, m_canvas, f.left, f.top, SRCCOPY);
}

void CPictureEx::Dispose(size_t i) {
    if (i >= m_frames.size() || !m_canvas) return;
    const Frame& f = m_frames[i];
    // Disposal 2 clears the frame's rectangle to the background and 3 restores the saved area;
    // with other values the frame stays and the next is drawn over it. If saving failed, m_saved
    // is null and the frame stays too.
    if (f.disposal == 2) {
        HBRUSH brush = CreateSolidBrush(m_background);
        RECT r{f.left, f.top, f.left + f.width, f.top + f.height};
        FillRect(m_canvas, &r, brush);
        DeleteObject(brush);
    } else if (f.disposal == 3 && m_saved) {
        BitBlt(m_canvas, f.left, f.top, f.width, f.height, m_saved, 0, 0, SRCCOPY);
        FreeSaved();
    }
}

void CPictureEx::RenderUpTo(HDC dc, int index) {
    Dispose(0);
    for (size_t i = 0; i < m_frames.size(); ++i) {
        TakeSaved(i);
        bool ok;
        RenderFrame(i, m_canvas, &ok);
        // The loop stops before this frame is disposed of, so the canvas is left as playback
        // expects it: the next Advance starts by disposing of the current frame.
        if (ok && m_host && (int)i == index) {
            if (dc) {
                DrawCanvas(dc);
            } else {
                HDC own = GetDC(m_host);
                DrawCanvas(own);
                ReleaseDC(m_host, own);
            }
            return;
        }
        Dispose(i);
    }
}

void CPictureEx::DrawCanvas(HDC dc) {
    if (!dc) return;
    if (m_gif && m_frames.size() > 1) {
        if (m_canvas)
            BitBlt(dc, m_paint.left, m_paint.top, m_paint.right - m_paint.left,
                   m_paint.bottom - m_paint.top, m_canvas, 0, 0, SRCCOPY);
        return;
    }
    DrawStill(dc, FILL_NONE);
}

void CPictureEx::DrawStill(HDC dc, int fillType) {
    if (!m_still || !dc) return;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    m_still->get_Width(&hmWidth);
    m_still->get_Height(&hmHeight);
    const RECT& r = m_paint;
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (fillType == FILL_STRETCH) {
        // The source height is negative and starts at hmHeight because OLE picture coordinates run
        // upwards while the window's run downwards.
        if (m_owner)
            m_still->Render(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, hmHeight,
                            hmWidth, -hmHeight, nullptr);
        return;
    }
    if (fillType == FILL_TILE) {
        // A zero width or height would keep the loops below from ever advancing.
        if (!m_owner || m_width <= 0 || m_height <= 0) return;
        for (int y = r.top; y < r.bottom; y += m_height)
            for (int x = r.left; x < r.right; x += m_width) {
                // Tiles at the edge are cut, not squeezed: a picture 40 wide in a rectangle of 100
                // gives 40, 40 and 20. The source is cut by the same amount, 20 pixels being 529
                // units at 96 dots per inch.
                const int w = std::min(m_width, (int)r.right - x);
                const int h = std::min(m_height, (int)r.bottom - y);
                m_still->Render(dc, x, y, w, h, 0, hmHeight, MulDiv(w, 2540, dpiX),
                                -MulDiv(h, 2540, dpiY), nullptr);
            }
        return;
    }
    // Natural size from the top-left, cut at the rectangle.
    const int w = std::min(m_width, (int)(r.right - r.left));
    const int h = std::min(m_height, (int)(r.bottom - r.top));
    if (w <= 0 || h <= 0) return;
    m_still->Render(dc, r.left, r.top, w, h, 0, hmHeight, MulDiv(w, 2540, dpiX),
                    -MulDiv(h, 2540, dpiY), nullptr);
}

int CPictureEx::Draw(HDC dc, int fillType, int left, int top, int right, int bottom) {
    m_paint = RECT{left, top, right, bottom};
    if (!m_initialised) return 0;
    // The result is 1 for a still picture that was drawn, or for the first frame in still mode; an
    // animation returns 0 even though it paints.
    if (m_gif && m_frames.size() > 1) {
        // What lies behind shows through the frames' transparent pixels.
        if (dc && m_canvas) BitBlt(m_canvas, 0, 0, right - left, bottom - top, dc, left, top, SRCCOPY);
        if (m_stillMode) {
            if (!dc || !m_canvas) return 0;
            bool ok = false;
            RenderFrame(0, m_canvas, &ok);
            if (ok) DrawCanvas(dc);
            return ok ? 1 : 0;
        }
        // The first Draw starts playback, which paints through the host's own DC and not through
        // dc. Later calls compose again from frame 0 up to the current one, because the copy above
        // has overwritten the canvas.
        if (!m_finished && !m_playing && !m_timer)
            StartAnimation();
        else if (m_finished || m_playing)
            RenderUpTo(dc, m_current);
        return 0;
    }
    if (m_still && dc) {
        DrawStill(dc, fillType);
        return 1;
    }
    return 0;
}

// ---- animation

void CPictureEx::ShowOnHost() {
    if (!m_host) return;
    HDC dc = GetDC(m_host);
    if (!dc) return;
    bool visible = true;
    if (!m_ownWindow && m_owner) {
        // A static image lies on the scrolled form: its place is taken afresh each frame.
        RECT r = m_owner->GetRect();
        HWND parent = m_owner->GetParentWnd();
        const int dx = parent ? GetScrollPos(parent, SB_HORZ) : 0;
        const int dy = parent ? GetScrollPos(parent, SB_VERT) : 0;
        OffsetRect(&r, -dx, -dy);
        // A border of 1 insets the picture by one pixel and any other non-zero border by two, so
        // that frames do not paint over it.
        const int border = m_owner->GetBorder(), inset = border == 0 ? 0 : border == 1 ? 1 : 2;
        InflateRect(&r, -inset, -inset);
        m_paint = r;
        visible = m_owner->GetVisible() == 1;
    }
    if (visible) DrawCanvas(dc);
    ReleaseDC(m_host, dc);
}

// Shows the current frame and waits its delay.
void CPictureEx::StartAnimation() {
    m_playing = 1;
    m_passes = m_repeat;
    Dispose((size_t)m_current);
    if ((size_t)m_current >= m_frames.size()) m_current = 0;
    TakeSaved((size_t)m_current);
    bool ok;
    RenderFrame((size_t)m_current, m_canvas, &ok);
    if (ok) ShowOnHost();
    Arm(FrameMilliseconds(m_frames[(size_t)m_current].delay));
}

bool CPictureEx::Advance() {
    if (m_frames.empty()) return false;
    Dispose((size_t)m_current);
    if (++m_current >= (int)m_frames.size()) {
        m_current = 0;
        // The count falls by one at each wrap: 3 goes to 2, then 1, and the third wrap stops. A
        // count of 0 meets neither test, so the animation repeats without end.
        if (m_passes == 1) {
            StopAnimation();
            return false;
        }
        if (m_passes > 1) --m_passes;
    }
    TakeSaved((size_t)m_current);
    bool ok;
    RenderFrame((size_t)m_current, m_canvas, &ok);
    return ok;
}

void CPictureEx::Step() {
    const bool shown = Advance();
    // Advance may have stopped the animation, and arming again would bring its timer back. A frame
    // that merely could not be drawn still waits its delay.
    if (!m_playing) return; // the last pass ended
    if (shown) ShowOnHost();
    Arm(FrameMilliseconds(m_frames[(size_t)m_current].delay));
}

void CPictureEx::Arm(UINT ms) {
    std::lock_guard<std::mutex> lock(g_timersLock);
    // One id serves the whole animation: SetTimer with the same window and id replaces the running
    // timer, which is how each frame gets its own delay.
    if (!m_timer) {
        m_timer = g_nextTimer++;
        g_timers[m_timer] = this;
    }
    // The window is remembered because KillTimer needs the one the timer was set on, even if
    // m_host has changed since.
    m_timerWindow = m_host;
    SetTimer(m_timerWindow, m_timer, ms, TimerProc);
}

void CALLBACK CPictureEx::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    CPictureEx* painter = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_timersLock);
        auto it = g_timers.find(id);
        if (it != g_timers.end()) painter = it->second;
    }
    // Step runs after the lock is released, because it can reach Arm or StopAnimation, which take
    // the same non-recursive mutex and would deadlock.
    if (painter && painter->m_playing) painter->Step();
}

void CPictureEx::StopAnimation() {
    m_finished = 1;
    m_playing = 0;
    if (!m_timer) return;
    // A timer message already queued can still arrive after this; its id is then no longer in the
    // map, so TimerProc ignores it.
    KillTimer(m_timerWindow, m_timer);
    std::lock_guard<std::mutex> lock(g_timersLock);
    g_timers.erase(m_timer);
    m_timer = 0;
    m_timerWindow = nullptr;
}
