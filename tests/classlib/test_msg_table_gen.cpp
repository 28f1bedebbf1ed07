#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_ErrorMsg.h"

// Generated at build time from tests/fixtures/catalogue/messages-fixture.txt by the
// catalogue's own generator.
namespace xe_class {
extern const Xe_ErrorMsgRow g_msgTableFixture[];
}

// A UTF-8 data file with a byte-order mark and CRLF lines: rows keep their order
// and their text (list and escape characters of the generator included), "\n" is a
// line feed, malformed and over-wide rows are skipped.
TEST(MsgTableGenerator, CarriesRowsThroughUnchanged) {
    std::vector<std::pair<int, std::u16string>> rows;
    for (const Xe_ErrorMsgRow* r = xe_class::g_msgTableFixture; r->pszMsg; ++r)
        rows.emplace_back(r->nCode, r->pszMsg);
    const std::vector<std::pair<int, std::u16string>> expected = {
        {1, u"plain"},
        {2, u"semi;colon; [open and ]close] [unbalanced"},
        {3, u"line\nbreak and a literal \\t and ends in \\"},
        {4, u"quote \"q\" and ?\?= and tab\there"},
        {10, u"lower-case code"},
        {5, u""},
        {2, u"second row of a repeated code"},
        {6, u"한국어 %s 日本語 中文"},
        {7, u"short code"},
    };
    EXPECT_EQ(rows, expected);
}
