// Helpers of the DOM tests (also used by the linked-dataset tests): owning
// pointers, BSTR holders and a few one-line DOM reads.
#pragma once

#include <xeport/comptr.h>
#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>

#include <gtest/gtest.h>

#include <string>

namespace domtest {

template <class T> using Ref = xeport::ComPtr<T>;

// Owns one BSTR and frees it with SysFreeString. Copying is deleted because two holders of one
// pointer would free it twice.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const char16_t* s) : b_(SysAllocString(s)) {}
    // Passes the length along, so the text is not cut at an embedded null character.
    explicit Bstr(const std::u16string& s) : b_(SysAllocStringLen(s.data(), UINT(s.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(b_); }
    // Frees the held string before lending the address, so one holder can serve several calls in a
    // row without leaking the earlier result.
    BSTR* Out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    operator BSTR() const { return b_; }
    // A null BSTR reads as an empty string, since SysStringLen gives 0 for null.
    std::u16string str() const { return std::u16string(b_ ? b_ : u"", SysStringLen(b_)); }

private:
    BSTR b_ = nullptr;
};

inline Ref<IXMLDOMDocument2> NewDoc() {
    Ref<IXMLDOMDocument2> d;
    EXPECT_EQ(xeport::RegisterMsxmlClasses(), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                               d.OutVoid()),
              S_OK);
    return d;
}

// Success is judged by the flag, which starts as false; the HRESULT is dropped.
inline bool Load(IXMLDOMDocument2* d, const char16_t* text) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    Bstr t(text);
    d->loadXML(t, &ok);
    return ok == VARIANT_TRUE;
}

inline Ref<IXMLDOMDocument2> LoadDoc(const char16_t* text) {
    Ref<IXMLDOMDocument2> d = NewDoc();
    EXPECT_TRUE(Load(d.get(), text)) << "text did not load";
    return d;
}

inline Ref<IXMLDOMNodeList> Select(IXMLDOMNode* n, const char16_t* xpath) {
    Ref<IXMLDOMNodeList> l;
    Bstr x(xpath);
    EXPECT_EQ(n->selectNodes(x, l.Out()), S_OK);
    return l;
}

// Finding nothing is no test failure here: the caller gets an empty Ref and checks it.
inline Ref<IXMLDOMNode> One(IXMLDOMNode* n, const char16_t* xpath) {
    Ref<IXMLDOMNode> r;
    Bstr x(xpath);
    n->selectSingleNode(x, r.Out());
    return r;
}

// Starts at -1 so that a call that sets nothing cannot pass for an empty list.
inline LONG Length(IXMLDOMNodeList* l) {
    LONG n = -1;
    l->get_length(&n);
    return n;
}

inline std::u16string Text(IXMLDOMNode* n) {
    Bstr b;
    n->get_text(b.Out());
    return b.str();
}

inline std::u16string Name(IXMLDOMNode* n) {
    Bstr b;
    n->get_nodeName(b.Out());
    return b.str();
}

inline std::u16string Xml(IXMLDOMNode* n) {
    Bstr b;
    n->get_xml(b.Out());
    return b.str();
}

inline std::u16string ErrorText() {
    Bstr b;
    xeport::TakeErrorText(b.Out());
    return b.str();
}

// The IUnknown of an object (its COM identity), released at once.
inline IUnknown* Identity(IUnknown* p) {
    IUnknown* u = nullptr;
    if (!p || FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u))))
        return nullptr;
    // The pointer is good for comparing only, and only while the caller still holds the object.
    u->Release();
    return u;
}

} // namespace domtest
