// The XML stream is written straight out without a document tree; here the bytes
// are compared with the tree the same datasets build (SaveDataXml2 into a document,
// written by the document writer), over random datasets in every mode, in UTF-8
// and in one-byte and double-byte code pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Xe_CodePage.h"
#include "Xe_DataStream.h"
#include "Xe_DateTime.h"
#include "Xe_XmlDOM.h"
#include "xe_ds_test.h"

namespace {

struct Rng {
    uint32_t state;
    int Next(int n) {
        state = state * 214013u + 2531011u;
        return (int)(((state >> 16) & 0x7FFF) % (uint32_t)n);
    }
    bool Chance(int percent) { return Next(100) < percent; }
};

// The stream as the document tree of the same content writes it.
int TreeSave(const Xe_VariableList& vars, Xe_DatasetList& list, Xe_Buffer& out, unsigned cp,
             const WCHAR* encoding, int mode, int lcid) {
    out.Empty();
    if (cp == 0) cp = XeGetLocaleCP();
    Xe_XmlDOM doc(cp);
    Xe_DOMElement decl;
    decl.SetKind(XE_DOM_DECL);
    decl.SetTag(u"xml");
    decl.AddAttrStr(Xe_WString(u"version"), Xe_WString(u"1.0"), 1);
    const char* charset = xe_findcharset(cp);
    decl.AddAttrStr(Xe_WString(u"encoding"),
                    encoding ? Xe_WString(encoding) : Xe_WString(charset ? charset : ""), 1);
    doc.Add(decl);
    Xe_DOMElement root;
    root.SetTag(u"root");
    root.SetKind(XE_DOM_ELEMENT);
    if (vars.Count() > 0) {
        Xe_DOMElement holder;
        vars.SaveXml(holder, 0);
        for (int i = 0; i < holder.GetChildCount(); ++i)
            root.AddChildElement(*holder.GetChildItem(i));
    }
    for (int i = 0; i < list.Count(); ++i)
        if (const Xe_Dataset* d = list.GetItem(i))
            if (d->SaveDataXml2(root, 0, mode, lcid) < 0) return -1;
    if (root.GetChildCount() == 0) root.SetKind(XE_DOM_EMPTY);
    doc.Add(root);
    if (!doc.SaveXML(out, 1, cp)) return -1;
    return out.GetLength();
}

const WCHAR* const kTexts[] = {u"plain",
                               u"",
                               u"a<b>&c",
                               u"q\"uote",
                               u"ap'os \"both\"",
                               u"tab\there",
                               u"cr\r\nlf",
                               u" lead trail ",
                               u"caf\u00e9",
                               u"\ud55c\uae00",
                               u"\U0001F600 pair",
                               u"end high \xD83D",
                               u"\xDE00 low first",
                               u"]]>"};

Xe_WString RandomText(Rng& g) {
    if (g.Chance(3)) return Xe_WString(u"nul\0inside", 10); // the output ends at its first null
    Xe_WString s(kTexts[g.Next((int)(sizeof(kTexts) / sizeof(kTexts[0])))]);
    if (g.Chance(20)) s += kTexts[g.Next((int)(sizeof(kTexts) / sizeof(kTexts[0])))];
    return s;
}

Xe_Variant RandomValue(Rng& g, int type) {
    if (g.Chance(15)) return Xe_Variant();
    switch (type) {
    case XE_COL_INT:
        return Xe_Variant((LONG)(g.Next(20001) - 10000));
    case XE_COL_DECIMAL:
        return Xe_Variant((g.Next(4001) - 2000) / 8.0);
    case XE_COL_CURRENCY: {
        Xe_Variant v;
        v.SetCurrency((g.Next(100000) - 500) / 100.0);
        return v;
    }
    case XE_COL_DATE: {
        Xe_DateTime d;
        d.SetDateTime(g.Chance(50) ? u"2024-02-29 13:45:07" : u"1999-12-31");
        Xe_Variant v;
        v.Set(d);
        return v;
    }
    case XE_COL_BLOB: {
        Xe_Buffer b;
        const int n = g.Next(7);
        for (int i = 0; i < n; ++i) {
            const BYTE c = (BYTE)g.Next(256);
            b.Append(&c, 1);
        }
        Xe_Variant v;
        v.SetBinary(b);
        return v;
    }
    default:
        return Xe_Variant(RandomText(g));
    }
}

const int kTypes[] = {XE_COL_STRING, XE_COL_INT,  XE_COL_DECIMAL, XE_COL_CURRENCY,
                      XE_COL_DATE,   XE_COL_BLOB, XE_COL_LONG,    XE_COL_CHAR};
const int kFlags[] = {1, 0x11, 0x21, 0x31, 0x41, 0x51, 0x61, 0x81, 0};

void RandomDataset(Rng& g, Xe_Dataset& d, int index) {
    const WCHAR* ids[] = {u"", u"D", u"a&b", u"quo\"te"};
    d.SetId(ids[index % 4]);
    const int consts = g.Next(3);
    for (int k = 0; k < consts; ++k) {
        const WCHAR name[3] = {u'k', (WCHAR)(u'0' + k), 0};
        d.AddConstColumn(name, RandomValue(g, kTypes[g.Next(6)]));
    }
    const int cols = g.Chance(10) ? 0 : 1 + g.Next(6);
    std::vector<int> types;
    for (int k = 0; k < cols; ++k) {
        const WCHAR name[3] = {u'c', (WCHAR)(u'0' + k), 0};
        const int type = kTypes[g.Next(8)];
        types.push_back(type);
        d.AddColumn(name, type, (short)(1 + g.Next(300)), kFlags[g.Next(9)]);
    }
    const int rows = g.Next(8);
    for (int r = 0; r < rows; ++r) {
        const int at = d.AppendRow(0);
        for (int k = 0; k < cols; ++k) {
            const Xe_Variant v = RandomValue(g, types[(size_t)k]);
            d.SetColumn(at, k, &v);
        }
    }
    if (cols > 0 && g.Chance(70)) {
        d.SetUpdate(1);
        for (int step = g.Next(6); step > 0; --step) {
            const int n = d.GetRowCountNF();
            const int op = g.Next(3);
            if (op == 0 && n > 0) {
                const int k = g.Next(cols);
                const Xe_Variant v = RandomValue(g, types[(size_t)k]);
                d.SetColumn(g.Next(n), k, &v);
            } else if (op == 1 && n > 0) {
                d.DeleteRow(g.Next(n));
            } else {
                const int at = d.AppendRow(1);
                const int k = g.Next(cols);
                const Xe_Variant v = RandomValue(g, types[(size_t)k]);
                d.SetColumn(at, k, &v);
            }
        }
    }
}

std::string Bytes(const Xe_Buffer& b) {
    return b.GetLength() > 0 ? std::string((const char*)b.GetPtr(0), (size_t)b.GetLength())
                             : std::string();
}

} // namespace

TEST(XmlStreamDirect, WritesTheBytesOfTheTree) {
    struct Target {
        unsigned cp;
        const WCHAR* encoding;
    } const targets[] = {{65001, nullptr}, {1252, nullptr}, {949, u"euc-kr"}, {65001, u"UTF-8"}};
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        Rng g{seed};
        Xe_VariableList vars;
        if (g.Chance(60)) vars.AddVariable(u"user", Xe_Variant(RandomText(g)));
        if (g.Chance(40)) vars.AddVariable(u"n", Xe_Variant((LONG)seed));
        Xe_DatasetList list;
        const int count = g.Next(4);
        for (int i = 0; i < count; ++i) {
            Xe_Dataset d;
            RandomDataset(g, d, i);
            list.AddDataset(d.m_strId, &d);
        }
        const Target& t = targets[seed % 4];
        for (int mode : {0, 1, 2})
            for (int lcid : {-1, 1031}) {
                Xe_Buffer direct, tree;
                const int r = XeXmlStreamSave2(vars, list, direct, t.cp, t.encoding, mode, lcid);
                const int want = TreeSave(vars, list, tree, t.cp, t.encoding, mode, lcid);
                ASSERT_EQ(r, want) << "seed " << seed << " mode " << mode << " lcid " << lcid;
                ASSERT_EQ(Bytes(direct), Bytes(tree))
                    << "seed " << seed << " mode " << mode << " lcid " << lcid;
            }
    }
}

TEST(XmlStreamDirect, EmptyListsAndDatasets) {
    Xe_VariableList none;
    Xe_DatasetList empty;
    Xe_Buffer direct, tree;
    ASSERT_EQ(XeXmlStreamSave2(none, empty, direct, 65001, nullptr, 0, -1),
              TreeSave(none, empty, tree, 65001, nullptr, 0, -1));
    EXPECT_EQ(Bytes(direct), Bytes(tree));
    EXPECT_NE(Bytes(direct).find("<root/>"), std::string::npos);
    Xe_Dataset bare;
    bare.SetId(u"B");
    empty.AddDataset(u"B", &bare);
    ASSERT_EQ(XeXmlStreamSave2(none, empty, direct, 65001, nullptr, 1, -1),
              TreeSave(none, empty, tree, 65001, nullptr, 1, -1));
    EXPECT_EQ(Bytes(direct), Bytes(tree));
    EXPECT_NE(Bytes(direct).find("<dataset id=\"B\"/>"), std::string::npos);
}
