// Placeholder bodies of the hidden window of a user-interface thread and the hand-over of
// worker jobs to it. Each answers the base value the operation is given, else a neutral
// one; the work that builds these operations replaces them and removes this file once it
// is empty.
#include "Xe_PlatformGlobal.h"

void Xe_PlatformGlobal::ShowProcDlg(Xe_CommParam*, int) {}

void Xe_PlatformGlobal::RunThread(Xe_CommParam*) {}

void Xe_PlatformGlobal::CallBackFromMainWnd(int, Xe_ProtocolObject*, void*) {}

void Xe_PlatformGlobal::SetEventThreadDeleteParam(Xe_CommBase*, Xe_CommParam*) {}

LONG Xe_PlatformGlobalWnd32::SetStream(Xe_CommParam*) {
    return 0;
}

LONG Xe_PlatformGlobalWnd32::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_PlatformGlobalWnd32::SetNextData(Xe_CommParam*) {
    return 0;
}

int Xe_PlatformGlobalWnd32::Create() {
    return 1;
}

int Xe_PlatformGlobalWnd32::Destroy() {
    return 1;
}
