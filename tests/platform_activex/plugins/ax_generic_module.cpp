// A stand-in for the generic ActiveX component module in the hosting tests: it
// answers the generic component's type name with a hosting component whose
// "Progid" sets the class (creating the control again once it exists), whose
// "Nowindow" and "UsePersistdata" switch those options, and whose "Downloads"
// names the download properties.
#include "XePlatformLib/Xe_AxComponent.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

bool Same(const Xe_WString& a, const WCHAR* b) {
    return xe_stricmp2W(a.IsEmpty() ? u"" : (const WCHAR*)a, b) == 0;
}

int Truth(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return Same(text, u"1") || Same(text, u"true");
}

class GenericAx : public Xe_AxComponent {
public:
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override {
        if (Same(name, u"Progid")) {
            const Xe_WString text = value.ToString();
            SetProgID(text.IsEmpty() ? u"" : (const WCHAR*)text);
            if (m_pAxWnd) return RecreateAxControl();
            LoadAxClass();
            return 0;
        }
        if (Same(name, u"Nowindow")) {
            m_bNoWindow = Truth(value);
            return 0;
        }
        if (Same(name, u"UsePersistdata")) {
            m_bUsePersistData = Truth(value);
            return 0;
        }
        if (Same(name, u"Downloads")) {
            const Xe_WString text = value.ToString();
            SetDownloadProperties(text.IsEmpty() ? u"" : (const WCHAR*)text);
            return 0;
        }
        return Xe_AxComponent::SetProperty(name, args, value);
    }
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (kind && xe_stricmp2W(kind, u"XeAxCommon330") == 0)
        return static_cast<Xe_Component*>(new GenericAx);
    return nullptr;
}
}
