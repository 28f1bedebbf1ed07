// The test browser: its table, its memory and objects, the page and the GLib loop.
#include "npbrowser.h"

#include <dlfcn.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace npbrowser {

namespace {

// Plays the browser's side of the NPAPI plug-in interface inside a test process. Load opens a
// plug-in library, Initialize hands it the function table built in the constructor, and New,
// SetWindow and Destroy drive its instances. Calls from the plug-in arrive in Glue's static
// functions, which have no browser argument and so find it through this pointer, set by the
// constructor and cleared by the destructor. Script calls on the page object are recorded and
// passed to the test's handlers. Memory blocks and objects are entered in a process-wide ledger,
// which AuditNow reads to show what was not given back.
Browser* g_current = nullptr;

// Identifiers live as long as the process, as a browser's do.
struct Ident {
    // Tells which of the next two fields counts: a string identifier leaves value at 0, an integer
    // one leaves name empty.
    bool isString;
    std::string name;
    int32_t value;
};
// One Ident is kept per distinct name, so two lookups of the same name give the same pointer and
// identifiers can be compared as pointers. The map is allocated and not deleted, which keeps the
// pointers valid even while statics are being destroyed.
std::unordered_map<std::string, Ident*>& StringIds() {
    static auto* ids = new std::unordered_map<std::string, Ident*>;
    return *ids;
}
std::unordered_map<int32_t, Ident*>& IntIds() {
    static auto* ids = new std::unordered_map<int32_t, Ident*>;
    return *ids;
}

// Blocks and objects are entered when handed out and erased when freed, so what remains is still
// held by someone. Misuse is noted in faults as text instead of being carried out. The ledger
// outlives a Browser: a second one in the same process starts with whatever the first left in it.
struct Ledger {
    std::unordered_set<const void*> blocks;
    std::unordered_set<const NPObject*> objects;
    std::vector<std::string> faults;
};
Ledger& L() {
    static auto* ledger = new Ledger;
    return *ledger;
}

// The page's window object: its calls go to the test's handlers.
struct PageObject : NPObject {
    // Null until New sets it and again once the instance is destroyed. The plug-in may keep a
    // reference to the page beyond that point, and PageInvoke refuses calls while this is null.
    Instance* owner;
};

} // namespace

// Strings are copied by their stated length, since an NPString need not end in a zero byte. An
// object is only a borrowed pointer: no reference is taken, so it is good only as long as someone
// else holds the object. Void and null carry nothing but their type.
Value Value::Of(const NPVariant& v) {
    Value out;
    out.type = v.type;
    switch (v.type) {
    case NPVariantType_Bool:
        out.b = v.value.boolValue;
        break;
    case NPVariantType_Int32:
        out.i = v.value.intValue;
        break;
    case NPVariantType_Double:
        out.d = v.value.doubleValue;
        break;
    case NPVariantType_String:
        if (v.value.stringValue.UTF8Characters)
            out.s.assign(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
        break;
    case NPVariantType_Object:
        out.o = v.value.objectValue;
        break;
    default:
        break;
    }
    return out;
}

// The browser's entries: static functions over the current browser.
struct Glue {
    static void* MemAlloc(uint32_t size) {
        // A request for 0 bytes still takes 1, because malloc(0) may return null and the caller
        // would read that as a failed allocation.
        void* p = std::malloc(size ? size : 1);
        if (p) L().blocks.insert(p);
        return p;
    }
    static void MemFree(void* p) {
        if (!p) return;
        // Erasing first decides whether the free may happen: a second free of the same pointer, or
        // one of a block from another allocator, finds no entry, becomes a fault and never reaches
        // std::free.
        if (!L().blocks.erase(p)) {
            L().faults.push_back("a block freed that the browser does not hold");
            return;
        }
        std::free(p);
    }
    static uint32_t MemFlush(uint32_t) { return 0; }

    static NPIdentifier GetStringIdentifier(const NPUTF8* name) {
        if (!name) return nullptr;
        // The reference is to the map's own slot. A new name creates it as null, and the next line
        // fills it in place, with no second lookup.
        Ident*& id = StringIds()[name];
        if (!id) id = new Ident{true, name, 0};
        return id;
    }
    static void GetStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* ids) {
        for (int32_t i = 0; i < count; ++i) ids[i] = GetStringIdentifier(names[i]);
    }
    static NPIdentifier GetIntIdentifier(int32_t value) {
        Ident*& id = IntIds()[value];
        if (!id) id = new Ident{false, {}, value};
        return id;
    }
    static bool IdentifierIsString(NPIdentifier id) {
        return id && static_cast<Ident*>(id)->isString;
    }
    static NPUTF8* UTF8FromIdentifier(NPIdentifier id) {
        if (!IdentifierIsString(id)) return nullptr;
        const std::string& name = static_cast<Ident*>(id)->name;
        // The copy comes from MemAlloc, with one byte more for the closing zero, so the caller
        // owes a memfree. A name of 4 characters takes a block of 5, which stays in the audit
        // until freed.
        auto* out = static_cast<NPUTF8*>(MemAlloc((uint32_t)name.size() + 1));
        if (out) std::memcpy(out, name.c_str(), name.size() + 1);
        return out;
    }
    static int32_t IntFromIdentifier(NPIdentifier id) {
        return id && !static_cast<Ident*>(id)->isString ? static_cast<Ident*>(id)->value : 0;
    }

    static NPObject* CreateObject(NPP npp, NPClass* cls) {
        if (!cls) return nullptr;
        // A class with its own allocate may return a larger object that begins with an NPObject,
        // as PageAllocate does. Class pointer and count are set here afterwards, so allocate need
        // not fill them. The caller owns the first reference.
        NPObject* o = cls->allocate ? cls->allocate(npp, cls)
                                    : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
        if (!o) return nullptr;
        o->_class = cls;
        o->referenceCount = 1;
        L().objects.insert(o);
        return o;
    }
    static NPObject* RetainObject(NPObject* o) {
        if (!o) return nullptr;
        if (!L().objects.count(o)) {
            L().faults.push_back("an object retained that the browser does not know");
            return o;
        }
        ++o->referenceCount;
        return o;
    }
    static void ReleaseObject(NPObject* o) {
        if (!o) return;
        // The ledger is asked before the count is read, so an object already freed and erased is
        // not touched through its stale pointer.
        if (!L().objects.count(o) || o->referenceCount == 0) {
            L().faults.push_back("an object released that the browser does not hold");
            return;
        }
        if (--o->referenceCount) return;
        // The entry goes before deallocate runs. If the class releases the same object again from
        // there, that is recorded as a fault and does not start a second deallocation.
        L().objects.erase(o);
        if (o->_class && o->_class->deallocate)
            o->_class->deallocate(o);
        else
            std::free(o);
    }

    static bool Invoke(NPP, NPObject* o, NPIdentifier name, const NPVariant* args, uint32_t count,
                       NPVariant* result) {
        // A class may leave out any of its entries, so object, class and entry are tested in turn
        // and a missing one answers false. The property and method functions below follow the same
        // pattern.
        return o && o->_class && o->_class->invoke && o->_class->invoke(o, name, args, count, result);
    }
    static bool InvokeDefault(NPP, NPObject* o, const NPVariant* args, uint32_t count,
                              NPVariant* result) {
        return o && o->_class && o->_class->invokeDefault &&
               o->_class->invokeDefault(o, args, count, result);
    }
    // No script is run here: a plug-in that asks for an evaluation is told it failed, and the
    // result is left as it was.
    static bool Evaluate(NPP, NPObject*, NPString*, NPVariant*) { return false; }
    static bool GetProperty(NPP, NPObject* o, NPIdentifier name, NPVariant* result) {
        return o && o->_class && o->_class->getProperty && o->_class->getProperty(o, name, result);
    }
    static bool SetProperty(NPP, NPObject* o, NPIdentifier name, const NPVariant* value) {
        return o && o->_class && o->_class->setProperty && o->_class->setProperty(o, name, value);
    }
    static bool RemoveProperty(NPP, NPObject* o, NPIdentifier name) {
        return o && o->_class && o->_class->removeProperty && o->_class->removeProperty(o, name);
    }
    static bool HasProperty(NPP, NPObject* o, NPIdentifier name) {
        return o && o->_class && o->_class->hasProperty && o->_class->hasProperty(o, name);
    }
    static bool HasMethod(NPP, NPObject* o, NPIdentifier name) {
        return o && o->_class && o->_class->hasMethod && o->_class->hasMethod(o, name);
    }
    // Gives back what the variant owns, a string block or one object reference, then turns it into
    // void. Releasing the same variant twice is therefore harmless, while releasing a bitwise copy
    // of it as well would be a second release of the same value.
    static void ReleaseVariantValue(NPVariant* v) {
        if (!v) return;
        if (v->type == NPVariantType_String)
            MemFree(const_cast<NPUTF8*>(v->value.stringValue.UTF8Characters));
        else if (v->type == NPVariantType_Object)
            ReleaseObject(v->value.objectValue);
        v->type = NPVariantType_Void;
        v->value.objectValue = nullptr;
    }
    static void SetException(NPObject*, const NPUTF8*) {}
    static void Status(NPP, const char*) {}
    static const char* UserAgent(NPP) { return "Kestrova test browser"; }

    static NPError GetValue(NPP npp, NPNVariable variable, void* value) {
        Browser* b = g_current;
        if (!value || !b) return NPERR_INVALID_PARAM;
        switch (variable) {
        case NPNVxDisplay:
            // Without a display set on the browser the plug-in gets an error and its output is
            // left unwritten.
            if (!b->m_xDisplay) return NPERR_GENERIC_ERROR;
            *static_cast<void**>(value) = b->m_xDisplay;
            return NPERR_NO_ERROR;
        case NPNVToolkit:
            *static_cast<NPNToolkitType*>(value) = NPNVGtk2;
            return NPERR_NO_ERROR;
        case NPNVjavascriptEnabledBool:
        case NPNVSupportsXEmbedBool:
            *static_cast<NPBool*>(value) = 1;
            return NPERR_NO_ERROR;
        case NPNVWindowNPObject: {
            // ndata was pointed at the Instance by New before the plug-in saw the NPP. A plug-in
            // that overwrites ndata with its own data would break this cast.
            auto* instance = npp ? static_cast<Instance*>(npp->ndata) : nullptr;
            // The plug-in receives a reference of its own, taken by RetainObject, and must release
            // it; otherwise the page object outlives the instance and shows up in the audit.
            if (!instance || !instance->page) return NPERR_GENERIC_ERROR;
            *static_cast<NPObject**>(value) = RetainObject(instance->page);
            return NPERR_NO_ERROR;
        }
        default:
            return NPERR_GENERIC_ERROR;
        }
    }

    // The page's window object.
    static NPObject* PageAllocate(NPP, NPClass*) {
        auto* p = static_cast<PageObject*>(std::malloc(sizeof(PageObject)));
        if (p) p->owner = nullptr;
        return p;
    }
    static void PageDeallocate(NPObject* o) { std::free(o); }
    // Claims any string name as a method, whether or not a handler exists, so that a call for an
    // unknown name still reaches PageInvoke and is recorded.
    static bool PageHasMethod(NPObject*, NPIdentifier name) { return IdentifierIsString(name); }
    static bool PageInvoke(NPObject* o, NPIdentifier name, const NPVariant* args, uint32_t count,
                           NPVariant* result) {
        Browser* b = g_current;
        auto* page = static_cast<PageObject*>(o);
        if (!b || !IdentifierIsString(name) || !page->owner) return false;
        Browser::Call call{page->owner, static_cast<Ident*>(name)->name, {}};
        for (uint32_t i = 0; i < count; ++i) call.args.push_back(Value::Of(args[i]));
        // Recorded before the handler is looked up, so a test can also see calls that nobody
        // handled and that answer false.
        b->m_calls.push_back(call);
        auto it = b->m_handlers.find(call.name);
        if (it == b->m_handlers.end()) return false;
        // The result is void before the handler runs, so one that only returns true yields a valid
        // value.
        result->type = NPVariantType_Void;
        // A copy: a handler may set another handler meanwhile.
        const Browser::Handler handler = it->second;
        return handler(*page->owner, call.args, result);
    }
    static NPClass& PageClass() {
        static NPClass cls = {1,       PageAllocate, PageDeallocate, nullptr, PageHasMethod,
                              PageInvoke, nullptr,   nullptr,        nullptr, nullptr,
                              nullptr,    nullptr,   nullptr};
        return cls;
    }
};

Browser::Browser() {
    g_current = this;
    NPNetscapeFuncs& t = m_table;
    t.size = sizeof(NPNetscapeFuncs);
    // The major version sits in the high byte and the minor in the low one: 0 and 27 give 27.
    t.version = (0 << 8) | 27;
    t.status = Glue::Status;
    t.uagent = Glue::UserAgent;
    t.memalloc = Glue::MemAlloc;
    t.memfree = Glue::MemFree;
    t.memflush = Glue::MemFlush;
    t.getvalue = Glue::GetValue;
    t.getstringidentifier = Glue::GetStringIdentifier;
    t.getstringidentifiers = Glue::GetStringIdentifiers;
    t.getintidentifier = Glue::GetIntIdentifier;
    t.identifierisstring = Glue::IdentifierIsString;
    t.utf8fromidentifier = Glue::UTF8FromIdentifier;
    t.intfromidentifier = Glue::IntFromIdentifier;
    t.createobject = Glue::CreateObject;
    t.retainobject = Glue::RetainObject;
    t.releaseobject = Glue::ReleaseObject;
    t.invoke = Glue::Invoke;
    t.invokeDefault = Glue::InvokeDefault;
    t.evaluate = Glue::Evaluate;
    t.getproperty = Glue::GetProperty;
    t.setproperty = Glue::SetProperty;
    t.removeproperty = Glue::RemoveProperty;
    t.hasproperty = Glue::HasProperty;
    t.hasmethod = Glue::HasMethod;
    t.releasevariantvalue = Glue::ReleaseVariantValue;
    t.setexception = Glue::SetException;
    m_callbacks.size = sizeof(NPPluginFuncs);
}

// Instances go first, newest to oldest, while the library is still mapped, because Destroy calls
// into its code. The current pointer is cleared last, since the plug-in may call back through the
// table until then. NP_Shutdown is not called from here; that is Shutdown's part.
Browser::~Browser() {
    while (!m_instances.empty()) Destroy(m_instances.back().get());
    if (m_library) dlclose(m_library);
    g_current = nullptr;
}

// Returns an empty string on success, otherwise the reason. RTLD_NOW resolves the library's
// functions at once, so an unresolved one fails here and not in the middle of a test.
// NP_GetEntryPoints and NP_GetValue may be absent; the other three exports are required.
std::string Browser::Load(const std::string& path) {
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        const char* why = dlerror();
        return why ? why : "dlopen failed";
    }
    m_exports.initialize = reinterpret_cast<NP_InitializeFunc>(dlsym(m_library, "NP_Initialize"));
    m_exports.shutdown = reinterpret_cast<NP_ShutdownFunc>(dlsym(m_library, "NP_Shutdown"));
    m_exports.getEntryPoints =
        reinterpret_cast<NP_GetEntryPointsFunc>(dlsym(m_library, "NP_GetEntryPoints"));
    m_exports.mimeDescription =
        reinterpret_cast<NP_GetMIMEDescriptionFunc>(dlsym(m_library, "NP_GetMIMEDescription"));
    m_exports.getValue = reinterpret_cast<NP_GetValueFunc>(dlsym(m_library, "NP_GetValue"));
    if (!m_exports.initialize || !m_exports.shutdown || !m_exports.mimeDescription)
        return "the library lacks a plug-in export";
    return {};
}

// Needs a successful Load. The plug-in fills m_callbacks during this call, so New, SetWindow,
// Destroy and Scriptable depend on it having succeeded.
NPError Browser::Initialize() {
    return m_exports.initialize(&m_table, &m_callbacks);
}

NPError Browser::Shutdown(Audit* audit) {
    while (!m_instances.empty()) Destroy(m_instances.back().get());
    // Comes after the last instance is gone and before the audit, so that what the plug-in frees
    // while shutting down is not counted as left over.
    const NPError e = m_exports.shutdown();
    if (audit) *audit = AuditNow();
    return e;
}

Audit Browser::AuditNow() const {
    Audit a;
    a.blocks = L().blocks.size();
    a.objects = L().objects.size();
    a.faults = L().faults;
    return a;
}

// The page object and ndata are ready before newp, because the plug-in may ask for its window
// object from inside that call. The instance joins m_instances only on success. The browser owns
// it, and the returned pointer is good until Destroy.
Instance* Browser::New(const char* mime,
                       const std::vector<std::pair<std::string, std::string>>& params,
                       NPError* error) {
    auto instance = std::make_unique<Instance>();
    instance->browser = this;
    instance->npp.ndata = instance.get();
    NPObject* page = Glue::CreateObject(&instance->npp, &Glue::PageClass());
    static_cast<PageObject*>(page)->owner = instance.get();
    instance->page = page;
    std::vector<char*> names, values;
    for (const auto& [n, v] : params) {
        // These pointers refer to the caller's strings without copying, so they hold only as long
        // as params does.
        names.push_back(const_cast<char*>(n.c_str()));
        values.push_back(const_cast<char*>(v.c_str()));
    }
    const NPError e = m_callbacks.newp(const_cast<char*>(mime), &instance->npp, NP_EMBED,
                                       (int16_t)names.size(), names.data(), values.data(), nullptr);
    if (error) *error = e;
    if (e != NPERR_NO_ERROR) {
        // The plug-in may have retained the page before failing. Clearing the owner keeps such a
        // reference from leading to the Instance, which is freed on return.
        static_cast<PageObject*>(page)->owner = nullptr;
        Glue::ReleaseObject(page);
        return nullptr;
    }
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
}

NPError Browser::SetWindow(Instance* instance, uintptr_t window, int x, int y, uint32_t width,
                           uint32_t height) {
    // The structure lives in the Instance, not on the stack, so a plug-in that keeps the pointer
    // can still read it after the call.
    NPWindow& w = instance->window;
    w.window = reinterpret_cast<void*>(window);
    w.x = x;
    w.y = y;
    w.width = width;
    w.height = height;
    // NPRect runs top, left, bottom, right, so height comes before width: a window 300 wide and
    // 200 high gives {0, 0, 200, 300}. The fields have 16 bits, while width and height above keep
    // 32.
    w.clipRect = NPRect{0, 0, (uint16_t)height, (uint16_t)width};
    w.type = NPWindowTypeWindow;
    instance->wsInfo.type = 1;
    instance->wsInfo.display = m_xDisplay;
    w.ws_info = &instance->wsInfo;
    return m_callbacks.setwindow(&instance->npp, &w);
}

// The plug-in's destroy runs first, with the page still answering its calls. Then the page loses
// its owner and the browser's reference, and erasing the entry frees the Instance, so the caller's
// pointer is dead on return.
NPError Browser::Destroy(Instance* instance) {
    NPSavedData* saved = nullptr;
    const NPError e = m_callbacks.destroy(&instance->npp, &saved);
    static_cast<PageObject*>(instance->page)->owner = nullptr;
    Glue::ReleaseObject(instance->page);
    for (auto it = m_instances.begin(); it != m_instances.end(); ++it)
        if (it->get() == instance) {
            m_instances.erase(it);
            break;
        }
    return e;
}

// Null on any error. By NPAPI convention the plug-in hands over a reference with the object, which
// the caller gives back through Release.
NPObject* Browser::Scriptable(Instance* instance, NPError* error) {
    NPObject* o = nullptr;
    const NPError e = m_callbacks.getvalue(&instance->npp, NPPVpluginScriptableNPObject, &o);
    if (error) *error = e;
    return e == NPERR_NO_ERROR ? o : nullptr;
}

NPIdentifier Browser::Id(const std::string& name) {
    return Glue::GetStringIdentifier(name.c_str());
}

NPIdentifier Browser::IntId(int32_t value) {
    return Glue::GetIntIdentifier(value);
}

bool Browser::Invoke(NPObject* o, const std::string& name, const std::vector<NPVariant>& args,
                     NPVariant* result) {
    // Set to void first, so the caller may read or release the result even when the object has no
    // such method and nothing was written.
    result->type = NPVariantType_Void;
    return Glue::Invoke(nullptr, o, Id(name), args.data(), (uint32_t)args.size(), result);
}

bool Browser::InvokeDefault(NPObject* o, const std::vector<NPVariant>& args, NPVariant* result) {
    result->type = NPVariantType_Void;
    return Glue::InvokeDefault(nullptr, o, args.data(), (uint32_t)args.size(), result);
}

bool Browser::Get(NPObject* o, const std::string& name, NPVariant* result) {
    result->type = NPVariantType_Void;
    return Glue::GetProperty(nullptr, o, Id(name), result);
}

bool Browser::Set(NPObject* o, const std::string& name, const NPVariant& value) {
    return Glue::SetProperty(nullptr, o, Id(name), &value);
}

void Browser::Release(NPVariant* v) {
    Glue::ReleaseVariantValue(v);
}

void Browser::Release(NPObject* o) {
    Glue::ReleaseObject(o);
}

// The ledger is checked before the object is read, so a test may ask about a pointer whose object
// is already gone and get 0.
uint32_t Browser::References(NPObject* o) const {
    return L().objects.count(o) ? o->referenceCount : 0;
}

bool Browser::Owns(const void* block) const {
    return L().blocks.count(block) != 0;
}

// The characters are a ledger block without a closing zero, so the length must be used. Passing
// the variant to a call does not release it; the owner does that with Release, or the block stays
// in the audit.
NPVariant Browser::String(const std::string& text) {
    NPVariant v;
    auto* chars = static_cast<NPUTF8*>(Glue::MemAlloc((uint32_t)text.size()));
    if (!text.empty()) std::memcpy(chars, text.data(), text.size());
    v.type = NPVariantType_String;
    v.value.stringValue.UTF8Characters = chars;
    v.value.stringValue.UTF8Length = (uint32_t)text.size();
    return v;
}

// The blocking iteration would sleep until some source is ready; the 5 ms tick wakes it so that
// done and the deadline are looked at again. The final done() counts a condition met just as time
// ran out. As done is called again after it first answers true, it must give the same answer when
// repeated.
bool Browser::RunUntil(const std::function<bool()>& done, int ms) {
    // A tick that bounds every wait of the loop.
    GSource* tick = g_timeout_source_new(5);
    g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr,
                          nullptr);
    g_source_attach(tick, g_main_context_default());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(g_main_context_default(), TRUE);
    g_source_destroy(tick);
    g_source_unref(tick);
    return done();
}

void Browser::RunFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition itself ends the wait after ms; the extra second only keeps the deadline from
    // cutting in first.
    RunUntil([&] { return std::chrono::steady_clock::now() >= end; }, ms + 1000);
}

} // namespace npbrowser
