// Files dropped on a form from another program, through the SDL display on a private
// Xvfb: the drop reaches the component under the pointer as its OnDrop with the list
// of paths.
#include <xeport/oleidl.h>

#include <gtest/gtest.h>

#include <xeport/mfc.h>

#include "drag_fixtures.h"
#include "event_fixtures.h"
// Xlib's macros clash with the layer's names: it comes last.
#include "xvfb_drop.h"

using xvfbtest::Clock;
using xvfbtest::PumpFor;

using DragXvfb = xvfbtest::SdlOnXvfb;

TEST_F(DragXvfb, FilesDroppedThroughSdlReachTheComponentsOnDrop) {
    {
        RecordingHost host;
        EventForm form(u"f");
        form.SetEventHandler(&host);
        form.Script(u"var files; var count = 0;\n"
                    u"function dropped(obj, src, data, x, y, keys) {\n"
                    u"  files = data.GetData(\"CF_FILE\"); count = count + 1;\n"
                    u"}\n");
        DragPart& part = *new DragPart(&form, u"target", RECT{20, 20, 170, 120});
        form.Hold(&part, u"target");
        part.SetEventFunction(Xe_WString(u"OnDrop"), Xe_WString(u"dropped"));
        part.Set(&Xe_Component::set_DropMode, u"TRUE");
        part.Create();
        UpdateWindow(part.GetHandle());
        PumpFor(20);
        ASSERT_TRUE(xeport::DisplaySync(20000));

        // The pointer over the component, then one drop event per path, as a file
        // manager's drop arrives.
        ASSERT_TRUE(
            xvfbtest::DropFilesAt(server.Name(), 60, 60, {"/tmp/first.txt", "/tmp/second.csv"}));
        Xe_Variant files;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        do {
            PumpFor(10);
            form.GetCtxVar(Xe_WString(u"files"), nullptr, &files);
        } while ((files.vt != XE_VAR_ARRAY || files.GetArray()->Count() < 2) &&
                 Clock::now() < deadline);
        ASSERT_EQ(files.vt, XE_VAR_ARRAY);
        const Xe_VariantList* names = files.GetArray();
        ASSERT_EQ(names->Count(), 2);
        EXPECT_EQ(Text(names->GetItem(0)->ToString()), "/tmp/first.txt");
        EXPECT_EQ(Text(names->GetItem(1)->ToString()), "/tmp/second.csv");
        EXPECT_EQ(form.Var(u"count"), "1");
    }
    xeport::DisplayStop();
}
