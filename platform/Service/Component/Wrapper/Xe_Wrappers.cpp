// Destruction of the component wrapper and the protocol adapter manager.
#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"

Xe_ComponentWrapper::~Xe_ComponentWrapper() {
    // A component still owned is only detached; the container destroys components
    // through DestroyComponent before it deletes their wrappers.
    if (m_bOwns && m_pComponent) {
        m_pComponent->FreeObject();
        m_pComponent = nullptr;
    }
    m_pContainer = nullptr;
}

Xe_ProtocolAdpWrapMng::~Xe_ProtocolAdpWrapMng() {
    DestroyComponentAll();
}
