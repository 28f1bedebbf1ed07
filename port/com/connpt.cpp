// Connection points and the enumerators of connection points and connections.
#include <xeportcom/comutil.h>

#include <xeport/assert.h>
#include <xeport/comimpl.h>

#include <atomic>
#include <vector>

using namespace xeport;

namespace {

// One enumerator shape for both item kinds: a snapshot holding a reference on
// every interface in it.
template <class Enum, class Item>
class SnapshotEnum final : public Enum {
public:
    // Takes its own reference on every interface, so callers keep the references they hold. The
    // destructor gives these back.
    SnapshotEnum(const IID& iid, std::vector<Item> items, size_t pos = 0)
        : iid_(iid), items_(std::move(items)), pos_(pos) {
        for (auto& it : items_)
            Unk(it)->AddRef();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return xeport::com::QuerySingle<Enum>(this, riid, iid_, ppv);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (!n)
            delete this;
        return n;
    }
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
        // The caller may omit fetched only when asking for at most one item, since then the return
        // code alone tells whether it got one.
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        for (; n < count && pos_ < items_.size(); ++n, ++pos_) {
            out[n] = items_[pos_];
            // Each item handed out carries a reference that the caller must release, separate from
            // the one the snapshot keeps.
            Unk(out[n])->AddRef();
        }
        if (fetched)
            *fetched = n;
        // With three items and pos_ at 2, Next(2) delivers one item, sets fetched to 1 and returns
        // S_FALSE. A count of 0 returns S_OK.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        size_t left = items_.size() - pos_;
        // Compares with what is left and does not add first, so a huge count cannot carry pos_
        // past the end. Skipping too far parks it at the end.
        if (count > left) {
            pos_ = items_.size();
            return S_FALSE;
        }
        pos_ += count;
        return S_OK;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    // The copy starts at the current position. It gets its own vector and, through the
    // constructor, its own references, so either enumerator can outlive the other.
    HRESULT Clone(Enum** out) override {
        if (!out)
            return E_POINTER;
        *out = new SnapshotEnum(iid_, items_, pos_);
        return S_OK;
    }

private:
    // Private, so that the object can only go away through Release.
    ~SnapshotEnum() {
        for (auto& it : items_)
            Unk(it)->Release();
    }
    // The two overloads let the template reach the interface in either item kind; CONNECTDATA
    // wraps it in pUnk.
    static IUnknown* Unk(IConnectionPoint* p) { return p; }
    static IUnknown* Unk(const CONNECTDATA& c) { return c.pUnk; }

    std::atomic<ULONG> refs_{1};
    IID iid_;
    std::vector<Item> items_;
    size_t pos_;
};

} // namespace

HRESULT xeport::CreateEnumConnectionPoints(IConnectionPoint* const* points, ULONG count,
                                           IEnumConnectionPoints** out) {
    // A null array is accepted when count is 0, as happens when an empty vector supplies the
    // pointer.
    if (!out || (count && !points))
        return E_POINTER;
    std::vector<IConnectionPoint*> items(points, points + count);
    *out = new SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*>(IID_IEnumConnectionPoints,
                                                                      std::move(items));
    return S_OK;
}

HRESULT xeport::CreateEnumConnections(const CONNECTDATA* items, ULONG count,
                                      IEnumConnections** out) {
    if (!out || (count && !items))
        return E_POINTER;
    std::vector<CONNECTDATA> v(items, items + count);
    *out = new SnapshotEnum<IEnumConnections, CONNECTDATA>(IID_IEnumConnections, std::move(v));
    return S_OK;
}

// The container pointer is kept without AddRef. Since AddRef and Release go to the container,
// counting it here would make the container hold a reference on itself.
ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID iid)
    : container_(container), iid_(iid) {}

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    return xeport::com::QuerySingle<IConnectionPoint>(this, riid, IID_IConnectionPoint, ppv);
}

// A point has no count of its own: a client holding it keeps the whole container alive, and
// releasing it never deletes the point directly.
ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }
ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID)
        return E_POINTER;
    *pIID = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = container_;
    container_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    IUnknown* p = nullptr;
    // The sink must support this point's interface. The reference that QueryInterface returns is
    // the one sinks_ keeps until Unadvise or UnadviseAll releases it.
    if (FAILED(sink->QueryInterface(iid_, (void**)&p)) || !p)
        return CONNECT_E_CANNOTCONNECT;
    *cookie = nextCookie_++;
    sinks_.push_back({p, *cookie});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    for (size_t i = 0; i < sinks_.size(); ++i) {
        if (sinks_[i].cookie == cookie) {
            IUnknown* p = sinks_[i].unk;
            // Erased before the release, because Release can run the sink's own code, which may
            // call back into this object and must find the list consistent.
            sinks_.erase(sinks_.begin() + long(i));
            p->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

void ConnectionPoint::UnadviseAll() {
    std::vector<Sink> gone;
    // Emptying the member first means that a sink calling back during its release sees no
    // connections, and the loop runs over a list nobody else can change.
    gone.swap(sinks_);
    for (auto& s : gone)
        s.unk->Release();
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (!out)
        return E_POINTER;
    std::vector<CONNECTDATA> items;
    // The pointers are only borrowed at this stage; the enumerator adds its references while
    // sinks_ still holds its own.
    for (auto& s : sinks_)
        items.push_back({s.unk, s.cookie});
    return CreateEnumConnections(items.data(), ULONG(items.size()), out);
}

// Calls every sink even after one fails and returns the first failure, or S_OK when there is none
// or no sink is connected. A sink without IDispatch counts as a failure.
HRESULT ConnectionPoint::FireDispatch(DISPID id, DISPPARAMS* params, VARIANT* result) {
    // Events are the object's own calls: positional arguments only, in an array
    // whenever there are any.
    XE_ASSERT(!params || (params->cNamedArgs == 0 && (params->cArgs == 0 || params->rgvarg)));
    // A handler may advise or unadvise during the call. Iterating a copy keeps the loop valid, and
    // the extra references keep each sink alive until all have been called.
    std::vector<Sink> snapshot = sinks_;
    for (auto& s : snapshot)
        s.unk->AddRef();
    HRESULT first = S_OK;
    for (auto& s : snapshot) {
        IDispatch* disp = nullptr;
        HRESULT hr = s.unk->QueryInterface(IID_IDispatch, (void**)&disp);
        if (SUCCEEDED(hr) && disp) {
            VARIANT ignored;
            VariantInit(&ignored);
            if (result)
                VariantClear(result);
            hr = disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params,
                              result ? result : &ignored, nullptr, nullptr);
            VariantClear(&ignored);
            disp->Release();
        }
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    for (auto& s : snapshot)
        s.unk->Release();
    return first;
}
