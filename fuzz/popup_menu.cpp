// Popup menus of a form built from arbitrary rows (levels, ids, status texts, image ids)
// and tracked with a scripted choice of keys, clicks and changes of the rows while the
// menu is open. Nothing crashes and every bitmap reference taken for an item image is
// given back, whatever the rows have become when the menu closes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <xeport/gditools.h>
#include <xeport/menu.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "event_fixtures.h"
#include "window_fixtures.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Indexes 1 and 2 are the images the form really packs. Index 0 names no image, and index 3 is an
// id that is not in the image list, so the lookup of an unknown image is tried too.
const char16_t* const kImages[] = {u"", u"a", u"b", u"none"};

class FuzzForm : public EventForm {
public:
    FuzzForm() : EventForm(u"f") {
        AddDataset(Xe_WString(u"menu"), nullptr, nullptr);
        for (const char16_t* c : {u"lv", u"id", u"tx", u"st", u"im"}) Table()->AddColumn(c, 1, 64, 0);
        AddPackedImages(m_images, {u"a", u"b"});
        Script(u"var n = 0;\nfunction cb(obj, id, row, cell) { n = n + 1; }\n");
    }
    int IsSystemLogMode() override { return 0; }
    Xe_Dataset* Table() { return GetDatasetComp(u"menu")->GetSafeDataset(); }
    // The looked-up item is dereferenced without a test, so ask only for the ids packed in the
    // constructor, "a" and "b".
    int Refs(const char16_t* image) { return m_images.GetItemFromID(Xe_WString(image))->m_nBitmapRefs; }
};

class OwnerPart : public Xe_Component {
public:
    HWND GetHandle() override { return m_hOwner; }
    HWND m_hOwner = nullptr;
};

struct Reader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool more() const { return at < n; }
    // Past the end it gives 0 without moving on, so callers may read without testing; more() is
    // there to end loops.
    uint8_t byte() { return at < n ? p[at++] : 0; }
};

// A window procedure has no parameter for the run's state, so OwnerProc and Step find it here.
// g_input points at a local of the current run and must be set again before each menu is tracked.
Reader* g_input = nullptr;
FuzzForm* g_form = nullptr;
HMENU g_menu = nullptr;
int g_steps = 0;

void Step() {
    Reader& in = *g_input;
    // The menu loop would not end by itself once the script runs out, so the menu is closed at the
    // end of the input or on the 25th step.
    if (!in.more() || ++g_steps > 24) {
        EndMenu();
        return;
    }
    const uint8_t op = in.byte();
    static const WORD keys[] = {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_RETURN, VK_ESCAPE};
    switch (op % 4) {
    case 0:
    case 1: {
        // The low two bits chose the action and the rest choose the key: 17 gives 17 % 4 = 1 and
        // 17 >> 2 = 4, so VK_RETURN.
        const WORD vk = keys[(op >> 2) % 6];
        xeport::InputKey(vk, false);
        xeport::InputKey(vk, true);
        break;
    }
    case 2: {
        RECT r{};
        // The position may lie beyond the last item, or no menu may be known yet; then the step
        // does nothing and the next one follows.
        if (g_menu && GetMenuItemRect(nullptr, g_menu, (UINT)(op >> 2) % 8, &r)) {
            xeport::InputMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            xeport::InputMouseButton(VK_LBUTTON, false);
            xeport::InputMouseButton(VK_LBUTTON, true);
        }
        break;
    }
    default: {
        // The rows change under the open menu.
        Xe_Dataset* table = g_form->Table();
        const int rows = table->GetRowCount();
        if (rows > 0) {
            // Bit 2 chooses between deleting and changing the image. With 4 rows, 47 deletes row 5
            // % 4 = 1; with 2 rows, 27 gives row 1 the image "none". The test for rows above keeps
            // the remainder from dividing by zero.
            if (op & 4) table->DeleteRow((op >> 3) % rows);
            else table->SetColumn((op >> 3) % rows, u"im", Xe_WString(kImages[(op >> 3) % 4]));
        }
        break;
    }
    }
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ENTERMENULOOP) g_menu = nullptr;
    // Only the first popup after the loop starts is kept, so clicks aim at the top menu even when
    // a submenu opens later.
    if (msg == WM_INITMENUPOPUP && !g_menu) g_menu = (HMENU)wParam;
    if (msg == WM_ENTERIDLE && wParam == MSGF_MENU) {
        Step();
        // A step without input would leave the menu waiting for ever.
        PostMessageW(hwnd, WM_NULL, 0, 0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

Xe_WString Ascii(Reader& in, int length) {
    std::u16string text;
    // Each byte becomes one unit from 0 to 255. A zero byte ends the text made from c_str(),
    // though the bytes after it are still consumed.
    for (int i = 0; i < length && in.more(); ++i) text += (char16_t)in.byte();
    return Xe_WString(text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The form, the owner window and the window object are made once and serve all runs, so
    // whatever a run leaves in them is met by the next. The window class is registered here,
    // before the owner window is created from it.
    static std::unique_ptr<FuzzForm> owned = [] {
        // Fixed glyphs: the system's font library keeps allocations of its own.
        xeport::SetFixedTestFont(true);
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"XeFuzzMenuOwner";
        RegisterClassW(&wc);
        return std::make_unique<FuzzForm>();
    }();
    FuzzForm* form = owned.get();
    static OwnerPart* part = [form] {
        auto* p = new OwnerPart;
        p->m_hOwner = CreateWindowExW(0, u"XeFuzzMenuOwner", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
        form->Hold(p, u"btn");
        return p;
    }();
    static std::unique_ptr<Xe_FormWin32> window = std::make_unique<Xe_FormWin32>(form, nullptr);
    (void)part;

    Reader in{data, size};
    g_input = &in;
    g_form = form;
    g_steps = 0;
    Xe_Dataset* table = form->Table();
    while (table->GetRowCount() > 0) table->DeleteRow(0);
    const int rows = in.byte() % 24;
    for (int r = 0; r < rows && in.more(); ++r) {
        const int at = table->InsertRow(table->GetRowCount(), 0);
        const uint8_t kind = in.byte();
        // The signed remainder gives levels from -5 to 5, for instance byte 0xF9 is -7 and gives
        // -1, so negative levels and jumps of several levels occur.
        table->SetColumn(at, u"lv", Xe_WString::FromInteger((int8_t)in.byte() % 6));
        table->SetColumn(at, u"id", Xe_WString::FromInteger(in.byte() % 8));
        table->SetColumn(at, u"tx", Ascii(in, kind & 3));
        table->SetColumn(at, u"st", Ascii(in, (kind >> 2) % 10));
        // One byte shapes the whole row: 0x9A gives 2 characters of text, 38 % 10 = 8 of status
        // text and image 2, "b".
        table->SetColumn(at, u"im", Xe_WString(kImages[(kind >> 6) % 4]));
    }
    const uint8_t shape = in.byte();
    Xe_WString options = Ascii(in, shape % 24);
    Xe_Variant object(u"btn");
    if (shape & 0x80) {
        Xe_VariantList items;
        items.Add(Xe_Variant(u"btn"));
        items.Add(Xe_Variant(options));
        object.Set(items);
    }
    // The menu loop runs inside this call, and Step is reached from it through OwnerProc. An empty
    // column name stands in for the level or id column when its bit is set.
    window->TrackPopupMenu(u"menu", (shape & 0x20) ? u"" : u"lv", (shape & 0x40) ? u"" : u"id",
                           u"tx", u"st", u"im", 5, 5, u"cb", object, 0, 0);
    // The images outlive the run, so a count left above zero here would also carry into later
    // runs.
    Check(form->Refs(u"a") == 0);
    Check(form->Refs(u"b") == 0);
    return 0;
}
