// A storage of named streams kept in memory: each name holds one stream over a
// global block, and every open hands out a clone of it, so what one writer leaves
// the next reader sees. There are no sub-storages.
#include <xeportcom/comutil.h>

#include <xeport/objidl.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace {

// Owns one reference to each stream in streams_ and gives callers separate clones, so a caller's
// Seek or Release does not disturb the held stream. CreateStream adds or empties an entry,
// OpenStream only looks one up, and both finish in OpenClone. Names are matched through Same,
// without regard to case.
class MemoryStorage final : public IStorage {
public:
    ~MemoryStorage() {
        for (auto& s : streams_)
            s.second->Release();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return xeport::com::QuerySingle<IStorage>(this, riid, IID_IStorage, ppv);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (!n)
            delete this;
        return n;
    }

    HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** out) override {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!name || !*name)
            return STG_E_INVALIDNAME;
        IStream* held = Find(name);
        if (held) {
            // Without STGM_CREATE an existing name is an error. With it the held stream stays in
            // the list and is cut to length zero; clones opened earlier share that size, so they
            // become empty too.
            if (!(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            ULARGE_INTEGER zero;
            zero.QuadPart = 0;
            held->SetSize(zero);
        } else {
            const HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &held);
            if (FAILED(hr))
                return hr;
            // The reference that CreateStreamOnHGlobal returned passes to the list here; the
            // destructor or DestroyElement gives it back.
            streams_.emplace_back(std::u16string(name), held);
        }
        return OpenClone(held, out);
    }
    HRESULT OpenStream(const OLECHAR* name, void*, DWORD, DWORD, IStream** out) override {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!name || !*name)
            return STG_E_INVALIDNAME;
        IStream* held = Find(name);
        return held ? OpenClone(held, out) : STG_E_FILENOTFOUND;
    }
    HRESULT CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage** out) override {
        if (out)
            *out = nullptr;
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD, IStorage** out) override {
        if (out)
            *out = nullptr;
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return STG_E_INVALIDFUNCTION; }
    HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    // Writes through a clone reach the shared block at once, so there is nothing left to commit.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DestroyElement(const OLECHAR* name) override {
        for (size_t i = 0; i < streams_.size(); ++i)
            if (name && Same(streams_[i].first, name)) {
                // Only the list's reference goes. A clone that is still open keeps the shared
                // block alive and stays usable.
                streams_[i].second->Release();
                streams_.erase(streams_.begin() + (ptrdiff_t)i);
                return S_OK;
            }
        return STG_E_FILENOTFOUND;
    }
    HRESULT RenameElement(const OLECHAR* from, const OLECHAR* to) override {
        if (!to || !*to)
            return STG_E_INVALIDNAME;
        // The new name is tested before the old one is looked up, so a name that is taken gives
        // this error even when no element is called from.
        if (Find(to))
            return STG_E_FILEALREADYEXISTS;
        for (auto& s : streams_)
            if (from && Same(s.first, from)) {
                s.first = to;
                return S_OK;
            }
        return STG_E_FILENOTFOUND;
    }
    HRESULT SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override {
        return S_OK;
    }
    HRESULT SetClass(REFCLSID clsid) override {
        clsid_ = clsid;
        return S_OK;
    }
    HRESULT SetStateBits(DWORD bits, DWORD mask) override {
        // Bits inside mask come from the caller and the others keep their value: with bits_ 0xF0,
        // bits 0x0F and mask 0x3C the result is 0xC0 | 0x0C = 0xCC.
        bits_ = (bits_ & ~mask) | (bits & mask);
        return S_OK;
    }
    HRESULT Stat(STATSTG* out, DWORD) override {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = STATSTG{};
        out->type = STGTY_STORAGE;
        out->grfMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
        out->clsid = clsid_;
        out->grfStateBits = bits_;
        return S_OK;
    }

private:
    static bool Same(const std::u16string& a, const OLECHAR* b) {
        return xeport::com::EqualNoCase(a, xeport::com::View(b));
    }
    // The pointer is borrowed from the list without AddRef, so callers must not release it, and it
    // is good only while the entry exists.
    IStream* Find(const OLECHAR* name) const {
        for (const auto& s : streams_)
            if (Same(s.first, name))
                return s.second;
        return nullptr;
    }
    static HRESULT OpenClone(IStream* held, IStream** out) {
        const HRESULT hr = held->Clone(out);
        if (FAILED(hr))
            return hr;
        // A clone starts at the position of the stream it was made from, so it is rewound to make
        // each open begin at byte 0.
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        (*out)->Seek(zero, STREAM_SEEK_SET, nullptr);
        return S_OK;
    }

    // The first count belongs to the caller of CreateMemoryStorage.
    std::atomic<ULONG> refs_{1};
    std::vector<std::pair<std::u16string, IStream*>> streams_;
    CLSID clsid_{};
    DWORD bits_ = 0;
};

} // namespace

HRESULT xeport::CreateMemoryStorage(IStorage** out) {
    if (!out)
        return E_INVALIDARG;
    *out = new MemoryStorage;
    return S_OK;
}
