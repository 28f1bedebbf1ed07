// A stand-in extension module: two script functions for the application's scripts.
#include <new>

#include "XeFrameLib/Xe_ExtAPIService.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// Offers two script functions through a table of rows and exports C entry points that give the
// version, create the service and free it. A lookup by name, ignoring case, leads to a row whose
// function writes its value to result and returns a separate number.
LONG Answer(Xe_ExprObject*, const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_Variant((LONG)42);
    return 7;
}

LONG Count(Xe_ExprObject*, const Xe_VariantList* args, Xe_Variant& result) {
    // A null list counts as -1, which keeps it apart from an empty one with 0.
    result = Xe_Variant((LONG)(args ? args->Count() : -1));
    return 0;
}

class KvpApi : public Xe_ExtAPIService {
public:
    int GetExtApiMapCount() override { return 2; }
    _EXPR_EXTAPI_INFO* GetExtApiMap() override { return rows; }
    _EXPR_EXTAPI_INFO* FindExtApiInfo(const Xe_WString& name) override {
        for (auto& r : rows)
            if (xe_stricmpW(r.name, name.IsEmpty() ? u"" : (const WCHAR*)name) == 0) return &r;
        return nullptr;
    }
    _EXPR_EXTAPI_INFO rows[2] = {{u"KvpAnswer", Answer, 0, 1, u"KvpAnswer()"},
                                 {u"KvpCount", Count, -1, 1, u"KvpCount(...)"}};
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (!kind || xe_stricmpW(kind, u"EXTAPIMODULE") != 0) return nullptr;
    // Converted to Xe_Service before it becomes void*, because FreeFrameObject casts back to
    // exactly that type.
    return static_cast<Xe_Service*>(new (std::nothrow) KvpApi);
}

__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    delete static_cast<Xe_Service*>(object);
}
}
