/*
 * Carries out arithmetic, joining, comparison and logic on pairs of variants. Most operators first
 * follow references and put an object's default property in its place, then pick a rule by the two
 * types. A pair without a rule leaves the local result null. The arithmetic and joining operators
 * assign to result only after the computation, so it may be the same variant as an operand.
 */
#include "XeClassLib/Xe_VarOperators.h"

#include <cmath>
#include <cstdint>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Object.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// Chains longer than this can only be loops; they read as null.
constexpr int kMaxReferenceHops = 64;

// Gives back a reference to the variant at the end of the chain, not a copy, so the operand must
// outlive it. A chain of 64 references still resolves; a 65th, or a null target, gives the null
// variant.
const Xe_Variant& Deref(const Xe_Variant& v) {
    const Xe_Variant* p = &v;
    for (int hops = 0; p->vt == XE_VAR_REFERENCE; ++hops) {
        p = p->GetConstReference();
        if (!p || hops == kMaxReferenceHops) return Xe_Variant::_XeNullVariant;
    }
    return *p;
}

// DATE is kept out because a date plus a number has a rule of its own; IsNumber is the wider test
// that lets it in.
bool IsN(unsigned short vt) {
    return vt == XE_VAR_INTEGER || vt == XE_VAR_DECIMAL || vt == XE_VAR_CURRENCY;
}

bool IsNumber(unsigned short vt) {
    return IsN(vt) || vt == XE_VAR_DATE;
}

// Computed unsigned because signed overflow is undefined in C++. The result wraps: 2147483647 + 1
// gives -2147483648.
LONG WrapAdd(LONG a, LONG b) {
    return (LONG)((uint32_t)a + (uint32_t)b);
}
LONG WrapSub(LONG a, LONG b) {
    return (LONG)((uint32_t)a - (uint32_t)b);
}
LONG WrapMul(LONG a, LONG b) {
    return (LONG)((uint32_t)a * (uint32_t)b);
}

// Whether a STRING's text counts as a number: 0 no (or not a STRING), 1 yes,
// 2 yes and it holds a point.
int NumText(const Xe_Variant& v) {
    // Leading blanks and one sign are allowed, trailing blanks and exponents are not. So "12"
    // gives 1, "-1.5" and "5." give 2, and "1e3", "1.2.3" and a lone "-" give 0.
    if (v.vt != XE_VAR_STRING) return 0;
    const WCHAR* p = *v.GetConstStr();
    if (!p) return 0;
    while (*p == u' ' || *p == u'\t') ++p;
    if (*p == u'+' || *p == u'-') ++p;
    int digits = 0;
    int points = 0;
    for (; *p; ++p) {
        if (*p >= u'0' && *p <= u'9')
            ++digits;
        else if (*p == u'.' && points == 0)
            ++points;
        else
            return 0;
    }
    return digits ? 1 + points : 0;
}

// Fills value with the object's default property (the result code of GetProperty
// is not looked at); false when the holder names no default property.
bool DefaultValue(const Xe_Variant& object, Xe_Variant& value) {
    const Xe_ObjectHolder* holder = object.GetConstObject();
    const WCHAR* name = holder->GetDefaultProp();
    if (!name || !*name) return false;
    holder->GetProperty(Xe_WString(name), nullptr, value);
    return true;
}

// Replaces an object operand by its value; false (and v untouched) when it has none.
bool Replace(const Xe_Variant*& v, Xe_Variant& value) {
    if (v->vt != XE_VAR_OBJECT) return true;
    if (!DefaultValue(*v, value)) return false;
    // The property may itself be a reference, hence the second Deref. Afterwards v can point into
    // value, so the caller must keep value alive as long as it uses v.
    v = &Deref(value);
    return true;
}

// How a numeric text takes part in Mul, Div and Mod.
enum class TextAs { Number, Decimal, Integer };

// A STRING that counts as a number as the number it stands for (Number: an
// INTEGER, a DECIMAL when it holds a point). Other values stay.
const Xe_Variant* AsNumber(const Xe_Variant* v, Xe_Variant& number, TextAs as) {
    // The converted number is stored in the caller's variable, so the operand itself is not
    // changed and the returned pointer stays usable.
    const int kind = NumText(*v);
    if (!kind) return v;
    if (as == TextAs::Decimal || (as == TextAs::Number && kind == 2))
        number = v->ToDouble();
    else
        number = v->ToInteger();
    return &number;
}

void Cat(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    Xe_WString text = l.ToString();
    text += r.ToString();
    out = text;
}

// Copies of the items, empty slots kept as empty slots.
void AppendCopies(Xe_VariantList& list, const Xe_VariantList& items) {
    for (int i = 0, n = items.Count(); i < n; ++i)
        static_cast<Xe_ObjList&>(list).Add(items.GetItem(i));
}

// Sum of two N values of any types: same types keep theirs, a DECIMAL makes a
// DECIMAL, INTEGER with CURRENCY a CURRENCY.
void AddN(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    if (l.vt == XE_VAR_INTEGER && r.vt == XE_VAR_INTEGER)
        out = WrapAdd(l.ToInteger(), r.ToInteger());
    else if (l.vt == XE_VAR_DECIMAL || r.vt == XE_VAR_DECIMAL)
        out = l.ToDouble() + r.ToDouble();
    else
        out = l.ToCurrency() + r.ToCurrency();
}

// Follows the type rule of AddN, so INTEGER 5 minus DECIMAL 1.5 is the DECIMAL 3.5.
void SubN(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    if (l.vt == XE_VAR_INTEGER && r.vt == XE_VAR_INTEGER)
        out = WrapSub(l.ToInteger(), r.ToInteger());
    else if (l.vt == XE_VAR_DECIMAL || r.vt == XE_VAR_DECIMAL)
        out = l.ToDouble() - r.ToDouble();
    else
        out = l.ToCurrency() - r.ToCurrency();
}

// The order of the tests decides the result. Null is neutral and goes first, so null plus anything
// gives the other side unchanged. Two texts are joined before numeric text is looked at: "1" + "2"
// is "12", while "1" + 2 is 3.
void AddValues(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    if (l.vt == XE_VAR_NULL) {
        if (r.vt != XE_VAR_NULL) out = r;
        return;
    }
    if (r.vt == XE_VAR_NULL) {
        out = l;
        return;
    }
    if (l.vt == XE_VAR_DATE && IsN(r.vt)) {
        out = l.ToDateTime() + Xe_DateTimeSpan(r.ToDouble());
        return;
    }
    if (IsN(l.vt) && r.vt == XE_VAR_DATE) {
        out = r.ToDateTime() + Xe_DateTimeSpan(l.ToDouble());
        return;
    }
    if (l.vt == XE_VAR_STRING && r.vt == XE_VAR_STRING) {
        Cat(l, r, out);
        return;
    }
    // A numeric text beside a number adds by its value; with an INTEGER it is
    // taken whole unless it holds a point.
    const int ls = IsN(r.vt) ? NumText(l) : 0;
    const int rs = IsN(l.vt) ? NumText(r) : 0;
    // At most one of ls and rs is set, since each needs a number on the other side. ls | rs is
    // therefore the kind of the one text: "2.5" + 1 has kind 2 and gives the DECIMAL 3.5, "2" + 1
    // has kind 1 and gives the INTEGER 3.
    if (ls || rs) {
        const Xe_Variant& number = ls ? r : l;
        if (number.vt == XE_VAR_INTEGER && (ls | rs) == 2)
            out = l.ToDouble() + r.ToDouble();
        else if (number.vt == XE_VAR_INTEGER)
            out = WrapAdd(l.ToInteger(), r.ToInteger());
        else if (number.vt == XE_VAR_DECIMAL)
            out = l.ToDouble() + r.ToDouble();
        else
            out = l.ToCurrency() + r.ToCurrency();
        return;
    }
    if (IsN(l.vt) && IsN(r.vt)) {
        AddN(l, r, out);
        return;
    }
    // Two dates have no sum, so their texts are joined.
    if (l.vt == XE_VAR_DATE && r.vt == XE_VAR_DATE) {
        Cat(l, r, out);
        return;
    }
    // Builds a new list and leaves the operands alone: [1,2] + 3 gives [1,2,3], and 3 + [1,2]
    // gives [3,1,2]. Tested before the text rule below, so a text beside an array becomes an item.
    if (l.vt == XE_VAR_ARRAY || r.vt == XE_VAR_ARRAY) {
        Xe_VariantList list;
        if (l.vt == XE_VAR_ARRAY)
            AppendCopies(list, *l.GetConstArray());
        else
            list.Add(l);
        if (r.vt == XE_VAR_ARRAY)
            AppendCopies(list, *r.GetConstArray());
        else
            list.Add(r);
        out = list;
        return;
    }
    if (l.vt == XE_VAR_BLOB && r.vt == XE_VAR_BLOB) {
        Xe_Buffer bytes(*l.GetConstBinary());
        const Xe_Buffer& tail = *r.GetConstBinary();
        // An empty tail has no byte 0 to point to.
        if (tail.GetLength() > 0) bytes.Append(tail.GetPtr(0), tail.GetLength());
        out = bytes;
        return;
    }
    // Joins what is left when one side is a text or number: "ab" + 1 becomes "ab1". Other pairs,
    // such as a BLOB with an object, stay null.
    if (IsNumber(l.vt) || l.vt == XE_VAR_STRING || IsNumber(r.vt) || r.vt == XE_VAR_STRING)
        Cat(l, r, out);
}

// Serves null minus a value. The smallest INTEGER wraps back to itself.
void Negate(const Xe_Variant& v, Xe_Variant& out) {
    switch (v.vt) {
    case XE_VAR_INTEGER:
        out = WrapSub(0, v.ToInteger());
        break;
    case XE_VAR_DECIMAL:
        out = -v.ToDouble();
        break;
    case XE_VAR_CURRENCY:
    // A date is negated as an amount, so the result is a CURRENCY and not a DATE.
    case XE_VAR_DATE:
        out = -v.ToCurrency();
        break;
    case XE_VAR_STRING: // a numeric text
        if (NumText(v) == 2)
            out = -v.ToDouble();
        else
            out = WrapSub(0, v.ToInteger());
        break;
    default:
        break;
    }
}

// Stricter than AddValues: each side must be null, a number, a date or a numeric text, otherwise
// the result stays null. A value minus null is returned as it is, so the text "7" stays a STRING.
void SubValues(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    const int ls = NumText(l);
    const int rs = NumText(r);
    auto takesPart = [](const Xe_Variant& v, int numText) {
        return numText || v.vt == XE_VAR_NULL || IsNumber(v.vt);
    };
    if (!takesPart(l, ls) || !takesPart(r, rs)) return;
    if (r.vt == XE_VAR_NULL) {
        if (l.vt != XE_VAR_NULL) out = l;
        return;
    }
    if (l.vt == XE_VAR_NULL) {
        Negate(r, out);
        return;
    }
    // Two numeric texts are subtracted by value, although AddValues would join them: "5" - "2" is
    // the INTEGER 3, "5" - "2.5" the DECIMAL 2.5.
    if (ls && rs) {
        if (ls == 2 || rs == 2)
            out = l.ToDouble() - r.ToDouble();
        else
            out = WrapSub(l.ToInteger(), r.ToInteger());
        return;
    }
    // Exactly one side is a text here, so ls | rs is its kind and the other side sets the type. A
    // CURRENCY stays one; "2.5" - 1 gives the DECIMAL 1.5.
    if (ls || rs) {
        const Xe_Variant& number = ls ? r : l;
        const int text = ls | rs;
        if (number.vt == XE_VAR_INTEGER && text == 1)
            out = WrapSub(l.ToInteger(), r.ToInteger());
        else if (number.vt == XE_VAR_CURRENCY)
            out = l.ToCurrency() - r.ToCurrency();
        else
            out = l.ToDouble() - r.ToDouble();
        return;
    }
    if (IsN(l.vt) && IsN(r.vt)) {
        SubN(l, r, out);
        return;
    }
    // At least one DATE from here on.
    const Xe_Variant& other = l.vt == XE_VAR_DATE ? r : l;
    // The operand beside the DATE only chooses the type; left and right keep their places. DATE
    // minus INTEGER therefore gives an INTEGER, not a DATE.
    switch (other.vt) {
    case XE_VAR_INTEGER:
        out = WrapSub(l.ToInteger(), r.ToInteger());
        break;
    case XE_VAR_CURRENCY:
        out = l.ToCurrency() - r.ToCurrency();
        break;
    default: // DECIMAL, or DATE minus DATE
        out = l.ToDouble() - r.ToDouble();
        break;
    }
}

// The amount times a whole amount. The whole factor is taken as an integer; one
// beyond 32 bits is multiplied exactly rather than cut.
Xe_Currency TimesWhole(const Xe_Currency& c, const Xe_Currency& whole) {
    // Amounts are stored in ten-thousandths: 12 is held as 120000 and gives n = 12. Callers make
    // sure the factor is whole, since the division would drop a fraction.
    const int64_t n = whole.GetAmount() / 10000;
    if (n >= INT32_MIN && n <= INT32_MAX) return c * (LONG)n;
    int64_t product = 0;
    // An amount already marked as overflowed is caught before its marker can be multiplied like a
    // value.
    if (c.IsOverflow() || __builtin_mul_overflow(c.GetAmount(), n, &product))
        return Xe_Currency::FromAmount(Xe_Currency::OverflowMarker);
    return Xe_Currency::FromAmount(product);
}

void MulValues(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    if (!IsNumber(l.vt) || !IsNumber(r.vt)) return;
    if (l.vt == XE_VAR_INTEGER && r.vt == XE_VAR_INTEGER) {
        out = WrapMul(l.ToInteger(), r.ToInteger());
        return;
    }
    if ((l.vt == XE_VAR_INTEGER && r.vt == XE_VAR_CURRENCY) ||
        (l.vt == XE_VAR_CURRENCY && r.vt == XE_VAR_INTEGER)) {
        // Sorts the operands by type, so both orders give the same CURRENCY.
        const Xe_Variant& amount = l.vt == XE_VAR_CURRENCY ? l : r;
        const Xe_Variant& factor = l.vt == XE_VAR_CURRENCY ? r : l;
        out = amount.ToCurrency() * factor.ToInteger();
        return;
    }
    if (l.vt != XE_VAR_CURRENCY || r.vt != XE_VAR_CURRENCY) {
        // Any pair with a DECIMAL or a DATE.
        out = l.ToDouble() * r.ToDouble();
        return;
    }
    // Two amounts stay an amount when one of them is whole.
    const Xe_Currency c1 = l.ToCurrency();
    const Xe_Currency c2 = r.ToCurrency();
    const bool whole1 = c1.IsInt();
    const bool whole2 = c2.IsInt();
    if (whole1 && whole2) {
        // The smaller amount becomes the factor, as it is the likelier one to fit in 32 bits: for
        // 3 times 5000000000 the factor is 3.
        if (c1 > c2)
            out = TimesWhole(c1, c2);
        else
            out = TimesWhole(c2, c1);
    } else if (whole1) {
        out = TimesWhole(c2, c1);
    } else if (whole2) {
        out = TimesWhole(c1, c2);
    } else {
        // Two amounts with fractions give a DECIMAL: 1.5 times 1.5 is 2.25.
        out = c1.ToDouble() * c2.ToDouble();
    }
}

void DivValues(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    if (!IsNumber(l.vt) || !IsNumber(r.vt)) return;
    // The one pair that keeps its type. Others divide as doubles, so INTEGER 7 by INTEGER 2 gives
    // the DECIMAL 3.5; this is why Var_Div has no short path for two INTEGERs.
    if (l.vt == XE_VAR_CURRENCY && r.vt == XE_VAR_INTEGER) {
        out = l.ToCurrency() / r.ToInteger();
        return;
    }
    const double divisor = r.ToDouble();
    // A divisor this close to zero counts as zero, and the result stays null.
    if (std::fabs(divisor) < 1e-15) return;
    out = l.ToDouble() / divisor;
}

void ModValues(const Xe_Variant& l, const Xe_Variant& r, Xe_Variant& out) {
    if (!IsNumber(l.vt) || !IsNumber(r.vt)) return;
    // Both sides are taken as integers, and a divisor that comes out as 0 leaves the result null.
    // The remainder has the sign of the dividend: -7 and 3 give -1.
    const LONG n = r.ToInteger();
    if (n == 0) return;
    // -1 would overflow for the smallest dividend; the remainder is always 0.
    out = n == -1 ? (LONG)0 : (LONG)(l.ToInteger() % n);
}

using Arithmetic = void (*)(const Xe_Variant&, const Xe_Variant&, Xe_Variant&);

// Mul, Div and Mod: an object without value makes the result null; a numeric text
// stands for its number.
void Strict(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result, Arithmetic op,
            TextAs as) {
    const Xe_Variant* l = &Deref(a);
    const Xe_Variant* r = &Deref(b);
    // l and r may end up pointing into these, so they must live until op has run.
    Xe_Variant lv, rv, ln, rn, out;
    // When the left object has no value, the right one's property is not read at all.
    if (Replace(l, lv) && Replace(r, rv))
        op(*AsNumber(l, ln, as), *AsNumber(r, rn, as), out);
    result = out;
}

// Only the sign of order counts; an unknown code never holds.
int Holds(int order, short code) {
    switch (code) {
    case XE_VAROP_EQ:
        return order == 0;
    case XE_VAROP_GT:
        return order > 0;
    case XE_VAROP_GE:
        return order >= 0;
    case XE_VAROP_LT:
        return order < 0;
    case XE_VAROP_LE:
        return order <= 0;
    default:
        return 0;
    }
}

// The tolerance is absolute, so 0.1 + 0.2 equals 0.3 here. A NaN on either side comes out as 1.
int CompareDoubles(double a, double b) {
    const double d = a - b;
    if (std::fabs(d) < 1e-12) return 0;
    return d < 0 ? -1 : 1;
}

} // namespace

void Var_Add(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result) {
    if (a.vt == XE_VAR_INTEGER && b.vt == XE_VAR_INTEGER) {
        result = WrapAdd(a.ToInteger(), b.ToInteger());
        return;
    }
    const Xe_Variant* l = &Deref(a);
    const Xe_Variant* r = &Deref(b);
    // An object without value takes part as the object variant itself.
    Xe_Variant lv, rv, out;
    // The results are ignored on purpose: on false the pointer still names the object variant,
    // which AddValues can join to a text or add to an array.
    Replace(l, lv);
    Replace(r, rv);
    AddValues(*l, *r, out);
    result = out;
}

void Var_Sub(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result) {
    if (a.vt == XE_VAR_INTEGER && b.vt == XE_VAR_INTEGER) {
        result = WrapSub(a.ToInteger(), b.ToInteger());
        return;
    }
    const Xe_Variant* l = &Deref(a);
    const Xe_Variant* r = &Deref(b);
    const bool leftObject = l->vt == XE_VAR_OBJECT;
    Xe_Variant lv, rv, out;
    // A left object without value counts as null, so subtracting 5 from it gives -5.
    if (!Replace(l, lv)) l = &Xe_Variant::_XeNullVariant;
    if (!Replace(r, rv)) {
        // With no value on the right, a left operand that was not an object is returned as it is,
        // even a text such as "abc" that SubValues would turn down. The copy is made first because
        // l may point at result itself.
        if (!leftObject) {
            result = Xe_Variant(*l);
            return;
        }
        r = &Xe_Variant::_XeNullVariant;
    }
    SubValues(*l, *r, out);
    result = out;
}

void Var_Mul(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result) {
    if (a.vt == XE_VAR_INTEGER && b.vt == XE_VAR_INTEGER) {
        result = WrapMul(a.ToInteger(), b.ToInteger());
        return;
    }
    // "2" times 3 gives the INTEGER 6, "1.5" times 2 the DECIMAL 3.
    Strict(a, b, result, MulValues, TextAs::Number);
}

void Var_Div(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result) {
    Strict(a, b, result, DivValues, TextAs::Decimal);
}

void Var_Mod(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result) {
    if (a.vt == XE_VAR_INTEGER && b.vt == XE_VAR_INTEGER) {
        Xe_Variant out;
        // Goes through ModValues so that a zero divisor gives null here as well.
        ModValues(a, b, out);
        result = out;
        return;
    }
    Strict(a, b, result, ModValues, TextAs::Integer);
}

void Var_Cat(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result) {
    Xe_Variant out;
    // The operands are passed on as they are, with no Deref or default property at this level.
    Cat(a, b, out);
    result = out;
}

int Var_Cmp(const Xe_Variant& a, const Xe_Variant& b, short code) {
    const Xe_Variant* l = &Deref(a);
    const Xe_Variant* r = &Deref(b);
    // Null equals only null, so EQ, GE and LE hold for two nulls. Null beside a value gives 0 for
    // each code, LT and GT included.
    if (l->vt == XE_VAR_NULL)
        return r->vt == XE_VAR_NULL &&
               (code == XE_VAROP_EQ || code == XE_VAROP_GE || code == XE_VAROP_LE);
    if (r->vt == XE_VAR_NULL) return 0;
    if (l->vt == XE_VAR_INTEGER && r->vt == XE_VAR_INTEGER) {
        const LONG x = l->ToInteger(), y = r->ToInteger();
        return Holds(x < y ? -1 : x > y ? 1 : 0, code);
    }
    // Two operands of one type are left to Compare, so two objects are compared without reading
    // their default properties.
    if (l->vt == r->vt) return Holds(l->Compare(*r), code);

    // Objects stand for their default property; one without stays null.
    Xe_Variant lv, rv;
    if (l->vt == XE_VAR_OBJECT) {
        // The return value isn't needed: without a default property lv stays null, no rule below
        // matches, and the answer is 0.
        DefaultValue(*l, lv);
        l = &Deref(lv);
    }
    if (r->vt == XE_VAR_OBJECT) {
        DefaultValue(*r, rv);
        r = &Deref(rv);
    }
    int order = 0;
    if (IsNumber(l->vt) && IsNumber(r->vt)) {
        order = CompareDoubles(l->ToDouble(), r->ToDouble());
    } else if (l->vt == XE_VAR_STRING && r->vt == XE_VAR_STRING) {
        // Reached only when a default property supplied a text, as two STRING operands were
        // settled by Compare above.
        order = xe_strcmpW(*l->GetConstStr(), *r->GetConstStr());
    } else if ((l->vt == XE_VAR_STRING && IsNumber(r->vt)) ||
               (IsNumber(l->vt) && r->vt == XE_VAR_STRING)) {
        // "10" against 9 compares as numbers and is greater; "abc" against 9 compares as text.
        if (NumText(l->vt == XE_VAR_STRING ? *l : *r))
            order = CompareDoubles(l->ToDouble(), r->ToDouble());
        else
            order = xe_strcmpW(l->ToString(), r->ToString());
    } else {
        return 0;
    }
    return Holds(order, code);
}

// Both sides are converted before the code is looked at, and a code other than XE_VAROP_AND is
// treated as OR.
int Var_AndOr(const Xe_Variant& a, const Xe_Variant& b, short code) {
    const LONG x = a.ToInteger();
    const LONG y = b.ToInteger();
    if (code == XE_VAROP_AND) return x && y ? 1 : 0;
    return x || y ? 1 : 0;
}
