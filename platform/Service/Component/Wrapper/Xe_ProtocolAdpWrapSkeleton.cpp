// Placeholder bodies of the protocol adapter manager: adapters by scheme and their request
// objects. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_ProtocolAdp.h"

int Xe_ProtocolAdpWrapMng::Init(int, int, const Xe_WString&, const Xe_WString&,
                                const Xe_NamedStrList*, int) {
    return 1;
}

LONG Xe_ProtocolAdpWrapMng::MakeDefaultAdaptor(Xe_Container*) {
    return -1;
}

LONG Xe_ProtocolAdpWrapMng::MakeAdapter(const Xe_DOMElemList*) {
    return -1;
}

int Xe_ProtocolAdpWrapMng::FindComponent(const Xe_WString&) const {
    return -1;
}

int Xe_ProtocolAdpWrapMng::FindProtocol(const Xe_Object*) const {
    return -1;
}

void Xe_ProtocolAdpWrapMng::SetContainer(Xe_Container*) {}

Xe_ProtocolAdpWrap* Xe_ProtocolAdpWrapMng::GetSafeItem(int) const {
    return nullptr;
}

void Xe_ProtocolAdpWrapMng::SetAgentName(const Xe_WString&) {}

void Xe_ProtocolAdpWrapMng::LoadEnvs(const Xe_NamedStrList&) {}

Xe_ProtocolObject* Xe_ProtocolAdpWrapMng::CreateProtocolObject(const Xe_WString&) {
    return nullptr;
}

int Xe_ProtocolAdpWrapMng::DestroyProtocolObject(const Xe_WString&, Xe_ProtocolObject*) {
    return 0;
}

LONG Xe_ProtocolAdpWrapMng::DestroyComponentAll() {
    return 0;
}

void Xe_ProtocolAdpWrapMng::Clear() {}
