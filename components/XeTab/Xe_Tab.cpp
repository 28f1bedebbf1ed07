// The tab's values: its colours, switches, fonts and button border, the page list
// lookups, the design commands it offers, its defaults and what it saves.
#include "components/XeTab/Xe_Tab.h"

#include <xeport/sysparams.h>
#include <xeport/user.h>

#include "components/XeTab/XeTabPage.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "components/XeTab/Xe_TabWin32.h"
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Holds the tab's property values and page lookups and carries changes to the tab window. Pages
// report a new text or image through UpdatePageText and UpdatePageImage; the second measures all
// pages again and derives the size adjustment from them. The window may not exist yet, so it is
// tested before use, and values set during creation wait in the fields. OnReqCache leaves out
// values equal to the defaults that OnDefaultProperty sets, so a default has to be changed in
// both.
DWORD ButtonTextColor() {
    return (DWORD)GetSysColor(COLOR_BTNTEXT);
}

// Finds the style by name: "RAISED" gives XE_TAB_BORDER_RAISED. "DEFAULT" is not in the table and
// gets its style from the fallback at the end.
int BorderStyleOf(const Xe_WString& text) {
    struct Name {
        const WCHAR* text;
        int style;
    };
    static const Name names[] = {
        {u"FLAT", XE_TAB_BORDER_FLAT},           {u"NONE", XE_TAB_BORDER_NONE},
        {u"RAISED", XE_TAB_BORDER_RAISED},       {u"SUNKEN", XE_TAB_BORDER_SUNKEN},
        {u"SUNKENEDGE", XE_TAB_BORDER_SUNKENEDGE}, {u"RAISEDEDGE", XE_TAB_BORDER_RAISEDEDGE},
    };
    for (const Name& n : names)
        if (XeComIs(text, n.text)) return n.style;
    // A text that names no style draws as the default frame but is saved as written.
    return XE_TAB_BORDER_DEFAULT;
}

} // namespace

// The size adjustment starts at minus the edge width to match m_bFixedImage, which starts at 1.
Xe_Tab::Xe_Tab()
    : m_selColor(ButtonTextColor()), m_mouseOverColor(ButtonTextColor()),
      m_nSizeAdjust(-GetSystemMetrics(SM_CXEDGE)) {}

// ---- pages

XeTabPage* Xe_Tab::FindPage(const Xe_WString& id) const {
    // Empty entries are passed over, and with equal IDs the first page in button order wins.
    for (XeTabPage* page : m_pages)
        if (page && xe_stricmp2W(page->GetID(), id) == 0) return page;
    return nullptr;
}

// An index out of range, -1 included, gives null, so GetCurrentPage needs no check of its own.
XeTabPage* Xe_Tab::GetPage(int index) const {
    return index >= 0 && index < (int)m_pages.size() ? m_pages[index] : nullptr;
}

int Xe_Tab::UpdatePageText(XeTabPage* page) {
    int index = -1;
    for (int i = 0, n = (int)m_pages.size(); i < n; ++i)
        if (m_pages[i] == page) index = i;
    // A page may set its text before it is in the list or before the window exists; there is no
    // button to write then.
    if (index < 0 || !m_pTabWindow) return 0;
    Xe_WString text = page->GetText();
    // In design mode the domain's text goes to the button only, and the page's own Text stays
    // unchanged.
    if (IsDesignTime() && !page->GetDomainID().IsEmpty() && m_pContainer)
        if (const Xe_DomainElement* domain = m_pContainer->GetDomainElement(page->GetDomainID()))
            text = domain->GetText();
    const BOOL set = m_pTabWindow->SetItemText(index, text);
    if (set && !IsInit() && GetRedraw()) m_pTabWindow->InvalidateTabStrip();
    return set;
}

int Xe_Tab::UpdatePageImage(XeTabPage* page) {
    // The maxima are rebuilt from 0. Kept from the last call, they could never shrink after the
    // largest image was replaced.
    m_nMaxImageWidth = 0;
    m_nMaxImageHeight = 0;
    bool found = false, negativeEdge = false;
    for (int i = 0, n = (int)m_pages.size(); i < n; ++i) {
        XeTabPage* each = m_pages[i];
        if (each == page) {
            found = true;
            if (m_pTabWindow) m_pTabWindow->SetItemImage(i, each->GetImageID());
        }
        MeasureImage(each->GetImageID());
        negativeEdge = negativeEdge || each->HasNegativeEdge();
    }
    // One page with a negative edge is enough to adjust the buttons of the whole tab. With an edge
    // of 2 and a largest image frame of 16 by 16, the fixed branch below asks for 14 by 14.
    m_nSizeAdjust = m_bFixedImage || negativeEdge ? -GetSystemMetrics(SM_CXEDGE) : 0;
    if (!IsInit() && m_pTabWindow && m_pTabWindow->m_hWnd) {
        // Without a measured image the minimum width is 10. With images but FixedImage off,
        // neither branch runs and the window keeps the sizes it has.
        if (m_nMaxImageWidth == 0) {
            m_pTabWindow->SetMinTabWidth(10);
            m_pTabWindow->SetItemSize(0, m_nMaxImageHeight);
        } else if (m_bFixedImage) {
            m_pTabWindow->SetMinTabWidth(m_nMaxImageWidth + m_nSizeAdjust);
            m_pTabWindow->SetItemSize(m_nSizeAdjust + m_nMaxImageWidth, m_nSizeAdjust + m_nMaxImageHeight);
        }
    }
    if (found && !IsInit() && GetRedraw() && m_pTabWindow) m_pTabWindow->InvalidateTabStrip();
    // A null page, as set_FixedImage passes, gets the measuring done without matching a page, so
    // the strip is not repainted here and the answer is 0.
    return found ? 1 : 0;
}

// Counts up from the page count plus one until an ID is free. With the pages tab1 and tab3 it
// tries tab3, finds it taken and returns tab4. A derived tab changes the stem through
// UniqueIdStem.
Xe_WString Xe_Tab::MakeUniqueTabID() const {
    int n = (int)m_pages.size() + 1;
    for (;;) {
        Xe_WString number;
        number.Set(n);
        Xe_WString candidate(UniqueIdStem());
        candidate += number;
        if (!FindPage(candidate)) return candidate;
        ++n;
    }
}

LONG Xe_Tab::GetCommandList(Xe_CodeStrList& commands) {
    commands.AddStr(XE_TAB_COMMAND_ADD, u"AddTab");
    // Deleting and moving between pages are offered from two pages on, so these commands never
    // offer to delete the last page.
    if (m_pages.size() > 1) {
        commands.AddStr(XE_TAB_COMMAND_DELETE, u"DeleteTab");
        commands.AddStr(XE_TAB_COMMAND_NEXT, u"NextTab");
        commands.AddStr(XE_TAB_COMMAND_PREV, u"PrevTab");
    }
    return 0;
}

// ---- the script start

LONG Xe_Tab::CheckCanStartScript() {
    // The tab sets no condition of its own here.
    return 1;
}

LONG Xe_Tab::OnStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    m_bStartEventsDone = 1;
    return 0;
}

// ---- properties

LONG Xe_Tab::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    if (m_pTabWindow && m_pTabWindow->m_hWnd && !IsInit()) {
        RECT r;
        ::GetWindowRect(m_pTabWindow->m_hWnd, &r);
        // The region covers the whole window, in coordinates that start at its own corner. Once
        // SetWindowRgn succeeds the system owns the region, so it must not be deleted here.
        SetWindowRgn(m_pTabWindow->m_hWnd, CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top), TRUE);
    }
    SetBorderInfo(value.ToString());
    OnRedraw(1);
    return 0;
}

LONG Xe_Tab::set_Font(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG result = Xe_Form::set_Font(args, value);
    if (IsInit() || !m_pTabWindow || !m_pTabWindow->m_hWnd) return result;
    // Moving the control makes it measure its buttons again in the new font.
    const HWND hwnd = m_pTabWindow->m_hWnd;
    // GetWindowRect gives screen coordinates while MoveWindow expects the parent's, hence the
    // mapping. A move to the same size would be no size change, so the window grows by one pixel
    // and goes back, hidden meanwhile to keep the step out of sight.
    RECT r;
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), (LPPOINT)&r, 2);
    ::ShowWindow(hwnd, SW_HIDE);
    ::MoveWindow(hwnd, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, FALSE);
    ::MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ::ShowWindow(hwnd, SW_SHOW);
    m_pTabWindow->SendMessage(WM_SETFONT, (WPARAM)m_hFont, 1);
    return result;
}

LONG Xe_Tab::get_BKSelColor(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, (int)m_bkSelColor);
}

LONG Xe_Tab::set_BKSelColor(const Xe_VariantList*, const Xe_Variant& value) {
    m_bkSelColor = (DWORD)XeComParseColour(value.ToString());
    if (m_pTabWindow && m_pTabWindow->m_hWnd && GetRedraw()) m_pTabWindow->Invalidate(TRUE);
    return 0;
}

LONG Xe_Tab::get_SelColor(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, (int)m_selColor);
}

LONG Xe_Tab::set_SelColor(const Xe_VariantList*, const Xe_Variant& value) {
    m_selColor = (DWORD)XeComParseColour(value.ToString());
    return 0;
}

LONG Xe_Tab::get_MouseOverColor(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, (int)m_mouseOverColor);
}

LONG Xe_Tab::set_MouseOverColor(const Xe_VariantList*, const Xe_Variant& value) {
    m_mouseOverColor = (DWORD)XeComParseColour(value.ToString());
    return 0;
}

LONG Xe_Tab::get_PreLoad(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bPreLoad);
}

LONG Xe_Tab::set_PreLoad(const Xe_VariantList*, const Xe_Variant& value) {
    m_bPreLoad = XeComIsTrue(value);
    return 0;
}

LONG Xe_Tab::get_FixedImage(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bFixedImage);
}

LONG Xe_Tab::set_FixedImage(const Xe_VariantList*, const Xe_Variant& value) {
    m_bFixedImage = XeComIsTrue(value);
    // Turning FixedImage off measures all pages again, which leaves the adjustment at 0 unless a
    // page has a negative edge. Turning it on sets the adjustment directly, whatever the pages ask
    // for.
    if (!m_bFixedImage) UpdatePageImage(nullptr);
    if (m_bFixedImage) m_nSizeAdjust = -GetSystemMetrics(SM_CXEDGE);
    return 0;
}

LONG Xe_Tab::get_SelectFont(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_selectFont.GetStr());
}

LONG Xe_Tab::set_SelectFont(const Xe_VariantList*, const Xe_Variant& value) {
    // The text is parsed into a copy, so one that cannot be read returns -1 and leaves the present
    // font and its handle as they were.
    Xe_FontInfo parsed = m_selectFont;
    int changed = 0;
    if (!parsed.SetStr(value.ToString(), changed)) return -1;
    m_selectFont = parsed;
    ReleaseSelectFont();
    MakeSelectFont();
    if (!IsInit() && m_pTabWindow && m_pTabWindow->m_hWnd) m_pTabWindow->Invalidate(TRUE);
    return 0;
}

LONG Xe_Tab::get_TabCount(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, (int)m_pages.size());
}

LONG Xe_Tab::get_TabButtonBorder(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strTabButtonBorder);
}

LONG Xe_Tab::set_TabButtonBorder(const Xe_VariantList*, const Xe_Variant& value) {
    // The text is kept as given for saving, and the style parsed from it is what drawing uses.
    m_strTabButtonBorder = value.ToString();
    m_nTabButtonBorderStyle = BorderStyleOf(m_strTabButtonBorder);
    if (!IsInit() && m_pTabWindow && m_pTabWindow->m_hWnd) m_pTabWindow->Invalidate(TRUE);
    return 0;
}


// ---- defaults and saving

LONG Xe_Tab::GetDefaultBorderValue(Xe_WString& border) {
    border = u"DEFAULT";
    return 0;
}

LONG Xe_Tab::OnDefaultProperty() {
    if (m_pTabWindow) {
        // The script service ends before the pages it may work on are destroyed. DestroyPages
        // leaves the buttons, so they are deleted separately, and the container and the contents
        // document are emptied last.
        EndScriptService(1);
        DestroyPages();
        m_pTabWindow->DeleteAllItems();
        Xe_Container::Clear();
        m_formDocument.Clear();
    }
    m_nTabIndex = 0;
    m_nMaxImageWidth = 0;
    m_nMaxImageHeight = 0;
    m_bPreLoad = 0;
    m_bFixedImage = 1;
    // -1 marks the colour as unset, and OnReqCache then leaves it out.
    m_bkSelColor = (DWORD)-1;
    m_selColor = ButtonTextColor();
    m_mouseOverColor = ButtonTextColor();
    SetBorderInfo(Xe_WString(u"DEFAULT"));
    m_strTabButtonBorder = u"DEFAULT";
    m_nTabButtonBorderStyle = XE_TAB_BORDER_DEFAULT;
    // The form's defaults are not run: a tab is no free-standing form.
    return 0;
}

LONG Xe_Tab::OnReqCache(Xe_NamedStrList& attributes) {
    const Xe_WString on(u"TRUE");
    if (m_bkSelColor != (DWORD)-1) XeComSave(attributes, u"BKSelColor", GetRGBColorValue(m_bkSelColor));
    // The system colour is read again at saving: a colour equal to the present button text colour
    // is left out, even when it was set explicitly.
    if (m_selColor != ButtonTextColor())
        XeComSave(attributes, u"SelColor", GetRGBColorValue(m_selColor));
    if (m_mouseOverColor != ButtonTextColor())
        XeComSave(attributes, u"MouseOverColor", GetRGBColorValue(m_mouseOverColor));
    // Until initialisation is over the index is in m_nTabIndex; after that the window holds the
    // current one.
    const int index = IsInit() || !m_pTabWindow ? m_nTabIndex : m_pTabWindow->GetPendingIndex();
    if (index != 0) XeComSave(attributes, u"TabIndex", index);
    if (m_bPreLoad) XeComSave(attributes, u"PreLoad", on);
    if (!XeComIs(m_strBorder, u"DEFAULT")) XeComSave(attributes, u"Border", m_strBorder);
    // FixedImage is on by default, so only FALSE is ever written, whereas PreLoad is off by
    // default and only TRUE is.
    if (!m_bFixedImage) XeComSave(attributes, u"FixedImage", Xe_WString(u"FALSE"));
    if (!m_selectFont.IsDefault()) XeComSave(attributes, u"SelectFont", m_selectFont.GetSaveStr());
    if (!XeComIs(m_strTabButtonBorder, u"DEFAULT"))
        XeComSave(attributes, u"TabButtonBorder", m_strTabButtonBorder);
    return 0;
}
