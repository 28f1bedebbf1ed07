// Libraries bound at run time from the system folder, and their entries called through
// the function type they have.
#pragma once

#include <string>

#include "xeport/module.h"

template <class F>
F XeEntryAs(FARPROC entry) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(entry));
}

// The system folder joined with a library's file name; empty when it does not fit a path.
std::u16string XeSystemLibraryPath(const char16_t* file);

// One library: its module and one entry per name of its table, in order (a missing
// name leaves its entry null). Loaded only from the system folder.
template <int N>
struct Xe_BoundLibrary {
    HMODULE module = nullptr;
    FARPROC entries[N] = {};

    bool Load(const char16_t* file, const char* const (&names)[N]) {
        const std::u16string path = XeSystemLibraryPath(file);
        module = path.empty() ? nullptr : LoadLibraryW(path.c_str());
        if (!module) return false;
        for (int i = 0; i < N; ++i) entries[i] = GetProcAddress(module, names[i]);
        return true;
    }
    template <class F>
    F Entry(int i) const {
        return XeEntryAs<F>(entries[i]);
    }
};
