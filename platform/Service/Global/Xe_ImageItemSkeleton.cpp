// Placeholder bodies of images of a package, the image list as download receiver, image
// lists of a group, image resources. Each answers the base value the operation is given,
// else a neutral one; the work that builds these operations replaces them and removes this
// file once it is empty.
#include "Xe_AppGroup.h"
#include "Xe_ImageItem.h"

void Xe_ImageItemHandler::_AssignItem(void*, const void*) {}

int Xe_ImageItemHandler::_CompareItem(const void*, const void*) {
    return 0;
}

LONG Xe_ImageItemList::SetStream(Xe_CommParam*) {
    return 0;
}

LONG Xe_ImageItemList::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_ImageItemList::SetNextData(Xe_CommParam*) {
    return 0;
}

LONG Xe_ImageItemList::OnLoadScript(Xe_CommParam*) {
    return 0;
}

int Xe_ImageItemList::SetStream(const BYTE*, int) {
    return 0;
}

HBITMAP Xe_ImageItemList::CreateBitmap(const Xe_WString&) {
    return nullptr;
}

int Xe_ImageItemList::DestroyBitmap(HBITMAP) {
    return 0;
}

void Xe_ImageListGroup::Clear() {}

void Xe_ImgResourceList::Clear() {}

Xe_ImageItem::~Xe_ImageItem() {}
