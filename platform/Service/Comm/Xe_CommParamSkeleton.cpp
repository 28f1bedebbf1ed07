// Placeholder bodies of communication jobs, the receiver interface and the job pool. Each
// answers the base value the operation is given, else a neutral one; the work that builds
// these operations replaces them and removes this file once it is empty.
#include "Xe_CommBase.h"

Xe_Result Xe_CommParam::Run() {
    return Xe_Result(-1);
}

LONG Xe_CommThreadList::Delete(int, int) {
    return -1;
}

LONG Xe_CommThreadList::DeleteThread(int) {
    return -1;
}

LONG Xe_CommThreadList::DeleteComm(Xe_CommParam*) {
    return -1;
}

void Xe_CommBase::Initialize(Xe_Container*) {}

void Xe_CommBase::Initialize(Xe_CommParam*) {}

void Xe_CommBase::ClearComBase() {}

void Xe_CommParam::Clear() {}

void Xe_CommParam::Stop() {}

void Xe_CommParam::StartThread() {}

Xe_CommParam* Xe_CommThreadList::GetEmptyComm() {
    return nullptr;
}

void Xe_CommThreadList::Stop(Xe_Container*, int) {}

void Xe_CommThreadList::KillThread() {}

void Xe_CommThreadList::KillThread(Xe_Container*) {}

void Xe_CommThreadList::Clear() {}

void XeCommThreadProc(void*) {}
