// The member tables of the div. It is a form: most rows are the component base's and
// the form's. The popup div's tables (XePopupDiv) start with the same rows.
#include "components/XeDiv/Xe_Div.h"
#include "components/XeDiv/Xe_DivRows.h"

// ID to TabStop, as the div and the popup div have them.
std::vector<Xe_ComWrittenProp> XeDivHeadRows() {
    // The vector is built anew on each call, so a caller can append its own rows without changing
    // what the next caller gets. The list holds 33 rows; DivRows appends 20 more, which gives the
    // 53 passed to s_divProps. A row added or removed here therefore has to be matched in that
    // number.
    return {
        XeComBaseProp(u"ID"),
        XeComBaseProp(u"Color"),
        XeComBaseProp(u"BkColor"),
        XeComBaseProp(u"Border"),
        XeComBaseProp(u"DisableBkColor"),
        XeComBaseProp(u"DisableColor"),
        XeComBaseProp(u"DkShadowColor"),
        XeComBaseProp(u"Hilight3dColor"),
        XeComBaseProp(u"HilightColor"),
        XeComBaseProp(u"HilightTextColor"),
        XeComBaseProp(u"ShadowColor"),
        XeComBaseProp(u"Face3dColor"),
        XeComBaseProp(u"Light3dColor"),
        XeComBaseProp(u"ArrowColor"),
        XeComBaseProp(u"ScrollbarColor"),
        XeComBaseProp(u"Left"),
        XeComBaseProp(u"Top"),
        XeComBaseProp(u"Right"),
        XeComBaseProp(u"Bottom"),
        XeComBaseProp(u"Width"),
        XeComBaseProp(u"Height").Describe(u"HEIGHT Property"),
        XeComBaseProp(u"Font"),
        XeComBaseProp(u"FontName"),
        XeComBaseProp(u"FontSize"),
        XeComBaseProp(u"DisplayFontName"),
        XeComBaseProp(u"DisplayFontSize"),
        XeComBaseProp(u"FixedFont"),
        XeComBaseProp(u"ToolTipText"),
        XeComBaseProp(u"Style"),
        XeComBaseProp(u"BorderColor"),
        XeComBaseProp(u"UserData"),
        XeComBaseProp(u"TabOrder"),
        XeComBaseProp(u"TabStop"),
    };
}

std::vector<Xe_ComWrittenMethod> XeDivMethods() {
    // Seven rows are the component base's and three the form's, ten in all, as passed to
    // s_divMethods. SetFont has its argument setting changed to 2 for the div, while the edit
    // takes the base row as it is.
    return {
        XeComBaseMethod(u"Click"),       XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"SetFocus"),    XeComBaseMethod(u"SetFont").Args(2),
        XeComBaseMethod(u"MoveWindow"),  XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),     XeComFormMethod(u"IsExistVar"),
        XeComFormMethod(u"IsExistFunc"), XeComFormMethod(u"ResizeScroll"),
    };
}

// OnClick to OnMove, as the div and the popup div have them.
std::vector<_EXPR_OBJEVENT_INFO> XeDivHeadEvents() {
    // The list has 18 identifiers. The order matters to callers, which append their own events
    // behind these.
    return XeComEvents({XeComEv::OnClickPoint, XeComEv::Focus, XeComEv::OnInitLowerForm,
                        XeComEv::OnLoadCompletedForm, XeComEv::OnErrorForm,
                        XeComEv::OnUnloadCompletedForm, XeComEv::OnTimerForm, XeComEv::OnActivate,
                        XeComEv::OnDeactivate, XeComEv::OnKeyDownSender, XeComEv::OnMouseDown,
                        XeComEv::OnMouseUp, XeComEv::OnSize, XeComEv::OnRButtonDownSender,
                        XeComEv::OnRButtonUpSender, XeComEv::OnMouseOverSender,
                        XeComEv::OnMouseOutSender, XeComEv::OnMove});
}

namespace {

// Builds the full property list: the shared head first, then the rows from Text to Title.
// ToolTipFont and Contents are the two rows that name accessors of Xe_Div itself; the others reuse
// rows of the base or the form, some with a changed setting.
std::vector<Xe_ComWrittenProp> DivRows() {
    std::vector<Xe_ComWrittenProp> rows = XeDivHeadRows();
    rows.insert(rows.end(), {
                                XeComBaseProp(u"Text").DispId(-1).Kind(5).Group(5),
                                XeComBaseProp(u"DragMode"),
                                XeComBaseProp(u"DropMode"),
                                XeComBaseProp(u"DragImageID"),
                                XeComBaseProp(u"LayoutRtl"),
                                XeComFormProp(u"DomainID").Describe(u"DomainInfo Property"),
                                XeComBaseProp(u"Visible"),
                                XeComBaseProp(u"Enable"),
                                XeComBaseProp(u"WindowColor"),
                                XeComBaseProp(u"ButtonColor"),
                                XeComBaseProp(u"EditColor"),
                                XeComFormProp(u"Scroll"),
                                XeComFormProp(u"Ver"),
                                XeComFormProp(u"Url"),
                                XeComFormProp(u"SyncContents"),
                                XeComOwnProp(u"ToolTipFont", XE_COM_GET(Xe_Div, ToolTipFont),
                                             XE_COM_SET(Xe_Div, ToolTipFont), 6, u"", u"Default,-1",
                                             u"TooltipFont Property", 0),
                                XeComOwnProp(u"Contents", XE_COM_GET(Xe_Div, Contents),
                                             XE_COM_SET(Xe_Div, Contents), 10, u"", u"",
                                             u"Contents Property", 1),
                                XeComFormProp(u"PidAttrib"),
                                XeComFormProp(u"WorkArea"),
                                XeComFormProp(u"Title"),
                            });
    return rows;
}

std::vector<_EXPR_OBJEVENT_INFO> DivEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = XeDivHeadEvents();
    // The tail needs a name because insert takes two iterators into the same vector. Calling
    // XeComEvents once for begin and once for end would give iterators of two different
    // temporaries.
    const std::vector<_EXPR_OBJEVENT_INFO> tail =
        XeComEvents({XeComEv::OnHScroll, XeComEv::OnVScroll, XeComEv::Drag});
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// The tables are built during static initialisation, before any div exists, so the row helpers
// they call must not rely on globals of other source files being constructed already.
Xe_ComPropTable s_divProps("Xe_Div properties", 53, Xe_ComDefaults::Library, DivRows());
Xe_ComMethodTable s_divMethods("Xe_Div methods", 10, XeDivMethods());
// DivEvents lists 21 identifiers, 18 from the head and three from the tail, against the 26 given
// here, so this number cannot be checked by counting names alone.
Xe_ComEventTable s_divEvents("Xe_Div events", 26, DivEvents());

} // namespace

// These macros stand outside the unnamed namespace because they define members of Xe_Div. They
// must stay in this file and below the tables, which have internal linkage and are not visible
// elsewhere.
XE_COM_PROPERTY_METHOD_BODIES(Xe_Div, s_divProps, s_divMethods)
XE_COM_EVENT_BODIES(Xe_Div, s_divEvents)
