// The framework's file objects as far as controls' persisted data travels through
// them: a byte file interface and a file in memory that grows as it is written.
#pragma once

#include "xeport/com.h"

class XE_PORT_MFC_API CFile {
public:
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Bytes read (fewer at the end); the base file holds nothing.
    virtual UINT Read(void* buffer, UINT count);
    // FALSE when the bytes could not all be written.
    virtual BOOL Write(const void* buffer, UINT count);
    // The new position; a position before the start is refused (the old one stays).
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    void SeekToBegin() { Seek(0, begin); }
};

// A file in a block of memory. A file made with a grow size owns its block and
// enlarges it in steps of that size; one attached over a caller's block with grow
// size 0 cannot grow past it.
class XE_PORT_MFC_API CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    // Hands the block to the caller (file emptied); an owned block is then the
    // caller's to free with free().
    BYTE* Detach();

    UINT Read(void* buffer, UINT count) override;
    BOOL Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_nFileSize; }
    ULONGLONG GetPosition() const override { return m_nPosition; }

private:
    BOOL Grow(size_t needed);
    BYTE* m_lpBuffer = nullptr;
    size_t m_nBufferSize = 0;
    size_t m_nFileSize = 0;
    size_t m_nPosition = 0;
    UINT m_nGrowBytes = 0;
    bool m_bOwned = false;
};
