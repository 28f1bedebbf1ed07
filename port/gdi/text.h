// Text layout in GDI's per-character model and drawing of laid-out text.
#pragma once

#include "port/gdi/font.h"

namespace xeport::gdi {

struct Laid {
    struct Glyph {
        int face = -1; // -1: the synthetic font's box
        uint32_t glyph = 0;
        int x = 0; // pen position along the baseline from the text's start
        int y = 0; // offset below the baseline
        bool ink = true;
    };
    std::vector<Glyph> glyphs;  // in visual order
    std::vector<int> advances;  // per UTF-16 unit, in logical order
    int width = 0;
};

struct LayoutOptions {
    bool rtl = false;        // right-to-left reading order
    bool glyphIndices = false;
    int extra = 0;           // character extra
    const INT* dx = nullptr; // spacing array
    bool pdy = false;        // dx holds x, y pairs
};

Laid LayoutText(FontInstance& f, const WCHAR* text, int n, const LayoutOptions& o);

// Draws laid-out text with its reference point at (x, y) (logical), aligned by the
// TA_ flags given, with ExtTextOutW's options.
void DrawLaid(DcState* s, FontInstance& f, const Laid& laid, int x, int y, UINT align,
              UINT options, const RECT* rect);

// A one-pixel-high line under text, for mnemonic underlines (logical coordinates).
void DrawTextUnderline(DcState* s, FontInstance& f, int x0, int x1, int top);

} // namespace xeport::gdi
