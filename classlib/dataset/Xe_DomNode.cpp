// Node rows of a linked dataset: one COM reference each.
#include "XeClassLib/Xe_DomNode.h"

#include <xeport/msxml.h>

Xe_DomNode::Xe_DomNode() : m_pNode(nullptr), m_dwWord(0), m_dwFlag(XE_ROW_NORMAL) {}

// The row takes its own reference, so the caller still has to release the one it holds; a null
// node makes an empty row.
Xe_DomNode::Xe_DomNode(IXMLDOMNode* node) : m_pNode(node), m_dwWord(0), m_dwFlag(XE_ROW_NORMAL) {
    if (m_pNode)
        m_pNode->AddRef();
}

Xe_DomNode::Xe_DomNode(const Xe_DomNode& other)
    : m_pNode(other.m_pNode), m_dwWord(other.m_dwWord), m_dwFlag(other.m_dwFlag) {
    if (m_pNode)
        m_pNode->AddRef();
}

Xe_DomNode& Xe_DomNode::operator=(const Xe_DomNode& other) {
    if (this != &other) {
        // Set copies the node and the word but not the flag, so the flag needs its own line.
        Set(&other);
        m_dwFlag = other.m_dwFlag;
    }
    return *this;
}

Xe_DomNode::~Xe_DomNode() { ReleaseNode(); }

void Xe_DomNode::ReleaseNode() {
    if (m_pNode)
        m_pNode->Release();
    m_pNode = nullptr;
}

// A null or same source changes nothing and still returns 1, so the result doesn't tell whether a
// node was taken over.
int Xe_DomNode::Set(const Xe_DomNode* other) {
    if (!other || other == this)
        return 1;
    IXMLDOMNode* n = other->m_pNode;
    // The new reference is taken before the old one goes: if both rows hold the same node,
    // releasing first could destroy it.
    if (n)
        n->AddRef();
    ReleaseNode();
    m_pNode = n;
    m_dwWord = other->m_dwWord;
    return 1;
}

// The old node goes first, so every failure leaves the row without one. Returns 1 when a node is
// held, 0 for null or an object without the interface, else the failing HRESULT.
LONG Xe_DomNode::SetDisp(IDispatch* object) {
    ReleaseNode();
    if (!object)
        return 0;
    IXMLDOMNode* n = nullptr;
    HRESULT hr = object->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&n));
    if (hr == E_NOINTERFACE)
        return 0;
    if (FAILED(hr))
        return hr;
    // QueryInterface has already added the reference that ReleaseNode gives back, so no AddRef
    // here.
    m_pNode = n;
    return 1;
}

// ---------------------------------------------------------------- list

Xe_DomNodeList::Xe_DomNodeList(const Xe_DomNodeList& other) : Xe_PtrList() { Append(other); }

Xe_DomNodeList& Xe_DomNodeList::operator=(const Xe_DomNodeList& other) {
    if (this != &other)
        Assign(other);
    return *this;
}

Xe_DomNodeList::~Xe_DomNodeList() { Clear(); }

Xe_DomNode* Xe_DomNodeList::GetItem(const WCHAR* name) const {
    return (!name || !name[0]) ? GetItem(0) : nullptr;
}

int Xe_DomNodeList::FindId(const WCHAR* name) const { return (!name || !name[0]) ? 0 : -1; }

int Xe_DomNodeList::GetRowCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        const Xe_DomNode* d = GetItem(i);
        if (d && !d->GetFilter())
            ++n;
    }
    return n;
}

// With rows shown, filtered, shown, n = 1 gives index 2, and n = 2 finds nothing and gives
// Count(), here 3.
int Xe_DomNodeList::GetRowIdx(int n) const {
    int seen = 0;
    for (int i = 0; i < Count(); ++i) {
        const Xe_DomNode* d = GetItem(i);
        if (d && !d->GetFilter()) {
            if (seen == n)
                return i;
            ++seen;
        }
    }
    return Count();
}

void Xe_DomNodeList::Clear() {
    for (int i = 0; i < Count(); ++i)
        delete GetItem(i);
    Xe_PtrList::Clear();
}

// The name is ignored and rows go from the front: n = 5 on three rows deletes all three.
LONG Xe_DomNodeList::Delete(const WCHAR*, int n) {
    if (Count() == 0)
        return -1;
    if (n > Count())
        n = Count();
    for (int i = 0; i < n; ++i)
        delete GetItem(i);
    return n > 0 ? Xe_PtrList::Delete(0, n) : 0;
}

int Xe_DomNodeList::Assign(const Xe_DomNodeList& other) {
    // Without this test Clear would empty the source before it is copied.
    if (this == &other)
        return Count();
    Clear();
    return Append(other);
}

int Xe_DomNodeList::Append(const Xe_DomNodeList& other) {
    const int n = other.Count(); // other may be this list
    for (int i = 0; i < n; ++i) {
        const Xe_DomNode* d = other.GetItem(i);
        // Null entries are kept as null, so positions match the source.
        Xe_PtrList::Add(d ? new Xe_DomNode(*d) : nullptr);
    }
    return Count();
}
