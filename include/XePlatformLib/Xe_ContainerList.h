// Lists of containers that do not own them: the window and child lists of every
// container, the platform global's start-up and window lists, and the
// collections scripts see. Xe_ContainerStack is a last-in, first-out list on the
// same base.
#pragma once

#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Object;

class XE_PLATFORM_API Xe_ContainerList : public Xe_PtrList {
public:
    Xe_ContainerList() {}
    Xe_ContainerList(const Xe_ContainerList& other) = default;
    Xe_ContainerList& operator=(const Xe_ContainerList& other) = default;
    virtual ~Xe_ContainerList() {}
    // The n-th (from 0) container with that id; null when there are fewer.
    virtual Xe_Container* GetSafeItem(int n, const Xe_WString& id);
    virtual int CountWindow(const WCHAR* id);

    // Appends and answers the index.
    int Add(Xe_Container* container) { return Xe_PtrList::Add(container); }
    Xe_Container* GetItem(int index) const { return static_cast<Xe_Container*>(Items(index)); }
    Xe_Container* GetSafeItem(int index) const { return GetItem(index); }
    Xe_Container* operator[](int index) const { return GetItem(index); }
    // Removes the first occurrence: 1 when it was listed, else 0.
    int Delete(Xe_Container* container);
    int FindContainer(Xe_Object* object) const;
    Xe_Container* FindContainer(const Xe_WString& id) const;
    int Find(Xe_Container* container) const;
    int Find(const Xe_WString& id) const;
    void CloseAll();
    Xe_Result OnDraw(HDC dc, int x, int y);
    Xe_Result LoadForm(int index);

    Xe_WString m_strDefaultURL;   // for forms without a URL yet
    Xe_WString m_strDefaultGroup; // their URL group
};

// Numbers that name live containers where a host or a script passes a form as a 32-bit
// value: a number is positive, stays the same for the life of its container, and never
// names another container, not even one made later at the same address. A number whose
// container is gone names nothing.
// The container's number, made on first use; 0 for null.
XE_PLATFORM_API LONG XeContainerNumber(Xe_Container* container);
// The live container the number names; null for 0, a number never given or one whose
// container has gone.
XE_PLATFORM_API Xe_Container* XeContainerFromNumber(LONG number);

class XE_PLATFORM_API Xe_ContainerStack : public Xe_PtrList {
public:
    Xe_ContainerStack() {}
    virtual ~Xe_ContainerStack() {}

    int Push(Xe_Container* container) { return Add(container); }
    // The last container, removed; null when empty.
    Xe_Container* Pop();
};
