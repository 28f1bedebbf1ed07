// Xe_Buffer: the byte string, a handle to one pooled, reference-counted buffer.
//
// Copies share the bytes; every member that changes them first makes the buffer
// the handle's own. The bytes may hold zeros; the members that set the contents
// also write a zero behind the last byte. Lengths and positions are 32-bit. The
// class carries the standard Base64 encoder and a tolerant decoder.
#pragma once

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_BufferPool.h"
#include "XeBaseLib/Xe_ObjList.h"

class Xe_Buffer;

// Handler of the buffers held in object lists (pool "Xe_Buffer").
class XE_BASE_API Xe_BufferHandler : public Xe_ItemHandler<Xe_Buffer> {
public:
    Xe_BufferHandler();
    void _AssignItem(void* target, const void* source) override;
    // Unsigned bytes over the shorter length, then the shorter first: -1, 0 or 1.
    // Empty (none or length 0) equals empty and orders first.
    int _CompareItem(const void* a, const void* b) override;
};

class XE_BASE_API Xe_Buffer {
public:
    constexpr Xe_Buffer() : m_pData(nullptr) {}
    Xe_Buffer(const Xe_Buffer& other);
    Xe_Buffer(Xe_Buffer&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
    // length bytes copied from source (left as they are when source is null); empty
    // for a length of 0 or less.
    Xe_Buffer(const BYTE* source, LONG length);
    ~Xe_Buffer() { Release(); }

    Xe_Buffer& operator=(const Xe_Buffer& other) { return Set(other); }
    Xe_Buffer& operator=(Xe_Buffer&& other) noexcept;
    Xe_Buffer& Set(const Xe_Buffer& other);
    // An exclusive buffer of length bytes, copied from source when not null; a length
    // of 0 or less empties the buffer.
    Xe_Buffer& Set(const BYTE* source, LONG length);
    void Empty() { Release(); }

    // ---- buffer access
    // 1 when there is no buffer or its length is 0.
    int IsEmpty() const;
    LONG GetLength() const;
    LONG GetAllocLength() const;
    operator const char*() const { return reinterpret_cast<const char*>(m_pData); }
    operator const BYTE*() const { return m_pData; }
    operator const void*() const { return m_pData; }
    operator const WCHAR*() const { return reinterpret_cast<const WCHAR*>(m_pData); }
    // Data pointer + offset without range checks (null when empty); neither makes
    // the buffer exclusive: writers call GetSafeBuffer first.
    const BYTE* GetPtr(LONG offset) const { return m_pData ? m_pData + offset : nullptr; }
    BYTE* GetSafePtr(LONG offset) { return m_pData ? m_pData + offset : nullptr; }
    // 0 out of range.
    BYTE GetAt(LONG position) const;
    BYTE operator[](LONG position) const { return GetAt(position); }
    // Only within the length; makes the buffer exclusive first.
    void SetAt(LONG position, BYTE value);
    // An exclusive buffer of exactly length bytes (negative: the current length),
    // keeping the bytes that fit; null when the handle is left empty.
    BYTE* GetSafeBuffer(LONG length);
    // Sets the length field within the capacity (bytes untouched, not made
    // exclusive); gives the length.
    LONG SetSize(LONG length);
    // Grows by count uninitialised bytes; gives the new length.
    LONG AddSize(LONG count);

    // ---- editing
    Xe_Buffer& Append(const BYTE* source, LONG length);
    // The bytes of text without its terminator; nothing for null.
    Xe_Buffer& AppendStr(const char* text);
    // Wide text (length -1: up to its terminator) converted to the code page (0: the
    // locale code page), as Xe_AString converts.
    Xe_Buffer& AppendStr(const WCHAR* text, LONG length, unsigned int codePage);
    // A position past the end appends; a negative one inserts at 0.
    Xe_Buffer& Insert(LONG position, const BYTE* source, LONG length);
    // Removes up to count bytes from position; gives the count removed, or the
    // (0 or negative) count that made it remove nothing.
    LONG Delete(LONG position, LONG count);

    // ---- Base64 (RFC 4648 alphabet with padding, no line breaks)
    Xe_AString EncodeBase64() const;
    // Replaces the contents with the bytes of text (length < 0: up to the
    // terminator). Characters outside the alphabet are skipped; never fails.
    Xe_Buffer& DecodeBase64(const char* text, LONG length);

    // ---- list items
    static void InitWithMemory(Xe_Buffer* p);
    static void FreeWithMemory(Xe_Buffer* p);

    static Xe_BufferHandler _XeBufferHandler;

protected:
    Xe_BufferData* GetData() const;
    void Release();
    static void Release(Xe_BufferData* data);
    static void FreeData(Xe_BufferData* data);
    // Releases the buffer and takes a new pooled one of length bytes (0: none).
    // Refused by the pool: the handle is left empty.
    void AllocBuffer(LONG length);
    void _DecodeBase64(const char* text, LONG length);

    BYTE* m_pData; // data of a pooled buffer, or null
};
