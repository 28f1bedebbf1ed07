// The grid's number formatter: the text of a number under a cell's number mask, or
// without one; cells, editors and exports all format through it.
#include <xeport/locale.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "XeClassLib/Xe_Variant.h"
#include "grid/model/Xe_GridNumberFormat.h"
#include "grid/view/Xe_GridWin32.h"

namespace {

// A text reads as 0 when no digit but 0 is in it.
bool ReadsAsZero(const std::u16string& text) {
    // An empty text holds no digit and so reads as zero too. Separators and the decimal point are
    // passed over: "0.00" is zero, "0.05" is not.
    for (char16_t c : text)
        if (c >= u'1' && c <= u'9') return false;
    return true;
}

} // namespace

// Builds the text by cutting a plain digit string at its point and padding both halves with zeros;
// decimals past maxDecimals are cut off here, not rounded. For the digits "1234.5" with
// minIntDigits 6, minDecimals 2, maxDecimals 2 and no grouping, leadingZeros is 2 and
// trailingZeros 1, which gives "001234.50".
Xe_WString Xe_GridWin32::GetNumberFormatW(double value, int grouping, int intPlaces,
                                          int maxDecimals, int minIntDigits, int minDecimals,
                                          int exponent, int localeByMask, int localeForced) {
    Xe_WString digits;
    if (exponent)
        digits.NumFormatExp(value, 0, maxDecimals);
    else
        digits = Xe_Variant(value).ToString();
    const WCHAR* text = digits;
    const int length = digits.GetLength();
    // The minus is stepped over so that intDigits counts digits alone; the sign is put back at the
    // end from value.
    const int start = length > 0 && text[0] == u'-' ? 1 : 0;
    int dot = digits.Find(u'.', 0);
    // Without a point the whole text is the integer part, and available comes out as -1, raised to
    // 0.
    if (dot < 0) dot = length;
    const int available = std::max(0, length - dot - 1);
    const int fraction = std::max(0, std::min(maxDecimals, available));
    const int intDigits = std::max(0, dot - start);
    // No number shows more zeros than this, whatever a mask or caller asks for.
    constexpr int64_t kMostZeros = 4096;
    // The subtraction is done in 64 bits so that extreme arguments cannot overflow before the
    // clamp.
    const int leadingZeros = (int)std::clamp<int64_t>((int64_t)minIntDigits - intDigits, 0, kMostZeros);
    const int trailingZeros = (int)std::clamp<int64_t>((int64_t)minDecimals - fraction, 0, kMostZeros);

    // A zero under a mask that demands no digit on either side shows as nothing at all.
    if (value == 0 && (int64_t)minIntDigits + minDecimals == 0) return Xe_WString();

    const Xe_GridLocaleOptions& options = XeGridLocaleOptions();
    // Forcing skips the settings; a mask uses the locale only with flag 2 set and a locale chosen.
    const bool locale = localeForced || (localeByMask && (options.flags & 2) && options.lcid);
    Xe_GridNumberFormat& format = XeGridDefaultNumberFormat();
    const NUMBERFMTW& numberFmt = *format.GetNUMBERFMT();
    const std::u16string thousand = locale && numberFmt.lpThousandSep
                                        ? std::u16string(numberFmt.lpThousandSep)
                                        : std::u16string(u",");
    const std::u16string decimal = locale && numberFmt.lpDecimalSep
                                       ? std::u16string(numberFmt.lpDecimalSep)
                                       : std::u16string(u".");

    std::u16string out;
    // A value below 1 loses its integer part when no integer digit is demanded, so 0.5 can show as
    // ".5".
    if (intPlaces > 0 && (minIntDigits > 0 || std::fabs(value) >= 1.0)) {
        out.append((size_t)leadingZeros, u'0');
        const std::u16string_view whole(text ? text + start : u"", (size_t)intDigits);
        if (grouping)
            out += xeport::GroupNumberDigits(whole, locale ? numberFmt.Grouping : 3u, thousand);
        else
            out += whole;
    }
    if (maxDecimals > 0 && (fraction > 0 || trailingZeros > 0)) {
        out += decimal;
        out.append(text + dot + 1, (size_t)fraction);
        out.append((size_t)trailingZeros, u'0');
    }

    if (value < 0) {
        if (locale) {
            // A text that already carries a sign or an opening bracket must not be marked a second
            // time.
            const bool marked = !out.empty() && (out.front() == u'-' || out.back() == u'-' ||
                                                 out.front() == u'(');
            if (!marked) {
                switch (numberFmt.NegativeOrder) {
                case 0:
                    out = u"(" + out + u")";
                    break;
                case 1:
                    out = u"-" + out;
                    break;
                case 2:
                    out = u"- " + out;
                    break;
                case 3:
                    out += u"-";
                    break;
                case 4:
                    out += u" -";
                    break;
                default:
                    break;
                }
            }
        } else if (!ReadsAsZero(out)) {
            out = u"-" + out;
        }
    }
    return Xe_WString(out.c_str(), (int)out.size());
}

// With flag 1 and a locale set, the format object is asked first; its empty answer leads to the
// digit-by-digit overload above. Otherwise the plain NumFormat calls are used.
Xe_WString Xe_GridWin32::GetNumberFormatW(double value, int grouping, int decimals,
                                          int exponent) {
    const Xe_GridLocaleOptions& options = XeGridLocaleOptions();
    if ((options.flags & 1) && options.lcid) {
        Xe_GridNumberFormat& format = XeGridDefaultNumberFormat();
        Xe_WString plain = Xe_Variant(value).ToString();
        Xe_WString shown = format.GetFormatNumber(plain, value, grouping, decimals);
        if (!shown.IsEmpty()) return shown;
        const NUMBERFMTW& numberFmt = *format.GetNUMBERFMT();
        // Twice the length of the plain text merely keeps intPlaces above zero; the locale's
        // LeadingZero and NumDigits become the least digits on each side.
        return GetNumberFormatW(value, grouping, 2 * plain.GetLength(), decimals,
                                (int)numberFmt.LeadingZero, (int)numberFmt.NumDigits, exponent, 1,
                                1);
    }
    Xe_WString shown;
    if (exponent)
        shown.NumFormatExp(value, grouping, decimals);
    else
        shown.NumFormat(value, grouping, decimals);
    return shown;
}
