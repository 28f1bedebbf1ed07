#include "XeClassLib/Xe_Variable.h"

#include <new>
#include <vector>

#include "XeBaseLib/Xe_FoldHash.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"

static_assert(sizeof(Xe_WString) == sizeof(WCHAR*));

namespace {

const WCHAR* IdOf(const void* itemOrKey) {
    return *static_cast<const WCHAR* const*>(itemOrKey);
}

bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Cuts an argument text into tokens: blanks outside quotes separate; quotes stay in
// the token; inside quotes a backslash keeps the next character (r, n, t become
// their control characters).
void Tokenize(const WCHAR* text, Xe_WStrList& tokens) {
    enum { OUT, DQ, SQ } state = OUT;
    Xe_WString token;
    const WCHAR* p = text;
    while (*p) {
        const WCHAR c = *p;
        if (state == OUT) {
            if (IsBlank(c)) {
                tokens.Add(token);
                token.Empty();
                while (*p && IsBlank(*p)) ++p;
                continue;
            }
            if (c == u'"') state = DQ;
            else if (c == u'\'') state = SQ;
            token += c;
            ++p;
            continue;
        }
        if (c == u'\\' && p[1]) {
            const WCHAR n = p[1];
            token += c;
            token += n == u'r' ? u'\r' : n == u'n' ? u'\n' : n == u't' ? u'\t' : n;
            p += 2;
            continue;
        }
        if ((state == DQ && c == u'"') || (state == SQ && c == u'\'')) state = OUT;
        token += c;
        ++p;
    }
    tokens.Add(token);
}

} // namespace

// ---------------------------------------------------------------- handler

Xe_VariableHandler::Xe_VariableHandler() : Xe_ItemHandler("Xe_Variable", 64) {}

void Xe_VariableHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_Variable*>(target)->Set(*static_cast<const Xe_Variable*>(source));
}

int Xe_VariableHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmp2W(IdOf(a), IdOf(b));
}

std::atomic<unsigned int> Xe_Variable::s_nRenameStamp{1};

void Xe_Variable::InitWithMemory(Xe_Variable* p) {
    if (p) new (p) Xe_Variable();
}

void Xe_Variable::FreeWithMemory(Xe_Variable* p) {
    if (p) p->~Xe_Variable();
}

// ---------------------------------------------------------------- list

namespace {

// A searched id folded once: ASCII lower-cased up to the first unit past ASCII or the
// end of the buffer, where the compares hand the rest to xe_stricmp2W.
struct FoldedId {
    explicit FoldedId(const WCHAR* id) : text(id) {
        int n = 0;
        for (; n < kMax && id[n] && id[n] < 0x80; ++n)
            folded[n] = (unsigned)id[n] - u'A' < 26u ? id[n] + 32u : id[n];
        folded[n] = id[n] ? kMore : 0;
    }
    // The order of xe_stricmp2W(item, id).
    int CompareWith(const WCHAR* item) const {
        if (!item) item = u"";
        for (int i = 0;; ++i) {
            const unsigned y = folded[i];
            unsigned x = item[i];
            // Equal to a folded ASCII unit (or both ended): the unit folds to itself.
            if (x == y) {
                if (!x) return 0;
                continue;
            }
            if (y == kMore || x >= 0x80) return xe_stricmp2W(item + i, text + i);
            if (x - 'A' < 26u) x += 32;
            if (x != y) return x < y ? -1 : 1;
            if (!x) return 0;
        }
    }
    // Past any unit, so no unit of an item is ever equal to it.
    static constexpr unsigned kMore = 0x10000;
    static constexpr int kMax = 63;
    const WCHAR* text;
    unsigned folded[kMax + 1];
};

} // namespace

// The list's own search (same probes, same answer) with the id folded once and the
// compare inlined: lookups by name run on every script reference.
int Xe_VariableList::SearchId(const WCHAR* id) const {
    const FoldedId key(id);
    const int count = m_list.Count();
    // Whether the item at i is there and has the id (0), else the order (or 1 for none).
    auto order = [&](int i) {
        const void* item = m_list.GetItem(i);
        return item ? key.CompareWith(IdOf(item)) : 1;
    };
    if (!m_list.IsSorted()) {
        for (int i = 0; i < count; ++i)
            if (order(i) == 0) return i;
        return -1;
    }
    int lo = 0, hi = count - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        if (mid == lo) break;
        const void* item = m_list.GetItem(mid);
        if (!item) return -1;
        const int c = key.CompareWith(IdOf(item));
        if (c == 0) return mid;
        if (c > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (hi < lo) return -1;
    if (order(lo) == 0) return lo;
    if (hi != lo && order(hi) == 0) return hi;
    return -1;
}

// ---------------------------------------------------------------- index

// Ids folded to ASCII lower case, hashed into an open table of positions. It answers
// only for lists whose every id is ASCII (run-time case folding may match a unit past
// ASCII to an ASCII one, and its order may change with the locale), that hold no
// missing item, and, when sorted, stand in strictly ascending order: then the list's
// own search finds exactly the one item an index finds. For an unsorted list the
// table keeps the first of equal ids, as the scan from the front finds it.
struct Xe_VariableIndex {
    struct Slot {
        unsigned int hash;
        int at; // -1: empty
    };
    unsigned int renames = 0; // the rename stamp it was built at
    bool usable = false;      // false: the lookups search the list
    unsigned int mask = 0;
    std::vector<Slot> slots;

    static Xe_VariableIndex* Build(const Xe_ObjList& list);
};

namespace {

// Lists this short are searched as fast as they are hashed.
constexpr int kMinIndexed = 8;

inline const WCHAR* IdText(const void* item) {
    const WCHAR* id = IdOf(item);
    return id ? id : u"";
}

int FindIndexed(const Xe_VariableIndex& index, const Xe_ObjList& list, const WCHAR* id,
                unsigned int hash) {
    for (unsigned int i = hash & index.mask;; i = (i + 1) & index.mask) {
        const Xe_VariableIndex::Slot& slot = index.slots[i];
        if (slot.at < 0) return -1;
        if (slot.hash == hash && xe_fold::EqualAscii(IdText(list.GetItem(slot.at)), id)) return slot.at;
    }
}

} // namespace

Xe_VariableIndex* Xe_VariableIndex::Build(const Xe_ObjList& list) {
    auto* index = new Xe_VariableIndex;
    index->renames = Xe_Variable::RenameStamp();
    const int count = list.Count();
    unsigned int size = 16;
    while (size < 2u * (unsigned)count) size *= 2;
    index->mask = size - 1;
    index->slots.assign(size, Xe_VariableIndex::Slot{0, -1});
    const bool sorted = list.IsSorted();
    const WCHAR* previous = nullptr;
    for (int at = 0; at < count; ++at) {
        const void* item = list.GetItem(at);
        if (!item) return index;
        // From here on a new id of the variable moves the rename stamp.
        static_cast<const Xe_Variable*>(item)->m_bIndexed.store(true, std::memory_order_relaxed);
        const WCHAR* id = IdText(item);
        unsigned int hash;
        if (!xe_fold::HashAscii(id, hash)) return index;
        if (sorted && previous && xe_stricmp2W(previous, id) >= 0) return index;
        previous = id;
        for (unsigned int i = hash & index->mask;; i = (i + 1) & index->mask) {
            Xe_VariableIndex::Slot& slot = index->slots[i];
            if (slot.at < 0) {
                slot = Xe_VariableIndex::Slot{hash, at};
                break;
            }
            // An earlier equal id stays: the scan finds the first.
            if (slot.hash == hash && xe_fold::EqualAscii(IdText(list.GetItem(slot.at)), id)) break;
        }
    }
    index->usable = true;
    return index;
}

Xe_VariableList::~Xe_VariableList() {
    delete m_pIndex.load(std::memory_order_relaxed);
}

void Xe_VariableList::Changed() {
    ++m_nGeneration;
    delete m_pIndex.exchange(nullptr, std::memory_order_acq_rel);
    m_nLookups.store(0, std::memory_order_relaxed);
}

// The index when it answers for the list as it is now, else null. An index is built
// once the list has been looked up, unchanged, a quarter of its length (and a little)
// times, so that lists that change as often as they are read never pay for one.
const Xe_VariableIndex* Xe_VariableList::FreshIndex() const {
    const Xe_VariableIndex* index = m_pIndex.load(std::memory_order_acquire);
    if (!index) {
        const int count = m_list.Count();
        if (count < kMinIndexed) return nullptr;
        if (m_nLookups.fetch_add(1, std::memory_order_relaxed) < (unsigned)(count / 4 + 2))
            return nullptr;
        Xe_VariableIndex* built = Xe_VariableIndex::Build(m_list);
        Xe_VariableIndex* expected = nullptr;
        // Another thread's lookup may have built one meanwhile: that one stays.
        if (m_pIndex.compare_exchange_strong(expected, built, std::memory_order_acq_rel)) {
            index = built;
        } else {
            delete built;
            index = expected;
        }
    }
    // A variable renamed since: the changing members drop the index, the lookups search.
    if (!index->usable || index->renames != Xe_Variable::RenameStamp()) return nullptr;
    return index;
}

int Xe_VariableList::FindId(const WCHAR* id) const {
    if (!id) return -1;
    if (const Xe_VariableIndex* index = FreshIndex()) {
        unsigned int hash;
        if (xe_fold::HashAscii(id, hash)) return FindIndexed(*index, m_list, id, hash);
    }
    return SearchId(id);
}

Xe_Variable* Xe_VariableList::GetSafeItem(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    void* before = m_list.GetItem(index);
    void* item = m_list.GetSafeItem(index, 0);
    // A shared item was copied for this list: its address changed.
    if (item != before) {
        Changed();
    } else if (const Xe_VariableIndex* built = m_pIndex.load(std::memory_order_relaxed);
               built && built->renames != Xe_Variable::RenameStamp()) {
        // Stale since a rename: built again once looked up enough.
        delete m_pIndex.exchange(nullptr, std::memory_order_acq_rel);
        m_nLookups.store(0, std::memory_order_relaxed);
    }
    return static_cast<Xe_Variable*>(item);
}

const Xe_Variable* Xe_VariableList::GetItemNN(int index) const {
    static const Xe_Variable empty;
    const Xe_Variable* v = GetItem(index);
    return v ? v : &empty;
}

const Xe_WString& Xe_VariableList::Id(int index) const {
    const Xe_Variable* v = GetItem(index);
    return v ? v->m_strId : Xe_WString::_XeNullString;
}

const Xe_Variant& Xe_VariableList::Var(int index) const {
    const Xe_Variable* v = GetItem(index);
    return v ? v->m_varValue : Xe_Variant::_XeNullVariant;
}

int Xe_VariableList::Add(const Xe_Variable* variable) {
    if (!variable || variable->m_strId.IsEmpty()) return -1;
    Changed();
    return m_list.Add(variable);
}

int Xe_VariableList::AddLink(const Xe_Variable* variable) {
    if (!variable || variable->m_strId.IsEmpty()) return -1;
    Changed();
    return m_list.AddLink(const_cast<Xe_Variable*>(variable));
}

namespace {
// The item an id names gets the value (null: empty), a new item when none does.
template <class Id>
int PutVariable(Xe_VariableList& list, int at, const Id& id, const Xe_Variant* value) {
    if (at < 0) {
        Xe_Variable v;
        v.m_strId = id;
        if (value) v.m_varValue = *value;
        return list.Add(&v);
    }
    Xe_Variable* own = list.GetSafeItem(at);
    if (!own) return -1;
    if (value)
        own->m_varValue = *value;
    else
        own->m_varValue.Clear();
    return at;
}
} // namespace

int Xe_VariableList::AddVariable(const Xe_WString& id, const Xe_Variant* value) {
    if (id.IsEmpty()) return -1;
    // An id with a null inside is kept up to the null, as the text form keeps it.
    if (xe_strlenW(id) != id.GetLength()) return AddVariable((const WCHAR*)id, value);
    return PutVariable(*this, FindId(id), id, value);
}

int Xe_VariableList::AddVariable(const WCHAR* id, const Xe_Variant* value) {
    if (!id || !*id) return -1;
    return PutVariable(*this, FindId(id), id, value);
}

int Xe_VariableList::AddRefVariable(const Xe_WString& id, const Xe_Variant* target) {
    if (id.IsEmpty()) return -1;
    int at = FindId(id);
    if (at < 0) at = AddVariable(id, (const Xe_Variant*)nullptr);
    if (at < 0) return -1;
    Xe_Variable* own = GetSafeItem(at);
    if (!own) return -1;
    own->m_varValue.SetReference(target);
    return at;
}

int Xe_VariableList::AddStr(const Xe_WString& id, const Xe_WString& text) {
    const Xe_Variant v(text);
    return AddVariable(id, &v);
}

int Xe_VariableList::AddStr(const Xe_WString& id, const WCHAR* text, int) {
    const Xe_Variant v(text, -1);
    return AddVariable(id, &v);
}

int Xe_VariableList::SetVariant(int index, const Xe_Variant& value) {
    Xe_Variable* own = GetSafeItem(index);
    if (!own) return -1;
    own->m_varValue = value;
    return index;
}

int Xe_VariableList::SetStr(int index, const Xe_WString& text) {
    return SetVariant(index, Xe_Variant(text));
}

int Xe_VariableList::SetStr(int index, const WCHAR* text, int length) {
    return SetVariant(index, Xe_Variant(text, length));
}

int Xe_VariableList::SetStr(const WCHAR* text) {
    Clear();
    if (!text) return -1;
    Xe_WStrList tokens;
    Tokenize(text, tokens);
    enum { ITEM, EQUALS, VALUE } mode = ITEM;
    Xe_WString id;
    const auto complete = [&](Xe_WString value) {
        Xe_Variant v;
        const WCHAR first = value.GetAt(0);
        if (first == u'\'' || first == u'"') {
            value.TrimBrace(1);
            v.Set(value);
        } else if (!value.IsEmpty() && value.IsNumber()) {
            if (value.Find(u'.') >= 0)
                v.Set(value.ToDouble());
            else
                v.Set((LONG)value.ToInteger());
        } else {
            v.Set(value);
        }
        AddVariable(id, &v);
        mode = ITEM;
    };
    for (int i = 0; i < tokens.Count(); ++i) {
        const Xe_WString& t = tokens[i];
        if (t.IsEmpty()) continue;
        if (mode == ITEM) {
            const int eq = t.Find(u'=');
            if (eq < 0) {
                id = t;
                mode = EQUALS;
            } else {
                id = t.Left(eq);
                if (eq == t.GetLength() - 1)
                    mode = VALUE;
                else
                    complete(t.Mid(eq + 1));
            }
        } else if (mode == EQUALS) {
            if (t.GetAt(0) != u'=') continue;
            if (t.GetLength() == 1)
                mode = VALUE;
            else
                complete(t.Mid(1));
        } else {
            complete(t);
        }
    }
    if (mode != ITEM) {
        const Xe_Variant empty(Xe_WString::_XeNullString);
        AddVariable(id, &empty);
    }
    return Count();
}

int Xe_VariableList::Assign(const Xe_VariableList* other) {
    if (other && other != this) {
        m_list = other->m_list;
        Changed();
    }
    return Count();
}

int Xe_VariableList::Append(const Xe_VariableList* other) {
    if (!other) return Count();
    Changed();
    const Xe_VariableList src(*other);
    for (int i = 0; i < src.Count(); ++i) {
        const Xe_Variable* v = src.GetItem(i);
        if (!v) continue;
        if (IsSorted())
            m_list.Add(v);
        else
            m_list.AddLink(const_cast<Xe_Variable*>(v));
    }
    return Count();
}

// ---------------------------------------------------------------- chain

int Xe_VariableListChain::Add(Xe_VariableList* list) {
    if (!list) return -1;
    const int at = m_lists.IndexOf(list);
    if (at >= 0) return at;
    return m_lists.Add(list);
}

const Xe_Variant* Xe_VariableListChain::GetVar(const WCHAR* id) const {
    for (int i = 0; i < m_lists.Count(); ++i) {
        auto* list = static_cast<const Xe_VariableList*>(m_lists.Items(i));
        const int at = list ? list->FindId(id) : -1;
        if (at >= 0) return &list->GetItem(at)->m_varValue;
    }
    return nullptr;
}

Xe_Variant* Xe_VariableListChain::GetSafeVar(const WCHAR* id) {
    for (int i = 0; i < m_lists.Count(); ++i) {
        auto* list = static_cast<Xe_VariableList*>(m_lists.Items(i));
        const int at = list ? list->FindId(id) : -1;
        if (at >= 0) {
            Xe_Variable* v = list->GetSafeItem(at);
            return v ? &v->m_varValue : nullptr;
        }
    }
    return nullptr;
}
