/*
 * Keeps an engine's selection within its display text and compares setting names by folding only
 * ASCII capitals.
 */
#include "components/mask/Xe_MaskEditLogic.h"

Xe_MaskEditLogic::~Xe_MaskEditLogic() = default;

void Xe_MaskEditLogic::SetSel(int start, int end) {
    const int length = m_strDisplay.GetLength();
    m_nSelStart = start < 0 || start > length ? length : start;
    m_nSelEnd = end < 0 || end > length ? length : end;
}

void Xe_MaskEditLogic::SetCaret(int caret) {
    const int length = m_strDisplay.GetLength();
    if (caret < 0) caret = 0;
    if (caret > length) caret = length;
    m_nSelStart = m_nSelEnd = caret;
}

bool XeMaskNameIs(const WCHAR* name, const char16_t* expected) {
    if (!name) return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c; };
    for (; *name && *expected; ++name, ++expected)
        if (lower(*name) != lower(*expected)) return false;
    // Both texts must end together: "Mask" against "MaskChar" stops at the shorter end and does
    // not match.
    return !*name && !*expected;
}
