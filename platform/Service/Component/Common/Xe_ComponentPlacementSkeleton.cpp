// Placeholder bodies of component placement, visibility, borders and drawing. Each answers
// the base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"

LONG Xe_Component::OnMoveWindow(const RECT&, const RECT&) {
    return 0;
}

LONG Xe_Component::OnSetRedraw(int) {
    return 0;
}

LONG Xe_Component::OnSetVisible(int) {
    return 0;
}

LONG Xe_Component::OnSetEnable(int) {
    return 0;
}

LONG Xe_Component::OnRedraw(int) {
    return 0;
}

LONG Xe_Component::OnSetFocus() {
    return 0;
}

LONG Xe_Component::OnDraw(HDC, int, int) {
    return 0;
}

// Until borders, tool tips, tab stops and the reading direction are built, their
// setters only store the value.
LONG Xe_Component::get_Border(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strBorder;
    return 0;
}

LONG Xe_Component::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    m_strBorder = value.ToString();
    return 0;
}

LONG Xe_Component::get_ToolTipText(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strToolTip;
    return 0;
}

LONG Xe_Component::set_ToolTipText(const Xe_VariantList*, const Xe_Variant& value) {
    m_strToolTip = value.ToString();
    return 0;
}

LONG Xe_Component::get_TabStop(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bTabStop;
    return 0;
}

LONG Xe_Component::set_TabStop(const Xe_VariantList*, const Xe_Variant& value) {
    m_bTabStop = value.ToInteger();
    return 0;
}

LONG Xe_Component::get_LayoutRtl(const Xe_VariantList*, Xe_Variant& result) {
    static const WCHAR* const names[] = {u"Language", u"False", u"True"};
    int mode = m_pLayoutBlock[0];
    result = names[mode >= 0 && mode <= 2 ? mode : 0];
    return 0;
}

LONG Xe_Component::set_LayoutRtl(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (text.CompareNoCase(u"False") == 0 || text.Compare(u"0") == 0)
        m_pLayoutBlock[0] = 1;
    else if (text.CompareNoCase(u"True") == 0 || text.Compare(u"1") == 0)
        m_pLayoutBlock[0] = 2;
    else
        m_pLayoutBlock[0] = 0;
    return 0;
}
