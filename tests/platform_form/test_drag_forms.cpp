// Drags between components of a form by injected mouse input: registration by the
// modes and the window, the script's OnDrag starting a drag of its data object, the
// target's events with their arguments and answers, and action recording.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <xeport/mfc.h>
#include <xeport/oleidl.h>
#include <xeport/vkeys.h>

#include "XePlatformLib/Xe_OleDragDrop.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "document_form.h"
#include "drag_fixtures.h"
#include "event_fixtures.h"
#include "ui_test_util.h"
#include "xe_bin_dir.h"

namespace {

// The listener of recorded actions.
class Recorder : public Xe_Component {
public:
    LONG Record(Xe_Component* component, const Xe_WString& action,
                const Xe_VariantList* args) override {
        seen.push_back(Text(component->GetID()) + "." + Text(action) + "/" +
                       std::to_string(args ? args->Count() : 0));
        return 7;
    }
    std::vector<std::string> seen;
};

std::string Keys(const Xe_Variant& value) {
    std::string out;
    const Xe_VariantList* list = value.GetConstArray();
    for (int i = 0; list && i < list->Count(); ++i) out += Text(list->GetItem(i)->ToString());
    return out;
}

const char16_t kScript[] =
    u"var log = \"\"; var answer = \"\"; var dragged; var dropKeys; var dragKeys;\n"
    u"function drag(obj, x, y, keys) {\n"
    u"  dragKeys = keys; log = log + \"drag \" + x + \",\" + y + \";\";\n"
    u"  var d = CreateDataObject(); d.SetData(\"CF_TEXT\", \"a\"); d.SetData(\"CF_CSV\", "
    u"\"1,2\");\n"
    u"  return d;\n"
    u"}\n"
    u"function plain(obj, x, y, keys) { log = log + \"plain;\"; return 5; }\n"
    u"function enter(obj, src, x, y, keys) { log = log + \"enter;\"; return answer; }\n"
    u"function over(obj, src, x, y, keys) { log = log + \"over;\"; return answer; }\n"
    u"function leave(obj, src) { log = log + \"leave;\"; }\n"
    u"function dropped(obj, src, data, x, y, keys) {\n"
    u"  dragged = src; dropKeys = keys;\n"
    u"  log = log + \"drop \" + data.GetData(\"CF_TEXT\") + \"|\" + data.GetData(\"CF_CSV\") +\n"
    u"        \" \" + x + \",\" + y + \";\";\n"
    u"}\n";

struct DragForms : uitest::UiTest {
    RecordingHost host;
    EventForm form{u"f"};
    // The form owns its components, as a built form does.
    DragPart& a = *new DragPart(&form, u"a", RECT{0, 0, 100, 100});
    DragPart& b = *new DragPart(&form, u"b", RECT{200, 0, 300, 100});
    void SetUp() override {
        uitest::UiTest::SetUp();
        form.Hold(&a, u"a");
        form.Hold(&b, u"b");
        form.SetEventHandler(&host);
        form.Script(kScript);
        for (DragPart* p : {&a, &b}) {
            p->SetEventFunction(Xe_WString(u"OnDrag"), Xe_WString(u"drag"));
            p->SetEventFunction(Xe_WString(u"OnDragEnter"), Xe_WString(u"enter"));
            p->SetEventFunction(Xe_WString(u"OnDragOver"), Xe_WString(u"over"));
            p->SetEventFunction(Xe_WString(u"OnDragLeave"), Xe_WString(u"leave"));
            p->SetEventFunction(Xe_WString(u"OnDrop"), Xe_WString(u"dropped"));
        }
        a.Set(&Xe_Component::set_DragMode, u"TRUE");
        b.Set(&Xe_Component::set_DropMode, u"1");
        a.Create();
        b.Create();
    }
    void TearDown() override {
        xeport::InputKey(VK_CONTROL, true);
        xeport::InputMouseButton(VK_LBUTTON, true);
        xeport::InputMouseButton(VK_RBUTTON, true);
        uitest::Pump();
        uitest::UiTest::TearDown();
    }
    // Presses a button on a and lets the window take it.
    void Press(int button = VK_LBUTTON) {
        xeport::InputMouseMove(50, 50);
        xeport::InputMouseButton(button, false);
        uitest::Pump();
    }
    std::string Log() { return form.Var(u"log"); }
    Xe_Variant Value(const char16_t* name) {
        Xe_Variant v;
        form.GetCtxVar(Xe_WString(name), nullptr, &v);
        return v;
    }
};

bool Registered(HWND hwnd) {
    IDropTarget* t = xeport::RegisteredDropTarget(hwnd);
    if (t) t->Release();
    return t != nullptr;
}

// A source that remembers the cursors it was asked for.
class WatchingSource final : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
        return inner.QueryContinueDrag(escape, keys);
    }
    HRESULT GiveFeedback(DWORD effect) override {
        effects.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    CIDropSource inner;
    std::vector<DWORD> effects;
};

} // namespace

TEST_F(DragForms, RegistrationFollowsTheModesAndTheWindow) {
    // b's drop mode was on before it had a window: the first phase registered it.
    EXPECT_TRUE(Registered(b.GetHandle()));
    // Drag mode alone registers a target too.
    EXPECT_TRUE(Registered(a.GetHandle()));
    Xe_IDropTarget* kept = b.GetDropTarget();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetComponent(), &b);
    b.Set(&Xe_Component::set_DragMode, u"true");
    b.Set(&Xe_Component::set_DragMode, u"false");
    EXPECT_EQ(b.GetDropTarget(), kept);
    b.Set(&Xe_Component::set_DropMode, u"0");
    EXPECT_EQ(b.GetDropTarget(), nullptr);
    EXPECT_FALSE(Registered(b.GetHandle()));

    // Before its window exists a component registers nothing.
    DragPart late(&form, u"late", RECT{0, 200, 50, 250});
    late.SetInit(0);
    late.Set(&Xe_Component::set_DropMode, u"TRUE");
    EXPECT_EQ(late.GetDropTarget(), nullptr);
    late.SetInit(1);
    late.Create();
    EXPECT_TRUE(Registered(late.GetHandle()));

    // A window someone else holds cannot be registered; design mode registers nothing.
    late.DestroyDragDrop();
    auto* other = new CIDataObject(nullptr);
    other->AddRef();
    auto* squatter = new Xe_IDropTarget(late.GetHandle(), nullptr);
    squatter->AddRef();
    ASSERT_EQ(RegisterDragDrop(late.GetHandle(), squatter), S_OK);
    EXPECT_EQ(late.InitDragDrop(late.GetHandle(), &late), 0);
    EXPECT_EQ(late.GetDropTarget(), nullptr);
    RevokeDragDrop(late.GetHandle());
    squatter->Release();
    other->Release();
    late.m_bDesignTime = 1;
    EXPECT_EQ(late.InitDragDrop(late.GetHandle(), &late), 1);
    EXPECT_FALSE(Registered(late.GetHandle()));
}

TEST_F(DragForms, ScriptDragDropsTextAndRowsOnAnotherComponent) {
    Press();
    xeport::InputKey(VK_CONTROL, false);
    uitest::Pump();
    a.onDragStart = [] {
        xeport::InputKey(VK_CONTROL, true);
        xeport::InputMouseMove(250, 40);
        xeport::InputMouseMove(260, 30);
        xeport::InputMouseButton(VK_LBUTTON, true);
    };
    EXPECT_EQ(a.FireOnDragEvent(POINT{50, 50}), 1);
    // Moves in a row merge: the pointer came onto b and the button went up there.
    EXPECT_EQ(Log(), "drag 50,50;enter;drop a|1,2 60,30;");
    EXPECT_EQ(Keys(Value(u"dragKeys")), "100010");
    EXPECT_EQ(Keys(Value(u"dropKeys")), "000000");
    // The dragged component came as the drag object; the record is gone after the drag.
    Xe_Variant dragged = Value(u"dragged");
    ASSERT_EQ(dragged.vt, XE_VAR_OBJECT);
    EXPECT_EQ(dragged.GetObjectW()->GetObjectW(), static_cast<Xe_Object*>(&a));
    EXPECT_EQ(GetPlatformGlobalMng()->m_pDragSource, nullptr);
    EXPECT_TRUE(a.IsDragging());

    // While the flag is set a further drag does nothing.
    auto* data = new Xe_DragDataObject;
    a.XeDoDragDrop(data);
    EXPECT_EQ(Log(), "drag 50,50;enter;drop a|1,2 60,30;");
    data->Release();
}

TEST_F(DragForms, PlainAnswersAndUnboundOrOffModesStartNothing) {
    a.SetEventFunction(Xe_WString(u"OnDrag"), Xe_WString(u"plain"));
    Press();
    EXPECT_EQ(a.FireOnDragEvent(POINT{5, 5}), 0);
    EXPECT_EQ(Log(), "plain;");
    a.SetEventFunction(Xe_WString(u"OnDrag"), Xe_WString(u""));
    EXPECT_EQ(a.FireOnDragEvent(POINT{5, 5}), 0);
    a.SetEventFunction(Xe_WString(u"OnDrag"), Xe_WString(u"drag"));
    a.Set(&Xe_Component::set_DragMode, u"FALSE");
    EXPECT_EQ(a.FireOnDragEvent(POINT{5, 5}), 0);
    EXPECT_EQ(Log(), "plain;");
}

TEST_F(DragForms, ForeignFormatsRaiseEverythingButTheDrop) {
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    FORMATETC f{(CLIPFORMAT)0xC7F1, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    data->SetData(&f, &m, TRUE);
    Press();
    // Into b, a turn there (a key between), then back over a, where it ends.
    xeport::InputMouseMove(250, 50);
    xeport::InputKey(VK_SHIFT, false);
    xeport::InputKey(VK_SHIFT, true);
    xeport::InputMouseMove(50, 60);
    xeport::InputMouseButton(VK_LBUTTON, true);
    WatchingSource source;
    DWORD effect = 99;
    DoDragDrop(data, &source, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
    EXPECT_EQ(Log(), "enter;over;over;leave;");
    for (DWORD e : source.effects) EXPECT_EQ(e, (DWORD)DROPEFFECT_NONE);
    data->Release();
}

TEST_F(DragForms, ScriptAnswersSetTheCursorAndTheDropRecomputes) {
    auto* drag = new Xe_DragDataObject;
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"CF_TEXT")));
    args.Add(Xe_Variant(Xe_WString(u"a")));
    Xe_Variant unused;
    drag->CallMethod(Xe_WString(u"SetData"), &args, unused);
    form.SetCtxVar(Xe_WString(u"answer"), Xe_Variant(Xe_WString(u"copy")), 0);

    // Only a move is allowed; the script shows a copy; the drop has no keys and moves.
    Press();
    xeport::InputMouseMove(250, 50);
    xeport::InputKey(VK_SHIFT, false);
    xeport::InputKey(VK_SHIFT, true);
    xeport::InputMouseButton(VK_LBUTTON, true);
    WatchingSource source;
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(drag->GetDataObject(), &source, DROPEFFECT_MOVE, &effect),
              DRAGDROP_S_DROP);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE); // never a move the source would act on
    EXPECT_EQ(Log(), "enter;over;over;drop a| 50,50;");
    // The source is shown the script's copy over b although it offers only a move.
    ASSERT_FALSE(source.effects.empty());
    EXPECT_EQ(source.effects.back(), (DWORD)DROPEFFECT_COPY);
    // The script's answer stands in the target's effect as well.
    Xe_IDropTarget* target = b.GetDropTarget();
    DWORD shown = DROPEFFECT_MOVE;
    target->DragEnter(drag->GetDataObject(), 0, POINTL{250, 50}, &shown);
    EXPECT_EQ(shown, (DWORD)DROPEFFECT_COPY);
    shown = DROPEFFECT_MOVE;
    target->DragOver(0, POINTL{250, 50}, &shown);
    EXPECT_EQ(shown, (DWORD)DROPEFFECT_COPY);
    target->DragLeave();
    form.SetCtxVar(Xe_WString(u"answer"), Xe_Variant(Xe_WString(u"Link")), 0);
    shown = DROPEFFECT_MOVE;
    target->DragEnter(drag->GetDataObject(), 0, POINTL{250, 50}, &shown);
    EXPECT_EQ(shown, (DWORD)DROPEFFECT_LINK);
    target->DragLeave();
    form.SetCtxVar(Xe_WString(u"answer"), Xe_Variant(Xe_WString(u"copy")), 0);

    // Ctrl at the drop asks for the copy the source refuses: nothing drops.
    form.SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
    Press();
    xeport::InputMouseMove(250, 50);
    xeport::InputKey(VK_CONTROL, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    DoDragDrop(drag->GetDataObject(), &source, DROPEFFECT_MOVE, &effect);
    EXPECT_EQ(Log(), "enter;over;");

    // With its drop mode off the window shows the rule's effect and raises nothing.
    xeport::InputKey(VK_CONTROL, true);
    uitest::Pump();
    form.SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
    b.Set(&Xe_Component::set_DragMode, u"TRUE");
    b.Set(&Xe_Component::set_DropMode, u"FALSE");
    source.effects.clear();
    Press();
    xeport::InputMouseMove(250, 50);
    xeport::InputMouseButton(VK_LBUTTON, true);
    DoDragDrop(drag->GetDataObject(), &source, DROPEFFECT_MOVE, &effect);
    EXPECT_EQ(Log(), "");
    ASSERT_FALSE(source.effects.empty());
    EXPECT_EQ(source.effects.back(), (DWORD)DROPEFFECT_MOVE);
    drag->Release();
}

TEST_F(DragForms, RightButtonDragsUntilBothButtonsAreUpAndEscapeCancels) {
    Press(VK_RBUTTON);
    a.onDragStart = [] {
        xeport::InputMouseMove(250, 50);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_RBUTTON, true);
        xeport::InputMouseMove(255, 50);
        xeport::InputMouseButton(VK_LBUTTON, true);
    };
    EXPECT_EQ(a.FireOnDragEvent(POINT{50, 50}), 1);
    EXPECT_EQ(Keys(Value(u"dragKeys")), "001000");
    // Each button change is a turn of its own: over b three times before the drop.
    EXPECT_EQ(Log(), "drag 50,50;enter;over;over;over;drop a|1,2 55,50;");

    form.SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
    a.SetDragging(0);
    Press();
    a.onDragStart = [] {
        xeport::InputMouseMove(250, 50);
        xeport::InputKey(VK_ESCAPE, false);
        xeport::InputKey(VK_ESCAPE, true);
        xeport::InputMouseButton(VK_LBUTTON, true);
    };
    EXPECT_EQ(a.FireOnDragEvent(POINT{50, 50}), 1);
    EXPECT_EQ(Log(), "drag 50,50;enter;leave;");
}

TEST_F(DragForms, FormWindowRegistersWhenLoadedWithDropMode) {
    HWND hwnd = uitest::MakeTop(WS_POPUP | WS_VISIBLE, 400, 0, 50, 50);
    struct WindowForm : EventForm {
        WindowForm() : EventForm(u"w") {}
        void Give(HWND h) {
            wnd.Attach(h);
            m_pWnd = &wnd;
        }
        ~WindowForm() override {
            DestroyDragDrop();
            wnd.Detach();
        }
        CWnd wnd;
    } windowed;
    windowed.Give(hwnd);
    EXPECT_EQ(windowed.BeforeOnLoadCompleted(), 0);
    EXPECT_FALSE(Registered(hwnd));
    windowed.SetInit(1);
    windowed.set_DropMode(nullptr, Xe_Variant(Xe_WString(u"TRUE"))); // stored only
    EXPECT_FALSE(Registered(hwnd));
    EXPECT_EQ(windowed.BeforeOnLoadCompleted(), 0);
    EXPECT_TRUE(Registered(hwnd));
    EXPECT_EQ(windowed.GetDropTarget()->GetComponent(), &windowed);
}

TEST_F(DragForms, DragImageIdsNameImagesNotFiles) {
    EXPECT_EQ(a.Set(&Xe_Component::set_DragImageID, u"pic.bmp"), -1);
    EXPECT_EQ(a.GetDragBitmap(), nullptr);
    EXPECT_EQ(a.Set(&Xe_Component::set_DragImageID, u""), 0);
    EXPECT_EQ(a.GetDragImage(), nullptr);
    EXPECT_EQ(Xe_Component::CreateBitmapInfoStruct(nullptr), nullptr);
}

TEST_F(DragForms, BitmapInfoDescribesTheBitmapAndItsColourTable) {
    struct Case {
        UINT bits;
        WORD rounded;
        DWORD colours;
    } cases[] = {{1, 1, 2}, {8, 8, 256}, {24, 24, 0}, {32, 32, 0}};
    for (auto& c : cases) {
        HBITMAP bmp = CreateBitmap(13, 5, 1, c.bits, nullptr);
        ASSERT_NE(bmp, nullptr) << c.bits;
        BITMAPINFO* info = Xe_Component::CreateBitmapInfoStruct(bmp);
        ASSERT_NE(info, nullptr);
        const BITMAPINFOHEADER& h = info->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 13);
        EXPECT_EQ(h.biHeight, 5);
        EXPECT_EQ(h.biCompression, (DWORD)BI_RGB);
        EXPECT_EQ(h.biSizeImage, (DWORD)(((c.rounded * 13 + 31) & ~31) / 8 * 5)) << c.bits;
        EXPECT_EQ(h.biClrUsed, c.colours);
        LocalFree(info);
        DeleteObject(bmp);
    }
}

TEST_F(DragForms, RecordGoesToTheInstalledListener) {
    EventGlobal global;
    form.SetPlatformGlobal(&global);
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)1));
    EXPECT_EQ(a.IsRecording(), 0);
    EXPECT_EQ(a.Record(Xe_WString(u"Click"), &args), -1);
    Recorder listener;
    listener.SetID(u"rec");
    EXPECT_EQ(global.setActionListener(&listener), 1);
    EXPECT_EQ(a.IsRecording(), 1);
    EXPECT_EQ(a.Record(Xe_WString(u"Click"), &args), -1);
    EXPECT_EQ(a.Record(&b, Xe_WString(u"Move"), nullptr), -1);
    EXPECT_EQ(a.Record(nullptr, Xe_WString(u"Key"), &args), -1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"a.Click/1", "b.Move/0", "a.Key/1"}));
    global.setActionListener(nullptr);
    form.SetPlatformGlobal(nullptr);
    DragPart alone(nullptr, u"x", RECT{0, 0, 1, 1});
    EXPECT_EQ(alone.IsRecording(), 0);
    EXPECT_EQ(alone.Record(Xe_WString(u"Click"), nullptr), -1);
}

namespace {

// A form built from its document, whose parts the test component module makes.
struct DragDocument : uitest::UiTest {
    RecordingHost host;
    Xe_PlatformGlobal global;
    std::unique_ptr<EventForm> form;
    void SetUp() override {
        uitest::UiTest::SetUp();
        xetest::RegisterComponents(global, u"<Component Id='DragPart' Name='TestDragPart' "
                                           u"Module='XeTestParts' Path='" + XeBinDir() + u"'/>");
        form = std::make_unique<EventForm>(u"f");
        form->InitContainer(Xe_WString(u"./"), nullptr);
        form->SetPlatformGlobal(&global);
        global.RegisterChildContainer(form.get());
        form->SetEventHandler(&host);
    }
    void TearDown() override {
        form.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::InputMouseButton(VK_LBUTTON, true);
        uitest::Pump();
        uitest::UiTest::TearDown();
    }
    Xe_Component* Part(const char16_t* id) {
        Xe_ComponentWrapper* wrapper = form->FindComponent(Xe_WString(id));
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
};

} // namespace

// The drag and drop modes and the handlers of a form document's parts come from their
// elements; the dragged data from the form's script, as it comes for parts made in code.
TEST_F(DragDocument, PartsOfAFormDocumentDragAndDropByTheirElementsAndScript) {
    ASSERT_EQ(0, form->Build(Xe_WString(
                     u"<Window><Form>"
                     u"<DragPart Id='a' Left='0' Top='0' Width='100' Height='100' DragMode='TRUE' "
                     u"OnDrag='drag'/>"
                     u"<DragPart Id='b' Left='200' Top='0' Width='100' Height='100' DropMode='1' "
                     u"OnDragEnter='enter' OnDragOver='over' OnDragLeave='leave' OnDrop='dropped'/>"
                     u"</Form></Window>")));
    form->Script(kScript);
    // Its script service started, the form takes events.
    form->SetLoadState(XE_CONTAINER_STARTED);
    Xe_Component* a = Part(u"a");
    Xe_Component* b = Part(u"b");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(Registered(a->GetHandle()));
    EXPECT_TRUE(Registered(b->GetHandle()));
    EXPECT_EQ(a->GetDropMode(), 0);
    EXPECT_EQ(b->GetDropMode(), 1);

    // The button goes down on a; the moves onto b and the release wait in the queue for
    // the drag loop the script's data object starts.
    xeport::InputMouseMove(50, 50);
    xeport::InputMouseButton(VK_LBUTTON, false);
    uitest::Pump();
    xeport::InputMouseMove(250, 40);
    xeport::InputMouseMove(260, 30);
    xeport::InputMouseButton(VK_LBUTTON, true);
    EXPECT_EQ(a->FireOnDragEvent(POINT{50, 50}), 1);
    EXPECT_EQ(form->Var(u"log"), "drag 50,50;enter;drop a|1,2 60,30;");
    Xe_Variant dragged;
    form->GetCtxVar(Xe_WString(u"dragged"), nullptr, &dragged);
    ASSERT_EQ(dragged.vt, XE_VAR_OBJECT);
    EXPECT_EQ(dragged.GetObjectW()->GetObjectW(), static_cast<Xe_Object*>(a));
}
