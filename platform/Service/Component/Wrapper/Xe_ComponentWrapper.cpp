// The component wrapper: making a component through the module that serves its
// type, creating, forwarding and freeing it; and the container's list of wrappers
// with its lookups and the tab-order sort.
#include <atomic>
#include <utility>
#include <vector>

#include <xeport/user.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeBaseLib/Xe_FoldHash.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Makes a component through its module, holds it in a wrapper that forwards calls to it, and keeps
// wrappers in a list that finds them by id, window, object or tag. CreateObject must succeed, or
// SetComponent supply a component, before CreateComponent and the forwarders have anything to work
// on; until then they give neutral or error answers. Lookups by id go through a hash index that is
// rebuilt on demand. A process-wide stamp, moved by SetID, and a dirty flag, set by the list's own
// changes, tell when that index is out of date.
enum : int {
    XE_COMP_ERR_NO_LIBRARY = XE_MSG_NO_COMPONENT_LIBRARY,
    XE_COMP_ERR_NO_OBJECT = XE_MSG_CREATE_FRAME_OBJECT,
    XE_COMP_ERR_NOT_FOUND = XE_MSG_NO_COMPONENT,
    XE_COMP_ERR_EMPTY_OBJECT = XE_MSG_EMPTY_OBJECT,
};

// Hands the code back, so a caller can report and return in one statement. The message goes out
// only when there is a container and it is in system log mode.
LONG Report(Xe_Container* container, int code, const Xe_WString& argument) {
    if (container && container->IsSystemLogMode()) {
        Xe_Result result;
        result.AddMsg(code, "Service\\Component\\Wrapper\\Xe_ComponentWrap", __LINE__,
                      argument.IsEmpty() ? u"" : (const WCHAR*)argument, nullptr);
        container->OnSystemError(result);
    }
    return code;
}

} // namespace

// ---- creation and release

LONG Xe_ComponentWrapper::CreateObject(Xe_Container* container, const Xe_WString& tag,
                                       const Xe_WString& id, const Xe_WString& typeName,
                                       const Xe_WString& moduleName) {
    // The old component goes first, because FreeComponent also clears m_pContainer and would wipe
    // the new container if it ran later.
    if (m_pComponent) FreeComponent();
    SetID(id);
    m_strTypeName = typeName;
    m_strModuleName = moduleName;
    m_pContainer = container;

    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    Xe_Component* component = nullptr;
    // An index of -1 means the module is not in the manager's list, or there is no manager. In the
    // first case the manager is asked to make the object itself; in the second component stays
    // null and ends as XE_COMP_ERR_NO_OBJECT.
    LONG index = manager ? manager->FindLibItem(moduleName) : -1;
    if (index == -1) {
        if (manager) component = manager->CreateFrameObject(typeName, moduleName);
    } else {
        Xe_LibItem* item = manager->GetLibItem(index);
        if (!item) return Report(m_pContainer, XE_COMP_ERR_NO_LIBRARY, moduleName);
        component =
            static_cast<Xe_Component*>(item->m_module.CreateFrameObject(typeName, moduleName));
        // Single-component modules answer under the one kind they all know.
        if (!component)
            component = static_cast<Xe_Component*>(
                item->m_module.CreateFrameObject(u"PLATFORMCOMPONENT", typeName));
    }
    if (!component) return Report(m_pContainer, XE_COMP_ERR_NO_OBJECT, typeName);
    m_pComponent = component;
    // Ownership is taken before InitObject runs, so the component stays held, and FreeComponent
    // can release it, even if InitObject reports an error.
    m_bOwns = 1;
    return m_pComponent->InitObject(container, tag);
}

// The second step after CreateObject. UsePersistData and the persisted data are handed over first,
// so the component already has both when its own CreateComponent runs. Without a component the
// answer is -1.
LONG Xe_ComponentWrapper::CreateComponent(const Xe_WString& id, const Xe_NamedStrList* attributes,
                                          const Xe_DOMElement* element,
                                          const Xe_WString* persistData, int sequence, int flag) {
    if (!m_pComponent) return -1;
    if (attributes) {
        if (const Xe_NamedStr* use = attributes->GetItem(u"UsePersistData"))
            m_pComponent->SetProperty(u"UsePersistData", nullptr, Xe_Variant(use->Str()));
    }
    if (persistData) m_pComponent->SetPersistData(persistData);
    return m_pComponent->CreateComponent(id, attributes, element, sequence, flag);
}

// Takes a borrowed component: with m_bOwns at 0, FreeComponent will not call FreeObject on it.
// Whatever the wrapper owned before is released, and m_pContainer is cleared if it held a
// component.
void Xe_ComponentWrapper::SetComponent(Xe_Component* component) {
    if (m_pComponent) FreeComponent();
    m_pComponent = component;
    m_bOwns = 0;
}

// Releases an owned component through FreeObject and forgets it. A borrowed one is left alone and
// its pointer stays in the wrapper; the container link is cut in both cases.
LONG Xe_ComponentWrapper::FreeComponent() {
    if (m_bOwns && m_pComponent) {
        m_pComponent->FreeObject();
        m_pComponent = nullptr;
    }
    m_pContainer = nullptr;
    return 0;
}

// Unlike FreeComponent, this deletes the object and does not look at m_bOwns, so nothing else may
// still be using the component. The result is taken before the delete.
LONG Xe_ComponentWrapper::DestroyComponent() {
    if (!m_pComponent) return -1;
    LONG result = m_pComponent->DestroyComponent();
    // Deleted through its own virtual destructor, so the module that made it frees it.
    delete m_pComponent;
    m_pComponent = nullptr;
    return result;
}

// A shallow copy: both wrappers then point at the same component. m_bOwns is not copied, so this
// wrapper keeps the ownership flag it had.
int Xe_ComponentWrapper::Set(const Xe_ComponentWrapper& other) {
    m_strModuleName = other.m_strModuleName;
    SetID(other.m_strID);
    m_strTypeName = other.m_strTypeName;
    m_pContainer = other.m_pContainer;
    m_pComponent = other.m_pComponent;
    return 1;
}

// ---- forwarders

LONG Xe_ComponentWrapper::OnDraw(HDC dc, int x, int y) {
    // The forwarders check for a component first. Calls that give a status answer -1 without one,
    // with a few exceptions such as FireEvent, which gives 0; yes-or-no questions give 0 and
    // pointers null.
    return m_pComponent ? m_pComponent->OnDraw(dc, x, y) : -1;
}

int Xe_ComponentWrapper::GetComponentStyle() {
    return m_pComponent ? (int)m_pComponent->GetComponentStyle() : -1;
}

int Xe_ComponentWrapper::IsDefault() {
    return m_pComponent ? m_pComponent->IsDefault() : 0;
}

int Xe_ComponentWrapper::IsEscape() {
    return m_pComponent ? m_pComponent->IsEscape() : 0;
}

HWND Xe_ComponentWrapper::GetHandle() {
    return m_pComponent ? m_pComponent->GetHandle() : nullptr;
}

RECT Xe_ComponentWrapper::GetRect() {
    return m_pComponent ? m_pComponent->GetAbsoluteRect() : RECT{0, 0, 0, 0};
}

int Xe_ComponentWrapper::GetTabIndex() {
    // Without a component the index is -1, so such a wrapper sorts ahead of tab index 0 in
    // ascending order.
    return m_pComponent ? m_pComponent->GetTabIndex() : -1;
}

void Xe_ComponentWrapper::SetTabIndex(int index) {
    if (m_pComponent) m_pComponent->SetTabIndex(index);
}

void Xe_ComponentWrapper::SetFont(Xe_FontInfo& font) {
    // The qualified call skips virtual dispatch: Xe_Component's own SetFont runs even if the
    // component's class overrides it. FireEvent, MoveWindow, ReqCache and ResetProperty are called
    // the same way.
    if (m_pComponent) m_pComponent->Xe_Component::SetFont(font);
}

LONG Xe_ComponentWrapper::FireEvent(int eventId) {
    return m_pComponent ? m_pComponent->Xe_Component::FireEvent(eventId, nullptr, nullptr) : 0;
}

Xe_ExprObject* Xe_ComponentWrapper::GetContext(const Xe_WString& name) {
    return m_pComponent ? m_pComponent->GetChildContext(name) : nullptr;
}

Xe_Object* Xe_ComponentWrapper::GetContext() {
    return m_pComponent ? m_pComponent->GetSelfContainer() : nullptr;
}

LONG Xe_ComponentWrapper::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                      Xe_Variant& result) {
    return m_pComponent ? m_pComponent->GetProperty(name, args, result) : -1;
}

LONG Xe_ComponentWrapper::SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                      Xe_Variant value) {
    return m_pComponent ? m_pComponent->SetProperty(name, args, value) : -1;
}

LONG Xe_ComponentWrapper::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                     Xe_Variant& result) {
    return m_pComponent ? m_pComponent->CallMethod(name, args, result) : -1;
}

void Xe_ComponentWrapper::Reload() {
    if (m_pComponent) m_pComponent->Reload();
}

int Xe_ComponentWrapper::MoveWindow(int x, int y, int width, int height) {
    if (!m_pComponent) return 0;
    m_pComponent->Xe_Component::MoveWindow(x, y, width, height);
    return 1;
}

LONG Xe_ComponentWrapper::ReqCache(Xe_NamedStrList& attributes) {
    return m_pComponent ? m_pComponent->Xe_Component::ReqCache(attributes) : -1;
}

LONG Xe_ComponentWrapper::GetWorkArea(SIZE& size) {
    // The component's call gives no status here, so 0 only says that there was a component to ask.
    if (!m_pComponent) return -1;
    m_pComponent->GetWorkArea(size);
    return 0;
}

LONG Xe_ComponentWrapper::SaveXML(Xe_DOMElement& parent, const Xe_WString& name) {
    return m_pComponent ? m_pComponent->SaveXML(parent, name) : -1;
}

LONG Xe_ComponentWrapper::SetPIDBitmap(HBITMAP bitmap) {
    // Refused with -1 while IsRealMode() is 1, as in HasDesignBitmap, so -1 does not by itself
    // mean an empty wrapper.
    if (!m_pComponent || IsRealMode() == 1) return -1;
    m_pComponent->SetPIDBitmap(bitmap);
    return 0;
}

LONG Xe_ComponentWrapper::HasDesignBitmap() {
    if (!m_pComponent || IsRealMode() == 1) return -1;
    return m_pComponent->HasDesignBitmap();
}

LONG Xe_ComponentWrapper::SetComponentStyle(const Xe_WString& templateName) {
    return m_pComponent ? m_pComponent->SetComponentStyle(templateName) : -1;
}

Xe_WString Xe_ComponentWrapper::GetEventFunction(const Xe_WString& eventName) {
    return m_pComponent ? m_pComponent->GetEventFunction(eventName) : Xe_WString();
}

int Xe_ComponentWrapper::SetEventFunction(const Xe_WString& eventName, const Xe_WString& function) {
    return m_pComponent ? m_pComponent->SetEventFunction(eventName, function) : 0;
}

LONG Xe_ComponentWrapper::ResetProperty(const Xe_DOMElement* element) {
    if (!m_pComponent) return -1;
    LONG result = m_pComponent->Xe_Component::ResetProperty(element);
    // The reset may have given the component another id. Copying it back through SetID keeps
    // m_strID, which the list searches, in step and moves the stamp if the id differs.
    SetID(m_pComponent->GetID());
    return result;
}

LONG Xe_ComponentWrapper::GetContents(Xe_WString& text) {
    return m_pComponent ? m_pComponent->GetContents(text) : -1;
}

LONG Xe_ComponentWrapper::SetContents(Xe_WString text) {
    return m_pComponent ? m_pComponent->SetContents(text) : -1;
}

LONG Xe_ComponentWrapper::SetPersistData(const Xe_WString* data) {
    return m_pComponent ? m_pComponent->SetPersistData(data) : -1;
}

Xe_WString Xe_ComponentWrapper::GetPersistData() {
    return m_pComponent ? m_pComponent->GetPersistData() : Xe_WString();
}

LONG Xe_ComponentWrapper::EditPersistData(HWND parent) {
    return m_pComponent ? m_pComponent->EditPersistData(parent) : -1;
}

LONG Xe_ComponentWrapper::OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* result) {
    return m_pComponent ? m_pComponent->OnStartEventForComponent(args, result) : 0;
}

LONG Xe_ComponentWrapper::CallReservedMethod(const Xe_WString& name, void* first, void* second) {
    // An empty wrapper answers with its own error code here, not with the -1 of the neighbouring
    // forwarders.
    return m_pComponent ? m_pComponent->ReservedMethod(name, first, second)
                        : XE_COMP_ERR_EMPTY_OBJECT;
}

LONG Xe_ComponentWrapper::OnLoadCompleted(const Xe_WString& datasetId, int code,
                                          const Xe_WString& message, int reason) {
    return m_pComponent ? m_pComponent->OnLoadCompleted(datasetId, code, message, reason) : -1;
}

LONG Xe_ComponentWrapper::OnFail(const Xe_WString& datasetId, int code, const Xe_WString& message) {
    return m_pComponent ? m_pComponent->OnFail(datasetId, code, message) : -1;
}

LONG Xe_ComponentWrapper::CanColumnChange(const Xe_WString& datasetId, const Xe_WString& columnId,
                                          const Xe_Variant& oldValue, const Xe_Variant& newValue,
                                          int row) {
    return m_pComponent
               ? m_pComponent->CanColumnChange(datasetId, columnId, oldValue, newValue, row)
               : -1;
}

LONG Xe_ComponentWrapper::OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                                          const Xe_Variant& oldValue, const Xe_Variant& newValue,
                                          int row) {
    return m_pComponent
               ? m_pComponent->OnColumnChanged(datasetId, columnId, oldValue, newValue, row)
               : -1;
}

LONG Xe_ComponentWrapper::CanRowPosChange(const Xe_WString& datasetId, int oldRow, int newRow) {
    return m_pComponent ? m_pComponent->CanRowPosChange(datasetId, oldRow, newRow) : -1;
}

LONG Xe_ComponentWrapper::OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow) {
    return m_pComponent ? m_pComponent->OnRowPosChanged(datasetId, oldRow, newRow) : -1;
}

LONG Xe_ComponentWrapper::OnRowInserted(const Xe_WString& datasetId, int row, int count) {
    return m_pComponent ? m_pComponent->OnRowInserted(datasetId, row, count) : -1;
}

LONG Xe_ComponentWrapper::OnRowDeleting(const Xe_WString& datasetId, int row, int count) {
    return m_pComponent ? m_pComponent->OnRowDeleting(datasetId, row, count) : -1;
}

LONG Xe_ComponentWrapper::OnRowDeleted(const Xe_WString& datasetId, int row, int count) {
    return m_pComponent ? m_pComponent->OnRowDeleted(datasetId, row, count) : -1;
}

namespace {

// Counts id changes of indexed wrappers across the whole process, so one change makes the index of
// every list stale. Relaxed order is enough for the count itself, but it does not make the lists
// usable from several threads at once.
std::atomic<unsigned> g_idStamp{1};

} // namespace

void Xe_ComponentWrapper::SetID(const Xe_WString& id) {
    // Exact comparison: a change of case alone still moves the stamp, which costs
    // only a rebuild and keeps the index free of any doubt.
    if (m_strID == id) return;
    m_strID = id;
    // A wrapper no list has indexed yet (one being made) leaves every index as it is.
    if (m_bIndexed) g_idStamp.fetch_add(1, std::memory_order_relaxed);
}

unsigned Xe_ComponentWrapper::IdStamp() {
    return g_idStamp.load(std::memory_order_relaxed);
}

// ---- the list

Xe_ComponentWrapper& Xe_ComponentWrapperList::operator[](int index) const {
    // Where GetItem gives null, the caller gets one shared empty wrapper instead. Do not write to
    // it: a change would show up for later callers that miss.
    if (Xe_ComponentWrapper* wrapper = GetItem(index)) return *wrapper;
    static Xe_ComponentWrapper empty;
    return empty;
}

namespace {

// Folds A to Z alone: u'A' is 65 and becomes 97, u'a'. Other characters pass unchanged, which is
// why ids beyond ASCII are kept out of the hash index.
inline char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c;
}

// The view copies nothing, so it is good only while the string lives and is unchanged.
std::u16string_view View(const Xe_WString& id) {
    const WCHAR* text = id;
    return text ? std::u16string_view(text, (size_t)id.GetLength()) : std::u16string_view();
}

// An empty id counts as ASCII and is indexed like the others.
bool IsAscii(std::u16string_view id) {
    for (char16_t c : id)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

// Must fold the same letters as FoldedEqual. If the two differed, ids that are equal apart from
// case could get different hashes and the index would miss them.
size_t Xe_ComponentWrapperList::FoldedHash::operator()(std::u16string_view id) const {
    xe_fold::Hasher hash;
    for (char16_t c : id) hash.Add(xe_fold::Ascii(c));
    return hash.Done();
}

bool Xe_ComponentWrapperList::FoldedEqual::operator()(std::u16string_view a,
                                                      std::u16string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Files one list position under its id. Callers go through the positions in rising order, so with
// duplicate ids the lowest position wins, as in ScanComponent, and m_nonAscii stays sorted.
void Xe_ComponentWrapperList::IndexEntry(int index) const {
    Xe_ComponentWrapper* wrapper = GetItem(index);
    if (!wrapper) return;
    // From here on SetID moves the stamp for this wrapper. Without the mark, a later id change
    // would leave the index looking current.
    wrapper->m_bIndexed = true;
    std::u16string_view id = View(wrapper->m_strID);
    if (IsAscii(id))
        m_index.emplace(std::u16string(id), index); // an earlier equal id stays
    else
        m_nonAscii.push_back(index);
}

// Rebuilds the index unless four things still hold: the flag is clear, and the buffer, the count
// and the id stamp are those of the last build. Buffer and count also reveal growth that did not
// pass through this class.
void Xe_ComponentWrapperList::FreshIndex() const {
    if (!m_bIndexDirty && m_pIndexedData == m_pData && m_nIndexedCount == Count() &&
        m_nIndexedStamp == Xe_ComponentWrapper::IdStamp())
        return;
    m_index.clear();
    m_nonAscii.clear();
    // The stamp is taken before the ids are read, so an indexed id that changes during the build
    // leaves the stamps unequal and brings another rebuild.
    m_nIndexedStamp = Xe_ComponentWrapper::IdStamp();
    const int count = Count();
    m_index.reserve((size_t)count);
    for (int i = 0; i < count; ++i) IndexEntry(i);
    m_pIndexedData = m_pData;
    m_nIndexedCount = count;
    m_bIndexDirty = false;
}

// The plain search that the index has to agree with: the first wrapper whose id matches under
// CompareNoCase, or -1.
int Xe_ComponentWrapperList::ScanComponent(const Xe_WString& id) const {
    for (int i = 0; i < Count(); ++i) {
        Xe_ComponentWrapper* wrapper = GetItem(i);
        if (wrapper && wrapper->m_strID.CompareNoCase(id) == 0) return i;
    }
    return -1;
}

// Works out the view, the ASCII test and the hash once, so one key can serve several lookups. The
// view points into the caller's string, which must outlive the key. A non-ASCII key gets hash 0,
// as it never reaches the map.
Xe_ComponentWrapperList::Key::Key(const Xe_WString& id)
    : id(id), text(View(id)), ascii(IsAscii(text)), hash(ascii ? FoldedHash()(text) : 0) {}

// Gives the lowest matching position, or -1. The index only proposes a position; CompareNoCase on
// the wrapper's present id confirms it. If that fails, the index is rebuilt once, and after a
// second failure the linear scan answers.
int Xe_ComponentWrapperList::FindComponent(const Key& key) const {
    const Xe_WString& id = key.id;
    // Run-time folding may match a non-ASCII name to any id: the scan decides.
    if (!key.ascii) return ScanComponent(id);
    for (int attempt = 0; attempt < 2; ++attempt) {
        FreshIndex();
        auto hit = m_index.find(key);
        int found = hit == m_index.end() ? -1 : hit->second;
        // A non-ASCII id may also match under run-time folding, and it wins if it stands earlier.
        // With a map hit at 5 and m_nonAscii holding 2 and 7, position 2 is compared, and 7 ends
        // the loop.
        for (int i : m_nonAscii) {
            if (found >= 0 && i > found) break;
            Xe_ComponentWrapper* wrapper = GetItem(i);
            if (wrapper && wrapper->m_strID.CompareNoCase(id) == 0) {
                found = i;
                break;
            }
        }
        if (found < 0) return -1;
        Xe_ComponentWrapper* wrapper = GetItem(found);
        if (wrapper && wrapper->m_strID.CompareNoCase(id) == 0) return found;
        // An id was changed in place behind the list's back.
        m_bIndexDirty = true;
    }
    return ScanComponent(id);
}

int Xe_ComponentWrapperList::Add(void* value) {
    // Must be worked out before the base Add, which changes the count and may move the buffer, so
    // that the index would look stale afterwards.
    const bool keep = !m_bIndexDirty && m_pIndexedData == m_pData && m_nIndexedCount == Count() &&
                      m_nIndexedStamp == Xe_ComponentWrapper::IdStamp();
    int index = Xe_PtrList::Add(value);
    // If the index was current and the item went to the end, one new entry is enough: with 3
    // indexed items, index 3 is filed and the count becomes 4. Filling a list between lookups thus
    // needs no full rebuild each time.
    if (keep && index == m_nIndexedCount) {
        IndexEntry(index);
        m_pIndexedData = m_pData;
        m_nIndexedCount = Count();
    } else {
        m_bIndexDirty = true;
    }
    return index;
}

int Xe_ComponentWrapperList::Insert(int index, void* value) {
    // Items behind the insertion point shift, so the stored positions no longer hold.
    m_bIndexDirty = true;
    return Xe_PtrList::Insert(index, value);
}

LONG Xe_ComponentWrapperList::Set(int index, void* value) {
    // Replacing or exchanging items leaves buffer and count as they were, so this flag alone tells
    // FreshIndex of the change.
    m_bIndexDirty = true;
    return Xe_PtrList::Set(index, value);
}

LONG Xe_ComponentWrapperList::Delete(int index, int count) {
    m_bIndexDirty = true;
    return Xe_PtrList::Delete(index, count);
}

LONG Xe_ComponentWrapperList::Exchange(int a, int b) {
    m_bIndexDirty = true;
    return Xe_PtrList::Exchange(a, b);
}

LONG Xe_ComponentWrapperList::Move(int from, int to) {
    m_bIndexDirty = true;
    return Xe_PtrList::Move(from, to);
}

void Xe_ComponentWrapperList::Pack() {
    m_bIndexDirty = true;
    Xe_PtrList::Pack();
}

void Xe_ComponentWrapperList::Clear() {
    m_bIndexDirty = true;
    Xe_PtrList::Clear();
}

void** Xe_ComponentWrapperList::GetBufferList(int n) {
    // The caller receives the slots themselves and can change them without another call to the
    // list, so the index is given up beforehand.
    m_bIndexDirty = true;
    return Xe_PtrList::GetBufferList(n);
}

// Finds the first component whose window is hwnd or, for the XE_COMSTYLE_WINDOW style, contains it
// as a child. Components without a handle are skipped, so a null hwnd matches nothing.
int Xe_ComponentWrapperList::FindComponent(HWND hwnd) const {
    for (int i = 0; i < Count(); ++i) {
        Xe_ComponentWrapper* wrapper = GetItem(i);
        Xe_Component* component = wrapper ? wrapper->m_pComponent : nullptr;
        if (!component) continue;
        HWND own = component->GetHandle();
        if (!own) continue;
        if (own == hwnd) return i;
        if (component->GetComponentStyle() == XE_COMSTYLE_WINDOW && IsChild(own, hwnd)) return i;
    }
    // A miss gives this code, while the search by id gives -1; callers must test for the one that
    // belongs to their overload.
    return XE_COMP_ERR_NOT_FOUND;
}

// Compares identity, not content. Wrappers without a component are passed over, so a null object
// is not found.
int Xe_ComponentWrapperList::FindComponent(const Xe_Object* object) const {
    for (int i = 0; i < Count(); ++i) {
        Xe_ComponentWrapper* wrapper = GetItem(i);
        if (wrapper && wrapper->m_pComponent &&
            static_cast<const Xe_Object*>(wrapper->m_pComponent) == object)
            return i;
    }
    return XE_COMP_ERR_NOT_FOUND;
}

Xe_ComponentWrapper* Xe_ComponentWrapperList::GetSafeItem(const Xe_WString& tag, int n) const {
    for (int i = 0; i < Count(); ++i) {
        Xe_ComponentWrapper* wrapper = GetItem(i);
        // The count in n drops only when the tag has matched, because && stops earlier otherwise.
        // So n counts matches, not positions: 0 gives the first and 1 the second, and a negative n
        // gives null.
        if (wrapper && wrapper->m_pComponent &&
            wrapper->m_pComponent->GetTagID().CompareNoCase(tag) == 0 && n-- == 0)
            return wrapper;
    }
    return nullptr;
}

// GetSafeItem with the same tag finds a wrapper for n from 0 to this count less one.
int Xe_ComponentWrapperList::Count(const Xe_WString& tag) const {
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        Xe_ComponentWrapper* wrapper = GetItem(i);
        if (wrapper && wrapper->m_pComponent &&
            wrapper->m_pComponent->GetTagID().CompareNoCase(tag) == 0)
            ++count;
    }
    return count;
}

LONG Xe_ComponentWrapperList::OnStartEventForComponent(const Xe_VariantList* args,
                                                       Xe_Variant* result) {
    // Count() is read again each round, so wrappers that an event appends are reached too. The
    // single results are dropped, and the same result object goes to each wrapper.
    for (int i = 0; i < Count(); ++i)
        if (Xe_ComponentWrapper* wrapper = GetItem(i))
            wrapper->OnStartEventForComponent(args, result);
    return 0;
}

// Order 1 is ascending, any other value descending. Tab indexes 3 and 5 give -2 for order 1 and 2
// otherwise. A null wrapper comes before the others in ascending order and after them in
// descending.
int Xe_ComponentWrapperList::CompareTabIndex(int i, int j, int order) const {
    int sign = order == 1 ? 1 : -1;
    Xe_ComponentWrapper* a = GetItem(i);
    Xe_ComponentWrapper* b = GetItem(j);
    if (!a && !b) return 0;
    if (!a) return -sign;
    if (!b) return sign;
    return (a->GetTabIndex() - b->GetTabIndex()) * sign;
}

namespace {

// A wrapper's place in the tab order as CompareTabIndex sees it.
struct TabKey {
    bool present;
    int tab;
};

// Has to give the same answers as CompareTabIndex, of which it is the copy that works on stored
// keys; change both together.
int CompareKeys(const TabKey& a, const TabKey& b, int sign) {
    if (!a.present && !b.present) return 0;
    if (!a.present) return -sign;
    if (!b.present) return sign;
    return (a.tab - b.tab) * sign;
}

} // namespace

// Sorts the positions first to last, both included, and returns 0 in every case. Equal tab indexes
// may change places: from 2a, 2b, 1 the first exchange swaps 2a with 1 and leaves 1, 2b, 2a.
int Xe_ComponentWrapperList::QSort(int first, int last, int order) {
    if (first >= last) return 0;
    // Each tab index is read once; the sort then compares the copies, which follow
    // every exchange. Sorted input makes the first-item pivot quadratic, and each of
    // those compares would otherwise be two calls through each wrapper.
    const int sign = order == 1 ? 1 : -1;
    std::vector<TabKey> keys((size_t)(last - first) + 1);
    for (int k = first; k <= last; ++k) {
        Xe_ComponentWrapper* wrapper = GetItem(k);
        keys[(size_t)(k - first)] = TabKey{wrapper != nullptr, wrapper ? wrapper->GetTabIndex() : 0};
    }
    const int base = first;
    auto key = [&](int k) -> TabKey& { return keys[(size_t)(k - base)]; };
    auto exchange = [&](int a, int b) {
        // The keys follow only if the list reports success with 0; otherwise they would describe
        // an order that the list does not have.
        if (Exchange(a, b) == 0) std::swap(key(a), key(b));
    };
    // Iterative over the right-hand ranges so a long list costs no deep recursion;
    // the exchanges are exactly those of the recursive form.
    auto sortRange = [&](auto& self, int from, int to) -> void {
        while (from < to) {
            int i = from;
            int j = to;
            for (;;) {
                // The first item is the pivot. i climbs past keys not above it and j falls past
                // keys not below it, so both stop on a pair that stands on the wrong sides.
                while (CompareKeys(key(from), key(i), sign) >= 0) {
                    if (++i == to) break;
                }
                while (CompareKeys(key(from), key(j), sign) <= 0) {
                    if (--j == from) break;
                }
                if (i >= j) break;
                // For keys 2, 3, 1 the scans stop at 3 and 1, and the exchange gives 2, 1, 3.
                exchange(i, j);
            }
            // Puts the pivot between the two parts: 2, 1, 3 becomes 1, 2, 3. i has moved at least
            // one step past from, so both remaining ranges are shorter than this one and the sort
            // ends.
            exchange(from, j);
            self(self, from, i - 1);
            from = i;
        }
    };
    sortRange(sortRange, first, last);
    return 0;
}

int Xe_ComponentWrapperList::Sort(int order) {
    // An empty list passes -1 as last, and QSort returns at once.
    return QSort(0, Count() - 1, order);
}
