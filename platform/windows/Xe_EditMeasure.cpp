// The edit window's measuring: one memory DC with the window's font, widths learnt
// once per font and character, and the text kept in blocks of widths that
// follow the text's edits.
#include <xeport/com.h>
#include <xeport/usp10.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <cstring>

#include "XePlatformLib/Xe_EditBase.h"
#include "platform/windows/Xe_EditShared.h"

namespace {

constexpr int kNarrow = 0x300;     // units below this have a table of their own
constexpr int kUnknown = -2;       // a width not learnt yet
constexpr int kBlock = 256;        // the length blocks are cut to
constexpr int kLongest = 2 * kBlock; // a block growing past this is cut again

const WCHAR* Units(const Xe_WString& s) {
    return s;
}

bool SameBuffer(const Xe_WString& a, const Xe_WString& b) {
    return Units(a) == Units(b) && a.GetLength() == b.GetLength();
}

// How many units two texts share from their start (at most n), compared a run at a
// time.
int CommonHead(const WCHAR* a, const WCHAR* b, int n) {
    constexpr int kRun = 64;
    int at = 0;
    while (at + kRun <= n && std::memcmp(a + at, b + at, kRun * sizeof(WCHAR)) == 0) at += kRun;
    while (at < n && a[at] == b[at]) ++at;
    return at;
}

// How many units two texts share at their end (at most the shorter length).
int CommonTail(const WCHAR* a, int na, const WCHAR* b, int nb) {
    constexpr int kRun = 64;
    const int n = std::min(na, nb);
    int k = 0;
    while (k + kRun <= n &&
           std::memcmp(a + na - k - kRun, b + nb - k - kRun, kRun * sizeof(WCHAR)) == 0)
        k += kRun;
    while (k < n && a[na - k - 1] == b[nb - k - 1]) ++k;
    return k;
}

} // namespace

// ---- The DC and the font ------------------------------------------------------------

Xe_EditMeter::~Xe_EditMeter() {
    if (m_dc) {
        if (m_dcFont) SelectObject(m_dc, m_dcFont);
        DeleteDC(m_dc);
    }
}

Xe_EditMeter::Pass::Pass(Xe_EditMeter& m, const Xe_EditBase* w, HFONT stored) : m_m(m) {
    if (m_m.m_depth++ == 0) m_m.Open(w, stored);
}

Xe_EditMeter::Pass::~Pass() {
    --m_m.m_depth;
}

void Xe_EditMeter::Open(const Xe_EditBase* w, HFONT stored) {
    // A window's DC is had only while the window is one.
    const HWND h = w ? w->m_hWnd : nullptr;
    m_gone = h && !::IsWindow(h);
    if (m_gone) return;
    const HFONT font = h ? (HFONT)::SendMessageW(h, WM_GETFONT, 0, 0) : stored;
    if (!m_dc) {
        m_dc = CreateCompatibleDC(nullptr);
        if (!m_dc) {
            m_gone = true;
            return;
        }
        m_dcFont = GetCurrentObject(m_dc, OBJ_FONT);
        m_selected = nullptr;
    }
    if (font != m_selected || !m_known) {
        SelectObject(m_dc, font ? (HGDIOBJ)font : m_dcFont);
        m_selected = font;
    }
    // The widths stay while the font and what it realises as stay (a test may make
    // every font the synthetic one between two passes).
    TEXTMETRICW tm{};
    GetTextMetricsW(m_dc, &tm);
    if (!m_known || font != m_font || std::memcmp(&tm, &m_tm, sizeof tm) != 0) {
        m_known = true;
        m_font = font;
        m_tm = tm;
        ++m_generation;
        m_narrow.assign(kNarrow, kUnknown);
        m_wide.clear();
        m_passwordTab = kUnknown;
        m_height = (int)tm.tmHeight;
    }
}

// ---- Texts --------------------------------------------------------------------------

SIZE Xe_EditMeter::Exact(const WCHAR* text, int n, bool password) {
    if (m_gone || !m_dc) return SIZE{0, 0};
    return XeEditMeasureOn(m_dc, text, n, password);
}

int Xe_EditMeter::Learn(WCHAR c, bool password) {
    // Only a character the layer lays out alone may be added to its neighbours.
    if (!c || (c >= 0xD800 && c < 0xE000)) return -1;
    const WCHAR probe = c == u'\t' && !password ? u' ' : c;
    if (ScriptIsComplex(&probe, 1, SIC_COMPLEX) != S_FALSE) return -1;
    return (int)Exact(&c, 1, password).cx;
}

int Xe_EditMeter::Width(WCHAR c, bool password) {
    if (m_gone || !m_dc) return -1;
    if (c == u'\t' && password) {
        if (m_passwordTab == kUnknown) m_passwordTab = Learn(c, true);
        return m_passwordTab;
    }
    if (c < kNarrow) {
        int& w = m_narrow[(size_t)c];
        if (w == kUnknown) w = Learn(c, false);
        return w;
    }
    auto it = m_wide.find(c);
    if (it != m_wide.end()) return it->second;
    const int w = Learn(c, false);
    m_wide.emplace(c, w);
    return w;
}

SIZE Xe_EditMeter::Extent(const WCHAR* text, int n, bool password) {
    SIZE sz{0, 0};
    if (!text) return sz;
    if (n < 0) n = (int)xe_strlenW(text);
    if (!n || m_gone || !m_dc) return sz;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const int w = Width(text[i], password);
        if (w < 0) return Exact(text, n, password);
        total += w;
    }
    return SIZE{total, m_height};
}

// ---- The line in blocks -------------------------------------------------------------

Xe_EditMeter::Block Xe_EditMeter::Measure(const WCHAR* t, int n) {
    Block b{n, 0, 0};
    const int* narrow = m_narrow.data();
    for (int i = 0; i < n; ++i) {
        // The table answers most characters; Width learns the rest.
        const WCHAR c = t[i];
        const int known = c < kNarrow ? narrow[c] : kUnknown;
        const int w = known != kUnknown ? known : Width(c, false);
        if (w < 0)
            ++b.odd;
        else
            b.width += w;
    }
    return b;
}

void Xe_EditMeter::Rebuild(const Xe_WString& text) {
    m_text = text;
    m_textGeneration = m_generation;
    m_blocks.clear();
    m_total = m_odd = 0;
    const WCHAR* t = text;
    const int n = text.GetLength();
    for (int at = 0; at < n; at += kBlock) {
        const Block b = Measure(t + at, std::min(kBlock, n - at));
        m_blocks.push_back(b);
        m_total += b.width;
        m_odd += b.odd;
    }
}

bool Xe_EditMeter::Apply(const Xe_WString& text, int pos, int removed, int inserted) {
    const int oldLength = m_text.GetLength(), newLength = text.GetLength();
    if (pos < 0 || removed < 0 || inserted < 0 || pos + removed > oldLength ||
        oldLength - removed + inserted != newLength || m_blocks.empty())
        return false;
    // The blocks the edit touches: from the one holding pos to the one holding the
    // last removed unit (an insertion at the end goes to the last block).
    size_t first = 0;
    int start = 0;
    while (first + 1 < m_blocks.size() && start + m_blocks[first].length <= pos)
        start += m_blocks[first++].length;
    size_t last = first;
    int end = start + m_blocks[first].length;
    while (last + 1 < m_blocks.size() && end < pos + removed) end += m_blocks[++last].length;
    if (end < pos + removed) return false;
    const int span = end - start - removed + inserted;
    const WCHAR* after = text;
    Block merged{span, 0, 0};
    if (first == last) {
        // One block: its width less the removed units plus the inserted ones.
        const WCHAR* before = m_text;
        const Block gone = Measure(before + pos, removed);
        const Block added = Measure(after + pos, inserted);
        merged.width = m_blocks[first].width - gone.width + added.width;
        merged.odd = m_blocks[first].odd - gone.odd + added.odd;
    } else {
        merged = Measure(after + start, span);
    }
    for (size_t i = first; i <= last; ++i) {
        m_total -= m_blocks[i].width;
        m_odd -= m_blocks[i].odd;
    }
    m_blocks.erase(m_blocks.begin() + (std::ptrdiff_t)first,
                   m_blocks.begin() + (std::ptrdiff_t)last + 1);
    std::vector<Block> fresh;
    if (span > kLongest) {
        for (int at = 0; at < span; at += kBlock)
            fresh.push_back(Measure(after + start + at, std::min(kBlock, span - at)));
    } else if (span > 0) {
        fresh.push_back(merged);
    }
    for (const Block& b : fresh) {
        m_total += b.width;
        m_odd += b.odd;
    }
    m_blocks.insert(m_blocks.begin() + (std::ptrdiff_t)first, fresh.begin(), fresh.end());
    m_text = text;
    return true;
}

bool Xe_EditMeter::Sync(const Xe_WString& text) {
    if (m_gone || !m_dc) return false;
    if (m_textGeneration == m_generation) {
        if (SameBuffer(text, m_text)) return true;
        // The edit between the text measured and this one: what lies between their
        // common beginning and their common end.
        const WCHAR* a = m_text;
        const WCHAR* b = text;
        const int na = m_text.GetLength(), nb = text.GetLength();
        const int most = std::min(na, nb);
        const int head = CommonHead(a, b, most);
        const int tail = CommonTail(a + head, na - head, b + head, nb - head);
        if (head + tail == na && head + tail == nb) {
            m_text = text;
            return true;
        }
        if (Apply(text, head, na - head - tail, nb - head - tail)) return true;
    }
    Rebuild(text);
    return true;
}

int Xe_EditMeter::Range(const Xe_WString& text, int from, int to) {
    if (!Sync(text)) return -1;
    const int n = m_text.GetLength();
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    if (from == to) return 0;
    if (from == 0 && to == n) return m_odd ? -1 : m_total;
    const WCHAR* t = m_text;
    int width = 0, at = 0;
    for (const Block& b : m_blocks) {
        const int bEnd = at + b.length;
        if (bEnd <= from) {
            at = bEnd;
            continue;
        }
        if (at >= to) break;
        if (at >= from && bEnd <= to) {
            if (b.odd) return -1;
            width += b.width;
        } else {
            for (int i = std::max(at, from), e = std::min(bEnd, to); i < e; ++i) {
                const int w = Width(t[i], false);
                if (w < 0) return -1;
                width += w;
            }
        }
        at = bEnd;
    }
    return width;
}
