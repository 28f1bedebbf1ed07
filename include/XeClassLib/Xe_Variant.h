// Xe_Variant: the one value type of the system, and Xe_VariantList, its list.
//
// A variant is a public 16-bit type code and a value area whose meaning the code
// fixes. STRING and BLOB hold one reference on a shared string or byte buffer,
// ARRAY a variant list of its own on the heap (items shared copy-on-write), object
// an object holder of its own on the heap, and a reference (0x8000) the address of
// another variant that it never owns. Lists and holders live outside the value
// area so that the kinds a dataset's cells and a script's registers hold by the
// million (numbers, dates, amounts, texts) cost 24 bytes a value, not 40. Setters and conversions look through references;
// Clear, Init, the accessors and GetTypeString do not.
//
// Texts are UTF-16 (WCHAR); INTEGER values and counts are 32-bit (LONG). Code page
// 0 means the process locale code page (XeGetLocaleCP).
#pragma once

#include <cstdint>
#include <cstring>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

// Object variants hold an Xe_ObjectHolder (Xe_Object.h) in place.
class Xe_Object;
class Xe_ObjectHolder;
class Xe_Variant;
class Xe_VariantList;

// Type codes.
enum : unsigned short {
    XE_VAR_NULL = 0,
    XE_VAR_INTEGER = 3,
    XE_VAR_DECIMAL = 5,
    XE_VAR_CURRENCY = 6,
    XE_VAR_DATE = 7,
    XE_VAR_STRING = 8,
    XE_VAR_BLOB = 13,
    XE_VAR_ARRAY = 0x2000,
    XE_VAR_OBJECT = 0x4000,
    XE_VAR_REFERENCE = 0x8000,
};

// Item handler of the variants held in variant lists (pool "Xe_Variant").
class XE_CLASS_API Xe_VariantHandler : public Xe_ItemHandler<Xe_Variant> {
public:
    Xe_VariantHandler();
    void _AssignItem(void* target, const void* source) override;
    // Always -1: variants are never equal or ordered for a list, so searching a
    // variant list by value finds nothing.
    int _CompareItem(const void* a, const void* b) override;
};

// The ordered, unsorted list of pooled variants. "Copy" stores a new pooled
// variant assigned from the given one; "link" stores the given pooled variant
// itself (an item of some variant list), so both places see one variant.
class XE_CLASS_API Xe_VariantList : public Xe_ObjList {
public:
    Xe_VariantList();
    // Shares the other list's item array.
    Xe_VariantList(const Xe_VariantList& other);
    ~Xe_VariantList();

    static void InitWithMemory(Xe_VariantList* p);
    static void FreeWithMemory(Xe_VariantList* p);

    int Add(const Xe_Variant& v);
    int AddLink(const Xe_Variant* v);
    // A reference with a target is stored as a new reference to that target;
    // anything else as a copy. -1 when appending fails.
    int AddRefVar(const Xe_Variant& v);
    // At or past the end: appends. -1 for a negative index.
    int Insert(int index, const Xe_Variant& v);
    int InsertLink(int index, const Xe_Variant* v);
    // Replaces the item by a copy; past the end the list grows to index + 1 when
    // grow is set, else -1. 0 on success.
    int Set(int index, const Xe_Variant& v, int grow);
    int Set(int index, const Xe_Variant* v, int grow);
    int SetLink(int index, const Xe_Variant* v, int grow);

    // Null out of range or for an empty slot.
    Xe_Variant* GetItem(int index) const;
    // Only for indexes that hold an item.
    Xe_Variant& operator[](int index) const { return *GetItem(index); }
    // The item, or the shared null variant (never to be written).
    const Xe_Variant* GetItemNN(int index) const;
    // A variant at index that this list alone owns; see Xe_ObjList::GetSafeItem.
    Xe_Variant* GetSafeItem(int index, int create);

    // Shares (Assign) or appends (Append) the other's items; nothing for null.
    // Both give this list's count.
    int Assign(const Xe_VariantList* other);
    int Append(const Xe_VariantList* other);
    Xe_VariantList& operator=(const Xe_VariantList& other);
    Xe_VariantList& operator=(const Xe_VariantList* other);
    Xe_VariantList& operator+=(const Xe_VariantList& other);
    Xe_VariantList& operator+=(const Xe_VariantList* other);
};

class XE_CLASS_API Xe_Variant {
public:
    // Bytes of the value area: room for the largest kind held in place (a number,
    // an amount, a date, a string or buffer reference, the address of a list or
    // holder).
    static constexpr int VALUE_SIZE = 2 * sizeof(void*);

    // ---- construction
    Xe_Variant() : vt(XE_VAR_NULL) { ZeroValue(); }
    Xe_Variant(const Xe_Variant& v) : Xe_Variant() { Set(v); }
    Xe_Variant(const Xe_WString& s);
    Xe_Variant(const WCHAR* text, int length = -1);
    Xe_Variant(LONG n) : Xe_Variant() { Set(n); }
    Xe_Variant(double x) : Xe_Variant() { Set(x); }
    Xe_Variant(const Xe_VariantList& list);
    Xe_Variant(const Xe_ObjectHolder& holder);
    Xe_Variant(const Xe_Currency& c);
    Xe_Variant(const Xe_DateTime& d);
    ~Xe_Variant() {
        if (HoldsResource(vt)) ClearResource();
    }

    // Zeroes the type code and the value area without releasing anything (raw
    // memory only).
    void Init() {
        vt = XE_VAR_NULL;
        ZeroValue();
    }
    static void InitWithMemory(Xe_Variant* p);
    static void FreeWithMemory(Xe_Variant* p);

    // ---- setters (all but SetReference follow references first)
    // Numbers and copies of numbers into a variant that holds no buffer and is no
    // reference are stored in place; everything else goes the general way.
    Xe_Variant& Set(LONG n) {
        if (!IsPlainSlot()) return StoreInteger(n);
        PutNumber(XE_VAR_INTEGER, &n, sizeof n);
        return *this;
    }
    Xe_Variant& operator=(LONG n) { return Set(n); }
    Xe_Variant& Set(double x) {
        if (!IsPlainSlot()) return StoreDecimal(x);
        PutNumber(XE_VAR_DECIMAL, &x, sizeof x);
        return *this;
    }
    Xe_Variant& operator=(double x) { return Set(x); }
    Xe_Variant& Set(const Xe_WString& s);
    Xe_Variant& operator=(const Xe_WString& s) { return Set(s); }
    // A copy of the text; length -1 up to its terminator; null is the empty string.
    Xe_Variant& SetStr(const WCHAR* text, int length = -1);
    Xe_Variant& Set(const WCHAR* text, int length = -1) { return SetStr(text, length); }
    Xe_Variant& operator=(const WCHAR* text) { return SetStr(text, -1); }
    // atol / atof of the text in the locale code page; 0 for null or empty.
    Xe_Variant& SetInteger(const WCHAR* text);
    Xe_Variant& SetDouble(const WCHAR* text);
    Xe_Variant& SetCurrency(LONG units, LONG fraction);
    Xe_Variant& SetCurrency(double x);
    Xe_Variant& SetCurrency(const WCHAR* text);
    Xe_Variant& Set(const Xe_Currency& c);
    Xe_Variant& operator=(const Xe_Currency& c) { return Set(c); }
    Xe_Variant& Set(const Xe_DateTime& d);
    Xe_Variant& SetDate(const Xe_DateTime& d) { return Set(d); }
    Xe_Variant& operator=(const Xe_DateTime& d) { return Set(d); }
    Xe_Variant& SetDate(double days);
    // Seconds since 1970-01-01 UTC, taken as local time.
    Xe_Variant& SetDate(int64_t time);
    // An invalid combination gives day count 0.0.
    Xe_Variant& SetDate(int year, int month, int day, int hour, int minute, int second);
    // "yyyyMMddHHmmss" by position; parts absent are 0.
    Xe_Variant& SetDate(const Xe_WString& digits);
    Xe_Variant& SetBinary(const Xe_Buffer& b);
    Xe_Variant& operator=(const Xe_Buffer& b) { return SetBinary(b); }
    Xe_Variant& SetBinary(const unsigned char* bytes, int length);
    Xe_Variant& Set(const Xe_VariantList& list);
    Xe_Variant& operator=(const Xe_VariantList& list) { return Set(list); }
    Xe_Variant& Set(const Xe_ObjectHolder& holder);
    Xe_Variant& SetObject(Xe_Object* context, Xe_Object* component, Xe_Object* object);
    Xe_Variant& Set(const Xe_Variant& v) {
        if (&v != this && IsPlainSlot() && IsNumberCode(v.vt)) {
            PutNumber(v.vt, v.m_value, 8);
            return *this;
        }
        if (&v != this && IsPlainSlot() && v.vt == XE_VAR_NULL) {
            Init();
            return *this;
        }
        return SetVariant(v);
    }
    Xe_Variant& operator=(const Xe_Variant& v) { return Set(v); }
    // Null: clears a reference's target; leaves any other variant unchanged.
    Xe_Variant& operator=(const Xe_Variant* v);
    Xe_Variant& SetReference(const Xe_Variant* target);

    // Releases what the value owns; does not follow references.
    void Clear() {
        if (HoldsResource(vt)) ClearResource();
        else Init();
    }

    // ---- value area seen as one kind (no check of the type code), except the list
    // and the holder: those live behind an address, and the value area of another
    // kind holds no such address. For another kind the const forms give a shared
    // empty list or holder (never to be written), the writable forms null.
    Xe_WString* GetStr() { return As<Xe_WString>(); }
    const Xe_WString* GetConstStr() const { return As<Xe_WString>(); }
    Xe_Buffer* GetBinary() { return As<Xe_Buffer>(); }
    const Xe_Buffer* GetConstBinary() const { return As<Xe_Buffer>(); }
    Xe_VariantList* GetArray() { return vt == XE_VAR_ARRAY ? *As<Xe_VariantList*>() : nullptr; }
    const Xe_VariantList* GetConstArray() const {
        return vt == XE_VAR_ARRAY ? *As<Xe_VariantList*>() : EmptyList();
    }
    Xe_Currency* GetCurrency() { return As<Xe_Currency>(); }
    const Xe_Currency* GetConstCurrency() const { return As<Xe_Currency>(); }
    Xe_DateTime* GetDateTime() { return As<Xe_DateTime>(); }
    const Xe_DateTime* GetConstDateTime() const { return As<Xe_DateTime>(); }
    Xe_ObjectHolder* GetObjectW() {
        return vt == XE_VAR_OBJECT ? *As<Xe_ObjectHolder*>() : nullptr;
    }
    const Xe_ObjectHolder* GetConstObject() const {
        return vt == XE_VAR_OBJECT ? *As<Xe_ObjectHolder*>() : EmptyHolder();
    }
    Xe_Variant* GetReference() const { return *As<Xe_Variant*>(); }
    const Xe_Variant* GetConstReference() const { return *As<Xe_Variant*>(); }

    // ---- type names
    // "null", "INTEGER", … ; "UNKNOWN" for other codes and references.
    const WCHAR* GetTypeString() const;
    // By the start of the name, without regard to case; 0 when unknown.
    static unsigned short GetTypeNo(const WCHAR* name);

    // ---- binary forms (big-endian). Writers give the buffer's new length, readers
    // the offset past the value or -1. The first layout's STRING count is 16 bits:
    // a text longer than 65535 bytes in the code page is refused (-1, nothing
    // written).
    int Save(Xe_Buffer& buffer, unsigned int codePage = 0) const;
    int Load(const Xe_Buffer& buffer, int offset, unsigned int codePage = 0);
    int Load(short type, const Xe_Buffer& buffer, int offset, unsigned int codePage = 0);
    int Save2(Xe_Buffer& buffer) const;
    int Load2(const Xe_Buffer& buffer, int offset);
    int Load2(short type, const Xe_Buffer& buffer, int offset);

    // ---- conversions (follow references)
    void ToString(Xe_WString& out) const;
    Xe_WString ToString() const;
    // The text in the locale code page; codePage is only handed on to array items.
    void ToAString(Xe_AString& out, unsigned int codePage) const;
    Xe_AString ToAString(unsigned int codePage = 0) const;
    // As ToString, with a DECIMAL written with ten decimals.
    void ToNumberExp(Xe_WString& out) const;
    Xe_WString ToNumberExp() const;
    LONG ToInteger() const;
    double ToDouble() const;
    Xe_Currency ToCurrency() const;
    Xe_DateTime ToDateTime() const;
    // Converts source (this variant when null) to type and stores it here. 0 when
    // converted; -1 when the type cannot be reached, and this variant is then left
    // unchanged.
    int ChangeType(unsigned short type, Xe_Variant* source = nullptr);

    // ---- comparison
    // 0 equal; 1 for different types (both directions); otherwise a sign.
    int Compare(const Xe_Variant& other) const;
    // Compare's order of two decimals: equal within the decimal tolerance.
    static int CompareDecimals(double a, double b);
    // 1 for the same code among INTEGER, DECIMAL, CURRENCY, DATE and STRING.
    int IsComparable(const Xe_Variant& other) const;
    int operator==(const Xe_Variant& other) const;
    int operator==(const WCHAR* text) const;
    int operator==(LONG n) const;
    int operator==(double x) const;
    int operator==(const Xe_Currency& c) const;
    int operator==(const Xe_DateTime& d) const;

    // ---- accumulation, by this variant's type (follows its references)
    Xe_Variant& operator+=(const Xe_Variant& v);
    Xe_Variant& operator+=(const Xe_WString& s);
    Xe_Variant& operator+=(const WCHAR* text);
    Xe_Variant& operator+=(LONG n);
    Xe_Variant& operator+=(double x);
    Xe_Variant& operator+=(const Xe_Currency& c);
    Xe_Variant& operator+=(const Xe_DateTime& d);

    static Xe_Variant _XeNullVariant;
    static Xe_VariantHandler _XeVariantHandler;

    unsigned short vt; // the type code, read and compared by users directly

private:
    // Types whose value owns a buffer, an array or an object holder.
    static bool HoldsResource(unsigned short type) {
        return type == XE_VAR_STRING || type == XE_VAR_BLOB || type == XE_VAR_ARRAY ||
               type == XE_VAR_OBJECT;
    }
    static bool IsNumberCode(unsigned short type) {
        return type == XE_VAR_INTEGER || type == XE_VAR_DECIMAL || type == XE_VAR_CURRENCY ||
               type == XE_VAR_DATE;
    }
    // Word stores: a string instruction costs more than the stores.
    void ZeroValue() {
        static_assert(sizeof m_value == 2 * sizeof(void*) && sizeof(void*) % 4 == 0);
        const uintptr_t zero = 0;
        std::memcpy(m_value, &zero, sizeof zero);
        std::memcpy(m_value + sizeof zero, &zero, sizeof zero);
    }
    // Neither owning anything nor a reference: a value may be written over it.
    bool IsPlainSlot() const { return vt != XE_VAR_REFERENCE && !HoldsResource(vt); }
    void PutNumber(unsigned short type, const void* bytes, size_t n) {
        Init();
        vt = type;
        std::memcpy(m_value, bytes, n);
    }
    // The general forms behind the inline setters and Clear.
    void ClearResource();
    Xe_Variant& StoreInteger(LONG n);
    Xe_Variant& StoreDecimal(double x);
    Xe_Variant& SetVariant(const Xe_Variant& v);

    // What the const accessors give for another kind; made once, never destroyed, so
    // a variant read while the process ends still finds them.
    static const Xe_VariantList* EmptyList();
    static const Xe_ObjectHolder* EmptyHolder();
    template <class T> T* As() { return reinterpret_cast<T*>(m_value); }
    template <class T> const T* As() const { return reinterpret_cast<const T*>(m_value); }
    // The variant at the end of this one's chain of references.
    Xe_Variant* Resolve();
    const Xe_Variant* ResolveConst() const;
    // Builds a T from args in a fresh variant of code and adopts it at the end of
    // this variant's chain of references.
    template <class T, class... A> Xe_Variant& Store(unsigned short code, const A&... args);
    // Builds a T from args as this null variant's value (a list or holder on the
    // heap, anything else in the value area).
    template <class T, class... A> void Build(const A&... args);
    // Releases this value and takes over fresh's; fresh is left null.
    void Adopt(Xe_Variant& fresh);
    // Copies source's code and value into this null variant (sharing buffers).
    void CopyValue(const Xe_Variant& source);
    // Clears and takes code with an empty value valid for that kind.
    void SetEmpty(unsigned short code);
    int LoadTagged(const Xe_Buffer& buffer, int offset, unsigned int codePage, int layout);
    int LoadTyped(unsigned short code, const Xe_Buffer& buffer, int offset, unsigned int codePage,
                  int layout);
    // += of an operand on this variant (the end of a chain): the operand gives what
    // each kind takes from it (Xe_VariantConv.cpp).
    template <class Operand> void AddOperand(const Operand& o);
    // The payload of code at pos into this variant (holding code, empty); the offset
    // past it or -1. typed: the caller gave the code (an infinite DECIMAL stays).
    int ReadPayload(unsigned short code, const Xe_Buffer& buffer, int64_t pos,
                    unsigned int codePage, int layout, bool typed);

    alignas(void*) unsigned char m_value[VALUE_SIZE];
};
