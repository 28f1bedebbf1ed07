// Test objects of the ActiveX tests, in a library of their own: a typed control
// described by a type library, its item collection, and a late-bound
// collection. Each Invoke is recorded before it runs, so tests see exactly the
// arguments the wrapper passed.
#pragma once

#include <xeport/oleauto.h>

#include <string>
#include <vector>

#define AX_TEST_API __attribute__((visibility("default")))

// Members of _DAxTest.
enum {
    AXT_VALUE = 1,   // long, a variable
    AXT_TINT = 2,    // Tints
    AXT_FONT = 3,    // IFontDisp*, propget/propputref
    AXT_PICTURE = 4, // IPictureDisp*, propget/propputref
    AXT_OPT = 5,     // long Opt(long a, [optional] VARIANT b, [optional] VARIANT c): count given
    AXT_CELL = 6,    // long Cell(long row, long col), put too
    AXT_ITEMS = 7,   // _DAxItems* Items, read-only
    AXT_SWAP = 8,    // void Swap([in,out] long* a, [in,out] BSTR* s): a += 1, s = "swapped"
    AXT_PLAIN = 9,   // long Plain, read-only
    AXT_FAIL = 10,   // void Fail(): E_FAIL
    AXT_BACK = 11,   // OLE_COLOR Back, a variable
    AXT_FONTNAME = 12,   // BSTR FontName(IFontDisp* f)
    AXT_PICTWIDTH = 13,  // long PictureWidth(IPictureDisp* p): HIMETRIC width
    AXT_THROW = 14,      // void Throw(): throws a C++ exception
    AXT_ADD = 15,        // long Add(long a, long b)
    AXT_FLAGS = 16,      // long Flags(short a, VARIANT_BOOL b)
};

struct AxCall {
    DISPID id = 0;
    WORD flags = 0;
    UINT named = 0;
    std::vector<VARTYPE> types;       // as passed, last argument first
    std::vector<std::u16string> text; // each argument's value as text ("" when none)
};

extern "C" {
// A typed control (one reference).
AX_TEST_API IDispatch* AxCreateTestControl();
// A late-bound collection: Count (count), Item(index) an element whose Name is
// names[index % names.size()], Value (get and put), Echo(args...) giving the count.
AX_TEST_API IDispatch* AxCreateLateObject(int count, const char16_t* const* names, int nameCount);
AX_TEST_API const AxCall* AxLastCall();
AX_TEST_API void AxResetCalls();
AX_TEST_API int AxLiveObjects();
// The names written into the control's items through Items.Item(i) = name.
AX_TEST_API const char16_t* AxItemName(IDispatch* control, int index);
}
