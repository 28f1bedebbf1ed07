// The number format of the number engines, and the owner that chooses it.
//
// Xe_MaskNumberFormat holds one locale's number format as Windows describes it (a
// NUMBERFMTW record over its own separator buffers). Xe_MaskNumberEnv is what a
// number engine asks of its owner (the masked edit, the grid): the user's settings
// "UseLocaleFormat" and "LocaleFormat" and the form's locale. The owner reads them
// once, when it first builds an engine on a form, and every engine and clone it
// makes shares that one format; so masked edits of forms with other locales, or on
// other threads, never take each other's separators. Engines without owner use the
// default format ("." and ",", groups of three, "-" in front).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <xeport/locale.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_MaskNumberFormat {
public:
    // The default format: NumDigits 2, a leading zero, groups of three, "." and ",",
    // the minus sign in front (negative order 1).
    Xe_MaskNumberFormat();
    Xe_MaskNumberFormat(const Xe_MaskNumberFormat& other);
    Xe_MaskNumberFormat& operator=(const Xe_MaskNumberFormat& other);
    virtual ~Xe_MaskNumberFormat();

    // The record from the locale's information: digits, leading zero, both
    // separators (at most 9 characters each), negative order and grouping (the
    // locale's text "3;0" is 3, "3" is 30, "3;2;0" is 32). Non-zero only when all
    // six look-ups succeeded; a failed one leaves its field zeroed.
    int Load(LCID lcid);
    // The locale's grouping text as a Grouping number, the way Load reads it.
    static UINT GroupingOfText(const WCHAR* text);
    // A format given whole (the separators cut to 9 characters).
    void Set(LCID lcid, const NUMBERFMTW& record);
    // A plain number ("-", digits, "." and digits) in this format, grouped or not,
    // with fraction digits rounded to that count (a negative count keeps the
    // fraction as it is). Empty when the text is no plain number.
    std::u16string Format(std::u16string_view plain, int grouping, int fractionDigits) const;
    // A number written in this format back to plain form: "-" when it is in
    // parentheses or has a minus sign at either end; signs, parentheses, spaces and
    // the thousand separator dropped; the decimal separator as ".".
    std::u16string Unformat(std::u16string_view text) const;

    LCID GetLcid() const { return m_lcid; }
    const NUMBERFMTW& GetRecord() const { return m_format; }
    const WCHAR* GetDecimalSep() const { return m_decimal; }
    const WCHAR* GetThousandSep() const { return m_thousand; }

private:
    void PointRecordAtBuffers();

    LCID m_lcid = 0;
    WCHAR m_decimal[10] = {};
    WCHAR m_thousand[10] = {};
    NUMBERFMTW m_format = {};
};

// One owner's choice: the use-locale flag, the locale id and the format for it.
struct Xe_MaskNumberLocale {
    int nUseLocale = 0;
    LCID lcid = 0;
    // 1 when both are non-zero and the format was loaded for lcid; the engines take
    // their separators, negative order and grouping from the format only then.
    int nLoaded = 0;
    Xe_MaskNumberFormat format;
};

// The format of engines without owner, and of owners whose settings choose none.
std::shared_ptr<const Xe_MaskNumberLocale> XeMaskDefaultNumberLocale();

class Xe_MaskNumberEnv {
public:
    Xe_MaskNumberEnv() = default;
    Xe_MaskNumberEnv(const Xe_MaskNumberEnv&) = delete;
    Xe_MaskNumberEnv& operator=(const Xe_MaskNumberEnv&) = delete;
    virtual ~Xe_MaskNumberEnv();

    // 1 when the owner stands on a form; without one the settings are not read.
    virtual int IsOnForm() = 0;
    // A value of the runtime's per-user settings ("" when absent).
    virtual Xe_WString GetRegistryValue(const WCHAR* name) = 0;
    // The form's current locale id (LocaleFormat -1 asks for it).
    virtual LCID GetFormLcid() = 0;

    // The owner's format: read from the three above on the first call that finds
    // the owner on a form and kept from then on; the default while it stands on
    // none. Safe to call from any thread.
    std::shared_ptr<const Xe_MaskNumberLocale> GetNumberLocale();

private:
    std::mutex m_lock;
    std::shared_ptr<const Xe_MaskNumberLocale> m_locale;
};

// The reading itself: "UseLocaleFormat" without spaces, in lower case: a number is
// the flag, other text a comma list in which "maskeditnumber" sets it to 1;
// "LocaleFormat": a number is the locale id (-1 the form's, -9 the user's default),
// other text a language tag. The format is loaded when both are non-zero.
Xe_MaskNumberLocale XeMaskReadNumberLocale(Xe_MaskNumberEnv& env);
