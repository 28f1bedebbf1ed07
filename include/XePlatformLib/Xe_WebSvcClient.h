// The web-service client: the description read from a WSDL (services, their end
// points and methods, the parameters of each method) and the schema types its
// parameters name, each kept in a pooled list.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "XeClassLib/Xe_NamedStr.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class IDispatch;
class Xe_DataObject;
class Xe_VariableList;
class Xe_WebSvcClient;
class IXMLDOMDocument;
class IXMLDOMNode;
class Xe_Result;
namespace xeport::soap {
class WsdlReader;
struct Operation;
struct SchemaParticle;
struct Schema;
} // namespace xeport::soap

// ---- schema types and their members

class XE_PLATFORM_API Xe_WebSvcEnumInfo {
public:
    Xe_WString m_strValue;

    static void InitWithMemory(Xe_WebSvcEnumInfo* p);
    static void FreeWithMemory(Xe_WebSvcEnumInfo* p);
    void Set(const Xe_WebSvcEnumInfo& other) { *this = other; }
};

class XE_PLATFORM_API Xe_WebSvcEnumInfoHandler : public Xe_ItemHandler<Xe_WebSvcEnumInfo> {
public:
    Xe_WebSvcEnumInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override; // identity
    static Xe_WebSvcEnumInfoHandler& Instance();
};

class XE_PLATFORM_API Xe_WebSvcEnumInfoList : public Xe_ObjList {
public:
    Xe_WebSvcEnumInfoList() : Xe_ObjList(&Xe_WebSvcEnumInfoHandler::Instance(), 0) {}
    const Xe_WebSvcEnumInfo* operator[](int index) const { return GetItem(index); }
    const Xe_WebSvcEnumInfo* GetItem(int index) const {
        return static_cast<const Xe_WebSvcEnumInfo*>(Xe_ObjList::GetItem(index));
    }
    const Xe_WebSvcEnumInfo* Find(const Xe_WString&) const { return nullptr; }
    int Add(const Xe_WebSvcEnumInfo& item) { return Xe_ObjList::Add(&item); }
    int Assign(const Xe_WebSvcEnumInfoList& other) {
        AssignList(other);
        return Count();
    }
};

enum XE_COMPLEXPARAMKIND {
    XE_CPK_ELEMENT = 0,
    XE_CPK_ATTRIBUTE = 1,
    XE_CPK_ANYATTRIBUTE = 2,
    XE_CPK_ANY = 3,
    XE_CPK_TEXT = 4,
};

class XE_PLATFORM_API Xe_WSComplexTypeParam {
public:
    Xe_WSComplexTypeParam();
    virtual ~Xe_WSComplexTypeParam();
    Xe_WSComplexTypeParam(const Xe_WSComplexTypeParam& other) = default;
    Xe_WSComplexTypeParam& operator=(const Xe_WSComplexTypeParam& other) = default;
    void Set(const Xe_WSComplexTypeParam& other) { *this = other; }

    Xe_WString m_strName;
    Xe_WString m_strType;
    Xe_WString m_strDeclaration;
    Xe_WString m_strNamespace;
    Xe_Variant m_Value;
    int m_nKind = 0; // XE_COMPLEXPARAMKIND
    Xe_WebSvcEnumInfoList m_EnumList;
    int m_nUse = 0; // 0 optional, 1 prohibited, 2 required
    Xe_WString m_strDefault;
    Xe_WString m_strFixed;

    static void InitWithMemory(Xe_WSComplexTypeParam* p);
    static void FreeWithMemory(Xe_WSComplexTypeParam* p);
};

class XE_PLATFORM_API Xe_WSComplexTypeParamHandler : public Xe_ItemHandler<Xe_WSComplexTypeParam> {
public:
    Xe_WSComplexTypeParamHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override; // names, code units
    static Xe_WSComplexTypeParamHandler& Instance();
};

class XE_PLATFORM_API Xe_WSComplexTypeParamList : public Xe_ObjList {
public:
    Xe_WSComplexTypeParamList() : Xe_ObjList(&Xe_WSComplexTypeParamHandler::Instance(), 0) {}
    // The item, or one shared empty member out of range.
    const Xe_WSComplexTypeParam& operator[](int index) const;
    const Xe_WSComplexTypeParam* GetItem(int index) const {
        return static_cast<const Xe_WSComplexTypeParam*>(Xe_ObjList::GetItem(index));
    }
    Xe_WSComplexTypeParam* GetSafeItem(int index) {
        return static_cast<Xe_WSComplexTypeParam*>(Xe_ObjList::GetSafeItem(index, 0));
    }
    // The first member of that name without regard to case, taken writable.
    Xe_WSComplexTypeParam* Find(const Xe_WString& name);
    int Add(const Xe_WSComplexTypeParam& item) { return Xe_ObjList::Add(&item); }
};

class XE_PLATFORM_API Xe_WSComplexTypes {
public:
    Xe_WSComplexTypes();
    virtual ~Xe_WSComplexTypes();
    Xe_WSComplexTypes(const Xe_WSComplexTypes& other) = default;
    Xe_WSComplexTypes& operator=(const Xe_WSComplexTypes& other) = default;
    void Set(const Xe_WSComplexTypes& other) { *this = other; }

    Xe_WString m_strName;
    int m_bEnum = 0;
    Xe_WSComplexTypeParamList m_ParamList;
    int m_bElementQualified = 0;
    int m_bAttributeQualified = 0;

    static void InitWithMemory(Xe_WSComplexTypes* p);
    static void FreeWithMemory(Xe_WSComplexTypes* p);
};

class XE_PLATFORM_API Xe_WSComplexTypesHandler : public Xe_ItemHandler<Xe_WSComplexTypes> {
public:
    Xe_WSComplexTypesHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override; // names, code units
    static Xe_WSComplexTypesHandler& Instance();
};

// Sorted by name; a type added under a name already held is assigned over it.
class XE_PLATFORM_API Xe_WSComplexTypesList : public Xe_ObjList {
public:
    Xe_WSComplexTypesList() : Xe_ObjList(&Xe_WSComplexTypesHandler::Instance(), 1) {}
    const Xe_WSComplexTypes& operator[](int index) const;
    const Xe_WSComplexTypes* GetItem(int index) const {
        return static_cast<const Xe_WSComplexTypes*>(Xe_ObjList::GetItem(index));
    }
    // The type named by the text after its first ":", without regard to case.
    const Xe_WSComplexTypes* Find(const Xe_WString& name) const;
    int Add(const Xe_WSComplexTypes& item);
};

// ---- the service description

enum XE_METHODPARAMTYPE {
    XE_METHODPARAM_WRAPPED = 0, // inside one element named after the method
    XE_METHODPARAM_BARE = 1,    // directly in the body
};

class XE_PLATFORM_API Xe_WebSvcParamInfo {
public:
    Xe_WebSvcParamInfo();
    ~Xe_WebSvcParamInfo();
    Xe_WebSvcParamInfo(const Xe_WebSvcParamInfo& other) = default;
    Xe_WebSvcParamInfo& operator=(const Xe_WebSvcParamInfo& other) = default;
    void Set(const Xe_WebSvcParamInfo& other) { *this = other; }

    Xe_WString m_strType;
    Xe_WString m_strElement;
    int m_bHeader = 0;
    Xe_WString m_strTypeNamespace;
    Xe_Variant m_Value;
    int m_nTypeKind = 0;
    int m_nDirection = 1; // 0 output only, 1 input, 2 both
    int m_bQualified = 0;

    static void InitWithMemory(Xe_WebSvcParamInfo* p);
    static void FreeWithMemory(Xe_WebSvcParamInfo* p);
};

class XE_PLATFORM_API Xe_WebSvcParamInfoHandler : public Xe_ItemHandler<Xe_WebSvcParamInfo> {
public:
    Xe_WebSvcParamInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override; // identity
    static Xe_WebSvcParamInfoHandler& Instance();
};

class XE_PLATFORM_API Xe_WebSvcParamInfoList : public Xe_ObjList {
public:
    Xe_WebSvcParamInfoList() : Xe_ObjList(&Xe_WebSvcParamInfoHandler::Instance(), 0) {}
    const Xe_WebSvcParamInfo* operator[](int index) const { return GetItem(index); }
    const Xe_WebSvcParamInfo* GetItem(int index) const {
        return static_cast<const Xe_WebSvcParamInfo*>(Xe_ObjList::GetItem(index));
    }
    Xe_WebSvcParamInfo* GetSafeItem(int index) {
        return static_cast<Xe_WebSvcParamInfo*>(Xe_ObjList::GetSafeItem(index, 0));
    }
    // By element name without regard to case, or a type kind 0 part by type name;
    // taken writable.
    Xe_WebSvcParamInfo* Find(const WCHAR* name);
    int Add(const Xe_WebSvcParamInfo& item) { return Xe_ObjList::Add(&item); }
    int Assign(const Xe_WebSvcParamInfoList& other) {
        AssignList(other);
        return Count();
    }
};

class XE_PLATFORM_API Xe_WebSvcMethodInfo {
public:
    Xe_WebSvcMethodInfo();
    ~Xe_WebSvcMethodInfo();
    Xe_WebSvcMethodInfo(const Xe_WebSvcMethodInfo& other) = default;
    Xe_WebSvcMethodInfo& operator=(const Xe_WebSvcMethodInfo& other) = default;
    void Set(const Xe_WebSvcMethodInfo& other) { *this = other; }

    Xe_WString m_strName;
    Xe_WebSvcParamInfo m_Result;
    Xe_WebSvcParamInfo m_Header;
    Xe_WebSvcParamInfoList m_ParamList;
    XE_METHODPARAMTYPE m_nParamType = XE_METHODPARAM_WRAPPED;

    static void InitWithMemory(Xe_WebSvcMethodInfo* p);
    static void FreeWithMemory(Xe_WebSvcMethodInfo* p);
};

class XE_PLATFORM_API Xe_WebSvcMethodInfoHandler : public Xe_ItemHandler<Xe_WebSvcMethodInfo> {
public:
    Xe_WebSvcMethodInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override; // names, collation, no case
    static Xe_WebSvcMethodInfoHandler& Instance();
};

class XE_PLATFORM_API Xe_WebSvcMethodInfoList : public Xe_ObjList {
public:
    Xe_WebSvcMethodInfoList() : Xe_ObjList(&Xe_WebSvcMethodInfoHandler::Instance(), 0) {}
    const Xe_WebSvcMethodInfo* operator[](int index) const { return GetItem(index); }
    const Xe_WebSvcMethodInfo* GetItem(int index) const {
        return static_cast<const Xe_WebSvcMethodInfo*>(Xe_ObjList::GetItem(index));
    }
    const Xe_WebSvcMethodInfo* Find(const WCHAR* name) const;
    int Add(const Xe_WebSvcMethodInfo& item) { return Xe_ObjList::Add(&item); }
};

class XE_PLATFORM_API Xe_WebSvcInfos {
public:
    Xe_WebSvcInfos();
    virtual ~Xe_WebSvcInfos();
    Xe_WebSvcInfos(const Xe_WebSvcInfos& other) = default;
    Xe_WebSvcInfos& operator=(const Xe_WebSvcInfos& other) = default;
    void Set(const Xe_WebSvcInfos& other) { *this = other; }

    Xe_WString m_strServiceName;
    Xe_WString m_strEndPoint;
    Xe_WString m_strBindingStyle;
    Xe_WebSvcMethodInfoList m_MethodList;

    static void InitWithMemory(Xe_WebSvcInfos* p);
    static void FreeWithMemory(Xe_WebSvcInfos* p);
};

class XE_PLATFORM_API Xe_WebSvcInfosHandler : public Xe_ItemHandler<Xe_WebSvcInfos> {
public:
    Xe_WebSvcInfosHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override; // names, code units
    static Xe_WebSvcInfosHandler& Instance();
};

class XE_PLATFORM_API Xe_WebSvcInfosList : public Xe_ObjList {
public:
    Xe_WebSvcInfosList() : Xe_ObjList(&Xe_WebSvcInfosHandler::Instance(), 0) {}
    // The item, or one shared empty service out of range.
    const Xe_WebSvcInfos& operator[](int index) const;
    const Xe_WebSvcInfos* GetItem(int index) const {
        return static_cast<const Xe_WebSvcInfos*>(Xe_ObjList::GetItem(index));
    }
    const Xe_WebSvcInfos* Find(const Xe_WString& name) const;
    int Add(const Xe_WebSvcInfos& item) { return Xe_ObjList::Add(&item); }
};

// ---- the client

// The settings of the web-service client.
struct Xe_WebSvcSettings {
    // The namespace of the data object's simple call.
    Xe_WString strSimpleCallNamespace = Xe_WString(u"http://tempuri.org/");
};

// The call options a web-service object gives each full call.
struct Xe_WebSvcCallOptions {
    LONG nTimeOut = -1; // milliseconds; -1 not set
    Xe_WString strAuthUser;
    Xe_WString strAuthPassword;
    int bUseDecodeValue = 1;
    int bUsePrefix = 0;
    Xe_WString strChangeLocation;
    Xe_WString strServiceId; // the calling object's ID, for messages
};

namespace xeport::soap {
class Serializer;
}

// What a call's answer gives the data object, kept until it can be attached (on
// the user-interface thread for an asynchronous call).
struct XE_PLATFORM_API Xe_WebSvcAnswer {
    Xe_WebSvcAnswer() {}
    ~Xe_WebSvcAnswer();
    Xe_WebSvcAnswer(const Xe_WebSvcAnswer&) = delete;
    Xe_WebSvcAnswer& operator=(const Xe_WebSvcAnswer&) = delete;
    void Set(const Xe_WString& text, IDispatch* node, IDispatch* document, int attachOnly);
    void Clear();

    int bHas = 0;
    int bFault = 0;
    Xe_WString strText;
    IDispatch* pNode = nullptr;     // a reference of its own
    IDispatch* pDocument = nullptr; // a reference of its own
    int bAttachOnly = 0;
};
XE_PLATFORM_API Xe_WebSvcSettings& XeGetWebSvcSettings();

class XE_PLATFORM_API Xe_WebSvcClient {
public:
    Xe_WebSvcClient();
    virtual ~Xe_WebSvcClient();
    Xe_WebSvcClient(const Xe_WebSvcClient& other);
    Xe_WebSvcClient& operator=(const Xe_WebSvcClient& other);

    void SetWSDL(const Xe_WString& address) { m_strWSDL = address; }
    const Xe_WString& GetWSDL() const { return m_strWSDL; }
    // 0 (also when nothing was to be done), -1 when the reader could not be made,
    // 0x83b01509 when the WSDL did not load.
    LONG LoadWSDL(int force);
    void ParseServiceInfo();

    int GetLastErrorCode() const;
    void GetLastErrorMsg(Xe_WString& out) const;
    void SetError(int code, Xe_Result& result);
    // Takes a last error recorded elsewhere (by a call's own copy of this client).
    void AdoptError(int code, const Xe_WString& message);

    int IsLoaded() const { return m_bLoaded; }
    const Xe_WebSvcInfosList& GetServiceList() const { return m_ServiceList; }
    Xe_WSComplexTypesList& GetComplexTypes() { return m_ComplexTypes; }
    const Xe_NamedStrList& GetNameSpaceList() const { return m_NameSpaceList; }
    // The operation of the last port read, by name; null when it has none.
    const xeport::soap::Operation* FindOperation(const Xe_WString& name) const;

    // ---- calls
    // The full call: 0 on success (also when the data object refused the answer),
    // -1 on every failure, a SOAP fault included; or the WSDL load's code.
    LONG CallService(const Xe_WebSvcCallOptions& options, Xe_DataObject* data,
                     const Xe_WString& method, XE_METHODPARAMTYPE kind,
                     Xe_WebSvcParamInfoList& args, const Xe_WebSvcParamInfo& header);
    // The full call keeping the answer instead of attaching it.
    LONG CallServiceKeep(const Xe_WebSvcCallOptions& options, Xe_WebSvcAnswer& answer,
                         const Xe_WString& method, XE_METHODPARAMTYPE kind,
                         Xe_WebSvcParamInfoList& args, const Xe_WebSvcParamInfo& header);
    // Gives a kept answer to the data object under the client's lock; a refused one
    // is recorded (0x83b01508). 0.
    LONG AttachAnswer(Xe_WebSvcAnswer& answer, Xe_DataObject* data, const Xe_WString& serviceId);
    // The simple call: one element per variable under the simple-call namespace; 0
    // with the result text, or a negative step code.
    LONG CallService(const Xe_WString& endPoint, const Xe_WString& method, int count,
                     const Xe_VariableList* list, Xe_WString& result);
    static void ConvertValueToBoolean(const Xe_WString& type, Xe_WString& value);
    void WriteSoapComplexType(xeport::soap::Serializer& s, const Xe_Variant& value,
                              const Xe_WString& ns);
    void WriteSoapComplexNormalArray(xeport::soap::Serializer& s,
                                     const Xe_WSComplexTypeParam& member, const Xe_Variant& value);

    // ---- the reading's steps, on the WSDL's document
    void MakeNameSpaceList(IXMLDOMDocument* document);
    void GetCurSchemaInfo(IXMLDOMDocument* document, int& elementForm, int& attributeForm);
    XE_METHODPARAMTYPE GetParamterType(IXMLDOMDocument* document, const Xe_WString& method);
    void MakeComplexTypeList(const Xe_WString& type, const Xe_WString& ns, int elementForm,
                             int attributeForm);
    void MakeComplexTypeList(IXMLDOMNode* node, const Xe_WString& type, int elementForm,
                             int attributeForm);
    void AddSchema(IXMLDOMDocument* document);
    void ParseSchema(const xeport::soap::Schema& schema);
    void GetSOMGroupsList(const xeport::soap::SchemaParticle& group, Xe_WSComplexTypes& type);

protected:
    void ReadHeader(IXMLDOMDocument* document, const Xe_WString& method, Xe_WebSvcMethodInfo& info,
                    int elementForm, int attributeForm);

    Xe_WSComplexTypesList m_ComplexTypes;
    Xe_WebSvcInfosList m_ServiceList;
    int m_bLoaded = 0;
    Xe_NamedStrList m_NameSpaceList;
    Xe_WString m_strWSDL;
    std::shared_ptr<xeport::soap::WsdlReader> m_pReader;
    int m_nOperationPort = -1; // service index of the operation set, or -1
    mutable Xe_ThreadMutex m_Lock;      // the hand-over of an answer
    mutable Xe_ThreadMutex m_ErrorLock; // the last error
    int m_nLastErrorCode = 0;
    Xe_WString m_strLastErrorMsg;
    int m_bSchemaRead = 0;
    // The form defaults found on the first examination of the schema document.
    int m_nElementForm = 0, m_nAttributeForm = 0;
    // Types whose reading has begun: a type that refers to itself is read once.
    std::set<std::u16string> m_InProgress;

    friend class Xe_WebSvcClientCalls;
};
