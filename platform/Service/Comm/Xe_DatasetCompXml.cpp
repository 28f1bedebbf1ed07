// A dataset component's rows from its data object: the nodes an XPath selects in an XML
// data object's document, or the view of a source dataset recalculated; and whether a
// node of the document concerns the rows selected.
#include <xeport/comptr.h>
#include <xeport/msxml.h>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "platform/Service/Comm/Xe_DatasetCompLoad.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Fills a dataset from what its DataObject names. ApplyDataFrmDataObject looks for an XML data
// object first and for another dataset only if none is found. With XML and an XPath, Select
// prepares the document and the selected nodes become the rows; otherwise the table is regrouped
// or repivoted from the source dataset. ExistMatchChild later tests a node against that same node
// list.
enum : int { kPivot = 33, kGroup = 35 };
constexpr int kErrXPath = XE_MSG_DATASET_XPATH;

using xe_text::W;

// A BSTR of the text for one COM call.
class Text {
public:
    explicit Text(const Xe_WString& s) : m_b(SysAllocStringLen(W(s), (UINT)s.GetLength())) {}
    // Copying is barred because two owners would free the same BSTR.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { SysFreeString(m_b); }
    operator BSTR() const { return m_b; }

private:
    BSTR m_b;
};

// The variant owns the value string and VariantClear frees it, while the temporary Text for the
// name lives until the call returns.
HRESULT SetTextProperty(IXMLDOMDocument2* document, const WCHAR* name, const Xe_WString& value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(W(value), (UINT)value.GetLength());
    const HRESULT hr = document->setProperty(Text(Xe_WString(name)), v);
    VariantClear(&v);
    return hr;
}

// The nodes the dataset's XPath selects in the document, with its namespaces; null on
// any failure of the document.
IXMLDOMNodeList* Select(const Xe_DatasetComp& dataset, IXMLDOMDocument2* document) {
    if (!document) return nullptr;
    // Set before selecting, because older MSXML documents default to a different pattern language.
    if (FAILED(SetTextProperty(document, u"SelectionLanguage", Xe_WString(u"XPath"))))
        return nullptr;
    // Prefixes must be declared before selectNodes or the query fails. A colon is the sign of a
    // prefix; an axis such as child:: also matches, which merely declares namespaces it may not
    // need.
    if (dataset.XPath.Find(u':') >= 0 && !dataset.NameSpaceInfo.IsEmpty()) {
        Xe_WString namespaces;
        dataset.GetNameSpaceStr(namespaces);
        if (FAILED(SetTextProperty(document, u"SelectionNamespaces", namespaces))) return nullptr;
    }
    IXMLDOMNodeList* nodes = nullptr;
    if (FAILED(document->selectNodes(Text(dataset.XPath), &nodes))) {
        if (nodes) nodes->Release();
        return nullptr;
    }
    return nodes;
}

} // namespace

// Appends to the text without clearing it. Prefix a with urn:x adds xmlns:a='urn:x' and a space,
// the separator MSXML expects between declarations.
void Xe_DatasetComp::GetNameSpaceStr(Xe_WString& out) const {
    const Xe_NamedStrList& list = DataTable.GetNameSpaceList();
    for (int i = 0, n = list.Count(); i < n; ++i) {
        out += u"xmlns:";
        out += list.Id(i);
        out += u"='";
        out += list.Str(i);
        out += u"' ";
    }
}

LONG Xe_DatasetComp::ApplyDataFrmDataObject(int reportErrors) {
    Xe_Container* form = XeDatasetCompForm(*this);
    if (form && !DataObject.IsEmpty()) {
        // Each lookup runs only while its pointer is null, so a link found earlier is reused.
        if (!XmlDataObject) XmlDataObject = form->FindDataObject(DataObject);
        if (!XmlDataObject && !SourceDataset) SourceDataset = form->GetDatasetComp(DataObject);
    }
    DataTable.SetRecalcSwitch(1);
    if (XmlDataObject && !XPath.IsEmpty()) {
        IXMLDOMNodeList* nodes = Select(*this, XmlDataObject->GetDocument());
        if (!nodes) {
            // A refused selection leaves the rows as they were.
            if (reportErrors) {
                SetError(kErrXPath, XeDatasetCompMessage(kErrXPath, W(GetID()), W(XPath)));
                FireOnFail(LastErrorCode, LastErrorMsg, 1);
            }
            return -1;
        }
        // Reached only after a successful selection. An XPath matching nothing still gives a list,
        // an empty one, so the old rows go.
        DeleteAllRows();
        DataTable.SetXMLDomNodList(nodes);
        // Gives back the reference that Select passed to its caller.
        nodes->Release();
        return 0;
    }
    if (!SourceDataset) return 0;
    // An explicit type wins; only type 0 looks at the keys. Type 35 with a pivot key is therefore
    // grouped, not pivoted.
    const int type = DataTable.GetLogicalType();
    if (type == kPivot || (type == 0 && DataTable.IsPivot())) {
        DataTable.PivotTable_ClearAll();
        DataTable.ParseGroup();
        DataTable.ParsePivotKey();
        DataTable.RecalcPivot();
    } else if (type == kGroup || (type == 0 && DataTable.IsGroup())) {
        DataTable.ParseGroup();
        DataTable.RecalcGroupLoc();
    } else {
        DataTable.ParseGroup();
        DataTable.RecalcGroup();
    }
    return 0;
}

// Returns 0 when the node concerns the rows and -1 when it does not or a step fails. The node
// counts if it is in the list or if its parent matches the selection.
LONG Xe_DatasetComp::ExistMatchChild(IDispatch* node, int acceptAll) {
    if (!IsXmlBound || !node) return -1;
    if (acceptAll) return 0;
    xeport::ComPtr<IXMLDOMNode> asNode;
    if (FAILED(node->QueryInterface(IID_IXMLDOMNode, asNode.OutVoid())) || !asNode) return -1;
    IXMLDOMNodeList* kept = DataTable.GetXMLDomNodeList();
    if (!kept) return -1;
    // The same object is the same IUnknown.
    xeport::ComPtr<IUnknown> identity;
    if (FAILED(asNode->QueryInterface(IID_IUnknown, identity.OutVoid()))) return -1;
    LONG count = 0;
    if (FAILED(kept->get_length(&count))) return -1;
    for (LONG i = 0; i < count; ++i) {
        xeport::ComPtr<IXMLDOMNode> item;
        // An item that cannot be read is skipped, so the search goes on.
        if (FAILED(kept->get_item(i, item.Out())) || !item) continue;
        xeport::ComPtr<IUnknown> other;
        if (SUCCEEDED(item->QueryInterface(IID_IUnknown, other.OutVoid())) &&
            other.get() == identity.get())
            return 0;
    }
    xeport::ComPtr<IXMLDOMSelection> selection;
    if (FAILED(kept->QueryInterface(IID_IXMLDOMSelection, selection.OutVoid())) || !selection)
        return -1;
    // With rows chosen by /r/row, a name element under a row is not in the list, but its parent
    // matches. Only one level is tried: the text inside name has name as its parent and gives -1.
    xeport::ComPtr<IXMLDOMNode> parent;
    if (FAILED(asNode->get_parentNode(parent.Out())) || !parent) return -1;
    xeport::ComPtr<IXMLDOMNode> match;
    if (FAILED(selection->matches(parent.get(), match.Out()))) return -1;
    // No match is not a COM failure, so the returned pointer decides.
    return match ? 0 : -1;
}
