// The Components collection of a form.
#include "XePlatformLib/Xe_ComponentsObject.h"

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"

namespace {

// Accepts both the property spelling and the method spelling, in any letter case, so Count and
// GetCount() end in the same get_Count.
int IsCountName(const Xe_WString& name) {
    return name.CompareNoCase(u"count") == 0 || name.CompareNoCase(u"getcount") == 0;
}

// Datasets sit in a list of their own, so this one filter word has to be caught before a filter is
// handed to the component list.
int IsDatasetFilter(const Xe_WString& filter) {
    return filter.CompareNoCase(u"Dataset") == 0;
}

// Components and datasets belong to their form, which frees them directly: the
// value holds them without a reference of its own.
void SetComponentItem(Xe_ComponentWrapper* wrapper, Xe_Container* container, Xe_Variant& result) {
    // A missing wrapper or an empty one leaves the result as the caller passed it, and GetItem
    // still answers 0.
    Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
    if (!component) return;
    // A container serves as its own context; other components take the container of their wrapper,
    // or the collection's when the wrapper has none.
    if (component->GetComponentStyle() == XE_COMSTYLE_CONTAINER) {
        result.SetObject(component, component, component);
        return;
    }
    Xe_Container* context = wrapper->m_pContainer ? wrapper->m_pContainer : container;
    result.SetObject(context, component, component);
}

void SetDatasetItem(Xe_DatasetComp* dataset, Xe_Container* container, Xe_Variant& result) {
    if (dataset) result.SetObject(container, dataset, dataset);
}

} // namespace

Xe_ComponentsObject::Xe_ComponentsObject(Xe_Container* container, const Xe_WString& filter)
    : m_strFilter(filter), m_pContainer(container) {}

Xe_ComponentsObject::Xe_ComponentsObject(const Xe_ComponentsObject& other)
    : Xe_ExprObject(other.GetParentCtx()), m_strFilter(other.m_strFilter),
      m_pContainer(other.m_pContainer) {}

Xe_ComponentsObject& Xe_ComponentsObject::operator=(const Xe_ComponentsObject& other) {
    SetParent(other.GetParentCtx());
    m_strFilter = other.m_strFilter;
    m_pContainer = other.m_pContainer;
    return *this;
}

// Builds a path such as Form1.Components, or Form1.Components[Button] with the filter Button.
// Without a container, or with a form that has no ID, it is empty.
Xe_WString Xe_ComponentsObject::GetID() const {
    Xe_WString id;
    if (!m_pContainer) return id;
    Xe_WString form = m_pContainer->GetID();
    if (form.IsEmpty()) return id;
    id = form;
    id += u".Components";
    if (!m_strFilter.IsEmpty()) {
        id += u"[";
        id += m_strFilter;
        id += u"]";
    }
    return id;
}

// Takes the filter as an argument, so GetItem can test a name before it makes a collection for it.
// An empty filter counts both lists: 3 datasets and 5 components give 8. Without a container the
// count is -1.
int Xe_ComponentsObject::CountFor(const Xe_WString& filter) const {
    if (!m_pContainer) return -1;
    Xe_DatasetCompList& datasets = m_pContainer->GetDatasetList();
    Xe_ComponentWrapperList& components = m_pContainer->GetComponentList();
    if (filter.IsEmpty()) return datasets.Count() + components.Count();
    if (IsDatasetFilter(filter)) return datasets.Count();
    return components.Count(filter);
}

int Xe_ComponentsObject::GetItemCount() const {
    return CountFor(m_strFilter);
}

LONG Xe_ComponentsObject::GetItem(int index, Xe_Variant& result) {
    if (!m_pContainer) return -1;
    if (index < 0) return 0;
    Xe_DatasetCompList& datasets = m_pContainer->GetDatasetList();
    Xe_ComponentWrapperList& components = m_pContainer->GetComponentList();
    if (m_strFilter.IsEmpty()) {
        // Unfiltered positions run through the datasets first. With 3 datasets, index 2 is the
        // last dataset and index 4 is component 1. CountFor adds up the same two lists, so both
        // must change together.
        if (index < datasets.Count())
            SetDatasetItem(datasets.GetItem(index), m_pContainer, result);
        else
            SetComponentItem(components.GetItem(index - datasets.Count()), m_pContainer, result);
    } else if (IsDatasetFilter(m_strFilter)) {
        SetDatasetItem(datasets.GetItem(index), m_pContainer, result);
    } else {
        SetComponentItem(components.GetSafeItem(m_strFilter, index), m_pContainer, result);
    }
    return 0;
}

LONG Xe_ComponentsObject::GetItem(const Xe_WString& name, Xe_Variant& result) {
    // A numeric name is a position, so "2" means the third item and is not tried as a filter.
    if (name.IsNumber()) return GetItem(name.ToInteger(), result);
    // The name replaces this collection's own filter instead of narrowing it. A name that matches
    // nothing leaves the result unset and still gives 0.
    if (CountFor(name) > 0) {
        Xe_ComponentsObject* filtered = new Xe_ComponentsObject(m_pContainer, name);
        result.SetObject(m_pContainer, nullptr, filtered);
        // Gives up the reference held since creation, which leaves the value as the holder of the
        // new collection.
        filtered->Release();
    }
    return 0;
}

LONG Xe_ComponentsObject::get_Count(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)GetItemCount();
    return 0;
}

LONG Xe_ComponentsObject::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                      Xe_Variant& result) {
    return IsCountName(name) ? get_Count(args, result) : -1;
}

LONG Xe_ComponentsObject::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return -1;
}

LONG Xe_ComponentsObject::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                     Xe_Variant& result) {
    if (IsCountName(name)) return get_Count(args, result);
    if (name.CompareNoCase(u"GetType") == 0) {
        result = u"Components";
        return 0;
    }
    if (name.CompareNoCase(u"GetForm") == 0) {
        // Without a container the call still succeeds, with the result unchanged.
        if (m_pContainer) result.SetObject(m_pContainer, m_pContainer, m_pContainer);
        return 0;
    }
    return -1;
}

int Xe_ComponentsObject::GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                                         Xe_PropSetter& setter) {
    if (!IsCountName(name)) return 0;
    info = 0;
    getter = static_cast<Xe_PropGetter>(&Xe_ComponentsObject::get_Count);
    // The null setter marks the count as read-only, in line with SetProperty, which refuses every
    // name.
    setter = nullptr;
    return 1;
}

int Xe_ComponentsObject::GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) {
    if (!IsCountName(name)) return 0;
    method = static_cast<Xe_MethodFunc>(&Xe_ComponentsObject::get_Count);
    return 1;
}

int Xe_ComponentsObject::ConvToString(Xe_WString& text) const {
    text = u"[ComponentsObject]";
    return 1;
}
