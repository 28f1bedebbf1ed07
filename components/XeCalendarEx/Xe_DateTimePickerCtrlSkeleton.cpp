// Placeholder operations of the date picker: its layout, part windows, drop-down and
// the interface operations below are not part of the module yet. Each does nothing
// and answers the empty value, and the picker is not made for the component (the
// maker answers null), so only the edit's own owner reaches these.
#include "Xe_DateTimeEdit.h"
#include "Xe_DateTimePickerCtrl.h"

#include <utility>

Xe_DateTimePickerCtrl::Xe_DateTimePickerCtrl(Xe_CalendarEx* owner)
    : Xe_CalendarExWin32<Xe_DateTimePickerCtrl>(owner, this) {}

Xe_DateTimePickerCtrl::~Xe_DateTimePickerCtrl() {
    // The edit may be inside one of its own handlers (a script ended the component).
    if (Xe_DateTimeEdit* e = std::exchange(edit, nullptr)) e->Release();
}

void Xe_DateTimePickerCtrl::EnableWindow(BOOL) {}
void Xe_DateTimePickerCtrl::SetRect(const RECT*, BOOL) {}
BOOL Xe_DateTimePickerCtrl::MoveWindow(int, int, int, int) {
    return FALSE;
}
void Xe_DateTimePickerCtrl::SetSel(int, int) {}
int Xe_DateTimePickerCtrl::GetCaretPos() {
    return -1;
}
Xe_VariantList Xe_DateTimePickerCtrl::GetSel() {
    return Xe_VariantList();
}
Xe_WString Xe_DateTimePickerCtrl::GetSelText() {
    return Xe_WString();
}
BOOL Xe_DateTimePickerCtrl::IsAboveSel(int, int) {
    return FALSE;
}
Xe_WString Xe_DateTimePickerCtrl::GetValue() {
    return Xe_WString();
}
void Xe_DateTimePickerCtrl::SetDisplayDate(Xe_WString) {}
