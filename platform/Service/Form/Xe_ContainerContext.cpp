// The container as a script context: the chain of parent forms through which names,
// variables, functions and expressions resolve, the environment values, the child
// containers and the session forwarders.
#include "Xe_Container.h"
#include "Xe_ContainerPrivate.h"

#include "Xe_ComponentWrapper.h"
#include "Xe_DataObject.h"
#include "Xe_DatasetComp.h"
#include "Xe_Expr.h"
#include "Xe_ExprMember.h"
#include "Xe_PlatformEventHandler.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_PlatformUtil.h"
#include "Xe_StrFunc.h"
#include "Xe_CodePage.h"
#include "Xe_CacheMng.h"
#include "Xe_AppGroup.h"
#include "Xe_ImageItem.h"
#include "Xe_DomainElement.h"
#include "Xe_StrList.h"
#include "Xe_TextHelpers.h"

#include <cstring>

using xe_form::AsContainer;
using xe_form::W;

namespace {

using xe_text::Same;

// A text that starts with the prefix (without regard to case) and is at least as long
// as the prefix plus one character.
bool HasPrefix(const Xe_WString& text, const WCHAR* prefix, int length) {
    return text.GetLength() >= length + 1 && xe_strnicmp2W(W(text), prefix, length) == 0;
}

} // namespace

// ---- construction-time setup and release

LONG Xe_Container::InitContainer(const Xe_WString& path, const Xe_NamedStrList* properties) {
    m_nLoadState = XE_CONTAINER_IDLE;
    Xe_WString url, version(u"1000"), where(u"./");
    if (properties) {
        url = properties->Str(u"URL");
        int at = properties->FindId(u"Version");
        version = at >= 0 ? properties->Str(at) : Xe_WString(u"1000");
        where = path;
    }
    m_env.AddStr(Xe_WString(u"URL"), url, 0);
    m_env.AddStr(Xe_WString(u"Version"), version, 0);
    m_env.AddStr(Xe_WString(u"Path"), where, 0);
    return 0;
}

LONG Xe_Container::FreeContainer() {
    m_nLoadState = XE_CONTAINER_CLOSING;
    return FreeObject();
}

LONG Xe_Container::FreeObject() {
    LONG result = Xe_Component::FreeObject();
    Clear();
    FreeSubObject();
    return result;
}

LONG Xe_Container::FreeSubObject() {
    return 0;
}

LONG Xe_Container::ReservedMethod(const Xe_WString&, void*, void*) {
    return -2;
}

// ---- identity and chain

void Xe_Container::SetFixID(const Xe_WString& id) {
    m_bFixID = 1;
    SetID(id);
}

Xe_Script* Xe_Container::GetScript() {
    return &m_script;
}

Xe_ExprObject* Xe_Container::GetTopContext() {
    Xe_ExprObject* top = this;
    while (Xe_ExprObject* up = top->GetParentCtx()) top = up;
    return top;
}

Xe_Container* Xe_Container::GetWindowContext() {
    Xe_Container* at = this;
    while (at->m_bEmbedded) {
        Xe_Container* up = AsContainer(at->m_pParent);
        if (!up) break;
        at = up;
    }
    return at;
}

void Xe_Container::EnableActivateEvent(int enable) {
    for (Xe_Container* at = this; at; at = AsContainer(at->m_pParent))
        at->m_bActivateEvents = enable;
}

int Xe_Container::RegisterChildContainer(Xe_Container* child) {
    if (!child) return -1;
    int index = m_childList.Add(child);
    child->m_pParent = this;
    child->m_pGroupVars = m_pGroupVars;
    child->m_pGroupImages = m_pGroupImages;
    return index;
}

int Xe_Container::UnRegisterChildContainer(Xe_Container* child) {
    return m_childList.Delete(child);
}

Xe_ExprObject* Xe_Container::GetChildContext(const Xe_WString& name) {
    Xe_Object* object = GetComponent(name);
    if (!object || object->GetSelfContainer() != object) return nullptr;
    return AsContainer(object);
}

// ---- names

Xe_ComponentWrapper* Xe_Container::FindComponent(const Xe_WString& id) {
    const Xe_ComponentWrapperList::Key key(id);
    for (Xe_Container* at = this; at; at = AsContainer(at->m_pParent)) {
        int index = at->m_components.FindComponent(key);
        if (index >= 0) return at->m_components.GetItem(index);
    }
    return nullptr;
}

Xe_Object* Xe_Container::FindCompObject(const Xe_WString&) {
    return nullptr;
}

// Every object a name of this form can stand for, in the order assignment looks: derived
// forms' own objects, data objects, datasets, then components.
static Xe_Object* FindNamedObject(Xe_Container* self, const Xe_WString& name) {
    if (Xe_Object* object = self->FindCompObject(name)) return object;
    if (Xe_Object* object = self->FindDataObject(name)) return object;
    if (Xe_Object* object = self->GetDatasetComp(name)) return object;
    Xe_ComponentWrapper* wrapper = self->FindComponent(name);
    return wrapper ? wrapper->GetComponent() : nullptr;
}

namespace {

// A name that missed every component list, or every dataset list, of a chain also
// misses them from any container further up that chain; the parent asked next for the
// same name skips those lookups.
struct ChainMiss {
    const Xe_Container* from = nullptr;
    const Xe_WString* name = nullptr;
    bool components = false;
    bool datasets = false;
};
thread_local ChainMiss t_chainMiss;

} // namespace

int Xe_Container::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    const ChainMiss known =
        t_chainMiss.from == this && t_chainMiss.name == &name ? t_chainMiss : ChainMiss{};
    t_chainMiss = ChainMiss{};
    auto asComponent = [&](Xe_Object* object, int style) {
        if (style == XE_COMSTYLE_CONTAINER) {
            info.SetComposit(object);
            return (int)XE_EXPR_KIND_COMPOSIT;
        }
        info.SetComponent(object);
        return (int)XE_EXPR_KIND_COMPONENT;
    };
    if (Xe_Object* object = FindCompObject(name)) {
        auto* component = dynamic_cast<Xe_Component*>(object);
        return asComponent(object, component ? component->GetComponentStyle() : XE_COMSTYLE_WINDOW);
    }
    if (Xe_Object* object = FindDataObject(name)) return asComponent(object, XE_COMSTYLE_WINDOW);
    if (Xe_DatasetComp* dataset = known.datasets ? nullptr : GetDatasetComp(name)) {
        info.SetDataset(dataset);
        return XE_EXPR_KIND_DATASET;
    }
    Xe_ComponentWrapper* wrapper = known.components ? nullptr : FindComponent(name);
    if (wrapper) {
        if (Xe_Component* component = wrapper->GetComponent())
            return asComponent(component, component->GetComponentStyle());
    }
    if (Same(GetID(), W(name))) {
        info.SetComposit(this);
        return XE_EXPR_KIND_COMPOSIT;
    }
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name)) {
        info.SetObjProp(this, name, 0, row->getter, row->setter);
        return XE_EXPR_KIND_PROPERTY;
    }
    if (const _EXPR_SIMPLEPROP_INFO* row = GetCtxPropFunc(FindCtxPropFuncIdx(name))) {
        info.SetObjProp(this, name, row->reserved, row->getter, row->setter);
        return XE_EXPR_KIND_PROPERTY;
    }
    Xe_Variable* variable = m_script.GetVariable(W(name));
    if (!variable && m_pGroupVars) variable = m_pGroupVars->GetSafeItem(W(name));
    if (variable) {
        info.SetVarType(this, name, variable);
        return XE_EXPR_KIND_VARIABLE;
    }
    int kind = GetPopupWindowVarType(name);
    if (kind == 1000) {
        Xe_ExprObject* parent = GetParentCtx();
        if (!parent) return 1000;
        Xe_Container* up = AsContainer(m_pParent);
        if (up && up == parent) t_chainMiss = ChainMiss{up, &name, !wrapper, true};
        int answer = parent->GetVarType(name, info);
        t_chainMiss = ChainMiss{};
        return answer;
    }
    info.SetComposit(GetPopupWindowContext(name));
    return kind;
}

Xe_Object* Xe_Container::GetComponent(const Xe_WString& name) {
    if (Same(name, u"Global") || Same(name, u"shared")) return m_pPlatformGlobal;
    if (Same(name, u"window")) return GetWindowContext();
    if (Same(name, u"Parent")) return m_pParent;
    if (Same(name, u"this")) return this;
    if (Xe_Object* object = FindCompObject(name)) return object;
    if (Same(GetID(), W(name))) return this;
    if (Xe_ComponentWrapper* wrapper = FindComponent(name)) return wrapper->GetComponent();
    if (m_pPlatformGlobal) {
        Xe_ComponentWrapperList& own = m_pPlatformGlobal->GetComponentList();
        int index = own.FindComponent(name);
        if (index >= 0) return own.GetItem(index)->GetComponent();
    }
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->GetComponent(name) : nullptr;
}

int Xe_Container::IsValidComponent(Xe_Object* object) const {
    if (!object) return 0;
    if (object == this) return 1;
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        if (wrapper && wrapper->GetComponent() == object) return 1;
    }
    for (int i = 0, n = m_datasets.Count(); i < n; ++i) {
        if (static_cast<Xe_Object*>(m_datasets.GetItem(i)) == object) return 1;
    }
    auto* self = const_cast<Xe_Container*>(this);
    if (self->IsValidPopupWindow(object)) return 1;
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->IsValidComponent(object) : 0;
}

LONG Xe_Container::GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) {
    Xe_Variable* found = m_script.GetVariable(W(name));
    if (!found && m_pGroupVars) found = m_pGroupVars->GetSafeItem(W(name));
    if (found) {
        if (variable)
            *variable = found;
        else if (value)
            *value = found->GetVar();
        return 0;
    }
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (row && row->getter) {
        Xe_Variant got;
        LONG code = (this->*(row->getter))(nullptr, got);
        if (code == 0 && value) *value = got;
        return code;
    }
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->GetCtxVar(name, variable, value) : 1000;
}

// SetCtxVar and InternalSetCtxVar differ only in the source component that made the
// change: the bindings do not write back into it, and it is not assigned itself.
static LONG SetNamed(Xe_Container* self, Xe_Script& script, Xe_VariableList* groupVars,
                     const Xe_WString& name, const Xe_Variant& value, int flag,
                     Xe_Component* source, bool internal) {
    Xe_Variable* found = script.GetVariable(W(name));
    if (!found && groupVars) found = groupVars->GetSafeItem(W(name));
    if (found) {
        Xe_Variant old = found->GetVar();
        self->ChangeVariableBind(name, old, value, source);
        found->SetVar(value);
        return 0;
    }
    if (const _EXPR_OBJPROP_INFO* row = self->FindObjPropInfo(name); row && row->setter)
        return (self->*(row->setter))(nullptr, value);
    if (Xe_Object* object = FindNamedObject(self, name)) {
        if (internal && object == static_cast<Xe_Object*>(source)) return 0;
        object->SetProperty(Xe_WString(object->GetDefaultProp()), nullptr, value);
        return 0;
    }
    Xe_ExprObject* parent = self->GetParentCtx();
    if (!parent) return 1000;
    if (internal) {
        if (Xe_Container* up = AsContainer(parent))
            return up->InternalSetCtxVar(name, value, flag, source);
    }
    return parent->SetCtxVar(name, value, flag);
}

LONG Xe_Container::SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int flag) {
    return SetNamed(this, m_script, m_pGroupVars, name, value, flag, nullptr, false);
}

LONG Xe_Container::InternalSetCtxVar(const Xe_WString& name, const Xe_Variant& value, int flag,
                                     Xe_Component* source) {
    return SetNamed(this, m_script, m_pGroupVars, name, value, flag, source, true);
}

LONG Xe_Container::AddCtxVar(const Xe_WString& name, const Xe_Variant& value) {
    return m_script.AddVarValue(W(name), value);
}

void Xe_Container::AddVariableListChain(Xe_VariableListChain& chain) {
    m_script.AddVariableListChain(chain);
}

LONG Xe_Container::GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                                      Xe_Variant& result) {
    if (Xe_ScriptFunc* function = m_script.GetFunc(W(name)))
        return function->ExecFunc(args, result);
    if (Xe_ExprObject* parent = GetParentCtx())
        return parent->GetScriptFuncValue(name, args, result);
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg((int)0x83b03120, "Service\\Form\\Xe_Container", __LINE__, W(name),
                      (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return (LONG)0x83b03120;
}

Xe_WString Xe_Container::GetFunctionResult(const Xe_WString& expression) {
    if (Xe_Container* parent = AsContainer(m_pParent)) return parent->GetFunctionResult(expression);
    Xe_Expr expr;
    Xe_WString error;
    Xe_Variant value;
    if (expr.Parse(expression, error) < 0) return Xe_WString();
    if (expr.ExecExpr(this, value) != 0) return Xe_WString();
    return value.ToString();
}

Xe_WString Xe_Container::GetPropValue(const Xe_WString& text) {
    if (HasPrefix(text, u"script:", 7)) return GetFunctionResult(Xe_WString(W(text) + 7));
    if (HasPrefix(text, u"expr:", 5)) return GetFunctionResult(Xe_WString(W(text) + 5));
    return text;
}

// ---- host events

LONG Xe_Container::FireEvent(XE_SENDMSG& message) {
    if (!m_pEventHandler) return (LONG)0x83b03049;
    return m_pEventHandler->OnCallEvent(message, this);
}

// ---- environment: reads and additions go to the window form of an embedded form

Xe_WString Xe_Container::GetEnv(const Xe_WString& name) {
    if (m_bEmbedded && m_pParent) {
        Xe_Container* window = GetWindowContext();
        if (window != this) return window->GetEnv(name);
    }
    int at = m_env.FindId(W(name));
    return at >= 0 ? m_env.Str(at) : Xe_WString();
}

LONG Xe_Container::LoadProperty(const Xe_NamedStrList* list) {
    if (m_bEmbedded && m_pParent) {
        Xe_Container* window = GetWindowContext();
        if (window != this) return window->LoadProperty(list);
    }
    m_env.Clear();
    Xe_NamedStrList copy;
    if (list) {
        for (int i = 0, n = list->Count(); i < n; ++i) copy.AddStr(list->Id(i), list->Str(i), 0);
    }
    return m_env.Append(&copy);
}

LONG Xe_Container::AddEnv(const Xe_WString& name, const Xe_WString& value) {
    if (m_bEmbedded && m_pParent) {
        Xe_Container* window = GetWindowContext();
        if (window != this) return window->AddEnv(name, value);
    }
    return m_env.AddStr(name, value, 0);
}

LONG Xe_Container::SetEnv(const Xe_WString& name, const Xe_WString& value) {
    return m_env.AddStr(name, value, 0);
}

// ---- sessions: the platform global keeps them

LONG Xe_Container::InitSession(int state) {
    return m_pPlatformGlobal && m_pPlatformGlobal != this ? m_pPlatformGlobal->InitSession(state)
                                                          : 0;
}

LONG Xe_Container::CloseSession() {
    return m_pPlatformGlobal && m_pPlatformGlobal != this ? m_pPlatformGlobal->CloseSession() : 0;
}

LONG Xe_Container::LoginSession(const Xe_WString& url) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->LoginSession(nullptr, url) : 0;
}

int Xe_Container::GetSession() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->m_nSessionNumber : -9999;
}

LONG Xe_Container::LoginSession2() {
    if (!m_pPlatformGlobal) return 0;
    return m_pPlatformGlobal->LoginSession(nullptr, Xe_WString()) == -2 ? -1 : 0;
}

// ---- clearing and fonts

void Xe_Container::Clear() {
    m_nLoadState = XE_CONTAINER_CLOSING;
    m_pDefaultComponent = nullptr;
    m_pEscapeComponent = nullptr;
    // The platform global stops its own jobs when it clears; its members may already be
    // gone when this runs from its destructor.
    if (m_pPlatformGlobal && m_pPlatformGlobal != static_cast<Xe_Container*>(this) &&
        Xe_Object::IsValid(m_pPlatformGlobal))
        m_pPlatformGlobal->GetCacheMng()->Stop(this, 0);
    m_script.Clear();
    DestroyComponentAll();
    m_variableBinds.Clear();
    // The form owns its dataset components.
    for (int i = m_datasets.Count() - 1; i >= 0; --i) delete m_datasets.GetItem(i);
    m_datasets.Xe_PtrList::Clear();
    m_components.Clear();
    m_tabOrder.Clear();
    m_loaders.Clear();
    m_formDocument.Clear();
    m_menuDocument.Clear();
    m_pMenuElement = nullptr;
    m_localVars.Clear();
    m_nLoadState = XE_CONTAINER_IDLE;
}

void Xe_Container::SetFont(Xe_FontInfo& font) {
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        if (Xe_ComponentWrapper* wrapper = m_components.GetItem(i)) wrapper->SetFont(font);
    }
}

// ---- what the container itself answers for operations derived forms refine

Xe_ExprDataset* Xe_Container::GetDefaultDataset() {
    return nullptr;
}

LONG Xe_Container::FireRButtonDown(HWND, UINT, POINT) {
    return 0;
}

int Xe_Container::Width() {
    return 0;
}

int Xe_Container::Height() {
    return 0;
}

void Xe_Container::DatasetOnLoadComplete(const Xe_WString&) {}

// ---- resources: the form's own, then its URL group's, then the application's

static Xe_PlatformGlobal* OtherGlobal(Xe_Container* self, Xe_PlatformGlobal* global) {
    return global && static_cast<Xe_Container*>(global) != self && Xe_Object::IsValid(global)
               ? global
               : nullptr;
}

HFONT Xe_Container::CreateFontW(const Xe_FontInfo& font) {
    Xe_PlatformGlobal* global = OtherGlobal(this, m_pPlatformGlobal);
    return global ? global->CreateFontW(font) : nullptr;
}

int Xe_Container::DestroyFont(HFONT font) {
    Xe_PlatformGlobal* global = OtherGlobal(this, m_pPlatformGlobal);
    return global ? global->DestroyFont(font) : 0;
}

HBITMAP Xe_Container::CreateBitmap(const Xe_WString& id) {
    Xe_ImageItemList* lists[] = {m_images.Count() ? &m_images : nullptr, m_pGroupImages,
                                 m_pPlatformGlobal ? m_pPlatformGlobal->GetImageList() : nullptr};
    for (Xe_ImageItemList* list : lists) {
        if (!list) continue;
        if (HBITMAP bitmap = list->CreateBitmap(id)) return bitmap;
    }
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg((int)0x83b03040, "Service\\Form\\Xe_Container", __LINE__, W(id),
                      (const WCHAR*)nullptr);
        FireOnError(Xe_WString(u"Kestrova"), report);
    }
    return nullptr;
}

void Xe_Container::DestroyBitmap(HBITMAP bitmap) {
    if (!bitmap) return;
    Xe_ImageItemList* lists[] = {m_images.Count() ? &m_images : nullptr, m_pGroupImages,
                                 m_pPlatformGlobal ? m_pPlatformGlobal->GetImageList() : nullptr};
    for (Xe_ImageItemList* list : lists) {
        if (list && list->DestroyBitmap(bitmap)) return;
    }
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg((int)0x83b03041, "Service\\Form\\Xe_Container", __LINE__, u"DestroyBitmap",
                      (const WCHAR*)nullptr);
        FireOnError(Xe_WString(u"Kestrova"), report);
    }
}

// The path's names are separated by "."; "\." is a dot inside a name.
const Xe_DomainElement* Xe_Container::GetDomainElement(const Xe_WString& path) {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (!global || !Xe_Object::IsValid(global)) return nullptr;
    Xe_WStrList names;
    Xe_WString name;
    for (int i = 0, n = path.GetLength(); i < n; ++i) {
        WCHAR c = path.GetAt(i);
        if (c == u'\\' && i + 1 < n && path.GetAt(i + 1) == u'.') {
            name += u'.';
            ++i;
        } else if (c == u'.') {
            names.Add(name);
            name.Empty();
        } else {
            name += c;
        }
    }
    names.Add(name);
    return global->m_domain.GetDomains().GetDomainElement(names);
}

UINT Xe_Container::GetCurrentLcid() {
    if (m_nLCID) return m_nLCID;
    if (Xe_PlatformGlobal* global = OtherGlobal(this, m_pPlatformGlobal))
        return global->GetCurrentLcid();
    return XeGetLCID();
}

int Xe_Container::IsRtlLang(UINT lcid) {
    return xe_isrtllang(lcid ? lcid : GetCurrentLcid());
}

void Xe_Container::InitAppGroup(const Xe_WString& name) {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;
    Xe_AppGroup* group = global ? global->GetAppGroup(name) : nullptr;
    if (!group && cache) group = cache->GetCurrentAppGroup();
    if (!group) {
        m_pGroupVars = nullptr;
        m_pGroupImages = nullptr;
        return;
    }
    m_pGroupVars = &group->m_variables;
    m_pGroupImages = group->GetImageList(cache ? cache->m_strDevice : Xe_WString());
    if (!m_bEmbedded && cache) cache->SetAppGroup(group);
}

void Xe_Container::InitAppGroup(const Xe_Container* other) {
    m_pGroupVars = other ? other->m_pGroupVars : nullptr;
    m_pGroupImages = other ? other->m_pGroupImages : nullptr;
}

// Byte offset of the first occurrence of part in text. Texts in this runtime's 8-bit code
// page are UTF-8 here, whose encoding never lets a match start inside a character, so a
// plain byte search finds the same place a character-aware one would.
int xe_mbsposA(const char* text, const char* part) {
    if (!text) return -1;
    if (!part) return 0;
    const char* at = strstr(text, part);
    return at ? (int)(at - text) : -1;
}
