// The class library's process-wide settings: limits with their defaults, set by API
// (the runtime later fills them from its stored settings). Fields may be changed from
// any thread; an operation reads each field once when it starts.
#pragma once

#include <atomic>
#include <cstdint>

#include "XeClassLib/Xe_ClassDefs.h"

class XE_CLASS_API Xe_ClassSettings {
public:
    static constexpr LONG kDefaultDecompressLimit = 256 * 1024 * 1024;
    static constexpr LONG kDefaultMessageLimit = 256 * 1024 * 1024;
    static constexpr LONG kDefaultPacketLimit = 256 * 1024 * 1024;
    static constexpr LONG kDefaultHttpBodyLimit = 256 * 1024 * 1024;
    static constexpr int64_t kDefaultFileTransferLimit = int64_t(4) * 1024 * 1024 * 1024;

    constexpr Xe_ClassSettings()
        : m_nDecompressLimit(kDefaultDecompressLimit), m_nMessageLimit(kDefaultMessageLimit),
          m_nPacketLimit(kDefaultPacketLimit), m_nHttpBodyLimit(kDefaultHttpBodyLimit),
          m_nFileTransferLimit(kDefaultFileTransferLimit) {}
    Xe_ClassSettings(const Xe_ClassSettings&) = delete;
    Xe_ClassSettings& operator=(const Xe_ClassSettings&) = delete;

    // The settings object of the process.
    static Xe_ClassSettings& Get();

    // The most bytes one decompression (a whole buffer, or one stream fed in pieces)
    // may produce; past it the decoder fails.
    LONG GetDecompressLimit() const { return m_nDecompressLimit.load(std::memory_order_relaxed); }
    // Gives the previous limit; a negative limit is refused (-1, nothing changes).
    LONG SetDecompressLimit(LONG bytes) {
        if (bytes < 0) return -1;
        return m_nDecompressLimit.exchange(bytes, std::memory_order_relaxed);
    }

    // The most payload bytes one framed message (Xe_Socket::RecvAllData, frames
    // until a flag of 0) may gather from a peer; past it the receive fails.
    LONG GetMessageLimit() const { return m_nMessageLimit.load(std::memory_order_relaxed); }
    // Gives the previous limit; a negative limit is refused (-1, nothing changes).
    LONG SetMessageLimit(LONG bytes) {
        if (bytes < 0) return -1;
        return m_nMessageLimit.exchange(bytes, std::memory_order_relaxed);
    }

    // The most payload bytes a framed packet (or a second-layout unit) received by
    // Xe_DataStream may declare; a larger declaration breaks the stream.
    LONG GetPacketLimit() const { return m_nPacketLimit.load(std::memory_order_relaxed); }
    // Gives the previous limit; a negative limit is refused (-1, nothing changes).
    LONG SetPacketLimit(LONG bytes) {
        if (bytes < 0) return -1;
        return m_nPacketLimit.exchange(bytes, std::memory_order_relaxed);
    }

    // The most bytes one HTTP answer body (a document, a transaction's answer over
    // all its parts, a local file behind a file URL) may bring into memory, as sent
    // and after decoding; a larger body, or a head declaring one, fails the request.
    LONG GetHttpBodyLimit() const { return m_nHttpBodyLimit.load(std::memory_order_relaxed); }
    // Gives the previous limit; a negative limit is refused (-1, nothing changes).
    LONG SetHttpBodyLimit(LONG bytes) {
        if (bytes < 0) return -1;
        return m_nHttpBodyLimit.exchange(bytes, std::memory_order_relaxed);
    }

    // The most bytes one file transfer may download into a local file; a larger body,
    // or a head declaring one, fails the transfer.
    int64_t GetFileTransferLimit() const { return m_nFileTransferLimit.load(std::memory_order_relaxed); }
    // Gives the previous limit; a negative limit is refused (-1, nothing changes).
    int64_t SetFileTransferLimit(int64_t bytes) {
        if (bytes < 0) return -1;
        return m_nFileTransferLimit.exchange(bytes, std::memory_order_relaxed);
    }

private:
    std::atomic<LONG> m_nDecompressLimit;
    std::atomic<LONG> m_nMessageLimit;
    std::atomic<LONG> m_nPacketLimit;
    std::atomic<LONG> m_nHttpBodyLimit;
    std::atomic<int64_t> m_nFileTransferLimit;
};
