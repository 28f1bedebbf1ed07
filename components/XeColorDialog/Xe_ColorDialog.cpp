// The colour dialog component: its member tables and SelectColor over the
// framework's colour chooser.
#include "components/XeColorDialog/Xe_ColorDialog.h"

#include <xeport/mfcdlgs.h>

#include "XeComCtl/Xe_ComRows.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// Declares a colour dialog component to the script engine and runs its one method, SelectColor.
// The property and method tables are built from the row functions when the program starts.
// Creation makes no window, and SelectColor parses the starting colour, shows the modal chooser
// and answers with a colour text.
Xe_ComWrittenProp Placement(const WCHAR* name, const WCHAR* description) {
    return XeComBaseProp(name).Default(u"0").Kind(0).Group(3).Describe(description);
}

// The nine rows agree with the 9 given to the property table below; a row added here needs that
// number changed too.
std::vector<Xe_ComWrittenProp> ColorProps() {
    return {
        XeComBaseProp(u"ID"),
        Placement(u"Left", u"LEFT Property"),
        Placement(u"Top", u"TOP Property"),
        Placement(u"Right", u"RIGHT Property"),
        Placement(u"Bottom", u"BOTTOM Property"),
        Placement(u"Width", u"WIDTH Property"),
        Placement(u"Height", u"HEIGHT Property"),
        XeComBaseProp(u"Visible").Default(u"TRUE").Kind(2).Group(2).Describe(u"VISIBLE Property"),
        XeComBaseProp(u"LayoutRtl"),
    };
}

std::vector<Xe_ComWrittenMethod> ColorMethods() {
    return {XeComOwnMethod(u"SelectColor", XE_COM_METHOD(Xe_ColorDialog, SelectColor), 3, 1,
                           u"SelectColor(defaultColor, x, y)")};
}

Xe_ComPropTable s_props("Xe_ColorDialog properties", 9, Xe_ComDefaults::Common, ColorProps());
Xe_ComMethodTable s_methods("Xe_ColorDialog methods", 1, ColorMethods());

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_ColorDialog, s_props, s_methods)

Xe_ColorDialog::Xe_ColorDialog() = default;

Xe_ColorDialog::~Xe_ColorDialog() = default;

CWnd* Xe_ColorDialog::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    SetUseDefaultBind(0);
    // Marked nonvisual, the component registers with a null window, and the null returned here is
    // the normal outcome, not a failure.
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    CreateComponent((CWnd*)nullptr);
    return nullptr;
}

LONG Xe_ColorDialog::OnDestroyComponent() {
    return 0;
}

LONG Xe_ColorDialog::OnReqCache(Xe_NamedStrList&) {
    return 0;
}

LONG Xe_ColorDialog::method_SelectColor(const Xe_VariantList* args, Xe_Variant& result) {
    // A call without arguments parses an empty text as the starting colour.
    const Xe_WString text =
        args && args->Count() > 0 ? args->GetItemNN(0)->ToString() : Xe_WString();
    // User and system colours go to the chooser as their codes, unresolved.
    const DWORD start = (DWORD)XeComParseColour(text);
    CColorDialog dialog(start, CC_FULLOPEN | CC_ANYCOLOR, CWnd::FromHandle(GetParentWnd()));
    // Cancelling also passes through GetRGBColorValue, so the answer is the starting colour
    // written anew and may be spelled differently from the argument.
    result = GetRGBColorValue(dialog.DoModal() == IDOK ? dialog.GetColor() : start);
    return 0;
}
