// The parsers of the value kinds, the shared apply steps and the creation style of the
// style rows.
#include "XeComCtl/Xe_ComRows.h"

#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

// The word's place in the list is the value: left 0, center 1, right 2. Anything else gives the
// fallback.
int XeComParseAlign(const Xe_WString& text, int fallback) {
    static const WCHAR* const kWords[] = {u"left", u"center", u"right"};
    for (int i = 0; i < 3; ++i)
        if (XeComIs(text, kWords[i])) return i;
    return fallback;
}

int XeComParseVAlign(const Xe_WString& text, int fallback) {
    static const WCHAR* const kWords[] = {u"top", u"middle", u"bottom"};
    for (int i = 0; i < 3; ++i)
        if (XeComIs(text, kWords[i])) return i;
    return fallback;
}

// Returns the zero-based place of text in a comma-separated list, or -1. In "a,b,c" the text "b"
// gives 1.
int XeComParseChoice(const WCHAR* choices, const Xe_WString& text) {
    if (!choices) return -1;
    const WCHAR* word = (const WCHAR*)text;
    const int length = text.GetLength();
    int index = 0;
    for (const WCHAR* p = choices;; ++index) {
        const WCHAR* end = p;
        while (*end && *end != u',') ++end;
        // The lengths must agree first, so the beginning of a choice does not pass for the whole
        // word.
        if (end - p == length && xe_strnicmp2W(p, word, length) == 0) return index;
        if (!*end) return -1;
        p = end + 1;
    }
}

// An accepted text comes back as it was written, not in the list's spelling. The fallback is not
// checked against the list.
Xe_WString XeComChoiceOr(const Xe_WString& text, const WCHAR* choices, const WCHAR* fallback) {
    return XeComParseChoice(choices, text) >= 0 ? text : Xe_WString(fallback);
}

LONG XeComParseColour(const Xe_WString& text) {
    return (LONG)GetColorValue(text, 0, nullptr);
}

// Does nothing while the component is still initialising.
void XeComRepaint(Xe_Component& component) {
    if (!component.IsInit()) component.Redraw(1);
}

void XeComRedrawKept(Xe_Component& component) {
    if (component.GetRedraw()) component.Redraw(0);
}

void XeComRepaintLive(Xe_Component& component) {
    if (component.GetRedraw() == 1 && !component.IsInit()) component.Redraw(1);
}

// Rows without a styleOn test add nothing; the others add their bits when the test holds for this
// component.
DWORD XeComCreationStyle(const Xe_ComPropTable& table, const Xe_Object& component) {
    DWORD style = 0;
    for (const Xe_ComPropFacts& facts : table.Facts())
        if (facts.styleOn && facts.styleOn(component)) style |= facts.style;
    return style;
}
