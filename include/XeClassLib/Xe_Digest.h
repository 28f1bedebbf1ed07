// MD5 (RFC 1321) and SHA-1 (FIPS 180-1) message digests, incremental (Init, Update
// any number of times, Digest) or in one call, as raw bytes, a buffer, or lowercase
// hexadecimal text. Both classes have the same members; MD5 gives 16 bytes, SHA-1 20.
//
// Ranges: (data, start, length) with a negative start counting as 0 and a negative
// length hashing nothing; (buffer, start, length) with a negative start counting as 0
// and a negative length meaning to the end of the buffer. A buffer range is cut to
// the buffer. Text is hashed as its UTF-16 code units, little-endian, without
// terminator.
#pragma once

#include <cstdint>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

// The forms both digests share, over the algorithm's own Init, Update(data, start,
// length) and Digest(out).
template <class D, int N>
class XE_CLASS_API Xe_DigestForms {
public:
    static constexpr int kDigestLength = N;

    void Update(BYTE b);
    void Update(const Xe_Buffer& buffer, int start, int length);
    void Update(const Xe_WString& text);
    // out is emptied and made exactly N bytes long.
    void Digest(Xe_Buffer& out);

    // 1 when the N bytes are equal, else 0; the time taken does not depend on where
    // they differ.
    static int IsEqual(const BYTE* a, const BYTE* b);
    // The same on the first N bytes; 0 when either buffer is shorter.
    static int IsEqual(const Xe_Buffer& a, const Xe_Buffer& b);

    static void Digest(BYTE* out, BYTE b);
    static void Digest(BYTE* out, const BYTE* data, int start, int length);
    static void Digest(BYTE* out, const Xe_Buffer& in, int start, int length);
    static void Digest(Xe_Buffer& out, BYTE b);
    static void Digest(Xe_Buffer& out, const BYTE* data, int start, int length);
    static void Digest(Xe_Buffer& out, const Xe_Buffer& in, int start, int length);
    static void Digest(Xe_Buffer& out, const Xe_WString& text);
    static void Digest(Xe_WString& out, BYTE b);
    static void Digest(Xe_WString& out, const BYTE* data, int start, int length);
    static void Digest(Xe_WString& out, const Xe_Buffer& in, int start, int length);

private:
    D& Self() { return static_cast<D&>(*this); }
    static void Hex(Xe_WString& out, const BYTE* digest);
};

class XE_CLASS_API Xe_MD5Digest : public Xe_DigestForms<Xe_MD5Digest, 16> {
public:
    using Xe_DigestForms::Digest;
    using Xe_DigestForms::Update;

    // Unset: Init comes before the first Update.
    Xe_MD5Digest();
    Xe_MD5Digest(const Xe_MD5Digest& other) = default;
    Xe_MD5Digest& operator=(const Xe_MD5Digest& other) = default;
    virtual ~Xe_MD5Digest();

    void Init();
    void Update(const BYTE* data, int start, int length);
    // Writes the 16 bytes and clears the context: hashing again needs Init.
    void Digest(BYTE* out);

private:
    void Transform(const BYTE* block);

    uint32_t m_state[4];
    uint32_t m_count[2]; // message length in bits, low word first
    BYTE m_buffer[64];
};

class XE_CLASS_API Xe_SHA1Digest : public Xe_DigestForms<Xe_SHA1Digest, 20> {
public:
    using Xe_DigestForms::Digest;
    using Xe_DigestForms::Update;

    // Unset: Init comes before the first Update.
    Xe_SHA1Digest();
    Xe_SHA1Digest(const Xe_SHA1Digest& other) = default;
    Xe_SHA1Digest& operator=(const Xe_SHA1Digest& other) = default;
    virtual ~Xe_SHA1Digest();

    void Init();
    // Ignored after Digest, for null data, and once the message would pass 2^64 - 1
    // bits.
    void Update(const BYTE* data, int start, int length);
    // Writes the 20 bytes; later Updates are ignored and Digest repeats them until
    // Init.
    void Digest(BYTE* out);

private:
    void ProcessBlock();
    void Finish();

    uint32_t m_hash[5];
    uint32_t m_lengthLow;  // message length in bits
    uint32_t m_lengthHigh;
    int16_t m_nBlockIndex;
    BYTE m_block[64];
    int m_bComputed;
    int m_nCorrupted;
};
