// DbwTestExtU: an extension module for the worker's tests, loaded by name like
// the product's. Its one function, Trace, writes "ext" and its arguments to the
// calling context's debug trace and answers 1 when its first argument is "pass"
// (so that the service's own Trace runs after it), else 0.
#include <new>

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeFrameLib/Xe_ExtAPIService.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeScriptLib/Xe_ExprObject.h"

namespace {

LONG Trace(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant&) {
    Xe_WString line = u"ext";
    const int n = args ? args->Count() : 0;
    for (int i = 0; i < n; ++i) {
        line += u" ";
        line += args->GetItemNN(i)->ToString();
    }
    if (context) context->OnDebugTrace(line);
    const Xe_WString first = n > 0 ? args->GetItemNN(0)->ToString() : Xe_WString();
    return !first.IsEmpty() && xe_stricmp2W((const WCHAR*)first, u"pass") == 0 ? 1 : 0;
}

_EXPR_EXTAPI_INFO g_rows[] = {
    {u"Trace", Trace, 0, 0, u"Trace(...)"},
};
Xe_ExprMapOnce g_sorted;

class DbwTestExt : public Xe_ExtAPIService {
public:
    int GetExtApiMapCount() override { return 1; }
    _EXPR_EXTAPI_INFO* GetExtApiMap() override {
        return g_sorted.Sorted(g_rows, 1, SortExtApiMap);
    }
    _EXPR_EXTAPI_INFO* FindExtApiInfo(const Xe_WString& name) override {
        _EXPR_EXTAPI_INFO* table = GetExtApiMap();
        const int i = FindExtApiFuncIdx(table, 1, name.IsEmpty() ? u"" : (const WCHAR*)name);
        return i >= 0 ? &table[i] : nullptr;
    }
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (!kind || xe_stricmpWA(kind, "EXTAPIMODULE") != 0) return nullptr;
    return static_cast<Xe_Service*>(new (std::nothrow) DbwTestExt);
}

__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    delete static_cast<Xe_Service*>(object);
}
}
