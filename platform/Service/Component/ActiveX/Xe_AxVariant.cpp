// Script values and COM variants, both ways, plain and typed by a parameter record.
#include <xeport/olectl.h>
#include <xeport/wingdi.h>

#include <cstring>
#include <vector>

#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// Day 0 of the OLE DATE (1899-12-30) in the script's day count.
const double kDateOffset = 693959.0;

// The value at the end of a chain of references; null for a broken chain.
const Xe_Variant* Follow(const Xe_Variant* v) {
    for (int i = 0; v && v->vt == XE_VAR_REFERENCE; ++i) {
        // The check admits a chain of up to 65 references. A longer one, or a cycle, ends here as
        // a broken chain, so the loop cannot run forever.
        if (i > 64) return nullptr;
        v = v->GetConstReference();
    }
    return v;
}

// The IDispatch of a script object that carries one (ActiveX component or
// dispatch wrapper); null for any other value.
IDispatch* ComObject(const Xe_Variant& v) {
    // The pointer is borrowed, with no reference added for the caller. Code that keeps it has to
    // call AddRef itself, as PutDispatch and the VT_DISPATCH case of XeVariantToRefComVariant do.
    if (v.vt != XE_VAR_OBJECT) return nullptr;
    const Xe_ObjectHolder* h = v.GetConstObject();
    const int type = h->GetObjType();
    if (type != XE_OBJTYPE_AXCOMPONENT && type != XE_OBJTYPE_AXDISPATCH) return nullptr;
    return static_cast<IDispatch*>(h->GetInnerObject());
}

// The length is passed along, so a text with embedded null characters is copied whole. The caller
// owns the BSTR and frees it, or hands it to a VARIANT that does.
BSTR NewBstr(const Xe_WString& s) { return SysAllocStringLen(s, (UINT)s.GetLength()); }

Xe_Object* ContextOf(Xe_Object* owner) { return owner ? owner->GetContainer() : nullptr; }

// The container that makes the owner's images: the owner's own container, or
// the owner when it is one.
Xe_Container* ContainerOf(Xe_Object* owner) {
    if (!owner) return nullptr;
    // The first source counts only if it really is an Xe_Container. Otherwise the lookup goes on
    // to GetContainer, and a failed cast there gives null.
    if (Xe_Object* c = owner->GetSelfContainer()) {
        if (Xe_Container* container = dynamic_cast<Xe_Container*>(c)) return container;
    }
    return dynamic_cast<Xe_Container*>(owner->GetContainer());
}

// Takes over the creation reference of w. After the call w lives only as long as result holds it.
void SetObjectValue(Xe_Object* owner, Xe_AxDispatchWrap* w, Xe_Variant& result) {
    result.SetObject(ContextOf(owner), owner, w);
    w->Release(); // the result holds the only reference
}

// An object value: a new wrapper around its IDispatch, null for a null pointer,
// untouched when the object has no IDispatch.
void WrapObject(Xe_Object* owner, const Xe_AxEnumInfoList* enums, IUnknown* unk,
                Xe_Variant& result) {
    if (!unk) {
        result = Xe_Variant();
        return;
    }
    // Both VT_UNKNOWN and VT_DISPATCH values come through here, so the interface is asked for
    // instead of assumed.
    IDispatch* d = nullptr;
    if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) return;
    Xe_AxDispatchWrap* w = new Xe_AxDispatchWrap(owner, d, enums);
    // This gives back the reference that QueryInterface added. From here on the wrapper has to
    // live on a reference of its own.
    d->Release();
    if (w) SetObjectValue(owner, w, result);
}

// A private copy of a bitmap, 32 bits per pixel.
HBITMAP CopyBitmap(HBITMAP source) {
    BITMAP bm{};
    // GetObjectW returns the number of bytes it filled in, so any size but that of BITMAP means
    // the handle is no usable bitmap.
    if (!source || GetObjectW(source, sizeof bm, &bm) != (int)sizeof bm) return nullptr;
    const int w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    if (w <= 0 || h <= 0) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows. The same header serves GetDIBits and
    // CreateDIBSection, so both agree on row order and the pixels can be copied in one block.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At 32 bits per pixel a row is w * 4 bytes and needs no padding. A 3 by 2 bitmap takes 3 * 2
    // * 4 = 24 bytes.
    std::vector<BYTE> pixels((size_t)w * (size_t)h * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, source, 0, (UINT)h, pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // GetDIBits returns the number of rows it read; a partial read counts as failure.
    if (lines != h) return nullptr;
    void* bits = nullptr;
    // With no file mapping given, the system allocates the pixel memory and frees it when the
    // bitmap is deleted.
    HBITMAP copy = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!copy || !bits) {
        if (copy) DeleteObject(copy);
        return nullptr;
    }
    std::memcpy(bits, pixels.data(), pixels.size());
    return copy;
}

// A picture from a named image of the owner's container. The picture owns a
// copy, so it stays valid once the bitmap goes back to the container.
IDispatch* PictureFromImage(Xe_Object* owner, const Xe_WString& id) {
    Xe_Container* container = ContainerOf(owner);
    if (!container) return nullptr;
    // This bitmap belongs to the container and must go back through DestroyBitmap, whether or not
    // a picture comes out of it.
    HBITMAP bitmap = container->CreateBitmap(id);
    if (!bitmap) return nullptr;
    IDispatch* picture = nullptr;
    if (HBITMAP copy = CopyBitmap(bitmap)) {
        PICTDESC pd{};
        pd.cbSizeofstruct = sizeof pd;
        pd.picType = PICTYPE_BITMAP;
        pd.bmp.hbitmap = copy;
        // TRUE makes the picture the owner of the copy, which it deletes on its own end. Only when
        // the creation fails is the copy still ours to delete.
        if (FAILED(OleCreatePictureIndirect(&pd, IID_IDispatch, TRUE,
                                            reinterpret_cast<void**>(&picture)))) {
            picture = nullptr;
            DeleteObject(copy);
        }
    }
    container->DestroyBitmap(bitmap);
    return picture;
}

// The enumeration value of a text through the list, else its integer.
LONG EnumOrInteger(const Xe_AxEnumInfoList* enums, const Xe_Variant& v) {
    if (enums && v.vt == XE_VAR_STRING) {
        LONG n = 0;
        // A negative answer means the list does not know the text; the text is then read as a
        // number below.
        if (enums->EnumValueFromStr(*v.GetConstStr(), n) >= 0) return n;
    }
    return v.ToInteger();
}

// Like the other Put helpers, this clears r before it writes, which frees whatever r owned. So r
// must be an initialised VARIANT, never raw memory.
void PutI4(VARIANT& r, LONG n) {
    VariantClear(&r);
    r.vt = VT_I4;
    r.lVal = n;
}

// The integer of a value (0 without one) truncated into a VARIANT of type vt.
void PutInteger(VARIANT& r, VARTYPE vt, const Xe_Variant* v) {
    const LONG n = v ? v->ToInteger() : 0;
    VariantClear(&r);
    r.vt = vt;
    // Only the low bits survive in the narrow types: 300 (0x12C) becomes 44 (0x2C) as VT_UI1, and
    // 200 becomes -56 as VT_I1.
    switch (vt) {
    case VT_I1: r.cVal = (CHAR)n; break;
    case VT_UI1: r.bVal = (BYTE)n; break;
    case VT_I2: r.iVal = (SHORT)n; break;
    case VT_UI2: r.uiVal = (USHORT)n; break;
    case VT_ERROR: r.scode = n; break;
    default: r.lVal = n; break; // I4, UI4, INT, UINT
    }
}

void PutDouble(VARIANT& r, VARTYPE vt, const Xe_Variant* v) {
    const double x = v ? v->ToDouble() : 0.0;
    VariantClear(&r);
    r.vt = vt;
    if (vt == VT_R4)
        r.fltVal = (FLOAT)x;
    else
        r.dblVal = x;
}

// A CY counts ten-thousandths, so 1.5 is held as 15000. The amount is stored without scaling, and
// reading back with FromAmount relies on the same unit.
void PutCurrency(VARIANT& r, const Xe_Variant* v) {
    VariantClear(&r);
    r.vt = VT_CY;
    r.cyVal.int64 = v ? v->ToCurrency().GetAmount() : 0;
}

void PutDate(VARIANT& r, const Xe_Variant& v) {
    VariantClear(&r);
    r.vt = VT_DATE;
    // Script day 693960 becomes 1.0, which is 1899-12-31 as an OLE DATE. The readers add the same
    // offset back.
    r.date = v.ToDateTime().ToDouble() - kDateOffset;
}

void PutString(VARIANT& r, const Xe_Variant& v) {
    VariantClear(&r);
    r.vt = VT_BSTR;
    r.bstrVal = NewBstr(v.ToString());
}

// The VARIANT gets a reference of its own, which VariantClear later releases. A null d is stored
// as a typed null pointer. For VT_UNKNOWN the same union slot serves, since an IDispatch is also
// an IUnknown.
void PutDispatch(VARIANT& r, VARTYPE vt, IDispatch* d) {
    VariantClear(&r);
    if (d) d->AddRef();
    r.vt = vt;
    r.pdispVal = d;
}

// ---- arrays

template <class E> const E* Elements(SAFEARRAY* sa) { return static_cast<const E*>(sa->pvData); }

void ReadArray(Xe_Object* owner, const Xe_AxEnumInfoList* enums, VARTYPE base, SAFEARRAY* sa,
               Xe_Variant& result) {
    const bool bytes = base == VT_I1 || base == VT_UI1;
    // Unsupported element types are turned away before anything is written, so they leave result
    // untouched. A supported type always sets result, if only to an empty list or an empty buffer.
    switch (base) {
    case VT_EMPTY: case VT_VARIANT: case VT_I4: case VT_ERROR: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_BOOL: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_I1: case VT_UI1:
        break;
    default: return; // I2, UI2, objects and the rest stay unconverted
    }
    // These starting bounds describe an empty array and stay in force for a null array or one
    // without data.
    LONG lb = 0, ub = -1;
    if (sa && sa->cDims && sa->pvData) {
        SafeArrayGetLBound(sa, 1, &lb);
        SafeArrayGetUBound(sa, 1, &ub);
    }
    // Bounds 3 to 7 give 5 elements. The loop below still counts from 0, because pvData starts at
    // the element of the lower bound.
    const LONG count = ub >= lb ? ub - lb + 1 : 0;
    if (bytes) {
        Xe_Buffer b;
        if (count) b.Set(Elements<BYTE>(sa), count);
        result.SetBinary(b);
        return;
    }
    Xe_VariantList list;
    for (LONG i = 0; i < count; ++i) {
        Xe_Variant item;
        switch (base) {
        // An array without an element type is read as one of VARIANTs. Each element goes through
        // the full conversion, so an array inside an array becomes a list inside a list.
        case VT_EMPTY:
        case VT_VARIANT: ComVariantToXeVariant(owner, enums, Elements<VARIANT>(sa)[i], item); break;
        case VT_I4: case VT_ERROR: case VT_UI4: case VT_INT: case VT_UINT:
            item = (LONG)Elements<int32_t>(sa)[i];
            break;
        case VT_BOOL: item = (LONG)(Elements<VARIANT_BOOL>(sa)[i] ? -1 : 0); break;
        case VT_R4: item = (double)Elements<FLOAT>(sa)[i]; break;
        case VT_R8: item = Elements<DOUBLE>(sa)[i]; break;
        case VT_CY: item = Xe_Currency::FromAmount(Elements<CY>(sa)[i].int64); break;
        case VT_DATE: item = Xe_DateTime(Elements<DATE>(sa)[i] + kDateOffset); break;
        case VT_BSTR: {
            BSTR s = Elements<BSTR>(sa)[i];
            // A null BSTR is a valid empty string; SysStringLen gives 0 for it. The explicit
            // length keeps embedded null characters.
            item.SetStr(s ? s : u"", (int)SysStringLen(s));
            break;
        }
        }
        list.Add(item);
    }
    result.Set(list);
}

} // namespace

// ---------------------------------------------------------------------------

void XeVariantToComVariant(const Xe_AxEnumInfoList* enums, const Xe_Variant& value,
                           VARIANT& result) {
    // A broken chain, an empty blob or array, an object without an IDispatch and a value of
    // another type leave result as it came in. A caller that needs a default has to put it there
    // first.
    const Xe_Variant* v = Follow(&value);
    if (!v) return;
    switch (v->vt) {
    case XE_VAR_INTEGER: PutI4(result, v->ToInteger()); break;
    case XE_VAR_DECIMAL: PutDouble(result, VT_R8, v); break;
    case XE_VAR_CURRENCY: PutCurrency(result, v); break;
    case XE_VAR_DATE: PutDate(result, *v); break;
    case XE_VAR_STRING: PutString(result, *v); break;
    case XE_VAR_BLOB: {
        const Xe_Buffer* b = v->GetConstBinary();
        const LONG n = b->GetLength();
        if (n <= 0) break;
        // The array is finished before result is cleared, so a failed allocation leaves the old
        // content in place.
        SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, (ULONG)n);
        if (!sa) break;
        std::memcpy(sa->pvData, (const BYTE*)*b, (size_t)n);
        VariantClear(&result);
        result.vt = VT_ARRAY | VT_UI1;
        result.parray = sa;
        break;
    }
    case XE_VAR_ARRAY: {
        const Xe_VariantList* list = v->GetConstArray();
        const int n = list->Count();
        if (n <= 0) break;
        SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, (ULONG)n);
        if (!sa) break;
        VARIANT* items = static_cast<VARIANT*>(sa->pvData);
        // Elements of the new array start as VT_EMPTY. One that has no COM form stays that way and
        // keeps its position, so the indexes of the list and the array match.
        for (int i = 0; i < n; ++i)
            if (const Xe_Variant* item = list->GetItem(i)) XeVariantToComVariant(enums, *item, items[i]);
        VariantClear(&result);
        result.vt = VT_ARRAY | VT_VARIANT;
        result.parray = sa;
        break;
    }
    case XE_VAR_OBJECT:
        if (IDispatch* d = ComObject(*v)) PutDispatch(result, VT_DISPATCH, d);
        break;
    default: break;
    }
}

void XeVariantToRefComVariant(const Xe_AxEnumInfoList* enums, const Xe_Variant* value,
                              VARIANT& ref) {
    // Writes through the pointer that ref carries; ref itself does not change. Without a value the
    // numeric types receive 0 and VT_DISPATCH a null pointer, while date, string, boolean and
    // VT_VARIANT targets keep their content.
    if (!(ref.vt & VT_BYREF) || !ref.byref) return;
    const Xe_Variant* v = Follow(value);
    const LONG n = v ? v->ToInteger() : 0;
    switch (ref.vt & ~VT_BYREF) {
    case VT_I2: *ref.piVal = (SHORT)n; break;
    case VT_I4: *ref.plVal = v ? EnumOrInteger(enums, *v) : 0; break;
    case VT_R4: *ref.pfltVal = v ? (FLOAT)v->ToDouble() : 0.0f; break;
    case VT_R8: *ref.pdblVal = v ? v->ToDouble() : 0.0; break;
    case VT_CY: ref.pcyVal->int64 = v ? v->ToCurrency().GetAmount() : 0; break;
    case VT_DATE:
        if (v) *ref.pdate = v->ToDateTime().ToDouble() - kDateOffset;
        break;
    case VT_BSTR:
        if (v) {
            // The target owns its string. The new one is stored first, then the old one is freed,
            // so the slot never holds a freed pointer.
            BSTR old = *ref.pbstrVal;
            *ref.pbstrVal = NewBstr(v->ToString());
            SysFreeString(old);
        }
        break;
    case VT_BOOL:
        // Any nonzero number becomes VARIANT_TRUE, which is -1 and not 1.
        if (v) *ref.pboolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_I1: *ref.pcVal = (CHAR)n; break;
    case VT_UI1: *ref.pbVal = (BYTE)n; break;
    case VT_UI2: *ref.puiVal = (USHORT)n; break;
    // These types are all 32 bits wide, so one pointer type writes them all.
    case VT_ERROR: case VT_UI4: case VT_INT: case VT_UINT: *ref.plVal = n; break;
    case VT_DISPATCH: {
        IDispatch* d = nullptr;
        if (v) {
            d = ComObject(*v);
            // A value that is no COM object leaves the caller's pointer alone. Only a missing
            // value sets it to null.
            if (!d) break;
            d->AddRef();
        }
        // The new object already has its reference when the old one is released, so writing back
        // the same object cannot destroy it in between.
        IDispatch* old = *ref.ppdispVal;
        *ref.ppdispVal = d;
        if (old) old->Release();
        break;
    }
    case VT_VARIANT:
        if (v) {
            // The detour through a temporary makes the outcome definite: when the conversion
            // writes nothing, tmp is still VT_EMPTY and the copy empties the target. VariantCopy
            // also frees what the target held and gives it its own copy.
            VARIANT tmp;
            VariantInit(&tmp);
            XeVariantToComVariant(enums, *v, tmp);
            VariantCopy(ref.pvarVal, &tmp);
            VariantClear(&tmp);
        }
        break;
    default: break;
    }
}

void ComVariantToXeVariant(Xe_Object* owner, const Xe_AxEnumInfoList* enums, const VARIANT& value,
                           Xe_Variant& result) {
    const VARTYPE vt = value.vt;
    // Only arrays held by value are read here. An array passed by reference goes on to the
    // VT_BYREF switch, matches no case there and leaves result untouched.
    if ((vt & VT_ARRAY) && !(vt & VT_BYREF)) {
        ReadArray(owner, enums, (VARTYPE)(vt & VT_TYPEMASK), value.parray, result);
        return;
    }
    if (vt & VT_BYREF) {
        if (!value.byref) return;
        switch (vt & ~VT_BYREF) {
        // A bare VT_BYREF is read as a pointer to a VARIANT, which is then converted by its own
        // type.
        case VT_EMPTY:
        case VT_VARIANT: ComVariantToXeVariant(owner, enums, *value.pvarVal, result); break;
        case VT_I2: result = (LONG)*value.piVal; break;
        case VT_I4: case VT_ERROR: case VT_UINT: case VT_UI4: case VT_INT:
            // The script integer is signed, so a VT_UI4 of 0xFFFFFFFF arrives as -1. The bits are
            // kept, and a cast back to an unsigned type restores the number.
            result = (LONG)*value.plVal;
            break;
        // Any nonzero boolean is normalised to -1, the script's form of true in this conversion.
        case VT_BOOL: result = (LONG)(*value.pboolVal ? -1 : 0); break;
        case VT_I1: result = (LONG)*value.pcVal; break;
        case VT_UI1: result = (LONG)*value.pbVal; break;
        case VT_UI2: result = (LONG)*value.puiVal; break;
        case VT_R4: result = (double)*value.pfltVal; break;
        case VT_R8: result = *value.pdblVal; break;
        case VT_CY: result = Xe_Currency::FromAmount(value.pcyVal->int64); break;
        case VT_DATE: result = Xe_DateTime(*value.pdate + kDateOffset); break;
        case VT_BSTR: {
            BSTR s = *value.pbstrVal;
            result.SetStr(s ? s : u"", (int)SysStringLen(s));
            break;
        }
        case VT_DISPATCH:
        // The slot may hold either interface type. Reading it as IUnknown fits both, and
        // WrapObject asks for the IDispatch itself.
        case VT_UNKNOWN: WrapObject(owner, enums, *value.ppunkVal, result); break;
        default: break;
        }
        return;
    }
    switch (vt) {
    case VT_I2: result = (LONG)value.iVal; break;
    case VT_BOOL: result = (LONG)(value.boolVal ? -1 : 0); break;
    case VT_I1: result = (LONG)value.cVal; break;
    case VT_UI1: result = (LONG)value.bVal; break;
    case VT_UI2: result = (LONG)value.uiVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: result = value.lVal; break;
    case VT_R4: result = (double)value.fltVal; break;
    case VT_R8: result = value.dblVal; break;
    case VT_CY: result = Xe_Currency::FromAmount(value.cyVal.int64); break;
    case VT_DATE: result = Xe_DateTime(value.date + kDateOffset); break;
    case VT_BSTR:
        result.SetStr(value.bstrVal ? value.bstrVal : u"", (int)SysStringLen(value.bstrVal));
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: WrapObject(owner, enums, value.punkVal, result); break;
    // VT_EMPTY, VT_NULL and the other types without a case leave result as it was.
    default: break;
    }
}

void ComVariantToXeVariant(Xe_Object* owner, const Xe_AxParamInfo* param,
                           const Xe_AxEnumInfoList* enums, const VARIANT& value,
                           Xe_Variant& result) {
    // Enumerations, colours and fonts get a script form of their own below; every other type
    // leaves the switch for the plain conversion at the end. Without a record nothing is converted
    // at all.
    if (!param) return;
    switch (param->m_nType) {
    case XE_AXTYPE_ENUM: {
        Xe_Variant tmp;
        ComVariantToXeVariant(owner, enums, value, tmp);
        const LONG n = tmp.ToInteger();
        // A negative number is not looked up, and result keeps its old content.
        if (n < 0) return;
        result = param->EnumStrFromValue(n);
        return;
    }
    case XE_AXTYPE_COLOR: {
        Xe_Variant tmp;
        ComVariantToXeVariant(owner, enums, value, tmp);
        // The cast keeps the bits of a system colour such as 0x80000005, which passes through the
        // signed script integer as a negative number.
        const DWORD n = (DWORD)tmp.ToInteger();
        // OleTranslateColor turns system colours into a plain COLORREF, and the colour table then
        // gives the text: 0x000000FF comes out as "red".
        COLORREF c = 0;
        // A colour the system cannot translate keeps its number, a text form the
        // colour parser reads back.
        if (SUCCEEDED(OleTranslateColor(n, nullptr, &c)))
            result = GetRGBColorValue(c);
        else
            result = Xe_WString::FromInteger((int)n);
        return;
    }
    case XE_AXTYPE_FONT: {
        // A font passed in any other form, VT_UNKNOWN included, takes the plain conversion at the
        // end.
        if (value.vt != VT_DISPATCH) break;
        if (!value.pdispVal) {
            result = Xe_Variant();
            return;
        }
        IDispatch* d = nullptr;
        if (FAILED(value.pdispVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) ||
            !d)
            return;
        Xe_AxDispatchFontWrap* w = new Xe_AxDispatchFontWrap(owner, d, enums);
        d->Release();
        if (!w) return;
        // This has to come before the font is read, because XeFontObjectToFontInfo gets at the
        // properties through the script object in result.
        SetObjectValue(owner, w, result);
        Xe_FontInfo font;
        XeFontObjectToFontInfo(result, &font);
        // Here w is still valid, since result holds it. The text is a snapshot of the font's
        // properties at this moment; a property that could not be read keeps the default of
        // Xe_FontInfo.
        w->m_strFont = font.GetStr();
        return;
    }
    default: break;
    }
    ComVariantToXeVariant(owner, enums, value, result);
}

void XeVariantToComVariant(Xe_Object* owner, const Xe_AxParamInfo* param,
                           const Xe_AxEnumInfoList* enums, const Xe_Variant* value,
                           VARIANT& result, VARIANT& store) {
    // By-value types are written to result. For by-reference types the value mostly goes into
    // store and result only points there, so store must be initialised and must outlive the use of
    // result.
    const Xe_Variant* v = Follow(value);
    if (!param) {
        if (v) XeVariantToComVariant(enums, *v, result);
        return;
    }
    const unsigned short type = param->m_nType;
    if (!(type & VT_BYREF)) {
        switch (type) {
        case VT_I2: PutInteger(result, VT_I2, v); return;
        case VT_I4: PutI4(result, v ? EnumOrInteger(enums, *v) : 0); return;
        case VT_R4:
        case VT_R8: PutDouble(result, type, v); return;
        case VT_CY:
            // Unlike the integer and floating types, which fall back to 0, currency, date, string
            // and boolean parameters leave result alone when there is no value.
            if (v) PutCurrency(result, v);
            return;
        case VT_DATE:
            if (v) PutDate(result, *v);
            return;
        case VT_BSTR:
            if (v) PutString(result, *v);
            return;
        case VT_DISPATCH:
        case VT_USERDEFINED:
        case VT_UNKNOWN: {
            const VARTYPE to = type == VT_UNKNOWN ? VT_UNKNOWN : VT_DISPATCH;
            // An object without an IDispatch leaves result untouched. Anything that is no object,
            // a missing value included, is passed as a null pointer.
            if (v && v->vt == XE_VAR_OBJECT) {
                if (IDispatch* d = ComObject(*v)) PutDispatch(result, to, d);
                return;
            }
            PutDispatch(result, VT_DISPATCH, nullptr);
            return;
        }
        case VT_ERROR: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_INT:
        case VT_UINT:
            PutInteger(result, type, v);
            return;
        case VT_BOOL:
            if (v) {
                // By value a boolean travels as a VT_I2 holding -1 or 0. PutInteger is called just
                // to clear result and set its type.
                PutInteger(result, VT_I2, nullptr);
                result.iVal = v->ToInteger() ? -1 : 0;
            }
            return;
        case XE_AXTYPE_ENUM: {
            LONG n = 0;
            if (v && v->vt == XE_VAR_INTEGER) {
                n = v->ToInteger();
            } else if (v) {
                // Names are tried in the parameter's own record first, then in the shared list.
                // Only a text unknown to both is read as a number.
                const Xe_WString text = v->ToString();
                if (param->EnumValueFromStr(text, n) < 0 &&
                    !(enums && enums->EnumValueFromStr(text, n) >= 0))
                    n = v->ToInteger();
            }
            PutI4(result, n);
            return;
        }
        case XE_AXTYPE_COLOR:
            if (v) {
                // Going through text lets numbers, "#rrggbb" forms and names share one parser. The
                // 1 asks for system colours to be resolved; with no global given, user colours
                // stay codes.
                const Xe_WString text = v->ToString();
                VariantClear(&result);
                result.vt = VT_UI4;
                result.ulVal = (ULONG)GetColorValue(text, 1, nullptr);
            }
            return;
        case XE_AXTYPE_FONT:
        case XE_AXTYPE_PICTURE: {
            if (!v) return;
            if (v->vt == XE_VAR_OBJECT) {
                if (IDispatch* d = ComObject(*v)) PutDispatch(result, VT_DISPATCH, d);
                return;
            }
            if (v->vt != XE_VAR_STRING) return;
            const Xe_WString& text = *v->GetConstStr();
            IDispatch* made = nullptr;
            if (type == XE_AXTYPE_FONT) {
                Xe_FontInfo font;
                int changed = 0;
                font.SetStr(text, changed);
                // A text from which the font information took nothing creates no font, and result
                // stays as it was.
                if (!changed) return;
                // The zeroed record matters: XeFontInfoToFontDesc leaves the name null when there
                // is no face, and the SysFreeString below accepts a null.
                FONTDESC fd{};
                XeFontInfoToFontDesc(font, &fd);
                if (FAILED(OleCreateFontIndirect(&fd, IID_IDispatch, reinterpret_cast<void**>(&made))))
                    made = nullptr;
                SysFreeString(fd.lpstrName);
            } else {
                if (!owner) return;
                // A text that passes IsName is looked up among the container's images; anything
                // else is handed to OLE as a path or URL to load.
                if (text.IsName()) {
                    made = PictureFromImage(owner, text);
                } else if (FAILED(OleLoadPicturePath(const_cast<LPOLESTR>((const WCHAR*)text),
                                                     nullptr, 0, 0xffffffff, IID_IDispatch,
                                                     reinterpret_cast<void**>(&made)))) {
                    made = nullptr;
                }
            }
            // PutDispatch is not used here, because it would add a second reference that nobody
            // releases.
            if (made) {
                VariantClear(&result);
                result.vt = VT_DISPATCH;
                result.pdispVal = made; // the creation reference
            }
            return;
        }
        default:
            if (v) XeVariantToComVariant(enums, *v, result);
            return;
        }
    }

    const VARTYPE base = (VARTYPE)(type & ~VT_BYREF);
    auto pointAtStore = [&](VARTYPE vt) {
        VariantClear(&result);
        result.vt = (VARTYPE)(vt | VT_BYREF);
        // The value members of the VARIANT union share one address, so this pointer is right for
        // whichever type was put in store.
        result.byref = &store.llVal;
    };
    switch (type) {
    case VT_BYREF | VT_VARIANT:
    case VT_BYREF:
        // The value goes into store first, because SetRefComVariant chooses the pointer type by
        // what it finds there.
        if (v) XeVariantToComVariant(enums, *v, store);
        VariantClear(&result);
        SetRefComVariant(store, result);
        return;
    case VT_BYREF | VT_I4:
    case XE_AXTYPE_ENUMREF:
        PutI4(store, v ? EnumOrInteger(enums, *v) : 0);
        pointAtStore(VT_I4);
        return;
    // VT_INT goes out as a reference to VT_I4, which has the same width.
    case VT_BYREF | VT_INT:
        PutI4(store, v ? v->ToInteger() : 0);
        pointAtStore(VT_I4);
        return;
    default: break;
    }
    switch (base) {
    case VT_I2: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT: case VT_ERROR:
        PutInteger(store, base, v);
        pointAtStore(base);
        return;
    case VT_R4:
    case VT_R8:
        PutDouble(store, base, v);
        pointAtStore(base);
        return;
    case VT_CY:
        PutCurrency(store, v);
        pointAtStore(VT_CY);
        return;
    case VT_DATE:
        if (!v) return;
        PutDate(store, *v);
        pointAtStore(VT_DATE);
        return;
    case VT_BSTR:
        if (v) {
            PutString(store, *v);
            pointAtStore(VT_BSTR);
        } else {
            // Without a value the argument is an empty string that result owns itself, passed by
            // value; store is not involved.
            VariantClear(&result);
            result.vt = VT_BSTR;
            result.bstrVal = SysAllocString(u"");
        }
        return;
    case VT_BOOL:
        VariantClear(&store);
        store.vt = VT_BOOL;
        store.boolVal = v && v->ToInteger() ? VARIANT_TRUE : VARIANT_FALSE;
        pointAtStore(VT_BOOL);
        return;
    case VT_DISPATCH:
        if (v) XeVariantToComVariant(enums, *v, store);
        // The callee reads an interface pointer there: anything else would be
        // taken for one.
        if (store.vt != VT_DISPATCH) PutDispatch(store, VT_DISPATCH, nullptr);
        pointAtStore(VT_DISPATCH);
        return;
    default:
        // By-reference types without a case of their own are passed by value, in their plain form.
        if (v) XeVariantToComVariant(enums, *v, result);
        return;
    }
}

// Makes target a reference into source and owns nothing by it, so source must stay in place while
// target is used. The pointer cases overwrite target without clearing it; the caller clears it
// beforehand.
void SetRefComVariant(VARIANT& source, VARIANT& target) {
    if (source.vt & VT_BYREF) {
        // A source that is already a reference is passed on, so target points at the original
        // storage and not at another pointer.
        VariantCopy(&target, &source);
        return;
    }
    switch (source.vt) {
    case VT_I4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR: case VT_BOOL:
        target.vt = (VARTYPE)(source.vt | VT_BYREF);
        target.byref = &source.llVal;
        break;
    // The remaining types, such as VT_DISPATCH and arrays, go out as a pointer to the whole
    // VARIANT, which still carries its own type.
    default:
        target.vt = VT_BYREF | VT_VARIANT;
        target.pvarVal = &source;
        break;
    }
}

// ---------------------------------------------------------------------------

int Xe_AxMethodInfo::InvokeToXeVariantList(Xe_AxDispatchWrap* wrap, const DISPPARAMS* params,
                                           Xe_VariantList& args, Xe_VariantList& refs) const {
    const int n = m_params.Count();
    // A call without arguments succeeds only if the method declares none. The result is the
    // argument count, or -1 when the call does not fit the declaration.
    if (!params || (!params->cArgs && !params->cNamedArgs)) return n ? -1 : 0;
    if (!wrap || (int)params->cArgs != n || !params->rgvarg) return -1;
    Xe_Object* owner = wrap->GetComponentObject();
    // DISPPARAMS holds the arguments last to first: of three, rgvarg[2] is the first. Counting
    // down puts them in args in the declared order.
    for (int k = n - 1; k >= 0; --k) {
        const VARIANT& a = params->rgvarg[k];
        Xe_Variant v;
        ComVariantToXeVariant(owner, nullptr, a, v);
        if (a.vt & VT_BYREF) {
            // The value of a by-reference argument lives in refs and args only refers to it, so a
            // change made through the argument shows up in refs. Therefore refs must outlive args.
            const int at = refs.Add(v);
            Xe_Variant ref;
            ref.SetReference(refs.GetItem(at));
            args.AddRefVar(ref);
        } else {
            args.Add(v);
        }
    }
    return n;
}

// Reads the font through its script properties, one by one. A property that fails leaves its field
// as it was and does not stop the rest. The code returned is that of the last property read, or -1
// when there is no object or no font to fill.
LONG XeFontObjectToFontInfo(const Xe_Variant& object, Xe_FontInfo* font) {
    const Xe_Variant* v = Follow(&object);
    if (!v || v->vt != XE_VAR_OBJECT || !font) return -1;
    const Xe_ObjectHolder* h = v->GetConstObject();
    Xe_Variant r;
    LONG code = h->GetProperty(Xe_WString(u"Name"), nullptr, r);
    if (!code) font->m_strFace = r.ToString();
    if (!(code = h->GetProperty(Xe_WString(u"Size"), nullptr, r))) font->m_nSize = r.ToInteger();
    // Booleans come back as -1; the font information counts them 0 or 1.
    if (!(code = h->GetProperty(Xe_WString(u"Bold"), nullptr, r))) font->m_bBold = r.ToInteger() != 0;
    if (!(code = h->GetProperty(Xe_WString(u"Italic"), nullptr, r)))
        font->m_bItalic = r.ToInteger() != 0;
    if (!(code = h->GetProperty(Xe_WString(u"Underline"), nullptr, r)))
        font->m_bUnderline = r.ToInteger() != 0;
    if (!(code = h->GetProperty(Xe_WString(u"Strikethrough"), nullptr, r)))
        font->m_bStrikeOut = r.ToInteger() != 0;
    return code;
}

// Fills the record but skips the name without a face and the size when it is -1, so the caller
// passes a zeroed record. The name is a new BSTR that the caller must free.
LONG XeFontInfoToFontDesc(const Xe_FontInfo& font, FONTDESC* desc) {
    if (!desc) return -1;
    desc->cbSizeofstruct = sizeof(FONTDESC);
    if (!font.m_strFace.IsEmpty()) desc->lpstrName = NewBstr(font.m_strFace);
    // The size is a CY in ten-thousandths of a point: 12 points are stored as 120000.
    if (font.m_nSize != -1) desc->cySize.int64 = (int64_t)font.m_nSize * 10000;
    desc->sCharset = 0;
    desc->fItalic = font.m_bItalic;
    desc->fUnderline = font.m_bUnderline;
    // These are the standard Windows weights for bold and normal text.
    desc->sWeight = font.m_bBold ? 700 : 400;
    desc->fStrikethrough = font.m_bStrikeOut ? TRUE : FALSE;
    return 0;
}
