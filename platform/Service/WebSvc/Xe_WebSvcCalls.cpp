// SOAP calls of the web-service client: the request envelope written from the
// method's description and the arguments, the answer handed to a data object (the
// full call) or returned as text (the simple call).
#include <xeport/msxml.h>
#include <xeport/soap.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_Variable.h"
#include "XePlatformLib/Xe_WebSvcClient.h"
#include "XePlatformLib/Xe_WebSvcValues.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Turns call arguments into a SOAP envelope, sends it and sorts the reply into fault, empty answer
// or result. The CallService overload with a data object runs CallServiceKeep, which collects the
// reply in an Xe_WebSvcAnswer, and then AttachAnswer, which passes it on under m_Lock.
// CallServiceKeep depends on the description read by LoadWSDL and loads it on first use; the
// overload with an end point works without one. Argument values go through ConvertValueToBoolean
// and the WriteSoap methods, which recurse for nested objects. Failed steps are recorded with
// SetError, so the details are found in the last error.
const char kSource[] = "Xe_WebSvcCalls";
constexpr int kHandOver = XE_MSG_SERVICE_DATA_OBJECT;
constexpr int kConnectorFailed = XE_MSG_HTTP_CONNECTOR_CREATE;
constexpr int kConnectFailed = XE_MSG_WSDL_CONNECT;
constexpr int kSendFailed = XE_MSG_END_MESSAGE;
constexpr int kLoadFailed = XE_MSG_RESULT_XML_LOAD;
constexpr int kNoMethod = XE_MSG_NO_WEB_METHOD;
constexpr int kFault = XE_MSG_SERVICE_FAULT;

namespace soap = xeport::soap;

using xe_text::W;
Xe_WString X(const std::u16string& s) { return Xe_WString(s.c_str(), (int)s.size()); }
std::u16string U(const Xe_WString& s) { return std::u16string(W(s)); }

// Takes ownership of the BSTR: the text is copied by its stored length, then the string is freed,
// so the caller must not use it again. A null BSTR has length 0 and gives empty text.
std::u16string Take(BSTR b) {
    std::u16string s(b ? b : u"", SysStringLen(b));
    SysFreeString(b);
    return s;
}
// A null node gives empty text, because b then stays null and Take accepts that.
std::u16string XmlOf(IXMLDOMNode* n) {
    BSTR b = nullptr;
    if (n) n->get_xml(&b);
    return Take(b);
}
std::u16string TextOf(IXMLDOMNode* n) {
    BSTR b = nullptr;
    if (n) n->get_text(&b);
    return Take(b);
}

// Gives empty text when the variant holds no binary. Base64 is plain ASCII, so widening char by
// char keeps it exact.
std::u16string Base64Of(const Xe_Variant& v) {
    const Xe_Buffer* b = v.GetConstBinary();
    if (!b) return {};
    Xe_AString a = b->EncodeBase64();
    const char* p = a;
    return std::u16string(p ? p : "", p ? p + a.GetLength() : p);
}

bool Contains(const Xe_WString& s, const char16_t* part) {
    return U(s).find(part) != std::u16string::npos;
}

// Reads up to n digits starting at from and stops at the end of the text, so missing digits give a
// smaller number or 0. With "093015", from 2 and n 2 the result is 30. The text must hold digits
// and nothing else, since no character is checked here.
int Digits(const std::u16string& s, size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n && i < s.size(); ++i) v = v * 10 + (s[i] - u'0');
    return v;
}

} // namespace

// Rewrites the value in place to the XML form of its type, for dates and times as well as
// booleans. Other types leave it untouched. The boolean test looks for a part of the type name, so
// "xsd:boolean" matches too, while the date tests compare the whole name.
void Xe_WebSvcClient::ConvertValueToBoolean(const Xe_WString& type, Xe_WString& value) {
    if (Contains(type, u"boolean")) {
        // Whatever is neither "true" nor "1" becomes "false", and that includes an empty value.
        // Callers that must tell empty from false have to look at the value before this
        // conversion.
        const bool yes = xe_stricmp2W(W(value), u"true") == 0 || xe_stricmp2W(W(value), u"1") == 0;
        value = Xe_WString(yes ? u"true" : u"false");
        return;
    }
    const bool date = xe_stricmp2W(W(type), u"date") == 0;
    const bool time = xe_stricmp2W(W(type), u"time") == 0;
    const bool both = xe_stricmp2W(W(type), u"datetime") == 0;
    if (!date && !time && !both) return;
    // The value's digits in order (year, month, day, hour, minute, second).
    std::u16string digits;
    // Dropping the separators makes the input independent of its punctuation: "2024-03-05
    // 10:20:30" becomes "20240305102030".
    for (char16_t c : U(value))
        if (c >= u'0' && c <= u'9') digits += c;
    Xe_DateTime dt;
    // A time has no date, so it is set on the base day 1899-12-30, which the format below leaves
    // out. The first six digits are read as hour, minute and second: "09:30:15" gives 9, 30 and
    // 15.
    if (time)
        dt.SetDateTime(1899, 12, 30, Digits(digits, 0, 2), Digits(digits, 2, 2), Digits(digits, 4, 2));
    else
        dt.SetDateTime(digits.c_str());
    value = dt.Format(date ? u"%Y-%m-%d" : time ? u"%H:%M:%S" : u"%Y-%m-%dT%H:%M:%S");
}

// Writes the value as a single element named after the first member of the type that member refers
// to. Nothing is written when that type is not in m_ComplexTypes or has no members, as there is
// then no element name to use.
void Xe_WebSvcClient::WriteSoapComplexNormalArray(soap::Serializer& s,
                                                  const Xe_WSComplexTypeParam& member,
                                                  const Xe_Variant& value) {
    const Xe_WSComplexTypes* type = m_ComplexTypes.Find(member.m_strType);
    if (!type || type->m_ParamList.Count() == 0) return;
    const Xe_WSComplexTypeParam& first = type->m_ParamList[0];
    s.StartElement(U(first.m_strName), U(first.m_strNamespace), u"", u"");
    if (value.vt == XE_VAR_BLOB) {
        s.WriteString(Base64Of(value));
    } else {
        Xe_WString text = value.ToString();
        ConvertValueToBoolean(first.m_strType, text);
        s.WriteString(U(text));
    }
    s.EndElement();
}

// Writes the object's members in list order inside the element the caller has opened. A variant
// that holds no object writes nothing. Attributes must come before text and child elements,
// because in XML they belong to the start tag; ParseSchema builds its member lists in that order.
// Nested objects are written by recursion.
void Xe_WebSvcClient::WriteSoapComplexType(soap::Serializer& s, const Xe_Variant& value,
                                           const Xe_WString& ns) {
    Xe_ComplexObject* object = Xe_ComplexObject::FromVariant(value);
    if (!object) return;
    const Xe_WSComplexTypeParamList& members = object->GetBoundType().m_ParamList;
    for (int i = 0; i < members.Count(); ++i) {
        const Xe_WSComplexTypeParam& m = members[i];
        Xe_WString text = m.m_Value.ToString();
        ConvertValueToBoolean(m.m_strType, text);
        // A namespace from the caller overrides the members' own. The nested calls below pass an
        // empty one, so deeper levels go back to the namespace stored with their own members.
        const std::u16string space = ns.IsEmpty() ? U(m.m_strNamespace) : U(ns);
        switch (m.m_nKind) {
        case XE_CPK_ELEMENT:
            if (m.m_Value.vt == XE_VAR_ARRAY) {
                const Xe_VariantList* items = m.m_Value.GetConstArray();
                const Xe_WSComplexTypes* itemType = m_ComplexTypes.Find(m.m_strType);
                // An array member repeats its element for each item: three items give three
                // elements with the same name, and an empty array gives none.
                for (int k = 0; items && k < items->Count(); ++k) {
                    const Xe_Variant& item = (*items)[k];
                    s.StartElement(U(m.m_strName), space, u"", u"");
                    if (item.vt == XE_VAR_OBJECT) {
                        // An object item gets an extra element named after the first member of the
                        // item type. The flag is kept so that the start and the end of that
                        // element stay in balance.
                        const bool wrap = itemType && itemType->m_ParamList.Count() > 0;
                        if (wrap)
                            s.StartElement(U(itemType->m_ParamList[0].m_strName), space, u"", u"");
                        WriteSoapComplexType(s, item, Xe_WString());
                        if (wrap) s.EndElement();
                    } else if (item.vt == XE_VAR_ARRAY) {
                        WriteSoapComplexNormalArray(s, m, item);
                    } else {
                        s.WriteString(U(item.ToString()));
                    }
                    s.EndElement();
                }
            } else {
                s.StartElement(U(m.m_strName), space, u"", u"");
                if (m.m_Value.vt == XE_VAR_OBJECT)
                    WriteSoapComplexType(s, m.m_Value, Xe_WString());
                else if (m.m_Value.vt == XE_VAR_BLOB)
                    s.WriteString(Base64Of(m.m_Value));
                else
                    s.WriteString(U(text));
                s.EndElement();
            }
            break;
        case XE_CPK_ATTRIBUTE: {
            // Emptiness is tested on the unconverted text. The converted text would hide it, since
            // ConvertValueToBoolean turns an empty boolean into "false".
            Xe_WString raw = m.m_Value.ToString();
            if (raw.IsEmpty()) {
                // An empty attribute is left out unless m_nUse is 2. In that case it is written
                // with its default or, failing that, with a neutral value for its type: an empty
                // "integer" without default becomes "0", an empty "date" becomes "1899-12-30", and
                // a type not listed here stays empty.
                if (m.m_nUse != 2) break;
                Xe_WString out = m.m_strDefault;
                if (out.IsEmpty()) {
                    if (Contains(m.m_strType, u"decimal") || Contains(m.m_strType, u"integer"))
                        out = Xe_WString(u"0");
                    else if (xe_stricmp2W(W(m.m_strType), u"date") == 0)
                        out = Xe_WString(u"1899-12-30");
                    else if (xe_stricmp2W(W(m.m_strType), u"time") == 0)
                        out = Xe_WString(u"00:00:00");
                    else if (xe_stricmp2W(W(m.m_strType), u"datetime") == 0)
                        out = Xe_WString(u"1899-12-30T00:00:00");
                }
                s.SoapAttribute(U(m.m_strName), space, U(out), u"");
            } else if (xe_stricmp2W(W(raw), W(m.m_strDefault)) != 0) {
                s.SoapAttribute(U(m.m_strName), space, U(text), u"");
            }
            break;
        }
        case XE_CPK_TEXT:
            s.WriteString(m.m_Value.vt == XE_VAR_BLOB ? Base64Of(m.m_Value) : U(text));
            break;
        default:
            break;
        }
    }
}

Xe_WebSvcAnswer::~Xe_WebSvcAnswer() {
    Clear();
}

// Gives up the references taken in Set. The pointers are set to null, so a second Clear, for
// example from the destructor, releases nothing twice.
void Xe_WebSvcAnswer::Clear() {
    if (pNode) pNode->Release();
    if (pDocument) pDocument->Release();
    pNode = pDocument = nullptr;
    bHas = bFault = bAttachOnly = 0;
    strText = Xe_WString();
}

// Takes its own references on the node and the document, because the reader they come from is
// local to CallServiceKeep and ends before the answer is used. Either pointer may be null. Clear
// also resets bFault, so a fault has to be marked after this call.
void Xe_WebSvcAnswer::Set(const Xe_WString& text, IDispatch* node, IDispatch* document,
                          int attachOnly) {
    Clear();
    bHas = 1;
    strText = text;
    pNode = node;
    pDocument = document;
    if (pNode) pNode->AddRef();
    if (pDocument) pDocument->AddRef();
    bAttachOnly = attachOnly;
}

// Does nothing without an answer or without a data object. It returns 0 even when the hand-over
// fails; that failure shows up in the last error.
LONG Xe_WebSvcClient::AttachAnswer(Xe_WebSvcAnswer& answer, Xe_DataObject* data,
                                   const Xe_WString& serviceId) {
    if (!answer.bHas || !data) return 0;
    // Two calls of one client never write the data object at once.
    Xe_MutexLock lock(m_Lock);
    const LONG set = data->SetValue(answer.strText, answer.pNode, answer.pDocument, answer.bAttachOnly);
    // After a fault a failed hand-over is not reported, since it would overwrite the fault already
    // recorded as the last error. The ffffffff in the text is the returned -1 written as 32 bits
    // in hex.
    if (set == -1 && !answer.bFault) {
        Xe_WString detail = X(U(serviceId) + u",xe system errorcode=ffffffff");
        Xe_Result r;
        r.AddMsg(kHandOver, kSource, __LINE__, W(detail), W(data->GetID()), (const WCHAR*)nullptr);
        SetError(kHandOver, r);
    }
    return 0;
}

// The answer is attached whatever code the call returned, so the text of a fault reaches the data
// object too, while the caller still gets -1. The references held by the answer are released when
// this method returns.
LONG Xe_WebSvcClient::CallService(const Xe_WebSvcCallOptions& o, Xe_DataObject* data,
                                  const Xe_WString& method, XE_METHODPARAMTYPE kind,
                                  Xe_WebSvcParamInfoList& args, const Xe_WebSvcParamInfo& header) {
    Xe_WebSvcAnswer answer;
    const LONG code = CallServiceKeep(o, answer, method, kind, args, header);
    AttachAnswer(answer, data, o.strServiceId);
    return code;
}

// Makes the call and leaves the reply in answer without touching a data object. It returns 0 on
// success, -1 when a step of the call fails, or the code of LoadWSDL when the description can't be
// read. A return of 0 can come with no answer at all, so bHas has to be checked.
LONG Xe_WebSvcClient::CallServiceKeep(const Xe_WebSvcCallOptions& o, Xe_WebSvcAnswer& answer,
                                      const Xe_WString& method, XE_METHODPARAMTYPE kind,
                                      Xe_WebSvcParamInfoList& args,
                                      const Xe_WebSvcParamInfo& header) {
    answer.Clear();
    if (!m_bLoaded) {
        LONG r = LoadWSDL(0);
        if (r != 0) return r;
    }
    // The message code and the last error code are separate: code picks the message text, status
    // is what GetLastErrorCode reports afterwards. The caller of the service gets -1 either way.
    auto fail = [&](int code, const WCHAR* arg, int status) {
        Xe_Result r;
        r.AddMsg(code, kSource, __LINE__, arg, (const WCHAR*)nullptr);
        SetError(status, r);
        return (LONG)-1;
    };
    soap::HttpConnector connector;
    const Xe_WebSvcInfos& first = m_ServiceList[0];
    connector.endPointURL = U(o.strChangeLocation.IsEmpty() ? first.m_strEndPoint : o.strChangeLocation);
    // A time-out of -1 keeps the connector's own setting and other negative values become 0: -5
    // gives 0, 3000 gives 3000.
    if (o.nTimeOut != -1) connector.timeoutMs = o.nTimeOut < 0 ? 0 : o.nTimeOut;
    if (!o.strAuthUser.IsEmpty()) connector.authUser = U(o.strAuthUser);
    if (!o.strAuthPassword.IsEmpty()) connector.authPassword = U(o.strAuthPassword);
    if (!soap::IsWebLocation(connector.endPointURL)) return fail(kConnectFailed, W(m_strWSDL), -1);

    const Xe_WebSvcMethodInfo* info = first.m_MethodList.Find(W(method));
    const bool rpc = xe_stricmp2W(W(first.m_strBindingStyle), u"rpc") == 0;
    const soap::Operation* op = FindOperation(method);
    if (!op) return fail(kNoMethod, W(m_strWSDL), -1);
    connector.soapAction = op->soapAction;

    soap::Serializer s;
    const std::u16string enc = op->encodingStyle;
    const std::u16string msgNs = op->bodyNamespace;
    s.StartEnvelope(u"soap", enc, u"");
    // info can be null when the method list lacks the name, so it is tested here and again before
    // the result type is read. op has been checked above and is needed for the rest of the call.
    if (op->hasInput && info && rpc && !msgNs.empty()) s.SoapDefaultNamespace(msgNs);
    if (!header.m_strElement.IsEmpty()) {
        s.StartHeader(enc);
        s.StartHeaderElement(U(header.m_strElement), msgNs, 1, u"", u"", u"");
        if (header.m_Value.vt == XE_VAR_OBJECT) {
            WriteSoapComplexType(s, header.m_Value, Xe_WString());
        } else {
            Xe_WString text = header.m_Value.ToString();
            // ConvertValueToBoolean would also reformat dates and times. The test limits it to
            // booleans, so a header date goes out as given.
            if (Contains(header.m_strType, u"boolean")) ConvertValueToBoolean(header.m_strType, text);
            s.StartElement(U(header.m_strElement), u"", enc, u"");
            s.WriteString(U(text));
            s.EndElement();
        }
        s.EndHeaderElement();
        s.EndHeader();
    }
    s.StartBody(enc);
    // A wrapped call puts the parameters inside an element named after the method; otherwise they
    // stand directly in the body. The matching EndElement after the loop tests the same condition
    // and has to stay in step.
    if (kind == XE_METHODPARAM_WRAPPED) s.StartElement(U(method), msgNs, enc, u"");
    const std::vector<soap::Part>& parts = op->input.parts;
    size_t pi = 0;
    // Arguments and parts are paired by position, and the loop ends with the shorter list. A
    // skipped argument still uses up its part: if the second of three is a header, the third is
    // still matched with parts[2].
    for (int ai = 0; ai < args.Count() && pi < parts.size(); ++ai, ++pi) {
        const Xe_WebSvcParamInfo* a = args.GetItem(ai);
        const soap::Part& part = parts[pi];
        if (!a || a->m_bHeader || a->m_nDirection == 0) continue;
        std::u16string argNs = o.bUsePrefix ? msgNs : u"";
        // An unqualified name gets the message namespace or none, depending on bUsePrefix. A
        // qualified one takes the namespace its part declares. An argument without a name falls
        // back to the name in the part.
        if (!a->m_strElement.IsEmpty() && !a->m_bQualified) {
            s.StartElement(U(a->m_strElement), argNs, u"", u"");
        } else if (!a->m_strElement.IsEmpty()) {
            argNs = part.elementNamespace;
            s.StartElement(U(a->m_strElement), argNs, enc, u"");
        } else {
            s.StartElement(part.elementName, argNs, enc, u"");
        }
        const Xe_Variant& v = a->m_Value;
        if (v.vt == XE_VAR_OBJECT) {
            WriteSoapComplexType(s, v, o.bUsePrefix ? X(argNs) : Xe_WString());
        } else if (v.vt == XE_VAR_ARRAY) {
            const Xe_VariantList* items = v.GetConstArray();
            const Xe_WSComplexTypes* type =
                m_ComplexTypes.Find(a->m_strType.IsEmpty() ? X(part.elementType) : a->m_strType);
            for (int k = 0; items && k < items->Count(); ++k) {
                const Xe_Variant& item = (*items)[k];
                // With a known item type, an item gets an element named after that type's first
                // member. Without one, the items' contents follow each other directly inside the
                // parameter's element.
                const bool wrap = type && type->m_ParamList.Count() > 0;
                if (wrap) {
                    const Xe_WSComplexTypeParam& fm = type->m_ParamList[0];
                    s.StartElement(U(fm.m_strName), o.bUsePrefix ? argNs : U(fm.m_strNamespace), enc, u"");
                }
                if (item.vt == XE_VAR_OBJECT)
                    WriteSoapComplexType(s, item, Xe_WString());
                else if (item.vt == XE_VAR_ARRAY && wrap)
                    WriteSoapComplexNormalArray(s, type->m_ParamList[0], item);
                else
                    s.WriteString(U(item.ToString()));
                if (wrap) s.EndElement();
            }
        } else if (v.vt == XE_VAR_BLOB) {
            s.WriteString(Base64Of(v));
        } else {
            Xe_WString text = v.ToString();
            ConvertValueToBoolean(a->m_strType, text);
            s.WriteString(U(text));
        }
        s.EndElement();
    }
    if (kind == XE_METHODPARAM_WRAPPED) s.EndElement();
    s.EndBody();
    s.EndEnvelope();
    std::string envelope;
    s.Text(envelope);
    if (connector.Send(envelope) != 0) return fail(kSendFailed, W(m_strWSDL), -1);

    soap::SoapReader reader;
    const int loaded = reader.Load(connector.Answer());
    if (loaded < 0) return fail(kLoadFailed, W(m_strWSDL), -1);
    // An empty reply counts as success. The answer stays cleared, so AttachAnswer leaves the data
    // object alone.
    if (loaded == 0) return 0;
    if (IXMLDOMNode* fault = reader.Fault()) {
        const std::u16string xml = XmlOf(fault);
        answer.Set(X(xml), fault, nullptr, 1);
        // Has to follow Set, which clears the flag. AttachAnswer relies on it to keep the fault as
        // the last error.
        answer.bFault = 1;
        return fail(kFault, xml.c_str(), kFault);
    }
    IXMLDOMNode* result = reader.RpcResult();
    if (!result) {
        answer.Set(Xe_WString(), nullptr, reader.Document(), 1);
        return 0;
    }
    xeport::ComPtr<IXMLDOMNode> child;
    result->get_firstChild(child.Out());
    DOMNodeType t = NODE_INVALID;
    if (child) child->get_nodeType(&t);
    // A result without content hands over the XML of the whole document as text, with both the
    // result node and the document attached.
    if (!child) {
        answer.Set(X(XmlOf(reader.Document())), result, reader.Document(), 1);
        return 0;
    }
    Xe_WString value;
    int attachOnly = 1;
    // Plain text in a non-RPC answer is delivered as the value itself, with attachOnly 0. Other
    // contents that aren't decoded below are delivered as XML and keep attachOnly at 1.
    if (t == NODE_TEXT && xe_stricmp2W(W(first.m_strBindingStyle), u"RPC") != 0) {
        value = X(TextOf(result));
        if (o.bUseDecodeValue) value = value.DecodeXml();
        attachOnly = 0;
    } else if (info && info->m_Result.m_nTypeKind == 8) {
        std::string ascii;
        // A character beyond ASCII becomes '?', which is not a Base64 letter. A bare cast would
        // cut U+0141 down to 0x41, the valid letter 'A', and change the data unnoticed.
        for (char16_t c : TextOf(result)) ascii += (char)(c < 0x80 ? c : '?');
        Xe_Buffer bytes;
        bytes.DecodeBase64(ascii.c_str(), (LONG)ascii.size());
        value = Xe_WString((const char*)bytes, (int)bytes.GetLength(), 0);
        attachOnly = 0;
    } else {
        value = X(XmlOf(result));
    }
    answer.Set(value, result, nullptr, attachOnly);
    return 0;
}

// Makes a call without a WSDL. The return value names the step that failed: -1 no end point, -2
// not a web location, -7 sending, -10 loading the reply, -9 a fault. On 0 the result is set if the
// reply holds one; otherwise it keeps its former content.
LONG Xe_WebSvcClient::CallService(const Xe_WString& endPoint, const Xe_WString& method, int count,
                                  const Xe_VariableList* list, Xe_WString& result) {
    {
        // Clears the last error first, so an old message is not taken for one of this call.
        Xe_Result none;
        SetError(0, none);
    }
    if (endPoint.IsEmpty()) return -1;
    auto fail = [&](int code, const std::u16string& arg, LONG step) {
        Xe_Result r;
        r.AddMsg(code, kSource, __LINE__, arg.c_str(), (const WCHAR*)nullptr);
        SetError(code == kFault ? kFault : -1, r);
        return step;
    };
    soap::HttpConnector connector;
    connector.endPointURL = U(endPoint);
    if (!soap::IsWebLocation(connector.endPointURL)) return fail(kConnectFailed, U(endPoint), -2);
    const std::u16string ns = U(XeGetWebSvcSettings().strSimpleCallNamespace);
    // Namespace and method name are joined without a separator, so one that the service expects
    // must already end the configured namespace.
    connector.soapAction = ns + U(method);
    soap::Serializer s;
    s.StartEnvelope(u"soap", u"", u"");
    s.SoapDefaultNamespace(ns);
    s.StartBody(u"");
    s.StartElement(U(method), u"", u"", u"");
    // The smaller of count and the list's size decides: a count of 5 with three variables writes
    // three elements. A null list gives a call without parameters.
    for (int i = 0; list && i < count && i < list->Count(); ++i) {
        const Xe_Variable* v = list->GetItemNN(i);
        s.StartElement(U(v->GetId()), u"", u"", u"");
        s.WriteString(U(v->GetVar().ToString()));
        s.EndElement();
    }
    s.EndElement();
    s.EndBody();
    s.EndEnvelope();
    std::string envelope;
    s.Text(envelope);
    if (connector.Send(envelope) != 0) return fail(kSendFailed, U(endPoint), -7);
    soap::SoapReader reader;
    const int loaded = reader.Load(connector.Answer());
    if (loaded < 0) return fail(kLoadFailed, U(endPoint), -10);
    if (loaded == 0) return 0;
    // Taken after the network exchange, so a slow server doesn't hold up other users of m_Lock. On
    // a fault SetError takes m_ErrorLock while this lock is held. AttachAnswer uses the same
    // order, and new code must not reverse it.
    Xe_MutexLock lock(m_Lock);
    if (IXMLDOMNode* fault = reader.Fault()) return fail(kFault, XmlOf(fault), -9);
    if (IXMLDOMNode* r = reader.RpcResult()) result = X(TextOf(r));
    return 0;
}
