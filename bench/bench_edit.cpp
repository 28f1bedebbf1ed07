// 10,000 characters typed, one WM_CHAR each, into the focused edit of a form bound to
// a dataset column: without script handlers, and with empty OnChar and OnCharChanged
// handlers (a script call on each character and on each change). The floor is the
// platform's bare edit window (Xe_EditBase) taking the same characters: the cost of
// the text itself, without the component's events, its Text and its binding.
//
// 10,000 presses on the up arrow of a spin showing thousands separators, each
// stepping, formatting and showing the value; the floor is the layer's
// GetNumberFormatW writing the same 10,000 values with separators; between them, the
// spin's own formatting of those values without its windows.
//
// 10,000 digits typed into a NUMBER masked edit under a process locale that writes a
// decimal comma, with the user's settings asking for that locale's format: every
// character through a clone of the mask engine, the OnChar event and the window's
// refresh. The floor is the clones' OnChar alone, on an engine of the same edit.
#include <benchmark/benchmark.h>

#include <xeport/commctrl.h>
#include <xeport/gditools.h>
#include <xeport/locale.h>

#include <memory>

#include "components/XeEdit/Xe_Edit.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "components/XeSpin/Xe_Spin.h"
#include "components/XeSpin/Xe_SpinEditWin32.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/mask/Xe_MaskEditLogic.h"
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

constexpr int kSteps = 10000;

void BM_Spin_UpButtonSteps(benchmark::State& state) {
    Place place;
    if (place.form->Build(u"") != 0) {
        state.SkipWithError("no form");
        return;
    }
    Xe_Spin spin;
    spin.InitObject(place.form, Xe_WString(u"XeSpin"));
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Width", u"160", 0);
    attributes.AddStr(u"Height", u"22", 0);
    attributes.AddStr(u"Min", u"0", 0);
    attributes.AddStr(u"Max", u"100000000", 0);
    attributes.AddStr(u"DisplayComma", u"TRUE", 0);
    if (spin.CreateComponent(Xe_WString(u"s1"), &attributes, nullptr, 10, 0) != 0 ||
        !spin.GetSpinWnd() || !spin.GetSpinWnd()->ButtonsHwnd()) {
        state.SkipWithError("no spin");
        return;
    }
    ShowWindow(spin.GetHandle(), SW_SHOW);
    const HWND buttons = spin.GetSpinWnd()->ButtonsHwnd();
    ::SetFocus(spin.GetSpinWnd()->EditHwnd());
    PumpEditHost();
    RECT r;
    GetClientRect(buttons, &r);
    const LPARAM up = MAKELPARAM(r.right / 2, r.bottom / 4);
    for (auto _ : state) {
        spin.SetProperty(u"Value", nullptr, Xe_Variant(u"0"));
        for (int i = 0; i < kSteps; ++i) {
            SendMessageW(buttons, WM_LBUTTONDOWN, MK_LBUTTON, up);
            SendMessageW(buttons, WM_LBUTTONUP, 0, up);
        }
    }
    if (spin.GetText().ToInteger() != kSteps) state.SkipWithError("the steps went astray");
    state.SetItemsProcessed(state.iterations() * kSteps);
    ::SetFocus(place.on.host.m_hWnd);
    spin.DestroyComponent();
}

// The spin's own share of a step: the value formatted and its separators made.
void BM_Spin_StepTexts(benchmark::State& state) {
    Xe_Spin spin;
    spin.OnDefaultProperty();
    for (auto _ : state)
        for (int i = 1; i <= kSteps; ++i)
            benchmark::DoNotOptimize(Xe_Spin::AddThousandsSeparators(spin.FormatValue(i)));
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Spin_NumberFormatFloor(benchmark::State& state) {
    WCHAR thousands[] = u",", point[] = u".";
    const NUMBERFMTW format{0, 1, 3, point, thousands, 1};
    WCHAR out[64];
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i) {
            Xe_WString value;
            value.Format(u"%d", i);
            benchmark::DoNotOptimize(GetNumberFormatW(1033, 0, value, &format, out, 64));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// A NUMBER masked edit on the form of a process writing numbers as German does, with
// settings that ask for the German format; null when it could not be made.
struct MaskPlace {
    MaskPlace() : lcid(XeGetLCID()) {
        XeSetLCID(1031);
        place.global.settings[u"UseLocaleFormat"] = u"maskeditnumber";
        place.global.settings[u"LocaleFormat"] = u"1031";
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Left", u"10", 0);
        attributes.AddStr(u"Top", u"10", 0);
        attributes.AddStr(u"Width", u"200", 0);
        attributes.AddStr(u"Height", u"22", 0);
        if (place.form->Build(u"") != 0) return;
        edit.InitObject(place.form, Xe_WString(u"XeMaskEdit"));
        made = edit.CreateComponent(Xe_WString(u"m1"), &attributes, nullptr, 10, 0) == 0 &&
               edit.GetHandle() && edit.GetEngine();
        if (made) ShowWindow(edit.GetHandle(), SW_SHOW);
    }
    ~MaskPlace() {
        ::SetFocus(place.on.host.m_hWnd);
        edit.DestroyComponent();
        XeSetLCID(lcid);
    }
    unsigned int lcid;
    Place place;
    Xe_MaskEdit edit;
    bool made = false;
};

WCHAR Digit(int i) {
    return (WCHAR)(u'1' + i % 9);
}

void BM_Edit_MaskEngineClones(benchmark::State& state) {
    MaskPlace mask;
    if (!mask.made) {
        state.SkipWithError("no masked edit");
        return;
    }
    std::unique_ptr<Xe_MaskEditLogic> engine = mask.edit.GetEngine()->Clone();
    for (auto _ : state) {
        engine->SetValue(Xe_WString());
        for (int i = 0; i < kCharacters; ++i) {
            std::unique_ptr<Xe_MaskEditLogic> clone = engine->Clone();
            clone->OnChar(Digit(i));
            engine = std::move(clone);
        }
        benchmark::DoNotOptimize(engine->GetValue());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_Edit_MaskedNumber(benchmark::State& state) {
    MaskPlace mask;
    if (!mask.made) {
        state.SkipWithError("no masked edit");
        return;
    }
    HWND hwnd = mask.edit.GetHandle();
    ::SetFocus(hwnd);
    PumpEditHost();
    for (auto _ : state) {
        mask.edit.SetProperty(u"Value", nullptr, Xe_Variant(u""));
        for (int i = 0; i < kCharacters; ++i) SendMessageW(hwnd, WM_CHAR, (WPARAM)Digit(i), 1);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

} // namespace

BENCHMARK(BM_Spin_UpButtonSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spin_StepTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spin_NumberFormatFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BareEditBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BoundEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BoundEditWithHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_MaskEngineClones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_MaskedNumber)->Unit(benchmark::kMillisecond);
