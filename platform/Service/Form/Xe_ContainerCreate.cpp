// Making a form's components: from a component element of the form document, from the
// script's Create, and the common step through a component wrapper; loading a missing
// component module; the cached property values and the component extent.
#include <xeport/user.h>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::CountsInExtent;
using xe_form::InTabOrder;
using xe_form::IsElement;
using xe_form::IsNamed;
using xe_form::ReportTo;
using xe_form::WarningsDisabled;
using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerComp";
const WCHAR kAxModule[] = u"XeAxCommon330";

// Short names for the message codes used below. Some are returned to callers, while
// XE_COMP_WARNING is only reported.
enum : int {
    XE_COMP_NOT_REGISTERED = XE_MSG_COMPONENT_NOT_REGISTERED,
    XE_COMP_FORM_FAILED = XE_MSG_FORM_MAKE,
    XE_COMP_CREATE_FAILED = XE_MSG_COMPONENT_CREATE,
    XE_COMP_UNKNOWN_TAG = XE_MSG_WARN_UNKNOWN_TAG,
    XE_COMP_WARNING = XE_MSG_WARN_CREATE_COMPONENT,
    XE_COMP_DUPLICATE = XE_MSG_COMPONENT_ID_EXISTS,
    XE_COMP_LOADED = XE_MSG_COMPONENT_LIBRARY_LOADED,
    XE_COMP_NOT_FOUND = XE_MSG_NO_COMPONENT,
};

// The attribute text of the registration, or the container's environment value when the
// registration does not carry it.
Xe_WString AttributeOrEnv(Xe_Container& container, const Xe_NamedStrList* attributes,
                          const WCHAR* name) {
    // An attribute that is present wins even if its text is empty; the environment is asked just
    // when the attribute or the whole list is missing.
    int at = attributes ? attributes->FindId(name) : -1;
    return at >= 0 ? attributes->Str(at) : container.GetEnv(Xe_WString(name));
}

// Moves the edge outward and never back: an edge of 120 stays for 90 and becomes 150 for 150. To
// shrink, the edge has to be reset first, as ReCalcCompRect does.
bool Widen(int& edge, int value) {
    if (value > edge) edge = value;
    return true;
}

} // namespace

// ---- from a component element

LONG Xe_Container::CreateComponent(const Xe_DOMElement* element, const Xe_WString& id) {
    const Xe_WString type = element ? element->GetTag() : Xe_WString();
    // The global object is used only after Xe_Object::IsValid accepts it. Without it no
    // registration can be found, and the call ends as for an unknown type.
    Xe_PlatformGlobal* global =
        m_pPlatformGlobal && Xe_Object::IsValid(m_pPlatformGlobal) ? m_pPlatformGlobal : nullptr;
    const Xe_DOMElement* registration = global ? global->FindComponentElement(type) : nullptr;
    if (!registration) {
        ReportTo(*this, kSource, __LINE__,
               {{XE_COMP_NOT_REGISTERED, W(type)}, {XE_COMP_FORM_FAILED, W(m_strDocumentURL)}});
        return XE_COMP_FORM_FAILED;
    }

    // Holds the warning for an unknown child tag. Such a tag is reported but does not stop the
    // component from being made.
    LONG answer = 0;
    const Xe_DOMElement* contents = nullptr;
    Xe_WString persist;
    bool hasPersist = false;
    for (int i = 0, n = element->GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* child = element->GetChildItem(i);
        if (!IsElement(child)) continue;
        if (IsNamed(child, u"Contents")) {
            contents = child;
        } else if (IsNamed(child, u"_PersistData")) {
            persist = child->GetText();
            hasPersist = true;
        } else {
            ReportTo(*this, kSource, __LINE__, {{XE_COMP_UNKNOWN_TAG, W(child->GetTag())}});
            answer = XE_COMP_UNKNOWN_TAG;
        }
    }

    // A registered ActiveX control is hosted by the generic ActiveX component.
    Xe_NamedStrList properties;
    Xe_WString className, module;
    if (registration->GetAttrItem(u"Progid")) {
        className = module = kAxModule;
        // Just these three attributes of the registration reach the ActiveX host. The script's
        // Create works the other way round and passes all but a list of six.
        for (const WCHAR* name : {u"UsePersistdata", u"Nowindow", u"Progid"})
            if (const Xe_NamedStr* pair = registration->GetAttrItem(name)) properties.Add(*pair, 0);
    } else {
        className = registration->GetAttrStr(u"Name");
        module = registration->GetAttrStr(u"Module");
    }
    const Xe_WString style = registration->GetAttrStr(u"style");
    // A registration without a module name means the module is named like the class.
    if (module.IsEmpty()) module = className;
    properties.Append(element->GetAttrList());

    // The pointer stays null when the element has no _PersistData, so the component can tell
    // missing data from data that is empty.
    const Xe_WString* persistData = hasPersist ? &persist : nullptr;
    LONG result = CreateComponent(type, id, className, module, style, &properties, contents,
                                  persistData, m_nNextComponentIndex++);
    // Only a negative code leads to the second attempt. A positive one means the component step
    // has given its answer, and it is passed on at the end.
    if (result < 0) {
        // The module may be missing: load it and try once more, under the index as it now
        // stands.
        LONG loaded = LoadComponent(module, registration->GetAttrList());
        // Both a fresh load and "already loaded" allow the second attempt; any other code becomes
        // the result.
        if (loaded == 0 || loaded == XE_COMP_LOADED)
            result = CreateComponent(type, id, className, module, style, &properties, contents,
                                     persistData, m_nNextComponentIndex);
        else
            result = loaded;
        if (result < 0) {
            ReportTo(*this, kSource, __LINE__,
                   {{XE_COMP_CREATE_FAILED, W(id), W(className)},
                    {XE_COMP_FORM_FAILED, W(m_strDocumentURL)}});
            return result;
        }
    }
    // A positive code from the creation goes before the unknown tag warning. With 0 from the
    // creation the warning is returned if there was one, so a nonzero answer doesn't mean that the
    // component is missing.
    return result > 0 ? result : answer;
}

// ---- from the script's Create

LONG Xe_Container::CreateComponent(const Xe_WString& type, const Xe_WString& id,
                                   const Xe_WString& propertyText, const Xe_WString& persistData) {
    // The property text is parsed through a temporary element. The attribute list comes from that
    // element, which therefore has to live until the calls below are done.
    Xe_DOMElement parsed;
    parsed.MakeVarList(propertyText);
    const Xe_NamedStrList* attributes = parsed.GetAttrList();
    // A dataset is no component: it gets no wrapper and uses up no component index, and the
    // persistent data is not used for it.
    if (type.CompareNoCase(u"Dataset") == 0) {
        if (GetDatasetComp(id)) {
            ReportTo(*this, kSource, __LINE__, {{XE_COMP_DUPLICATE, W(id)}});
            return XE_COMP_DUPLICATE;
        }
        AddDataset(id, attributes, nullptr);
        return 0;
    }

    Xe_PlatformGlobal* global =
        m_pPlatformGlobal && Xe_Object::IsValid(m_pPlatformGlobal) ? m_pPlatformGlobal : nullptr;
    const Xe_DOMElement* registration = global ? global->FindComponentElement(type) : nullptr;
    Xe_NamedStrList properties;
    Xe_WString typeId, className, module, style;
    if (registration) {
        typeId = registration->GetAttrStr(u"Id");
        style = registration->GetAttrStr(u"style");
        // The six attributes named below describe the registration itself and are held back; the
        // remaining ones become properties of the ActiveX host. The names are compared without
        // regard to case.
        if (registration->GetAttrItem(u"Progid")) {
            className = module = kAxModule;
            const Xe_NamedStrList* own = registration->GetAttrList();
            for (int i = 0, n = own ? own->Count() : 0; i < n; ++i) {
                const Xe_NamedStr* pair = own->GetItem(i);
                if (!pair) continue;
                bool skipped = false;
                for (const WCHAR* name : {u"Id", u"Image", u"Title", u"Version", u"Module", u"Name"})
                    skipped = skipped || pair->Id().CompareNoCase(name) == 0;
                if (!skipped) properties.Add(*pair, 0);
            }
        } else {
            className = registration->GetAttrStr(u"Name");
            module = registration->GetAttrStr(u"Module");
        }
    } else {
        // A type that isn't registered is taken as the class name itself, and by the next step as
        // the module name too. The type id and the style stay empty.
        className = type;
    }
    if (module.IsEmpty()) module = className;
    properties.Append(attributes);
    // Unlike the element path, this one makes a single attempt and doesn't load a missing module.
    // The index counter moves on even if the creation fails.
    return CreateComponent(typeId, id, className, module, style, &properties, nullptr, &persistData,
                           m_nNextComponentIndex++);
}

// ---- the common step

LONG Xe_Container::CreateComponent(const Xe_WString& typeId, const Xe_WString& id,
                                   const Xe_WString& className, const Xe_WString& moduleName,
                                   const Xe_WString& style, const Xe_NamedStrList* properties,
                                   const Xe_DOMElement* contents, const Xe_WString* persistData,
                                   int index) {
    // Ids have to be unique within this form only; a parent may use the same one. The test comes
    // before anything is allocated, so there is nothing to undo on a duplicate.
    if (m_components.FindComponent(id) >= 0) {
        ReportTo(*this, kSource, __LINE__, {{XE_COMP_DUPLICATE, W(id)}});
        return XE_COMP_DUPLICATE;
    }
    auto* wrapper = new Xe_ComponentWrapper;
    // Creation has two stages: this call makes the object, and CreateComponent below sets it up
    // with its properties, contents and data. A failure here ends the attempt, while a failure of
    // the second stage usually doesn't.
    LONG made = wrapper->CreateObject(this, typeId, id, className, moduleName);
    if (made != 0) {
        // Destroyed, not only detached: a wrapper's destructor would leave the object.
        wrapper->DestroyComponent();
        delete wrapper;
        ReportTo(*this, kSource, __LINE__, {{XE_COMP_CREATE_FAILED, W(id), W(className)}});
        return made;
    }
    if (!style.IsEmpty()) wrapper->SetComponentStyle(style);
    const int design = IsDesignTime();
    LONG created = wrapper->CreateComponent(id, properties, contents, persistData, index, design);
    // A component whose set-up failed is given up only at design time with system log mode on. In
    // the other cases it joins the form all the same and the nonzero code is still returned, so a
    // caller must not take that code to mean that no component was added.
    if (created != 0 && IsSystemLogMode()) {
        if (!WarningsDisabled())
            ReportTo(*this, kSource, __LINE__, {{XE_COMP_WARNING, W(id), W(className)}});
        if (design) {
            wrapper->DestroyComponent();
            delete wrapper;
            return created;
        }
    }
    // From here on the form's list holds the wrapper, and DestroyComponent or DestroyComponentAll
    // deletes it. The tab order has a second pointer to the same wrapper, which must go before the
    // wrapper does.
    m_components.Add(wrapper);
    if (InTabOrder(wrapper->GetComponent())) m_tabOrder.Add(wrapper);
    // The latest component with the flag takes the role. This agrees with ChooseButton, which also
    // lets the last flagged one win when the role has to be filled again.
    if (wrapper->IsDefault()) m_pDefaultComponent = wrapper;
    if (wrapper->IsEscape()) m_pEscapeComponent = wrapper;
    if (design) CreateComponentInfo(wrapper, properties, contents, index);
    return created;
}

// ---- modules

LONG Xe_Container::LoadComponent(const Xe_WString& moduleName, const Xe_NamedStrList* attributes) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    if (!manager) return -1;
    // A module that is already loaded gets its own code instead of 0. CreateComponent treats it as
    // good enough for another attempt.
    if (manager->FindLibItem(moduleName) >= 0) return XE_COMP_LOADED;
    Xe_WString path = AttributeOrEnv(*this, attributes, u"Path");
    const Xe_WString url = AttributeOrEnv(*this, attributes, u"URL");
    const Xe_WString version = AttributeOrEnv(*this, attributes, u"Version");
    // Third choice for the path: first the registration's attribute, then the environment value,
    // then the component path of the global object. The URL and the version have no such last
    // resort.
    if (path.IsEmpty() && m_pPlatformGlobal && Xe_Object::IsValid(m_pPlatformGlobal))
        path = m_pPlatformGlobal->m_strComponentPath;
    return (int)manager->LoadComponentDll(path, version, url, moduleName, moduleName);
}

// ---- cached values and the extent

LONG Xe_Container::ReqCache(const Xe_WString& id, Xe_NamedStrList& attributes) {
    // Components come before datasets when both have the id. Only a name that is neither is
    // reported as an error.
    int index = m_components.FindComponent(id);
    if (index >= 0) return m_components.GetItem(index)->ReqCache(attributes);
    if (Xe_DatasetComp* dataset = GetDatasetComp(id)) {
        dataset->OnReqCache(attributes);
        return 0;
    }
    ReportTo(*this, kSource, __LINE__, {{XE_COMP_NOT_FOUND, W(id)}});
    return XE_COMP_NOT_FOUND;
}

int Xe_Container::ReCalcCompRect() {
    // Starting from zero is what lets the range shrink after a component was moved inward, hidden
    // or destroyed; MoveComponent can only widen it.
    m_nCompRight = 0;
    m_nCompBottom = 0;
    RECT own{0, 0, 0, 0};
    if (HWND hwnd = GetHandle()) ::GetWindowRect(hwnd, &own);
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        if (!component || !component->GetVisible()) continue;
        XE_COMSTYLE style = component->GetComponentStyle();
        // A popup div's window floats above the form wherever it is shown; where it
        // stands in the form counts like any component's place.
        bool popup = component->GetTagID().CompareNoCase(u"popupdiv") == 0 ||
                     wrapper->m_strTypeName.CompareNoCase(u"popupdiv") == 0;
        // A container is measured by its real window. Window rectangles are in screen coordinates,
        // so the form's own corner is subtracted: a form at left 100 with a child window ending at
        // 450 gives a right edge of 350.
        if (style == XE_COMSTYLE_CONTAINER && !popup) {
            RECT window{0, 0, 0, 0};
            if (HWND hwnd = component->GetHandle()) ::GetWindowRect(hwnd, &window);
            Widen(m_nCompRight, window.right - own.left);
            Widen(m_nCompBottom, window.bottom - own.top);
        }
        // This test stands apart from the one above, so a container can be measured both ways, and
        // the larger edge remains.
        if (CountsInExtent(component)) {
            RECT rect = component->GetRect();
            Widen(m_nCompRight, rect.right);
            Widen(m_nCompBottom, rect.bottom);
        }
    }
    return 1;
}

// A list that names a component of the form follows that component's rule; any other
// list counts unless its own "Visible" is off.
int Xe_Container::CalcTotalCompRect(const Xe_NamedStrList* properties) {
    if (!properties) return 1;
    const int at = m_components.FindComponent(properties->Str(u"Id"));
    Xe_ComponentWrapper* wrapper = at >= 0 ? m_components.GetItem(at) : nullptr;
    if (wrapper && !CountsInExtent(wrapper->GetComponent())) return 1;
    // A list without "Visible" counts. With it, "TRUE" in any case or "1" counts, and any other
    // text, such as "0", leaves the range as it is.
    if (!wrapper && properties->FindId(u"Visible") >= 0) {
        const Xe_WString& visible = properties->Str(u"Visible");
        if (visible.CompareNoCase(u"TRUE") != 0 && visible.CompareNoCase(u"1") != 0) return 1;
    }
    // The edges are sums: Left 10 and Width 200 give a right edge of 210. They can only widen the
    // stored range, so calls for several lists add up to the range that covers them all.
    auto value = [&](const WCHAR* name) { return properties->Str(name).ToInteger(); };
    Widen(m_nCompRight, value(u"Left") + value(u"Width"));
    Widen(m_nCompBottom, value(u"Top") + value(u"Height"));
    return 1;
}

// Copies a list without its position and size, so that "Id, left, width, Text" becomes "Id, Text".
// Names are compared without regard to case. The target isn't emptied first, and a null list on
// either side means nothing is copied.
int Xe_Container::SubFormInfoFilter(const Xe_NamedStrList* source, Xe_NamedStrList* target) {
    if (!source || !target) return 1;
    for (int i = 0, n = source->Count(); i < n; ++i) {
        const Xe_NamedStr* pair = source->GetItem(i);
        if (!pair) continue;
        bool geometry = false;
        for (const WCHAR* name : {u"left", u"top", u"right", u"bottom", u"width", u"height"})
            geometry = geometry || pair->Id().CompareNoCase(name) == 0;
        if (!geometry) target->Add(*pair, 0);
    }
    return 1;
}
