/*
 * Keeps pairs of strings keyed by a text id or by an integer code, in lists built on a common
 * object list that stores, orders and finds items through the handlers here. Lookups pass the
 * address of a bare key, which the handlers read just as they read an item's first field. Ids
 * match without regard to case in lookups, while values are compared exactly. Named lists refuse
 * empty ids and can replace an existing pair; code lists pass pairs straight on. Missing entries
 * come back as shared empty objects from the getters that promise a result, and as null from the
 * others.
 */
#include "XeClassLib/Xe_NamedStr.h"

#include <new>
#include <type_traits>

#include "classlib/values/Xe_NamedStrStatics.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"

// A lookup key is the bare first field (the id's text pointer, or the code): the
// handlers read that field from both sides, so items and keys compare alike.
static_assert(std::is_standard_layout_v<Xe_WString> && sizeof(Xe_WString) == sizeof(WCHAR*));
// Standard layout puts the first member at the object's own address. Moving the id or code out of
// first place would make every lookup read the wrong field.
static_assert(std::is_standard_layout_v<Xe_NamedStr> && std::is_standard_layout_v<Xe_CodeStr>);

namespace {

// The argument is an address at which a text pointer lies: the string member of an item, or the
// variable FindId points to.
const WCHAR* IdOf(const void* itemOrKey) {
    return *static_cast<const WCHAR* const*>(itemOrKey);
}

int CodeOf(const void* itemOrKey) {
    return *static_cast<const int*>(itemOrKey);
}

template <class T> const T* Typed(const Xe_ObjList& list, int index) {
    return static_cast<const T*>(list.GetItem(index));
}

// Compare of both lists: keys found through find, values compared as other's
// item's CompareStr of this item's value.
template <class L, class Find> int CompareLists(const L& self, const L& other, Find find) {
    // Size decides first: a list with fewer pairs is the lesser, whatever its content. With equal
    // sizes, pairs are matched by key, so their positions do not matter.
    if (self.Count() < other.Count()) return -1;
    if (self.Count() > other.Count()) return 1;
    for (int i = 0; i < self.Count(); ++i) {
        const auto* mine = self.GetItem(i);
        // Empty slots on this side are passed over, not counted as a difference.
        if (!mine) continue;
        const auto* theirs = other.GetItem(find(other, *mine));
        if (!theirs) return -1;
        const int c = theirs->CompareStr(mine->Str());
        if (c) return c;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- handlers

Xe_NamedStrHandler::Xe_NamedStrHandler() : Xe_ItemHandler("Xe_NamedStr", 256) {}

void Xe_NamedStrHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_NamedStr*>(target)->Set(*static_cast<const Xe_NamedStr*>(source));
}

// "Name" and "NAME" are one key here, though Xe_NamedStr::Compare tells them apart.
int Xe_NamedStrHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmp2W(IdOf(a), IdOf(b));
}

Xe_CodeStrHandler::Xe_CodeStrHandler() : Xe_ItemHandler("Xe_CodeStr", 128) {}

void Xe_CodeStrHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_CodeStr*>(target)->Set(*static_cast<const Xe_CodeStr*>(source));
}

int Xe_CodeStrHandler::_CompareItem(const void* a, const void* b) {
    const int x = CodeOf(a), y = CodeOf(b);
    // Compared rather than subtracted, since INT_MIN minus 1 would overflow.
    return x < y ? -1 : (x > y ? 1 : 0);
}

Xe_NamedStrListHandler::Xe_NamedStrListHandler() : Xe_ItemHandler("Xe_NamedStrList", 128) {}

void Xe_NamedStrListHandler::_AssignItem(void* target, const void* source) {
    *static_cast<Xe_NamedStrList*>(target) = *static_cast<const Xe_NamedStrList*>(source);
}

int Xe_NamedStrListHandler::_CompareItem(const void* a, const void* b) {
    return static_cast<const Xe_NamedStrList*>(a)->Compare(*static_cast<const Xe_NamedStrList*>(b));
}

// ---------------------------------------------------------------- pairs

Xe_NamedStr& Xe_NamedStr::operator=(const Xe_NamedStr& other) {
    Set(other);
    return *this;
}

void Xe_NamedStr::Set(const Xe_NamedStr& other) {
    if (this == &other) return;
    m_strId = other.m_strId;
    m_strValue = other.m_strValue;
}

void Xe_NamedStr::Set(const Xe_WString& id, const Xe_WString& value) {
    m_strId = id;
    m_strValue = value;
}

// Id first, and the value only between equal ids; both with regard to case, unlike CompareId.
int Xe_NamedStr::Compare(const Xe_NamedStr& other) const {
    const int c = xe_strcmp2W(m_strId, other.m_strId);
    return c ? c : xe_strcmp2W(m_strValue, other.m_strValue);
}

// Null counts as a pair with empty id and value, so an empty pair compared with null gives 0.
int Xe_NamedStr::Compare(const Xe_NamedStr* other) const {
    static const Xe_NamedStr empty;
    return Compare(other ? *other : empty);
}

int Xe_NamedStr::CompareId(const WCHAR* id) const {
    return xe_stricmp2W(m_strId, id);
}

int Xe_NamedStr::CompareStr(const WCHAR* value) const {
    return xe_strcmp2W(m_strValue, value);
}

int Xe_NamedStr::operator==(const WCHAR* id) const {
    return xe_strcmp2W(m_strId, id);
}

// Builds the pair in storage the caller owns; FreeWithMemory ends its life without releasing that
// storage.
void Xe_NamedStr::InitWithMemory(Xe_NamedStr* p) {
    if (p) ::new (p) Xe_NamedStr;
}

void Xe_NamedStr::FreeWithMemory(Xe_NamedStr* p) {
    if (p) p->~Xe_NamedStr();
}

Xe_CodeStr& Xe_CodeStr::operator=(const Xe_CodeStr& other) {
    Set(other);
    return *this;
}

void Xe_CodeStr::Set(const Xe_CodeStr& other) {
    if (this == &other) return;
    m_nCode = other.m_nCode;
    m_strText = other.m_strText;
}

void Xe_CodeStr::Set(int code, const Xe_WString& text) {
    m_nCode = code;
    m_strText = text;
}

// The text decides only between equal codes: (1, "z") comes before (2, "a").
int Xe_CodeStr::Compare(const Xe_CodeStr& other) const {
    if (m_nCode != other.m_nCode) return m_nCode < other.m_nCode ? -1 : 1;
    return xe_strcmp2W(m_strText, other.m_strText);
}

// Null is taken as the shared empty pair, a library static that must already be built when this is
// called during start-up.
int Xe_CodeStr::Compare(const Xe_CodeStr* other) const {
    return Compare(other ? *other : xe_class::g_emptyCodeStr);
}

int Xe_CodeStr::CompareStr(const WCHAR* text) const {
    return xe_strcmp2W(m_strText, text);
}

void Xe_CodeStr::InitWithMemory(Xe_CodeStr* p) {
    if (p) ::new (p) Xe_CodeStr;
}

void Xe_CodeStr::FreeWithMemory(Xe_CodeStr* p) {
    if (p) p->~Xe_CodeStr();
}

// ---------------------------------------------------------------- named list

Xe_NamedStrList& Xe_NamedStrList::operator=(const Xe_NamedStrList& other) {
    AssignList(other);
    return *this;
}

Xe_NamedStrList& Xe_NamedStrList::operator=(const Xe_NamedStrList* other) {
    Assign(other);
    return *this;
}

// Null leaves the present pairs in place rather than clearing them, and the pointer form of
// operator= behaves the same. The result is the size of this list either way.
int Xe_NamedStrList::Assign(const Xe_NamedStrList* other) {
    if (other) AssignList(*other);
    return Count();
}

Xe_NamedStrList& Xe_NamedStrList::operator+=(const Xe_NamedStrList& other) {
    AppendList(other);
    return *this;
}

Xe_NamedStrList& Xe_NamedStrList::operator+=(const Xe_NamedStrList* other) {
    Append(other);
    return *this;
}

// Returns the total number of pairs afterwards, not how many were added.
int Xe_NamedStrList::Append(const Xe_NamedStrList* other) {
    if (other) AppendList(*other);
    return Count();
}

// An empty id gives -1. If the id is present, mode 1 replaces the pair and any other mode keeps
// the old one, returning its index.
int Xe_NamedStrList::Add(const Xe_NamedStr& pair, int mode) {
    if (pair.Id().IsEmpty()) return -1;
    const int index = FindId(pair.Id());
    if (index < 0) return Xe_ObjList::Add(&pair);
    if (mode != 1) return index;
    // The whole pair is replaced at its index, including the spelling of the id: adding b=3 to
    // A=1, B=2 leaves A=1, b=3 and returns 1.
    if (!m_bSorted) return Xe_ObjList::Set(index, &pair, 0) < 0 ? -1 : index;
    // A sorted list places the new pair itself, so callers must use the returned index and not one
    // found earlier.
    Delete(index, 1);
    return Xe_ObjList::Add(&pair);
}

// Looks for an existing id in mode 1 alone; in other modes the pair goes directly to the base
// list, where Add would first search for it.
int Xe_NamedStrList::AddStr(const Xe_WString& id, const Xe_WString& value, int mode) {
    if (id.IsEmpty()) return -1;
    if (mode == 1) {
        const int index = FindId(id);
        if (index >= 0) {
            if (!m_bSorted) {
                Xe_NamedStr* item = GetSafeItem(index);
                if (!item) return -1;
                // Only the value changes, so the id keeps the spelling it was first stored with.
                item->SetStr(value);
                return index;
            }
            Delete(index, 1);
        }
    }
    const Xe_NamedStr pair(id, value);
    return Xe_ObjList::Add(&pair);
}

int Xe_NamedStrList::AddStr(const Xe_WString& id, int value, int mode) {
    return AddStr(id, Xe_WString::FromInteger(value), mode);
}

int Xe_NamedStrList::AddStr(const Xe_WString& id, double value, int mode) {
    return AddStr(id, Xe_WString::FromDouble(value), mode);
}

// Null and empty ids return before the search. Otherwise the result is the index the pair had,
// which no longer refers to it after the removal.
int Xe_NamedStrList::DelStr(const WCHAR* id) {
    if (!id || !id[0]) return -1;
    const int index = FindId(id);
    if (index < 0) return -1;
    Delete(index, 1);
    return index;
}

int Xe_NamedStrList::FindId(const WCHAR* id) const {
    // The address of the parameter is the key, because IdOf reads a text pointer from what it is
    // given. Passing id itself would make it take characters for a pointer.
    return FindItem(&id);
}

const Xe_NamedStr* Xe_NamedStrList::GetItem(int index) const {
    return Typed<Xe_NamedStr>(*this, index);
}

const Xe_NamedStr* Xe_NamedStrList::GetItem(const WCHAR* id) const {
    // A missing id yields a negative index, for which the list returns null, so no separate check
    // is needed.
    return GetItem(FindId(id));
}

Xe_NamedStr* Xe_NamedStrList::GetSafeItem(int index) {
    return static_cast<Xe_NamedStr*>(Xe_ObjList::GetSafeItem(index, 0));
}

Xe_NamedStr* Xe_NamedStrList::GetSafeItem(const WCHAR* id) {
    return GetSafeItem(FindId(id));
}

// Never returns null, but a missing pair cannot be told from one with empty texts; use GetItem
// where that matters.
const Xe_NamedStr* Xe_NamedStrList::GetItemNN(int index) const {
    static const Xe_NamedStr empty;
    const Xe_NamedStr* item = GetItem(index);
    return item ? item : &empty;
}

const Xe_NamedStr* Xe_NamedStrList::GetItemNN(const WCHAR* id) const {
    static const Xe_NamedStr empty;
    const Xe_NamedStr* item = GetItem(id);
    return item ? item : &empty;
}

const Xe_WString& Xe_NamedStrList::Id(int index) const {
    const Xe_NamedStr* item = GetItem(index);
    return item ? item->Id() : xe_class::g_emptyNamedText;
}

// The reference is into the item itself, so it must not be kept past a change to the list.
const Xe_WString& Xe_NamedStrList::Str(int index) const {
    const Xe_NamedStr* item = GetItem(index);
    return item ? item->Str() : xe_class::g_emptyNamedText;
}

const Xe_WString& Xe_NamedStrList::Str(const WCHAR* id) const {
    return Str(FindId(id));
}

// Replaces the content with pairs read from name=value text, where blanks may surround the equals
// sign. "a = 1 b=2 c" passes through name, equals and value for a, takes b=2 in one step, and
// stores c with an empty value. The result is 2, as the trailing name is not counted.
int Xe_NamedStrList::ParseStr(const Xe_WString& text, int decode) {
    Clear();
    if (text.IsEmpty()) return 0;
    Xe_WStrList tokens;
    tokens.Parse(text, u" \t\r\n", 0, 1, 1, 0, 1, 0);

    enum { kName, kEquals, kValue } state = kName;
    Xe_WString name;
    int count = 0;
    auto complete = [&](Xe_WString value) {
        // Decoding comes before trimming, so TrimBrace works on the decoded value.
        if (decode) {
            name = name.DecodeXml();
            value = value.DecodeXml();
        }
        value.TrimBrace(0);
        // Mode 0: a name met again does not overwrite the earlier value through the replace path.
        AddStr(name, value, 0);
        ++count;
        state = kName;
    };
    for (int i = 0; i < tokens.Count(); ++i) {
        const Xe_WString& token = tokens[i];
        if (token.IsEmpty()) continue;
        // The first equals sign splits the token, so later ones belong to the value: a=b=c gives a
        // and "b=c".
        const int equals = token.Find(u'=');
        switch (state) {
        case kName:
            if (equals < 0) {
                name = token;
                state = kEquals;
            } else if (equals == token.GetLength() - 1) {
                // A token ending in its only equals sign, such as "a=", leaves the value to the
                // next token.
                name = token.Left(equals);
                state = kValue;
            } else {
                name = token.Left(equals);
                complete(token.Mid(equals + 1));
            }
            break;
        case kEquals:
            // The name keeps waiting for a token that begins with an equals sign, so "a x = 1"
            // stores a=1 and drops x.
            if (equals != 0) break; // not an "=": skipped
            if (token.GetLength() == 1)
                state = kValue;
            else
                complete(token.Mid(1));
            break;
        case kValue:
            // Taken whole even if it contains an equals sign: after "a=", the token b=c is the
            // value.
            complete(token);
            break;
        }
    }
    // Covers input that ends after "c" as well as after "c=".
    if (state != kName) AddStr(decode ? name.DecodeXml() : name, Xe_WString(), 0);
    return count;
}

int Xe_NamedStrList::Compare(const Xe_NamedStrList& other) const {
    // Lists on the same item array are equal without a walk, which includes comparing a list with
    // itself.
    if (m_pItems == other.m_pItems) return 0;
    return CompareLists(*this, other, [](const Xe_NamedStrList& l, const Xe_NamedStr& item) {
        return l.FindId(item.Id());
    });
}

// Appends the pairs of other that base lacks or holds with a different value. With base a=1, b=2
// and other a=1, b=3, c=4 it adds b=3 and c=4 and returns 2. Pairs found only in base are not
// reported.
int Xe_NamedStrList::AppendDiffList(const Xe_NamedStrList& base, const Xe_NamedStrList& other) {
    int qualified = 0;
    for (int i = 0; i < other.Count(); ++i) {
        const Xe_NamedStr* pair = other.GetItem(i);
        if (!pair) continue;
        const Xe_NamedStr* known = base.GetItem(pair->Id());
        if (known && known->CompareStr(pair->Str()) == 0) continue;
        AddStr(pair->Id(), pair->Str(), 0);
        ++qualified;
    }
    return qualified;
}

void Xe_NamedStrList::InitWithMemory(Xe_NamedStrList* p) {
    if (p) ::new (p) Xe_NamedStrList(1);
}

void Xe_NamedStrList::FreeWithMemory(Xe_NamedStrList* p) {
    if (p) p->~Xe_NamedStrList();
}

// ---------------------------------------------------------------- code list

Xe_CodeStrList& Xe_CodeStrList::operator=(const Xe_CodeStrList& other) {
    AssignList(other);
    return *this;
}

Xe_CodeStrList& Xe_CodeStrList::operator=(const Xe_CodeStrList* other) {
    Assign(other);
    return *this;
}

// As with named lists, null changes nothing.
int Xe_CodeStrList::Assign(const Xe_CodeStrList* other) {
    if (other) AssignList(*other);
    return Count();
}

Xe_CodeStrList& Xe_CodeStrList::operator+=(const Xe_CodeStrList& other) {
    AppendList(other);
    return *this;
}

Xe_CodeStrList& Xe_CodeStrList::operator+=(const Xe_CodeStrList* other) {
    Append(other);
    return *this;
}

int Xe_CodeStrList::Append(const Xe_CodeStrList* other) {
    if (other) AppendList(*other);
    return Count();
}

// No search for the code is made here and code 0 or an empty text is accepted; the base list alone
// decides what happens.
int Xe_CodeStrList::Add(const Xe_CodeStr& pair) {
    return Xe_ObjList::Add(&pair);
}

int Xe_CodeStrList::AddStr(int code, const Xe_WString& text) {
    const Xe_CodeStr pair(code, text);
    return Xe_ObjList::Add(&pair);
}

int Xe_CodeStrList::AddStr(int code, const WCHAR* text) {
    const Xe_CodeStr pair(code, text);
    return Xe_ObjList::Add(&pair);
}

int Xe_CodeStrList::DelStr(int code) {
    const int index = FindCode(code);
    if (index < 0) return -1;
    Delete(index, 1);
    return index;
}

int Xe_CodeStrList::FindCode(int code) const {
    // CodeOf reads an int from the key's address, so the local parameter serves as a key for the
    // length of the call.
    return FindItem(&code);
}

const Xe_CodeStr* Xe_CodeStrList::GetItem(int index) const {
    return Typed<Xe_CodeStr>(*this, index);
}

Xe_CodeStr* Xe_CodeStrList::GetSafeItem(int index) {
    return static_cast<Xe_CodeStr*>(Xe_ObjList::GetSafeItem(index, 0));
}

const Xe_CodeStr* Xe_CodeStrList::GetItemNN(int index) const {
    const Xe_CodeStr* item = GetItem(index);
    return item ? item : &xe_class::g_emptyCodeStr;
}

// Out of range gives 0, which may also be a stored code; GetItem distinguishes the two by
// returning null.
int Xe_CodeStrList::Code(int index) const {
    const Xe_CodeStr* item = GetItem(index);
    return item ? item->Code() : 0;
}

const Xe_WString& Xe_CodeStrList::Str(int index) const {
    const Xe_CodeStr* item = GetItem(index);
    return item ? item->Str() : xe_class::g_emptyCodeText;
}

// An unknown code leads to Str with a negative index and so to the shared empty text.
const Xe_WString& Xe_CodeStrList::StrByCode(int code) const {
    return Str(FindCode(code));
}

int Xe_CodeStrList::Compare(const Xe_CodeStrList& other) const {
    if (m_pItems == other.m_pItems) return 0;
    return CompareLists(*this, other, [](const Xe_CodeStrList& l, const Xe_CodeStr& item) {
        return l.FindCode(item.Code());
    });
}

// Same rule as for named lists, matched by code: base 1="x" and other 1="y", 2="z" append both
// pairs and return 2.
int Xe_CodeStrList::AppendDiffList(const Xe_CodeStrList& base, const Xe_CodeStrList& other) {
    int qualified = 0;
    for (int i = 0; i < other.Count(); ++i) {
        const Xe_CodeStr* pair = other.GetItem(i);
        if (!pair) continue;
        const Xe_CodeStr* known = base.GetItem(base.FindCode(pair->Code()));
        if (known && known->CompareStr(pair->Str()) == 0) continue;
        AddStr(pair->Code(), pair->Str());
        ++qualified;
    }
    return qualified;
}
