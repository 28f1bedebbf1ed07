// The request bodies of transactions: the in variables and in datasets of a job in
// the XML or the binary stream format, each dataset with its own save mode.
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

int ModeOf(const Xe_IntList& modes, int index) { return index < modes.Count() ? modes.Items(index) : 0; }

void PutCount(Xe_Buffer& out, unsigned count) {
    const BYTE be[2] = {static_cast<BYTE>(count >> 8), static_cast<BYTE>(count)};
    out.Append(be, 2);
}

} // namespace

int Xe_DatasetCompList::XeXmlDatasetListSave(const Xe_VariableList& vars, Xe_DatasetList& datasets,
                                             Xe_IntList& modes, Xe_Buffer& out, unsigned codePage,
                                             const WCHAR* encoding) {
    out.Empty();
    Xe_XmlDOM dom(codePage);
    Xe_DOMElement decl;
    decl.SetKind(XE_DOM_DECL);
    decl.SetTag(u"xml");
    decl.AddAttrStr(Xe_WString(u"version"), Xe_WString(u"1.0"), 1);
    const char* charset = xe_findcharset(codePage);
    decl.AddAttrStr(Xe_WString(u"encoding"), encoding ? Xe_WString(encoding) : Xe_WString(charset ? charset : ""),
                    1);
    dom.Add(decl);
    Xe_DOMElement root;
    root.SetTag(u"root");
    root.SetKind(XE_DOM_ELEMENT);
    // SaveXml starts its target afresh; the datasets come after the "params" element.
    if (vars.SaveXml(root, 0) < 0) return -1;
    root.SetTag(u"root");
    root.SetKind(XE_DOM_ELEMENT);
    for (int i = 0; i < datasets.Count(); ++i) {
        const Xe_Dataset* d = datasets.GetItem(i);
        if (!d) continue;
        if (d->SaveDataXml(root, 0, ModeOf(modes, i)) < 0) return -1;
    }
    dom.Add(root);
    if (!dom.SaveXML(out, 1, 0)) {
        out.Empty();
        return -1;
    }
    return out.GetLength();
}

int Xe_DatasetCompList::XeBinDatasetListSave(const Xe_VariableList& vars, Xe_DatasetList& datasets,
                                             Xe_IntList& modes, Xe_Buffer& out, unsigned codePage, int version) {
    out.Empty();
    // The count covers what is written (an empty entry is left out, as in the XML
    // body), so a reader never waits for a dataset that is not there; it travels in
    // 16 bits.
    int present = 0;
    for (int i = 0; i < datasets.Count(); ++i)
        if (datasets.GetItem(i)) ++present;
    if (present >= 0xFFFF) return -1;
    PutCount(out, static_cast<unsigned>(present + 1));
    if (version < 4000)
        vars.Save(out, codePage, version);
    else
        vars.Save2(out, codePage, version);
    for (int i = 0; i < datasets.Count(); ++i) {
        const Xe_Dataset* d = datasets.GetItem(i);
        if (!d) continue;
        const int r = version < 4000 ? d->Save(out, ModeOf(modes, i), codePage, version)
                                     : d->Save2(out, ModeOf(modes, i), version);
        // A body with a dataset missing would be read as another one.
        if (r < 0) {
            out.Empty();
            return -1;
        }
    }
    return out.GetLength();
}
