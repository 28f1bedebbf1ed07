// The number and currency formats of a locale, in the records the locale's number
// formatter takes (their separator texts held in the object's own buffers), and the
// character filter of the regular-expression edit types. The drawing and editing code
// of the grid share them: one default number format and one default currency format
// exist beside the grids, filled from the system's default locale when the module
// loads; each text editor holds a filter of its own.
#pragma once

#include <xeport/locale.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_RegExp_Object;

class Xe_GridNumberFormat {
public:
    Xe_GridNumberFormat();
    explicit Xe_GridNumberFormat(LCID lcid);
    virtual ~Xe_GridNumberFormat() = default;
    Xe_GridNumberFormat(const Xe_GridNumberFormat&) = delete;
    Xe_GridNumberFormat& operator=(const Xe_GridNumberFormat&) = delete;

    // Fills the format from the locale. 1.
    int SetDefaultFormat(LCID lcid);
    NUMBERFMTW* GetNUMBERFMT() { return &m_NumberFmt; }
    // The locale's display text of a plain number text (an optional "-", digits, an
    // optional "." and fraction digits); the value gives only the sign. Grouping 0
    // leaves the digits ungrouped; decimals below 0 keep the number text's fraction
    // as it is, neither rounded nor padded. Empty when the formatter refuses.
    Xe_WString GetFormatNumber(Xe_WString& number, double value, int grouping, int decimals);
    // The plain number text of a display text, which is trimmed in place: sign marks
    // and thousands separators left out, the decimal separator read as ".". Other
    // characters stay as they are.
    Xe_WString GetUnFormatNumber(Xe_WString& text);

    LCID m_Lcid;
    WCHAR m_DecimalBuf[10];
    WCHAR m_ThousandBuf[10];
    NUMBERFMTW m_NumberFmt;
};

class Xe_GridCurrencyFormat {
public:
    Xe_GridCurrencyFormat();
    explicit Xe_GridCurrencyFormat(LCID lcid);
    virtual ~Xe_GridCurrencyFormat() = default;
    Xe_GridCurrencyFormat(const Xe_GridCurrencyFormat&) = delete;
    Xe_GridCurrencyFormat& operator=(const Xe_GridCurrencyFormat&) = delete;

    int SetDefaultFormat(LCID lcid);
    CURRENCYFMTW* GetCURRENCYFMT() { return &m_CurrencyFmt; }
    // Always the empty text: currency cells are written by the currency class.
    Xe_WString GetFormatCurrency(Xe_WString& number, double value, int grouping, int decimals);

    LCID m_Lcid;
    WCHAR m_DecimalBuf[10];
    WCHAR m_ThousandBuf[10];
    WCHAR m_SymbolBuf[10];
    CURRENCYFMTW m_CurrencyFmt;
};

// The grouping value of a locale's grouping text: each digit 1 to 9 a further
// decimal digit of the value, and a value whose text ends in a digit other than 0
// repeats its last group (one digit more, 0): "3;0" 3, "3;2;0" 32, "3" 30, "3;2" 320.
UINT XeGridGroupingOfText(const WCHAR* text);

// A typed character passes when the pattern finds a match in it.
class Xe_RegExprFilter {
public:
    Xe_RegExprFilter() = default;
    virtual ~Xe_RegExprFilter();
    Xe_RegExprFilter(const Xe_RegExprFilter&) = delete;
    Xe_RegExprFilter& operator=(const Xe_RegExprFilter&) = delete;

    // Replaces the pattern; one that does not compile refuses every character.
    void SetRegExpr(const Xe_WString& pattern);
    // No pattern: every character is refused.
    void Clear();
    // 1 when the character is accepted, else 0.
    int Check(WCHAR c) const;

    Xe_RegExp_Object* m_pRegExp = nullptr; // owned
};

// The locale options of number texts: 1 "gridnumber" (unmasked numbers in the locale's
// form), 2 "gridnumbermask" (masked ones too), and the locale they need (0 none). The
// paint pass reads them from the settings before it draws; the editors and the
// formatter read them after. Each user-interface thread has its own.
struct Xe_GridLocaleOptions {
    int flags = 0;
    LCID lcid = 0;
};
Xe_GridLocaleOptions& XeGridLocaleOptions();

// The module's default formats, of the system's default locale; the number format is
// one per thread.
Xe_GridNumberFormat& XeGridDefaultNumberFormat();
Xe_GridCurrencyFormat& XeGridDefaultCurrencyFormat();
