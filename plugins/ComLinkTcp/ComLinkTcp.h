// ComLinkTcp: the TCP communication adapter of module ComLinkTcpU, the kind
// "AdaptorCom". Its behaviour is that of the adapter library's TCP template.
#pragma once

#include "plugins/XeAdaptComLib/Xe_AdapterCom.h"

class __attribute__((visibility("default"))) ComLinkTcp : public Xe_TemplateComAdaptTcp {
public:
    ComLinkTcp() = default;
    ~ComLinkTcp() override = default;
    // The adapter's own operation: nothing to do; 0.
    virtual LONG ReservedOperation();
};
