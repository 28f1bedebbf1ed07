// The main frame's window-option and dock-bar style texts over any UTF-16LE text
// (the first byte picks the reader): reading never fails, every switch stays 0 or
// 1, an open style stays one of the four, and a text without "=" changes nothing
// but the open style.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MainFrame.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Bit(int v) {
    return v == 0 || v == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) text += (char16_t)(data[i] | data[i + 1] << 8);
    const bool assignment = text.find(u'=') != std::u16string::npos;
    static CMainFrame* frame = new CMainFrame;
    frame->m_nFormOpenStyle = 2;
    if (data[0] & 1) {
        XeDockBar bar;
        frame->ParseDockOptions(text.c_str(), bar);
        Check(Bit(bar.m_nFixed) && Bit(bar.m_bSession) && Bit(bar.m_bScroll));
        Check(Bit(bar.m_bXButton) && Bit(bar.m_bAddMenu) && Bit(bar.m_bVisible));
        Check(Bit(bar.m_bBorder) && Bit(bar.m_bFloat) && Bit(bar.m_bFixedSize));
        if (!assignment) {
            const XeDockBar fresh;
            Check(bar.m_strText.IsEmpty() && bar.m_nLEdge == fresh.m_nLEdge &&
                  bar.m_nHorzCx == fresh.m_nHorzCx && bar.m_nFixed == fresh.m_nFixed &&
                  bar.m_bVisible == fresh.m_bVisible);
        }
    } else {
        XeForm form;
        frame->ParseWindowOptions(text.c_str(), form);
        Check(form.m_nOpenStyle >= 0 && form.m_nOpenStyle <= 3);
        Check(Bit(form.m_bTitle) && Bit(form.m_bStatusBar) && Bit(form.m_bCloseFlag));
        Check(Bit(form.m_bBorder) && Bit(form.m_bAutoSize) && Bit(form.m_bResize));
        Check(Bit(form.m_bSession) && Bit(form.m_bScroll) && Bit(form.m_bSingleInstance));
        Check(Bit(form.m_bOverlapped));
        if (!assignment) {
            const XeForm fresh;
            Check(form.m_bTitle == fresh.m_bTitle && form.m_nWinLevel == fresh.m_nWinLevel &&
                  form.m_bCloseFlag == fresh.m_bCloseFlag &&
                  form.m_bSingleInstance == fresh.m_bSingleInstance);
        }
    }
    return 0;
}
