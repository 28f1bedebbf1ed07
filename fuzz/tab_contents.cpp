// A tab or a multi-line tab on a form given Contents texts of any shape, then driven by
// TabIndex writes, InsertTab, DeleteTab and MoveTab calls, clicks, Ctrl+Tab and, for
// the multi-line tab, its side and switches. After every step the tab has as many
// buttons as pages, its selection names a button or none, and TabIndex reads an
// index in range; nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/commctrl.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "components/XeTab/XeTabPage.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTab/Xe_TabWin32.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

using Place = EditHostStage;

// The host is built on the first call and kept by pointer for the life of the process. It is not
// deleted, so no destructor runs at exit, and every input works on the same form.
Place& Shared() {
    static Place* place = new Place;
    return *place;
}

// Pieces the Contents texts are put together from, with bytes of any value between.
const char16_t* const kPieces[] = {
    u"<Contents>", u"</Contents>", u"<TabPage Id='a'>", u"<tabpage id='A' Text='x'/>",
    u"<TABPAGE ID='b' ImageID='img' ImageEdgeWidth='-4'/>", u"</TabPage>",
    u"<TabPage Id='c' Url='null' Visible='0'/>", u"<Other Id='d'/>",
    u"<XeShape Id='s' Width='5' Height='5'/>", u"<TabPage Id=''/>", u"<TabPage/>",
    u"<?xml version='1.0'?>", u"<", u">", u"'", u"<Contents/>",
    u"<TabPage Id='e' ImageEdgeHeight='-2' Text='a\r\n\tb'/>",
};

// The code that indexes kSides and kSwitches uses the literals 8 and 6, not a computed count.
// Change those literals along with the arrays, or a shorter array would be read past its end.
const char16_t* const kSides[] = {u"Default", u"Top", u"Left", u"Right", u"Bottom", u"left", u"?", u""};
const char16_t* const kSwitches[] = {u"TRUE", u"FALSE", u"1", u"0", u"true", u"x"};
constexpr int kPieceCount = sizeof kPieces / sizeof kPieces[0];

// Joins up to 11 pieces and stops early when the input runs out. A byte with its high bit set
// takes raw text from the input; a lower one picks a piece by remainder, so 0x12 (18) with 17
// pieces gives index 1, the closing Contents tag.
std::u16string ContentsText(FuzzReader& r) {
    std::u16string text;
    const int count = r.byte() % 12;
    for (int i = 0; i < count && r.more(); ++i) {
        const uint8_t kind = r.byte();
        if (kind & 0x80)
            text += r.text(6);
        else
            text += kPieces[kind % kPieceCount];
    }
    return text;
}

// Looks the method up by name, as a script call would, and runs it through the member pointer. A
// name that is not found gives -1; the value the method leaves in result is dropped.
LONG Method(Xe_Tab& tab, const WCHAR* name, std::initializer_list<Xe_Variant> values) {
    Xe_VariantList args;
    for (const Xe_Variant& v : values) args.Add(v);
    Xe_Object::Xe_MethodFunc function = nullptr;
    Xe_Variant result;
    if (!tab.GetMethodInfo(Xe_WString(name), function) || !function) return -1;
    return (tab.*function)(&args, result);
}

// Without a tab window there is nothing to compare, so the check passes at once.
void Check(Xe_Tab& tab) {
    Xe_TabWin32* window = tab.GetTabWindow();
    if (!window || !window->m_hWnd) return;
    const int buttons = window->GetItemCount();
    if (buttons != tab.GetPageCount() || buttons != window->ButtonCount()) std::abort();
    const int selected = window->GetCurSel();
    if (selected < -1 || selected >= buttons) std::abort();
    // Compares page pointers, not just counts, so a move that reorders the pages but not the
    // buttons is caught.
    for (int i = 0; i < buttons; ++i)
        if (window->PageOf(i) != tab.GetPage(i)) std::abort();
    Xe_Variant index;
    tab.GetProperty(u"TabIndex", nullptr, index);
    const LONG at = index.ToInteger();
    // An empty tab has no index to stay below, so the bound applies only when there are buttons:
    // with 3, a reading of 3 aborts.
    if (buttons > 0 && at >= buttons) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    EditHostForm& form = *place.form;
    if (form.Reuse(u"") != 0) return 0;
    {
        // This bit also decides whether the three multi-line attributes below take bytes, so the
        // same input reads differently for the two kinds of tab.
        const bool multi = r.byte() & 1;
        Xe_Tab* tab = multi ? new Xe_MultiLineTab : new Xe_Tab;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"240", 0);
        attributes.AddStr(u"Height", u"160", 0);
        attributes.AddStr(u"TabIndex", Xe_WString::FromInteger(r.small()), 0);
        if (r.byte() & 1) attributes.AddStr(u"MouseOverColor", u"#ff0000", 0);
        if (r.byte() & 1) attributes.AddStr(u"FixedImage", u"FALSE", 0);
        if (multi) {
            attributes.AddStr(u"TabButtonLocation", kSides[r.byte() % 8], 0);
            attributes.AddStr(u"MultiLine", kSwitches[r.byte() % 6], 0);
            attributes.AddStr(u"KeepHoriz", kSwitches[r.byte() % 6], 0);
        }
        attributes.AddStr(u"Contents", Xe_WString(ContentsText(r).c_str()), 0);
        tab->InitObject(&form, Xe_WString(multi ? u"XeMultiLineTab" : u"XeTab"));
        tab->CreateComponent(Xe_WString(u"t"), &attributes, nullptr, 10, 0);
        if (HWND hwnd = tab->GetHandle()) ShowWindow(hwnd, SW_SHOW);
        PumpEditHost();
        Check(*tab);
        // Each pass takes at least the op byte, so the loop ends with the input.
        while (r.more()) {
            const uint8_t op = r.byte();
            // Fetched anew on each pass, so no step uses a handle kept from before an earlier one.
            HWND hwnd = tab->GetHandle();
            // Remainders 0 to 10 have their own case and 11 falls to default; byte 23, for
            // example, sets KeepHoriz.
            switch (op % 12) {
            case 0:
                tab->SetProperty(u"Contents", nullptr, Xe_Variant(Xe_WString(ContentsText(r).c_str())));
                break;
            case 1:
                tab->SetProperty(u"TabIndex", nullptr, Xe_Variant((LONG)r.small()));
                break;
            case 2: {
                const std::u16string id = (r.byte() & 1) ? std::u16string(u"a") : r.text(3);
                // Elements of a braced list are evaluated left to right, so the index is always
                // read before the text and an input replays the same way.
                Method(*tab, u"InsertTab",
                       {Xe_Variant(Xe_WString(id.c_str())), Xe_Variant((LONG)r.small()), Xe_Variant(u""),
                        Xe_Variant(Xe_WString(r.text(70).c_str()))});
                break;
            }
            case 3:
                Method(*tab, u"DeleteTab", {Xe_Variant((LONG)r.small())});
                break;
            case 4:
                Method(*tab, u"MoveTab", {Xe_Variant((LONG)r.small()), Xe_Variant((LONG)r.small())});
                break;
            case 5:
                if (hwnd) {
                    // x stays in 0 to 239, inside the width set above, and y in 0 to 39, near the
                    // top edge.
                    const LPARAM at = MAKELPARAM(r.byte() % 240, r.byte() % 40);
                    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
                    // Handling the press may destroy the window, so the release is sent only if it
                    // still exists.
                    if (IsWindow(hwnd)) SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
                }
                break;
            case 6:
                if (hwnd) {
                    // Keyboard input goes to the window with the focus, so the tab must take it
                    // before the keys are sent.
                    SetFocus(hwnd);
                    xeport::InputKey(VK_CONTROL, false);
                    xeport::InputKey(VK_TAB, false);
                    xeport::InputKey(VK_TAB, true);
                    // Control is let go last, so that Tab goes down and up while it is held, and
                    // no key stays down for later steps.
                    xeport::InputKey(VK_CONTROL, true);
                }
                break;
            case 7:
                if (hwnd) {
                    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(r.byte() % 240, r.byte() % 40));
                    InvalidateRect(hwnd, nullptr, TRUE);
                    // Paints at once instead of waiting for the message loop, so drawing runs with
                    // the state the mouse move left.
                    UpdateWindow(hwnd);
                }
                break;
            case 8:
                tab->SetCommand(Xe_WString::FromInteger(r.byte() % 5), nullptr);
                break;
            case 9:
                // Unlike the attributes at creation, these last three properties are also set on
                // the plain tab.
                tab->SetProperty(u"TabButtonLocation", nullptr, Xe_Variant(kSides[r.byte() % 8]));
                break;
            case 10:
                tab->SetProperty(u"MultiLine", nullptr, Xe_Variant(kSwitches[r.byte() % 6]));
                break;
            default:
                tab->SetProperty(u"KeepHoriz", nullptr, Xe_Variant(kSwitches[r.byte() % 6]));
                break;
            }
            PumpEditHost();
            Check(*tab);
        }
        tab->DestroyComponent();
        delete tab;
    }
    // Runs after the tab is gone, so messages still queued are handled before the next input
    // reuses the form.
    PumpEditHost();
    return 0;
}
