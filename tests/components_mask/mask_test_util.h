// Helpers of the mask engine tests: texts in and out of the engines, engines with a
// given number format, and owners with given settings.
#pragma once

#include <memory>
#include <string>

#include "components/mask/Xe_MENumLogic.h"
#include "components/mask/Xe_MEStrLogic.h"
#include "components/mask/Xe_MaskText.h"

inline std::u16string Text(const Xe_WString& s) {
    return xemask::ToText(s);
}

inline std::u16string Display(const Xe_MaskEditLogic& e) {
    return Text(e.GetDisplayText());
}
inline std::u16string Value(const Xe_MaskEditLogic& e) {
    return Text(e.GetValue());
}

// A format marked as loaded, as an owner's settings would give it.
inline std::shared_ptr<const Xe_MaskNumberLocale> NumberFormat(int negativeOrder, UINT grouping,
                                                               const char16_t* decimal = u".",
                                                               const char16_t* thousand = u",") {
    auto chosen = std::make_shared<Xe_MaskNumberLocale>();
    NUMBERFMTW record = {2,
                         1,
                         grouping,
                         const_cast<LPWSTR>(decimal),
                         const_cast<LPWSTR>(thousand),
                         (UINT)negativeOrder};
    chosen->format.Set(1033, record);
    chosen->nUseLocale = 1;
    chosen->lcid = 1033;
    chosen->nLoaded = 1;
    return chosen;
}

// The owner of the tests: its settings as plain fields.
class TestOwner : public Xe_MaskNumberEnv {
public:
    TestOwner(const char16_t* useLocale, const char16_t* localeFormat, LCID formLcid = 1033,
              int onForm = 1)
        : m_use(useLocale), m_locale(localeFormat), m_lcid(formLcid), m_onForm(onForm) {}
    int IsOnForm() override { return m_onForm; }
    Xe_WString GetRegistryValue(const WCHAR* name) override {
        ++reads;
        if (xe_stricmp2W(name, u"UseLocaleFormat") == 0) return Xe_WString(m_use);
        if (xe_stricmp2W(name, u"LocaleFormat") == 0) return Xe_WString(m_locale);
        return Xe_WString();
    }
    LCID GetFormLcid() override { return m_lcid; }

    int reads = 0;

private:
    const char16_t* m_use;
    const char16_t* m_locale;
    LCID m_lcid;
    int m_onForm;
};

inline void SetInt(Xe_MaskEditLogic& e, const char16_t* name, int value) {
    e.SetProperty(name, Xe_Variant((LONG)value));
}
inline void SetText(Xe_MaskEditLogic& e, const char16_t* name, const char16_t* value) {
    e.SetProperty(name, Xe_Variant(value));
}

inline std::unique_ptr<Xe_MEStrLogic> StringEngine(const char16_t* mask) {
    auto e = std::make_unique<Xe_MEStrLogic>();
    SetText(*e, u"Mask", mask);
    return e;
}

// Types each character through OnChar; the results joined.
inline std::string Type(Xe_MaskEditLogic& e, const char16_t* keys) {
    std::string results;
    for (const char16_t* k = keys; *k; ++k) results += (char)('0' + e.OnChar(*k));
    return results;
}
