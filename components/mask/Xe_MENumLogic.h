// Xe_MENumLogic: the engine of a masked edit of type NUMBER.
//
// It keeps a number twice: the value text in plain form ("-", the integer digits
// without leading zeros, "." and the fraction digits), which goes to the script and
// the bound column, and the display text with the sign decoration of the negative
// order, grouped integer digits and the decimal separator. It limits the integer,
// fraction and total digits, pads the fraction, toggles the sign and keeps the
// caret beside the same digits while separators come and go.
//
// "Dot mode" below means a text in plain form ("." and ","); "display mode" one in
// the engine's own separators and sign decoration.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "components/mask/Xe_MaskEditLogic.h"
#include "components/mask/Xe_MaskNumberFormat.h"

class Xe_MENumLogic : public Xe_MaskEditLogic {
public:
    // The parts of a number text (SplitNumber).
    struct Parts {
        int nSign = 0; // -1, 0 or 1
        bool bPoint = false;
        std::u16string strInt; // display mode: with its grouping separators
        std::u16string strFrac;
        // Where the digits (integer part, separator, fraction) run in the text.
        int nDigitsBegin = 0;
        int nDigitsEnd = 0;
    };
    // A text with the caret in it.
    struct Edit {
        std::u16string strText;
        int nCaret = 0;
    };

    // With an owner on a form, the owner's number format (read once per owner);
    // without one, or off a form, the default format.
    explicit Xe_MENumLogic(Xe_MaskNumberEnv* owner = nullptr);
    // With a format chosen elsewhere (shared, never changed); the engine takes its
    // separators, negative order and grouping from it when it is marked loaded.
    explicit Xe_MENumLogic(std::shared_ptr<const Xe_MaskNumberLocale> locale);
    ~Xe_MENumLogic() override;

    int OnChar(WCHAR ch) override;
    int InsertText(const Xe_WString& text) override;
    int OnKeyDown(int key, int ctrl, int alt, int shift) override;
    int DeleteSelection() override;
    // The value keeps the given text; the display shows it formatted; caret at 0.
    void SetValue(const Xe_WString& value) override;
    Xe_WString GetSelText() const override;
    std::unique_ptr<Xe_MaskEditLogic> Clone() const override;
    int IsComplete() const override;
    // "DisplayComma", "MaxLength", "DecimalLen", "DigitLen", "DecimalMinLen".
    void SetProperty(const WCHAR* name, const Xe_Variant& value) override;
    Xe_Variant GetProperty(const WCHAR* name) const override;
    int IsDisplayProperty(const WCHAR* name) const override;

    // ---- the steps of the operations, on copies
    // Kept: signs, spaces, parentheses, digits and the first decimal separator;
    // grouping separators dropped; anything else empties the whole text.
    std::u16string CleanText(std::u16string_view text, bool dotMode) const;
    Parts SplitNumber(std::u16string_view text, bool dotMode) const;
    std::u16string GroupDigits(std::u16string_view digits) const;
    // The display text of a text, within the digit limits.
    std::u16string FormatNumber(std::u16string_view text, bool dotMode) const;
    // The plain value text of a text.
    std::u16string NormalizeValue(std::u16string_view text, bool dotMode) const;
    // The display text without the range, formatted, and where the caret goes.
    Edit DeleteRange(std::u16string_view display, int start, int end) const;
    // A digit typed at the caret of a display text.
    Edit InsertDigit(std::u16string_view display, WCHAR digit, int caret) const;
    // A pasted text applied at the caret, character by character.
    Edit InsertString(std::u16string_view display, std::u16string_view pasted, int caret) const;

    WCHAR GetDecimalSep() const { return m_chDecimal; }
    WCHAR GetGroupingSep() const { return m_chGrouping; }
    int GetNegativeOrder() const { return m_nNegativeOrder; }
    int GetGrouping() const { return m_nGrouping; }
    // The format the engine reads display texts with, and the owner's choice.
    const Xe_MaskNumberLocale& GetNumberLocale() const { return *m_pLocale; }

private:
    Xe_MENumLogic(const Xe_MENumLogic&) = default;

    // The sign prefix and suffix of the negative order for a sign.
    std::u16string_view Prefix(int sign) const;
    std::u16string_view Suffix(int sign) const;
    // The display with its sign decoration removed (positions follow); false when
    // it has none.
    bool RemoveSign(std::u16string& text, int& start, int& end) const;
    // The decimal separator put in at the caret, the text formatted again.
    Edit InsertSeparator(std::u16string_view text, int caret) const;
    void Store(const std::u16string& display, int caret);

    int m_nDisplayComma = 1;
    int m_nMaxLength = 0;
    int m_nDecimalLen = -1;
    int m_nDecimalMinLen = 0;
    int m_nDigitLen = -1;
    std::shared_ptr<const Xe_MaskNumberLocale> m_pLocale;
    WCHAR m_chDecimal = u'.';
    WCHAR m_chGrouping = u',';
    WCHAR m_chMinus = u'-';
    int m_nNegativeOrder = 1;
    int m_nGrouping = 3;
};
