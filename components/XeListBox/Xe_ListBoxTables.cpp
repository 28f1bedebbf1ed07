// The list box's member tables: 41 properties, 11 methods, 15 events.
#include "components/XeListBox/Xe_ListBox.h"

namespace {

// Assembles the rows that describe the list box's properties, methods and events, and expands the
// class's member bodies over them. Each of the three functions mixes what the component base
// supplies by name with what belongs to the list box itself. Three static tables take the results
// during static initialization, and the two macros at the end tie those tables to Xe_ListBox. The
// short row macros are meant for this stretch alone and are undefined before the tables are
// declared.
#define G(name) XE_COM_GET(Xe_ListBox, name)
#define S(name) XE_COM_SET(Xe_ListBox, name)
#define M(name) XE_COM_METHOD(Xe_ListBox, name)
// A row of the list box's own; its description is the name and " Property".
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)
// A row whose setter is the list box's and getter the component base's.
#define SETTER(name, kind, choices, defaultText, group)                                            \
    XeComOwnProp(u"" #name, XE_COM_GET(Xe_Component, name), S(name), kind, choices, defaultText,   \
                 u"" #name " Property", group)

std::vector<Xe_ComWrittenProp> ListBoxProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", u"Color", u"BkColor", u"DisableBkColor", u"Visible", u"Enable",
                         u"BindDataset", u"Column", XeComRowsOf::Place, u"Redraw",
                         XeComRowsOf::Font, u"ToolTipText", u"Style"}))
        rows.push_back(row);
    // The list's border line is unset unless the document sets it.
    rows.push_back(XeComBaseProp(u"BorderColor").Default(u"-1"));
    for (const WCHAR* name : {u"DkShadowColor", u"Hilight3dColor", u"Face3dColor", u"ShadowColor",
                              u"UserData", u"TabOrder", u"TabStop", u"DragMode", u"DropMode"})
        rows.push_back(XeComBaseProp(name));
    // DomainID and Border go through SETTER, so a read is answered by the component base while a
    // write reaches Xe_ListBox. The OWN rows use the class in both directions.
    const std::vector<Xe_ComWrittenProp> own = {
        SETTER(DomainID, 23, u"", u"", 1),
        OWN(Index, 0, u"", u"-1", 1),
        // The code of the selected item is the list's main property.
        OWN(Value, 1, u"", u"", 1).DispId(1),
        SETTER(Border, 15, u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"SUNKEN", 2),
        OWN(InnerDataset, 13, u"", u"", 4),
        OWN(CodeColumn, 14, u"", u"", 4),
        OWN(DataColumn, 14, u"", u"", 4),
        OWN(MultiSelect, 2, u"", u"FALSE", 1),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    rows.push_back(XeComBaseProp(u"LayoutRtl"));
    return rows;
}

std::vector<Xe_ComWrittenMethod> ListBoxMethods() {
    std::vector<Xe_ComWrittenMethod> rows;
    for (const WCHAR* name : {u"IsComposite", u"MoveWindow", u"SetFocus"})
        rows.push_back(XeComBaseMethod(name));
    // SetFont is the one base method here whose usage text is replaced; the others are taken
    // unchanged.
    rows.push_back(XeComBaseMethod(u"SetFont").Usage(u"SetFont(strFontName,nFontSize,strType)"));
    for (const WCHAR* name : {u"GetForm", u"GetType"}) rows.push_back(XeComBaseMethod(name));
    // The third argument agrees with the parameters in the usage text: 0 for GetSelCount(), 1 for
    // GetSel(nIndex), 2 for SetSel(nIndex,bSelect).
    rows.push_back(XeComOwnMethod(u"GetSelCount", M(GetSelCount), 0, 1, u"GetSelCount()"));
    rows.push_back(XeComOwnMethod(u"GetSel", M(GetSel), 1, 1, u"GetSel(nIndex)"));
    rows.push_back(XeComOwnMethod(u"SetSel", M(SetSel), 2, 1, u"SetSel(nIndex,bSelect)"));
    rows.push_back(XeComOwnMethod(u"GetCount", M(GetCount), 0, 1, u"GetCount()"));
    rows.push_back(XeComOwnMethod(u"IsAboveSel", M(IsAboveSel), 0, 1, u"IsAboveSel()"));
    return rows;
}

// Twelve selectors fill a table of 15 events, so a selector can stand for more than one event.
std::vector<_EXPR_OBJEVENT_INFO> ListBoxEvents() {
    // The drag events name the item under the point last.
    return XeComEvents({XeComEv::OnChangedCode, XeComEv::Focus, XeComEv::OnKeyDown,
                        XeComEv::OnDblClick, XeComEv::RButton, XeComEv::Hover, XeComEv::OnDragRow,
                        XeComEv::OnDropRow, XeComEv::OnDragOverRow, XeComEv::OnDragLeave,
                        XeComEv::OnDragEnterRow, XeComEv::OnClick});
}

#undef SETTER
#undef OWN
#undef M
#undef S
#undef G

Xe_ComPropTable s_props("Xe_ListBox properties", 41, Xe_ComDefaults::Base, ListBoxProps());
// The count goes with the rows: 3 + 1 + 2 base methods and 5 own ones make 11.
Xe_ComMethodTable s_methods("Xe_ListBox methods", 11, ListBoxMethods());
Xe_ComEventTable s_events("Xe_ListBox events", 15, ListBoxEvents());

} // namespace

// The tables have internal linkage, so these bodies must be expanded in the same source file and
// below them.
XE_COM_PROPERTY_METHOD_BODIES(Xe_ListBox, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_ListBox, s_events)
