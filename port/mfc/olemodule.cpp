// The control module's start and end, and property pages.
#include <xeport/comreg.h>
#include <xeport/dialog.h>
#include <xeport/mfcctl.h>
#include <xeport/module.h>
#include <xeport/muldiv.h>
#include <xeport/resource.h>

#include <cstring>
#include <vector>

#include "port/mfc/faces.h"

// The module holding an object's class (olectl.cpp).
HINSTANCE XeModuleOfObject(const void* object);

// ---- the control module

BOOL XeUpdateControlRegistryPerUser(COleObjectFactory& factory, BOOL bRegister, UINT typeName,
                                    UINT bitmap, DWORD misc, REFGUID libId, WORD major, WORD minor) {
    if (!bRegister) return XeOleUnregisterClassPerUser(factory.GetClassID(), factory.GetProgID());
    if (!XeOleRegisterClassPerUser(factory.GetModule(), factory.GetClassID(), factory.GetProgID(),
                                   typeName, bitmap, 2, misc, libId, major, minor))
        return FALSE;
    struct Category {
        const CATID* id;
        const char16_t* description;
    };
    const Category categories[] = {
        {&CATID_SafeForScripting, u"Controls that are safely scriptable"},
        {&CATID_SafeForInitializing, u"Controls safely initializable from persistent data"}};
    // The class is already registered here, so a category that cannot be created or attached is
    // skipped and the result stays TRUE.
    for (const Category& c : categories)
        if (SUCCEEDED(XeCreateComponentCategoryPerUser(*c.id, c.description)))
            XeRegisterClassImplCategoryPerUser(factory.GetClassID(), *c.id);
    return TRUE;
}

COleControlModule::COleControlModule() = default;
COleControlModule::~COleControlModule() = default;

BOOL COleControlModule::InitInstance() {
    return TRUE;
}

int COleControlModule::ExitInstance() {
    return 0;
}

BOOL COleControlModule::Start() {
    if (m_bStarted) return m_bStartResult;
    // The handle comes from this object's own address, so the object must lie inside the module's
    // image, as a global does. The reference count is left unchanged, so there is nothing to free
    // later.
    if (!m_hInstance)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCWSTR)(const void*)this, &m_hInstance);
    // Set before InitInstance runs and kept even if it fails: a later Start returns the stored
    // result without a second attempt, and Stop still calls ExitInstance. After Stop, Start runs
    // InitInstance again.
    m_bStarted = TRUE;
    m_bStartResult = InitInstance();
    return m_bStartResult;
}

void COleControlModule::Stop() {
    if (!m_bStarted) return;
    ExitInstance();
    m_bStarted = FALSE;
}

// ---- property pages

struct COlePropertyPage::Impl {
    explicit Impl(COlePropertyPage* p) : page{p} {}
    ~Impl() {
        ReleaseObjects();
        if (site) site->Release();
    }
    void ReleaseObjects() {
        // Entries may be null, because SetObjects keeps a slot for an object without IDispatch.
        for (IDispatch* d : objects)
            if (d) d->Release();
        objects.clear();
    }

    struct Page final : IPropertyPage {
        COlePropertyPage* o;
        explicit Page(COlePropertyPage* p) : o(p) {}
        XE_FACE_UNKNOWN(o)
        HRESULT SetPageSite(IPropertyPageSite* s) override {
            Impl& m = *o->m_impl;
            // The new site gains its reference before the old one loses its own, so passing the
            // same site twice cannot drop it to zero in between.
            if (s) s->AddRef();
            if (m.site) m.site->Release();
            m.site = s;
            return S_OK;
        }
        HRESULT Activate(HWND parent, LPCRECT rect, BOOL) override {
            // A page holds one window at a time; Deactivate must come before another Activate.
            if (o->m_hWnd) return E_UNEXPECTED;
            const DLGTEMPLATE* tpl = (const DLGTEMPLATE*)xeport::ResourceBytes(
                o->GetResourceModule(), MAKEINTRESOURCEW(o->m_nIDTemplate), RT_DIALOG, nullptr);
            // A template missing from the module's resources is looked up a second time, by the
            // same id, through xeport.
            if (!tpl) tpl = xeport::FindDialogTemplate(MAKEINTRESOURCEW(o->m_nIDTemplate));
            if (!tpl || !o->CreateIndirect(tpl, CWnd::FromHandle(parent))) return E_FAIL;
            if (rect) o->MoveWindow(rect);
            return S_OK;
        }
        HRESULT Deactivate() override {
            if (o->m_hWnd) o->DestroyWindow();
            return S_OK;
        }
        HRESULT GetPageInfo(PROPPAGEINFO* info) override {
            if (!info) return E_POINTER;
            *info = PROPPAGEINFO{};
            info->cb = sizeof *info;
            const std::u16string caption = o->GetCaption();
            // The title is allocated with CoTaskMemAlloc because the caller frees it. The extra
            // character is the terminator: "Hi" takes 3 * 2 = 6 bytes.
            info->pszTitle = (LPOLESTR)CoTaskMemAlloc((caption.size() + 1) * sizeof(OLECHAR));
            if (!info->pszTitle) return E_OUTOFMEMORY;
            std::memcpy(info->pszTitle, caption.c_str(), (caption.size() + 1) * sizeof(OLECHAR));
            // The template's size in dialog units, at the dialog font's base units.
            const DLGTEMPLATE* tpl = (const DLGTEMPLATE*)xeport::ResourceBytes(
                o->GetResourceModule(), MAKEINTRESOURCEW(o->m_nIDTemplate), RT_DIALOG, nullptr);
            if (tpl) {
                const LONG units = GetDialogBaseUnits();
                // Horizontal dialog units are quarters of the base width and vertical ones eighths
                // of the base height. With base units of 8 by 16, a 180 by 90 template gives 360
                // by 180 pixels. Without a template the size stays zero.
                info->size.cx = MulDiv(tpl->cx, LOWORD(units), 4);
                info->size.cy = MulDiv(tpl->cy, HIWORD(units), 8);
            }
            return S_OK;
        }
        HRESULT SetObjects(ULONG count, IUnknown** unks) override {
            Impl& m = *o->m_impl;
            m.ReleaseObjects();
            for (ULONG i = 0; unks && i < count; ++i) {
                // Starts null so that a null entry or a failed query still fills its slot, keeping
                // indexes equal to the caller's. The reference gained by the query belongs to the
                // vector until ReleaseObjects.
                IDispatch* d = nullptr;
                if (unks[i]) unks[i]->QueryInterface(IID_IDispatch, (void**)&d);
                m.objects.push_back(d);
            }
            o->OnObjectsChanged();
            return S_OK;
        }
        HRESULT Show(UINT cmd) override {
            if (o->m_hWnd) o->ShowWindow((int)cmd);
            return S_OK;
        }
        HRESULT Move(LPCRECT rect) override {
            if (!rect) return E_POINTER;
            if (o->m_hWnd) o->MoveWindow(rect);
            return S_OK;
        }
        // S_FALSE is also a success code, so callers must compare with S_OK rather than use
        // SUCCEEDED.
        HRESULT IsPageDirty() override { return o->m_bDirty ? S_OK : S_FALSE; }
        HRESULT Apply() override {
            o->m_bDirty = FALSE;
            return S_OK;
        }
        HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
        HRESULT TranslateAccelerator(MSG* msg) override {
            if (!msg) return E_POINTER;
            return o->PreTranslateMessage(msg) ? S_OK : S_FALSE;
        }
    } page;

    IPropertyPageSite* site = nullptr;
    std::vector<IDispatch*> objects;
};

IMPLEMENT_DYNAMIC(COlePropertyPage, CWnd)

COlePropertyPage::COlePropertyPage(UINT idTemplate, UINT idCaption)
    : CDialog(idTemplate, nullptr), m_idCaption(idCaption), m_impl(std::make_unique<Impl>(this)) {
    EnableAutomation();
}

COlePropertyPage::~COlePropertyPage() {
    // Runs while m_impl still exists, since members are destroyed after this body.
    if (m_hWnd) DestroyWindow();
}

// The array is lent, without added references, and is valid until the next SetObjects. With no
// objects the result is null and the count 0.
IDispatch** COlePropertyPage::GetObjectArray(ULONG* count) {
    if (count) *count = (ULONG)m_impl->objects.size();
    return m_impl->objects.empty() ? nullptr : m_impl->objects.data();
}

void COlePropertyPage::SetModifiedFlag(BOOL modified) {
    // Stored before the site is told, so a site that answers by calling IsPageDirty sees the new
    // state.
    m_bDirty = modified;
    if (m_impl->site) m_impl->site->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

void COlePropertyPage::OnObjectsChanged() {}

// Looks up the module by this object's class, so a page's template and caption come from the
// module that defines it.
HINSTANCE COlePropertyPage::GetResourceModule() const {
    return XeModuleOfObject(this);
}

std::u16string COlePropertyPage::GetCaption() const {
    WCHAR text[256] = {};
    // A zero id or a failed load gives an empty caption; text beyond 255 characters is cut.
    if (m_idCaption && LoadStringW(GetResourceModule(), m_idCaption, text, 256) > 0) return text;
    return std::u16string();
}

LPUNKNOWN COlePropertyPage::GetInterfaceHook(REFIID iid) {
    if (IsEqualIID(iid, IID_IPropertyPage)) return &m_impl->page;
    return nullptr;
}

// Nothing is deleted here: the object outlives its window, and Activate can create another after
// Deactivate.
void COlePropertyPage::PostNcDestroy() {}
