// Random sessions on the mask engines: settings of any text (masks, lengths,
// characters), values, selections, typed characters, keys, pastes, deletions and
// clones, on the number and on the string engine. After every step the selection
// lies within the display text and the display holds no zero character; after every
// editing step that changed a number engine's value, the value is in plain form
// (SetValue keeps its text as given).
//
// Input: byte 0 chooses the engine and its number format; then operations, each an
// opcode byte followed by its arguments; texts are a length byte and characters
// drawn from an alphabet of the characters the engines treat specially, or raw
// 16-bit units.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "components/mask/Xe_MENumLogic.h"
#include "components/mask/Xe_MEStrLogic.h"
#include "components/mask/Xe_MaskText.h"
#include "mask_plain.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int Small() { return (int)(int8_t)Byte(); }
    WCHAR Char() {
        static const char16_t kAlphabet[] = u"0123456789.,-+() #@*Aa9Zz'\\_x:/\u00a0\u0080\u00e9";
        const uint8_t b = Byte();
        const size_t n = sizeof kAlphabet / sizeof kAlphabet[0] - 1;
        if (b < 0xF0) return kAlphabet[b % n];
        return (WCHAR)(Byte() | (Byte() << 8));
    }
    Xe_WString Text() {
        std::u16string s;
        for (int n = Byte() % 40; n > 0 && More(); --n) s += Char();
        return Xe_WString(s.data(), (int)s.size());
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class FuzzOwner : public Xe_MaskNumberEnv {
public:
    FuzzOwner(const char16_t* locale, LCID form) : m_locale(locale), m_form(form) {}
    int IsOnForm() override { return 1; }
    Xe_WString GetRegistryValue(const WCHAR* name) override {
        if (xe_stricmp2W(name, u"UseLocaleFormat") == 0) return Xe_WString(u"maskeditnumber");
        if (xe_stricmp2W(name, u"LocaleFormat") == 0) return Xe_WString(m_locale);
        return Xe_WString();
    }
    LCID GetFormLcid() override { return m_form; }

private:
    const char16_t* m_locale;
    LCID m_form;
};

const char16_t* const kNames[] = {
    u"DisplayComma",    u"MaxLength",    u"DecimalLen", u"DigitLen",  u"DecimalMinLen", u"Mask",
    u"DisplayMaskChar", u"FillMaskChar", u"TrimType",   u"maxlength", u"Unknown"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Reader in(data, size);
    const uint8_t head = in.Byte();
    const bool number = (head & 1) == 0;
    FuzzOwner german(u"1031", 1033), french(u"-1", 1036), english(u"en-US", 1031);
    std::unique_ptr<Xe_MaskEditLogic> engine;
    if (number) {
        switch ((head >> 1) % 5) {
        case 0:
            engine = std::make_unique<Xe_MENumLogic>();
            break;
        case 1:
            engine = std::make_unique<Xe_MENumLogic>(&german);
            break;
        case 2:
            engine = std::make_unique<Xe_MENumLogic>(&french);
            break;
        case 3:
            engine = std::make_unique<Xe_MENumLogic>(&english);
            break;
        default: {
            // Any negative order and grouping, as a locale could give them.
            auto chosen = std::make_shared<Xe_MaskNumberLocale>();
            WCHAR decimal[] = u".", thousand[] = u",";
            NUMBERFMTW record = {2,       1,        (UINT)(head >> 4) * 7 % 100,
                                 decimal, thousand, (UINT)((head >> 4) % 5)};
            chosen->format.Set(1033, record);
            chosen->nUseLocale = 1;
            chosen->lcid = 1033;
            chosen->nLoaded = 1;
            engine = std::make_unique<Xe_MENumLogic>(chosen);
            break;
        }
        }
    } else {
        engine = std::make_unique<Xe_MEStrLogic>();
    }

    for (int steps = 0; in.More() && steps < 200; ++steps) {
        const Xe_WString before = engine->GetValue();
        bool editing = false;
        switch (in.Byte() % 12) {
        case 0: {
            const char16_t* name = kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])];
            if (in.Byte() & 1)
                engine->SetProperty(name, Xe_Variant((LONG)in.Small()));
            else
                engine->SetProperty(name, Xe_Variant(in.Text()));
            break;
        }
        case 1:
            engine->SetValue(in.Text());
            break;
        case 2: {
            const int a = in.Small(), b = in.Small();
            engine->SetSel(a, b);
            break;
        }
        case 3:
        case 4:
            engine->OnChar(in.Char());
            editing = true;
            break;
        case 5: {
            static const int kKeys[] = {XE_MASK_KEY_BACK, XE_MASK_KEY_DELETE, XE_MASK_KEY_Z, 0x25};
            const uint8_t k = in.Byte();
            engine->OnKeyDown(kKeys[k % 4], (k >> 2) & 1, (k >> 3) & 1, (k >> 4) & 1);
            editing = true;
            break;
        }
        case 6:
            engine->InsertText(in.Text());
            editing = true;
            break;
        case 7:
            engine->DeleteSelection();
            editing = true;
            break;
        case 8:
            engine = engine->Clone();
            break;
        case 9:
            engine->SetUndoText(engine->GetDisplayText());
            break;
        case 10:
            (void)engine->GetSelText();
            (void)engine->IsComplete();
            break;
        default:
            (void)engine->GetProperty(kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])]);
            break;
        }

        const std::u16string display = xemask::ToText(engine->GetDisplayText());
        const int length = (int)display.size();
        Check(engine->GetSelStart() >= 0 && engine->GetSelStart() <= length);
        Check(engine->GetSelEnd() >= 0 && engine->GetSelEnd() <= length);
        Check(display.find(u'\0') == std::u16string::npos);
        const Xe_WString value = engine->GetValue();
        if (number && editing && value != before) Check(IsPlainNumber(xemask::ToText(value)));
    }
    return 0;
}
