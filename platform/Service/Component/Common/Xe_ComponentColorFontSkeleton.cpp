// Placeholder bodies of component colours, fonts and style templates. Each answers the
// base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"
#include "Xe_ComponentPrivate.h"
#include "Xe_PlatformUtil.h"

LONG Xe_Component::ChangeFont() {
    return 0;
}

LONG Xe_Component::ChangeFixedFont() {
    return 0;
}

DWORD Xe_Component::GetDesignBkColor() {
    return (DWORD)-1;
}

DWORD Xe_Component::GetSettedColor(int) {
    return (DWORD)-1;
}

int Xe_Component::IsSettedColor(int) {
    return 0;
}

int Xe_Component::IsSettedFont(int) {
    return 0;
}

void Xe_Component::SetFont(Xe_FontInfo&) {}

LONG Xe_Component::SetComponentStyle(const Xe_WString&) {
    return 0;
}

void Xe_Component::MakeFont() {}

// The effective font is the component's own until the font chain is built.
LONG Xe_Component::get_DisplayFontName(const Xe_VariantList*, Xe_Variant& result) {
    result = m_font.m_strFace;
    return 0;
}

LONG Xe_Component::get_DisplayFontSize(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_font.m_nSize;
    return 0;
}

// Until colours are built, the setters only store (the first creation phase's
// behaviour): an expression, or the parsed value with the set flag; no redraw.
LONG Xe_Component::SetColorText(int kind, const Xe_Variant& value) {
    const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
    Xe_WString text = value.ToString();
    if (slot.noneIgnored && text.CompareNoCase(u"none") == 0) return 0;
    if (text.Left(5).CompareNoCase(u"expr:") == 0 || text.Left(7).CompareNoCase(u"script:") == 0) {
        m_colorExprs[slot.expr].SetExpr(text.Mid(text[0] == u'e' || text[0] == u'E' ? 5 : 7));
        m_bColorSet[slot.set] = 1;
        m_bColorExpr = 1;
        return 0;
    }
    m_colorExprs[slot.expr].Clear();
    if (text.IsEmpty() || value.ToInteger() < 0 ||
        (slot.defaultUnsets && text.CompareNoCase(u"default") == 0)) {
        m_colors[slot.value] = (DWORD)-1;
        m_bColorSet[slot.set] = 0;
        return 0;
    }
    m_colors[slot.value] = (DWORD)GetColorValue(text, 0, nullptr);
    m_bColorSet[slot.set] = 1;
    return 0;
}

LONG Xe_Component::GetColorText(int kind, Xe_Variant& result) {
    const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
    if (!m_bColorSet[slot.set])
        result = u"-1";
    else if (!m_colorExprs[slot.expr].GetText().IsEmpty())
        result = Xe_WString(u"expr:") + m_colorExprs[slot.expr].GetText();
    else
        result = GetRGBColorValue(m_colors[slot.value]);
    return 0;
}
