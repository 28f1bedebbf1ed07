// Placeholder bodies of font descriptions, the GDI side of cached fonts and the font item
// handler. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_FontInfo.h"

void Xe_FontItemHandler::_AssignItem(void*, const void*) {}

int Xe_FontItemHandler::_CompareItem(const void*, const void*) {
    return 0;
}

void Xe_FontInfo::Set(const Xe_FontInfo&) {}

void Xe_FontInfo::ChangeSettedValue(const Xe_FontInfo*) {}

Xe_WString Xe_FontInfo::GetStr() const {
    return Xe_WString();
}

int Xe_FontInfo::SetStr(const Xe_WString&, int&) {
    return 0;
}

int Xe_FontInfo::Compare(const Xe_FontInfo&) const {
    return 0;
}

int Xe_FontInfo::IsDefault() const {
    return 0;
}

int Xe_FontInfo::IsSetted() const {
    return 0;
}

HFONT Xe_FontWin32::CreateFontW() {
    return nullptr;
}

int Xe_FontWin32::DeleteFont() {
    return 0;
}
