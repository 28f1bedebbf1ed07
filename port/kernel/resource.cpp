// Resources of the program and of modules, found in the table the resource
// compiler exports from each binary (xeport/resource.h).
#include "xeport/resource.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

#include "xeport/codepage.h"
#include "xeport/lasterror.h"

namespace {

// A type or name argument: an ordinal, or a text ("#123" being the ordinal 123).
struct Key {
    WORD id = 0;
    std::u16string text; // upper case
};

bool ReadKey(LPCWSTR value, Key& key) {
    if (!value) return false;
    if (IS_INTRESOURCE(value)) {
        key.id = (WORD)(ULONG_PTR)value;
        return key.id != 0;
    }
    if (value[0] == u'#') {
        unsigned n = 0;
        const char16_t* p = value + 1;
        if (!*p) return false;
        for (; *p; ++p) {
            if (*p < u'0' || *p > u'9' || n > 0xFFFF) return false;
            n = n * 10 + (unsigned)(*p - u'0');
        }
        if (n == 0 || n > 0xFFFF) return false;
        key.id = (WORD)n;
        return true;
    }
    for (const char16_t* p = value; *p; ++p)
        key.text.push_back(*p >= u'a' && *p <= u'z' ? (char16_t)(*p - 32) : *p);
    return true;
}

bool Matches(WORD id, const char16_t* text, const Key& key) {
    if (key.text.empty()) return !text && id == key.id;
    return text && key.text == text;
}

// The table of a loaded module, the one the module itself exports (never one of
// the libraries it links, which dlsym would find for a module without its own).
const XeResourceTableHead* TableOf(HMODULE module) {
    void* h = module ? (void*)module : (void*)GetModuleHandleW(nullptr);
    if (!xeport::LiveModule((HMODULE)h)) return nullptr;
    void* sym = ::dlsym(h, "XeResourceTable");
    if (!sym) return nullptr;
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info;
    if (::dlinfo(h, RTLD_DI_LINKMAP, &own) != 0 || !own ||
        !::dladdr1(sym, &info, (void**)&holder, RTLD_DL_LINKMAP) || holder != own)
        return nullptr;
    const auto* table = static_cast<const XeResourceTableHead*>(sym);
    if (table->magic != XE_RESOURCE_TABLE_MAGIC || table->version != 1) return nullptr;
    return table;
}

// How well a resource's language serves the user, as the system's lookup orders
// them: the user's interface language, then a neutral one, then US English, then
// another of the user's primary language; any other comes last.
int LanguageRank(WORD language) {
    const WORD user = GetUserDefaultUILanguage();
    if (language == user) return 0;
    if (language == 0) return 1;
    if (language == 0x0409) return 2;
    if ((language & 0x3FF) == (user & 0x3FF)) return 3;
    return 4;
}

// language: an exact language wanted (the first of any language otherwise), or
// kForUser for the one that serves the user best.
constexpr int kForUser = -2;

const XeResourceEntry* Find(HMODULE module, LPCWSTR type, LPCWSTR name, int language) {
    Key t, n;
    if (!ReadKey(type, t)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!ReadKey(name, n)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const XeResourceTableHead* table = TableOf(module);
    if (!table) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    bool typeSeen = false;
    const XeResourceEntry* first = nullptr;
    for (DWORD i = 0; i < table->count; ++i) {
        const XeResourceEntry& e = table->entries[i];
        if (!Matches(e.typeId, e.typeName, t)) continue;
        typeSeen = true;
        if (!Matches(e.nameId, e.name, n)) continue;
        if (language == -1 || e.language == language) return &e;
        if (!first || (language == kForUser && LanguageRank(e.language) < LanguageRank(first->language)))
            first = &e;
    }
    if (first) return first;
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

} // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return (HRSRC)Find(module, type, name, kForUser);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    return (HRSRC)Find(module, type, name, language);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return (HGLOBAL)((const XeResourceEntry*)resource)->data;
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return ((const XeResourceEntry*)resource)->size;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
    Key t;
    const XeResourceTableHead* table = TableOf(module);
    if (!proc || !ReadKey(type, t) || !table) {
        SetLastError(table ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    bool any = false;
    for (DWORD i = 0; i < table->count; ++i) {
        const XeResourceEntry& e = table->entries[i];
        if (!Matches(e.typeId, e.typeName, t)) continue;
        any = true;
        LPWSTR name = e.name ? (LPWSTR)e.name : MAKEINTRESOURCEW(e.nameId);
        if (!proc(module, type, name, param)) return TRUE;
    }
    if (!any) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return any;
}

namespace {

// The text of a string id in the table that serves the user, not terminated; null
// when there is none.
const char16_t* StringOf(HINSTANCE instance, UINT id, WORD& length) {
    const XeResourceEntry* block =
        Find(instance, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), kForUser);
    const char16_t* text = nullptr;
    length = 0;
    if (block) {
        // Sixteen counted texts; the compiler wrote them, the walk still stays inside.
        size_t at = 0;
        for (UINT i = 0; i <= (id & 15); ++i) {
            if (at + 2 > block->size) {
                text = nullptr;
                length = 0;
                break;
            }
            std::memcpy(&length, block->data + at, 2);
            at += 2;
            if (at + (size_t)length * 2 > block->size) {
                length = 0;
                break;
            }
            text = (const char16_t*)(block->data + at);
            at += (size_t)length * 2;
        }
    }
    if (!text || length == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return text;
}

} // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
    if (!buffer || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WORD length = 0;
    const char16_t* text = StringOf(instance, id, length);
    if (!text) {
        if (size > 0) buffer[0] = 0;
        return 0;
    }
    if (size == 0) {
        *(LPCWSTR*)buffer = text;
        return length;
    }
    const int n = length < size ? length : size - 1;
    std::memcpy(buffer, text, (size_t)n * 2);
    buffer[n] = 0;
    return n;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = 0;
    WORD length = 0;
    const char16_t* text = StringOf(instance, id, length);
    if (!text) return 0;
    const UINT cp = GetACP();
    const int need = WideCharToMultiByte(cp, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return 0;
    std::string bytes((size_t)need, '\0');
    WideCharToMultiByte(cp, 0, text, length, bytes.data(), need, nullptr, nullptr);
    // Cut to the buffer without leaving half of a double-byte character.
    int n = 0;
    while (n < need && n < size - 1) {
        const int step = IsDBCSLeadByteEx(cp, (BYTE)bytes[(size_t)n]) && n + 1 < need ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    std::memcpy(buffer, bytes.data(), (size_t)n);
    buffer[n] = 0;
    return n;
}

const void* xeport::ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
    const XeResourceEntry* e = Find(module, type, name, kForUser);
    if (size) *size = e ? e->size : 0;
    return e ? e->data : nullptr;
}
