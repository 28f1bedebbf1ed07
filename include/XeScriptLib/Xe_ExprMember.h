// Member tables: the static rows through which scriptable classes publish their
// properties, methods and events, and the sort and search routines shared by
// every deliverable.
//
// Rows are logical records. The name field holds 32 UTF-16 code units: a name of
// at most 31 characters and a terminator, or (rows built at run time for a hosted
// control) a longer name cut to 32 units without one. A table is sorted once, on
// its first use, and then searched by name without regard to case; searches
// allocate nothing and take no lock.
#pragma once

#include <atomic>
#include <mutex>

#include "XeScriptLib/Xe_ExprObject.h"
#include "XeClassLib/Xe_ExtApiRow.h"

struct _EXPR_OBJPROP_INFO {
    WCHAR name[XE_EXPR_NAME_LEN];
    Xe_Object::Xe_PropGetter getter; // null: served by name only
    Xe_Object::Xe_PropSetter setter; // null: read-only
    int id;                          // -1 when none; a dispatch id for hosted controls
    int index;                       // nonzero: takes arguments in parentheses
    int reserved1;
    int valueKind; // 0 position, 1 text, 2 boolean, 7 colour, ...
    const WCHAR* choices;
    const WCHAR* defaultText;
    int reserved2;
    const WCHAR* description;
    int group;
};

struct _EXPR_OBJMETHOD_INFO {
    WCHAR name[XE_EXPR_NAME_LEN];
    Xe_Object::Xe_MethodFunc method;
    int id; // -1 in static tables
    int argCount;
    int valueFlag;
    const WCHAR* usage;
};

struct _EXPR_OBJEVENT_INFO {
    int eventNo; // the number by which the owner fires the event
    WCHAR name[XE_EXPR_NAME_LEN];
    int argWord;
    int secondWord;
    const WCHAR* usage;
    int group;
};

struct _EXPR_INTFUNC_INFO {
    WCHAR name[XE_EXPR_NAME_LEN];
    Xe_ExprIntFuncPtr function;
    int argCount;
    int flag;
    const WCHAR* usage;
};

struct _EXPR_SIMPLEPROP_INFO {
    WCHAR name[XE_EXPR_NAME_LEN];
    Xe_Object::Xe_PropGetter getter;
    Xe_Object::Xe_PropSetter setter; // null: read-only
    int reserved;
    const WCHAR* text;
};

// In-place sorts by name (code units, without regard to case); each gives 0.
XE_SCRIPT_API int SortObjPropMap(_EXPR_OBJPROP_INFO* table, int count);
XE_SCRIPT_API int SortObjMethodMap(_EXPR_OBJMETHOD_INFO* table, int count);
XE_SCRIPT_API int SortObjEventMap(_EXPR_OBJEVENT_INFO* table, int count);
XE_SCRIPT_API int SortExtApiMap(_EXPR_EXTAPI_INFO* table, int count);
XE_SCRIPT_API int SortSimplePropMap(_EXPR_SIMPLEPROP_INFO* table, int count);
XE_SCRIPT_API int SortIntFuncMap(_EXPR_INTFUNC_INFO* table, int count);

// Row index, or a negative number when absent or when the table is null.
XE_SCRIPT_API int FindObjPropFuncIdx(const _EXPR_OBJPROP_INFO* table, int count,
                                     const WCHAR* name);
XE_SCRIPT_API int FindObjMethodFuncIdx(const _EXPR_OBJMETHOD_INFO* table, int count,
                                       const WCHAR* name);
XE_SCRIPT_API int FindObjEventFuncIdx(const _EXPR_OBJEVENT_INFO* table, int count,
                                      const WCHAR* name);
XE_SCRIPT_API int FindSimplePropFuncIdx(const _EXPR_SIMPLEPROP_INFO* table, int count,
                                        const WCHAR* name);
XE_SCRIPT_API int FindExtApiFuncIdx(const _EXPR_EXTAPI_INFO* table, int count,
                                    const WCHAR* name);
XE_SCRIPT_API int FindIntFuncIdx(const _EXPR_INTFUNC_INFO* table, int count, const WCHAR* name);
// The row's member, or null when absent.
XE_SCRIPT_API Xe_ExprIntFuncPtr GetIntFunc(const _EXPR_INTFUNC_INFO* table, int count,
                                           const WCHAR* name);

// The first-use sort of one table: when several threads ask at once, one sorts
// and the others wait until it is done. One static guard per table. Once sorted,
// a lookup costs one acquiring load (call_once itself goes through the thread's
// storage on every call).
class Xe_ExprMapOnce {
public:
    template <class Row> Row* Sorted(Row* table, int count, int (*sort)(Row*, int)) {
        if (!m_done.load(std::memory_order_acquire)) {
            std::call_once(m_flag, [&] { sort(table, count); });
            m_done.store(true, std::memory_order_release);
        }
        return table;
    }

private:
    std::atomic<bool> m_done{false};
    std::once_flag m_flag;
};
