// Path aliases of a form: the container answers the registry and the component path.
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PathAlias.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

using namespace xe_form;

namespace {

// Expands path aliases against one container. The adapter passes the expander's two questions, a
// registry value and the component path, back to that container. The text overload does the work,
// and the script overload checks its argument before handing over.
class ContainerAliasSource : public Xe_PathAliasSource {
public:
    explicit ContainerAliasSource(Xe_Container& container) : m_container(container) {}
    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        return m_container.GetRegistryValue(name);
    }
    Xe_WString GetComponentPath() override {
        Xe_PlatformGlobal* global = m_container.GetPlatformGlobal();
        // With no platform global the component path is empty text.
        return global ? global->m_strComponentPath : Xe_WString();
    }

private:
    Xe_Container& m_container;
};

} // namespace

Xe_WString Xe_Container::AliasToRealPath(const Xe_WString& path) {
    ContainerAliasSource source(*this);
    return Xe_ExpandPathAlias(path, source);
}

LONG Xe_Container::AliasToRealPath(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_Variant& path = Arg(args, 0);
    // TypeOf looks through references, so a by-reference string passes, while an empty one is
    // refused.
    if (ArgCount(args) != 1 || TypeOf(path) != XE_VAR_STRING || path.ToString().IsEmpty())
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"AliasToRealPath(strPath)");
    result = AliasToRealPath(path.ToString());
    return 0;
}
