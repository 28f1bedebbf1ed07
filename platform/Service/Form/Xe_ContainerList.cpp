// Lists and stacks of containers. The lists never own their entries and may still hold
// a container that has been destroyed since it was added, so every walk that touches an
// entry asks the live-container registry first.
#include "XePlatformLib/Xe_ContainerList.h"

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Finds, counts, closes, draws and loads containers kept as plain pointers in a list. Searches by
// id pass each slot through a check that turns a null or destroyed entry into null, and read the
// id only after that; searches by pointer go straight to IndexOf. Walks that call into containers
// repeat the check at each step, since one call may destroy a later entry. Dead entries are
// skipped but stay in place, so they still count in indexes.
Xe_Container* LiveAt(const Xe_PtrList& list, int index) {
    auto* container = static_cast<Xe_Container*>(list.Items(index));
    return container && Xe_Object::IsValid(container) ? container : nullptr;
}

// Reads a null or empty id on either side as empty text, so a container without an id matches an
// empty search. The container must already have passed LiveAt, as it is used here unchecked.
bool SameIdCollated(Xe_Container* container, const WCHAR* id) {
    Xe_WString own = container->GetID();
    return xe_stricmpW(own.IsEmpty() ? u"" : (const WCHAR*)own, id ? id : u"") == 0;
}

} // namespace

int Xe_ContainerList::Delete(Xe_Container* container) {
    int index = IndexOf(container);
    if (index < 0) return 0;
    Xe_PtrList::Delete(index, 1);
    return 1;
}

int Xe_ContainerList::FindContainer(Xe_Object* object) const {
    return IndexOf(object ? static_cast<Xe_Container*>(object) : nullptr);
}

int Xe_ContainerList::Find(Xe_Container* container) const {
    return IndexOf(container);
}

// Gives the first live match in list order. It compares with xe_stricmp2W, while Find and
// CountWindow use xe_stricmpW, so keep the two apart when editing.
Xe_Container* Xe_ContainerList::FindContainer(const Xe_WString& id) const {
    const WCHAR* wanted = id.IsEmpty() ? u"" : (const WCHAR*)id;
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_Container* container = LiveAt(*this, i);
        if (!container) continue;
        Xe_WString own = container->GetID();
        if (xe_stricmp2W(own.IsEmpty() ? u"" : (const WCHAR*)own, wanted) == 0) return container;
    }
    return nullptr;
}

int Xe_ContainerList::Find(const Xe_WString& id) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_Container* container = LiveAt(*this, i);
        if (container && SameIdCollated(container, id)) return i;
    }
    return -1;
}

Xe_Container* Xe_ContainerList::GetSafeItem(int n, const Xe_WString& id) {
    for (int i = 0, count = Count(); i < count; ++i) {
        Xe_Container* container = LiveAt(*this, i);
        // The counter drops only on a live match. With ids A, B, A and n = 1, slot 0 lowers n to
        // 0, slot 1 fails the id test and slot 2 is returned.
        if (container && SameIdCollated(container, id) && n-- == 0) return container;
    }
    return nullptr;
}

int Xe_ContainerList::CountWindow(const WCHAR* id) {
    int found = 0;
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_Container* container = LiveAt(*this, i);
        if (container && SameIdCollated(container, id)) ++found;
    }
    return found;
}

// Closing or drawing a form may add to or remove from this very list, so these walks go
// over a copy taken first and re-check each entry before using it.
void Xe_ContainerList::CloseAll() {
    Xe_PtrList snapshot(*this);
    for (int i = 0, n = snapshot.Count(); i < n; ++i) {
        if (Xe_Container* container = LiveAt(snapshot, i)) container->Close(Xe_Variant());
    }
}

Xe_Result Xe_ContainerList::OnDraw(HDC dc, int x, int y) {
    Xe_PtrList snapshot(*this);
    for (int i = 0, n = snapshot.Count(); i < n; ++i) {
        if (Xe_Container* container = LiveAt(snapshot, i)) container->OnDraw(dc, x, y);
    }
    return Xe_Result(0);
}

Xe_Result Xe_ContainerList::LoadForm(int index) {
    Xe_PtrList snapshot(*this);
    // A negative index selects every entry; an index past the end runs no step and answers 0.
    int first = index < 0 ? 0 : index;
    int last = index < 0 ? snapshot.Count() - 1 : index;
    LONG result = 0;
    for (int i = first; i <= last && i < snapshot.Count(); ++i) {
        auto* form = static_cast<Xe_Form*>(LiveAt(snapshot, i));
        if (!form) continue;
        Xe_Variant url;
        form->GetURL(url);
        LONG one;
        if (!url.ToString().IsEmpty()) {
            one = form->LoadForm();
        } else {
            form->InitAppGroup(m_strDefaultGroup);
            form->SetURL(Xe_Variant(m_strDefaultURL));
            one = 0;
        }
        // Only a single-entry load reports its own result; loading all answers 0 whatever the
        // forms returned.
        if (index >= 0) result = one;
    }
    return Xe_Result(result);
}

// Takes the last entry, or null from an empty stack, without the liveness check.
Xe_Container* Xe_ContainerStack::Pop() {
    int n = Count();
    if (n == 0) return nullptr;
    auto* container = static_cast<Xe_Container*>(Items(n - 1));
    Delete(n - 1, 1);
    return container;
}
