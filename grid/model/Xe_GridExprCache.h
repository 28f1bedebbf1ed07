// The expression cache of the grid: entries of sixteen slots, one per attribute that
// may be given by an expression, each slot with a valid flag, the expression text
// registered for it and the value last computed; and the list of entries of one
// mode (per row or per pivot column). Entries are pooled through their handler.
#pragma once

#include "XeBaseLib/Xe_ObjList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_GridCellExprCacheHandler;

class Xe_GridCellExprCache {
public:
    enum { SLOTS = 16 };

    Xe_GridCellExprCache();
    Xe_GridCellExprCache(const Xe_GridCellExprCache& other);
    Xe_GridCellExprCache& operator=(const Xe_GridCellExprCache& other);
    ~Xe_GridCellExprCache() = default;

    // Copies the sixteen checks, texts and values.
    void Set(const Xe_GridCellExprCache* source);

    static void InitWithMemory(Xe_GridCellExprCache* memory);
    static void FreeWithMemory(Xe_GridCellExprCache* entry);
    static Xe_GridCellExprCacheHandler _Xe_GridCellExprCacheHandler;

    int m_Check[SLOTS];
    Xe_WString m_Expr[SLOTS];
    Xe_Variant m_Value[SLOTS];
};

class Xe_GridCellExprCacheHandler : public Xe_ItemHandler<Xe_GridCellExprCache> {
public:
    Xe_GridCellExprCacheHandler();
    void _AssignItem(void* target, const void* source) override;
    // Entries are never sorted or searched by the list.
    int _CompareItem(const void* a, const void* b) override;
};

// Entry i of a list holds, for every slot, the i-th distinct expression text
// registered for that slot's attribute: an entry index names expression number i of
// an attribute. Every operation on a slot and an entry answers -1 for an entry index
// outside the list or a slot outside 0 to 15, and otherwise the entry index.
class Xe_GridCellExprCacheList {
public:
    Xe_GridCellExprCacheList();
    Xe_GridCellExprCacheList(const Xe_GridCellExprCacheList& other) = default;
    Xe_GridCellExprCacheList& operator=(const Xe_GridCellExprCacheList& other) = default;

    // Keeps the slot count and empties the list.
    void Init(int slotCount);
    void Clear();
    // Appends a copy; its index.
    int Add(const Xe_GridCellExprCache& entry);
    // The entry whose text of the slot is the text (code units); -1 when none, the
    // free index then the first entry without a text for the slot, else the count.
    // A bad slot leaves the free index alone.
    int FindExpr(int slot, int& freeIndex, const Xe_WString& text) const;
    // Stores the text in the entry of the index, or in a new entry appended when the
    // index is outside the list; the entry used.
    int AddExpr(int slot, int index, const Xe_WString& text);
    int DelExpr(int slot, int index);
    int GetExpr(int slot, int index, Xe_WString& text) const;
    int SetExpr(int slot, int index, const Xe_WString& text);
    // The check (0 or 1); -1 when refused.
    int GetCheck(int slot, int index) const {
        const Xe_GridCellExprCache* entry = Entry(slot, index);
        return entry ? entry->m_Check[slot] : -1;
    }
    int SetCheck(int slot, int index, int check);
    // The value copied out; untouched when refused.
    int GetValue(int slot, int index, Xe_Variant& value) const;
    int SetValue(int slot, int index, const Xe_Variant& value);
    // With 0 every check becomes 0 and every value null (the texts stay). The count.
    int SetRecalc(int recalc);
    int Count() const { return m_Items.Count(); }
    Xe_GridCellExprCache* GetItem(int index) const {
        return static_cast<Xe_GridCellExprCache*>(m_Items.GetItem(index));
    }
    // The entry, or one shared entry that is always empty.
    const Xe_GridCellExprCache& operator[](int index) const;

    Xe_ObjList m_Items;
    int m_Recalc;
    int m_SlotCount;

private:
    const Xe_GridCellExprCache* Entry(int slot, int index) const {
        if (slot < 0 || slot >= Xe_GridCellExprCache::SLOTS) return nullptr;
        return GetItem(index);
    }
    // The entry made this list's own, for writing; null when refused.
    Xe_GridCellExprCache* SafeEntry(int slot, int index);
};
