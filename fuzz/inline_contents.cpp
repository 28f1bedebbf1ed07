// Inline contents of a form's datasets and XML data objects as script and documents give
// them: the bytes as UTF-8 text set as a dataset component's contents, loaded as dataset
// XML under a root element, and set as a data object's contents; then the loaded dataset
// given to another component as its contents. Every answer is one the members give,
// every report carries a code, and a dataset handed over whole arrives with its rows.
#include <cstdint>
#include <cstdlib>

#include <xeport/msxmlserver.h>

#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "fuzz_form.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    static const bool registered = xeport::RegisterMsxmlClasses() == S_OK;
    Check(registered);
    FuzzDataForm form({u"xdo"}, {u"ds", u"copy"});
    Xe_DataObject* object = form.FindDataObject(Xe_WString(u"xdo"));
    Xe_DatasetComp* ds = form.GetDatasetComp(Xe_WString(u"ds"));
    Xe_DatasetComp* copy = form.GetDatasetComp(Xe_WString(u"copy"));
    Check(object && ds && copy);
    Xe_WString text((const char*)data, (int)size, 65001);

    const LONG contents = ds->SetContents(text);
    Check(contents == 0 || contents == -1 || contents == (LONG)0x83b01032);
    const int loaded = ds->LoadDataXML(text);
    Check(loaded == 0 || loaded == 1);
    if (loaded) Check(ds->DataTable.m_strId == Xe_WString(u"ds"));

    const LONG given = copy->SetContents(&ds->DataTable);
    Check(given == 0 || given == (LONG)0x83b03053);
    if (given == 0) Check(copy->RowCount() == ds->RowCount());
    Xe_WString written;
    copy->GetContents(written);

    const LONG objectContents = object->SetContents(text);
    Check(objectContents <= 0);
    return 0;
}
