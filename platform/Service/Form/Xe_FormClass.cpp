// What a form adds to the container as a component: its text, defaults and cached
// attributes, its script properties, the style environment it re-applies, the domain
// entry it takes, and the hooks around a finished load.
#include "XePlatformLib/Xe_CacheMng.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

namespace {

// "TRUE" in any case, or "1"; every other text is false.
int Truth(const Xe_WString& text) {
    // Only "TRUE" ignores case, and nothing is trimmed: "true" and "1" give 1, while "yes", " 1"
    // and an empty text give 0.
    return text.CompareNoCase(u"TRUE") == 0 || text.Compare(u"1") == 0 ? 1 : 0;
}

// The attributes a form re-applies when its script ends for good, in this order.
const WCHAR* const kStyleNames[] = {
    u"Color",         u"BkColor",        u"DisableColor",   u"DisableBkColor", u"WindowColor",
    u"ButtonColor",   u"EditColor",      u"BorderColor",    u"DkShadowColor",  u"Hilight3dColor",
    u"HilightColor",  u"HilightTextColor", u"ShadowColor",  u"Face3dColor",    u"Light3dColor",
    u"ArrowColor",    u"ScrollbarColor", u"Font",           u"FixedFont",      u"Scroll",
    u"Style",         u"DomainID",       u"DragMode",       u"DropMode",
};

} // namespace

// ---- the component's operations the form replaces

int Xe_Form::ConvToString(Xe_WString& text) const {
    // A form whose id is main reads as "[Form:main]".
    text = u"[Form:";
    text += m_strID;
    text += u"]";
    return 1;
}

LONG Xe_Form::OnDefaultProperty() {
    // The text and the number describe the same border and are set together. NONE is also the
    // value that OnReqCache leaves out, so an untouched border is not written.
    m_strBorder = u"NONE";
    m_nBorder = 0;
    return 0;
}

LONG Xe_Form::GetDefaultBorderValue(Xe_WString& border) {
    border = u"NONE";
    return 0;
}

LONG Xe_Form::ChangeFont() {
    return Xe_Component::ChangeFont();
}

LONG Xe_Form::ReservedMethod(const Xe_WString& name, void* first, void* second) {
    return Xe_Container::ReservedMethod(name, first, second);
}

void Xe_Form::Clear() {
    Xe_Container::Clear();
}

void Xe_Form::AddTitleAttributes(Xe_NamedStrList& attributes) {
    // The source of an expression wins over the text it produced, so the written title can be
    // evaluated again. The prefix is put back because SetTitle strips it before storing the
    // source.
    if (!m_titleExpr.GetText().IsEmpty())
        attributes.AddStr(u"Title", Xe_WString(u"expr:") + m_titleExpr.GetText(), 1);
    else if (!m_strTitleText.IsEmpty())
        attributes.AddStr(u"Title", m_strTitleText, 1);
    // From here on an empty text means the attribute is not set, and it is left out of the list.
    if (!m_strStatus.IsEmpty()) attributes.AddStr(u"Status", m_strStatus, 1);
    if (!m_strPidAttrib.IsEmpty()) attributes.AddStr(u"PidAttrib", m_strPidAttrib, 1);
    if (!m_strVersion.IsEmpty()) attributes.AddStr(u"Ver", m_strVersion, 1);
    if (!m_strWorkArea.IsEmpty()) attributes.AddStr(u"WorkArea", m_strWorkArea, 1);
}

LONG Xe_Form::OnReqCache(Xe_NamedStrList& attributes) {
    AddTitleAttributes(attributes);
    // Only an embedded form writes its address; a top form's is left out even when it is set.
    if (m_bEmbedded && !m_strFormURL.IsEmpty()) attributes.AddStr(u"Url", m_strFormURL, 1);
    if (!m_strBorder.IsEmpty() && m_strBorder.CompareNoCase(u"NONE") != 0)
        attributes.AddStr(u"Border", m_strBorder, 1);
    // Switches are written only when on. A missing scroll attribute therefore means off, which
    // CopyStyleEnv has to account for.
    if (m_bScroll) attributes.AddStr(u"scroll", Xe_WString(u"true"), 1);
    if (m_bSyncContents) attributes.AddStr(u"SyncContents", Xe_WString(u"true"), 1);
    return 0;
}

// ---- members the neighbours use

void Xe_Form::GetURL(Xe_Variant& url) {
    url = m_strFormURL;
}

void Xe_Form::GetStatus(Xe_Variant& status) {
    status = m_strStatus;
}

void Xe_Form::SetStatus(const Xe_Variant& status) {
    // The text is kept first, for get_Status and the written attributes; the text overload then
    // passes it to the window context when that is another form.
    m_strStatus = status.ToString();
    SetStatus(m_strStatus);
}

void Xe_Form::SetPidWidth(int width) {
    // Width is turned into a right edge: left 10 and width 200 give right 210. The sum is made in
    // 64 bits, so the addition itself cannot overflow. Only the rectangle changes; no window is
    // moved here.
    m_rect.right = (int)((long long)m_rect.left + width);
}

void Xe_Form::SetPidHeight(int height) {
    m_rect.bottom = (int)((long long)m_rect.top + height);
}

void Xe_Form::SetEnable(const Xe_Variant& enable) {
    // The value goes through its text, so script texts and the numbers from ApplyDomainInfo follow
    // the same rule, and the component receives just 0 or 1.
    Xe_Component::SetEnable(Truth(enable.ToString()));
}

void Xe_Form::SetTitle(const Xe_Variant& title) {
    m_strTitleText = title.ToString();
    // The prefix is matched in any case. "Expr: a+b " leaves the source "a+b" in m_titleExpr, and
    // the evaluated result replaces the raw text in m_strTitleText.
    if (m_strTitleText.Left(5).CompareNoCase(u"expr:") == 0) {
        Xe_WString source = m_strTitleText.Mid(5);
        source.Trim();
        m_titleExpr.SetExpr(source);
        Xe_WString error;
        Xe_Variant value;
        // The expression runs only after it has parsed. If either step fails the shown title
        // becomes empty, but the source stays in m_titleExpr, so get_Title still returns it.
        if (m_titleExpr.Parse(error) == 0 && m_titleExpr.ExecExpr(this, value) == 0)
            m_strTitleText = value.ToString();
        else
            m_strTitleText.Empty();
    } else {
        // A plain title must drop the earlier expression; otherwise get_Title and
        // AddTitleAttributes would go on preferring it to the new text.
        m_titleExpr.SetExpr(Xe_WString());
    }
    SetTitle(m_strTitleText);
}

void Xe_Form::GetWindowRect(RECT& rect) {
    // Without a window the rectangle is left untouched, so the caller should fill it beforehand.
    if (m_pFormWnd && m_pFormWnd->GetSafeHwnd()) ::GetWindowRect(m_pFormWnd->GetSafeHwnd(), &rect);
}

LONG Xe_Form::fnreserv2(void*, void*) {
    return 0;
}

// ---- the style environment and the domain entry

void Xe_Form::CopyStyleEnv(const Xe_NamedStrList& attributes) {
    // SetContents calls this at design time for an embedded form, before the old form ends. What
    // is collected here is what InitStyleEnv re-applies when the script service ends with flag 1.
    m_styleEnv.Clear();
    // OnReqCache writes scroll only when it is on, so the off state would be lost from the
    // attributes. It is entered explicitly here, provided the form has such a property.
    if (!m_bScroll && FindObjPropInfo(Xe_WString(u"scroll")))
        m_styleEnv.AddStr(u"scroll", Xe_WString(u"FALSE"), 1);
    for (const WCHAR* name : kStyleNames) {
        // Only names in kStyleNames are taken over; other attributes, such as the title, are not
        // part of the style environment.
        const int at = attributes.FindId(name);
        if (at >= 0) m_styleEnv.AddStr(attributes.Id(at), attributes.Str(at), 1);
    }
}

void Xe_Form::InitStyleEnv() {
    // Each style attribute gets its saved value, or else its default from the property table.
    // EndScriptService calls this after a successful end with flag 1.
    for (const WCHAR* name : kStyleNames) {
        // The position is looked up afresh for each name, because a setter such as set_Scroll adds
        // to m_styleEnv itself.
        const int at = m_styleEnv.FindId(name);
        if (at >= 0) {
            SetProperty(Xe_WString(name), nullptr, Xe_Variant(m_styleEnv.Str(at)));
            continue;
        }
        const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(Xe_WString(name));
        // Defaults are stored as text and go through the same setter a script uses. A name without
        // a table row or setter keeps its present value.
        if (row && row->setter)
            (this->*(row->setter))(nullptr, Xe_Variant(Xe_WString(row->defaultText)));
    }
}

void Xe_Form::ApplyDomainInfo() {
    // At design time the domain entry is not applied, so the form's own property values stay as
    // they are.
    if (IsDesignTime() || m_strDomainID.IsEmpty()) return;
    const Xe_DomainElement* entry = GetDomainElement(m_strDomainID);
    if (!entry) return;
    // -1 means the entry says nothing about this property, and the form's own value is kept; the
    // same holds for enable below.
    if (entry->GetVisible() != -1)
        set_Visible(nullptr, Xe_Variant((LONG)entry->GetVisible()));
    if (entry->GetEnable() != -1) SetEnable(Xe_Variant((LONG)entry->GetEnable()));
    // An embedded form does not take its title from the domain entry. The text goes through
    // SetTitle, so an entry starting with "expr:" is evaluated.
    if (!entry->GetText().IsEmpty() && !m_bEmbedded) SetTitle(Xe_Variant(entry->GetText()));
}

// ---- around a finished load

LONG Xe_Form::OnAfterLoadCompleted(void*, void*) {
    // Only an embedded form with a window object claims the focus after loading.
    if (!m_bEmbedded || !m_pFormWnd) return 0;
    const HWND mine = m_pFormWnd->GetSafeHwnd();
    const HWND focus = ::GetFocus();
    // Focus held by another live window is left alone. GetFocus sees only the calling thread's
    // windows, so null also occurs when another thread has the focus.
    if (!focus || !IsWindow(focus) || focus == mine) {
        if (mine) ::SetFocus(mine);
    }
    return 0;
}

void Xe_Form::CreateDataObjInfo(Xe_DataObject*, const Xe_NamedStrList*, const Xe_DOMElement*) {}

void Xe_Form::CreateWebSvcObjInfo(Xe_WebSvcObject*, const Xe_NamedStrList*, const Xe_DOMElement*) {}

// ---- script properties

LONG Xe_Form::get_Enable(const Xe_VariantList* args, Xe_Variant& result) {
    return Xe_Component::get_Enable(args, result);
}

LONG Xe_Form::set_Enable(const Xe_VariantList*, const Xe_Variant& value) {
    SetEnable(value);
    return 0;
}

LONG Xe_Form::get_Url(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strFormURL;
    return 0;
}

LONG Xe_Form::set_Url(const Xe_VariantList*, const Xe_Variant& value) {
    SetURL(value);
    return 0;
}

LONG Xe_Form::get_Title(const Xe_VariantList*, Xe_Variant& result) {
    // The source is returned, not the evaluated text, so assigning a title that was read back
    // keeps it an expression.
    if (!m_titleExpr.GetText().IsEmpty())
        result = Xe_WString(u"expr:") + m_titleExpr.GetText();
    else
        result = m_strTitleText;
    return 0;
}

LONG Xe_Form::set_Title(const Xe_VariantList*, const Xe_Variant& value) {
    SetTitle(value);
    return 0;
}

LONG Xe_Form::get_Status(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strStatus;
    return 0;
}

LONG Xe_Form::set_Status(const Xe_VariantList*, const Xe_Variant& value) {
    SetStatus(value);
    return 0;
}

LONG Xe_Form::get_Ver(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strVersion;
    return 0;
}

LONG Xe_Form::set_Ver(const Xe_VariantList*, const Xe_Variant& value) {
    m_strVersion = value.ToString();
    return 0;
}

LONG Xe_Form::get_Scroll(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bScroll;
    return 0;
}

LONG Xe_Form::set_Scroll(const Xe_VariantList*, const Xe_Variant& value) {
    const int scroll = Truth(value.ToString());
    // An unchanged state stops here, so neither the window nor the style environment is touched.
    // Setting "yes" on a form without scrolling does nothing, as it reads as 0.
    if (scroll == m_bScroll) return 0;
    m_bScroll = scroll;
    // During initialisation only the flag is stored; MakeForm passes it to InitScroll once the
    // contents are built.
    if (!m_bInit && m_pFormWnd) m_pFormWnd->InitScroll(scroll);
    // The change is recorded so that the next InitStyleEnv re-applies this state and not an older
    // one.
    m_styleEnv.AddStr(u"scroll", Xe_WString(scroll ? u"TRUE" : u"FALSE"), 1);
    return 0;
}

LONG Xe_Form::get_Icon(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strIcon;
    return 0;
}

LONG Xe_Form::set_Icon(const Xe_VariantList*, const Xe_Variant& value) {
    // The icon text is kept even when there is no window context or host handler to tell.
    m_strIcon = value.ToString();
    Xe_Container* window = GetWindowContext();
    if (window && window->GetEventHandler())
        window->GetEventHandler()->OnChangedGlobalInfo(Xe_WString(u"Icon"), m_strIcon);
    return 0;
}

LONG Xe_Form::get_MDIStatus(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strMDIStatus;
    return 0;
}

// The host is told; the text read back is the one the host writes.
LONG Xe_Form::set_MDIStatus(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_Container* window = GetWindowContext();
    if (window && window->GetEventHandler())
        window->GetEventHandler()->OnChangedGlobalInfo(Xe_WString(u"MDIStatus"), value.ToString());
    return 0;
}

LONG Xe_Form::get_Description(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDescription;
    return 0;
}

LONG Xe_Form::set_Description(const Xe_VariantList*, const Xe_Variant& value) {
    m_strDescription = value.ToString();
    return 0;
}

LONG Xe_Form::get_PidAttrib(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strPidAttrib;
    return 0;
}

LONG Xe_Form::set_PidAttrib(const Xe_VariantList*, const Xe_Variant& value) {
    m_strPidAttrib = value.ToString();
    return 0;
}

LONG Xe_Form::get_WorkArea(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strWorkArea;
    return 0;
}

LONG Xe_Form::set_WorkArea(const Xe_VariantList*, const Xe_Variant& value) {
    m_strWorkArea = value.ToString();
    return 0;
}

LONG Xe_Form::get_OpenType(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strOpenType;
    return 0;
}

LONG Xe_Form::get_ToolTipFont(const Xe_VariantList*, Xe_Variant& result) {
    Xe_FontInfo* font = GetToolTipFont();
    // Without a font the script gets an empty text and no error.
    result = font ? font->GetStr() : Xe_WString();
    return 0;
}

// The tool-tip window takes the new font once tool tips exist; the description is kept
// for it either way.
LONG Xe_Form::set_ToolTipFont(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_FontInfo* font = GetToolTipFont();
    // With no font object to hold the description, the value is dropped and the call still
    // succeeds.
    if (!font) return 0;
    int changed = 0;
    font->SetStr(value.ToString(), changed);
    if (m_pFormWnd) m_pFormWnd->SetToolTipFont(font);
    return 0;
}

LONG Xe_Form::get_SyncContents(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)(m_bSyncContents ? 1 : 0);
    return 0;
}

LONG Xe_Form::set_SyncContents(const Xe_VariantList*, const Xe_Variant& value) {
    // While this is on, set_Contents replaces the contents at once. While it is off, a running
    // form past initialisation posts them to its window instead.
    m_bSyncContents = Truth(value.ToString());
    return 0;
}

LONG Xe_Form::get_DomainID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDomainID;
    return 0;
}

LONG Xe_Form::set_DomainID(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The comparison is case-sensitive. Setting the same id again does not apply the domain entry
    // a second time, so later changes to title or visibility survive.
    if (m_strDomainID.Compare(text) == 0) return 0;
    // The id is stored first because ApplyDomainInfo reads it from the member. Clearing the id
    // applies nothing, and the values taken from the previous entry remain.
    m_strDomainID = text;
    ApplyDomainInfo();
    return 0;
}
