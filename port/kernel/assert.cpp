#include <xeport/assert.h>

#include <cstdio>
#include <cstdlib>

// Present only in programs that run under a sanitizer.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace xeport {

void AssertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
    std::abort();
}

} // namespace xeport
