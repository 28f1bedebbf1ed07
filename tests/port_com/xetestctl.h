// Identity of the test control that the module XeTestCtl.so implements.
#pragma once

#include <xeport/com.h>

// {6A1E2B40-3C5D-4E6F-8A9B-0C1D2E3F4A50}
inline const CLSID CLSID_XeTestCtl = {0x6A1E2B40, 0x3C5D, 0x4E6F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x50}};
inline const IID DIID_DXeTestCtl = {0x6A1E2B41, 0x3C5D, 0x4E6F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x50}};
inline const IID DIID_DXeTestCtlEvents = {0x6A1E2B42, 0x3C5D, 0x4E6F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x50}};
inline const GUID LIBID_XeTestCtlLib = {0x6A1E2B43, 0x3C5D, 0x4E6F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x50}};
inline const GUID GUID_XeTestMode = {0x6A1E2B44, 0x3C5D, 0x4E6F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x50}};

#define XETESTCTL_PROGID u"XeTest.TestCtl.1"

// Members of _DXeTestCtl.
enum {
    DISPID_XT_CAPTION = 1,  // BSTR, a variable (get and put)
    DISPID_XT_MODE = 2,     // XeTestMode, propget/propput
    DISPID_XT_FONT = 3,     // IFontDisp*, propget/propput/propputref
    DISPID_XT_VALUE = 4,    // long, propget/propput
    DISPID_XT_MOVE = 5,     // VARIANT_BOOL Move(long x, [optional] VARIANT y, [in,out] BSTR* text)
    DISPID_XT_FIRE = 6,     // VARIANT_BOOL Fire(BSTR reason): raises BeforeChange, TRUE when vetoed
    DISPID_XT_SUM = 7,      // long Sum(long a, [defaultvalue(10)] long b)
    DISPID_XT_FONTNAME = 8, // BSTR, read-only variable
};
// Members of _DXeTestCtlEvents.
enum {
    DISPID_XTE_BEFORECHANGE = 1, // BeforeChange(BSTR reason, [in,out] VARIANT_BOOL* cancel)
    DISPID_XTE_CHANGED = 2,      // Changed()
};
