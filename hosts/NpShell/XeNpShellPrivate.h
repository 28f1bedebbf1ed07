// What the shell's own sources share: the browser's table as NP_Initialize copied
// it, the scriptable object and its class.
#pragma once

#include "hosts/NpShell/XeNpShell.h"

// The module-wide copy of the browser's table: its size and version as the browser
// reported them and its entries up to and including setexception; the later ones
// stay null and are never called.
extern NPNetscapeFuncs g_xeNpBrowser;

// The least sizes a table must have: up to the end of the plug-in's setvalue and of
// the browser's poppopupsenabledstate (60 and 172 bytes with 32-bit entries).
constexpr size_t kXeNpPluginTableLeast = offsetof(NPPluginFuncs, setvalue) + sizeof(void*);
constexpr size_t kXeNpBrowserTableLeast =
    offsetof(NPNetscapeFuncs, poppopupsenabledstate) + sizeof(void*);
// What is copied of the browser's table: everything before pushpopupsenabledstate.
constexpr size_t kXeNpBrowserTableCopied = offsetof(NPNetscapeFuncs, pushpopupsenabledstate);

// The object page script reaches an instance through: an NPObject preceded by its
// table of virtual operations and followed by the NPP it serves. It never holds the
// instance: every call finds it through the NPP's plug-in data at the time of the
// call; once the instance ended, the object serves none.
class ScriptablePluginObjectBase : public NPObject {
public:
    explicit ScriptablePluginObjectBase(NPP npp) : NPObject{nullptr, 0}, m_npp(npp) {}
    virtual ~ScriptablePluginObjectBase();

    virtual void Invalidate();
    virtual bool HasMethod(NPIdentifier name);
    virtual bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result);
    virtual bool InvokeDefault(const NPVariant* args, uint32_t count, NPVariant* result);
    virtual bool HasProperty(NPIdentifier name);
    virtual bool GetProperty(NPIdentifier name, NPVariant* result);
    virtual bool SetProperty(NPIdentifier name, const NPVariant* value);
    virtual bool RemoveProperty(NPIdentifier name);

    // The instance ended: the NPP may go with it.
    void Forget() { m_npp = nullptr; }

protected:
    XeNpInstance* Instance() const {
        return m_npp ? static_cast<XeNpInstance*>(m_npp->pdata) : nullptr;
    }

private:
    NPP m_npp;
};

// The scriptable object of both editions: the edition's names, answered by the
// instance's handlers.
class ScriptablePluginObject : public ScriptablePluginObjectBase {
public:
    using ScriptablePluginObjectBase::ScriptablePluginObjectBase;

    bool HasMethod(NPIdentifier name) override;
    bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t count,
                NPVariant* result) override;
    bool InvokeDefault(const NPVariant* args, uint32_t count, NPVariant* result) override;
    bool HasProperty(NPIdentifier name) override;
    bool GetProperty(NPIdentifier name, NPVariant* result) override;
    bool SetProperty(NPIdentifier name, const NPVariant* value) override;
};

// The class of the scriptable object (structure version 1).
NPClass* XeNpScriptableClass();
