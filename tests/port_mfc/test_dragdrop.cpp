// Drag and drop in process: target calls in order with the chosen effect,
// Escape, dropped-file lists, and the "Csv" format shared with the clipboard.
#include <xeport/clipboard.h>
#include <xeport/oleidl.h>
#include <xeport/shellapi.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Checks in-process drag and drop by queueing a mouse gesture first and then calling DoDragDrop,
// which works through the queued input before it returns. A text data object goes from the source
// to the registered window under the pointer, and the targets write their calls to one shared
// trail, so the order across windows can be compared. The other tests use data objects, the
// clipboard and dropped-file blocks directly, with the same global memory handling. Targets live
// on the test's stack, so each registration is revoked before its test ends.
struct DragTest : UiTest {};

// A target that records its calls and asks for a copy.
class Recorder final : public IDropTarget {
public:
    // Prefix of each trail entry, which keeps two targets apart in one trail: "a" gives "a.enter".
    std::string name;
    // Not owned. It must be set before the first drag call arrives, because the methods write
    // through it unchecked.
    std::vector<std::string>* trail = nullptr;
    // Starts at 1 for the test itself, so a registration that holds the target shows as 2.
    ULONG refs = 1;
    std::u16string dropped;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Counts without deleting, since the object is a local variable of the test.
    ULONG Release() override { return --refs; }
    // The effect comes in as what the source allows and goes out as the target's choice. Masking
    // keeps the answer within the offer: COPY|MOVE (3) becomes COPY (1), and an offer of MOVE
    // alone would become 0.
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* eff) override {
        trail->push_back(name + ".enter");
        *eff &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* eff) override {
        trail->push_back(name + ".over");
        *eff &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override {
        trail->push_back(name + ".leave");
        return S_OK;
    }
    // Fetches the text as a global memory block and copies it out. The receiver owns the medium
    // and must release it, and if the object has no such text, dropped keeps its former value.
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* eff) override {
        trail->push_back(name + ".drop");
        FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (data->GetData(&f, &m) == S_OK) {
            // The assignment copies up to the terminating zero and has to come before the unlock
            // and the release, which end the pointer's validity.
            dropped = (const char16_t*)GlobalLock(m.hGlobal);
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        *eff = DROPEFFECT_COPY;
        return S_OK;
    }
};

// The usual source: Escape cancels, a released button drops.
class Source final : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    // Fixed counts: the source is a local that outlives the drag, so no reference may delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // Escape is tested first and so cancels even while a button is held. Otherwise the drag goes
    // on as long as either button is down and drops once both are up.
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        if (keys & (MK_LBUTTON | MK_RBUTTON)) return S_OK;
        return DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The caller owns the one reference returned and has to release it.
IDataObject* TextData(const std::u16string& text) {
    IDataObject* d = nullptr;
    xeport::CreateMemoryDataObject(&d);
    // Two bytes for each UTF-16 unit plus one unit for the terminator: u"dragged" needs (7 + 1) *
    // 2 = 16.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(g), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(g);
    FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = g;
    // TRUE passes ownership of the block to the data object, which is why it is not freed here.
    d->SetData(&f, &m, TRUE);
    return d;
}

} // namespace

TEST_F(DragTest, DragBetweenTwoRegisteredWindows) {
    std::vector<std::string> trail;
    HWND a = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = MakeTop(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    Recorder ta, tb;
    ta.name = "a";
    tb.name = "b";
    ta.trail = tb.trail = &trail;
    ASSERT_EQ(RegisterDragDrop(a, &ta), S_OK);
    ASSERT_EQ(RegisterDragDrop(b, &tb), S_OK);
    EXPECT_EQ(RegisterDragDrop(b, &tb), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(ta.refs, 2u);

    // The button goes down on a; the rest of the gesture is queued ahead.
    xeport::InputMouseMove(50, 50);
    // The last argument is the release flag: false presses, true lets go.
    xeport::InputMouseButton(VK_LBUTTON, false);
    // Handles the press now, so that the button is already down when the drag starts. Input queued
    // after this waits for DoDragDrop.
    Pump();
    xeport::InputMouseMove(250, 50);
    // Moves in a row merge; a key between gives the target a turn of its own.
    xeport::InputKey(VK_SHIFT, false);
    xeport::InputKey(VK_SHIFT, true);
    xeport::InputMouseButton(VK_LBUTTON, true);
    IDataObject* data = TextData(u"dragged");
    Source src;
    // No effect the test expects, so a matching result shows that DoDragDrop wrote the variable.
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(data, &src, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_COPY);
    // The pointer still stands at (50, 50) when the drag begins, hence a.enter; the move to x =
    // 250 falls in b, which spans 200 to 300, and a is left before b is entered.
    EXPECT_EQ(trail, (std::vector<std::string>{"a.enter", "a.leave", "b.enter", "b.over", "b.over",
                                               "b.drop"}));
    EXPECT_EQ(tb.dropped, u"dragged");

    // Escape cancels over b: it is left, nothing dropped.
    trail.clear();
    xeport::InputMouseButton(VK_LBUTTON, false);
    Pump();
    xeport::InputKey(VK_ESCAPE, false);
    effect = 99;
    EXPECT_EQ(DoDragDrop(data, &src, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_EQ(trail, (std::vector<std::string>{"b.enter", "b.leave"}));
    // Lets go of the key and button still held after the cancel, so the next gesture starts from a
    // neutral state.
    xeport::InputKey(VK_ESCAPE, true);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();

    // Outside every target the drop has no effect.
    trail.clear();
    // Below both windows, which end at y = 100, and in the gap between them.
    xeport::InputMouseMove(150, 300);
    xeport::InputMouseButton(VK_LBUTTON, false);
    Pump();
    xeport::InputMouseButton(VK_LBUTTON, true);
    // The source alone decides that this is a drop; only the effect tells that nobody took it.
    EXPECT_EQ(DoDragDrop(data, &src, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_TRUE(trail.empty());

    EXPECT_EQ(RevokeDragDrop(a), S_OK);
    EXPECT_EQ(RevokeDragDrop(a), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(ta.refs, 1u);
    RevokeDragDrop(b);
    data->Release();
}

TEST_F(DragTest, DataObjectFormatsAndMedia) {
    IDataObject* d = TextData(u"x");
    FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(d->QueryGetData(&f), S_OK);
    f.cfFormat = CF_TEXT;
    EXPECT_EQ(d->QueryGetData(&f), DV_E_CLIPFORMAT);
    f.tymed = TYMED_ISTREAM;
    // The format is still the absent CF_TEXT, so this answer shows that the medium is judged
    // before the format.
    EXPECT_EQ(d->QueryGetData(&f), DV_E_TYMED);
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(d->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    FORMATETC got[2];
    ULONG n = 0;
    // Asking for two when one exists gives S_FALSE, with the real number in n.
    EXPECT_EQ(e->Next(2, got, &n), S_FALSE);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
    e->Release();
    // A duplicate is a copy of its own.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(g), "abc", 4);
    GlobalUnlock(g);
    HGLOBAL c = (HGLOBAL)OleDuplicateData(g, CF_TEXT, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, g);
    EXPECT_STREQ((const char*)GlobalLock(c), "abc");
    GlobalUnlock(c);
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = c;
    // Frees the duplicate and clears the handle; the original g remains the test's to free.
    ReleaseStgMedium(&m);
    EXPECT_EQ(m.hGlobal, nullptr);
    GlobalFree(g);
    d->Release();
}

TEST_F(DragTest, CsvIsOneFormatForClipboardAndDataObjects) {
    const UINT csv = RegisterClipboardFormatW(u"Csv");
    ASSERT_GE(csv, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"CSV"), csv); // registered once, any case
    const char rows[] = "a,b\r\n1,2\r\n";
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof rows);
    std::memcpy(GlobalLock(g), rows, sizeof rows);
    GlobalUnlock(g);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // On success the clipboard owns g, so the test must not free it.
    ASSERT_TRUE(SetClipboardData(csv, g));
    CloseClipboard();
    // The clipboard's block goes into a data object under the same number.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // This handle belongs to the clipboard and is good only while it is open, so SetData has to
    // copy it before CloseClipboard.
    HGLOBAL onClip = GetClipboardData(csv);
    ASSERT_NE(onClip, nullptr);
    IDataObject* d = nullptr;
    xeport::CreateMemoryDataObject(&d);
    FORMATETC f{(CLIPFORMAT)csv, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = onClip;
    ASSERT_EQ(d->SetData(&f, &m, FALSE), S_OK); // copied: the clipboard keeps its own
    CloseClipboard();
    FORMATETC ask{(CLIPFORMAT)RegisterClipboardFormatW(u"Csv"), nullptr, DVASPECT_CONTENT, -1,
                  TYMED_HGLOBAL};
    STGMEDIUM out{};
    ASSERT_EQ(d->GetData(&ask, &out), S_OK);
    EXPECT_STREQ((const char*)GlobalLock(out.hGlobal), rows);
    GlobalUnlock(out.hGlobal);
    ReleaseStgMedium(&out);
    d->Release();
}

TEST_F(DragTest, DroppedFileLists) {
    HGLOBAL h = xeport::MakeDropFiles({u"/tmp/a.txt", u"/home/u/한글.csv"}, POINT{3, 4});
    HDROP drop = (HDROP)h;
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    // Without a buffer the answer is the length without terminator: 8 for "/home/u/", 2 for the
    // Korean name, 4 for ".csv".
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 14u);
    WCHAR buf[520];
    EXPECT_EQ(DragQueryFileW(drop, 1, buf, 520), 14u);
    EXPECT_EQ(std::u16string(buf), u"/home/u/한글.csv");
    // Five units hold four characters and the terminator.
    EXPECT_EQ(DragQueryFileW(drop, 0, buf, 5), 4u); // cut to the buffer
    EXPECT_EQ(std::u16string(buf), u"/tmp");
    EXPECT_EQ(DragQueryFileW(drop, 2, buf, 520), 0u);
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.x, 3);
    // Frees the block, so neither drop nor h may be used afterwards.
    DragFinish(drop);

    // 8-bit names, and blocks that lie about where their names are.
    const char names[] = "x.txt\0yy\0";
    // sizeof names includes the literal's own final zero, which after the written one forms the
    // empty name that ends the list.
    HGLOBAL narrow = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + sizeof names);
    auto* p = (uint8_t*)GlobalLock(narrow);
    DROPFILES head{sizeof(DROPFILES), POINT{}, FALSE, FALSE};
    std::memcpy(p, &head, sizeof head);
    std::memcpy(p + sizeof head, names, sizeof names);
    GlobalUnlock(narrow);
    EXPECT_EQ(DragQueryFileW((HDROP)narrow, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW((HDROP)narrow, 1, buf, 520), 2u);
    EXPECT_EQ(std::u16string(buf), u"yy");
    // An offset far beyond the block has to give a count of zero and not a read outside it.
    head.pFiles = 0x7FFFFFFF;
    std::memcpy(GlobalLock(narrow), &head, sizeof head);
    GlobalUnlock(narrow);
    EXPECT_EQ(DragQueryFileW((HDROP)narrow, 0xFFFFFFFF, nullptr, 0), 0u);
    GlobalFree(narrow);
    EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST_F(DragTest, DropsFromOtherProgramsReachTheTargetUnderThePoint) {
    std::vector<std::string> trail;
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Recorder t;
    t.name = "t";
    t.trail = &trail;
    ASSERT_EQ(RegisterDragDrop(w, &t), S_OK);
    xeport::OutsideDrop d;
    d.top = w;
    d.pt = POINT{20, 20};
    d.files = {u"/tmp/one", u"/tmp/two"};
    d.text = u"hello";
    xeport::DisplayDrop(d);
    Pump();
    // The whole drop arrives as one enter and one drop, with no over between them.
    EXPECT_EQ(trail, (std::vector<std::string>{"t.enter", "t.drop"}));
    EXPECT_EQ(t.dropped, u"hello");
    RevokeDragDrop(w);
}
