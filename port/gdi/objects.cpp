// The table of drawing objects, stock objects, pens, brushes, palettes and the
// object functions (SelectObject, DeleteObject, GetObjectW…).
#include <cstring>
#include <deque>

#include <xeport/sysparams.h>

#include "port/gdi/font.h"
#include "port/gdi/gdi.h"

namespace xeport::gdi {

namespace {

// A handle: bit 31 set (window-layer DC handles never have it), the object type in
// bits 27-30, an 11-bit generation and a 16-bit slot index.
struct Table {
    // One table entry; an empty obj means the slot is free. gen outlives the object, so the next
    // handle made from the slot differs from the stale one.
    struct Slot {
        std::shared_ptr<Obj> obj;
        uint16_t gen = 0;
    };
    std::vector<Slot> slots{Slot{}}; // slot 0 is never handed out
    // A queue, not a stack: freed indices wait at the back, so a slot rests as long as possible
    // before reuse and stale handles stay detectable longer.
    std::deque<uint32_t> free;
    size_t count = 0;
    size_t made = 0; // objects other than stock ones
    HGDIOBJ stock[20] = {};
    bool stockMade = false;
    std::shared_ptr<BitmapObj> defaultBitmap;
    HGDIOBJ defaultBitmapHandle = nullptr;
};

Table& T() {
    static Table* t = new Table; // objects may be freed by late static destructors
    return *t;
}

// Type 2, generation 1, index 5 gives 0x80000000 | 0x10000000 | 0x00010000 | 5 = 0x90010005.
uint32_t Encode(uint32_t type, uint32_t gen, uint32_t index) {
    return 0x80000000u | ((type & 0xF) << 27) | ((gen & 0x7FF) << 16) | (index & 0xFFFF);
}

// Turns a handle into its slot, or null for anything stale or foreign. The pointer goes into a
// vector that AddObject may grow, so it must not be held across AddObject.
Table::Slot* SlotOf(HGDIOBJ h) {
    const uintptr_t v = (uintptr_t)h;
    if (v > 0xFFFFFFFFu || !(v & 0x80000000u)) return nullptr;
    Table& t = T();
    const uint32_t index = v & 0xFFFF;
    if (index == 0 || index >= t.slots.size()) return nullptr;
    Table::Slot& s = t.slots[index];
    // Rebuilding the handle from the slot checks type and generation at once: after 0x90010005 is
    // deleted and slot 5 reused, its generation is 2 and the old value no longer matches.
    if (!s.obj || Encode(s.obj->type, s.gen, index) != (uint32_t)v) return nullptr;
    return &s;
}

const PALETTEENTRY kDefaultPalette[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

std::shared_ptr<PenObj> NewPen(DWORD style, int width, COLORREF color) {
    auto p = std::make_shared<PenObj>();
    p->style = style;
    p->width = width;
    p->color = color;
    return p;
}

std::shared_ptr<BrushObj> NewSolid(COLORREF color) {
    auto b = std::make_shared<BrushObj>();
    b->style = BS_SOLID;
    b->color = color;
    return b;
}

HGDIOBJ AddStock(std::shared_ptr<Obj> o) {
    o->stock = true;
    return AddObject(std::move(o));
}

std::shared_ptr<FontObj> StockFont(LONG height, LONG weight, const char16_t* face) {
    auto f = std::make_shared<FontObj>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = DEFAULT_CHARSET;
    // Stops one short of the array, so a long name is cut and the last element is left alone for
    // the terminator.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->lf.lfFaceName[i] = face[i];
    return f;
}

void MakeStock() {
    Table& t = T();
    // Filled on first demand by the three stock getters. There is no lock here, so the caller must
    // hold Mutex().
    if (t.stockMade) return;
    t.stockMade = true;
    t.stock[WHITE_BRUSH] = AddStock(NewSolid(RGB(255, 255, 255)));
    t.stock[LTGRAY_BRUSH] = AddStock(NewSolid(RGB(192, 192, 192)));
    t.stock[GRAY_BRUSH] = AddStock(NewSolid(RGB(128, 128, 128)));
    t.stock[DKGRAY_BRUSH] = AddStock(NewSolid(RGB(64, 64, 64)));
    t.stock[BLACK_BRUSH] = AddStock(NewSolid(RGB(0, 0, 0)));
    auto null = std::make_shared<BrushObj>();
    null->style = BS_NULL;
    t.stock[NULL_BRUSH] = AddStock(null);
    t.stock[WHITE_PEN] = AddStock(NewPen(PS_SOLID, 1, RGB(255, 255, 255)));
    t.stock[BLACK_PEN] = AddStock(NewPen(PS_SOLID, 1, RGB(0, 0, 0)));
    t.stock[NULL_PEN] = AddStock(NewPen(PS_NULL, 1, 0));
    t.stock[OEM_FIXED_FONT] = AddStock(StockFont(12, FW_NORMAL, u"Terminal"));
    t.stock[ANSI_FIXED_FONT] = AddStock(StockFont(12, FW_NORMAL, u"Courier"));
    t.stock[ANSI_VAR_FONT] = AddStock(StockFont(12, FW_NORMAL, u"MS Sans Serif"));
    t.stock[SYSTEM_FONT] = AddStock(StockFont(16, FW_BOLD, u"System"));
    t.stock[DEVICE_DEFAULT_FONT] = AddStock(StockFont(16, FW_BOLD, u"System"));
    auto pal = std::make_shared<PaletteObj>();
    pal->entries.assign(kDefaultPalette, kDefaultPalette + 20);
    t.stock[DEFAULT_PALETTE] = AddStock(pal);
    t.stock[SYSTEM_FIXED_FONT] = AddStock(StockFont(16, FW_NORMAL, u"Fixedsys"));
    // A negative height asks for character height, without internal leading; the positive ones
    // above are cell heights.
    t.stock[DEFAULT_GUI_FONT] = AddStock(StockFont(-11, FW_NORMAL, u"MS Shell Dlg"));
    auto dcBrush = NewSolid(RGB(255, 255, 255));
    // In GDI this brush and DC_PEN take their colour from the DC, so a flag sets them apart from
    // the plain white brush and black pen.
    dcBrush->dcBrush = true;
    t.stock[DC_BRUSH] = AddStock(dcBrush);
    auto dcPen = NewPen(PS_SOLID, 1, 0);
    dcPen->dcPen = true;
    t.stock[DC_PEN] = AddStock(dcPen);
    // The 1 x 1 monochrome bitmap that a fresh memory DC holds in GDI. Its stock flag is set
    // before AddObject, so it stays out of made and DeleteObject leaves it in place.
    t.defaultBitmap = MakeBitmap(1, 1, 1, false, true);
    t.defaultBitmap->stock = true;
    t.defaultBitmapHandle = AddObject(t.defaultBitmap);
}

// Ordered dither-free 8 x 8 hatch masks (bit x of row y set: a line pixel).
void HatchRows(int hatch, uint8_t rows[8]) {
    // HS_HORIZONTAL gives seven empty rows and 0xFF in row 7; HS_FDIAGONAL gives 0x01 in row 0,
    // 0x02 in row 1, up to 0x80 in row 7.
    for (int y = 0; y < 8; ++y) {
        uint8_t r = 0;
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL:
                on = y == 7;
                break;
            case HS_VERTICAL:
                on = x == 7;
                break;
            case HS_FDIAGONAL:
                on = x == y;
                break;
            case HS_BDIAGONAL:
                on = x + y == 7;
                break;
            case HS_CROSS:
                on = x == 7 || y == 7;
                break;
            default: // HS_DIAGCROSS
                on = x == y || x + y == 7;
                break;
            }
            // Bit 0 is the leftmost pixel here, the reverse of a monochrome bitmap row, whose
            // leftmost pixel is the top bit.
            if (on) r |= (uint8_t)(1 << x);
        }
        rows[y] = r;
    }
}

// Takes a copy of the pixels, so the brush stays the same when the bitmap is drawn on or deleted
// later.
std::shared_ptr<Pattern> PatternFromStore(const PixelStore& ps) {
    auto p = std::make_shared<Pattern>();
    p->width = ps.width;
    p->height = ps.height;
    p->mono = ps.mono;
    p->px.resize((size_t)ps.width * (size_t)ps.height);
    for (int y = 0; y < ps.height; ++y) {
        uint32_t* row = &p->px[(size_t)y * (size_t)ps.width];
        LoadRow(ps, y, 0, ps.width, row);
        if (ps.mono)
            for (int x = 0; x < ps.width; ++x) row[x] = row[x] ? 1 : 0;
    }
    return p;
}

} // namespace

// One lock for the table and the surfaces. std::mutex is not recursive, so code that holds it must
// call the unlocked helpers, not the public functions that lock again.
std::mutex& Mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

COLORREF ResolveColor(COLORREF c) {
    // The top byte tells the kind. 1 is a palette index: 0x0100000D takes entry 13, pure red, and
    // 0x01000015 wraps from 21 to entry 1. Other kinds just lose the top byte.
    const DWORD kind = c >> 24;
    if (kind == 1) {
        const PALETTEENTRY& e = kDefaultPalette[(c & 0xFFFF) % 20];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return c & 0x00FFFFFF;
}

HGDIOBJ AddObject(std::shared_ptr<Obj> obj) {
    Table& t = T();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.front();
        t.free.pop_front();
    } else if (t.slots.size() <= 0xFFFF) {
        index = (uint32_t)t.slots.size();
        t.slots.push_back(Table::Slot{});
    } else {
        // An index has 16 bits, so the table ends at 65536 slots, of which slot 0 is unusable.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table::Slot& s = t.slots[index];
    // Runs from 1 to 0x7FF and then back to 1, so it fits the 11 bits of the handle and a live
    // handle never carries 0.
    s.gen = (uint16_t)(s.gen >= 0x7FF ? 1 : s.gen + 1);
    // Read before the move below empties obj.
    const uint32_t type = obj->type;
    if (!obj->stock) ++t.made;
    s.obj = std::move(obj);
    ++t.count;
    return (HGDIOBJ)(uintptr_t)Encode(type, s.gen, index);
}

// The returned pointer shares ownership, so the object survives a RemoveObject while the caller
// works with it.
std::shared_ptr<Obj> FindObject(HGDIOBJ h) {
    Table::Slot* s = SlotOf(h);
    return s ? s->obj : nullptr;
}

void RemoveObject(HGDIOBJ h) {
    Table::Slot* s = SlotOf(h);
    if (!s) return;
    if (!s->obj->stock) --T().made;
    s->obj.reset();
    T().free.push_back((uint32_t)((uintptr_t)h & 0xFFFF));
    --T().count;
}

HGDIOBJ StockObject(int index) {
    MakeStock();
    if (index < 0 || index >= 20) return nullptr;
    return T().stock[index];
}

std::shared_ptr<BitmapObj> DefaultBitmap() {
    MakeStock();
    return T().defaultBitmap;
}

HGDIOBJ DefaultBitmapHandle() {
    MakeStock();
    return T().defaultBitmapHandle;
}

bool IsGdiHandle(const void* h) {
    return SlotOf((HGDIOBJ)h) != nullptr;
}

size_t ObjectCount() {
    // Leaves stock objects out, so the lazy making of stock objects and system colour brushes does
    // not change the figure.
    return T().made;
}

std::string Hex(COLORREF c) {
    static const char* digits = "0123456789abcdef";
    const uint32_t p = ToPixel(c);
    std::string s = "#";
    for (int i = 5; i >= 0; --i) s += digits[(p >> (i * 4)) & 0xF];
    return s;
}

std::shared_ptr<BrushObj> SysColorBrushLocked(int index, HGDIOBJ* handle) {
    static HGDIOBJ brushes[31] = {};
    if (index < 0 || index > 30) return nullptr;
    // Made on first use and kept; made afresh if the cached handle no longer resolves.
    if (!brushes[index] || !FindObject(brushes[index])) {
        auto b = NewSolid(0);
        // The index, not the colour 0, describes this brush: GetObjectW asks for the system colour
        // at each call, so a changed colour scheme shows through.
        b->sysColor = index;
        b->stock = true;
        brushes[index] = AddObject(b);
    }
    if (handle) *handle = brushes[index];
    return Find<BrushObj>(brushes[index], OBJ_BRUSH);
}

std::shared_ptr<BrushObj> BrushArg(HBRUSH h) {
    const uintptr_t v = (uintptr_t)h;
    // Windows lets a system colour index plus one stand in for a brush: 6 means index 5,
    // COLOR_WINDOW. Real handles have bit 31 set and cannot fall into 1 to 31.
    if (v >= 1 && v <= 31) return SysColorBrushLocked((int)v - 1, nullptr);
    return Find<BrushObj>(h, OBJ_BRUSH);
}

DcObj::~DcObj() {
    delete state;
}

} // namespace xeport::gdi

using namespace xeport::gdi;

HGDIOBJ GetStockObject(int index) {
    Guard g(Mutex());
    return StockObject(index);
}

DWORD GetObjectType(HGDIOBJ obj) {
    Guard g(Mutex());
    if (std::shared_ptr<Obj> o = FindObject(obj)) return o->type;
    xeport::ui::DcRecord rec;
    if (xeport::ui::DcRead((HDC)obj, &rec)) return OBJ_DC;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

BOOL DeleteObject(HGDIOBJ obj) {
    Guard g(Mutex());
    std::shared_ptr<Obj> o = FindObject(obj);
    // A memory DC is refused like an unknown handle, since this function is not the way to delete
    // one.
    if (!o || o->type == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reports success but keeps the object, so the shared handle stays valid for everyone else.
    if (o->stock) return TRUE;
    // A bitmap still selected into a DC stays, and no error code is set. Other types leave the
    // table even while in use; whoever holds a shared pointer keeps the object alive.
    if (o->type == OBJ_BITMAP && o->selected > 0) return FALSE;
    RemoveObject(obj);
    return TRUE;
}

int GetObjectW(HGDIOBJ obj, int size, LPVOID out) {
    Guard g(Mutex());
    std::shared_ptr<Obj> o = FindObject(obj);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // One way to answer for the types below: a null out asks for the size needed, a short buffer
    // gets the first size bytes, and a size of zero or less gives 0.
    auto give = [&](const void* data, int need) -> int {
        if (!out) return need;
        const int n = size < need ? size : need;
        if (n <= 0) return 0;
        std::memcpy(out, data, (size_t)n);
        return n;
    };
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = (PenObj*)o.get();
        if (p->ext) {
            const size_t n = p->dashes.size();
            // EXTLOGPEN already holds one style entry, so three dashes add two DWORDs, 8 bytes.
            std::vector<uint8_t> buf(sizeof(EXTLOGPEN) + (n > 1 ? (n - 1) * sizeof(DWORD) : 0));
            auto* e = (EXTLOGPEN*)buf.data();
            e->elpPenStyle = p->style;
            e->elpWidth = (DWORD)p->width;
            e->elpBrushStyle = BS_SOLID;
            e->elpColor = p->color;
            e->elpHatch = 0;
            e->elpNumEntries = (DWORD)n;
            for (size_t i = 0; i < n; ++i) e->elpStyleEntry[i] = p->dashes[i];
            return give(buf.data(), (int)buf.size());
        }
        LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        auto* b = (BrushObj*)o.get();
        // lbHatch carries the hatch number for a hatched brush; otherwise hatchArg, such as the
        // bitmap handle or packed DIB pointer the brush was made from.
        LOGBRUSH lb{b->style, b->color, b->style == BS_HATCHED ? (ULONG_PTR)b->hatch : b->hatchArg};
        if (b->sysColor >= 0) lb.lbColor = GetSysColor(b->sysColor);
        return give(&lb, sizeof lb);
    }
    case OBJ_FONT:
        return give(&((FontObj*)o.get())->lf, sizeof(LOGFONTW));
    case OBJ_PAL: {
        const WORD n = (WORD)((PaletteObj*)o.get())->entries.size();
        return give(&n, sizeof n);
    }
    case OBJ_BITMAP: {
        auto* b = (BitmapObj*)o.get();
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = b->width;
        ds.dsBm.bmHeight = b->height;
        ds.dsBm.bmWidthBytes = b->stride;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = (WORD)b->bpp;
        if (b->dib) {
            ds.dsBm.bmBits = b->bits;
            ds.dsBmih = b->header;
            ds.dsBmih.biSizeImage = (DWORD)b->stride * (DWORD)b->height;
            for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = b->masks[i];
            ds.dshSection = b->section;
            ds.dsOffset = b->sectionOffset;
            // The full DIBSECTION goes out only when size covers it all; with a smaller size, or a
            // query with size 0, the answer is the BITMAP part, whose bmBits is set too.
            if (size >= (int)sizeof(DIBSECTION)) return give(&ds, sizeof ds);
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    default:
        return 0;
    }
}

// A PS_DASH pen of width 3 comes out solid, while width 0 or 1 keeps its dashes. An unknown style
// becomes solid and a negative width becomes 0.
HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    if (width < 0) width = 0;
    Guard g(Mutex());
    // Styled cosmetic lines exist only one pixel wide; wider ones are solid.
    if (width > 1 && style != PS_NULL && style != PS_INSIDEFRAME) style = PS_SOLID;
    return (HPEN)AddObject(NewPen((DWORD)style, width, color));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen((int)pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles) {
    if (!brush || ((style & PS_STYLE_MASK) == PS_USERSTYLE && (!styles || !styleCount)) ||
        styleCount > 16 || width > 0x7FFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    auto p = NewPen(style, (style & PS_TYPE_MASK) == PS_GEOMETRIC ? (int)width : 1,
                    brush->lbStyle == BS_NULL ? 0 : brush->lbColor);
    // Swaps just the style bits for PS_NULL; type, end cap and join bits stay.
    if (brush->lbStyle == BS_NULL) p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
    p->ext = true;
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE) p->dashes.assign(styles, styles + styleCount);
    return (HPEN)AddObject(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    Guard g(Mutex());
    return (HBRUSH)AddObject(NewSolid(color));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    auto b = std::make_shared<BrushObj>();
    b->style = BS_HATCHED;
    b->color = color;
    b->hatch = hatch;
    auto p = std::make_shared<Pattern>();
    p->width = p->height = 8;
    p->mono = true;
    p->hatch = true;
    p->px.resize(64);
    uint8_t rows[8];
    HatchRows(hatch, rows);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p->px[(size_t)(y * 8 + x)] = (rows[y] >> x) & 1;
    b->pattern = p;
    return (HBRUSH)AddObject(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(bitmap, OBJ_BITMAP);
    if (!bm || bm->width <= 0 || bm->height <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto b = std::make_shared<BrushObj>();
    b->style = BS_PATTERN;
    // Kept for GetObjectW to report; the pixels come from the copy made next.
    b->hatchArg = (ULONG_PTR)bitmap;
    b->pattern = PatternFromStore(*bm);
    return (HBRUSH)AddObject(b);
}

namespace xeport::gdi {
// The packed DIB's pixels as a colour pattern (dib.cpp).
std::shared_ptr<Pattern> PatternFromPackedDib(const void* packed, UINT usage);
} // namespace xeport::gdi

HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage) {
    if (!packed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    std::shared_ptr<Pattern> p = PatternFromPackedDib(packed, usage);
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<BrushObj>();
    b->style = BS_DIBPATTERNPT;
    b->hatchArg = (ULONG_PTR)packed;
    b->pattern = p;
    return (HBRUSH)AddObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
        // The one case that touches the table itself and so locks; the other cases leave that to
        // the function they call.
        Guard g(Mutex());
        return (HBRUSH)StockObject(NULL_BRUSH);
    }
    case BS_HATCHED:
        return CreateHatchBrush((int)brush->lbHatch, brush->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8:
        return CreatePatternBrush((HBITMAP)brush->lbHatch);
    case BS_DIBPATTERNPT:
    case BS_DIBPATTERN8X8:
        // For DIB patterns the low word of lbColor is not a colour but the usage, DIB_RGB_COLORS
        // or DIB_PAL_COLORS.
        return CreateDIBPatternBrushPt((const void*)brush->lbHatch, brush->lbColor & 0xFFFF);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index > COLOR_MENUBAR) return nullptr;
    Guard g(Mutex());
    HGDIOBJ h = nullptr;
    SysColorBrushLocked(index, &h);
    return (HBRUSH)h;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    auto f = std::make_shared<FontObj>();
    f->lf = *font;
    // A caller's name may fill the whole array; clearing the last element ensures a terminator.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return (HFONT)AddObject(f);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Compared first, because a cast alone would turn a true value such as 0x100 into 0.
    lf.lfItalic = (BYTE)(italic != 0);
    lf.lfUnderline = (BYTE)(underline != 0);
    lf.lfStrikeOut = (BYTE)(strikeOut != 0);
    lf.lfCharSet = (BYTE)charSet;
    lf.lfOutPrecision = (BYTE)outPrecision;
    lf.lfClipPrecision = (BYTE)clipPrecision;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    auto p = std::make_shared<PaletteObj>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return (HPALETTE)AddObject(p);
}
