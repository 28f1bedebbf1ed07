// The module's exports and the callbacks handed to the browser.
#include <cstring>
#include <new>

#include "hosts/NpShell/XeNpShellPrivate.h"

static_assert(sizeof(void*) != 8 || kXeNpPluginTableLeast == 120, "plug-in table on 64 bits");
static_assert(sizeof(void*) != 8 || kXeNpBrowserTableLeast == 344, "browser table on 64 bits");
static_assert(sizeof(void*) != 4 || (kXeNpPluginTableLeast == 60 && kXeNpBrowserTableLeast == 172),
              "tables on 32 bits");

namespace {

XeNpInstance* InstanceOf(NPP npp) {
    return static_cast<XeNpInstance*>(npp->pdata);
}

NPError NPP_New(NPMIMEType, NPP npp, uint16_t, int16_t argc, char* argn[], char* argv[],
                NPSavedData*) {
    if (!npp) return NPERR_INVALID_INSTANCE_ERROR;
    XeNpInstance* instance = nullptr;
    try {
        instance = XeNpThisEdition().make(npp);
    } catch (const std::bad_alloc&) {
        instance = nullptr;
    }
    if (!instance) return NPERR_OUT_OF_MEMORY_ERROR;
    if (argc < 0 || !argn || !argv) argc = 0;
    instance->TakeEmbedParameters(argc, argn, argv);
    npp->pdata = instance;
    return NPERR_NO_ERROR;
}

// The instance leaves the NPP before it ends, so that nothing reached through the
// NPP meanwhile (page script on its scriptable object) finds it half torn down.
NPError NPP_Destroy(NPP npp, NPSavedData** save) {
    if (!npp) return NPERR_INVALID_INSTANCE_ERROR;
    if (save) *save = nullptr;
    XeNpInstance* instance = InstanceOf(npp);
    if (instance) {
        npp->pdata = nullptr;
        instance->DetachWindow();
        instance->Destroy();
    }
    return NPERR_NO_ERROR;
}

// Only the first window is taken: later records (new sizes) change nothing, sizes
// reach the instance through its window.
NPError NPP_SetWindow(NPP npp, NPWindow* window) {
    if (!npp) return NPERR_INVALID_INSTANCE_ERROR;
    XeNpInstance* instance = InstanceOf(npp);
    if (!window || !instance) return NPERR_GENERIC_ERROR;
    if (!instance->IsWindowAttached() && window->window) {
        if (!instance->AttachWindow(window)) {
            npp->pdata = nullptr;
            instance->Destroy();
            return NPERR_MODULE_LOAD_FAILED_ERROR;
        }
    }
    return NPERR_NO_ERROR;
}

// The body NPP_NewStream, NPP_DestroyStream and NPP_SetValue share.
NPError InstanceGiven(NPP npp) {
    return npp ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR;
}

NPError NPP_NewStream(NPP npp, NPMIMEType, NPStream*, NPBool, uint16_t*) {
    return InstanceGiven(npp);
}

NPError NPP_DestroyStream(NPP npp, NPStream*, NPReason) {
    return InstanceGiven(npp);
}

NPError NPP_SetValue(NPP npp, NPNVariable, void*) {
    return InstanceGiven(npp);
}

void NPP_StreamAsFile(NPP, NPStream*, const char*) {}
void NPP_Print(NPP, NPPrint*) {}
void NPP_URLNotify(NPP, const char*, NPReason, void*) {}

int32_t NPP_WriteReady(NPP npp, NPStream*) {
    return npp ? 0x0FFFFFFF : NPERR_INVALID_INSTANCE_ERROR;
}

// Everything offered is taken and dropped.
int32_t NPP_Write(NPP npp, NPStream*, int32_t, int32_t len, void*) {
    return npp ? len : NPERR_INVALID_INSTANCE_ERROR;
}

int16_t NPP_HandleEvent(NPP npp, void* event) {
    if (!npp || !InstanceOf(npp)) return 0;
    return InstanceOf(npp)->HandleEvent(event);
}

// The plug-in's name and description, for NPP_GetValue and NP_GetValue alike.
bool Texts(NPPVariable variable, void* value, NPError* answer) {
    if (variable != NPPVpluginNameString && variable != NPPVpluginDescriptionString) return false;
    if (!value) {
        *answer = NPERR_GENERIC_ERROR;
        return true;
    }
    const XeNpEdition& e = XeNpThisEdition();
    *static_cast<const char**>(value) =
        variable == NPPVpluginNameString ? e.name : e.description;
    *answer = NPERR_NO_ERROR;
    return true;
}

NPError NPP_GetValue(NPP npp, NPPVariable variable, void* value) {
    if (!npp) return NPERR_INVALID_INSTANCE_ERROR;
    XeNpInstance* instance = InstanceOf(npp);
    if (!instance) return NPERR_GENERIC_ERROR;
    NPError answer = NPERR_GENERIC_ERROR;
    if (Texts(variable, value, &answer)) return answer;
    if (variable != NPPVpluginScriptableNPObject || !value) return NPERR_GENERIC_ERROR;
    NPObject* object = instance->GetScriptableObject();
    *static_cast<NPObject**>(value) = object;
    // An object that could not be made is no answer.
    return object ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
}

NPError FillPluginTable(NPPluginFuncs* p) {
    p->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    p->newp = NPP_New;
    p->destroy = NPP_Destroy;
    p->setwindow = NPP_SetWindow;
    p->newstream = NPP_NewStream;
    p->destroystream = NPP_DestroyStream;
    p->asfile = NPP_StreamAsFile;
    p->writeready = NPP_WriteReady;
    p->write = NPP_Write;
    p->print = NPP_Print;
    p->event = NPP_HandleEvent;
    p->urlnotify = NPP_URLNotify;
    p->getvalue = NPP_GetValue;
    p->setvalue = NPP_SetValue;
    return NPERR_NO_ERROR;
}

bool PluginTableFits(const NPPluginFuncs* p) {
    return p && p->size >= kXeNpPluginTableLeast;
}

} // namespace

extern "C" {

XE_NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* plugin) {
    if (!PluginTableFits(plugin)) return NPERR_INVALID_FUNCTABLE_ERROR;
    return FillPluginTable(plugin);
}

// Unix hands both tables at once: the browser's is checked first, then the
// plug-in's, and only a pair that fits is taken.
XE_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser, NPPluginFuncs* plugin) {
    if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
    if ((browser->version >> 8) > NP_VERSION_MAJOR) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    if (browser->size < kXeNpBrowserTableLeast) return NPERR_INVALID_FUNCTABLE_ERROR;
    if (!PluginTableFits(plugin)) return NPERR_INVALID_FUNCTABLE_ERROR;
    g_xeNpBrowser = NPNetscapeFuncs{};
    std::memcpy(&g_xeNpBrowser, browser, kXeNpBrowserTableCopied);
    FillPluginTable(plugin);
    XeNpAttachHostLoop();
    return NPERR_NO_ERROR;
}

// The browser's table stays as it is; the host loop goes before the module may.
XE_NP_EXPORT NPError NP_Shutdown(void) {
    XeNpDetachHostLoop();
    return NPERR_NO_ERROR;
}

XE_NP_EXPORT const char* NP_GetMIMEDescription(void) {
    return XeNpThisEdition().mimeDescription;
}

XE_NP_EXPORT NPError NP_GetValue(void*, NPPVariable variable, void* value) {
    NPError answer = NPERR_GENERIC_ERROR;
    Texts(variable, value, &answer);
    return answer;
}

} // extern "C"
