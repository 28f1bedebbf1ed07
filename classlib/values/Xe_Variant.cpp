/*
 * Holds one value of a changing kind: vt is the code of the kind and m_value its storage. Strings,
 * buffers, amounts and dates are built inside that storage, while lists and object holders live on
 * the heap with their pointer in it. The setters build a fresh variant through Store or
 * SetVariant, and Adopt then moves its bytes to the variant at the end of the reference chain.
 * ClearResource picks the release by vt, so code and stored type must agree. A reference is a bare
 * pointer that owns nothing, so its target must outlive it.
 */
#include "XeClassLib/Xe_Variant.h"

#include <cstring>
#include <new>
#include <type_traits>

#include <xeport/crtlocale.h>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Object.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "classlib/values/Xe_VariantCore.h"

static_assert(sizeof(Xe_WString) <= Xe_Variant::VALUE_SIZE, "value area too small");
static_assert(sizeof(Xe_Buffer) <= Xe_Variant::VALUE_SIZE, "value area too small");
static_assert(sizeof(Xe_VariantList*) <= Xe_Variant::VALUE_SIZE, "value area too small");
static_assert(sizeof(Xe_ObjectHolder*) <= Xe_Variant::VALUE_SIZE, "value area too small");
static_assert(sizeof(Xe_Currency) <= Xe_Variant::VALUE_SIZE, "value area too small");
static_assert(sizeof(Xe_DateTime) <= Xe_Variant::VALUE_SIZE, "value area too small");

// Constructs T without setting vt and without releasing what the storage held, so the caller sets
// the matching code and starts from an empty variant.
template <class T, class... A> void Xe_Variant::Build(const A&... args) {
    if constexpr (std::is_same_v<T, Xe_VariantList> || std::is_same_v<T, Xe_ObjectHolder>)
        *As<T*>() = new T(args...);
    else
        ::new (static_cast<void*>(m_value)) T(args...);
}
// Empty lists and holders are also made by the stream readers (SetEmpty).
template void Xe_Variant::Build<Xe_VariantList>();
template void Xe_Variant::Build<Xe_ObjectHolder>();

// ---- construction

Xe_Variant::Xe_Variant(const Xe_WString& s) : Xe_Variant() {
    // Resolve and Clear read vt before the new value goes in, which is why these constructors
    // delegate to the default one first.
    Set(s);
}
Xe_Variant::Xe_Variant(const WCHAR* text, int length) : Xe_Variant() {
    SetStr(text, length);
}
Xe_Variant::Xe_Variant(const Xe_VariantList& list) : Xe_Variant() {
    Set(list);
}
Xe_Variant::Xe_Variant(const Xe_ObjectHolder& holder) : Xe_Variant() {
    Set(holder);
}
Xe_Variant::Xe_Variant(const Xe_Currency& c) : Xe_Variant() {
    Set(c);
}
Xe_Variant::Xe_Variant(const Xe_DateTime& d) : Xe_Variant() {
    Set(d);
}

void Xe_Variant::InitWithMemory(Xe_Variant* p) {
    if (p) ::new (p) Xe_Variant;
}

// Ends the value only; the memory itself stays with the caller.
void Xe_Variant::FreeWithMemory(Xe_Variant* p) {
    if (p) p->~Xe_Variant();
}

namespace {
// Storage that is built on first use and never torn down.
template <class T> const T* Lasting() {
    // No destructor is registered for the object, so it can still be read while other statics are
    // destroyed at exit. The second static makes the construction happen once, even when several
    // threads arrive together.
    alignas(T) static unsigned char storage[sizeof(T)];
    static const T* const made = ::new (static_cast<void*>(storage)) T();
    return made;
}
} // namespace

const Xe_VariantList* Xe_Variant::EmptyList() {
    return Lasting<Xe_VariantList>();
}

const Xe_ObjectHolder* Xe_Variant::EmptyHolder() {
    return Lasting<Xe_ObjectHolder>();
}

void Xe_Variant::ClearResource() {
    // INTEGER, DECIMAL, CURRENCY and DATE are treated as plain bytes and need no release; for a
    // reference the pointer is dropped and the target left alone.
    switch (vt) {
    case XE_VAR_STRING:
        GetStr()->~Xe_WString();
        break;
    case XE_VAR_BLOB:
        GetBinary()->~Xe_Buffer();
        break;
    case XE_VAR_ARRAY:
        delete *As<Xe_VariantList*>();
        break;
    case XE_VAR_OBJECT:
        delete *As<Xe_ObjectHolder*>();
        break;
    default:
        break;
    }
    Init();
}

// ---- references

Xe_Variant* Xe_Variant::Resolve() {
    // Ends at the first variant that is not a reference or has no target, so the result is never
    // null. The walk relies on SetReference refusing circles.
    Xe_Variant* p = this;
    while (p->vt == XE_VAR_REFERENCE && p->GetReference()) p = p->GetReference();
    return p;
}

const Xe_Variant* Xe_Variant::ResolveConst() const {
    const Xe_Variant* p = this;
    while (p->vt == XE_VAR_REFERENCE && p->GetConstReference()) p = p->GetConstReference();
    return p;
}

Xe_Variant& Xe_Variant::SetReference(const Xe_Variant* target) {
    // Drops this variant's own binding or value; unlike the setters, it does not write through to
    // an existing target. With a null or circular target the variant stays cleared.
    Clear();
    // One level of reference is collapsed.
    if (target && target->vt == XE_VAR_REFERENCE) target = target->GetConstReference();
    if (!target) return *this;
    // Objects are never referenced through variants: they are copied.
    if (target->vt == XE_VAR_OBJECT) return Set(*target);
    // A chain that leads back here would never end.
    for (const Xe_Variant* p = target; p;
         p = p->vt == XE_VAR_REFERENCE ? p->GetConstReference() : nullptr)
        if (p == this) return *this;
    vt = XE_VAR_REFERENCE;
    *As<const Xe_Variant*>() = target;
    return *this;
}

Xe_Variant& Xe_Variant::operator=(const Xe_Variant* v) {
    if (v) return Set(*v);
    // A null pointer clears the variant at the end of the chain and keeps the binding; a variant
    // that is not a reference keeps its value.
    if (vt == XE_VAR_REFERENCE && GetReference()) Resolve()->Clear();
    return *this;
}

// ---- setters. Each builds the new value in a fresh variant and only then releases
// the old one, so a value taken from this variant itself (an item of its own array,
// its own string) stays alive while it is copied.

void Xe_Variant::Adopt(Xe_Variant& fresh) {
    Clear();
    // Ownership moves as raw bytes, which needs strings and buffers that hold no pointer into
    // themselves. Without the Init that follows, the destructor of fresh would release what this
    // variant now owns.
    std::memcpy(static_cast<void*>(this), &fresh, sizeof *this);
    fresh.Init();
}

void Xe_Variant::CopyValue(const Xe_Variant& source) {
    vt = source.vt;
    switch (source.vt) {
    case XE_VAR_INTEGER:
    case XE_VAR_DECIMAL:
    case XE_VAR_CURRENCY:
    case XE_VAR_DATE:
        // Eight bytes have to cover a LONG, a double, an amount and a date; if one of these types
        // grew, its tail would be lost here although the size checks above could still pass.
        std::memcpy(m_value, source.m_value, 8);
        break;
    case XE_VAR_STRING:
        ::new (GetStr()) Xe_WString(*source.GetConstStr());
        break;
    case XE_VAR_BLOB:
        ::new (GetBinary()) Xe_Buffer(*source.GetConstBinary());
        break;
    case XE_VAR_ARRAY:
        Build<Xe_VariantList>(*source.GetConstArray());
        break;
    case XE_VAR_OBJECT:
        Build<Xe_ObjectHolder>(*source.GetConstObject());
        break;
    default:
        break; // null, a reference without target, unknown codes: the code alone
    }
}

Xe_Variant& Xe_Variant::SetVariant(const Xe_Variant& v) {
    const Xe_Variant* source = &v;
    Xe_Variant* target = this;
    // Walks the source to its end first, then the target, and compares the two at each step. If a
    // refers to b, both a = b and b = a arrive at the same variant and change nothing.
    for (;;) {
        if (source == target) return *this;
        if (source->vt == XE_VAR_REFERENCE && source->GetConstReference())
            source = source->GetConstReference();
        else if (target->vt == XE_VAR_REFERENCE && target->GetReference())
            target = target->GetReference();
        else
            break;
    }
    Xe_Variant fresh;
    fresh.CopyValue(*source);
    target->Adopt(fresh);
    return *this;
}

template <class T, class... A>
Xe_Variant& Xe_Variant::Store(unsigned short code, const A&... args) {
    // Setting a reference changes the variant at the end of its chain, while the return value is
    // this variant. The code must be the one under which ClearResource releases a T.
    Xe_Variant fresh;
    fresh.vt = code;
    fresh.Build<T>(args...);
    Resolve()->Adopt(fresh);
    return *this;
}

Xe_Variant& Xe_Variant::StoreInteger(LONG n) {
    return Store<LONG>(XE_VAR_INTEGER, n);
}

Xe_Variant& Xe_Variant::StoreDecimal(double x) {
    return Store<double>(XE_VAR_DECIMAL, x);
}

Xe_Variant& Xe_Variant::Set(const Xe_WString& s) {
    return Store<Xe_WString>(XE_VAR_STRING, s);
}

Xe_Variant& Xe_Variant::SetStr(const WCHAR* text, int length) {
    // A null text gets length 0 whatever the caller passed, and the result is a STRING, not a null
    // variant.
    return Store<Xe_WString>(XE_VAR_STRING, text, text ? length : 0);
}

Xe_Variant& Xe_Variant::SetInteger(const WCHAR* text) {
    LONG n = 0;
    if (text && *text) n = xe_class::ParseLong(Xe_AString(text, -1, 0));
    return Set(n);
}

Xe_Variant& Xe_Variant::SetDouble(const WCHAR* text) {
    double x = 0.0;
    if (text && *text) x = xeport::CrtStrtod(Xe_AString(text, -1, 0), nullptr);
    return Set(x);
}

Xe_Variant& Xe_Variant::Set(const Xe_Currency& c) {
    return Store<Xe_Currency>(XE_VAR_CURRENCY, c);
}

Xe_Variant& Xe_Variant::SetCurrency(LONG units, LONG fraction) {
    return Set(Xe_Currency(units, fraction));
}

Xe_Variant& Xe_Variant::SetCurrency(double x) {
    return Set(Xe_Currency(x));
}

Xe_Variant& Xe_Variant::SetCurrency(const WCHAR* text) {
    return Set(Xe_Currency(text));
}

Xe_Variant& Xe_Variant::Set(const Xe_DateTime& d) {
    return Store<Xe_DateTime>(XE_VAR_DATE, d);
}

Xe_Variant& Xe_Variant::SetDate(double days) {
    return Set(Xe_DateTime(days));
}

Xe_Variant& Xe_Variant::SetDate(int64_t time) {
    return Set(Xe_DateTime(time));
}

Xe_Variant& Xe_Variant::SetDate(int year, int month, int day, int hour, int minute, int second) {
    Xe_DateTime d;
    d.SetDateTime(year, month, day, hour, minute, second);
    return Set(d);
}

Xe_Variant& Xe_Variant::SetDate(const Xe_WString& digits) {
    // With defaults off, month and day stay 0 when the digits stop after the year; ChangeType
    // passes true instead.
    return Set(xe_class::DateFromDigits(digits, false));
}

Xe_Variant& Xe_Variant::SetBinary(const Xe_Buffer& b) {
    return Store<Xe_Buffer>(XE_VAR_BLOB, b);
}

Xe_Variant& Xe_Variant::SetBinary(const unsigned char* bytes, int length) {
    return Store<Xe_Buffer>(XE_VAR_BLOB, bytes, (LONG)(bytes ? length : 0));
}

// The new list shares the given one's item array.
Xe_Variant& Xe_Variant::Set(const Xe_VariantList& list) {
    return Store<Xe_VariantList>(XE_VAR_ARRAY, list);
}

Xe_Variant& Xe_Variant::Set(const Xe_ObjectHolder& holder) {
    return Store<Xe_ObjectHolder>(XE_VAR_OBJECT, holder);
}

Xe_Variant& Xe_Variant::SetObject(Xe_Object* context, Xe_Object* component, Xe_Object* object) {
    Xe_ObjectHolder holder;
    holder.Set(context, component, object);
    return Set(holder);
}

// ---- type names

const WCHAR* Xe_Variant::GetTypeString() const {
    // Looks at this variant's own code without following references, so a reference is reported as
    // UNKNOWN.
    switch (vt) {
    case XE_VAR_NULL:
        return u"null";
    case XE_VAR_INTEGER:
        return u"INTEGER";
    case XE_VAR_DECIMAL:
        return u"DECIMAL";
    case XE_VAR_CURRENCY:
        return u"CURRENCY";
    case XE_VAR_DATE:
        return u"DATE";
    case XE_VAR_STRING:
        return u"STRING";
    case XE_VAR_BLOB:
        return u"BLOB";
    case XE_VAR_ARRAY:
        return u"ARRAY";
    case XE_VAR_OBJECT:
        return u"object";
    default:
        return u"UNKNOWN";
    }
}

unsigned short Xe_Variant::GetTypeNo(const WCHAR* name) {
    if (!name) return XE_VAR_NULL;
    struct Entry {
        const WCHAR* prefix;
        int length;
        unsigned short type;
    };
    // In this order; the integer type is known by its first three letters.
    static const Entry entries[] = {
        {u"INT", 3, XE_VAR_INTEGER},   {u"DECIMAL", 7, XE_VAR_DECIMAL},
        {u"STRING", 6, XE_VAR_STRING}, {u"CURRENCY", 8, XE_VAR_CURRENCY},
        {u"DATE", 4, XE_VAR_DATE},     {u"BLOB", 4, XE_VAR_BLOB},
        {u"BINARY", 6, XE_VAR_BLOB},   {u"ARRAY", 5, XE_VAR_ARRAY},
    };
    // Only the prefix has to match: DATETIME gives XE_VAR_DATE by its first four letters. Names
    // outside the table, object included, give XE_VAR_NULL.
    for (const Entry& e : entries)
        if (xe_strnicmpW(name, e.prefix, e.length) == 0) return e.type;
    return XE_VAR_NULL;
}
