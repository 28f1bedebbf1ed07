// The module-wide copy of the browser's table and the calls made through it.
#include "hosts/NpShell/XeNpShellPrivate.h"

// Keeps the module's copy of the browser's function table and forwards the shell's calls through
// it. The table starts zeroed and NP_Initialize fills it, so a call made earlier meets a null
// entry and gets a failure answer instead of a jump through a null pointer. Arguments and results
// pass unchanged, so references and memory follow the browser's own rules.
NPNetscapeFuncs g_xeNpBrowser{};

void* NPN_MemAlloc(uint32_t size) {
    return g_xeNpBrowser.memalloc ? g_xeNpBrowser.memalloc(size) : nullptr;
}

NPError NPN_GetValue(NPP npp, NPNVariable variable, void* value) {
    return g_xeNpBrowser.getvalue ? g_xeNpBrowser.getvalue(npp, variable, value)
                                  : NPERR_GENERIC_ERROR;
}

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name) {
    return g_xeNpBrowser.getstringidentifier ? g_xeNpBrowser.getstringidentifier(name) : nullptr;
}

NPObject* NPN_CreateObject(NPP npp, NPClass* aClass) {
    return g_xeNpBrowser.createobject ? g_xeNpBrowser.createobject(npp, aClass) : nullptr;
}

NPObject* NPN_RetainObject(NPObject* obj) {
    return g_xeNpBrowser.retainobject ? g_xeNpBrowser.retainobject(obj) : nullptr;
}

void NPN_ReleaseObject(NPObject* obj) {
    if (g_xeNpBrowser.releaseobject) g_xeNpBrowser.releaseobject(obj);
}

bool NPN_Invoke(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                uint32_t argCount, NPVariant* result) {
    // Without the entry the result is left untouched, so callers set it beforehand.
    return g_xeNpBrowser.invoke && g_xeNpBrowser.invoke(npp, obj, methodName, args, argCount, result);
}

void NPN_ReleaseVariantValue(NPVariant* variant) {
    if (g_xeNpBrowser.releasevariantvalue) g_xeNpBrowser.releasevariantvalue(variant);
}
