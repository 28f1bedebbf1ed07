// Small helpers of the COM tests: an owning interface pointer, BSTR and
// VARIANT holders, the folder of the test program and counted test objects.
#pragma once

#include <xeport/comimpl.h>
#include <xeport/comptr.h>
#include <xeport/registry.h>
#include <xeport/typeinfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <unistd.h>

namespace comtest {

template <class T> using Ref = xeport::ComPtr<T>;

struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    explicit Var(LONG i) {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
    }
    explicit Var(const char16_t* s) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s);
    }
    ~Var() { VariantClear(&v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    VARIANT* operator&() { return &v; }
};

struct Bstr {
    BSTR b = nullptr;
    Bstr() = default;
    explicit Bstr(const char16_t* s) : b(SysAllocString(s)) {}
    ~Bstr() { SysFreeString(b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    std::u16string str() const { return std::u16string(b ? b : u"", SysStringLen(b)); }
};

inline std::u16string Text(BSTR b) { return std::u16string(b ? b : u"", SysStringLen(b)); }

// The folder of the running test program, where every binary of the build lands.
inline std::string BinDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.rfind('/'));
}

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::u16string GuidText(REFGUID g) {
    OLECHAR buf[40];
    StringFromGUID2(g, buf, 40);
    return buf;
}

// A text value (name null: the default value) of a key below HKEY_CURRENT_USER.
inline void SetUserText(const std::u16string& path, const char16_t* name, const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(),
                                            DWORD((value.size() + 1) * 2)));
    RegCloseKey(key);
}

// Deletes a key below HKEY_CURRENT_USER with everything under it (nothing when absent):
// the registry file is the process's, so what a case registers stays for later cases.
inline void DeleteUserKey(const std::u16string& path) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
}

// A counted IDispatch whose Invoke a test scripts: the base of sinks and fake
// objects. Live() tells how many are alive, so tests check that every
// reference was given back.
class TestDispatch : public IDispatch {
public:
    TestDispatch() { ++live(); }
    static std::atomic<int>& live() {
        static std::atomic<int> n{0};
        return n;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, extraIid)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG n = --refs;
        if (!n)
            delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    std::atomic<ULONG> refs{1};
    IID extraIid = IID_NULL;

protected:
    virtual ~TestDispatch() { --live(); }
};

// An object whose value (DISPID_VALUE) is a text, as a font's name would be.
class ValueObject final : public TestDispatch {
public:
    explicit ValueObject(const char16_t* value) : value_(value) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(value_.c_str());
        return S_OK;
    }

private:
    std::u16string value_;
};

} // namespace comtest
