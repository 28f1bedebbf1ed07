// Sanitizer defaults of every test and replay program: the runtimes read them at
// start-up, before main, so they cannot come from the program's own code later.
#define XE_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// intercept_tls_get_addr=0: the runtime guesses the size of each thread's block of a
// loaded module's thread-local variables from the bytes in front of it, and a small
// block the allocator places 16 bytes past a page start reads as a header giving a
// range that is not there; the leak scan at exit then faults on it. The blocks are
// heap blocks the thread's own table points to, so the scan finds what they hold
// without the guess.
XE_SANITIZER_HOOK const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0:"
           "intercept_tls_get_addr=0";
}

XE_SANITIZER_HOOK const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

XE_SANITIZER_HOOK const char* __tsan_default_options() { return "halt_on_error=1"; }
