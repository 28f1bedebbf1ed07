// The base of the editions' instances, the names of their script surface and the
// values that cross to page script.
#include <cmath>
#include <cstring>
#include <string>

#include "hosts/NpShell/XeNpShellPrivate.h"

// Supports the plug-in instances: it maps script names to browser identifiers, holds the browser
// objects an instance uses, and converts values to and from page script. The identifiers start
// null, so Register has to run before IndexOf can find a name. An instance makes its scriptable
// object and fetches the page window on first request, keeps one reference to each, and drops both
// in its destructor.
XeNpNames::XeNpNames(const char* const* names, size_t count)
    : m_names(names), m_count(count), m_ids(count, nullptr) {}

void XeNpNames::Register(const char* prefix) {
    std::string name;
    for (size_t i = 0; i < m_count; ++i) {
        // assign starts the name afresh each round: prefix "on" with "A" and "B" gives "onA" and
        // "onB".
        name.assign(prefix ? prefix : "");
        name += m_names[i];
        m_ids[i] = NPN_GetStringIdentifier(name.c_str());
    }
}

int XeNpNames::IndexOf(NPIdentifier id) const {
    // A null identifier would otherwise match a slot that is not registered or got no identifier.
    if (!id) return -1;
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id) return (int)i;
    return -1;
}

XeNpInstance::XeNpInstance(NPP npp) : m_npp(npp) {}

XeNpInstance::~XeNpInstance() {
    if (m_scriptable) {
        // Page script may hold references that keep the object alive past the instance, so it is
        // told before the instance gives up its own reference.
        static_cast<ScriptablePluginObjectBase*>(m_scriptable)->Forget();
        NPN_ReleaseObject(m_scriptable);
    }
    if (m_page) NPN_ReleaseObject(m_page);
}

void XeNpInstance::TakeEmbedParameters(int16_t, char**, char**) {}

int16_t XeNpInstance::HandleEvent(void*) {
    return 0;
}

NPObject* XeNpInstance::GetScriptableObject() {
    if (!m_scriptable) m_scriptable = NPN_CreateObject(m_npp, XeNpScriptableClass());
    // An object of another class is not the shell's to serve.
    if (m_scriptable && m_scriptable->_class != XeNpScriptableClass()) {
        NPN_ReleaseObject(m_scriptable);
        m_scriptable = nullptr;
    }
    // The added reference belongs to the asker; the instance's own stays until the destructor.
    return m_scriptable ? NPN_RetainObject(m_scriptable) : nullptr;
}

void XeNpInstance::Destroy() {
    // The instance must come from new, and nothing may touch it after this call.
    delete this;
}

NPObject* XeNpInstance::PageWindow() {
    if (!m_pageAsked) {
        // Set before the browser is asked, so a failed request is remembered and not repeated.
        m_pageAsked = true;
        NPObject* page = nullptr;
        if (NPN_GetValue(m_npp, NPNVWindowNPObject, &page) == NPERR_NO_ERROR) m_page = page;
    }
    return m_page;
}

bool XeNpInstance::CallPage(NPIdentifier function, const NPVariant* args, uint32_t count) {
    NPObject* page = PageWindow();
    if (!page || !function) return false;
    NPVariant answer;
    XeNpSetVoid(&answer);
    if (!NPN_Invoke(m_npp, page, function, args, count, &answer)) return false;
    // The answer may hold a string or an object of the browser, which would leak if it were
    // dropped unreleased.
    NPN_ReleaseVariantValue(&answer);
    return true;
}

void XeNpSetVoid(NPVariant* v) {
    v->type = NPVariantType_Void;
    v->value.objectValue = nullptr;
}

void XeNpSetNull(NPVariant* v) {
    v->type = NPVariantType_Null;
    v->value.objectValue = nullptr;
}

void XeNpSetBool(NPVariant* v, bool b) {
    v->type = NPVariantType_Bool;
    v->value.boolValue = b;
}

void XeNpSetInt(NPVariant* v, int32_t i) {
    v->type = NPVariantType_Int32;
    v->value.intValue = i;
}

void XeNpSetDouble(NPVariant* v, double d) {
    v->type = NPVariantType_Double;
    v->value.doubleValue = d;
}

bool XeNpSetString(NPVariant* v, const char* utf8, size_t length) {
    // Null first, so that the early returns below leave a valid variant.
    XeNpSetNull(v);
    // The length plus its terminator must fit 32 bits: 0xFFFFFFFF + 1 would wrap to a block of 0
    // bytes.
    if (length > 0xFFFFFFFEu) return false;
    // The browser frees the string with the variant, so the block has to come from its allocator.
    auto* block = static_cast<char*>(NPN_MemAlloc((uint32_t)length + 1));
    if (!block) return false;
    if (length) std::memcpy(block, utf8, length);
    block[length] = '\0';
    v->type = NPVariantType_String;
    v->value.stringValue.UTF8Characters = block;
    v->value.stringValue.UTF8Length = (uint32_t)length;
    return true;
}

std::string XeNpText(const NPVariant& v) {
    if (v.type != NPVariantType_String || !v.value.stringValue.UTF8Characters) return {};
    return std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
}

bool XeNpInt(const NPVariant& v, int32_t* out) {
    if (v.type == NPVariantType_Int32) {
        *out = v.value.intValue;
        return true;
    }
    if (v.type != NPVariantType_Double) return false;
    // -2.7 becomes -2 and 3e9 becomes INT32_MAX. NaN is tested first, since it fails both range
    // comparisons and would reach a cast that is undefined for it.
    const double d = std::trunc(v.value.doubleValue);
    *out = std::isnan(d) ? 0 : d <= -2147483648.0 ? INT32_MIN : d >= 2147483647.0 ? INT32_MAX : (int32_t)d;
    return true;
}

bool XeNpFlag(const NPVariant& v, bool* out) {
    if (v.type == NPVariantType_Bool) {
        *out = v.value.boolValue;
        return true;
    }
    int32_t i;
    // The fraction is dropped before the test, so 0.5 counts as false and -1.2 as true.
    if (!XeNpInt(v, &i)) return false;
    *out = i != 0;
    return true;
}
