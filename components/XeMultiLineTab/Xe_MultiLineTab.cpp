// The multi-line tab's own values: the side of its buttons, line wrapping and the
// horizontal text on a vertical strip; what it saves and resets beyond the tab.
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"

#include <xeport/sysparams.h>

#include <algorithm>

#include "components/XeMultiLineTab/XeMultiLineTabPage.h"
#include "XeComCtl/Xe_ComText.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "components/XeMultiLineTab/Xe_MultiLineTabWin32.h"

namespace {

// Keeps the tab's button side, line wrapping and horizontal text, and carries changes of them to
// the window. The setters store the value first and then call RestyleWindow, while StripStyle
// computes the window style from the same fields. The casts of m_pTabWindow rely on NewWindow
// having made that window. Fonts and images take their own ways, through RemakeTurnedFonts and
// UpdatePageImage. OnReqCache saves only what differs from the values OnDefaultProperty sets, so
// the two have to be changed together.
int SideOf(const Xe_WString& text) {
    if (XeComIs(text, u"Left")) return XE_TAB_SIDE_LEFT;
    if (XeComIs(text, u"Right")) return XE_TAB_SIDE_RIGHT;
    if (XeComIs(text, u"Bottom")) return XE_TAB_SIDE_BOTTOM;
    // "Default", "Top" and any text naming no side put the buttons on top.
    return XE_TAB_SIDE_TOP;
}

} // namespace

XeTabPage* Xe_MultiLineTab::NewPage() {
    return new XeMultiLineTabPage(this);
}

bool Xe_MultiLineTab::HasNegativeEdge(const Xe_DOMElement* pageElement) const {
    return Xe_Tab::HasNegativeEdge(pageElement) ||
           pageElement->GetAttrStr(u"IMAGEEDGEHEIGHT").ToInteger() < 0;
}

Xe_TabWin32* Xe_MultiLineTab::NewWindow() {
    return new Xe_MultiLineTabWin32(this);
}

DWORD Xe_MultiLineTab::StripStyle() const {
    return Xe_MultiLineTabWin32::StyleFor(m_nTabButtonSide, m_bMultiLine, m_bKeepHoriz);
}

CWnd* Xe_MultiLineTab::OnCreateComponent(const Xe_NamedStrList* attributes,
                                         const Xe_DOMElement* element, int controlId) {
    // Creating the tab may end the component's life, so the weak pointer is asked before any
    // member is read again.
    const std::weak_ptr<int> alive = m_life;
    CWnd* window = Xe_Tab::OnCreateComponent(attributes, element, controlId);
    // The rows are settled now: the fonts turn with the strip and the pages go beside it.
    if (window && !alive.expired() && m_pTabWindow)
        static_cast<Xe_MultiLineTabWin32*>(m_pTabWindow)->ApplyStyle();
    return window;
}

LONG Xe_MultiLineTab::SetCommand(const Xe_WString& command, const Xe_VariantList* args) {
    // Only the add command is handled here; the others go to the base with their arguments
    // unchanged.
    if ((int)command.ToInteger() != XE_TAB_COMMAND_ADD) return Xe_Tab::SetCommand(command, args);
    // The designer's new page shows its ID on its button.
    const Xe_WString id = MakeUniqueTabID();
    int index = -1;
    return InsertPage(id, Xe_WString(), id, Xe_WString(), index);
}

void Xe_MultiLineTab::MeasureAll(const std::function<SIZE(const Xe_WString&)>& measureText) {
    // The maxima start again from 0, so a page that was removed or given a shorter text no longer
    // counts.
    m_nMaxImageWidth = m_nMaxImageHeight = m_nMaxTextWidth = m_nMaxTextHeight = 0;
    for (XeTabPage* page : m_pages) {
        if (!page) continue;
        // The image is measured before the text is looked at, so a page without text still counts
        // with its image.
        MeasureImage(page->GetImageID());
        const Xe_WString text = page->GetText();
        if (text.IsEmpty()) continue;
        const SIZE size = measureText(text);
        // The additions leave room around the text: 40 by 13 counts as 45 by 20.
        m_nMaxTextWidth = std::max(m_nMaxTextWidth, (int)size.cx + 5);
        m_nMaxTextHeight = std::max(m_nMaxTextHeight, (int)size.cy + 7);
    }
}

// Serves two cases. A page found in m_pages has its own button refreshed, and the answer is 1. A
// null page, or one not in the list, stands for a change to the whole tab and answers 0.
int Xe_MultiLineTab::UpdatePageImage(XeTabPage* page) {
    auto* window = static_cast<Xe_MultiLineTabWin32*>(m_pTabWindow);
    const auto at = std::find(m_pages.begin(), m_pages.end(), page);
    if (!page || at == m_pages.end()) {
        // The switches changed: the adjustment follows FixedImage and the pages' edges,
        // and the buttons take the sizes it gives.
        bool negativeEdge = false;
        for (XeTabPage* each : m_pages) negativeEdge = negativeEdge || (each && each->HasNegativeEdge());
        // One negative page edge or FixedImage is enough: with a system edge of 2 pixels the
        // adjustment is -2, otherwise 0. It is stored even when there is no window to lay out yet.
        m_nSizeAdjust = m_bFixedImage || negativeEdge ? -GetSystemMetrics(SM_CXEDGE) : 0;
        if (!IsInit() && window && window->m_hWnd) window->Relayout();
        return 0;
    }
    // A page's image or edges changed: its button takes the image, measured with the
    // adjustment the tab was made with, and is drawn again.
    if (!window) return 0;
    // The page's position in m_pages serves as the button's index, so both have to keep the same
    // order.
    window->SetItemImage((int)(at - m_pages.begin()), page->GetImageID());
    // Switched-off redraw holds back only the painting; the button already has its new image.
    if (!IsInit() && GetRedraw() && window->m_hWnd) window->InvalidateTabStrip();
    return 1;
}

void Xe_MultiLineTab::LoadedPages() {
    if (m_pTabWindow && m_pTabWindow->m_hWnd) static_cast<Xe_MultiLineTabWin32*>(m_pTabWindow)->Relayout();
}

void Xe_MultiLineTab::RemakeTurnedFonts() {
    // Does nothing while there is no window, so the font setters need not check for one.
    if (m_pTabWindow && m_pTabWindow->m_hWnd) static_cast<Xe_MultiLineTabWin32*>(m_pTabWindow)->RemakeRotatedFonts();
}

LONG Xe_MultiLineTab::ChangeFont() {
    // The base changes the font first, so the turned fonts are made from the new one.
    const LONG result = Xe_Tab::ChangeFont();
    RemakeTurnedFonts();
    return result;
}

LONG Xe_MultiLineTab::set_Font(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG result = Xe_Tab::set_Font(args, value);
    if (!IsInit()) RemakeTurnedFonts();
    return result;
}

LONG Xe_MultiLineTab::set_SelectFont(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG result = Xe_Tab::set_SelectFont(args, value);
    if (result == 0 && !IsInit()) RemakeTurnedFonts();
    return result;
}

void Xe_MultiLineTab::RestyleWindow() {
    // A change that stops here is kept in the fields only, and nothing notes that it is still to
    // be applied. For a change before creation, OnCreateComponent applies the style once the
    // window is there.
    if (IsInit() || !GetRedraw() || !m_pTabWindow || !m_pTabWindow->m_hWnd) return;
    static_cast<Xe_MultiLineTabWin32*>(m_pTabWindow)->ApplyStyle();
}

LONG Xe_MultiLineTab::get_TabButtonLocation(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strTabButtonLocation);
}

LONG Xe_MultiLineTab::set_TabButtonLocation(const Xe_VariantList*, const Xe_Variant& value) {
    m_strTabButtonLocation = value.ToString();
    // The text is kept as given and only the side is derived from it: "Middle" reads back as
    // "Middle", yet puts the buttons on top.
    m_nTabButtonSide = SideOf(m_strTabButtonLocation);
    RestyleWindow();
    return 0;
}

LONG Xe_MultiLineTab::get_MultiLine(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bMultiLine);
}

LONG Xe_MultiLineTab::set_MultiLine(const Xe_VariantList*, const Xe_Variant& value) {
    const int multiLine = XeComIsTrue(value);
    if (multiLine == m_bMultiLine) return 0;
    m_bMultiLine = multiLine;
    RestyleWindow();
    return 0;
}

LONG Xe_MultiLineTab::get_KeepHoriz(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bKeepHoriz);
}

LONG Xe_MultiLineTab::set_KeepHoriz(const Xe_VariantList*, const Xe_Variant& value) {
    const int keep = XeComIsTrue(value);
    if (keep == m_bKeepHoriz) return 0;
    m_bKeepHoriz = keep;
    RestyleWindow();
    return 0;
}

LONG Xe_MultiLineTab::OnDefaultProperty() {
    const LONG result = Xe_Tab::OnDefaultProperty();
    m_strTabButtonLocation = u"DEFAULT";
    m_nTabButtonSide = XE_TAB_SIDE_TOP;
    m_bMultiLine = 1;
    m_bKeepHoriz = 1;
    return result;
}

LONG Xe_MultiLineTab::OnReqCache(Xe_NamedStrList& attributes) {
    const LONG result = Xe_Tab::OnReqCache(attributes);
    // The text is compared, not the side, so "Top" is saved although it places the buttons as the
    // default does.
    if (!XeComIs(m_strTabButtonLocation, u"DEFAULT"))
        XeComSave(attributes, u"TabButtonLocation", m_strTabButtonLocation);
    // On is the default and is left out, so FALSE is the only value written for either switch.
    if (m_bMultiLine != 1) XeComSave(attributes, u"MultiLine", Xe_WString(u"FALSE"));
    if (m_bKeepHoriz != 1) XeComSave(attributes, u"KeepHoriz", Xe_WString(u"FALSE"));
    return result;
}
