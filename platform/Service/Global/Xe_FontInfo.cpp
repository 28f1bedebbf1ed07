// Font descriptions, their text form, GDI fonts made from them and the shared cache.
#include "XePlatformLib/Xe_FontInfo.h"

#include <xeport/wingdi.h>

#include <cstdint>

#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

const WCHAR kDefaultFace[] = u"Default";
// The screen's vertical resolution, as the desktop reports it.
const int kPixelsPerInch = 96;
// The size a font takes when none is given.
const int kUnsetPoints = 9;

// All the face tests in this file that go through here decide whether a description counts as
// having a face at all, so the result must agree with the kDefaultFace text that SetStr stores.
bool IsDefaultFace(const Xe_WString& face) {
    return xe_stricmp2W(face, kDefaultFace) == 0;
}

int HasStyle(const Xe_FontInfo& f) {
    return f.m_bBold || f.m_bItalic || f.m_bUnderline || f.m_bStrikeOut;
}

// size * numerator / denominator rounded half away from zero.
int ScaleRound(int size, int numerator, int denominator) {
    // The product is taken in 64 bits so that a large size cannot overflow before the division.
    // Half the denominator is added first: 11 points give 11 * 96 = 1056, plus 36 is 1092, and
    // 1092 / 72 is 15.
    const int64_t p = (int64_t)size * numerator;
    const int64_t q = (p >= 0 ? p + denominator / 2 : p - denominator / 2) / denominator;
    return (int)q;
}

} // namespace

// ---- descriptions

void Xe_FontInfo::Set(const Xe_FontInfo& other) {
    *this = other;
}

// Fills in only what this description leaves open, so its own values win. A plain "Default" of
// size -1 with bold set, merged with "Arial" of size 12 in italic, becomes "Arial", 12, bold and
// italic. Styles can be switched on here but not off, since a cleared flag counts as open. A null
// argument changes nothing.
void Xe_FontInfo::ChangeSettedValue(const Xe_FontInfo* other) {
    if (!other) return;
    if (IsDefaultFace(m_strFace) && !IsDefaultFace(other->m_strFace)) m_strFace = other->m_strFace;
    if (m_nSize == -1 && other->m_nSize != -1) m_nSize = other->m_nSize;
    if (!m_bBold && other->m_bBold) m_bBold = other->m_bBold;
    if (!m_bUnderline && other->m_bUnderline) m_bUnderline = other->m_bUnderline;
    if (!m_bStrikeOut && other->m_bStrikeOut) m_bStrikeOut = other->m_bStrikeOut;
    if (!m_bItalic && other->m_bItalic) m_bItalic = other->m_bItalic;
}

// Face and size, then the style words as set.
static Xe_WString FontText(const Xe_FontInfo& f, const WCHAR* underline) {
    Xe_WString s(f.m_strFace);
    s += u",";
    s += f.m_nSize;
    if (f.m_bBold) s += u",Bold";
    if (f.m_bItalic) s += u",Italic";
    if (f.m_bUnderline) s += underline;
    if (f.m_bStrikeOut) s += u",StrikeOut";
    return s;
}

Xe_WString Xe_FontInfo::GetStr() const {
    return FontText(*this, u",Underline");
}

// Differs from GetStr only in the spelling of the underline word.
Xe_WString Xe_FontInfo::GetSaveStr() const {
    return FontText(*this, u",UnderLine");
}

// Reads "face,size,style,..." and returns 0, with this description untouched, when there are no
// items or the face is too long. On success it returns 1, and changed tells whether the
// description was replaced.
int Xe_FontInfo::SetStr(const Xe_WString& text, int& changed) {
    changed = 0;
    Xe_WStrList items;
    const int n = items.Parse(text, u",", 0, 2, 1, 1, 1, 0);
    if (n <= 0) return 0;

    Xe_WString face = items[0];
    face.Trim();
    if (face.GetLength() > 32) return 0;
    if (face.IsEmpty() || xe_stricmpW(face, kDefaultFace) == 0) face = kDefaultFace;

    // -1 stands for "no size given" throughout these descriptions; MakeLogFont later turns it into
    // the default point size.
    int size = -1;
    if (n > 1) {
        Xe_WString t = items[1];
        t.Trim();
        if (!t.IsEmpty()) size = t.ToInteger();
    }

    Xe_FontInfo parsed;
    parsed.m_strFace = face;
    parsed.m_nSize = size;
    int named = 0;
    // Style words may come in any order, and a word that matches none of the four is skipped
    // without failing the parse.
    for (int i = 2; i < n; ++i) {
        Xe_WString word = items[i];
        word.Trim();
        if (xe_stricmpW(word, u"Bold") == 0)
            parsed.m_bBold = named = 1;
        else if (xe_stricmpW(word, u"Italic") == 0)
            parsed.m_bItalic = named = 1;
        else if (xe_stricmpW(word, u"StrikeOut") == 0)
            parsed.m_bStrikeOut = named = 1;
        else if (xe_stricmpW(word, u"Underline") == 0)
            parsed.m_bUnderline = named = 1;
    }

    // The shortcut applies only when neither side carries a style. "Arial,12" read into a plain
    // Arial of 12 leaves changed at 0, while a text that names a style always goes through the
    // assignment and sets it to 1.
    if (size == m_nSize && xe_stricmpW(face, m_strFace) == 0 && !named && !HasStyle(*this))
        return 1;
    *this = parsed;
    changed = 1;
    return 1;
}

// Orders by face, then size, then the style flags; the first difference decides and its sign is
// the result. Every field that affects the created font must take part, because _CompareItem uses
// this for cached items and two descriptions comparing equal would share one font.
int Xe_FontInfo::Compare(const Xe_FontInfo& other) const {
    if (int c = xe_stricmpW(m_strFace, other.m_strFace)) return c;
    if (int c = m_nSize - other.m_nSize) return c;
    if (int c = m_bBold - other.m_bBold) return c;
    if (int c = m_bUnderline - other.m_bUnderline) return c;
    if (int c = m_bStrikeOut - other.m_bStrikeOut) return c;
    return m_bItalic - other.m_bItalic;
}

int Xe_FontInfo::IsDefault() const {
    return IsDefaultFace(m_strFace) && m_nSize == -1 && !HasStyle(*this) ? 1 : 0;
}

// Not the opposite of IsDefault: "Default" with size 12 is neither default nor set, because this
// needs both a face and a size.
int Xe_FontInfo::IsSetted() const {
    return !IsDefaultFace(m_strFace) && m_nSize != -1 ? 1 : 0;
}

// ---- GDI fonts

int Xe_FontWin32::MakeLogFont(const Xe_FontInfo& info, LOGFONTW& out) {
    // Zeroing first leaves the face name empty for the default face and terminates a copied one.
    // That is why a face of LF_FACESIZE characters or more is refused: it would leave no room for
    // the terminator.
    out = LOGFONTW{};
    const bool useDefaultFace = IsDefaultFace(info.m_strFace);
    const int faceLength = info.m_strFace.GetLength();
    if (!useDefaultFace && faceLength >= LF_FACESIZE) return 0;
    // An unset size asks for the default point size rather than a one-pixel font.
    const int points = info.m_nSize == -1 ? kUnsetPoints : info.m_nSize;
    // A negative height asks GDI for character height instead of cell height. 9 points become -12
    // at 96 pixels per inch; a size that is already negative is taken as pixels and passed on
    // unscaled.
    out.lfHeight = points < 0 ? points : -ScaleRound(points, kPixelsPerInch, 72);
    out.lfCharSet = XeGetlfCharSet();
    out.lfOutPrecision = OUT_DEFAULT_PRECIS;
    out.lfWeight = info.m_bBold ? FW_BOLD : FW_NORMAL;
    out.lfItalic = info.m_bItalic ? 1 : 0;
    out.lfUnderline = info.m_bUnderline ? 1 : 0;
    out.lfStrikeOut = info.m_bStrikeOut ? 1 : 0;
    if (!useDefaultFace)
        for (int i = 0; i < faceLength; ++i) out.lfFaceName[i] = info.m_strFace[i];
    return 1;
}

// Drops any earlier font first, so one wrapper never holds two handles. When the item is missing
// or its description does not fit a LOGFONTW, the handle stays null.
HFONT Xe_FontWin32::CreateFontW() {
    DeleteFont();
    LOGFONTW lf;
    if (!m_pItem || !MakeLogFont(m_pItem->m_info, lf)) return nullptr;
    m_hFont = CreateFontIndirectW(&lf);
    return m_hFont;
}

int Xe_FontWin32::DeleteFont() {
    if (m_hFont) DeleteObject(m_hFont);
    m_hFont = nullptr;
    return 0;
}

// ---- cached items

void Xe_FontItem::Set(const Xe_FontInfo& info) {
    m_info = info;
    m_nRefs = 0;
}

// Only the description is copied. The font and its reference count stay with the item that created
// them, so a copy starts with no references.
void Xe_FontItem::Set(const Xe_FontItem& other) {
    if (&other == this) return;
    m_info = other.m_info;
    m_nRefs = 0;
}

HFONT Xe_FontItem::GetHFont() const {
    return m_pFont ? m_pFont->GetHFont() : nullptr;
}

// The first call makes the font, later ones hand out the same handle and count it. Each call needs
// one DestroyFont.
HFONT Xe_FontItem::CreateFontW() {
    if (m_pFont && m_pFont->GetHFont()) {
        ++m_nRefs;
        return m_pFont->GetHFont();
    }
    // No font yet, or the last one went with its last reference: make it afresh.
    if (!m_pFont) m_pFont = new Xe_FontWin32(this);
    HFONT h = m_pFont->CreateFontW();
    // The count becomes 1 even when creation failed, so the caller can undo the attempt with the
    // same DestroyFont call.
    m_nRefs = 1;
    return h;
}

int Xe_FontItem::DestroyFont() {
    if (--m_nRefs == 0 && m_pFont) m_pFont->DeleteFont();
    if (m_nRefs < 0) m_nRefs = 0;
    return m_nRefs;
}

void Xe_FontItemHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_FontItem*>(target)->Set(*static_cast<const Xe_FontItem*>(source));
}

int Xe_FontItemHandler::_CompareItem(const void* a, const void* b) {
    return static_cast<const Xe_FontItem*>(a)->m_info.Compare(
        static_cast<const Xe_FontItem*>(b)->m_info);
}

// ---- the cache

Xe_FontItem* Xe_FontItemList::GetItem(const Xe_FontInfo& info) {
    // The search compares items, not descriptions, so a temporary item carries the description as
    // the key.
    Xe_FontItem key;
    key.m_info = info;
    return static_cast<Xe_FontItem*>(Xe_ObjList::GetItem(FindItem(&key)));
}

HFONT Xe_FontItemList::CreateFontW(const Xe_FontInfo& info) {
    // Held over search, insertion and counting, so that two threads asking for the same
    // description cannot both add an item or lose a reference.
    Xe_MutexLock hold(m_lock);
    Xe_FontItem* item = GetItem(info);
    const bool added = !item;
    if (added) {
        Xe_FontItem fresh;
        fresh.Set(info);
        // The font must be made on the stored item, not on the local one that was handed to Add,
        // so the item is fetched again by its index.
        item = static_cast<Xe_FontItem*>(Xe_ObjList::GetItem(Add(&fresh)));
        if (!item) return nullptr;
    }
    HFONT h = item->CreateFontW();
    // Undoes the reference taken by the failed attempt, and removes the item only if this call
    // added it.
    if (!h) {
        item->DestroyFont();
        if (added) Delete(FindItem(item), 1);
    }
    return h;
}

HFONT Xe_FontItemList::CreateFontW(const Xe_FontItem& item) {
    return CreateFontW(item.m_info);
}

int Xe_FontItemList::DestroyFont(HFONT font) {
    if (!font) return 0;
    Xe_MutexLock hold(m_lock);
    for (int i = 0, n = Count(); i < n; ++i) {
        auto* item = static_cast<Xe_FontItem*>(Xe_ObjList::GetItem(i));
        if (!item || item->GetHFont() != font) continue;
        // The item leaves the cache with its last reference. Removal shifts the indexes, which is
        // harmless only because the loop ends right after.
        if (item->DestroyFont() <= 0) Delete(i, 1);
        return 1;
    }
    return 0;
}

// The result points into the cached item, so it must not be used once the font's last reference
// has been released.
const Xe_FontInfo* Xe_FontItemList::FindFontInfo(HFONT font) {
    if (!font) return nullptr;
    Xe_MutexLock hold(m_lock);
    for (int i = 0, n = Count(); i < n; ++i) {
        auto* item = static_cast<Xe_FontItem*>(Xe_ObjList::GetItem(i));
        if (item && item->GetHFont() == font) return &item->m_info;
    }
    return nullptr;
}

const Xe_FontItem& Xe_FontItemList::operator[](int index) const {
    // A shared empty item stands in where the list has none, so callers always get a valid
    // reference.
    static const Xe_FontItem empty;
    const auto* item = static_cast<const Xe_FontItem*>(Xe_ObjList::GetItem(index));
    return item ? *item : empty;
}
