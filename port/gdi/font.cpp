// Realising fonts: Windows face names to installed families (fontconfig), FreeType
// faces at a pixel size, GDI's text metrics, glyph images, and the synthetic font.
#include "port/gdi/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <xeport/gditools.h>
#include <xeport/utf.h>

namespace xeport::gdi {

namespace {

// Turns a LOGFONTW into a FontInstance: a list of FreeType faces, filled-in text metrics and a
// per-character glyph table, or a synthetic fixed-cell font without faces. Realize is the way in:
// it looks on the font object, then in a cache by key, and only then builds with MakeReal or
// MakeFixed. MakeReal maps the face name, asks fontconfig for a file, works out the pixel size and
// opens the main face plus fallbacks; Char, Advance, Widths and Image then fill their own caches
// on demand. The caches are process-wide and only SetFixedTestFont takes the lock here, so callers
// of the rest must serialise their calls themselves.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxEm = 1024; // pixel sizes above this are drawn at this size

// Part of the instance key and remembered on each realised font, so a change takes effect the next
// time a font is realised, without clearing a cache.
bool g_fixedEverywhere = false;

// Initialises FreeType on first use and keeps the handle until the process ends. A failed start
// leaves null and is not retried, so callers test the result before opening a face.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) l = nullptr;
        return l;
    }();
    return lib;
}

// Lowers only ASCII A to Z and leaves other characters as they are, which is why full-width names
// need a table row for each letter case. Null gives an empty string.
std::u16string Fold(const WCHAR* s) {
    std::u16string out;
    for (; s && *s; ++s) out += (*s >= u'A' && *s <= u'Z') ? (char16_t)(*s + 32) : *s;
    return out;
}

// One row of the substitution table. The Windows name is compared with the output of Fold, so its
// ASCII letters must be lower case or the row can never match; the first matching row wins. The
// pitch and family byte is what the text metrics report, whatever the substitute file itself says.
struct FaceMap {
    const char16_t* windows;
    const char* family;
    BYTE pitchFamily;
};

const char* const kSans = "Liberation Sans";
const char* const kSerif = "Liberation Serif";
const char* const kMono = "Liberation Mono";
const char* const kCjk = "WenQuanYi Micro Hei";
const char* const kCjkMono = "WenQuanYi Micro Hei Mono";

// Windows faces and the installed families that stand in for them (metric-compatible
// Liberation faces where they exist, WenQuanYi Micro Hei for Han, Hangul and kana).
const FaceMap kFaces[] = {
    {u"ms sans serif", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"microsoft sans serif", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"ms shell dlg", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"ms shell dlg 2", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"tahoma", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"arial", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"helvetica", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"system", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"small fonts", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"segoe ui", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"verdana", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"calibri", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"trebuchet ms", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"lucida sans unicode", kSans, FF_SWISS | VARIABLE_PITCH},
    {u"times new roman", kSerif, FF_ROMAN | VARIABLE_PITCH},
    {u"times", kSerif, FF_ROMAN | VARIABLE_PITCH},
    {u"ms serif", kSerif, FF_ROMAN | VARIABLE_PITCH},
    {u"georgia", kSerif, FF_ROMAN | VARIABLE_PITCH},
    {u"cambria", kSerif, FF_ROMAN | VARIABLE_PITCH},
    {u"courier new", kMono, FF_MODERN | FIXED_PITCH},
    {u"courier", kMono, FF_MODERN | FIXED_PITCH},
    {u"fixedsys", kMono, FF_MODERN | FIXED_PITCH},
    {u"terminal", kMono, FF_MODERN | FIXED_PITCH},
    {u"lucida console", kMono, FF_MODERN | FIXED_PITCH},
    {u"consolas", kMono, FF_MODERN | FIXED_PITCH},
    // Korean
    {u"굴림", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"gulim", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"굴림체", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"gulimche", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"돋움", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"dotum", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"돋움체", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"dotumche", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"바탕", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"batang", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"바탕체", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"batangche", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"궁서", kCjk, FF_SCRIPT | VARIABLE_PITCH},
    {u"gungsuh", kCjk, FF_SCRIPT | VARIABLE_PITCH},
    {u"궁서체", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"gungsuhche", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"맑은 고딕", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"malgun gothic", kCjk, FF_SWISS | VARIABLE_PITCH},
    // Japanese
    {u"ms gothic", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"ｍｓ ゴシック", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"ＭＳ ゴシック", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"ms pgothic", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"ＭＳ Ｐゴシック", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"ms ui gothic", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"ms mincho", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"ＭＳ 明朝", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"ms pmincho", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"ＭＳ Ｐ明朝", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"meiryo", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"メイリオ", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"meiryo ui", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"yu gothic", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"游ゴシック", kCjk, FF_SWISS | VARIABLE_PITCH},
    // Chinese
    {u"simsun", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"宋体", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"nsimsun", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"新宋体", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"simhei", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"黑体", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"microsoft yahei", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"微软雅黑", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"kaiti", kCjk, FF_SCRIPT | VARIABLE_PITCH},
    {u"楷体", kCjk, FF_SCRIPT | VARIABLE_PITCH},
    {u"mingliu", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"細明體", kCjkMono, FF_MODERN | FIXED_PITCH},
    {u"pmingliu", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"新細明體", kCjk, FF_ROMAN | VARIABLE_PITCH},
    {u"microsoft jhenghei", kCjk, FF_SWISS | VARIABLE_PITCH},
    {u"微軟正黑體", kCjk, FF_SWISS | VARIABLE_PITCH},
};

// Outcome of a fontconfig lookup. Weight and slant describe the font found, not the one asked for,
// and use fontconfig's scale; comparing them with the request decides whether bold or italic has
// to be synthesised. The ok flag is set only when a file name came back.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    bool ok = false;
};

std::string Utf8(const char16_t* s) {
    return s ? xeport::Utf16ToUtf8(s) : std::string();
}

// The installed font fontconfig picks for a family, weight and slant (cached).
Match FindFont(const std::string& family, int weight, bool italic) {
    static auto* cache = new std::unordered_map<std::string, Match>;
    const std::string key = family + "|" + std::to_string(weight) + "|" + (italic ? "i" : "r");
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
    Match m;
    static bool inited = FcInit();
    if (inited) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)family.c_str());
        // LOGFONT weights run on the OpenType scale, where 400 is normal and 700 bold; fontconfig
        // has its own scale, so the value must be converted.
        FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // Fontconfig requires both substitution steps before matching: the first applies the
        // configured aliases and rules, the second fills in the properties still unset.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* found = FcFontMatch(nullptr, pat, &res);
        if (found) {
            FcChar8* file = nullptr;
            FcChar8* fam = nullptr;
            if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
                // The string belongs to the found pattern, so it is copied before that pattern is
                // destroyed below.
                m.file = (const char*)file;
                m.ok = true;
            }
            if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
                m.family = (const char*)fam;
            FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
            FcPatternGetInteger(found, FC_WEIGHT, 0, &m.weight);
            FcPatternGetInteger(found, FC_SLANT, 0, &m.slant);
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pat);
    }
    // Failures are cached too, so a lookup that found nothing is not repeated while the process
    // runs.
    cache->emplace(key, m);
    return m;
}

// Rounds FreeType's 26.6 fixed point (64 units to a pixel) to the nearest pixel, halves upwards:
// 90 units give 122 >> 6 = 1, and 96 units give 128 >> 6 = 2.
inline int Round26(FT_Pos v) {
    return (int)((v + 32) >> 6);
}

// The FreeType face of a file at a pixel size, with its synthetic style.
struct FaceKey {
    std::string file;
    int index, xppem, yppem, weightMade, italicMade, escTenths, mono;
    bool operator==(const FaceKey& o) const {
        return file == o.file && index == o.index && xppem == o.xppem && yppem == o.yppem &&
               weightMade == o.weightMade && italicMade == o.italicMade &&
               escTenths == o.escTenths && mono == o.mono;
    }
};
// Mixes the numeric fields into the file name's hash one after another, so that the same numbers
// in different fields give different results, as with swapped horizontal and vertical sizes.
struct FaceKeyHash {
    size_t operator()(const FaceKey& k) const {
        size_t h = std::hash<std::string>()(k.file);
        for (int v : {k.index, k.xppem, k.yppem, k.weightMade, k.italicMade, k.escTenths, k.mono})
            h = h * 1000003u ^ (size_t)(unsigned)v;
        return h;
    }
};

// Nothing is erased from this map and the map itself is not destroyed, so an opened face lives as
// long as the process and several font instances can share it.
std::unordered_map<FaceKey, std::shared_ptr<Face>, FaceKeyHash>& Faces() {
    static auto* m = new std::unordered_map<FaceKey, std::shared_ptr<Face>, FaceKeyHash>;
    return *m;
}

// Returns the shared face for these settings, opening it on first use. Null means FreeType could
// not open the file or set the size; that null is cached as well, so callers must test for it.
std::shared_ptr<Face> OpenFace(const Match& m, int xppem, int yppem, bool bold, bool italic,
                               int escTenths, bool mono) {
    const FaceKey key{m.file, m.index, xppem, yppem, bold, italic, escTenths, mono};
    auto it = Faces().find(key);
    if (it != Faces().end()) return it->second;
    std::shared_ptr<Face> f;
    FT_Face ft = nullptr;
    if (Library() && !FT_New_Face(Library(), m.file.c_str(), m.index, &ft)) {
        if (FT_Set_Pixel_Sizes(ft, (FT_UInt)xppem, (FT_UInt)yppem) == 0) {
            f = std::make_shared<Face>();
            f->ft = ft;
            f->family = m.family;
            f->mono = mono;
            f->loadFlags = mono ? (FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) : (FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
            f->emboldenPx = bold;
            // Extra stroke width in whole pixels, at least one: 16 pixels per em gives 1, 48 gives
            // 2. Advance and Widths add it so that thickened glyphs do not run into each other.
            f->boldExtra = bold ? std::max(1, yppem / 24) : 0;
            // Italic made from an upright face leans by a fifth; escapement turns it all.
            double xx = 1, xy = italic ? 0.2 : 0, yx = 0, yy = 1;
            if (escTenths) {
                const double a = escTenths / 10.0 * kPi / 180.0;
                const double c = std::cos(a), s = std::sin(a);
                // Multiplies rotation by lean, so the glyph leans first and is then turned. With
                // italic and an escapement of 900 (90 degrees) the matrix becomes xx 0, xy -1, yx
                // 1, yy 0.2.
                const double nxx = c * xx - s * yx, nxy = c * xy - s * yy;
                const double nyx = s * xx + c * yx, nyy = s * xy + c * yy;
                xx = nxx;
                xy = nxy;
                yx = nyx;
                yy = nyy;
            }
            f->xx = xx;
            f->xy = xy;
            f->yx = yx;
            f->yy = yy;
            f->transformed = italic || escTenths;
            // HarfBuzz takes its scale from the FreeType face, so the pixel size must already be
            // set. It also takes its own reference, which the destructor gives back separately
            // from ours.
            f->hb = hb_ft_font_create_referenced(ft);
            // Shaping must load glyphs with the same hinting as Advance and Image, or its
            // positions would not fit the drawn glyphs.
            hb_ft_font_set_load_flags(f->hb, f->loadFlags);
        } else {
            FT_Done_Face(ft);
        }
    }
    Faces().emplace(key, f);
    return f;
}

// Like the face map, this is never emptied; it grows by one entry for each distinct key.
std::unordered_map<std::string, std::shared_ptr<FontInstance>>& Instances() {
    static auto* m = new std::unordered_map<std::string, std::shared_ptr<FontInstance>>;
    return *m;
}

// Fonts with equal keys share one instance, so each LOGFONT field that influences the result has
// to appear here. Orientation and the output and clip precisions are left out because realising
// ignores them.
std::string KeyOf(const LOGFONTW& lf, bool fixedAll) {
    std::string k;
    for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfWeight})
        k += std::to_string(v) + ",";
    for (BYTE v : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfQuality,
                   lf.lfPitchAndFamily})
        k += std::to_string(v) + ",";
    // The capital F cannot be mistaken for the start of a face name, because the name that follows
    // is folded to lower case.
    k += fixedAll ? "F" : "";
    k += Utf8(Fold(lf.lfFaceName).c_str());
    return k;
}

bool IsCjkCharset(BYTE cs) {
    return cs == HANGEUL_CHARSET || cs == SHIFTJIS_CHARSET || cs == GB2312_CHARSET ||
           cs == CHINESEBIG5_CHARSET || cs == JOHAB_CHARSET;
}

// Escapement comes in tenths of a degree. Whole turns are dropped first and the sign is kept: 4500
// becomes 900, which is 90 degrees or about 1.571 radians.
double EscapementAngle(const LOGFONTW& lf) {
    return (int)(lf.lfEscapement % 3600) / 10.0 * kPi / 180.0;
}

// Derives all metrics by arithmetic from the requested size, so the results do not depend on
// installed fonts. It also serves as the last resort when MakeReal ends without a face.
void MakeFixed(FontInstance& fi) {
    fi.fixed = true;
    // The test face turns like any other: its cells are laid along the escapement.
    fi.escapement = EscapementAngle(fi.lf);
    // The sign of the height is ignored, so cell height and em height mean the same here, and zero
    // becomes 16. A height of 16 without a width gives a cell 8 wide, with ascent 12 and descent
    // 4.
    const int h = fi.lf.lfHeight == 0 ? 16 : std::min<int>(std::abs(fi.lf.lfHeight), kMaxEm);
    const int w = fi.lf.lfWidth > 0 ? std::min<int>(fi.lf.lfWidth, kMaxEm) : std::max(1, h / 2);
    fi.fixedWidth = w;
    TEXTMETRICW& tm = fi.tm;
    tm.tmHeight = h;
    tm.tmDescent = h / 4;
    // Subtracts the same rounded quarter used for the descent, so the two always add up to the
    // height: 13 splits into 10 and 3.
    tm.tmAscent = h - h / 4;
    tm.tmAveCharWidth = w;
    tm.tmMaxCharWidth = w;
    tm.tmWeight = fi.lf.lfWeight ? fi.lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = fi.lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = fi.lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = fi.lf.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH is left out on purpose: in text metrics that bit means variable pitch.
    tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | FF_MODERN;
    tm.tmCharSet = fi.lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : fi.lf.lfCharSet;
    fi.underlinePos = 1;
    fi.underlineSize = 1;
    fi.strikePos = tm.tmAscent / 2;
    fi.strikeSize = 1;
    fi.faceName = kFixedTestFace;
}

// Picks the family, finds its file, reads the font's unscaled metrics to settle the em size, opens
// the faces at that size and finally scales the metrics. The order matters, because a positive
// height cannot be turned into an em before the metrics are known.
void MakeReal(FontInstance& fi) {
    const LOGFONTW& lf = fi.lf;
    const std::u16string folded = Fold(lf.lfFaceName);
    std::string family;
    BYTE pitchFamily = FF_SWISS | VARIABLE_PITCH;
    for (const FaceMap& f : kFaces)
        if (folded == f.windows) {
            family = f.family;
            pitchFamily = f.pitchFamily;
            break;
        }
    if (family.empty()) {
        // A named face missing from the table goes to fontconfig under its own name. Character
        // set, pitch and family hints count only when no name was given, with the character set
        // taking precedence.
        if (!folded.empty()) {
            family = Utf8(lf.lfFaceName);
        } else if (IsCjkCharset(lf.lfCharSet)) {
            family = kCjk;
        } else if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) {
            family = kMono;
            pitchFamily = FF_MODERN | FIXED_PITCH;
        } else if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) {
            family = kSerif;
            pitchFamily = FF_ROMAN | VARIABLE_PITCH;
        } else {
            family = kSans;
        }
    }
    // Zero means no preference and becomes normal weight; 1000 is the top of the OpenType scale.
    const int weight = lf.lfWeight > 0 ? std::min<int>(lf.lfWeight, 1000) : FW_NORMAL;
    const bool italic = lf.lfItalic != 0;
    Match m = FindFont(family, weight, italic);
    if (!m.ok) m = FindFont(kSans, weight, italic);
    // Reports the name the program asked for rather than the substitute. Only an unnamed request
    // reports the family fontconfig found.
    fi.faceName = lf.lfFaceName[0] ? std::u16string(lf.lfFaceName) : std::u16string();
    if (fi.faceName.empty())
        for (char c : m.family) fi.faceName += (char16_t)(unsigned char)c;
    // Only the two explicit smoothing qualities give grey glyphs; default quality draws in one bit
    // per pixel.
    const bool mono = lf.lfQuality != ANTIALIASED_QUALITY && lf.lfQuality != CLEARTYPE_QUALITY;
    const int esc = (int)(lf.lfEscapement % 3600);
    fi.escapement = EscapementAngle(lf);

    // Sizes from the face's Windows metrics: a negative height is the em, a positive
    // one the cell (ascent plus descent).
    FT_Face probe = nullptr;
    // All of these are in font units. They stay in force when the file cannot be probed, so the
    // arithmetic below still has a non-zero em and cell to divide by.
    int upem = 2048, winA = 1854, winD = 434, avg = 904, lineGap = 0, hheaA = 1854, hheaD = -434;
    int ulPos = -217, ulSize = 150, stPos = 530, stSize = 102, xMin = 0, xMax = 2048;
    if (m.ok && Library() && !FT_New_Face(Library(), m.file.c_str(), m.index, &probe)) {
        upem = probe->units_per_EM ? probe->units_per_EM : 2048;
        hheaA = probe->ascender;
        hheaD = probe->descender;
        // FreeType's height is the distance from baseline to baseline, so taking off ascent and
        // descent leaves the line gap.
        lineGap = probe->height - (probe->ascender - probe->descender);
        xMin = (int)probe->bbox.xMin;
        xMax = (int)probe->bbox.xMax;
        ulPos = probe->underline_position;
        ulSize = probe->underline_thickness;
        if (auto* os2 = (TT_OS2*)FT_Get_Sfnt_Table(probe, FT_SFNT_OS2)) {
            winA = os2->usWinAscent;
            winD = os2->usWinDescent;
            avg = os2->xAvgCharWidth;
            stPos = os2->yStrikeoutPosition;
            stSize = os2->yStrikeoutSize;
        } else {
            winA = hheaA;
            // The descender is negative below the baseline, while the Windows descent is a
            // positive distance.
            winD = -hheaD;
            avg = upem / 2;
        }
        FT_Done_Face(probe);
    }
    // The cell height is a divisor below, so an empty one is replaced by a full em split four to
    // one.
    if (winA + winD <= 0) {
        winA = upem * 4 / 5;
        winD = upem / 5;
    }
    int em;
    // The limit is compared before negating, so the most negative height cannot overflow. For a
    // cell of 16 with 2048 units per em and a Windows cell of 2288 units, the em is 16 * 2048 /
    // 2288 = 14.3, rounded to 14.
    if (lf.lfHeight < 0)
        em = lf.lfHeight < -kMaxEm ? kMaxEm : -lf.lfHeight;
    else
        em = (int)std::lround((lf.lfHeight ? std::min<int>(lf.lfHeight, kMaxEm) : 16) * (double)upem /
                              (winA + winD));
    if (em < 1) em = 1;
    const double scale = (double)em / upem;
    int xppem = em;
    // Stretches horizontally until the average character has the requested width. With em 14 and
    // an average of 904 units the natural width is 6.18 pixels; asking for 10 gives 14 * 10 /
    // 6.18, or 23 pixels per em across. A width of zero keeps the natural proportions.
    if (lf.lfWidth > 0 && avg > 0)
        xppem = std::max(1, (int)std::lround(em * std::min<int>(lf.lfWidth, kMaxEm) / (avg * scale)));
    // Thickening is applied only when a bold weight is wanted and the file found is lighter than
    // demibold; a true bold file is used as it is. The slant test below works the same way.
    const bool synthBold = weight >= FW_SEMIBOLD && m.weight < FC_WEIGHT_DEMIBOLD;
    const bool synthItalic = italic && m.slant == FC_SLANT_ROMAN;
    auto face = OpenFace(m, xppem, em, synthBold, synthItalic, esc, mono);
    if (face) fi.faces.push_back(face);
    // Fallbacks at the same em size, for characters the face lacks.
    for (const char* fb : {kCjk, "DejaVu Sans"}) {
        if (m.family == fb) continue;
        const Match fm = FindFont(fb, weight, italic);
        // When the fallback is not installed, fontconfig may hand back the main font's own file,
        // which would add nothing to the list.
        if (!fm.ok || fm.file == m.file) continue;
        const bool fb_bold = weight >= FW_SEMIBOLD && fm.weight < FC_WEIGHT_DEMIBOLD;
        const bool fb_italic = italic && fm.slant == FC_SLANT_ROMAN;
        if (auto f = OpenFace(fm, xppem, em, fb_bold, fb_italic, esc, mono)) fi.faces.push_back(f);
    }

    TEXTMETRICW& tm = fi.tm;
    const double xs = (double)xppem / upem;
    // Rounding up keeps the tallest strokes inside the cell, and the tiny subtraction stops
    // floating-point noise from adding a pixel to a whole number. With em 14, 1854 and 434 units
    // scale to 12.67 and 2.97, giving 13 + 3 = 16.
    tm.tmAscent = (int)std::ceil(winA * scale - 1e-6);
    tm.tmDescent = (int)std::ceil(winD * scale - 1e-6);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, (int)tm.tmHeight - em);
    // The line gap is reduced by whatever the Windows cell already exceeds ascender minus
    // descender, and never goes below zero.
    tm.tmExternalLeading =
        std::max(0, (int)std::lround((lineGap + hheaA - hheaD - (winA + winD)) * scale));
    tm.tmAveCharWidth = std::max(1, (int)std::lround(avg * xs));
    tm.tmMaxCharWidth = std::max(1, (int)std::lround((xMax - xMin) * xs));
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH set means variable pitch.
    tm.tmPitchAndFamily = (BYTE)(TMPF_VECTOR | TMPF_TRUETYPE | (pitchFamily & 0xF0) |
                                 ((pitchFamily & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    // Positive values count downwards from the baseline, whereas the font stores positions below
    // it as negative, hence the sign change.
    fi.underlinePos = std::max(1, (int)std::lround(-ulPos * scale));
    fi.underlineSize = std::max(1, (int)std::lround(ulSize * scale));
    fi.strikePos = std::max(1, (int)std::lround(stPos * scale));
    fi.strikeSize = std::max(1, (int)std::lround(stSize * scale));
    // Pulls a low underline up so that its last row stays within the descent: with descent 3 and
    // thickness 2 it starts at row 2 and covers rows 2 and 3.
    if (fi.underlinePos > (int)tm.tmDescent) fi.underlinePos = std::max(1, (int)tm.tmDescent - fi.underlineSize + 1);
}

} // namespace

Face::~Face() {
    if (hb) hb_font_destroy(hb); // drops the reference it took on the FreeType face
    if (ft) FT_Done_Face(ft);
}

// Returns the step along the baseline in whole pixels. The lean and rotation matrix is applied
// only in Image, so escapement does not alter this value. A glyph that fails to load is remembered
// with advance 0.
int Face::Advance(uint32_t glyph) {
    auto it = advances.find(glyph);
    if (it != advances.end()) return it->second;
    int adv = 0;
    if (!FT_Load_Glyph(ft, glyph, loadFlags)) adv = Round26(ft->glyph->advance.x) + boldExtra;
    advances.emplace(glyph, adv);
    return adv;
}

// Splits the advance into left bearing, ink and right bearing, with A + B + C equal to Advance. A
// bearing of 40, width 400 and advance 512 (in 64ths) give A = 0, B = (40 + 400 + 63) >> 6 = 7 and
// C = 1. A glyph that fails to load gives three zeros.
Face::Abc Face::Widths(uint32_t glyph) {
    auto it = abcs.find(glyph);
    if (it != abcs.end()) return it->second;
    Abc w{0, 0, 0};
    if (!FT_Load_Glyph(ft, glyph, loadFlags)) {
        const FT_Glyph_Metrics& m = ft->glyph->metrics;
        const int adv = Round26(ft->glyph->advance.x) + boldExtra;
        // The shift rounds the left edge down, also for negative bearings, while adding 63 below
        // rounds the right edge up, so B covers each pixel the ink touches.
        const int a = (int)(m.horiBearingX >> 6);
        const int b = (int)((m.horiBearingX + m.width + 63) >> 6) - a + boldExtra;
        // A blank glyph such as a space has no ink box, so its whole advance is reported as B.
        if (m.width == 0)
            w = Abc{0, adv, 0};
        else
            w = Abc{a, b, adv - a - b};
    }
    abcs.emplace(glyph, w);
    return w;
}

// Renders a glyph once and keeps a tightly packed copy. A failed load or render is stored as an
// image without pixels, so drawing code must accept that.
const GlyphImage& Face::Image(uint32_t glyph) {
    auto it = images.find(glyph);
    if (it != images.end()) return it->second;
    GlyphImage img;
    // Embedded bitmaps are refused because thickening and turning work only on outlines.
    if (!FT_Load_Glyph(ft, glyph, loadFlags | FT_LOAD_NO_BITMAP)) {
        FT_GlyphSlot slot = ft->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Strengths are in 64ths of a pixel: the full extra width across, half of it
            // vertically. This comes before the transform so that the thickening follows the
            // glyph's own axes rather than the turned ones.
            if (emboldenPx) FT_Outline_EmboldenXY(&slot->outline, boldExtra * 64, boldExtra * 32);
            if (transformed) {
                FT_Matrix mx;
                // FreeType matrices are 16.16 fixed point, so 1 becomes 65536 and a lean of 0.2
                // becomes 13107.
                mx.xx = (FT_Fixed)std::lround(xx * 65536);
                mx.xy = (FT_Fixed)std::lround(xy * 65536);
                mx.yx = (FT_Fixed)std::lround(yx * 65536);
                mx.yy = (FT_Fixed)std::lround(yy * 65536);
                FT_Outline_Transform(&slot->outline, &mx);
            }
        }
        if (!FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) {
            const FT_Bitmap& b = slot->bitmap;
            img.left = slot->bitmap_left;
            img.top = slot->bitmap_top;
            img.width = (int)b.width;
            img.height = (int)b.rows;
            img.gray = b.pixel_mode == FT_PIXEL_MODE_GRAY;
            // Grey rows take one byte per pixel and mono rows one bit, rounded up to whole bytes:
            // 10 pixels need 2 bytes.
            img.pitch = img.gray ? img.width : (img.width + 7) / 8;
            img.bits.resize((size_t)img.pitch * (size_t)img.height);
            for (int y = 0; y < img.height; ++y) {
                // FreeType's rows may be padded, so source and destination step by their own
                // pitch. The copy is needed because the glyph slot is reused by the next load on
                // this face.
                const uint8_t* src = b.buffer + (ptrdiff_t)y * b.pitch;
                std::memcpy(&img.bits[(size_t)y * (size_t)img.pitch], src, (size_t)img.pitch);
            }
        }
    }
    return images.emplace(glyph, std::move(img)).first->second;
}

// Looks up a code point in pages of 256 entries allocated on first use; U+AC00 is entry 0 of page
// 0xAC. Growing the page list moves only the page pointers, so references returned earlier stay
// valid.
const CharGlyph& FontInstance::Char(uint32_t ch) {
    static CharGlyph none;
    const size_t page = ch >> 8;
    // 0x1100 pages of 256 cover exactly U+0000 to U+10FFFF; anything higher gets the shared empty
    // entry.
    if (page >= 0x1100) return none;
    if (pages.size() <= page) pages.resize(page + 1);
    if (!pages[page]) pages[page].reset(new CharGlyph[256]);
    CharGlyph& c = pages[page][ch & 0xFF];
    // A face index of zero or more marks an entry already resolved, so a fresh entry has to start
    // out negative.
    if (c.face >= 0) return c;
    if (fixed) {
        c.face = 0;
        c.advance = fixedWidth;
        return c;
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        // FreeType returns glyph 0 for a character the face lacks. The main face is asked first,
        // so a fallback supplies only what it is missing.
        const FT_UInt g = FT_Get_Char_Index(faces[i]->ft, ch);
        if (g) {
            c.face = (int16_t)i;
            c.glyph = g;
            c.advance = faces[i]->Advance(g);
            return c;
        }
    }
    // No face has it: the first face's missing-glyph box.
    c.face = faces.empty() ? 0 : 0;
    c.glyph = 0;
    c.advance = faces.empty() ? 0 : faces[0]->Advance(0);
    return c;
}

bool FaceHasChar(Face* face, uint32_t ch) {
    return face && face->ft && FT_Get_Char_Index(face->ft, ch) != 0;
}

bool FixedTestFontEverywhere() {
    return g_fixedEverywhere;
}

// The font object keeps its instance together with the test setting it was made under, and is
// reused only while that setting is unchanged. Otherwise the shared map is searched by key, so
// separate font objects with the same description get the same instance.
std::shared_ptr<FontInstance> Realize(FontObj& font) {
    const bool fixedAll = g_fixedEverywhere;
    if (font.realized && font.realizedEverywhere == fixedAll) return font.realized;
    const std::string key = KeyOf(font.lf, fixedAll);
    auto it = Instances().find(key);
    if (it == Instances().end()) {
        auto fi = std::make_shared<FontInstance>();
        fi->lf = font.lf;
        // Both names are folded, so the test face can be requested in any ASCII letter case.
        if (fixedAll || Fold(font.lf.lfFaceName) == Fold(kFixedTestFace))
            MakeFixed(*fi);
        else
            MakeReal(*fi);
        if (!fi->fixed && fi->faces.empty()) MakeFixed(*fi); // nothing installed to draw with
        it = Instances().emplace(key, fi).first;
    }
    font.realized = it->second;
    font.realizedEverywhere = fixedAll;
    return font.realized;
}

// A device context with no font selected gets the system stock font, which is stored in its state
// so that later calls skip the lookup.
std::shared_ptr<FontInstance> DcFont(DcState* s) {
    if (!s->a.font) {
        s->a.hFont = StockObject(SYSTEM_FONT);
        s->a.font = Find<FontObj>(s->a.hFont, OBJ_FONT);
    }
    return Realize(*s->a.font);
}

} // namespace xeport::gdi

namespace xeport {

// Takes the GDI lock because the flag is read while fonts are being realised. Existing instances
// stay cached under their old keys, so switching back finds them again.
void SetFixedTestFont(bool everywhere) {
    gdi::Guard g(gdi::Mutex());
    gdi::g_fixedEverywhere = everywhere;
}

} // namespace xeport
