// Placeholder bodies of session login of the platform global and its extension services.
// Each answers the base value the operation is given, else a neutral one; the work that
// builds these operations replaces them and removes this file once it is empty.
#include "Xe_PlatformGlobal.h"

LONG Xe_PlatformGlobal::LoginSession(Xe_Container*, const Xe_WString&) {
    return 0;
}

LONG Xe_PlatformGlobal::InitSession(int) {
    return 0;
}

LONG Xe_PlatformGlobal::CloseSession() {
    return 0;
}

LONG Xe_PlatformGlobal::LoadDefaultExtApiService() {
    return 0;
}

LONG Xe_PlatformGlobal::LoadExtApiService(const Xe_DOMElement*) {
    return 0;
}

int Xe_PlatformWorker::IsAPI(const Xe_WString&) {
    return 0;
}

Xe_ExprExtApiPtr Xe_PlatformWorker::GetAPI(const Xe_WString&) {
    return nullptr;
}

LONG Xe_PlatformWorker::CallAPI(const Xe_WString&, Xe_ExprObject*, const Xe_VariantList*,
                                Xe_Variant&) {
    return 1000;
}
