// Per-user registration of a control module, through XeRegSvr and directly.
#include "xeregctl.h"

#include <xeport/comreg.h>
#include <xeport/module.h>
#include <xeport/ocidl.h>
#include <xeport/process.h>
#include <xeport/registry.h>
#include <xeport/utf.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "xe_class_registry.h"
#include "xe_peer.h"

namespace {

// Exercises per-user registration of a control module: the class, ProgID, type library and
// category entries it writes, what unregistering removes and what is refused. Some tests run
// XeRunRegSvr on the module's path, others load the module and call its exports or the
// registration helpers directly, and both then read the registry back. The store is shared by the
// whole process, so tests that register also unregister before they end. The fixture's teardown
// removes the two safety categories, which unregistering leaves behind.
std::u16string ModuleFile(const char* name) {
    return xeport::Utf8ToUtf16(XePeerProgram(name));
}

// Relative to the classes root: the XeClass helpers take paths in this form, while direct registry
// calls need kXeClasses in front.
const std::u16string kCtl = u"CLSID\\" + XeGuidText(CLSID_XeTestRegCtl);

// The registry file and the loaded modules are the process's: each case leaves the
// categories it made or kept to no later case, and lets its modules go.
class PerUserRegistration : public testing::Test {
protected:
    // Covers the modules COM loaded for CoCreateInstance; a test that calls LoadLibraryW frees
    // that module itself. The deletions ignore their result because not every test creates the
    // categories.
    void TearDown() override {
        CoFreeUnusedLibraries();
        for (const CATID* cat : {&CATID_SafeForScripting, &CATID_SafeForInitializing})
            RegDeleteTreeW(HKEY_CURRENT_USER, (kXeClasses + u"Component Categories\\" + XeGuidText(*cat)).c_str());
    }
};

} // namespace

TEST_F(PerUserRegistration, TheToolWritesEveryRowAndTheClassLoadsByProgId) {
    const std::u16string module = ModuleFile("XeTestRegCtl.so");
    // The second argument selects unregistering, as in the matching call further down; 0 is the
    // result for success.
    ASSERT_EQ(XeRunRegSvr(module, false), 0u);
    struct Row {
        std::u16string key;
        LPCWSTR value;
        std::u16string data;
    } rows[] = {
        {kCtl, nullptr, u"XeTestReg Control"},
        {kCtl + u"\\ProgID", nullptr, XETESTREGCTL_PROGID},
        {kCtl + u"\\InprocServer32", nullptr, module},
        {kCtl + u"\\InprocServer32", u"ThreadingModel", u"Apartment"},
        {kCtl + u"\\ToolboxBitmap32", nullptr, module + u", 1"},
        {kCtl + u"\\MiscStatus", nullptr, u"0"},
        {kCtl + u"\\MiscStatus\\1", nullptr, u"131473"},
        {kCtl + u"\\Control", nullptr, u""},
        {kCtl + u"\\TypeLib", nullptr, XeGuidText(LIBID_XeTestRegLib)},
        {kCtl + u"\\Version", nullptr, u"1.0"},
        {XETESTREGCTL_PROGID, nullptr, u"XeTestReg Control"},
        {std::u16string(XETESTREGCTL_PROGID) + u"\\CLSID", nullptr, XeGuidText(CLSID_XeTestRegCtl)},
        {u"CLSID\\" + XeGuidText(CLSID_XeTestRegPage), nullptr, u"XeTestReg Property Page"},
        {u"CLSID\\" + XeGuidText(CLSID_XeTestRegPage) + u"\\InprocServer32", nullptr, module},
        {u"Component Categories\\" + XeGuidText(CATID_SafeForScripting), u"409",
         u"Controls that are safely scriptable"},
        {u"Component Categories\\" + XeGuidText(CATID_SafeForInitializing), u"409",
         u"Controls safely initializable from persistent data"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(r.key));
        // The substitute text keeps a missing value apart from an empty one. The Control row
        // expects an empty string, so an absent key gives "(missing)" and fails instead of passing
        // unnoticed.
        EXPECT_EQ(XeClassValue(r.key, r.value).value_or(u"(missing)"), r.data);
    }
    for (const CATID* cat : {&CATID_SafeForScripting, &CATID_SafeForInitializing})
        EXPECT_TRUE(XeClassKeyExists(kCtl + u"\\Implemented Categories\\" + XeGuidText(*cat)));
    // A property page is created by its class identifier alone, so it gets no ProgID.
    EXPECT_FALSE(XeClassKeyExists(u"CLSID\\" + XeGuidText(CLSID_XeTestRegPage) + u"\\ProgID"));
    EXPECT_TRUE(XeClassKeyExists(u"TypeLib\\" + XeGuidText(LIBID_XeTestRegLib) + u"\\1.0"));

    CLSID clsid{};
    // From here the rows are used rather than read: the ProgID leads to the class identifier, and
    // that leads to the module to load.
    ASSERT_EQ(CLSIDFromProgID(XETESTREGCTL_PROGID, &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_XeTestRegCtl));
    IPersist* control = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist, (void**)&control), S_OK);
    CLSID reported{};
    EXPECT_EQ(control->GetClassID(&reported), S_OK);
    EXPECT_TRUE(IsEqualCLSID(reported, CLSID_XeTestRegCtl));
    // The object's code lives in the module, so the last reference goes before the module is
    // unregistered and can be unloaded.
    control->Release();

    ASSERT_EQ(XeRunRegSvr(module, true), 0u);
    EXPECT_FALSE(XeClassKeyExists(kCtl));
    EXPECT_FALSE(XeClassKeyExists(XETESTREGCTL_PROGID));
    EXPECT_FALSE(XeClassKeyExists(u"CLSID\\" + XeGuidText(CLSID_XeTestRegPage)));
    EXPECT_FALSE(XeClassKeyExists(u"TypeLib\\" + XeGuidText(LIBID_XeTestRegLib)));
    // Categories stay: other classes may declare them.
    EXPECT_TRUE(XeClassKeyExists(u"Component Categories\\" + XeGuidText(CATID_SafeForScripting)));
    EXPECT_EQ(CLSIDFromProgID(XETESTREGCTL_PROGID, &clsid), CO_E_CLASSSTRING);
}

TEST_F(PerUserRegistration, AModuleOfAnotherLibraryIsRefused) {
    const std::u16string other = ModuleFile("XeTestRegCtlOther.so");
    // The tool reports only 1 for a refusal; calling the export directly below shows the exact
    // error code.
    EXPECT_EQ(XeRunRegSvr(other, false), 1u);
    HMODULE module = LoadLibraryW(other.c_str());
    ASSERT_NE(module, nullptr);
    // GetProcAddress returns a generic function pointer, which must be cast back to the export's
    // real signature before it is called.
    auto reg = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg(), SELFREG_E_TYPELIB);
    EXPECT_FALSE(XeRegisterTypeLibPerUser(module, LIBID_XeTestRegOther, nullptr, nullptr));
    // Its own library is there; a file of another name in its folder is not.
    EXPECT_TRUE(XeRegisterTypeLibPerUser(module, LIBID_XeTestRegLib, nullptr, nullptr));
    EXPECT_FALSE(XeRegisterTypeLibPerUser(module, LIBID_XeTestRegLib, u"NoSuch.tlb", nullptr));
    // Takes back the successful registration above, made for version 1.0, so that no library entry
    // reaches a later test.
    EXPECT_TRUE(XeUnregisterTypeLibPerUser(LIBID_XeTestRegLib, 1, 0, 0));
    // Registration was refused twice, by the tool and by the export, and neither attempt may leave
    // the class key behind.
    EXPECT_FALSE(XeClassKeyExists(kCtl));
    FreeLibrary(module);
    // Usage and loading failures end with 1 too.
    EXPECT_EQ(XeRunRegSvr(u"/no/such/module.so", false), 1u);
}

TEST_F(PerUserRegistration, RegisteringAgainOverwritesAndKeepsACategorysDescription) {
    HMODULE module = LoadLibraryW(ModuleFile("XeTestRegCtl.so").c_str());
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")));
    auto unreg = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_TRUE(reg && unreg);
    const std::u16string category = u"Component Categories\\" + XeGuidText(CATID_SafeForScripting);
    // Removes any description already stored, so that "Mine" is certain to be the first one
    // written.
    RegDeleteTreeW(HKEY_CURRENT_USER, (kXeClasses + category).c_str());
    EXPECT_EQ(XeCreateComponentCategoryPerUser(CATID_SafeForScripting, u"Mine"), S_OK);
    // Succeeds without writing "Theirs": an existing category counts as done, which the read of
    // value 409 below confirms.
    EXPECT_EQ(XeCreateComponentCategoryPerUser(CATID_SafeForScripting, u"Theirs"), S_OK);
    EXPECT_EQ(reg(), S_OK);
    // The second call finds its keys already present and must still succeed with the same data.
    EXPECT_EQ(reg(), S_OK);
    EXPECT_EQ(XeClassValue(kCtl + u"\\MiscStatus\\1").value_or(u""), u"131473");
    EXPECT_EQ(XeClassValue(category, u"409").value_or(u""), u"Mine");
    EXPECT_EQ(unreg(), S_OK);

    // A class that was never registered unregisters all the same.
    const CLSID never = {0x3B7C1D2F, 0x5E6F, 0x4A8B, {0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C, 0x60}};
    EXPECT_TRUE(XeOleUnregisterClassPerUser(never, u"XeTestReg.Never.1"));
    EXPECT_TRUE(XeOleUnregisterClassPerUser(never, nullptr));
    FreeLibrary(module);
}

TEST_F(PerUserRegistration, AModuleWithoutTheTypeNameRegistersTheClassIdText) {
    // The second build of the module carries no resources.
    HMODULE module = LoadLibraryW(ModuleFile("XeTestRegCtlOther.so").c_str());
    ASSERT_NE(module, nullptr);
    const CLSID cls = {0x3B7C1D2E, 0x5E6F, 0x4A8B, {0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C, 0x60}};
    // The last two arguments are the version: 2 and 5 are read back below as the text "2.5".
    ASSERT_TRUE(XeOleRegisterClassPerUser(module, cls, u"XeTestReg.Plain.1", 3, 1, 0, 0, LIBID_XeTestRegLib, 2, 5));
    const std::u16string key = u"CLSID\\" + XeGuidText(cls);
    // With no type name to load, the text of the class identifier becomes the default value of
    // both the class key and the ProgID key.
    EXPECT_EQ(XeClassValue(key).value_or(u""), XeGuidText(cls));
    EXPECT_EQ(XeClassValue(u"XeTestReg.Plain.1").value_or(u""), XeGuidText(cls));
    EXPECT_EQ(XeClassValue(key + u"\\Version").value_or(u""), u"2.5");
    // Registers a page under the same identifier, over the class written above, so one unregister
    // call below clears the key for both.
    ASSERT_TRUE(XeOleRegisterPropertyPageClassPerUser(module, cls, 4, 0));
    EXPECT_EQ(XeClassValue(key).value_or(u""), XeGuidText(cls));
    EXPECT_TRUE(XeOleUnregisterClassPerUser(cls, u"XeTestReg.Plain.1"));
    EXPECT_FALSE(XeClassKeyExists(key));
    FreeLibrary(module);
}

TEST_F(PerUserRegistration, TheMachineWideWayHasNoCategoriesManager) {
    // This way goes through the system's component categories manager, a COM class that is not
    // registered here, so creating it fails. The per-user functions succeed above without it.
    EXPECT_EQ(XeCreateComponentCategory(CATID_SafeForScripting, u"Controls that are safely scriptable"),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(XeRegisterClassImplCategory(CLSID_XeTestRegCtl, CATID_SafeForScripting), REGDB_E_CLASSNOTREG);
}
