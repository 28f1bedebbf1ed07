// Conversions of a variant to the other kinds, the in-place type change, the
// comparisons and the accumulating += forms.
#include <cmath>
#include <cstring>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Object.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"
#include "classlib/values/Xe_VariantCore.h"

namespace xe_class {

LONG ParseLong(const char* p) {
    // Text without leading digits gives 0 as well, and reading stops at the first character that
    // is not a digit, so "12abc" is 12.
    if (!p) return 0;
    while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    // v is held at 2147483648 after each digit, so v * 10 cannot overflow 64 bits however long the
    // text is. The limit is one above INT32_MAX because "-2147483648" must still reach INT32_MIN;
    // the same digits without a sign end as 2147483647.
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((v = v * 10 + (*p - '0')) > (int64_t)INT32_MAX + 1) v = (int64_t)INT32_MAX + 1;
    if (negative) v = -v;
    return (LONG)(v > INT32_MAX ? INT32_MAX : v);
}

Xe_DateTime DateFromDigits(const Xe_WString& digits, bool defaults) {
    // Fields are taken by position from YYYYMMDDhhmmss, with no separators skipped, and one after
    // the year counts only when both its digits are there. "20240315" gives 15 March 2024 at
    // 0:00:00, and a ninth digit would be ignored. With defaults, "2024" becomes 1 January;
    // without them, month and day go to SetDateTime as 0.
    const int length = digits.GetLength();
    auto part = [&](int first, int n) { return digits.Mid(first, n).ToInteger(); };
    int year = 0, month = defaults ? 1 : 0, day = defaults ? 1 : 0;
    int hour = 0, minute = 0, second = 0;
    if (length >= 4)
        year = part(0, 4);
    else if (defaults)
        year = digits.ToInteger();
    if (length >= 6) month = part(4, 2);
    if (length >= 8) day = part(6, 2);
    if (length >= 10) hour = part(8, 2);
    if (length >= 12) minute = part(10, 2);
    if (length >= 14) second = part(12, 2);
    Xe_DateTime d;
    d.SetDateTime(year, month, day, hour, minute, second);
    return d;
}

} // namespace xe_class

namespace {

// An absolute margin: 0.1 + 0.2 equals 0.3 under it, but 1e-11 also equals 2e-11. Around a million
// and above, neighbouring doubles lie further apart than this, so there it amounts to exact
// equality.
constexpr double kDecimalTolerance = 1e-10;

// A double truncated toward zero, held to the 32-bit range (0 for not a number).
LONG TruncToLong(double x) {
    // Casting a double outside the LONG range is undefined, so the limits are tested before the
    // cast. NaN needs its own test because it fails both comparisons and would reach the cast.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return (LONG)x;
}

LONG WrapAdd(LONG a, LONG b) {
    // Unsigned addition wraps by definition where signed overflow is undefined: 2147483647 + 1
    // gives -2147483648.
    return (LONG)((uint32_t)a + (uint32_t)b);
}

int Sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

bool Near(double a, double b) {
    return std::fabs(a - b) < kDecimalTolerance;
}

// Value area readers of a variant whose code was checked.
LONG Int(const Xe_Variant& v) {
    // GetConstStr serves here just as the address of the value area; no string is read.
    return *reinterpret_cast<const LONG*>(v.GetConstStr());
}
double Dbl(const Xe_Variant& v) {
    return *reinterpret_cast<const double*>(v.GetConstStr());
}

// Values nest through arrays and objects' default properties; a value that contains
// itself (an item referring to its own array, an object whose default property gives
// the object again) stops here.
thread_local int t_textDepth = 0;
// Sixty-four nested conversions on one thread go through; the next one yields empty text, zero or
// a default value. Text, number and date conversions share the count.
constexpr int kMaxTextDepth = 64;

struct DepthGuard {
    // Counts up even when the limit is passed, so the destructor's decrement balances on every
    // return path. The guard must be a named local that lives through the nested call.
    DepthGuard() { ++t_textDepth; }
    ~DepthGuard() { --t_textDepth; }
    bool Deep() const { return t_textDepth > kMaxTextDepth; }
};

// The value of the object's default property: true when it has one.
bool DefaultValue(const Xe_ObjectHolder& holder, Xe_Variant& value) {
    Xe_Object* object = holder.GetObjectW();
    if (!object) return false;
    const WCHAR* name = object->GetDefaultProp();
    if (!name || !*name) return false;
    value.Clear();
    // A property call that returns anything but 0 counts as no default value, and the callers then
    // ignore value.
    return object->GetProperty(Xe_WString(name), nullptr, value) == 0;
}

// The text of a value that is not a reference; numberExp writes a DECIMAL with ten
// decimals.
void TextOf(const Xe_Variant& v, Xe_WString& out, bool numberExp) {
    const DepthGuard guard;
    if (guard.Deep()) {
        out.Empty();
        return;
    }
    switch (v.vt) {
    case XE_VAR_INTEGER:
        out.Set((int)Int(v));
        return;
    case XE_VAR_DECIMAL:
        if (numberExp)
            out.NumFormatExp(Dbl(v), 0, 10);
        else
            out.Set(Dbl(v));
        return;
    case XE_VAR_CURRENCY:
        out = v.GetConstCurrency()->ToString();
        return;
    case XE_VAR_DATE:
        out = v.GetConstDateTime()->ToString();
        return;
    case XE_VAR_STRING:
        out = *v.GetConstStr();
        return;
    case XE_VAR_BLOB:
        out = u"[binary]";
        return;
    case XE_VAR_ARRAY: {
        const Xe_VariantList& list = *v.GetConstArray();
        // Items 1, an empty slot and abc give [1,,abc]: the comma is written for empty slots too,
        // and strings get no quotes.
        Xe_WString text(u"[");
        Xe_WString item;
        for (int i = 0, n = list.Count(); i < n; ++i) {
            if (i) text += u',';
            if (const Xe_Variant* p = list.GetItem(i)) {
                // numberExp is not passed down, so DECIMAL items keep their usual form even under
                // ToNumberExp.
                p->ToString(item);
                text += item;
                // ToString leaves item untouched for a reference without target; without this
                // reset such an item would repeat the text before it.
                item.Empty();
            }
        }
        text += u']';
        out = text;
        return;
    }
    case XE_VAR_OBJECT: {
        const Xe_ObjectHolder& holder = *v.GetConstObject();
        Xe_Object* object = holder.GetObjectW();
        Xe_WString text;
        Xe_Variant value;
        // Tried in order: the object's own text, its default property, then a tag that reads
        // [object:Unknown] when the ID is empty.
        if (!object) {
            out.Empty();
        } else if (object->ConvToString(text)) {
            out = text;
        } else if (DefaultValue(holder, value)) {
            value.ToString(out);
        } else {
            const Xe_WString id = holder.GetID();
            out = u"[object:";
            out += id.IsEmpty() ? Xe_WString(u"Unknown") : id;
            out += u']';
        }
        return;
    }
    default:
        out.Empty();
        return; // null and unknown codes
    }
}

} // namespace

// ---- text

void Xe_Variant::ToString(Xe_WString& out) const {
    const Xe_Variant* v = ResolveConst();
    if (v->vt == XE_VAR_REFERENCE) return; // no target: out stays
    TextOf(*v, out, false);
}

Xe_WString Xe_Variant::ToString() const {
    Xe_WString out;
    ToString(out);
    return out;
}

void Xe_Variant::ToAString(Xe_AString& out, unsigned int) const {
    // Every kind's 8-bit text is its wide text in the locale code page.
    const Xe_Variant* v = ResolveConst();
    if (v->vt == XE_VAR_REFERENCE) return;
    Xe_WString text;
    TextOf(*v, text, false);
    out.Set((const WCHAR*)text, -1, 0);
}

Xe_AString Xe_Variant::ToAString(unsigned int codePage) const {
    Xe_AString out;
    ToAString(out, codePage);
    return out;
}

void Xe_Variant::ToNumberExp(Xe_WString& out) const {
    const Xe_Variant* v = ResolveConst();
    if (v->vt == XE_VAR_REFERENCE) return;
    TextOf(*v, out, true);
}

Xe_WString Xe_Variant::ToNumberExp() const {
    Xe_WString out;
    ToNumberExp(out);
    return out;
}

// ---- numbers and dates

LONG Xe_Variant::ToInteger() const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        return Int(v);
    case XE_VAR_DECIMAL: {
        // The correction lets 2.9999999999999996 count as the 3 it stands for.
        const double x = Dbl(v);
        // The added 5e-16 has an effect only below 8 in magnitude; from there on it is less than
        // half the gap between doubles and is rounded away. Both signs move away from zero, so
        // -2.9999999999999996 gives -3.
        return TruncToLong(x > 0 ? x + 5e-16 : x < 0 ? x - 5e-16 : 0.0);
    }
    case XE_VAR_CURRENCY:
        return v.GetConstCurrency()->ToInteger();
    case XE_VAR_DATE:
        return v.GetConstDateTime()->ToInteger();
    case XE_VAR_STRING: {
        const Xe_WString& s = *v.GetConstStr();
        if (xe_stricmp2W(s, u"true") == 0) return 1;
        if (xe_stricmp2W(s, u"false") == 0) return 0;
        return s.ToInteger();
    }
    case XE_VAR_OBJECT: {
        const DepthGuard guard;
        Xe_Variant value;
        // Deep is tested first, so past the limit the property is not even fetched. The fetched
        // value may be another object, which comes back here one level deeper.
        return !guard.Deep() && DefaultValue(*v.GetConstObject(), value) ? value.ToInteger() : 0;
    }
    default:
        return 0;
    }
}

double Xe_Variant::ToDouble() const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        return Int(v);
    case XE_VAR_DECIMAL:
        return Dbl(v);
    case XE_VAR_CURRENCY:
        return v.GetConstCurrency()->ToDouble();
    case XE_VAR_DATE:
        return v.GetConstDateTime()->ToDouble();
    case XE_VAR_STRING:
        return v.GetConstStr()->ToDouble();
    case XE_VAR_OBJECT: {
        const DepthGuard guard;
        Xe_Variant value;
        return !guard.Deep() && DefaultValue(*v.GetConstObject(), value) ? value.ToDouble() : 0.0;
    }
    default:
        return 0.0;
    }
}

Xe_Currency Xe_Variant::ToCurrency() const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        return Xe_Currency(Int(v), 0);
    case XE_VAR_DECIMAL:
        return Xe_Currency(Dbl(v));
    case XE_VAR_CURRENCY:
        return *v.GetConstCurrency();
    case XE_VAR_DATE:
        return Xe_Currency(v.GetConstDateTime()->ToDouble());
    case XE_VAR_STRING:
        return Xe_Currency((const WCHAR*)*v.GetConstStr());
    case XE_VAR_OBJECT: {
        const DepthGuard guard;
        Xe_Variant value;
        return !guard.Deep() && DefaultValue(*v.GetConstObject(), value) ? value.ToCurrency()
                                                                         : Xe_Currency();
    }
    default:
        return Xe_Currency();
    }
}

Xe_DateTime Xe_Variant::ToDateTime() const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        // The cast selects the constructor that counts days; Xe_DateTime can also be built from a
        // 64-bit time.
        return Xe_DateTime((double)Int(v));
    case XE_VAR_DECIMAL:
        return Xe_DateTime(Dbl(v));
    case XE_VAR_CURRENCY:
        return Xe_DateTime(v.GetConstCurrency()->ToDouble());
    case XE_VAR_DATE:
        return *v.GetConstDateTime();
    case XE_VAR_STRING:
        // Missing month and day stay 0 here, whereas ChangeType fills in 1 for both.
        return xe_class::DateFromDigits(*v.GetConstStr(), false);
    case XE_VAR_OBJECT: {
        const DepthGuard guard;
        Xe_Variant value;
        return !guard.Deep() && DefaultValue(*v.GetConstObject(), value) ? value.ToDateTime()
                                                                         : Xe_DateTime();
    }
    default:
        return Xe_DateTime();
    }
}

// ---- type change

int Xe_Variant::ChangeType(unsigned short type, Xe_Variant* source) {
    // Returns 0 when the conversion was made and -1 when there is none, in which case this variant
    // keeps its value. Without a source, the variant converts itself.
    const Xe_Variant* src = source ? source : this;
    if (src == this) {
        if (vt == type) return 0;
        // A reference converts its target: src is the end of the chain and Set writes to that same
        // variant, so this one remains a reference.
        src = ResolveConst();
    }
    const unsigned short from = src->vt;
    const bool emptyText = from == XE_VAR_STRING && src->GetConstStr()->IsEmpty();
    switch (type) {
    case XE_VAR_INTEGER:
    case XE_VAR_DECIMAL:
    case XE_VAR_CURRENCY:
    case XE_VAR_DATE:
        // Empty text becomes a null variant rather than 0 or a zero date.
        if (emptyText) {
            Set(_XeNullVariant);
            return 0;
        }
        break;
    default:
        break;
    }
    // A copy between variants of one kind.
    if (from == type && src != this) {
        // Also reached when this is a reference whose target already has the type; SetVariant then
        // finds source and target to be one and does nothing. ARRAY and object values can be
        // copied here, though the switch below makes neither.
        Set(*src);
        return 0;
    }
    switch (type) {
    case XE_VAR_NULL:
        Set(_XeNullVariant);
        return 0;
    case XE_VAR_INTEGER:
        // src may be the very variant being written. The argument is worked out before Set
        // releases the old value, here and in the kinds below, so no copy is needed first.
        switch (from) {
        case XE_VAR_INTEGER:
            Set(Int(*src));
            break;
        case XE_VAR_DECIMAL:
            // Plain truncation without the correction in ToInteger: 2.9999999999999996 becomes 2.
            Set(TruncToLong(Dbl(*src)));
            break;
        case XE_VAR_CURRENCY:
            Set(src->GetConstCurrency()->ToInteger());
            break;
        case XE_VAR_DATE:
            Set(src->GetConstDateTime()->ToInteger());
            break;
        case XE_VAR_STRING:
            Set(src->ToInteger());
            break;
        default:
            // Null, BLOB, ARRAY and object values end here; unlike in ToInteger, an object's
            // default property is not asked.
            Set((LONG)0);
            break;
        }
        return 0;
    case XE_VAR_DECIMAL:
        switch (from) {
        case XE_VAR_INTEGER:
            Set((double)Int(*src));
            break;
        case XE_VAR_DECIMAL:
            Set(Dbl(*src));
            break;
        case XE_VAR_CURRENCY:
            Set(src->GetConstCurrency()->ToDouble());
            break;
        case XE_VAR_DATE:
            Set(src->GetConstDateTime()->ToDouble());
            break;
        case XE_VAR_STRING:
            Set(src->GetConstStr()->ToDouble());
            break;
        default:
            Set(0.0);
            break;
        }
        return 0;
    case XE_VAR_CURRENCY:
        switch (from) {
        case XE_VAR_INTEGER:
        case XE_VAR_DECIMAL:
        case XE_VAR_CURRENCY:
        case XE_VAR_DATE:
        case XE_VAR_STRING:
            Set(src->ToCurrency());
            break;
        default:
            Set(Xe_Currency());
            break;
        }
        return 0;
    case XE_VAR_DATE:
        switch (from) {
        case XE_VAR_INTEGER:
        case XE_VAR_DECIMAL:
        case XE_VAR_CURRENCY:
        case XE_VAR_DATE:
            Set(src->ToDateTime());
            break;
        case XE_VAR_STRING:
            // Partial dates are filled up: "202403" becomes 1 March 2024.
            Set(xe_class::DateFromDigits(*src->GetConstStr(), true));
            break;
        default:
            Set(Xe_DateTime());
            break;
        }
        return 0;
    case XE_VAR_STRING: {
        // Stays empty when src is a reference without target, so the result is then an empty
        // STRING.
        Xe_WString text;
        src->ToString(text);
        Set(text);
        return 0;
    }
    case XE_VAR_BLOB:
        if (from != XE_VAR_STRING) return -1;
        {
            // The blob gets the 8-bit text, whereas += on a BLOB appends UTF-16 bytes. The local
            // must live until SetBinary has copied from it.
            const Xe_AString bytes = src->ToAString(0);
            SetBinary(reinterpret_cast<const unsigned char*>((const char*)bytes),
                      bytes.GetLength());
        }
        return 0;
    default:
        return -1; // ARRAY, object, reference and unknown codes are never made
    }
}

// ---- comparison

int Xe_Variant::Compare(const Xe_Variant& other) const {
    if (vt == XE_VAR_NULL && other.vt == XE_VAR_NULL) return 0;
    const Xe_Variant* a = this;
    const Xe_Variant* b = &other;
    // References are followed step by step on either side before the kinds are compared, so a
    // reference to 5 and a plain 5 give 0.
    if (a->vt == XE_VAR_REFERENCE && a->GetConstReference())
        return b->vt == XE_VAR_REFERENCE && b->GetConstReference()
                   ? a->GetConstReference()->Compare(*b->GetConstReference())
                   : a->GetConstReference()->Compare(*b);
    if (b->vt == XE_VAR_REFERENCE && b->GetConstReference())
        return a->Compare(*b->GetConstReference());
    // 1 means different here, not greater: INTEGER 3 and DECIMAL 3.0 give 1 from either side, so
    // the sign orders values of one kind only.
    if (a->vt != b->vt) return 1;
    switch (a->vt) {
    case XE_VAR_INTEGER:
        // Compared, not subtracted: the difference of two LONGs can overflow, as with -2147483648
        // and 1.
        return Int(*a) < Int(*b) ? -1 : Int(*a) > Int(*b) ? 1 : 0;
    case XE_VAR_DECIMAL:
        return CompareDecimals(Dbl(*a), Dbl(*b));
    case XE_VAR_CURRENCY: {
        const int64_t x = a->GetConstCurrency()->GetAmount();
        const int64_t y = b->GetConstCurrency()->GetAmount();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case XE_VAR_DATE:
        return Sign(a->GetConstDateTime()->ToDouble() - b->GetConstDateTime()->ToDouble());
    case XE_VAR_STRING:
        return xe_strcmp2W(*a->GetConstStr(), *b->GetConstStr());
    case XE_VAR_BLOB: {
        const Xe_Buffer& x = *a->GetConstBinary();
        const Xe_Buffer& y = *b->GetConstBinary();
        // Length decides before content, so a blob of 2 bytes comes before one of 3 whatever they
        // hold. The result is the length difference, so use its sign, not its size.
        if (x.GetLength() != y.GetLength()) return x.GetLength() - y.GetLength();
        // memcmp may not be given a null pointer even for zero bytes, so empty blobs skip it.
        const int c = x.GetLength() ? std::memcmp(x.GetPtr(0), y.GetPtr(0), x.GetLength()) : 0;
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case XE_VAR_OBJECT:
        return a->GetConstObject()->Compare(b->GetConstObject());
    default:
        // Also the answer for two arrays, whose items are not looked at, so 0 is no proof of equal
        // contents.
        return 0;
    }
}

int Xe_Variant::CompareDecimals(double a, double b) {
    return Near(a, b) ? 0 : Sign(a - b);
}

int Xe_Variant::IsComparable(const Xe_Variant& other) const {
    // Both codes are read as they stand, without following references, so two references to
    // integers give 0.
    if (vt != other.vt) return 0;
    switch (vt) {
    case XE_VAR_INTEGER:
    case XE_VAR_DECIMAL:
    case XE_VAR_CURRENCY:
    case XE_VAR_DATE:
    case XE_VAR_STRING:
        return 1;
    default:
        return 0;
    }
}

int Xe_Variant::operator==(const Xe_Variant& other) const {
    const Xe_Variant* a = this;
    const Xe_Variant* b = &other;
    // Only a pair of references is followed, both one step per turn. A reference against a plain
    // value ends the loop and gives 0, where Compare would look through it.
    while (a->vt == b->vt) {
        switch (a->vt) {
        case XE_VAR_NULL:
            return 1;
        case XE_VAR_INTEGER:
            return Int(*a) == Int(*b);
        case XE_VAR_DECIMAL:
            return Near(Dbl(*a), Dbl(*b));
        case XE_VAR_CURRENCY:
            return *a->GetConstCurrency() == *b->GetConstCurrency();
        case XE_VAR_DATE:
            return *a->GetConstDateTime() == *b->GetConstDateTime();
        case XE_VAR_STRING:
            return xe_strcmpW(*a->GetConstStr(), *b->GetConstStr()) == 0;
        case XE_VAR_BLOB: {
            const Xe_Buffer& x = *a->GetConstBinary();
            const Xe_Buffer& y = *b->GetConstBinary();
            return x.GetLength() == y.GetLength() &&
                   (!x.GetLength() || std::memcmp(x.GetPtr(0), y.GetPtr(0), x.GetLength()) == 0);
        }
        case XE_VAR_OBJECT:
            return a->GetConstObject()->Compare(b->GetConstObject()) == 0;
        case XE_VAR_REFERENCE:
            // A reference without target equals nothing, itself included.
            if (!a->GetConstReference() || !b->GetConstReference()) return 0;
            a = a->GetConstReference();
            b = b->GetConstReference();
            continue;
        default:
            // Arrays land here, so == gives 0 even for an array and itself.
            return 0;
        }
    }
    return 0;
}

int Xe_Variant::operator==(const WCHAR* text) const {
    // Neither follows references nor converts: INTEGER 5 does not equal the text "5".
    return vt == XE_VAR_STRING && xe_strcmpW(*GetConstStr(), text) == 0;
}

int Xe_Variant::operator==(LONG n) const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        return Int(v) == n;
    case XE_VAR_DECIMAL:
        // The margin applies, so 5.00000000001 equals 5.
        return Near(Dbl(v), n);
    case XE_VAR_CURRENCY:
        // The amount becomes an integer before the test, so one with a fraction can still equal n.
        return v.GetConstCurrency()->ToInteger() == n;
    case XE_VAR_DATE:
        return v.GetConstDateTime()->ToInteger() == n;
    default:
        // Text, null and objects are not converted for a number comparison: STRING "5" does not
        // equal 5.
        return 0;
    }
}

int Xe_Variant::operator==(double x) const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        return Near(Int(v), x);
    case XE_VAR_DECIMAL:
        return Near(Dbl(v), x);
    case XE_VAR_CURRENCY:
        return Near(v.GetConstCurrency()->ToDouble(), x);
    case XE_VAR_DATE:
        // Days are compared exactly, without the margin used for the other kinds.
        return v.GetConstDateTime()->ToDouble() == x;
    default:
        return 0;
    }
}

int Xe_Variant::operator==(const Xe_Currency& c) const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        return Int(v) == c.ToInteger();
    case XE_VAR_DECIMAL:
        return Near(Dbl(v), c.ToDouble());
    case XE_VAR_CURRENCY:
        return *v.GetConstCurrency() == c;
    case XE_VAR_DATE:
        return v.GetConstDateTime()->ToDouble() == c.ToDouble();
    default:
        return 0;
    }
}

int Xe_Variant::operator==(const Xe_DateTime& d) const {
    const Xe_Variant& v = *ResolveConst();
    switch (v.vt) {
    case XE_VAR_INTEGER:
        return Int(v) == d.ToInteger();
    case XE_VAR_DECIMAL:
        return Dbl(v) == d.ToDouble();
    case XE_VAR_CURRENCY:
        // The amount is read as a count of days, as in ToDateTime.
        return Xe_DateTime(v.GetConstCurrency()->ToDouble()) == d;
    case XE_VAR_DATE:
        return *v.GetConstDateTime() == d;
    default:
        return 0;
    }
}

// ---- accumulation. Each form adds to the variant at the end of this one's chain
// of references, by that variant's kind: a null variant takes the operand, the
// others add the operand's integer, number, amount or days, or append its text.

namespace {

// AddOperand is a template that picks one of these methods by the target's kind, so a new operand
// type must provide the full set to compile.
struct LongOperand {
    LONG n;
    void Into(Xe_Variant& v) const { v.Set(n); }
    LONG Integer() const { return n; }
    double Number() const { return n; }
    Xe_Currency Amount() const { return Xe_Currency(n, 0); }
    double Days() const { return (double)n; }
    void AppendTo(Xe_WString& s) const { s += (int)n; }
};

struct DoubleOperand {
    double x;
    void Into(Xe_Variant& v) const { v.Set(x); }
    // INTEGER 5 += 2.7 adds the truncated 2 and stays an INTEGER, 7.
    LONG Integer() const { return TruncToLong(x); }
    double Number() const { return x; }
    Xe_Currency Amount() const { return Xe_Currency(x); }
    double Days() const { return x; }
    void AppendTo(Xe_WString& s) const { s += x; }
};

// A text with its integer and number as the caller reads them.
struct TextOperand {
    // Held by reference, so the string must live until AddOperand returns; the += forms pass a
    // local copy.
    const Xe_WString& text;
    LONG integer;
    double number;
    void Into(Xe_Variant& v) const { v.Set(text); }
    LONG Integer() const { return integer; }
    double Number() const { return number; }
    Xe_Currency Amount() const { return Xe_Currency((const WCHAR*)text); }
    double Days() const { return number; }
    void AppendTo(Xe_WString& s) const { s += text; }
};

struct CurrencyOperand {
    const Xe_Currency& c;
    void Into(Xe_Variant& v) const { v.Set(c); }
    LONG Integer() const { return c.ToInteger(); }
    double Number() const { return c.ToDouble(); }
    const Xe_Currency& Amount() const { return c; }
    double Days() const { return c.ToDouble(); }
    void AppendTo(Xe_WString& s) const { s += c.ToString(); }
};

struct DateOperand {
    const Xe_DateTime& d;
    void Into(Xe_Variant& v) const { v.Set(d); }
    LONG Integer() const { return d.ToInteger(); }
    double Number() const { return d.ToDouble(); }
    Xe_Currency Amount() const { return Xe_Currency(d.ToDouble()); }
    double Days() const { return d.ToDouble(); }
    void AppendTo(Xe_WString& s) const { s += d.ToString(); }
};

// The operand may be the very variant it is added to.
struct VariantOperand {
    const Xe_Variant& o;
    void Into(Xe_Variant& v) const { v.Set(o); }
    LONG Integer() const { return o.ToInteger(); }
    double Number() const { return o.ToDouble(); }
    Xe_Currency Amount() const { return o.ToCurrency(); }
    double Days() const { return o.ToDouble(); }
    void AppendTo(Xe_WString& s) const {
        // The text is built in full before appending, because s may be the string inside o.
        Xe_WString text;
        o.ToString(text);
        s += text;
    }
};

} // namespace

template <class Operand> void Xe_Variant::AddOperand(const Operand& o) {
    // Reads vt directly and must be called on a resolved variant; a reference would fall to the
    // default and be left as it is. A left side that is not null keeps its kind: STRING "5" += 3
    // gives "53", INTEGER 5 += "3" gives 8. BLOB and ARRAY stay unchanged here.
    switch (vt) {
    case XE_VAR_NULL:
        o.Into(*this);
        break;
    case XE_VAR_INTEGER:
        *As<LONG>() = WrapAdd(Int(*this), o.Integer());
        break;
    case XE_VAR_DECIMAL:
        *As<double>() += o.Number();
        break;
    case XE_VAR_CURRENCY:
        *GetCurrency() += o.Amount();
        break;
    // The operand counts days, so 1.5 moves the date by 36 hours.
    case XE_VAR_DATE:
        *GetDateTime() += Xe_DateTimeSpan(o.Days());
        break;
    case XE_VAR_STRING:
        o.AppendTo(*GetStr());
        break;
    default:
        break;
    }
}

Xe_Variant& Xe_Variant::operator+=(LONG n) {
    Resolve()->AddOperand(LongOperand{n});
    return *this;
}

Xe_Variant& Xe_Variant::operator+=(double x) {
    Resolve()->AddOperand(DoubleOperand{x});
    return *this;
}

Xe_Variant& Xe_Variant::operator+=(const Xe_WString& s) {
    const Xe_WString copy(s); // s may be this variant's own text
    // Both numbers are worked out beforehand, though at most one is used, depending on the
    // target's kind.
    Resolve()->AddOperand(TextOperand{copy, copy.ToInteger(), copy.ToDouble()});
    return *this;
}

Xe_Variant& Xe_Variant::operator+=(const WCHAR* text) {
    // text may point into this variant's own string, which appending can move. The numbers are
    // read from the 8-bit form, unlike in the overload above.
    const Xe_WString copy(text);
    const Xe_AString local((const WCHAR*)copy, -1, 0);
    Resolve()->AddOperand(TextOperand{copy, local.ToInteger(), local.ToDouble()});
    return *this;
}

Xe_Variant& Xe_Variant::operator+=(const Xe_Currency& c) {
    Resolve()->AddOperand(CurrencyOperand{c});
    return *this;
}

Xe_Variant& Xe_Variant::operator+=(const Xe_DateTime& d) {
    Resolve()->AddOperand(DateOperand{d});
    return *this;
}

Xe_Variant& Xe_Variant::operator+=(const Xe_Variant& operand) {
    // Both sides are resolved first, so v and o are the same variant when a value is added to
    // itself or to a reference to it.
    Xe_Variant& v = *Resolve();
    const Xe_Variant& o = *operand.ResolveConst();
    switch (v.vt) {
    case XE_VAR_BLOB:
        if (o.vt == XE_VAR_BLOB) {
            // Appending can move the storage of v and leave pointers into it dangling, hence the
            // copy of the bytes.
            const Xe_Buffer bytes(*o.GetConstBinary()); // o may be v
            v.GetBinary()->Append(bytes.GetPtr(0), bytes.GetLength());
        } else if (o.vt == XE_VAR_STRING) {
            // The whole UTF-16 text, two bytes per code unit.
            const Xe_WString text(*o.GetConstStr());
            v.GetBinary()->Append(reinterpret_cast<const BYTE*>((const WCHAR*)text),
                                  text.GetLength() * (LONG)sizeof(WCHAR));
        }
        break;
    case XE_VAR_ARRAY:
        if (o.vt == XE_VAR_ARRAY) {
            const Xe_VariantList items(*o.GetConstArray()); // o may be v
            // n is read once before the loop, so adding an array to itself stops after the items
            // it had at the start.
            for (int i = 0, n = items.Count(); i < n; ++i)
                v.GetArray()->Xe_ObjList::Add(items.GetItem(i)); // empty slots stay empty
        } else {
            // A value of another kind is handed over as a single item, with no conversion.
            v.GetArray()->Add(o);
        }
        break;
    default:
        v.AddOperand(VariantOperand{o});
        break;
    }
    return *this;
}
