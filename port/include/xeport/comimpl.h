// Building blocks for objects implemented in C++ on the layer: an embeddable
// connection point, enumerators, a property bag in memory, and the saved-state
// format that stand-in controls share for IPersistStreamInit, IPersistMemory
// and IPersistPropertyBag.
#pragma once

#include "xeport/ocidl.h"
#include "xeport/typeinfo.h"

#include <vector>

namespace xeport {

// One outgoing interface of an object. It lives inside the object: its
// AddRef/Release go to the object's (the container given), and it holds a
// reference on every advised sink until Unadvise or its destruction.
// Cookies start at 1 and are never reused by one connection point.
class XE_PORT_COM_API ConnectionPoint : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer* container, REFIID iid);
    virtual ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // The sink is asked for the connection's interface (CONNECT_E_CANNOTCONNECT
    // when it has none) and that pointer is kept.
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    REFIID iid() const { return iid_; }
    size_t SinkCount() const { return sinks_.size(); }
    void UnadviseAll();
    // Calls IDispatch::Invoke(DISPATCH_METHOD) on every sink, in advise order,
    // over a snapshot taken first (sinks may unadvise while being called). The
    // arguments are shared, so a by-reference argument shows what the sinks
    // wrote. Answers S_OK, or the first failure (the other sinks are still called).
    HRESULT FireDispatch(DISPID id, DISPPARAMS* params, VARIANT* result = nullptr);

private:
    struct Sink {
        IUnknown* unk;
        DWORD cookie;
    };
    IConnectionPointContainer* container_;
    IID iid_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

// Enumerators over a snapshot; each item gets a reference.
XE_PORT_COM_API HRESULT CreateEnumConnectionPoints(IConnectionPoint* const* points, ULONG count,
                                                   IEnumConnectionPoints** out);
XE_PORT_COM_API HRESULT CreateEnumConnections(const CONNECTDATA* items, ULONG count,
                                              IEnumConnections** out);

// A property bag in memory. Write stores a copy (VariantCopyInd); Read gives a
// copy converted to the type the caller's variant asks for (VT_EMPTY: as
// stored), E_INVALIDARG for a name that was never written, or the conversion's
// failure. Names compare without regard to case.
XE_PORT_COM_API HRESULT CreateMemoryPropertyBag(IPropertyBag** out);

// One VARIANT written to a stream and read back: EMPTY, NULL, the integer and
// real types, CY, DATE, BOOL, ERROR, DECIMAL, BSTR and arrays (of any of these
// and of VARIANT, up to 8 dimensions and 64 levels of nesting). Objects and
// by-reference values cannot be written (DISP_E_BADVARTYPE). Layout, all
// little-endian: the 16-bit VARTYPE, then for scalars their bytes (BOOL as 16
// bits), for BSTR a 32-bit character count and the UTF-16 characters, for
// arrays a 16-bit dimension count, per dimension (first to last) a 32-bit count
// and a 32-bit lower bound, then the elements with the first dimension varying
// fastest, each in its element type's layout.
// Reading checks everything: a short or damaged stream gives STG_E_READFAULT or
// STG_E_INVALIDHEADER and leaves *out VT_EMPTY; nothing is allocated for counts
// the stream cannot hold.
XE_PORT_COM_API HRESULT WriteVariantToStream(IStream* stream, const VARIANT* value);
XE_PORT_COM_API HRESULT ReadVariantFromStream(IStream* stream, VARIANT* out);

// Saved state of an object's properties: every property of the type information
// (a variable that is not read-only, or a property with both a get and a put or
// putref function) without index parameters and of a value type that can be
// written (not an object). Layout: the 4 bytes "KXPS", a 16-bit version (1),
// a 32-bit count, then per property a 16-bit name length, the UTF-16 name and
// the value as WriteVariantToStream writes it. Loading reads the whole record
// first (a damaged one changes nothing and answers STG_E_READFAULT or
// STG_E_INVALIDHEADER, STG_E_OLDFORMAT for another version), then puts each
// value by name; names the object does not know are skipped. Answers the first
// failing put, after trying all.
XE_PORT_COM_API HRESULT SaveDispatchProperties(IDispatch* object, ITypeInfo* info, IStream* stream);
XE_PORT_COM_API HRESULT LoadDispatchProperties(IDispatch* object, IStream* stream);
// The same properties through a property bag (IPersistPropertyBag); loading
// skips properties the bag does not hold.
XE_PORT_COM_API HRESULT SaveDispatchPropertiesToBag(IDispatch* object, ITypeInfo* info,
                                                    IPropertyBag* bag);
XE_PORT_COM_API HRESULT LoadDispatchPropertiesFromBag(IDispatch* object, ITypeInfo* info,
                                                      IPropertyBag* bag, IErrorLog* log);

} // namespace xeport
