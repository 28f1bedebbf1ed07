// The property exchanges of the control's persistence: the blob of streams and
// memory, the property bag, and the reset to defaults.
#pragma once

#include <vector>

#include <xeport/mfcctl.h>

// Values in exchange order, little-endian (layout in xeport/mfcctl.h). Loading
// reads from the given bytes; once one value runs past them, the load has failed
// and every later property takes its default.
class XePropExchangeBlob : public CPropExchange {
public:
    explicit XePropExchangeBlob(BOOL loading);
    void SetInput(const uint8_t* data, size_t size);
    std::vector<uint8_t> TakeOutput() { return std::move(out_); }
    // Loading: every value was there and nothing was left over.
    BOOL Succeeded() const;
    BOOL ExchangeProp(LPCWSTR name, VARTYPE vt, void* value, const void* def) override;

private:
    bool Read(void* to, size_t n);
    void Write(const void* from, size_t n);
    const uint8_t* in_ = nullptr;
    size_t size_ = 0, at_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> out_;
};

// Each property by name in a bag.
class XePropExchangeBag : public CPropExchange {
public:
    XePropExchangeBag(IPropertyBag* bag, IErrorLog* log, BOOL loading);
    BOOL Succeeded() const { return !failed_; }
    BOOL ExchangeProp(LPCWSTR name, VARTYPE vt, void* value, const void* def) override;

private:
    IPropertyBag* bag_;
    IErrorLog* log_;
    bool failed_ = false;
};

// Every property to its default.
class XePropExchangeReset : public CPropExchange {
public:
    XePropExchangeReset();
    BOOL ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL convert) override;
    BOOL ExchangeProp(LPCWSTR name, VARTYPE vt, void* value, const void* def) override;
};

// A property's value as a VARIANT of its type, and back.
bool XePropToVariant(VARTYPE vt, const void* value, VARIANT* out);
bool XePropFromVariant(VARTYPE vt, const VARIANT& in, void* value);
void XePropCopy(VARTYPE vt, void* value, const void* def);
