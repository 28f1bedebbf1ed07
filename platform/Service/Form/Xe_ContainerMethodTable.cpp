// The form's script interface: the table of its script methods and the lookup and
// dispatch of a name, the read-only context properties, and the child, variable and
// function questions other parts of the runtime ask a form.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"

#include "XePlatformLib/Xe_ComponentsObject.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeFrameLib/Xe_Service.h"
#include "XeBaseLib/Xe_StrFunc.h"

using xe_form::W;

namespace {

// Stored in ascending order of xe_stricmp2W: the lookup is a binary search and the
// table is never sorted at run time.
_EXPR_APIFUNC_INFO g_apiMap[] = {
    {u"AddFrame", &Xe_Container::AddFrame, 9, 1, u"AddFrame(strFormID,strInitURL,nLeft,nTop,nWidth,nHeight,strAlign,nIndex,nSubIndex[,strStyle])"},
    {u"AddFrameEx", &Xe_Container::AddFrameEx, 11, 1, u"AddFrameEx(strFormID,strStartXML,strSessionURL,strInitURL,nLeft,nTop,nWidth,nHeight,strAlign,nIndex,nSubIndex[,strStyle])"},
    {u"AddTransaction", &Xe_Container::AddTransaction, 7, 1, u"AddTransaction(strGroupTRID,strSvcID,strURL,strInDatasets,strOutDatasets,strArgument,strCallbackFunc[,strThreadPriority])"},
    {u"AddVariable", &Xe_Container::AddVariable, 2, 1, u"AddVariable(strID[,varValue[,strTarget]])"},
    {u"Alert", &Xe_Container::Alert, 1, 0, u"Alert(strMessage)"},
    {u"AliasToRealPath", &Xe_Container::AliasToRealPath, 1, 1, u"AliasToRealPath(strPath)"},
    {u"ApplyData", &Xe_Container::ApplyData, 1, 0, u"ApplyData([objComponent])"},
    {u"ArrangeWindow", &Xe_Container::ArrangeWindow, 1, 0, u"ArrangeWindow(strArrangeStyle)"},
    {u"CallScript", &Xe_Container::CallScript, 1, 0, u"CallScript(strExpr)"},
    {u"CancelGroupTR", &Xe_Container::CancelGroupTR, 1, 1, u"CancelGroupTR(strGroupTRID)"},
    {u"ChangeDisplayType", &Xe_Container::ChangeDisplayType, 1, 0, u"ChangeDisplayType(strType)"},
    {u"ClearClipboard", &Xe_Container::ClearClipboard, 0, 1, u"ClearClipboard()"},
    {u"ClearTransaction", &Xe_Container::ClearTransaction, 1, 1, u"ClearTransaction(strGroupTRID)"},
    {u"ClientToScreenX", &Xe_Container::ClientToScreenX, 2, 1, u"ClientToScreenX(objComponent,nPosX)"},
    {u"ClientToScreenY", &Xe_Container::ClientToScreenY, 1, 0, u"ClientToScreenY(objComponent,nPosY)"},
    {u"close", &Xe_Container::close, 0, 0, u"Close([varReturnValue])"},
    {u"CloseSession", &Xe_Container::CloseSession, 0, 0, u"CloseSession()"},
    {u"Confirm", &Xe_Container::Confirm, 1, 1, u"Confirm(strMessage)"},
    {u"Create", &Xe_Container::Create, 2, 0, u"Create(strCompID,strCompName[,strAttrib[,strPersistData]])"},
    {u"CreateDataObject", &Xe_Container::CreateDataObject, 0, 1, u"CreateDataObject()"},
    {u"CreateRegExp", &Xe_Container::CreateRegExp, 2, 1, u"CreateRegExp(STATE[,OPT])"},
    {u"DefineGroupTR", &Xe_Container::DefineGroupTR, 1, 1, u"DefineGroupTR(strGroupTRID)"},
    {u"DeleteCacheAll", &Xe_Container::DeleteCacheAll, 0, 0, u"DeleteCacheAll()"},
    {u"DeleteCacheFile", &Xe_Container::DeleteCacheFile, 1, 0, u"DeleteCacheFile(strURL[,strArgument[,bIsForm]])"},
    {u"DeleteGroupTR", &Xe_Container::DeleteGroupTR, 1, 1, u"DeleteGroupTR(strGroupTRID)"},
    {u"DeleteVariable", &Xe_Container::DeleteVariable, 2, 1, u"DeleteVariable(strID,strTarget)"},
    {u"DelTransaction", &Xe_Container::DelTransaction, 2, 1, u"DelTransaction(strGroupTRID,strSvcID)"},
    {u"Destroy", &Xe_Container::Destroy, 1, 0, u"Destroy(strComponentID)"},
    {u"Dialog", &Xe_Container::Dialog, 7, 1, u"Dialog(strURL,strInArgument[,nWidth,nHeight[,strOpenStyle[,nLeft,nTop]]])"},
    {u"EnableMenuItem", &Xe_Container::EnableMenuItem, 2, 0, u"EnableMenuItem(strID, bEnabled)"},
    {u"ExecBrowser", &Xe_Container::ExecBrowser, 1, 1, u"ExecBrowser(strURL)"},
    {u"ExecProc", &Xe_Container::ExecProc, 1, 0, u"ExecProc(strExeName[,strCommand])"},
    {u"ExecShell", &Xe_Container::ExecShell, 1, 0, u"ExecShell(strURL)"},
    {u"ExecUpdater", &Xe_Container::ExecUpdater, 0, 0, u"ExecUpdater()"},
    {u"Exit", &Xe_Container::Exit, 0, 0, u"Exit()"},
    {u"Find", &Xe_Container::Find, 1, 1, u"Find(strComponentID)"},
    {u"GetChild", &Xe_Container::GetChild, 1, 1, u"GetChild(strChildID)"},
    {u"GetClipboard", &Xe_Container::GetClipboard, 1, 1, u"GetClipboard(strFormat)"},
    {u"GetCurrentComponent", &Xe_Container::GetCurrentComponent, 0, 1, u"GetCurrentComponent([bNoCompositeFlag])"},
    {u"GetCurrentMonitor", &Xe_Container::GetCurrentMonitor, 0, 1, u"GetCurrentMonitor()"},
    {u"GetDeviceInfo", &Xe_Container::GetDeviceInfo, 1, 1, u"GetDeviceInfo(strFlag)"},
    {u"GetExeValue", &Xe_Container::GetExeValue, 0, 1, u"GetExeValue()"},
    {u"GetFirstComponent", &Xe_Container::GetFirstComponent, 0, 1, u"GetFirstComponent([bNoCompositeFlag])"},
    {u"GetFormFromHandle", &Xe_Container::GetFormFromHandle, 0, 1, u"GetFormFromHandle(FormHandle)"},
    {u"GetHScroll", &Xe_Container::GetHScroll, 0, 1, u"GetHScroll()"},
    {u"GetKeyState", &Xe_Container::GetKeyState, 1, 1, u"GetKeyState(strKeyName)\nGetKeyState(nKeyCode)"},
    {u"GetLastComponent", &Xe_Container::GetLastComponent, 0, 1, u"GetLastComponent([bNoCompositeFlag])"},
    {u"GetNextComponent", &Xe_Container::GetNextComponent, 0, 1, u"GetNextComponent([bNoCompositeFlag])"},
    {u"GetPlatformInfo", &Xe_Container::GetPlatformInfo, 2, 1, u"GetPlatformInfo(varType,varSubType)"},
    {u"GetPrevComponent", &Xe_Container::GetPrevComponent, 0, 1, u"GetPrevComponent([bNoCompositeFlag])"},
    {u"GetReg", &Xe_Container::GetReg, 1, 1, u"GetReg(strKey[,strDefaultValue])"},
    {u"GetSession", &Xe_Container::GetSession, 0, 1, u"GetSession()"},
    {u"GetTopWindow", &Xe_Container::GetTopWindow, 0, 1, u"GetTopWindow()"},
    {u"GetVariable", &Xe_Container::GetVariable, 1, 1, u"GetVariable(strID[,strScope])"},
    {u"GetVScroll", &Xe_Container::GetVScroll, 0, 1, u"GetVScroll()"},
    {u"Go", &Xe_Container::Go, 1, 1, u"Go(strURL)"},
    {u"Idle", &Xe_Container::Idle, 0, 0, u"Idle()"},
    {u"InitSession", &Xe_Container::InitSession, 0, 0, u"InitSession([bSuccess])"},
    {u"IsExistVariable", &Xe_Container::IsExistVariable, 2, 1, u"IsExistVariable(strID,strTarget)"},
    {u"IsSimulator", &Xe_Container::IsSimulator, 0, 1, u"IsSimulator()"},
    {u"KillTimer", &Xe_Container::KillTimer, 1, 0, u"KillTimer(nEventID)"},
    {u"LoadDomain", &Xe_Container::LoadDomain, 1, 0, u"LoadDomain(strURL)"},
    {u"LoadMenu", &Xe_Container::LoadMenu, 1, 0, u"LoadMenu(strURL)"},
    {u"LoginSession", &Xe_Container::LoginSession, 1, 0, u"LoginSession([strURL])"},
    {u"NewWindow", &Xe_Container::NewWindow, 3, 1, u"NewWindow(strFormID,strURL[,strArgument[,nWidth,nHeight[,strOpenStyle[,nLeft,nTop]]]])"},
    {u"NewWindowEx", &Xe_Container::NewWindowEx, 1, 1, u"NewWindowEx(strFormID[,strStartXMLURL[,strSessionURL[, strURL[,strArgument[,nWidth,nHeight[,strOpenStyle[,nLeft,nTop]]]]]]])"},
    {u"Open", &Xe_Container::Open, 2, 1, u"Open(strURL,strInArguement[,nWidth,nHeight[,strOpenStyle[,nLeft,nTop]]])"},
    {u"OptionDialog", &Xe_Container::OptionDialog, 0, 1, u"OptionDialog()"},
    {u"Play", &Xe_Container::Play, 1, 0, u"Play(strFilePath)"},
    {u"PrintScreen", &Xe_Container::PrintScreen, 0, 0, u"PrintScreen([bPrintDefault[,strVAlign[,strHAlign]]])"},
    {u"ReleaseCapture", &Xe_Container::ReleaseCapture, 0, 0, u"ReleaseCapture()"},
    {u"Reload", &Xe_Container::Reload, 0, 0, u"Reload()"},
    {u"ResetCache", &Xe_Container::ResetCache, 0, 0, u"ResetCache()"},
    {u"SaveScreen", &Xe_Container::SaveScreen, 1, 1, u"SaveScreen(strFileName)"},
    {u"ScreenToClientX", &Xe_Container::ScreenToClientX, 2, 1, u"ScreenToClientX(objComponent,nPosX)"},
    {u"ScreenToClientY", &Xe_Container::ScreenToClientY, 2, 1, u"ScreenToClientY(objComponent,nPosY)"},
    {u"SetCapture", &Xe_Container::SetCapture, 0, 0, u"SetCapture()"},
    {u"SetClipboard", &Xe_Container::SetClipboard, 2, 1, u"SetClipboard(strType,varData)"},
    {u"SetReg", &Xe_Container::SetReg, 2, 1, u"SetReg(strKey,strValue)"},
    {u"SetScroll", &Xe_Container::SetScroll, 2, 0, u"SetScroll(nXPos,nYPos)"},
    {u"SetTimer", &Xe_Container::SetTimer, 2, 0, u"SetTimer(nEventID,nElapse)"},
    {u"SetVariable", &Xe_Container::SetVariable, 1, 1, u"SetVariable(strID[,varValue[,strScope]])"},
    {u"SetWaitCursor", &Xe_Container::SetWaitCursor, 0, 0, u"SetWaitCursor([bWaitFlag])"},
    {u"StartGroupTR", &Xe_Container::StartGroupTR, 2, 1, u"StartGroupTR(strGroupTRID,strGroupCallbackFunc[,strCallbackSequence[,strThreadPriority[,nRunDelay]]])"},
    {u"ToColorName", &Xe_Container::ToColorName, 1, 1, u"ToColorName(nColorValue[,bRGB])\nToColorName(strColorValue[,bRGB])"},
    {u"ToColorValue", &Xe_Container::ToColorValue, 1, 1, u"ToColorValue(strColorName[,bRGB])\nToColorValue(strColorValue[,bRGB])\nToColorValue(nColorValue[,bRGB])"},
    {u"trace", &Xe_Container::trace, 0, 0, u"Trace([strMessage])"},
    {u"TrackPopupMenu", &Xe_Container::TrackPopupMenu, 12, 0, u"TrackPopupMenu(strDatasetID,strLevelColID,strMenuIDColID,strTextColID,strStatusColID,strImageColID,nXPos,nYPos,strCallBackFunc, objObject, nRow, nCell[,strArg])"},
    {u"Transaction", &Xe_Container::Transaction, 6, 0, u"Transaction(strSvcID,strURL,strInDatasets,strOutDatasets,strArgument,strCallbackFunc)"},
    {u"UserNotify", &Xe_Container::UserNotify, 1, 0, u"UserNotify(nNotifyID[,strMessage])"},
};

constexpr int kApiCount = (int)(sizeof g_apiMap / sizeof g_apiMap[0]);
// Stops the build when a row is added or removed without updating the number. It cannot see the
// order, so a new row must also be put in its sorted place by hand, or the binary search may miss
// it and its neighbours.
static_assert(kApiCount == 90);

// Converts a container getter to the base class's member pointer type, which the property table
// stores. Such a pointer may only be called on an object that really is an Xe_Container;
// GetMethodType keeps to this by pairing it with this.
#define CTX_GET(x) static_cast<Xe_Object::Xe_PropGetter>(&Xe_Container::x)

// Read-only: no setters. The fourth column says whether the property also takes an
// argument list, as in Windows(2).
const _EXPR_SIMPLEPROP_INFO g_ctxPropMap[] = {
    {u"AllWindows", CTX_GET(get_AllWindows), nullptr, -1, u"AllWindows Property"},
    {u"Components", CTX_GET(get_Components), nullptr, -1, u"Components Property"},
    {u"Domain", CTX_GET(get_Domain), nullptr, 0, u"Domain Property"},
    {u"Global", CTX_GET(get_Global), nullptr, 0, u"Globals Property"},
    {u"Globals", CTX_GET(get_Globals), nullptr, -1, u"Globals Property"},
    {u"Parent", CTX_GET(get_Parent), nullptr, 0, u"Parent Property"},
    {u"This", CTX_GET(get_This), nullptr, -1, u"this Property"},
    {u"Window", CTX_GET(get_Window), nullptr, 0, u"Window Property"},
    {u"Windows", CTX_GET(get_Windows), nullptr, -1, u"Windows Property"},
};

#undef CTX_GET

// Taken from the table itself, so it follows added rows; it bounds both the name lookup and
// GetCtxPropFunc.
constexpr int kCtxPropCount = (int)(sizeof g_ctxPropMap / sizeof g_ctxPropMap[0]);

} // namespace

// Binary search that answers the row index, or -1 for a missing name, a null argument or a count
// of zero or less. The rows must ascend under the same xe_stricmp2W used here. Looking up
// DefineGroupTR among 90 rows probes row 44, GetHScroll, first; the name sorts before it, so high
// becomes 43, and the next probe, row 21, is the match.
int FindObjAPIIdx(const _EXPR_APIFUNC_INFO* table, int count, const WCHAR* name) {
    if (!table || !name) return -1;
    int low = 0, high = count - 1;
    while (low <= high) {
        // Halving the distance instead of the sum keeps the middle from overflowing, whatever the
        // count.
        const int mid = low + (high - low) / 2;
        const int order = xe_stricmp2W(name, table[mid].name);
        if (order == 0) return mid;
        if (order < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

int Xe_Container::GetAPIMapCount() {
    return kApiCount;
}

// The one static table, shared by every container and not const, so a change made through this
// pointer shows in all forms. Its length comes from GetAPIMapCount.
_EXPR_APIFUNC_INFO* Xe_Container::GetAPIMap() {
    return g_apiMap;
}

// The row returned points into the static table: it stays valid for the whole run and must not be
// freed. Null means the name is not a table method.
const _EXPR_APIFUNC_INFO* Xe_Container::FindAPIInfo(const Xe_WString& name) {
    // A derived count never widens the search past this table.
    int count = GetAPIMapCount();
    // A smaller count does narrow the search to the front rows. With 21, for example, rows 0 to 20
    // are searched and DefineGroupTR, at row 21, is no longer found.
    if (count > kApiCount) count = kApiCount;
    int index = FindObjAPIIdx(g_apiMap, count, W(name));
    return index >= 0 ? &g_apiMap[index] : nullptr;
}

const _EXPR_SIMPLEPROP_INFO* Xe_Container::GetCtxPropFuncMap() {
    return g_ctxPropMap;
}

int Xe_Container::GetCtxPropFuncMapCount() {
    return kCtxPropCount;
}

int Xe_Container::FindCtxPropFuncIdx(const Xe_WString& name) {
    return FindSimplePropFuncIdx(g_ctxPropMap, kCtxPropCount, W(name));
}

// Null for an index outside the table, such as -1 or 9 with the nine rows above. This lets
// GetMethodType pass the lookup's answer straight in without testing it first.
const _EXPR_SIMPLEPROP_INFO* Xe_Container::GetCtxPropFunc(int index) {
    return index >= 0 && index < kCtxPropCount ? &g_ctxPropMap[index] : nullptr;
}

// Runs a method by name at once, where GetMethodType only describes what a name stands for. The
// order differs too: here the table comes before the extensions, and the form's own script
// functions are not tried.
LONG Xe_Container::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                              Xe_Variant& result) {
    // The row's minimum argument count is not checked here, so each method has to check its own
    // arguments. Its return code goes back to the caller unchanged.
    if (const _EXPR_APIFUNC_INFO* row = FindAPIInfo(name)) return (this->*(row->method))(args, result);
    if (m_pPlatformGlobal) return m_pPlatformGlobal->m_worker.CallAPI(name, this, args, result);
    // The same code GetMethodType gives for a name that nobody knows; here it means there was no
    // table row and no platform global to ask.
    return 1000;
}

// The form's own script functions come first, so a form may hide a method of the table
// (or of an extension) under a function of the same name.
int Xe_Container::GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    if (Xe_ScriptFunc* function = m_script.GetFunc(W(name))) {
        info.SetScriptFunc(this, name, function);
        return XE_EXPR_KIND_SCRIPTFUNC;
    }
    // Extensions are asked before the table, so an extension function hides a table method of the
    // same name in this lookup.
    if (m_pPlatformGlobal) {
        if (Xe_ExprExtApiPtr api = m_pPlatformGlobal->m_worker.GetAPI(name)) {
            info.SetExtAPI(this, name, api);
            return XE_EXPR_KIND_EXTAPI;
        }
    }
    // The cast to the base method type holds because info also receives this, a container, as the
    // object to call the method on.
    if (const _EXPR_APIFUNC_INFO* row = FindAPIInfo(name)) {
        info.SetObjMethod(this, name, static_cast<Xe_Object::Xe_MethodFunc>(row->method));
        return XE_EXPR_KIND_METHOD;
    }
    // Methods outside the table, as GetMethodInfo reports them. Both tests are needed: a success
    // answer with a null pointer must not be stored as a callable method.
    Xe_Object::Xe_MethodFunc method = nullptr;
    if (GetMethodInfo(name, method) && method) {
        info.SetObjMethod(this, name, method);
        return XE_EXPR_KIND_METHOD;
    }
    // Properties come after all methods, so a method of the same name wins. The row's reserved
    // column goes along, which is how the caller learns whether the property takes arguments.
    if (const _EXPR_SIMPLEPROP_INFO* row = GetCtxPropFunc(FindCtxPropFuncIdx(name))) {
        info.SetObjProp(this, name, row->reserved, row->getter, row->setter);
        return XE_EXPR_KIND_PROPERTY;
    }
    // A name unknown here is passed to the parent context, which repeats its own search and fills
    // info itself. The chain ends with 1000 at a context that has no parent.
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->GetMethodType(name, info) : 1000;
}

// Lets a caller compare two moments: an equal stamp means that neither counter has moved in
// between. An epoch of 3 and a generation of 5 give 8, and a step in either gives 9; as neither
// goes back, a rise in one cannot be cancelled by the other.
ULONGLONG Xe_Container::GetMethodStamp() {
    // Both only grow, so their sum moves whenever either does.
    return GetMethodEpoch() + Xe_SvcWrapper::GetApiGeneration();
}

// ---- context properties

LONG Xe_Container::get_Global(const Xe_VariantList*, Xe_Variant& result) {
    // Without a platform global the result keeps what the caller passed in, and the call still
    // answers 0.
    if (m_pPlatformGlobal) result.SetObject(m_pPlatformGlobal, m_pPlatformGlobal, m_pPlatformGlobal);
    return 0;
}

// The domain object is a member of the platform global and is never released by a value.
LONG Xe_Container::get_Domain(const Xe_VariantList*, Xe_Variant& result) {
    if (m_pPlatformGlobal) result.SetObject(m_pPlatformGlobal, nullptr, &m_pPlatformGlobal->m_domain);
    return 0;
}

LONG Xe_Container::get_Parent(const Xe_VariantList*, Xe_Variant& result) {
    Xe_ExprObject* parent = GetParentCtx();
    // A form without a parent context answers -1 and leaves the result alone, unlike Global and
    // Domain, which answer 0 when they have nothing to give.
    if (!parent) return -1;
    result.SetObject(parent, parent, parent);
    return 0;
}

LONG Xe_Container::get_This(const Xe_VariantList*, Xe_Variant& result) {
    result.SetObject(this, this, this);
    return 0;
}

LONG Xe_Container::get_Components(const Xe_VariantList* args, Xe_Variant& result) {
    using namespace xe_form;
    // No argument or a text gives a collection object; any other type is read as a number and
    // picks one child. The count is tested first because Arg may only be used when an argument
    // exists.
    if (ArgCount(args) == 0 || TypeOf(Arg(args, 0)) == XE_VAR_STRING) {
        auto* components = new Xe_ComponentsObject(this, ArgText(args, 0));
        result.SetObject(this, nullptr, components);
        // Drops the creator's reference once the result holds the object. Released before
        // SetObject, the new collection would be gone before it could be stored.
        components->Release();
        return 0;
    }
    LONG index = Arg(args, 0).ToInteger();
    if (index < 0) return -1;
    // One index runs over datasets first and then components. With 2 datasets and 3 components, 0
    // and 1 are datasets, 2 to 4 are components 0 to 2, and 5 answers -1.
    const int datasets = m_datasets.Count();
    if (index < datasets) {
        Xe_DatasetComp* dataset = m_datasets.GetItem((int)index);
        if (!dataset) return -1;
        result.SetObject(this, dataset, dataset);
        return 0;
    }
    // From here the index counts components only. It cannot be negative, since values below the
    // dataset count have already returned.
    index -= datasets;
    Xe_ComponentWrapper* wrapper = index < m_components.Count() ? m_components.GetItem((int)index) : nullptr;
    Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
    // Covers an index past the end, an empty slot and a wrapper that holds no component; all three
    // answer -1.
    if (!component) return -1;
    SetComponentResult(this, component, result);
    return 0;
}

// ---- questions about the form's children, variables and functions

Xe_ExprObject* Xe_Container::GetChild(const Xe_WString& id, int* kind) {
    // Returns the object and stores its kind in one step; a caller that does not need the kind may
    // pass null. The kinds are 1 component, 2 dataset, 3 data object, 4 web service object and 0
    // for nothing found.
    auto answer = [kind](Xe_ExprObject* object, int found) {
        if (kind) *kind = found;
        return object;
    };
    // The order of the searches settles shared ids: a component hides a dataset of the same id,
    // and a dataset hides the data and web service objects.
    int at = m_components.FindComponent(id);
    if (at >= 0) {
        // A wrapper ends the search even if its component is null, so the answer can be null with
        // kind 1. Test the pointer, not the kind, before using the object.
        if (Xe_ComponentWrapper* wrapper = m_components.GetItem(at))
            return answer(wrapper->GetComponent(), 1);
    }
    for (int i = 0, n = m_datasets.Count(); i < n; ++i) {
        Xe_DatasetComp* dataset = m_datasets.GetItem(i);
        if (dataset && xe_stricmp2W(W(dataset->GetID()), W(id)) == 0) return answer(dataset, 2);
    }
    if (Xe_DataObject* object = m_dataObjects.GetItem(id)) return answer(object, 3);
    if (Xe_WebSvcObject* object = m_webSvcObjects.GetItem(id)) return answer(object, 4);
    return answer(nullptr, 0);
}

namespace {

// Asks the form's own script first and, only when searchAll is set, each parent's script from the
// nearest outwards. The test is a callable that takes a script, so variables and functions share
// one walk. The answer is 1 or 0 and does not tell which script matched.
template <class Has> int FoundInScripts(Xe_Container* self, int searchAll, Has has) {
    if (has(self->GetScript())) return 1;
    if (!searchAll) return 0;
    for (Xe_ExprObject* at = self->GetParentCtx(); at; at = at->GetParentCtx()) {
        Xe_Script* script = at->GetScript();
        // The first parent without a script ends the walk with 0, even if a context further out
        // has a script that knows the name.
        if (!script) return 0;
        if (has(script)) return 1;
    }
    return 0;
}

} // namespace

int Xe_Container::IsExistVar(const Xe_WString& name, int searchAll) {
    // FindVar answers an index, so 0 is a hit and only a negative value means missing. Capturing
    // the name by reference is fine, as the test runs only during this call.
    return FoundInScripts(this, searchAll,
                          [&](Xe_Script* script) { return script->FindVar(W(name)) >= 0; });
}

int Xe_Container::IsExistFunc(const Xe_WString& name, int searchAll) {
    // GetFunc answers a pointer, so here a hit is any value but null. Extension and table methods
    // are not looked at: only functions defined in scripts count.
    return FoundInScripts(this, searchAll,
                          [&](Xe_Script* script) { return script->GetFunc(W(name)) != nullptr; });
}
