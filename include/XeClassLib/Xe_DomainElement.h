// Input domains: named rules for what a field accepts and how it shows (input
// type, length limit, decimals, format, visibility, enabling), possibly nested,
// loaded from a domain document and found by a dotted path of names.
//
// Xe_DomainElement is a pooled object; Xe_DomainElemList keeps its domains sorted
// by name without regard to case, so adding a name that is present replaces that
// domain. A domain's nested list is a pooled, reference-counted list that copies
// share. Integers read -1 while unset.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DomainElement;
class Xe_DomainElemList;
class Xe_DOMElemList;
class Xe_XmlDOM;

// Pool "Xe_DomainElement"; compares names without regard to case.
class XE_CLASS_API Xe_DomainElemHandler : public Xe_ItemHandler<Xe_DomainElement> {
public:
    Xe_DomainElemHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// Pool "Xe_DomainElemList": nested lists; never equal.
class XE_CLASS_API Xe_DomainElemListHandler : public Xe_ItemHandler<Xe_DomainElemList> {
public:
    Xe_DomainElemListHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_DomainElement {
public:
    // Input type codes: 16 digits, 32 upper-case and 64 lower-case letters combine.
    enum {
        TYPE_NORMAL = 1,
        TYPE_INTEGER = 2,
        TYPE_NUMBER = 4,
        TYPE_NUMCHAR = 16,
        TYPE_UPPER = 32,
        TYPE_UPPERNUM = 48,
        TYPE_LOWER = 64,
        TYPE_LOWERNUM = 80,
        TYPE_ALPHA = 96,
        TYPE_ALNUM = 112,
        TYPE_DATE = 128,
        TYPE_CURRENCY = 144
    };

    Xe_DomainElement();
    Xe_DomainElement(const Xe_WString& name, const Xe_WString& text);
    // Share the other's nested list, as Set.
    Xe_DomainElement(const Xe_DomainElement& other);
    Xe_DomainElement& operator=(const Xe_DomainElement& other);
    ~Xe_DomainElement();

    // Copies the texts and integers and shares the other's nested list, whose
    // parent becomes this domain; null or self changes nothing. 1.
    int Set(const Xe_DomainElement* other);
    int Set(const Xe_DomainElement& other) { return Set(&other); }
    // Releases the nested list; name and text empty, integers unset, type 1. The
    // format stays.
    void Clear();

    void SetID(const Xe_WString& name) { m_strName = name; }
    void SetText(const Xe_WString& text) { m_strText = text; }
    void SetFormat(const Xe_WString& format) { m_strFormat = format; }
    // Empty changes nothing; "false" (any case) or a text starting with "0" gives
    // 0, anything else 1.
    void SetVisible(const Xe_WString& text);
    void SetEnable(const Xe_WString& text);
    // The code of the type name (any case); 0 for a name not in the table.
    void SetType(const Xe_WString& name);
    void SetLimit(const Xe_WString& text) { m_nLimit = text.ToInteger(); }
    void SetDecimal(const Xe_WString& text) { m_nDecimal = text.ToInteger(); }
    // The integers as given.
    void SetVisible(int value) { m_nVisible = value; }
    void SetEnable(int value) { m_nEnable = value; }
    void SetLimit(int value) { m_nLimit = value; }
    void SetDecimal(int value) { m_nDecimal = value; }

    const Xe_WString& GetID() const { return m_strName; }
    const Xe_WString& GetText() const { return m_strText; }
    const Xe_WString& GetFormat() const { return m_strFormat; }
    int GetVisible() const { return m_nVisible; }
    int GetEnable() const { return m_nEnable; }
    int GetType() const { return m_nType; }
    int GetLimit() const { return m_nLimit; }
    int GetDecimal() const { return m_nDecimal; }
    // The name of the type code as the table writes it; null for 0 or an unknown code.
    const WCHAR* GetTypeStr() const;
    static const WCHAR* GetTypeStr(int type);
    static int FindType(const WCHAR* name);

    // Names without regard to case.
    int Compare(const Xe_DomainElement& other) const;

    // ---- nested domains
    int IsHaveChild() const;
    int GetChildCount() const;
    const Xe_DomainElement* GetChildItem(int index) const;
    const Xe_DomainElement* GetChildItem(const WCHAR* name) const;
    Xe_DomainElement* GetSafeChildItem(int index);
    Xe_DomainElement* GetSafeChildItem(const WCHAR* name);
    // Writable nested domain by index; null without a nested list.
    Xe_DomainElement* GetChildElement(int index);
    Xe_DomainElemList* GetChildList() const { return m_pChildren; }
    // An empty nested list (parent this domain) when there is none; gives the list.
    Xe_DomainElemList* AllocChildList();
    void ClearChildList();
    // Creates the nested list if needed and adds a copy in its sorted place; its index.
    int AddChildElement(const Xe_DomainElement& child);
    // Create the nested list if needed, then Append or Assign; the nested count.
    int AppendChildElement(const Xe_DomainElemList* list);
    int AssignChildElement(const Xe_DomainElemList* list);

    static void InitWithMemory(Xe_DomainElement* p);
    static void FreeWithMemory(Xe_DomainElement* p);

    static Xe_DomainElemHandler _XeDomainElemHandler;

protected:
    Xe_WString m_strName;
    Xe_WString m_strText;
    Xe_WString m_strFormat;
    int m_nVisible;
    int m_nEnable;
    int m_nType;
    int m_nLimit;
    int m_nDecimal;
    Xe_DomainElemList* m_pChildren; // pooled, shared by copies; null when none
};

class XE_CLASS_API Xe_DomainElemList : public Xe_ObjList {
public:
    Xe_DomainElemList();
    // Shares the items; no parent.
    Xe_DomainElemList(const Xe_DomainElemList& other);
    ~Xe_DomainElemList() {}

    // Share the other's items (the pointer forms ignore null); the parent stays.
    Xe_DomainElemList& operator=(const Xe_DomainElemList& other);
    Xe_DomainElemList& operator=(const Xe_DomainElemList* other);
    // Append the other's items, shared, each in its sorted place.
    Xe_DomainElemList& operator+=(const Xe_DomainElemList& other);
    Xe_DomainElemList& operator+=(const Xe_DomainElemList* other);
    // As the operators; null changes nothing. The count.
    int Assign(const Xe_DomainElemList* other);
    int Append(const Xe_DomainElemList* other);
    // A copy in its sorted place (a present name is replaced); its index.
    int Add(const Xe_DomainElement& item);

    const Xe_DomainElement* GetItem(int index) const;
    Xe_DomainElement* GetSafeItem(int index);
    // The domain, or a shared empty one that callers must not change.
    const Xe_DomainElement& operator[](int index) const;

    // Index of the first domain named so (any case; empty names passed over); -1.
    int FindTag(const WCHAR* name) const;
    const Xe_DomainElement* GetItem(const WCHAR* name) const;
    Xe_DomainElement* GetSafeItem(const WCHAR* name);

    // The children of the document's first top-level "domain" element that has
    // children; 0 without one. Gives the top-level count.
    int Load(const Xe_XmlDOM& document);
    // Every "item" element with a non-empty "id" becomes a domain, its child
    // elements its nested domains; others are passed over. The count afterwards.
    int Load(const Xe_DOMElemList* elements);

    // The first name in this list, each further one in the nested list of the
    // domain before; a domain without nested list ends the walk and is the
    // answer. Null for an empty path or a name not found.
    const Xe_DomainElement* GetDomainElement(Xe_WStrList& path) const;

    Xe_DomainElement* GetParent() const { return m_pParent; }
    void SetParent(Xe_DomainElement* parent) { m_pParent = parent; }

    static void InitWithMemory(Xe_DomainElemList* p);
    static void FreeWithMemory(Xe_DomainElemList* p);

    static Xe_DomainElemListHandler _XeDomainElemListHandler;

protected:
    Xe_DomainElement* m_pParent; // not owned
};
