// Control containment: the container a window keeps for the controls placed in
// it, and the site each control gets (client, in-place, windowless in-place and
// control site, the ambient properties, the event connection).
//
// Events: the site advises a sink on the control's first outgoing interface other
// than property notifications; each call becomes an AFX_EVENT offered as
// OnCmdMsg(id, CN_EVENT, &event, null) first to the control's window object,
// then to the container window; the control's call answers the record's
// m_hResult (S_OK when nobody took it).
// Ambient properties: the site's IDispatch answers property gets through the
// container window's OnAmbientProperty; unanswered ones are DISP_E_MEMBERNOTFOUND.
// Windowless controls: the container draws each visible one (IViewObject::Draw at
// its rectangle) after the container window's own painting, and on request
// (OnPaint) into a given device context.
#pragma once

#include <vector>

#include "xeport/mfc.h"
#include "xeport/ocidl.h"
#include "xeport/oleobject.h"

class XE_PORT_MFC_API COleControlContainer {
public:
    explicit COleControlContainer(CWnd* wnd);
    virtual ~COleControlContainer();
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    // The defaults a container answers for ambient properties it has no own value
    // for: user mode, not UI-dead, no hatching or grab handles, not the default
    // button, clipping, message reflection and mnemonics on, the user's locale,
    // the system's window colours and the default font of objects. FALSE for
    // every other one.
    virtual BOOL GetAmbientProp(COleControlSite* site, DISPID id, VARIANT* value);
    // Draws every visible windowless control into the device context.
    virtual void OnPaint(HDC dc);
    // Tells every control that offers IOleControl that an ambient property changed.
    void BroadcastAmbientPropertyChange(DISPID id);

    COleControlSite* FindItem(UINT id) const;
    // The site of the control whose own window that is; null for none.
    COleControlSite* FindSiteOfWindow(HWND window) const;
    int GetSiteCount() const { return (int)m_sites.size(); }
    COleControlSite* GetSite(int i) const { return m_sites[(size_t)i]; }
    BOOL HasWindowlessControls() const;

    // The window objects' bookkeeping of their sites.
    void AddSite(COleControlSite* site) { m_sites.push_back(site); }
    void RemoveSite(COleControlSite* site);

    // The document the controls are placed in, when the container is one (a web page
    // answers IID_IHTMLDocument2 on it): every site's GetContainer hands it out. Null,
    // the default, answers E_NOINTERFACE. The container keeps one reference.
    void SetDocument(IOleContainer* document);
    IOleContainer* GetDocument() const { return m_pDocument; }

    CWnd* m_pWnd;

private:
    std::vector<COleControlSite*> m_sites;
    IOleContainer* m_pDocument = nullptr;
};

class XE_PORT_MFC_API COleControlSite {
public:
    explicit COleControlSite(COleControlContainer* container);
    virtual ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // Creates, loads, connects and activates the control for the window object
    // (see CWnd::CreateControl); a failure leaves nothing of it.
    virtual HRESULT CreateControl(CWnd* wndCtrl, REFCLSID clsid, LPCWSTR windowName, DWORD style,
                                  const RECT& rect, UINT id, CFile* persist, BOOL storage);
    // Disconnects the events, deactivates the control (it destroys its window),
    // closes it and takes its site back; releases every reference held.
    virtual void DestroyControl();
    // Offers an event to the control's window object, then to the container window.
    virtual BOOL OnEvent(AFX_EVENT* event);

    // Places the control (container client coordinates).
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    // Shows or hides it (a windowless one by its style bit and a repaint).
    BOOL ShowWindow(int cmd);
    BOOL IsVisible() const;
    // Draws a windowless control into the device context at its rectangle.
    HRESULT Draw(HDC dc);
    // The site's own interface for the control's calls (no reference added).
    IUnknown* GetSiteUnknown() const;

    COleControlContainer* m_pCtrlCont;
    CWnd* m_pWndCtrl = nullptr;
    IUnknown* m_pObject = nullptr; // one reference
    IOleObject* m_pOleObject = nullptr;
    IOleInPlaceObject* m_pInPlaceObject = nullptr;
    HWND m_hWnd = nullptr; // the control's own window; null while windowless
    UINT m_nID = 0;
    RECT m_rect{};
    DWORD m_dwStyle = 0;
    DWORD m_dwMiscStatus = 0;
    BOOL m_bWindowless = FALSE;
    BOOL m_bInPlaceActive = FALSE;

private:
    struct Site;
    struct Sink;
    void Disconnect();
    Site* m_site = nullptr;
    Sink* m_sink = nullptr;
    IConnectionPoint* m_pEventPoint = nullptr;
    DWORD m_dwEventCookie = 0;
    friend struct Site;
};
