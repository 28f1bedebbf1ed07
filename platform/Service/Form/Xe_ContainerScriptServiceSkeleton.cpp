// Placeholder bodies of downloads of a form, its script loading and its script service.
// Each answers the base value the operation is given, else a neutral one; the work that
// builds these operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::LoadDomain(const Xe_WString&) {
    return 0;
}

LONG Xe_Container::LoadScript(const Xe_WString&) {
    return 0;
}

LONG Xe_Container::DeleteCacheFile(const Xe_WString&, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Container::GetSyncScript(const Xe_WString&, Xe_Buffer&, Xe_WString&, DWORD&, Xe_WString&) {
    return -1;
}

LONG Xe_Container::WriteCache(const Xe_WString&, const Xe_Buffer&, int, int, int, const Xe_WString&,
                              DWORD, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Container::FireStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    return 0;
}

LONG Xe_Container::InitScriptService() {
    return 0;
}

LONG Xe_Container::StartScriptService() {
    return 0;
}

LONG Xe_Container::EndScriptService(int) {
    return 0;
}

LONG Xe_Container::OnStartFormOnLoadScript() {
    return 0;
}

LONG Xe_Container::Go(const Xe_WString&) {
    return 0;
}

LONG Xe_Container::OnDownLoadCompleted() {
    return 0;
}

LONG Xe_Container::CanStartScript() {
    return 1;
}

LONG Xe_Container::LoadExternalScript(Xe_Script*, Xe_WStrList&) {
    return 0;
}

LONG Xe_Container::OnLoadScript(Xe_CommParam*) {
    return 0;
}

LONG Xe_Container::AddScriptLoader(Xe_ScriptLoaderExecutor*, const Xe_WString&, const Xe_WString&,
                                   Xe_CommParam**) {
    return -1;
}

Xe_WString Xe_Container::GetCacheFilePath(Xe_CommParam*) {
    return Xe_WString();
}
