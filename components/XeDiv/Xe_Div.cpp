// The div: its creation inside the parent form, the rule that lets the parent's script
// start, its contents and tool-tip font, and what it saves.
#include "components/XeDiv/Xe_Div.h"

#include <algorithm>

#include "XePlatformLib/Xe_PlatformGlobal.h"

namespace {

// The container an object of the context chain is, or null.
Xe_Container* AsContainer(Xe_ExprObject* object) {
    return object && object->IsContainer() ? dynamic_cast<Xe_Container*>(object) : nullptr;
}

} // namespace

Xe_Div::Xe_Div() : m_nStartReady(0) {
    SetBorderInfo(Xe_WString(u"NONE"));
}

Xe_Div::~Xe_Div() = default;

const WCHAR* Xe_Div::GetDefaultProp() const {
    return u"url";
}

void Xe_Div::JoinParent() {
    if (m_pContainer) {
        SetPlatformGlobal(m_pContainer->GetPlatformGlobal());
        m_pContainer->RegisterChildContainer(this);
    }
    if (!GetEventHandler()) {
        if (Xe_Container* window = GetWindowContext()) SetEventHandler(window->GetEventHandler());
    }
    // A designer shows an empty sub-form rather than none.
    if (IsDesignTime() && m_formDocument.Count() < 1)
        SetContents(Xe_WString(u"<Contents></Contents>"));
}

LONG Xe_Div::OnCreateComponent(int controlId, HWND* window) {
    JoinParent();
    if (!m_pFormWnd) m_pFormWnd = new Xe_DivWin32(this);
    // A div made in a form that already runs is not waited for.
    if (m_pContainer && m_pContainer->GetLoadState() == XE_CONTAINER_STARTED) m_nStartReady = 1;
    const LONG result = Xe_Form::OnCreateComponent(controlId, window);
    // With the window there the inherited font can be found.
    if (result == 0 && m_pFormWnd) set_ToolTipFont(nullptr, Xe_Variant(m_toolTipFontInfo.GetStr()));
    return result;
}

LONG Xe_Div::OnDestroyComponent() {
    if (m_pContainer) m_pContainer->UnRegisterChildContainer(this);
    return Xe_Form::OnDestroyComponent();
}

LONG Xe_Div::CreateComponent(const Xe_WString& type, const Xe_WString& id,
                             const Xe_WString& properties, const Xe_WString& persistData) {
    ++m_nScriptCreating;
    const LONG result = Xe_Form::CreateComponent(type, id, properties, persistData);
    --m_nScriptCreating;
    return result;
}

int Xe_Div::RegisterChildContainer(Xe_Container* child) {
    const int index = Xe_Form::RegisterChildContainer(child);
    if (index >= 0 && m_nScriptCreating) m_runTimeChildren.push_back(child);
    return index;
}

int Xe_Div::UnRegisterChildContainer(Xe_Container* child) {
    m_runTimeChildren.erase(std::remove(m_runTimeChildren.begin(), m_runTimeChildren.end(), child),
                            m_runTimeChildren.end());
    return Xe_Form::UnRegisterChildContainer(child);
}

// ---- the script start

LONG Xe_Div::CheckCanStartScript() {
    return 1;
}

LONG Xe_Div::OnStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    m_nStartReady = 1;
    return 0;
}

bool Xe_Div::IsLoadedAll() {
    return m_bFormBuilt == 1 && m_loaders.IsDownLoadCompleted();
}

bool Xe_Div::AnyChildBlocks() {
    for (int i = 0, n = m_childList.Count(); i < n; ++i) {
        Xe_Container* child = m_childList.GetItem(i);
        if (!child || child->CanStartScript() != 0) continue;
        if (std::find(m_runTimeChildren.begin(), m_runTimeChildren.end(), child) !=
            m_runTimeChildren.end())
            continue;
        return true;
    }
    return false;
}

LONG Xe_Div::CanStartScript() {
    if (m_nStartReady == 1 && m_nLoadState < XE_CONTAINER_LOADINGDATA) return 1;
    if (!m_strFormURL.IsEmpty()) {
        if (m_nLoadState == XE_CONTAINER_STARTED) return 1;
        if (!m_bDownloadStarted || !IsLoadedAll()) return 0;
        return AnyChildBlocks() ? 0 : 1;
    }
    if (AnyChildBlocks()) return 0;
    m_nStartReady = 1;
    return 1;
}

// ---- properties

LONG Xe_Div::get_Contents(const Xe_VariantList* args, Xe_Variant& result) {
    return Xe_Form::get_Contents(args, result);
}

LONG Xe_Div::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Contents given at run time replace a sub-form loaded from the Url; in the form
    // document both may stand.
    if (!m_bInit) m_strFormURL.Empty();
    if (m_bInit || m_nLoadState != XE_CONTAINER_STARTED || m_bSyncContents) {
        SetContents(text);
        return 0;
    }
    const HWND hwnd = m_pFormWnd ? m_pFormWnd->GetSafeHwnd() : nullptr;
    auto* copy = new Xe_WString(text);
    if (!hwnd || !::PostMessageW(hwnd, XE_WM_FORM_LOAD, 2, (LPARAM)copy)) delete copy;
    return 0;
}

LONG Xe_Div::get_ToolTipFont(const Xe_VariantList*, Xe_Variant& result) {
    result = m_toolTipFontInfo.GetStr();
    return 0;
}

LONG Xe_Div::set_ToolTipFont(const Xe_VariantList*, const Xe_Variant& value) {
    int changed = 0;
    m_toolTipFontInfo.SetStr(value.ToString(), changed);
    if (!m_pFormWnd || !m_pFormWnd->GetSafeHwnd()) return 0;
    // Without a font of its own the div shows the nearest enclosing form's.
    Xe_FontInfo shown = m_toolTipFontInfo;
    if (shown.IsDefault()) {
        for (Xe_Container* at = m_pContainer; at; at = AsContainer(at->GetParentCtx())) {
            if (Xe_Form* form = dynamic_cast<Xe_Form*>(at))
                if (const Xe_FontInfo* font = form->GetToolTipFont()) shown = *font;
            if (!at->IsEmbedded() || shown.IsSetted()) break;
        }
    }
    Xe_Form::set_ToolTipFont(nullptr, Xe_Variant(shown.GetStr()));
    return 0;
}

// ---- defaults and saving

LONG Xe_Div::OnDefaultProperty() {
    const Xe_WString border = m_strBorder;
    const LONG result = Xe_Form::OnDefaultProperty();
    SetBorderInfo(border);
    return result;
}

LONG Xe_Div::OnReqCache(Xe_NamedStrList& attributes) {
    if (!m_strFormURL.IsEmpty()) attributes.AddStr(u"Url", m_strFormURL, 1);
    if (m_strBorder.CompareNoCase(u"NONE") != 0) attributes.AddStr(u"Border", m_strBorder, 1);
    if (m_bScroll) attributes.AddStr(u"scroll", Xe_WString(u"true"), 1);
    if (m_bSyncContents) attributes.AddStr(u"SyncContents", Xe_WString(u"true"), 1);
    if (!m_toolTipFontInfo.IsDefault())
        attributes.AddStr(u"ToolTipFont", m_toolTipFontInfo.GetSaveStr(), 1);
    return 0;
}
