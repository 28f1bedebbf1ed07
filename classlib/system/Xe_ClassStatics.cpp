#include "Xe_ClassStatics.h"

#include "Xe_ObjectRegistry.h"
#include "Xe_Variant.h"

// Start-up order; shutdown runs it backwards. Each static is followed by its mark;
// later statics join at their place in this order:
//   log entries, the catalogue accessor, code pairs and their empty pair and string,
//   messages, the message-list pool, named strings and their empty string, named
//   string lists, the null variant, variants, the container registry and its lock,
//   domain elements and their lists, document elements and their lists, the null
//   column, columns, the null dataset, datasets, the null record, records,
//   variables, configuration sections.

namespace {

// Follows the static it names, so a process that defines the hook (the start-up
// test) sees every static right after its construction and right before its
// destruction. A handler is shown by its pool.
struct Xe_StaticMark {
    const char* name;
    const void* object;
    Xe_StaticMark(const char* n, const void* o) : name(n), object(o) {
        if (XeClassStaticsProbe) XeClassStaticsProbe(name, object, 1);
    }
    ~Xe_StaticMark() {
        if (XeClassStaticsProbe) XeClassStaticsProbe(name, object, 0);
    }
};

} // namespace

Xe_Variant Xe_Variant::_XeNullVariant;
static Xe_StaticMark g_markNullVariant("Xe_Variant::_XeNullVariant", &Xe_Variant::_XeNullVariant);

Xe_VariantHandler Xe_Variant::_XeVariantHandler;
static Xe_StaticMark g_markVariantHandler("Xe_Variant::_XeVariantHandler",
                                          &Xe_Variant::_XeVariantHandler.m_pool);

Xe_PtrList xe_class::g_containerRegistry;
static Xe_StaticMark g_markContainerRegistry("container registry", &xe_class::g_containerRegistry);

Xe_ThreadMutex xe_class::g_containerLock;
static Xe_StaticMark g_markContainerLock("container registry lock", &xe_class::g_containerLock);
