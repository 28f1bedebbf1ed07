#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_ErrorMsg.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Generated at build time from tests/fixtures/catalogue/messages-fixture.txt by the
// catalogue's own generator.
namespace xe_class {
extern const Xe_ErrorMsgRow g_msgTableFixture[];
}

// A UTF-8 data file with a byte-order mark and CRLF lines: rows keep their order
// and their text (list and escape characters of the generator included), "\n" is a
// line feed, a row's name stays out of its text, malformed and over-wide rows are
// skipped.
TEST(MsgTableGenerator, CarriesRowsThroughUnchanged) {
    std::vector<std::pair<int, std::u16string>> rows;
    for (const Xe_ErrorMsgRow* r = xe_class::g_msgTableFixture; r->pszMsg; ++r)
        rows.emplace_back(r->nCode, r->pszMsg);
    const std::vector<std::pair<int, std::u16string>> expected = {
        {1, u"plain"},
        {8, u"a row the product names"},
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

// The codes the product names are the catalogue's rows: each constant is its row's
// code, and the English table holds that row's text under it.
TEST(MsgCodes, EveryNamedCodeIsItsCatalogueRow) {
    const struct {
        int code;
        unsigned int expected;
        const char16_t* text;
    } cases[] = {
        {XE_MSG_QUESTION_YESNO, 0x00000065u,
         u"Telephone Connected.\nWould you like to disconnect it?"},
        {XE_MSG_START_MARK, 0x30000000u, u"Reset Error Message"},
        {XE_MSG_BAD_ARGUMENT, 0x83B01008u, u"Argument is inaccurate.(%s.%s)"},
        {XE_MSG_DATASET_NOT_FOUND, 0x81000111u, u"dataset not found.[%s]"},
        {XE_MSG_DB_ERROR, 0x81A50101u, u"DB error occurred."},
        {XE_MSG_DB_NO_INPUT, 0x81A50154u, u"Fail to get input dataset."},
        {XE_MSG_LOGICAL_PROPERTY, 0x83B01531u, u"(%s) is unsupported Proeprty for Logical Dataset"},
        {XE_MSG_WARN_TWO_LINES, 0x13B06000u, u"%s\n%s"},
    };
    const Xe_ErrorMsg messages;
    for (const auto& c : cases) {
        EXPECT_EQ((unsigned int)c.code, c.expected);
        const WCHAR* text = messages.GetMsgPtr(0, c.code);
        ASSERT_NE(text, nullptr) << std::hex << c.expected;
        EXPECT_EQ(std::u16string(text), c.text) << std::hex << c.expected;
    }
}
