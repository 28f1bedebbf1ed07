// Sanitizer defaults of every test and replay program: the runtimes read them at
// start-up, before main, so they cannot come from the program's own code later.
#define XE_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

XE_SANITIZER_HOOK const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0";
}

XE_SANITIZER_HOOK const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

XE_SANITIZER_HOOK const char* __tsan_default_options() { return "halt_on_error=1"; }
