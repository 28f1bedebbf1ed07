// Answers handed to an XML data object's SetDSList: arbitrary bytes through the mark and
// encoding sniffing and the parse into a new document of an object whose dataset is
// bound by XPath. Every report carries a code, and an answer either replaces the
// document or leaves the previous one in place.
#include <cstdint>
#include <cstdlib>

#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>

#include "Xe_CommBase.h"
#include "Xe_DataObject.h"
#include "Xe_DatasetComp.h"
#include "Xe_Form.h"
#include "Xe_MessageList.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class FuzzForm : public Xe_Form {
public:
    FuzzForm() {
        SetID(u"fuzz");
        m_bEmbedded = 1;
        SetInit(0);
        AddDataObject(Xe_WString(u"xdo"), nullptr, nullptr);
        AddDataset(Xe_WString(u"ds"), nullptr, nullptr);
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) Check(result.GetMessageW(i)->GetCode() != 0);
    }
    void FireOnError(tag_XE_ERRORMSG*) override {}
    using Xe_Container::FireOnError;
};

void Answer(Xe_DataObject* object, const uint8_t* data, size_t size) {
    Xe_CommParam job;
    job.m_strOutDatasets = u"xdo";
    job.m_answer.Set(data, (LONG)size);
    object->SetDSList(&job);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    Check(registered);
    FuzzForm form;
    Xe_DataObject* object = form.FindDataObject(Xe_WString(u"xdo"));
    Xe_DatasetComp* ds = form.GetDatasetComp(Xe_WString(u"ds"));
    Check(object && ds);
    ds->XPath = u"/*";
    object->AddBind(ds);
    static const uint8_t kFirst[] = "<r><i>1</i></r>";
    Answer(object, kFirst, sizeof kFirst - 1);
    IXMLDOMDocument2* before = object->GetDocument();
    Check(before != nullptr);
    before->AddRef();
    Answer(object, data, size);
    IXMLDOMDocument2* after = object->GetDocument();
    Check(after != nullptr);
    if (after == before) {
        BSTR xml = nullptr;
        Check(SUCCEEDED(after->get_xml(&xml)));
        SysFreeString(xml);
    }
    before->Release();
    object->DeleteBind(ds);
    return 0;
}
