// Script objects over the nodes of an XML data object's document: one node, whatever
// its kind. Each holds one reference on its DOM interface, so it stays usable after
// its data object has loaded another document, and reaches its data object through a
// liveness handle: once that object is gone the node object still works on its node,
// only without events or reports.
#pragma once

#include <memory>

#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

class IDispatch;
class IXMLDOMAttribute;
class IXMLDOMNamedNodeMap;
class IXMLDOMNode;
class IXMLDOMNodeList;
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
    LONG ApplyChange(ChildChange change, Xe_XmlElementObject* first, Xe_XmlElementObject* second,
                     Xe_Variant& result);
    LONG Report(LONG code, const WCHAR* first, const WCHAR* second) const;

    IXMLDOMNode* m_pNode; // owned reference
    Xe_DataObjectHandle m_owner;
};

// A list of nodes: the children of a node or what an XPath selected. Read by index, by
// name without regard to case, and property-style by exact name.
class XE_PLATFORM_API Xe_XmlElementsObject : public Xe_ExprObject {
public:
    Xe_XmlElementsObject(Xe_DataObjectHandle owner, IDispatch* list);
    ~Xe_XmlElementsObject() override;
    Xe_XmlElementsObject(const Xe_XmlElementsObject&) = delete;
    Xe_XmlElementsObject& operator=(const Xe_XmlElementsObject&) = delete;

    void DestroyObject() override;
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override;
    int GetItemCount() const override;
    LONG GetItem(int index, Xe_Variant& result) override;
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer& stream) const override;
    virtual int GetType();

    // The node of that exact name: a lone text child of such an element, else the
    // element's children as a list when it holds more than text, else the element.
    // 0, or -1 when no node has the name.
    LONG FindElementNode(Xe_WString name, Xe_Variant& result);

    // A new list object into the result (see Xe_XmlElementObject::Hand).
    static void Hand(const Xe_DataObjectHandle& owner, IDispatch* list, Xe_Variant& result);

private:
    IXMLDOMNodeList* m_pList; // owned reference
    Xe_DataObjectHandle m_owner;
};

// The attributes of an element, read by index or by name without regard to case.
class XE_PLATFORM_API Xe_XmlAttributesObject : public Xe_ExprObject {
public:
    Xe_XmlAttributesObject(Xe_DataObjectHandle owner, IDispatch* map);
    ~Xe_XmlAttributesObject() override;
    Xe_XmlAttributesObject(const Xe_XmlAttributesObject&) = delete;
    Xe_XmlAttributesObject& operator=(const Xe_XmlAttributesObject&) = delete;

    void DestroyObject() override;
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override;
    int GetItemCount() const override;
    LONG GetItem(int index, Xe_Variant& result) override;
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer& stream) const override;
    virtual int GetType();

private:
    IXMLDOMNamedNodeMap* m_pMap; // owned reference
    Xe_DataObjectHandle m_owner;
};

// One attribute node of a data object's document. Nothing in the runtime hands these
// out (attributes reach scripts as element objects); it answers -2 to every property
// and method, reporting unknown methods.
class XE_PLATFORM_API Xe_XmlAttributeObject : public Xe_ExprObject {
public:
    // The node is asked for IXMLDOMAttribute; without it (or for null) the object has
    // no node.
    Xe_XmlAttributeObject(Xe_DataObjectHandle owner, IDispatch* node);
    ~Xe_XmlAttributeObject() override;
    Xe_XmlAttributeObject(const Xe_XmlAttributeObject&) = delete;
    Xe_XmlAttributeObject& operator=(const Xe_XmlAttributeObject&) = delete;

    void DestroyObject() override;
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;

    IXMLDOMAttribute* GetNode() const { return m_pNode; }

private:
    IXMLDOMAttribute* m_pNode; // owned reference
    Xe_DataObjectHandle m_owner;
};
