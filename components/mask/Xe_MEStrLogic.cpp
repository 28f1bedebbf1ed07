/*
 * Edits a text of fixed length in which a mask decides, place by place, between literals and
 * placeholders that accept one class of character. SetMask turns the mask into two parallel
 * tables; the cells hold what was entered, one per place, and later edits derive both the display
 * and the value text from them. SetValue parses a text into cells, while typing and pasting change
 * copies through TypingPosition and PutChar, rebuild the display and store the result with Commit.
 * The mask has to be set before the value, because SetMask does not read the current value again.
 */
#include "components/mask/Xe_MEStrLogic.h"

#include <algorithm>

#include "components/mask/Xe_MaskText.h"

namespace {

using xemask::Clamp;
using xemask::IsBlank;
using xemask::IsDigit;
using xemask::ToText;
using xemask::ToXe;

bool IsUpper(WCHAR c) {
    return c >= u'A' && c <= u'Z';
}
bool IsLower(WCHAR c) {
    return c >= u'a' && c <= u'z';
}
// Letters are the ASCII ones alone, since the case helpers rely on upper and lower case lying 32
// apart ('A' is 65, 'a' is 97).
bool IsLetter(WCHAR c) {
    return IsUpper(c) || IsLower(c);
}
WCHAR ToUpper(WCHAR c) {
    return IsLower(c) ? (WCHAR)(c - 32) : c;
}
WCHAR ToLower(WCHAR c) {
    return IsUpper(c) ? (WCHAR)(c + 32) : c;
}

// What the placeholder classes take: a typed character, how it is stored, and a
// character of a value read back.
enum class Accepts { Digit, Letter, LetterOrDigit, Printable, Ascii, Upper, Lower };
// Typed and parsed characters are judged separately, as typed ones are folded before storage and
// parsed ones are stored as they come. Under 'A' a typed 'b' is stored as 'B', but a 'b' found in
// a value is refused.
struct ClassRule {
    char cls;
    Accepts typed;
    int fold; // 1 upper case, -1 lower case, 0 as typed
    Accepts parsed;
};
constexpr ClassRule kClasses[] = {
    {'#', Accepts::Digit, 0, Accepts::Digit},
    {'*', Accepts::Letter, 0, Accepts::Letter},
    {'9', Accepts::LetterOrDigit, 0, Accepts::LetterOrDigit},
    {'@', Accepts::Printable, 0, Accepts::Ascii},
    {'A', Accepts::Letter, 1, Accepts::Upper},
    {'Z', Accepts::LetterOrDigit, 1, Accepts::LetterOrDigit},
    {'a', Accepts::Letter, -1, Accepts::Lower},
    {'z', Accepts::LetterOrDigit, -1, Accepts::LetterOrDigit},
};

const ClassRule* FindClass(WCHAR c) {
    for (const ClassRule& rule : kClasses)
        if (c == (WCHAR)rule.cls) return &rule;
    return nullptr;
}

// These characters are placeholders wherever they stand unquoted in a mask, so a literal '9' or
// 'A' must be written in quotes.
bool IsClassChar(WCHAR c) {
    return FindClass(c) != nullptr;
}

bool Fits(Accepts what, WCHAR c) {
    switch (what) {
    case Accepts::Digit:
        return IsDigit(c);
    case Accepts::Letter:
        return IsLetter(c);
    case Accepts::LetterOrDigit:
        return IsLetter(c) || IsDigit(c);
    case Accepts::Printable:
        return c >= 0x20 && c <= 0x7E;
    case Accepts::Ascii:
        return c != 0 && c < 0x80;
    case Accepts::Upper:
        return IsUpper(c);
    case Accepts::Lower:
        return IsLower(c);
    }
    return false;
}

// The character in the case its class shows and stores.
WCHAR Fold(const ClassRule& rule, WCHAR c) {
    return rule.fold > 0 ? ToUpper(c) : rule.fold < 0 ? ToLower(c) : c;
}

// A typed character against a class, and what the cell then holds.
bool FitsTyped(char cls, WCHAR c, WCHAR& stored) {
    const ClassRule* rule = FindClass((WCHAR)cls);
    if (!rule || !Fits(rule->typed, c)) return false;
    stored = Fold(*rule, c);
    return true;
}

// A character of a value being read back, against a class.
bool FitsParsed(char cls, WCHAR c) {
    const ClassRule* rule = FindClass((WCHAR)cls);
    return rule && Fits(rule->parsed, c);
}

bool IsEmptyCell(WCHAR c) {
    return c == Xe_MEStrLogic::kEmptyCell || c == 0;
}

} // namespace

Xe_MEStrLogic::Xe_MEStrLogic() = default;
Xe_MEStrLogic::~Xe_MEStrLogic() = default;

std::unique_ptr<Xe_MaskEditLogic> Xe_MEStrLogic::Clone() const {
    return std::unique_ptr<Xe_MaskEditLogic>(new Xe_MEStrLogic(*this));
}

// ---- settings ----------------------------------------------------------------------

void Xe_MEStrLogic::SetMask(const Xe_WString& mask) {
    // Both tables grow together, one entry per place, so an index means the same place in either.
    // The mask ##'#'-# gives the characters "###-#" with places 2 and 3 literal, the first
    // placeholder at 0 and the last at 4.
    m_classes.clear();
    m_maskChars.clear();
    bool quoting = false, escape = false;
    auto literal = [&](WCHAR c) {
        // A zero class marks a literal, which lets the other methods test the class itself to tell
        // the two kinds of place apart.
        m_classes += '\0';
        m_maskChars += c;
    };
    // The mask ends at its terminator, so that no literal is a zero character.
    for (int i = 0, n = mask.GetLength(); i < n && mask.GetAt(i); ++i) {
        const WCHAR c = mask.GetAt(i);
        if (escape) {
            literal(c);
            escape = false;
        } else if (c == u'\'') {
            // The quote itself takes no place. A quote that is never closed makes the rest of the
            // mask literal.
            quoting = !quoting;
        } else if (quoting) {
            // The backslash escapes inside quotes only, which is how a quote or a backslash gets
            // into quoted text; outside them it is an ordinary literal.
            if (c == u'\\')
                escape = true;
            else
                literal(c);
        } else if (IsClassChar(c)) {
            m_classes += (char)c;
            m_maskChars += c;
        } else {
            literal(c);
        }
    }
    // Both stay -1 when the mask holds no placeholder; otherwise they bound the caret searches
    // below.
    m_nFirstPlaceholder = m_nLastPlaceholder = -1;
    for (int p = 0; p < MaskLength(); ++p)
        if (m_classes[(size_t)p]) {
            if (m_nFirstPlaceholder < 0) m_nFirstPlaceholder = p;
            m_nLastPlaceholder = p;
        }
}

void Xe_MEStrLogic::SetProperty(const WCHAR* name, const Xe_Variant& value) {
    if (XeMaskNameIs(name, u"Mask")) {
        SetMask(value.ToString());
    } else if (XeMaskNameIs(name, u"DisplayMaskChar")) {
        // An empty text names no character; the display keeps the one it has.
        const WCHAR c = value.ToString().GetAt(0);
        if (c) m_chDisplayMask = c;
    } else if (XeMaskNameIs(name, u"FillMaskChar")) {
        // Unlike the display character, zero is accepted here and turns filling off: empty places
        // are then left out of the value.
        m_chFillMask = value.ToString().GetAt(0);
    } else if (XeMaskNameIs(name, u"TrimType")) {
        m_nTrimType = value.ToInteger();
    }
}

Xe_Variant Xe_MEStrLogic::GetProperty(const WCHAR* name) const {
    // Returns the mask without its quotes and escapes, so a quoted '#' can't be told from a
    // placeholder in this text.
    if (XeMaskNameIs(name, u"Mask")) return Xe_Variant(m_maskChars.data(), (int)m_maskChars.size());
    if (XeMaskNameIs(name, u"DisplayMaskChar")) return Xe_Variant(&m_chDisplayMask, 1);
    if (XeMaskNameIs(name, u"FillMaskChar")) return Xe_Variant(&m_chFillMask, m_chFillMask ? 1 : 0);
    if (XeMaskNameIs(name, u"TrimType")) return Xe_Variant((LONG)m_nTrimType);
    return Xe_Variant();
}

int Xe_MEStrLogic::IsDisplayProperty(const WCHAR* name) const {
    return XeMaskNameIs(name, u"DisplayMaskChar") ? 1 : 0;
}

// ---- cells -------------------------------------------------------------------------

WCHAR Xe_MEStrLogic::CellAt(std::u16string_view cells, int p) const {
    // Cells may be shorter than the mask; a place beyond their end reads as empty or as its
    // literal, and one outside the mask as zero.
    if (p >= 0 && p < (int)cells.size()) return cells[(size_t)p];
    if (IsPlaceholder(p)) return kEmptyCell;
    return p >= 0 && p < MaskLength() ? m_maskChars[(size_t)p] : 0;
}

std::u16string Xe_MEStrLogic::FitCells(std::u16string_view cells) const {
    // Only pads: cells longer than the mask are not cut.
    std::u16string fitted(cells);
    for (int p = (int)fitted.size(); p < MaskLength(); ++p) fitted += CellAt(cells, p);
    return fitted;
}

std::u16string Xe_MEStrLogic::ParseValue(std::u16string_view text) const {
    const int length = MaskLength();
    // A text counts as display form when it has the mask's length and each literal in its place.
    // For the mask ##-##, "12-34" does and "1234" does not.
    bool displayForm = (int)text.size() == length;
    for (int p = 0; displayForm && p < length; ++p)
        if (!m_classes[(size_t)p] && text[(size_t)p] != m_maskChars[(size_t)p]) displayForm = false;

    std::u16string cells((size_t)length, kEmptyCell);
    size_t read = 0;
    for (int p = 0; p < length; ++p) {
        const char cls = m_classes[(size_t)p];
        if (!cls) {
            cells[(size_t)p] = m_maskChars[(size_t)p];
            // In display form this keeps the reading position equal to the place, so the unchecked
            // read for a placeholder stays inside the text.
            if (displayForm && read < text.size() && text[read] == m_maskChars[(size_t)p]) ++read;
        } else if (displayForm) {
            // A text in display form is read place by place: a placeholder shown
            // empty stays empty rather than taking the character of the next one.
            const WCHAR c = text[read++];
            if (FitsParsed(cls, c) && !(m_chFillMask && c == m_chFillMask)) cells[(size_t)p] = c;
        } else {
            // Otherwise characters that don't fit are skipped until one does: "12-345" under ##-##
            // fills 1, 2, 3, 4 and ignores the rest. A fill character ends the search and leaves
            // the place empty, so "1*34" with fill '*' keeps 3 and 4 in their places.
            while (read < text.size()) {
                const WCHAR c = text[read++];
                if (m_chFillMask && c == m_chFillMask) break;
                if (FitsParsed(cls, c)) {
                    cells[(size_t)p] = c;
                    break;
                }
            }
        }
    }
    return cells;
}

std::u16string Xe_MEStrLogic::BuildDisplay(std::u16string_view cells) const {
    std::u16string display((size_t)MaskLength(), 0);
    for (int p = 0; p < MaskLength(); ++p) {
        const char cls = m_classes[(size_t)p];
        WCHAR c = m_maskChars[(size_t)p];
        if (cls) {
            c = CellAt(cells, p);
            // A cell holding the fill character is shown like an empty one.
            if (IsEmptyCell(c) || (m_chFillMask && c == m_chFillMask))
                c = m_chDisplayMask;
            else if (const ClassRule* rule = FindClass((WCHAR)cls))
                c = Fold(*rule, c);
        }
        display[(size_t)p] = c;
    }
    return display;
}

std::u16string Xe_MEStrLogic::BuildValue(std::u16string_view cells) const {
    std::u16string value;
    for (int p = 0; p < MaskLength(); ++p) {
        if (!m_classes[(size_t)p]) continue;
        const WCHAR c = CellAt(cells, p);
        // Without a fill character the value closes up: 1, empty, 3, 4 under ##-## gives "134",
        // and with fill '*' it gives "1*34".
        if (!IsEmptyCell(c))
            value += c;
        else if (m_chFillMask)
            value += m_chFillMask;
    }
    // Bit 1 trims blanks at the start and bit 2 at the end, so 3 trims both. This runs after
    // filling, so blank fill characters at the ends go too.
    if (m_nTrimType & 1) {
        size_t first = 0;
        while (first < value.size() && IsBlank(value[first])) ++first;
        value.erase(0, first);
    }
    if (m_nTrimType & 2)
        while (!value.empty() && IsBlank(value.back())) value.pop_back();
    return value;
}

int Xe_MEStrLogic::FirstEmptyPos(std::u16string_view cells) const {
    if (!HasPlaceholders()) return 0;
    for (int p = m_nFirstPlaceholder; p <= m_nLastPlaceholder; ++p)
        if (m_classes[(size_t)p] && IsEmptyCell(CellAt(cells, p))) return p;
    // With every placeholder filled the caret goes right behind the last one, before any trailing
    // literals.
    return m_nLastPlaceholder + 1;
}

// Searches strictly after p, so a caller that wants p itself considered passes p - 1. Under ##-##
// place 1 leads to 3, and 4 leads to 5.
int Xe_MEStrLogic::NextPlaceholder(std::u16string_view, int p) const {
    if (!HasPlaceholders()) return MaskLength();
    if (p >= m_nLastPlaceholder) return m_nLastPlaceholder + 1;
    // Needs no upper bound: p lies before the last placeholder here, so the search stops there at
    // the latest.
    for (int q = std::max(p + 1, m_nFirstPlaceholder);; ++q)
        if (m_classes[(size_t)q]) return q;
}

// Searches strictly before p; with none there, it falls back to the first empty place.
int Xe_MEStrLogic::PrevPlaceholder(std::u16string_view cells, int p) const {
    if (!HasPlaceholders()) return 0;
    for (int q = std::min(p - 1, m_nLastPlaceholder); q >= m_nFirstPlaceholder; --q)
        if (m_classes[(size_t)q]) return q;
    return FirstEmptyPos(cells);
}

// Empties the placeholders in the range in both texts without moving later characters. Returns the
// first place emptied, or from when the range holds literals alone.
int Xe_MEStrLogic::ClearRange(std::u16string& display, std::u16string& cells, int from,
                              int to) const {
    int first = -1;
    for (int p = std::max(from, 0), end = std::min(to, MaskLength()); p < end; ++p) {
        if (!m_classes[(size_t)p]) continue;
        if ((int)cells.size() <= p) cells = FitCells(cells);
        cells[(size_t)p] = kEmptyCell;
        if (p < (int)display.size()) display[(size_t)p] = m_chDisplayMask;
        if (first < 0) first = p;
    }
    return first < 0 ? from : first;
}

int Xe_MEStrLogic::PutChar(std::u16string& cells, WCHAR ch, int p) const {
    if (IsPlaceholder(p)) {
        WCHAR stored = 0;
        // A refused character leaves the position unchanged, so InsertText tries the next
        // character at the same place.
        if (!FitsTyped(m_classes[(size_t)p], ch, stored)) return p;
        if ((int)cells.size() <= p) cells = FitCells(cells);
        cells[(size_t)p] = stored;
    } else if (p >= 0 && p < MaskLength()) {
        // A literal takes anything; its cell is never shown nor part of the value.
        if ((int)cells.size() <= p) cells = FitCells(cells);
        cells[(size_t)p] = ch;
    }
    return NextPlaceholder(cells, p);
}

// ---- operations --------------------------------------------------------------------

int Xe_MEStrLogic::TypingPosition(std::u16string& display, std::u16string& cells) const {
    const int from = std::min(m_nSelStart, m_nSelEnd), to = std::max(m_nSelStart, m_nSelEnd);
    // The minus one lets the caret's own place qualify; a caret on a literal moves on to the next
    // placeholder.
    if (from == to) return NextPlaceholder(cells, from - 1);
    return ClearRange(display, cells, from, to);
}

int Xe_MEStrLogic::Commit(int to, int caret, std::u16string& display, std::u16string& cells) {
    // Zero means that caret, display and cells all stayed the same, as after a refused character.
    // The stored cells are padded for the comparison because the edited copy was.
    if (caret == m_nSelStart && m_nSelEnd == to && display == ToText(m_strDisplay) &&
        cells == FitCells(m_cells))
        return 0;
    m_cells = std::move(cells);
    m_strDisplay = ToXe(display);
    m_strValue = ToXe(BuildValue(m_cells));
    SetCaret(caret);
    return 1;
}

void Xe_MEStrLogic::SetValue(const Xe_WString& value) {
    // The given text is kept as it is, even where the cells refuse part of it; the next stored
    // edit rebuilds the value from the cells.
    m_strValue = value;
    m_cells = ParseValue(ToText(value));
    m_strDisplay = ToXe(BuildDisplay(m_cells));
    SetCaret(FirstEmptyPos(m_cells));
}

int Xe_MEStrLogic::OnChar(WCHAR ch) {
    // Control codes such as backspace (8) and Enter (13) are not text and end here.
    if (ch < 30) return 0;
    const int to = std::max(m_nSelStart, m_nSelEnd);
    std::u16string display = ToText(m_strDisplay), cells = FitCells(m_cells);
    const int at = TypingPosition(display, cells);
    const int caret = PutChar(cells, ch, at);
    // PutChar changes the cells alone, so the display has to be built again before Commit compares
    // it.
    display = BuildDisplay(cells);
    return Commit(to, caret, display, cells);
}

int Xe_MEStrLogic::InsertText(const Xe_WString& text) {
    m_strUndo = m_strDisplay;
    const int to = std::max(m_nSelStart, m_nSelEnd);
    std::u16string display = ToText(m_strDisplay), cells = FitCells(m_cells);
    int at = TypingPosition(display, cells);
    // Pasting "12-34" into an empty ##-## puts 1 and 2 in places 0 and 1, refuses '-' at place 3,
    // then puts 3 and 4 there and at place 4.
    for (int i = 0, n = text.GetLength(); i < n; ++i) at = PutChar(cells, text.GetAt(i), at);
    display = BuildDisplay(cells);
    Commit(to, at, display, cells);
    return 0;
}

int Xe_MEStrLogic::OnKeyDown(int key, int ctrl, int alt, int shift) {
    switch (key) {
    case XE_MASK_KEY_BACK:
        if (m_nSelStart == m_nSelEnd) {
            if (m_nSelStart == 0) return 0;
            // Widens the caret to the place before it. If that is a literal nothing is emptied,
            // yet the caret still steps back over it.
            --m_nSelStart;
        }
        DeleteSelection();
        // DeleteSelection leaves the end of the range where it was, so the key handler collapses
        // the selection into a caret.
        m_nSelEnd = m_nSelStart;
        return 1;
    case XE_MASK_KEY_DELETE:
        if (m_nSelStart == m_nSelEnd && m_nSelEnd < m_strDisplay.GetLength()) ++m_nSelEnd;
        DeleteSelection();
        m_nSelEnd = m_nSelStart;
        return 1;
    case XE_MASK_KEY_Z:
        if (ctrl && !alt && !shift) {
            // The undo text is read like any value; the value is then what the
            // cells hold, not the display text the undo text may be.
            const Xe_WString previous = m_strValue;
            m_cells = ParseValue(ToText(m_strUndo));
            m_strDisplay = ToXe(BuildDisplay(m_cells));
            m_strValue = ToXe(BuildValue(m_cells));
            // Undo and value trade places, so a second Ctrl+Z reads the replaced value back.
            m_strUndo = previous;
            SetSel(m_nSelStart, m_nSelEnd);
        }
        return 1;
    default:
        return 0;
    }
}

int Xe_MEStrLogic::DeleteSelection() {
    if (m_nSelStart == m_nSelEnd) return 0;
    // Saved before the cells change. InsertText saves it as well, while OnChar does not, so single
    // typed characters set no undo point.
    m_strUndo = m_strDisplay;
    const int from = std::min(m_nSelStart, m_nSelEnd), to = std::max(m_nSelStart, m_nSelEnd);
    std::u16string display = ToText(m_strDisplay), cells = FitCells(m_cells);
    const int first = ClearRange(display, cells, from, to);
    m_cells = std::move(cells);
    m_strDisplay = ToXe(display);
    m_strValue = ToXe(BuildValue(m_cells));
    const int length = (int)display.size();
    m_nSelStart = Clamp(first, 0, length);
    m_nSelEnd = Clamp(to, 0, length);
    return 0;
}

Xe_WString Xe_MEStrLogic::GetSelText() const {
    const int from = std::max(std::min(m_nSelStart, m_nSelEnd), 0);
    const int to = std::min(std::max(m_nSelStart, m_nSelEnd), MaskLength());
    std::u16string selected;
    // Copies entered characters only: places 1 to 3 of "12-34" under ##-## give "23".
    for (int p = from; p < to; ++p)
        if (IsPlaceholder(p) && !IsEmptyCell(CellAt(m_cells, p))) selected += CellAt(m_cells, p);
    return ToXe(selected);
}

int Xe_MEStrLogic::IsComplete() const {
    // An empty mask is never complete, whereas one made of literals alone is.
    if (m_classes.empty()) return 0;
    for (int p = 0; p < MaskLength(); ++p)
        if (m_classes[(size_t)p] && IsEmptyCell(CellAt(m_cells, p))) return 0;
    return 1;
}
