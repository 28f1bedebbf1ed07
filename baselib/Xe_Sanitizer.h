// Poisoning of free pool slots under AddressSanitizer, so that use of a pooled
// object after its release is caught; nothing without it.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define XE_HAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XE_HAVE_ASAN 1
#endif
#endif

#ifdef XE_HAVE_ASAN
#include <sanitizer/asan_interface.h>
#define XE_POISON(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define XE_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
#define XE_POISON(addr, size) ((void)(addr), (void)(size))
#define XE_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif
