// Entries of a library bound at run time, called through the function type they have.
#pragma once

#include "xeport/module.h"

template <class F>
F XeEntryAs(FARPROC entry) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(entry));
}
