// Placeholder bodies of error reporting of a form. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_Container.h"

int Xe_Container::IsSystemLogMode() {
    return 0;
}

int Xe_Container::IsDebugTraceMode() {
    return 0;
}

void Xe_Container::OnSystemError(const Xe_Result&) {}

void Xe_Container::OnRunTimeError(const Xe_Result&) {}

void Xe_Container::OnDebugTrace(const Xe_WString&) {}

void Xe_Container::FireOnError(const Xe_WString&, Xe_Result&) {}

void Xe_Container::ShowMessage(const Xe_WString&, int) {}

Xe_WString Xe_Container::GetResultMessage(const Xe_Message&) {
    return Xe_WString();
}
