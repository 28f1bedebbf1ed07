// Xe_MultiLineTab: the tab component whose buttons may run over several lines and sit
// on any side ("XeMultiLineTab"). It is the tab with three switches more: where the
// buttons go, whether they may wrap, and whether text on a vertical strip stays
// horizontal. Its pages are multi-line tab pages.
#pragma once

#include <algorithm>
#include <functional>

#include "components/XeTab/Xe_Tab.h"

// Where the buttons sit, from TabButtonLocation.
enum Xe_TabButtonSide {
    XE_TAB_SIDE_TOP = 0,
    XE_TAB_SIDE_LEFT = 1,
    XE_TAB_SIDE_RIGHT = 2,
    XE_TAB_SIDE_BOTTOM = 3,
};

class Xe_MultiLineTab : public Xe_Tab {
public:
    Xe_MultiLineTab() = default;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    using Xe_Tab::OnCreateComponent;
    LONG SetCommand(const Xe_WString& command, const Xe_VariantList* args) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG ChangeFont() override;
    LONG OnDefaultProperty() override;

    int GetButtonSide() const override { return m_nTabButtonSide; }
    int GetMultiLine() const override { return m_bMultiLine; }
    int GetKeepHoriz() const { return m_bKeepHoriz; }
    int GetMaxTextWidth() const { return m_nMaxTextWidth; }
    int GetMaxTextHeight() const { return m_nMaxTextHeight; }
    // Widens the text maxima to the extent, as it stands.
    void RaiseTextMaxima(SIZE extent) {
        m_nMaxTextWidth = std::max(m_nMaxTextWidth, (int)extent.cx);
        m_nMaxTextHeight = std::max(m_nMaxTextHeight, (int)extent.cy);
    }
    // The widest and tallest image frame and button text of every page, the texts
    // measured by the measure given.
    void MeasureAll(const std::function<SIZE(const Xe_WString&)>& measureText);
    int UpdatePageImage(XeTabPage* page) override;

    // The tab's, and the turned fonts of a vertical strip made again.
    XE_COM_DECLARE_SET(Font);
    XE_COM_DECLARE_SET(SelectFont);
    XE_COM_DECLARE_GET(TabButtonLocation);
    XE_COM_DECLARE_SET(TabButtonLocation);
    XE_COM_DECLARE_GET(MultiLine);
    XE_COM_DECLARE_SET(MultiLine);
    XE_COM_DECLARE_GET(KeepHoriz);
    XE_COM_DECLARE_SET(KeepHoriz);

protected:
    XeTabPage* NewPage() override;
    const WCHAR* UniqueIdStem() const override { return u"MultiLineTab"; }
    const char* ReportSource() const override { return "..\\XeMultiLineTab\\Xe_MultiLineTab"; }
    bool HasNegativeEdge(const Xe_DOMElement* pageElement) const override;
    Xe_TabWin32* NewWindow() override;
    DWORD StripStyle() const override;
    void LoadedPages() override;

private:
    // The window switched to the side and switches once it is made.
    void RestyleWindow();
    // The fonts a turned text is drawn in, made again from the tab's.
    void RemakeTurnedFonts();

    Xe_WString m_strTabButtonLocation;
    int m_nTabButtonSide = XE_TAB_SIDE_TOP;
    int m_bMultiLine = 1;
    int m_bKeepHoriz = 1;
    int m_nMaxTextWidth = 0;  // widest page text plus 5
    int m_nMaxTextHeight = 0; // tallest page text plus 7
};
