// IStream over a global memory block. Clones share the block and its logical
// size; each stream has its own position.
#include <xeport/objidl.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// Answers QueryInterface only for streams of this file (GetHGlobalFromStream).
const IID kIID_HGlobalStream = {0x5e0f3b1c, 0x7a41, 0x4c2e, {0x9b, 0x55, 0x1f, 0x60, 0x2d, 0x4a, 0x8e, 0x13}};

// The state that a stream and its clones have in common, held through shared_ptr so that the block
// outlives any single one of them. The destructor runs when the last stream goes and frees the
// memory only if deleteOnRelease was asked for. Copying is disabled because two copies would free
// the same handle twice.
struct Shared {
    Shared(HGLOBAL m, bool del, ULONGLONG n) : mem(m), deleteOnRelease(del), size(n) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    HGLOBAL mem;
    bool deleteOnRelease;
    // The logical length in bytes. It may be less than GlobalSize(mem), because Grow allocates
    // ahead and SetSize does not give memory back.
    ULONGLONG size;
    ~Shared() {
        if (deleteOnRelease)
            GlobalFree(mem);
    }
};

class HGlobalStream final : public IStream {
public:
    HGlobalStream(std::shared_ptr<Shared> s, ULONGLONG pos) : s_(std::move(s)), pos_(pos) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) ||
            IsEqualIID(riid, IID_IStream) || IsEqualIID(riid, kIID_HGlobalStream)) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (!n)
            delete this;
        return n;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        // A position at or past the end leaves nothing to read, and the test keeps the unsigned
        // subtraction from wrapping. With size 10 and pos_ 8, a request for 4 bytes gives avail 2
        // and n 2; such a short read still returns S_OK.
        ULONGLONG avail = pos_ < s_->size ? s_->size - pos_ : 0;
        ULONG n = ULONG(avail < cb ? avail : cb);
        if (n) {
            BYTE* data = (BYTE*)GlobalLock(s_->mem);
            if (!data)
                return STG_E_READFAULT;
            std::memcpy(pv, data + pos_, n);
            GlobalUnlock(s_->mem);
            pos_ += n;
        }
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (!cb)
            return S_OK;
        ULONGLONG end = pos_ + cb;
        if (end > s_->size) {
            // Grow must run before GlobalLock, since it may reallocate the block. It also zeroes
            // the gap when pos_ lies past the old end: with size 4, pos_ 10 and cb 3, bytes 4 to
            // 12 are cleared and 10 to 12 are then overwritten.
            HRESULT hr = Grow(end);
            if (FAILED(hr))
                return hr;
        }
        BYTE* data = (BYTE*)GlobalLock(s_->mem);
        if (!data)
            return STG_E_WRITEFAULT;
        std::memcpy(data + pos_, pv, cb);
        GlobalUnlock(s_->mem);
        pos_ = end;
        // The size is raised only once the bytes are in place, so a failed lock above leaves both
        // length and position as they were.
        if (end > s_->size)
            s_->size = end;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
        LONGLONG base;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = LONGLONG(pos_);
            break;
        case STREAM_SEEK_END:
            base = LONGLONG(s_->size);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        LONGLONG target;
        // The position may pass the end, and a later write then fills the gap with zeros, but it
        // cannot go below zero or beyond the signed 64-bit range. On failure pos_ is unchanged.
        if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0)
            return STG_E_INVALIDFUNCTION;
        pos_ = ULONGLONG(target);
        if (newPos)
            newPos->QuadPart = pos_;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override {
        if (size.QuadPart > s_->size) {
            HRESULT hr = Grow(size.QuadPart);
            if (FAILED(hr))
                return hr;
        }
        // Shrinking only lowers the logical size: the block keeps its memory and streams keep
        // their positions, so one may now stand past the end. Growing again clears the regained
        // bytes in Grow, so old data does not come back.
        s_->size = size.QuadPart;
        return S_OK;
    }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten) override {
        if (!target)
            return STG_E_INVALIDPOINTER;
        ULONGLONG done = 0, written = 0;
        BYTE buf[4096];
        while (done < cb.QuadPart) {
            ULONG want = ULONG(cb.QuadPart - done < sizeof buf ? cb.QuadPart - done : sizeof buf);
            ULONG got = 0;
            HRESULT hr = Read(buf, want, &got);
            if (FAILED(hr))
                return hr;
            // cb may exceed what is left in the stream; an empty read ends the copy without an
            // error.
            if (!got)
                break;
            done += got;
            ULONG w = 0;
            hr = target->Write(buf, got, &w);
            written += w;
            if (FAILED(hr))
                return hr;
        }
        if (pcbRead)
            pcbRead->QuadPart = done;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return S_OK;
    }

    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT Stat(STATSTG* st, DWORD) override {
        if (!st)
            return STG_E_INVALIDPOINTER;
        std::memset(st, 0, sizeof *st);
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = s_->size;
        st->grfMode = STGM_READWRITE;
        return S_OK;
    }
    HRESULT Clone(IStream** out) override {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = new HGlobalStream(s_, pos_);
        return S_OK;
    }

    HGLOBAL mem() const { return s_->mem; }

private:
    ~HGlobalStream() = default;

    // Makes room for need bytes and clears what lies beyond the current size, but leaves s_->size
    // for the caller to set. Capacity doubles from at least 256, so many small writes cost few
    // reallocations: with 300 bytes allocated and need 1000 it goes 300, 600, 1200.
    HRESULT Grow(ULONGLONG need) {
        if (need > 0x7FFFFFFFull)
            return STG_E_MEDIUMFULL;
        SIZE_T have = GlobalSize(s_->mem);
        if (need > have) {
            SIZE_T cap = have < 256 ? 256 : have;
            while (cap < need)
                cap *= 2;
            if (!GlobalReAlloc(s_->mem, cap, GMEM_MOVEABLE | GMEM_ZEROINIT))
                return STG_E_MEDIUMFULL;
        }
        // Bytes between the old end and the new one read as zeros.
        if (need > s_->size) {
            BYTE* data = (BYTE*)GlobalLock(s_->mem);
            if (!data)
                return STG_E_MEDIUMFULL;
            std::memset(data + s_->size, 0, size_t(need - s_->size));
            GlobalUnlock(s_->mem);
        }
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<Shared> s_;
    ULONGLONG pos_;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, LPSTREAM* out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    ULONGLONG size = 0;
    if (!mem) {
        mem = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!mem)
            return E_OUTOFMEMORY;
    } else {
        // Locking is used as a test of the caller's handle. The stream then starts with the whole
        // block as its length.
        if (!GlobalLock(mem))
            return E_INVALIDARG;
        GlobalUnlock(mem);
        size = GlobalSize(mem);
    }
    auto shared = std::make_shared<Shared>(mem, deleteOnRelease != FALSE, size);
    *out = new HGlobalStream(std::move(shared), 0);
    return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!stream)
        return E_INVALIDARG;
    IStream* ours = nullptr;
    // The private IID works as a type check: a foreign stream does not know it, so the cast below
    // is made only for an HGlobalStream. The handle is borrowed; with deleteOnRelease set it is
    // freed along with the last clone.
    if (FAILED(stream->QueryInterface(kIID_HGlobalStream, (void**)&ours)))
        return E_INVALIDARG;
    *out = static_cast<HGlobalStream*>(ours)->mem();
    ours->Release();
    return S_OK;
}

HRESULT xeport::CreateStreamOnBytes(const void* data, size_t size, IStream** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (size > 0x7FFFFFFF || (!data && size))
        return E_INVALIDARG;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!mem)
        return E_OUTOFMEMORY;
    if (size) {
        void* p = GlobalLock(mem);
        std::memcpy(p, data, size);
        GlobalUnlock(mem);
    }
    HRESULT hr = CreateStreamOnHGlobal(mem, TRUE, out);
    // No stream has taken over the block when creation fails, so it is freed here. After success
    // the stream frees it.
    if (FAILED(hr))
        GlobalFree(mem);
    return hr;
}
