// The library as the platform binds it: loaded by name from a component folder, its
// version, and the factory of type names, which makes a new object for each name of
// a built class and nothing for any other text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "table_fixtures.h"
#include "xe_bin_dir.h"
#include "xe_frame_module.h"

namespace {

using xecomtest::U8;

// A component the form paints as any caller sees it, through the script object and the
// component base: its own count of properties and a row of its own, not created yet.
template <int Properties> void ExpectAPainted(Xe_Component* made, const WCHAR* ownRow) {
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(XE_COMSTYLE_WINDOWLESS, made->GetComponentStyle());
    EXPECT_EQ(Properties, made->GetObjPropMapCount());
    EXPECT_NE(nullptr, made->FindObjPropInfo(ownRow));
    EXPECT_EQ(1, made->IsInit());
    EXPECT_EQ(nullptr, made->GetOwnerContainer());
}
void ExpectAShape(Xe_Component* made) {
    ExpectAPainted<21>(made, u"LineKind");
}

// The edit: a window of its own and its 61 properties.
void ExpectATextArea(Xe_Component* made) {
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(49, made->GetObjPropMapCount());
    EXPECT_NE(nullptr, made->FindObjPropInfo(u"CheckLength"));
    EXPECT_EQ(1, made->IsInit());
}

void ExpectAnEdit(Xe_Component* made) {
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(XE_COMSTYLE_WINDOW, made->GetComponentStyle());
    EXPECT_EQ(61, made->GetObjPropMapCount());
    EXPECT_NE(nullptr, made->FindObjPropInfo(u"ImeMode"));
    EXPECT_EQ(1, made->IsInit());
    EXPECT_EQ(nullptr, made->GetOwnerContainer());
}

// A windowed component of the table's class, not created yet.
template <int Properties> void ExpectAWindowed(Xe_Component* made, const WCHAR* ownRow) {
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(XE_COMSTYLE_WINDOW, made->GetComponentStyle());
    EXPECT_EQ(Properties, made->GetObjPropMapCount());
    EXPECT_NE(nullptr, made->FindObjPropInfo(ownRow));
    EXPECT_EQ(1, made->IsInit());
    EXPECT_EQ(nullptr, made->GetOwnerContainer());
}
void ExpectAMaskEdit(Xe_Component* made) {
    ExpectAWindowed<62>(made, u"DisplayMaskchar");
}
void ExpectAButton(Xe_Component* made) {
    ExpectAWindowed<56>(made, u"SwapDirectionKey");
}
void ExpectACheckBox(Xe_Component* made) {
    ExpectAWindowed<44>(made, u"TrueValue");
}
void ExpectAProgressBar(Xe_Component* made) {
    ExpectAWindowed<24>(made, u"Origin");
}
// The file access component: no window once created, which has not happened yet.
void ExpectAFile(Xe_Component* made) {
    ExpectAWindowed<10>(made, u"FileName");
    EXPECT_NE(nullptr, made->FindObjMethodInfo(u"AliasToRealPath"));
}
void ExpectAFileDialog(Xe_Component* made) {
    ExpectAWindowed<17>(made, u"FileNameList");
    EXPECT_NE(nullptr, made->FindObjMethodInfo(u"GetFileList"));
}
void ExpectAColorDialog(Xe_Component* made) {
    ExpectAWindowed<9>(made, u"LayoutRtl");
    EXPECT_NE(nullptr, made->FindObjMethodInfo(u"SelectColor"));
}
void ExpectACombo(Xe_Component* made) {
    ExpectAWindowed<53>(made, u"DisplayRowCnt");
}
void ExpectARadio(Xe_Component* made) {
    ExpectAWindowed<51>(made, u"ColumnCount");
}
void ExpectAListBox(Xe_Component* made) {
    ExpectAWindowed<41>(made, u"MultiSelect");
}
void ExpectAStatic(Xe_Component* made) {
    ExpectAPainted<40>(made, u"VClip");
}
// The image: windowed until its creation makes it static (the default).
void ExpectAnImage(Xe_Component* made) {
    ExpectAWindowed<48>(made, u"Repeatcnt");
}
void ExpectAPie(Xe_Component* made) {
    ExpectAPainted<21>(made, u"BeginValue");
}
void ExpectACalendar(Xe_Component* made) {
    ExpectAWindowed<96>(made, u"MonthOnly");
    EXPECT_NE(nullptr, made->FindObjEventInfo(u"OnDayClick"));
}
void ExpectASpin(Xe_Component* made) {
    ExpectAWindowed<53>(made, u"DisplayComma");
    EXPECT_EQ("Value", U8(made->GetDefaultProp()));
    EXPECT_NE(nullptr, made->FindObjEventInfo(u"OnClickUpDown"));
}
void ExpectASign(Xe_Component* made) {
    ExpectAWindowed<41>(made, u"DisplaySignedDataText");
    EXPECT_EQ("Value", U8(made->GetDefaultProp()));
    EXPECT_EQ(1, made->GetUseDefaultBind());
}

// A form whose default property is its Url, with its properties, no border.
void ExpectADivForm(Xe_Component* made, int properties) {
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(properties, made->GetObjPropMapCount());
    EXPECT_EQ(std::u16string(u"url"), made->GetDefaultProp());
    EXPECT_EQ(0, made->GetBorder());
    EXPECT_EQ(1, made->IsInit());
    EXPECT_TRUE(made->IsContainer());
    EXPECT_EQ(nullptr, made->GetOwnerContainer());
}

// The div: 53 properties.
void ExpectADiv(Xe_Component* made) {
    ExpectADivForm(made, 53);
}

// The tab: a form of 52 properties whose default property stays the form's, without
// window or pages until it is created.
void ExpectATab(Xe_Component* made) {
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(52, made->GetObjPropMapCount());
    EXPECT_EQ(11, made->GetObjMethodMapCount());
    EXPECT_EQ(std::u16string(u"id"), made->GetDefaultProp());
    EXPECT_TRUE(made->IsContainer());
    EXPECT_EQ(nullptr, made->GetHandle());
    EXPECT_NE(nullptr, made->FindObjPropInfo(u"TabButtonBorder"));
}

// The multi-line tab: the tab's members with where its buttons go, and its pages.
void ExpectAMultiLineTab(Xe_Component* made) {
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(55, made->GetObjPropMapCount());
    EXPECT_EQ(11, made->GetObjMethodMapCount());
    EXPECT_EQ(24, made->GetObjEventMapCount());
    EXPECT_TRUE(made->IsContainer());
    EXPECT_EQ(nullptr, made->GetHandle());
    EXPECT_NE(nullptr, made->FindObjPropInfo(u"TabButtonLocation"));
    EXPECT_NE(nullptr, made->FindObjPropInfo(u"keephoriz"));
}

// The pop-up div: a div of its own 52 properties with a return value.
void ExpectAPopupDiv(Xe_Component* made) {
    ExpectADivForm(made, 52);
    EXPECT_NE(nullptr, made->FindObjPropInfo(u"ReturnValue"));
}

TEST(ModuleEntry, TheVersionIsAnsweredBeforeAnyObjectExists) {
    XeFrameModule module("XeComCtl330U.so");
    ASSERT_NE(nullptr, module.handle) << module.error;
    ASSERT_NE(nullptr, module.version);
    EXPECT_EQ(1000, module.version());
    ASSERT_NE(nullptr, module.create);
    // Objects are freed by their destructor: there is nothing else to free them with.
    EXPECT_EQ(nullptr, module.release);
}

TEST(ModuleEntry, TypeNamesMakeObjectsOnlyForBuiltClasses) {
    XeFrameModule module("XeComCtl330U.so");
    ASSERT_NE(nullptr, module.create) << module.error;
    struct Case {
        const WCHAR* name;             // null: a null name
        void (*expect)(Xe_Component*); // null: nothing is made
    } cases[] = {
        {u"XeShape", ExpectAShape},
        {u"xeshape", ExpectAShape},
        {u"XESHAPE", ExpectAShape},
        {u"xEsHaPe", ExpectAShape},
        {u"PLATFORMCOMPONENT", nullptr},
        {u"XeGrid", nullptr},
        {u"", nullptr},
        {nullptr, nullptr},
        {u"XeShape ", nullptr},
        {u" XeShape", nullptr},
        {u"XeShap", nullptr},
        {u"XeShapes", nullptr},
        {u"Shape", nullptr},
        // Every other name of the table, until its class is built.
        {u"XeSpin", ExpectASpin},
        {u"xespin", ExpectASpin},
        {u"XeMaskEdit", ExpectAMaskEdit},
        {u"xemaskedit", ExpectAMaskEdit},
        {u"XeButton", ExpectAButton},
        {u"xebutton", ExpectAButton},
        {u"XeStatic", ExpectAStatic},
        {u"XeEdit", ExpectAnEdit},
        {u"xeEDIT", ExpectAnEdit},
        {u"XePie", ExpectAPie},
        {u"XeCheckBox", ExpectACheckBox},
        {u"XeComFile", ExpectAFile},
        {u"xecomfile", ExpectAFile},
        {u"XeFileDialog", ExpectAFileDialog},
        {u"xefiledialog", ExpectAFileDialog},
        {u"XeFile", ExpectAFile},
        {u"XeListBox", ExpectAListBox},
        {u"xelistbox", ExpectAListBox},
        {u"XeList", ExpectAListBox},
        {u"XeComboEx", ExpectACombo},
        {u"xecomboex", ExpectACombo},
        {u"XeRadio", ExpectARadio},
        {u"XeTextArea", ExpectATextArea},
        {u"xetextarea", ExpectATextArea},
        {u"XeProgressBar", ExpectAProgressBar},
        {u"XeImage", ExpectAnImage},
        {u"XeTab", ExpectATab},
        {u"xetab", ExpectATab},
        {u"XeDiv", ExpectADiv},
        {u"xediv", ExpectADiv},
        {u"XeCalendarEx", ExpectACalendar},
        {u"xecalendarex", ExpectACalendar},
        {u"XeMultiLineTab", ExpectAMultiLineTab},
        {u"xemultilinetab", ExpectAMultiLineTab},
        {u"XeColorDialog", ExpectAColorDialog},
        {u"XeSign", ExpectASign},
        {u"xesign", ExpectASign},
        {u"XePopupDiv", ExpectAPopupDiv},
        // The pages have no name of their own.
        {u"XeTabPage", nullptr},
        {u"XeMultiLineTabPage", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? U8(c.name) : "<null>");
        std::unique_ptr<Xe_Component> made(static_cast<Xe_Component*>(module.create(c.name)));
        if (!c.expect) {
            EXPECT_EQ(nullptr, made);
            continue;
        }
        c.expect(made.get());
    }
}

// The splitter names make a bar and a joint, each known by a row of its own.
TEST(ModuleEntry, TheSplitterNamesMakeABarAndAJoint) {
    XeFrameModule module("XeComCtl330U.so");
    ASSERT_NE(nullptr, module.create) << module.error;
    struct Case {
        const WCHAR* name;
        const WCHAR* ownRow;
        const WCHAR* otherRow;
    } cases[] = {
        {u"XeSplit", u"Direct", u"JointLeft"},
        {u"xesplit", u"MinPos", u"JointTop"},
        {u"XeSplitJoint", u"JointLeft", u"Direct"},
        {u"XESPLITJOINT", u"JointBottom", u"Contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name));
        std::unique_ptr<Xe_Component> made(static_cast<Xe_Component*>(module.create(c.name)));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(XE_COMSTYLE_WINDOW, made->GetComponentStyle());
        EXPECT_EQ(25, made->GetObjPropMapCount());
        EXPECT_NE(nullptr, made->FindObjPropInfo(c.ownRow));
        EXPECT_EQ(nullptr, made->FindObjPropInfo(c.otherRow));
        EXPECT_EQ(1, made->IsInit());
    }
    EXPECT_EQ(nullptr, module.create(u"XeSplitter"));
    EXPECT_EQ(nullptr, module.create(u"XeJoint"));
}

TEST(ModuleEntry, EachCallMakesANewObject) {
    XeFrameModule module("XeComCtl330U.so");
    ASSERT_NE(nullptr, module.create) << module.error;
    std::unique_ptr<Xe_Component> first(static_cast<Xe_Component*>(module.create(u"XeShape")));
    std::unique_ptr<Xe_Component> second(static_cast<Xe_Component*>(module.create(u"XeShape")));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first.get(), second.get());
    // Objects of one module share its tables.
    EXPECT_EQ(first->GetObjPropertyMap(), second->GetObjPropertyMap());
    // Each has its own state.
    EXPECT_EQ(0, first->SetProperty(u"LineWidth", nullptr, Xe_Variant(u"7")));
    Xe_Variant width;
    EXPECT_EQ(0, second->GetProperty(u"LineWidth", nullptr, width));
    EXPECT_NE("7", U8(width.ToString()));
}

class ManagerLoad : public testing::Test {
protected:
    void TearDown() override { GetPlatformGlobalMng()->FreeAllComponentDll(nullptr); }
};

TEST_F(ManagerLoad, ThePlatformLoadsTheLibraryByItsNameFromAComponentFolder) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    manager->FreeAllComponentDll(nullptr);
    manager->LoadDefaultComponentDll(Xe_WString(XeBinDir().c_str()), Xe_WString(u"1000"),
                                     Xe_WString());
    Xe_LibItem* item = manager->GetLibItem(0);
    ASSERT_NE(nullptr, item);
    ASSERT_NE(nullptr, item->m_module.GetHandle());
    EXPECT_NE(std::string::npos, U8(item->m_module.GetPath()).find("XeComctl330U"));

    // The wrapper's question for a type name reaches the factory.
    std::unique_ptr<Xe_Component> shape(manager->CreateFrameObject(u"xeShape", Xe_WString()));
    ExpectAShape(shape.get());
    EXPECT_EQ(nullptr, manager->CreateFrameObject(u"PLATFORMCOMPONENT", Xe_WString()));
    std::unique_ptr<Xe_Component> image(manager->CreateFrameObject(u"XeImage", Xe_WString()));
    ExpectAnImage(image.get());
    image.reset();
    // Freed through its virtual destructor while the module is loaded.
    shape.reset();
}

TEST_F(ManagerLoad, AnotherVersionIsNotKept) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    manager->FreeAllComponentDll(nullptr);
    manager->LoadComponentDll(Xe_WString(XeBinDir().c_str()), Xe_WString(u"999"), Xe_WString(),
                              Xe_WString(u"XeComctl330"), Xe_WString());
    EXPECT_EQ(nullptr, manager->GetLibItem(0));
    EXPECT_EQ(nullptr, manager->CreateFrameObject(u"XeShape", Xe_WString()));
}

} // namespace
