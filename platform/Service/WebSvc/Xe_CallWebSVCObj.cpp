// A method of the service for scripts: a copy of its description whose parameters
// and header parameter are the object's properties.
#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XePlatformLib/Xe_WebSvcValues.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Lets a script fill in and read the arguments of one web service method by name. The description
// is looked up on the first property access and copied into the object, so values set here belong
// to this object and not to the client's shared description. Each access first checks that the
// service object it came from still exists, then binds, then searches the parameters and after
// them the header.
const char kSource[] = "Xe_CallWebSVCObj";
constexpr LONG kNoProperty = XE_MSG_NO_PROPERTY;

using xe_text::W;

} // namespace

// Either the owner's handle or the bare client is kept, not both. The handle shows when the owner
// has ended; a bare client cannot be checked and must outlive this object.
Xe_CallWebSVCObj::Xe_CallWebSVCObj(Xe_WebSvcObject* owner, Xe_WebSvcClient* client,
                                   const Xe_WString& name)
    : m_owner(owner ? owner->GetHandle() : Xe_WebSvcObjectHandle()),
      m_pClient(owner ? nullptr : client), m_strRequested(name) {}

Xe_CallWebSVCObj::~Xe_CallWebSVCObj() {}

Xe_CallWebSVCObj* Xe_CallWebSVCObj::FromVariant(const Xe_Variant& value) {
    if (value.vt != XE_VAR_OBJECT) return nullptr;
    const Xe_ObjectHolder* h = value.GetConstObject();
    return h ? dynamic_cast<Xe_CallWebSVCObj*>(h->GetObjectW()) : nullptr;
}

// "Stock.GetPrice" looks for GetPrice in the service Stock, while "GetPrice" alone looks in the
// first service. Only the first dot splits. If nothing is found the method stays unnamed, and the
// next access tries again.
void Xe_CallWebSVCObj::Init() {
    if (!m_Method.m_strName.IsEmpty() || !Client()) return;
    std::u16string requested = W(m_strRequested);
    size_t dot = requested.find(u'.');
    std::u16string service = dot == std::u16string::npos ? u"" : requested.substr(0, dot);
    std::u16string method = dot == std::u16string::npos ? requested : requested.substr(dot + 1);
    const Xe_WebSvcInfosList& services = Client()->GetServiceList();
    const Xe_WebSvcInfos* info =
        service.empty() ? services.GetItem(0)
                        : services.Find(Xe_WString(service.c_str(), (int)service.size()));
    if (!info) return;
    if (const Xe_WebSvcMethodInfo* found = info->m_MethodList.Find(method.c_str())) m_Method = *found;
}

Xe_WebSvcClient* Xe_CallWebSVCObj::Client() const {
    if (!m_owner) return m_pClient;
    return *m_owner ? &(*m_owner)->GetClient() : nullptr;
}

// The answer is -2 in any case; the message is raised only while the owner lives and its context
// is in system log mode.
LONG Xe_CallWebSVCObj::Report(const Xe_WString& name) const {
    Xe_WebSvcObject* owner = m_owner ? *m_owner : nullptr;
    Xe_ExprObject* context = owner ? owner->GetParentCtx() : nullptr;
    if (context && context->IsSystemLogMode()) {
        Xe_Result r;
        r.AddMsg((int)kNoProperty, kSource, __LINE__, W(m_Method.m_strName), W(name),
                 (const WCHAR*)nullptr);
        context->OnSystemError(r);
    }
    return -2;
}

LONG Xe_CallWebSVCObj::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                   Xe_Variant& value) {
    if (m_owner && !*m_owner) return -2; // its service object has ended
    Init();
    // Tested before the parameters, so on reading it wins over a parameter of the same name.
    if (xe_stricmp2W(W(name), u"Method") == 0) {
        value = m_Method.m_strName;
        return 0;
    }
    if (Xe_WebSvcParamInfo* p = m_Method.m_ParamList.Find(W(name))) {
        value = p->m_Value;
        return 0;
    }
    // The empty check keeps a method without a header from matching an empty property name.
    if (!m_Method.m_Header.m_strElement.IsEmpty() &&
        xe_stricmp2W(W(m_Method.m_Header.m_strElement), W(name)) == 0) {
        value = m_Method.m_Header.m_Value;
        return 0;
    }
    return Report(name);
}

LONG Xe_CallWebSVCObj::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                   const Xe_Variant& value) {
    if (m_owner && !*m_owner) return -2;
    Init();
    if (Xe_WebSvcParamInfo* p = m_Method.m_ParamList.Find(W(name))) {
        // Stored as given, with no check against the parameter's declared type.
        p->m_Value = value;
        return 0;
    }
    if (!m_Method.m_Header.m_strElement.IsEmpty() &&
        xe_stricmp2W(W(m_Method.m_Header.m_strElement), W(name)) == 0) {
        m_Method.m_Header.m_Value = value;
        return 0;
    }
    return Report(name);
}
