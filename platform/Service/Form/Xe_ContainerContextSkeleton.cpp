// Placeholder bodies of the container: identity, chain of contexts, environment, resources
// and sessions. Each answers the base value the operation is given, else a neutral one;
// the work that builds these operations replaces them and removes this file once it is
// empty.
#include "Xe_Container.h"

Xe_ExprDataset* Xe_Container::GetDefaultDataset() {
    return nullptr;
}

LONG Xe_Container::FireRButtonDown(HWND, UINT, POINT) {
    return 0;
}

int Xe_Container::Width() {
    return 0;
}

int Xe_Container::Height() {
    return 0;
}

void Xe_Container::DatasetOnLoadComplete(const Xe_WString&) {}

HFONT Xe_Container::CreateFontW(const Xe_FontInfo&) {
    return nullptr;
}

int Xe_Container::DestroyFont(HFONT) {
    return 0;
}

HBITMAP Xe_Container::CreateBitmap(const Xe_WString&) {
    return nullptr;
}

void Xe_Container::DestroyBitmap(HBITMAP) {}

const Xe_DomainElement* Xe_Container::GetDomainElement(const Xe_WString&) {
    return nullptr;
}

UINT Xe_Container::GetCurrentLcid() {
    return 0;
}

int Xe_Container::IsRtlLang(UINT) {
    return 0;
}

void Xe_Container::InitAppGroup(const Xe_WString&) {}

void Xe_Container::InitAppGroup(const Xe_Container*) {}

int xe_mbsposA(const char*, const char*) {
    return -1;
}
