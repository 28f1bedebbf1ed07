// Xe_Tab: the tab component ("XeTab"), a form-type container that shows one row of
// buttons and, below them, one page per button. The pages are sub-forms it makes from
// the page elements of its contents, or at run time; the factory never makes them.
#pragma once

#include <vector>

#include "Xe_ComTables.h"
#include "Xe_FontInfo.h"
#include "Xe_Form.h"
#include "Xe_TabRows.h"

class XeTabPage;

// The parsed TabButtonBorder: how each button's frame is drawn.
enum Xe_TabButtonBorderStyle {
    XE_TAB_BORDER_NONE = 0,
    XE_TAB_BORDER_FLAT = 1,
    XE_TAB_BORDER_RAISED = 2,
    XE_TAB_BORDER_SUNKEN = 3,
    XE_TAB_BORDER_DEFAULT = 4,
    XE_TAB_BORDER_SUNKENEDGE = 5,
    XE_TAB_BORDER_RAISEDEDGE = 6,
};

// The design commands the tab offers a designer.
enum Xe_TabCommand {
    XE_TAB_COMMAND_ADD = 0,
    XE_TAB_COMMAND_DELETE = 1,
    XE_TAB_COMMAND_NEXT = 2,
    XE_TAB_COMMAND_PREV = 3,
};

class Xe_Tab : public Xe_Form {
public:
    Xe_Tab();
    ~Xe_Tab() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG GetCommandList(Xe_CodeStrList& commands) override;
    LONG CheckCanStartScript() override;
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* value) override;

    // Border and Font are read through the component base.
    XE_COM_TAB_MEMBERS;

    // The page whose ID equals the text (code units without regard to case), else null.
    XeTabPage* FindPage(const Xe_WString& id) const;
    // The page at the index, else null.
    XeTabPage* GetPage(int index) const;
    int GetPageCount() const { return (int)m_pages.size(); }
    // The page at the current index, else null.
    XeTabPage* GetCurrentPage() const { return GetPage(GetCurrentIndex()); }
    // The index the tab shows (the design index in design mode).
    int GetCurrentIndex() const { return m_nTabIndex; }
    // Writes the page's text into its button; 0 when the page has no button.
    int UpdatePageText(XeTabPage* page);
    // Writes the page's image into its button; 1 when the page is one of the tab's.
    int UpdatePageImage(XeTabPage* page);
    // "tab" and the first number from the page count + 1 on that no page has as its ID.
    Xe_WString MakeUniqueTabID() const;

    int GetTabButtonBorderStyle() const { return m_nTabButtonBorderStyle; }
    int GetFixedImage() const { return m_bFixedImage; }
    int GetPreLoad() const { return m_bPreLoad; }
    DWORD GetBkSelColor() const { return m_bkSelColor; }
    DWORD GetSelColor() const { return m_selColor; }
    DWORD GetMouseOverColor() const { return m_mouseOverColor; }
    const Xe_FontInfo& GetSelectFont() const { return m_selectFont; }
    int GetSizeAdjust() const { return m_nSizeAdjust; }

protected:
    int m_nMaxImageWidth = 0;  // widest image frame seen (bitmap width / 4)
    int m_nMaxImageHeight = 0; // tallest image seen
    int m_nTabIndex = 0;       // TabIndex as stored before the window takes it
    std::vector<XeTabPage*> m_pages; // owned, in button order
    int m_nControlId = 0;
    int m_bPreLoad = 0;
    int m_bFixedImage = 1;
    DWORD m_bkSelColor = (DWORD)-1; // -1: unset
    DWORD m_selColor;
    DWORD m_mouseOverColor;
    Xe_WString m_strTabButtonBorder;
    int m_nTabButtonBorderStyle = XE_TAB_BORDER_DEFAULT;
    int m_nSizeAdjust; // 0 or minus the edge width, added to the minimum button width
    Xe_FontInfo m_selectFont;
    int m_bStartEventsDone = 0;
};
