// A dataset linked to outside XML through outside MapValue paths: the bytes
// before the first NUL are up to four paths separated by "|" (none: columns from
// the first node), the rest the document; every cell is read, rows are moved,
// exchanged and deleted, and the linked rows are written in the three stream forms.
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_XmlDOM.h"

#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Splits the input at its first NUL, loads the second part as a document and links the same node
// list to a fresh dataset twice, once with the editable flag at 0 and once at 1, so both modes go
// through identical reads, row operations and saves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    if (!registered)
        return 0;
    size_t nul = 0;
    while (nul < size && data[nul] != 0)
        ++nul;
    std::u16string paths, text;
    // Without a NUL the paths stay empty and the document starts at 0. With "a|b", a NUL and
    // "<r/>", nul is 3 and the document starts at 4.
    const size_t start = nul < size ? nul + 1 : 0;
    if (nul < size)
        for (size_t i = 0; i < nul; ++i)
            paths += char16_t(data[i]);
    for (size_t i = start; i < size; ++i)
        text += char16_t(data[i]);
    IXMLDOMDocument2* doc = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&doc))))
        return 0;
    BSTR t = SysAllocStringLen(text.data(), UINT(text.size()));
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Neither the result nor ok is looked at, so malformed text goes on to selectNodes as well.
    doc->loadXML(t, &ok);
    SysFreeString(t);
    // Selects the element children of the root element, which become the linked nodes.
    BSTR x = SysAllocString(u"/*/*");
    IXMLDOMNodeList* list = nullptr;
    if (SUCCEEDED(doc->selectNodes(x, &list)) && list) {
        for (int editable = 0; editable < 2; ++editable) {
            Xe_Dataset d;
            d.SetEditableFlag(editable);
            d.MakeNameSpaceList(Xe_WString(u"xmlns:a=urn:a;b=urn:b"));
            const short types[] = {XE_COL_STRING, XE_COL_INT, XE_COL_BLOB, XE_COL_DATE};
            int column = 0;
            size_t from = 0;
            // The bound on column keeps types[column] in range. Since from may equal the size,
            // "a|" gives two columns, the second with an empty path; from then passes the size and
            // the loop ends.
            while (!paths.empty() && column < 4 && from <= paths.size()) {
                size_t bar = paths.find(u'|', from);
                if (bar == std::u16string::npos)
                    bar = paths.size();
                std::u16string path = paths.substr(from, bar - from);
                std::u16string id = u"c" + std::u16string(1, char16_t(u'0' + column));
                d.AddColumn(id.c_str(), types[column], 16, path.c_str(), 0);
                ++column;
                from = bar + 1;
            }
            d.SetXMLDomNodList(list);
            for (int r = 0; r < d.GetRowCount() && r < 32; ++r)
                for (int c = 0; c < d.GetColCount(); ++c) {
                    Xe_Variant v;
                    d.GetColumn(r, c, v);
                    v.ToString();
                }
            // These run whatever the row count is, so with few or no nodes the positions lie
            // outside the rows.
            d.ExChangeRow(0, 1);
            d.MoveRow(1, 0);
            d.InsertRow(0, 0);
            d.DeleteRow(1);
            Xe_Buffer b;
            // Saving comes after the row operations, so the three writers see the rearranged rows.
            d.SaveData2ByLink(b, 0);
            Xe_WString csv;
            d.SaveCSVDataByLink(csv, 0);
            Xe_DOMElement e;
            d.SaveXmlDataByLink(e, 0);
        }
        // Both datasets that were given the list have been destroyed by now, as each lives for one
        // pass of the loop.
        list->Release();
    }
    SysFreeString(x);
    doc->Release();
    return 0;
}
