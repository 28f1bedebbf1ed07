// Regular expressions from outside: a pattern, an option text, a subject and a
// replacement template, separated by zero bytes. The object compiles them, then
// Test, Exec until null (global scans must end: every match moves the offset on),
// a second subject carrying the offset, Split and Replace. Every answer must stay
// inside the texts it came from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_units.h"

#include "XePlatformLib/Xe_RegExp.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckResult(const Xe_RegExp_Result* r, const Xe_WString& subject) {
    Check(r->GetIndex() >= 0 && r->GetIndex() <= r->GetLastIndex() &&
          r->GetLastIndex() <= subject.GetLength());
    Check(r->GetLength() == r->GetLastIndex() - r->GetIndex());
    Check(r->GetMatch().GetLength() == r->GetLength());
    for (int i = 0; i < r->GetGroups().Count(); ++i)
        Check(r->GetGroups().GetItemNN(i)->ToString().GetLength() <= subject.GetLength());
}

// Exec until null; a global scan ends within one step per UTF-8 byte.
void Scan(Xe_RegExp_Object& re, const Xe_WString& subject) {
    const int steps = subject.GetLength() * 4 + 2;
    for (int i = 0;; ++i) {
        Xe_RegExp_Result* r = re.Exec(subject);
        if (!r) break;
        CheckResult(r, subject);
        r->Release();
        if (!re.IsGlobal()) break;
        Check(i < steps);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const uint8_t* fields[4] = {data, data, data, data};
    size_t lengths[4] = {0, 0, 0, 0};
    size_t f = 0, start = 0;
    for (size_t i = 0; i <= size && f < 4; ++i) {
        if (i == size || (data[i] == 0 && f < 3)) {
            fields[f] = data + start;
            lengths[f] = i - start;
            ++f;
            start = i + 1;
        }
    }
    const std::u16string pattern = Units(fields[0], lengths[0]);
    const std::u16string options = Units(fields[1], lengths[1]);
    const Xe_WString subject(Units(fields[2], lengths[2]).c_str());
    const std::u16string templ = Units(fields[3], lengths[3]);

    auto* re = new Xe_RegExp_Object(Xe_WString(pattern.c_str(), (int)pattern.size()),
                                    Xe_WString(options.c_str(), (int)options.size()));
    Check(re->IsCompiled() || re->GetErrorOffset() >= 0);
    (void)re->GetErrorText();
    re->Test(subject, subject.GetLength());
    // The subject's bytes as UTF-8, as the grid's filter hands them over.
    re->Test(reinterpret_cast<const char*>(fields[2]), (int)lengths[2]);

    Scan(*re, subject);
    // The offset carried to another subject, possibly inside one of its characters.
    const Xe_WString other(templ.c_str(), (int)templ.size());
    Scan(*re, other);

    Xe_VariantList pieces;
    re->Split(subject, subject.GetLength(), 0, pieces);
    Check(pieces.Count() >= 1);
    int total = 0;
    for (int i = 0; i < pieces.Count(); ++i) total += pieces.GetItemNN(i)->ToString().GetLength();
    Check(total <= subject.GetLength());
    Xe_VariantList limited;
    re->Split(subject, subject.GetLength(), 2, limited);
    Check(limited.Count() >= 1 && limited.Count() <= 3);

    Xe_WString replaced;
    re->Replace(subject, subject.GetLength(), templ.c_str(), (int)templ.size(), 0, replaced);
    re->Replace(subject, subject.GetLength(), templ.c_str(), (int)templ.size(), 1, replaced);

    Xe_PtrList* parts = new Xe_PtrList;
    if (Xe_RegExp_Object::ParseReplaceTemplate(templ.c_str(), (int)templ.size(), parts)) {
        for (int i = 0; i < parts->Count(); ++i) {
            const auto* p = static_cast<const XE_REPLACEPART*>(parts->Items(i));
            if (p->kind == XE_REPLACE_LITERAL)
                Check(p->value >= 0 && p->value < p->position && p->position <= (LONG)templ.size());
        }
    }
    Xe_RegExp_Object::FreeReplaceParts(parts);

    // Compiled again through the script member, with the options as the pattern.
    Xe_VariantList args;
    args.Add(Xe_Variant(options.c_str(), (int)options.size()));
    args.Add(Xe_Variant(pattern.c_str(), (int)pattern.size()));
    Xe_Variant result;
    re->method_Compile(&args, result);
    Scan(*re, subject);
    re->Release();
    return 0;
}
