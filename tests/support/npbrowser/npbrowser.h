// A browser of our own for plug-in tests: it loads a plug-in file (or takes the
// exports of a plug-in linked into the program), hands it a browser table of its
// own, makes instances with embed parameters, gives them windows (an X11 window
// under the test's Xvfb, or any id headless), reaches their scriptable objects by
// their class, and plays the page: a window object whose global functions are the
// test's handlers, every call recorded. It counts the memory and the objects it
// hands out, so that what a plug-in leaves behind shows at NP_Shutdown, and runs the
// thread's GLib loop with bounded waits. One browser at a time per process.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/NpShell/xe_npapi.h"

namespace npbrowser {

// A copy of a variant as the page or the test saw it.
struct Value {
    NPVariantType type = NPVariantType_Void;
    bool b = false;
    int32_t i = 0;
    double d = 0;
    std::string s;
    NPObject* o = nullptr;

    static Value Of(const NPVariant& v);
};

// The plug-in's exports.
struct Exports {
    NP_InitializeFunc initialize = nullptr;
    NP_ShutdownFunc shutdown = nullptr;
    NP_GetEntryPointsFunc getEntryPoints = nullptr;
    NP_GetMIMEDescriptionFunc mimeDescription = nullptr;
    NP_GetValueFunc getValue = nullptr;
};

class Browser;

// One embedded element.
struct Instance {
    NPP_t npp{};
    Browser* browser = nullptr;
    NPObject* page = nullptr; // the page's window object, one reference the browser's
    NPWindow window{};
    NPSetWindowCallbackStruct wsInfo{};
};

// What the browser still holds for the plug-in: blocks of its memory, objects, and
// the faults it saw (a block freed twice, an object released once too often).
struct Audit {
    size_t blocks = 0;
    size_t objects = 0;
    std::vector<std::string> faults;
};

class Browser {
public:
    Browser();
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Loads a plug-in library; empty when done, else why not.
    std::string Load(const std::string& path);
    // Or takes the exports of a plug-in linked into the program.
    void Use(const Exports& exports) { m_exports = exports; }
    const Exports& Plugin() const { return m_exports; }

    // The browser's table as it is handed over; a test may change its size and
    // version before NP_Initialize.
    NPNetscapeFuncs& Table() { return m_table; }
    NPPluginFuncs& Callbacks() { return m_callbacks; }
    NPError Initialize();
    // NP_Shutdown, then what the plug-in left behind.
    NPError Shutdown(Audit* audit = nullptr);
    Audit AuditNow() const;

    // NPP_New with embed parameters (NP_EMBED); null with the error when refused.
    Instance* New(const char* mime, const std::vector<std::pair<std::string, std::string>>& params,
                  NPError* error = nullptr);
    // NPP_SetWindow with a window id (an X11 window, or any number headless) at a
    // place in the page.
    NPError SetWindow(Instance* instance, uintptr_t window, int x, int y, uint32_t width,
                      uint32_t height);
    // NPP_Destroy; the instance is gone afterwards.
    NPError Destroy(Instance* instance);
    // The scriptable object (NPP_GetValue 15), with one reference for the caller.
    NPObject* Scriptable(Instance* instance, NPError* error = nullptr);

    // The browser's identifiers (the same for the same name, as a browser's are).
    NPIdentifier Id(const std::string& name);
    NPIdentifier IntId(int32_t value);
    // Calls on an object through its class; results are the caller's to release.
    bool Invoke(NPObject* o, const std::string& name, const std::vector<NPVariant>& args,
                NPVariant* result);
    bool InvokeDefault(NPObject* o, const std::vector<NPVariant>& args, NPVariant* result);
    bool Get(NPObject* o, const std::string& name, NPVariant* result);
    bool Set(NPObject* o, const std::string& name, const NPVariant& value);
    void Release(NPVariant* v);
    void Release(NPObject* o);
    uint32_t References(NPObject* o) const;
    // Whether the block lies in the browser's memory, as handed out and not freed.
    bool Owns(const void* block) const;

    // A string argument in the browser's memory (released with Release).
    NPVariant String(const std::string& text);

    // The page's global functions: a handler gets the instance, the arguments and
    // the result slot; a function without handler fails, as a missing page
    // function does. Every call is recorded, handled or not. An empty handler takes
    // the function away.
    using Handler = std::function<bool(Instance&, const std::vector<Value>& args, NPVariant* result)>;
    void OnPage(const std::string& name, Handler handler) {
        if (handler)
            m_handlers[name] = std::move(handler);
        else
            m_handlers.erase(name);
    }
    struct Call {
        Instance* instance;
        std::string name;
        std::vector<Value> args;
    };
    const std::vector<Call>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

    // What NPNVxDisplay answers (an Xlib display), null headless.
    void SetXDisplay(void* display) { m_xDisplay = display; }

    // The thread's GLib loop until the condition holds, at most ms (each wait in it
    // bounded); whether it holds.
    bool RunUntil(const std::function<bool()>& done, int ms = 10000);
    // The loop for a while.
    void RunFor(int ms);

private:
    friend struct Glue;
    void* m_library = nullptr;
    Exports m_exports;
    NPNetscapeFuncs m_table{};
    NPPluginFuncs m_callbacks{};
    void* m_xDisplay = nullptr;
    std::map<std::string, Handler> m_handlers;
    std::vector<Call> m_calls;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

} // namespace npbrowser
