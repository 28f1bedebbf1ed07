// The rows the tab and the multi-line tab share, and those their pages share. The
// tab rows name the class whose own members serve them.
#pragma once

#include <vector>

#include "XeComCtl/Xe_ComTables.h"

// The tab's 40 rows served by the component base.
std::vector<Xe_ComWrittenProp> XeTabBaseRows();
// The 31 rows ID to UserData of both page tables.
std::vector<Xe_ComWrittenProp> XePageHeadRows();
// Takes no class parameter, unlike XeTabMethods below, so one list can serve more than one page
// class. A row added to it reaches each table built from it, and the count written beside such a
// table has to follow; the XeTabPage table gives 9.
std::vector<Xe_ComWrittenMethod> XePageMethods();
// Like the page methods, these are built without a class parameter. The XeTabPage event table
// states 21 of them, a number kept by hand next to the call.
std::vector<_EXPR_OBJEVENT_INFO> XePageEvents();
// The tab's own event list, separate from the page's: the Xe_Tab table states 24 events against 21
// for its page, so the two lists can't be swapped.
std::vector<_EXPR_OBJEVENT_INFO> XeTabEvents();

// The members of a tab class that the shared tab rows and methods name.
#define XE_COM_TAB_MEMBERS                                                                         \
    XE_COM_DECLARE_SET(Border);                                                                    \
    XE_COM_DECLARE_SET(Font);                                                                      \
    XE_COM_DECLARE_GET(BKSelColor);                                                                \
    XE_COM_DECLARE_SET(BKSelColor);                                                                \
    XE_COM_DECLARE_GET(SelColor);                                                                  \
    XE_COM_DECLARE_SET(SelColor);                                                                  \
    XE_COM_DECLARE_GET(MouseOverColor);                                                            \
    XE_COM_DECLARE_SET(MouseOverColor);                                                            \
    XE_COM_DECLARE_GET(TabIndex);                                                                  \
    XE_COM_DECLARE_SET(TabIndex);                                                                  \
    XE_COM_DECLARE_GET(PreLoad);                                                                   \
    XE_COM_DECLARE_SET(PreLoad);                                                                   \
    XE_COM_DECLARE_GET(Contents);                                                                  \
    XE_COM_DECLARE_SET(Contents);                                                                  \
    XE_COM_DECLARE_GET(FixedImage);                                                                \
    XE_COM_DECLARE_SET(FixedImage);                                                                \
    XE_COM_DECLARE_GET(SelectFont);                                                                \
    XE_COM_DECLARE_SET(SelectFont);                                                                \
    XE_COM_DECLARE_GET(TabCount);                                                                  \
    XE_COM_DECLARE_GET(TabButtonBorder);                                                           \
    XE_COM_DECLARE_SET(TabButtonBorder);                                                           \
    XE_COM_DECLARE_METHOD(DeleteTab);                                                              \
    XE_COM_DECLARE_METHOD(InsertTab);                                                              \
    XE_COM_DECLARE_METHOD(GetIndex);                                                               \
    XE_COM_DECLARE_METHOD(GetItem);                                                                \
    XE_COM_DECLARE_METHOD(MoveTab)

// The tab's 52 rows: the base's, then Border and Font (base getters), then its own.
template <class Tab> std::vector<Xe_ComWrittenProp> XeTabRows() {
    // One text serves both Border and TabButtonBorder, so the two offer the same six choices and a
    // name added here appears in both. It is a literal, which lives as long as the program, so a
    // row may hold the bare pointer after this call has returned.
    const WCHAR* const borders = u"Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default";
    // The base rows come back by value, so what is appended below goes into this call's own list
    // and leaves the rows of another tab class as they were.
    std::vector<Xe_ComWrittenProp> rows = XeTabBaseRows();
    // Appending keeps the base rows at positions 0 to 39; Border lands at 40, Font at 41 and
    // TabButtonBorder at 51. Border and Font give a setter and leave the getter to the base, which
    // is why XE_COM_TAB_MEMBERS declares just a SET for them. TabCount is the reverse: it has a
    // getter, and its setter is nullptr. Tab must have each member named here, or the template
    // does not compile for it.
    rows.insert(
        rows.end(),
        {
            XeComBaseProp(u"Border")
                .Setter(XE_COM_SET(Tab, Border))
                .Choices(borders)
                .Default(u"DEFAULT")
                .Describe(u"BORDER Property"),
            XeComBaseProp(u"Font").Setter(XE_COM_SET(Tab, Font)).Describe(u"FONT Property"),
            XeComOwnProp(u"BKSelColor", XE_COM_GET(Tab, BKSelColor), XE_COM_SET(Tab, BKSelColor), 7,
                         u"", u"-1", u"BKSELCOLOR Property", 2),
            XeComOwnProp(u"SelColor", XE_COM_GET(Tab, SelColor), XE_COM_SET(Tab, SelColor), 7, u"",
                         u"", u"SELCOLOR Property", 2),
            XeComOwnProp(u"MouseOverColor", XE_COM_GET(Tab, MouseOverColor),
                         XE_COM_SET(Tab, MouseOverColor), 7, u"", u"", u"MOUSEOVERCOLOR Property",
                         2),
            XeComOwnProp(u"TabIndex", XE_COM_GET(Tab, TabIndex), XE_COM_SET(Tab, TabIndex), 0, u"",
                         u"0", u"TABINDEX Property", 5),
            XeComOwnProp(u"PreLoad", XE_COM_GET(Tab, PreLoad), XE_COM_SET(Tab, PreLoad), 2, u"",
                         u"FALSE", u"PRELOAD Property", 1),
            XeComOwnProp(u"Contents", XE_COM_GET(Tab, Contents), XE_COM_SET(Tab, Contents), 25, u"",
                         u"", u"Contents Property", 5),
            XeComOwnProp(u"FixedImage", XE_COM_GET(Tab, FixedImage), XE_COM_SET(Tab, FixedImage), 2,
                         u"", u"TRUE", u"FixedImage Property", 1),
            XeComOwnProp(u"SelectFont", XE_COM_GET(Tab, SelectFont), XE_COM_SET(Tab, SelectFont), 6,
                         u"", u"", u"SelectFont Property", 1),
            XeComOwnProp(u"TabCount", XE_COM_GET(Tab, TabCount), nullptr, 4, u"", u"",
                         u"TabCount Property", 5),
            XeComOwnProp(u"TabButtonBorder", XE_COM_GET(Tab, TabButtonBorder),
                         XE_COM_SET(Tab, TabButtonBorder), 15, borders, u"DEFAULT",
                         u"TabButtonBorder Property", 2),
        });
    // The list now holds 40 + 12 = 52 rows, the number the Xe_Tab property table states. Adding or
    // dropping a row changes the total for each class this template is used with, so their stated
    // counts must change as well.
    return rows;
}

// The first six rows name no member of Tab and rest on the component base; the last five take the
// address of Tab's own members, so a class that uses this must declare them, as XE_COM_TAB_MEMBERS
// does. Together they make the 11 that the Xe_Tab method table states.
template <class Tab> std::vector<Xe_ComWrittenMethod> XeTabMethods() {
    // In the own rows the number after the member matches the parameters in the usage text, with
    // optional ones counted: InsertTab has 5 (strID, nIdx, strURL, strText, strImage) although
    // four stand in brackets, and MoveTab has 2. Change the number and the text together.
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFocus"),
        XeComBaseMethod(u"SetFont").Usage(u"SetFont(strFontName,nFontSize,strType)"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"Click"),
        XeComOwnMethod(u"DeleteTab", XE_COM_METHOD(Tab, DeleteTab), 1, 0, u"DeleteTab(nIdx)"),
        XeComOwnMethod(u"InsertTab", XE_COM_METHOD(Tab, InsertTab), 5, 0,
                       u"InsertTab(strID[,nIdx[,strURL[,strText[,strImage]]]])"),
        XeComOwnMethod(u"GetIndex", XE_COM_METHOD(Tab, GetIndex), 2, 1, u"GetIndex(nXPos,nYPos)"),
        XeComOwnMethod(u"GetItem", XE_COM_METHOD(Tab, GetItem), 1, 1, u"GetItem(nIdx)"),
        XeComOwnMethod(u"MoveTab", XE_COM_METHOD(Tab, MoveTab), 2, 1, u"MoveTab(nFromIdx,nToIdx)"),
    };
}
