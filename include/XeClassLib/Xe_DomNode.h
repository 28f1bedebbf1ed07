// Rows of a dataset linked live to an XML node list: Xe_DomNode holds one node of
// the document (one COM reference to its IXMLDOMNode) with a record's flag word;
// Xe_DomNodeList owns them in node-list order. The document is reached only
// through the MSXML COM interfaces (xeport/msxml.h), never through the library
// that implements them.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Record.h"
#include "XeBaseLib/Xe_WString.h"

class IDispatch;
class IXMLDOMNode;

class XE_CLASS_API Xe_DomNode {
public:
    // A new node row starts as a normal row (type 1, no marks).
    Xe_DomNode();
    // Takes a reference of its own on the node (null: an empty row).
    explicit Xe_DomNode(IXMLDOMNode* node);
    // Node (a reference of its own), word and flag word.
    Xe_DomNode(const Xe_DomNode& other);
    Xe_DomNode& operator=(const Xe_DomNode& other);
    virtual ~Xe_DomNode();

    // Node and word only; nothing for null or itself; 1.
    int Set(const Xe_DomNode* other);
    int Set(const Xe_DomNode& other) { return Set(&other); }
    // Holds the object's IXMLDOMNode: 1. An object without that interface leaves
    // the row empty and answers 0; any other failure leaves it empty and answers
    // the HRESULT (negative).
    LONG SetDisp(IDispatch* object);

    IXMLDOMNode* GetNode() const { return m_pNode; }

    int GetType() const { return (int)(m_dwFlag & 0xFF); }
    void SetType(int type) { m_dwFlag = (m_dwFlag & XE_REC_MARKS) | (DWORD)(type & 0xFF); }
    int GetFilter() const { return (int)(m_dwFlag & XE_REC_FILTER); }
    void SetFilter(int on) { m_dwFlag = (m_dwFlag & 0xF0FF) | (on ? (DWORD)XE_REC_FILTER : 0u); }
    int GetSelect() const { return (int)(m_dwFlag & XE_REC_SELECT); }
    void SetSelect(int on) { m_dwFlag = (m_dwFlag & 0x0FFF) | (on ? (DWORD)XE_REC_SELECT : 0u); }

    IXMLDOMNode* m_pNode;
    DWORD m_dwWord;
    DWORD m_dwFlag;

private:
    void ReleaseNode();
};

class XE_CLASS_API Xe_DomNodeList : public Xe_PtrList {
public:
    Xe_DomNodeList() = default;
    // Copies hold node rows of their own (copies of the other's), since every list
    // destroys the nodes it holds.
    Xe_DomNodeList(const Xe_DomNodeList& other);
    Xe_DomNodeList& operator=(const Xe_DomNodeList& other);
    virtual ~Xe_DomNodeList();

    int Getlength() const { return Count(); }
    int GetRowCountNF() const { return Count(); }
    // The node's index.
    int Add(Xe_DomNode* node) { return Xe_PtrList::Add(node); }
    int Add(Xe_DomNode& node) { return Xe_PtrList::Add(&node); }
    Xe_DomNode* GetItem(int index) const { return static_cast<Xe_DomNode*>(Items(index)); }
    Xe_DomNode* GetSafeItem(int index) const { return GetItem(index); }
    Xe_DomNode* operator[](int index) const { return GetItem(index); }
    // The list keeps no names.
    Xe_DomNode* GetItem(const Xe_WString&) const { return nullptr; }
    Xe_DomNode* GetItem(const WCHAR* name) const;
    int FindId(const WCHAR* name) const;
    // Nodes without the filter mark.
    int GetRowCount() const;
    // The list index of the node at view position n, counting nodes without the
    // filter mark; the node count when n lies beyond them.
    int GetRowIdx(int n) const;
    // Destroys every node and empties the list.
    void Clear();
    // -1 for an empty list; otherwise removes and destroys the first n nodes.
    LONG Delete(const WCHAR* ignored, int n);
    // The new count.
    int Assign(const Xe_DomNodeList& other);
    int Append(const Xe_DomNodeList& other);
};
