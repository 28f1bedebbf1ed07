// Colour values and their text forms, and the locale helpers beside them.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xeport/codepage.h"
#include "xeport/crtlocale.h"
#include "xeport/sysparams.h"

namespace {

// The value is either a plain 0x00BBGGRR colour or a code whose high byte tells its kind: 0x40 for
// user colours, 0x80 for system colours, 0xff for "default".
struct ColorRow {
    std::u16string name;
    DWORD value;
};

// Web colours as written in RGB order; stored as 0x00BBGGRR.
constexpr DWORD Rgb(DWORD rgb) {
    // Swaps the outer bytes and keeps the green one in the middle: orange, 0xFFA500, becomes
    // 0x0000A5FF.
    return ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
}

// Holds the colour in 0xRRGGBB order; it is converted only when ColorTable copies it into a
// ColorRow.
struct WebColor {
    const char16_t* name;
    DWORD rgb;
};

// Order matters where two names share a colour. A search by value returns the first, so 0x00FFFF
// is written as "aqua" and not "cyan", although both names are read.
constexpr WebColor kWebColors[] = {
    {u"aliceblue", 0xF0F8FF},
    {u"antiquewhite", 0xFAEBD7},
    {u"aqua", 0x00FFFF},
    {u"aquamarine", 0x7FFFD4},
    {u"azure", 0xF0FFFF},
    {u"beige", 0xF5F5DC},
    {u"bisque", 0xFFE4C4},
    {u"black", 0x000000},
    {u"blanchedalmond", 0xFFEBCD},
    {u"blue", 0x0000FF},
    {u"blueviolet", 0x8A2BE2},
    {u"brown", 0xA52A2A},
    {u"burlywood", 0xDEB887},
    {u"cadetblue", 0x5F9EA0},
    {u"chartreuse", 0x7FFF00},
    {u"chocolate", 0xD2691E},
    {u"coral", 0xFF7F50},
    {u"cornflower", 0x6495ED},
    {u"cornsilk", 0xFFF8DC},
    {u"crimson", 0xDC143C},
    {u"cyan", 0x00FFFF},
    {u"darkblue", 0x00008B},
    {u"darkcyan", 0x008B8B},
    {u"darkgoldenrod", 0xB8860B},
    {u"darkgray", 0xA9A9A9},
    {u"darkgreen", 0x006400},
    {u"darkkhaki", 0xBDB76B},
    {u"darkmagenta", 0x8B008B},
    {u"darkolivegreen", 0x556B2F},
    {u"darkorange", 0xFF8C00},
    {u"darkorchid", 0x9932CC},
    {u"darkred", 0x8B0000},
    {u"darksalmon", 0xE9967A},
    {u"darkseagreen", 0x8FBC8F},
    {u"darkslateblue", 0x483D8B},
    {u"darkslategray", 0x2F4F4F},
    {u"darkturquoise", 0x00CED1},
    {u"darkviolet", 0x9400D3},
    {u"deeppink", 0xFF1493},
    {u"deepskyblue", 0x00BFFF},
    {u"dimgray", 0x696969},
    {u"dodgerblue", 0x1E90FF},
    {u"firebrick", 0xB22222},
    {u"floralwhite", 0xFFFAF0},
    {u"forestgreen", 0x228B22},
    {u"fuchia", 0xFF00FF},
    {u"gainsboro", 0xDCDCDC},
    {u"ghostwhite", 0xF8F8FF},
    {u"gold", 0xFFD700},
    {u"goldenrod", 0xDAA520},
    {u"gray", 0x808080},
    {u"green", 0x008000},
    {u"greenyellow", 0xADFF2F},
    {u"honeydew", 0xF0FFF0},
    {u"hotpink", 0xFF69B4},
    {u"indianred", 0xCD5C5C},
    {u"indigo", 0x4B0082},
    {u"ivory", 0xFFFFF0},
    {u"khaki", 0xF0E68C},
    {u"lavender", 0xE6E6FA},
    {u"lavenderblush", 0xFFF0F5},
    {u"lawngreen", 0x7CFC00},
    {u"lemonchiffon", 0xFFFACD},
    {u"lightblue", 0xADD8E6},
    {u"lightcoral", 0xF08080},
    {u"lightcyan", 0xE0FFFF},
    {u"lightgoldenrodyellow", 0xFAFAD2},
    {u"lightgreen", 0x90EE90},
    {u"lightgrey", 0xD3D3D3},
    {u"lightpink", 0xFFB6C1},
    {u"lightsalmon", 0xFFA07A},
    {u"lightseagreen", 0x20B2AA},
    {u"lightskyblue", 0x87CEFA},
    {u"lightslategray", 0x778899},
    {u"lightsteelblue", 0xB0C4DE},
    {u"lightyellow", 0xFFFFE0},
    {u"lime", 0x00FF00},
    {u"limegreen", 0x32CD32},
    {u"linen", 0xFAF0E6},
    {u"magenta", 0xFF00FF},
    {u"maroon", 0x800000},
    {u"mediumaquamarine", 0x66CDAA},
    {u"mediumblue", 0x0000CD},
    {u"mediumorchid", 0xBA55D3},
    {u"mediumpurple", 0x9370DB},
    {u"mediumseagreen", 0x3CB371},
    {u"mediumslateblue", 0x7B68EE},
    {u"mediumspringgreen", 0x00FA9A},
    {u"mediumturquoise", 0x48D1CC},
    {u"mediumvioletred", 0xC71585},
    {u"midnightblue", 0x191970},
    {u"mintcream", 0xF5FFFA},
    {u"mistyrose", 0xFFE4E1},
    {u"moccasin", 0xFFE4B5},
    {u"navajowhite", 0xFFDEAD},
    {u"navy", 0x000080},
    {u"oldlace", 0xFDF5E6},
    {u"olive", 0x808000},
    {u"olivedrab", 0x6B8E23},
    {u"orange", 0xFFA500},
    {u"orangered", 0xFF4500},
    {u"orchid", 0xDA70D6},
    {u"palegoldenrod", 0xEEE8AA},
    {u"palegreen", 0x98FB98},
    {u"paleturquoise", 0xAFEEEE},
    {u"palevioletred", 0xDB7093},
    {u"papayawhip", 0xFFEFD5},
    {u"peachpuff", 0xFFDAB9},
    {u"peru", 0xCD853F},
    {u"pink", 0xFFC0CB},
    {u"plum", 0xDDA0DD},
    {u"powderblue", 0xB0E0E6},
    {u"purple", 0x800080},
    {u"red", 0xFF0000},
    {u"rosybrown", 0xBC8F8F},
    {u"royalblue", 0x4169E1},
    {u"saddlebrown", 0x8B4513},
    {u"salmon", 0xFA8072},
    {u"sandybrown", 0xF4A460},
    {u"seagreen", 0x2E8B57},
    {u"seashell", 0xFFF5EE},
    {u"sienna", 0xA0522D},
    {u"silver", 0xC0C0C0},
    {u"skyblue", 0x87CEEB},
    {u"slateblue", 0x6A5ACD},
    {u"slategray", 0x708090},
    {u"snow", 0xFFFAFA},
    {u"springgreen", 0x00FF7F},
    {u"steelblue", 0x4682B4},
    {u"tan", 0xD2B48C},
    {u"teal", 0x008080},
    {u"thistle", 0xD8BFD8},
    {u"tomato", 0xFF6347},
    {u"turquoise", 0x40E0D0},
    {u"violet", 0xEE82EE},
    {u"wheat", 0xF5DEB3},
    {u"white", 0xFFFFFF},
    {u"whitesmoke", 0xF5F5F5},
    {u"yellow", 0xFFFF00},
    {u"yellowgreen", 0x9ACD32},
};

// The position of a name is its system colour index for GetSysColor: SCROLLBAR is 0, BTNFACE is
// 15, INFOBK is 24. Inserting or moving a name would shift the meaning of those after it.
constexpr const char16_t* kSystemColors[] = {
    u"SCROLLBAR",    u"BACKGROUND",  u"ACTIVECAPTION", u"INACTIVECAPTION",
    u"MENU",         u"WINDOW",      u"WINDOWFRAME",   u"MENUTEXT",
    u"WINDOWTEXT",   u"CAPTIONTEXT", u"ACTIVEBORDER",  u"INACTIVEBORDER",
    u"APPWORKSPACE", u"HIGHLIGHT",   u"HIGHLIGHTTEXT", u"BTNFACE",
    u"BTNSHADOW",    u"GRAYTEXT",    u"BTNTEXT",       u"INACTIVECAPTIONTEXT",
    u"BTNHIGHLIGHT", u"DKSHADOW",    u"LIGHT3D",       u"INFOTEXT",
    u"INFOBK",
};

// The one table, searched from the first row: "default", the user colours, the
// system colours, then the web colours. Built once; never written afterwards.
const std::vector<ColorRow>& ColorTable() {
    // A function-local static is initialised on first use, and the language makes that step
    // thread-safe. Later calls share the finished table without a lock.
    static const std::vector<ColorRow> table = [] {
        std::vector<ColorRow> rows;
        rows.push_back({u"default", 0xffffffff});
        for (int i = 0; i < 64; ++i) {
            std::u16string name = u"user";
            // The tens digit is written only from 10 on, so the names run "user0" to "user63"
            // without leading zeros. Row 42 is "user42" with the code 0x4000002A.
            if (i >= 10) name += char16_t(u'0' + i / 10);
            name += char16_t(u'0' + i % 10);
            rows.push_back({name, 0x40000000u + i});
        }
        DWORD index = 0;
        // The high bit marks a system colour and the low bits carry its index, so BTNFACE becomes
        // 0x8000000F.
        for (const char16_t* name : kSystemColors) rows.push_back({name, 0x80000000u + index++});
        for (const WebColor& c : kWebColors) rows.push_back({c.name, Rgb(c.rgb)});
        return rows;
    }();
    return table;
}

// Any other character gives -1, the terminating null included, which is what keeps ReadHex inside
// a short text.
int HexDigit(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads up to six digits in RRGGBB order straight into 0x00BBGGRR: "FF8000" gives 0x000080FF.
// Reading stops at the first character that is no hex digit and leaves the remaining nibbles 0, so
// "F" gives 0xF0.
DWORD ReadHex(const WCHAR* text) {
    // Digit k (0-based) fills the nibble at shift 4, 0, 12, 8, 20, 16 in turn.
    static const int shifts[6] = {4, 0, 12, 8, 20, 16};
    DWORD value = 0;
    for (int k = 0; k < 6; ++k) {
        int d = HexDigit(text[k]);
        if (d < 0) break;
        value |= DWORD(d) << shifts[k];
    }
    return value;
}

DWORD ReadDecimal(const WCHAR* text) {
    // Only ASCII can belong to a number (digits, the separator, sign, exponent),
    // so the text is narrowed up to its first other character.
    std::string narrow;
    for (const WCHAR* p = text; *p && *p < 0x80; ++p) narrow += char(*p);
    // Parsing as a double accepts fractions and exponents: "1.9" ends up as 1, while "1e999"
    // overflows to infinity, fails the range test and gives 0.
    double d = xeport::CrtStrtod(narrow.c_str(), nullptr);
    // Truncated toward zero to 64 bits; a number outside that range gives 0.
    if (!(std::fabs(d) < 9223372036854775808.0)) return 0;
    // Only the low 32 bits are kept, so 4294967297 becomes 1.
    return DWORD(uint64_t(int64_t(d)));
}

DWORD FindName(const WCHAR* text) {
    for (const ColorRow& row : ColorTable())
        if (xe_stricmpW(text, row.name.c_str()) == 0) return row.value;
    // An unknown name gives the same value as "default", so a caller cannot tell the two apart.
    return 0xffffffff;
}

} // namespace

// Turns a colour code into a real colour by its high byte: 0x8000000F asks the system for colour
// 15. Plain colours and the "default" value 0xffffffff pass through unchanged, as does a user
// colour when there is no global to look it up in.
DWORD GetRGBColor(DWORD value, Xe_PlatformGlobal* global) {
    switch (value >> 24) {
    case 0x40:
        return global ? global->GetUserColor(int(value & 0xff)) : value;
    case 0x80:
        return GetSysColor(int(value & 0xff));
    default:
        return value;
    }
}

extern "C" int GetColorValue(const WCHAR* text, int resolve, Xe_PlatformGlobal* global) {
    // This is the same bit pattern as "default", so a missing text and the default colour read
    // alike.
    if (!text || !*text) return -1;
    // The first character decides how the text is read. A number may itself be a code:
    // "2147483663" is 0x8000000F and is resolved like the name BTNFACE.
    DWORD value;
    if (text[0] == u'#')
        value = ReadHex(text + 1);
    else if (text[0] >= u'0' && text[0] <= u'9')
        value = ReadDecimal(text);
    else if (text[0] == u'-' && text[1] == u'1')
        value = 0xffffffff;
    else
        value = FindName(text);
    // With resolve at 0 the caller gets the code itself, such as 0x80000005 for WINDOW, and can
    // resolve it later.
    if (resolve) {
        // Without a global, user colours stay codes.
        if ((value >> 24) == 0x40 && !global) return int(value);
        value = GetRGBColor(value, global);
    }
    return int(value);
}

// The way back from GetColorValue. The search runs over the codes too, so 0x40000003 gives "user3"
// and 0xffffffff gives "default"; a colour without a name gets the hex form.
Xe_WString GetRGBColorValue(DWORD value) {
    for (const ColorRow& row : ColorTable())
        if (row.value == value) return Xe_WString(row.name.c_str());
    Xe_WString text;
    // The lowest byte is red and is written first, which matches the order ReadHex expects:
    // 0x00563412 becomes "#123456".
    text.Format(u"#%02x%02x%02x", value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
    return text;
}

// Maps the four East Asian code pages to Windows language identifiers: Japanese, Simplified
// Chinese, Korean and Traditional Chinese. Any other code page gives 0x400, the user's default
// language.
extern "C" WORD XeMakeLangID(UINT codePage) {
    switch (codePage) {
    case 932:
        return 0x411;
    case 936:
        return 0x804;
    case 949:
        return 0x412;
    case 950:
        return 0x404;
    default:
        return 0x400;
    }
}

extern "C" BYTE XeGetlfCharSet() {
    const unsigned int cp = XeGetLocaleCP();
    // When the locale's code page is also the system's, 1 (DEFAULT_CHARSET) leaves the choice to
    // the system. Only a differing code page needs its character set named, and one without a case
    // falls back to 1 as well.
    if (cp == GetACP()) return 1;
    switch (cp) {
    case 932:
        return 128;
    case 936:
        return 134;
    case 949:
        return 129;
    case 950:
        return 136;
    case 1251:
        return 204;
    case 1252:
        return 0;
    case 1253:
        return 161;
    case 1254:
        return 162;
    case 1255:
        return 177;
    case 1256:
        return 178;
    case 1257:
        return 186;
    default:
        return 1;
    }
}
