// Script objects over the nodes of an XML data object's document: one node, whatever
// its kind. Each holds one reference on its DOM interface, so it stays usable after
// its data object has loaded another document, and reaches its data object through a
// liveness handle: once that object is gone the node object still works on its node,
// only without events or reports.
#pragma once

#include <memory>

#include "Xe_ExprObject.h"
#include "Xe_PlatformDefs.h"
#include "Xe_WString.h"

class IDispatch;
class IXMLDOMNode;
class Xe_DataObject;

// The data object while it lives, null after; shared by it and its node objects.
using Xe_DataObjectHandle = std::shared_ptr<Xe_DataObject*>;

class XE_PLATFORM_API Xe_XmlElementObject : public Xe_ExprObject {
public:
    // The node is asked for IXMLDOMNode; without it (or for null) the object has no
    // node and answers -2 to everything.
    Xe_XmlElementObject(Xe_DataObjectHandle owner, IDispatch* node);
    ~Xe_XmlElementObject() override;
    Xe_XmlElementObject(const Xe_XmlElementObject&) = delete;
    Xe_XmlElementObject& operator=(const Xe_XmlElementObject&) = delete;

    void DestroyObject() override;
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;

    // "FirstChild", "LastChild", "PreviousSibling", "NextSibling" or "Parent": a new
    // object over that neighbour, no result when there is none; 0.
    LONG GetChildNode(const Xe_WString& which, Xe_Variant& result);

    // Child changes with this element as the parent: the DOM's change, then the
    // owner's event; the node the DOM answered into the result. -1 after a DOM
    // failure (raised to the owner as OnError), -2 for an argument that is no element
    // object or when the DOM answered no node.
    LONG AppendChild(const Xe_VariantList* args, Xe_Variant& result);
    LONG UpdateChild(const Xe_VariantList* args, Xe_Variant& result);
    LONG InsertChild(const Xe_VariantList* args, Xe_Variant& result);
    LONG DeleteChild(const Xe_VariantList* args, Xe_Variant& result);

    IXMLDOMNode* GetNode() const { return m_pNode; }
    // Null once the data object is gone.
    Xe_DataObject* GetOwner() const { return m_owner ? *m_owner : nullptr; }

    // A new object over the node into the result, held with the owner's container as
    // context; the maker keeps no reference.
    static void Hand(const Xe_DataObjectHandle& owner, IDispatch* node, Xe_Variant& result);

private:
    enum ChildChange { kAppend, kUpdate, kInsert, kDelete };
    LONG ChangeChild(ChildChange change, const Xe_VariantList* args, Xe_Variant& result);
    LONG Report(LONG code, const WCHAR* first, const WCHAR* second) const;

    IXMLDOMNode* m_pNode; // owned reference
    Xe_DataObjectHandle m_owner;
};
