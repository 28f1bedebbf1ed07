// Helpers of the XML stream tests and fuzz target: random datasets, the stream as
// the document tree writes and reads it (the forms the direct writer and reader
// must match), and a text of everything a read leaves in the lists.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace xe_xml_stream_test {

// Seeded random lists go in, and text that can be compared comes out. RandomLists passes one Rng
// by reference through RandomDataset, RandomValue and RandomText, so the order of the draws fixes
// the content, and a draw added or removed changes what follows it for the same seed. TreeSave and
// TreeLoad give the reference result by way of Xe_XmlDOM, and Describe flattens the lists so that
// two reads can be compared as strings. StreamRead instead drives the SAX reader over a text held
// in memory.
struct Rng {
    uint32_t state;
    int Next(int n) {
        state = state * 214013u + 2531011u;
        // Bits 16 to 30 of the new state are the draw, so it is at most 32767 before the
        // remainder; n must be above zero. From state 1 the state becomes 2745024, the draw is 41,
        // and Next(10) gives 1.
        return (int)(((state >> 16) & 0x7FFF) % (uint32_t)n);
    }
    bool Chance(int percent) { return Next(100) < percent; }
};

// The stream as the document tree of the same content writes it.
inline int TreeSave(const Xe_VariableList& vars, Xe_DatasetList& list, Xe_Buffer& out, unsigned cp,
                    const WCHAR* encoding, int mode, int lcid) {
    out.Empty();
    // Resolved before anything uses it, so that the document, the charset name and the saved bytes
    // agree on one code page.
    if (cp == 0) cp = XeGetLocaleCP();
    Xe_XmlDOM doc(cp);
    Xe_DOMElement decl;
    decl.SetKind(XE_DOM_DECL);
    decl.SetTag(u"xml");
    decl.AddAttrStr(Xe_WString(u"version"), Xe_WString(u"1.0"), 1);
    const char* charset = xe_findcharset(cp);
    // A given encoding changes only the name in the declaration; the bytes are still written in
    // cp. Without one the name comes from cp, or is empty when no charset is found.
    decl.AddAttrStr(Xe_WString(u"encoding"),
                    encoding ? Xe_WString(encoding) : Xe_WString(charset ? charset : ""), 1);
    doc.Add(decl);
    Xe_DOMElement root;
    root.SetTag(u"root");
    root.SetKind(XE_DOM_ELEMENT);
    if (vars.Count() > 0) {
        // The variables are saved under a throwaway element, and only its children are put under
        // the root, so the holder itself does not appear in the output.
        Xe_DOMElement holder;
        vars.SaveXml(holder, 0);
        for (int i = 0; i < holder.GetChildCount(); ++i)
            root.AddChildElement(*holder.GetChildItem(i));
    }
    for (int i = 0; i < list.Count(); ++i)
        if (const Xe_Dataset* d = list.GetItem(i))
            if (d->SaveDataXml2(root, 0, mode, lcid) < 0) return -1;
    // A root without children must change its kind to be written as <root/>, the form the test for
    // empty lists looks for.
    if (root.GetChildCount() == 0) root.SetKind(XE_DOM_EMPTY);
    doc.Add(root);
    if (!doc.SaveXML(out, 1, cp)) return -1;
    return out.GetLength();
}

// Gives the first match in list order, or nullptr. The kind is tested as well as the name, so a
// declaration or another node tagged like the root is passed over. The result points into the list
// and is valid only as long as the list is.
inline const Xe_DOMElement* FindTop(const Xe_DOMElemList& list, const WCHAR* name) {
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_DOMElement* e = list.GetItem(i);
        if (e && (e->GetKind() == XE_DOM_ELEMENT || e->GetKind() == XE_DOM_EMPTY ||
                  e->GetKind() == XE_DOM_TEXTELEM) &&
            xe_stricmp2W(e->GetTag(), name) == 0)
            return e;
    }
    return nullptr;
}

// The stream as read from its document tree.
inline int TreeLoad(Xe_VariableList& variables, Xe_DatasetList& datasets, const Xe_Buffer& in,
                    unsigned int& codePage) {
    // Cleared before anything can fail, so a result of -1 leaves both lists empty rather than
    // holding old content.
    variables.Clear();
    datasets.Clear();
    // The locale's code page stands whenever no declaration names a known one, and also when the
    // document fails to load.
    codePage = XeGetLocaleCP();
    Xe_XmlDOM doc;
    if (Xe_XmlDOM::IsBin(in)) {
        if (doc.LoadBin(in) < 0) return -1;
    } else if (!doc.LoadXML(in)) {
        return -1;
    }
    for (int i = 0; i < doc.Count(); ++i) {
        const Xe_DOMElement* e = doc.GetItem(i);
        if (e && e->GetKind() == XE_DOM_DECL && xe_stricmp2W(e->GetTag(), u"xml") == 0) {
            const Xe_WString& enc = e->GetAttrStr(u"encoding");
            if (!enc.IsEmpty())
                if (const unsigned cp = xe_findcodepageW(enc)) codePage = cp;
            // Only the first xml declaration counts, even if it names no encoding: with <?xml
            // version="1.0"?><?xml encoding="euc-kr"?> the locale's code page stays.
            break;
        }
    }
    const Xe_DOMElement* root = FindTop(doc, u"root");
    // A missing or childless root is an error, while a root that has children but no dataset gives
    // 0.
    if (!root || root->GetChildCount() == 0) return -1;
    const int params = root->FindChildItem(u"params", 0);
    if (params >= 0) variables.LoadXml(*root->GetChildItem(params), 1);
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const Xe_DOMElement* e = root->GetChildItem(i);
        // Only the tag is tested here, not the kind as in FindTop, so an instruction or a DOCTYPE
        // tagged dataset is loaded as well.
        if (!e || xe_stricmp2W(e->GetTag(), u"dataset") != 0) continue;
        // A new dataset for each element, so no columns or rows carry over from the one before.
        Xe_Dataset scratch;
        scratch.LoadDataXml2(*e, 1, -1);
        datasets.AddDataset(scratch.m_strId, &scratch);
    }
    return datasets.Count();
}

inline void Put(std::string& out, const Xe_WString& s) {
    out += '[';
    const WCHAR* p = s;
    // Goes by the length and not to a terminator, so a null inside the text shows as \0000. The
    // backslash is escaped too, which keeps a real one apart from an escape.
    for (int i = 0; i < s.GetLength(); ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\') {
            out += (char)p[i];
        } else {
            // A 16-bit unit takes a backslash, four digits and the terminator, six bytes in all; é
            // becomes \00e9.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\%04x", (unsigned)p[i]);
            out += hex;
        }
    }
    out += ']';
}

inline void Put(std::string& out, long long n) {
    out += std::to_string(n);
    // The blank keeps neighbouring numbers apart: 1 and 23 would otherwise read the same as 12 and
    // 3.
    out += ' ';
}

inline void Put(std::string& out, const Xe_Variant* v) {
    if (!v) {
        out += "<none>";
        return;
    }
    // The type goes first, so values of different types with the same text still differ. A null
    // value leaves only its type, which keeps it apart from a missing one.
    Put(out, (long long)v->vt);
    if (v->vt == XE_VAR_BLOB) {
        const Xe_Buffer* b = v->GetConstBinary();
        if (b && b->GetLength() > 0) out.append((const char*)b->GetPtr(0), (size_t)b->GetLength());
    } else if (v->vt == XE_VAR_DECIMAL) {
        // The bits are compared instead of a printed form, so that 0 and -0 differ and rounding
        // cannot hide a difference.
        const double d = v->ToDouble();
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        Put(out, (long long)bits);
    } else if (v->vt != XE_VAR_NULL) {
        Put(out, v->ToString());
    }
}

// Everything a read leaves in the lists, as text.
inline std::string Describe(const Xe_VariableList& vars, Xe_DatasetList& list) {
    std::string out;
    Put(out, (long long)vars.Count());
    for (int i = 0; i < vars.Count(); ++i) {
        const Xe_Variable* v = vars.GetItem(i);
        if (!v) continue;
        Put(out, v->m_strId);
        Put(out, &v->m_varValue);
    }
    Put(out, (long long)list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_Dataset* d = list.GetItem(i);
        out += "\nds ";
        if (!d) continue;
        Put(out, d->m_strId);
        Put(out, (long long)d->GetCurrentCodePage());
        Put(out, (long long)d->m_nNumberLCID);
        Put(out, (long long)d->GetInsertCount());
        Put(out, (long long)d->GetConstCount());
        for (int k = 0; k < d->GetConstCount(); ++k) {
            Put(out, d->GetConstColID(k));
            Put(out, d->GetConstColumn(k));
        }
        const Xe_ColList& cols = d->GetColList();
        Put(out, (long long)cols.Count());
        for (int k = 0; k < cols.Count(); ++k) {
            const Xe_ColInfo& c = cols[k];
            Put(out, c.m_strId);
            Put(out, (long long)c.m_nType);
            Put(out, (long long)c.m_nSize);
            Put(out, (long long)c.m_nFlags);
            Put(out, (long long)c.m_nGroupSumm);
            Put(out, (long long)c.m_nOrgIdx);
            Put(out, c.m_strSumText);
            Put(out, c.m_strMapValue);
            Put(out, c.m_strBindColId);
        }
        Put(out, (long long)d->GetRowCountNF());
        for (int r = 0; r < d->GetRowCountNF(); ++r) {
            out += "\nrow ";
            Put(out, (long long)d->GetRowTypeNF(r));
            Put(out, (long long)d->GetOrgIdxNF(r));
            for (int k = 0; k < cols.Count(); ++k) Put(out, d->GetColumnNF(r, k));
        }
        Put(out, (long long)d->GetOrgBuffCount());
        for (int r = 0; r < d->GetOrgBuffCount(); ++r) {
            out += "\norg ";
            Put(out, (long long)d->GetOrgBuffType(r));
            for (int k = 0; k < cols.Count(); ++k) Put(out, d->GetOrgBuffColumn(r, k));
        }
    }
    // The originals' places show in a save that carries the changes.
    Xe_Buffer saved;
    // Always UTF-8, whatever code page the lists were read in, so that the text depends on the
    // lists alone.
    XeXmlStreamSave2(vars, list, saved, 65001, nullptr, 1, -1);
    out += "\nsaved ";
    if (saved.GetLength() > 0) out.append((const char*)saved.GetPtr(0), (size_t)saved.GetLength());
    return out;
}

// Markup, both quotes, blanks at the ends, line breaks, Hangul that code page 1252 cannot hold,
// and halves of surrogate pairs. When RandomText joins two entries, the lone high half followed by
// the lone low half makes a whole pair.
inline const WCHAR* const kTexts[] = {u"plain",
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

inline Xe_WString RandomText(Rng& g) {
    // The length is given because a bare pointer would end at the null: 3 + 1 + 6 = 10 units.
    if (g.Chance(3)) return Xe_WString(u"nul\0inside", 10); // the output ends at its first null
    Xe_WString s(kTexts[g.Next((int)(sizeof(kTexts) / sizeof(kTexts[0])))]);
    if (g.Chance(20)) s += kTexts[g.Next((int)(sizeof(kTexts) / sizeof(kTexts[0])))];
    return s;
}

inline Xe_Variant RandomValue(Rng& g, int type) {
    if (g.Chance(15)) return Xe_Variant();
    switch (type) {
    case XE_COL_INT:
        return Xe_Variant((LONG)(g.Next(20001) - 10000));
    case XE_COL_DECIMAL:
        // Eighths from -250 to 250, which a double holds exactly.
        return Xe_Variant((g.Next(4001) - 2000) / 8.0);
    case XE_COL_CURRENCY: {
        Xe_Variant v;
        // Next stops at 32767, so the amounts run from -5.00 to 322.67.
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
    // Strings, and also XE_COL_LONG and XE_COL_CHAR, which have no case of their own and so are
    // given text.
    default:
        return Xe_Variant(RandomText(g));
    }
}

// The order matters: constant columns draw from the first six only, and table columns from all
// eight. The counts are written out in RandomDataset and must follow any change here.
inline const int kTypes[] = {XE_COL_STRING, XE_COL_INT,  XE_COL_DECIMAL, XE_COL_CURRENCY,
                             XE_COL_DATE,   XE_COL_BLOB, XE_COL_LONG,    XE_COL_CHAR};
inline const int kFlags[] = {1, 0x11, 0x21, 0x31, 0x41, 0x51, 0x61, 0x81, 0};

inline void RandomDataset(Rng& g, Xe_Dataset& d, int index) {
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
        // Names c0 to c5 are added in ascending order, so in a sorted column list column k is
        // still the one whose type is types[k].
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
    // Tracking starts only after the first rows are filled, so that they are the base and the
    // steps below are the changes. Without columns g.Next(cols) would divide by zero.
    if (cols > 0 && g.Chance(70)) {
        d.SetUpdate(1);
        for (int step = g.Next(6); step > 0; --step) {
            // Counted anew in each step, since deletes and appends change it. With no rows left,
            // every op falls through to the append.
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

// Random variables and datasets, as the seed chooses.
inline void RandomLists(uint32_t seed, Xe_VariableList& vars, Xe_DatasetList& list) {
    Rng g{seed};
    if (g.Chance(60)) vars.AddVariable(u"user", Xe_Variant(RandomText(g)));
    if (g.Chance(40)) vars.AddVariable(u"n", Xe_Variant((LONG)seed));
    const int count = g.Next(4);
    // Zero to three datasets. With no variables either, the saved stream is a bare <root/>, which
    // TreeLoad answers with -1.
    for (int i = 0; i < count; ++i) {
        Xe_Dataset d;
        RandomDataset(g, d, i);
        list.AddDataset(d.m_strId, &d);
    }
}

inline std::string Bytes(const Xe_Buffer& b) {
    return b.GetLength() > 0 ? std::string((const char*)b.GetPtr(0), (size_t)b.GetLength())
                             : std::string();
}

// A text through the streaming reader in the pieces its parse takes, as the HTTP
// adapter feeds it; the reader's mode at the end (0: outside every dataset).
inline int StreamRead(const Xe_WString& text, Xe_VariableList& vars, Xe_DatasetList& list) {
    Xe_DataSAXCtxHandler h(nullptr, &vars, &list);
    Xe_SAXIterator it(&h);
    const WCHAR* p = text;
    int left = text.GetLength();
    while (left > 0) {
        const int used = it.Parse(p, left);
        // A parse that takes nothing would repeat forever on the same text, so the loop ends there
        // and leaves the rest unread.
        if (used <= 0) break;
        p += used;
        left -= used;
    }
    return h.GetMode();
}

} // namespace xe_xml_stream_test
