// The drawing layer's process-wide state, shared by the sources of port/gdi.
//
// One mutex guards every drawing object, every DC's state and every window
// surface. Public functions take it once and call the Locked helpers below; the
// window layer's lock may be taken while it is held (to read the window tree for
// the screen DC), never the other way round: the window layer calls into the
// drawing layer only after releasing its own lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <xeportui/dctable.h>

#include "port/gdi/rgn.h"

namespace xeport::gdi {

std::mutex& Mutex();
using Guard = std::lock_guard<std::mutex>;

// Writes 0x00RRGGBB pixels (rows of stride pixels) to f as an RGB PNG file; takes no
// lock.
bool WritePng(FILE* f, const uint32_t* pixels, int width, int height, int stride);

// Internal colours are 0x00RRGGBB, the layout of a 32-bit DIB pixel.
inline uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColorRef(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
// A COLORREF with its palette flags resolved against the default palette.
COLORREF ResolveColor(COLORREF c);

enum class PixFmt : uint8_t { Mono, Bpp4, Bpp8, Rgb555, Rgb565, Masked16, Bgr24, Xrgb32, Masked32 };

// Pixels of a bitmap or a window surface.
struct PixelStore {
    int width = 0;
    int height = 0;
    int bpp = 32;
    int stride = 0;       // bytes per row
    bool topDown = true;  // row 0 first in memory
    uint8_t* bits = nullptr;
    PixFmt fmt = PixFmt::Xrgb32;
    bool mono = false; // a monochrome DDB: copies to and from colour use text and background
    std::vector<RGBQUAD> colors; // up to 256 entries for 1, 4 and 8 bits per pixel
    DWORD masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits per pixel
    mutable std::unordered_map<uint32_t, uint8_t> nearest; // colour index cache

    uint8_t* Row(int y) const {
        return bits + (ptrdiff_t)(topDown ? y : height - 1 - y) * stride;
    }
    bool Direct32() const { return fmt == PixFmt::Xrgb32; }
};

// Rows of any format are processed as 0x00RRGGBB through these.
void LoadRow(const PixelStore& ps, int y, int x0, int n, uint32_t* out);
void StoreRow(PixelStore& ps, int y, int x0, int n, const uint32_t* in);
uint32_t LoadPixel(const PixelStore& ps, int x, int y);
void StorePixel(PixelStore& ps, int x, int y, uint32_t c);
// What a colour becomes once stored in the format (nearest palette entry, 5-bit
// channels shown as 8 bits).
uint32_t QuantizePixel(const PixelStore& ps, uint32_t c);
// Format and masks from bits per pixel, compression and masks; false if unusable.
bool SetFormat(PixelStore& ps, int bpp, DWORD compression, const DWORD* masks);

// The pixels of one top-level window (its whole window rectangle).
struct Surface : PixelStore {
    HWND top = nullptr;
    std::vector<uint32_t> storage;
    RECT damage{0, 0, 0, 0}; // drawn since last presented, surface coordinates
    bool everDrawn = false;
    ~Surface();
    void Resize(int w, int h);
    void Damage(const RECT& r);
};

// The surface of a top-level window, made (or resized to the window) on demand;
// making one drops the surfaces of windows that are gone.
std::shared_ptr<Surface> SurfaceOf(HWND top, int width, int height);
std::shared_ptr<Surface> FindSurface(HWND top);
// Tells the damage listener (surface.h), if there is one, under the lock.
void ReportDamage(HWND top, bool finished);

// ---- objects -------------------------------------------------------------------

struct Obj {
    explicit Obj(DWORD t) : type(t) {}
    virtual ~Obj() = default;
    DWORD type;
    bool stock = false;
    int selected = 0; // DCs holding it
};

struct PenObj : Obj {
    PenObj() : Obj(OBJ_PEN) {}
    DWORD style = PS_SOLID; // full style with end cap, join and type bits
    int width = 1;
    COLORREF color = 0;
    bool ext = false;
    std::vector<DWORD> dashes; // PS_USERSTYLE
    bool dcPen = false;        // DC_PEN: the DC's pen colour
    int Kind() const { return (int)(style & PS_STYLE_MASK); }
};

// A brush's pattern, in pixels: a monochrome pattern keeps its bits (0 or 1) to be
// coloured by the DC that draws with it; hatches are monochrome patterns whose 1
// bits are the hatch lines.
struct Pattern {
    int width = 0;
    int height = 0;
    bool mono = false;
    bool hatch = false;
    std::vector<uint32_t> px;
};

struct BrushObj : Obj {
    BrushObj() : Obj(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    ULONG_PTR hatchArg = 0; // as given (the bitmap handle of a pattern brush)
    std::shared_ptr<Pattern> pattern;
    bool dcBrush = false; // DC_BRUSH: the DC's brush colour
    int sysColor = -1;    // GetSysColorBrush: follows the system colour
};

struct FontInstance;
struct FontObj : Obj {
    FontObj() : Obj(OBJ_FONT) {}
    LOGFONTW lf{};
    std::shared_ptr<FontInstance> realized;
    bool realizedEverywhere = false; // realised while every font was the synthetic one
};

struct BitmapObj : Obj, PixelStore {
    BitmapObj() : Obj(OBJ_BITMAP) {}
    ~BitmapObj() override;
    bool dib = false;
    bool ownsBits = true;
    std::vector<uint8_t> ddb; // a DDB's rows
    HANDLE section = nullptr;
    DWORD sectionOffset = 0;
    BITMAPINFOHEADER header{}; // a DIB section's header as created
};

struct RegionObj : Obj {
    RegionObj() : Obj(OBJ_REGION) {}
    Rgn rgn;
};

struct PaletteObj : Obj {
    PaletteObj() : Obj(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

} // namespace xeport::gdi
namespace xeport::ui {
struct DcState;
}
namespace xeport::gdi {
using DcState = ui::DcState;

struct DcObj : Obj {
    DcObj() : Obj(OBJ_MEMDC) {}
    ~DcObj() override;
    DcState* state = nullptr;
};

HGDIOBJ AddObject(std::shared_ptr<Obj> obj);
std::shared_ptr<Obj> FindObject(HGDIOBJ h);
template <class T> std::shared_ptr<T> Find(HGDIOBJ h, DWORD type) {
    std::shared_ptr<Obj> o = FindObject(h);
    if (!o || o->type != type) return nullptr;
    return std::static_pointer_cast<T>(o);
}
void RemoveObject(HGDIOBJ h);
HGDIOBJ StockObject(int index);
std::shared_ptr<BitmapObj> DefaultBitmap(); // the 1 x 1 monochrome bitmap
HGDIOBJ DefaultBitmapHandle();
bool IsGdiHandle(const void* h);
// A brush argument: a brush handle, or a system colour index plus one.
std::shared_ptr<BrushObj> BrushArg(HBRUSH h);
std::shared_ptr<BrushObj> SysColorBrushLocked(int index, HGDIOBJ* handle);
size_t ObjectCount();

// A new bitmap with its own zeroed rows; null when too large.
std::shared_ptr<BitmapObj> MakeBitmap(int width, int height, int bpp, bool dib, bool topDown);

// ---- device contexts -----------------------------------------------------------

enum class Target : uint8_t { Memory, Window, Screen };

struct Recorder {
    std::vector<std::string> lines;
};

// Attributes that SaveDC keeps.
struct DcAttrs {
    std::shared_ptr<PenObj> pen;
    std::shared_ptr<BrushObj> brush;
    std::shared_ptr<FontObj> font;
    std::shared_ptr<PaletteObj> palette;
    HGDIOBJ hPen = nullptr;
    HGDIOBJ hBrush = nullptr;
    HGDIOBJ hFont = nullptr;
    HGDIOBJ hPalette = nullptr;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    int polyFill = ALTERNATE;
    int arcDir = AD_COUNTERCLOCKWISE;
    int mapMode = MM_TEXT;
    DWORD layout = 0;
    int charExtra = 0;
    POINT brushOrg{0, 0};
    POINT winOrg{0, 0};
    POINT vpOrg{0, 0};
    POINT pos{0, 0};
    bool hasClip = false;
    Rgn clip; // device coordinates
};

} // namespace xeport::gdi

// The drawing layer's part of a DC (the window layer's DC table knows it by name).
namespace xeport::ui {
struct DcState {
    using Target = gdi::Target;
    using DcAttrs = gdi::DcAttrs;
    using Surface = gdi::Surface;
    using BitmapObj = gdi::BitmapObj;
    using Rgn = gdi::Rgn;
    using Recorder = gdi::Recorder;
    Target target = Target::Memory;
    ui::DcKind windowKind = ui::DcKind::Client;
    HWND hwnd = nullptr;
    HWND top = nullptr;
    std::shared_ptr<Surface> surface;  // window DCs
    std::shared_ptr<BitmapObj> bitmap; // memory DCs: the selected bitmap
    HGDIOBJ hBitmap = nullptr;
    POINT origin{0, 0}; // device (0, 0) in the target's pixels
    POINT screenOrigin{0, 0};
    Rgn vis;            // window DCs: the visible part, in the surface's pixels
    DcAttrs a;
    struct Saved {
        DcAttrs a;
        std::shared_ptr<BitmapObj> bitmap;
        HGDIOBJ hBitmap = nullptr;
        // The clip in the target's pixels as it stood, which restoring these brings back.
        Rgn eff;
        bool effValid = false;
        int effWidth = -1;
        int effHeight = -1;
    };
    std::vector<Saved> saved;
    std::shared_ptr<Recorder> log;
    // Clip in the target's pixels (visible part and clip region), rebuilt on demand.
    Rgn eff;
    bool effValid = false;
    int effWidth = -1; // the target size the clip was made for
    int effHeight = -1;
    bool recording = false; // a recording DC (owns its log)
    HGDIOBJ ownedBitmap = nullptr; // a recording DC's own bitmap, deleted with it
};
} // namespace xeport::ui

namespace xeport::gdi {

// The state of a DC handle (window DCs through the window layer's table, memory
// DCs from ours), or null; under the lock.
DcState* Dc(HDC dc);
// The same, setting ERROR_INVALID_HANDLE when there is none.
DcState* DcOrError(HDC dc);
// The logical-to-target offset: target = logical + Offset(dc).
inline POINT Offset(const DcState* s) {
    return POINT{s->a.vpOrg.x - s->a.winOrg.x + s->origin.x,
                 s->a.vpOrg.y - s->a.winOrg.y + s->origin.y};
}
// The pixels a DC draws on (null for the screen) and its clip in them.
PixelStore* Pixels(DcState* s);
const Rgn& EffectiveClip(DcState* s);
void InvalidateClip(DcState* s);
void NoteDamage(DcState* s, const RECT& targetRect);
void InitAttrs(DcAttrs& a);
// Selects an object into the DC's attributes, answering the previous handle.
HGDIOBJ SelectLocked(DcState* s, HGDIOBJ h);

// The screen as a list of surfaces: each visible top-level window's surface where it
// shows, then the desktop's. Drawing on the screen DC goes to each in turn.
struct ScreenPart {
    PixelStore* ps;
    Surface* surface;
    POINT origin; // screen (0, 0) in the part's pixels
    Rgn clip;     // in the part's pixels
};
std::vector<ScreenPart> ScreenParts();
// The screen composed into one surface (for reading it).
std::shared_ptr<Surface> ComposeScreen();

// Recording: the line goes to the DC's log when it has one.
void Log(DcState* s, const std::string& line);
std::string Hex(COLORREF c);
std::string Quote(const WCHAR* text, int count);

// Recording of windows' DCs (gditools.h): the log shared by a window's DCs.
std::shared_ptr<Recorder> WindowRecorder(HWND hwnd);

} // namespace xeport::gdi
