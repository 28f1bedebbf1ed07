#include <xeport/thread.h>

#include <pthread.h>

#include <cerrno>
#include <new>

namespace {

struct Start {
    xeport::ThreadEntry entry;
    void* context;
};

void* Run(void* start) {
    const Start s = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    s.entry(s.context);
    return nullptr;
}

} // namespace

namespace xeport {

int ThreadStartDetached(ThreadEntry entry, void* context) {
    if (!entry) return EINVAL;
    Start* start = new (std::nothrow) Start{entry, context};
    if (!start) return ENOMEM;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    const int rc = pthread_create(&id, &attr, Run, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) delete start;
    return rc;
}

} // namespace xeport
