// The tab page: what its button shows, its Url loaded the first time it is shown,
// its contents, its domain and expression, readiness for the tab's script start and
// what it saves.
#include "components/XeTab/XeTabPage.h"

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComText.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "components/XeTab/Xe_Tab.h"

#include <cstdlib>

namespace {

// Takes a tab page from creation to saving. Creation either loads the Url at once, when the owner
// tab preloads, or leaves it to ShowPage, which loads on the first show; the download and script
// flags then feed CanStartScript and IsPageReady. A domain's text and an expression's value both
// go through set_Text, which has the owner tab rewrite the button. The owner may be null, so it is
// tested before use. New contents or a new Url outside design time first drop the handlers bound
// to the old ones.
bool IsNullUrl(const Xe_WString& url) {
    return url.CompareNoCase(u"null") == 0;
}

const WCHAR* const kMouseEvents[] = {u"OnMouseDown", u"OnMouseUp"};

} // namespace

XeTabPage::XeTabPage(Xe_Tab* owner)
    : m_pOwnerTab(owner), m_exprContext(nullptr, nullptr, nullptr, nullptr, nullptr) {}

XeTabPage::~XeTabPage() = default;

LONG XeTabPage::OnSetVisible(int) {
    return 0;
}

LONG XeTabPage::OnDefaultProperty() {
    // The page keeps the form's defaults, not the div's border.
    return Xe_Form::OnDefaultProperty();
}

// ---- creation and loading

LONG XeTabPage::OnCreateComponentCompleted() {
    XeComPrepareExpression(m_exprContext, m_pContainer, m_strDatasetID);
    if (m_pOwnerTab && m_pOwnerTab->GetPreLoad() && !m_strFormURL.IsEmpty()) {
        // A Url of "null", in any letter case, counts as set but names nothing to fetch: it is not
        // queued, while LoadForm still runs.
        if (!IsNullUrl(m_strFormURL)) m_urlQueue.Add(m_strFormURL);
        return LoadForm();
    }
    // A page added to a tab that has already started takes over the started state.
    if (m_pOwnerTab && m_pOwnerTab->GetLoadState() == XE_CONTAINER_STARTED)
        m_nLoadState = XE_CONTAINER_STARTED;
    // A page without Url has nothing to wait for until contents are given to it.
    if (m_strFormURL.IsEmpty()) m_bFormBuilt = 1;
    ApplyDomain();
    return 0;
}

LONG XeTabPage::OnDownLoadCompleted() {
    // The base class completes this page before the tab checks its pages, as this may be the last
    // one the tab waits for.
    const LONG result = Xe_Container::OnDownLoadCompleted();
    if (!m_strFormURL.IsEmpty() && m_pOwnerTab) m_pOwnerTab->CheckCompleted();
    return result;
}

LONG XeTabPage::OnLoadScript(Xe_CommParam* job) {
    // Set before the base class runs, so a call to IsPageReady or ShowPage during the script load
    // already finds the page loaded.
    m_bPageLoaded = 1;
    return Xe_Form::OnLoadScript(job);
}

// Without a download under way, an empty page is held back only while its state is
// XE_CONTAINER_LOADING, and a page with children waits until none of them blocks. With a download,
// a started page passes at once; otherwise everything must be loaded first, and then no child may
// block.
LONG XeTabPage::CanStartScript() {
    const bool loading = m_bDownloadStarted && !m_strFormURL.IsEmpty();
    if (!loading) {
        if (m_childList.Count() == 0) return m_nLoadState == XE_CONTAINER_LOADING ? 0 : 1;
        return AnyChildBlocks() ? 0 : 1;
    }
    if (m_nLoadState == XE_CONTAINER_STARTED) return 1;
    if (!IsLoadedAll()) return 0;
    return AnyChildBlocks() ? 0 : 1;
}

void XeTabPage::GetWorkArea(SIZE& size) {
    const RECT r = GetRect();
    // Absolute differences keep the size positive when the edges are reversed: left 110 and right
    // 10 still give a width of 100.
    size.cx = std::abs(r.right - r.left);
    size.cy = std::abs(r.bottom - r.top);
}

LONG XeTabPage::SaveXML(Xe_DOMElement& parent, const Xe_WString& tag) {
    Xe_DOMElement element;
    element.SetTag(tag);
    element.AddAttrStr(Xe_WString(u"Id"), m_strID, 1);
    Xe_NamedStrList attributes;
    // The result is only handed back to the caller; the element is built and added to the parent
    // whatever it is.
    const LONG result = ReqCache(attributes);
    for (int i = 0, n = attributes.Count(); i < n; ++i)
        if (const Xe_NamedStr* pair = attributes.GetItem(i)) element.AddAttrItem(*pair, 1);
    const Xe_XmlDOM* contents = GetContents();
    const Xe_DOMElement* first = nullptr;
    for (int i = 0, n = contents ? contents->Count() : 0; i < n && !first; ++i)
        if (contents->GetItem(i)->GetKind() >= XE_DOM_ELEMENT) first = contents->GetItem(i);
    if (first) {
        // A TabPage or Contents element at the root is only a wrapper, such as the one
        // set_Contents adds, so just its children are saved. Saving it too would put a second
        // wrapper inside the page's own element. Any other root is saved itself.
        if (first->GetTag().CompareNoCase(u"TabPage") != 0 && first->GetTag().CompareNoCase(u"Contents") != 0)
            element.AddChildElement(*first);
        else if (first->IsHaveChild())
            element.AppendChildElement(first->GetChildList());
    }
    parent.AddChildElement(element);
    return result;
}

// ---- showing and loading

void XeTabPage::ShowPage(int show) {
    // The window is touched only after initialisation and with redraw on. In the other case hiding
    // does nothing, but showing still goes on to the load below.
    if (!IsInit() && GetRedraw()) {
        if (m_pFormWnd && m_pFormWnd->GetSafeHwnd())
            ::ShowWindow(m_pFormWnd->GetSafeHwnd(), show ? SW_SHOW : SW_HIDE);
        if (!show) return;
    } else if (!show) {
        return;
    }
    // The first show loads the page's form; a page without Url or loaded already has
    // nothing to fetch.
    if (m_bDownloadStarted || m_bPageLoaded) return;
    if (m_strFormURL.IsEmpty() || (IsDesignTime() && !m_bDesignLoad)) return;
    if (!IsNullUrl(m_strFormURL)) m_urlQueue.Add(m_strFormURL);
    LoadForm();
}

// A page is ready in three cases, tested in turn: downloaded with its script and all parts loaded,
// having a Url whose download has not begun, or having no Url and passing CanStartScript. A page
// in the middle of its download fails all three and holds the tab back.
int XeTabPage::IsPageReady() {
    if (m_bDownloadStarted && m_bPageLoaded && IsLoadedAll()) return 1;
    // A lazy page not shown yet holds nothing back.
    if (!m_strFormURL.IsEmpty() && !m_bDownloadStarted) return 1;
    if (m_strFormURL.IsEmpty() && IsLoadedAll() && CanStartScript() == 1) return 1;
    return 0;
}

void XeTabPage::DropEventBindings() {
    m_eventList.Clear();
}

void XeTabPage::CopyTabMouseHandlers() {
    if (!m_pOwnerTab || IsDesignTime()) return;
    for (const WCHAR* name : kMouseEvents) {
        const Xe_WString function = m_pOwnerTab->GetEventFunction(Xe_WString(name));
        // An event the tab has no function for leaves the page's own binding as it is.
        if (!function.IsEmpty()) SetEventFunction(Xe_WString(name), function);
    }
}

// ---- properties

LONG XeTabPage::set_Visible(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = XeComIsTrue(value);
    if (on == m_bVisible) return 0;
    m_bVisible = on;
    // Making the page visible can start the load of its Url, as the tab's own call to ShowPage
    // does.
    ShowPage(on);
    return 0;
}

LONG XeTabPage::get_Url(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strFormURL);
}

LONG XeTabPage::set_Url(const Xe_VariantList* args, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // During initialisation the Url is only recorded; the load starts from
    // OnCreateComponentCompleted or ShowPage.
    if (IsInit()) {
        m_strFormURL = text;
        m_urlQueue.Add(text);
        return 0;
    }
    if (XeComSame(text, m_strFormURL)) return 0;
    // The handlers bound to the old form's functions mean nothing to the new one.
    if (!IsDesignTime()) DropEventBindings();
    // A page on view, or any page of a preloading tab, takes the new Url through the base class at
    // once; another page only stores and queues it.
    if (m_pOwnerTab && (m_pOwnerTab->GetPreLoad() || m_pOwnerTab->GetCurrentPage() == this))
        return Xe_Form::set_Url(args, value) < 0 ? 0 : 0;
    m_strFormURL = text;
    m_urlQueue.Add(text);
    return 0;
}

LONG XeTabPage::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (!IsDesignTime()) {
        // The added element gives the text a single root even when it holds several elements side
        // by side. SaveXML takes it off again.
        Xe_WString wrapped(u"<Contents>");
        wrapped += text;
        wrapped += u"</Contents>";
        text = wrapped;
    }
    // Contents given after initialisation replace the Url; with it empty, ShowPage finds nothing
    // to load over them.
    if (!IsInit()) m_strFormURL.Empty();
    if (!IsDesignTime()) DropEventBindings();
    SetContents(text);
    // Has to follow DropEventBindings, which would otherwise clear the handlers copied here.
    CopyTabMouseHandlers();
    return 0;
}

LONG XeTabPage::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strText);
}

LONG XeTabPage::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_strText)) return 0;
    m_strText = text;
    if (m_pOwnerTab) m_pOwnerTab->UpdatePageText(this);
    return 0;
}

LONG XeTabPage::get_ImageID(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strImageID);
}

LONG XeTabPage::set_ImageID(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_strImageID)) return 0;
    m_strImageID = text;
    // The tab measures the images of all its pages again, since the image replaced may have been
    // the largest.
    if (!IsInit() && m_pOwnerTab) m_pOwnerTab->UpdatePageImage(this);
    return 0;
}

LONG XeTabPage::get_ImageEdgeWidth(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nImageEdgeWidth);
}

LONG XeTabPage::set_ImageEdgeWidth(const Xe_VariantList*, const Xe_Variant& value) {
    const int width = (int)value.ToInteger();
    if (width == m_nImageEdgeWidth) return 0;
    m_nImageEdgeWidth = width;
    // The sign of the width matters to the tab: with FixedImage off, going from 0 to -1 makes it
    // take the edge off its button sizes.
    if (!IsInit() && m_pOwnerTab) m_pOwnerTab->UpdatePageImage(this);
    return 0;
}

LONG XeTabPage::get_Selected(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nSelectedValue);
}

LONG XeTabPage::set_Selected(const Xe_VariantList*, const Xe_Variant& value) {
    // Only the number is stored; the tab's current page does not change through it.
    m_nSelectedValue = (int)value.ToInteger();
    return 0;
}

LONG XeTabPage::get_Title(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strTitle);
}

LONG XeTabPage::set_Title(const Xe_VariantList*, const Xe_Variant& value) {
    if (IsDesignTime()) return 0;
    const Xe_WString text = value.ToString();
    if (!XeComSame(text, m_strTitle)) m_strTitle = text;
    return 0;
}

LONG XeTabPage::get_ToolTipFont(const Xe_VariantList* args, Xe_Variant& result) {
    return Xe_Div::get_ToolTipFont(args, result);
}

LONG XeTabPage::set_ToolTipFont(const Xe_VariantList* args, const Xe_Variant& value) {
    return Xe_Div::set_ToolTipFont(args, value);
}

LONG XeTabPage::set_DomainID(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_strDomainID)) return 0;
    m_strDomainID = text;
    ApplyDomain();
    return 0;
}

void XeTabPage::ApplyDomain() {
    // In design mode Text keeps the page's own value, and UpdatePageText looks up the domain's
    // text for the button.
    if (IsDesignTime() || m_strDomainID.IsEmpty()) {
        if (m_pOwnerTab) m_pOwnerTab->UpdatePageText(this);
        return;
    }
    const Xe_DomainElement* domain =
        m_pContainer ? m_pContainer->GetDomainElement(m_strDomainID) : nullptr;
    if (!domain) return;
    // An empty text or an enable value of -1 means the domain does not give one, and the page
    // keeps its own. An enable value of 0 is passed on.
    if (!domain->GetText().IsEmpty()) set_Text(nullptr, Xe_Variant(domain->GetText()));
    if (domain->GetEnable() != -1) set_Enable(nullptr, Xe_Variant((LONG)domain->GetEnable()));
}

LONG XeTabPage::get_Expr(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_textExpr.GetText());
}

LONG XeTabPage::set_Expr(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    m_textExpr.SetExpr(text);
    // Removing the expression leaves the last Text in place.
    if (text.IsEmpty()) return 0;
    XeComPrepareExpression(m_exprContext, m_pContainer, m_strDatasetID);
    Xe_Variant answer;
    m_textExpr.ExecExpr(&m_exprContext, answer);
    // A null answer empties the button text.
    const Xe_WString shown = XeComAnswerText(answer);
    if (!XeComSame(shown, m_strText) && GetRedraw()) set_Text(nullptr, Xe_Variant(shown));
    return 0;
}

// ---- saving

LONG XeTabPage::OnReqCache(Xe_NamedStrList& attributes) {
    if (!m_strImageID.IsEmpty()) XeComSave(attributes, u"ImageID", m_strImageID);
    if (m_nImageEdgeWidth != 0) XeComSave(attributes, u"ImageEdgeWidth", m_nImageEdgeWidth);
    // The height is 0 here, so it is saved only for a derived page that overrides
    // GetImageEdgeHeight.
    if (GetImageEdgeHeight() != 0) XeComSave(attributes, u"ImageEdgeHeight", GetImageEdgeHeight());
    if (!m_textExpr.GetText().IsEmpty()) {
        XeComSave(attributes, u"Expr", m_textExpr.GetText());
        // The button text comes from the expression: the last text it showed is not kept.
        attributes.DelStr(u"text");
    }
    return Xe_Div::OnReqCache(attributes);
}
