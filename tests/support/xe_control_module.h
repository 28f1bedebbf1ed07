// A control module of the build beside the test program, and its entry points
// called in the test's process.
#pragma once

#include <xeport/module.h>
#include <xeport/mfcctl.h>
#include <xeport/oleobject.h>
#include <xeport/utf.h>

#include <string>

#include <gtest/gtest.h>

#include "xe_peer.h"

// The module's path beside the test program.
inline std::u16string XeControlModulePath(const char* fileName) {
    return xeport::Utf8ToUtf16(XePeerProgram(fileName));
}

// DllRegisterServer or DllUnregisterServer of the module: its answer, E_FAIL when the
// module does not load.
inline HRESULT XeCallControlModule(const std::u16string& path, const char* entry) {
    HMODULE m = LoadLibraryW(path.c_str());
    if (!m) return E_FAIL;
    typedef HRESULT (*EntryPoint)();
    auto call = reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(GetProcAddress(m, entry)));
    const HRESULT hr = call ? call() : E_NOTIMPL;
    FreeLibrary(m);
    return hr;
}

// The control's user type name and miscellaneous status, and its one property page:
// of the page class, which names itself title.
inline void XeExpectControlIdentity(IOleObject* object, const std::u16string& typeName, DWORD misc,
                                    REFCLSID pageClass, const std::u16string& title) {
    LPOLESTR type = nullptr;
    ASSERT_EQ(object->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
    EXPECT_EQ(std::u16string(type), typeName);
    CoTaskMemFree(type);
    DWORD status = 0;
    object->GetMiscStatus(DVASPECT_CONTENT, &status);
    EXPECT_EQ(status, misc);
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_ISpecifyPropertyPages, (void**)&pages), S_OK);
    CAUUID ids{};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 1u);
    EXPECT_TRUE(IsEqualCLSID(ids.pElems[0], pageClass));
    CoTaskMemFree(ids.pElems);
    pages->Release();
    IPropertyPage* page = nullptr;
    ASSERT_EQ(CoCreateInstance(pageClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, (void**)&page), S_OK);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.pszTitle), title);
    CoTaskMemFree(info.pszTitle);
    page->Release();
}
