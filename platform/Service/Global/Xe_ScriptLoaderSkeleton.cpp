// Placeholder bodies of pending downloads of a form and their list. Each answers the base
// value the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_ScriptLoader.h"

int Xe_ScriptLoaderList::IsDownLoadCompleted() {
    return 1;
}

int Xe_ScriptLoaderList::gc(Xe_Container*) {
    return 1;
}

int Xe_ScriptLoaderList::Find(const WCHAR*) {
    return -1;
}

LONG Xe_ScriptLoader::SetStream(Xe_CommParam*) {
    return 0;
}

LONG Xe_ScriptLoader::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_ScriptLoader::SetNextData(Xe_CommParam*) {
    return 0;
}

void Xe_ScriptLoader::Init(Xe_Container*, const WCHAR*, const WCHAR*) {}

int Xe_ScriptLoaderList::Delete(Xe_ScriptLoader*) {
    return 0;
}

void Xe_ScriptLoaderList::Clear() {}
