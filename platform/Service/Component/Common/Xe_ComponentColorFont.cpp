// Component colours and fonts: the colour properties with their expressions, the
// colours derived classes paint with, the colour and font chains through style
// templates, the container and the application's defaults, and the font handle.
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_Component.h"
#include "platform/Service/Component/Common/Xe_ComponentPrivate.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// Resolves the colours and fonts a component paints with and reacts when they change. Colour
// setters fill a value and a set flag, and the text form may add an expression, all located
// through XeColorSlot; evaluating the expression writes its result back over the value. What the
// component has not set itself is sought in its style template, its component style, its container
// and last in the application's defaults. ChangeFont rebuilds the font handle through the
// container, then tells the window, the held form or the painting code.
const DWORD kUnset = (DWORD)-1;

// The component whose font change is being announced on this thread. A component
// that holds a form (style kind 3) announces a font change as an ambient change,
// and the base reaction to that is a font change: without this guard a kind-3
// component that does not forward the announcement would recurse without end.
thread_local const Xe_Component* tl_announcingFont = nullptr;
// Kept apart from the slot above, so a fixed-font change raised while the same component announces
// its font still goes out.
thread_local const Xe_Component* tl_announcingFixedFont = nullptr;

// Marks a component as announcing for the length of a scope and then puts the earlier mark back.
// If A's announcement makes B announce, the slot reads A, B, then A again, so A stays guarded
// until its own scope ends.
class AnnounceGuard {
public:
    // m_previous is read from the slot in the initializer list, before the body overwrites it.
    AnnounceGuard(const Xe_Component*& slot, const Xe_Component* self)
        : m_slot(slot), m_previous(slot) {
        slot = self;
    }
    ~AnnounceGuard() { m_slot = m_previous; }
    // A copy would restore the slot a second time, possibly after another announcement has begun.
    AnnounceGuard(const AnnounceGuard&) = delete;
    AnnounceGuard& operator=(const AnnounceGuard&) = delete;

private:
    const Xe_Component*& m_slot;
    const Xe_Component* m_previous;
};

} // namespace

// ---- the colour properties

LONG Xe_Component::SetColorText(int kind, const Xe_Variant& value) {
    const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
    Xe_WString text = value.ToString();
    // For slots with this flag "none" means no change: the old value, expression and set flag all
    // stay.
    if (slot.noneIgnored && text.CompareNoCase(u"none") == 0) return 0;
    if (text.Left(5).CompareNoCase(u"expr:") == 0 || text.Left(7).CompareNoCase(u"script:") == 0) {
        // The first letter tells which prefix matched, and so how much to cut: 5 characters for
        // "expr:", 7 for "script:". "expr:a+b" is stored as "a+b".
        m_colorExprs[slot.expr].SetExpr(text.Mid(text[0] == u'e' || text[0] == u'E' ? 5 : 7));
        m_bColorSet[slot.set] = 1;
        // The plain branch leaves this at 1. IsChangedExprValue then still compares, but finds
        // equal values once no expression is left.
        m_bColorExpr = 1;
    } else {
        m_colorExprs[slot.expr].Clear();
        // A negative number unsets the colour. This pairs with GetColorText, which answers "-1"
        // for an unset colour, so reading a property and writing it back keeps it unset.
        if (text.IsEmpty() || value.ToInteger() < 0 ||
            (slot.defaultUnsets && text.CompareNoCase(u"default") == 0)) {
            m_colors[slot.value] = kUnset;
            m_bColorSet[slot.set] = 0;
        } else {
            m_colors[slot.value] = (DWORD)GetColorValue(text, 0, nullptr);
            m_bColorSet[slot.set] = 1;
        }
    }
    // Only slots with afterCreation wait for the end of creation and respect m_bRedraw; the others
    // go on to redraw and announce in either state.
    if (slot.afterCreation && (m_bInit || !m_bRedraw)) return 0;
    OnRedraw(slot.erase);
    // A held form receives the original value, expression prefix included, rather than the
    // evaluated colour.
    if (m_nComponentStyle == XE_COMSTYLE_CONTAINER)
        OnAmbientPropertyChange(slot.ambient, slot.ambientFlag, nullptr, value);
    return 0;
}

// An expression comes back as its source with "expr:" in front, even if it was entered with
// "script:". A plain colour is written with its lowest byte first, so 0x000000FF reads "#ff0000".
LONG Xe_Component::GetColorText(int kind, Xe_Variant& result) {
    const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
    if (!m_bColorSet[slot.set])
        result = u"-1";
    else if (!m_colorExprs[slot.expr].GetText().IsEmpty())
        result = Xe_WString(u"expr:") + m_colorExprs[slot.expr].GetText();
    else
        result = GetRGBColorValue(m_colors[slot.value]);
    return 0;
}

// ---- value setters

namespace {
// Stores a changed value as set; whether it changed.
int StoreColor(DWORD& stored, int& set, DWORD value) {
    // An equal value leaves the set flag alone too, so storing (DWORD)-1 into an unset colour does
    // not mark it as set.
    if (stored == value) return 0;
    stored = value;
    set = 1;
    return 1;
}
} // namespace

// StoreColor stands first in the condition so that the value is kept even during creation or with
// redrawing off; only the repaint is skipped. The background setters pass 1 for erase, the text
// ones 0.
#define XE_COLOR_VALUE_SETTER(name, kind, erase)                                                   \
    void Xe_Component::name(DWORD value) {                                                         \
        const Xe_ComponentColorSlot& slot = XeColorSlot(kind);                                     \
        if (StoreColor(m_colors[slot.value], m_bColorSet[slot.set], value) && !m_bInit &&          \
            m_bRedraw)                                                                             \
            OnRedraw(erase);                                                                       \
    }
XE_COLOR_VALUE_SETTER(SetColor, XE_CK_COLOR, 0)
XE_COLOR_VALUE_SETTER(SetBKColor, XE_CK_BK, 1)
XE_COLOR_VALUE_SETTER(SetDisableColor, XE_CK_DISABLE, 0)
XE_COLOR_VALUE_SETTER(SetDisableBKColor, XE_CK_DISABLEBK, 1)
#undef XE_COLOR_VALUE_SETTER

// ---- evaluated colours

DWORD Xe_Component::GetSettedColor(int kind) {
    // The kind is checked before XeColorSlot is asked, so an unknown kind reads as unset.
    if (kind < 0 || kind >= XE_COLOR_KIND_COUNT) return kUnset;
    const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
    Xe_Expr& expr = m_colorExprs[slot.expr];
    if (!expr.GetText().IsEmpty()) {
        // A failing expression, or one without a form to run in, leaves the text
        // empty: the colour becomes unset.
        Xe_Variant answer;
        Xe_WString text;
        if (m_pContainer && expr.ExecExpr(m_pContainer, answer) == 0) text = answer.ToString();
        // The result is written back to the value slot, where IsChangedExprValue later finds it as
        // the old colour.
        m_colors[slot.value] = (DWORD)GetColorValue(text, 0, nullptr);
    }
    return m_colors[slot.value];
}

int Xe_Component::IsSettedColor(int kind) {
    if (kind < 0 || kind >= XE_COLOR_KIND_COUNT) return 0;
    return m_bColorSet[XeColorSlot(kind).set];
}

// Generates two getters per kind. The first gives the component's own colour and may answer
// (DWORD)-1; the second falls back to GetColor(kind), which searches the styles and containers.
// That overload with an argument is separate from the GetColor() generated for the first kind.
#define XE_COLOR_GETTERS(evaluated, real, kind)                                                    \
    DWORD Xe_Component::evaluated() {                                                              \
        return GetSettedColor(kind);                                                               \
    }                                                                                              \
    DWORD Xe_Component::real() {                                                                   \
        return IsSettedColor(kind) ? GetSettedColor(kind) : GetColor(kind);                        \
    }
XE_COLOR_GETTERS(GetColor, GetRealColor, XE_CK_COLOR)
XE_COLOR_GETTERS(GetWindowColor, GetRealWindowColor, XE_CK_WINDOW)
XE_COLOR_GETTERS(GetBKColor, GetRealBKColor, XE_CK_BK)
XE_COLOR_GETTERS(GetEditColor, GetRealEditColor, XE_CK_EDIT)
XE_COLOR_GETTERS(GetDisableColor, GetRealDisableColor, XE_CK_DISABLE)
XE_COLOR_GETTERS(GetDisableBKColor, GetRealDisableBKColor, XE_CK_DISABLEBK)
XE_COLOR_GETTERS(GetBorderLineColor, GetRealBorderColor, XE_CK_BORDER)
XE_COLOR_GETTERS(GetDarkShadowColor, GetRealDarkShadowColor, XE_CK_DKSHADOW)
XE_COLOR_GETTERS(Get3dHilightColor, GetReal3dHilightColor, XE_CK_HILIGHT3D)
XE_COLOR_GETTERS(GetHilightColor, GetRealHilightColor, XE_CK_HILIGHT)
XE_COLOR_GETTERS(GetHilightTextColor, GetRealHilightTextColor, XE_CK_HILIGHTTEXT)
XE_COLOR_GETTERS(GetShadowColor, GetRealShadowColor, XE_CK_SHADOW)
XE_COLOR_GETTERS(Get3dFaceColor, GetReal3dFaceColor, XE_CK_FACE3D)
XE_COLOR_GETTERS(Get3dLightColor, GetReal3dLightColor, XE_CK_LIGHT3D)
XE_COLOR_GETTERS(GetArrowColor, GetRealArrowColor, XE_CK_ARROW)
XE_COLOR_GETTERS(GetScrollbarColor, GetRealScrollbarColor, XE_CK_SCROLLBAR)
#undef XE_COLOR_GETTERS

DWORD Xe_Component::GetButtonColor() {
    return GetSettedColor(XE_CK_BUTTON);
}

// A button without a button colour anywhere up the chain paints with the background.
DWORD Xe_Component::GetRealButtonColor() {
    if (IsSettedColor(XE_CK_BUTTON)) return GetSettedColor(XE_CK_BUTTON);
    DWORD color = GetColor(XE_CK_BUTTON);
    // GetColor(XE_CK_BK) runs a whole search of its own, so the background may come from a
    // different level than the one where the button search ended.
    return color == kUnset ? GetColor(XE_CK_BK) : color;
}

DWORD Xe_Component::GetDesignBkColor() {
    return GetRealBKColor();
}

int Xe_Component::IsChangedExprValue() {
    if (!m_bColorExpr) return 0;
    // Only the pair in use is compared: text and background for an enabled component, their
    // disabled counterparts otherwise.
    const int text = m_bEnable ? XE_CK_COLOR : XE_CK_DISABLE;
    const int back = m_bEnable ? XE_CK_BK : XE_CK_DISABLEBK;
    // The old values must be copied first, because GetSettedColor overwrites these same slots when
    // it runs an expression.
    const DWORD oldText = m_colors[XeColorSlot(text).value];
    const DWORD oldBack = m_colors[XeColorSlot(back).value];
    const DWORD newText = GetSettedColor(text);
    const DWORD newBack = GetSettedColor(back);
    return oldText != newText || oldBack != newBack ? 1 : 0;
}

// ---- the chains

// The application a component paints for: its container's, or a form's own.
static Xe_PlatformGlobal* GlobalOf(Xe_Component* component, Xe_Container* container, bool own) {
    if (container) return container->GetPlatformGlobal();
    // The cast is tried only for a component that is its own container, and a failed cast gives no
    // application.
    Xe_Container* self = own ? dynamic_cast<Xe_Container*>(component) : nullptr;
    return self ? self->GetPlatformGlobal() : nullptr;
}

// In design mode the designer may have edited the templates: the template is found
// again by name on every request.
static void RefreshDesignStyle(int design, Xe_PlatformGlobal* global, const Xe_WString& name,
                               Xe_StyleTemplate*& style) {
    // Outside design mode the cached pointer is kept. In design mode it is replaced by whatever
    // Find answers, so a renamed template drops out.
    if (design && global)
        style = const_cast<Xe_StyleTemplate*>(global->m_styleTemplates.Find(name));
}

DWORD Xe_Component::GetColor(int kind) {
    if (IsSettedColor(kind)) return GetSettedColor(kind);
    // A form is its own container: its chain ends at the application's default
    // instead of climbing to the form around it.
    const bool own = GetSelfContainer() == this;
    Xe_PlatformGlobal* global = GlobalOf(this, m_pContainer, own);
    RefreshDesignStyle(m_bDesignTime, global, m_strStyle, m_pStyleTemplate);
    // Without an application the answer is 0, not the unset mark, so callers that test for
    // (DWORD)-1 take it as a real colour.
    if (!global) return 0;
    const Xe_StyleColorKind k = (Xe_StyleColorKind)kind;
    // The template named by the component wins over its component style; (DWORD)-1 from either one
    // passes the search on.
    if (m_pStyleTemplate) {
        DWORD color = m_pStyleTemplate->GetColor(k);
        if (color != kUnset) return color;
    }
    DWORD color = m_pComponentStyle ? m_pComponentStyle->GetColor(k) : kUnset;
    if (color != kUnset) return color;
    // The container runs this same search for itself, including its own set colours, so the climb
    // goes on until a level answers or a form that is its own container ends it.
    if (!own && m_pContainer) color = m_pContainer->GetColor(kind);
    return color == kUnset ? global->m_currentStyle.GetColor(k) : color;
}

int Xe_Component::IsSettedFont(int kind) {
    if (kind == XE_STYLEFONT_FIXED) return m_fixedFont.IsSetted();
    if (kind == XE_STYLEFONT_FONT) return m_font.IsSetted();
    return 0;
}

// The pointer leads into this component, so it is valid only while the component lives and shows
// later font changes.
const Xe_FontInfo* Xe_Component::GetSettedFont(int kind) {
    if (kind == XE_STYLEFONT_FIXED) return &m_fixedFont;
    if (kind == XE_STYLEFONT_FONT) return &m_font;
    return nullptr;
}

// Answers in two ways: the caller's font is updated through ChangeSettedValue at the levels
// visited, and the returned pointer names the font where the search ended. Callers such as
// MakeFont use only the first.
const Xe_FontInfo* Xe_Component::GetFont(Xe_FontInfo& font, int kind) {
    if (IsSettedFont(kind)) {
        const Xe_FontInfo* own = GetSettedFont(kind);
        font.ChangeSettedValue(own);
        return own;
    }
    const bool own = GetSelfContainer() == this;
    Xe_PlatformGlobal* global = GlobalOf(this, m_pContainer, own);
    RefreshDesignStyle(m_bDesignTime, global, m_strStyle, m_pStyleTemplate);
    // Without an application the result is null and the caller's font stays as it came in.
    if (!global) return nullptr;
    const Xe_StyleFontKind k = kind == XE_STYLEFONT_FIXED ? XE_STYLEFONT_FIXED : XE_STYLEFONT_FONT;
    if (m_pStyleTemplate) {
        const Xe_FontInfo* style = m_pStyleTemplate->GetFont(k);
        font.ChangeSettedValue(style);
        if (style && style->IsSetted()) return style;
    }
    const Xe_FontInfo* found = nullptr;
    if (m_pComponentStyle) {
        const Xe_FontInfo* style = m_pComponentStyle->GetFont(k);
        font.ChangeSettedValue(style);
        if (style && style->IsSetted()) found = style;
    }
    // The container is asked only if neither style gave a set font and the caller's font is still
    // not set, so a closer level is not overridden by a farther one.
    if (!own && m_pContainer && !found && !font.IsSetted()) found = m_pContainer->GetFont(font, kind);
    if (found) return found;
    // Here the result is the caller's own object, so the pointer must not outlive it.
    if (font.IsSetted()) return &font;
    // The fixed font ends at the application's fixed default, the font at its font.
    const Xe_FontInfo* fallback =
        k == XE_STYLEFONT_FIXED ? global->GetDefaultFixedFontInfo() : global->GetDefaultFontInfo();
    if (!fallback || !fallback->IsSetted()) fallback = global->m_currentStyle.GetFont(k);
    font.ChangeSettedValue(fallback);
    return fallback;
}

// ---- the font handle

HFONT Xe_Component::CreateFontW(const Xe_FontInfo& font) {
    // Handles come from the container and go back to it in DestroyFont; without a container there
    // is none.
    m_hFont = m_pContainer ? m_pContainer->CreateFontW(font) : nullptr;
    return m_hFont;
}

void Xe_Component::DestroyFont() {
    if (m_hFont && m_pContainer) m_pContainer->DestroyFont(m_hFont);
    // Cleared in every case, so a second call does not return the same handle twice.
    m_hFont = nullptr;
}

void Xe_Component::MakeFont() {
    DestroyFont();
    if (!m_pContainer) return;
    // The search fills in a copy, so fonts taken from styles or containers do not become the
    // component's own setting.
    Xe_FontInfo font(m_font);
    GetFont(font, XE_STYLEFONT_FONT);
    CreateFontW(font);
}

LONG Xe_Component::ChangeFont() {
    // The handle is rebuilt even during creation or with redrawing off; only the notice to the
    // window, form or painting is skipped.
    MakeFont();
    if (m_bInit || !m_bRedraw) return 0;
    switch (m_nComponentStyle) {
    case XE_COMSTYLE_WINDOW:
        // WM_SETFONT with 1 as its last argument makes the control redraw itself at once.
        if (HWND hwnd = GetHandle()) SendMessageW(hwnd, WM_SETFONT, (WPARAM)m_hFont, 1);
        break;
    case XE_COMSTYLE_CONTAINER:
        // If the announcement leads back into ChangeFont for the same component, the slot already
        // holds this. That inner call rebuilds the handle and stops here instead of announcing
        // again.
        if (tl_announcingFont != this) {
            AnnounceGuard guard(tl_announcingFont, this);
            OnAmbientPropertyChange(u"font", 0, nullptr, Xe_Variant(m_font.GetStr()));
        }
        break;
    case XE_COMSTYLE_WINDOWLESS:
        OnRedraw(1);
        break;
    default:
        break;
    }
    return 0;
}

// Makes no new handle, since m_hFont is built from the normal font. A windowless component gets no
// repaint here.
LONG Xe_Component::ChangeFixedFont() {
    if (m_bInit || !m_bRedraw) return 0;
    if (m_nComponentStyle == XE_COMSTYLE_CONTAINER) {
        if (tl_announcingFixedFont != this) {
            AnnounceGuard guard(tl_announcingFixedFont, this);
            OnAmbientPropertyChange(u"Fixedfont", 0, nullptr, Xe_Variant(m_fixedFont.GetStr()));
        }
    } else if (m_nComponentStyle == XE_COMSTYLE_WINDOW) {
        if (HWND hwnd = GetHandle()) SendMessageW(hwnd, WM_SETFONT, (WPARAM)m_hFont, 1);
    }
    return 0;
}

// Copies these six attributes rather than the whole object and, unlike SetFontName and
// SetFontSize, calls ChangeFont even if nothing differs.
void Xe_Component::SetFont(Xe_FontInfo& font) {
    m_font.m_strFace = font.m_strFace;
    m_font.m_nSize = font.m_nSize;
    m_font.m_bBold = font.m_bBold;
    m_font.m_bItalic = font.m_bItalic;
    m_font.m_bUnderline = font.m_bUnderline;
    m_font.m_bStrikeOut = font.m_bStrikeOut;
    ChangeFont();
}

void Xe_Component::SetFontName(const Xe_WString& face) {
    // Faces that differ only in case count as equal: "arial" over "Arial" keeps the old spelling
    // and spares a new handle.
    if (m_font.m_strFace.CompareNoCase(face) == 0) return;
    m_font.m_strFace = face;
    ChangeFont();
}

void Xe_Component::SetFontSize(int size) {
    if (m_font.m_nSize == size) return;
    m_font.m_nSize = size;
    ChangeFont();
}

LONG Xe_Component::get_DisplayFontName(const Xe_VariantList*, Xe_Variant& result) {
    Xe_FontInfo font(m_font);
    // Searches on a copy, so the answer is the face in effect, inherited if need be, while m_font
    // stays untouched.
    GetFont(font, XE_STYLEFONT_FONT);
    result = font.m_strFace;
    return 0;
}

LONG Xe_Component::get_DisplayFontSize(const Xe_VariantList*, Xe_Variant& result) {
    Xe_FontInfo font(m_font);
    GetFont(font, XE_STYLEFONT_FONT);
    result = (LONG)font.m_nSize;
    return 0;
}

// ---- style templates

LONG Xe_Component::SetComponentStyle(const Xe_WString& templateName) {
    // Without a container or application the earlier style stays. The template belongs to the
    // application's collection and is only pointed to, so the destructor does not delete it. No
    // repaint follows; the new style shows at the next colour or font lookup.
    if (m_pContainer && m_pContainer->GetPlatformGlobal())
        m_pComponentStyle = const_cast<Xe_StyleTemplate*>(
            m_pContainer->GetPlatformGlobal()->m_styleTemplates.Find(templateName));
    return 0;
}
