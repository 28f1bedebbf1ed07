// Placeholder bodies of host services of the platform global. Each answers the base value
// the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_PlatformGlobal.h"

// The script method of the same name works out four integers and passes them here; with this empty
// body the script still gets its 0 back while nothing moves.
void Xe_PlatformGlobal::MoveWindow(int, int, int, int) {}

void Xe_PlatformGlobal::OnWait() {}

void Xe_PlatformGlobal::OnLock(int) {}

void Xe_PlatformGlobal::OnClose() {}

// Text that reaches this body goes no further: neither argument is kept or passed on.
void Xe_PlatformGlobal::OnAddLog(const Xe_WString&, int) {}

void Xe_PlatformGlobal::OnShowStatusBar(int) {}

void Xe_PlatformGlobal::OnShowTitleBar(int) {}

void Xe_PlatformGlobal::Alert(const Xe_WString&) {}

// The second argument is not written, so a caller reads back whatever it put there before the
// call.
void Xe_PlatformGlobal::Confirm(const Xe_WString&, Xe_Variant&) {}

void Xe_PlatformGlobal::ChangeDisplayType(const Xe_WString&) {}

LONG Xe_PlatformGlobal::CheckNetwork(int) {
    return 0;
}

int Xe_PlatformGlobal::IsExistPhoneBook(const Xe_WString&) {
    return 0;
}

LONG Xe_PlatformGlobal::ConnectNetwork(Xe_Thread*) {
    return 0;
}

LONG Xe_PlatformGlobal::CloseConnection() {
    return 0;
}

int Xe_PlatformGlobal::ClearClipboard() {
    return 0;
}

int Xe_PlatformGlobal::SetClipboard(const Xe_WString&, const Xe_Variant*) {
    return 0;
}

// The 0 comes with an untouched variant, so the caller must not take its contents for clipboard
// data.
int Xe_PlatformGlobal::GetClipboard(const Xe_WString&, Xe_Variant&) {
    return 0;
}

LONG Xe_PlatformGlobal::DeleteCacheALL() {
    return 0;
}

LONG Xe_PlatformGlobal::ResetCache() {
    return 0;
}

void Xe_PlatformGlobal::EnableMenuItem(const Xe_WString&, int) {}

void Xe_PlatformGlobal::Exec(const Xe_Variant&, Xe_Variant&) {}

void Xe_PlatformGlobal::ExecBR(const Xe_Variant&, Xe_Variant&) {}

// Exit and BeforeExit answer 1 where the other int bodies around them answer 0 or -1, so a caller
// testing for nonzero takes the other branch here.
int Xe_PlatformGlobal::Exit() {
    return 1;
}

int Xe_PlatformGlobal::BeforeExit() {
    return 1;
}

// As with GetClipboard, the output variant is left as it came in; only the -1 carries an answer.
int Xe_PlatformGlobal::GetPlatformInfo(const Xe_Variant&, const Xe_Variant&, Xe_Variant&) {
    return -1;
}

// The result is an empty string object, so a caller cannot tell a missing value from one that is
// stored empty.
Xe_WString Xe_PlatformGlobal::GetRegistryValue(const Xe_WString&) {
    return Xe_WString();
}

int Xe_PlatformGlobal::SetRegistryValue(const Xe_WString&, const Xe_WString&) {
    return 0;
}

void Xe_PlatformGlobal::InitError(tag_XE_ERRORMSG*, int) {}

void Xe_PlatformGlobal::UserNotify(int, const WCHAR*) {}

// The handle is null whatever font is described; DestroyFont below ignores its argument, so
// handing this null back to it does nothing.
HFONT Xe_PlatformGlobal::CreateFontW(const Xe_FontInfo&) {
    return nullptr;
}

int Xe_PlatformGlobal::DestroyFont(HFONT) {
    return 0;
}
