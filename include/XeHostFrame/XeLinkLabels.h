// The About dialog's link label and its lines of text and links that may scroll,
// drawn through a memory surface.
#pragma once

#include <xeport/mfcctrl.h>
#include <xeport/mfcgdi.h>

#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

// A one-line label drawn underlined in blue that opens its link when the text is
// clicked. Only an absolute http, https, mailto or file URL opens; anything else
// does nothing.
class CHyperlinkStatic : public CStatic {
public:
    CHyperlinkStatic();
    ~CHyperlinkStatic() override;

    void SetLink(const WCHAR* link) { m_strLink = link; }
    // Measures the label once its font is made; true when pt lies on the text.
    bool HitText(POINT pt);

    Xe_WString m_strText;
    Xe_WString m_strLink;
    CFont m_font;
    SIZE m_sizeText{0, 0};
    BYTE m_bFontMade = 0, m_bTracking = 0, m_bMeasured = 0;
    HCURSOR m_hHandCursor = nullptr, m_hArrowCursor = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    void PreSubclassWindow() override;
    void OnPaint();
    void OnLButtonDown(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnMouseLeave();
    void OnDestroy();
};

struct Xe_StaticItem {
    Xe_WString m_strText;
    Xe_WString m_strLink; // empty for a plain line
    int m_nIndent = 0;
    int m_nFlags = 0; // bit 0 hot, bit 1 visited
};

// How far the scrolling lines have moved, one state for the whole process: a new
// About box goes on where the last one stopped. Phase 1 brings the text up from
// the bottom edge (dest shrinking to 0), phase 0 takes it out at the top (source
// growing to the height).
struct Xe_ScrollState {
    int phase = 0;
    int dest = 0;   // where the copy lands (a)
    int source = 0; // where the copy starts (b)
    int running = 1;
    // The state at process start.
    static void Reset();
};
Xe_ScrollState& XeScrollState();

// Lines of text and links that stand still or rise in a loop; the mouse over them
// pauses the text and marks the link under it, a click opens that link (a link that
// does not open beeps).
class CScrollHotStatic : public CStatic {
public:
    CScrollHotStatic();
    ~CScrollHotStatic() override;

    // Appends a line: link null or empty for a plain one; the indent is the leading
    // number of the indent text, 0 without one.
    void AddLine(const WCHAR* text, const WCHAR* link, const WCHAR* indent);
    // The line at index; an empty line out of range.
    const Xe_StaticItem& GetLine(int index) const;
    Xe_StaticItem* GetLineForUpdate(int index);
    int GetLineCount() const { return m_lines.Count(); }
    // Draws every line into dc over the client rectangle.
    void DrawLines(CDC& dc);

    COLORREF m_crLink = 0xFF0000, m_crVisited = 0x800080, m_crHot = 0x0000FF, m_crText = 0;
    int m_bNoScroll = 1;
    CFont m_linkFont, m_textFont;
    int m_nLineHeight = -1;
    int m_nTimerID = -1;
    HCURSOR m_hHandCursor = nullptr, m_hArrowCursor = nullptr;
    Xe_ObjList m_lines; // Xe_StaticItem in display order

protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, POINT pt);
    void OnMouseLeave();
    void OnDestroy();
    BOOL OnEraseBkgnd(HDC dc);
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    void OnClicked();
};

// A context that draws into a memory copy of the target window's client area and
// copies it to the target when it goes (unless the target is printing), shifted by
// the scroll state, which it then moves on by one pixel.
class CScrollMemDC : public CDC {
public:
    CScrollMemDC(CDC* target, CWnd* window);
    ~CScrollMemDC() override;

    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    CDC* m_pTarget = nullptr;
    RECT m_rect{0, 0, 0, 0};
    BOOL m_bMemDC = FALSE;
};
