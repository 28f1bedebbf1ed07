// Placeholder bodies of style values, style templates read from style elements and their
// list. Each answers the base value the operation is given, else a neutral one; the work
// that builds these operations replaces them and removes this file once it is empty.
#include "Xe_StyleInfo.h"

LONG Xe_StyleInfo::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}

Xe_WString Xe_StyleInfo::GetID() const {
    return m_strID;
}

LONG Xe_StyleTemplate::Set(const Xe_DOMElement*) {
    return -1;
}

int Xe_StyleTemplate::Set(const Xe_StyleTemplate*) {
    return 1;
}

int Xe_StyleTemplate::Set(const Xe_StyleInfo&) {
    return 1;
}

DWORD Xe_StyleTemplate::GetColor(Xe_StyleColorKind) const {
    return (DWORD)-1;
}

const Xe_FontInfo* Xe_StyleTemplate::GetFont(Xe_StyleFontKind kind) const {
    return kind == XE_STYLEFONT_FIXED ? &m_info.m_fixedFont : &m_info.m_font;
}

void Xe_StyleTemplateHandler::_AssignItem(void*, const void*) {}

int Xe_StyleTemplateHandler::_CompareItem(const void*, const void*) {
    return 0;
}

void Xe_StyleInfo::Set(const Xe_StyleInfo&) {}

int Xe_StyleInfo::Compare(const Xe_StyleInfo&) const {
    return 0;
}

void Xe_StyleInfo::SetDefaultStyle() {}

void Xe_StyleInfo::SetDefaultFont() {}

void Xe_StyleInfo::SetDefaultFixedFont() {}

Xe_FontInfo Xe_StyleInfo::GetDefaultFont() {
    return Xe_FontInfo();
}

Xe_FontInfo Xe_StyleInfo::GetDefaultFixedFont() {
    return Xe_FontInfo();
}

void Xe_StyleTemplate::SetDefaultStyle() {}

const Xe_StyleTemplate* Xe_StyleTemplateList::Find(const Xe_WString&) const {
    return nullptr;
}
