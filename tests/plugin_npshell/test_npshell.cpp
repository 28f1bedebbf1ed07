// The browser plug-in shell as our test browser meets it, headless: the tables and
// their checks, the callbacks, the scriptable object, page events, the wrapped
// window following its record and the layer's messages in the browser's GLib loop.
#include <cstddef>
#include <cstring>
#include <thread>

#include <xeport/foreign.h>

#include "np_fixture.h"

namespace {

// Smallest table size that still holds setvalue in full: it starts at 112 and takes 8 bytes,
// giving 120.
constexpr size_t kPluginLeast = offsetof(NPPluginFuncs, setvalue) + sizeof(void*);
// Likewise up to poppopupsenabledstate, entry 41: 8 + 8 * 41 + 8 = 344. Entries behind it, such as
// enumerate, lie outside this minimum.
constexpr size_t kBrowserLeast = offsetof(NPNetscapeFuncs, poppopupsenabledstate) + sizeof(void*);

using NpShell = NpShellFixture;

// Reads by length, as an NPString need not end in a zero. Other types yield a marker text, so a
// comparison fails readably instead of reading the wrong union member.
std::string Text(const NPVariant& v) {
    return v.type == NPVariantType_String
               ? std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length)
               : "(not a string)";
}

NPVariant Int(int32_t i) {
    NPVariant v;
    v.type = NPVariantType_Int32;
    v.value.intValue = i;
    return v;
}

NPVariant Double(double d) {
    NPVariant v;
    v.type = NPVariantType_Double;
    v.value.doubleValue = d;
    return v;
}

TEST(NpShellLayout, BrowserEntriesLieAtTheirDocumentedPositions) {
// Pairs the entry's name with its offset, so a failure says which entry moved.
#define XE_ENTRY(name) {#name, offsetof(NPNetscapeFuncs, name)}
    const struct {
        const char* name;
        size_t offset;
    } entries[] = {
        XE_ENTRY(geturl), XE_ENTRY(posturl), XE_ENTRY(requestread), XE_ENTRY(newstream),
        XE_ENTRY(write), XE_ENTRY(destroystream), XE_ENTRY(status), XE_ENTRY(uagent),
        XE_ENTRY(memalloc), XE_ENTRY(memfree), XE_ENTRY(memflush), XE_ENTRY(reloadplugins),
        XE_ENTRY(getJavaEnv), XE_ENTRY(getJavaPeer), XE_ENTRY(geturlnotify),
        XE_ENTRY(posturlnotify), XE_ENTRY(getvalue), XE_ENTRY(setvalue), XE_ENTRY(invalidaterect),
        XE_ENTRY(invalidateregion), XE_ENTRY(forceredraw), XE_ENTRY(getstringidentifier),
        XE_ENTRY(getstringidentifiers), XE_ENTRY(getintidentifier), XE_ENTRY(identifierisstring),
        XE_ENTRY(utf8fromidentifier), XE_ENTRY(intfromidentifier), XE_ENTRY(createobject),
        XE_ENTRY(retainobject), XE_ENTRY(releaseobject), XE_ENTRY(invoke), XE_ENTRY(invokeDefault),
        XE_ENTRY(evaluate), XE_ENTRY(getproperty), XE_ENTRY(setproperty), XE_ENTRY(removeproperty),
        XE_ENTRY(hasproperty), XE_ENTRY(hasmethod), XE_ENTRY(releasevariantvalue),
        XE_ENTRY(setexception), XE_ENTRY(pushpopupsenabledstate), XE_ENTRY(poppopupsenabledstate),
        XE_ENTRY(enumerate), XE_ENTRY(pluginthreadasynccall), XE_ENTRY(construct),
    };
#undef XE_ENTRY
    // The two 16-bit fields size and version are padded to 8 bytes, then each pointer takes 8.
    // getvalue, at position 16, must lie at 136. This holds for 64-bit builds only.
    for (size_t i = 0; i < std::size(entries); ++i)
        EXPECT_EQ(entries[i].offset, 8 + 8 * i) << entries[i].name << " at position " << i;
    EXPECT_EQ(kPluginLeast, 120u);
    EXPECT_EQ(kBrowserLeast, 344u);
}

TEST_F(NpShell, TablesAreCheckedInOrderAndTheCallbackTableFilled) {
    const NP_GetEntryPointsFunc entryPoints = browser.Plugin().getEntryPoints;
    ASSERT_TRUE(entryPoints);
    NPPluginFuncs p{};
    // An arbitrary non-null marker; finding it unchanged below shows that filling the table leaves
    // javaClass alone.
    void* const java = &p;
    p.javaClass = java;
    // One byte short must be refused, and newp still being null shows that nothing was written
    // before the check.
    p.size = kPluginLeast - 1;
    EXPECT_EQ(entryPoints(&p), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_FALSE(p.newp);
    p.size = kPluginLeast;
    EXPECT_EQ(entryPoints(&p), NPERR_NO_ERROR);
    EXPECT_EQ(p.version, 16);
    for (const void* f : {(void*)p.newp, (void*)p.destroy, (void*)p.setwindow, (void*)p.newstream,
                          (void*)p.destroystream, (void*)p.asfile, (void*)p.writeready,
                          (void*)p.write, (void*)p.print, (void*)p.event, (void*)p.urlnotify,
                          (void*)p.getvalue, (void*)p.setvalue})
        EXPECT_TRUE(f);
    EXPECT_EQ(p.javaClass, java);
    EXPECT_EQ(entryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);

    // NP_Initialize: the browser's table, then the plug-in's.
    const struct {
        // Each row spoils one condition except the third, which has both a wrong version and a
        // short browser table. It expects the version error, which pins that the version is
        // checked before the size. The last row uses the exact minimum sizes and must pass.
        uint16_t version;
        size_t size;
        size_t pluginSize;
        bool browserGiven;
        bool pluginGiven;
        NPError expected;
    } cases[] = {
        {0x0100, sizeof(NPNetscapeFuncs), sizeof(NPPluginFuncs), true, true,
         NPERR_INCOMPATIBLE_VERSION_ERROR},
        {0x0010, kBrowserLeast - 1, sizeof(NPPluginFuncs), true, true,
         NPERR_INVALID_FUNCTABLE_ERROR},
        {0x0100, kBrowserLeast - 1, sizeof(NPPluginFuncs), true, true,
         NPERR_INCOMPATIBLE_VERSION_ERROR},
        {0x0010, kBrowserLeast, kPluginLeast - 1, true, true, NPERR_INVALID_FUNCTABLE_ERROR},
        {0x0010, kBrowserLeast, sizeof(NPPluginFuncs), false, true, NPERR_INVALID_FUNCTABLE_ERROR},
        {0x0010, kBrowserLeast, sizeof(NPPluginFuncs), true, false, NPERR_INVALID_FUNCTABLE_ERROR},
        {0x0010, kBrowserLeast, kPluginLeast, true, true, NPERR_NO_ERROR},
    };
    for (const auto& c : cases) {
        // A copy, so the spoiled version and size never reach the browser's own table.
        NPNetscapeFuncs b = browser.Table();
        b.version = c.version;
        b.size = (uint16_t)c.size;
        NPPluginFuncs filled{};
        filled.size = (uint16_t)c.pluginSize;
        EXPECT_EQ(browser.Plugin().initialize(c.browserGiven ? &b : nullptr,
                                              c.pluginGiven ? &filled : nullptr),
                  c.expected)
            << "version " << c.version << " size " << c.size << " plug-in size " << c.pluginSize;
        // newp stands for the whole callback table: it may be filled only when every check has
        // passed.
        EXPECT_EQ(filled.newp != nullptr, c.expected == NPERR_NO_ERROR);
        if (c.expected == NPERR_NO_ERROR) {
            EXPECT_EQ(filled.version, 16);
            // The successful row is shut down here, because the fixture's TearDown does so only
            // after its own Initialize.
            EXPECT_EQ(browser.Plugin().shutdown(), NPERR_NO_ERROR);
        }
    }
}

TEST_F(NpShell, NamesAndTheCallbacksWithoutAnInstance) {
    EXPECT_STREQ(browser.Plugin().mimeDescription(),
                 "application/x-kestrova-npshell-double:*:Kestrova shell double");
    const char* text = nullptr;
    EXPECT_EQ(browser.Plugin().getValue(nullptr, NPPVpluginNameString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Kestrova shell double");
    EXPECT_EQ(browser.Plugin().getValue(nullptr, NPPVpluginDescriptionString, &text),
              NPERR_NO_ERROR);
    EXPECT_STREQ(text, "The browser plug-in shell's test double");
    // A variable the shell does not serve gets an error, not a made-up value.
    EXPECT_EQ(browser.Plugin().getValue(nullptr, NPPVpluginNeedsXEmbed, &text), NPERR_GENERIC_ERROR);

    Initialize();
    const NPPluginFuncs& f = browser.Callbacks();
    NPStream stream{};
    char bytes[16] = {};
    // From here on every callback gets a null instance, as a browser might after a failed
    // creation. Each must refuse by its return value.
    EXPECT_EQ(f.newp(const_cast<char*>(kDoubleMime), nullptr, NP_EMBED, 0, nullptr, nullptr, nullptr),
              NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.setwindow(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.newstream(nullptr, nullptr, &stream, 0, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.destroystream(nullptr, &stream, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.writeready(nullptr, &stream), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.write(nullptr, &stream, 0, 16, bytes), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.getvalue(nullptr, NPPVpluginNameString, &text), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(f.setvalue(nullptr, NPNVToolkit, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    // The event callback returns whether the event was handled, not an error code, so refusal is
    // 0.
    EXPECT_EQ(f.event(nullptr, nullptr), 0);
    // These three return nothing; coming back from them at all is the check.
    f.asfile(nullptr, &stream, "x");
    f.print(nullptr, nullptr);
    f.urlnotify(nullptr, "x", NPRES_DONE, nullptr);

    npbrowser::Instance* in = browser.New(kDoubleMime, {});
    ASSERT_TRUE(in);
    NPP npp = &in->npp;
    EXPECT_EQ(f.getvalue(npp, NPPVpluginNameString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Kestrova shell double");
    EXPECT_EQ(f.getvalue(npp, NPPVpluginDescriptionString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "The browser plug-in shell's test double");
    EXPECT_EQ(f.getvalue(npp, NPPVpluginWindowBool, &text), NPERR_GENERIC_ERROR);
    // The stream callbacks accept whatever comes: writeready offers a large amount and write
    // reports all 16 bytes taken, so the browser has no reason to stall or abort the stream.
    EXPECT_EQ(f.writeready(npp, &stream), 0x0FFFFFFF);
    EXPECT_EQ(f.write(npp, &stream, 0, 16, bytes), 16);
    EXPECT_EQ(f.newstream(npp, const_cast<char*>(kDoubleMime), &stream, 0, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(f.destroystream(npp, &stream, NPRES_DONE), NPERR_NO_ERROR);
    EXPECT_EQ(f.setvalue(npp, NPNVToolkit, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(f.event(npp, nullptr), 0);
    // A missing window record is an error but leaves the instance alive, as the successful Destroy
    // after it shows.
    EXPECT_EQ(f.setwindow(npp, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(browser.Destroy(in), NPERR_NO_ERROR);

    // An instance that cannot be made.
    counts->failMake = true;
    NPError e = NPERR_NO_ERROR;
    EXPECT_FALSE(browser.New(kDoubleMime, {}, &e));
    EXPECT_EQ(e, NPERR_OUT_OF_MEMORY_ERROR);
}

TEST_F(NpShell, TheFirstWindowAttachesOnceAndAFailedAttachEndsTheInstance) {
    Initialize();
    npbrowser::Instance* in = browser.New(kDoubleMime, {});
    ASSERT_TRUE(in);
    // Window 0 means there is no native window yet; the call succeeds without reaching
    // AttachWindow.
    EXPECT_EQ(browser.SetWindow(in, 0, 0, 0, 200, 100), NPERR_NO_ERROR);
    EXPECT_EQ(counts->attaches, 0);
    // The window numbers are plain values the test picks; headless, no X window stands behind
    // them.
    EXPECT_EQ(browser.SetWindow(in, 0x51, 0, 0, 200, 100), NPERR_NO_ERROR);
    EXPECT_EQ(counts->attaches, 1);
    EXPECT_EQ(browser.SetWindow(in, 0x51, 0, 0, 300, 150), NPERR_NO_ERROR);
    EXPECT_EQ(counts->attaches, 1) << "a new size attaches no second time";
    EXPECT_EQ(browser.Destroy(in), NPERR_NO_ERROR);
    // Destroying an attached instance must detach it first; both counters move by one.
    EXPECT_EQ(counts->detaches, 1);
    EXPECT_EQ(counts->ended, 1);

    // The pair reaches TakeEmbedParameters, which makes the later AttachWindow return false.
    npbrowser::Instance* failing = browser.New(kDoubleMime, {{"FailAttach", "true"}});
    ASSERT_TRUE(failing);
    EXPECT_EQ(browser.SetWindow(failing, 0x52, 0, 0, 200, 100), NPERR_MODULE_LOAD_FAILED_ERROR);
    // The shell ends the instance within the failing call and clears pdata, so later callbacks can
    // tell that nothing is there. That is why ended is already 2 before Destroy.
    EXPECT_EQ(failing->npp.pdata, nullptr);
    EXPECT_EQ(counts->ended, 2);
    // With the instance gone, another window is refused, yet Destroy still succeeds and must not
    // end it a second time.
    EXPECT_EQ(browser.SetWindow(failing, 0x52, 0, 0, 200, 100), NPERR_GENERIC_ERROR);
    EXPECT_EQ(browser.Destroy(failing), NPERR_NO_ERROR);
    EXPECT_EQ(counts->detaches, 1) << "nothing was left to detach";
    EXPECT_EQ(counts->ended, 2);
}

TEST_F(NpShell, TheScriptableObjectAnswersTheEditionsNames) {
    Initialize();
    npbrowser::Instance* in = browser.New(kDoubleMime, {});
    ASSERT_TRUE(in);
    NPObject* o = browser.Scriptable(in);
    ASSERT_TRUE(o);
    EXPECT_EQ(browser.References(o), 2u) << "the instance's own and the asker's";
    NPObject* again = browser.Scriptable(in);
    // Asking again hands out the same object with one more reference, which the asker has to
    // release.
    EXPECT_EQ(again, o);
    EXPECT_EQ(browser.References(o), 3u);
    browser.Release(again);

    // Called as a function.
    NPVariant r;
    ASSERT_TRUE(browser.InvokeDefault(o, {}, &r));
    EXPECT_EQ(Text(r), "default method return val");
    // The browser frees returned texts with its own allocator, so they must come from its memory.
    EXPECT_TRUE(browser.Owns(r.value.stringValue.UTF8Characters));
    browser.Release(&r);

    // Known and unknown names.
    NPClass* cls = o->_class;
    // Calls through the class table go straight to the plug-in's functions, without the browser's
    // helpers in between.
    EXPECT_EQ(cls->structVersion, 1u);
    EXPECT_TRUE(cls->hasMethod(o, browser.Id("Echo")));
    // Methods and properties are separate sets: "Text" is a property, so it is no method.
    EXPECT_FALSE(cls->hasMethod(o, browser.Id("Text")));
    EXPECT_TRUE(cls->hasProperty(o, browser.Id("Text")));
    EXPECT_FALSE(cls->hasProperty(o, browser.Id("Nothing")));
    // Integer identifiers, as in array access, match no name.
    EXPECT_FALSE(cls->hasMethod(o, browser.IntId(3)));
    NPVariant untouched = Int(42);
    // The 42 put in beforehand shows that a refused call does not write to the result.
    EXPECT_FALSE(cls->invoke(o, browser.Id("Nothing"), nullptr, 0, &untouched));
    EXPECT_EQ(untouched.type, NPVariantType_Int32);
    EXPECT_EQ(untouched.value.intValue, 42);
    EXPECT_FALSE(browser.Get(o, "Nothing", &r));
    EXPECT_EQ(r.type, NPVariantType_Void);
    EXPECT_FALSE(browser.Set(o, "Nothing", Int(1)));
    // Removal is refused for known and unknown names alike.
    EXPECT_FALSE(cls->removeProperty(o, browser.Id("Text")));
    EXPECT_FALSE(cls->removeProperty(o, browser.Id("Nothing")));

    // Methods and properties through their handlers; texts in the browser's memory.
    NPVariant arg = browser.String("h\xC3\xA9llo");
    // The accented letter takes two bytes in UTF-8, so the text is 6 bytes long. It comes back
    // whole only if lengths are counted in bytes.
    ASSERT_TRUE(browser.Invoke(o, "Echo", {arg}, &r));
    EXPECT_EQ(Text(r), "h\xC3\xA9llo");
    EXPECT_TRUE(browser.Owns(r.value.stringValue.UTF8Characters));
    // A zero follows the counted bytes, for readers that treat the text as a C string.
    EXPECT_EQ(r.value.stringValue.UTF8Characters[r.value.stringValue.UTF8Length], '\0');
    browser.Release(&r);
    // The double is truncated before adding: 2.9 becomes 2, and 40 + 2 = 42. Rounding would give
    // 43.
    ASSERT_TRUE(browser.Invoke(o, "Add", {Int(40), Double(2.9)}, &r));
    EXPECT_EQ(r.type, NPVariantType_Int32);
    EXPECT_EQ(r.value.intValue, 42);
    // The call succeeds but gives no value, since Add leaves the result untouched.
    ASSERT_TRUE(browser.Invoke(o, "Add", {Int(40)}, &r)) << "too few arguments";
    EXPECT_EQ(r.type, NPVariantType_Void);
    EXPECT_TRUE(browser.Set(o, "Text", arg));
    ASSERT_TRUE(browser.Get(o, "Text", &r));
    EXPECT_EQ(Text(r), "h\xC3\xA9llo");
    browser.Release(&r);
    // Text takes strings only; a number is refused, not converted.
    EXPECT_FALSE(browser.Set(o, "Text", Int(3)));
    // Truncation goes toward zero, so -2.9 becomes -2 and not -3.
    EXPECT_TRUE(browser.Set(o, "Number", Double(-2.9)));
    EXPECT_EQ(Number(o, "Number"), -2);
    EXPECT_FALSE(browser.Set(o, "Sizes", Int(3))) << "read only";
    // The test owns this string and released it only after both Echo and Text had used it; the
    // plug-in keeps its own copy.
    browser.Release(&arg);

    // The object outlives its instance: it then serves nothing.
    EXPECT_EQ(browser.Destroy(in), NPERR_NO_ERROR);
    // Destroying the instance drops its own reference, leaving the test's. The object must stay
    // valid memory, but its calls no longer reach the deleted instance.
    EXPECT_EQ(browser.References(o), 1u);
    EXPECT_FALSE(browser.Get(o, "Number", &r));
    EXPECT_FALSE(browser.Invoke(o, "Echo", {}, &r));
    // The last reference goes here; otherwise TearDown would count an object left over.
    browser.Release(o);
}

TEST_F(NpShell, NoScriptableObjectIsNoAnswer) {
    // A browser that cannot make objects.
    browser.Table().createobject = nullptr;
    Initialize();
    npbrowser::Instance* in = browser.New(kDoubleMime, {});
    ASSERT_TRUE(in);
    NPError e = NPERR_NO_ERROR;
    EXPECT_FALSE(browser.Scriptable(in, &e));
    EXPECT_EQ(e, NPERR_GENERIC_ERROR);
}

TEST_F(NpShell, PageEventsReachThePageWindowsFunctions) {
    Initialize();
    npbrowser::Instance* in = browser.New(kDoubleMime, {});
    ASSERT_TRUE(in);
    NPObject* o = browser.Scriptable(in);
    ASSERT_TRUE(o);
    // The page answers with a text, which the plug-in releases, and sets a property
    // of the plug-in while it runs, as pages answer page events.
    browser.OnPage("Changed", [&](npbrowser::Instance&, const std::vector<npbrowser::Value>&,
                                  NPVariant* result) {
        NPVariant yes;
        yes.type = NPVariantType_Bool;
        yes.value.boolValue = true;
        // Setting a property from inside Fire re-enters the plug-in while its Invoke is still
        // running, so the shell must allow nested calls on one object.
        EXPECT_TRUE(browser.Set(o, "Flag", yes));
        *result = browser.String("answer");
        return true;
    });
    NPVariant what = browser.String("size");
    NPVariant r;
    ASSERT_TRUE(browser.Invoke(o, "Fire", {what, Int(7)}, &r));
    // Fire returns what CallPage reports, so true means that the page's function ran.
    EXPECT_TRUE(r.value.boolValue);
    ASSERT_EQ(browser.Calls().size(), 1u);
    // This refers into the browser's list of calls, so the checks on it come before ClearCalls.
    const npbrowser::Browser::Call& call = browser.Calls()[0];
    EXPECT_EQ(call.instance, in);
    EXPECT_EQ(call.name, "Changed");
    ASSERT_EQ(call.args.size(), 2u);
    EXPECT_EQ(call.args[0].s, "size");
    EXPECT_EQ(call.args[1].i, 7);
    EXPECT_TRUE(Flag(o, "Flag"));
    // A page without the function: the call fails in the browser.
    browser.OnPage("Changed", nullptr);
    browser.ClearCalls();
    // Invoke succeeds even though the page has no such function, because Fire counts as handled
    // either way. The attempt is still recorded.
    ASSERT_TRUE(browser.Invoke(o, "Fire", {}, &r));
    EXPECT_EQ(browser.Calls().size(), 1u);
    browser.Release(&what);
    browser.Release(o);
}

// The wrapped window of an instance: the layer's handle the double answers.
HWND Wrapped(npbrowser::Browser& b, NPObject* o) {
    NPVariant v;
    // Going through uint32_t keeps a handle with its top bit set from being sign-extended to 64
    // bits.
    return b.Get(o, "Window", &v) && v.type == NPVariantType_Int32
               ? (HWND)(uintptr_t)(uint32_t)v.value.intValue
               : nullptr;
}

TEST_F(NpShell, AWrappedWindowFollowsItsRecordAndPostsWakeTheGLibLoop) {
    Initialize();
    npbrowser::Instance* in = browser.New(kDoubleMime, {});
    ASSERT_TRUE(in);
    NPObject* o = browser.Scriptable(in);
    ASSERT_TRUE(o);
    ASSERT_EQ(browser.SetWindow(in, 0x7A11, 10, 20, 200, 100), NPERR_NO_ERROR);
    HWND h = Wrapped(browser, o);
    ASSERT_TRUE(h);
    // The wrapper must lead back to the number the browser passed in.
    EXPECT_EQ(xeport::ForeignWindowNative(h), 0x7A11u);
    EXPECT_EQ(Number(o, "Width"), 200);
    EXPECT_EQ(Number(o, "Height"), 100);
    EXPECT_EQ(Number(o, "Toolkit"), NPNVGtk2);
    EXPECT_FALSE(Flag(o, "XDisplay")) << "no X display headless";
    // Taken as a baseline, since attaching may already have caused size messages; only the
    // difference counts below.
    const int sizes = Number(o, "Sizes");

    // The native side's resize, from another thread as the display's would come.
    std::thread([h] { EXPECT_TRUE(xeport::SetForeignWindowSize(h, 320, 160)); }).join();
    // The resize takes effect once this thread's loop has handled it, so the test runs the loop
    // until the new width shows.
    EXPECT_TRUE(browser.RunUntil([&] { return Number(o, "Width") == 320; }));
    EXPECT_EQ(Number(o, "Height"), 160);
    // Exactly one more WM_SIZE: a single native resize must not be reported twice.
    EXPECT_EQ(Number(o, "Sizes"), sizes + 1);
    RECT r;
    ASSERT_TRUE(GetWindowRect(h, &r));
    // Only the size was changed, so the position given to SetWindow must survive.
    EXPECT_EQ(r.left, 10) << "it stays where the native window is";
    EXPECT_EQ(r.top, 20);

    ExpectPostRunsFromTheLoop(o);

    // A layer timer comes due in the loop with nothing else to wake it.
    NPVariant ignored;
    ASSERT_TRUE(browser.Invoke(o, "Tick", {}, &ignored));
    EXPECT_TRUE(browser.RunUntil([&] { return Number(o, "Ticks") == 1; }));
    // Keeps the loop going so a repeating timer could fire again. The count stays at 1 because
    // OwnProc kills the timer at its first tick.
    browser.RunFor(100);
    EXPECT_EQ(Number(o, "Ticks"), 1);
    // The instance itself is left to TearDown's Shutdown, which has to end it for made and ended
    // to agree.
    browser.Release(o);
}

} // namespace
