// The About dialog's link label and its lines of text and links that may scroll,
// drawn through a memory surface.
#pragma once

#include <xeport/mfcctrl.h>
#include <xeport/mfcgdi.h>

#include "Xe_ObjList.h"
#include "Xe_WString.h"

class CHyperlinkStatic : public CStatic {
public:
    CHyperlinkStatic();
    ~CHyperlinkStatic() override;

    Xe_WString m_strText;
    Xe_WString m_strLink;
    CFont m_font;
    SIZE m_sizeText{0, 0};
    BYTE m_bFontMade = 0, m_bTracking = 0, m_bMeasured = 0;
    HCURSOR m_hHandCursor = nullptr, m_hArrowCursor = nullptr;

protected:
    void PreSubclassWindow() override;
};

struct Xe_StaticItem {
    Xe_WString m_strText;
    Xe_WString m_strLink; // empty for a plain line
    int m_nIndent = 0;
    int m_nFlags = 0; // bit 0 hot, bit 1 visited
};

class CScrollHotStatic : public CStatic {
public:
    CScrollHotStatic();
    ~CScrollHotStatic() override;

    COLORREF m_crLink = 0xFF0000, m_crVisited = 0x800080, m_crHot = 0x0000FF, m_crText = 0;
    int m_bNoScroll = 1;
    CFont m_linkFont, m_textFont;
    int m_nLineHeight = -1;
    int m_nTimerID = -1;
    HCURSOR m_hHandCursor = nullptr, m_hArrowCursor = nullptr;
    Xe_ObjList m_lines; // Xe_StaticItem in display order
};

// A context that draws into a memory copy of the target window's client area and
// copies it to the target when it goes (unless the target is printing).
class CScrollMemDC : public CDC {
public:
    CScrollMemDC(CDC* target, CWnd* window);
    ~CScrollMemDC() override;

    BOOL TextOut(int x, int y, LPCWSTR text, int count) override;
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                    const INT* dx) override;
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) override;
    int DrawTextEx(LPWSTR text, int count, LPRECT rect, UINT format,
                   LPDRAWTEXTPARAMS params) override;
    BOOL PtVisible(int x, int y) override;
    BOOL RectVisible(const RECT* rect) override;

    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    CDC* m_pTarget = nullptr;
    RECT m_rect{0, 0, 0, 0};
    BOOL m_bMemDC = FALSE;
};
