/*
 * Hands each module-snapshot request to a detached worker thread and bounds how long the caller
 * waits for the reply. Both pass through a channel under its mutex: the asker posts a process id,
 * wakes the worker and waits on an event, and the worker stores the list before setting that
 * event. After a timeout the channel is abandoned, so a late reply cannot reach a newer request.
 * The skip list stands apart: a snapshot request neither reads nor fills it, so callers must do
 * both.
 */
#include "installer/env/Xe_ModuleGuard.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "installer/env/Xe_Tlhelp32.h"
#include "xeport/event.h"

namespace {

// What one guard thread shares with its askers; the thread holds it as long as it runs,
// so an asker may let go of it at any time.
struct Channel {
    std::mutex mu;
    std::condition_variable cv;
    bool asked = false;
    bool stop = false;
    DWORD processId = 0;
    bool taken = false;
    std::vector<MODULEENTRY32> modules;
    xeport::ClockEvent done;
    xeport::ClockEvent ended;
};

void Serve(std::shared_ptr<Channel> c) {
    for (;;) {
        DWORD pid = 0;
        {
            std::unique_lock<std::mutex> lock(c->mu);
            c->cv.wait(lock, [&] { return c->asked || c->stop; });
            if (c->stop) break;
            c->asked = false;
            pid = c->processId;
        }
        // The snapshot runs with the mutex free, so an asker that gives up can still set stop
        // while this call blocks.
        Xe_Tlhelp32 snapshot;
        std::vector<MODULEENTRY32> modules;
        const bool taken = snapshot.CreateSnapshot(TH32CS_SNAPMODULE, pid);
        if (taken) {
            MODULEENTRY32 e;
            for (bool ok = snapshot.FirstModule(&e); ok; ok = snapshot.NextModule(&e))
                modules.push_back(e);
        }
        {
            std::lock_guard<std::mutex> lock(c->mu);
            c->taken = taken;
            c->modules = std::move(modules);
        }
        c->done.Set();
    }
    c->ended.Set();
}

struct Guard {
    std::mutex mu; // one asker at a time
    std::shared_ptr<Channel> channel;
    // Separate from mu, which an asker holds for its whole wait, so skip-list calls are not held
    // up by a slow snapshot.
    std::mutex skipMu;
    std::set<std::string> skipped;

    ~Guard() { Stop(); }

    void Stop() {
        // Moving the pointer out leaves channel null, so a second Stop, such as the destructor's
        // after XeGuardStop, returns at once.
        std::shared_ptr<Channel> c = std::move(channel);
        if (!c) return;
        {
            std::lock_guard<std::mutex> lock(c->mu);
            c->stop = true;
        }
        c->cv.notify_all();
        c->ended.Wait(XE_GUARD_WAIT, xeport::WaitClock::System);
    }
};

Guard& G() {
    static Guard guard;
    return guard;
}

} // namespace

Xe_GuardAnswer XeGuardModules(DWORD processId, std::vector<MODULEENTRY32>& modules) {
    modules.clear();
    Guard& g = G();
    std::lock_guard<std::mutex> hold(g.mu);
    if (!g.channel) {
        auto c = std::make_shared<Channel>();
        try {
            std::thread(Serve, c).detach();
        } catch (...) {
            // channel is still null here, so the next request tries to start a thread again.
            return Xe_GuardAnswer::Failed;
        }
        g.channel = c;
    }
    std::shared_ptr<Channel> c = g.channel;
    // Reset comes before the request is posted; the other way round it could wipe out a quick
    // answer and cause a false timeout.
    c->done.Reset();
    {
        std::lock_guard<std::mutex> lock(c->mu);
        c->processId = processId;
        c->taken = false;
        c->modules.clear();
        c->asked = true;
    }
    c->cv.notify_all();
    if (!c->done.Wait(XE_GUARD_WAIT)) {
        // The thread is left to end once its snapshot comes back; its answer is dropped.
        {
            std::lock_guard<std::mutex> lock(c->mu);
            c->stop = true;
        }
        c->cv.notify_all();
        g.channel.reset();
        return Xe_GuardAnswer::TimedOut;
    }
    std::lock_guard<std::mutex> lock(c->mu);
    if (!c->taken) return Xe_GuardAnswer::Failed;
    modules = std::move(c->modules);
    return Xe_GuardAnswer::Taken;
}

bool XeGuardSkips(const std::string& exe) {
    Guard& g = G();
    std::lock_guard<std::mutex> lock(g.skipMu);
    return g.skipped.count(exe) > 0;
}

void XeGuardSkip(const std::string& exe) {
    Guard& g = G();
    std::lock_guard<std::mutex> lock(g.skipMu);
    g.skipped.insert(exe);
}

void XeGuardStop() { G().Stop(); }
