// Placeholder bodies of the platform global: initialisation, accessors and its own
// operations. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_PlatformGlobal.h"
#include "Xe_PlatformGlobalMng.h"

void Xe_PlatformGlobal::Clear() {}

LONG Xe_PlatformGlobal::Init(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                             const Xe_WString&, const Xe_WString&, int, int, const Xe_WString&, int,
                             int, int, const Xe_WString&) {
    return 0;
}

Xe_ImageItemList* Xe_PlatformGlobal::GetImageList() {
    return nullptr;
}

// Null makes SetWorkerEnvironment leave out the shared variables and pass on the global ones and
// the path.
Xe_VariableList* Xe_PlatformGlobal::GetShareVarList() {
    return nullptr;
}

int Xe_PlatformGlobal::IsRecording() {
    return 0;
}

LONG Xe_PlatformGlobal::Record(Xe_Component*, const Xe_WString&, const Xe_VariantList*) {
    return -1;
}

int Xe_PlatformGlobal::setActionListener(Xe_Component*) {
    return 0;
}

// Agrees with GetContainer below: a loop up to this count never asks for an item, and a direct
// request gets null.
int Xe_PlatformGlobal::GetContainerCount() const {
    return 0;
}

Xe_Container* Xe_PlatformGlobal::GetContainer(int) const {
    return nullptr;
}

int Xe_PlatformGlobal::AddID(DWORD) {
    return -1;
}

int Xe_PlatformGlobal::ReleaseID(DWORD) {
    return -1;
}

Xe_PlatformGlobalWnd32* Xe_PlatformGlobal::GetDefaultPlatformGlobalWnd32() {
    return nullptr;
}

// The return type is unsigned, so the -1 used by the default colour getters below would come out
// here as 4294967295.
DWORD Xe_PlatformGlobal::GetUserColor(int) {
    return 0;
}

// With 0 ApplyConnectGroup takes the default prefix from the "Prefix" attribute. The two output
// strings are left untouched.
int Xe_PlatformGlobal::SeperateAppGroupID(const Xe_WString&, Xe_WString&, Xe_WString&) {
    return 0;
}

Xe_AppGroup* Xe_PlatformGlobal::GetAppGroup(const Xe_WString&) {
    return nullptr;
}

Xe_AppGroup* Xe_PlatformGlobal::GetDataGroup(const Xe_WString&) {
    return nullptr;
}

Xe_FontInfo* Xe_PlatformGlobal::GetDefaultFontInfo() {
    return nullptr;
}

Xe_FontInfo* Xe_PlatformGlobal::GetDefaultFixedFontInfo() {
    return nullptr;
}

int Xe_PlatformGlobal::GetDefaultDisableBkColor() {
    return -1;
}

int Xe_PlatformGlobal::GetDefaultDisableColor() {
    return -1;
}

int Xe_PlatformGlobal::GetDefaultBkColor() {
    return -1;
}

int Xe_PlatformGlobal::GetDefaultColor() {
    return -1;
}

// The leading :: selects the free function. Without it the name would mean this member and the
// call would recurse without end. The start document code uses the result without a test, so the
// manager must exist before a document is read.
Xe_PlatformGlobalMng* Xe_PlatformGlobal::GetPlatformGlobalMng() {
    return ::GetPlatformGlobalMng();
}

int Xe_PlatformGlobal::IsDialog() {
    return 0;
}

void Xe_PlatformGlobal::Dialog(const Xe_WString&, const Xe_WString&, Xe_Variant&) {}

LONG Xe_PlatformGlobal::CreateComponent(const Xe_WString&, const Xe_WString&) {
    return -1;
}

// The result variant keeps whatever the caller had in it.
LONG Xe_PlatformGlobal::Open(const Xe_WString&, Xe_Variant&) {
    return 0;
}

Xe_Dataset* Xe_PlatformGlobal::GetDataset(const Xe_WString&) {
    return nullptr;
}

Xe_Container* Xe_PlatformGlobalList::GetSafeItem(int, const Xe_WString&) {
    return nullptr;
}

int Xe_PlatformGlobalList::CountWindow(const WCHAR*) {
    return 0;
}
