// VARIANT ownership, type conversion and SAFEARRAY.
#include "com_test_util.h"

#include <cmath>

using namespace comtest;

namespace {

// Checks the VARIANT and SAFEARRAY functions of the port against the ownership, conversion and
// indexing rules that automation callers rely on. One test covers copies and borrowed references.
// The next runs a table of conversions, where Source builds the input from a row and Number turns
// the result back into a double to compare. The last two cover objects, decimals and arrays. Leaks
// are found by comparing the count of live BSTRs, or of live test objects, before and after, so
// the holders must be gone by the time a count is read.
TEST(ComVariant, CopiesOwnAndByRefBorrows) {
    // Taken before the block opens, so that the same count after its closing brace shows that each
    // string made inside was freed.
    const int64_t bstrs = xeport::LiveBstrCount();
    {
        Var s(u"text");
        Var copy;
        ASSERT_EQ(S_OK, VariantCopy(&copy.v, &s.v));
        EXPECT_NE(s.v.bstrVal, copy.v.bstrVal);
        EXPECT_EQ(u"text", Text(copy.v.bstrVal));

        // The reference the object is born with goes to d. The copy into d2 adds one, which gives
        // the 2 expected below.
        auto* obj = new ValueObject(u"x");
        Var d;
        d.v.vt = VT_DISPATCH;
        d.v.pdispVal = obj;
        Var d2;
        ASSERT_EQ(S_OK, VariantCopy(&d2.v, &d.v));
        EXPECT_EQ(2u, obj->refs.load());

        // By reference: the copy points at the same storage; CopyInd copies the value.
        Var ref;
        // ref holds the address of the BSTR pointer inside s, not a string of its own. VariantCopy
        // therefore repeats the address, while VariantCopyInd follows it and allocates a new
        // string.
        ref.v.vt = VT_BYREF | VT_BSTR;
        ref.v.pbstrVal = &s.v.bstrVal;
        Var refCopy;
        ASSERT_EQ(S_OK, VariantCopy(&refCopy.v, &ref.v));
        EXPECT_EQ(&s.v.bstrVal, refCopy.v.pbstrVal);
        Var value;
        ASSERT_EQ(S_OK, VariantCopyInd(&value.v, &ref.v));
        EXPECT_EQ(VT_BSTR, value.v.vt);
        EXPECT_NE(s.v.bstrVal, value.v.bstrVal);
        // Neither variant owns the string it points to, so resetting them without VariantClear
        // leaks nothing. s still owns the text.
        VariantInit(&ref.v);
        VariantInit(&refCopy.v);

        Var inner(5);
        Var refVar;
        refVar.v.vt = VT_BYREF | VT_VARIANT;
        refVar.v.pvarVal = &inner.v;
        // Source and destination are the same variant, so the pointer to inner has to be followed
        // before the destination is overwritten. The result is a plain VT_I4 of 5, and inner keeps
        // its own value.
        ASSERT_EQ(S_OK, VariantCopyInd(&refVar.v, &refVar.v)); // in place
        EXPECT_EQ(VT_I4, refVar.v.vt);
        EXPECT_EQ(5, refVar.v.lVal);

        Var bad;
        bad.v.vt = 0x7F;
        EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&bad.v));
        EXPECT_EQ(DISP_E_BADVARTYPE, VariantCopy(&copy.v, &bad.v));
        // Puts back a valid type, so that the holder has something it can clear when it goes out
        // of scope.
        bad.v.vt = VT_EMPTY;
    }
    // These checks sit outside the block because the variants above give up their strings and
    // objects when it ends.
    EXPECT_EQ(0, TestDispatch::live());
    EXPECT_EQ(bstrs, xeport::LiveBstrCount());
}

// One row of the conversion table. The from type decides whether text or number is the input. A
// non-null expectText selects a text comparison, otherwise expect is compared with what Number
// returns. When hr is a failure, neither expectation is read.
struct Conv {
    VARTYPE from;
    const char16_t* text; // source for VT_BSTR
    double number;        // source for the numeric types
    USHORT flags;
    VARTYPE to;
    HRESULT hr;
    const char16_t* expectText; // result as text, for VT_BSTR results
    double expect;              // result as a number otherwise
};

// Builds the input of a row. The caller owns the result and must clear it, since a VT_BSTR row
// allocates a string. VT_EMPTY and VT_NULL carry no value and need just the type set before the
// switch.
VARIANT Source(const Conv& c) {
    VARIANT v;
    VariantInit(&v);
    v.vt = c.from;
    switch (c.from) {
    case VT_BSTR:
        v.bstrVal = SysAllocString(c.text);
        break;
    case VT_I4:
        v.lVal = LONG(c.number);
        break;
    case VT_R8:
    case VT_DATE:
        v.dblVal = c.number;
        break;
    case VT_R4:
        v.fltVal = float(c.number);
        break;
    case VT_BOOL:
        // VARIANT_TRUE is -1 with all bits set, not 1, so the number in the row serves just as a
        // zero or non-zero flag.
        v.boolVal = c.number ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_CY:
        // The number is the raw currency integer, counted in ten-thousandths: 25000 stands for
        // 2.5, which then rounds to 2 as a VT_I4.
        v.cyVal.int64 = LONGLONG(c.number);
        break;
    case VT_I8:
        v.llVal = LONGLONG(c.number);
        break;
    default:
        break;
    }
    return v;
}

// Reads the numeric member that matches the type tag and widens it to double. Currency comes back
// unscaled, so converting 1.23456 to VT_CY is expected as 12346. A type not listed gives NAN,
// which compares false with everything and so fails EXPECT_NEAR.
double Number(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1:
        return v.cVal;
    case VT_UI1:
        return v.bVal;
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_UI4:
        return v.ulVal;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
    case VT_DATE:
        return v.dblVal;
    case VT_BOOL:
        // A true value reads as -1 here, which is why the boolean rows expect -1.
        return v.boolVal;
    case VT_CY:
        return double(v.cyVal.int64);
    case VT_I8:
        return double(v.llVal);
    default:
        return NAN;
    }
}

// Runs each row through VariantChangeType and checks the result code first, then the type and
// value. The results must not depend on the user's locale: "2,5" is a type mismatch, and dates
// print month first.
TEST(ComVariant, ChangeTypeFollowsInvariantRules) {
    // Some rows need their arithmetic. &HFFFF is read as a 16-bit pattern, so it gives -1, while
    // &HFF gives 255. Dates count days from 30 December 1899 with the time as a fraction: 36526.75
    // is 1 January 2000 plus three quarters of a day, 18:00. A date of 0.25 has no whole day and
    // prints as a time alone. 3000000 days lies beyond the year 9999, so it overflows.
    const Conv cases[] = {
        // Ranges and rounding (half to even).
        {VT_I4, nullptr, 300, 0, VT_UI1, DISP_E_OVERFLOW, nullptr, 0},
        {VT_I4, nullptr, 300, 0, VT_I2, S_OK, nullptr, 300},
        {VT_I4, nullptr, -1, 0, VT_UI4, DISP_E_OVERFLOW, nullptr, 0},
        {VT_R8, nullptr, 2.5, 0, VT_I4, S_OK, nullptr, 2},
        {VT_R8, nullptr, 3.5, 0, VT_I4, S_OK, nullptr, 4},
        {VT_R8, nullptr, -2.5, 0, VT_I4, S_OK, nullptr, -2},
        {VT_R8, nullptr, 1e10, 0, VT_I4, DISP_E_OVERFLOW, nullptr, 0},
        {VT_R8, nullptr, 1e300, 0, VT_R4, DISP_E_OVERFLOW, nullptr, 0},
        {VT_CY, nullptr, 25000, 0, VT_I4, S_OK, nullptr, 2}, // 2.5
        {VT_R8, nullptr, 1.23456, 0, VT_CY, S_OK, nullptr, 12346},
        {VT_I8, nullptr, 4e18, 0, VT_I4, DISP_E_OVERFLOW, nullptr, 0},
        // Text to numbers.
        {VT_BSTR, u" 42 ", 0, 0, VT_I4, S_OK, nullptr, 42},
        {VT_BSTR, u"-17", 0, 0, VT_I2, S_OK, nullptr, -17},
        {VT_BSTR, u"&HFF", 0, 0, VT_I4, S_OK, nullptr, 255},
        {VT_BSTR, u"&HFFFF", 0, 0, VT_I4, S_OK, nullptr, -1},
        {VT_BSTR, u"&O17", 0, 0, VT_I4, S_OK, nullptr, 15},
        {VT_BSTR, u"1.5e3", 0, 0, VT_R8, S_OK, nullptr, 1500},
        {VT_BSTR, u"+2.25", 0, 0, VT_R8, S_OK, nullptr, 2.25},
        {VT_BSTR, u"2,5", 0, 0, VT_R8, DISP_E_TYPEMISMATCH, nullptr, 0},
        {VT_BSTR, u"abc", 0, 0, VT_I4, DISP_E_TYPEMISMATCH, nullptr, 0},
        {VT_BSTR, u"", 0, 0, VT_I4, DISP_E_TYPEMISMATCH, nullptr, 0},
        {VT_BSTR, u"inf", 0, 0, VT_R8, DISP_E_TYPEMISMATCH, nullptr, 0},
        {VT_BSTR, u"99999", 0, 0, VT_I2, DISP_E_OVERFLOW, nullptr, 0},
        // Numbers to text.
        {VT_R8, nullptr, 0.1, 0, VT_BSTR, S_OK, u"0.1", 0},
        {VT_R8, nullptr, 1.0 / 3, 0, VT_BSTR, S_OK, u"0.333333333333333", 0},
        {VT_R8, nullptr, 1e20, 0, VT_BSTR, S_OK, u"1E+20", 0},
        {VT_R8, nullptr, -1234.5, 0, VT_BSTR, S_OK, u"-1234.5", 0},
        {VT_R4, nullptr, 0.1, 0, VT_BSTR, S_OK, u"0.1", 0},
        {VT_I4, nullptr, -7, 0, VT_BSTR, S_OK, u"-7", 0},
        {VT_CY, nullptr, 12345, 0, VT_BSTR, S_OK, u"1.2345", 0},
        {VT_CY, nullptr, -50000, 0, VT_BSTR, S_OK, u"-5", 0},
        // Booleans.
        {VT_BOOL, nullptr, 1, 0, VT_BSTR, S_OK, u"-1", 0},
        {VT_BOOL, nullptr, 1, VARIANT_ALPHABOOL, VT_BSTR, S_OK, u"True", 0},
        {VT_BOOL, nullptr, 0, VARIANT_ALPHABOOL, VT_BSTR, S_OK, u"False", 0},
        {VT_BSTR, u"TRUE", 0, 0, VT_BOOL, S_OK, nullptr, -1},
        {VT_BSTR, u"false", 0, 0, VT_BOOL, S_OK, nullptr, 0},
        {VT_BSTR, u"3", 0, 0, VT_BOOL, S_OK, nullptr, -1},
        {VT_BOOL, nullptr, 1, 0, VT_I4, S_OK, nullptr, -1},
        {VT_R8, nullptr, 0.25, 0, VT_BOOL, S_OK, nullptr, -1},
        // Dates.
        {VT_DATE, nullptr, 36526.75, 0, VT_BSTR, S_OK, u"01/01/2000 18:00:00", 0},
        {VT_DATE, nullptr, 36526.0, 0, VT_BSTR, S_OK, u"01/01/2000", 0},
        {VT_DATE, nullptr, 0.25, 0, VT_BSTR, S_OK, u"06:00:00", 0},
        {VT_DATE, nullptr, 1e9, 0, VT_BSTR, DISP_E_OVERFLOW, nullptr, 0},
        {VT_BSTR, u"2000-01-01T18:00:00", 0, 0, VT_DATE, S_OK, nullptr, 36526.75},
        {VT_BSTR, u"1/1/2000 6:00 PM", 0, 0, VT_DATE, S_OK, nullptr, 36526.75},
        {VT_BSTR, u"12/30/1899", 0, 0, VT_DATE, S_OK, nullptr, 0},
        {VT_BSTR, u"06:00", 0, 0, VT_DATE, S_OK, nullptr, 0.25},
        {VT_BSTR, u"02/30/2001", 0, 0, VT_DATE, DISP_E_TYPEMISMATCH, nullptr, 0},
        {VT_I4, nullptr, 3000000, 0, VT_DATE, DISP_E_OVERFLOW, nullptr, 0},
        // Empty and null.
        {VT_EMPTY, nullptr, 0, 0, VT_I4, S_OK, nullptr, 0},
        {VT_EMPTY, nullptr, 0, 0, VT_BSTR, S_OK, u"", 0},
        {VT_NULL, nullptr, 0, 0, VT_I4, DISP_E_TYPEMISMATCH, nullptr, 0},
        {VT_NULL, nullptr, 0, 0, VT_BSTR, DISP_E_TYPEMISMATCH, nullptr, 0},
        {VT_I4, nullptr, 1, 0, VT_NULL, DISP_E_TYPEMISMATCH, nullptr, 0},
    };
    for (const Conv& c : cases) {
        VARIANT src = Source(c);
        // A new, empty destination for each row, so the check for VT_EMPTY after a failure shows
        // that the call left nothing behind.
        Var out;
        HRESULT hr = VariantChangeType(&out.v, &src, c.flags, c.to);
        // Names the row in a failure message. The text is narrowed character by character, which
        // suits the plain ASCII inputs of the table.
        std::string what = "from " + std::to_string(c.from) + " " +
                           (c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                                   : std::to_string(c.number)) +
                           " to " + std::to_string(c.to);
        // EXPECT and not ASSERT, so that one bad row doesn't stop the rows after it.
        EXPECT_EQ(c.hr, hr) << what;
        // The value is compared just when success was both expected and reported. If the two
        // disagree, the check above has already failed, and reading bstrVal from a failed
        // conversion would be meaningless.
        if (SUCCEEDED(c.hr) && SUCCEEDED(hr)) {
            EXPECT_EQ(c.to, out.v.vt) << what;
            if (c.expectText)
                EXPECT_EQ(std::u16string(c.expectText), Text(out.v.bstrVal)) << what;
            else
                EXPECT_NEAR(c.expect, Number(out.v), 1e-9) << what;
        } else {
            EXPECT_EQ(VT_EMPTY, out.v.vt) << what;
        }
        // src is a bare VARIANT without a destructor, so its string has to be freed by hand on
        // each pass.
        VariantClear(&src);
    }
}

// Covers sources that need more than a table row: an object, a variant pointing elsewhere, a
// decimal and an array.
TEST(ComVariant, ChangeTypeReadsObjectsReferencesAndDecimals) {
    // An object converts through its value property.
    auto* obj = new ValueObject(u"12");
    Var d;
    d.v.vt = VT_DISPATCH;
    // d takes over the creation reference, so clearing d later drops it.
    d.v.pdispVal = obj;
    Var out;
    ASSERT_EQ(S_OK, VariantChangeType(&out.v, &d.v, 0, VT_I4));
    EXPECT_EQ(12, out.v.lVal);
    // VARIANT_NOVALUEPROP forbids asking the object for its value, and without that an object has
    // no numeric form.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&out.v, &d.v, VARIANT_NOVALUEPROP, VT_I4));
    Var unk;
    ASSERT_EQ(S_OK, VariantChangeType(&unk.v, &d.v, 0, VT_UNKNOWN));
    // Asking for VT_UNKNOWN yields the object itself, not its value, so the pointer must be the
    // same one.
    EXPECT_EQ(static_cast<IUnknown*>(obj), unk.v.punkVal);
    // Both references are dropped here and not at the end of the test, because the live count is
    // checked at once.
    VariantClear(&unk.v);
    VariantClear(&d.v);
    EXPECT_EQ(0, TestDispatch::live());

    // By reference, in place: the source is read before the destination changes.
    Var s(u"-3");
    Var ref;
    ref.v.vt = VT_BYREF | VT_BSTR;
    ref.v.pbstrVal = &s.v.bstrVal;
    // The string belongs to s and is just borrowed by ref. It must survive the overwriting of ref,
    // because the next conversion reads it again.
    ASSERT_EQ(S_OK, VariantChangeType(&ref.v, &ref.v, 0, VT_R8));
    EXPECT_EQ(VT_R8, ref.v.vt);
    EXPECT_EQ(-3.0, ref.v.dblVal);
    // Here the destination owns the very string being converted, so "-3" has to be parsed before
    // it is freed.
    ASSERT_EQ(S_OK, VariantChangeType(&s.v, &s.v, 0, VT_I2));
    EXPECT_EQ(-3, s.v.iVal);

    // Decimals keep their digits.
    Var text(u"-123.4500");
    Var dec;
    ASSERT_EQ(S_OK, VariantChangeType(&dec.v, &text.v, 0, VT_DECIMAL));
    EXPECT_EQ(VT_DECIMAL, dec.v.vt);
    EXPECT_EQ(4, dec.v.decVal.scale);
    EXPECT_EQ(DECIMAL_NEG, dec.v.decVal.sign);
    Var back;
    ASSERT_EQ(S_OK, VariantChangeType(&back.v, &dec.v, 0, VT_BSTR));
    EXPECT_EQ(u"-123.45", Text(back.v.bstrVal));
    Var real;
    ASSERT_EQ(S_OK, VariantChangeType(&real.v, &dec.v, 0, VT_R8));
    EXPECT_DOUBLE_EQ(-123.45, real.v.dblVal);
    // A decimal holds its digits in a 96-bit integer, so the largest whole number is one less than
    // this.
    Var big(u"79228162514264337593543950336"); // 2^96
    EXPECT_EQ(DISP_E_OVERFLOW, VariantChangeType(&dec.v, &big.v, 0, VT_DECIMAL));

    // Arrays convert only to their own type.
    Var arr;
    arr.v.vt = VT_ARRAY | VT_I4;
    arr.v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    Var arrOut;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&arrOut.v, &arr.v, 0, VT_BSTR));
    ASSERT_EQ(S_OK, VariantChangeType(&arrOut.v, &arr.v, 0, VT_ARRAY | VT_I4));
    // Conversion to the same array type is a deep copy. Sharing the pointer would let both
    // variants free one array.
    EXPECT_NE(arr.v.parray, arrOut.v.parray);
}

// Follows a string vector through filling, resizing, locking and copying, then checks the memory
// layout of a matrix and the ownership of interface elements.
TEST(ComSafeArray, OneAndTwoDimensions) {
    const int64_t bstrs = xeport::LiveBstrCount();
    // The arguments are the lower bound and the count, so the valid indices are 1 to 3.
    SAFEARRAY* v = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(nullptr, v);
    VARTYPE vt;
    ASSERT_EQ(S_OK, SafeArrayGetVartype(v, &vt));
    EXPECT_EQ(VT_BSTR, vt);
    LONG lb, ub;
    ASSERT_EQ(S_OK, SafeArrayGetLBound(v, 1, &lb));
    ASSERT_EQ(S_OK, SafeArrayGetUBound(v, 1, &ub));
    EXPECT_EQ(1, lb);
    EXPECT_EQ(3, ub);
    // Dimensions are numbered from 1, and a vector has no second one.
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetLBound(v, 2, &lb));
    const char16_t* words[] = {u"one", u"two", u"three"};
    for (LONG i = 1; i <= 3; ++i) {
        Bstr w(words[i - 1]);
        ASSERT_EQ(S_OK, SafeArrayPutElement(v, &i, w.b)); // copied in
    }
    // Index 0 lies below the lower bound of 1, although it would be valid in an array counted from
    // zero.
    LONG zero = 0;
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPutElement(v, &zero, nullptr));
    LONG two = 2;
    Bstr got;
    // The element comes back as a copy that got owns, which adds one to the live strings counted
    // below.
    ASSERT_EQ(S_OK, SafeArrayGetElement(v, &two, &got.b));
    EXPECT_EQ(u"two", got.str());

    // Shrinking the last dimension frees the elements that go.
    SAFEARRAYBOUND smaller = {2, 1};
    ASSERT_EQ(S_OK, SafeArrayRedim(v, &smaller));
    EXPECT_EQ(bstrs + 3, xeport::LiveBstrCount());
    // Four elements starting at 0. Elements keep their place in memory, not their index, so "one"
    // moves from index 1 to 0, and the two new slots are null.
    SAFEARRAYBOUND larger = {4, 0};
    ASSERT_EQ(S_OK, SafeArrayRedim(v, &larger));
    BSTR* data = nullptr;
    // Access locks the array, and the raw pointer may be used until the matching unaccess. While
    // the lock is held, the array can't be destroyed or resized.
    ASSERT_EQ(S_OK, SafeArrayAccessData(v, (void**)&data));
    EXPECT_EQ(u"one", Text(data[0]));
    EXPECT_EQ(nullptr, data[3]);
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(v));
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayRedim(v, &smaller));
    ASSERT_EQ(S_OK, SafeArrayUnaccessData(v));

    // A VARIANT owning the array copies it deeply.
    Var holder;
    holder.v.vt = VT_ARRAY | VT_BSTR;
    // From here holder owns the array, so v must not be destroyed separately.
    holder.v.parray = v;
    Var copy;
    ASSERT_EQ(S_OK, VariantCopy(&copy.v, &holder.v));
    EXPECT_NE(v, copy.v.parray);
    EXPECT_EQ(bstrs + 1 + 4, xeport::LiveBstrCount()); // got, 2 in each array
    VariantClear(&holder.v);
    VariantClear(&copy.v);
    SysFreeString(got.b);
    // Clearing the pointer keeps the holder from freeing the string a second time when the test
    // ends.
    got.b = nullptr;
    EXPECT_EQ(bstrs, xeport::LiveBstrCount());

    // Two dimensions: the first index varies fastest in memory.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 10}}; // rows 0..1, columns 10..12
    SAFEARRAY* m = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(2u, SafeArrayGetDim(m));
    EXPECT_EQ(4u, SafeArrayGetElemsize(m));
    ASSERT_EQ(S_OK, SafeArrayGetLBound(m, 2, &lb));
    EXPECT_EQ(10, lb);
    for (LONG r = 0; r < 2; ++r)
        for (LONG c = 10; c < 13; ++c) {
            LONG idx[2] = {r, c};
            // The value encodes its own position, so a swapped index shows up in the layout check:
            // row 1, column 11 holds 111.
            LONG value = r * 100 + c;
            ASSERT_EQ(S_OK, SafeArrayPutElement(m, idx, &value));
        }
    LONG* cells = nullptr;
    ASSERT_EQ(S_OK, SafeArrayAccessData(m, (void**)&cells));
    // With two rows, a cell lies at r + 2 * (c - 10). Row 1, column 11 gives 1 + 2 = 3, where 111
    // is expected.
    EXPECT_EQ((std::vector<LONG>{10, 110, 11, 111, 12, 112}), std::vector<LONG>(cells, cells + 6));
    SafeArrayUnaccessData(m);
    // Row 2 is one past the last row, while column 10 is valid.
    LONG outside[2] = {2, 10};
    void* p;
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPtrOfIndex(m, outside, &p));
    ASSERT_EQ(S_OK, SafeArrayDestroy(m));

    // Arrays of VARIANT and of interfaces own what they hold.
    SAFEARRAY* objs = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    auto* obj = new ValueObject(u"o");
    LONG i0 = 0;
    // An interface is passed as the pointer itself, whereas the LONG above was passed by address.
    // The array adds its own reference.
    ASSERT_EQ(S_OK, SafeArrayPutElement(objs, &i0, static_cast<IDispatch*>(obj)));
    EXPECT_EQ(2u, obj->refs.load());
    // Leaves the array with the last reference, so destroying the array must also destroy the
    // object.
    obj->Release();
    ASSERT_EQ(S_OK, SafeArrayGetVartype(objs, &vt));
    EXPECT_EQ(VT_DISPATCH, vt);
    ASSERT_EQ(S_OK, SafeArrayDestroy(objs));
    EXPECT_EQ(0, TestDispatch::live());
    // A record array needs a record description, which this call has no parameter for, and an
    // array needs at least one dimension. Both requests give null.
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_RECORD, 1, bounds));
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_I4, 0, bounds));
}

} // namespace
