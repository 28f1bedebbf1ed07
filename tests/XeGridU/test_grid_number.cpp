// The grid's number and currency formats of a locale and its character filter: the
// locale's values as the formats hold them, number texts shown with separators and
// read back, and which typed characters a pattern lets through.
#include <gtest/gtest.h>

#include <string>

#include "grid/model/Xe_GridNumberFormat.h"
#include "grid_fixture.h"

namespace {

using gridtest::U8;

std::string Format(Xe_GridNumberFormat& format, const char16_t* number, double value, int grouping,
                   int decimals) {
    Xe_WString text(number);
    return U8(format.GetFormatNumber(text, value, grouping, decimals));
}

TEST(GridNumberFormat, GroupingTextsBecomeTheFormattersGroupingValue) {
    const struct {
        const char16_t* text;
        UINT grouping;
    } cases[] = {{u"3;0", 3}, {u"3;2;0", 32}, {u"3", 30},  {u"3;2", 320},
                 {u"0", 0},   {u"", 0},       {u"3;", 30}, {u"1;2;3;0", 123}};
    for (const auto& c : cases) EXPECT_EQ(c.grouping, XeGridGroupingOfText(c.text)) << U8(c.text);
}

// The locales of the layer's table and one it does not know, which answers as the
// invariant locale.
TEST(GridNumberFormat, LocalesGiveTheLayersSeparatorsAndOrders) {
    const struct {
        LCID lcid;
        const char* decimal;
        const char* thousand;
        UINT grouping, digits, negative;
        const char* symbol;
        UINT currencyDigits, currencyNegative, currencyPositive;
    } cases[] = {
        {1033, ".", ",", 3, 2, 1, "$", 2, 0, 0},
        {1042, ".", ",", 3, 2, 1, "₩", 0, 1, 0},
        {1031, ",", ".", 3, 2, 1, "€", 2, 8, 3},
        {0x3FFF, ".", ",", 3, 2, 1, "¤", 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcid);
        Xe_GridNumberFormat number(c.lcid);
        const NUMBERFMTW* f = number.GetNUMBERFMT();
        EXPECT_EQ(c.lcid, number.m_Lcid);
        EXPECT_EQ(c.decimal, U8(f->lpDecimalSep));
        EXPECT_EQ(c.thousand, U8(f->lpThousandSep));
        EXPECT_EQ(number.m_DecimalBuf, f->lpDecimalSep);
        EXPECT_EQ(number.m_ThousandBuf, f->lpThousandSep);
        EXPECT_EQ(c.grouping, f->Grouping);
        EXPECT_EQ(c.digits, f->NumDigits);
        EXPECT_EQ(1u, f->LeadingZero);
        EXPECT_EQ(c.negative, f->NegativeOrder);

        Xe_GridCurrencyFormat currency(c.lcid);
        const CURRENCYFMTW* m = currency.GetCURRENCYFMT();
        EXPECT_EQ(c.symbol, U8(m->lpCurrencySymbol));
        EXPECT_EQ(currency.m_SymbolBuf, m->lpCurrencySymbol);
        EXPECT_EQ(c.decimal, U8(m->lpDecimalSep));
        EXPECT_EQ(c.thousand, U8(m->lpThousandSep));
        EXPECT_EQ(c.currencyDigits, m->NumDigits);
        EXPECT_EQ(c.currencyNegative, m->NegativeOrder);
        EXPECT_EQ(c.currencyPositive, m->PositiveOrder);
        EXPECT_EQ(3u, m->Grouping);
        Xe_WString text(u"12.5");
        EXPECT_EQ("", U8(currency.GetFormatCurrency(text, 12.5, 1, 2)));
    }
    // The module's defaults are the system default locale's.
    EXPECT_EQ((LCID)LOCALE_SYSTEM_DEFAULT, XeGridDefaultNumberFormat().m_Lcid);
    EXPECT_EQ((LCID)LOCALE_SYSTEM_DEFAULT, XeGridDefaultCurrencyFormat().m_Lcid);
    EXPECT_EQ(XeGridDefaultNumberFormat().m_DecimalBuf,
              XeGridDefaultNumberFormat().GetNUMBERFMT()->lpDecimalSep);
}

TEST(GridNumberFormat, NumberTextsAreShownWithTheLocalesSeparators) {
    Xe_GridNumberFormat format(1033);
    const struct {
        const char16_t* number;
        double value;
        int grouping, decimals;
        UINT order;
        const char* shown;
    } cases[] = {
        // The number text's fraction as it is, rounded to given decimals, ungrouped.
        {u"1234567.891", 1234567.891, 1, -1, 1, "1,234,567.891"},
        {u"1234567.891", 1234567.891, 1, 2, 1, "1,234,567.89"},
        {u"1234567.895", 1234567.895, 1, 2, 1, "1,234,567.90"},
        {u"1234567.891", 1234567.891, 0, -1, 1, "1234567.891"},
        {u"1234", 1234, 1, -1, 1, "1,234"},
        {u"1234", 1234, 1, 0, 1, "1,234"},
        {u".5", 0.5, 1, -1, 1, "0.5"},
        // The sign the formatter drops for a zero integer part, by the order.
        {u"-0.5", -0.5, 1, -1, 1, "-0.5"},
        {u"-0.5", -0.5, 1, -1, 0, "(0.5)"},
        {u"-0.5", -0.5, 1, -1, 2, "- 0.5"},
        {u"-0.5", -0.5, 1, -1, 3, "0.5-"},
        {u"-0.5", -0.5, 1, -1, 4, "0.5 -"},
        // A mark after the number stays after the number text's fraction.
        {u"-1234.5", -1234.5, 1, -1, 0, "(1,234.5)"},
        {u"-1234.5", -1234.5, 1, -1, 1, "-1,234.5"},
        {u"-1234.5", -1234.5, 1, -1, 2, "- 1,234.5"},
        {u"-1234.5", -1234.5, 1, -1, 3, "1,234.5-"},
        {u"-1234.5", -1234.5, 1, -1, 4, "1,234.5 -"},
        {u"-1234.5", -1234.5, 1, 2, 0, "(1,234.50)"},
        {u"-1234", -1234, 1, -1, 3, "1,234-"},
        // The formatter refuses what is no number, and decimals past nine.
        {u"12a", 12, 1, -1, 1, ""},
        {u"", 0, 1, -1, 1, ""},
        {u"-.5", -0.5, 1, -1, 1, ""},
        {u"1.5", 1.5, 1, 10, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.number) + " " + std::to_string(c.decimals) + " order " +
                     std::to_string(c.order));
        format.GetNUMBERFMT()->NegativeOrder = c.order;
        EXPECT_EQ(c.shown, Format(format, c.number, c.value, c.grouping, c.decimals));
    }
    // The locale's own separators.
    Xe_GridNumberFormat german(1031);
    EXPECT_EQ("1.234.567,891", Format(german, u"1234567.891", 1234567.891, 1, -1));
    EXPECT_EQ("1.234.567,89", Format(german, u"1234567.891", 1234567.891, 1, 2));
}

TEST(GridNumberFormat, DisplayTextsAreReadBackAsPlainNumbers) {
    Xe_GridNumberFormat english(1033), german(1031);
    const struct {
        Xe_GridNumberFormat* format;
        const char16_t* text;
        const char* plain;
        const char* trimmed;
    } cases[] = {
        {&english, u"(1,234.50)", "-1234.50", "(1,234.50)"},
        {&english, u"1,234.50-", "-1234.50", "1,234.50-"},
        {&english, u"-1,234.50", "-1234.50", "-1,234.50"},
        {&english, u"- 1,234.50", "-1234.50", "- 1,234.50"},
        {&english, u"1,234.50 -", "-1234.50", "1,234.50 -"},
        {&english, u"+12", "12", "+12"},
        {&english, u" 7 ", "7", "7"},
        {&english, u"\t\r\n", "", ""},
        {&english, u"", "", ""},
        {&english, u"12abc", "12abc", "12abc"},
        {&german, u"1.234,5", "1234.5", "1.234,5"},
        {&german, u"(1.234,5)", "-1234.5", "(1.234,5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        Xe_WString text(c.text);
        EXPECT_EQ(c.plain, U8(c.format->GetUnFormatNumber(text)));
        EXPECT_EQ(c.trimmed, U8(text));
    }
    // Past order 4 no sign is read.
    english.GetNUMBERFMT()->NegativeOrder = 5;
    Xe_WString text(u"(1,234)");
    EXPECT_EQ("1234", U8(english.GetUnFormatNumber(text)));
}

TEST(GridRegExprFilter, APatternLetsThroughTheCharactersItMatches) {
    Xe_RegExprFilter filter;
    EXPECT_EQ(0, filter.Check(u'5')) << "no pattern";
    filter.SetRegExpr(Xe_WString(u"[0-9]"));
    EXPECT_EQ(1, filter.Check(u'5'));
    EXPECT_EQ(0, filter.Check(u'a'));
    EXPECT_EQ(0, filter.Check(0));
    // A pattern that does not compile refuses everything.
    filter.SetRegExpr(Xe_WString(u"["));
    ASSERT_NE(nullptr, filter.m_pRegExp);
    for (WCHAR c : {u'5', u'a', u'['}) EXPECT_EQ(0, filter.Check(c));
    // Characters beyond ASCII are matched as the characters they are.
    filter.SetRegExpr(Xe_WString(u"[가-힣]"));
    EXPECT_EQ(1, filter.Check(u'한'));
    EXPECT_EQ(0, filter.Check(u'a'));
    // Unanchored: the pattern may match anywhere in the character.
    filter.SetRegExpr(Xe_WString(u"a|b"));
    EXPECT_EQ(1, filter.Check(u'b'));
    filter.Clear();
    EXPECT_EQ(nullptr, filter.m_pRegExp);
    EXPECT_EQ(0, filter.Check(u'5'));
}

} // namespace
