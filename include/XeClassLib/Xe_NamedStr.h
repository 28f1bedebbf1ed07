// Named and coded string lists.
//
// Xe_NamedStr is an id/value pair of texts and Xe_NamedStrList a list of them
// looked up by id without regard to case (attributes, options, name=value texts).
// Xe_CodeStr is an integer code with a text and Xe_CodeStrList a list of them
// looked up by code. Both lists hold pooled, reference-counted items shared
// between copies; a sorted list keeps its items in key order, assigns over an item
// with an equal key and searches by halving. The never-null accessors give shared
// empty objects, which callers must not change.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_NamedStr;
class Xe_NamedStrList;
class Xe_CodeStr;
class Xe_CodeStrList;

// Pool "Xe_NamedStr"; compares ids without regard to case.
class XE_CLASS_API Xe_NamedStrHandler : public Xe_ItemHandler<Xe_NamedStr> {
public:
    Xe_NamedStrHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// Pool "Xe_CodeStr"; compares codes.
class XE_CLASS_API Xe_CodeStrHandler : public Xe_ItemHandler<Xe_CodeStr> {
public:
    Xe_CodeStrHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// Pool "Xe_NamedStrList": lists held in lists (sorted); compares as
// Xe_NamedStrList::Compare.
class XE_CLASS_API Xe_NamedStrListHandler : public Xe_ItemHandler<Xe_NamedStrList> {
public:
    Xe_NamedStrListHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_NamedStr {
public:
    Xe_NamedStr() {}
    Xe_NamedStr(const Xe_WString& id, const Xe_WString& value) : m_strId(id), m_strValue(value) {}
    Xe_NamedStr(const WCHAR* id, const WCHAR* value) : m_strId(id), m_strValue(value) {}
    Xe_NamedStr(const Xe_NamedStr& other) = default;
    Xe_NamedStr& operator=(const Xe_NamedStr& other);
    void Set(const Xe_NamedStr& other);
    void Set(const Xe_WString& id, const Xe_WString& value);
    // Takes both texts over and leaves them empty, so that a pair filled from fresh
    // strings takes and drops no reference.
    void Set(Xe_WString&& id, Xe_WString&& value) {
        m_strId = static_cast<Xe_WString&&>(id);
        m_strValue = static_cast<Xe_WString&&>(value);
    }

    const Xe_WString& Id() const { return m_strId; }
    const Xe_WString& Str() const { return m_strValue; }
    void SetId(const Xe_WString& id) { m_strId = id; }
    void SetId(const WCHAR* id, int length = -1) { m_strId.Set(id, length); }
    void SetStr(const Xe_WString& value) { m_strValue = value; }
    void SetStr(const WCHAR* value, int length = -1) { m_strValue.Set(value, length); }

    // Ids, then values, code unit by code unit; 0 when both equal.
    int Compare(const Xe_NamedStr& other) const;
    int Compare(const Xe_NamedStr* other) const;
    int operator==(const Xe_NamedStr& other) const { return Compare(other); }
    // The id against a text without regard to case.
    int CompareId(const WCHAR* id) const;
    // The value against a text, code unit by code unit.
    int CompareStr(const WCHAR* value) const;
    // The id against a text, code unit by code unit; 0 when equal.
    int operator==(const WCHAR* id) const;

    static void InitWithMemory(Xe_NamedStr* p);
    static void FreeWithMemory(Xe_NamedStr* p);

    static Xe_NamedStrHandler _XeNamedStrHandler;

protected:
    Xe_WString m_strId;
    Xe_WString m_strValue;
};

class XE_CLASS_API Xe_CodeStr {
public:
    Xe_CodeStr() : m_nCode(0) {}
    Xe_CodeStr(int code, const Xe_WString& text) : m_nCode(code), m_strText(text) {}
    Xe_CodeStr(int code, const WCHAR* text) : m_nCode(code), m_strText(text) {}
    Xe_CodeStr(const Xe_CodeStr& other) = default;
    Xe_CodeStr& operator=(const Xe_CodeStr& other);
    void Set(const Xe_CodeStr& other);
    void Set(int code, const Xe_WString& text);
    void SetCode(int code) { m_nCode = code; }
    void SetStr(const Xe_WString& text) { m_strText = text; }
    void SetStr(const WCHAR* text, int length = -1) { m_strText.Set(text, length); }

    int Code() const { return m_nCode; }
    const Xe_WString& Str() const { return m_strText; }

    // The difference of the codes when they differ, else the texts code unit by
    // code unit; 0 when both equal.
    int Compare(const Xe_CodeStr& other) const;
    int Compare(const Xe_CodeStr* other) const;
    int operator==(const Xe_CodeStr& other) const { return Compare(other); }
    // 1 when the code equals the given one, else 0.
    int CompareCode(int code) const { return m_nCode == code ? 1 : 0; }
    int operator==(int code) const { return CompareCode(code); }
    int CompareStr(const WCHAR* text) const;

    static void InitWithMemory(Xe_CodeStr* p);
    static void FreeWithMemory(Xe_CodeStr* p);

    static Xe_CodeStrHandler _XeCodeStrHandler;

protected:
    int m_nCode;
    Xe_WString m_strText;
};

class XE_CLASS_API Xe_NamedStrList : public Xe_ObjList {
public:
    explicit Xe_NamedStrList(int sorted = 0)
        : Xe_ObjList(&Xe_NamedStr::_XeNamedStrHandler, sorted) {}
    // Share the other's item array (null ignored).
    Xe_NamedStrList(const Xe_NamedStrList& other) : Xe_ObjList(other) {}
    Xe_NamedStrList& operator=(const Xe_NamedStrList& other);
    Xe_NamedStrList& operator=(const Xe_NamedStrList* other);
    int Assign(const Xe_NamedStrList* other);
    // Append the other's items, shared (null ignored).
    Xe_NamedStrList& operator+=(const Xe_NamedStrList& other);
    Xe_NamedStrList& operator+=(const Xe_NamedStrList* other);
    int Append(const Xe_NamedStrList* other);

    // -1 for an empty id. An existing id: mode 1 replaces the pair, any other mode
    // keeps it; either way its index. Otherwise the pair is added.
    int Add(const Xe_NamedStr& pair, int mode);
    // -1 for an empty id. An existing id with mode 1: an unsorted list sets its
    // value, a sorted one replaces the pair. Otherwise the pair is added (an
    // unsorted list may then hold the id twice). Gives the index.
    int AddStr(const Xe_WString& id, const Xe_WString& value, int mode);
    int AddStr(const Xe_WString& id, int value, int mode);
    int AddStr(const Xe_WString& id, double value, int mode);
    // The index the removed pair had; -1 for a null or empty id or when none.
    int DelStr(const WCHAR* id);
    // Index of the pair with that id (without regard to case); -1 when none.
    int FindId(const WCHAR* id) const;

    const Xe_NamedStr* GetItem(int index) const;
    const Xe_NamedStr* GetItem(const WCHAR* id) const;
    Xe_NamedStr* GetSafeItem(int index);
    Xe_NamedStr* GetSafeItem(const WCHAR* id);
    const Xe_NamedStr* GetItemNN(int index) const;
    const Xe_NamedStr* GetItemNN(const WCHAR* id) const;
    const Xe_NamedStr& operator[](int index) const { return *GetItemNN(index); }
    const Xe_WString& Id(int index) const;
    const Xe_WString& Str(int index) const;
    const Xe_WString& Str(const WCHAR* id) const;

    // Replaces the contents by the name=value pairs of a blank-separated text
    // (values may be quoted); XML-decodes names and values when decode is set.
    // Gives the number of complete pairs.
    int ParseStr(const Xe_WString& text, int decode);

    // Same item array: 0. Fewer items: -1, more: 1. Then for each item the other's
    // item with the same id: -1 when missing, else the values compared.
    int Compare(const Xe_NamedStrList& other) const;
    // Compare's result: 0 for equal lists.
    int operator==(const Xe_NamedStrList& other) const { return Compare(other); }
    // AddStr(id, value, 0) for each pair of other that base lacks or holds with
    // another value; gives how many qualified.
    int AppendDiffList(const Xe_NamedStrList& base, const Xe_NamedStrList& other);

    // In place: a sorted list; release and destroy.
    static void InitWithMemory(Xe_NamedStrList* p);
    static void FreeWithMemory(Xe_NamedStrList* p);

    static Xe_NamedStrListHandler _XeNamedStrListHandler;
};

class XE_CLASS_API Xe_CodeStrList : public Xe_ObjList {
public:
    explicit Xe_CodeStrList(int sorted = 1) : Xe_ObjList(&Xe_CodeStr::_XeCodeStrHandler, sorted) {}
    Xe_CodeStrList(const Xe_CodeStrList& other) : Xe_ObjList(other) {}
    Xe_CodeStrList& operator=(const Xe_CodeStrList& other);
    Xe_CodeStrList& operator=(const Xe_CodeStrList* other);
    int Assign(const Xe_CodeStrList* other);
    Xe_CodeStrList& operator+=(const Xe_CodeStrList& other);
    Xe_CodeStrList& operator+=(const Xe_CodeStrList* other);
    int Append(const Xe_CodeStrList* other);

    // Through the list's add (a sorted list assigns over an equal code).
    int Add(const Xe_CodeStr& pair);
    int AddStr(int code, const Xe_WString& text);
    int AddStr(int code, const WCHAR* text);
    int DelStr(int code);
    int FindCode(int code) const;

    const Xe_CodeStr* GetItem(int index) const;
    Xe_CodeStr* GetSafeItem(int index);
    const Xe_CodeStr* GetItemNN(int index) const;
    const Xe_CodeStr& operator[](int index) const { return *GetItemNN(index); }
    // 0 out of range.
    int Code(int index) const;
    // A shared empty text out of range.
    const Xe_WString& Str(int index) const;
    const Xe_WString& StrByCode(int code) const;

    int Compare(const Xe_CodeStrList& other) const;
    int operator==(const Xe_CodeStrList& other) const { return Compare(other); }
    int AppendDiffList(const Xe_CodeStrList& base, const Xe_CodeStrList& other);
};
