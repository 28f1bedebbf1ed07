// Placeholder bodies of lists and stacks of containers. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_Container.h"
#include "Xe_ContainerList.h"

int Xe_ContainerList::FindContainer(Xe_Object*) const {
    return -1;
}

int Xe_ContainerList::Find(Xe_Container*) const {
    return -1;
}

int Xe_ContainerList::Find(const Xe_WString&) const {
    return -1;
}

Xe_Result Xe_ContainerList::OnDraw(HDC, int, int) {
    return Xe_Result(0);
}

Xe_Result Xe_ContainerList::LoadForm(int) {
    return Xe_Result(0);
}

Xe_Container* Xe_ContainerList::GetSafeItem(int, const Xe_WString&) {
    return nullptr;
}

int Xe_ContainerList::CountWindow(const WCHAR*) {
    return 0;
}

int Xe_ContainerList::Delete(Xe_Container*) {
    return 0;
}

Xe_Container* Xe_ContainerList::FindContainer(const Xe_WString&) const {
    return nullptr;
}

void Xe_ContainerList::CloseAll() {}

Xe_Container* Xe_ContainerStack::Pop() {
    return nullptr;
}
