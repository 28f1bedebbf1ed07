// Placeholder: the Export object is not built yet, so scripts get a null value.
#include "plugins/XeKvpApi/Xe_KvpExport.h"

namespace xekvp {

Xe_ExprObject* NewExportObject(Xe_ExprObject*) {
    return nullptr;
}

} // namespace xekvp
