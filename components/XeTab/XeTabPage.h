// XeTabPage: one page of a tab, a div the tab makes for a page element or for
// InsertTab (it has no type name of its own). Beyond the div it carries what its
// button shows (Text, or an expression whose value becomes the Text, and an image),
// a Title, and a Url whose form loads only when the page is first shown.
#pragma once

#include "XeComCtl/Xe_ComTables.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "components/XeDiv/Xe_Div.h"
#include "XeScriptLib/Xe_Expr.h"

class Xe_Tab;

class XeTabPage : public Xe_Div {
public:
    explicit XeTabPage(Xe_Tab* owner = nullptr);
    ~XeTabPage() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // The tab shows and hides page windows; the page's own Visible does not.
    LONG OnSetVisible(int visible) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG OnCreateComponentCompleted() override;
    LONG OnDownLoadCompleted() override;
    LONG CanStartScript() override;
    LONG SaveXML(Xe_DOMElement& parent, const Xe_WString& tag) override;
    void GetWorkArea(SIZE& size) override;
    LONG OnLoadScript(Xe_CommParam* job) override;

    // Shows or hides the page; the first show starts the load of its Url.
    void ShowPage(int show);
    // 1 when the page holds its tab's script start back no longer.
    int IsPageReady();

    Xe_Tab* GetOwnerTab() const { return m_pOwnerTab; }
    const Xe_WString& GetImageID() const { return m_strImageID; }
    int GetImageEdgeWidth() const { return m_nImageEdgeWidth; }
    // A tab page stretches its image over the width only; a page that also takes a
    // row height answers it here.
    virtual int GetImageEdgeHeight() const { return 0; }
    // A negative edge makes the tab take the edge off its button sizes.
    bool HasNegativeEdge() const { return m_nImageEdgeWidth < 0 || GetImageEdgeHeight() < 0; }
    const Xe_WString& GetUrlText() const { return m_strFormURL; }
    int IsPageLoaded() const { return m_bPageLoaded; }
    void SetPageLoaded() { m_bPageLoaded = 1; }
    // The URLs queued for the next load, in order.
    const Xe_WStrList& QueuedUrls() const { return m_urlQueue; }
    // Hands the page the script functions bound to its tab's mouse buttons.
    void CopyTabMouseHandlers();

    // DomainID, Visible and Contents are read through the component base.
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Expr);
    XE_COM_DECLARE_SET(Expr);
    XE_COM_DECLARE_SET(Visible);
    XE_COM_DECLARE_GET(Url);
    XE_COM_DECLARE_SET(Url);
    XE_COM_DECLARE_SET(Contents);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(ImageID);
    XE_COM_DECLARE_SET(ImageID);
    XE_COM_DECLARE_GET(ImageEdgeWidth);
    XE_COM_DECLARE_SET(ImageEdgeWidth);
    XE_COM_DECLARE_GET(Selected);
    XE_COM_DECLARE_SET(Selected);
    XE_COM_DECLARE_GET(Title);
    XE_COM_DECLARE_SET(Title);
    XE_COM_DECLARE_GET(ToolTipFont);
    XE_COM_DECLARE_SET(ToolTipFont);

private:
    // The domain's text and enable value, or the plain Text, on the button.
    void ApplyDomain();
    // Forgets every script function bound to the page's events.
    void DropEventBindings();

    Xe_Tab* m_pOwnerTab; // not owned
    int m_bPageLoaded = 0;
    int m_nSelectedValue = 0;
    Xe_WString m_strImageID;
    Xe_WString m_strTitle;
    int m_nImageEdgeWidth = 0;
    Xe_Expr m_textExpr;
    Xe_DatasetCtx m_exprContext;
};
