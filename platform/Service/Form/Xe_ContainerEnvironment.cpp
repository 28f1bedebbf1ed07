// The form's environment values and the few properties it answers itself. Reads and
// additions go to the window form of an embedded form.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"

#include "XePlatformLib/Xe_ComponentWrapper.h"

using xe_form::W;

// Keeps named environment values in m_env and lets an embedded form share those of its window
// form. GetEnv, LoadProperty and AddEnv pass the call on when the window context is another
// container, and otherwise use their own m_env. An unknown name reads as an empty string, just
// like a stored empty value.
Xe_WString Xe_Container::GetEnv(const Xe_WString& name) {
    if (m_bEmbedded && m_pParent) {
        Xe_Container* window = GetWindowContext();
        if (window != this) return window->GetEnv(name);
    }
    int at = m_env.FindId(W(name));
    return at >= 0 ? m_env.Str(at) : Xe_WString();
}

// Replaces the whole set rather than merging into it; a null list leaves it empty.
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

// Writes to this form's own m_env even when embedded, so GetEnv, which asks the window form, does
// not read the value back there.
LONG Xe_Container::SetEnv(const Xe_WString& name, const Xe_WString& value) {
    return m_env.AddStr(name, value, 0);
}

void Xe_Container::SetFont(Xe_FontInfo& font) {
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        if (Xe_ComponentWrapper* wrapper = m_components.GetItem(i)) wrapper->SetFont(font);
    }
}

int Xe_Container::Width() {
    return 0;
}

int Xe_Container::Height() {
    return 0;
}
