// The scriptable object of every instance and its class.
#include <new>

#include "hosts/NpShell/XeNpShellPrivate.h"

namespace {

// Lets page script use the plug-in through an object of the browser's NPClass kind. The browser
// calls the plain functions in g_class; each turns the NPObject back into the C++ object and calls
// its method of the same name. ScriptablePluginObject then looks the identifier up among the
// edition's names and passes its position to the instance. The base class refuses every call,
// which is the fallback for what the derived class does not handle.
constexpr char kDefaultAnswer[] = "default method return val";

} // namespace

ScriptablePluginObjectBase::~ScriptablePluginObjectBase() = default;

void ScriptablePluginObjectBase::Invalidate() {}

bool ScriptablePluginObjectBase::HasMethod(NPIdentifier) {
    return false;
}

bool ScriptablePluginObjectBase::Invoke(NPIdentifier, const NPVariant*, uint32_t, NPVariant*) {
    return false;
}

bool ScriptablePluginObjectBase::InvokeDefault(const NPVariant*, uint32_t, NPVariant*) {
    return false;
}

bool ScriptablePluginObjectBase::HasProperty(NPIdentifier) {
    return false;
}

bool ScriptablePluginObjectBase::GetProperty(NPIdentifier, NPVariant* result) {
    // Void is set even on refusal, so the caller does not read an uninitialized variant.
    if (result) XeNpSetVoid(result);
    return false;
}

bool ScriptablePluginObjectBase::SetProperty(NPIdentifier, const NPVariant*) {
    return false;
}

bool ScriptablePluginObjectBase::RemoveProperty(NPIdentifier) {
    return false;
}

bool ScriptablePluginObject::HasMethod(NPIdentifier name) {
    // Only the edition's names are asked, so the answer does not depend on whether the instance
    // still exists.
    return XeNpThisEdition().methods->IndexOf(name) >= 0;
}

bool ScriptablePluginObject::Invoke(NPIdentifier name, const NPVariant* args, uint32_t count,
                                    NPVariant* result) {
    const int method = XeNpThisEdition().methods->IndexOf(name);
    XeNpInstance* instance = Instance();
    // The instance can be gone while script still holds the object, so it is checked on each call.
    // Null arguments pass only with a count of 0.
    if (method < 0 || !instance || !result || (count && !args)) return false;
    // A method that returns nothing may then leave the result alone.
    XeNpSetVoid(result);
    return instance->Invoke(method, args, count, result);
}

bool ScriptablePluginObject::InvokeDefault(const NPVariant*, uint32_t, NPVariant* result) {
    // sizeof counts the terminator, so 1 is taken off: 26 bytes give a length of 25.
    return result && XeNpSetString(result, kDefaultAnswer, sizeof kDefaultAnswer - 1);
}

bool ScriptablePluginObject::HasProperty(NPIdentifier name) {
    return XeNpThisEdition().properties->IndexOf(name) >= 0;
}

bool ScriptablePluginObject::GetProperty(NPIdentifier name, NPVariant* result) {
    const int property = XeNpThisEdition().properties->IndexOf(name);
    XeNpInstance* instance = Instance();
    if (property < 0 || !instance || !result)
        return ScriptablePluginObjectBase::GetProperty(name, result);
    XeNpSetVoid(result);
    return instance->GetProperty(property, result);
}

bool ScriptablePluginObject::SetProperty(NPIdentifier name, const NPVariant* value) {
    const int property = XeNpThisEdition().properties->IndexOf(name);
    XeNpInstance* instance = Instance();
    if (property < 0 || !instance || !value) return false;
    return instance->SetProperty(property, value);
}

namespace {

ScriptablePluginObjectBase* Self(NPObject* o) {
    // static_cast adjusts the address if the NPObject part does not lie at the start of the C++
    // object. It holds only for objects that Allocate made.
    return static_cast<ScriptablePluginObjectBase*>(o);
}

NPObject* Allocate(NPP npp, NPClass*) {
    // Failure is reported as null, because an exception must not travel into the browser's code
    // that calls this.
    return new (std::nothrow) ScriptablePluginObject(npp);
}

void Deallocate(NPObject* o) {
    // The browser calls this when the last reference is released, so neither the shell nor an
    // instance deletes the object directly.
    delete Self(o);
}

void Invalidate(NPObject* o) {
    Self(o)->Invalidate();
}

bool HasMethod(NPObject* o, NPIdentifier name) {
    return Self(o)->HasMethod(name);
}

bool Invoke(NPObject* o, NPIdentifier name, const NPVariant* args, uint32_t count,
            NPVariant* result) {
    return Self(o)->Invoke(name, args, count, result);
}

bool InvokeDefault(NPObject* o, const NPVariant* args, uint32_t count, NPVariant* result) {
    return Self(o)->InvokeDefault(args, count, result);
}

bool HasProperty(NPObject* o, NPIdentifier name) {
    return Self(o)->HasProperty(name);
}

bool GetProperty(NPObject* o, NPIdentifier name, NPVariant* result) {
    return Self(o)->GetProperty(name, result);
}

bool SetProperty(NPObject* o, NPIdentifier name, const NPVariant* value) {
    return Self(o)->SetProperty(name, value);
}

bool RemoveProperty(NPObject* o, NPIdentifier name) {
    return Self(o)->RemoveProperty(name);
}

// The entries go by position and must keep the order of the NPClass fields. The two nulls at the
// end mean that enumeration and construction with new are not offered.
NPClass g_class = {1,           Allocate,    Deallocate,  Invalidate, HasMethod,
                   Invoke,      InvokeDefault, HasProperty, GetProperty, SetProperty,
                   RemoveProperty, nullptr,  nullptr};

} // namespace

NPClass* XeNpScriptableClass() {
    // The address also serves as the class's identity: XeNpInstance::GetScriptableObject compares
    // an object's _class with it, so there must be just one such table.
    return &g_class;
}
