/*
 * Edits a number while it is typed and keeps two texts in step: the display, with sign decoration,
 * grouping marks and the locale's decimal separator, and the value, a plain number with a dot. The
 * operations at the end take keys, pastes and script values; they hand the display and selection
 * to const steps, which return a new text with its caret, and then write the members themselves.
 * Typing derives the value from the display, while SetValue and InsertText build the display from
 * a plain number. Caret and selection count display characters, so the steps use SplitNumber to
 * tell digits from decoration.
 */
#include "components/mask/Xe_MENumLogic.h"

#include <algorithm>
#include <cstdint>

#include "components/mask/Xe_MaskText.h"

namespace {

using xemask::Clamp;
using xemask::IsDigit;
using xemask::ToText;
using xemask::ToXe;

// No sensible entry pads its fraction further; the bound keeps a hostile setting
// from growing every value text without end.
constexpr int kMaxPadding = 100;
// Pasted text is applied character by character, each step over the whole text;
// a number entry takes no more than this of a paste.
constexpr size_t kMaxPasted = 1024;

// Signs, separators and grouping marks do not count, so "-1,234.5" has 5 digits.
int CountDigits(std::u16string_view s) {
    return (int)std::count_if(s.begin(), s.end(), IsDigit);
}

// Characters other than digits are passed over, so "-0.00" is all zero, and so is a text without
// digits.
bool AllZero(std::u16string_view s) {
    for (char16_t c : s)
        if (IsDigit(c) && c != u'0') return false;
    return true;
}

} // namespace

Xe_MENumLogic::Xe_MENumLogic(Xe_MaskNumberEnv* owner)
    : Xe_MENumLogic(owner ? owner->GetNumberLocale() : XeMaskDefaultNumberLocale()) {}

Xe_MENumLogic::Xe_MENumLogic(std::shared_ptr<const Xe_MaskNumberLocale> locale)
    : m_pLocale(locale ? std::move(locale) : XeMaskDefaultNumberLocale()) {
    // A locale that is not loaded leaves the separators, the order and the grouping at their
    // initial values.
    if (!m_pLocale->nLoaded) return;
    const Xe_MaskNumberFormat& format = m_pLocale->format;
    // One character serves as each separator, so only the first of the locale's string is used. An
    // empty string keeps the initial one.
    if (format.GetDecimalSep()[0]) m_chDecimal = format.GetDecimalSep()[0];
    if (format.GetThousandSep()[0]) m_chGrouping = format.GetThousandSep()[0];
    const UINT order = format.GetRecord().NegativeOrder;
    // The order indexes the five rows of kDecorations directly, so a number above 4 becomes 1, the
    // plain leading minus.
    m_nNegativeOrder = order <= 4 ? (int)order : 1;
    m_nGrouping = (int)format.GetRecord().Grouping;
}

Xe_MENumLogic::~Xe_MENumLogic() = default;

std::unique_ptr<Xe_MaskEditLogic> Xe_MENumLogic::Clone() const {
    return std::unique_ptr<Xe_MaskEditLogic>(new Xe_MENumLogic(*this));
}

// ---- settings ----------------------------------------------------------------------

void Xe_MENumLogic::SetProperty(const WCHAR* name, const Xe_Variant& value) {
    // The limits read differently: MaxLength counts only when above 0, whereas DigitLen and
    // DecimalLen are off when negative and allow no digits at 0. The setter stores the number as
    // given and does not reformat the text.
    if (XeMaskNameIs(name, u"DisplayComma")) {
        const Xe_WString text = value.ToString();
        m_nDisplayComma = XeMaskNameIs(text, u"TRUE") || text == u"1" ? 1 : 0;
    } else if (XeMaskNameIs(name, u"MaxLength")) {
        m_nMaxLength = value.ToInteger();
    } else if (XeMaskNameIs(name, u"DecimalLen")) {
        m_nDecimalLen = value.ToInteger();
    } else if (XeMaskNameIs(name, u"DigitLen")) {
        m_nDigitLen = value.ToInteger();
    } else if (XeMaskNameIs(name, u"DecimalMinLen")) {
        m_nDecimalMinLen = value.ToInteger();
    }
}

Xe_Variant Xe_MENumLogic::GetProperty(const WCHAR* name) const {
    if (XeMaskNameIs(name, u"DisplayComma")) return Xe_Variant((LONG)m_nDisplayComma);
    if (XeMaskNameIs(name, u"MaxLength")) return Xe_Variant((LONG)m_nMaxLength);
    if (XeMaskNameIs(name, u"DecimalLen")) return Xe_Variant((LONG)m_nDecimalLen);
    if (XeMaskNameIs(name, u"DigitLen")) return Xe_Variant((LONG)m_nDigitLen);
    if (XeMaskNameIs(name, u"DecimalMinLen")) return Xe_Variant((LONG)m_nDecimalMinLen);
    return Xe_Variant();
}

int Xe_MENumLogic::IsDisplayProperty(const WCHAR* name) const {
    // These are the names SetProperty and GetProperty know; a new setting has to join all three.
    return XeMaskNameIs(name, u"DisplayComma") || XeMaskNameIs(name, u"MaxLength") ||
                   XeMaskNameIs(name, u"DecimalLen") || XeMaskNameIs(name, u"DigitLen") ||
                   XeMaskNameIs(name, u"DecimalMinLen")
               ? 1
               : 0;
}

// ---- texts ----------------------------------------------------------------------

namespace {

// The sign decoration of each negative order: for a negative, an unsigned and a
// positive number, what stands before and after the digits.
struct Decoration {
    const char16_t* prefix;
    const char16_t* suffix;
};
// The rows are the negative orders and the columns the signs. Order 0 has no mark for a positive
// number, so "+5" is shown there as "5". Order 2 shows minus five as "- 5", order 4 as "5 -".
constexpr Decoration kDecorations[5][3] = {
    {{u"(", u")"}, {u"", u""}, {u"", u""}},   {{u"-", u""}, {u"", u""}, {u"+", u""}},
    {{u"- ", u""}, {u"", u""}, {u"+ ", u""}}, {{u"", u"-"}, {u"", u""}, {u"", u"+"}},
    {{u"", u" -"}, {u"", u""}, {u"", u" +"}},
};

} // namespace

std::u16string_view Xe_MENumLogic::Prefix(int sign) const {
    // Signs -1, 0 and 1 pick columns 0, 1 and 2. The view refers to a string literal, so callers
    // may keep it.
    return kDecorations[m_nNegativeOrder][sign < 0 ? 0 : sign > 0 ? 2 : 1].prefix;
}

std::u16string_view Xe_MENumLogic::Suffix(int sign) const {
    return kDecorations[m_nNegativeOrder][sign < 0 ? 0 : sign > 0 ? 2 : 1].suffix;
}

// Takes out the grouping marks and rejects the whole text by answering an empty one when it meets
// a foreign character or a second decimal separator. With dotMode the marks are those of the plain
// form, otherwise the locale's. In dotMode "1,234.5" becomes "1234.5", and "1.2.3" becomes empty.
std::u16string Xe_MENumLogic::CleanText(std::u16string_view text, bool dotMode) const {
    text = xemask::Trimmed(text);
    const char16_t decimal = dotMode ? u'.' : m_chDecimal;
    const char16_t grouping = dotMode ? u',' : m_chGrouping;
    std::u16string out;
    out.reserve(text.size());
    bool point = false;
    for (char16_t c : text) {
        // Signs, spaces and brackets are kept because SplitNumber later reads the sign from them.
        if (c == u'+' || c == m_chMinus || c == u' ' || c == u'(' || c == u')' || IsDigit(c)) {
            out += c;
        } else if (c == decimal) {
            if (point) return std::u16string();
            point = true;
            out += c;
        } else if (c != grouping) {
            return std::u16string();
        }
    }
    return out;
}

// Finds the sign and the range of the digits, then cuts that range at the decimal separator. The
// positions refer to the text passed in, and the integer part keeps any grouping marks that text
// has. Under order 0, "(12.5)" gives sign -1, range 1 to 5, and the parts "12" and "5".
Xe_MENumLogic::Parts Xe_MENumLogic::SplitNumber(std::u16string_view text, bool dotMode) const {
    Parts parts;
    const int length = (int)text.size();
    int begin = 0, end = length;
    auto signAnywhere = [&] {
        // A minus wins over a plus when a text holds both.
        if (text.find(m_chMinus) != std::u16string_view::npos) return -1;
        if (text.find(u'+') != std::u16string_view::npos) return 1;
        return 0;
    };
    auto isSign = [&](char16_t c) { return c == m_chMinus || c == u'+'; };
    // The sign decoration is skipped as far as it is there: a sign and, for orders
    // 2 and 4, its space. Counting a fixed width instead would take a digit for the
    // space of a text that lost it.
    auto skipLeading = [&](bool space) {
        if (length > 0 && isSign(text[0])) {
            begin = 1;
            if (space && begin < length && text[(size_t)begin] == u' ') ++begin;
        }
    };
    auto skipTrailing = [&](bool space) {
        if (length > 0 && isSign(text[(size_t)length - 1])) {
            end = length - 1;
            if (space && end > 0 && text[(size_t)end - 1] == u' ') --end;
        }
    };
    if (dotMode) {
        parts.nSign = signAnywhere();
        if (parts.nSign) {
            skipLeading(false);
            // The plain form may carry its sign on either side; the end is looked at only when the
            // front had none.
            if (!begin) skipTrailing(false);
        }
    } else {
        switch (m_nNegativeOrder) {
        case 0: {
            const size_t open = text.find(u'('), close = text.find(u')');
            // Only a pair of brackets makes a negative number. A single one, left after the other
            // was deleted, is cut off and the number is unsigned.
            if (open != std::u16string_view::npos && close != std::u16string_view::npos) {
                parts.nSign = -1;
                begin = (int)open + 1;
                end = (int)close;
            } else if (close != std::u16string_view::npos) {
                end = (int)close;
            } else if (open != std::u16string_view::npos) {
                begin = (int)open + 1;
            }
            break;
        }
        case 1:
        case 2:
            parts.nSign = signAnywhere();
            if (parts.nSign) skipLeading(m_nNegativeOrder == 2);
            break;
        default:
            parts.nSign = signAnywhere();
            if (parts.nSign) skipTrailing(m_nNegativeOrder == 4);
            break;
        }
    }
    begin = Clamp(begin, 0, length);
    // The end is held at or behind the begin, so brackets in the wrong order give an empty range:
    // ")5(" would start at 3 and end at 0, and ends up as 3 to 3.
    end = Clamp(end, begin, length);
    parts.nDigitsBegin = begin;
    parts.nDigitsEnd = end;
    const std::u16string_view digits = text.substr((size_t)begin, (size_t)(end - begin));
    const size_t point = digits.find(dotMode ? u'.' : m_chDecimal);
    if (point == std::u16string_view::npos) {
        parts.strInt = digits;
    } else {
        // The flag is kept apart from the fraction, so that "5." is told from "5" and a separator
        // just typed survives formatting.
        parts.bPoint = true;
        parts.strInt = digits.substr(0, point);
        parts.strFrac = digits.substr(point + 1);
    }
    return parts;
}

std::u16string Xe_MENumLogic::GroupDigits(std::u16string_view digits) const {
    // The digits must come without marks, so callers strip old ones first. A grouping of 0 or less
    // returns them as they are.
    if (m_nGrouping <= 0) return std::u16string(digits);
    return xeport::GroupNumberDigits(digits, (UINT)m_nGrouping,
                                     std::u16string_view(&m_chGrouping, 1));
}

std::u16string Xe_MENumLogic::FormatNumber(std::u16string_view text, bool dotMode) const {
    // The limits below count characters, so the text has to arrive without grouping marks; callers
    // pass it through CleanText or NormalizeValue first.
    const Parts parts = SplitNumber(text, dotMode);
    std::u16string whole = parts.strInt, fraction = parts.strFrac;
    bool point = parts.bPoint;
    // With no integer digits allowed the part is always a single zero. Otherwise the limit keeps
    // the leading digits: DigitLen 3 turns "12345" into "123".
    if (m_nDigitLen == 0 && !text.empty())
        whole = u"0";
    else if (m_nDigitLen > 0 && (int)whole.size() > m_nDigitLen)
        whole.resize((size_t)m_nDigitLen);
    if (m_nDecimalLen == 0) {
        fraction.clear();
        point = false;
    } else if (m_nDecimalLen > 0 && (int)fraction.size() > m_nDecimalLen) {
        fraction.resize((size_t)m_nDecimalLen);
    }
    if (m_nMaxLength > 0) {
        // MaxLength covers both parts together, without the separator. An integer part that is too
        // long by itself keeps its last digits, so a limit of 3 turns "12345" into "345".
        // Otherwise the fraction gives way: a limit of 5 turns "123.456" into "123.45".
        if ((int)whole.size() > m_nMaxLength) {
            fraction.clear();
            whole.erase(0, whole.size() - (size_t)m_nMaxLength);
        } else if ((int)(whole.size() + fraction.size()) > m_nMaxLength) {
            fraction.resize((size_t)m_nMaxLength - whole.size());
        }
    }
    // Grouping comes after the limits, so marks do not use up places.
    if (m_nDisplayComma) whole = GroupDigits(whole);
    std::u16string out(Prefix(parts.nSign));
    out += whole;
    if (point || !fraction.empty()) {
        // A bare fraction gets its zero right behind the sign decoration, whichever
        // side of the digits that stands on.
        if (whole.empty()) out += u'0';
        out += m_chDecimal;
        out += fraction;
    }
    out += Suffix(parts.nSign);
    return out;
}

std::u16string Xe_MENumLogic::NormalizeValue(std::u16string_view text, bool dotMode) const {
    // The plain form is cleaned here and a display text is unformatted by the locale. From here on
    // the decimal separator is a dot.
    std::u16string s = dotMode ? CleanText(text, true) : m_pLocale->format.Unformat(text);
    // Both sides of the separator get a digit: "5." becomes "5.0" and ".5" becomes "0.5".
    if (!s.empty() && s.back() == u'.') s += u'0';
    if (!s.empty() && s.front() == u'.') s.insert(0, 1, u'0');

    char16_t sign = 0;
    if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
        // The sign is set aside so that the search for leading zeros starts at the first digit.
        sign = s.front();
        s.erase(0, 1);
    }
    // A zero goes only when another digit follows it: "007" becomes "7", while "0" and "0.5" keep
    // theirs.
    size_t zeros = 0;
    while (zeros + 1 < s.size() && s[zeros] == u'0' && IsDigit(s[zeros + 1])) ++zeros;
    s.erase(0, zeros);
    // "-.5" has its zero too, so that a value always starts with a digit.
    if (!s.empty() && s.front() == u'.') s.insert(0, 1, u'0');
    if (sign) s.insert(0, 1, sign);
    // A sign without digits is no number (and gets no padding).
    if (CountDigits(s) == 0) s.clear();

    // Trailing zeros go down to one fraction digit, so "1.500" becomes "1.5" and "1.000" becomes
    // "1.0". The padding below may add some again.
    size_t point = s.find(u'.');
    if (point != std::u16string::npos && point > 0)
        while (s.size() > point + 2 && s.back() == u'0') s.pop_back();

    if (m_nDecimalMinLen > 0 && m_nDecimalLen != 0 && !s.empty()) {
        // Wide arithmetic: the settings may be anything a script gives.
        int64_t count = m_nDecimalMinLen;
        // The minimum never asks for more places than DecimalLen allows.
        if (m_nDecimalLen >= 0 && m_nDecimalLen < count) count = m_nDecimalLen;
        // Padding has to fit into MaxLength and leaves room for the integer digits still allowed.
        // With MaxLength 8, DigitLen 6 and a minimum of 3, 6 + 3 exceeds 8, so the count becomes 2
        // and "12" is padded to "12.00".
        if (m_nMaxLength > 0) {
            const int64_t maxLength = m_nMaxLength, digits = CountDigits(s);
            const int64_t signChars = s.front() == u'-' || s.front() == u'+' ? 1 : 0;
            if (digits > maxLength)
                count = 0;
            else if (m_nDigitLen > 0 && m_nDigitLen + count > maxLength)
                count = maxLength - m_nDigitLen;
            else if (point != std::u16string::npos) {
                if ((int64_t)point + count > maxLength)
                    count = maxLength - (int64_t)point - signChars;
            } else if (digits + count > maxLength) {
                count = maxLength - digits - signChars;
            }
        }
        // The subtractions above can go below 0, which must mean no padding.
        count = std::clamp<int64_t>(count, 0, kMaxPadding);
        if (count > 0 && point == std::u16string::npos) {
            point = s.size();
            s += u'.';
        }
        if (point != std::u16string::npos)
            while ((int)(s.size() - point - 1) < count) s += u'0';
    }

    // The fraction is cut off and not rounded, so "1.9" becomes "1". This comes last because the
    // earlier steps may have added a fraction.
    if (m_nDecimalLen == 0 && point != std::u16string::npos) s.resize(point);
    // A negative zero loses its sign: "-0.0" becomes "0.0".
    if (!s.empty() && s.front() == u'-' && AllZero(s)) s.erase(0, 1);
    return s;
}

// ---- editing steps -----------------------------------------------------------------

Xe_MENumLogic::Edit Xe_MENumLogic::DeleteRange(std::u16string_view display, int start,
                                               int end) const {
    const int length = (int)display.size();
    start = Clamp(start, 0, length);
    end = Clamp(end, 0, length);
    if (start == end) return {std::u16string(display), start};
    // The ends may come in either order, as a selection made backwards gives them.
    const int from = std::min(start, end), to = std::max(start, end);
    // A range within the sign decoration takes the whole decoration: what is left of
    // it ("-" of "- ", " " of " -") would otherwise stand on as a sign or be read as
    // one.
    const Parts shown = SplitNumber(display, false);
    if (shown.nSign && (to <= shown.nDigitsBegin || from >= shown.nDigitsEnd)) {
        Edit edit{std::u16string(display), from};
        int unused = from;
        if (RemoveSign(edit.strText, edit.nCaret, unused)) return edit;
    }
    std::u16string rest(display.substr(0, (size_t)from));
    rest += display.substr((size_t)to);
    // Remembered from the old text, because regrouping moves the marks and the caret may have to
    // stay in front of one.
    const char16_t following = to < length ? display[(size_t)to] : 0;

    Edit edit;
    // Formatting anew puts the marks in their new places, so the caret cannot be taken from the
    // old position and is worked out below. Taking the 5 out of "1,234,567" leaves "1,234,67",
    // which becomes "123,467".
    edit.strText = FormatNumber(CleanText(rest, false), false);
    const std::u16string& text = edit.strText;
    const Parts before = SplitNumber(rest, false);
    const Parts after = SplitNumber(text, false);
    const int pointBefore = before.nDigitsBegin + (int)before.strInt.size();
    const int wholeBegin = after.nDigitsBegin;
    const int wholeEnd = wholeBegin + (int)after.strInt.size();

    if (before.bPoint && from > pointBefore) {
        // In the fraction: the same distance from the decimal separator.
        if (after.bPoint) {
            // In "12.345" with the 4 removed, the range began one place behind the separator's
            // next position, so the caret in "12.35" lands at 4, between 3 and 5.
            const int distance = from - pointBefore - 1;
            edit.nCaret =
                std::min(wholeEnd + 1 + distance, wholeEnd + 1 + (int)after.strFrac.size());
        } else {
            // Formatting dropped the separator, so the caret goes to the end of the digits.
            edit.nCaret = after.nDigitsEnd;
        }
    } else {
        // In the integer part: the digits that followed the range stay right of it.
        const int wholeEndBefore = before.bPoint ? pointBefore : before.nDigitsEnd;
        const int counted = std::max(from, before.nDigitsBegin);
        // Marks can come and go on either side, but the number of digits to the right of the caret
        // stays the same. In the example "1,234,67" two digits follow the range, so the walk back
        // through "123,467" stops at 5, before the "67".
        const int right = counted < wholeEndBefore
                              ? CountDigits(std::u16string_view(rest).substr(
                                    (size_t)counted, (size_t)(wholeEndBefore - counted)))
                              : 0;
        int caret = wholeEnd, seen = 0;
        while (seen < right && caret > wholeBegin) {
            --caret;
            if (IsDigit(text[(size_t)caret])) ++seen;
        }
        // The walk stops behind a mark when the digits to its right are used up. If the removed
        // range stood in front of a mark, the caret stays in front too: removing the 4 from
        // "1,234,567" gives "123,567" with the caret at 3, not 4.
        if (caret > 0 && text[(size_t)caret - 1] == m_chGrouping && following == m_chGrouping)
            --caret;
        edit.nCaret = caret;
    }
    edit.nCaret = Clamp(edit.nCaret, 0, (int)text.size());
    return edit;
}

Xe_MENumLogic::Edit Xe_MENumLogic::InsertDigit(std::u16string_view display, WCHAR digit,
                                               int caret) const {
    auto unchanged = [&] { return Edit{std::u16string(display), caret}; };
    // The digit is worked into the parts directly, without FormatNumber, so the limits have to be
    // checked here.
    const Parts parts = SplitNumber(display, false);
    std::u16string whole = parts.strInt, fraction = parts.strFrac;
    const int wholeLength = (int)whole.size();
    // From here on the caret counts from the start of the integer part.
    int c = Clamp(caret - parts.nDigitsBegin, 0, parts.nDigitsEnd - parts.nDigitsBegin);
    // A caret right in front of the separator still belongs to the integer part; only one behind
    // it is in the fraction.
    bool inFraction = parts.bPoint && c > wholeLength;
    int fractionAt = inFraction ? c - wholeLength - 1 : 0;

    if (m_nDigitLen == 0 && !inFraction) {
        if (m_nDecimalLen == 0) return unchanged(); // neither part takes a digit
        // The fixed zero stands as the integer part with the caret behind it. The checks below
        // find that part full and pass the digit on, so a 5 typed into an empty entry gives "0.5".
        whole = u"0";
        c = 1;
    }
    if (m_nDecimalLen == 0 && inFraction) return unchanged();

    const int wholeDigits = CountDigits(whole);
    bool overwrite = false;
    if (!inFraction) {
        // The integer part is full at DigitLen, or when only the places reserved for the fraction
        // are left of MaxLength: 8 with DecimalLen 2 leaves 6 integer digits.
        const bool full =
            (m_nDigitLen >= 0 && wholeDigits >= m_nDigitLen) ||
            (m_nMaxLength > 0 && m_nDecimalLen >= 0 && wholeDigits >= m_nMaxLength - m_nDecimalLen);
        if (full) {
            // At the end of a full integer part the digit moves on to the first fraction place:
            // with DigitLen 3 and DecimalLen 2, a 4 typed behind "123" gives "123.4". Anywhere
            // else it replaces the digit at the caret.
            if (c == (int)whole.size() && m_nDecimalLen != 0) {
                inFraction = true;
                fractionAt = 0;
            } else {
                overwrite = true;
            }
        }
    }
    if (inFraction) {
        // A full fraction is overwritten, also when the digit came over from a full
        // integer part, so the fraction never grows past its limit.
        const int fractionDigits = CountDigits(fraction);
        overwrite = (m_nDecimalLen > 0 && fractionDigits >= m_nDecimalLen) ||
                    (m_nMaxLength > 0 && wholeDigits + fractionDigits >= m_nMaxLength);
    }

    // A display that already holds MaxLength digits takes no further one, not even in place of
    // another.
    if (m_nMaxLength > 0 && CountDigits(display) >= m_nMaxLength) return unchanged();

    int newCaret = 0;
    if (!inFraction) {
        // A lone zero is replaced and not extended, so a 5 typed behind "0" gives "5" and not
        // "05".
        if (whole == u"0" && c == 1) {
            whole[0] = digit;
            newCaret = 1;
        } else if (!overwrite) {
            // New marks appear to the left, so the caret is kept by its distance from the right
            // end. A 9 typed at 4 in "1,234" gives "12,394"; one character was to the right, so
            // the caret is 6 - 1 = 5.
            const int right = (int)whole.size() - c;
            whole.insert((size_t)c, 1, digit);
            if (m_nDisplayComma) {
                // Old marks go first, since GroupDigits expects bare digits.
                whole.erase(std::remove(whole.begin(), whole.end(), m_chGrouping), whole.end());
                whole = GroupDigits(whole);
            }
            newCaret = std::max(0, (int)whole.size() - right);
        } else {
            int at = c;
            // A caret in front of a mark means the digit behind the mark.
            if (at < (int)whole.size() && whole[(size_t)at] == m_chGrouping) ++at;
            // The caret is behind the last digit and nothing is left to replace.
            if (at >= (int)whole.size()) return unchanged();
            whole[(size_t)at] = digit;
            // The caret stays right behind the digit it replaced.
            int digitsBefore = CountDigits(std::u16string_view(whole).substr(0, (size_t)at));
            if (m_nDisplayComma) {
                whole.erase(std::remove(whole.begin(), whole.end(), m_chGrouping), whole.end());
                whole = GroupDigits(whole);
            }
            newCaret = (int)whole.size();
            for (int i = 0; i < (int)whole.size(); ++i)
                if (IsDigit(whole[(size_t)i]) && digitsBefore-- == 0) {
                    newCaret = i + 1;
                    break;
                }
        }
    } else {
        fractionAt = Clamp(fractionAt, 0, (int)fraction.size());
        if (!overwrite)
            fraction.insert((size_t)fractionAt, 1, digit);
        else if (fractionAt < (int)fraction.size())
            fraction[(size_t)fractionAt] = digit;
        else
            return unchanged();
        // The integer part, the separator, the places before the digit and the digit itself add up
        // to the caret.
        newCaret = (int)whole.size() + 1 + fractionAt + 1;
    }

    Edit edit;
    const std::u16string_view prefix = Prefix(parts.nSign);
    edit.strText.assign(prefix);
    edit.strText += whole;
    // A separator already shown is kept even with nothing behind it, and one is added as soon as
    // there is a fraction.
    if (parts.bPoint || !fraction.empty()) {
        edit.strText += m_chDecimal;
        edit.strText += fraction;
    }
    edit.strText += Suffix(parts.nSign);
    // Until here the caret counted from the integer part; the prefix brings it back to display
    // positions.
    edit.nCaret = Clamp((int)prefix.size() + newCaret, 0, (int)edit.strText.size());
    return edit;
}

Xe_MENumLogic::Edit Xe_MENumLogic::InsertSeparator(std::u16string_view text, int caret) const {
    // Never inside the sign decoration: the separator joins the digits.
    const Parts parts = SplitNumber(text, false);
    // The text must not hold a separator yet, because CleanText answers an empty text for two;
    // both callers look for one first.
    caret = Clamp(caret, parts.nDigitsBegin, parts.nDigitsEnd);
    std::u16string withPoint(text.substr(0, (size_t)caret));
    withPoint += m_chDecimal;
    // The digits right of the caret become the fraction: a separator at 3 in "1,234" gives
    // "12.34", with the caret behind the separator. DecimalLen may then shorten that fraction.
    withPoint += text.substr((size_t)caret);
    Edit edit;
    edit.strText = FormatNumber(CleanText(withPoint, false), false);
    const size_t point = edit.strText.find(m_chDecimal);
    edit.nCaret = point == std::u16string::npos ? (int)edit.strText.size() : (int)point + 1;
    return edit;
}

Xe_MENumLogic::Edit Xe_MENumLogic::InsertString(std::u16string_view display,
                                                std::u16string_view pasted, int caret) const {
    Edit edit{std::u16string(display), Clamp(caret, 0, (int)display.size())};
    if (pasted.size() > kMaxPasted) pasted = pasted.substr(0, kMaxPasted);
    // Each character goes through the step a typed one would take, so the same limits hold.
    // Letters, grouping marks and a second separator are passed over.
    for (size_t i = 0; i < pasted.size(); ++i) {
        const char16_t c = pasted[i];
        // The caret returned by one step is where the next character goes, so both text and caret
        // are replaced.
        if (IsDigit(c)) {
            edit = InsertDigit(edit.strText, c, edit.nCaret);
        } else if (c == m_chDecimal) {
            if (m_nDecimalLen != 0 && edit.strText.find(m_chDecimal) == std::u16string::npos)
                edit = InsertSeparator(edit.strText, edit.nCaret);
        } else if ((c == m_chMinus || c == u'+') && i == 0 && edit.nCaret == 0 &&
                   (edit.strText.empty() || IsDigit(edit.strText.front()) ||
                    edit.strText.front() == m_chDecimal)) {
            // The sign goes where the negative order puts it, so that the digits
            // typed after it are read as digits.
            const int sign = c == u'+' ? 1 : -1;
            const std::u16string_view prefix = Prefix(sign);
            // Both halves of the decoration go in at once and the caret moves between them. Under
            // order 0, pasting "-12" into an empty entry gives "()", then "(1)", then "(12)".
            edit.strText.insert(0, prefix);
            edit.strText += Suffix(sign);
            edit.nCaret += (int)prefix.size();
        }
    }
    return edit;
}

// Takes off the decoration only where the negative order puts it and moves the two positions
// along. It answers false and changes nothing when there is none, which OnChar uses to decide
// whether to add one.
bool Xe_MENumLogic::RemoveSign(std::u16string& text, int& start, int& end) const {
    auto isSign = [&](char16_t c) { return c == m_chMinus || c == u'+'; };
    int front = 0, back = 0;
    switch (m_nNegativeOrder) {
    case 0:
        if (text.size() >= 2 && text.front() == u'(' && text.back() == u')') front = back = 1;
        break;
    case 1:
        if (!text.empty() && isSign(text.front())) front = 1;
        break;
    case 2:
        if (!text.empty() && isSign(text.front()))
            front = text.size() > 1 && text[1] == u' ' ? 2 : 1;
        break;
    default:
        if (!text.empty() && isSign(text.back()))
            back =
                m_nNegativeOrder == 4 && text.size() > 1 && text[text.size() - 2] == u' ' ? 2 : 1;
        break;
    }
    if (!front && !back) return false;
    text.erase(text.size() - (size_t)back);
    text.erase(0, (size_t)front);
    const int length = (int)text.size();
    // Only the part removed in front shifts the positions: in "(12)" a caret at 3 becomes 2 in
    // "12".
    start = Clamp(start - front, 0, length);
    end = Clamp(end - front, 0, length);
    return true;
}

void Xe_MENumLogic::Store(const std::u16string& display, int caret) {
    m_strDisplay = ToXe(display);
    // The value is always worked out from the display just stored, so the two cannot drift apart
    // while typing.
    m_strValue = ToXe(NormalizeValue(display, false));
    SetCaret(caret);
}

// ---- operations --------------------------------------------------------------------

void Xe_MENumLogic::SetValue(const Xe_WString& value) {
    const std::u16string text = ToText(value);
    std::u16string display;
    if (!text.empty()) {
        // A text that is no number leaves the display empty.
        const std::u16string plain = NormalizeValue(text, true);
        if (!plain.empty()) display = FormatNumber(plain, true);
    }
    m_strDisplay = ToXe(display);
    // The value is kept exactly as given, not in its normalised form; the next edit replaces it
    // with one derived from the display.
    m_strValue = value;
    m_nSelStart = m_nSelEnd = 0;
}

int Xe_MENumLogic::OnChar(WCHAR ch) {
    // This is a view of m_strDisplay, so it must not be read once Store has replaced that text.
    const std::u16string_view shown = xemask::View(m_strDisplay);
    if (ch == m_chDecimal) {
        if (m_nDecimalLen == 0) return 1;
        const size_t point = shown.find(m_chDecimal);
        if (point == std::u16string::npos) {
            const Edit removed = DeleteRange(shown, m_nSelStart, m_nSelEnd);
            const Edit edit = InsertSeparator(removed.strText, removed.nCaret);
            Store(edit.strText, edit.nCaret);
            return 1;
        }
        // There is already a separator, so the key moves the caret behind it and adds none. With
        // the caret there already, nothing changes and the answer is 0.
        const int after = (int)point + 1;
        if (m_nSelStart == after && m_nSelEnd == after) return 0;
        SetCaret(after);
        return 1;
    }
    if (ch == m_chMinus || ch == u'+') {
        std::u16string display(shown);
        int start = m_nSelStart, end = m_nSelEnd;
        const int order = m_nNegativeOrder;
        const bool leading = order == 1 || order == 2;
        const bool plus = !display.empty() && (leading ? display.front() : display.back()) == u'+';
        if (ch == u'+') {
            // A plus only takes a sign off; it does not put a "+" into the display.
            RemoveSign(display, start, end);
        } else if (plus && order != 0) {
            (leading ? display.front() : display.back()) = m_chMinus;
        } else if (!RemoveSign(display, start, end)) {
            display.insert(0, Prefix(-1));
            display += Suffix(-1);
            start += (int)Prefix(-1).size();
            end += (int)Prefix(-1).size();
        }
        // Store takes a single caret, so the texts are written here directly and a selected range
        // survives the change of sign.
        m_strDisplay = ToXe(display);
        m_strValue = ToXe(NormalizeValue(display, false));
        const int length = (int)display.size();
        m_nSelStart = Clamp(start, 0, length);
        m_nSelEnd = Clamp(end, 0, length);
        return 1;
    }
    if (IsDigit(ch)) {
        // A caret needs no range removed (the common key, typed one by one).
        const Edit edit = m_nSelStart == m_nSelEnd ? InsertDigit(shown, ch, m_nSelStart) : [&] {
            const Edit removed = DeleteRange(shown, m_nSelStart, m_nSelEnd);
            return InsertDigit(removed.strText, ch, removed.nCaret);
        }();
        if (edit.strText == shown && edit.nCaret == m_nSelStart && edit.nCaret == m_nSelEnd)
            return 0;
        Store(edit.strText, edit.nCaret);
        return 1;
    }
    return 0;
}

int Xe_MENumLogic::InsertText(const Xe_WString& text) {
    // Pastes and deletions record the text for undo; typed characters do not.
    m_strUndo = m_strDisplay;
    const std::u16string display = ToText(m_strDisplay);
    const Edit removed = DeleteRange(display, m_nSelStart, m_nSelEnd);
    const Edit edit = InsertString(removed.strText, ToText(text), removed.nCaret);
    if (edit.strText != display && edit.nCaret == m_nSelStart && edit.nCaret == m_nSelEnd) return 0;
    const std::u16string value = NormalizeValue(edit.strText, false);
    m_strValue = ToXe(value);
    // The display is rebuilt from the value, so a paste is padded at once, unlike typing: with
    // DecimalMinLen 2 and no other limit, a pasted "5" is shown as "5.00".
    m_strDisplay = ToXe(value.empty() ? std::u16string() : FormatNumber(value, true));
    SetCaret(edit.nCaret);
    return 1;
}

int Xe_MENumLogic::OnKeyDown(int key, int ctrl, int alt, int shift) {
    const std::u16string display = ToText(m_strDisplay);
    const int length = (int)display.size();
    switch (key) {
    case XE_MASK_KEY_BACK:
        if (m_nSelStart == m_nSelEnd && m_nSelStart > 0) {
            --m_nSelStart;
            // Removing a mark alone would do nothing, since formatting puts it back. The digit
            // before it is taken as well: Backspace at 2 in "1,234" removes "1," and leaves "234".
            if (m_nSelStart > 0 && display[(size_t)m_nSelStart] == m_chGrouping) --m_nSelStart;
        }
        DeleteSelection();
        return 1;
    case XE_MASK_KEY_DELETE:
        if (m_nSelStart == m_nSelEnd && m_nSelEnd < length) {
            // The mirror case: Delete in front of a mark takes the mark and the digit behind it,
            // so at 1 in "1,234" it leaves "134".
            const bool separator = display[(size_t)m_nSelEnd] == m_chGrouping;
            ++m_nSelEnd;
            if (separator && m_nSelEnd < length) ++m_nSelEnd;
        }
        DeleteSelection();
        return 1;
    case XE_MASK_KEY_Z:
        if (ctrl && !alt && !shift) {
            // The undo text is a display text; the value is its plain form.
            std::swap(m_strDisplay, m_strUndo);
            m_strValue = ToXe(NormalizeValue(ToText(m_strDisplay), false));
            SetSel(m_nSelStart, m_nSelEnd);
        }
        return 1;
    default:
        return 0;
    }
}

int Xe_MENumLogic::DeleteSelection() {
    const Edit edit = DeleteRange(ToText(m_strDisplay), m_nSelStart, m_nSelEnd);
    // The old display must be saved before Store overwrites it.
    m_strUndo = m_strDisplay;
    Store(edit.strText, edit.nCaret);
    return 1;
}

Xe_WString Xe_MENumLogic::GetSelText() const {
    const std::u16string display = ToText(m_strDisplay);
    const int length = (int)display.size();
    const int from = Clamp(std::min(m_nSelStart, m_nSelEnd), 0, length);
    const int to = Clamp(std::max(m_nSelStart, m_nSelEnd), 0, length);
    std::u16string selected = display.substr((size_t)from, (size_t)(to - from));
    // Copied text loses its grouping marks but keeps the sign and the locale's decimal separator.
    selected.erase(std::remove(selected.begin(), selected.end(), m_chGrouping), selected.end());
    return ToXe(selected);
}

int Xe_MENumLogic::IsComplete() const {
    const Parts parts = SplitNumber(CleanText(ToText(m_strDisplay), false), false);
    int whole = CountDigits(parts.strInt);
    const int fraction = CountDigits(parts.strFrac);
    if (m_nMaxLength > 0) {
        // The fixed zero of DigitLen 0 was not typed, so it does not count: with MaxLength 2,
        // "0.5" has one digit and is not yet complete.
        if (m_nDigitLen == 0 && parts.strInt == u"0") whole = 0;
        if (whole + fraction >= m_nMaxLength) return 1;
    }
    // Without a reached MaxLength, both parts need a limit and must have reached it. With DigitLen
    // 3 and DecimalLen 2, "123.45" is complete and "123.4" is not; a negative limit never
    // completes here.
    return m_nDigitLen >= 0 && m_nDecimalLen >= 0 && whole >= m_nDigitLen &&
                   fraction >= m_nDecimalLen
               ? 1
               : 0;
}
