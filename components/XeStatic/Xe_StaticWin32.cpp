// Painting a static text: the label and group box looks, the line breaking measured
// token by token, the vertical placement of the lines and their clipping.
#include "components/XeStatic/Xe_StaticWin32.h"

#include "XeComCtl/Xe_ComRows.h"

#include <xeport/user.h>
#include <xeport/userdraw.h>

#include <cstdlib>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeStatic/Xe_Static.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

bool Same(const Xe_WString& text, const WCHAR* word) {
    return xe_stricmpW(text, word) == 0;
}

// Only ASCII letters, digits and the underscore hold together as a word. Accented letters and
// ideographs fall into the other class in BreakLines, where a line may break before each
// character.
bool IsWordChar(WCHAR c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t';
}

// The border styles that draw a frame of their own.
bool FramedStyle(int border) {
    // Style 4 is not in the list: a label draws no frame for it, while a group box draws it as
    // style 5.
    return border == 1 || border == 2 || border == 3 || border == 5 || border == 6;
}

// The values are bits, and Both is Top | Bottom, so DrawLines can test either edge with &.
enum Clip { kClipNone = 0, kClipTop = 1, kClipBottom = 2, kClipBoth = 3 };

int ClipMode(const Xe_WString& text) {
    if (Same(text, u"TOP")) return kClipTop;
    if (Same(text, u"BOTTOM")) return kClipBottom;
    if (Same(text, u"BOTH")) return kClipBoth;
    return kClipNone;
}

} // namespace

// The offsets are subtracted to get from form to device context coordinates: a left edge of 100
// drawn with dx 30 lands at 70. An inverted rectangle or Redraw off returns before GetDisplayText,
// so no expression is evaluated then.
int Xe_StaticWin32::Draw(HDC dc, int dx, int dy) {
    Xe_Static& c = *m_pStatic;
    RECT rect = c.GetRect();
    if (rect.top > rect.bottom || rect.left > rect.right) return 0;
    OffsetRect(&rect, -dx, -dy);
    if (c.GetRedraw() != 1) return 0;
    HFONT font = c.GetFont();
    if (!font && c.GetContainer()) font = c.GetContainer()->GetFont();
    // Doubled, an ampersand shows as itself through DrawText's prefix processing.
    Xe_WString text = c.GetDisplayText();
    text.Replace(u"&", u"&&");
    return DrawTextBox(dc, text, font, rect, Same(c.GetTypeText(), u"GROUPBOX") ? 1 : 0);
}

// Takes its own copy of the text, since tabs become eight spaces before anything is measured. The
// font must stay selected until DrawLines is done, because BreakLines measures with whatever font
// the context holds.
int Xe_StaticWin32::DrawTextBox(HDC dc, Xe_WString text, HFONT font, RECT rect, int groupBox) {
    Xe_Static& c = *m_pStatic;
    text.Replace(u"\t", u"        ");
    RECT area = rect;
    const int border = c.GetBorder();
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SIZE zero{0, 0};
    GetTextExtentPoint32W(dc, u"0", 1, &zero);
    const int h = zero.cy, half = h / 2;

    Xe_Container* form = c.GetContainer();
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    auto rgb = [global](DWORD value) { return GetRGBColor(value, global); };
    const bool enabled = c.GetEnable() != 0;
    const COLORREF back = rgb(enabled ? c.GetRealBKColor() : c.GetRealDisableBKColor());
    const COLORREF fore = rgb(enabled ? c.GetRealColor() : c.GetRealDisableColor());
    // A disabled static always shows its background.
    const bool transparent = enabled && c.IsBackgroundTransparent();

    // Rectangle outlines with the current pen, so a pen in the background colour makes the outline
    // blend into the fill.
    HPEN pen = CreatePen(PS_SOLID, 1, back);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (!groupBox) {
        if (!transparent) {
            HBRUSH brush = CreateSolidBrush(back);
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            const int inset = border == 2 ? 1 : 0;
            Rectangle(dc, rect.left + inset, rect.top + inset, rect.right, rect.bottom);
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
        }
        // Keeps the text 2 pixels clear of the frame: (0,0)-(100,20) becomes (2,2)-(98,18). A
        // label without a frame gets the full rectangle back further down.
        InflateRect(&area, -2, -2);
    } else {
        // The caption stands on the top edge, half a line in from each side.
        if (rect.bottom - rect.top > half)
            area = RECT{rect.left + half, rect.top, rect.right - half, rect.top + h};
        // DT_CALCRECT draws nothing; it fits area to the caption, whose width then places it and
        // tells the frame where the caption stands.
        DrawTextW(dc, text, -1, &area, DT_CALCRECT | DT_WORDBREAK);
        const int w = area.right - area.left;
        const int align = XeComParseAlign(c.GetAlignText(), 0);
        // With rect from 0 to 200, half 8 and a caption 60 wide, centring gives 70 to 130 and
        // right alignment 132 to 192. Left alignment keeps the start at 8.
        if (align == 1) {
            area.left = (rect.left + rect.right - w) / 2;
            area.right = (rect.left + rect.right + w) / 2;
        } else if (align == 2) {
            area.right = rect.right - half;
            area.left = area.right - w;
        }
    }
    // The old pen goes back first, because a GDI object must not be deleted while it is selected.
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    const COLORREF c1 = rgb(c.GetRealBorderColor()), c2 = rgb(c.GetRealShadowColor()),
                   c3 = rgb(c.GetReal3dHilightColor()), c4 = rgb(c.GetRealDarkShadowColor()),
                   c5 = rgb(c.GetReal3dFaceColor());
    if (groupBox && !text.IsEmpty()) {
        // The top edge moves down by half a line so that it runs through the middle of the
        // caption. The caption's left and width go along to the border call. With an empty caption
        // the frame uses the whole rectangle.
        RECT frame = rect;
        if (rect.bottom - rect.top > half) frame.top += half;
        if (border != 0)
            DrawWindowBorderHide(dc, &frame, border == 4 ? 5 : border, area.left,
                                 area.right - area.left, c1, c2, c3, c4, c5);
    } else if (groupBox) {
        DrawWindowBorder(dc, &rect, FramedStyle(border) ? border : 5, c1, c2, c3, c4, c5);
    } else if (FramedStyle(border)) {
        DrawWindowBorder(dc, &rect, border, c1, c2, c3, c4, c5);
    } else {
        area = rect;
    }

    const int oldMode = GetBkMode(dc);
    const COLORREF oldBack = SetBkColor(dc, back);
    // In the opaque mode a caption's background hides the frame under it.
    if (!groupBox || transparent) SetBkMode(dc, TRANSPARENT);
    const COLORREF oldFore = SetTextColor(dc, fore);
    DrawLines(dc, text, area);
    // The context belongs to the caller, so the colours, mode and font are put back as they were
    // found.
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldFore);
    if (oldFont) SelectObject(dc, oldFont);
    return 0;
}

// Walks the text once, token by token, and returns lines as start and length within the text, not
// as copies. lineWidth is the sum of the token widths since start.
Xe_StaticWin32::Layout Xe_StaticWin32::BreakLines(HDC dc, const Xe_WString& text, int width,
                                                  bool wrap) {
    enum Class { kNone, kWord, kSpace, kReturn, kFeed, kOther };
    Layout out;
    const WCHAR* s = text;
    const int n = text.GetLength();
    int start = 0, lineWidth = 0;
    Class previous = kNone;
    auto measure = [&](int at, int count) {
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, s + at, count, &size);
        out.lineHeight = size.cy;
        return (int)size.cx;
    };
    // Closes the line that began at start, so it has to be called before start moves on.
    auto end = [&](int at) { out.lines.push_back(Line{start, at - start}); };
    for (int i = 0; i < n;) {
        const WCHAR ch = s[i];
        if (IsWordChar(ch)) {
            int j = i;
            while (j < n && IsWordChar(s[j])) ++j;
            const int w = measure(i, j - i);
            // A word never wraps at the start of a line: too wide, it stays whole.
            if (wrap && (previous == kSpace || previous == kOther) && start < i &&
                lineWidth + w > width) {
                // With width 50, "aaaa bbbb" measuring 24, 6 and 24 reaches 54 at the second word,
                // giving the lines {0,5} and {5,4}. The start < i test matters after a blank run
                // has already broken the line: the word then stands at start, and a second break
                // would add an empty line.
                end(i);
                start = i;
                lineWidth = w;
            } else {
                lineWidth += w;
            }
            previous = kWord;
            i = j;
        } else if (IsBlank(ch)) {
            int j = i;
            while (j < n && IsBlank(s[j])) ++j;
            const int w = measure(i, j - i);
            if (wrap && lineWidth + w > width) {
                // The run where the line breaks belongs to neither line.
                end(i);
                // With width 28 the same text breaks at the blank (24 + 6 = 30), giving {0,4} and
                // {5,4}.
                start = j;
                lineWidth = 0;
            } else {
                lineWidth += w;
            }
            previous = kSpace;
            i = j;
        } else if (ch == 13 || ch == 10) {
            const Class self = ch == 13 ? kReturn : kFeed;
            const Class pair = ch == 13 ? kFeed : kReturn;
            // A return and a feed in either order make one break.
            if (previous == pair) {
                // Forgetting the pair lets the next return or feed count again: "a\r\nb" gives two
                // lines, while "a\r\n\r\nb" gives three with an empty one between.
                previous = kNone;
            } else {
                end(i);
                previous = self;
            }
            start = i + 1;
            lineWidth = 0;
            ++i;
        } else {
            // Punctuation and other characters are measured singly, and a line may break before
            // one of them.
            const int w = measure(i, 1);
            if (wrap && lineWidth + w > width) {
                end(i);
                start = i;
                lineWidth = w;
            } else {
                lineWidth += w;
            }
            previous = kOther;
            ++i;
        }
    }
    // Closes the last line even when nothing follows the last break, so an empty text gives one
    // line of length 0 and count in DrawLines is at least 1.
    end(n);
    return out;
}

void Xe_StaticWin32::DrawLines(HDC dc, const Xe_WString& text, const RECT& area) {
    Xe_Static& c = *m_pStatic;
    const Layout layout = BreakLines(dc, text, area.right - area.left, c.IsWordWrap() == 1);
    const int count = (int)layout.lines.size();
    const int t = layout.lineHeight;
    const int spacing = c.GetLineSpacing();
    // Spacing counts between lines only: three lines of 16 with spacing 4 make 56. In an area 100
    // high, Middle starts 22 below its top; in one 40 high it starts 8 above, so the block sticks
    // out evenly at both ends.
    const int block = count * t + (count - 1) * spacing;
    int top = area.top;
    const int valign = XeComParseVAlign(c.GetVAlignText(), 0);
    if (valign == 1)
        top = area.top + (std::abs(area.bottom - area.top) - block) / 2;
    else if (valign == 2)
        top = area.bottom - block;
    const int clip = ClipMode(c.GetVClipText());
    // The codes 0, 1 and 2 equal DT_LEFT, DT_CENTER and DT_RIGHT, so the cast is enough.
    // DT_BOTTOM, added below, takes effect only together with DT_SINGLELINE.
    const UINT format = (UINT)c.GetAlignCode() | DT_SINGLELINE;
    const WCHAR* s = text;

    // The step of top sits in the loop header so that lines skipped with continue still take up
    // their height.
    for (int k = 0; k < count; ++k, top += t + spacing) {
        const Line& line = layout.lines[k];
        RECT r{area.left, top, area.right, top + t};
        UINT f = format;
        if (r.bottom < area.top) {
            // Above the area.
            if (clip & kClipTop) continue;
            f |= DT_BOTTOM;
        } else if (r.top > area.bottom) {
            // Below the area.
            if (clip & kClipBottom) continue;
        } else if (r.top >= area.top && r.bottom <= area.bottom) {
            // Inside.
        } else if (r.top >= area.top) {
            // Across the bottom edge.
            if (clip & kClipBottom) r.bottom = area.bottom;
        } else if (r.bottom <= area.bottom) {
            // Across the top edge.
            f |= DT_BOTTOM;
            // DrawText clips to its rectangle. With DT_BOTTOM the text hangs from the unchanged
            // bottom edge, so raising the top to the area's cuts the upper part of the letters
            // without shifting them.
            if (clip & kClipTop) r.top = area.top;
        } else {
            // Across both edges: drawn whole under a clip region.
            RECT region = r;
            if (clip & kClipTop) region.top = area.top;
            if (clip & kClipBottom) region.bottom = area.bottom;
            POINT origin{0, 0};
            // Clip regions are in device coordinates while r is relative to the viewport origin,
            // so the origin is added: a top of 5 under an origin of 40 becomes 45.
            GetViewportOrgEx(dc, &origin);
            OffsetRect(&region, origin.x, origin.y);
            HRGN saved = CreateRectRgn(0, 0, 0, 0);
            const int had = GetClipRgn(dc, saved);
            HRGN lineClip = CreateRectRgnIndirect(&region);
            // SelectClipRgn works with a copy, so the region can be deleted right away.
            SelectClipRgn(dc, lineClip);
            DeleteObject(lineClip);
            DrawTextW(dc, s + line.start, line.length, &r, format);
            // GetClipRgn returns 1 when a clip region was set; otherwise null removes the line's
            // region, leaving the context unclipped as before.
            SelectClipRgn(dc, had == 1 ? saved : nullptr);
            DeleteObject(saved);
            continue;
        }
        DrawTextW(dc, s + line.start, line.length, &r, f);
    }
}
