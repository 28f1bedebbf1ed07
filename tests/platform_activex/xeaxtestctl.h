// Identity and members of the hosting test control that XeAxTestCtl.so implements.
#pragma once

#include <xeport/com.h>

// {7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C50}
inline const CLSID CLSID_XeAxTest = {
    0x7B2C3D55, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x50}};
inline const IID DIID_DXeAxTest = {
    0x7B2C3D53, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x50}};
inline const IID DIID_DXeAxTestEvents = {
    0x7B2C3D54, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x50}};

// The one property page the control lists.
inline const CLSID CLSID_XeAxTestPage = {
    0x7B2C3D56, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x50}};

#define XEAXTEST_CLSID u"{7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C50}"
#define XEAXTEST_PROGID u"XeTest.AxTest.1"

// Further classes of the same control, each behaving differently in a container:
// - windowless: activates without a window when the site allows it and is drawn
//   through IViewObject (BackColor, green by default);
// - memory: persists through IPersistMemory only (no IPersistStreamInit);
// - late: refuses its persisted stream until it runs in place;
// - broken: refuses in-place activation (created with COM alone it works).
// The plain class creates a child window of the container's window.
inline const CLSID CLSID_XeAxTestWindowless = {
    0x7B2C3D55, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x51}};
inline const CLSID CLSID_XeAxTestMemory = {
    0x7B2C3D55, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x52}};
inline const CLSID CLSID_XeAxTestLate = {
    0x7B2C3D55, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x53}};
inline const CLSID CLSID_XeAxTestBroken = {
    0x7B2C3D55, 0x1111, 0x4A5B, {0x9C, 0x8D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x54}};
#define XEAXTEST_WINDOWLESS_CLSID u"{7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C51}"
#define XEAXTEST_MEMORY_CLSID u"{7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C52}"
#define XEAXTEST_LATE_CLSID u"{7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C53}"
#define XEAXTEST_BROKEN_CLSID u"{7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C54}"
#define XEAXTEST_WINDOWLESS_PROGID u"XeTest.AxTestWindowless.1"
#define XEAXTEST_MEMORY_PROGID u"XeTest.AxTestMemory.1"
#define XEAXTEST_LATE_PROGID u"XeTest.AxTestLate.1"
#define XEAXTEST_BROKEN_PROGID u"XeTest.AxTestBroken.1"
// The window class of the plain control's window.
#define XEAXTEST_WINDOW_CLASS u"XeAxTestWindow"

// Members of _DXeAxTest.
enum {
    DISPID_AX_CAPTION = 1,
    DISPID_AX_COUNT = 2,
    DISPID_AX_ACTIVE = 3,
    DISPID_AX_ALIGN = 4,
    DISPID_AX_RATIO = 5,
    DISPID_AX_PICTURE = 7,
    DISPID_AX_VISIBLE = 8,
    DISPID_AX_LEFT = 9,
    DISPID_AX_LONGNAME = 10,
    DISPID_AX_CHILD = 11,
    DISPID_AX_SECRET = 12,
    DISPID_AX_ITEM = 13,
    DISPID_AX_WRITEONLY = 14,
    DISPID_AX_SOURCE = 15,
    DISPID_AX_RAISE = 20, // long Raise(long which): fires an event, answers its HRESULT
    DISPID_AX_LASTCOUNT = 30,
    DISPID_AX_LASTRESULT = 31,
    DISPID_AX_LASTB = 32,
    DISPID_AX_LASTC = 33,
    DISPID_AX_LASTREASON = 34,
    DISPID_AX_LASTVERB = 35, // the verb DoVerb ran last
    DISPID_AX_LOADCOUNT = 36, // streams or memory blocks loaded (read only)
    DISPID_AX_DRAWCOUNT = 37, // IViewObject::Draw calls (read only)
    DISPID_AX_SITEBACK = 38,  // the ambient BackColor the site answered
    DISPID_AX_SITEUSER = 39,  // the ambient UserMode (AX_NO_RESULT: none)
    DISPID_AX_WINDOWED = 40,  // 1 while in place with a window, 2 windowless, 0 not in place
};
// The control's verbs: "&Edit", "Reset" and "Fail" (which answers E_FAIL).
enum { AX_VERB_EDIT = 0, AX_VERB_RESET = 3, AX_VERB_FAIL = 5 };
// Members of _DXeAxTestEvents.
enum {
    DISPID_AXE_CHANGED = 1, // void Changed(BSTR reason, [in,out] long* count)
    DISPID_AXE_ASK = 2,     // long Ask([in,out] long* b, [in,out] long* c, long a)
    DISPID_AXE_PING = 3,    // void Ping()
};
// What Raise fires.
enum {
    AX_RAISE_CHANGED = 1, // Changed("go", count = 1)
    AX_RAISE_ASK = 2,     // Ask(b = 10, c = 20, 5) with a result location
    AX_RAISE_PING = 3,    // Ping() with a result location
    AX_RAISE_SHORT = 4,   // Changed with one argument only
    AX_RAISE_UNKNOWN = 5, // an identifier the events do not list
};
// LastResult when the result location stayed empty.
#define AX_NO_RESULT (-999)
