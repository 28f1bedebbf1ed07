// The named cursors of a driver over statement handles: found by name without
// regard to case, made at the end of the list, closed (their statement freed)
// when removed. T derives from Xe_AdapterDBCursor and has FreeStatement.
#pragma once

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_StrFunc.h"

// The handler of a driver's cursor list and the cursors' pool: a cursor is made
// and destroyed in its slot, never assigned, compared by name without regard to
// case (a missing one first).
template <class T> class Xe_DBCursorHandler : public Xe_ItemHandler<T> {
public:
    Xe_DBCursorHandler(const char* poolName, int count) : Xe_ItemHandler<T>(poolName, count) {}
    void _AssignItem(void*, const void*) override {}
    int _CompareItem(const void* a, const void* b) override {
        if (!a) return b ? -1 : 0;
        if (!b) return 1;
        return xe_stricmp2W(static_cast<const T*>(a)->GetName(),
                            static_cast<const T*>(b)->GetName());
    }
};

template <class T> class Xe_DBCursorList {
public:
    explicit Xe_DBCursorList(Xe_ListObjHandler* handler) : m_list(handler, 0) {}

    int Count() const { return m_list.Count(); }
    T* At(int i) const { return static_cast<T*>(m_list.GetItem(i)); }
    // The list position of the named cursor, or -1.
    int IndexOf(const Xe_WString& name) const {
        for (int i = 0, n = m_list.Count(); i < n; ++i)
            if (T* c = At(i); c && xe_stricmp2W(c->GetName(), name) == 0) return i;
        return -1;
    }
    T* Find(const Xe_WString& name) const {
        const int i = IndexOf(name);
        return i < 0 ? nullptr : At(i);
    }
    // A new cursor of the name at the end, or null.
    T* Append(const Xe_WString& name) {
        auto* c = static_cast<T*>(m_list.GetSafeItem(m_list.Count(), 1));
        if (c) c->SetName(name);
        return c;
    }
    // Drops the last cursor, whose statement was never made.
    void DropLast() { m_list.Delete(m_list.Count() - 1, 1); }
    // 0, or 0x81a50111 (nothing recorded) when no cursor has the name.
    int Remove(const Xe_WString& name) {
        const int i = IndexOf(name);
        if (i < 0) return XE_DBERR_BAD_CURSOR;
        RemoveAt(i);
        return 0;
    }
    void RemoveAt(int i) {
        At(i)->FreeStatement();
        m_list.Delete(i, 1);
    }
    void Clear() {
        for (int i = 0, n = m_list.Count(); i < n; ++i)
            if (T* c = At(i)) c->FreeStatement();
        m_list.Clear();
    }

private:
    Xe_ObjList m_list;
};
