/*
 * Holds named descriptions (text, format, two flags, type, limit, decimal) that can nest through a
 * child list, and builds them from XML "item" elements. The nested lists come from a pool and are
 * reference counted: copying a domain shares its list instead of cloning it, so m_pChildren is
 * replaced or dropped only together with AddRefList and ReleaseList. Load fills a list level by
 * level, FindTag is the lookup behind access by name, and GetDomainElement follows a path of names
 * down the nesting.
 */
#include "XeClassLib/Xe_DomainElement.h"

#include <new>
#include <vector>

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "classlib/xml/Xe_XmlDOMPrivate.h"

// ---- handlers

Xe_DomainElemHandler::Xe_DomainElemHandler() : Xe_ItemHandler("Xe_DomainElement", 64) {}

void Xe_DomainElemHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_DomainElement*>(target)->Set(static_cast<const Xe_DomainElement*>(source));
}

int Xe_DomainElemHandler::_CompareItem(const void* a, const void* b) {
    return static_cast<const Xe_DomainElement*>(a)->Compare(*static_cast<const Xe_DomainElement*>(b));
}

Xe_DomainElemListHandler::Xe_DomainElemListHandler() : Xe_ItemHandler("Xe_DomainElemList", 64) {}

void Xe_DomainElemListHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_DomainElemList*>(target)->Assign(static_cast<const Xe_DomainElemList*>(source));
}

// No two lists count as equal, not even a list and itself, and the constant gives no order that
// sorting or searching could use.
int Xe_DomainElemListHandler::_CompareItem(const void*, const void*) {
    return -1;
}

// ---- the pooled nested lists

namespace {

Xe_DomainElemList* NewList() {
    return xe_xml::NewPooled<Xe_DomainElemList>(Xe_DomainElemList::_XeDomainElemListHandler);
}

void AddRefList(Xe_DomainElemList* list) {
    xe_xml::AddRefPooled(Xe_DomainElemList::_XeDomainElemListHandler, list);
}

// Freeing a nested list frees its domains, which release their own lists: below a
// few levels lists whose last reference went are set aside and freed by the
// outermost release, so a deep nesting cannot exhaust the stack.
struct DeferredLists {
    int depth = 0;
    std::vector<Xe_DomainElemList*> lists;
};
// Kept per thread, because depth counts the releases nested on this thread's own call stack.
thread_local DeferredLists t_deferred;

void FreeList(Xe_DomainElemList* list) {
    Xe_DomainElemList::FreeWithMemory(list);
    Xe_DomainElemList::_XeDomainElemListHandler.m_pool.Free(xe_xml::SlotOfPooled(list));
}

void ReleaseList(Xe_DomainElemList* list) {
    if (!list) return;
    if (xe_xml::SlotOfPooled(list)->Release(&Xe_DomainElemList::_XeDomainElemListHandler.m_pool) > 0)
        return;
    DeferredLists& d = t_deferred;
    // In a chain of 40 lists the first 32 are freed nested in one another; the release of the 33rd
    // finds depth 32 and sets that list aside. It stays untouched, with its own nested lists,
    // until the outermost call takes it up.
    if (d.depth >= 32) {
        d.lists.push_back(list);
        return;
    }
    ++d.depth;
    FreeList(list);
    // Depth stays at 1 while the deferred lists are freed, so the lists nested in them start again
    // at depth 2. If it were lowered first, those inner releases would take themselves for the
    // outermost one and drain the vector too.
    if (d.depth == 1) {
        while (!d.lists.empty()) {
            Xe_DomainElemList* next = d.lists.back();
            // Taken off before the free, because FreeList can defer further lists; popping
            // afterwards could drop one of those.
            d.lists.pop_back();
            FreeList(next);
        }
    }
    --d.depth;
}

struct TypeName {
    int code;
    const WCHAR* name;
};

constexpr TypeName kTypes[] = {
    {Xe_DomainElement::TYPE_NORMAL, u"normal"},     {Xe_DomainElement::TYPE_INTEGER, u"INTEGER"},
    {Xe_DomainElement::TYPE_NUMBER, u"number"},     {Xe_DomainElement::TYPE_NUMCHAR, u"numchar"},
    {Xe_DomainElement::TYPE_UPPER, u"upper"},       {Xe_DomainElement::TYPE_UPPERNUM, u"uppernum"},
    {Xe_DomainElement::TYPE_LOWER, u"lower"},       {Xe_DomainElement::TYPE_LOWERNUM, u"lowernum"},
    {Xe_DomainElement::TYPE_ALPHA, u"alpha"},       {Xe_DomainElement::TYPE_ALNUM, u"alnum"},
    {Xe_DomainElement::TYPE_DATE, u"DATE"},         {Xe_DomainElement::TYPE_CURRENCY, u"CURRENCY"},
};

// 0 for "false" in any case or a text starting with "0", else 1.
int FlagOf(const Xe_WString& text) {
    if (text[0] == u'0' || xe_stricmpWA(text, "false") == 0) return 0;
    return 1;
}

} // namespace

// ---- one domain

Xe_DomainElement::Xe_DomainElement()
    : m_nVisible(-1), m_nEnable(-1), m_nType(TYPE_NORMAL), m_nLimit(-1), m_nDecimal(-1),
      m_pChildren(nullptr) {}

Xe_DomainElement::Xe_DomainElement(const Xe_WString& name, const Xe_WString& text)
    : Xe_DomainElement() {
    m_strName = name;
    m_strText = text;
}

// The delegated constructor sets m_pChildren to null first; Set releases the old list and would
// otherwise work on an uninitialised pointer.
Xe_DomainElement::Xe_DomainElement(const Xe_DomainElement& other) : Xe_DomainElement() {
    Set(&other);
}

Xe_DomainElement& Xe_DomainElement::operator=(const Xe_DomainElement& other) {
    Set(&other);
    return *this;
}

Xe_DomainElement::~Xe_DomainElement() {
    ClearChildList();
}

// Copies the fields and shares the nested list. Null and self are accepted and change nothing, and
// the result is 1 in all cases.
int Xe_DomainElement::Set(const Xe_DomainElement* other) {
    if (!other || other == this) return 1;
    m_strName = other->m_strName;
    m_strText = other->m_strText;
    m_strFormat = other->m_strFormat;
    m_nVisible = other->m_nVisible;
    m_nEnable = other->m_nEnable;
    m_nType = other->m_nType;
    m_nLimit = other->m_nLimit;
    m_nDecimal = other->m_nDecimal;
    if (m_pChildren != other->m_pChildren) {
        // The other domain may be an item of the very list released here, as when a nested domain
        // is assigned to its parent. So its fields are copied and its list is referenced before
        // the release, and other is not touched afterwards.
        Xe_DomainElemList* shared = other->m_pChildren;
        AddRefList(shared);
        ReleaseList(m_pChildren);
        m_pChildren = shared;
    }
    // The list has one parent pointer, so a shared list names the domain that took it last.
    if (m_pChildren) m_pChildren->SetParent(this);
    return 1;
}

void Xe_DomainElement::Clear() {
    ClearChildList();
    m_strName.Empty();
    m_strText.Empty();
    m_nVisible = m_nEnable = m_nLimit = m_nDecimal = -1;
    m_nType = TYPE_NORMAL;
}

// Empty text leaves the flag as it was, so Load can pass the attribute on unchecked and the
// default -1 survives.
void Xe_DomainElement::SetVisible(const Xe_WString& text) {
    if (!text.IsEmpty()) m_nVisible = FlagOf(text);
}

void Xe_DomainElement::SetEnable(const Xe_WString& text) {
    if (!text.IsEmpty()) m_nEnable = FlagOf(text);
}

void Xe_DomainElement::SetType(const Xe_WString& name) {
    m_nType = FindType(name);
}

int Xe_DomainElement::FindType(const WCHAR* name) {
    for (const TypeName& t : kTypes) {
        if (xe_stricmp2W(name, t.name) == 0) return t.code;
    }
    // An unknown name gives 0, and SetType stores that like a code it has found.
    return 0;
}

const WCHAR* Xe_DomainElement::GetTypeStr(int type) {
    for (const TypeName& t : kTypes) {
        if (t.code == type) return t.name;
    }
    return nullptr;
}

const WCHAR* Xe_DomainElement::GetTypeStr() const {
    return GetTypeStr(m_nType);
}

int Xe_DomainElement::Compare(const Xe_DomainElement& other) const {
    return xe_stricmp2W(m_strName, other.m_strName);
}

int Xe_DomainElement::IsHaveChild() const {
    return m_pChildren && m_pChildren->Count() > 0 ? 1 : 0;
}

int Xe_DomainElement::GetChildCount() const {
    return m_pChildren ? m_pChildren->Count() : 0;
}

const Xe_DomainElement* Xe_DomainElement::GetChildItem(int index) const {
    return m_pChildren ? m_pChildren->GetItem(index) : nullptr;
}

const Xe_DomainElement* Xe_DomainElement::GetChildItem(const WCHAR* name) const {
    return m_pChildren ? m_pChildren->GetItem(name) : nullptr;
}

Xe_DomainElement* Xe_DomainElement::GetSafeChildItem(int index) {
    return m_pChildren ? m_pChildren->GetSafeItem(index) : nullptr;
}

Xe_DomainElement* Xe_DomainElement::GetSafeChildItem(const WCHAR* name) {
    return m_pChildren ? m_pChildren->GetSafeItem(name) : nullptr;
}

Xe_DomainElement* Xe_DomainElement::GetChildElement(int index) {
    return GetSafeChildItem(index);
}

// Creates the list on first use and returns null when the pool gives none, which the callers turn
// into -1 or 0. A list already there is returned as it is, even when other domains share it, so
// items added to it show up in those too.
Xe_DomainElemList* Xe_DomainElement::AllocChildList() {
    if (!m_pChildren) {
        m_pChildren = NewList();
        if (m_pChildren) m_pChildren->SetParent(this);
    }
    return m_pChildren;
}

// The pointer is cleared before the release, so code that runs while the list is being freed finds
// this domain without children.
void Xe_DomainElement::ClearChildList() {
    Xe_DomainElemList* list = m_pChildren;
    m_pChildren = nullptr;
    ReleaseList(list);
}

int Xe_DomainElement::AddChildElement(const Xe_DomainElement& child) {
    Xe_DomainElemList* list = AllocChildList();
    return list ? list->Add(child) : -1;
}

int Xe_DomainElement::AppendChildElement(const Xe_DomainElemList* other) {
    Xe_DomainElemList* list = AllocChildList();
    return list ? list->Append(other) : 0;
}

int Xe_DomainElement::AssignChildElement(const Xe_DomainElemList* other) {
    Xe_DomainElemList* list = AllocChildList();
    return list ? list->Assign(other) : 0;
}

void Xe_DomainElement::InitWithMemory(Xe_DomainElement* p) {
    if (p) ::new (p) Xe_DomainElement;
}

// Runs the destructor only; the memory stays with its owner. FreeList, for example, gives the pool
// slot back in a second step for lists.
void Xe_DomainElement::FreeWithMemory(Xe_DomainElement* p) {
    if (p) p->~Xe_DomainElement();
}

// ---- the list

Xe_DomainElemList::Xe_DomainElemList()
    : Xe_ObjList(&Xe_DomainElement::_XeDomainElemHandler, 1), m_pParent(nullptr) {}

// The copy starts without a parent: it belongs to no domain until SetParent is called on it.
Xe_DomainElemList::Xe_DomainElemList(const Xe_DomainElemList& other)
    : Xe_ObjList(other), m_pParent(nullptr) {}

Xe_DomainElemList& Xe_DomainElemList::operator=(const Xe_DomainElemList& other) {
    AssignList(other);
    return *this;
}

Xe_DomainElemList& Xe_DomainElemList::operator=(const Xe_DomainElemList* other) {
    if (other) AssignList(*other);
    return *this;
}

Xe_DomainElemList& Xe_DomainElemList::operator+=(const Xe_DomainElemList& other) {
    AppendList(other);
    return *this;
}

Xe_DomainElemList& Xe_DomainElemList::operator+=(const Xe_DomainElemList* other) {
    if (other) AppendList(*other);
    return *this;
}

int Xe_DomainElemList::Assign(const Xe_DomainElemList* other) {
    if (other) AssignList(*other);
    return Count();
}

int Xe_DomainElemList::Append(const Xe_DomainElemList* other) {
    if (other) AppendList(*other);
    return Count();
}

int Xe_DomainElemList::Add(const Xe_DomainElement& item) {
    return Xe_ObjList::Add(&item);
}

const Xe_DomainElement* Xe_DomainElemList::GetItem(int index) const {
    return static_cast<const Xe_DomainElement*>(Xe_ObjList::GetItem(index));
}

Xe_DomainElement* Xe_DomainElemList::GetSafeItem(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<Xe_DomainElement*>(Xe_ObjList::GetSafeItem(index, 0));
}

const Xe_DomainElement& Xe_DomainElemList::operator[](int index) const {
    // One shared empty domain stands in for a missing item. Callers get a valid reference, but
    // cannot tell it from a stored domain without content.
    static const Xe_DomainElement empty;
    const Xe_DomainElement* item = GetItem(index);
    return item ? *item : empty;
}

// Linear search in which the first of several equal names wins. Items without a name are passed
// over, so an empty search name finds nothing.
int Xe_DomainElemList::FindTag(const WCHAR* name) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Xe_DomainElement* item = GetItem(i);
        if (item && !item->GetID().IsEmpty() && xe_stricmp2W(item->GetID(), name) == 0) return i;
    }
    return -1;
}

const Xe_DomainElement* Xe_DomainElemList::GetItem(const WCHAR* name) const {
    const int index = FindTag(name);
    return index < 0 ? nullptr : GetItem(index);
}

Xe_DomainElement* Xe_DomainElemList::GetSafeItem(const WCHAR* name) {
    const int index = FindTag(name);
    return index < 0 ? nullptr : GetSafeItem(index);
}

// Takes the first top-level "domain" element that has children. A childless one is passed over,
// and once one is taken the later ones are not read.
int Xe_DomainElemList::Load(const Xe_XmlDOM& document) {
    const int n = document.Count();
    for (int i = 0; i < n; ++i) {
        const Xe_DOMElement* element = document.GetItem(i);
        if (element && element->IsHaveChild() && xe_stricmpWA(element->GetTag(), "domain") == 0)
            return Load(element->GetChildList());
    }
    return 0;
}

// Adds to what the list already holds and returns the total count of this level, not the number of
// new or nested items.
int Xe_DomainElemList::Load(const Xe_DOMElemList* elements) {
    if (!elements) return 0;
    // Nested items are loaded with a stack of their own, so that nesting depth
    // costs no call stack.
    struct Frame {
        Xe_DomainElemList* into;
        const Xe_DOMElemList* from;
        int next;
    };
    std::vector<Frame> stack;
    stack.push_back({this, elements, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.from->Count()) {
            stack.pop_back();
            continue;
        }
        // f refers into the stack's storage, which push_back may move. What is needed later is
        // copied out, and next is advanced, before anything is pushed.
        Xe_DomainElemList* into = f.into;
        const Xe_DOMElement* element = f.from->GetItem(f.next++);
        if (!element || xe_stricmpWA(element->GetTag(), "item") != 0) continue;
        const Xe_WString& id = element->GetAttrStr(u"id");
        // An item without an id is dropped together with its nested items.
        if (id.IsEmpty()) continue;

        Xe_DomainElement domain;
        domain.SetID(id);
        const auto attr = [element](const WCHAR* name) -> const Xe_WString& {
            return element->GetAttrStr(name);
        };
        // An empty attribute must not overwrite the constructor's default; SetVisible and
        // SetEnable make that check themselves.
        if (!attr(u"text").IsEmpty()) domain.SetText(attr(u"text"));
        if (!attr(u"format").IsEmpty()) domain.SetFormat(attr(u"format"));
        domain.SetVisible(attr(u"visible"));
        domain.SetEnable(attr(u"enable"));
        if (!attr(u"type").IsEmpty()) domain.SetType(attr(u"type"));
        if (!attr(u"limit").IsEmpty()) domain.SetLimit(attr(u"limit"));
        if (!attr(u"DECIMAL").IsEmpty()) domain.SetDecimal(attr(u"DECIMAL"));

        // The domain is added first and its nested list is created in the stored item, since the
        // local one is destroyed at the end of this turn. The pushed frame is worked off before
        // the next sibling: A holding B and C, followed by D, is loaded in the order A, B, C, D.
        const int index = into->Add(domain);
        if (index < 0 || !element->IsHaveChild()) continue;
        Xe_DomainElement* stored = into->GetSafeItem(index);
        Xe_DomainElemList* nested = stored ? stored->AllocChildList() : nullptr;
        if (nested) stack.push_back({nested, element->GetChildList(), 0});
    }
    return Count();
}

// Each name of the path is looked up in the nested list of the previous hit, and a name that is
// not found gives null. With the path a, b and a domain a without nested domains, the result is a
// itself.
const Xe_DomainElement* Xe_DomainElemList::GetDomainElement(Xe_WStrList& path) const {
    const int n = path.Count();
    if (n <= 0) return nullptr;
    const Xe_DomainElemList* list = this;
    const Xe_DomainElement* found = nullptr;
    for (int i = 0; i < n; ++i) {
        found = list->GetItem(path[i]);
        if (!found) return nullptr;
        // A domain without nested domains ends the walk, whatever names remain.
        if (!found->IsHaveChild()) return found;
        list = found->GetChildList();
    }
    return found;
}

void Xe_DomainElemList::InitWithMemory(Xe_DomainElemList* p) {
    if (p) ::new (p) Xe_DomainElemList;
}

void Xe_DomainElemList::FreeWithMemory(Xe_DomainElemList* p) {
    if (p) p->~Xe_DomainElemList();
}
