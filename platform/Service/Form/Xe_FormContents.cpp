// A form's contents: replacing them from XML text or a document element, building the
// form from them, and writing the live form back as a contents document.
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::IsElement;
using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_Form";

enum : int {
    XE_FORM_XML_LOAD = XE_MSG_XML_LOAD,
    XE_FORM_ITEM_WRITE = XE_MSG_FORM_MAKE,
    XE_FORM_CONTENTS = XE_MSG_CONTENTS_LOAD,
    XE_FORM_WRITE = XE_MSG_FORM_SAVE,
    XE_FORM_NO_TAG = XE_MSG_NO_TAG_ID,
};

bool HasElement(const Xe_XmlDOM& document) {
    for (int i = 0, n = document.Count(); i < n; ++i)
        if (IsElement(document.GetItem(i))) return true;
    return false;
}

// The reader takes what it can of a broken text (a tag cut off at the end becomes an
// element), so a document counts only when it holds an element and its text ends a tag.
bool ReadContents(const Xe_WString& text, Xe_XmlDOM& document) {
    Xe_WString rest = text;
    rest.TrimRight();
    const int n = rest.GetLength();
    return n > 0 && rest.GetAt(n - 1) == u'>' && document.LoadXML(text) && HasElement(document);
}

// Always reported: a contents failure reaches the context whatever the log mode.
void Tell(Xe_Container& to, std::initializer_list<xe_form::ReportMsg> messages) {
    Xe_Result result;
    for (const xe_form::ReportMsg& m : messages) {
        if (m.first)
            result.AddMsg(m.code, kSource, __LINE__, m.first, (const WCHAR*)nullptr);
        else
            result.AddMsg(m.code, kSource, __LINE__, (const WCHAR*)nullptr);
    }
    to.OnSystemError(result);
}

} // namespace

// The form that receives reports about this one: its context, else itself.
static Xe_Container& ContextOf(Xe_Form& form) {
    Xe_Container* context = xe_form::AsContainer(form.GetParentCtx());
    return context ? *context : form;
}

LONG Xe_Form::MakeForm(const Xe_WString& text) {
    if (m_pFormWnd && HasElement(m_formDocument)) {
        const LONG result = MakeContents(text);
        if (result != 0) {
            Tell(ContextOf(*this), {{XE_FORM_CONTENTS, W(m_strID)}});
            return result;
        }
        m_pFormWnd->InitScroll(m_bScroll);
    }
    m_bFormBuilt = 1;
    InitScriptService();
    OnDownLoadCompleted();
    return 0;
}

// The current form ends before new contents come in; -1 when its script refuses.
static LONG EndForContents(Xe_Form& form, Xe_FormWin32* window, bool redraw) {
    if (!window) return 0;
    if (form.EndScriptService(0) == -1) return -1;
    form.EndScriptService(1);
    form.Clear();
    window->InitScroll(0);
    if (redraw) window->Invalidate();
    return 0;
}

LONG Xe_Form::SetContents(const Xe_WString& text) {
    // The text is read before anything of the current form is touched, so that text
    // which is not XML leaves the form as it was.
    Xe_XmlDOM parsed;
    if (!ReadContents(text, parsed)) {
        Tell(ContextOf(*this), {{XE_FORM_XML_LOAD, W(text)}, {XE_FORM_CONTENTS, W(m_strID)}});
        return XE_FORM_CONTENTS;
    }
    const Xe_XmlDOM kept = m_formDocument;
    if (m_pFormWnd && IsDesignTime() && m_bEmbedded) {
        Xe_NamedStrList current;
        ReqCache(current);
        CopyStyleEnv(current);
    }
    if (EndForContents(*this, m_pFormWnd, true) == -1) return 0;
    if (m_bEmbedded && GetParentCtx()) {
        if (Xe_Container* context = xe_form::AsContainer(GetParentCtx()))
            m_nLCID = context->GetCurrentLcid();
    }
    m_formDocument.Clear();
    m_formDocument.Assign(&parsed);
    // Before the window exists the contents wait for it: the form's creation builds them.
    if (!m_pFormWnd || !m_pFormWnd->GetSafeHwnd()) return 0;
    const LONG result = MakeForm(text);
    if (result == 0 || !IsDesignTime()) return result;
    // At design time a document that does not build is replaced by the one before,
    // read once more with the text behind it.
    m_formDocument.Clear();
    m_formDocument.Assign(&kept);
    if (!ReadContents(text, m_formDocument)) return XE_FORM_CONTENTS;
    return MakeForm(Xe_WString());
}

LONG Xe_Form::SetContents(const Xe_DOMElement* element) {
    if (m_pFormWnd && IsDesignTime() && m_bEmbedded) {
        Xe_NamedStrList current;
        ReqCache(current);
        CopyStyleEnv(current);
    }
    if (EndForContents(*this, m_pFormWnd, false) == -1) return 0;
    if (m_bEmbedded) {
        if (Xe_Container* context = xe_form::AsContainer(GetParentCtx()))
            m_nLCID = context->GetCurrentLcid();
    }
    m_formDocument.Clear();
    if (!element) return 0;
    m_formDocument.Add(element);
    if (!m_pFormWnd || !m_pFormWnd->GetSafeHwnd()) return 0;
    return MakeForm(Xe_WString());
}

const Xe_XmlDOM* Xe_Form::GetContents() {
    m_writtenContents.Clear();
    Xe_DOMElement contents;
    contents.SetTag(u"Contents");
    if (m_bEmbedded && !m_strFormURL.IsEmpty()) {
        m_writtenContents.Add(contents);
        return &m_writtenContents;
    }
    // One element per kind of object, a child per object; one that fails to write is
    // reported and left out.
    auto writeAll = [&](auto& list, const WCHAR* group, const WCHAR* tag) {
        if (!list.Count()) return;
        Xe_DOMElement element;
        element.SetTag(group);
        for (int i = 0, n = list.Count(); i < n; ++i) {
            auto* item = list.GetItem(i);
            if (item && item->SaveXML(element, Xe_WString(tag)) != 0)
                xe_form::ReportTo(*this, kSource, __LINE__,
                                  {{XE_FORM_ITEM_WRITE, W(item->GetID())}});
        }
        m_writtenContents.Add(element);
    };
    writeAll(m_dataObjects, u"DataObjects", u"DataObject");
    writeAll(m_webSvcObjects, u"ServiceObjects", u"ServiceObject");
    writeAll(m_datasets, u"Datasets", u"Dataset");
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        if (!component) continue;
        const Xe_WString tag = component->GetTagID();
        if (tag.IsEmpty()) {
            xe_form::ReportTo(*this, kSource, __LINE__, {{XE_FORM_NO_TAG, W(wrapper->m_strID)}});
            continue;
        }
        wrapper->SaveXML(contents, tag);
    }
    if (m_bEmbedded) {
        m_writtenContents.Add(contents);
    } else if (const Xe_DOMElemList* children = contents.GetChildList()) {
        m_writtenContents.Append(children);
    }
    return &m_writtenContents;
}

LONG Xe_Form::GetContents(Xe_WString& text) {
    const Xe_XmlDOM* document = GetContents();
    if (!document || !document->SaveXML(text, 0)) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_FORM_WRITE, W(m_strID)}});
        return XE_FORM_WRITE;
    }
    return 0;
}

LONG Xe_Form::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString text;
    const LONG code = GetContents(text);
    if (code != 0) return code;
    result = text;
    return 0;
}

LONG Xe_Form::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (m_bInit || IsDesignTime() || m_bSyncContents) return SetContents(text);
    if (m_pFormWnd) m_pFormWnd->PostSetContents(text);
    return 0;
}
