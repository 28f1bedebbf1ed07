// Code pages and locales: the process text settings and the tables between code
// pages, charset names, LCIDs, language tags and run-time locale names.
#include "XeBaseLib/Xe_CodePage.h"

#include <xeport/codepage.h>
#include <xeport/crtlocale.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// ---- Process settings: plain words, no lock (relaxed atomics keep them race-free).

std::atomic<unsigned int> g_localeCP{0};
// 0 means no LCID is chosen yet. XeGetLCID then derives one from the locale code page and stores
// it here, and XeSetLCID overwrites it.
std::atomic<unsigned int> g_lcid{0};
// Last XeChkLCID question (low 32 bits) and answer (bit 32); bit 33 marks it set.
std::atomic<uint64_t> g_chkCache{0};

// ---- Lead bytes ------------------------------------------------------------------

struct LeadByteRow {
    unsigned int codePage;
    // Number of low/high pairs in use at the front of ranges, 1 or 2. XeIsLeadByte reads no pair
    // beyond it, so the zero padding of a one-pair row never makes byte 0 a lead byte.
    unsigned int count;
    // Inclusive low/high pairs: the 932 row means 0x81 to 0x9F and 0xE0 to 0xFC, so 0xA5 falls
    // between them and is a single byte.
    BYTE ranges[4];
};

// A search stops at the row with code page 0. 949 stands before it: its trail
// bytes include the ASCII letters, so case changes that stepped on them would
// turn one Hangul syllable into another.
const LeadByteRow kLeadBytes[] = {
    {932, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, 1, {0x81, 0xFE, 0, 0}},
    {950, 1, {0x81, 0xFE, 0, 0}},
    {949, 1, {0x81, 0xFE, 0, 0}},
    {0, 0, {0, 0, 0, 0}},
};

// The two negative states must stay apart: this one makes LeadRow search again, while kLeadNone is
// a finished search that found no row. Merged, a single-byte code page would be looked up on every
// call.
constexpr int kLeadNotMade = -2;
constexpr int kLeadNone = -1;
std::atomic<int> g_leadRow{kLeadNotMade};

// Gives an index into kLeadBytes, not a code page. The zero row ends the loop and is never
// returned, so a caller that gets 0 or more holds a real row.
int SelectLeadRow(unsigned int codePage) {
    for (int i = 0; kLeadBytes[i].codePage; ++i)
        if (kLeadBytes[i].codePage == codePage)
            return i;
    return kLeadNone;
}

// Fills the cache on first use. XeGetLocaleCP may in turn fix the process code page from GetACP,
// so even a lead-byte question can settle that setting.
int LeadRow() {
    int row = g_leadRow.load(std::memory_order_relaxed);
    if (row == kLeadNotMade) {
        row = SelectLeadRow(XeGetLocaleCP());
        g_leadRow.store(row, std::memory_order_relaxed);
    }
    return row;
}

// ---- Tables ---------------------------------------------------------------------

struct CharsetRow {
    const char* name;
    // Holds a code page in kCharsets but an LCID in kCrtLocales, which borrows this struct.
    // XeGetCrtLocaleName compares it with an LCID for that reason.
    unsigned int codePage;
};

// Sorted under xe_stricmpA, the comparator of the search.
const CharsetRow kCharsets[] = {
    {"ansi_x3.4-1986", 1252},
    {"arabic", 28596},
    {"ascii", 1252},
    {"asmo-708", 28596},
    {"big5", 950},
    {"chinese", 936},
    {"cn-gb", 936},
    {"cp1250", 1250},
    {"cp1251", 1251},
    {"cp1252", 1252},
    {"cp1253", 1253},
    {"cp1254", 1254},
    {"cp1255", 1255},
    {"cp1256", 1256},
    {"cp1257", 1257},
    {"cp1258", 1258},
    {"cp367", 1252},
    {"cp720", 720},
    {"cp819", 1252},
    {"cp850", 850},
    {"cp852", 852},
    {"cp862", 862},
    {"cp866", 866},
    {"cp874", 874},
    {"cp932", 932},
    {"cp949", 949},
    {"cyrillic", 28595},
    {"dos-720", 720},
    {"dos-862", 862},
    {"dos-874", 874},
    {"ecma-114", 28596},
    {"ecma-118", 28597},
    {"elot_928", 28597},
    {"euc-jp", 51932},
    {"euc-kr", 949},
    {"euc_jp", 932},
    {"euc_kr", 949},
    {"eucjp", 51932},
    {"euckr", 949},
    {"euctw", 874},
    {"gb2312", 936},
    {"gb_2312-80", 936},
    {"gbk", 936},
    {"greek", 28597},
    {"greek8", 28597},
    {"hebrew", 28598},
    {"hz-gb-2312", 52936},
    {"ibm367", 1252},
    {"ibm819", 1252},
    {"ibm850", 850},
    {"ibm852", 852},
    {"ibm866", 866},
    {"iso-2022-cn", 936},
    {"iso-2022-jp", 50220},
    {"iso-2022-kr", 50225},
    {"iso-8859-1", 1252},
    {"iso-8859-11", 874},
    {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},
    {"iso-8859-8-i", 38598},
    {"iso-8859-9", 1254},
    {"iso-ir-100", 1252},
    {"iso-ir-101", 28592},
    {"iso-ir-109", 28593},
    {"iso-ir-110", 28594},
    {"iso-ir-111", 28594},
    {"iso-ir-126", 28597},
    {"iso-ir-127", 28596},
    {"iso-ir-138", 28598},
    {"iso-ir-144", 28595},
    {"iso-ir-148", 1254},
    {"iso-ir-149", 949},
    {"iso-ir-159", 932},
    {"iso-ir-58", 936},
    {"iso-ir-6", 1252},
    {"iso2022jp", 932},
    {"iso2022kr", 949},
    {"iso646-us", 1252},
    {"iso8859-1", 1252},
    {"iso8859-2", 28592},
    {"iso8859-3", 28593},
    {"iso8859-4", 28594},
    {"iso8859-5", 28595},
    {"iso8859-6", 28596},
    {"iso8859-7", 28597},
    {"iso8859-8", 28598},
    {"iso8859-9", 1254},
    {"iso8859_1", 1252},
    {"iso8859_2", 28592},
    {"iso8859_3", 28593},
    {"iso8859_4", 28594},
    {"iso8859_5", 28595},
    {"iso8859_6", 28596},
    {"iso8859_7", 28597},
    {"iso8859_8", 28598},
    {"iso8859_9", 1254},
    {"iso_646.irv:1991", 1252},
    {"iso_8859-1", 1252},
    {"iso_8859-2", 28592},
    {"iso_8859-3", 28593},
    {"iso_8859-4", 28594},
    {"iso_8859-5", 28595},
    {"iso_8859-6", 28596},
    {"iso_8859-7", 28597},
    {"iso_8859-8", 28598},
    {"iso_8859-9", 1254},
    {"koi", 20866},
    {"koi8-r", 20866},
    {"koi8-ru", 21866},
    {"koi8-u", 21866},
    {"koi8r", 20866},
    {"koi8u", 21866},
    {"korean", 949},
    {"ks_c_5601", 949},
    {"ks_c_5601-1987", 949},
    {"ks_c_5601-1989", 949},
    {"ksc5601", 949},
    {"ksc_5601", 949},
    {"l1", 1252},
    {"l2", 28592},
    {"l3", 28593},
    {"l4", 28594},
    {"l5", 1254},
    {"latin1", 1252},
    {"latin2", 28592},
    {"latin3", 28593},
    {"latin4", 28594},
    {"latin5", 1254},
    {"logical", 1255},
    {"ms932", 932},
    {"ms_kanji", 932},
    {"shift-jis", 932},
    {"shift_jis", 932},
    {"sjis", 932},
    {"tis-620", 874},
    {"tis620", 874},
    {"unicode", 1200},
    {"us", 1252},
    {"us-ascii", 1252},
    {"utf-16", 1200},
    {"utf-8", 65001},
    {"utf16", 1200},
    {"utf8", 65001},
    {"utf_16", 1200},
    {"utf_8", 65001},
    {"visual", 28598},
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"windows-1252", 1252},
    {"windows-1253", 1253},
    {"windows-1254", 1254},
    {"windows-1255", 1255},
    {"windows-1256", 1256},
    {"windows-1257", 1257},
    {"windows-1258", 1258},
    {"windows-31j", 932},
    {"windows-874", 874},
    {"x0201", 932},
    {"x0208", 932},
    {"x0212", 932},
};
constexpr int kCharsetCount = sizeof(kCharsets) / sizeof(kCharsets[0]);
// Adding or removing a row means changing this number too, or the build stops. The check says
// nothing about order, and a row out of order can make the binary search miss its neighbours as
// well as itself.
static_assert(kCharsetCount == 165);

struct CodePageNameRow {
    unsigned int codePage;
    const char* name;
};

// The way back from code page to name, with a single preferred spelling for each code page. Every
// name here is also a key of kCharsets with the same number, so 866 gives "cp866" and that gives
// 866 again; keep this when editing either table.
const CodePageNameRow kCharsetNames[] = {
    {720, "dos-720"},
    {850, "ibm850"},
    {852, "ibm852"},
    {862, "dos-862"},
    {866, "cp866"},
    {874, "windows-874"},
    {932, "shift-jis"},
    {936, "gb2312"},
    {949, "euc-kr"},
    {950, "big5"},
    {1200, "utf-16"},
    {1250, "windows-1250"},
    {1251, "windows-1251"},
    {1252, "iso-8859-1"},
    {1253, "windows-1253"},
    {1254, "iso-8859-9"},
    {1255, "windows-1255"},
    {1256, "windows-1256"},
    {1257, "windows-1257"},
    {1258, "windows-1258"},
    {20866, "koi8-r"},
    {21866, "koi8-ru"},
    {28592, "iso-8859-2"},
    {28593, "iso-8859-3"},
    {28594, "iso-8859-4"},
    {28595, "iso-8859-5"},
    {28596, "iso-8859-6"},
    {28597, "iso-8859-7"},
    {28598, "iso-8859-8"},
    {38598, "iso-8859-8-i"},
    {50220, "iso-2022-jp"},
    {50225, "iso-2022-kr"},
    {51932, "euc-jp"},
    {52936, "hz-gb-2312"},
    {65001, "utf-8"},
};

struct LangRow {
    unsigned int lcid;
    const WCHAR* tag;
};

// Row order matters, because XeLangToLCID takes the first row that fits a shortened tag. "en"
// gives 1033 since en-US stands before the other English rows, and "zh" gives 4 since zh-Hans
// leads the Chinese ones. Sorting the table would change those answers.
const LangRow kLangs[] = {
    {1078, u"af-ZA"},
    {1052, u"sq-AL"},
    {1156, u"gsw-FR"},
    {1118, u"am-ET"},
    {1025, u"ar-SA"},
    {2049, u"ar-IQ"},
    {3073, u"ar-EG"},
    {4097, u"ar-LY"},
    {5121, u"ar-DZ"},
    {6145, u"ar-MA"},
    {7169, u"ar-TN"},
    {8193, u"ar-OM"},
    {9217, u"ar-YE"},
    {10241, u"ar-SY"},
    {11265, u"ar-JO"},
    {12289, u"ar-LB"},
    {13313, u"ar-KW"},
    {14337, u"ar-AE"},
    {15361, u"ar-BH"},
    {16385, u"ar-QA"},
    {1067, u"hy-AM"},
    {1101, u"as-IN"},
    {1068, u"az-Latn-AZ"},
    {2092, u"az-Cyrl-AZ"},
    {1133, u"ba-RU"},
    {1069, u"eu-ES"},
    {1059, u"be-BY"},
    {1093, u"bn-IN"},
    {8218, u"bs-Cyrl-BA"},
    {5146, u"bs-Latn-BA"},
    {1150, u"br-FR"},
    {1026, u"bg-BG"},
    {1109, u""},
    {1027, u"ca-ES"},
    {4, u"zh-Hans"},
    {1028, u"zh-TW"},
    {2052, u"zh-CN"},
    {3076, u"zh-HK"},
    {4100, u"zh-SG"},
    {5124, u"zh-MO"},
    {31748, u"zh-Hant"},
    {1155, u"co-FR"},
    {1050, u"hr-HR"},
    {4122, u"hr-BA"},
    {1029, u"cs-CZ"},
    {1030, u"da-DK"},
    {1164, u"gbz-AF"},
    {1125, u"div-MV"},
    {1043, u"nl-NL"},
    {2067, u"nl-BE"},
    {1033, u"en-US"},
    {2057, u"en-GB"},
    {3081, u"en-AU"},
    {4105, u"en-CA"},
    {5129, u"en-NZ"},
    {6153, u"en-IE"},
    {7177, u"en-ZA"},
    {8201, u"en-JM"},
    {9225, u"en-029"},
    {10249, u"en-BZ"},
    {11273, u"en-TT"},
    {12297, u"en-ZW"},
    {13321, u"en-PH"},
    {16393, u"en-IN"},
    {17417, u"en-MY"},
    {18441, u"en-SG"},
    {1061, u"et-EE"},
    {1080, u"fo-FO"},
    {1035, u"fi-FI"},
    {1124, u"fil-PH"},
    {1036, u"fr-FR"},
    {2060, u"fr-BE"},
    {3084, u"fr-CA"},
    {4108, u"fr-CH"},
    {5132, u"fr-LU"},
    {6156, u"fr-MC"},
    {1122, u"fy-NL"},
    {1110, u"gl-ES"},
    {1079, u"ka-GE"},
    {1031, u"de-DE"},
    {2055, u"de-CH"},
    {3079, u"de-AT"},
    {4103, u"de-LU"},
    {5127, u"de-LI"},
    {1032, u"el-GR"},
    {1135, u"kl-GL"},
    {1095, u"gu-IN"},
    {1128, u"ha-Latn-NG"},
    {1037, u"he-IL"},
    {1081, u"hi-IN"},
    {1038, u"hu-HU"},
    {1039, u"is-IS"},
    {1057, u"id-ID"},
    {1117, u"iu-Cans-CA"},
    {2141, u"iu-Latn-CA"},
    {2108, u"ga-IE"},
    {1076, u"xh-ZA"},
    {1077, u"zu-ZA"},
    {1040, u"it-IT"},
    {2064, u"it-CH"},
    {1041, u"ja-JP"},
    {1099, u"kn-IN"},
    {1087, u"kk-KZ"},
    {1107, u"kh-KH"},
    {1158, u"qut-GT"},
    {1159, u"rw-RW"},
    {1111, u"kok-IN"},
    {1042, u"ko-KR"},
    {2066, u""},
    {1088, u"ky-KG"},
    {1108, u"lo-LA"},
    {1062, u"lv-LV"},
    {1063, u"lt-LT"},
    {2087, u""},
    {2094, u"wee-DE"},
    {1134, u"lb-LU"},
    {1071, u"mk-MK"},
    {1086, u"ms-MY"},
    {2110, u"ms-BN"},
    {1100, u"ml-IN"},
    {1082, u"mt-MT"},
    {1153, u"mi-NZ"},
    {1146, u"arn-CL"},
    {1102, u"mr-IN"},
    {1148, u"moh-CA"},
    {1104, u"mn-MN"},
    {2128, u"mn-CN"},
    {1121, u"ne-NP"},
    {1044, u"nb-NO"},
    {2068, u"nn-NO"},
    {1154, u"oc-FR"},
    {1096, u"or-IN"},
    {1123, u"ps-AF"},
    {1065, u"fa-IR"},
    {1045, u"pl-PL"},
    {1046, u"pt-BR"},
    {2070, u"pt-PT"},
    {1094, u"pa-IN"},
    {1131, u"quz-BO"},
    {2155, u"quz-EC"},
    {3179, u"quz-PE"},
    {1048, u"ro-RO"},
    {1047, u"rm-CH"},
    {1049, u"ru-RU"},
    {9275, u"smn-FI"},
    {4155, u"smj-NO"},
    {5179, u"smj-SE"},
    {1083, u"se-NO"},
    {2107, u"se-SE"},
    {3131, u"se-FI"},
    {8251, u"sms-FI"},
    {6203, u"sma-NO"},
    {7227, u"sma-SE"},
    {1103, u"sa-IN"},
    {3098, u"sr-Cyrl-SP"},
    {7194, u"sr-Cyrl-BA"},
    {2074, u"sr-Latn-SP"},
    {6170, u"sr-Latn-BA"},
    {1132, u"ns-ZA"},
    {1074, u"tn-ZA"},
    {1115, u"si-LK"},
    {1051, u"sk-SK"},
    {1060, u"sl-SI"},
    {1034, u"es-ES_tradnl"},
    {2058, u"es-MX"},
    {3082, u"es-ES"},
    {4106, u"es-GT"},
    {5130, u"es-CR"},
    {6154, u"es-PA"},
    {7178, u"es-DO"},
    {8202, u"es-VE"},
    {9226, u"es-CO"},
    {10250, u"es-PE"},
    {11274, u"es-AR"},
    {12298, u"es-EC"},
    {13322, u"es-CL"},
    {14346, u"es-UY"},
    {15370, u"es-PY"},
    {16394, u"es-BO"},
    {17418, u"es-SV"},
    {18442, u"es-HN"},
    {19466, u"es-NI"},
    {20490, u"es-PR"},
    {21514, u"es-US"},
    {1072, u""},
    {1089, u"sw-KE"},
    {1053, u"sv-SE"},
    {2077, u"sv-FI"},
    {1114, u"syr-SY"},
    {1064, u"tg-Cyrl-TJ"},
    {2143, u"tmz-DZ"},
    {1097, u"ta-IN"},
    {1092, u"tt-RU"},
    {1098, u"te-IN"},
    {1054, u"th-TH"},
    {1105, u"bo-CN"},
    {2129, u"bo-BT"},
    {1055, u"tr-TR"},
    {1090, u"tk-TM"},
    {1152, u"ug-CN"},
    {1058, u"uk-UA"},
    {1070, u"wen-DE"},
    {1056, u"ur-PK"},
    {2080, u"ur-IN"},
    {1091, u"uz-Latn-UZ"},
    {2115, u"uz-Cyrl-UZ"},
    {1066, u"vi-VN"},
    {1106, u"cy-GB"},
    {1160, u"wo-SN"},
    {1157, u"sah-RU"},
    {1144, u"ii-CN"},
    {1130, u"yo-NG"},
};
static_assert(sizeof(kLangs) / sizeof(kLangs[0]) == 212);

// The second value is an LCID. Names come in two forms: with a code page after the dot, which
// XeSetLocale parses, and without one, where AnsiCodePageOf supplies it. "Malay" and "Uzbek" each
// appear twice under different LCIDs, which is no conflict because the search goes by LCID.
const CharsetRow kCrtLocales[] = {
    {"Korean_Korea.949", 1042},
    {"English_United States.1252", 1033},
    {"Japanese_Japan.932", 1041},
    {"Chinese_Taiwan.950", 1028},
    {"Chinese_People's Republic of China.936", 2052},
    {"French_France.1252", 1036},
    {"French_Canada.1252", 3084},
    {"French_Belgium.1252", 2060},
    {"French_Switzerland.1252", 4108},
    {"Czech_Czech Republic.1250", 1029},
    {"Danish_Denmark.1252", 1030},
    {"Dutch_Netherlands.1252", 1043},
    {"Dutch_Belgium.1252", 2067},
    {"English_Australia.1252", 3081},
    {"English_Canada.1252", 4105},
    {"English_New Zealand.1252", 5129},
    {"English_United Kingdom.1252", 2057},
    {"Finnish_Finland.1252", 1035},
    {"German_Germany.1252", 1031},
    {"German_Austria.1252", 3079},
    {"German_Switzerland.1252", 2055},
    {"Greek_Greece.1253", 1032},
    {"Hungarian_Hungary.1250", 1038},
    {"Icelandic_Iceland.1252", 1039},
    {"Italian_Italy.1252", 1040},
    {"Italian_Switzerland.1252", 2064},
    {"Polish_Poland.1250", 1045},
    {"Portuguese_Brazil.1252", 1046},
    {"Portuguese_Portugal.1252", 2070},
    {"Russian_Russia.1251", 1049},
    {"Slovak_Slovakia.1250", 1051},
    {"Spanish_Mexico.1252", 2058},
    {"Spanish_Spain.1252", 1034},
    {"Spanish_Guatemala.1252", 4106},
    {"Spanish_Costa Rica.1252", 5130},
    {"Spanish_Panama.1252", 6154},
    {"Spanish_Dominican Republic.1252", 7178},
    {"Spanish_Venezuela.1252", 8202},
    {"Spanish_Colombia.1252", 9226},
    {"Spanish_Peru.1252", 10250},
    {"Spanish_Argentina.1252", 11274},
    {"Spanish_Ecuador.1252", 12298},
    {"Spanish_Chile.1252", 13322},
    {"Spanish_Uruguay.1252", 14346},
    {"Spanish_Paraguay.1252", 15370},
    {"Spanish_Bolivia.1252", 16394},
    {"Spanish_El Salvador.1252", 17418},
    {"Spanish_Honduras.1252", 18442},
    {"Spanish_Nicaragua.1252", 19466},
    {"Spanish_Puerto Rico.1252", 20490},
    {"Swedish_Sweden.1252", 1053},
    {"Swedish_Finland.1252", 2077},
    {"Turkish_Turkey.1254", 1055},
    {"Vietnamese_Vietnam.1258", 1066},
    {"Bulgarian", 1026},
    {"Catalan", 1027},
    {"Norwegian", 1044},
    {"Romanian", 1048},
    {"Croatian", 1050},
    {"Albanian", 1052},
    {"Indonesian", 1057},
    {"Ukrainian", 1058},
    {"Belarusian", 1059},
    {"Slovenian", 1060},
    {"Estonian", 1061},
    {"Latvian", 1062},
    {"Basque", 1069},
    {"Georgian", 1079},
    {"Faroese", 1080},
    {"Malay", 1086},
    {"Kazakh", 1087},
    {"Uzbek", 1091},
    {"Tatar", 1092},
    {"Mongolian", 1104},
    {"Malay", 2110},
    {"Uzbek", 2115},
    {"Serbian", 3098},
    {"Lithuanian", 1063},
    {"Thai_Thailand.874", 1054},
};
static_assert(sizeof(kCrtLocales) / sizeof(kCrtLocales[0]) == 79);

// Both ends are inclusive, so a single LCID is written with low equal to high.
struct Range {
    unsigned int low, high;
};

// LCIDs for which XeChkLCID answers 1. The gaps carry meaning: 1042 lies between {1038, 1040} and
// {1043, 1046} and so gets 0, as do 1033 and 1054. Joining neighbouring ranges would change such
// answers.
const Range kDecimalComma[] = {
    {1026, 1027}, {1029, 1032}, {1034, 1036}, {1038, 1040}, {1043, 1046}, {1048, 1053},
    {1055, 1055}, {1057, 1063}, {1066, 1066}, {1069, 1069}, {1079, 1080}, {1086, 1087},
    {1091, 1092}, {1104, 1104}, {2060, 2060}, {2067, 2067}, {2110, 2110}, {2115, 2115},
    {3098, 3098},
};

// Compared as whole LCIDs, not by primary language, which is why the Arabic locales are listed one
// by one. A further regional variant needs its own entry.
const unsigned int kRightToLeft[] = {1025, 2049,  3073,  4097,  5121,  6145,  7169,  8193, 9217,
                                     10241, 11265, 12289, 13313, 14337, 15361, 16385, 1037, 1065};

// ---- Run-time locale ---------------------------------------------------------------

// ANSI code page of the run-time locale names that carry none.
unsigned int AnsiCodePageOf(unsigned int lcid) {
    // The low ten bits of an LCID are its primary language and the bits above them the
    // sublanguage: 2115 - 2048 = 67 = 0x43, the same language as 1091. Languages whose names in
    // kCrtLocales already carry a code page do not need a case here.
    switch (lcid & 0x3FF) {
    case 0x02: // Bulgarian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x3F: // Kazakh
    case 0x44: // Tatar
    case 0x50: // Mongolian
        return 1251;
    case 0x1A: // Croatian, Serbian
        // Croatian (1050) and Serbian (3098) share primary language 0x1A, so only the full LCID
        // separates the Latin code page 1250 from the Cyrillic 1251.
        return lcid == 3098 ? 1251 : 1250;
    case 0x43: // Uzbek
        // The same split for Uzbek: 2115 is the Cyrillic form and gets 1251, while 1091 is the
        // Latin one and gets 1254.
        return lcid == 2115 ? 1251 : 1254;
    case 0x18: // Romanian
    case 0x1C: // Albanian
    case 0x24: // Slovenian
        return 1250;
    case 0x25: // Estonian
    case 0x26: // Latvian
    case 0x27: // Lithuanian
        return 1257;
    default:
        return 1252;
    }
}

// "Korean_Korea.949" for (1042, 949); ".874" when the LCID has no name.
std::string CrtLabel(unsigned int lcid, unsigned int codePage) {
    std::string name;
    if (const char* row = XeGetCrtLocaleName(lcid)) {
        name = row;
        // The code page in the table name is cut off so that the caller's can replace it:
        // "French_France.1252" with 65001 becomes "French_France.65001". A name without a dot is
        // kept whole, so "Bulgarian" with 1251 becomes "Bulgarian.1251".
        size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
    }
    return name + "." + std::to_string(codePage);
}

// An LCID of 0 stands for the user's default locale. The replacement has to happen before the
// label is built, since the label is looked up by LCID.
void SetCrtLocale(unsigned int lcid, unsigned int codePage) {
    if (!lcid)
        lcid = GetUserDefaultLCID();
    std::string label = CrtLabel(lcid, codePage);
    xeport::CrtSetLocale(lcid, codePage, label.c_str());
}

} // namespace

// ---- Process settings --------------------------------------------------------------

unsigned int XeGetLocaleCP() {
    // 0 means not set. The first reader takes the system's ANSI code page and stores it, so later
    // calls return the same value until XeSetLocaleCP changes it.
    unsigned int cp = g_localeCP.load(std::memory_order_relaxed);
    if (!cp) {
        cp = GetACP();
        g_localeCP.store(cp, std::memory_order_relaxed);
    }
    return cp;
}

// Changes the code page, the lead-byte row and the run-time locale together; 0 selects the
// system's ANSI code page. An LCID already held in g_lcid is left alone, so XeGetLCID does not
// follow this call once it has stored a value.
unsigned int XeSetLocaleCP(unsigned int codePage) {
    unsigned int cp = codePage ? codePage : GetACP();
    // The result is the raw earlier setting: it is 0, not the ANSI code page, when nothing had set
    // or read the code page before.
    unsigned int previous = g_localeCP.exchange(cp, std::memory_order_relaxed);
    // The row has to be replaced here, because LeadRow searches only while the state is
    // kLeadNotMade and would otherwise keep answering for the old code page.
    g_leadRow.store(SelectLeadRow(cp), std::memory_order_relaxed);
    // The code page's own locale; one without a default LCID keeps the system's.
    unsigned int lcid = XeCPtoLCID(cp);
    // For 949 the LCID is 1042 and the label "Korean_Korea.949". For 65001 XeCPtoLCID gives 1024,
    // which is turned into 0, so a user default of 1033 leads to "English_United States.65001".
    SetCrtLocale(lcid == 1024 ? 0 : lcid, cp);
    return previous;
}

// Derived once from the locale code page, for example 949 to 1042. A code page without a default
// LCID yields 1024, which is not 0 and is therefore stored like any other answer.
unsigned int XeGetLCID() {
    unsigned int lcid = g_lcid.load(std::memory_order_relaxed);
    if (!lcid) {
        lcid = XeCPtoLCID(XeGetLocaleCP());
        g_lcid.store(lcid, std::memory_order_relaxed);
    }
    return lcid;
}

// Returns the earlier value, 0 if none was set or derived. Passing 0 clears the setting, so the
// next XeGetLCID derives it from the code page again.
unsigned int XeSetLCID(unsigned int lcid) {
    // The layer converts the clipboard's 8-bit text in the application's locale.
    xeport::SetApplicationLocale(lcid);
    return g_lcid.exchange(lcid, std::memory_order_relaxed);
}

// Switches only the run-time locale: g_localeCP, g_lcid and the lead-byte row keep their values.
// "ko" becomes 1042 and then "Korean_Korea.949", with 949 read from the name; "bg" becomes 1026
// and "Bulgarian", which has no dot, so AnsiCodePageOf supplies 1251. A tag that matches no
// language ends in the system's default.
unsigned int XeSetLocale(const WCHAR* tag) {
    unsigned int lcid = XeLangToLCID(tag);
    const char* name = XeGetCrtLocaleName(lcid);
    if (name) {
        const char* dot = std::strrchr(name, '.');
        unsigned int cp = dot ? (unsigned int)std::atoi(dot + 1) : AnsiCodePageOf(lcid);
        xeport::CrtSetLocale(lcid, cp, name);
    } else {
        // The system's default locale.
        SetCrtLocale(0, GetACP());
    }
    // Reports the process code page, not the one just given to the run-time locale. It is read
    // without the GetACP fallback, so it is 0 while no code page has been set or asked for.
    return g_localeCP.load(std::memory_order_relaxed);
}

// ---- Lead bytes and the run-time locale -----------------------------------------------

int XeIsLeadByte(int c) {
    int row = LeadRow();
    if (row < 0)
        return 0;
    const LeadByteRow& r = kLeadBytes[row];
    // A char with its high bit set may arrive sign-extended: -127 masked with 0xFF is 0x81, which
    // the unsigned ranges can match. Without the mask such lead bytes would be missed.
    unsigned int b = (unsigned int)c & 0xFF;
    for (unsigned int i = 0; i < r.count; ++i)
        if (b >= r.ranges[2 * i] && b <= r.ranges[2 * i + 1])
            return 1;
    return 0;
}

// Goes by the row alone, so it tells a caller whether the current code page can contain two-byte
// characters before any text is examined.
int XeHasLeadBytes() { return LeadRow() >= 0 ? 1 : 0; }

// Asks the run-time locale, whereas XeIsLeadByte follows the process code page. The two can differ
// after XeSetLocale, which changes only the former.
int xe_ismbblead(int c) { return xeport::CrtIsLeadByte(c & 0xFF) ? 1 : 0; }

WCHAR XeGetDecimalPoint() { return xeport::CrtDecimalPoint(); }

// ---- Tables ---------------------------------------------------------------------------

int XeChkLCID(unsigned int lcid) {
    // Question and answer travel in one 64-bit word, so a thread can never pair one call's LCID
    // with another call's answer. Splitting them into two atomics would lose that.
    uint64_t cached = g_chkCache.load(std::memory_order_relaxed);
    // Bit 33 is needed because the word starts as 0: without it, a first question about LCID 0
    // would look like a hit although nothing had been computed.
    if ((cached >> 33) && (uint32_t)cached == lcid)
        return (int)((cached >> 32) & 1);
    int answer = 0;
    for (const Range& r : kDecimalComma)
        if (lcid >= r.low && lcid <= r.high)
            answer = 1;
    // For 1036, which lies in {1034, 1036}, the stored word is 0x40C with bits 32 and 33 set:
    // 0x30000040C. Only the latest question is remembered, so alternating between two LCIDs scans
    // the ranges each time.
    g_chkCache.store((uint64_t)lcid | ((uint64_t)answer << 32) | (1ull << 33),
                     std::memory_order_relaxed);
    return answer;
}

// 1024 is the answer for a code page without a default locale, the Unicode ones included.
// XeSetLocaleCP tests for exactly this value, so the two must change together.
unsigned int XeCPtoLCID(unsigned int codePage) {
    switch (codePage) {
    case 874: return 1054;
    case 932: return 1041;
    case 936: return 2052;
    case 949: return 1042;
    case 950: return 3076;
    case 1250: return 1091;
    case 1251: return 1058;
    case 1252: return 1033;
    case 1253: return 1032;
    case 1254: return 1055;
    case 1255: return 1037;
    case 1256: return 5121;
    case 1257: return 2087;
    case 1258: return 1066;
    default: return 1024;
    }
}

// The result is never null: an LCID missing from the table gives "en". It points to static text,
// which the caller must not free.
const WCHAR* XeLCIDToLang(unsigned int lcid) {
    for (const LangRow& r : kLangs)
        if (r.lcid == lcid)
            return r.tag;
    return u"en";
}

// Matches the whole tag or a leading part that ends at a hyphen, and returns 1024 if nothing fits.
// "sr-Latn" finds sr-Latn-SP, 2074, while "e" fits nothing because a letter follows it in each
// candidate.
unsigned int XeLangToLCID(const WCHAR* tag) {
    int n = xe_strlenW(tag);
    if (n == 0)
        return 1024; // an empty tag names no language (it would match the rows without a tag)
    for (const LangRow& r : kLangs) {
        // The length test ensures that r.tag[n] below is at most the row's terminator and never
        // beyond it.
        if (xe_strnicmpW(r.tag, tag, n) != 0 || xe_strlenW(r.tag) < n)
            continue;
        // The next character decides whether the match is complete. For "es-ES" the earlier row
        // es-ES_tradnl has an underscore there and is passed over, so the search goes on to 3082.
        if (r.tag[n] == 0 || r.tag[n] == u'-')
            return r.lcid;
    }
    return 1024;
}

// Folds related encodings into one representative: 20866 and 28595 both give 1251, and 51932 gives
// 932. The Unicode family collapses to 65001, the value ConversionCP tests for, and an unlisted
// number gives 1252.
unsigned int xe_activecodepage(unsigned int codePage) {
    switch (codePage) {
    case 708: case 720: case 862: case 1256: case 28596: return 1256;
    case 852: return 852;
    case 866: return 866;
    case 874: return 874;
    case 932: case 50220: case 50221: case 50222: case 50932: case 51932: return 932;
    case 936: case 52936: return 936;
    case 949: case 50225: case 50949: case 51949: return 949;
    case 950: return 950;
    case 1200: case 1201: case 65000: case 65001: return 65001;
    case 1250: case 28592: return 1250;
    case 1251: case 20866: case 21866: case 28595: return 1251;
    case 1253: case 28597: return 1253;
    case 1254: case 28593: return 1254;
    case 1255: case 28598: case 38598: return 1255;
    case 1257: case 28594: return 1257;
    case 1258: return 1258;
    default: return 1252;
    }
}

// Works on the folded code page, so 28595 gets 204 just as 1251 does. An unknown code page folds
// to 1252 and gets 0; the default of 1 is reached by those that fold to themselves without a case
// here, such as 852, 866 and 65001.
int xe_getcharset(unsigned int codePage) {
    switch (xe_activecodepage(codePage)) {
    case 874: return 222;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1250: return 238;
    case 1251: return 204;
    case 1252: return 0;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    default: return 1;
    }
}

// Binary search over kCharsets with lo and hi both kept as open candidates; returns 0 for a name
// that is not there. It relies on the table being sorted by the same comparison it uses.
unsigned int xe_findcodepageA(const char* name) {
    int lo = 0, hi = kCharsetCount - 1;
    // Stopping at neighbours is what makes the loop end, as mid is assigned without adding or
    // subtracting 1. With lo 3 and hi 4, mid would be 3 again and nothing would move.
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        int c = xe_stricmpA(kCharsets[mid].name, name);
        if (c == 0)
            return kCharsets[mid].codePage;
        if (c > 0)
            hi = mid;
        else
            lo = mid;
    }
    // Inside the loop mid lies strictly between lo and hi, so the first and last rows of the table
    // are never compared there. These two final tests are what find them.
    if (xe_stricmpA(kCharsets[lo].name, name) == 0)
        return kCharsets[lo].codePage;
    if (xe_stricmpA(kCharsets[hi].name, name) == 0)
        return kCharsets[hi].codePage;
    return 0;
}

// Lets a caller list the table by counting up from 0 until null comes back. codePage may be null,
// and it is left unwritten when the index is out of range.
const char* XeCharsetNameAt(int index, unsigned int* codePage) {
    if (index < 0 || index >= kCharsetCount)
        return nullptr;
    if (codePage)
        *codePage = kCharsets[index].codePage;
    return kCharsets[index].name;
}

// The buffer is for 32 characters and a terminator. The longest key in kCharsets,
// "iso_646.irv:1991", has 16, so a longer key added to the table would need this limit kept in
// mind.
unsigned int xe_findcodepageW(const WCHAR* name) {
    char narrow[33];
    xe_wide2ascii(narrow, name, 32);
    return xe_findcodepageA(narrow);
}

// Never returns null: a code page without a row is reported as "ASCII", so a caller cannot tell an
// unknown number from the result being absent.
const char* xe_findcharset(unsigned int codePage) {
    for (const CodePageNameRow& r : kCharsetNames)
        if (r.codePage == codePage)
            return r.name;
    return "ASCII";
}

int xe_isrtllang(unsigned int lcid) {
    for (unsigned int r : kRightToLeft)
        if (r == lcid)
            return 1;
    return 0;
}

// Null means the LCID has no run-time name. CrtLabel then builds a label from the code page alone,
// and XeSetLocale falls back to the system's default.
const char* XeGetCrtLocaleName(unsigned int lcid) {
    for (const CharsetRow& r : kCrtLocales)
        if (r.codePage == lcid)
            return r.name;
    return nullptr;
}

// ---- Conversions ------------------------------------------------------------------------

namespace {

// The code page a conversion uses: 0 is the locale code page and the Unicode
// family is UTF-8.
unsigned int ConversionCP(unsigned int codePage) {
    // Zero must be resolved first, since the locale code page may itself belong to the Unicode
    // family and then has to become UTF-8 below.
    if (!codePage)
        codePage = XeGetLocaleCP();
    // Folding serves only as a test here. 1200 becomes 65001 because these conversions work on
    // 8-bit text, but 28592 stays 28592; using its folded value, 1250, would decode some bytes as
    // different characters.
    return xe_activecodepage(codePage) == 65001 ? 65001u : codePage;
}

} // namespace

// Returns the number of units without the terminator, or 0 on failure. With out null and outChars
// 0 it only measures. Otherwise out needs room for outChars + 1 units, because the terminator goes
// after the converted text.
int XeToUnicode(WCHAR* out, int outChars, const char* in, int inBytes, unsigned int codePage) {
    // A size of 0 asks MultiByteToWideChar for the required length. With a real buffer that length
    // would then be used as the index of the terminator, so this case leaves first.
    if (outChars == 0 && out)
        return 0;
    int n = MultiByteToWideChar(ConversionCP(codePage), 0, in, inBytes, out, outChars);
    if (n <= 0)
        return 0;
    if (out)
        out[n] = 0;
    return n;
}

// The counterpart of XeToUnicode with the same contract, counted in bytes: out needs outBytes + 1,
// and a null out with size 0 measures.
int XeToAscii(char* out, int outBytes, const WCHAR* in, int inChars, unsigned int codePage) {
    if (outBytes == 0 && out)
        return 0;
    // The last two arguments, a replacement character and a flag for its use, stay null because
    // the Windows call requires that for UTF-8.
    int n = WideCharToMultiByte(ConversionCP(codePage), 0, in, inChars, out, outBytes, nullptr,
                                nullptr);
    if (n <= 0)
        return 0;
    if (out)
        out[n] = 0;
    return n;
}

// Converts by way of UTF-16 and returns the bytes written without the terminator. A negative n
// means null-terminated input. The input is read completely before out is written.
int Xe_ConvCodePage(char* out, const char* in, int n, unsigned int fromCodePage,
                    unsigned int toCodePage) {
    if (!in || !out)
        return 0;
    if (n < 0)
        n = xe_strlenA(in);
    // n units are enough, as no character takes more UTF-16 units than input bytes; a four-byte
    // UTF-8 sequence makes two. If all n are filled, XeToUnicode's terminator lands on the
    // string's own one.
    std::u16string wide((size_t)n, u'\0');
    int chars = n ? XeToUnicode(wide.data(), n, in, n, fromCodePage) : 0;
    if (chars <= 0) {
        out[0] = 0;
        return 0;
    }
    // The limit is one and a half times the input: ten bytes of 949 text can be five syllables,
    // which take fifteen bytes in UTF-8. out must hold n + n / 2 bytes and the terminator.
    int bytes = XeToAscii(out, n / 2 + n, wide.data(), chars, toCodePage);
    // A failed conversion leaves an empty string, so out is terminated on every path that has
    // valid pointers.
    if (bytes <= 0)
        out[0] = 0;
    return bytes;
}
