// The main frame's window-option and dock-bar style texts and the extended window
// request's arguments over any UTF-16LE text (the first byte picks the reader):
// reading never fails, every switch stays 0 or 1, an open style stays one of the
// four, a text without "=" changes nothing but the open style, and the arguments
// make no more variables than the text has blank-separated items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "XeHostFrame/MainFrame.h"
#include "fuzz_switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) text += (char16_t)(data[i] | data[i + 1] << 8);
    const bool assignment = text.find(u'=') != std::u16string::npos;
    static CMainFrame* frame = new CMainFrame;
    frame->m_nFormOpenStyle = 2;
    if (data[0] & 2) {
        Xe_VariableList vars(0);
        CMainFrame::ReadWindowArguments(text.c_str(), vars);
        int items = 1;
        for (char16_t c : text) items += c == u' ' ? 1 : 0;
        FuzzCheck(vars.Count() <= items);
        for (int i = 0; i < vars.Count(); ++i) FuzzCheck(vars.GetItem(i) != nullptr);
    } else if (data[0] & 1) {
        XeDockBar bar;
        frame->ParseDockOptions(text.c_str(), bar);
        FuzzCheck(FuzzBit(bar.m_nFixed) && FuzzBit(bar.m_bSession) && FuzzBit(bar.m_bScroll));
        FuzzCheck(FuzzBit(bar.m_bXButton) && FuzzBit(bar.m_bAddMenu) && FuzzBit(bar.m_bVisible));
        FuzzCheck(FuzzBit(bar.m_bBorder) && FuzzBit(bar.m_bFloat) && FuzzBit(bar.m_bFixedSize));
        if (!assignment) {
            const XeDockBar fresh;
            FuzzCheck(bar.m_strText.IsEmpty() && bar.m_nLEdge == fresh.m_nLEdge &&
                      bar.m_nHorzCx == fresh.m_nHorzCx && bar.m_nFixed == fresh.m_nFixed &&
                      bar.m_bVisible == fresh.m_bVisible);
        }
    } else {
        XeForm form;
        frame->ParseWindowOptions(text.c_str(), form);
        FuzzCheck(form.m_nOpenStyle >= 0 && form.m_nOpenStyle <= 3);
        FuzzCheck(FuzzBit(form.m_bTitle) && FuzzBit(form.m_bStatusBar) &&
                  FuzzBit(form.m_bCloseFlag));
        FuzzCheck(FuzzBit(form.m_bBorder) && FuzzBit(form.m_bAutoSize) && FuzzBit(form.m_bResize));
        FuzzCheck(FuzzBit(form.m_bSession) && FuzzBit(form.m_bScroll) &&
                  FuzzBit(form.m_bSingleInstance));
        FuzzCheck(FuzzBit(form.m_bOverlapped));
        if (!assignment) {
            const XeForm fresh;
            FuzzCheck(form.m_bTitle == fresh.m_bTitle && form.m_nWinLevel == fresh.m_nWinLevel &&
                      form.m_bCloseFlag == fresh.m_bCloseFlag &&
                      form.m_bSingleInstance == fresh.m_bSingleInstance);
        }
    }
    return 0;
}
