// Placeholder bodies of the registry key holder and the one-shot thread sync event. Each
// answers the base value the operation is given, else a neutral one; the work that builds
// these operations replaces them and removes this file once it is empty.
#include "Xe_Registry.h"

int CRegistry::OpenKey(HKEY, const WCHAR*, REGSAM) {
    return 0;
}

int CRegistry::GetValue(const WCHAR*, Xe_Variant&) {
    return 0;
}

int CRegistry::GetValue(const WCHAR*, DWORD&) {
    return 0;
}

void CRegistry::CloseKey() {}

int Xe_ThreadSyncEvent::Create() {
    return 0;
}

void Xe_ThreadSyncEvent::Lock() {}

void Xe_ThreadSyncEvent::SetEvent() {}
