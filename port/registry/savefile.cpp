/*
 * Turns a subtree held in memory into one checksummed byte string and back. Writing appends
 * fixed-width fields to a string, recursing through the subkeys, and ends with the checksum.
 * Reading first checks size, magic and checksum on the raw buffer, then gives the bytes between to
 * a Reader, whose one cursor only moves forward. No field is labelled in the stream, so PutKey and
 * Reader::Key must handle the fields in the same order. A failed parse leaves the caller with an
 * empty tree.
 */
#include "port/registry/savefile.h"

#include <cstring>
#include <unordered_set>

#include <zlib.h>

#include <xeport/registry.h>

#include "port/registry/names.h"

namespace xeport::reg {

namespace {

constexpr char kMagic[8] = {'K', 'v', 'R', 'e', 'g', 'K', 'e', 'y'};
constexpr uint32_t kVersion = 1;

void Put16(std::string& out, uint16_t v) {
    out += (char)(v & 0xFF);
    out += (char)(v >> 8);
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += (char)((v >> (8 * i)) & 0xFF);
}

void Put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out += (char)((v >> (8 * i)) & 0xFF);
}

// The length counts UTF-16 units, not bytes, and is 16 bits wide, so s must hold at most 65535
// units.
void PutText(std::string& out, const std::u16string& s) {
    Put16(out, (uint16_t)s.size());
    for (char16_t c : s)
        Put16(out, c);
}

void PutKey(std::string& out, const SavedKey& k) {
    PutText(out, k.name);
    PutText(out, k.cls);
    Put64(out, (uint64_t)k.mtime);
    Put32(out, (uint32_t)k.values.size());
    for (const SavedValue& v : k.values) {
        PutText(out, v.name);
        Put32(out, v.type);
        Put32(out, (uint32_t)v.data.size());
        out += v.data;
    }
    Put32(out, (uint32_t)k.subkeys.size());
    for (const SavedKey& s : k.subkeys)
        PutKey(out, s);
}

uint32_t Crc(const void* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const Bytef* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes the length as a uInt, which can be narrower than size_t, so the data goes in
        // pieces of at most 1 GiB with the running crc carried over.
        const uInt n = size > 0x40000000u ? 0x40000000u : (uInt)size;
        crc = crc32(crc, p, n);
        p += n;
        size -= n;
    }
    return (uint32_t)crc;
}

class Reader {
public:
    Reader(const unsigned char* p, size_t n) : p_(p), n_(n) {}

    bool Bytes(size_t n, const unsigned char** out) {
        // pos_ never passes n_, so the subtraction cannot wrap, while pos_ + n could. With 10
        // bytes and pos_ at 8, a request for 3 is refused and the cursor stays put.
        if (n > n_ - pos_)
            return false;
        *out = p_ + pos_;
        pos_ += n;
        return true;
    }
    bool U16(uint16_t* v) {
        const unsigned char* b;
        if (!Bytes(2, &b))
            return false;
        *v = (uint16_t)(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t* v) {
        const unsigned char* b;
        if (!Bytes(4, &b))
            return false;
        *v = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) |
             ((uint32_t)b[3] << 24);
        return true;
    }
    bool U64(uint64_t* v) {
        uint32_t lo, hi;
        if (!U32(&lo) || !U32(&hi))
            return false;
        *v = ((uint64_t)hi << 32) | lo;
        return true;
    }
    // maxLen is in UTF-16 units. The bytes 02 00 41 00 42 00 give "AB" and move the cursor by 6.
    bool Text(size_t maxLen, std::u16string* s) {
        uint16_t len;
        const unsigned char* b;
        if (!U16(&len) || len > maxLen || !Bytes(2u * len, &b))
            return false;
        s->resize(len);
        for (size_t i = 0; i < len; ++i) {
            (*s)[i] = (char16_t)(b[2 * i] | (b[2 * i + 1] << 8));
            if ((*s)[i] == 0)
                return false;
        }
        return true;
    }
    size_t Left() const { return n_ - pos_; }

    // Fills k in place, so a false return can leave it half read; ParseSavedKey then clears the
    // whole tree. The root's name skips the key name rules.
    bool Key(SavedKey* k, bool root, int depthLeft) {
        if (!Text(root ? 0xFFFF : kMaxKeyName, &k->name))
            return false;
        if (!root && !IsValidKeyName(k->name))
            return false;
        uint64_t mtime;
        uint32_t count;
        if (!Text(0xFFFF, &k->cls) || !U64(&mtime) || !U32(&count))
            return false;
        k->mtime = (int64_t)mtime;
        std::unordered_set<std::string> seen;
        // Counts are trusted only as far as the bytes go: each entry is read
        // before the next is allotted.
        for (uint32_t i = 0; i < count; ++i) {
            SavedValue v;
            uint32_t size;
            const unsigned char* data;
            if (!Text(kMaxValueName, &v.name) || !U32(&v.type) || !U32(&size) ||
                !Bytes(size, &data))
                return false;
            if (!seen.insert(FoldBlob(v.name)).second)
                return false;
            v.data.assign(reinterpret_cast<const char*>(data), size);
            k->values.push_back(std::move(v));
        }
        if (!U32(&count))
            return false;
        // This bounds the recursion too. With maxDepth 1 the root may have subkeys, but these are
        // read with depthLeft 0 and fail if they list any of their own.
        if (count > 0 && depthLeft <= 0)
            return false;
        // Values and subkeys are separate name spaces, so a value and a subkey may share a name.
        seen.clear();
        for (uint32_t i = 0; i < count; ++i) {
            k->subkeys.emplace_back();
            if (!Key(&k->subkeys.back(), false, depthLeft - 1))
                return false;
            if (!seen.insert(FoldBlob(k->subkeys.back().name)).second)
                return false;
        }
        return true;
    }

private:
    const unsigned char* p_;
    size_t n_;
    size_t pos_ = 0;
};

} // namespace

std::string SerializeSavedKey(const SavedKey& root) {
    std::string out(kMagic, sizeof kMagic);
    Put32(out, kVersion);
    Put32(out, 0);
    PutKey(out, root);
    // The checksum is computed before Put32 appends it, so it covers everything from the magic on.
    Put32(out, Crc(out.data(), out.size()));
    return out;
}

LONG ParseSavedKey(const void* data, size_t size, int maxDepth, SavedKey* root) {
    *root = SavedKey();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // The 12 bytes are version, flags and checksum, 4 each. The minimum of 20 keeps the
    // subtractions below from wrapping.
    if (!p || size < sizeof kMagic + 12 || size > kMaxSavedFile ||
        std::memcmp(p, kMagic, sizeof kMagic) != 0)
        return ERROR_NOT_REGISTRY_FILE;
    const size_t body = size - 4;
    const uint32_t stored = (uint32_t)p[body] | ((uint32_t)p[body + 1] << 8) |
                            ((uint32_t)p[body + 2] << 16) | ((uint32_t)p[body + 3] << 24);
    if (stored != Crc(p, body))
        return ERROR_NOT_REGISTRY_FILE;
    Reader r(p + sizeof kMagic, body - sizeof kMagic);
    uint32_t version, flags;
    if (!r.U32(&version) || !r.U32(&flags) || version != kVersion || flags != 0)
        return ERROR_NOT_REGISTRY_FILE;
    // Bytes left over after the root key make the file invalid even when the checksum covers them.
    if (!r.Key(root, true, maxDepth) || r.Left() != 0) {
        *root = SavedKey();
        return ERROR_NOT_REGISTRY_FILE;
    }
    return ERROR_SUCCESS;
}

} // namespace xeport::reg
