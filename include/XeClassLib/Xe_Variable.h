// Named values: the variable, its list (sorted by id without regard to case, or in
// the order added), the chain that looks an id up through several lists, and the
// variable blocks of the stream formats (two binary layouts and "params" XML).
#pragma once

#include <atomic>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElement;

class Xe_Variable;
struct Xe_VariableIndex;

class XE_CLASS_API Xe_VariableHandler : public Xe_ItemHandler<Xe_Variable> {
public:
    Xe_VariableHandler();
    void _AssignItem(void* target, const void* source) override;
    // Ids by xe_stricmp2W; a key may be a bare id (its first field).
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_Variable {
public:
    Xe_Variable() = default;
    Xe_Variable(const Xe_WString& id, const Xe_Variant& value) : m_strId(id), m_varValue(value) {}
    Xe_Variable(const Xe_WString& id, const Xe_WString& value) : m_strId(id), m_varValue(value) {}
    // A copy is a new variable: no list has indexed it yet.
    Xe_Variable(const Xe_Variable& other) : m_strId(other.m_strId), m_varValue(other.m_varValue) {}
    Xe_Variable& operator=(const Xe_Variable& other) {
        Set(other);
        return *this;
    }

    // The id of a variable held by a list changes only through Set, SetId or an
    // assignment, so that the lists' indexes hear of it.
    void Set(const Xe_Variable& other) {
        if (this == &other) return;
        SetId(other.m_strId);
        m_varValue = other.m_varValue;
    }
    void SetId(const Xe_WString& id) {
        if (m_bIndexed.load(std::memory_order_relaxed) && m_strId != id) Renamed();
        m_strId = id;
    }
    void SetId(const WCHAR* id, int length = -1) {
        if (!m_bIndexed.load(std::memory_order_relaxed)) {
            m_strId.Set(id, length);
            return;
        }
        Xe_WString next;
        next.Set(id, length);
        SetId(next);
    }
    void SetVar(const Xe_Variant& value) { m_varValue = value; }
    const Xe_WString& GetId() const { return m_strId; }
    const Xe_Variant& GetVar() const { return m_varValue; }
    Xe_Variant& GetVar() { return m_varValue; }

    static void InitWithMemory(Xe_Variable* p);
    static void FreeWithMemory(Xe_Variable* p);

    // Advances whenever a variable that some list has indexed gets another id.
    static unsigned int RenameStamp() { return s_nRenameStamp.load(std::memory_order_relaxed); }

    // The id comes first: list lookups take a bare id as the key.
    Xe_WString m_strId;
    Xe_Variant m_varValue;

    static Xe_VariableHandler _XeVariableHandler;

private:
    friend class Xe_VariableList;
    friend struct Xe_VariableIndex;
    // A change of case alone moves the stamp too: it costs only rebuilds.
    static void Renamed() { s_nRenameStamp.fetch_add(1, std::memory_order_relaxed); }

    // Set once a list's index holds the variable: only then can a new id make an index stale.
    mutable std::atomic<bool> m_bIndexed{false};
    static std::atomic<unsigned int> s_nRenameStamp;
};

class XE_CLASS_API Xe_VariableList {
public:
    explicit Xe_VariableList(int sorted = 1) : m_list(&Xe_Variable::_XeVariableHandler, sorted ? 1 : 0) {}
    // The copy shares the variables, not the index.
    Xe_VariableList(const Xe_VariableList& other)
        : m_list(other.m_list), m_nGeneration(other.m_nGeneration) {}
    ~Xe_VariableList();

    int Count() const { return m_list.Count(); }
    int IsSorted() const { return m_list.IsSorted(); }
    void Clear() {
        m_list.Clear();
        Changed();
    }
    // Changes whenever items are added, removed, replaced, renamed or move to other
    // addresses (never for a value changed in place): whoever keeps an item's
    // address or index checks it before using them again. A rename in any list
    // changes the generation of every list.
    unsigned int GetGeneration() const { return m_nGeneration + Xe_Variable::RenameStamp(); }

    int FindId(const WCHAR* id) const;
    const Xe_Variable* GetItem(int index) const {
        return static_cast<const Xe_Variable*>(m_list.GetItem(index));
    }
    const Xe_Variable* GetItem(const WCHAR* id) const { return GetItem(FindId(id)); }
    Xe_Variable* GetSafeItem(int index);
    Xe_Variable* GetSafeItem(const WCHAR* id) { return GetSafeItem(FindId(id)); }
    const Xe_Variable* GetItemNN(int index) const;
    const Xe_WString& Id(int index) const;
    const Xe_Variant& Var(int index) const;
    const Xe_Variant& Var(const WCHAR* id) const { return Var(FindId(id)); }
    const Xe_Variable& operator[](int index) const { return *GetItemNN(index); }

    int Add(const Xe_Variable& variable) { return Add(&variable); }
    int Add(const Xe_Variable* variable);
    int AddLink(const Xe_Variable* variable);
    // A new item shares the id's text.
    int AddVariable(const Xe_WString& id, const Xe_Variant& value) {
        return AddVariable(id, &value);
    }
    int AddVariable(const Xe_WString& id, const Xe_Variant* value);
    int AddVariable(const WCHAR* id, const Xe_Variant& value) { return AddVariable(id, &value); }
    int AddVariable(const WCHAR* id, const Xe_Variant* value);
    int AddRefVariable(const Xe_WString& id, const Xe_Variant* target);
    int AddStr(const Xe_WString& id, const Xe_WString& text);
    int AddStr(const Xe_WString& id, const WCHAR* text, int length);
    int SetVariant(int index, const Xe_Variant& value);
    int SetStr(int index, const Xe_WString& text);
    int SetStr(int index, const WCHAR* text, int length);
    // Replaces the list by the items of an argument text (a=1 b='x y' c); the new
    // count, -1 for a null text.
    int SetStr(const WCHAR* text);
    int Delete(int index) {
        Changed();
        return m_list.Delete(index, 1);
    }

    int Assign(const Xe_VariableList* other);
    Xe_VariableList& operator=(const Xe_VariableList& other) {
        Assign(&other);
        return *this;
    }
    Xe_VariableList& operator=(const Xe_VariableList* other) {
        Assign(other);
        return *this;
    }
    int Append(const Xe_VariableList* other);
    Xe_VariableList& operator+=(const Xe_VariableList& other) {
        Append(&other);
        return *this;
    }
    Xe_VariableList& operator+=(const Xe_VariableList* other) {
        Append(other);
        return *this;
    }

    // Binary blocks, appended; the buffer's new length.
    int Save(Xe_Buffer& buffer, unsigned int codePage, int version) const;
    int Save2(Xe_Buffer& buffer, unsigned int codePage, int version) const;
    // Readers: the offset after the block, 0 / the buffer length / a negative value
    // as documented with each layout.
    int Load(const Xe_Buffer& buffer, int offset, unsigned int codePage);
    int Load2(const Xe_Buffer& buffer, int offset, unsigned int codePage);

    // The "params" element into target (cleared first); the count.
    int SaveXml(Xe_DOMElement& target, int withDeclaration) const;
    // The same as XML text in a code page; the byte length (0 for an empty list).
    int SaveXml(Xe_Buffer& buffer, int withDeclaration, unsigned int codePage) const;
    // Reads the "param" children of a "params" element; the count.
    int LoadXml(const Xe_DOMElement& params, int clear);

private:
    // Every change of the items (not of a value in place) goes through here: it
    // drops the index, which the lookups build again once the list is looked up
    // more than it changes.
    void Changed();
    int SearchId(const WCHAR* id) const;
    const Xe_VariableIndex* FreshIndex() const;

    Xe_ObjList m_list;
    unsigned int m_nGeneration = 0;
    // Built by the const lookups and only replaced by the changing members, so that
    // lookups from several threads of an unchanging list stay safe.
    mutable std::atomic<Xe_VariableIndex*> m_pIndex{nullptr};
    mutable std::atomic<unsigned int> m_nLookups{0}; // since the last change, unindexed
};

class XE_CLASS_API Xe_VariableListChain {
public:
    Xe_VariableListChain() = default;
    explicit Xe_VariableListChain(Xe_VariableList* first) { Add(first); }

    int Add(Xe_VariableList* list);
    int Count() const { return m_lists.Count(); }
    const Xe_Variant* GetVar(const WCHAR* id) const;
    Xe_Variant* GetSafeVar(const WCHAR* id);

private:
    Xe_PtrList m_lists; // not owned
};
