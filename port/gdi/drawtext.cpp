// DrawTextW and DrawTextExW: lines, word breaking, tabs, mnemonic prefixes,
// ellipses, alignment and measuring, over the font's per-character advances.
#include <algorithm>

#include "port/gdi/text.h"

namespace xeport::gdi {

namespace {

// Lays out text inside a rectangle, then measures or draws it. DrawTextImpl splits the text into
// paragraphs, strips the mnemonic marks, wraps, adds ellipses, and at last either resizes the
// rectangle or draws line by line. Marks must go before wrapping, because widths are those of the
// text as shown. After a change to a line's text, Measure has to run again, since drawing and
// alignment use the stored advances and width. The entry points take the Mutex() guard before
// DrawTextImpl touches the DC.
bool Blank(WCHAR c) {
    return c == u' ' || c == u'\t';
}

// Characters that take two columns in East Asian text: lines may break between them.
bool FullWidth(WCHAR c) {
    // Works on single UTF-16 units, so characters stored as surrogate pairs do not count as wide.
    // Half-width forms from 0xFF61 up are left out too.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

// underline and adv are indexed by position in text, so whoever changes text must bring both up to
// date.
struct Line {
    std::u16string text;        // as displayed (prefixes removed, ellipsis added)
    std::vector<int> underline; // display indexes of mnemonic characters
    std::vector<int> adv;       // advances of text
    int width = 0;
};

// Settings shared by all lines of one call. The pointers are borrowed: DrawTextImpl holds the font
// for as long as this is in use.
struct Ctx {
    DcState* s;
    FontInstance* f;
    UINT format;
    // Distance between tab stops in the same units as the advances, measured from the start of
    // each line.
    int tab;
    bool rtl;
    int extra;
};

std::vector<int> Advances(const Ctx& c, const std::u16string& t) {
    LayoutOptions o;
    o.rtl = c.rtl;
    o.extra = c.extra;
    return LayoutText(*c.f, t.data(), (int)t.size(), o).advances;
}

// Positions (x before each character, and the end) with tabs expanded when asked.
std::vector<int> Positions(const Ctx& c, const std::u16string& t, const std::vector<int>& adv) {
    // Has one entry more than the text, so x[i + 1] is the right edge of character i and the last
    // entry is the full width.
    std::vector<int> x(t.size() + 1, 0);
    int pen = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        x[i] = pen;
        // A tab moves to the next stop and always forward: with stops every 64, pen 70 goes to
        // 128, and so does pen 64.
        if (t[i] == u'\t' && (c.format & DT_EXPANDTABS) && c.tab > 0)
            pen = (pen / c.tab + 1) * c.tab;
        else
            pen += adv[i];
    }
    x[t.size()] = pen;
    return x;
}

void Measure(const Ctx& c, Line& l) {
    l.adv = Advances(c, l.text);
    l.width = Positions(c, l.text, l.adv).back();
}

// Removes mnemonic prefixes: "&x" underlines x, "&&" is "&".
void StripPrefix(const std::u16string& in, bool process, Line& out) {
    // "&File && Edit" becomes "File & Edit" with index 0 underlined.
    out.text.clear();
    out.underline.clear();
    if (!process) {
        out.text = in;
        return;
    }
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'&' && i + 1 < in.size()) {
            ++i;
            // The index is taken before the character is appended, so it is the character's place
            // in the shown text, not in the input.
            if (in[i] != u'&') out.underline.push_back((int)out.text.size());
        } else if (in[i] == u'&') {
            continue; // a prefix at the very end shows nothing
        }
        out.text += in[i];
    }
}

// Breaks one paragraph into lines no wider than width (see userdraw.h).
std::vector<std::u16string> Wrap(const Ctx& c, const std::u16string& p, int width) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    const bool cjkBreak = !(c.format & DT_NOFULLWIDTHCHARBREAK);
    while (true) {
        // Blanks at the start of a wrapped line belong to the break before it.
        if (!lines.empty())
            while (start < p.size() && p[start] == u' ') ++start;
        // An empty paragraph still yields one empty line, so blank lines keep their height.
        if (start >= p.size()) {
            if (lines.empty()) lines.push_back(std::u16string());
            break;
        }
        const std::u16string rest = p.substr(start);
        // The rest is measured afresh for each line, because tab stops count from the new line's
        // start.
        const std::vector<int> adv = Advances(c, rest);
        const std::vector<int> x = Positions(c, rest, adv);
        size_t brk = 0;   // length of the line at the last break opportunity (0: none)
        size_t end = rest.size();
        for (size_t i = 0; i < rest.size(); ++i) {
            const WCHAR ch = rest[i];
            if (Blank(ch)) {
                // Marks the first blank after a word, so the line ends with the word and not with
                // the blanks that follow.
                if (i > 0 && !Blank(rest[i - 1])) brk = i;
                continue; // blanks may hang past the edge
            }
            // Tested before the overflow check below, so a wide character that does not fit can
            // itself move to the next line.
            if (cjkBreak && i > 0 && !Blank(rest[i - 1]) && (FullWidth(ch) || FullWidth(rest[i - 1])))
                brk = i;
            // The test i > 0 keeps at least one character on the line, so the loop goes forward
            // even when width is zero or negative.
            if (x[i + 1] > width && i > 0) {
                // With 10 units per character and width 60, "abc defg" overflows at f and breaks
                // at 3, after "abc". A word with no break before the overflow is split at that
                // character.
                end = brk ? brk : i;
                break;
            }
        }
        if (end >= rest.size()) {
            lines.push_back(rest);
            break;
        }
        std::u16string line = rest.substr(0, end);
        while (!line.empty() && Blank(line.back())) line.pop_back();
        lines.push_back(line);
        // The blanks after the break are skipped as well, so they neither indent the next line nor
        // make an empty one at the paragraph's end.
        start += end;
        while (start < p.size() && Blank(p[start])) ++start;
        if (start >= p.size()) break;
    }
    return lines;
}

const std::u16string kDots = u"...";

// Measures through a temporary Line, so expanded tabs count just as they will when the text is
// drawn.
int Width(const Ctx& c, const std::u16string& t) {
    Line l;
    l.text = t;
    Measure(c, l);
    return l.width;
}

void Ellipsis(const Ctx& c, Line& l, int width) {
    if (l.width <= width) return;
    const UINT f = c.format;
    std::u16string t = l.text;
    // Keeps everything from the last separator on and shortens what stands before it, one
    // character at a time: "C:\dir\sub\file.txt" may become "C:\dir...\file.txt".
    if ((f & DT_PATH_ELLIPSIS)) {
        const size_t sep = t.find_last_of(u"\\/");
        if (sep != std::u16string::npos && sep > 0) {
            const std::u16string tail = t.substr(sep);
            for (size_t k = sep; k-- > 0;) {
                const std::u16string cand = t.substr(0, k) + kDots + tail;
                // At k == 0 only dots and the tail are left. That is accepted even if too wide,
                // and the code below then cuts it from the end.
                if (Width(c, cand) <= width || k == 0) {
                    l.text = cand;
                    // Characters have moved behind the dots, so the old underline positions no
                    // longer fit.
                    l.underline.clear();
                    Measure(c, l);
                    if (l.width <= width) return;
                    break;
                }
            }
            t = l.text;
        }
    }
    size_t k = t.size();
    while (k > 0) {
        --k;
        // Goes back over the partly cut word and the blanks before it: "one two three" is next
        // tried as "one two...".
        if ((f & DT_WORD_ELLIPSIS) && !(f & DT_END_ELLIPSIS)) {
            while (k > 0 && !Blank(t[k - 1])) --k;
            while (k > 0 && Blank(t[k - 1])) --k;
        }
        // If nothing fits, k reaches 0 and the dots stand alone, even in a space narrower than
        // they are.
        if (Width(c, t.substr(0, k) + kDots) <= width) break;
    }
    l.text = t.substr(0, k) + kDots;
    // The first k characters keep their places, so underlines there remain valid; those on removed
    // characters are dropped.
    std::vector<int> keep;
    for (int u : l.underline)
        if (u < (int)k) keep.push_back(u);
    l.underline = keep;
    Measure(c, l);
}

} // namespace

int DrawTextImpl(DcState* s, WCHAR* text, int count, RECT* rect, UINT format,
                 DRAWTEXTPARAMS* params) {
    // A null text counts as empty, so the search for the terminator below never reads through it.
    if (!text) count = 0;
    if (count < 0) {
        count = 0;
        while (text[count]) ++count;
    }
    std::shared_ptr<FontInstance> font = DcFont(s);
    const TEXTMETRICW& tm = font->tm;
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        // With DT_TABSTOP, bits 8 to 15 of the format hold the tab size, where other flags
        // normally sit. They are cleared after reading, or a tab size of 4 would also be taken for
        // DT_CALCRECT.
        tabChars = (int)((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    }
    if (params && params->cbSize >= sizeof(DRAWTEXTPARAMS) && params->iTabLength > 0)
        tabChars = params->iTabLength;
    Ctx c{s, font.get(), format, tabChars * (int)tm.tmAveCharWidth, (format & DT_RTLREADING) != 0,
          s->a.charExtra};
    // area is the rectangle within the margins and serves for layout. Clipping and the returned
    // size still go by rect.
    RECT area = *rect;
    if (params && params->cbSize >= sizeof(DRAWTEXTPARAMS)) {
        area.left += params->iLeftMargin;
        area.right -= params->iRightMargin;
    }
    const int width = area.right - area.left;
    const int lineHeight = (int)tm.tmHeight + ((format & DT_EXTERNALLEADING) ? (int)tm.tmExternalLeading : 0);
    const bool single = format & DT_SINGLELINE;
    const bool prefix = !(format & DT_NOPREFIX);

    // Paragraphs, then lines.
    const std::u16string all(text, (size_t)count);
    std::vector<std::u16string> paras;
    // Line ends are not special in single-line mode; they stay in the text.
    if (single) {
        paras.push_back(all);
    } else {
        size_t i = 0, from = 0;
        // Runs one step past the last character so that the final paragraph is stored too.
        while (i <= all.size()) {
            if (i == all.size() || all[i] == u'\r' || all[i] == u'\n') {
                paras.push_back(all.substr(from, i - from));
                // A carriage return with a line feed is one break: "a\r\nb" gives two paragraphs,
                // not three.
                if (i < all.size() && all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
                from = i + 1;
            }
            ++i;
        }
        // A line end at the very end of the text does not open another line, so the empty
        // paragraph it left is removed.
        if (!all.empty() && (all.back() == u'\n' || all.back() == u'\r')) paras.pop_back();
    }
    std::vector<Line> lines;
    for (const std::u16string& p : paras) {
        Line stripped;
        StripPrefix(p, prefix, stripped);
        if ((format & DT_WORDBREAK) && !single) {
            // Break the displayed text, then map mnemonics onto the pieces.
            size_t at = 0;
            for (const std::u16string& piece : Wrap(c, stripped.text, width)) {
                const size_t pos = stripped.text.find(piece, at);
                Line l;
                l.text = piece;
                for (int u : stripped.underline)
                    if (pos != std::u16string::npos && u >= (int)pos && u < (int)(pos + piece.size()))
                        l.underline.push_back(u - (int)pos);
                // Wrap returns the pieces without their positions, so each is searched for from
                // the end of the one before. This keeps a repeated word from matching its earlier
                // copy.
                if (pos != std::u16string::npos) at = pos + piece.size();
                Measure(c, l);
                lines.push_back(std::move(l));
            }
        } else {
            Measure(c, stripped);
            lines.push_back(std::move(stripped));
        }
    }
    // Left out when only measuring, so the computed rectangle is large enough for the full text.
    if (!(format & DT_CALCRECT) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)))
        for (Line& l : lines) Ellipsis(c, l, width);
    if ((format & DT_MODIFYSTRING) && single && !lines.empty() &&
        (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) && text) {
        const std::u16string& t = lines[0].text;
        // Up to four units more than count may be written, so the caller's buffer must have that
        // room. The terminator is added only if the text falls short of this limit.
        const size_t n = std::min(t.size(), (size_t)count + 4);
        std::copy(t.begin(), t.begin() + (std::ptrdiff_t)n, text);
        if (n < (size_t)count + 4) text[n] = 0;
    }
    if (params) params->uiLengthDrawn = (UINT)count;

    const int total = (int)lines.size() * lineHeight;
    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
    int y = area.top;
    // Vertical placement applies to single-line text; several lines start at the top.
    if (single) {
        if (format & DT_VCENTER)
            y = area.top + (area.bottom - area.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = area.bottom - lineHeight;
    }
    if (format & DT_CALCRECT) {
        // Only the right and bottom edges change. The margins are added back because the lines
        // were measured without them.
        rect->right = rect->left + maxWidth +
                      (params && params->cbSize >= sizeof(DRAWTEXTPARAMS)
                           ? params->iLeftMargin + params->iRightMargin
                           : 0);
        rect->bottom = rect->top + total;
        return total;
    }
    // Drawing, clipped to the rectangle unless DT_NOCLIP.
    const bool clip = !(format & DT_NOCLIP);
    // The DC's clip is narrowed for this call only. Both the flag and the region are kept, since a
    // DC without a clip must end up without one again.
    const bool hadClip = s->a.hasClip;
    const Rgn oldClip = s->a.clip;
    if (clip) {
        // The rectangle is in logical units and the clip in device units; the shift between them
        // is the viewport origin less the window origin.
        const POINT o{s->a.vpOrg.x - s->a.winOrg.x, s->a.vpOrg.y - s->a.winOrg.y};
        const RECT dev{rect->left + o.x, rect->top + o.y, rect->right + o.x, rect->bottom + o.y};
        if (hadClip)
            s->a.clip.Intersect(dev);
        else
            s->a.clip.SetRect(dev);
        s->a.hasClip = true;
        InvalidateClip(s);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const int ly = y + (int)i * lineHeight;
        // An edit control does not show a line cut off at the bottom. The first line is drawn even
        // if it does not fit.
        if ((format & DT_EDITCONTROL) && i > 0 && ly + lineHeight > area.bottom) break;
        int x = area.left;
        if (format & DT_CENTER)
            x = area.left + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = area.right - l.width;
        const std::vector<int> pos = Positions(c, l.text, l.adv);
        if (!(format & DT_PREFIXONLY)) {
            // Each run between tabs at its own position.
            size_t from = 0;
            for (size_t k = 0; k <= l.text.size(); ++k) {
                // Expanded tabs only separate runs and are not drawn: "a\tb" is drawn as "a" and
                // "b", each at its computed position. The step at k == size puts out the last run.
                if (k < l.text.size() && !(l.text[k] == u'\t' && (format & DT_EXPANDTABS))) continue;
                if (k > from) {
                    LayoutOptions o;
                    o.rtl = c.rtl;
                    o.extra = c.extra;
                    const Laid laid = LayoutText(*font, l.text.data() + from, (int)(k - from), o);
                    DrawLaid(s, *font, laid, x + pos[from], ly, TA_LEFT | TA_TOP,
                             c.rtl ? ETO_RTLREADING : 0, nullptr);
                }
                from = k + 1;
            }
        }
        // An underline spans from its character's position to the next one. With DT_PREFIXONLY
        // these lines are all that is drawn.
        if (!(format & DT_HIDEPREFIX))
            for (int u : l.underline)
                if (u < (int)l.text.size())
                    DrawTextUnderline(s, *font, x + pos[(size_t)u], x + pos[(size_t)u + 1], ly);
    }
    if (clip) {
        // No return may be added between the narrowing of the clip and this point, or the DC would
        // keep the narrowed one.
        s->a.hasClip = hadClip;
        s->a.clip = oldClip;
        InvalidateClip(s);
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y + lineHeight - rect->top;
    return total;
}

} // namespace xeport::gdi

using namespace xeport::gdi;

int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
    if (!rect) return 0;
    Guard g(Mutex());
    DcState* s = Dc(dc);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (s->log) {
        int n = count;
        if (text && n < 0) {
            n = 0;
            while (text[n]) ++n;
        }
        // Logged before the work is done, because DT_CALCRECT changes the rectangle that is
        // printed here.
        Log(s, "DrawTextW " + Quote(text, text ? n : 0) + " " + std::to_string(rect->left) + " " +
                   std::to_string(rect->top) + " " + std::to_string(rect->right) + " " +
                   std::to_string(rect->bottom) + " " + std::to_string(format));
        // The drawing it does is not logged call by call.
        auto keep = s->log;
        // The log must be put back after the call, or later calls on this DC would go unrecorded.
        s->log.reset();
        const int r = DrawTextImpl(s, text, count, rect, format, params);
        s->log = keep;
        return r;
    }
    return DrawTextImpl(s, text, count, rect, format, params);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    // The cast matters only with DT_MODIFYSTRING, which writes to the text; a caller that sets it
    // must pass writable memory with room for the added characters.
    return DrawTextExW(dc, const_cast<LPWSTR>(text), count, rect, format, nullptr);
}
