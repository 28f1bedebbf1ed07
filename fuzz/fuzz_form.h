// The form of the fuzz targets that feed a form's datasets and data objects: embedded,
// past its initialisation, in system-log mode, holding the data objects and datasets
// named. Every report it gets must carry a code; its error events go nowhere, since what
// fails is the input's doing.
#pragma once

#include <cstdlib>
#include <initializer_list>

#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"

class FuzzDataForm : public Xe_Form {
public:
    FuzzDataForm(std::initializer_list<const char16_t*> dataObjects,
                 std::initializer_list<const char16_t*> datasets) {
        SetID(u"fuzz");
        m_bEmbedded = 1;
        SetInit(0);
        for (const char16_t* id : dataObjects) AddDataObject(Xe_WString(id), nullptr, nullptr);
        for (const char16_t* id : datasets) AddDataset(Xe_WString(id), nullptr, nullptr);
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i)
            if (result.GetMessageW(i)->GetCode() == 0) std::abort();
    }
    void FireOnError(tag_XE_ERRORMSG*) override {}
    using Xe_Container::FireOnError;
};
