// 10,000 characters typed, one WM_CHAR each, into the focused edit of a form bound to
// a dataset column: without script handlers, and with empty OnChar and OnCharChanged
// handlers (a script call on each character and on each change). The floor is the
// platform's bare edit window (Xe_EditBase) taking the same characters: the cost of
// the text itself, without the component's events, its Text and its binding.
#include <benchmark/benchmark.h>

#include <xeport/gditools.h>

#include <memory>

#include "Xe_Edit.h"
#include "Xe_EditBase.h"
#include "edit_host.h"

namespace {

constexpr int kCharacters = 10000;

void TypeInto(HWND hwnd) {
    for (int i = 0; i < kCharacters; ++i) SendMessageW(hwnd, WM_CHAR, (WPARAM)(u'a' + i % 26), 1);
}

using Place = EditHostStage;

// The edit of the form, bound to the dataset column, with or without handlers; null
// when it could not be made.
std::unique_ptr<Xe_Edit> MakeEdit(Place& place, bool handlers) {
    const LONG built = place.form->Build(
        u"<Datasets><Dataset Id='ds'><Contents><colinfo id='name' type='STRING' size='20000'/>"
        u"<record/></Contents></Dataset></Datasets>",
        u"function fnChar(obj, before, ch, after, lo, hi) { }\n"
        u"function fnChanged(obj, before, after) { }\n");
    auto edit = std::make_unique<Xe_Edit>();
    edit->InitObject(place.form, Xe_WString(u"XeEdit"));
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Left", u"10", 0);
    attributes.AddStr(u"Top", u"10", 0);
    attributes.AddStr(u"Width", u"200", 0);
    attributes.AddStr(u"Height", u"22", 0);
    attributes.AddStr(u"BindDataset", u"ds", 0);
    attributes.AddStr(u"Column", u"name", 0);
    if (handlers) {
        attributes.AddStr(u"OnChar", u"fnChar", 0);
        attributes.AddStr(u"OnCharChanged", u"fnChanged", 0);
    }
    if (built != 0 || edit->CreateComponent(Xe_WString(u"e1"), &attributes, nullptr, 10, 0) != 0 ||
        !edit->GetHandle())
        return nullptr;
    edit->OnStartEventForComponent(nullptr, nullptr);
    ShowWindow(edit->GetHandle(), SW_SHOW);
    return edit;
}

// The bare window takes the font and the styles the edit's window has.
void BM_Edit_BareEditBase(benchmark::State& state) {
    Place place;
    std::unique_ptr<Xe_Edit> model = MakeEdit(place, false);
    if (!model) {
        state.SkipWithError("no edit");
        return;
    }
    HWND shown = model->GetHandle();
    const HFONT font = (HFONT)SendMessageW(shown, WM_GETFONT, 0, 0);
    const DWORD style = (DWORD)GetWindowLongW(shown, GWL_STYLE) | WS_VISIBLE;
    const DWORD exStyle = (DWORD)GetWindowLongW(shown, GWL_EXSTYLE);
    ShowWindow(shown, SW_HIDE);
    // On a plain parent, whose notifications cost nothing.
    CWnd parent;
    parent.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 100, place.on.host.m_hWnd,
                    nullptr);
    Xe_EditBase edit;
    if (!edit.CreateEx(exStyle, u"", style, RECT{10, 40, 210, 62}, &parent, 11)) {
        state.SkipWithError("no window");
        return;
    }
    SendMessageW(edit.m_hWnd, WM_SETFONT, (WPARAM)font, 0);
    ::SetFocus(edit.m_hWnd);
    for (auto _ : state) {
        edit.SetText(u"", 0);
        TypeInto(edit.m_hWnd);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    edit.DestroyWindow();
    parent.DestroyWindow();
    model->DestroyComponent();
}

void BoundEdit(benchmark::State& state, bool handlers) {
    Place place;
    std::unique_ptr<Xe_Edit> edit = MakeEdit(place, handlers);
    if (!edit) {
        state.SkipWithError("no edit");
        return;
    }
    ::SetFocus(edit->GetHandle());
    PumpEditHost();
    for (auto _ : state) {
        edit->SetProperty(u"Text", nullptr, Xe_Variant(u""));
        TypeInto(edit->GetHandle());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    ::SetFocus(place.on.host.m_hWnd);
    edit->DestroyComponent();
}

void BM_Edit_BoundEdit(benchmark::State& state) {
    BoundEdit(state, false);
}

void BM_Edit_BoundEditWithHandlers(benchmark::State& state) {
    BoundEdit(state, true);
}

} // namespace

BENCHMARK(BM_Edit_BareEditBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BoundEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BoundEditWithHandlers)->Unit(benchmark::kMillisecond);
