// BSTR: [padding][32-bit byte length][UTF-16 characters][terminator]. The
// header is 8 bytes so that the characters stay 8-byte aligned.
#include <xeport/oleauto.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Distance from the start of the malloc block to the characters; SysFreeString subtracts the same
// amount to get back the pointer that free needs.
constexpr size_t kHeader = 8;
constexpr UINT kMaxBytes = 0x7FFFFFF0u - kHeader;
std::atomic<int64_t> g_live{0};

// With a null src the contents are zeroed. For four bytes of text the block is 8 + 4 + 2 = 14
// bytes: length at offset 4, characters at 8, terminator at 12.
BSTR AllocBytes(const void* src, UINT cb) {
    if (cb > kMaxBytes)
        return nullptr;
    auto* block = (BYTE*)std::malloc(kHeader + size_t(cb) + sizeof(OLECHAR));
    if (!block)
        return nullptr;
    DWORD len = cb;
    std::memcpy(block + kHeader - 4, &len, 4);
    BYTE* data = block + kHeader;
    if (src)
        std::memcpy(data, src, cb);
    else
        std::memset(data, 0, cb);
    // The terminator is written as two single bytes because cb may be odd, which would leave a
    // 16-bit store misaligned.
    data[cb] = 0;
    data[cb + 1] = 0;
    ++g_live;
    return (BSTR)data;
}

} // namespace

int64_t xeport::LiveBstrCount() { return g_live.load(); }

BSTR SysAllocStringLen(const OLECHAR* text, UINT cch) {
    // Checked before the multiplication, which is 32-bit: a cch of 0x80000001 would otherwise wrap
    // to 2 bytes.
    if (cch > kMaxBytes / 2)
        return nullptr;
    return AllocBytes(text, cch * UINT(sizeof(OLECHAR)));
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    UINT n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT cb) { return AllocBytes(bytes, cb); }

void SysFreeString(BSTR text) {
    if (!text)
        return;
    --g_live;
    std::free((BYTE*)text - kHeader);
}

UINT SysStringByteLen(BSTR text) {
    if (!text)
        return 0;
    DWORD len;
    std::memcpy(&len, (BYTE*)text - 4, 4);
    return len;
}

// An odd byte length rounds down, so 5 bytes count as 2 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / UINT(sizeof(OLECHAR)); }

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT cch) {
    if (!target)
        return FALSE;
    // The source may lie inside the old string: copy before freeing.
    BSTR fresh = SysAllocStringLen(text, cch);
    if (!fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

// Null text is taken as length 0, so the target becomes an allocated empty string, whereas
// SysAllocString returns null for null text.
INT SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target)
        return FALSE;
    UINT n = 0;
    if (text)
        while (text[n])
            ++n;
    return SysReAllocStringLen(target, text, n);
}
