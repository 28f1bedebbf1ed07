// The member tables of the multi-line tab and its page. The tab's rows are the tab's
// with three rows more; its events are the tab's with another usage of OnMouseOver;
// its page's methods and events are the tab page's.
#include "components/XeMultiLineTab/XeMultiLineTabPage.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XeTab/Xe_TabRows.h"

namespace {

// Builds the property, method and event rows of the multi-line tab and of its page, and binds them
// to the two classes. TabRows, TabEvents and PageRows each take a shared list into a vector of
// their own and then append to it or replace an entry. The s_ tables are made from those rows
// during static initialization, and the macros at the end tie each class to its tables. A property
// added here needs its row and also the accessors that the row names.
std::vector<Xe_ComWrittenProp> TabRows() {
    std::vector<Xe_ComWrittenProp> rows = XeTabRows<Xe_MultiLineTab>();
    rows.insert(rows.end(), {
                                XeComOwnProp(u"TabButtonLocation",
                                             XE_COM_GET(Xe_MultiLineTab, TabButtonLocation),
                                             XE_COM_SET(Xe_MultiLineTab, TabButtonLocation), 15,
                                             u"Default,Top,Left,Right,Bottom", u"DEFAULT",
                                             u"TabButtonLocation Property", 2),
                                XeComOwnProp(u"MultiLine", XE_COM_GET(Xe_MultiLineTab, MultiLine),
                                             XE_COM_SET(Xe_MultiLineTab, MultiLine), 2, u"",
                                             u"TRUE", u"MultiLine Property", 1),
                                XeComOwnProp(u"KeepHoriz", XE_COM_GET(Xe_MultiLineTab, KeepHoriz),
                                             XE_COM_SET(Xe_MultiLineTab, KeepHoriz), 2, u"",
                                             u"TRUE", u"MultiLine Property", 1),
                            });
    return rows;
}

// The swap is made in a local vector, so the OnMouseOver entry changes for the multi-line tab and
// not in the list another caller of XeTabEvents gets.
std::vector<_EXPR_OBJEVENT_INFO> TabEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = XeTabEvents();
    XeComReplaceEvent(rows, XeComEv::OnMouseOver);
    return rows;
}

// Makes a row from one name: OWN(Url, 1, ...) joins u"" with the stringized name to give u"Url",
// and takes the Url getter and setter of XeMultiLineTabPage. The name must therefore match the
// accessors letter for letter. The choices are empty for each row made this way.
#define OWN(name, kind, defaultText, description, group)                                           \
    XeComOwnProp(u"" #name, XE_COM_GET(XeMultiLineTabPage, name),                                  \
                 XE_COM_SET(XeMultiLineTabPage, name), kind, u"", defaultText, description, group)

// Visible and Contents are hybrids: they start as base rows, and the chained calls put in this
// page's setter and new descriptive values while no getter is given here. The other rows are
// either taken over by name or made whole by OWN.
std::vector<Xe_ComWrittenProp> PageRows() {
    std::vector<Xe_ComWrittenProp> rows = XePageHeadRows();
    rows.insert(rows.end(), {
                                XeComBaseProp(u"WindowColor"),
                                XeComBaseProp(u"ButtonColor"),
                                XeComBaseProp(u"EditColor"),
                                XeComFormProp(u"DomainID"),
                                XeComFormProp(u"Scroll"),
                                XeComFormProp(u"Status"),
                                XeComFormProp(u"Ver"),
                                XeComFormProp(u"SyncContents"),
                                XeComFormProp(u"PidAttrib"),
                                XeComFormProp(u"WorkArea"),
                                OWN(ToolTipFont, 6, u"Default,-1", u"TooltipFont Property", 0),
                                OWN(Expr, 1, u"", u"Expr Property", 1),
                                XeComBaseProp(u"Visible")
                                    .Setter(XE_COM_SET(XeMultiLineTabPage, Visible))
                                    .Kind(5)
                                    .Default(u"TRUE")
                                    .Describe(u"Visible Property")
                                    .Group(1),
                                OWN(Url, 1, u"", u"Url Property", 1),
                                XeComBaseProp(u"Contents")
                                    .Setter(XE_COM_SET(XeMultiLineTabPage, Contents))
                                    .Kind(10)
                                    .Describe(u"Contents Property")
                                    .Group(1),
                                OWN(Text, 1, u"", u"Text Property", 1),
                                OWN(ImageID, 3, u"", u"ImageID Property", 1),
                                OWN(ImageEdgeWidth, 0, u"0", u"ImageEdgeWidth Property", 1),
                                OWN(ImageEdgeHeight, 0, u"0", u"ImageEdgeHeight Property", 1),
                                OWN(Selected, 5, u"FALSE", u"Selected Property", 1),
                                OWN(Title, 5, u"", u"Title Property", 5),
                            });
    return rows;
}

#undef OWN

// These objects stand at namespace scope, so the row functions run while statics are initialized.
// Static initializers in other source files cannot count on the tables being built yet.
Xe_ComPropTable s_tabProps("Xe_MultiLineTab properties", 55, Xe_ComDefaults::Library, TabRows());
Xe_ComMethodTable s_tabMethods("Xe_MultiLineTab methods", 11, XeTabMethods<Xe_MultiLineTab>());
Xe_ComEventTable s_tabEvents("Xe_MultiLineTab events", 24, TabEvents());

Xe_ComPropTable s_pageProps("XeMultiLineTabPage properties", 52, Xe_ComDefaults::Base, PageRows());
Xe_ComMethodTable s_pageMethods("XeMultiLineTabPage methods", 9, XePageMethods());
Xe_ComEventTable s_pageEvents("XeMultiLineTabPage events", 21, XePageEvents());

} // namespace

// The macros refer to the tables by name, so they must follow the definitions, and each class must
// be given its own set: s_tab for the tab, s_page for the page.
XE_COM_PROPERTY_METHOD_BODIES(Xe_MultiLineTab, s_tabProps, s_tabMethods)
XE_COM_EVENT_BODIES(Xe_MultiLineTab, s_tabEvents)
XE_COM_PROPERTY_METHOD_BODIES(XeMultiLineTabPage, s_pageProps, s_pageMethods)
XE_COM_EVENT_BODIES(XeMultiLineTabPage, s_pageEvents)
