// The browser plug-in shell both editions share: the module's exports, the table of
// callbacks handed to the browser, the copy of the browser's table with the calls
// made through it, the scriptable object of every instance, and the host loop that
// runs the layer's messages in the browser's GLib loop. An edition brings its
// instance class (XeNpInstance) and its description (XeNpThisEdition).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/NpShell/xe_npapi.h"

// The module's exports (the only symbols a plug-in shows).
#define XE_NP_EXPORT __attribute__((visibility("default")))
extern "C" {
XE_NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* plugin);
XE_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser, NPPluginFuncs* plugin);
XE_NP_EXPORT NPError NP_Shutdown(void);
XE_NP_EXPORT const char* NP_GetMIMEDescription(void);
XE_NP_EXPORT NPError NP_GetValue(void* future, NPPVariable variable, void* value);
}

// ---- the browser's functions, through the table NP_Initialize copied --------------

// Each answers nothing (null, false, an error) while the browser gave no table or
// no entry.
void* NPN_MemAlloc(uint32_t size);
NPError NPN_GetValue(NPP npp, NPNVariable variable, void* value);
NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name);
NPObject* NPN_CreateObject(NPP npp, NPClass* aClass);
NPObject* NPN_RetainObject(NPObject* obj);
void NPN_ReleaseObject(NPObject* obj);
bool NPN_Invoke(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                uint32_t argCount, NPVariant* result);
void NPN_ReleaseVariantValue(NPVariant* variant);

// ---- names of the script surface --------------------------------------------------

// Names turned into the browser's identifiers, kept for every instance of the
// module; a call compares the identifier it is given with the kept ones, never a
// name.
class XeNpNames {
public:
    XeNpNames(const char* const* names, size_t count);
    template <size_t N> explicit XeNpNames(const char* const (&names)[N]) : XeNpNames(names, N) {}

    // Asks the browser for the identifier of every name, each with the prefix put
    // before it.
    void Register(const char* prefix = "");
    // The position of an identifier among the names, -1 for none.
    int IndexOf(NPIdentifier id) const;
    NPIdentifier Id(size_t index) const { return index < m_ids.size() ? m_ids[index] : nullptr; }
    const char* Name(size_t index) const { return index < m_count ? m_names[index] : nullptr; }
    size_t Count() const { return m_count; }

private:
    const char* const* m_names;
    size_t m_count;
    std::vector<NPIdentifier> m_ids;
};

// ---- the instance of an edition ----------------------------------------------------

// One instance per embedded element: what the callbacks and the scriptable object
// call. It keeps its NPP; the shell stores it in the NPP's plug-in data and finds it
// there on every call.
class XeNpInstance {
public:
    explicit XeNpInstance(NPP npp);
    virtual ~XeNpInstance();
    XeNpInstance(const XeNpInstance&) = delete;
    XeNpInstance& operator=(const XeNpInstance&) = delete;

    NPP Npp() const { return m_npp; }

    // The embed parameters of NPP_New, after construction. Nothing by default.
    virtual void TakeEmbedParameters(int16_t argc, char** argn, char** argv);
    // Takes over the browser's window; true on success.
    virtual bool AttachWindow(NPWindow* window) = 0;
    // True once AttachWindow succeeded and until DetachWindow.
    virtual bool IsWindowAttached() const = 0;
    // Gives the browser window back and tears the hosted content down.
    virtual void DetachWindow() = 0;
    // Windowed instances take input as window messages: 0.
    virtual int16_t HandleEvent(void* event);
    // The scriptable object, made once with the shell's class and kept; every
    // request adds a reference for the asker. Null when it cannot be made.
    virtual NPObject* GetScriptableObject();
    // The handlers of the edition's names (XeNpEdition): by position in its method
    // and property names. The result of a method starts void; false leaves the call
    // unanswered (a result text that could not be had).
    virtual bool Invoke(int method, const NPVariant* args, uint32_t count, NPVariant* result) = 0;
    virtual bool GetProperty(int property, NPVariant* result) = 0;
    virtual bool SetProperty(int property, const NPVariant* value) = 0;
    // Ends the instance once the NPP no longer leads to it: deletes it. An edition
    // may defer the end (a frame still on the stack).
    virtual void Destroy();

protected:
    // The page's window object (NPNVWindowNPObject), asked of the browser once and
    // released with the instance; null when the browser has none.
    NPObject* PageWindow();
    // Calls a global function of the page by identifier; its answer is released and
    // only whether the call was made is told.
    bool CallPage(NPIdentifier function, const NPVariant* args, uint32_t count);

private:
    NPP m_npp;
    NPObject* m_scriptable = nullptr;
    NPObject* m_page = nullptr;
    bool m_pageAsked = false;
};

// What a deliverable brings to the shell: its texts, its names and its instance.
struct XeNpEdition {
    const char* name;            // NPPVpluginNameString
    const char* description;     // NPPVpluginDescriptionString
    const char* mimeDescription; // NP_GetMIMEDescription: "type:extents:description"
    XeNpNames* methods;
    XeNpNames* properties;
    // A new instance for the NPP, null when it cannot be made.
    XeNpInstance* (*make)(NPP npp);
};
// Defined once by each deliverable that links the shell.
const XeNpEdition& XeNpThisEdition();

// ---- values crossing to page script ------------------------------------------------

void XeNpSetVoid(NPVariant* v);
void XeNpSetNull(NPVariant* v);
void XeNpSetBool(NPVariant* v, bool b);
void XeNpSetInt(NPVariant* v, int32_t i);
void XeNpSetDouble(NPVariant* v, double d);
// A text result: its bytes copied into a block of the browser's memory with a
// terminating zero, the length without it. False, with the result null, when the
// block cannot be had.
bool XeNpSetString(NPVariant* v, const char* utf8, size_t length);
inline bool XeNpSetString(NPVariant* v, const std::string& utf8) {
    return XeNpSetString(v, utf8.data(), utf8.size());
}

// A string argument's bytes cut at the length it states; empty for another kind.
std::string XeNpText(const NPVariant& v);
// A 32-bit integer, or a double truncated toward zero (clamped to the range, NaN
// as 0); false for another kind.
bool XeNpInt(const NPVariant& v, int32_t* out);
// A boolean, or a number by its integer part as non-zero; false for another kind.
bool XeNpFlag(const NPVariant& v, bool* out);

// ---- the host loop -------------------------------------------------------------

// The layer's messages of the browser's thread run from the thread's GLib loop: a
// source on the layer's descriptor and a time-out for its next timer. Attached by
// NP_Initialize, taken off by NP_Shutdown (and when the module unloads).
void XeNpAttachHostLoop();
void XeNpDetachHostLoop();
