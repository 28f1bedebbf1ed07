// The grid module as the platform binds it: loaded by file name, its version, the
// kind it answers, freeing; and a form document whose grid element makes the module
// load by name and a grid live on the form.
#include <gtest/gtest.h>

#include <memory>

#include <xeport/icon.h>
#include <xeport/module.h>
#include <xeport/resource.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "grid_fixture.h"
#include "xe_frame_module.h"

namespace {

using gridtest::U8;

TEST(GridModule, VersionKindsAndFreeing) {
    XeFrameModule module("XeGridU.so");
    ASSERT_NE(nullptr, module.handle) << module.error;
    ASSERT_TRUE(module.Complete());
    EXPECT_EQ(1000, module.version());
    const struct {
        const char16_t* kind;
        bool makes;
    } cases[] = {{u"PLATFORMCOMPONENT", true},
                 {u"platformcomponent", true},
                 {u"PlatformComponent", true},
                 {u"Xe_Grid", false},
                 {u"XeGrid", false},
                 {u"PLATFORMCOMPONENT ", false},
                 {u"", false},
                 {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind ? U8(c.kind) : "<null>");
        void* made = module.create(c.kind);
        EXPECT_EQ(c.makes, made != nullptr);
        if (!made) continue;
        auto* grid = static_cast<Xe_Component*>(made);
        EXPECT_EQ(104, grid->GetObjPropMapCount());
        EXPECT_EQ(78, grid->GetObjMethodMapCount());
        EXPECT_EQ(33, grid->GetObjEventMapCount());
        EXPECT_EQ("id", U8(grid->GetDefaultProp()));
        EXPECT_EQ(1, grid->IsInit());
        EXPECT_EQ(XE_COMSTYLE_WINDOW, grid->GetComponentStyle());
        EXPECT_EQ(nullptr, grid->GetHandle());
        module.release(made);
    }
    // Nothing to free is nothing to do.
    module.release(nullptr);
    // Each call makes a grid of its own.
    void* a = module.create(u"PLATFORMCOMPONENT");
    void* b = module.create(u"PLATFORMCOMPONENT");
    EXPECT_NE(a, b);
    module.release(a);
    module.release(b);
}

class GridModuleOnForm : public gridtest::GridOnForm {};

// The start document names the grid's module, which the platform loads by name; the
// form's document has a "Grid" element, for which the form asks the module for a
// component of the platform's kind.
TEST_F(GridModuleOnForm, AGridElementLoadsTheModuleAndMakesAGrid) {
    GetPlatformGlobalMng()->LoadAllComponentDll(Xe_WString(XeBinDir().c_str()),
                                                global->m_pContainerSection);
    const LONG built =
        form->Build(gridtest::Datasets() +
                    u"<Grid Id='g' Left='10' Top='10' Width='320' Height='180'>"
                    u"<Contents><format id='f'><columns><col width='60'/></columns>"
                    u"<head><cell col='0' text='Code'/></head></format></Contents></Grid>");
    ASSERT_EQ(0, built);
    EXPECT_EQ(0, form->Reported((int)0x83b03009)) << "no module made the component";
    EXPECT_EQ(0, form->Reported((int)0x83b03022)) << "the component was not created";
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    ASSERT_GE(manager->FindLibItem(u"XeGrid"), 0) << "the module was loaded by its name";
    Xe_Component* grid = form->Part(u"g");
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(104, grid->GetObjPropMapCount());
    HWND hwnd = grid->GetHandle();
    ASSERT_TRUE(IsWindow(hwnd));
    ExpectGridWindow(hwnd, 320, 180);
    const Xe_XmlDOM* contents = grid->GetContents();
    ASSERT_NE(nullptr, contents);
    ASSERT_EQ(1, contents->Count());
    EXPECT_EQ("Contents", U8(contents->GetItem(0)->GetTag()));
    Xe_WString text;
    EXPECT_EQ(0, grid->GetContents(text));
    EXPECT_NE(std::string::npos, U8(text).find("text=\"Code\""));
    // The form saves the grid's starting values as the one entry they differ in.
    Xe_NamedStrList saved;
    grid->ReqCache(saved);
    EXPECT_GE(saved.FindId(u"InputPanel"), 0);
    // A second form document makes a second grid of the same module.
    ASSERT_EQ(0, Build(u"<Grid Id='h' Width='50' Height='50'/>"));
    ASSERT_NE(nullptr, form->Part(u"h"));
    EXPECT_TRUE(IsWindow(form->Part(u"h")->GetHandle()));
    EXPECT_FALSE(IsWindow(hwnd)) << "the first form's grid went with it";
}

} // namespace

namespace {

// The module's own cursors: the two-way arrows of column and row boundaries with
// their hot spots at the centre, the move pointer with its hot spot at the tip.
TEST(GridModule, TheCursorsOfItsResources) {
    HMODULE module = LoadLibraryW(u"XeGridU.dll");
    ASSERT_NE(nullptr, module);
    const struct {
        int id;
        DWORD hotX, hotY;
    } cases[] = {{8800, 16, 16}, {7003, 16, 16}, {7004, 16, 16}, {7005, 16, 16}, {8803, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        HCURSOR cursor = LoadCursorW(module, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(nullptr, cursor);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_EQ(c.hotX, info.xHotspot);
        EXPECT_EQ(c.hotY, info.yHotspot);
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
    // The column boundary has a small frame of its own.
    HCURSOR small = (HCURSOR)LoadImageW(module, MAKEINTRESOURCEW(8800), IMAGE_CURSOR, 16, 16, 0);
    ASSERT_NE(nullptr, small);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(small, &info));
    EXPECT_EQ(8u, info.xHotspot);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DestroyIcon(small);
    FreeLibrary(module);
}

} // namespace
