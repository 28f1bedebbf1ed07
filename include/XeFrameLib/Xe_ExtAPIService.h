// The interface of an extension service: a frame service that offers script
// functions through a sorted table of extension rows.
#pragma once

#include "XeClassLib/Xe_ExtApiRow.h"
#include "XeFrameLib/Xe_Service.h"

class XE_FRAME_API Xe_ExtAPIService : public Xe_Service {
public:
    Xe_ExtAPIService() = default;
    ~Xe_ExtAPIService() override;

    virtual int GetExtApiMapCount() = 0;
    // The table, sorted by name on first use.
    virtual _EXPR_EXTAPI_INFO* GetExtApiMap() = 0;
    // The row for the name (without regard to case), or null.
    virtual _EXPR_EXTAPI_INFO* FindExtApiInfo(const Xe_WString& name) = 0;
};
