// The tab's window and pages: its creation, the pages of its contents and those added,
// deleted and moved at run time, the selection through the window, its contents
// written back, the layout and fonts, its end, and the focus walk over its pages.
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <vector>
#include <xeport/user.h>

#include "components/XeTab/XeTabPage.h"
#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTab/Xe_TabOrder.h"
#include "components/XeTab/Xe_TabWin32.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// OnCreateComponent gives this text to a design-time tab that has no document element of its own.
// It goes through ReadContents like other contents, so it has to end in '>' and hold an element.
const WCHAR kDesignContents[] = u"<Contents><tabpage id='tab1'  text='tab1'></tabpage></Contents>";

enum : int {
    XE_TAB_BAD_ARGUMENT = XE_MSG_BAD_ARGUMENT,
    XE_TAB_ID_EXISTS = XE_MSG_COMPONENT_ID_EXISTS,
    XE_TAB_CONTENTS = XE_MSG_CONTENTS_LOAD,
    XE_TAB_BAD_INDEX = XE_MSG_BAD_TAB_INDEX,
    XE_TAB_XML_LOAD = XE_MSG_XML_LOAD,
    XE_TAB_CREATE = XE_MSG_COMPONENT_CREATE,
    XE_TAB_WRITE = XE_MSG_FORM_SAVE,
};

// The built-in design contents write the tag as "tabpage", so loading them depends on this
// comparison ignoring case.
bool IsPageElement(const Xe_DOMElement* element) {
    return element && element->GetKind() >= 48 && xe_stricmp2W(element->GetTag(), u"TabPage") == 0;
}

bool IsElement(const Xe_DOMElement* element) {
    return element && element->GetKind() >= 48;
}

// The first element of a document, or null.
const Xe_DOMElement* FirstElement(const Xe_DOMElemList& list) {
    for (int i = 0, n = list.Count(); i < n; ++i)
        if (IsElement(list.GetItem(i))) return list.GetItem(i);
    return nullptr;
}

bool HasChildElement(const Xe_DOMElement* element) {
    if (!element || !element->IsHaveChild()) return false;
    for (int i = 0, n = element->GetChildCount(); i < n; ++i)
        if (IsElement(element->GetChildItem(i))) return true;
    return false;
}

// The reader takes what it can of a broken text, so only a text that ends a tag and
// holds an element counts as a document.
bool ReadContents(const Xe_WString& text, Xe_XmlDOM& document) {
    // The test for the closing '>' works on a trimmed copy, so "<Contents/>" followed by blanks or
    // a line break still passes, while "<Contents" is turned away before the reader sees it. The
    // length is tested first because GetAt(n - 1) needs at least one character.
    Xe_WString rest = text;
    rest.TrimRight();
    const int n = rest.GetLength();
    return n > 0 && rest.GetAt(n - 1) == u'>' && document.LoadXML(text) && FirstElement(document);
}

int Edge() {
    return GetSystemMetrics(SM_CXEDGE);
}

} // namespace

// ---- reports

LONG Xe_Tab::Tell(int code, std::initializer_list<Xe_WString> texts, bool always) {
    // The code comes back whether or not a report goes out, so callers can report and fail in one
    // return statement. Without a container nothing is reported; with one, a report needs its
    // system log mode or the always flag.
    Xe_Container* to = m_pContainer;
    if (!to || (!always && !to->IsSystemLogMode())) return code;
    std::vector<Xe_WString> t(texts);
    // The longest AddMsg call below takes three texts, so a fourth one would be cut off here.
    t.resize(3);
    Xe_Result result;
    switch (texts.size()) {
    case 0: result.AddMsg(code, ReportSource(), __LINE__, (const WCHAR*)nullptr); break;
    case 1: result.AddMsg(code, ReportSource(), __LINE__, (const WCHAR*)t[0], (const WCHAR*)nullptr); break;
    case 2:
        result.AddMsg(code, ReportSource(), __LINE__, (const WCHAR*)t[0], (const WCHAR*)t[1], (const WCHAR*)nullptr);
        break;
    default:
        result.AddMsg(code, ReportSource(), __LINE__, (const WCHAR*)t[0], (const WCHAR*)t[1], (const WCHAR*)t[2],
                      (const WCHAR*)nullptr);
        break;
    }
    to->OnSystemError(result);
    return code;
}

LONG Xe_Tab::TooFew(const WCHAR* usage) {
    return Tell(XE_TAB_BAD_ARGUMENT, {m_strID, Xe_WString(usage)});
}

// ---- creation

CWnd* Xe_Tab::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement* element, int controlId) {
    if (m_pContainer) m_nLCID = m_pContainer->GetCurrentLcid();
    SetComponentStyle(XE_COMSTYLE_CONTAINER);

    // The style bits are collected before the window is made, so the attributes behind them must
    // have been read by now.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | TCS_FOCUSONBUTTONDOWN | StripStyle();
    if (m_bFixedImage) style |= TCS_OWNERDRAWFIXED;
    if (!IsDesignTime()) style |= WS_CLIPCHILDREN;
    if (m_bTabStop) style |= WS_TABSTOP;
    if (!m_bEnable) style |= WS_DISABLED;
    if (!m_pTabWindow) m_pTabWindow = NewWindow();
    if (!m_pTabWindow->m_hWnd &&
        !m_pTabWindow->CreateTab(style, GetRect(), GetParentWnd(), (UINT)controlId)) {
        Tell(XE_TAB_CREATE, {m_strID}, true);
        return nullptr;
    }
    // MakeFont has to run first: the message below hands m_hFont to the strip.
    MakeFont();
    m_pTabWindow->SendMessage(WM_SETFONT, (WPARAM)m_hFont, 1);
    if (!m_hSelectFont) MakeSelectFont();

    m_nControlId = controlId;
    if (m_pContainer) {
        SetPlatformGlobal(m_pContainer->GetPlatformGlobal());
        m_pContainer->RegisterChildContainer(this);
    }
    // The event handler has to be in place before LoadPages, which fires events when it finishes.
    // A handler set earlier is kept; otherwise the one of the surrounding window is borrowed.
    if (!GetEventHandler())
        if (Xe_Container* window = GetWindowContext()) SetEventHandler(window->GetEventHandler());
    Xe_Component::CreateComponent(m_pTabWindow);
    m_pWnd = m_pTabWindow;

    // An element without child elements adds nothing, and the document that set_Contents may have
    // stored before the window existed is loaded instead.
    if (HasChildElement(element)) m_formDocument.Add(element);
    // OnActivate at the end of the loading may run a script that destroys the tab.
    const std::weak_ptr<int> alive = m_life;
    if (const Xe_DOMElement* contents = FirstElement(m_formDocument)) {
        const LONG loaded = LoadPages(contents->GetChildList());
        // m_life goes with the tab, so an expired copy means that this object is gone and no
        // member may be touched, not even to report the failure. The same check follows other
        // calls that can run a script.
        if (alive.expired()) return nullptr;
        if (loaded != 0) {
            Tell(XE_TAB_CONTENTS, {m_strID});
            return nullptr;
        }
    }
    if (IsDesignTime() && !FirstElement(m_formDocument)) SetContents(Xe_WString(kDesignContents));
    if (!m_pTabWindow) return nullptr;
    m_pTabWindow->SetSelTextColor(GetRGBColor(m_selColor, GetPlatformGlobal()));
    m_pTabWindow->SetMouseOverColor(GetRGBColor(m_mouseOverColor, GetPlatformGlobal()));
    if (m_pTabWindow->GetItemCount() > 0) {
        // One frame's width less the system edge becomes the smallest button width. With frames 24
        // wide and an edge of 2 that is 22; with no image the sum is -2 and the width stays as it
        // is.
        if (m_bFixedImage && m_nSizeAdjust + m_nMaxImageWidth > 0)
            m_pTabWindow->SetMinTabWidth(m_nSizeAdjust + m_nMaxImageWidth);
        // An index set while the tab was being made was merely stored by SetTabIndexValue; here,
        // with the buttons in place, it takes effect.
        m_pTabWindow->SelectTab(m_nTabIndex);
        if (alive.expired() || !m_pTabWindow) return nullptr;
    }
    m_pTabWindow->AttachUpDown();
    // A tab created inside a container that is already running counts as started at once. With
    // m_bStartEventsDone set, CanStartScript answers 1 without asking the pages.
    if (m_pContainer && m_pContainer->GetLoadState() == XE_CONTAINER_STARTED) {
        m_bStartEventsDone = 1;
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    return m_pTabWindow;
}

// Keeps the largest frame seen so far; the values grow and are not reset here. An image holds four
// frames side by side, so one 96 wide counts as 24. The bitmap is needed just for its size and
// goes back to the container that made it.
void Xe_Tab::MeasureImage(const Xe_WString& imageId) {
    if (imageId.IsEmpty() || !m_pContainer) return;
    HBITMAP bitmap = m_pContainer->CreateBitmap(imageId);
    if (!bitmap) return;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    m_nMaxImageWidth = std::max(m_nMaxImageWidth, (int)info.bmWidth / 4);
    m_nMaxImageHeight = std::max(m_nMaxImageHeight, (int)info.bmHeight);
    m_pContainer->DestroyBitmap(bitmap);
}

// The tab holds this window until its end, where it is released by Orphan, DestroyWindow and
// Discard in that order instead of a plain delete.
Xe_TabWin32* Xe_Tab::NewWindow() {
    return new Xe_TabWin32(this);
}

XeTabPage* Xe_Tab::NewPage() {
    return new XeTabPage(this);
}

// Reads the attribute from the element because LoadPages needs the answer for all pages before the
// first page object exists.
bool Xe_Tab::HasNegativeEdge(const Xe_DOMElement* pageElement) const {
    return pageElement->GetAttrStr(u"IMAGEEDGEWIDTH").ToInteger() < 0;
}

// The caller owns the page returned until it is entered in m_pages. Null means that InitObject
// failed and the page is already deleted.
XeTabPage* Xe_Tab::MakePage() {
    XeTabPage* page = NewPage();
    if (page->InitObject(this, Xe_WString(u"TabPage")) != 0) {
        delete page;
        return nullptr;
    }
    // Without a button the rectangle stays zero and the page starts just below the top edge. With
    // an edge of 2 and a first button ending at 20, the page starts at 22, and in a tab 200 wide
    // it ends at 198.
    RECT button{};
    if (m_pTabWindow && m_pTabWindow->GetItemCount() > 0) m_pTabWindow->GetItemRect(0, &button);
    const int width = GetWidth(), height = GetHeight();
    page->SetRect(RECT{GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE) + button.bottom,
                       width - GetSystemMetrics(SM_CXEDGE), height - GetSystemMetrics(SM_CYEDGE)});
    page->SetPlatformGlobal(GetPlatformGlobal());
    return page;
}

// Enters the page in the component list. The wrapper takes over the page's id at this moment, so
// the page must have been created with its id before. The list is sorted again after each
// addition.
void Xe_Tab::WrapPage(XeTabPage* page) {
    auto* wrapper = new Xe_ComponentWrapper();
    wrapper->SetComponent(page);
    wrapper->m_pContainer = this;
    wrapper->SetID(page->GetID());
    wrapper->m_strTypeName = u"TabPage";
    m_components.Add(wrapper);
    m_components.Sort(1);
}

// Has to run while the page pointer can still be matched to its wrapper, so callers use it before
// they delete the page. A page without a wrapper changes nothing.
void Xe_Tab::UnwrapPage(XeTabPage* page) {
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        if (wrapper && wrapper->GetComponent() == page) {
            m_components.Delete(i, 1);
            // The page is the tab's to delete, not the wrapper's.
            wrapper->m_pComponent = nullptr;
            delete wrapper;
            return;
        }
    }
}

// Works in two passes over the child elements: the first measures the images and settles the size
// adjustment and the smallest button width, the second makes the pages and their buttons. Other
// elements are skipped. Returns 0, or a code when a page fails, in which case the pages entered
// before it stay.
LONG Xe_Tab::LoadPages(const Xe_DOMElemList* children) {
    // A failing page ends the loading early; the end of the loading may run a script
    // that deletes the tab.
    struct Loading {
        int& flag;
        std::weak_ptr<int> alive;
        // The flag is a reference into the tab, so it may be written only while the tab still
        // exists.
        ~Loading() {
            if (!alive.expired()) flag = 0;
        }
    } loading{m_bLoadingPages, m_life};
    m_bLoadingPages = 1;
    m_bFormBuilt = 0;
    const int count = children ? children->Count() : 0;
    bool negativeEdge = false;
    for (int i = 0; i < count; ++i) {
        const Xe_DOMElement* child = children->GetItem(i);
        if (!IsPageElement(child)) continue;
        MeasureImage(child->GetAttrStr(u"IMAGEID"));
        negativeEdge = negativeEdge || HasNegativeEdge(child);
    }
    // A single page with a negative edge width switches the adjustment on for the whole tab. With
    // a system edge of 2 it becomes -2, otherwise 0.
    m_nSizeAdjust = m_bFixedImage || negativeEdge ? -Edge() : 0;
    if (m_pTabWindow) {
        if (m_nMaxImageWidth == 0)
            m_pTabWindow->SetMinTabWidth(10);
        else if (m_bFixedImage)
            m_pTabWindow->SetMinTabWidth(m_nMaxImageWidth + m_nSizeAdjust);
    }
    for (int i = 0; i < count; ++i) {
        const Xe_DOMElement* child = children->GetItem(i);
        if (!IsPageElement(child)) continue;
        const Xe_WString id = child->GetAttrStr(u"ID");
        // A repeated id costs just that page: it is reported and the loop goes on, unlike the
        // failures below, which end the loading.
        if (FindCompObject(id)) {
            Tell(XE_TAB_CONTENTS, {m_strID});
            continue;
        }
        XeTabPage* page = MakePage();
        if (!page) return Tell(XE_TAB_CONTENTS, {m_strID});
        // Until it is pushed to m_pages the page belongs to this loop alone, and DestroyPages
        // would not find it, so a failure has to destroy and delete it here. The window is tested
        // after the creation because the button goes into it next.
        if (page->Xe_Component::CreateComponent(id, child->GetAttrList(), child, m_nControlId,
                                                IsDesignTime()) != 0 ||
            !m_pTabWindow) {
            Tell(XE_TAB_CONTENTS, {m_strID});
            page->Xe_Component::DestroyComponent();
            delete page;
            return XE_TAB_CONTENTS;
        }
        m_pTabWindow->InsertTabItem(page, nullptr, child->GetAttrStr(u"IMAGEID"), -1, -1);
        // Button i and m_pages[i] stand for the same page: DeletePage, MovePage and the focus walk
        // use one index for both. Whatever adds, removes or moves one must do the same to the
        // other.
        m_pages.push_back(page);
        WrapPage(page);
        if (HasChildElement(child)) {
            page->ShowPage(0);
            // The page is already listed at this point, so on failure it stays with the tab and is
            // released along with the others.
            if (page->SetContents(child) != 0) return Tell(XE_TAB_CONTENTS, {m_strID});
            page->CopyTabMouseHandlers();
            // A page without a URL has nothing to wait for and is marked as loaded right away; one
            // with a URL gets no such mark here.
            if (page->GetUrlText().IsEmpty()) page->SetPageLoaded();
        }
    }
    // The state is complete before the calls below, because their events may run a script that
    // asks for it or ends the tab. The loading flag is cleared by hand for the same reason: the
    // guard acts only on return.
    m_bFormBuilt = 1;
    m_nLoadState = XE_CONTAINER_LOADING;
    m_bLoadingPages = 0;
    LoadedPages();
    CheckCompleted();
    return 0;
}

// Answers -1 while a page whose download has started is not yet running; pages that never started
// one do not hold the tab back. Otherwise it fires the completion events and returns 0, checking
// after each step that the tab is still there.
LONG Xe_Tab::CheckCompleted() {
    for (XeTabPage* page : m_pages)
        if (page->IsDownloadStarted() && page->GetLoadState() != XE_CONTAINER_STARTED) return -1;
    const std::weak_ptr<int> alive = m_life;
    FireEvent(99922, nullptr, nullptr);
    if (alive.expired()) return 0;
    Xe_Container::OnDownLoadCompleted();
    if (alive.expired()) return 0;
    if (IsDesignTime() && m_bDesignLoad && m_pTabWindow && m_pTabWindow->m_hWnd)
        ::SetFocus(m_pTabWindow->m_hWnd);
    return 0;
}

LONG Xe_Tab::CanStartScript() {
    // A tab with no page selected has nothing to wait for, so scripts may start. Otherwise a
    // single page that is not ready makes the answer 0.
    if (m_bStartEventsDone == 1 || m_nTabIndex < 0) return 1;
    for (XeTabPage* page : m_pages)
        if (!page->IsPageReady()) return 0;
    return 1;
}

// ---- contents

void Xe_Tab::DestroyPages() {
    // The list is emptied before the first page is destroyed, so code that asks the tab for its
    // pages meanwhile finds none instead of deleted ones.
    std::vector<XeTabPage*> pages;
    pages.swap(m_pages);
    // The wrappers go first, from the back so that the remaining indices stay valid. Each one lets
    // go of its page before it is deleted, because the pages are deleted separately below.
    for (int i = m_components.Count() - 1; i >= 0; --i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        m_components.Delete(i, 1);
        if (wrapper) wrapper->m_pComponent = nullptr;
        delete wrapper;
    }
    m_components.Clear();
    m_tabOrder.Clear();
    for (XeTabPage* page : pages) {
        page->Xe_Component::DestroyComponent();
        delete page;
    }
}

// Removes pages, buttons and script state ahead of new contents. False means that
// EndScriptService(0) answered -1, and both callers then return 0 without touching m_formDocument.
// With no window there is nothing to clear and the answer is true.
bool Xe_Tab::ClearForContents() {
    if (!m_pTabWindow) return true;
    DestroyPages();
    m_pTabWindow->DeleteAllItems();
    if (EndScriptService(0) == -1) return false;
    if (IsDesignTime() && m_bEmbedded) {
        Xe_NamedStrList current;
        ReqCache(current);
        CopyStyleEnv(current);
    }
    EndScriptService(1);
    Xe_Container::Clear();
    return true;
}

// With takeLcid the container's current locale is taken over; without load the document is stored
// and no page is made. The result is 0 or the code of the last report.
LONG Xe_Tab::ReplaceContents(const Xe_WString& text, bool takeLcid, bool load) {
    if (!ClearForContents()) return 0;
    if (takeLcid && m_pContainer) m_nLCID = m_pContainer->GetCurrentLcid();
    m_formDocument.Clear();
    // The text is read into a document of its own, so m_formDocument receives only a text that
    // passed ReadContents. After a rejected text it stays empty.
    Xe_XmlDOM parsed;
    if (!ReadContents(text, parsed)) {
        Tell(XE_TAB_XML_LOAD, {text}, true);
        return Tell(XE_TAB_CONTENTS, {m_strID}, true);
    }
    m_formDocument.Assign(&parsed);
    if (!load || !m_pTabWindow) return 0;
    const std::weak_ptr<int> alive = m_life;
    LONG loaded = 0;
    if (const Xe_DOMElement* contents = FirstElement(m_formDocument))
        loaded = LoadPages(contents->GetChildList());
    if (alive.expired()) return 0;
    // The pages loaded before a failure stay: the selection is put on one of them.
    if (m_pTabWindow) m_pTabWindow->SyncSelection();
    return loaded != 0 ? Tell(XE_TAB_CONTENTS, {m_strID}, true) : 0;
}

LONG Xe_Tab::SetContents(const Xe_WString& text) {
    return ReplaceContents(text, true, true);
}

// A null element clears the tab and counts as success. As in ReplaceContents, pages made before a
// failure stay and the selection is synchronised with them.
LONG Xe_Tab::SetContents(const Xe_DOMElement* element) {
    if (!ClearForContents()) return 0;
    if (m_pContainer) m_nLCID = m_pContainer->GetCurrentLcid();
    m_formDocument.Clear();
    if (!element) return 0;
    m_formDocument.Add(element);
    if (!m_pTabWindow) return 0;
    const std::weak_ptr<int> alive = m_life;
    const LONG loaded = LoadPages(element->GetChildList());
    if (alive.expired()) return 0;
    if (m_pTabWindow) m_pTabWindow->SyncSelection();
    return loaded != 0 ? Tell(XE_TAB_CONTENTS, {m_strID}, true) : 0;
}

LONG Xe_Tab::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    // While the tab is made the document only waits for the window.
    return ReplaceContents(value.ToString(), false, !IsInit() && m_pTabWindow);
}

// Builds the document from the pages as they are now, in button order, and leaves m_formDocument
// alone. The pointer leads to a member that the next call clears and fills again, so a caller must
// not rely on it beyond that.
const Xe_XmlDOM* Xe_Tab::GetContents() {
    m_writtenContents.Clear();
    Xe_DOMElement contents;
    contents.SetTag(u"Contents");
    for (XeTabPage* page : m_pages) page->SaveXML(contents, Xe_WString(u"TabPage"));
    m_writtenContents.Add(contents);
    return &m_writtenContents;
}

LONG Xe_Tab::GetContents(Xe_WString& text) {
    const Xe_XmlDOM* document = GetContents();
    if (!document || !document->SaveXML(text, 0)) return Tell(XE_TAB_WRITE, {m_strID}, true);
    return 0;
}

LONG Xe_Tab::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString text;
    const LONG code = GetContents(text);
    if (code != 0) return code;
    result = text;
    return 0;
}

// ---- pages at run time

LONG Xe_Tab::AddPage(const Xe_WString& id, int& index, const Xe_NamedStrList& attributes,
                     const Xe_WString& imageId) {
    // index is read as the wanted place and holds the real one after success. The id must be new
    // among the tab's pages.
    if (FindPage(id)) return Tell(XE_TAB_ID_EXISTS, {id});
    m_bFormBuilt = 0;
    if (!IsDesignTime() && !imageId.IsEmpty()) {
        MeasureImage(imageId);
        if (m_bFixedImage && m_pTabWindow) m_pTabWindow->SetMinTabWidth(m_nSizeAdjust + m_nMaxImageWidth);
    }
    XeTabPage* page = MakePage();
    if (!page) return Tell(XE_TAB_CONTENTS, {id});
    if (page->Xe_Component::CreateComponent(id, &attributes, nullptr, m_nControlId, IsDesignTime()) != 0 ||
        !m_pTabWindow) {
        page->Xe_Component::DestroyComponent();
        delete page;
        return Tell(XE_TAB_CONTENTS, {id});
    }
    const Xe_WString text = page->GetText();
    // The page is entered in the lists only after its button exists, so a refused button leaves
    // nothing to undo but the page itself.
    const int at = m_pTabWindow->InsertTabItem(page, &text, imageId, 0, index);
    if (at < 0) {
        page->Xe_Component::DestroyComponent();
        delete page;
        return Tell(XE_TAB_CONTENTS, {id});
    }
    WrapPage(page);
    // An index outside the list means the end: with three pages, -1 and 7 both give 3, while 1
    // puts the page before the second one.
    const int place = index < 0 || index > (int)m_pages.size() ? (int)m_pages.size() : index;
    m_pages.insert(m_pages.begin() + place, page);
    index = place;
    m_bFormBuilt = 1;
    if (m_nTabIndex == -1) m_nTabIndex = 0;
    // The first page of an empty tab is selected at once; later additions do not call for a
    // selection here.
    if (m_pages.size() == 1) SetTabIndexValue(0);
    return 0;
}

// Packs the arguments as the attributes a page element would carry, so AddPage can create the page
// the same way. An empty image or URL is left out; id and text are passed even when empty.
LONG Xe_Tab::InsertPage(const Xe_WString& id, const Xe_WString& url, const Xe_WString& text,
                        const Xe_WString& imageId, int& index) {
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Id", id, 1);
    attributes.AddStr(u"Text", text, 1);
    if (!imageId.IsEmpty()) attributes.AddStr(u"ImageID", imageId, 1);
    if (!url.IsEmpty()) attributes.AddStr(u"Url", url, 1);
    return AddPage(id, index, attributes, imageId);
}

// Returns 1 when a page was deleted and 0 when there is none at the index. The button goes first,
// then the page is shut down, taken out of both lists and finally deleted, so neither list is left
// with a pointer to a deleted page.
int Xe_Tab::DeletePage(int index) {
    XeTabPage* page = GetPage(index);
    if (!page) return 0;
    if (m_pTabWindow) m_pTabWindow->DeleteTabItem(index);
    page->Xe_Component::DestroyComponent();
    m_pages.erase(m_pages.begin() + index);
    UnwrapPage(page);
    delete page;
    // An index that now equals the number of pages left steps back by one: 2 with two pages left
    // becomes 1, and 0 with none left becomes -1.
    const int shown = xe_tab::ShownAfterDelete(GetCurrentIndex(), (int)m_pages.size());
    SetTabIndexValue(shown);
    return 1;
}

// Returns 1 after a move and 0 when it is refused. The buttons and m_pages go through the same
// steps. For A B C D, moving 0 to 2 gives A B C A D and then B C A D; moving 3 to 1 gives A D B C
// D and then A D B C.
int Xe_Tab::MovePage(int from, int to) {
    if (IsInit() || !GetPage(from) || !m_pTabWindow || from >= m_pTabWindow->GetItemCount()) return 0;
    to = xe_tab::MoveTarget(to, (int)m_pages.size());
    XeTabPage* page = m_pages[from];
    // Has to be read before the buttons change, since the copy and the deletion below shift the
    // indices.
    const int selected = m_pTabWindow->GetCurSel();
    const Xe_WString text = page->GetText();
    const Xe_WString imageId = page->GetImageID();
    // A copy goes in beside the target first, then the original comes out.
    if (from <= to) {
        m_pTabWindow->InsertTabItem(page, &text, imageId, 0, to + 1);
        m_pTabWindow->DeleteTabItem(from);
    } else {
        m_pTabWindow->InsertTabItem(page, &text, imageId, 0, to);
        m_pTabWindow->DeleteTabItem(from + 1);
    }
    xe_tab::MoveEntry(m_pages, from, to);
    // The same page stays selected under its new number: with page 1 selected, moving 0 to 2 makes
    // it page 0.
    m_pTabWindow->SelectTab(xe_tab::SelectionAfterMove(from, to, selected));
    return 1;
}

// ---- selection

int Xe_Tab::GetCurrentIndex() const {
    // At design time the design index counts. At run time the window's pending index is used,
    // which may be ahead of the confirmed selection; the stored index answers while the tab is
    // being made, has no selection or has no window.
    return IsDesignTime() ? GetDesignIndexValue()
                          : (IsInit() || m_nTabIndex < 0 || !m_pTabWindow ? m_nTabIndex
                                                                          : m_pTabWindow->GetPendingIndex());
}

int Xe_Tab::GetDesignIndexValue() const {
    if (IsInit() || m_nTabIndex < 0 || !m_pTabWindow) return m_nTabIndex;
    return IsDesignTime() ? m_pTabWindow->GetDesignIndex() : -1;
}

LONG Xe_Tab::SetTabIndexValue(int index) {
    // While the tab is being made or drawing is off, the index is stored without a check and
    // without a real selection. OnCreateComponent applies the stored one later.
    if (IsInit() || !GetRedraw() || !m_pTabWindow) {
        m_nTabIndex = index;
        if (m_pTabWindow) m_pTabWindow->SetCurrentIndex(index);
        return 0;
    }
    const std::weak_ptr<int> alive = m_life;
    const int selected = m_pTabWindow->SelectTab(index);
    if (alive.expired()) return 0;
    // Only an answer of 1 from the window lets the index be stored; any other one is reported as a
    // bad index and m_nTabIndex keeps its value.
    if (selected == 1) {
        m_nTabIndex = index;
        return 0;
    }
    Xe_WString value;
    value.Set(index);
    return Tell(XE_TAB_BAD_INDEX, {m_strID, Xe_WString(u"Index"), value});
}

LONG Xe_Tab::SetDesignIndexValue(int index) {
    if (IsInit() || !GetRedraw() || (m_pTabWindow && m_pTabWindow->SelectDesignTab(index))) {
        m_nTabIndex = index;
        return 0;
    }
    Xe_WString value;
    value.Set(index);
    return Tell(XE_TAB_BAD_INDEX, {m_strID, Xe_WString(u"DesignIndex"), value});
}

// Follows the run-time rule of GetCurrentIndex at design time too, so this property does not show
// the design index.
LONG Xe_Tab::get_TabIndex(const Xe_VariantList*, Xe_Variant& result) {
    const int index = IsInit() || m_nTabIndex < 0 || !m_pTabWindow ? m_nTabIndex : m_pTabWindow->GetPendingIndex();
    return XeComAnswer(result, index);
}

LONG Xe_Tab::set_TabIndex(const Xe_VariantList*, const Xe_Variant& value) {
    return SetTabIndexValue((int)value.ToInteger());
}

// ---- methods

LONG Xe_Tab::method_DeleteTab(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 1) return TooFew(u"deletetab");
    result = (LONG)DeletePage((int)args->GetItemNN(0)->ToInteger());
    return 0;
}

LONG Xe_Tab::method_InsertTab(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 1) return TooFew(u"InsertTab(strID[,nIdx[,strURL[,strText[,strImage]]]])");
    // A missing argument reads as an empty text, which InsertPage then leaves out for the URL and
    // the image.
    auto text = [&](int i) { return args->Count() > i ? args->GetItemNN(i)->ToString() : Xe_WString(); };
    int index = args->Count() > 1 ? (int)args->GetItemNN(1)->ToInteger() : -1;
    const LONG code = InsertPage(text(0), text(2), text(3), text(4), index);
    // A failed insertion reaches the script as the value -1, while the call itself still counts as
    // successful.
    result = (LONG)(code == 0 ? index : -1);
    // A tab whose contents were never loaded has not left the idle state; inserting a page by
    // script makes it count as started.
    if (m_nLoadState == XE_CONTAINER_IDLE) {
        m_nLoadState = XE_CONTAINER_STARTED;
        m_bFormBuilt = 1;
    }
    return 0;
}

// The point is in the strip's client coordinates. Without a window the answer is -1.
LONG Xe_Tab::method_GetIndex(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 2) return TooFew(u"GetIndex(nXPos,nYPos)");
    const POINT point{(LONG)args->GetItemNN(0)->ToInteger(), (LONG)args->GetItemNN(1)->ToInteger()};
    result = (LONG)(m_pTabWindow ? m_pTabWindow->HitTest(point) : -1);
    return 0;
}

LONG Xe_Tab::method_GetItem(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 1) return TooFew(u"getitem(index)");
    if (XeTabPage* page = GetPage((int)args->GetItemNN(0)->ToInteger()))
        result.SetObject(page->GetOwnerContainer(), page, page);
    return 0;
}

LONG Xe_Tab::method_MoveTab(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() != 2) return TooFew(u"MoveTab(nFromIdx,nToIdx)");
    result = (LONG)MovePage((int)args->GetItemNN(0)->ToInteger(), (int)args->GetItemNN(1)->ToInteger());
    return 0;
}

LONG Xe_Tab::SetCommand(const Xe_WString& command, const Xe_VariantList*) {
    const int code = (int)command.ToInteger();
    switch (code) {
    case XE_TAB_COMMAND_ADD: {
        int index = -1;
        return InsertPage(MakeUniqueTabID(), Xe_WString(), Xe_WString(), Xe_WString(), index);
    }
    case XE_TAB_COMMAND_DELETE: {
        const int i = IsInit() ? m_nTabIndex : GetCurrentIndex();
        XeTabPage* page = GetPage(i);
        if (!page) return -1;
        if (i == m_nTabIndex) m_nTabIndex = -1;
        if (m_pTabWindow) m_pTabWindow->DeleteTabItem(i);
        UnwrapPage(page);
        page->Xe_Component::DestroyComponent();
        m_pages.erase(m_pages.begin() + i);
        delete page;
        // Unlike DeletePage, which stays near the deleted page, the command goes to the first
        // page, or to -1 when none is left.
        SetTabIndexValue(m_pages.empty() ? -1 : 0);
        return 0;
    }
    case XE_TAB_COMMAND_NEXT:
    case XE_TAB_COMMAND_PREV: {
        const int count = (int)m_pages.size();
        if (count == 0) return 0;
        // The step wraps at both ends: with three pages, next from 2 gives 3 and so 0, and
        // previous from 0 gives -1 and so 2.
        int i = GetCurrentIndex() + (code == XE_TAB_COMMAND_NEXT ? 1 : -1);
        if (i >= count) i = 0;
        if (i < 0) i = count - 1;
        auto set = [&](int at) { return IsDesignTime() ? SetDesignIndexValue(at) : SetTabIndexValue(at); };
        const std::weak_ptr<int> alive = m_life;
        LONG r = set(i);
        if (alive.expired()) return 0;
        // When the next page cannot be selected, the first one is tried instead; a failed step
        // back is simply returned.
        if (r != 0 && code == XE_TAB_COMMAND_NEXT) r = set(0);
        if (!alive.expired() && r == 0) Redraw(1);
        return r;
    }
    default:
        return -2;
    }
}

// ---- layout and fonts

LONG Xe_Tab::_MoveWindow(int left, int top, int width, int height) {
    const RECT old = m_rect;
    m_rect = RECT{left, top, left + width, top + height};
    return OnMoveWindow(m_rect, old);
}

LONG Xe_Tab::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    // The base class acts on the new rectangle first, then each page is placed again in the strip.
    const LONG result = Xe_Component::OnMoveWindow(newRect, oldRect);
    if (m_pTabWindow && m_pTabWindow->m_hWnd)
        for (int i = 0, n = (int)m_pages.size(); i < n; ++i) m_pTabWindow->PlacePage(i);
    return result;
}

LONG Xe_Tab::ChangeFont() {
    // The strip gets its new font before the pages are placed, because the height of a system tab
    // control's buttons depends on its font. A hidden tab skips the message, but its pages still
    // change their fonts.
    MakeFont();
    if (!IsInit() && m_bVisible && m_pTabWindow && m_pTabWindow->m_hWnd)
        m_pTabWindow->SendMessage(WM_SETFONT, (WPARAM)m_hFont, 1);
    for (int i = 0, n = (int)m_pages.size(); i < n; ++i) {
        m_pages[i]->ChangeFont();
        if (m_pTabWindow) m_pTabWindow->PlacePage(i);
    }
    return 0;
}

LONG Xe_Tab::ChangeFixedFont() {
    for (XeTabPage* page : m_pages) page->ChangeFixedFont();
    return 0;
}

LONG Xe_Tab::OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                     const Xe_Variant& value) {
    if (!IsInit() && m_pTabWindow && m_pTabWindow->m_hWnd) {
        RECT r = GetRect();
        if (HWND parent = GetParentWnd()) ::InvalidateRect(parent, &r, TRUE);
    }
    // Both font names return early because ChangeFont and ChangeFixedFont already visit each page.
    // A style change renews the tab's own font and then falls through to the loop, so the pages
    // hear of it as well.
    if (name.CompareNoCase(u"FONT") == 0) return ChangeFont();
    if (name.CompareNoCase(u"FixedFont") == 0) return ChangeFixedFont();
    if (name.CompareNoCase(u"Style") == 0) {
        MakeFont();
        if (m_pTabWindow && m_pTabWindow->m_hWnd) m_pTabWindow->SendMessage(WM_SETFONT, (WPARAM)m_hFont, 1);
    }
    for (XeTabPage* page : m_pages) page->OnAmbientPropertyChange(name, flag, args, value);
    return 0;
}

void Xe_Tab::MakeSelectFont() {
    if (!m_pContainer) return;
    // GetFont works on a copy, so the stored description of the selected font keeps its own
    // values.
    Xe_FontInfo font = m_selectFont;
    GetFont(font, 1);
    m_hSelectFont = m_pContainer->CreateFontW(font);
}

void Xe_Tab::ReleaseSelectFont() {
    if (m_hSelectFont && m_pContainer) m_pContainer->DestroyFont(m_hSelectFont);
    // OnCreateComponent makes this font only when the handle is null, so clearing it lets a new
    // creation build another one.
    m_hSelectFont = nullptr;
}

// ---- the end

LONG Xe_Tab::OnDestroyComponent() {
    // The pages go while the strip still exists, and the window goes last. Since m_pTabWindow is
    // null afterwards, the destructor finds no window to release again.
    if (m_pContainer) m_pContainer->UnRegisterChildContainer(this);
    DestroyPages();
    ReleaseSelectFont();
    if (Xe_TabWin32* window = m_pTabWindow) {
        // Both pointers are cleared before the window is destroyed, so a method reached through
        // its last messages sees a tab without a window. Orphan comes before DestroyWindow for the
        // same reason, and window is not used after Discard.
        m_pTabWindow = nullptr;
        m_pWnd = nullptr;
        window->Orphan();
        if (window->m_hWnd) {
            SetWindowRgn(window->m_hWnd, nullptr, FALSE);
            window->DestroyWindow();
        }
        window->Discard();
    }
    return 0;
}

Xe_Tab::~Xe_Tab() {
    // After OnDestroyComponent the lists are empty and the window is gone, so little is left to
    // do; the window block serves a tab that still has one.
    m_formDocument.Clear();
    std::vector<XeTabPage*>().swap(m_pages);
    for (int i = m_components.Count() - 1; i >= 0; --i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        if (wrapper) wrapper->m_pComponent = nullptr;
        delete wrapper;
    }
    m_components.Clear();
    m_tabOrder.Clear();
    if (Xe_TabWin32* window = m_pTabWindow) {
        m_pTabWindow = nullptr;
        m_pWnd = nullptr;
        window->Orphan();
        if (window->m_hWnd) window->DestroyWindow();
        window->Discard();
    }
}

// ---- identity, drag and drop

int Xe_Tab::IsValidComponent(Xe_Object* component) const {
    // Only addresses are compared here, so this tab does not read from the object in question. If
    // it is neither the tab nor one of its pages, the parent container is asked, and the test
    // against this prevents endless recursion.
    if (!component) return 0;
    if (component == static_cast<const Xe_Object*>(this)) return 1;
    for (XeTabPage* page : m_pages)
        if (component == static_cast<Xe_Object*>(page)) return 1;
    Xe_Container* parent = dynamic_cast<Xe_Container*>(const_cast<Xe_Tab*>(this)->GetParentCtx());
    return parent && parent != this ? parent->IsValidComponent(component) : 0;
}

Xe_Object* Xe_Tab::FindCompObject(const Xe_WString& name) {
    return FindPage(name);
}

void Xe_Tab::GetExtraDropArgument(Xe_VariantList& args, POINT point) {
    // The point is in screen coordinates, so it is converted for the strip but compared directly
    // with the page's window rectangle. A button under it gives its index, the current page's area
    // gives the current index, and anything else gives -1.
    int index = -1;
    if (m_pTabWindow && m_pTabWindow->m_hWnd) {
        POINT client = point;
        ::ScreenToClient(m_pTabWindow->m_hWnd, &client);
        index = m_pTabWindow->HitTest(client);
        if (index < 0) {
            XeTabPage* page = GetCurrentPage();
            RECT r{};
            if (page && page->GetHandle() && ::GetWindowRect(page->GetHandle(), &r) && PtInRect(&r, point))
                index = GetCurrentIndex();
        }
    }
    args.Add(Xe_Variant((LONG)index));
}

LONG Xe_Tab::OnLoadCompleted(const Xe_WString&, int, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Tab::OnFail(const Xe_WString&, int, const Xe_WString&) {
    return 0;
}

void Xe_Tab::GetWindowRect(RECT& rect) {
    if (m_pTabWindow && m_pTabWindow->m_hWnd) ::GetWindowRect(m_pTabWindow->m_hWnd, &rect);
}

// ---- the focus walk

Xe_Component* Xe_Tab::GetFirstComponent(int) {
    return m_pTabWindow ? this : nullptr;
}

// The last page in the list is used, whether selected or not. With deep 1 the answer is its
// innermost last component, or the page itself when it has none.
Xe_Component* Xe_Tab::GetLastComponent(int deep) {
    if (!m_pTabWindow || m_pages.empty()) return nullptr;
    XeTabPage* last = m_pages.back();
    if (deep == 1)
        if (Xe_Component* inside = last->GetLastComponent(1)) return inside;
    return last;
}

Xe_Component* Xe_Tab::GetCurrentComponent(int deep) {
    if (!m_pTabWindow) return nullptr;
    const HWND focus = m_pTabWindow->GetFocusChild();
    // The window remembers a plain handle, which may belong to a window destroyed since.
    if (!focus || !::IsWindow(focus)) return nullptr;
    if (focus == m_pTabWindow->m_hWnd) return this;
    XeTabPage* page = FocusedPage();
    return page && deep == 1 ? page->GetCurrentComponent(1) : page;
}

// Null has two meanings for the callers: the strip itself has the focus, or no page's window
// matches it.
XeTabPage* Xe_Tab::FocusedPage() const {
    const HWND focus = m_pTabWindow ? m_pTabWindow->GetFocusChild() : nullptr;
    if (!focus || focus == m_pTabWindow->m_hWnd) return nullptr;
    for (int i = (int)m_pages.size() - 1; i >= 0; --i)
        if (m_pages[i]->GetHandle() == focus) return m_pages[i];
    return nullptr;
}

// The walk goes from the strip to the selected page and from there through its components. Null
// means the tab has nothing further.
Xe_Component* Xe_Tab::GetNextComponent(int deep) {
    if (!m_pTabWindow) return nullptr;
    const bool container = deep == 1;
    if (XeTabPage* from = FocusedPage())
        return container && from->GetComponentStyle() == XE_COMSTYLE_CONTAINER ? from->GetNextComponent(1)
                                                                             : nullptr;
    XeTabPage* page = GetPage(m_pTabWindow->GetCurSel());
    if (!page) return nullptr;
    if (container && page->GetComponentStyle() == XE_COMSTYLE_CONTAINER) return page->GetFirstComponent(1);
    return page;
}

// Going back, the components of the focused page come first and then the strip. With no page
// focused there is nothing before the strip inside the tab, so the answer is null.
Xe_Component* Xe_Tab::GetPrevComponent(int deep) {
    if (!m_pTabWindow) return nullptr;
    XeTabPage* from = FocusedPage();
    if (!from) return nullptr;
    if (deep == 1)
        if (Xe_Component* before = from->GetPrevComponent(1)) return before;
    return this;
}

// Direction 1 goes forward and 0 back. From the strip, forward leads to the selected page's
// window; from that window, back leads to the strip and forward asks the parent form for what
// follows the tab. Any other window is left to the page to resolve.
HWND Xe_Tab::GetNextTabComponent(HWND hwnd, int direction) {
    if (!m_pTabWindow) return nullptr;
    const HWND control = m_pTabWindow->m_hWnd;
    XeTabPage* page = GetPage(m_pTabWindow->GetCurSel());
    const HWND pageWnd = page ? page->GetHandle() : nullptr;
    if (hwnd == control) return direction == 1 ? pageWnd : nullptr;
    if (hwnd && hwnd == pageWnd) {
        if (direction == 0) return control;
        Xe_Form* parent = dynamic_cast<Xe_Form*>(GetParentCtx());
        return parent && parent != this ? parent->GetNextTabComponent(control, 1) : nullptr;
    }
    return page ? page->GetNextTabComponent(hwnd, direction) : nullptr;
}

HWND Xe_Tab::GetFocusedHwnd() {
    return m_pTabWindow ? m_pTabWindow->GetFocusChild() : nullptr;
}

void Xe_Tab::SetFocuseHwnd(HWND hwnd) {
    if (!m_pTabWindow) return;
    const HWND control = m_pTabWindow->m_hWnd;
    // Has to be read before SetFocusChild below replaces it; it later tells a move within the tab
    // from an arrival.
    const HWND previous = m_pTabWindow->GetFocusChild();
    Xe_Container* parent = m_pContainer;
    // A window that is neither the strip nor inside it means the focus is leaving: a tab with
    // pages fires its event, and the parent then gets the handle as it is.
    if (!(hwnd == control || (hwnd && ::IsChild(control, hwnd)))) {
        if (!m_pages.empty()) {
            Xe_PlatformGlobal* global = GetPlatformGlobal();
            const std::weak_ptr<int> alive = m_life;
            if (global) global->m_nFocusState |= 1;
            FireEvent(99906, nullptr, nullptr);
            if (alive.expired()) return;
            if (global) global->m_nFocusState &= ~1u;
        }
        if (parent) parent->SetFocuseHwnd(hwnd);
        return;
    }
    m_pTabWindow->SetFocusChild(hwnd);
    if (!parent) return;
    Xe_Form* outer = dynamic_cast<Xe_Form*>(parent);
    if ((m_nDialogState & 1) && outer && (outer->GetDialogState() & 1) &&
        parent->GetFocusedHwnd() == control) {
        // The focus was already inside the tab, so neither the event nor a message to the parent
        // is needed.
        if (previous == control || (previous && ::IsChild(control, previous))) return;
        if (!m_pages.empty()) {
            const std::weak_ptr<int> alive = m_life;
            FireEvent(99905, nullptr, nullptr);
            if (alive.expired()) return;
        }
        // The parent is given the strip's handle instead of the inner window, so it sees the tab
        // as a single child; the exact window stays with SetFocusChild.
        parent->SetFocuseHwnd(hwnd ? control : nullptr);
        return;
    }
    // The bit is set before the parent and the event are called, so a nested call already sees the
    // tab as active. The event comes last because it may end the tab, and no member is used after
    // it.
    m_nDialogState |= 1;
    parent->SetFocuseHwnd(hwnd ? control : nullptr);
    FireEvent(99905, nullptr, nullptr);
}
