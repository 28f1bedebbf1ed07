// Internals shared by the document classes' sources.
#pragma once

#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_SAXIterator.h"
#include "XeBaseLib/Xe_SlabArena.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace xe_xml {

// Pooled objects of a handler: taken with the object constructed (from arena when
// one is given and the object fits there), released at the last reference; the
// pool's Free hands an arena piece back to its chunk.
template <class T> T* NewPooled(Xe_ListObjHandler& handler, Xe_SlabArena* arena = nullptr) {
    Xe_ObjBufData* slot = arena ? arena->TakeSlot(handler.m_pool.GetObjectSize()) : nullptr;
    if (!slot) slot = handler.m_pool.Alloc();
    if (!slot) return nullptr;
    T* object = static_cast<T*>(slot->object());
    T::InitWithMemory(object);
    return object;
}

inline Xe_ObjBufData* SlotOfPooled(const void* object) {
    return reinterpret_cast<Xe_ObjBufData*>(const_cast<void*>(object)) - 1;
}

inline void AddRefPooled(Xe_ListObjHandler& handler, const void* object) {
    if (object) SlotOfPooled(object)->AddRef(&handler.m_pool);
}

template <class T> void ReleasePooled(Xe_ListObjHandler& handler, T* object) {
    if (!object) return;
    Xe_ObjBufData* slot = SlotOfPooled(object);
    if (slot->Release(&handler.m_pool) <= 0) {
        T::FreeWithMemory(object);
        handler.m_pool.Free(slot);
    }
}

// Equal names without regard to case, as attribute ids compare.
bool SameName(const WCHAR* a, const WCHAR* b);

// Names seen while building one document, so equal tags and attribute names share
// one string buffer (taken from the document's arena when it has one).
class NameCache {
public:
    explicit NameCache(Xe_SlabArena* arena = nullptr) : m_pArena(arena) {
        for (int& n : m_lengths) n = -1;
    }
    const Xe_WString& Get(const Xe_WString& name);
    const Xe_WString& Get(const WCHAR* text, int n);

private:
    enum { SLOTS = 512 };
    Xe_SlabArena* m_pArena;
    Xe_WString m_slots[SLOTS];
    // Each slot's length, so that a lookup need not ask the string (-1: empty slot).
    int m_lengths[SLOTS];
};

// The attributes of an attribute text into the element (see MakeVarList); a new
// list and its pairs are taken from arena when one is given.
void ParseAttributes(Xe_DOMElement& element, const WCHAR* text, int n, NameCache* names,
                     Xe_SlabArena* arena = nullptr);

} // namespace xe_xml

// Builds a document from the tokenizer's callbacks.
class Xe_XmlDOMCtxHandler : public Xe_SAXCtxHandler {
public:
    explicit Xe_XmlDOMCtxHandler(Xe_XmlDOM* document);

    int OnGetCodePage(unsigned int codePage) override;
    int OnXmlElement(const Xe_WString& name, const WCHAR* text, int length) override;
    int OnDocType(const Xe_WString& name, const WCHAR* text, int length) override;
    int OnSingleElement(const Xe_WString& name, const WCHAR* attributes, int length) override;
    int OnBeginElement(const Xe_WString& name, const WCHAR* attributes, int length) override;
    int OnEndElement(const Xe_WString& name, int& stop) override;
    int OnSpace(const WCHAR* text, int length) override;
    int OnText(const WCHAR* text, int length) override;
    int OnCData(const WCHAR* text, int length) override;
    int OnComment(const WCHAR* text, int length) override;

private:
    // A new node at the end of the current list (the pending element's child list
    // is made first when there is none).
    Xe_DOMElement* NewNode(int kind);
    Xe_DOMElement* NewTagNode(int kind, const Xe_WString& name, const WCHAR* attributes,
                              int length);
    void OnContent(const WCHAR* text, int length, bool cdata);

    Xe_XmlDOM* m_pDocument;
    Xe_DOMElemList* m_pCurrent;
    Xe_DOMElement* m_pPending;
    // The lists of the open elements' parents: a push and a pop per element.
    std::vector<Xe_DOMElemList*> m_stack;
    // The document's nodes, lists and strings side by side: a pointer bump each, no
    // pool lock, and a chunk goes back at once with the last piece in it.
    Xe_SlabArena m_arena;
    xe_xml::NameCache m_names;
};
