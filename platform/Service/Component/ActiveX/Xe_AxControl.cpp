// The hosting window of a form's control and the property bag that collects
// the values a control saves as its defaults.
#include "XePlatformLib/Xe_AxControl.h"

#include "XePlatformLib/Xe_AxComponent.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_StrFunc.h"

// Control events arriving from MFC go to the component's dispatch wrapper, and other commands
// follow the normal CWnd route. The bag works on the component's property list: its constructor
// marks each record as not browsable, and a Write from the control stores a default text and marks
// that record browsable again. A record still unmarked after a save is therefore one for which no
// default was taken.
IMPLEMENT_DYNCREATE(Xe_AxControl, CWnd)

BEGIN_MESSAGE_MAP(Xe_AxControl, CWnd)
END_MESSAGE_MAP()

Xe_AxControl::Xe_AxControl() : m_pClassWrap(nullptr) {}

Xe_AxControl::~Xe_AxControl() = default;

BOOL Xe_AxControl::CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, CWnd* parent,
                                 UINT id, BOOL storage) {
    return CWnd::CreateControl(clsid, nullptr, style, rect, parent, id, nullptr, storage);
}

BOOL Xe_AxControl::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Until m_pClassWrap is set, events fall through to CWnd.
    if (code == CN_EVENT && m_pClassWrap && extra) {
        // Whatever the framework routes here counts as an event of its identifier.
        auto* event = static_cast<AFX_EVENT*>(extra);
        const HRESULT hr = m_pClassWrap->InvokeEvent(event->m_dispid, event->m_pDispParams,
                                                     nullptr, event->m_pExcepInfo,
                                                     event->m_puArgError);
        // An event nobody implements must not look like a failure to the control, so E_NOTIMPL
        // becomes S_OK.
        event->m_hResult = hr == E_NOTIMPL ? S_OK : hr;
        return TRUE;
    }
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- the property bag

Xe_PropertyBag::Xe_PropertyBag(Xe_AxComponent* owner, Xe_AxPropInfoList* props)
    : m_nRef(1), m_pOwner(owner), m_pProps(props) {
    for (int i = 0; props && i < props->Count(); ++i) (*props)[i]->m_bBrowsable = 0;
}

Xe_PropertyBag::~Xe_PropertyBag() = default;

HRESULT Xe_PropertyBag::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IPropertyBag))
        return E_NOINTERFACE;
    *ppv = static_cast<IPropertyBag*>(this);
    AddRef();
    return S_OK;
}

ULONG Xe_PropertyBag::AddRef() {
    return ++m_nRef;
}

ULONG Xe_PropertyBag::Release() {
    // Reaching zero deletes nothing, so the bag's creator must end its life.
    return m_nRef ? --m_nRef : 0;
}

HRESULT Xe_PropertyBag::Read(LPCOLESTR, VARIANT*, IErrorLog*) {
    return S_OK;
}

HRESULT Xe_PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    if (!name || !value) return E_POINTER;
    if (!m_pProps) return S_OK;
    Xe_AxPropInfo* record = nullptr;
    for (int i = 0; i < m_pProps->Count() && !record; ++i) {
        Xe_AxPropInfo* p = (*m_pProps)[i];
        if (xe_stricmpW(p->m_strName.IsEmpty() ? u"" : (const WCHAR*)p->m_strName, name) == 0)
            record = p;
    }
    // Unknown names and records with m_nDownload set still report success, which lets the control
    // go on saving.
    if (!record || record->m_nDownload) return S_OK;
    Xe_Variant converted;
    ComVariantToXeVariant(m_pOwner, &record->m_valueType,
                          m_pOwner ? &m_pOwner->m_classWrap.m_enumList : nullptr, *value,
                          converted);
    // An object has no text form to keep as a default, so its record stays not browsable.
    if (converted.vt != XE_VAR_OBJECT) {
        record->m_strDefault = converted.ToString();
        record->m_bBrowsable = 1;
    }
    return S_OK;
}
