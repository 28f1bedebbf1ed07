// The script view of the application's domain document: Xe_ExprDomain is the root
// (a member of the platform global), Xe_ExprDomainObject the view of one domain,
// made on demand as scripts walk down by domain names.
//
// Domain objects point into the root's list: they stay valid while the root and
// its list live and the list is not loaded again.
#pragma once

#include "XeClassLib/Xe_DomainElement.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XeBaseLib/Xe_StrList.h"

class Xe_XmlDOM;

class XE_SCRIPT_API Xe_ExprDomainObject : public Xe_ExprObject {
public:
    // The children are the element's nested list (none without an element).
    Xe_ExprDomainObject(Xe_ExprObject* parent, Xe_DomainElement* element);
    ~Xe_ExprDomainObject() override {}

    Xe_DomainElement* GetElement() const { return m_pElement; }
    Xe_DomainElemList* GetChildren() const { return m_pChildren; }

    // A domain object deletes itself.
    void DestroyObject() override;
    Xe_WString GetID() const override;
    // A child domain of that name comes first and so hides a property of that name;
    // then id, text (label), format, visible, enable, limit, decimal, type, count.
    // -1 for any other name.
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    // Every property but count; -1 for count and unknown names.
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    // GetID, GetText … GetCount, SetID … SetType, GetChild; -1 for other names.
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    const WCHAR* GetDefaultProp() const override;
    int GetItemCount() const override;
    // A domain object for the child at that index or of that name; -1 when none.
    LONG GetItem(int index, Xe_Variant& result) override;
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;

protected:
    // The child as a new domain object under this object's parent context, held
    // by the value; false when there is no such child.
    bool HandOut(Xe_DomainElement* child, Xe_Variant& result);
    Xe_DomainElement* Child(const Xe_WString& name) const;

    Xe_DomainElement* m_pElement;    // not owned; null for the root
    Xe_DomainElemList* m_pChildren;  // not owned; null when there are none
};

class XE_SCRIPT_API Xe_ExprDomain : public Xe_ExprDomainObject {
public:
    explicit Xe_ExprDomain(Xe_ExprObject* parent = nullptr);
    Xe_ExprDomain(const Xe_ExprDomain& other);
    Xe_ExprDomain& operator=(const Xe_ExprDomain& other);
    ~Xe_ExprDomain() override {}

    // Keeps the id and loads the document's domains; the top-level count.
    int LoadXMLData(const Xe_WString& id, const Xe_XmlDOM& document);
    // Loads nothing; the top-level count.
    int AppendXMLData(const Xe_WString& id, const Xe_XmlDOM& document);

    Xe_DomainElemList& GetDomains() { return m_domains; }
    const Xe_WString& GetLoadedID() const { return m_strID; }

    // The root belongs to the platform global, which destroys it with itself.
    void DestroyObject() override {}

private:
    Xe_DomainElemList m_domains;
    Xe_WString m_strID;
    Xe_WStrList m_names; // kept empty
};
