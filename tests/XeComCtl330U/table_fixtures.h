// Helpers of the component library's tests: texts for messages, the comparison of two
// member rows word by word, member pointers included, and a parent form that records
// what its components report.
#pragma once

#include <xeport/utf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_WString.h"

namespace xecomtest {

inline std::string U8(const WCHAR* s) {
    return xeport::Utf16ToUtf8(std::u16string(s ? s : u""));
}
inline std::string U8(const Xe_WString& s) {
    const WCHAR* p = s;
    return U8(p);
}

// A property row of dispatch id -1 without arguments.
inline _EXPR_OBJPROP_INFO PropRow(const WCHAR* name, Xe_Object::Xe_PropGetter getter,
                                  Xe_Object::Xe_PropSetter setter, int kind, const WCHAR* choices,
                                  const WCHAR* defaultText, const WCHAR* description, int group) {
    _EXPR_OBJPROP_INFO row{{},   getter,  setter,      -1, 0,           0,
                           kind, choices, defaultText, 0,  description, group};
    for (int i = 0; name[i] && i < XE_EXPR_NAME_LEN - 1; ++i) row.name[i] = name[i];
    return row;
}

// An expected row served by accessors its component's row makes from a field (they
// have no name to compare with): the built row has a getter and a setter of its own.
struct RowMade {};
constexpr int kRowMade = 0x524d;
inline _EXPR_OBJPROP_INFO PropRow(const WCHAR* name, RowMade, int kind, const WCHAR* choices,
                                  const WCHAR* defaultText, const WCHAR* description, int group) {
    _EXPR_OBJPROP_INFO row = PropRow(name, nullptr, nullptr, kind, choices, defaultText,
                                     description, group);
    row.reserved1 = kRowMade;
    return row;
}

// A null text and the empty text are different rows: a row that leaves a text null
// was not written as the descriptions give it.
inline void ExpectSameText(const char* field, const WCHAR* expected, const WCHAR* built) {
    EXPECT_EQ(expected == nullptr, built == nullptr) << field << " null";
    EXPECT_EQ(U8(expected), U8(built)) << field;
}

inline void ExpectSameRow(const _EXPR_OBJPROP_INFO& e, const _EXPR_OBJPROP_INFO& b) {
    SCOPED_TRACE("property " + U8(e.name));
    EXPECT_EQ(U8(e.name), U8(b.name));
    if (e.reserved1 == kRowMade) {
        EXPECT_TRUE(b.getter != nullptr && b.setter != nullptr) << "made by its row";
        EXPECT_EQ(0, b.reserved1);
    } else {
        EXPECT_TRUE(e.getter == b.getter) << "getter";
        EXPECT_TRUE(e.setter == b.setter) << "setter";
        EXPECT_EQ(e.reserved1, b.reserved1);
    }
    EXPECT_EQ(e.id, b.id) << "dispatch id";
    EXPECT_EQ(e.index, b.index) << "index";
    EXPECT_EQ(e.valueKind, b.valueKind) << "kind";
    ExpectSameText("choices", e.choices, b.choices);
    ExpectSameText("default", e.defaultText, b.defaultText);
    EXPECT_EQ(e.reserved2, b.reserved2);
    ExpectSameText("description", e.description, b.description);
    EXPECT_EQ(e.group, b.group) << "group";
}

inline void ExpectSameRow(const _EXPR_OBJMETHOD_INFO& e, const _EXPR_OBJMETHOD_INFO& b) {
    SCOPED_TRACE("method " + U8(e.name));
    EXPECT_EQ(U8(e.name), U8(b.name));
    EXPECT_TRUE(e.method == b.method) << "method";
    EXPECT_EQ(e.id, b.id) << "id";
    EXPECT_EQ(e.argCount, b.argCount) << "arguments";
    EXPECT_EQ(e.valueFlag, b.valueFlag) << "returns a value";
    ExpectSameText("usage", e.usage, b.usage);
}

inline void ExpectSameRow(const _EXPR_OBJEVENT_INFO& e, const _EXPR_OBJEVENT_INFO& b) {
    SCOPED_TRACE("event " + U8(e.name));
    EXPECT_EQ(U8(e.name), U8(b.name));
    EXPECT_EQ(e.eventNo, b.eventNo) << "event number";
    EXPECT_EQ(e.argWord, b.argWord);
    EXPECT_EQ(e.secondWord, b.secondWord);
    ExpectSameText("usage", e.usage, b.usage);
    EXPECT_EQ(e.group, b.group) << "group";
}

// Rows as a table holds them after its first use: sorted by the script library's sort.
template <class Row> std::vector<Row> Sorted(std::vector<Row> rows, int (*sort)(Row*, int)) {
    sort(rows.data(), (int)rows.size());
    return rows;
}

// A parent form that keeps each report: its code, its arguments and its text.
class ReportForm : public Xe_Form {
public:
    struct Report {
        int code;
        std::vector<std::string> args;
        std::string text;
    };
    int IsSystemLogMode() override { return log; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            Report r{m->GetCode(), {}, {}};
            for (int a = 0; a < m->GetArgCount(); ++a) {
                const Xe_WString* arg = m->GetArg(a);
                r.args.push_back(arg ? U8(*arg) : std::string());
            }
            Xe_WString text;
            Xe_MsgView().GetMsgStr(1252, text, m, 0, u':', 0, u'"');
            r.text = U8(text);
            reports.push_back(r);
        }
    }
    int log = 1;
    std::vector<Report> reports;
};

} // namespace xecomtest
