// What the edit window's source files share: the lock over the process-wide
// records and their look-ups, and the window's measuring.
#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include "XePlatformLib/Xe_EditBase.h"

std::mutex& XeEditRecordsLock();
// The window's records, null when it has none. A record is used only on its
// window's thread, so it stays valid after the lock is let go.
XE_EDIT_RTLINFO* XeEditFindRtl(const Xe_EditBase* wnd);
XE_EDIT_DRAWRUNS* XeEditFindRuns(const Xe_EditBase* wnd);
void XeEditFreeItems(XE_EDIT_RTLINFO* r);
// Xe_Index::SetBuffIdx over an edit's text, whose length is known (an edit's text
// holds no NUL: every way in stops at one).
int XeEditSetIndex(Xe_EditBase::Xe_Index& idx, const Xe_WString& text, int pos, int multiLine);
// Whether two of an edit's texts are the same text: shared buffers and different
// lengths answer at once, and only texts of one length are compared.
bool XeEditSameText(const Xe_WString& a, const Xe_WString& b);
// A change of the text marks the order map stale instead of rebuilding it (only
// right-to-left editing and drawing read it, and a key would otherwise pay for the
// whole text); whatever reads the items brings them up to date with this first.
void XeEditFreshen(XE_EDIT_RTLINFO* r);
// The size of a text as an edit window measures it on a DC (tabs as eight spaces
// unless it shows a password).
SIZE XeEditMeasureOn(HDC dc, const WCHAR* text, int n, bool password);
// How the window measures: one memory DC for the window's life with the window's
// font selected, the width of each character learnt once per font, and the
// widths of the text in blocks that follow its edits, so that a key
// measures the block it touches instead of the whole line. An edit is found by the
// text's common beginning and end with the text last measured, whatever path of the
// window changed it.
//
// Every answer equals what measuring the text on a DC of the window would give
// (Xe_EditBase::GetTextExtent with the window): widths are added up only for texts
// whose characters the drawing layer lays out alone (ScriptIsComplex answers
// S_FALSE, no surrogates, no NUL); any other text is measured whole, as it was.
class Xe_EditMeter {
public:
    Xe_EditMeter() = default;
    ~Xe_EditMeter();
    Xe_EditMeter(const Xe_EditMeter&) = delete;
    Xe_EditMeter& operator=(const Xe_EditMeter&) = delete;

    // A measuring pass: the font the window answers (WM_GETFONT; the stored font
    // while it has no window) is asked once, when the outermost pass opens.
    class Pass {
    public:
        Pass(Xe_EditMeter& m, const Xe_EditBase* w, HFONT stored);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        Xe_EditMeter& m_m;
    };

    // The size of a text as the window measures it (tabs as eight spaces unless the
    // window shows a password).
    SIZE Extent(const WCHAR* text, int n, bool password);
    // The width of one character, or -1 when it cannot be added to its neighbours.
    int Width(WCHAR c, bool password);
    // The width of [from, to) of the window's text (within one line), kept in blocks; -1
    // when a character of the range cannot be added up.
    int Range(const Xe_WString& text, int from, int to);

private:
    struct Block {
        int length;
        int width;
        int odd; // characters that cannot be added up
    };

    void Open(const Xe_EditBase* w, HFONT stored);
    SIZE Exact(const WCHAR* text, int n, bool password);
    int Learn(WCHAR c, bool password);
    Block Measure(const WCHAR* t, int n);
    void Rebuild(const Xe_WString& text);
    bool Apply(const Xe_WString& after, int pos, int removed, int inserted);
    bool Sync(const Xe_WString& text);

    HDC m_dc = nullptr;
    HGDIOBJ m_dcFont = nullptr; // the font the DC came with
    HFONT m_selected = nullptr;
    bool m_gone = false; // the window is no window any more: everything measures 0
    int m_depth = 0;

    // The font the widths below belong to.
    bool m_known = false;
    HFONT m_font = nullptr;
    TEXTMETRICW m_tm{};
    int m_generation = 0;
    int m_height = 0;
    std::vector<int> m_narrow; // units below 0x300; -2 not learnt yet
    std::unordered_map<WCHAR, int> m_wide;
    int m_passwordTab = -2;

    // The text in blocks.
    Xe_WString m_text;
    int m_textGeneration = -1;
    std::vector<Block> m_blocks;
    int m_total = 0;
    int m_odd = 0;
};
