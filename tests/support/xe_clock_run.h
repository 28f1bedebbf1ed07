// Work that waits on the layer's clock, run on a thread of its own while the test
// moves the pinned clock by hand. A wait that misses its limit would hang the test:
// after a long real-time guard the test fails and free() lets the work go (by
// stopping its server, say).
#pragma once

#include <gtest/gtest.h>

#include <xeport/clock.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace xetest {

// The layer's clock pinned for the life of the object.
struct PinnedClock {
    PinnedClock() { xeport::ClockPin(5000000, 1700000000000); }
    ~PinnedClock() { xeport::ClockUnpin(); }
};

// Starts work, waits until ready() holds (or the work ended), moves the clock by ms,
// calls moved() (when given: a late answer may come now) and answers work's result.
// ready() is asked from the test's thread, often enough that pump() (when given)
// can run the thread's messages meanwhile.
template <class Result>
Result MoveClockWhile(const std::function<bool()>& ready, int64_t ms, const std::function<Result()>& work,
                      const std::function<void()>& free, const std::function<void()>& pump = nullptr,
                      const std::function<void()>& moved = nullptr) {
    std::packaged_task<Result()> task(work);
    std::future<Result> result = task.get_future();
    std::thread runner(std::move(task));
    auto await = [&](std::chrono::milliseconds slice) {
        if (pump) pump();
        return result.wait_for(slice) == std::future_status::ready;
    };
    while (!ready() && !await(std::chrono::milliseconds(5))) {
    }
    xeport::ClockAdvance(ms);
    if (moved) moved();
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool done = false;
    while (!(done = await(std::chrono::milliseconds(5))) && std::chrono::steady_clock::now() < guard) {
    }
    if (!done) {
        ADD_FAILURE() << "the work outlived its time limit";
        free();
        while (!await(std::chrono::milliseconds(5))) {
        }
    }
    runner.join();
    return result.get();
}

} // namespace xetest
