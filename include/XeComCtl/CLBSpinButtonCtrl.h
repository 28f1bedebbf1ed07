// CLBSpinButtonCtrl: the scroll arrows of the tab windows. It takes over an up-down
// control someone else made (by subclassing it) and, while its own painting is on,
// paints the two arrows itself: the arrow that points past an end of the range is
// greyed while the position is at that end, an arrow just pressed is drawn sunken, and
// arrows aligned beside a buddy are joined to it. Position changes the control
// proposes (UDN_DELTAPOS, reflected from the parent) that would not move the position
// are refused before the parent sees them; a delta of 0 only brings the greyed arrow
// up to date. It serves any up-down control, with or without a buddy.
#pragma once

#include <xeport/commctrl.h>
#include <xeport/mfcctrl.h>
#include <xeport/wingdi.h>

class CLBSpinButtonCtrl : public CSpinButtonCtrl {
public:
    CLBSpinButtonCtrl();
    // Deletes the pens that exist.
    ~CLBSpinButtonCtrl() override;

    // Re-reads buddy, style, range and position, works out which end the position is
    // at, and repaints (without erasing).
    virtual void Init();
    // Own painting on or off; the previous setting. Switching re-reads everything.
    BOOL SetOwnerDraw(BOOL on);
    // The arrows are stacked (up over down) rather than side by side; set before own
    // painting is switched on.
    void SetVertical(BOOL vertical) { m_bVertical = vertical ? TRUE : FALSE; }
    // One arrow drawn sunken, or greyed (embossed), in a device context.
    void DrawPressed(HDC dc, const RECT& rect);
    void DrawDisabled(HDC dc, const RECT& rect);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // UDN_DELTAPOS from the parent: the answer decides whether the parent still sees it.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void PreSubclassWindow() override;
    void OnPaint();
    BOOL OnEraseBkgnd(HDC dc);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    // TRUE refuses the change, and the parent does not see it.
    BOOL OnDeltaPos(const NMUPDOWN& change, LRESULT* result);
    // The first and second arrow of the arrow area.
    void ArrowRects(RECT& first, RECT& second) const;

    BOOL m_bVertical;
    HWND m_hBuddy;
    BOOL m_bOwnerDraw;
    BOOL m_bRangeReversed; // the range was given from its upper end, and swapped
    BOOL m_bPressed;       // the last accepted change stepped: draw it pressed next
    RECT m_rcPressed;      // empty: found from the cursor at the next paint
    RECT m_rcClient;       // as the last Init read it
    int m_nPosition;
    int m_nLower, m_nUpper; // lower not above upper
    int m_nBuddyAlign;      // 0 none, 1 on the buddy's right, 2 on its left
    int m_nLimitState;      // 0 at no end; 1, 2: see the table of greyed arrows
    HPEN m_penLight, m_penDarkShadow, m_penShadow, m_penHighlight, m_penFace;

    DECLARE_MESSAGE_MAP()
};
