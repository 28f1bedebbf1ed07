// Identifiers of the embeddable-control interfaces, OleRun and the property frame.
#include <xeport/oleobject.h>
#include <xeport/htmlsite.h>
#include <xeport/urlmon.h>

#include <atomic>

// A const at namespace scope has internal linkage by default in C++. The extern "C" makes each
// identifier visible to other translation units under its unmangled name.
#define XE_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                            \
    extern "C" const GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
// Fills in the tail that the classic OLE interfaces share, so they differ in the first field
// alone: 0x00000112 becomes 00000112-0000-0000-C000-000000000046.
#define XE_OLE_GUID(name, l) XE_DEFINE_GUID(name, l, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)

XE_OLE_GUID(IID_IOleObject, 0x00000112);
XE_OLE_GUID(IID_IOleClientSite, 0x00000118);
XE_OLE_GUID(IID_IEnumOLEVERB, 0x00000104);
XE_OLE_GUID(IID_IOleWindow, 0x00000114);
XE_OLE_GUID(IID_IOleInPlaceObject, 0x00000113);
XE_OLE_GUID(IID_IViewObject, 0x0000010D);
XE_OLE_GUID(IID_IViewObject2, 0x00000127);
XE_OLE_GUID(IID_IOleInPlaceActiveObject, 0x00000117);
XE_OLE_GUID(IID_IParseDisplayName, 0x0000011A);
XE_OLE_GUID(IID_IOleContainer, 0x0000011B);
XE_DEFINE_GUID(IID_IHTMLDocument2, 0x332C4425, 0x26CB, 0x11D0, 0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01,
               0x19);
XE_DEFINE_GUID(IID_IPropertyPage, 0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
               0x07);
XE_DEFINE_GUID(IID_IPropertyPageSite, 0xB196B290, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
               0x1D, 0x07);
XE_DEFINE_GUID(IID_ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
               0x34, 0x1D, 0x07);

XE_OLE_GUID(IID_IOleInPlaceSite, 0x00000119);
XE_DEFINE_GUID(IID_IOleInPlaceSiteEx, 0x9C2CAD80, 0x3424, 0x11CF, 0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C,
               0xD6, 0xD8);
XE_DEFINE_GUID(IID_IOleInPlaceSiteWindowless, 0x922EADA0, 0x3424, 0x11CF, 0xB6, 0x70, 0x00, 0xAA,
               0x00, 0x4C, 0xD6, 0xD8);
XE_DEFINE_GUID(IID_IOleControlSite, 0xB196B289, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
               0x1D, 0x07);
XE_DEFINE_GUID(IID_IOleControl, 0xB196B288, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
               0x1D, 0x07);

// The URL monikers' callback interfaces.
#define XE_URLMON_GUID(name, l)                                                                   \
    XE_DEFINE_GUID(name, l, 0xBAF9, 0x11CE, 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B)
XE_URLMON_GUID(IID_IBinding, 0x79EAC9C0);
XE_URLMON_GUID(IID_IBindStatusCallback, 0x79EAC9C1);
XE_URLMON_GUID(IID_IAuthenticate, 0x79EAC9D0);
XE_URLMON_GUID(IID_IHttpNegotiate, 0x79EAC9D2);
XE_URLMON_GUID(IID_IWindowForBindingUI, 0x79EAC9D5);
XE_URLMON_GUID(IID_IHttpSecurity, 0x79EAC9D7);
XE_DEFINE_GUID(IID_IViewObjectEx, 0x3AF24292, 0x0C96, 0x11CE, 0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A,
               0xB8);
XE_DEFINE_GUID(IID_IOleInPlaceObjectWindowless, 0x1C2056CC, 0x5EF4, 0x101B, 0x8B, 0xC8, 0x00, 0xAA,
               0x00, 0x3E, 0x3B, 0x29);
XE_DEFINE_GUID(IID_IQuickActivate, 0xCF51ED10, 0x62FE, 0x11CF, 0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03,
               0x48, 0x36);

namespace {
// Null until SetPropertyFrameService installs a function. It is atomic so that one thread can
// replace it while another is opening a frame.
std::atomic<xeport::PropertyFrameService> g_frame{nullptr};
} // namespace

// Nothing is started here: a non-null object is simply reported as running.
STDAPI OleRun(LPUNKNOWN pUnknown) {
    return pUnknown ? S_OK : E_INVALIDARG;
}

STDAPI OleCreatePropertyFrame(HWND hwndOwner, UINT, UINT, LPCOLESTR lpszCaption, ULONG cObjects,
                              LPUNKNOWN* ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID lcid, DWORD,
                              LPVOID) {
    // The pointer is loaded once, so the null test and the call see the same function even if it
    // is replaced in between. Replacing does not wait for a call in progress, so an old service
    // must stay callable until its calls have returned. The position and the two reserved
    // arguments are not passed on.
    const xeport::PropertyFrameService service = g_frame.load();
    if (!service) return E_NOTIMPL;
    return service(hwndOwner, lpszCaption, cObjects, ppUnk, cPages, pPageClsID, lcid);
}

namespace xeport {
// Returns the service that was installed before, so a caller can put it back later. Passing null
// uninstalls, after which OleCreatePropertyFrame answers E_NOTIMPL.
PropertyFrameService SetPropertyFrameService(PropertyFrameService service) {
    return g_frame.exchange(service);
}
} // namespace xeport

// Follows the site to its container and asks that for IHTMLDocument2. A null site, a site without
// a container or a container that refuses the interface all give false.
bool xeport::SiteIsInHtmlDocument(IOleClientSite* site) {
    if (!site) return false;
    bool html = false;
    IOleContainer* container = nullptr;
    if (SUCCEEDED(site->GetContainer(&container)) && container) {
        IUnknown* document = nullptr;
        // Getting the interface is the whole test. The pointer is not used further, so its
        // reference is given back at once, and the container's after it.
        if (SUCCEEDED(container->QueryInterface(IID_IHTMLDocument2, (void**)&document)) && document) {
            html = true;
            document->Release();
        }
        container->Release();
    }
    return html;
}
