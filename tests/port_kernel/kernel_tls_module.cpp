// A module with thread-local state, for the loader's tests: an object with a
// destructor that each thread builds on first use, and a small plain block. The
// whole block stays this small on purpose: a thread's copy of it is then a small heap
// block, which is what the leak scan at exit has to walk correctly.
#include <string>

namespace {

struct Trail {
    std::string text;
    ~Trail() { text.clear(); }
};

thread_local Trail t_trail;
thread_local char t_marks[8];

} // namespace

// Marks the calling thread's block and, when asked, its trail (whose destructor then
// runs when the thread ends); gives the trail's length.
extern "C" __attribute__((visibility("default"))) int XeKernelTlsTouch(int n, int trail) {
    t_marks[(size_t)n % sizeof t_marks] = 1;
    if (!trail) return 0;
    t_trail.text.append((size_t)n, 'x');
    return (int)t_trail.text.size();
}
