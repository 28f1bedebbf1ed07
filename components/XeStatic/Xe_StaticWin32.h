// The painter of a static text: background, frame and the text, which it lays out
// itself. Lines break at carriage returns and line feeds and, with WordWrap, before
// a word, space run or other character that no longer fits; the block of lines is
// placed by VAlign, each line aligned by Align, and lines leaving the text area are
// dropped or cut as VClip says. Nothing is kept between paints.
#pragma once

#include <xeport/wingdi.h>

#include <vector>

#include "XeBaseLib/Xe_WString.h"

class Xe_Static;

class Xe_StaticWin32 {
public:
    // One line: its first character and its length in the text.
    struct Line {
        int start;
        int length;
    };
    // The lines of a text and the height of the last extent measured (0 when none).
    struct Layout {
        std::vector<Line> lines;
        int lineHeight = 0;
    };

    explicit Xe_StaticWin32(Xe_Static* component) : m_pStatic(component) {}
    virtual ~Xe_StaticWin32() = default;
    Xe_StaticWin32(const Xe_StaticWin32&) = delete;
    Xe_StaticWin32& operator=(const Xe_StaticWin32&) = delete;

    // Paints the component; dx and dy are the form's scroll positions, by which the
    // drawing moves up and left. 0.
    int Draw(HDC dc, int dx, int dy);
    // Frame, background and text of the look in the rectangle (device coordinates),
    // the font selected when one is given. 0.
    int DrawTextBox(HDC dc, Xe_WString text, HFONT font, RECT rect, int groupBox);

    // The text broken into lines for the width in the DC's font, wrapping or not.
    static Layout BreakLines(HDC dc, const Xe_WString& text, int width, bool wrap);

private:
    // The lines placed from the top of the area by the vertical alignment and drawn
    // with the alignment code, clipped as the clip mode says.
    void DrawLines(HDC dc, const Xe_WString& text, const RECT& area);

    Xe_Static* m_pStatic; // not owned
};
