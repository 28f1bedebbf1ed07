// Private to the script library: what the dataset object's totals, searches and
// filters share (argument reading, value tests, row ranges, the row context and
// switching the views off).
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"

inline int XeDsArgCount(const Xe_VariantList* args) { return args ? args->Count() : 0; }

inline const Xe_Variant& XeDsArg(const Xe_VariantList* args, int i) {
    const Xe_Variant* v = args && i < args->Count() ? args->GetItemNN(i) : nullptr;
    return v ? *v : Xe_Variant::_XeNullVariant;
}

inline int XeDsIntArg(const Xe_VariantList* args, int i, int byDefault) {
    return i < XeDsArgCount(args) ? XeDsArg(args, i).ToInteger() : byDefault;
}

inline Xe_WString XeDsTextArg(const Xe_VariantList* args, int i) {
    return i < XeDsArgCount(args) ? XeDsArg(args, i).ToString() : Xe_WString();
}

// True: an INTEGER other than 0, or the text "true" in any letter case.
inline bool XeDsIsTrue(const Xe_Variant& v) {
    if (v.vt == XE_VAR_INTEGER) return v.ToInteger() != 0;
    if (v.vt == XE_VAR_STRING) return xe_stricmp2W(v.ToString(), u"true") == 0;
    return false;
}

// Hidden by a filter: the INTEGER 0, or the text "false" in any letter case.
inline bool XeDsIsHidden(const Xe_Variant& v) {
    if (v.vt == XE_VAR_INTEGER) return v.ToInteger() == 0;
    if (v.vt == XE_VAR_STRING) return xe_stricmp2W(v.ToString(), u"false") == 0;
    return false;
}

// A DECIMAL, CURRENCY or DATE value makes an expression sum a DECIMAL.
inline bool XeDsIsDecimalKind(const Xe_Variant& v) {
    return v.vt == XE_VAR_DECIMAL || v.vt == XE_VAR_CURRENCY || v.vt == XE_VAR_DATE;
}

// The typed result of an expression sum: the DECIMAL sum once a decimal kind was
// seen, else the sum truncated toward zero and wrapped to 32 bits (by remainder,
// so that a sum beyond the range of any integer type converts without overflow).
inline void XeDsSumResult(double sum, bool decimalSeen, Xe_Variant& result) {
    if (decimalSeen) {
        result = sum;
        return;
    }
    if (!std::isfinite(sum)) {
        result = (LONG)0;
        return;
    }
    const double wrapped = std::fmod(std::trunc(sum), 4294967296.0); // |wrapped| < 2^32
    result = (LONG)(int)(unsigned int)(long long)wrapped;
}

// Start and count of a row range over `rows` addressed rows: the count defaults
// to all rows and is cut to rows - start; empty when nothing is left.
struct XeDsRange {
    int start = 0;
    int count = 0;
    bool Empty() const { return count <= 0; }
    int End() const { return start + count; }
};

inline XeDsRange XeDsMakeRange(const Xe_VariantList* args, int startArg, int countArg, int rows,
                               bool raiseNegativeStart) {
    XeDsRange r;
    r.start = XeDsIntArg(args, startArg, 0);
    if (raiseNegativeStart && r.start < 0) r.start = 0;
    r.count = XeDsIntArg(args, countArg, rows);
    // In 64 bits: a start far below 0 must not overflow the remaining count.
    const long long left = (long long)rows - r.start;
    if (r.count > left) r.count = left < INT_MIN ? INT_MIN : (int)left;
    return r;
}

// One row context and its compiled expressions for the length of one call. The
// context's parent is the dataset object's container, so names that are neither
// columns nor row words resolve as they would in the form.
class XeDsEvalCtx {
public:
    explicit XeDsEvalCtx(Xe_ExprDataset& owner)
        : m_owner(owner), m_ctx(dynamic_cast<Xe_ExprObject*>(owner.GetContainer()), nullptr,
                                owner.GetDataset(), nullptr, nullptr) {}
    Xe_DatasetCtx& Ctx() { return m_ctx; }
    // The evaluator's answer is not examined: a failing row gives the empty value.
    void Eval(Xe_Expr& expr, Xe_Variant& out) {
        out.Clear();
        expr.ExecExpr(&m_ctx, out);
        Detach(out);
    }

private:
    // The context lives only as long as the call: an object value naming it or its
    // wrapper ("curdata") stands for the dataset object the call was made on.
    void Detach(Xe_Variant& v) {
        if (v.vt != XE_VAR_OBJECT) return;
        const Xe_ObjectHolder& h = *v.GetConstObject();
        if (!Inside(h.GetObjectW()) && !Inside(h.GetContext()) && !Inside(h.GetComponent()))
            return;
        v.Clear();
        v.SetObject(m_owner.GetContainer(), nullptr, &m_owner);
    }
    bool Inside(const void* p) const {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const auto from = reinterpret_cast<std::uintptr_t>(&m_ctx);
        return p && at >= from && at < from + sizeof m_ctx;
    }

    Xe_ExprDataset& m_owner;
    Xe_DatasetCtx m_ctx;
};

// A pivot dataset in the sense of the totals: logical and a pivot view.
inline bool XeDsIsPivotDataset(const Xe_Dataset& d) { return d.IsLogical() && d.IsPivot(); }

// Turns view switches off for a loop over stored rows and back on afterwards, the
// row view before the local filter, each only when it was on.
class XeDsViewsOff {
public:
    XeDsViewsOff(Xe_Dataset& d, bool rowView, bool local)
        : m_d(d), m_rowView(rowView && d.GetFilterStat()), m_local(local && d.GetLocFilterStat()) {
        if (m_rowView) d.SetFilterStat(0);
        if (m_local) d.SetLocFilterStat(0);
    }
    // What a NF member reads past, when active: the local filter of a pivot
    // dataset, else the row view.
    XeDsViewsOff(Xe_Dataset& d, bool active)
        : XeDsViewsOff(d, active && !XeDsIsPivotDataset(d), active && XeDsIsPivotDataset(d)) {}
    ~XeDsViewsOff() {
        if (m_rowView) m_d.SetFilterStat(1);
        if (m_local) m_d.SetLocFilterStat(1);
    }
    XeDsViewsOff(const XeDsViewsOff&) = delete;
    XeDsViewsOff& operator=(const XeDsViewsOff&) = delete;

private:
    Xe_Dataset& m_d;
    bool m_rowView;
    bool m_local;
};
