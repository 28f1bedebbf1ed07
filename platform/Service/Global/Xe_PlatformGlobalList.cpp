// The lists of the platform: the manager's running applications and, per platform
// global, the hidden windows of its user-interface threads.
#include <new>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"

namespace {

using xe_text::W;

// The start URL serves as the key of an application. A null list entry matches no key, which lets
// the loops below skip holes without a test of their own.
bool SameKey(const Xe_PlatformGlobal* global, const Xe_WString& key) {
    return global && xe_stricmpW(W(global->m_strStartURL), W(key)) == 0;
}

} // namespace

// ---- the hidden window's registrations

void Xe_PlatformGlobalWnd32::RegisterPlatformGlobal(Xe_PlatformGlobal* global) {
    // Null is a valid argument and unbinds the window, which is how UnbindAll uses it; Initialize
    // then runs with null as well.
    m_pPlatformGlobal = global;
    Initialize(global);
}

int Xe_PlatformGlobalWnd32::AddRef() {
    return ++m_nRefs;
}

int Xe_PlatformGlobalWnd32::Release() {
    // Answers the count left. From 2 it goes to 1 and the window stays; from 1 it goes to 0, the
    // window is destroyed and the object is gone, so the caller must not touch the pointer after a
    // 0.
    if (--m_nRefs > 0) return m_nRefs;
    Destroy();
    // Needs an object made with new, as AddID does. No member may be used after this line.
    delete this;
    return 0;
}

// The caller must already hold m_lock. A null global matches on the thread alone, so the first
// window of that thread is found whichever global it is bound to.
int Xe_PGWin32List::FindUnlocked(int threadId, Xe_PlatformGlobal* global) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        const auto* window = static_cast<const Xe_PlatformGlobalWnd32*>(Items(i));
        if (window && (int)window->GetThreadID() == threadId &&
            (!global || window->m_pPlatformGlobal == global))
            return i;
    }
    return -1;
}

int Xe_PGWin32List::FindPGWin32(int threadId, Xe_PlatformGlobal* global) const {
    // The lock ends with the call, so the index is only a snapshot: another thread's ReleaseID can
    // shift or remove the entry before the caller uses it.
    Xe_MutexLock hold(m_lock);
    return FindUnlocked(threadId, global);
}

Xe_PlatformGlobalWnd32* Xe_PGWin32List::GetThreadID(int threadId,
                                                    Xe_PlatformGlobal* global) const {
    Xe_MutexLock hold(m_lock);
    // Thread id -1 asks for the first window in the list; the global argument plays no part in
    // that case.
    if (threadId == -1) return GetItem(0);
    const int index = FindUnlocked(threadId, global);
    return index < 0 ? nullptr : GetItem(index);
}

bool Xe_PGWin32List::GetHandOverWindow(int threadId, Xe_PlatformGlobal* global,
                                       Xe_HandOverWindow& found) const {
    // The fields are copied out while the lock is held, so the caller never keeps a pointer to a
    // window that another thread's ReleaseID may delete. GetThreadID takes m_lock again on this
    // same thread, so the mutex has to allow re-entry.
    Xe_MutexLock hold(m_lock);
    const Xe_PlatformGlobalWnd32* window = GetThreadID(threadId, global);
    if (!window) return false;
    found.hWnd = window->m_hWnd;
    found.nThreadID = window->GetThreadID();
    found.pGlobal = window->m_pPlatformGlobal;
    return true;
}

// Keeps one window for each pair of thread and global: a second call for the same pair raises the
// count and answers the existing index. Each successful call needs its own ReleaseID.
int Xe_PGWin32List::AddID(int threadId, Xe_PlatformGlobal* global) {
    Xe_MutexLock hold(m_lock);
    const int index = FindUnlocked(threadId, global);
    if (index >= 0) {
        Xe_PlatformGlobalWnd32* window = GetItem(index);
        if (!window) return -1;
        window->AddRef();
        return index;
    }
    Xe_PlatformGlobalWnd32* window = new Xe_PlatformGlobalWnd32;
    window->SetThreadID((DWORD)threadId);
    window->Create();
    window->RegisterPlatformGlobal(global);
    window->AddRef();
    // The window joins the list only once it is created, bound and counted. With the lock held
    // from the search to here, two callers cannot both add a window for one pair.
    return Add(window);
}

// Answers -1 when the pair is not listed, the entry's index (which may itself be 0) while other
// references remain, and 0 once the last one is gone.
int Xe_PGWin32List::ReleaseID(int threadId, Xe_PlatformGlobal* global) {
    Xe_PlatformGlobalWnd32* last = nullptr;
    {
        Xe_MutexLock hold(m_lock);
        const int index = FindUnlocked(threadId, global);
        if (index < 0) return -1;
        Xe_PlatformGlobalWnd32* window = GetItem(index);
        // Only a count above 1 is released under the lock. With 2 it drops to 1 and nothing is
        // destroyed; with 1 the Release would run Destroy, so that case is put off until the lock
        // is gone.
        if (window && window->m_nRefs > 1) {
            window->Release();
            return index;
        }
        // Out of the list first: a worker looking it up meanwhile finds nothing rather
        // than a window half destroyed.
        Delete(index, 1);
        last = window;
    }
    // Destroying the window runs its messages, which must not wait for the lock's
    // other users.
    if (last) last->Release();
    return 0;
}

void Xe_PGWin32List::UnbindAll(Xe_PlatformGlobal* global) {
    Xe_MutexLock hold(m_lock);
    // Each window bound to this global loses its pointer before the list is emptied; afterwards no
    // entry leads to the window, and it would keep pointing at a global that may be gone.
    for (int i = Count() - 1; i >= 0; --i) {
        Xe_PlatformGlobalWnd32* window = GetItem(i);
        if (window && window->m_pPlatformGlobal == global) window->RegisterPlatformGlobal(nullptr);
    }
    Delete(0, Count());
}

// ---- the list of platform globals

Xe_Container* Xe_PlatformGlobalList::GetSafeItem(int n, const Xe_WString& key) {
    for (int i = 0, count = Count(); i < count; ++i) {
        Xe_PlatformGlobal* global = GetItem(i);
        // n counts matches, not positions, because n-- runs only after the key has matched. With
        // keys A, B, A and n = 1 for A, index 0 lowers n to 0, B leaves it alone and index 2 is
        // returned.
        if (SameKey(global, key) && n-- == 0) return global;
    }
    return nullptr;
}

// Answers only whether the key is present: two applications with the same start URL still give 1.
int Xe_PlatformGlobalList::CountWindow(const WCHAR* key) {
    return GetSafeItem(0, Xe_WString(key)) ? 1 : 0;
}

int Xe_PlatformGlobalList::FindPlatformGlobal(const Xe_WString& key, void* owner) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_PlatformGlobal* global = GetItem(i);
        // A null owner accepts any owner, so the first application with the key wins.
        if (SameKey(global, key) && (!owner || global->m_pOwner == owner)) return i;
    }
    return -1;
}

Xe_PlatformGlobal& Xe_PlatformGlobalList::operator[](int index) const {
    if (Xe_PlatformGlobal* global = GetItem(index)) return *global;
    // An index without a global gets this one shared object, made on the first such call. Anything
    // written through the reference stays visible to the next caller that misses.
    static Xe_PlatformGlobal empty;
    return empty;
}

// ---- the manager's list half

Xe_LibItem::~Xe_LibItem() {
    m_names.Clear();
    // Deleting a record is what unloads its module, and FreeAllComponentDll relies on this. A
    // record whose load failed has no handle and skips the call.
    if (m_module.GetHandle()) m_module.FreeFrameModule();
}

Xe_PlatformGlobalMng::Xe_PlatformGlobalMng()
    : m_bAboutScroll(0), m_bAutoDial(0), m_bUpdateMenu(1), m_bResize(1), m_bStatusBar(1),
      m_bTitleBar(1), m_nTraceMode(1), m_pDragSource(nullptr) {}

Xe_PlatformGlobalMng::~Xe_PlatformGlobalMng() {
    Clear();
}

// Finds or creates, so it does not return null. The start URL is set before the object is added
// because SameKey searches by it; without it the next call with this key would make a second
// application.
Xe_PlatformGlobal* Xe_PlatformGlobalMng::GetPlatformGlobal(Xe_WString key, void* owner) {
    const int index = FindPlatformGlobal(key, owner);
    if (index >= 0) return GetItem(index);
    Xe_PlatformGlobal* global = new Xe_PlatformGlobal;
    global->m_strStartURL = key;
    global->m_pOwner = owner;
    Add(global);
    return global;
}

// The first match wins. When no host key matches, url keeps the value the caller gave it, so the
// caller should set a default beforehand.
void Xe_PlatformGlobalMng::GetStartXML(Xe_WString hostKey, Xe_WString& url, void*) {
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_PlatformGlobal* global = GetItem(i);
        if (global && xe_stricmpW(W(global->m_strHostKey), W(hostKey)) == 0) {
            url = global->m_strStartURL;
            return;
        }
    }
}

Xe_Result Xe_PlatformGlobalMng::DestroyPlatformGlobal(Xe_PlatformGlobal* global) {
    const int index = IndexOf(global);
    // The entry leaves the list before the object dies, so nothing called from the destructor can
    // find it there. A global that was never listed is still deleted.
    if (index >= 0) Xe_PtrList::Delete(index, 1);
    delete global;
    return Xe_Result(0);
}

Xe_Result Xe_PlatformGlobalMng::DestroyAllPlatformGlobal() {
    // The count is read once and entries stay in place until the final Clear, so shutdown code of
    // a global must not add or remove list entries.
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_PlatformGlobal* global = GetItem(i);
        if (!global) continue;
        try {
            global->Clear();
        } catch (...) {
            // One application failing to stop does not keep the others running.
        }
        // A separate try, so that an exception out of Clear above still leads on to the delete.
        try {
            delete global;
        } catch (...) {
        }
    }
    Xe_PtrList::Clear();
    return Xe_Result(0);
}

// Order matters: the modules go last, because objects made through them run code that lives in
// them, and unloading first would leave their destructors without code.
Xe_Result Xe_PlatformGlobalMng::Clear() {
    m_fontItems.Clear();
    m_imageResources.Clear();
    DestroyAllPlatformGlobal();
    FreeAllComponentDll(nullptr);
    return Xe_Result(0);
}

void Xe_PlatformGlobalMng::SetEventHandler(Xe_PlatformEventHandler* handler) {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_PlatformGlobal* global = GetItem(i);
        // Only globals without a handler receive this one; a handler set earlier stays. Globals
        // added after the call are not reached.
        if (global && !global->GetEventHandler()) global->SetEventHandler(handler);
    }
}

void Xe_PlatformGlobalMng::SetRemoveEventHandler(Xe_PlatformEventHandler* handler) {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_PlatformGlobal* global = GetItem(i);
        // Compares before clearing, so a global served by another handler keeps it.
        if (global && global->GetEventHandler() == handler) global->SetEventHandler(nullptr);
    }
}

// An empty list counts as ready, and null entries do not hold it back.
int Xe_PlatformGlobalMng::IsAllReady() {
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_PlatformGlobal* global = GetItem(i);
        if (global && !global->IsReady()) return 0;
    }
    return 1;
}

Xe_ImgResource* Xe_PlatformGlobalMng::AddImgResource() {
    // The nothrow form gives null when memory runs out, so both this method and GetImgResource
    // test the pointer before using it.
    Xe_ImgResource* resource = new (std::nothrow) Xe_ImgResource;
    if (resource) m_imageResources.Add(resource);
    return resource;
}

Xe_ImgResource* Xe_PlatformGlobalMng::GetImgResource(const Xe_WString& url,
                                                     Xe_Container* container) {
    const int index = m_imageResources.FindResourceW(url, container);
    if (index >= 0) return m_imageResources.GetItem(index);
    // A miss adds a new entry and gives it the URL, so it becomes findable only after SetURL. The
    // container takes part in the search but is not recorded here.
    Xe_ImgResource* resource = AddImgResource();
    if (resource) resource->m_group.SetURL(url);
    return resource;
}

LONG Xe_PlatformGlobalMng::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}
