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
//
// The desktop toolkit's peer, in the same program (when built with Qt 5): the same
// 10,000 characters as key presses into a QLineEdit, and the digits into a QLineEdit
// with a QDoubleValidator. The time of a key against the line's length: 1,000
// characters typed at the end of lines of 10 and 100,000, into the bare window and
// into the QLineEdit.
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

#if XE_BENCH_QT
#include "bench_qt_peer.h"
#endif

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

// The bare window with the font and the styles the edit's window has, on a plain
// parent whose notifications cost nothing.
struct BareEdit {
    explicit BareEdit(Place& place) {
        model = MakeEdit(place, false);
        if (!model) return;
        HWND shown = model->GetHandle();
        const HFONT font = (HFONT)SendMessageW(shown, WM_GETFONT, 0, 0);
        const DWORD style = (DWORD)GetWindowLongW(shown, GWL_STYLE) | WS_VISIBLE;
        const DWORD exStyle = (DWORD)GetWindowLongW(shown, GWL_EXSTYLE);
        ShowWindow(shown, SW_HIDE);
        parent.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 100,
                        place.on.host.m_hWnd, nullptr);
        if (!edit.CreateEx(exStyle, u"", style, RECT{10, 40, 210, 62}, &parent, 11)) return;
        SendMessageW(edit.m_hWnd, WM_SETFONT, (WPARAM)font, 0);
        ::SetFocus(edit.m_hWnd);
        made = true;
    }
    ~BareEdit() {
        if (edit.m_hWnd) edit.DestroyWindow();
        if (parent.m_hWnd) parent.DestroyWindow();
        if (model) model->DestroyComponent();
    }
    std::unique_ptr<Xe_Edit> model;
    CWnd parent;
    Xe_EditBase edit;
    bool made = false;
};

void BM_Edit_BareEditBase(benchmark::State& state) {
    Place place;
    BareEdit bare(place);
    if (!bare.made) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        bare.edit.SetText(u"", 0);
        TypeInto(bare.edit.m_hWnd);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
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

constexpr int kAtTheEnd = 1000;

std::u16string Line(int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += (char16_t)(u'a' + i % 26);
    return s;
}

void BM_Edit_BareKeyAtLength(benchmark::State& state) {
    Place place;
    BareEdit bare(place);
    if (!bare.made) {
        state.SkipWithError("no window");
        return;
    }
    const std::u16string held = Line((int)state.range(0));
    HWND h = bare.edit.m_hWnd;
    for (auto _ : state) {
        state.PauseTiming();
        bare.edit.SetText(held.c_str(), 0);
        SendMessageW(h, EM_SETSEL, (WPARAM)held.size(), (LPARAM)held.size());
        state.ResumeTiming();
        for (int i = 0; i < kAtTheEnd; ++i) SendMessageW(h, WM_CHAR, (WPARAM)(u'a' + i % 26), 1);
    }
    state.SetItemsProcessed(state.iterations() * kAtTheEnd);
}

#if XE_BENCH_QT
void QtTyping(benchmark::State& state, qtpeer::Typist::Kind kind, const std::u16string& held,
              const std::u16string& typed) {
    if (!qtpeer::Start()) {
        state.SkipWithError("no Qt application");
        return;
    }
    qtpeer::Typist typist(kind);
    for (auto _ : state) {
        state.PauseTiming();
        typist.Reset(held);
        state.ResumeTiming();
        typist.Type(typed);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)typed.size());
}

std::u16string Letters(int n) {
    return Line(n);
}

std::u16string Digits(int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += (char16_t)Digit(i);
    return s;
}

void BM_Edit_QtLineEdit(benchmark::State& state) {
    QtTyping(state, qtpeer::Typist::Line, u"", Letters(kCharacters));
}

void BM_Edit_QtLineEditNumber(benchmark::State& state) {
    QtTyping(state, qtpeer::Typist::Number, u"", Digits(kCharacters));
}

void BM_Edit_QtKeyAtLength(benchmark::State& state) {
    QtTyping(state, qtpeer::Typist::Line, Line((int)state.range(0)), Letters(kAtTheEnd));
}
#endif

} // namespace

BENCHMARK(BM_Spin_UpButtonSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spin_StepTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spin_NumberFormatFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BareEditBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BoundEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BoundEditWithHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_MaskEngineClones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_MaskedNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_BareKeyAtLength)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);
#if XE_BENCH_QT
BENCHMARK(BM_Edit_QtLineEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_QtLineEditNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit_QtKeyAtLength)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif
