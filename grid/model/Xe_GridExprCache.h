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
    void SetRecalc(int recalc) { m_Recalc = recalc; }
    int Count() const { return m_Items.Count(); }
    Xe_GridCellExprCache* GetItem(int index) const {
        return static_cast<Xe_GridCellExprCache*>(m_Items.GetItem(index));
    }

    Xe_ObjList m_Items;
    int m_Recalc;
    int m_SlotCount;
};
