// The class library's statics, built in one translation unit (Xe_ClassStatics.cpp)
// so that their order of construction is fixed and their destruction runs in
// reverse. The base library's statics exist before the first and outlive the last.
#pragma once

// Observes the statics: called with alive 1 right after a static is built and with
// 0 right before it is destroyed. Normally undefined; a test program that loads the
// library defines it.
extern "C" __attribute__((weak, visibility("default"))) void
XeClassStaticsProbe(const char* name, const void* object, int alive);
