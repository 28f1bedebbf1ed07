// Outside feed bytes into datasets: the first byte chooses the load mode and whether
// the dataset has a fixed layout; the rest is the feed, decoded in the code page it
// declares and filled as the adapter fills a channel's dataset, twice, so that a
// load over an earlier feed is exercised too.
#include "XeClassLib/Xe_Dataset.h"
#include "plugins/XeRSSAdp/Xe_RSSFeed.h"

#include <xeport/comptr.h>
#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    if (!registered || size < 1) return 0;
    const uint8_t mode = data[0];
    const Xe_Buffer body(data + 1, (LONG)(size - 1));
    const Xe_WString text = Xe_RSSFeed::DecodeBody(body);
    xeport::ComPtr<IXMLDOMDocument> doc;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(doc.Out()))))
        return 0;
    doc->put_resolveExternals(VARIANT_FALSE);
    BSTR b = SysAllocStringLen(text, (UINT)text.GetLength());
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(b, &ok);
    SysFreeString(b);
    if (ok != VARIANT_TRUE) return 0;
    const bool fixed = mode & 1;
    Xe_Dataset ds(u"feed");
    if (fixed) {
        ds.AddColumn(u"title", 1, 256, 1);
        ds.AddColumn(u"link", 1, 256, 1);
        ds.AddConstColumn(u"channel_title", Xe_Variant(Xe_WString(u"")));
    }
    Xe_RSSFeed::Fill(doc.get(), &ds, fixed, (mode >> 1) & 1);
    Xe_RSSFeed::Fill(doc.get(), &ds, fixed, (mode >> 2) & 1);
    for (int r = 0; r < ds.GetRowCount(); ++r)
        for (int c = 0; c < ds.GetColCount(); ++c) (void)ds.GetColumn(r, c);
    return 0;
}
