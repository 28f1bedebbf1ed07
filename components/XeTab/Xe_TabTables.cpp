// The member tables of the tab and its page.
#include "components/XeTab/XeTabPage.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTab/Xe_TabRows.h"

namespace {

// Builds the page's rows as the shared head followed by those that belong to the tab's page. Rows
// made with XeComBaseProp and a Setter keep the base getter and replace just the write side, as
// DomainID, Visible and Contents do.
std::vector<Xe_ComWrittenProp> PageRows() {
    // The head supplies positions 0 to 30, so LayoutRtl, the first row added below, stands at 31.
    std::vector<Xe_ComWrittenProp> rows = XePageHeadRows();
    rows.insert(
        rows.end(),
        {
            XeComBaseProp(u"LayoutRtl"),
            XeComBaseProp(u"DomainID").Setter(XE_COM_SET(XeTabPage, DomainID)),
            XeComBaseProp(u"BorderColor")
                .Kind(5)
                .Choices(u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default")
                .Default(u"0"),
            XeComBaseProp(u"WindowColor"),
            XeComBaseProp(u"ButtonColor"),
            XeComBaseProp(u"EditColor"),
            XeComFormProp(u"Scroll"),
            XeComFormProp(u"Status"),
            XeComFormProp(u"Ver"),
            XeComFormProp(u"SyncContents"),
            XeComFormProp(u"PidAttrib"),
            XeComFormProp(u"WorkArea"),
            XeComOwnProp(u"Expr", XE_COM_GET(XeTabPage, Expr), XE_COM_SET(XeTabPage, Expr), 1, u"",
                         u"", u"Expr Property", 1),
            XeComBaseProp(u"Visible").Setter(XE_COM_SET(XeTabPage, Visible)).Kind(5),
            XeComOwnProp(u"Url", XE_COM_GET(XeTabPage, Url), XE_COM_SET(XeTabPage, Url), 8, u"",
                         u"", u"Url Property", 1),
            XeComBaseProp(u"Contents").Setter(XE_COM_SET(XeTabPage, Contents)).Group(1),
            XeComOwnProp(u"Text", XE_COM_GET(XeTabPage, Text), XE_COM_SET(XeTabPage, Text), 1, u"",
                         u"", u"Text Property", 1),
            XeComOwnProp(u"ImageID", XE_COM_GET(XeTabPage, ImageID), XE_COM_SET(XeTabPage, ImageID),
                         3, u"", u"", u"ImageID Property", 1),
            XeComOwnProp(u"ImageEdgeWidth", XE_COM_GET(XeTabPage, ImageEdgeWidth),
                         XE_COM_SET(XeTabPage, ImageEdgeWidth), 0, u"", u"0",
                         u"ImageEdgeWidth Property", 1),
            XeComOwnProp(u"Selected", XE_COM_GET(XeTabPage, Selected),
                         XE_COM_SET(XeTabPage, Selected), 5, u"", u"FALSE", u"Selected Property",
                         1),
            XeComOwnProp(u"Title", XE_COM_GET(XeTabPage, Title), XE_COM_SET(XeTabPage, Title), 5,
                         u"", u"", u"Title Property", 5),
            XeComOwnProp(u"ToolTipFont", XE_COM_GET(XeTabPage, ToolTipFont),
                         XE_COM_SET(XeTabPage, ToolTipFont), 6, u"", u"Default,-1",
                         u"TooltipFont Property", 0),
        });
    // 31 head rows and the 22 added here make the 53 stated for s_pageProps.
    return rows;
}

// These tables are namespace-scope objects filled before main runs. The order of such start-up
// across source files is not fixed, so the functions that supply the rows must not lean on another
// file's globals.
Xe_ComPropTable s_tabProps("Xe_Tab properties", 52, Xe_ComDefaults::Library, XeTabRows<Xe_Tab>());
// 11 is the six base methods plus the five that Xe_Tab serves itself.
Xe_ComMethodTable s_tabMethods("Xe_Tab methods", 11, XeTabMethods<Xe_Tab>());
Xe_ComEventTable s_tabEvents("Xe_Tab events", 24, XeTabEvents());

// The page table asks for Xe_ComDefaults::Base where the tab's asks for Library, so a default seen
// on one can't be assumed for the other.
Xe_ComPropTable s_pageProps("XeTabPage properties", 53, Xe_ComDefaults::Base, PageRows());
Xe_ComMethodTable s_pageMethods("XeTabPage methods", 9, XePageMethods());
Xe_ComEventTable s_pageEvents("XeTabPage events", 21, XePageEvents());

} // namespace

// The bodies stand outside the unnamed namespace, because a class's members can't be defined
// inside a namespace that does not enclose the class. They come after the tables since they name
// them.
XE_COM_PROPERTY_METHOD_BODIES(Xe_Tab, s_tabProps, s_tabMethods)
XE_COM_EVENT_BODIES(Xe_Tab, s_tabEvents)
XE_COM_PROPERTY_METHOD_BODIES(XeTabPage, s_pageProps, s_pageMethods)
XE_COM_EVENT_BODIES(XeTabPage, s_pageEvents)
