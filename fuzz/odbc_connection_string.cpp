// The ODBC adapter's connection-string pairs on any text (UTF-16 from the bytes;
// the first byte splits off a user and a password): the pairs written back parse
// to the same pairs, and an appended login reads back as exactly the user and
// password given, whatever they hold, the pairs before it unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/DbLinkOdbc/Xe_ODBCConnText.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::u16string Text(const uint8_t* data, size_t size) {
    std::u16string s;
    for (size_t i = 0; i + 1 < size; i += 2) s += (char16_t)(data[i] | (data[i + 1] << 8));
    return s;
}

// Pairs as the writer gives them: a key is what the reader gives for it.
bool Writable(const xe_odbc::Pair& p) {
    for (char16_t c : p.first)
        if (c == u'=' || c == u';' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            return false;
    if (p.first.empty()) return false;
    return p.first.front() != u'{';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::u16string all = Text(data + 1, size - 1);
    const auto pairs = xe_odbc::ParsePairs(all);
    std::u16string written;
    std::vector<xe_odbc::Pair> kept;
    for (const auto& p : pairs) {
        if (!Writable(p)) continue;
        if (!written.empty()) written += u';';
        written += xe_odbc::WritePair(p.first, p.second);
        kept.push_back(p);
    }
    Check(xe_odbc::ParsePairs(written) == kept);

    // A user and a password cut from the text by the first byte.
    const size_t cut = all.empty() ? 0 : data[0] % (all.size() + 1);
    const std::u16string user = all.substr(0, cut / 2);
    const std::u16string password = all.substr(cut / 2, cut - cut / 2);
    const std::u16string base = written.empty() ? std::u16string(u"DSN=x") : written;
    const std::u16string login = xe_odbc::AppendLogin(base, user, password);
    const auto before = xe_odbc::ParsePairs(base);
    if (user.empty() || xe_odbc::HasKey(before, u"UID")) {
        Check(login == base);
        return 0;
    }
    auto after = xe_odbc::ParsePairs(login);
    // An empty user or password value may read as nothing more than its key.
    Check(after.size() == before.size() + 2);
    Check(std::equal(before.begin(), before.end(), after.begin()));
    Check(after[before.size()] == xe_odbc::Pair(u"UID", user));
    Check(after[before.size() + 1] == xe_odbc::Pair(u"PWD", password));
    return 0;
}
