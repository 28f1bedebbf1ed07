// The factory of the Export object that CreateExportObject hands to scripts.
#pragma once

class Xe_ExprObject;

namespace xekvp {

// A new Export object for the calling object, holding its creation reference; null
// while the Export object is not built yet (placeholder).
Xe_ExprObject* NewExportObject(Xe_ExprObject* context);

} // namespace xekvp
