// Xe_MultiLineTabWin32: the window of a multi-line tab. It is the tab's window with
// its buttons on any side, in one or several rows, and the page area on the side of
// the strip the page lies on.
#pragma once

#include "components/XeTab/Xe_TabWin32.h"

class Xe_MultiLineTab;

class Xe_MultiLineTabWin32 : public Xe_TabWin32 {
public:
    explicit Xe_MultiLineTabWin32(Xe_MultiLineTab* owner);
    ~Xe_MultiLineTabWin32() override;

    // The style bits of the side and the switches: wrapping rows, and on a vertical
    // strip buttons of one width unless the text turns with the strip.
    static DWORD StyleFor(int side, int multiLine, int keepHoriz);
    // Switches the window to the tab's side and switches.
    void ApplyStyle();

    // The extent of a button text: tabs as eight blanks, the lines stacked.
    SIZE MeasureText(const Xe_WString& text);
    // The fixed button size and minimum width from the tab's measures.
    void UpdateItemSize();
    // Everything measured again, the buttons sized and the pages placed.
    void Relayout();

    void PlacePage(int index) override;
    void SetItemSize(int width, int height) override;
    // The page area beside the strip; moves that page there, or every page for -1.
    // Painting passes settle 0: selecting again would only ask for another paint.
    RECT CalcPageRect(int index, bool settle = true);

    // Text turned with a vertical strip: the fonts at the angle (tenths of a degree,
    // 0 for none), made again from the tab's fonts.
    void SetTextAngle(int angle);
    void RemakeRotatedFonts();
    int GetTextAngle() const { return m_nTextAngle; }
    HFONT GetRotatedFont(bool selected) const { return selected ? m_hRotatedSelectFont : m_hRotatedFont; }

    // Lines of text turned with the strip, centred in the rectangle: upward from its
    // bottom on the left side, downward from its top on the right.
    static void DrawRotatedText(HDC dc, const Xe_WString& text, const RECT& rect, bool leftSide);
    // The frame lines turned with the strip toward the page.
    void DrawItemFrame(LPDRAWITEMSTRUCT record) override;

protected:
    void ButtonsChanged() override;
    void ButtonTextChanged(const Xe_WString& text) override;
    void BeforeInsert() override;
    HFONT ButtonFont(bool selected) override;
    int PaintSide() const override;
    bool PaintsByButton() const override { return true; }
    RECT PageFrameRect(const RECT& client, const RECT& display) override;
    RECT ButtonBackRect(int index, const RECT& own) override;
    void DrawButtonText(HDC dc, const Xe_WString& text, const RECT& area, RECT textRect) override;

private:
    // The pair as the control's size messages take it.
    void SetSize(int width, int height);
    void DeleteRotatedFonts();

    int m_nTextAngle = 0;
    HFONT m_hRotatedSelectFont = nullptr; // owned
    HFONT m_hRotatedFont = nullptr;       // owned
};
