// Reading a form document into a form: the document level (images, script, cache level,
// variables, menu, the form element, the external script) and the children of the form
// element (data objects, service objects, datasets and components).
#include <xeport/user.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_Compress.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::IsElement;
using xe_form::IsNamed;
using xe_form::ReportTo;
using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerDoc";

enum : int {
    XE_DOC_NO_WINDOW = XE_MSG_NO_WINDOWS_TAG,
    XE_DOC_IMAGES = XE_MSG_IMAGE_INFO_MAKE,
    XE_DOC_SCRIPT = XE_MSG_SCRIPT_ANALYZE,
    XE_DOC_FORM = XE_MSG_FORM_MAKE,
    XE_DOC_DATASETS = XE_MSG_ADD_DATASET,
    XE_DOC_COMPONENT = XE_MSG_COMPONENT_CREATE,
    XE_DOC_DATA_OBJECTS = XE_MSG_ADD_DATA_OBJECT,
    XE_DOC_SERVICE_OBJECTS = XE_MSG_ADD_SERVICE_OBJECT,
};

// The first child of the element that is an element itself.
const Xe_DOMElement* FirstChildElement(const Xe_DOMElement* parent) {
    for (int i = 0, n = parent ? parent->GetChildCount() : 0; i < n; ++i) {
        const Xe_DOMElement* child = parent->GetChildItem(i);
        if (IsElement(child)) return child;
    }
    return nullptr;
}

// The scheme of a URL ("http" for "http://h/"), empty when the text holds no "://"
// after its first character.
Xe_WString SchemeOf(const Xe_WString& url) {
    int at = url.Find(u"://");
    return at > 0 ? url.Left(at) : Xe_WString();
}

// The URL of the external script named by "tml", joined to the document's base URL.
// Joins always write "/". Dot segments are collapsed except for plain http, and only
// behind "scheme://", so the authority's double slash survives.
Xe_WString ScriptUrl(const Xe_WString& baseUrl, const Xe_WString& tml) {
    Xe_WString url = baseUrl;
    WCHAR last = baseUrl.GetAt(baseUrl.GetLength() - 1);
    if (last != u'/' && last != u'\\') url += u'/';
    url += tml;
    Xe_WString scheme = SchemeOf(url);
    if (scheme.CompareNoCase(u"http") == 0) return url;
    if (scheme.IsEmpty()) return Xe_Path::GetCompiledPath(url);
    int rest = scheme.GetLength() + 3;
    return url.Left(rest) + Xe_Path::GetCompiledPath(url.Mid(rest));
}

} // namespace

int Xe_Container::LoadFormDocument(const Xe_Buffer& bytes) {
    m_formDocument.Clear();
    const LONG size = bytes.IsEmpty() ? 0 : bytes.GetLength();
    if (size <= 0) return 0;
    const BYTE* data = bytes.GetPtr(0);
    if (size >= 2 && data[0] == 0xff && data[1] == 0x21) {
        // A damaged binary document that still gave elements is taken as it is.
        return m_formDocument.LoadBin(bytes) >= 0 || m_formDocument.Count() > 0 ? 1 : 0;
    }
    return m_formDocument.LoadXML(bytes) ? 1 : 0;
}

LONG Xe_Container::MakeContents(const Xe_WString& text) {
    const Xe_DOMElement* first = nullptr;
    for (int i = 0, n = m_formDocument.Count(); i < n && !first; ++i)
        if (IsElement(m_formDocument.GetItem(i))) first = m_formDocument.GetItem(i);
    if (!first) return 0;
    if (!IsNamed(first, u"Window") && !IsNamed(first, u"xml")) {
        const Xe_DOMElemList* children = first->GetChildList();
        return children ? MakeForm(children) : 0;
    }
    m_bCanStart = 0;
    const Xe_AString bytes(W(text), -1, 0);
    m_documentSource.Set(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());
    m_strDocumentURL = u"nourl";
    Xe_WString cacheLevel;
    return MakeInfo(cacheLevel, Xe_WString(u"nourl"), Xe_WString(u"nourl"), m_bEmbedded);
}

LONG Xe_Container::MakeInfo(Xe_WString& cacheLevel, const Xe_WString& url, const Xe_WString& baseUrl,
                            int noMenu) {
    m_bFormBuilt = 0;
    if (m_formDocument.Count() == 0) return 0;
    const Xe_DOMElement* window = m_formDocument.GetItem(u"Window", 0);
    if (!window) {
        ReportTo(*this, kSource, __LINE__, {{XE_DOC_NO_WINDOW, W(url)}});
        return XE_DOC_NO_WINDOW;
    }
    const int count = window->GetChildCount();

    // Images and script first, so components and properties can use them.
    m_strFormScript.Empty();
    for (int i = 0; i < count; ++i) {
        const Xe_DOMElement* child = window->GetChildItem(i);
        if (IsNamed(child, u"Images")) {
            if (!LoadFormImages(child)) ReportTo(*this, kSource, __LINE__, {{XE_DOC_IMAGES, W(url)}});
        } else if (IsNamed(child, u"Script") && !child->GetText().IsEmpty()) {
            if (SetScript(child->GetText(), url) != 0)
                ReportTo(*this, kSource, __LINE__, {{XE_DOC_SCRIPT, W(url)}});
        }
    }

    LONG result = 0;
    bool cacheSeen = false, menuSeen = false;
    for (int i = 0; i < count; ++i) {
        const Xe_DOMElement* child = window->GetChildItem(i);
        if (IsNamed(child, u"Cache")) {
            if (!cacheSeen) cacheLevel = child->GetAttrStr(u"Type");
            cacheSeen = true;
        } else if (IsNamed(child, u"Variables")) {
            if (!child->IsHaveChild()) continue;
            MakeVariable(child->GetChildList());
            m_script.AddVariables(m_localVars, 0);
        } else if (IsNamed(child, u"Menu")) {
            menuSeen = true;
            if (noMenu) continue;
            m_pMenuElement = const_cast<Xe_DOMElement*>(child);
            if (m_pEventHandler) m_pEventHandler->OnFormMenu(child);
        } else if (IsNamed(child, u"Form")) {
            result = MakeFormElement(child);
            if (result != 0) {
                ReportTo(*this, kSource, __LINE__, {{XE_DOC_FORM, W(url)}});
                return result;
            }
        }
    }
    if (!m_bEmbedded && !menuSeen && m_pEventHandler) m_pEventHandler->OnFormMenu(nullptr);

    // An external script only stands in for a missing Script text.
    if (!m_strFormScript.IsEmpty() || IsDesignTime()) return result;
    const Xe_WString& tml = window->GetAttrStr(u"tml");
    if (tml.IsEmpty()) return result;
    if (baseUrl.IsEmpty()) {
        ReportTo(*this, kSource, __LINE__, {{XE_DOC_FORM, W(tml)}});
        return result;
    }
    LoadScript(ScriptUrl(baseUrl, tml));
    return result;
}

// The Images element: the Base64 text of a compressed image package in its first child.
bool Xe_Container::LoadFormImages(const Xe_DOMElement* images) {
    const Xe_DOMElement* first = FirstChildElement(images);
    if (!first) return false;
    const Xe_Buffer packed = first->GetText().DecodeBase64(0);
    Xe_Buffer package;
    if (packed.IsEmpty() || Xe_Compress().Decode(packed, package) < 0 || package.IsEmpty())
        return false;
    return m_images.SetStream(package.GetPtr(0), package.GetLength()) == 0;
}

// The Form element: the form's own properties, then its objects and components. An
// embedded form keeps the id and the place its parent gave it.
LONG Xe_Container::MakeFormElement(const Xe_DOMElement* form) {
    const Xe_WString keptId = m_strID;
    const RECT keptRect = m_rect;
    m_strTitle = form->GetAttrStr(u"title");
    SetInit(1);
    Xe_Component::LoadProperty(form->GetAttrList());
    if (m_bEmbedded || m_bFixID) m_strID = keptId;
    if (m_bEmbedded) m_rect = keptRect;
    SetInit(0);
    if (IsDesignTime()) {
        CreateFormInfo(form->GetAttrList(), form);
        if (m_pContainer) *m_pContainer->m_pRtlCell = IsRtlLang(0);
    }
    if (form->IsHaveChild()) return MakeForm(form->GetChildList());
    m_bFormBuilt = 1;
    return 0;
}

LONG Xe_Container::MakeForm(const Xe_DOMElemList* elements) {
    m_bCanStart = 0;
    m_nNextComponentIndex = 10;
    LONG result = 0;
    for (int i = 0, n = elements ? elements->Count() : 0; i < n; ++i) {
        const Xe_DOMElement* child = elements->GetItem(i);
        if (!IsElement(child)) continue;
        // A section that fails stops the build; the components after it are not made.
        int section = 0, added = 1;
        if (IsNamed(child, u"DataObjects")) {
            section = XE_DOC_DATA_OBJECTS;
            added = AddDataObject(child->GetChildList());
        } else if (IsNamed(child, u"ServiceObjects")) {
            section = XE_DOC_SERVICE_OBJECTS;
            added = AddWebSvcObject(child->GetChildList());
        } else if (IsNamed(child, u"Datasets")) {
            section = XE_DOC_DATASETS;
            added = AddDataset(child->GetChildList());
        } else {
            const Xe_WString& id = child->GetAttrStr(u"Id");
            if (!id.IsEmpty()) {
                result = CreateComponent(child, id);
            } else {
                Xe_WString what = Xe_WString(u"NULL,value=\"") + child->GetText() + u"\"";
                ReportTo(*this, kSource, __LINE__, {{XE_DOC_COMPONENT, W(what)}});
            }
            continue;
        }
        if (added <= 0) {
            ReportTo(*this, kSource, __LINE__, {{section}, {XE_DOC_FORM, W(m_strDocumentURL)}});
            return XE_DOC_FORM;
        }
    }
    if (!IsDesignTime()) m_tabOrder.Sort(1);
    m_bFormBuilt = 1;
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        if (!component) continue;
        if (IsDesignTime()) {
            HWND hwnd = component->GetHandle();
            if (hwnd && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
        } else {
            XE_COMSTYLE style = component->GetComponentStyle();
            if (style == XE_COMSTYLE_WINDOW || style == XE_COMSTYLE_CONTAINER)
                component->OnSetVisible(component->GetVisible());
        }
    }
    OnRedraw(1);
    return result;
}
