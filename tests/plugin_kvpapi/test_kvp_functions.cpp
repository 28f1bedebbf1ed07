// The extension module loaded by the platform: its table, the digests, the
// handheld functions, automation objects, window flashing, the registry side of
// the single-instance rule, and a form's script calling the functions by name.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <xeport/clock.h>
#include <xeport/msgbox.h>
#include <xeport/synch.h>
#include <xeport/user.h>
#include <xeport/userinput.h>
#include <xeport/userflash.h>

#include "plugins/XeKvpApi/XeKvpExtApi.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_Digest.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "document_form.h"
#include "kvp_test_util.h"
#include "kvp_windows.h"
#include "xe_bin_dir.h"

using namespace kvptest;

namespace {

// Spelled exactly as the table's rows: the threaded test compares these texts with the rows' own
// names, case included, although a lookup ignores case. A row added to the module needs its name
// here and the count of 14 in the next test raised.
const char16_t* const kNames[] = {
    u"testmypextapi", u"SHA1Digest",   u"MD5Digest",          u"CreateObject",
    u"DestroyObject", u"FlashWindow",  u"MakePhoneCall",      u"SipShow",
    u"SipHide",       u"SipStatus",    u"CreateExportObject", u"ShowMigrationList",
    u"ExecProcEx",    u"EnableOnlyOne"};

TEST(KvpTable, FourteenRowsFoundByNameWithoutRegardToCase) {
    XeKvpExtApi api;
    EXPECT_EQ(14, api.GetExtApiMapCount());
    _EXPR_EXTAPI_INFO* row = api.FindExtApiInfo(Xe_WString(u"sha1digest"));
    ASSERT_NE(nullptr, row);
    // The pointers are compared, so both spellings have to reach the same row, not two rows of
    // equal content.
    EXPECT_EQ(row, api.FindExtApiInfo(Xe_WString(u"SHA1Digest")));
    EXPECT_EQ(std::u16string(u"SHA1Digest(input)"), std::u16string(row->usage));
    EXPECT_EQ(nullptr, api.FindExtApiInfo(Xe_WString(u"SHA256Digest")));
    EXPECT_EQ(nullptr, api.FindExtApiInfo(Xe_WString()));
    for (const char16_t* name : kNames) EXPECT_NE(nullptr, api.FindExtApiInfo(Xe_WString(name)));
    // The two words are carried as given.
    const _EXPR_EXTAPI_INFO* flash = api.FindExtApiInfo(Xe_WString(u"flashwindow"));
    ASSERT_NE(nullptr, flash);
    // Three arguments at most, as the usage text shows: strType, nCount and nInterval.
    EXPECT_EQ(3, flash->argCount);
    EXPECT_EQ(0, flash->valueFlag);
    EXPECT_EQ(std::u16string(u"FlashWindow(strType[,nCount[,nInterval]])"), std::u16string(flash->usage));
}

// The first lookups of a process meet on the shared table: one sorts it, each finds
// every row.
TEST(KvpTable, FirstLookupsFromManyThreadsAllFindEveryRow) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<int> misses{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            XeKvpExtApi api;
            // Each thread checks in and spins until all eight have done so, with its api object
            // already built, so that the lookups start as close together as possible. The count
            // must equal the number of threads started, or the loop would never end.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (const char16_t* name : kNames) {
                const _EXPR_EXTAPI_INFO* row = api.FindExtApiInfo(Xe_WString(name));
                // A row that is found but carries another name counts as a miss too; that is what
                // a search in a half-sorted table could give.
                if (!row || std::u16string(row->name) != name) misses.fetch_add(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0, misses.load());
    XeKvpExtApi api;
    const _EXPR_EXTAPI_INFO* table = api.GetExtApiMap();
    // Read after the threads are joined. Each name must be strictly less than its successor under
    // the case-blind comparison, which also rules out two rows whose names differ in case alone.
    for (int i = 1; i < api.GetExtApiMapCount(); ++i)
        EXPECT_LT(xe_stricmp2W(table[i - 1].name, table[i].name), 0) << i;
}

TEST(KvpModule, TheFrameContractAndTheDefaultLoad) {
    Module module;
    EXPECT_TRUE(module.loaded);
    EXPECT_EQ(1, module.global.m_worker.IsAPI(u"ENABLEONLYONE"));
    EXPECT_EQ(0, module.global.m_worker.IsAPI(u"KvpAnswer"));
    // The 7 is a marker: neither the unknown name, answered with 1000, nor testmypextapi may
    // overwrite it, so it is checked after both calls.
    Xe_Variant result((LONG)7);
    EXPECT_EQ(1000, module.Call(u"NoSuchFunction", nullptr, {}, result));
    EXPECT_EQ(0, module.Call(u"testmypextapi", nullptr, {V(1L)}, result));
    EXPECT_EQ("7", Utf8(result));
}

TEST(KvpDigests, HexTextOfTheBytesInTheProcessCodePage) {
    Module module;
    Caller caller;
    struct Case {
        const char16_t* function;
        std::vector<Xe_Variant> args;
        const char* expected;
    };
    // An empty argument list is valid and gives the digest of zero bytes. The last row also calls
    // by a lower-case name, so the worker's lookup has to ignore case as the table's does.
    const Case cases[] = {
        {u"SHA1Digest", {V(u"abc")}, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {u"MD5Digest", {V(u"abc")}, "900150983cd24fb0d6963f7d28e17f72"},
        {u"SHA1Digest", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {u"MD5Digest", {}, "d41d8cd98f00b204e9800998ecf8427e"},
        // A number is digested as its text.
        {u"md5digest", {V(123L)}, "202cb962ac59075b964b07152d234b70"},
    };
    for (const Case& c : cases) {
        // The list is filled by hand because Module::Call takes an initializer_list, which cannot
        // be made from a vector at run time.
        Xe_VariantList list;
        for (const Xe_Variant& a : c.args) list.Add(a);
        Xe_Variant result;
        EXPECT_EQ(0, module.global.m_worker.CallAPI(Xe_WString(c.function), &caller, &list, result));
        EXPECT_EQ(c.expected, Utf8(result)) << xeport::Utf16ToUtf8(c.function);
    }
    // Outside the code page (1252 here): "é" is one byte, the Hangul syllable the
    // page's default character.
    Xe_Variant result;
    EXPECT_EQ(0, module.Call(u"SHA1Digest", &caller, {V(u"\u00e9\ud55c")}, result));
    // The two characters become two bytes, E9 and the question mark. The expected text is worked
    // out from those bytes, so the test pins the conversion and leaves the digest itself to the
    // known values above.
    const BYTE converted[] = {0xE9, '?'};
    Xe_WString expected;
    Xe_SHA1Digest::Digest(expected, converted, 0, 2);
    EXPECT_EQ(Utf8(Xe_Variant(expected)), Utf8(result));
    EXPECT_TRUE(caller.reports.empty());

    // Two arguments, or none at all: the argument error, reported in system-log
    // mode only, the result untouched.
    result = V(u"kept");
    EXPECT_EQ(kArgumentError, module.Call(u"SHA1Digest", &caller, {V(u"a"), V(u"b")}, result));
    // A null list is not the same as an empty one: the empty list gave a digest above, the null
    // list is refused.
    EXPECT_EQ(kArgumentError, module.global.m_worker.CallAPI(u"MD5Digest", &caller, nullptr, result));
    EXPECT_EQ("kept", Utf8(result));
    EXPECT_EQ((std::vector<std::string>{
                  "0x83b01008:[ExtAPI:KvpExtApi],SHA1Digest(input)",
                  "0x83b01008:[ExtAPI:KvpExtApi],MD5Digest(input)"}),
              caller.reports);
    // With the log mode off the same error code is still returned but the caller is told nothing.
    // The call after it has no caller to tell. The count therefore stays at the two reports made
    // before.
    caller.logMode = 0;
    EXPECT_EQ(kArgumentError, module.Call(u"SHA1Digest", &caller, {V(u"a"), V(u"b")}, result));
    EXPECT_EQ(kArgumentError, module.Call(u"SHA1Digest", nullptr, {V(u"a"), V(u"b")}, result));
    EXPECT_EQ(2u, caller.reports.size());
}

TEST(KvpHandheld, DoNothingOnTheDesktop) {
    Module module;
    Caller caller;
    Xe_Variant result;
    EXPECT_EQ(0, module.Call(u"SipShow", &caller, {}, result));
    EXPECT_EQ("1", Utf8(result));
    // Cleared so that the "1" left by SipShow cannot pass for the answer of SipHide.
    result.Clear();
    EXPECT_EQ(0, module.Call(u"SipHide", &caller, {}, result));
    EXPECT_EQ("1", Utf8(result));
    EXPECT_EQ(0, module.Call(u"SipStatus", &caller, {}, result));
    // SipStatus does write its result: the "1" from SipHide is replaced by null. MakePhoneCall,
    // next, leaves the result as it was.
    EXPECT_EQ(XE_VAR_NULL, result.vt);
    result = V(u"kept");
    EXPECT_EQ(0, module.Call(u"MakePhoneCall", &caller, {V(u"010-1234")}, result));
    EXPECT_EQ("kept", Utf8(result));
    EXPECT_TRUE(caller.reports.empty());
    // Argument counts are checked even where the function does nothing: SipShow and SipStatus
    // refuse one argument, MakePhoneCall and DestroyObject refuse none. Each refusal reports that
    // function's usage text, in call order.
    EXPECT_EQ(kArgumentError, module.Call(u"SipShow", &caller, {V(1L)}, result));
    EXPECT_EQ(kArgumentError, module.Call(u"SipStatus", &caller, {V(1L)}, result));
    EXPECT_EQ(kArgumentError, module.Call(u"MakePhoneCall", &caller, {}, result));
    EXPECT_EQ(kArgumentError, module.Call(u"DestroyObject", &caller, {}, result));
    EXPECT_EQ("kept", Utf8(result));
    EXPECT_EQ((std::vector<std::string>{"0x83b01008:[ExtAPI:KvpExtApi],SipShow()",
                                        "0x83b01008:[ExtAPI:KvpExtApi],SipStatus()",
                                        "0x83b01008:[ExtAPI:KvpExtApi],MakePhoneCall(strPhoneNum)",
                                        "0x83b01008:[ExtAPI:KvpExtApi],DestroyObject(Obj)"}),
              caller.reports);
}

// The Export object is not built yet: its factory answers null.
TEST(KvpExport, CreateExportObjectNeedsACallerAndAnswersNullForNow) {
    Module module;
    Caller caller;
    Xe_Variant result = V(u"kept");
    // The missing caller is treated as an argument error and leaves the result alone. With nobody
    // to report to, the caller's list is still empty at the end of the test.
    EXPECT_EQ(kArgumentError, module.Call(u"CreateExportObject", nullptr, {}, result));
    EXPECT_EQ("kept", Utf8(result));
    // With a caller the argument is accepted, and success here means a return of 0 together with a
    // null result.
    EXPECT_EQ(0, module.Call(u"CreateExportObject", &caller, {V(1L)}, result));
    EXPECT_EQ(XE_VAR_NULL, result.vt);
    EXPECT_TRUE(caller.reports.empty());
}

// ---- automation objects

// The hosting test control, registered for the user as an in-process server whose
// module carries its type library.
const char16_t* const kProgId = u"XeTest.AxTest.1";
const char16_t* const kClsid = u"{7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C50}";

// Creates the key under the current user and sets its unnamed default value, where COM looks for a
// server's path and a ProgID's class. The return type has to stay void, because ASSERT_TRUE leaves
// the function with a plain return.
void SetUserValue(const std::u16string& path, const std::u16string& value) {
    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path.c_str()));
    ASSERT_TRUE(key.SetValue(nullptr, value.c_str()));
}

// Lays down the chain that creation follows: the ProgID leads to the CLSID, and the CLSID's
// InprocServer32 key to the library in the test's binary folder. Being under the current user, it
// needs no administrator rights. Tests that create the control call this first; a repeat writes
// the same values.
void RegisterTestServer() {
    const std::u16string cls = u"Software\\Classes\\CLSID\\" + std::u16string(kClsid);
    SetUserValue(cls, u"Hosting test control");
    SetUserValue(cls + u"\\ProgID", kProgId);
    SetUserValue(cls + u"\\InprocServer32", XeBinDir() + u"/XEAXTESTCTL.dll");
    SetUserValue(u"Software\\Classes\\" + std::u16string(kProgId) + u"\\CLSID", kClsid);
}

// Gives null for a value that is no object and for an object of another class. The pointer is
// borrowed: it adds no reference, so it is good only while some value or the module still holds
// the object.
Xe_AxDispatchWrap* WrapperOf(const Xe_Variant& v) {
    if (v.vt != XE_VAR_OBJECT) return nullptr;
    return dynamic_cast<Xe_AxDispatchWrap*>(v.GetConstObject()->GetObjectW());
}

TEST(KvpObjects, AClassThatCannotBeMadeShowsTheBoxUnlessToldNot) {
    Module module;
    Caller caller;
    // Has to exist before the calls, since it collects the boxes they show and lets the test read
    // back text, caption, type and owner.
    xeport::MessageBoxScript boxes;
    Xe_Variant result = V(u"kept");
    // The third argument "0" is what keeps the box away: the two later calls, which omit it, each
    // show one. In all three the return is 0 and the failure shows as a null result.
    EXPECT_EQ(0, module.Call(u"CreateObject", &caller, {V(u"XeTest.NotRegistered"), V(u"0"), V(u"0")}, result));
    EXPECT_EQ(XE_VAR_NULL, result.vt);
    EXPECT_EQ(0, boxes.Count());
    result = V(u"kept");
    EXPECT_EQ(0, module.Call(u"CreateObject", &caller, {V(u"{00000000-1111-2222-3333-444444444444}")}, result));
    EXPECT_EQ(XE_VAR_NULL, result.vt);
    EXPECT_EQ(0, module.Call(u"CreateObject", &caller, {V(u"")}, result));
    ASSERT_EQ(2, boxes.Count());
    EXPECT_EQ(u"it Couldn't CoCreateInstance api!", boxes.At(0).text);
    EXPECT_EQ(u"Automation Error", boxes.At(0).caption);
    EXPECT_EQ((UINT)MB_OK, boxes.At(0).type);
    EXPECT_EQ(nullptr, boxes.At(0).owner);
    EXPECT_EQ(kArgumentError, module.Call(u"CreateObject", &caller, {}, result));
    // Just the call without arguments is reported; a class that cannot be created is no argument
    // error and leaves no entry.
    EXPECT_EQ((std::vector<std::string>{"0x83b01008:[ExtAPI:KvpExtApi],CreateObject(PROGID)"}), caller.reports);
}

TEST(KvpObjects, ARegisteredServerComesWrappedWithItsTypeLibraryOnRequest) {
    RegisterTestServer();
    Module module;
    Caller caller;
    xeport::MessageBoxScript boxes;
    Xe_Variant plain, extended, byId;
    EXPECT_EQ(0, module.Call(u"CreateObject", &caller, {V(kProgId)}, plain));
    EXPECT_EQ(0, module.Call(u"CreateObject", &caller, {V(kProgId), V(u"1")}, extended));
    // A class id in braces is accepted in place of the ProgID, and "0" as second argument still
    // yields a wrapper.
    EXPECT_EQ(0, module.Call(u"CreateObject", &caller, {V(kClsid), V(u"0")}, byId));
    Xe_AxDispatchWrap* a = WrapperOf(plain);
    Xe_AxDispatchWrap* b = WrapperOf(extended);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, WrapperOf(byId));
    EXPECT_EQ(0, boxes.Count());
    // The object's own interface either way; the library's event interface only
    // when asked for.
    EXPECT_NE(nullptr, a->m_typeInfo.GetProperty(u"Caption"));
    // Ping belongs to the event interface, so the plain wrapper must not know it while the one
    // created with "1" must.
    EXPECT_EQ(nullptr, a->m_typeInfo.GetMethod(u"Ping"));
    EXPECT_NE(nullptr, b->m_typeInfo.GetMethod(u"Ping"));
    EXPECT_EQ(0, (int)a->SetProperty(Xe_WString(u"Caption"), nullptr, V(u"hello")));
    Xe_Variant caption;
    EXPECT_EQ(0, (int)a->GetProperty(Xe_WString(u"Caption"), nullptr, caption));
    EXPECT_EQ("hello", Utf8(caption));
    // A script's objects live until it ends them.
    for (Xe_Variant* v : {&plain, &extended, &byId}) {
        // The module keeps a reference of its own to each object it creates, so clearing the
        // variants would not be enough; DestroyObject gives that reference up.
        Xe_Variant ignored;
        EXPECT_EQ(0, module.Call(u"DestroyObject", &caller, {*v}, ignored));
    }
    EXPECT_TRUE(caller.reports.empty());
}

// Ending an object that another value still holds: its work ends at once, that
// holder's calls fail, and its memory goes with the last holder (the sanitizer sees
// no use after free and no leak).
TEST(KvpObjects, DestroyObjectEndsTheWorkAndLeavesTheMemoryToTheLastHolder) {
    RegisterTestServer();
    Module module;
    Caller caller;
    Xe_Variant first;
    ASSERT_EQ(0, module.Call(u"CreateObject", &caller, {V(kProgId)}, first));
    // Copying the variant shares the wrapper instead of cloning it, which is why the count below
    // reaches 3.
    Xe_Variant second = first;
    Xe_AxDispatchWrap* w = WrapperOf(second);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(3, w->GetRefCount()); // the script's, and two values
    Xe_Variant result = V(u"kept");
    EXPECT_EQ(0, module.Call(u"DestroyObject", &caller, {first}, result));
    EXPECT_EQ("kept", Utf8(result));
    EXPECT_TRUE(w->IsEnded());
    EXPECT_EQ(nullptr, w->GetDispatch());
    // The module's own reference is gone, and so is the argument list's temporary copy. What is
    // left is first and second; clearing first brings the count down to 1.
    EXPECT_EQ(2, w->GetRefCount());
    first.Clear();
    Xe_Variant got;
    // The same object seen through its base class, as a script's member access would use it. The
    // wrapper still answers calls after its end, with an error code in place of the dispatch
    // pointer it no longer has.
    Xe_Object* held = second.GetObjectW()->GetObjectW();
    EXPECT_EQ((LONG)0x83b01004, held->GetProperty(Xe_WString(u"Caption"), nullptr, got));
    EXPECT_EQ((LONG)0x83b01004, held->SetProperty(Xe_WString(u"Caption"), nullptr, V(u"x")));
    EXPECT_EQ((LONG)0x83b01004, held->CallMethod(Xe_WString(u"Raise"), nullptr, got));
    EXPECT_EQ(0, held->GetItemCount());
    // Ending it again changes nothing; an argument that is no object neither.
    EXPECT_EQ(0, module.Call(u"DestroyObject", &caller, {second}, result));
    // Still 1: the module's reference was dropped by the first DestroyObject and must not be
    // dropped twice, or the object would be freed while second holds it.
    EXPECT_EQ(1, w->GetRefCount());
    EXPECT_EQ(0, module.Call(u"DestroyObject", &caller, {V(u"text")}, result));
    // The last reference goes here and takes the object with it, so w and held must not be used
    // after this line.
    second.Clear();
}

// ---- window flashing

// A component whose window is a child of a child of a top-level window.
class WindowComponent : public Xe_Component {
public:
    HWND GetHandle() override { return window; }
    // Not owned. Left null, it stands for a component that has no window.
    HWND window = nullptr;
};

struct Windows {
    Windows() {
        // Must come first: it registers the KvpFlashTest class that the two child windows are made
        // from, and it is their root.
        top = KvpTopWindow(u"KvpFlashTest", DefWindowProcW);
        middle = CreateWindowExW(0, u"KvpFlashTest", u"", WS_CHILD, 0, 0, 100, 50, top, nullptr,
                                 nullptr, nullptr);
        // Two levels down on purpose: the direct parent of inner is middle, so a function that
        // climbed a single step would flash the wrong window.
        inner = CreateWindowExW(0, u"KvpFlashTest", u"", WS_CHILD, 0, 0, 50, 20, middle, nullptr,
                                nullptr, nullptr);
    }
    // Destroying the top window destroys its children with it, so middle and inner need no call of
    // their own.
    ~Windows() { DestroyWindow(top); }
    // Reads the top window alone; 0 means it is not flashing.
    DWORD Flags() const {
        xeport::FlashState s;
        EXPECT_TRUE(xeport::GetFlashState(top, &s));
        return s.flags;
    }
    HWND top, middle, inner;
};

// The layer's clock, pinned while a case counts flashes on it.
struct PinnedClock {
    PinnedClock() { xeport::ClockPin(1000000, 1700000000000); }
    // Done in the destructor so that the clock is released even when a failed ASSERT leaves the
    // test early.
    ~PinnedClock() { xeport::ClockUnpin(); }
};

TEST(KvpFlash, TheWordsGiveTheFlagsOnTheTopLevelAncestor) {
    // Declared first, so the time is pinned before the windows exist and released after they are
    // gone.
    PinnedClock clock;
    Module module;
    Windows w;
    WindowComponent component;
    component.window = w.inner;
    struct Case {
        std::vector<Xe_Variant> args;
        DWORD flags;
        UINT count;
        DWORD rate;
    };
    // The flags are FlashWindowEx's bits: caption 1 and taskbar 2 make 3, a timer adds 4 for 7,
    // and a timer that runs until the window comes to the foreground adds 12 for 15. The timer
    // form drops the count of 5 it is given but keeps the interval of 250; without an interval the
    // rate is the caret's blink time. The words are matched in any case.
    const Case cases[] = {
        {{V(u"blink")}, 15, 0, GetCaretBlinkTime()},
        {{V(u"timer"), V(5L), V(250L)}, 7, 0, 250},
        {{V(u"Count"), V(4L), V(100L)}, 3, 4, 100},
        {{V(u"STOP")}, 0, 0, 0},
    };
    // The cases share one window, so each replaces the state the one before it left, and STOP,
    // being last, has a running flash to end.
    for (const Case& c : cases) {
        Xe_VariantList list;
        for (const Xe_Variant& a : c.args) list.Add(a);
        Xe_Variant result = V(u"kept");
        EXPECT_EQ(0, module.global.m_worker.CallAPI(u"FlashWindow", &component, &list, result));
        EXPECT_EQ("kept", Utf8(result));
        xeport::FlashState s;
        ASSERT_TRUE(xeport::GetFlashState(w.top, &s));
        EXPECT_EQ(c.flags, s.flags) << Utf8(c.args[0]);
        EXPECT_EQ(c.count, s.count);
        EXPECT_EQ(c.rate, s.rateMs);
        // The calling component's own window stays untouched; the flash belongs to the top-level
        // window.
        ASSERT_TRUE(xeport::GetFlashState(w.inner, &s));
        EXPECT_EQ(0u, s.flags);
    }
    // A counted flash ends after its flashes; the timer forms last until stopped.
    Xe_Variant result;
    // Four flashes of 100 ms last 400 ms: at 399 the flags are still 3, and one millisecond later
    // they are 0.
    EXPECT_EQ(0, module.Call(u"FlashWindow", &component, {V(u"COUNT"), V(4L), V(100L)}, result));
    xeport::ClockAdvance(399);
    EXPECT_EQ(3u, w.Flags());
    xeport::ClockAdvance(1);
    EXPECT_EQ(0u, w.Flags());
    EXPECT_EQ(0, module.Call(u"FlashWindow", &component, {V(u"TIMER")}, result));
    xeport::ClockAdvance(3600000);
    EXPECT_EQ(7u, w.Flags());
    // Activating the window ends the flash that waits for it, not the others.
    SetActiveWindow(w.top);
    EXPECT_EQ(7u, w.Flags());
    // Nothing may be active before the next flash starts, so that activating the top window
    // afterwards is a real change and can end it.
    SetActiveWindow(nullptr);
    // A word that is none of the known ones gets the same flags as "blink", 15, and so ends on
    // activation.
    EXPECT_EQ(0, module.Call(u"FlashWindow", &component, {V(u"other")}, result));
    EXPECT_EQ(15u, w.Flags());
    SetActiveWindow(w.top);
    EXPECT_EQ(0u, w.Flags());
}

TEST(KvpFlash, ArgumentErrorsAndCallersWithoutAWindow) {
    Module module;
    Windows w;
    WindowComponent component;
    component.window = w.inner;
    Xe_Variant result;
    // COUNT requires a count, and a negative one is refused. The other two calls have too few and
    // too many arguments, none and four. No refused call may start a flash, as the flags below
    // confirm.
    EXPECT_EQ(kArgumentError, module.Call(u"FlashWindow", &component, {V(u"count")}, result));
    EXPECT_EQ(kArgumentError, module.Call(u"FlashWindow", &component, {V(u"COUNT"), V(-1L)}, result));
    EXPECT_EQ(kArgumentError, module.Call(u"FlashWindow", &component, {}, result));
    EXPECT_EQ(kArgumentError,
              module.Call(u"FlashWindow", &component, {V(u"a"), V(1L), V(2L), V(3L)}, result));
    EXPECT_EQ(0u, w.Flags());
    // A calling object that is no component (a local service's script) flashes
    // nothing; nor does a component without a window.
    Caller caller;
    EXPECT_EQ(0, module.Call(u"FlashWindow", &caller, {V(u"timer")}, result));
    EXPECT_EQ(0, module.Call(u"FlashWindow", nullptr, {V(u"timer")}, result));
    WindowComponent windowless;
    EXPECT_EQ(0, module.Call(u"FlashWindow", &windowless, {V(u"timer")}, result));
    EXPECT_EQ(0u, w.Flags());
    // The arguments are checked even for a caller that has no window to flash. Its report shows
    // the usage text of the COUNT form, not the general text of the table row.
    EXPECT_EQ(kArgumentError, module.Call(u"FlashWindow", &caller, {V(u"count")}, result));
    EXPECT_EQ((std::vector<std::string>{
                  "0x83b01008:[ExtAPI:KvpExtApi],FlashWindowEx(\"COUNT\",nCount[,nInterval])"}),
              caller.reports);
}

// ---- the single-instance rule in one process

const char16_t* const kAppRoot = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\";

TEST(KvpOnlyOne, WritesTheRuleAndTakesTheName) {
    Module module;
    Caller caller;
    {
        // The application's key has to exist beforehand, because the function does not create it,
        // as the next test shows. The block closes this handle before the call.
        CRegistry key;
        ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, (std::u16string(kAppRoot) + u"KvpSolo").c_str()));
    }
    Xe_Variant result;
    EXPECT_EQ(0, module.Call(u"EnableOnlyOne", &caller, {V(u"KvpSolo")}, result));
    EXPECT_EQ("1", Utf8(result));
    CRegistry key;
    // Opened, not created, so the value read below can only come from what the function wrote
    // under the existing key.
    ASSERT_TRUE(key.OpenKey(CRegistry::currentUser, (std::u16string(kAppRoot) + u"KvpSolo").c_str()));
    Xe_WString value;
    EXPECT_TRUE(key.GetValue(u"OnlyOne", value));
    EXPECT_EQ("True", Utf8(Xe_Variant(value)));
    // The mutex bears the key's name. Opening succeeds only while somebody holds a mutex of that
    // name, so this proves that the module keeps its handle after returning; just the test's own
    // handle is closed here.
    HANDLE open = OpenMutexW(SYNCHRONIZE, FALSE, u"KvpSolo");
    EXPECT_NE(nullptr, open);
    if (open) CloseHandle(open);
    // The process holds the name now: asking again answers false.
    EXPECT_EQ(0, module.Call(u"EnableOnlyOne", &caller, {V(u"KvpSolo")}, result));
    EXPECT_EQ("0", Utf8(result));
    EXPECT_TRUE(caller.reports.empty());
}

TEST(KvpOnlyOne, AKeyThatIsMissingAnswersFalseAndTakesNoName) {
    Module module;
    Caller caller;
    // Switched off so that the report expected at the end shows EnableOnlyOne ignoring the mode,
    // unlike SHA1Digest above.
    caller.logMode = 0;
    Xe_Variant result = V(u"kept");
    EXPECT_EQ(0, module.Call(u"EnableOnlyOne", &caller, {V(u"KvpNoSuchApp")}, result));
    EXPECT_EQ("0", Utf8(result));
    // False is delivered as the integer 0, replacing the earlier text, not as null or an untouched
    // result.
    EXPECT_EQ(XE_VAR_INTEGER, result.vt);
    EXPECT_EQ(nullptr, OpenMutexW(SYNCHRONIZE, FALSE, u"KvpNoSuchApp"));
    // Its argument error is reported whatever the log mode.
    EXPECT_EQ(kArgumentError, module.Call(u"EnableOnlyOne", &caller, {}, result));
    EXPECT_EQ((std::vector<std::string>{"0x83b01008:[ExtAPI:KvpExtApi],EnableOnlyOne(strRegKey)"}),
              caller.reports);
}

// ---- from a form's script

TEST(KvpScript, AFormsScriptCallsTheFunctionsByName) {
    xetest::DocumentApp app(u"");
    // Loads the extension module into the application's own globals, which has to happen before
    // the script runs, since the script finds the functions there by name.
    app.global.LoadDefaultExtApiService();
    xetest::DocumentForm& form = *app.form;
    // The three variables are declared outside go so that they outlive the call and form.Var can
    // read them. The lower-case md5digest() without arguments checks that a script, too, may use
    // any case and an empty argument list.
    form.Script(u"var a = \"\"; var b = \"\"; var c = \"\";\n"
                u"function go(x) {\n"
                u"  a = SHA1Digest(x);\n"
                u"  b = md5digest();\n"
                u"  c = SipShow();\n"
                u"}\n");
    EXPECT_EQ(0, form.Run(u"go", {V(u"abc")}));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", form.Var(u"a"));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", form.Var(u"b"));
    EXPECT_EQ("1", form.Var(u"c"));
}

} // namespace
