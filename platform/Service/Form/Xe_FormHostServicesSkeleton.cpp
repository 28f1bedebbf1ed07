// Placeholder bodies of host services of a form: the requests a form passes to the
// platform global, its window context, the host handler and its window. Each answers the
// base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Form.h"

void Xe_Container::ExecUpdater() {}

// The result points to a string literal with static lifetime, so callers must neither free nor
// change it.
const WCHAR* Xe_Form::GetDefaultProp() const {
    return u"id";
}

// LoadForm calls this twice, first with 0 and then with 1, and gives up the load when the first
// call answers -1. The constant 0 lets each load go on.
LONG Xe_Form::EndScriptService(int) {
    return 0;
}

// Xe_Form has its own body beside the one in Xe_Container, so a change to one does not carry over
// to the other.
void Xe_Form::ExecUpdater() {}

int Xe_Form::IsExistPhoneBook(const Xe_WString&) {
    return 0;
}

HWND Xe_Form::GetNextTabComponent(HWND, int) {
    return nullptr;
}

// The variant is left as the caller passed it, so only the -1 tells that no window was opened.
// NewWindow and NewWindowEx keep to the same rule.
LONG Xe_Form::Open(const Xe_WString&, const Xe_WString&, int, int, const Xe_WString&, int, int,
                   Xe_Variant&) {
    return -1;
}

LONG Xe_Form::NewWindow(const Xe_WString&, const Xe_WString&, const Xe_WString&, int, int,
                        const Xe_WString&, int, int, Xe_Variant&) {
    return -1;
}

LONG Xe_Form::NewWindowEx(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                          const Xe_WString&, const Xe_WString&, int, int, const Xe_WString&, int,
                          int, Xe_Variant&) {
    return -1;
}

LONG Xe_Form::ArrangeWindow(const Xe_WString&) {
    return -1;
}

// The answer is 0 here, not the -1 of Open and NewWindow, so a caller cannot test the two groups
// of results in the same way.
LONG Xe_Form::AddFrame(const Xe_WString&, const Xe_WString&, int, int, int, int, const Xe_WString&,
                       int, int, const Xe_WString&, Xe_Variant&) {
    return 0;
}

LONG Xe_Form::AddFrameEx(const Xe_WString&, const Xe_WString&, const Xe_WString&, const Xe_WString&,
                         int, int, int, int, const Xe_WString&, int, int, const Xe_WString&,
                         Xe_Variant&) {
    return 0;
}

int Xe_Form::SetWaitCursor(int) {
    return 0;
}

// The value -2 is distinct from the -1 that GetHScroll and GetVScroll answer.
LONG Xe_Form::SetScroll(int, int) {
    return -2;
}

int Xe_Form::GetHScroll() {
    return -1;
}

int Xe_Form::GetVScroll() {
    return -1;
}

LONG Xe_Form::ExecProcess(const Xe_WString&, const Xe_WString&) {
    return -1;
}

LONG Xe_Form::FireRButtonDown(Xe_Component*, UINT, POINT) {
    return -1;
}

LONG Xe_Form::FireRButtonUp(Xe_Component*, UINT, POINT) {
    return -1;
}

LONG Xe_Form::Close(const Xe_Variant&) {
    return -1;
}

// The name is not looked up: an empty or unknown one gets the same 1000 as any other.
int Xe_Form::GetPopupWindowVarType(const Xe_WString&) {
    return 1000;
}

// Control returns to the caller with 1; neither the process nor the form is ended here.
int Xe_Form::Exit() {
    return 1;
}

// The third argument is not written, so a caller that reads it after the -1 sees its own earlier
// value.
int Xe_Form::GetPlatformInfo(const Xe_Variant&, const Xe_Variant&, Xe_Variant&) {
    return -1;
}

// The four default colour getters answer -1. Cast to a COLORREF that is 0xFFFFFFFF, which Windows
// defines as CLR_INVALID, so test for it before drawing with the result.
int Xe_Form::GetDefaultDisableBkColor() {
    return -1;
}

int Xe_Form::GetDefaultDisableColor() {
    return -1;
}

int Xe_Form::GetDefaultBkColor() {
    return -1;
}

int Xe_Form::GetDefaultColor() {
    return -1;
}

LONG Xe_Form::_MoveWindow(int, int, int, int) {
    return 0;
}

LONG Xe_Form::OnAmbientPropertyChange(const Xe_WString&, int, const Xe_VariantList*,
                                      const Xe_Variant&) {
    return 0;
}

LONG Xe_Form::OnDraw(HDC, int, int) {
    return 0;
}

void Xe_Form::Reload() {}

LONG Xe_Form::ClickDefaultComponent(void*) {
    return 0;
}

LONG Xe_Form::ClickEscapeComponent(void*) {
    return 0;
}

// Null means there is no default font to offer; callers must check before they dereference it. The
// fixed font getter below follows the same rule.
Xe_FontInfo* Xe_Form::GetDefaultFontInfo() {
    return nullptr;
}

Xe_FontInfo* Xe_Form::GetDefaultFixedFontInfo() {
    return nullptr;
}

// With null from the first, last, next, previous and current getters, a walk over the components
// ends before its first step.
Xe_Component* Xe_Form::GetLastComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetFirstComponent(int) {
    return nullptr;
}

LONG Xe_Form::FireContainerStatus(XE_CONTAINERSTATUS) {
    return 0;
}

HWND Xe_Form::GetFocusedHwnd() {
    return nullptr;
}

// The handle is not stored, so GetFocusedHwnd still answers null after this call.
void Xe_Form::SetFocuseHwnd(HWND) {}

void Xe_Form::SetPoint(int, int) {}

void Xe_Form::SetStatus(const Xe_WString&) {}

void Xe_Form::SetTitle(const Xe_WString&) {}

LONG Xe_Form::CheckNetwork(int) {
    return 0;
}

LONG Xe_Form::ConnectNetwork(Xe_Thread*) {
    return 0;
}

LONG Xe_Form::CloseConnection() {
    return 0;
}

void Xe_Form::Alert(const Xe_WString&) {}

void Xe_Form::InitError(tag_XE_ERRORMSG*, int) {}

// Inside Xe_Form members this name and KillTimer hide the Win32 functions of the same names; code
// there that wants the Win32 ones must write the :: prefix.
void Xe_Form::SetTimer(const Xe_Variant&, const Xe_Variant&) {}

void Xe_Form::KillTimer(const Xe_Variant&) {}

void Xe_Form::ShowProcDlg(Xe_CommParam*, int) {}

void Xe_Form::CallBackFromMainWnd(int, Xe_ProtocolObject*, void*) {}

// The job is neither run nor deleted here, so it stays with whoever passed it.
void Xe_Form::RunThread(Xe_CommParam*) {}

void Xe_Form::SetEventThreadDeleteParam(Xe_CommBase*, Xe_CommParam*) {}

// An empty string is the answer for each key, so a caller cannot tell a missing value from an
// empty one. A value given to SetRegistryValue is not read back here.
Xe_WString Xe_Form::GetRegistryValue(const Xe_WString&) {
    return Xe_WString();
}

int Xe_Form::SetRegistryValue(const Xe_WString&, const Xe_WString&) {
    return 0;
}

void Xe_Form::AddLog(const Xe_WString&, int) {}

void Xe_Form::CreateDatasetInfo(Xe_DatasetComp*, const Xe_NamedStrList*, const Xe_DOMElement*) {}

void Xe_Form::CreateFormInfo(const Xe_NamedStrList*, const Xe_DOMElement*) {}

void Xe_Form::AddToolTip(CWnd*, const WCHAR*, UINT) {}

void Xe_Form::DeleteToolTip(CWnd*, UINT) {}

void Xe_Form::UpdateToolTip(CWnd*, const WCHAR*, UINT) {}

void* Xe_Form::GetDefaultHandle() {
    return nullptr;
}

// The 0 agrees with the null from GetPopupWindowContext: no object counts as a popup window, and
// no name leads to one.
int Xe_Form::IsValidPopupWindow(Xe_Object*) {
    return 0;
}

Xe_ExprObject* Xe_Form::GetPopupWindowContext(const Xe_WString&) {
    return nullptr;
}

Xe_Component* Xe_Form::GetNextComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetPrevComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetCurrentComponent(int) {
    return nullptr;
}

// This and SetCapture also hide Win32 functions inside the class, and neither body forwards to
// them, so the mouse capture stays where it was.
void Xe_Form::ReleaseCapture() {}

void Xe_Form::SetCapture() {}

void Xe_Form::ConnectOptionDialog(Xe_Variant&) {}

LONG Xe_Form::DeleteCacheALL() {
    return 0;
}

LONG Xe_Form::ResetCache() {
    return 0;
}

void Xe_Form::EnableMenuItem(const Xe_WString&, int) {}

void Xe_Form::Dialog(const Xe_WString&, const Xe_WString&, int, int, const Xe_WString&, int, int,
                     Xe_Variant&) {}

void Xe_Form::Play(const Xe_WString&) {}

// The method returns nothing, so the variant is the only way to pass back an answer. It keeps its
// incoming value, which the caller should therefore set beforehand.
void Xe_Form::Confirm(const Xe_WString&, Xe_Variant&) {}

void Xe_Form::GoURL(const Xe_Variant&, Xe_Variant&) {}

void Xe_Form::ExecBR(const Xe_Variant&, Xe_Variant&) {}

void Xe_Form::Exec(const Xe_Variant&, Xe_Variant&) {}

void Xe_Form::InitWindowRect() {}

void Xe_Form::UserNotify(int, const WCHAR*) {}

void Xe_Form::Idle() {}

int Xe_Form::ClearClipboard() {
    return 0;
}

int Xe_Form::SetClipboard(const Xe_WString&, const Xe_Variant*) {
    return 0;
}

// The variant is not touched, so text given to SetClipboard does not come back through it.
int Xe_Form::GetClipboard(const Xe_WString&, Xe_Variant&) {
    return 0;
}

void Xe_Form::ChangeDisplayType(const Xe_WString&) {}

void Xe_Form::CreateComponentInfo(Xe_ComponentWrapper*, const Xe_NamedStrList*,
                                  const Xe_DOMElement*, int) {}

void Xe_Form::TrackPopupMenu(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                             const Xe_WString&, const Xe_WString&, const Xe_WString&, int, int,
                             const Xe_WString&, const Xe_Variant&, int, int) {}
