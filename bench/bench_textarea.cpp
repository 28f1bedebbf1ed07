// A text area of the standard component library against the platform's bare
// multi-line edit window (the floor), on the same form:
//
// Text of 1 MiB with LF line ends set and read back: the area turns every LF into
// CR LF, puts the text into its window and hands it back through Text; the floor sets
// the same text, already with CR LF, into a bare multi-line edit and reads it back.
//
// 2,000 characters typed at the end of 40,000 under a byte limit in code page 949:
// each one measured against the room left in bytes, reported through OnChar and
// tracked into Text; the floor types the same characters into a bare multi-line edit
// holding the same 40,000. The desktop toolkit's peer (when built with Qt 5) types the
// same 2,000 characters as key presses at the end of the same 40,000 in a
// QPlainTextEdit.
#include <benchmark/benchmark.h>

#include <xeport/editctl.h>

#include <functional>
#include <memory>
#include <string>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeTextArea/Xe_TextArea.h"
#include "edit_host.h"

#if XE_BENCH_QT
#include "bench_qt_peer.h"
#endif

namespace {

constexpr int kTextBytes = 1 << 20;
constexpr int kHeld = 40000;
constexpr int kTyped = 2000;

using Place = EditHostStage;

std::u16string Lines(bool crlf) {
    std::u16string text;
    text.reserve(kTextBytes / 2 + 64);
    int line = 0;
    while ((int)text.size() * 2 < kTextBytes) {
        text += u"the quick brown fox jumps over the lazy dog ";
        text += (char16_t)(u'0' + line++ % 10);
        text += crlf ? u"\r\n" : u"\n";
    }
    return text;
}

std::unique_ptr<Xe_TextArea> MakeArea(Place& place, const WCHAR* maxLength) {
    if (place.form->Build(u"", u"function fnChar(obj, pre, ch, post, lo, hi) { }\n") != 0)
        return nullptr;
    auto area = std::make_unique<Xe_TextArea>();
    area->InitObject(place.form, Xe_WString(u"XeTextArea"));
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Width", u"300", 0);
    attributes.AddStr(u"Height", u"200", 0);
    attributes.AddStr(u"VScroll", u"TRUE", 0);
    attributes.AddStr(u"OnChar", u"fnChar", 0);
    if (maxLength) {
        attributes.AddStr(u"MaxLength", maxLength, 0);
        attributes.AddStr(u"CheckLength", u"Byte", 0);
    }
    if (area->CreateComponent(Xe_WString(u"t1"), &attributes, nullptr, 10, 0) != 0 ||
        !area->GetHandle())
        return nullptr;
    ShowWindow(area->GetHandle(), SW_SHOW);
    return area;
}

// A bare multi-line edit with the area's styles and font beside it.
HWND MakeBare(Place& place, HWND model) {
    const DWORD style = (DWORD)GetWindowLongW(model, GWL_STYLE) | WS_VISIBLE;
    HWND bare = CreateWindowExW(0, u"Edit", u"", style, 10, 220, 300, 200, place.on.host.m_hWnd,
                                (HMENU)(UINT_PTR)12, nullptr, nullptr);
    if (!bare) return nullptr;
    SendMessageW(bare, WM_SETFONT, SendMessageW(model, WM_GETFONT, 0, 0), 0);
    SendMessageW(bare, EM_LIMITTEXT, 0x7FFFFFFE, 0);
    return bare;
}

void BM_TextArea_SetAndReadText(benchmark::State& state) {
    Place place;
    std::unique_ptr<Xe_TextArea> area = MakeArea(place, nullptr);
    if (!area) {
        state.SkipWithError("no text area");
        return;
    }
    const Xe_Variant text(Xe_WString(Lines(false).c_str()));
    for (auto _ : state) {
        area->SetProperty(u"Text", nullptr, Xe_Variant(u""));
        area->SetProperty(u"Text", nullptr, text);
        Xe_Variant back;
        area->GetProperty(u"Text", nullptr, back);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(state.iterations() * kTextBytes);
    area->DestroyComponent();
}

void BM_TextArea_BareEditSetAndRead(benchmark::State& state) {
    Place place;
    std::unique_ptr<Xe_TextArea> model = MakeArea(place, nullptr);
    HWND bare = model ? MakeBare(place, model->GetHandle()) : nullptr;
    if (!bare) {
        state.SkipWithError("no edit");
        return;
    }
    const std::u16string text = Lines(true);
    std::u16string back(text.size() + 1, u'\0');
    for (auto _ : state) {
        SetWindowTextW(bare, u"");
        SetWindowTextW(bare, text.c_str());
        benchmark::DoNotOptimize(GetWindowTextW(bare, back.data(), (int)back.size()));
    }
    state.SetBytesProcessed(state.iterations() * kTextBytes);
    DestroyWindow(bare);
    model->DestroyComponent();
}

void TypeAtTheEnd(benchmark::State& state, HWND hwnd, const std::function<void()>& reset) {
    ::SetFocus(hwnd);
    PumpEditHost();
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        SendMessageW(hwnd, EM_SETSEL, kHeld, kHeld);
        state.ResumeTiming();
        for (int i = 0; i < kTyped; ++i)
            SendMessageW(hwnd, WM_CHAR, (WPARAM)(i % 2 ? u'a' + i % 26 : 0xAC00 + i % 64), 1);
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}

void BM_TextArea_TypeUnderAByteLimit(benchmark::State& state) {
    const unsigned int cp = XeSetLocaleCP(949);
    {
        Place place;
        std::unique_ptr<Xe_TextArea> area = MakeArea(place, u"100000");
        if (!area) {
            state.SkipWithError("no text area");
        } else {
            const Xe_Variant held(Xe_WString(std::u16string(kHeld, u'k').c_str()));
            TypeAtTheEnd(state, area->GetHandle(), [&] {
                area->SetProperty(u"Text", nullptr, Xe_Variant(u""));
                area->SetProperty(u"Text", nullptr, held);
            });
            ::SetFocus(place.on.host.m_hWnd);
            PumpEditHost();
            area->DestroyComponent();
        }
    }
    XeSetLocaleCP(cp);
}

void BM_TextArea_BareEditTyping(benchmark::State& state) {
    const unsigned int cp = XeSetLocaleCP(949);
    {
        Place place;
        std::unique_ptr<Xe_TextArea> model = MakeArea(place, nullptr);
        HWND bare = model ? MakeBare(place, model->GetHandle()) : nullptr;
        if (!bare) {
            state.SkipWithError("no edit");
        } else {
            const std::u16string held(kHeld, u'k');
            TypeAtTheEnd(state, bare, [&] { SetWindowTextW(bare, held.c_str()); });
            DestroyWindow(bare);
            model->DestroyComponent();
        }
    }
    XeSetLocaleCP(cp);
}

#if XE_BENCH_QT
void BM_TextArea_QtPlainTextTyping(benchmark::State& state) {
    if (!qtpeer::Start()) {
        state.SkipWithError("no Qt application");
        return;
    }
    qtpeer::Typist typist(qtpeer::Typist::Plain);
    const std::u16string held(kHeld, u'k');
    std::u16string typed;
    for (int i = 0; i < kTyped; ++i) typed += (char16_t)(i % 2 ? u'a' + i % 26 : 0xAC00 + i % 64);
    for (auto _ : state) {
        state.PauseTiming();
        typist.Reset(held);
        state.ResumeTiming();
        typist.Type(typed);
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}
#endif

BENCHMARK(BM_TextArea_SetAndReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextArea_BareEditSetAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextArea_TypeUnderAByteLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextArea_BareEditTyping)->Unit(benchmark::kMillisecond);
#if XE_BENCH_QT
BENCHMARK(BM_TextArea_QtPlainTextTyping)->Unit(benchmark::kMillisecond);
#endif

} // namespace
