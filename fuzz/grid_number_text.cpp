// The grid's number texts from outside: display texts read back, number masks,
// number texts shown with any grouping, decimals and sign order in one of several
// locales, a value shown through any cell mask, the cell number formatter with any
// mask fields, and the character filter with any pattern and character. The first bytes
// choose the settings; the rest, split at zero bytes, are the texts. Read-back texts
// hold only a sign, digits and one point when they were shown by the format itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_units.h"

#include "grid/model/Xe_Grid.h"
#include "grid/model/Xe_GridModel.h"
#include "grid/model/Xe_GridNumberFormat.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A plain number text made of the bytes: an optional "-", digits, an optional point
// and digits.
std::u16string PlainNumber(const std::u16string& from) {
    std::u16string number;
    bool point = false;
    for (char16_t c : from) {
        if (number.size() >= 40) break;
        if (c == u'-' && number.empty())
            number += c;
        else if (c == u'.' && !point)
            point = true, number += c;
        else
            number += (char16_t)(u'0' + c % 10);
    }
    return number;
}

bool IsPlainNumber(const Xe_WString& text) {
    bool point = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const WCHAR c = text.GetAt(i);
        if (c == u'-' && i == 0) continue;
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

Xe_GridNumberFormat& FormatOf(unsigned which) {
    static Xe_GridNumberFormat formats[] = {Xe_GridNumberFormat(1033), Xe_GridNumberFormat(1031),
                                            Xe_GridNumberFormat(1036), Xe_GridNumberFormat(1042),
                                            Xe_GridNumberFormat(1049), Xe_GridNumberFormat(0x3FFF)};
    return formats[which % 6];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    Xe_GridNumberFormat& format = FormatOf(data[0]);
    const NUMBERFMTW saved = *format.GetNUMBERFMT();
    format.GetNUMBERFMT()->NegativeOrder = data[1] % 6;
    const int grouping = data[2] & 1;
    format.GetNUMBERFMT()->Grouping = (UINT)(data[2] >> 1) * 7;
    const int decimals = (int)(int8_t)data[3] % 12;
    const int displayType = (data[4] & 1) ? 16 : (data[4] & 2) ? 17 : 32;

    // The texts: read-back text, mask, number, pattern and character.
    std::u16string parts[5];
    int part = 0;
    for (size_t i = 5; i < size && part < 5; ++i) {
        if (data[i] == 0) {
            ++part;
            continue;
        }
        size_t end = i;
        while (end < size && data[end] != 0) ++end;
        parts[part] = Units(data + i, end - i);
        i = end - 1;
    }

    Xe_WString shown(parts[0].c_str());
    format.GetUnFormatNumber(shown);
    if (shown.GetLength() > 0) {
        const WCHAR first = shown.GetAt(0), last = shown.GetAt(shown.GetLength() - 1);
        Check(first != u' ' && first != u'\t' && last != u' ' && last != u'\n');
    }

    Xe_GridDispInfo disp;
    disp.SetDisplayType(displayType);
    disp.SetMaskStr(Xe_WString(parts[1].c_str()));
    Check(disp.m_MaskDecimals >= -1 && disp.m_MaskIntPlaces >= -1 && disp.m_MaskIntDigits >= 0);
    Check(disp.m_MaskIntDigits <= disp.m_MaskIntPlaces || disp.m_MaskIntPlaces < 0);

    Xe_WString number(PlainNumber(parts[2]).c_str());
    const double value = number.GetAt(0) == u'-' ? -1.0 : 1.0;
    Xe_WString display = format.GetFormatNumber(number, value, grouping, decimals);
    if (!display.IsEmpty()) Check(IsPlainNumber(format.GetUnFormatNumber(display)));

    // The value's text through the cell's mask, on one grid for every input.
    static Xe_Grid* grid = new Xe_Grid;
    static Xe_GridCell cell;
    cell.m_DispInfo.m_Mask = Xe_WString(parts[1].c_str());
    const Xe_WString masked =
        grid->GetCellStrMask(&cell, nullptr, 0, -1, Xe_Variant(Xe_WString(parts[2].c_str())));
    Check(masked.GetLength() <= 4 * (int)(parts[1].size() + parts[2].size()) + 16);

    // The cell formatter: any mask fields, both forms, the default format's grouping.
    NUMBERFMTW* own = XeGridDefaultNumberFormat().GetNUMBERFMT();
    const NUMBERFMTW ownSaved = *own;
    own->Grouping = format.GetNUMBERFMT()->Grouping;
    own->NegativeOrder = data[1] % 6;
    const double amount = number.ToDouble() * (data[4] & 4 ? 1e-7 : data[4] & 8 ? 1e15 : 1.0);
    const int places = (int)(int8_t)data[1] % 40, maxDecimals = (int)(int8_t)data[3];
    const int minInt = (int)(int8_t)data[2], minDec = (int)(int8_t)data[4] % 50;
    const Xe_WString formatted = Xe_GridWin32::GetNumberFormatW(
        amount, grouping, places, maxDecimals, minInt, minDec, data[4] & 16, data[4] & 32,
        data[4] & 64);
    Check(formatted.GetLength() < 1200);
    const Xe_WString plain = Xe_GridWin32::GetNumberFormatW(amount, grouping, decimals, data[4] & 16);
    Check(plain.GetLength() < 1200);
    *own = ownSaved;

    static Xe_RegExprFilter filter;
    filter.SetRegExpr(Xe_WString(parts[3].c_str()));
    const WCHAR c = parts[4].empty() ? u'a' : parts[4][0];
    const int accepted = filter.Check(c);
    Check(accepted == 0 || accepted == 1);
    if (c == 0) Check(accepted == 0);

    *format.GetNUMBERFMT() = saved;
    return 0;
}
