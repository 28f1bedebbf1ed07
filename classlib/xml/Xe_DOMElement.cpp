/*
 * Holds an XML document as a tree in which an element owns an attribute list and a child list, and
 * a child list holds further elements. Links downwards are reference counted, so copying an
 * element shares both lists; links upwards (element to its list, list to its parent element) are
 * plain pointers that own nothing. They are set when a list is allocated or taken over and when an
 * element is added or fetched for writing, so navigation to a parent depends on those paths.
 * Lookups go by index, by tag among direct children, or by tag through the whole subtree.
 */
#include <climits>
#include <new>
#include <vector>

#include "XeBaseLib/Xe_StrFunc.h"
#include "classlib/xml/Xe_XmlDOMPrivate.h"

using xe_xml::AddRefPooled;
using xe_xml::NewPooled;
using xe_xml::ReleasePooled;
using xe_xml::SlotOfPooled;

namespace {

Xe_ListObjHandler& AttrHandler() {
    return Xe_NamedStrList::_XeNamedStrListHandler;
}

Xe_ListObjHandler& ListHandler() {
    return Xe_DOMElemList::_XeDOMElemListHandler;
}

// Releasing a child list frees its elements, which release their own lists: a deep
// tree would recurse once per level. Below a few levels lists whose last reference
// went are set aside and freed by the outermost release, one level at a time.
struct DeferredLists {
    // Number of FreeList calls now nested on this thread through ReleaseChildList; lists is
    // emptied only where it is 1.
    int depth = 0;
    std::vector<Xe_DOMElemList*> lists;
};
// One per thread, so a release on one thread neither counts towards another's depth nor frees its
// set-aside lists.
thread_local DeferredLists t_deferred;

// The destructor has to run before the slot goes back to the pool, since the list object lives
// inside that slot.
void FreeList(Xe_DOMElemList* list) {
    Xe_DOMElemList::FreeWithMemory(list);
    ListHandler().m_pool.Free(SlotOfPooled(list));
}

// Drops one reference and frees the list when it was the last. In a chain of 100 nested lists,
// lists 1 to 32 are freed at depths 1 to 32 and list 33 is set aside; the outermost call then
// frees 33 at depth 1, which reaches 64 and sets 65 aside, and so on until nothing is left.
void ReleaseChildList(Xe_DOMElemList* list) {
    if (!list) return;
    if (SlotOfPooled(list)->Release(&ListHandler().m_pool) > 0) return;
    DeferredLists& d = t_deferred;
    if (d.depth >= 32) {
        d.lists.push_back(list);
        return;
    }
    ++d.depth;
    FreeList(list);
    // Depth stays 1 during this loop, so releases nested in it start at 2 and only add to lists
    // instead of draining it themselves. The loop tests lists afresh each round because FreeList
    // may have pushed more.
    if (d.depth == 1) {
        while (!d.lists.empty()) {
            // The entry is popped before it is freed, as freeing can push to the same vector and
            // move its storage.
            Xe_DOMElemList* next = d.lists.back();
            d.lists.pop_back();
            FreeList(next);
        }
    }
    --d.depth;
}

const Xe_DOMElement* Typed(const void* p) {
    return static_cast<const Xe_DOMElement*>(p);
}

} // namespace

// Two null names are equal, a null and a non-null one are not. Identical text is settled by the
// plain scan, and xe_stricmp2W decides only when that scan finds a difference.
bool xe_xml::SameName(const WCHAR* a, const WCHAR* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    const WCHAR* p = a;
    const WCHAR* q = b;
    while (*p && *p == *q) ++p, ++q;
    // The scan stops at a difference or at the end of a; equal characters here mean both strings
    // ended together.
    if (*p == *q) return true;
    return xe_stricmp2W(a, b) == 0;
}

// ---------------------------------------------------------------- handlers

Xe_DOMElemHandler::Xe_DOMElemHandler() : Xe_ItemHandler("Xe_DOMElement", 128) {}

void Xe_DOMElemHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_DOMElement*>(target)->Set(static_cast<const Xe_DOMElement*>(source));
}

// The constant answer carries no order or equality; elements are found by tag, not by comparison.
int Xe_DOMElemHandler::_CompareItem(const void*, const void*) {
    return -1;
}

Xe_DOMElemListHandler::Xe_DOMElemListHandler() : Xe_ItemHandler("Xe_DOMElemList", 128) {}

void Xe_DOMElemListHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_DOMElemList*>(target)->Assign(static_cast<const Xe_DOMElemList*>(source));
}

int Xe_DOMElemListHandler::_CompareItem(const void*, const void*) {
    return -1;
}

// ---------------------------------------------------------------- element

Xe_DOMElement::Xe_DOMElement()
    : m_nKind(XE_DOM_ELEMENT), m_pAttrList(nullptr), m_pChildList(nullptr),
      m_pParentList(nullptr) {}

Xe_DOMElement::Xe_DOMElement(const Xe_DOMElement& other) : Xe_DOMElement() {
    Set(&other);
}

Xe_DOMElement& Xe_DOMElement::operator=(const Xe_DOMElement& other) {
    Set(&other);
    return *this;
}

Xe_DOMElement::~Xe_DOMElement() {
    Clear();
}

void Xe_DOMElement::InitWithMemory(Xe_DOMElement* p) {
    if (p) ::new (p) Xe_DOMElement;
}

void Xe_DOMElement::FreeWithMemory(Xe_DOMElement* p) {
    if (p) p->~Xe_DOMElement();
}

// Copies kind, tag and text but shares the two lists by raising their counts, so the cost does not
// grow with the subtree. m_pParentList is left alone, because the target keeps its own place in
// the tree. The result is 1 in every case, including null and self.
int Xe_DOMElement::Set(const Xe_DOMElement* other) {
    if (!other || other == this) return 1;
    m_nKind = other->m_nKind;
    m_strTag = other->m_strTag;
    m_strText = other->m_strText;
    // When both elements already share the list the counts are right as they are, and nothing is
    // done.
    if (m_pAttrList != other->m_pAttrList) {
        AddRefPooled(AttrHandler(), other->m_pAttrList);
        ClearAttrList();
        m_pAttrList = other->m_pAttrList;
    }
    if (m_pChildList != other->m_pChildList) {
        AddRefPooled(ListHandler(), other->m_pChildList);
        ClearChildList();
        m_pChildList = other->m_pChildList;
    }
    // A shared list has room for one parent only: the element that took it last. This runs even if
    // the list was shared before, so that the list names this element again.
    if (m_pChildList) m_pChildList->m_pParent = this;
    return 1;
}

// Leaves m_pParentList as it is: a cleared element still sits in its list.
void Xe_DOMElement::Clear() {
    m_strTag.Empty();
    m_strText.Empty();
    ClearAttrList();
    ClearChildList();
    m_nKind = XE_DOM_ELEMENT;
}

Xe_NamedStrList* Xe_DOMElement::AllocAttrList() {
    return AllocAttrListIn(nullptr);
}

// The arena matters only when the list is created here; an existing list is returned whatever
// arena is passed. The result is null if no list could be made, which callers have to check.
Xe_NamedStrList* Xe_DOMElement::AllocAttrListIn(Xe_SlabArena* arena) {
    if (!m_pAttrList) m_pAttrList = NewPooled<Xe_NamedStrList>(AttrHandler(), arena);
    return m_pAttrList;
}

void Xe_DOMElement::ClearAttrList() {
    Xe_NamedStrList* list = m_pAttrList;
    m_pAttrList = nullptr;
    ReleasePooled(AttrHandler(), list);
}

Xe_DOMElemList* Xe_DOMElement::AllocChildList() {
    return AllocChildListIn(nullptr);
}

// As for attributes, an existing list wins over the arena. A new one gets its parent link at once,
// since GetParent of the children goes through it.
Xe_DOMElemList* Xe_DOMElement::AllocChildListIn(Xe_SlabArena* arena) {
    if (!m_pChildList) {
        m_pChildList = NewPooled<Xe_DOMElemList>(ListHandler(), arena);
        if (m_pChildList) m_pChildList->m_pParent = this;
    }
    return m_pChildList;
}

void Xe_DOMElement::ClearChildList() {
    Xe_DOMElemList* list = m_pChildList;
    if (!list) return;
    // The member is reset before the release, so the element no longer points at the list while
    // that may be being freed.
    m_pChildList = nullptr;
    // A list still held by a copy must not name a parent that is going away.
    if (list->m_pParent == this) list->m_pParent = nullptr;
    ReleaseChildList(list);
}

// ---- attributes

int Xe_DOMElement::MakeVarList(const Xe_WString& text) {
    xe_xml::ParseAttributes(*this, text, text.GetLength(), nullptr);
    return 1;
}

// A null text is passed on with length 0, whatever length says. The 1 returned does not tell
// whether anything was parsed.
int Xe_DOMElement::MakeVarList(const WCHAR* text, int length) {
    xe_xml::ParseAttributes(*this, text, text ? length : 0, nullptr);
    return 1;
}

// Without attributes out keeps its former text, whereas GetAttributeFromList empties it first.
void Xe_DOMElement::GetAttribute(Xe_WString& out) const {
    if (GetAttrCount() == 0) return;
    GetAttributeFromList(out);
}

// Joins the pairs with single blanks; a pair with an empty value is written as its name alone. The
// pairs a with value 1 and b with no value give a="1" b.
void Xe_DOMElement::GetAttributeFromList(Xe_WString& out) const {
    out.Empty();
    const int n = GetAttrCount();
    for (int i = 0; i < n; ++i) {
        const Xe_NamedStr* pair = m_pAttrList->GetItem(i);
        if (!pair) continue;
        if (!out.IsEmpty()) out += u' ';
        out += pair->Id();
        if (pair->Str().IsEmpty()) continue;
        // The quote is chosen from the raw value, before EncodeXml: a value containing a double
        // quote is put in single quotes.
        const bool hasDouble = pair->Str().Find(u'"') >= 0;
        out += u'=';
        out += hasDouble ? u'\'' : u'"';
        out += pair->Str().EncodeXml();
        out += hasDouble ? u'\'' : u'"';
    }
}

int Xe_DOMElement::GetAttrCount() const {
    return m_pAttrList ? m_pAttrList->Count() : 0;
}

// A missing attribute and one with an empty value both read as an empty string; GetAttrItem tells
// them apart by giving null for the first.
const Xe_WString& Xe_DOMElement::GetAttrStr(const WCHAR* name) const {
    const Xe_NamedStr* pair = GetAttrItem(name);
    return pair ? pair->Str() : Xe_WString::_XeNullString;
}

const Xe_WString& Xe_DOMElement::GetAttrStr(int index) const {
    const Xe_NamedStr* pair = GetAttrItem(index);
    return pair ? pair->Str() : Xe_WString::_XeNullString;
}

Xe_NamedStr* Xe_DOMElement::GetAttrItem(const WCHAR* name) const {
    if (!m_pAttrList || !name) return nullptr;
    return const_cast<Xe_NamedStr*>(m_pAttrList->GetItem(name));
}

Xe_NamedStr* Xe_DOMElement::GetAttrItem(int index) const {
    if (!m_pAttrList) return nullptr;
    return const_cast<Xe_NamedStr*>(m_pAttrList->GetItem(index));
}

// Does not create the list: an element without attributes gives null.
Xe_NamedStr* Xe_DOMElement::GetSafeAttrItem(const WCHAR* name) {
    if (!m_pAttrList || !name) return nullptr;
    return m_pAttrList->GetSafeItem(name);
}

// A miss gives the address of one static pair shared by all callers, so the result is never null.
Xe_NamedStr* Xe_DOMElement::GetAttrItemNN(const WCHAR* name) const {
    static Xe_NamedStr s_empty;
    Xe_NamedStr* pair = GetAttrItem(name);
    return pair ? pair : &s_empty;
}

// An empty name is refused before AllocAttrList, so a rejected call does not leave an empty list
// behind.
int Xe_DOMElement::AddAttrStr(const Xe_WString& name, const Xe_WString& value, int mode) {
    if (name.IsEmpty()) return -1;
    Xe_NamedStrList* list = AllocAttrList();
    return list ? list->AddStr(name, value, mode) : -1;
}

int Xe_DOMElement::AddAttrItem(const Xe_NamedStr& pair, int mode) {
    if (pair.Id().IsEmpty()) return -1;
    Xe_NamedStrList* list = AllocAttrList();
    return list ? list->Add(pair, mode) : -1;
}

// ---- children

int Xe_DOMElement::IsHaveChild() const {
    return m_pChildList && m_pChildList->Count() > 0 ? 1 : 0;
}

int Xe_DOMElement::GetChildCount() const {
    return m_pChildList ? m_pChildList->Count() : 0;
}

const Xe_DOMElement* Xe_DOMElement::GetChildItem(int index) const {
    return m_pChildList ? m_pChildList->GetItem(index) : nullptr;
}

const Xe_DOMElement* Xe_DOMElement::GetChildItem(const WCHAR* name, int n) const {
    return m_pChildList ? m_pChildList->GetItem(name, n) : nullptr;
}

// Unlike GetChildItem this goes through the list's GetSafeItem, which also sets the child's
// m_pParentList, so GetParent can be used on the result.
Xe_DOMElement* Xe_DOMElement::GetSafeChildItem(int index) {
    return m_pChildList ? m_pChildList->GetSafeItem(index) : nullptr;
}

Xe_DOMElement* Xe_DOMElement::GetSafeChildItem(const WCHAR* name, int n) {
    return m_pChildList ? m_pChildList->GetSafeItem(name, n) : nullptr;
}

Xe_DOMElement* Xe_DOMElement::GetChildElement(int index) {
    return m_pChildList ? m_pChildList->GetSafeItem(index) : nullptr;
}

int Xe_DOMElement::FindChildItem(const WCHAR* name, int n) const {
    return m_pChildList ? m_pChildList->FindTag(name, n) : -1;
}

int Xe_DOMElement::AddChildElement(const Xe_DOMElement& element) {
    Xe_DOMElemList* list = AllocChildList();
    return list ? list->Add(element) : -1;
}

// The child list is created even when the argument is null or empty. The result is the number of
// children afterwards, or 0 if the list could not be allocated.
int Xe_DOMElement::AppendChildElement(const Xe_DOMElemList* list) {
    Xe_DOMElemList* mine = AllocChildList();
    return mine ? mine->Append(list) : 0;
}

int Xe_DOMElement::AssignChildElement(const Xe_DOMElemList* list) {
    Xe_DOMElemList* mine = AllocChildList();
    return mine ? mine->Assign(list) : 0;
}

// Takes two steps, element to list and list to owner. It gives null for an element in no list and
// for a list whose owner has let it go.
Xe_DOMElement* Xe_DOMElement::GetParent() const {
    return m_pParentList ? m_pParentList->GetParent() : nullptr;
}

// Changes the link only: the element is neither added to the new list nor removed from the old
// one. The previous link is returned so that a caller can restore it.
Xe_DOMElemList* Xe_DOMElement::SetParentList(Xe_DOMElemList* list) {
    Xe_DOMElemList* previous = m_pParentList;
    m_pParentList = list;
    return previous;
}

// ---------------------------------------------------------------- list

Xe_DOMElemList::Xe_DOMElemList()
    : Xe_ObjList(&Xe_DOMElement::_XeDOMElemHandler, 0), m_pParent(nullptr) {}

// The copy belongs to no element until one takes it over, hence the null parent.
Xe_DOMElemList::Xe_DOMElemList(const Xe_DOMElemList& other)
    : Xe_ObjList(other), m_pParent(nullptr) {}

Xe_DOMElemList::~Xe_DOMElemList() = default;

void Xe_DOMElemList::InitWithMemory(Xe_DOMElemList* p) {
    if (p) ::new (p) Xe_DOMElemList;
}

void Xe_DOMElemList::FreeWithMemory(Xe_DOMElemList* p) {
    if (p) p->~Xe_DOMElemList();
}

Xe_DOMElemList& Xe_DOMElemList::operator=(const Xe_DOMElemList& other) {
    AssignList(other);
    return *this;
}

Xe_DOMElemList& Xe_DOMElemList::operator=(const Xe_DOMElemList* other) {
    if (other) AssignList(*other);
    return *this;
}

Xe_DOMElemList& Xe_DOMElemList::operator+=(const Xe_DOMElemList& other) {
    AppendList(other);
    return *this;
}

Xe_DOMElemList& Xe_DOMElemList::operator+=(const Xe_DOMElemList* other) {
    if (other) AppendList(*other);
    return *this;
}

// Points each element's upward link at this list. The elements are fetched by the base
// GetSafeItem, the path for writing, because the link is stored in the element itself; empty slots
// are skipped.
void Xe_DOMElemList::AdoptAll() {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (!Xe_ObjList::GetItem(i)) continue;
        auto* element = static_cast<Xe_DOMElement*>(Xe_ObjList::GetSafeItem(i, 0));
        if (element) element->m_pParentList = this;
    }
}

// Null changes nothing. Assigning a list to itself skips the copying but still renews the
// elements' links.
int Xe_DOMElemList::Assign(const Xe_DOMElemList* other) {
    if (!other) return Count();
    if (other != this) AssignList(*other);
    AdoptAll();
    return Count();
}

int Xe_DOMElemList::Append(const Xe_DOMElemList* other) {
    if (other) {
        if (other == this) {
            // Appending a list to itself reads from a copy, so that the source does not grow while
            // it is being read.
            const Xe_DOMElemList copy(*other);
            AppendList(copy);
        } else {
            AppendList(*other);
        }
    }
    AdoptAll();
    return Count();
}

int Xe_DOMElemList::Add(const Xe_DOMElement& element) {
    return Add(&element);
}

// Null is refused with -1. The parent link is set on the stored item, not on the caller's element,
// and the result is the new index.
int Xe_DOMElemList::Add(const Xe_DOMElement* element) {
    if (!element) return -1;
    const int index = Xe_ObjList::Add(element);
    if (index < 0) return -1;
    auto* added = static_cast<Xe_DOMElement*>(Xe_ObjList::GetItem(index));
    if (added) added->m_pParentList = this;
    return index;
}

const Xe_DOMElement* Xe_DOMElemList::GetItem(int index) const {
    return Typed(Xe_ObjList::GetItem(index));
}

// The link is renewed on every fetch, since an item that came from another list may still name
// that one.
Xe_DOMElement* Xe_DOMElemList::GetSafeItem(int index) {
    auto* element = static_cast<Xe_DOMElement*>(Xe_ObjList::GetSafeItem(index, 0));
    if (element) element->m_pParentList = this;
    return element;
}

const Xe_DOMElement& Xe_DOMElemList::operator[](int index) const {
    static const Xe_DOMElement s_empty;
    const Xe_DOMElement* element = GetItem(index);
    return element ? *element : s_empty;
}

// Finds the match number n, counted from 0, among the direct children; a negative n means the
// first. Elements without a tag are passed over.
int Xe_DOMElemList::FindTag(const WCHAR* name, int n) const {
    if (n < 0) n = 0;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Xe_DOMElement* element = GetItem(i);
        if (!element || element->m_strTag.IsEmpty()) continue;
        // n goes down only on a match, as the right side is not evaluated otherwise. With tags a,
        // b, a and n = 1, index 0 lowers n to 0 and index 2 is returned.
        if (xe_xml::SameName(element->m_strTag, name) && n-- == 0) return i;
    }
    return -1;
}

const Xe_DOMElement* Xe_DOMElemList::GetItem(const WCHAR* name, int n) const {
    const int index = FindTag(name, n);
    return index < 0 ? nullptr : GetItem(index);
}

Xe_DOMElement* Xe_DOMElemList::GetSafeItem(const WCHAR* name, int n) {
    const int index = FindTag(name, n);
    return index < 0 ? nullptr : GetSafeItem(index);
}

namespace {

// Depth-first walk in document order without recursion; visit gives true to stop.
// safe makes each visited item writable first.
template <class Visit>
Xe_DOMElement* WalkTree(const Xe_DOMElemList* top, bool safe, Visit visit) {
    // One open list and the index of the element to visit next in it; the stack holds the path
    // from the top list to the current one.
    struct Frame {
        const Xe_DOMElemList* list;
        int index;
    };
    std::vector<Frame> stack;
    stack.push_back({top, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.index >= f.list->Count()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the visit, so the walk resumes at the next sibling once the
        // children are done. Both values are read through f now because the push_back below can
        // move the frames and leave f dangling.
        const int i = f.index++;
        const Xe_DOMElemList* list = f.list;
        const Xe_DOMElement* element =
            safe ? const_cast<Xe_DOMElemList*>(list)->GetSafeItem(i) : list->GetItem(i);
        // An element without a tag is skipped together with its children.
        if (!element || element->GetTag().IsEmpty()) continue;
        if (visit(element)) return const_cast<Xe_DOMElement*>(element);
        // The child list is pushed on top and so is finished before the remaining siblings: a with
        // children b and c, followed by d, is visited as a, b, c, d.
        if (element->GetChildList()) stack.push_back({element->GetChildList(), 0});
    }
    return nullptr;
}

} // namespace

const Xe_DOMElement* Xe_DOMElemList::FindTagRecurs(const WCHAR* name, int n) const {
    int counter = 0;
    return FindTagRecurs(name, counter, n);
}

// The caller's counter holds the matches passed so far and is not reset, so a search can carry on
// over several lists. With n = 2 and counter 0, two matches raise it to 2 and the third is
// returned. For n = 0 the first match is returned whatever the counter says.
const Xe_DOMElement* Xe_DOMElemList::FindTagRecurs(const WCHAR* name, int& counter,
                                                   int n) const {
    return WalkTree(this, false, [&](const Xe_DOMElement* e) {
        if (!xe_xml::SameName(e->GetTag(), name)) return false;
        if (n == 0 || counter == n) return true;
        ++counter;
        return false;
    });
}

Xe_DOMElement* Xe_DOMElemList::FindSafeTagRecurs(const WCHAR* name, int n) {
    int counter = 0;
    return FindSafeTagRecurs(name, counter, n);
}

// Counts like FindTagRecurs, but the walk fetches each element it visits for writing, not just the
// one returned, and so renews their parent links on the way.
Xe_DOMElement* Xe_DOMElemList::FindSafeTagRecurs(const WCHAR* name, int& counter, int n) {
    return WalkTree(this, true, [&](const Xe_DOMElement* e) {
        if (!xe_xml::SameName(e->GetTag(), name)) return false;
        if (n == 0 || counter == n) return true;
        ++counter;
        return false;
    });
}

// Appends an element created in place and returns it for the caller to fill, which saves the copy
// that Add makes from an existing one. Null means the slot or the room in the list could not be
// had.
Xe_DOMElement* Xe_DOMElemList::AddNew(Xe_SlabArena* arena) {
    Xe_ObjBufData* slot = AllocObjBuffer(arena);
    if (!slot) return nullptr;
    const int count = Count();
    // Most elements of a document have a few children: the first array holds four,
    // so that it is not outgrown twice on the way there.
    if (arena && count < INT_MAX) ReserveIn(*arena, count == 0 ? 4 : count + 1);
    // The INT_MAX test comes first so that count + 1 cannot overflow.
    if (count == INT_MAX || !GetSafeList(count + 1)) {
        // The slot is not in the list yet, so nothing else would release it.
        ReleaseObjBuffer(slot);
        return nullptr;
    }
    // Only valid after GetSafeList has made room for count + 1 items; from here on the list holds
    // the slot.
    m_pItems[count] = slot;
    auto* element = static_cast<Xe_DOMElement*>(slot->object());
    element->m_pParentList = this;
    return element;
}
