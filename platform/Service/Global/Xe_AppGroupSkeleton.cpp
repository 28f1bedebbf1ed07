// Placeholder bodies of URL groups: names resolved to base URLs, sub-groups, image lists.
// Each answers the base value the operation is given, else a neutral one; the work that
// builds these operations replaces them and removes this file once it is empty.
#include "Xe_AppGroup.h"

LONG Xe_AppGroup::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}

Xe_WString Xe_AppGroup::GetURL(Xe_Container*) const {
    return Xe_WString();
}

Xe_WString Xe_AppGroup::GetScriptURL(Xe_Container*) const {
    return Xe_WString();
}

Xe_AppGroup* Xe_AppGroup::GetAppGroup(XeFileType&, const Xe_WString&) {
    return nullptr;
}

void Xe_AppGroup::MakeURL(Xe_WString&, const Xe_WString&, XeFileType&, Xe_Container*) {}

Xe_ImageItemList* Xe_AppGroup::GetImageList(const Xe_WString&) {
    return nullptr;
}

Xe_AppGroup* Xe_AppGroupList::GetGroupFromPrefix(const Xe_WString&) const {
    return nullptr;
}

void Xe_AppGroupList::Clear() {}
