// Fonts as drawn: a LOGFONTW realised into FreeType faces (the face asked for and
// its fallbacks) at one pixel size, with GDI's metrics and a glyph cache; or the
// synthetic fixed-metric font.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "port/gdi/gdi.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace xeport::gdi {

struct GlyphImage {
    int left = 0; // from the pen position to the first column
    int top = 0;  // rows above the baseline
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool gray = false; // 8-bit coverage, else 1 bit per pixel
    std::vector<uint8_t> bits;
};

struct Face {
    ~Face();
    FT_FaceRec_* ft = nullptr;
    hb_font_t* hb = nullptr;
    std::string family;
    int loadFlags = 0;
    bool mono = true;
    bool emboldenPx = false; // bold made from a regular face
    int boldExtra = 0;
    bool transformed = false;
    double xx = 1, xy = 0, yx = 0, yy = 1; // italic shear, then rotation (y up)
    std::unordered_map<uint32_t, GlyphImage> images;
    std::unordered_map<uint32_t, int> advances;
    struct Abc {
        int a, b, c;
    };
    std::unordered_map<uint32_t, Abc> abcs;

    int Advance(uint32_t glyph);
    Abc Widths(uint32_t glyph);
    const GlyphImage& Image(uint32_t glyph);
};

struct CharGlyph {
    int16_t face = -1; // index into FontInstance::faces, -1 not yet looked up
    uint32_t glyph = 0;
    int advance = 0;
};

struct FontInstance {
    LOGFONTW lf{};
    bool fixed = false; // the synthetic font
    int fixedWidth = 8;
    TEXTMETRICW tm{};
    std::u16string faceName;
    std::vector<std::shared_ptr<Face>> faces; // the face, then the fallbacks
    double escapement = 0; // radians, counterclockwise
    int underlinePos = 1;   // rows below the baseline
    int underlineSize = 1;
    int strikePos = 3;      // rows above the baseline
    int strikeSize = 1;
    std::vector<std::unique_ptr<CharGlyph[]>> pages; // 256 characters a page

    // The face and glyph of a character (a fallback face when the first lacks it).
    const CharGlyph& Char(uint32_t ch);
};

// The realisation of a font object (made on first use and kept with it).
std::shared_ptr<FontInstance> Realize(FontObj& font);
// The DC's font realised.
std::shared_ptr<FontInstance> DcFont(DcState* s);

bool FixedTestFontEverywhere();
bool FaceHasChar(Face* face, uint32_t ch);

} // namespace xeport::gdi
