// Component modules of the platform manager: the name + "U" search through the given
// folder and the component path, the records kept, and components made through them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xeport/module.h>

#include <climits>
#include <string>
#include <vector>

#include "wstring_print.h"
#include "xe_bin_dir.h"
#include "xe_fake_debugger.h"
#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

const int kLoaded = (int)0x83b01015;
const int kFailed = (int)0x83b01026;

class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        m_bin = XeBinDir();
        m_old = m_bin + u"/old";
        m_none = m_bin + u"/none";
        // Once a folder is added, only the added ones are searched.
        ASSERT_TRUE(xeport::ComponentFolderAdd(m_bin.c_str()));
        ASSERT_TRUE(xeport::ComponentFolderAdd(m_old.c_str()));
        ASSERT_TRUE(xeport::ComponentFolderAdd(m_none.c_str()));
    }
    void TearDown() override {
        m_mng.FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    Xe_WString FirstArg(const Xe_Result& r) {
        const Xe_Message* m = r.GetMessageW(0);
        return m && m->GetArg(0) ? *m->GetArg(0) : Xe_WString(u"<none>");
    }
    std::u16string m_bin, m_old, m_none;
    Xe_PlatformGlobalMng m_mng;
};

TEST_F(ModuleTest, AComponentNameLoadsItsModuleOnce) {
    Xe_Result r = m_mng.LoadComponentDll(m_bin.c_str(), u"1000", u"", u"XeTestGrid", u"XeTestGrid");
    EXPECT_EQ(0, (int)r);
    ASSERT_EQ(0, m_mng.FindLibItem(u"xetestgrid"));
    Xe_LibItem* item = m_mng.GetLibItem(0);
    ASSERT_NE(nullptr, item);
    EXPECT_NE(nullptr, item->m_module.GetHandle());
    EXPECT_NE(-1, item->m_module.GetPath().Find(u"XeTestGridU"));
    EXPECT_EQ(0, m_mng.m_modules.FindModule(item->m_module.GetPath()));

    r = m_mng.LoadComponentDll(m_bin.c_str(), u"1000", u"", u"XeTestGrid", u"XeTestGrid");
    EXPECT_EQ(kLoaded, (int)r);
    EXPECT_EQ(0, r.Count());
    EXPECT_EQ(1, m_mng.m_modules.Count());
    EXPECT_EQ(nullptr, m_mng.GetLibItem(1));
    EXPECT_EQ(-1, m_mng.FindLibItem(u"XeTree"));
}

// An attached script debugger hears of each module loaded, under the folder the caller
// gave, and of nothing that was not loaded.
TEST_F(ModuleTest, AnAttachedDebuggerHearsOfEachModuleLoaded) {
    xetest::TraceDebugger debugger("modules");
    ASSERT_TRUE(debugger.Attached());
    EXPECT_EQ(0, (int)m_mng.LoadComponentDll(m_bin.c_str(), u"1000", u"", u"XeTestGrid", u""));
    EXPECT_EQ(0, (int)m_mng.LoadComponentDll(m_bin.c_str(), u"1000", u"", u"", u"XeTree"));
    const std::string bin = xeport::Utf16ToUtf8(m_bin);
    EXPECT_EQ(std::vector<std::string>{"Loaded " + bin + "\\XeTestGridU.dll\n"}, debugger.Detach());
}

TEST_F(ModuleTest, SearchOutcomes) {
    struct Case {
        const WCHAR* path;
        const WCHAR* componentPath;
        const WCHAR* version;
        const WCHAR* module;
        const WCHAR* name;
        int code;
        int records;
        const WCHAR* arg; // of the failure message
    } cases[] = {
        // a component name found nowhere: nothing loaded, nothing reported
        {m_bin.c_str(), u"", u"1000", u"", u"XeTree", 0, 0, nullptr},
        // a module name found nowhere is a failure
        {m_none.c_str(), u"", u"1000", u"XeTree", u"", kFailed, 0, u"http://s/XeTreeU.dll"},
        // the file in the given folder refuses the version: the component path is not tried
        {m_old.c_str(), m_bin.c_str(), u"1000", u"", u"XeTestGrid", kFailed, 0,
         u"http://s/XeTestGridU.dll"},
        // nothing in the given folder: the component path serves
        {m_none.c_str(), m_bin.c_str(), u"1000", u"", u"XeTestGrid", 0, 1, nullptr},
        {m_none.c_str(), m_old.c_str(), u"999", u"XeTestGrid", u"", 0, 1, nullptr},
        // the name as given when name + "U" is absent
        {m_bin.c_str(), u"", u"1000", u"XeTestGridU", u"", 0, 1, nullptr},
        // a folder that is not configured is never searched
        {u"/tmp", u"/tmp", u"1000", u"XeTestGrid", u"", kFailed, 0, u"http://s/XeTestGridU.dll"},
        {u"", u"", u"1000", u"", u"", kFailed, 0, u"[NULL].dll"},
    };
    for (const Case& c : cases) {
        Xe_PlatformGlobalMng mng;
        mng.m_strComponentPath = c.componentPath;
        Xe_Result r = mng.LoadComponentDll(c.path, c.version, u"http://s", c.module, c.name);
        SCOPED_TRACE(Xe_WString(c.module).GetLength() * 100 + Xe_WString(c.path).GetLength());
        EXPECT_EQ(c.code, (int)r);
        EXPECT_EQ(c.records, mng.m_modules.Count());
        if (c.arg) {
            EXPECT_EQ(Xe_WString(c.arg), FirstArg(r));
        }
        mng.FreeAllComponentDll(nullptr);
    }
}

TEST_F(ModuleTest, TheStartDocumentSectionLoadsAndFreesItsComponents) {
    EXPECT_EQ(-1, (int)m_mng.LoadAllComponentDll(m_bin.c_str(), nullptr));
    EXPECT_EQ(0, m_mng.m_modules.Count());

    Xe_XmlDOM dom;
    dom.LoadXML(Xe_WString(u"<Container URL='http://s/bin' Version='1000'>"
                           u"<Component Name='XeTestGrid'/><component Module='XeTestButton' "
                           u"Name='TestButton'/><Other Name='X'/></Container>"));
    const Xe_DOMElement* section = dom.GetItem(u"Container", 0);
    ASSERT_NE(nullptr, section);
    Xe_Result r = m_mng.LoadAllComponentDll(m_bin.c_str(), section);
    EXPECT_EQ(0, (int)r);
    EXPECT_GE(m_mng.FindLibItem(u"XeTestGrid"), 0);
    const int button = m_mng.FindLibItem(u"TestButton");
    ASSERT_GE(button, 0);

    // The first module making the kind wins and remembers the name.
    Xe_Component* c = m_mng.CreateFrameObject(u"TestButton", u"Btn1");
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(button, m_mng.FindLibItem(u"Btn1"));
    delete c;
    EXPECT_EQ(nullptr, m_mng.CreateFrameObject(u"NoSuchKind", u"x"));

    m_mng.FreeAllComponentDll(section);
    EXPECT_EQ(-1, m_mng.FindLibItem(u"XeTestGrid"));
    EXPECT_EQ(-1, m_mng.FindLibItem(u"TestButton"));
}

TEST_F(ModuleTest, RecordsShareTheirModule) {
    ASSERT_EQ(0, (int)m_mng.LoadComponentDll(m_bin.c_str(), u"1000", u"", u"", u"XeTestGrid"));
    Xe_LibItem* copy = new Xe_LibItem;
    copy->Set(m_mng.GetLibItem(0));
    EXPECT_EQ(2, copy->m_module.GetRefs());
    EXPECT_EQ(1, m_mng.AddLib(copy));
    EXPECT_EQ(0, m_mng.FindLibItem(u"XeTestGrid"));
    EXPECT_EQ(Xe_WString(), m_mng.m_modules[7].m_module.GetPath());
}

} // namespace
