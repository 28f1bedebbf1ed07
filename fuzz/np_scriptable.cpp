// Page script's calls on a browser plug-in's scriptable object: any identifier (the
// edition's names, other names, integer identifiers, values that are no identifier
// at all), any argument count and any variants (every tag, texts of any length
// without terminator, objects or none) into Invoke, GetProperty and SetProperty of
// the shell's double in our test browser. Nothing may crash, an unknown identifier
// answers false, and nothing of the browser's memory may stay behind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <xeport/foreign.h>

#include "tests/plugin_npshell/double/XeNpDouble.h"
#include "fuzz_input.h"
#include "npbrowser.h"

namespace {

const char* const kNames[] = {"Echo",     "Add",    "Fire",    "Post",     "Tick",    "Text",
                              "Number",   "Flag",   "Sizes",   "Width",    "Height",  "Hooked",
                              "Delivered", "Attaches", "Window", "Clicked", "Toolkit", "XDisplay",
                              "Ticks",    "Nothing", "echo",   "TEXT",     ""};
constexpr size_t kKnown = 19; // the double's names come first

struct Page {
    npbrowser::Browser browser;
    npbrowser::Instance* instance = nullptr;
    NPObject* object = nullptr;
    size_t blocks = 0;
    Page() {
        browser.Use({NP_Initialize, NP_Shutdown, NP_GetEntryPoints, NP_GetMIMEDescription, NP_GetValue});
        if (browser.Initialize() != NPERR_NO_ERROR) std::abort();
        instance = browser.New("application/x-kestrova-npshell-double", {});
        object = instance ? browser.Scriptable(instance) : nullptr;
        if (!object) std::abort();
        blocks = browser.AuditNow().blocks;
    }
};

Page& P() {
    static Page* page = new Page;
    return *page;
}

// An identifier and whether it is one of the double's names.
NPIdentifier PickId(FuzzReader& r, bool* known) {
    Page& p = P();
    const uint8_t kind = r.byte();
    *known = false;
    switch (kind % 4) {
    case 0:
    case 1: {
        const size_t i = r.byte() % std::size(kNames);
        *known = i < kKnown;
        return p.browser.Id(kNames[i]);
    }
    case 2:
        return p.browser.IntId((int32_t)r.word());
    default:
        // Never looked into: the shell only compares identifiers.
        return reinterpret_cast<NPIdentifier>((uintptr_t)r.word() << 4);
    }
}

NPVariant PickVariant(FuzzReader& r) {
    Page& p = P();
    NPVariant v;
    std::memset(&v, 0, sizeof v);
    v.type = (NPVariantType)(r.byte() % 8);
    switch (v.type) {
    case NPVariantType_Bool:
        v.value.boolValue = r.byte() & 1;
        break;
    case NPVariantType_Int32:
        v.value.intValue = (int32_t)((uint32_t)r.word() | (uint32_t)r.word() << 16);
        break;
    case NPVariantType_Double: {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= (uint64_t)r.byte() << (8 * i);
        std::memcpy(&v.value.doubleValue, &bits, sizeof bits);
        break;
    }
    case NPVariantType_String: {
        const std::string bytes = r.bytes(40);
        if (bytes.empty() && (r.byte() & 1)) break; // no characters at all
        v = p.browser.String(bytes);
        break;
    }
    case NPVariantType_Object: {
        const uint8_t which = r.byte() % 3;
        v.value.objectValue = which == 0 ? nullptr : which == 1 ? p.object : p.instance->page;
        break;
    }
    default:
        break;
    }
    return v;
}

void Forget(NPVariant& v) {
    if (v.type == NPVariantType_String) P().browser.Release(&v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Page& p = P();
    NPObject* o = p.object;
    FuzzReader r{data, size};
    for (int op = 0; op < 32 && r.more(); ++op) {
        const uint8_t what = r.byte() % 3;
        bool known = false;
        const NPIdentifier id = PickId(r, &known);
        const uint32_t count = what == 0 ? r.byte() % 8 : 1;
        // Exactly as many as given, so that reading past the count shows.
        std::unique_ptr<NPVariant[]> args(count ? new NPVariant[count] : nullptr);
        for (uint32_t i = 0; i < count; ++i) args[i] = PickVariant(r);
        NPVariant result;
        std::memset(&result, 0, sizeof result);
        result.type = NPVariantType_Void;
        bool answered = false;
        if (what == 0)
            answered = o->_class->invoke(o, id, args.get(), count, &result);
        else if (what == 1)
            answered = o->_class->getProperty(o, id, &result);
        else
            answered = o->_class->setProperty(o, id, &args[0]);
        if (answered && !known) std::abort(); // an unknown name is never answered
        p.browser.Release(&result);
        for (uint32_t i = 0; i < count; ++i) Forget(args[i]);
    }
    // What Post left for the thread, and what Fire left with the page.
    xeport::PumpHostLoop();
    p.browser.ClearCalls();
    const npbrowser::Audit audit = p.browser.AuditNow();
    if (audit.blocks != p.blocks || !audit.faults.empty()) std::abort();
    return 0;
}
