// The signature pad's process-wide settings: limits and the JPEG quality, with their
// defaults, set by API (the runtime later fills them from its stored settings). Fields
// may be changed from any thread; an operation reads each one once when it starts.
#pragma once

#include <atomic>

class Xe_SignSettings {
public:
    static constexpr int kDefaultJpegQuality = 90;
    static constexpr int kDefaultMaxSide = 8192;

    // The settings object of the process.
    static Xe_SignSettings& Get();

    // The quality of JPEG files the pad saves, 1 to 100.
    int GetJpegQuality() const { return m_nJpegQuality.load(std::memory_order_relaxed); }
    // Gives the previous quality; a value outside 1 to 100 is refused (-1, nothing changes).
    int SetJpegQuality(int quality) {
        if (quality < 1 || quality > 100) return -1;
        return m_nJpegQuality.exchange(quality, std::memory_order_relaxed);
    }

    // The largest width and height of signature data the pad takes, and of the canvas it
    // draws on.
    int GetMaxSide() const { return m_nMaxSide.load(std::memory_order_relaxed); }
    // Gives the previous limit; a limit below 1 is refused (-1, nothing changes).
    int SetMaxSide(int side) {
        if (side < 1) return -1;
        return m_nMaxSide.exchange(side, std::memory_order_relaxed);
    }

private:
    constexpr Xe_SignSettings() = default;
    Xe_SignSettings(const Xe_SignSettings&) = delete;
    Xe_SignSettings& operator=(const Xe_SignSettings&) = delete;

    std::atomic<int> m_nJpegQuality{kDefaultJpegQuality};
    std::atomic<int> m_nMaxSide{kDefaultMaxSide};
};
