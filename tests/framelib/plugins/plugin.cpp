// One test plug-in; the build makes four of it with different entry points:
// XE_PLUGIN_VERSION, and XE_HAS_CREATE1, XE_HAS_CREATE2, XE_HAS_FREE1, XE_HAS_FREE2.
#include "journal.h"

namespace {

// Writes at most 63 units and then the terminator, so out must have room for 64, as the journal's
// lastKind and lastId do. A null input leaves an empty string.
void Copy(char16_t* out, const char16_t* in) {
    int i = 0;
    for (; in && in[i] && i < 63; ++i) out[i] = in[i];
    out[i] = 0;
}

// A null a equals nothing, while b is dereferenced at once and must not be null. The walk ends at
// the first difference or at the end of a: for "TEST" against "TESTSVC" it stops at 0 against 'S',
// so a prefix is no match.
bool Same(const char16_t* a, const char16_t* b) {
    if (!a) return false;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

class Service : public XeTestService {
public:
    ~Service() override { ++XeJournal().destroyed; }
    int Probe() override { return XE_PLUGIN_VERSION; }

protected:
    int InitService() override {
        ++XeJournal().svcInit;
        return 0;
    }
    int FreeService() override {
        ++XeJournal().svcFree;
        return 0;
    }
};

// A service whose start-up fails.
class Refusing : public Service {
protected:
    // The non-zero result is what makes this a failure. It replaces the counting override, so
    // svcInit stays unchanged for this kind.
    int InitService() override { return 77; }
};

class Worker : public XeTestWorker {
public:
    ~Worker() override { ++XeJournal().destroyed; }
    int Probe() override { return XE_PLUGIN_VERSION; }
    int Run(const WCHAR* a, const WCHAR*) override {
        ++XeJournal().runs;
        return Same(a, u"fail") ? 9 : 0;
    }
    void Stop(int) override { ++XeJournal().stops; }

protected:
    int InitWorker() override {
        ++XeJournal().workerInit;
        return 0;
    }
    int FreeWorker() override {
        ++XeJournal().workerFree;
        return 0;
    }
};

// Objects the module made, so that its free entries know the base of each.
struct Made {
    void* object;
    bool worker;
};
// Each plug-in has its own table, since it sits in the unnamed namespace, whereas the journal is
// shared by all of them.
Made g_made[64];

// Takes the first slot whose object is null, so slots emptied by Destroy are used again.
void Remember(void* object, bool worker) {
    for (auto& m : g_made)
        if (!m.object) {
            m = {object, worker};
            return;
        }
}

// Finds the object by address, so the pointer must be the one Make returned; an unknown address is
// ignored. The worker flag restores the base class that the void pointer lost, because deleting
// through the wrong base would be undefined. A build with neither free entry has no caller for
// this.
[[maybe_unused]] void Destroy(void* object) {
    for (auto& m : g_made) {
        if (m.object == object) {
            m.object = nullptr;
            if (m.worker)
                delete static_cast<Xe_Worker*>(object);
            else
                delete static_cast<Xe_Service*>(object);
            return;
        }
    }
}

void* Make(const char16_t* kind, const char16_t* id) {
    Copy(XeJournal().lastKind, kind);
    Copy(XeJournal().lastId, id);
    void* made = nullptr;
    bool worker = false;
    // The cast to the base comes before the conversion to void*, so that Destroy, or a caller that
    // deletes the object itself, can cast back to exactly that base.
    if (Same(kind, u"TESTSVC")) made = static_cast<Xe_Service*>(new Service);
    if (Same(kind, u"REFUSING")) made = static_cast<Xe_Service*>(new Refusing);
    if (Same(kind, u"TESTWORKER")) {
        made = static_cast<Xe_Worker*>(new Worker);
        worker = true;
    }
    if (made) Remember(made, worker);
    return made;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return XE_PLUGIN_VERSION;
}

#ifdef XE_HAS_CREATE1
__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    ++XeJournal().create1;
    // This entry receives no id, so Make records an empty lastId.
    return Make(kind, nullptr);
}
#endif
#ifdef XE_HAS_CREATE2
__attribute__((visibility("default"))) void* CreateFrameObject2(const char16_t* kind,
                                                                const char16_t* id) {
    ++XeJournal().create2;
    return Make(kind, id);
}
#endif
#ifdef XE_HAS_FREE1
__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    ++XeJournal().free1;
    Destroy(object);
}
#endif
#ifdef XE_HAS_FREE2
__attribute__((visibility("default"))) void FreeFrameObject2(const char16_t* id, void* object) {
    ++XeJournal().free2;
    Copy(XeJournal().lastId, id);
    Destroy(object);
}
#endif
}
