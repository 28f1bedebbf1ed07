// Style values, templates read from style elements and their sorted list.
#include <xeport/sysparams.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// Keeps named sets of fonts, colours and a scrollbar width, reads them from XML elements and looks
// them up by ID in a list. Copying is a merge: a font or colour that the source leaves unset stays
// as it was in the target, so styles can be layered. An unset colour is -1, and a font tells its
// own state through IsDefault. System defaults are a separate step, SetDefaultStyle, which nothing
// here runs unasked. The list reaches the merge and the ID comparison through its handler's two
// callbacks.
const WCHAR kFallbackFace[] = u"Tahoma";
const int kDefaultPoints = 9;

// The locale's face from the machine's code-page database; read access only, since
// the machine store is read-only for a user.
Xe_FontInfo DefaultFontFromStore(const WCHAR* valueName) {
    Xe_FontInfo font;
    // The fallback goes in first, so a missing key, a missing value or an empty face still leaves
    // a usable font. Only the face can come from the store; the size stays at 9 points.
    font.m_strFace = kFallbackFace;
    font.m_nSize = kDefaultPoints;
    Xe_WString path(u"SOFTWARE\\Classes\\MIME\\Database\\Codepage\\");
    path += (int)XeGetLocaleCP();
    CRegistry key;
    Xe_WString face;
    if (key.OpenKey(HKEY_LOCAL_MACHINE, path, KEY_READ) && key.GetValue(valueName, face) &&
        !face.IsEmpty())
        font.m_strFace = face;
    return font;
}

// Fills a font's gaps from the default: all of it when unset, else its face
// "Default" and its size -1.
void FillFont(Xe_FontInfo& font, const Xe_FontInfo& def) {
    if (font.IsDefault()) {
        font = def;
        return;
    }
    // A partly set font keeps what it has: face "Default" with size 12, filled from Tahoma 9,
    // becomes Tahoma 12.
    if (font.m_strFace == u"Default") font.m_strFace = def.m_strFace;
    if (font.m_nSize == -1) font.m_nSize = def.m_nSize;
}

} // namespace

// ---- values

void Xe_StyleInfo::Set(const Xe_StyleInfo& other) {
    // Merges rather than copies: fonts and colours move over only when the source has set them,
    // while the ID, scrollbar width and m_values are replaced whatever they hold.
    if (&other == this) return;
    m_strID = other.m_strID;
    if (!other.m_font.IsDefault()) m_font = other.m_font;
    if (!other.m_fixedFont.IsDefault()) m_fixedFont = other.m_fixedFont;
    for (int i = 0; i < XE_STYLECOLOR_COUNT; ++i)
        if (other.m_colors[i] != (DWORD)-1) m_colors[i] = other.m_colors[i];
    m_nScrollbarWidth = other.m_nScrollbarWidth;
    m_values = other.m_values;
}

int Xe_StyleInfo::Compare(const Xe_StyleInfo& other) const {
    return xe_stricmp2W(m_strID, other.m_strID);
}

Xe_WString Xe_StyleInfo::GetID() const {
    return m_strID;
}

LONG Xe_StyleInfo::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}

Xe_FontInfo Xe_StyleInfo::GetDefaultFont() {
    return DefaultFontFromStore(u"ProportionalFont");
}

Xe_FontInfo Xe_StyleInfo::GetDefaultFixedFont() {
    return DefaultFontFromStore(u"FixedWidthFont");
}

void Xe_StyleInfo::SetDefaultFont() {
    FillFont(m_font, GetDefaultFont());
}

void Xe_StyleInfo::SetDefaultFixedFont() {
    FillFont(m_fixedFont, GetDefaultFixedFont());
}

// Fonts only have their gaps filled, but every colour and the scrollbar width are overwritten. Run
// this before merging in a style's own colours, or they are lost.
void Xe_StyleInfo::SetDefaultStyle() {
    SetDefaultFixedFont();
    SetDefaultFont();
    // Matched by position: entry i fills m_colors[i], which GetColor reads by Xe_StyleColorKind,
    // so the table has to keep that enum's order.
    static const int kSystem[XE_STYLECOLOR_COUNT] = {
        COLOR_WINDOWTEXT, COLOR_WINDOW,       COLOR_BTNFACE,   COLOR_WINDOW,
        COLOR_WINDOW,     COLOR_GRAYTEXT,     COLOR_BTNFACE,   COLOR_BTNTEXT,
        COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
        COLOR_BTNSHADOW,  COLOR_BTNFACE,      COLOR_3DLIGHT,   COLOR_WINDOWTEXT,
        COLOR_SCROLLBAR,
    };
    for (int i = 0; i < XE_STYLECOLOR_COUNT; ++i) m_colors[i] = GetSysColor(kSystem[i]);
    m_nScrollbarWidth = GetSystemMetrics(SM_CXHSCROLL);
}

// ---- templates

LONG Xe_StyleTemplate::Set(const Xe_DOMElement* element) {
    // An element without a non-empty ID is refused with -1 before anything is changed. After that,
    // an absent attribute leaves the value already held.
    if (!element) return -1;
    const Xe_NamedStr* id = element->GetAttrItem(u"ID");
    if (!id || id->Str().IsEmpty()) return -1;
    m_info.m_strID = id->Str();

    int changed = 0;
    if (const Xe_NamedStr* a = element->GetAttrItem(u"Font"))
        m_info.m_font.SetStr(a->Str(), changed);
    if (const Xe_NamedStr* a = element->GetAttrItem(u"FixedFont"))
        m_info.m_fixedFont.SetStr(a->Str(), changed);

    // Each name carries its own kind, so unlike the system colour table the order of the rows does
    // not matter.
    static const struct {
        const WCHAR* name;
        Xe_StyleColorKind kind;
    } kColors[] = {
        {u"TextColor", XE_STYLECOLOR_TEXT},
        {u"WindowColor", XE_STYLECOLOR_WINDOW},
        {u"ButtonColor", XE_STYLECOLOR_BUTTON},
        {u"Formcolor", XE_STYLECOLOR_BACKGROUND},
        {u"EditColor", XE_STYLECOLOR_EDIT},
        {u"DisableColor", XE_STYLECOLOR_DISABLED},
        {u"DisablebkColor", XE_STYLECOLOR_DISABLEDBK},
        {u"BorderColor", XE_STYLECOLOR_BORDER},
        {u"DkshadowColor", XE_STYLECOLOR_DKSHADOW},
        {u"HilightColor", XE_STYLECOLOR_HILIGHT},
        {u"HilightTextColor", XE_STYLECOLOR_HILIGHTTEXT},
        {u"Hilight3dColor", XE_STYLECOLOR_HILIGHT3D},
        {u"ShadowColor", XE_STYLECOLOR_SHADOW},
        {u"Face3dColor", XE_STYLECOLOR_FACE3D},
        {u"Light3dColor", XE_STYLECOLOR_LIGHT3D},
        {u"ArrowColor", XE_STYLECOLOR_ARROW},
        {u"ScrollbarColor", XE_STYLECOLOR_SCROLLBAR},
    };
    for (const auto& c : kColors)
        if (const Xe_NamedStr* a = element->GetAttrItem(c.name))
            m_info.m_colors[c.kind] = (DWORD)GetColorValue(a->Str(), 0, nullptr);
    if (const Xe_NamedStr* a = element->GetAttrItem(u"Scrollbarwidth"))
        m_info.m_nScrollbarWidth = a->Str().ToInteger();
    return 0;
}

// Answers 1 even for null or for itself, when nothing is copied; the result does not tell whether
// a merge took place.
int Xe_StyleTemplate::Set(const Xe_StyleTemplate* other) {
    if (other && other != this) m_info.Set(other->m_info);
    return 1;
}

int Xe_StyleTemplate::Set(const Xe_StyleInfo& info) {
    m_info.Set(info);
    return 1;
}

void Xe_StyleTemplate::SetDefaultStyle() {
    m_info.SetDefaultStyle();
}

DWORD Xe_StyleTemplate::GetColor(Xe_StyleColorKind kind) const {
    // An out-of-range kind gives the same -1 as a colour that was never set.
    if (kind < 0 || kind >= XE_STYLECOLOR_COUNT) return (DWORD)-1;
    return m_info.m_colors[kind];
}

const Xe_FontInfo* Xe_StyleTemplate::GetFont(Xe_StyleFontKind kind) const {
    // Any kind other than the fixed one gets the ordinary font. The pointer leads into this
    // template and must not outlive it.
    return kind == XE_STYLEFONT_FIXED ? &m_info.m_fixedFont : &m_info.m_font;
}

void Xe_StyleTemplateHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_StyleTemplate*>(target)->Set(static_cast<const Xe_StyleTemplate*>(source));
}

int Xe_StyleTemplateHandler::_CompareItem(const void* a, const void* b) {
    return static_cast<const Xe_StyleTemplate*>(a)->m_info.Compare(
        static_cast<const Xe_StyleTemplate*>(b)->m_info);
}

// ---- the list

const Xe_StyleTemplate* Xe_StyleTemplateList::Find(const Xe_WString& id) const {
    // Walks all entries in turn, so it does not depend on the list being in order.
    for (int i = 0, n = Count(); i < n; ++i) {
        const auto* t = static_cast<const Xe_StyleTemplate*>(Xe_ObjList::GetItem(i));
        if (t && xe_stricmp2W(t->m_info.m_strID, id) == 0) return t;
    }
    return nullptr;
}

Xe_StyleTemplate* Xe_StyleTemplateList::GetItem(const Xe_StyleInfo& info) {
    // The search key needs nothing but the ID, the one value _CompareItem looks at.
    Xe_StyleTemplate key;
    key.m_info.m_strID = info.m_strID;
    return static_cast<Xe_StyleTemplate*>(Xe_ObjList::GetItem(FindItem(&key)));
}

int Xe_StyleTemplateList::AddTemplate(const Xe_StyleTemplate& style) {
    // A known ID is merged, not replaced: if the stored text colour is set and the new one is -1,
    // the stored colour stays. The two IDs compare equal, so taking over the new one does not
    // disturb the entry's place in the order.
    if (Xe_StyleTemplate* existing = GetItem(style.m_info)) {
        existing->Set(&style);
        return FindItem(existing);
    }
    return Add(&style);
}

const Xe_StyleTemplate& Xe_StyleTemplateList::operator[](int index) const {
    // One shared empty template stands in for a missing entry, so the reference is valid for any
    // index that GetItem answers with null.
    static const Xe_StyleTemplate empty;
    const auto* t = static_cast<const Xe_StyleTemplate*>(Xe_ObjList::GetItem(index));
    return t ? *t : empty;
}
