// Answers handed to an XML data object's SetDSList: arbitrary bytes through the mark and
// encoding sniffing and the parse into a new document of an object whose dataset is
// bound by XPath. Every report carries a code, and an answer either replaces the
// document or leaves the previous one in place.
#include <cstdint>
#include <cstdlib>

#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>

#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "fuzz_form.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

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
    FuzzDataForm form({u"xdo"}, {u"ds"});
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
