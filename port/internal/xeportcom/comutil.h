// Private helpers of the COM layer: UTF-16 text, registry reads and writes,
// and module loading. The text helpers are also what the OLE library's small
// dispatch objects look their names up with, so they leave the library.
#pragma once

#include <xeport/com.h>
#include <xeport/registry.h>
#include <xeport/utf.h>

#include <string>
#include <string_view>

namespace xeport::com {

// QueryInterface of an object that offers one interface besides IUnknown.
template <class I>
HRESULT QuerySingle(I* self, REFIID riid, REFIID own, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, own)) {
        *ppv = self;
        self->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

using xeport::Utf16ToUtf8;
using xeport::Utf8ToUtf16;
XE_PORT_COM_API size_t StrLen16(const char16_t* s);
inline std::u16string_view View(const char16_t* s) {
    return s ? std::u16string_view(s, StrLen16(s)) : std::u16string_view();
}
// Code-unit comparison with ASCII letters folded, as names of members,
// types and files compare.
XE_PORT_COM_API bool EqualNoCase(std::u16string_view a, std::u16string_view b);
char16_t FoldAscii(char16_t c);

std::u16string GuidText(REFGUID g);

// The default value (name null) or a named value of a key, as text (REG_SZ or
// REG_EXPAND_SZ, %NAME% references expanded from the environment for the latter).
bool RegReadText(HKEY root, std::u16string_view path, const char16_t* name, std::u16string* out);
// Creates the key and sets a REG_SZ value (name null: the default value).
LSTATUS RegWriteText(HKEY root, std::u16string_view path, const char16_t* name,
                     std::u16string_view text);

// Loads a module by the path a registry value or a caller names (see
// xeport::ResolveModulePath); the module stays loaded until CoFreeUnusedLibraries
// finds that it can go. Null when it cannot be loaded.
void* LoadComModule(const char16_t* path);
void* ComModuleSymbol(void* module, const char* name);
// Unloads a module that turned out to offer none of the entry points asked for.
void DropComModule(void* module);

} // namespace xeport::com
