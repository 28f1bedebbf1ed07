// Object creation: classes registered in process, classes of the registry's
// in-process servers, ProgIDs and module names.
#include "com_test_util.h"
#include "xetestctl.h"

using namespace comtest;

namespace {

// Object creation is tested along two routes: a factory registered by the running program, and
// modules named in the registry. The first test registers a Factory under this class id and
// follows it through creation, revocation and single use. The second rewrites one InprocServer32
// value step by step, so its checks depend on their order. Keys written through SetText outlast a
// test and are deleted at its end. Reference and live-object counts show whether what was handed
// out came back.
const CLSID kLocal = {0x33333333, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};

// The count starts at 0 and Release never deletes, so a count of 0 after revocation proves that
// the registration gave back its references. The factory must outlive its registration.
class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; } // lives on the test's stack
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ++created;
        auto* obj = new ValueObject(u"made");
        // The new object starts with one reference. A successful query makes it 2 and the Release
        // below brings it back to 1, held by the caller. If the interface is refused, that Release
        // drops it to 0 and the object deletes itself.
        HRESULT hr = obj->QueryInterface(riid, ppv);
        obj->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    ULONG refs = 0;
    int created = 0;
};

void SetText(const std::u16string& path, const std::u16string& value) {
    SetUserText(u"Software\\Classes\\" + path, nullptr, value);
}

TEST(ComActivation, ClassesRegisteredInProcess) {
    Factory f;
    DWORD cookie = 0;
    // A stand-in for what Windows would start as a local server.
    ASSERT_EQ(S_OK, CoRegisterClassObject(kLocal, &f, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    // The name is written as Stand.In and looked up as stand.in, so ProgIDs must match without
    // regard to case.
    SetText(u"Stand.In\\CLSID", GuidText(kLocal));
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(u"stand.in", &clsid));
    Ref<IDispatch> obj;
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, obj.OutVoid()));
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, obj.OutVoid()));
    EXPECT_EQ(2, f.created);
    // The class is registered for local-server use, so a request limited to in-process servers
    // finds nothing. The failed call must also leave the pointer empty.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                                    obj.OutVoid()));
    EXPECT_FALSE(obj);
    Ref<IUnknown> outer(new ValueObject(u"outer"));
    // The factory turns aggregation down before it counts, so created is unaffected.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, CoCreateInstance(clsid, outer.get(), CLSCTX_ALL, IID_IUnknown,
                                                      obj.OutVoid()));
    ASSERT_EQ(S_OK, CoRevokeClassObject(cookie));
    EXPECT_EQ(0u, f.refs);
    EXPECT_EQ(CO_E_OBJNOTREG, CoRevokeClassObject(cookie));
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, obj.OutVoid()));

    // A single-use registration serves one request.
    ASSERT_EQ(S_OK, CoRegisterClassObject(kLocal, &f, CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &cookie));
    ASSERT_EQ(S_OK, CoCreateInstance(kLocal, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, obj.OutVoid()));
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kLocal, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                                    obj.OutVoid()));
    // The single use ended the registration by itself, so the factory's references are back
    // without a revoke.
    EXPECT_EQ(0u, f.refs);
    // The outer object is counted too and must go before the check; obj is already empty after the
    // failed creation.
    outer.Reset();
    EXPECT_EQ(0, TestDispatch::live());
    DeleteUserKey(u"Software\\Classes\\Stand.In");
}

TEST(ComActivation, RegistryServersAndProgIds) {
    const std::u16string cls = u"CLSID\\" + GuidText(CLSID_XeTestCtl);
    Ref<IUnknown> obj;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_XeTestCtl, nullptr, CLSCTX_ALL, IID_IUnknown,
                                                    obj.OutVoid()));
    SetText(cls + u"\\InprocServer32", U16(BinDir()) + u"/NoSuchModule.dll");
    EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(CLSID_XeTestCtl, nullptr, CLSCTX_ALL, IID_IUnknown,
                                                 obj.OutVoid()));
    // This module exists but cannot serve the class, which gives a different code from a missing
    // file.
    SetText(cls + u"\\InprocServer32", U16(BinDir()) + u"/libXePortKernel.so");
    EXPECT_EQ(CO_E_ERRORINDLL, CoCreateInstance(CLSID_XeTestCtl, nullptr, CLSCTX_ALL, IID_IUnknown,
                                                obj.OutVoid()));
    // A bare module name is looked for beside the program, without regard to case.
    SetText(cls + u"\\InprocServer32", u"xeTestCtl.OCX");
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_XeTestCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     obj.OutVoid()));
    Ref<IUnknown> other;
    // The registry names an in-process server for this class, and that does not satisfy a request
    // for a local one.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_XeTestCtl, nullptr, CLSCTX_LOCAL_SERVER,
                                                    IID_IUnknown, other.OutVoid()));
    // The module answers for its own classes only.
    SetText(u"CLSID\\" + GuidText(kLocal) + u"\\InprocServer32", u"XeTestCtl.so");
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, CoCreateInstance(kLocal, nullptr, CLSCTX_ALL, IID_IUnknown,
                                                          other.OutVoid()));
    char path[4096];
    // Both the case and the extension differ from the file's: XETESTCTL.DLL must resolve to
    // XeTestCtl.so.
    ASSERT_TRUE(xeport::ResolveModulePath(u"XETESTCTL.DLL", path, sizeof path));
    EXPECT_EQ(BinDir() + "/XeTestCtl.so", path);
    EXPECT_FALSE(xeport::ResolveModulePath(u"/no/such/dir/x.dll", path, sizeof path));

    // The module stays while an object of it lives.
    CoFreeUnusedLibraries();
    EXPECT_EQ(1, xeport::LoadedComModuleCount());
    // The count can fall from 1 to 0 only once this last object is released; the creations into
    // other all failed, so it holds nothing.
    obj.Reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(0, xeport::LoadedComModuleCount());

    // ProgIDs: a version-independent name follows CurVer.
    SetText(u"XeTest.TestCtl\\CurVer", u"XeTest.TestCtl.1");
    SetText(u"XeTest.TestCtl.1\\CLSID", GuidText(CLSID_XeTestCtl));
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(u"XeTest.TestCtl", &clsid));
    EXPECT_TRUE(IsEqualCLSID(CLSID_XeTestCtl, clsid));
    // CLSIDFromString takes a ProgID as well as the text of a GUID.
    ASSERT_EQ(S_OK, CLSIDFromString(u"XeTest.TestCtl.1", &clsid));
    EXPECT_TRUE(IsEqualCLSID(CLSID_XeTestCtl, clsid));
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"XeTest.Unknown", &clsid));
    SetText(u"XeTest.Broken\\CLSID", u"not a guid");
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"XeTest.Broken", &clsid));
    LPOLESTR progId = nullptr;
    // The lookup does not work backwards: the ProgID points to the class, but nothing under the
    // class's key names a ProgID. The output stays null, so there is nothing to free.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(CLSID_XeTestCtl, &progId));
    EXPECT_EQ(nullptr, progId);
    for (const std::u16string& key : {cls, u"CLSID\\" + GuidText(kLocal), std::u16string(u"XeTest.TestCtl"),
                                      std::u16string(u"XeTest.TestCtl.1"), std::u16string(u"XeTest.Broken")})
        DeleteUserKey(u"Software\\Classes\\" + key);
}

} // namespace
