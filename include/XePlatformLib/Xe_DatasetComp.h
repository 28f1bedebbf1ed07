// Xe_DatasetComp: the dataset of a form as scripts and components see it: one
// named table with the script engine's dataset wrapper around it, the script
// properties that say where its data comes from, the handlers of its nine events
// and the records of what is bound to it. Xe_DatasetCompList is a container's
// list of them and owns them.
#pragma once

#include "XePlatformLib/Xe_BindInfo.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_XmlDOM.h"

class XE_PLATFORM_API Xe_DatasetComp : public Xe_ExprDataset, public Xe_CommBase {
public:
    Xe_DatasetComp();
    ~Xe_DatasetComp() override;
    Xe_DatasetComp(const Xe_DatasetComp&) = delete;
    Xe_DatasetComp& operator=(const Xe_DatasetComp&) = delete;

    // ---- the wrapper's operations
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& value) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    void OnLoadCompleted(int code, const Xe_WString& message, int reason) override;
    void OnFail(const Xe_Result& result) override;
    int CanColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                        const Xe_Variant& newValue, int row, const Xe_Component* by,
                        int pivotIndex) override;
    void OnColumnChanged(const Xe_WString& column, const Xe_Variant& oldValue,
                         const Xe_Variant& newValue, int row, const Xe_Component* by,
                         int pivotIndex) override;
    int CanRowPosChange(int oldRow, int newRow) override;
    void OnRowPosChanged(int oldRow, int newRow) override;
    void OnRowInserted(int row, int count) override;
    void OnRowDeleting(int row, int count) override;
    void OnRowDeleted(int row, int count) override;
    void* vfnReserved0(void* p) override;
    void* vfnReserved1(void* p) override;
    void* vfnReserved2(void* p) override;

    // ---- its own operations, in their order
    virtual LONG GetContents(Xe_WString& text);
    virtual const Xe_XmlDOM* GetContents();
    virtual LONG SetContents(Xe_WString& text);
    virtual LONG SetContents(const Xe_DOMElement* element);
    virtual int GetObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
    virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name);
    virtual CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                                    int controlId);
    virtual LONG OnReqCache(Xe_NamedStrList& attributes);
    virtual LONG ResetProperty(const Xe_DOMElement* element);
    virtual int GetObjMethodMapCount();
    virtual _EXPR_OBJMETHOD_INFO* GetObjMethodMap();
    virtual const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name);
    virtual int GetObjEventMapCount();
    virtual _EXPR_OBJEVENT_INFO* GetObjEventMap();
    virtual const _EXPR_OBJEVENT_INFO* FindObjEventInfo(const Xe_WString& name);
    virtual LONG SaveXML(Xe_DOMElement& parent, const WCHAR* elementName);
    virtual LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* result);
    virtual LONG ReservedMethod(const Xe_WString& name, void* first, void* second);

    // ---- the receiver
    LONG SetStream(Xe_CommParam* job) override;
    LONG SetDSList(Xe_CommParam* job) override;
    LONG SetNextData(Xe_CommParam* job) override;

    // ---- used by the form runtime
    // 1 (also without a container).
    int Init(Xe_Container* container, const Xe_NamedStrList* attributes,
             const Xe_DOMElement* element);
    void SetDataset(const Xe_WString& id);
    void SetID(const WCHAR* id);
    void SetError(int code, const Xe_WString& message);
    int AddBind(Xe_BindInfo& record);
    int DeleteBind(Xe_BindInfo& record);
    LONG AddBindDataObject();
    // Takes over a received dataset by mode and raises load-completed accordingly.
    LONG Assign(Xe_Dataset* dataset, int mode);
    void FireOnLoadCompleted(int code, const Xe_WString& message, int reason);
    LONG SetDefaultValue(Xe_Container* container, const Xe_WString& componentId,
                         const Xe_WString& property, const Xe_Variant& value);
    // Every row deleted with change tracking held off, the changes applied; no event.
    void DeleteAllRows();

    // ---- raising the dataset events: the bound records first, then the script
    void FireOnFail(int code, const Xe_WString& message, int flag);
    void FireCanColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                             const Xe_Variant& newValue, int row, const Xe_Component* by,
                             int pivotIndex, int& allowed);
    void FireOnColumnChanged(const Xe_WString& column, const Xe_Variant& oldValue,
                             const Xe_Variant& newValue, int row, const Xe_Component* by,
                             int pivotIndex);
    void FireCanRowPosChange(int oldRow, int newRow, int& allowed);
    void FireOnRowPosChanged(int oldRow, int newRow);
    void FireOnRowInserted(int row, int count);
    void FireOnRowDeleting(int row, int count);
    void FireOnRowDeleted(int row, int count);
    Xe_Component* GetComponent() { return &Component; }
    Xe_Dataset* GetSafeDataset() { return &DataTable; }
    Xe_BindInfoList& GetBindInfoList() { return BindList; }
    int RowCount() const;
    int ColCount() const;
    int IsEditable() const { return Editable; }
    int IsLogical() const { return IsLogicalFlag; }
    int IsPreLoad() const { return Auto; }
    int IsReady() const { return LoadedFlag; }
    using Xe_ExprObject::GetComponent;
    LONG GetContents(Xe_Variant& value);
    // The handler function of an event of the table; empty when none is set or the
    // name is no event. Set answers 1, or 0 when the name is no event.
    Xe_WString GetEventFunction(const Xe_WString& eventName);
    int SetEventFunction(const Xe_WString& eventName, const Xe_WString& function);
    // Index in the sorted event table; -1 when absent.
    int FindEvent(const WCHAR* name);
    int FindEvent(int eventNo);
    int GetCurrentRow() const { return GetRowPosition(); }
    int SetCurrentRow(int row) { return SetRowPosition(row); }
    int GetCurrentPivotRow() const { return GetPivotRowPosition(); }
    int SetCurrentPivotRow(int row) { return SetPivotRowPosition(row); }
    int GetCurrentPivotCol() const { return GetPivotColPosition(); }
    int SetCurrentPivotCol(int column) { return SetPivotColPosition(column); }

    // ---- loading (the request side and the source link)
    LONG LoadData(int unused);
    LONG Append();
    LONG Load(const WCHAR* url);
    LONG GetDatasetStream(Xe_Buffer& unused, int unusedFlag);
    // ---- inline data beside the contents' text and element
    // Takes the rows of the dataset and keeps its XML as the contents; 0, or 0x83b03053
    // when the dataset cannot be written.
    LONG SetContents(Xe_Dataset* dataset);
    // Loads the "dataset" element under the document's "root": 1 when loaded, else 0.
    int LoadDataXML(Xe_WString& xml);
    // Appends the rows of the form's dataset of that id; the append result, 0 when the
    // dataset is unknown or nothing could be appended. The integers are not used.
    LONG AppendDataset(const Xe_WString& datasetId, int unused, int unusedFlag);
    // The dataset as dataset XML (pretty, with a declaration).
    int SaveDatasetXml(Xe_Buffer& buffer, int pretty, int declaration);
    // The view recalculated from its source, or the rows taken from the XML data
    // object's selection; 0 or -1 (reportErrors raises OnError on a failed selection).
    LONG ApplyDataFrmDataObject(int reportErrors);
    // 0 when the node is one of the selected rows or its parent matches the selection
    // (any node when acceptAll); -1 when not, or when the dataset is not bound to a data
    // object.
    LONG ExistMatchChild(IDispatch* node, int acceptAll);
    // Appends "xmlns:prefix='uri' " for every namespace of the dataset, in order.
    void GetNameSpaceStr(Xe_WString& out) const;

    // ---- script properties and methods of the tables
#define XE_DSC_PROP(name)                                                                      \
    LONG get_##name(const Xe_VariantList* args, Xe_Variant& result);                           \
    LONG set_##name(const Xe_VariantList* args, const Xe_Variant& value)
    XE_DSC_PROP(ID); XE_DSC_PROP(ServiceID); XE_DSC_PROP(ServiceDSetID); XE_DSC_PROP(Argument);
    XE_DSC_PROP(CodePage); XE_DSC_PROP(FireEvent); XE_DSC_PROP(Auto); XE_DSC_PROP(GroupKey);
    XE_DSC_PROP(UpdateControl); XE_DSC_PROP(Contents); XE_DSC_PROP(FireFirstCount);
    XE_DSC_PROP(FireNextCount); XE_DSC_PROP(DataObject); XE_DSC_PROP(XPath);
    XE_DSC_PROP(Editable); XE_DSC_PROP(SchemaInfo); XE_DSC_PROP(NameSpaceInfo);
    XE_DSC_PROP(PivotKey); XE_DSC_PROP(FilterExpr); XE_DSC_PROP(DatasetType);
    XE_DSC_PROP(AutoRecalc); XE_DSC_PROP(ReverseSubSum); XE_DSC_PROP(LastLoadDataOnly);
    XE_DSC_PROP(UseClientLayout);
#undef XE_DSC_PROP
    LONG method_Append(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_IsComposite(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetForm(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetType(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Load(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_LoadFromDataObject(const Xe_VariantList* args, Xe_Variant& result);
    // Reached from code only.
    LONG method_IsLogical(const Xe_VariantList* args, Xe_Variant& result);
    // The logical views recorded here lose their source link and their records.
    void DropViews();

protected:
    // ---- the fan-out to the bound records, in their order
    LONG CallCompOnLoadCompleted(int code, const Xe_WString& message, int reason);
    LONG CallCompOnFail(int code, const Xe_WString& message, int flag);
    LONG CallCompCanColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                                 const Xe_Variant& newValue, int row, const Xe_Component* by,
                                 int pivotIndex, int& allowed);
    LONG CallCompOnColumnChanged(const Xe_WString& column, const Xe_Variant& oldValue,
                                 const Xe_Variant& newValue, int row, const Xe_Component* by,
                                 int pivotIndex);
    LONG CallCompCanRowPosChange(int oldRow, int newRow, int& allowed);
    LONG CallCompOnRowPosChanged(int oldRow, int newRow);
    LONG CallCompOnRowInserted(int row, int count);
    LONG CallCompOnRowDeleting(int row, int count);
    LONG CallCompOnRowDeleted(int row, int count);

public:

    Xe_Component Component; // id, owning container, design flag, attribute list
    Xe_Dataset DataTable;
    Xe_XmlDOM Contents;            // the inline "Contents" element, written back by SaveXML
    Xe_NamedStrList EventHandlers; // event name to script function name
    Xe_WString ServiceDSetID;
    Xe_WString ServiceID;
    Xe_WString Argument;
    Xe_BindInfoList BindList;
    int LoadedFlag;
    int Auto;
    int AppendMode;
    int LastErrorCode;
    Xe_WString LastErrorMsg;
    int NextFireRow;
    int FireFirstCount;
    int FireNextCount;
    Xe_WString DataObject;
    Xe_DataObject* XmlDataObject;  // not owned
    Xe_DatasetComp* SourceDataset; // not owned
    int Editable;
    int IsXmlBound;
    Xe_WString SchemaInfo;
    Xe_WString NameSpaceInfo;
    Xe_WString XPath;
    Xe_WString DatasetType;
    int DatasetTypeCode;
    Xe_WString PivotKey;
    int IsLogicalFlag;
    int UseClientLayout;
    int LastLoadDataOnly;
    Xe_WString PriorityRule;
};

class XE_PLATFORM_API Xe_DatasetCompList : public Xe_PtrList {
public:
    Xe_DatasetCompList() {}
    virtual ~Xe_DatasetCompList() { Clear(); }
    Xe_DatasetCompList(const Xe_DatasetCompList&) = delete;
    Xe_DatasetCompList& operator=(const Xe_DatasetCompList&) = delete;

    Xe_DatasetComp* GetItem(int index) const { return static_cast<Xe_DatasetComp*>(Items(index)); }
    // Locale collation, without regard to case.
    Xe_DatasetComp* GetItem(const Xe_WString& id) const;
    // Code units, without regard to case.
    Xe_DatasetComp* GetItem(const WCHAR* id) const;
    int FindId(const WCHAR* id) const;
    int FindDataset(Xe_Object* object) const;
    int IsLoadCompleted() const;
    LONG LoadAllData();
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* result);
    LONG Delete(const Xe_WString& id, int flag);
    LONG DeleteDataset(const WCHAR* id);
    void Clear();

    // The request bodies of transactions: the variables and the datasets sent.
    static int XeXmlDatasetListSave(const Xe_VariableList& vars, Xe_DatasetList& datasets,
                                    Xe_IntList& modes, Xe_Buffer& out, unsigned codePage,
                                    const WCHAR* encoding);
    static int XeBinDatasetListSave(const Xe_VariableList& vars, Xe_DatasetList& datasets,
                                    Xe_IntList& modes, Xe_Buffer& out, unsigned codePage,
                                    int version);
};
