// A push button, a check box bound to a dataset column and a progress bar on a form,
// made from attributes of any text and driven by random input: property writes of
// listed and of any values (alignments, margins, value texts, "expr:" labels and
// captions, colours, ranges, directions), clicks, keys, focus moves, paints with any
// item state, row moves and StepIt, with handlers that write back. After every step
// the check box's window shows the state its Value holds; nothing crashes or
// over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/btnctl.h>
#include <xeport/gditools.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "components/XeButton/Xe_Button.h"
#include "components/XeCheckBox/Xe_CheckBox.h"
#include "components/XeCheckBox/Xe_CheckBoxWnd32.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeProgressBar/Xe_ProgressBar.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

// The click handler writes Text back to the object that raised the event, but only for the value
// "N". The key handler answers 1 for key 65, which is the 'A' that the key step below can send,
// and returns no value for other keys.
const char16_t kScript[] =
    u"function fnClick(obj, value) { if (value == \"N\") obj.Text = \"no\"; }\n"
    u"function fnKey(obj, key, shift, ctrl, alt, lo, hi) { if (key == 65) return 1; }\n";
// Two records, so row positions 0 and 1 exist. The second has no name, which gives an "expr:name"
// label a row where the column was never filled.
const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='ds'><Contents>"
    u"<colinfo id='flag' type='STRING' size='8'/><colinfo id='name' type='STRING' size='20'/>"
    u"<record><flag>Y</flag><name>one</name></record><record><flag>N</flag></record>"
    u"</Contents></Dataset></Datasets>";

using Place = EditHostStage;

// Made on the first input and never deleted, so the form outlives each run. Reuse in the entry
// function has to reload the datasets and script before parts are made on it.
Place& Shared() {
    static Place* place = new Place;
    return *place;
}

// One list serves all three parts, so a part is also asked for names with no check that it has
// them.
const WCHAR* const kProperties[] = {u"Text",        u"Value",         u"Align",
                                    u"VAlign",      u"TextAlign",     u"LeftMargin",
                                    u"TopMargin",   u"RightMargin",   u"BottomMargin",
                                    u"TextMargin",  u"TrueValue",     u"FalseValue",
                                    u"Appearance",  u"Expr",          u"ImageStatus",
                                    u"Cursor",      u"ButtonStyle",   u"WordWrap",
                                    u"Transparent", u"DefaultButton", u"BKColor",
                                    u"Min",         u"Max",           u"Step",
                                    u"Pos",         u"Origin",        u"Smooth",
                                    u"BarColor",    u"BkColor",       u"Redraw",
                                    u"Enable",      u"BindDataset",   u"SwapDirectionKey"};
// Some entries depend on the data above: "expr:name" names a column, "ds" is the dataset's id, and
// "Y" and "N" are the contents of the flag column.
const WCHAR* const kValues[] = {u"TRUE",       u"FALSE",
                                u"1",          u"0",
                                u"-7",         u"Y",
                                u"N",          u"LEFT",
                                u"right",      u"center",
                                u"bottom",     u"expr:name",
                                u"expr: ",     u"3D",
                                u"flat",       u"vertical",
                                u"Horizontal", u"hand",
                                u"push",       u"#ff0000",
                                u"-1",         u"expr:\"#00ff00\"",
                                u"ds",         u"",
                                u"a\t&b"};
// Both counts follow their arrays. With 33 names a byte of 34 wraps to index 1, "Value", so adding
// or removing an entry changes what an already stored input does. A single byte makes the choice,
// so entries past 256 would never be reached.
constexpr int kPropertyCount = sizeof kProperties / sizeof kProperties[0];
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

void Pump() {
    PumpEditHost();
}

// The box's window shows what its Value holds, whenever it repaints.
void CheckBoxShowsItsValue(Xe_CheckBox& box) {
    // A box with no window, or with Redraw off, is let through, because there is then no
    // up-to-date display to compare with its Value.
    Xe_CheckBoxWnd32* window = box.GetCheckWnd();
    if (!window || !window->m_hWnd || !box.GetRedraw()) return;
    if (window->GetCheckState() != box.GetValueState()) std::abort();
}

// Sends the owner-draw request straight to the control in its reflected form, with a recording DC
// in place of a screen one, so item states can be tried that the window itself is not in.
void Paint(HWND hwnd, UINT state) {
    if (!hwnd) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    // An empty client area still gets a DC of at least 1 by 1, while rcItem keeps the real,
    // possibly empty, rectangle.
    HDC dc = xeport::CreateRecordingDC(client.right > 0 ? client.right : 1,
                                       client.bottom > 0 ? client.bottom : 1);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = (UINT)GetDlgCtrlID(hwnd);
    item.itemAction = ODA_DRAWENTIRE;
    // Only three state bits pass: a byte of 0xFF becomes 0x15, that is selected, disabled and
    // focus together.
    item.itemState = state & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED);
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    SendMessageW(hwnd, OCM_DRAWITEM, item.CtlID, (LPARAM)&item);
    xeport::TakeRecordedCalls(dc);
    DeleteDC(dc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    EditHostForm& form = *place.form;
    // The dataset is looked up here once so that the row-move step can use the pointer without
    // testing it.
    if (form.Reuse(kDatasets, kScript) != 0 || !form.GetDatasetComp(u"ds")) return 0;
    {
        // The parts live in an inner block so that their destructors run before the last Pump.
        Xe_Button button;
        Xe_CheckBox box;
        Xe_ProgressBar bar;
        Xe_Component* const parts[] = {&button, &box, &bar};
        const WCHAR* const ids[] = {u"b1", u"c1", u"p1"};
        for (int i = 0; i < 3; ++i) {
            Xe_NamedStrList attributes;
            // Tops are 10, 40 and 70 with a height of 24, so the parts do not overlap as long as
            // no later attribute or write moves them.
            attributes.AddStr(u"Top", Xe_WString::FromInteger(10 + 30 * i), 0);
            attributes.AddStr(u"Width", u"120", 0);
            attributes.AddStr(u"Height", u"24", 0);
            attributes.AddStr(u"OnClick", u"fnClick", 0);
            attributes.AddStr(u"OnKeyDown", u"fnKey", 0);
            if (i == 1) {
                attributes.AddStr(u"BindDataset", u"ds", 0);
                attributes.AddStr(u"Column", u"flag", 0);
            }
            // Attributes of the document: listed names with any text.
            const int count = r.byte() % 4;
            // Up to three extra attributes follow the fixed ones and may repeat a name already
            // there, such as BindDataset on the check box.
            for (int k = 0; k < count; ++k) {
                const WCHAR* name = kProperties[r.byte() % kPropertyCount];
                attributes.AddStr(name, Xe_WString(r.text(8).c_str()), 0);
            }
            parts[i]->InitObject(&form, Xe_WString(u"Xe"));
            parts[i]->CreateComponent(Xe_WString(ids[i]), &attributes, nullptr, 10 + i, 0);
            if (HWND hwnd = parts[i]->GetHandle()) ShowWindow(hwnd, SW_SHOW);
        }
        Pump();
        // Each step reads an operation byte and a part byte before anything else, even where the
        // operation ignores the part, as the key, row and StepIt steps do.
        while (r.more()) {
            const uint8_t op = r.byte();
            Xe_Component* part = parts[r.byte() % 3];
            // Fetched anew in every step, so a handle is not carried over from before a property
            // write or handler that may have changed it.
            HWND hwnd = part->GetHandle();
            switch (op % 12) {
            case 0:
            case 1:
            case 2: {
                const WCHAR* name = kProperties[r.byte() % kPropertyCount];
                const uint8_t kind = r.byte();
                if (kind & 1)
                    part->SetProperty(name, nullptr, Xe_Variant(kValues[r.byte() % kValueCount]));
                else
                    part->SetProperty(name, nullptr, Xe_Variant(Xe_WString(r.text(8).c_str())));
                // Read back at once, whether or not the write was accepted; the result is not
                // compared.
                Xe_Variant read;
                part->GetProperty(name, nullptr, read);
                break;
            }
            case 3:
                if (hwnd) {
                    // The ranges, 0 to 129 and 0 to 29, go a little past the 120 by 24 size, so
                    // some clicks land outside the part.
                    const LPARAM at = MAKELPARAM(r.byte() % 130, r.byte() % 30);
                    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
                    // The press can run handlers, so the window is tested again before the release
                    // is sent.
                    if (IsWindow(hwnd)) SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
                }
                break;
            case 4:
                if (hwnd) SetFocus(hwnd);
                break;
            case 5: {
                // These keys name no window, unlike the messages of the next case, which go
                // directly to hwnd.
                const WORD keys[] = {VK_SPACE, VK_LEFT, VK_DOWN, 'A', VK_F10, VK_RETURN, VK_TAB};
                const WORD vk = keys[r.byte() % 7];
                xeport::InputKey(vk, false);
                xeport::InputKey(vk, true);
                break;
            }
            case 6:
                if (hwnd) {
                    const UINT msgs[] = {WM_KEYDOWN,    WM_SYSKEYDOWN,  WM_KEYUP,    WM_MOUSEMOVE,
                                         WM_MOUSELEAVE, WM_RBUTTONDOWN, WM_RBUTTONUP};
                    // Messages come in any order and with any parameters, so a key release may
                    // arrive with no press before it.
                    SendMessageW(hwnd, msgs[r.byte() % 7], r.byte(), (LPARAM)r.word());
                }
                break;
            case 7:
                Paint(hwnd, r.byte());
                break;
            case 8:
                if (hwnd) {
                    InvalidateRect(hwnd, nullptr, TRUE);
                    UpdateWindow(hwnd);
                }
                break;
            case 9:
                // Gives -1, 0 or 1: no row, or one of the two records. A byte of 5 gives 2 - 1 =
                // 1, the record with flag N.
                form.GetDatasetComp(u"ds")->SetRowPosition((int)(r.byte() % 3) - 1);
                break;
            case 10: {
                Xe_Variant unused;
                bar.CallMethod(Xe_WString(u"StepIt"), nullptr, unused);
                break;
            }
            case 11: {
                Xe_NamedStrList saved;
                part->ReqCache(saved);
                break;
            }
            }
            // Queued messages are handled before the comparison. The box is checked after every
            // step, whichever part was picked, since a row move or a handler can change it too.
            Pump();
            CheckBoxShowsItsValue(box);
        }
        // Focus goes to the host first, and its messages are pumped while the parts still exist,
        // so that none is destroyed holding the focus.
        SetFocus(place.on.host.m_hWnd);
        Pump();
        for (Xe_Component* part : parts) part->DestroyComponent();
    }
    // Handles whatever the destroyed parts left in the queue, so that it does not reach the next
    // input.
    Pump();
    return 0;
}
