// File objects of the framework: the byte file base and the file in memory.
#include <xeport/mfcfile.h>

#include <cstdlib>
#include <cstring>

CFile::~CFile() = default;
UINT CFile::Read(void*, UINT) {
    return 0;
}
BOOL CFile::Write(const void*, UINT) {
    return FALSE;
}
ULONGLONG CFile::Seek(LONGLONG, UINT) {
    return 0;
}
ULONGLONG CFile::GetLength() const {
    return 0;
}
ULONGLONG CFile::GetPosition() const {
    return 0;
}

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes), m_bOwned(true) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes) {
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile() {
    if (m_bOwned) free(m_lpBuffer);
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes) {
    if (m_bOwned) free(m_lpBuffer);
    m_lpBuffer = buffer;
    m_nBufferSize = size;
    // A block attached to be grown is written from its start; one that cannot grow
    // is read as it is.
    m_nFileSize = growBytes ? 0 : size;
    m_nPosition = 0;
    m_nGrowBytes = growBytes;
    m_bOwned = false;
}

BYTE* CMemFile::Detach() {
    BYTE* b = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bOwned = true;
    return b;
}

BOOL CMemFile::Grow(size_t needed) {
    if (needed <= m_nBufferSize) return TRUE;
    if (!m_nGrowBytes) return FALSE;
    size_t size = m_nBufferSize;
    while (size < needed) {
        if (size > (size_t)-1 - m_nGrowBytes) return FALSE;
        size += m_nGrowBytes;
    }
    BYTE* b;
    if (m_bOwned) {
        b = static_cast<BYTE*>(realloc(m_lpBuffer, size));
        if (!b) return FALSE;
    } else {
        // A caller's block is copied into one of our own the first time it grows.
        b = static_cast<BYTE*>(malloc(size));
        if (!b) return FALSE;
        if (m_nFileSize) std::memcpy(b, m_lpBuffer, m_nFileSize);
        m_bOwned = true;
    }
    m_lpBuffer = b;
    m_nBufferSize = size;
    return TRUE;
}

UINT CMemFile::Read(void* buffer, UINT count) {
    if (!buffer || m_nPosition >= m_nFileSize) return 0;
    const size_t n = count < m_nFileSize - m_nPosition ? count : m_nFileSize - m_nPosition;
    std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return (UINT)n;
}

BOOL CMemFile::Write(const void* buffer, UINT count) {
    if (!count) return TRUE;
    if (!buffer || m_nPosition > (size_t)-1 - count) return FALSE;
    const size_t end = m_nPosition + count;
    if (!Grow(end)) return FALSE;
    // A gap left by seeking past the end reads as zeros.
    if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = end;
    if (end > m_nFileSize) m_nFileSize = end;
    return TRUE;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
    LONGLONG base = from == current ? (LONGLONG)m_nPosition : from == end ? (LONGLONG)m_nFileSize : 0;
    const LONGLONG at = base + offset;
    if (at >= 0) m_nPosition = (size_t)at;
    return m_nPosition;
}
