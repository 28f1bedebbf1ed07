// Xe_ComponentWrapper: a container's holder of one component. The wrapper asks
// the plug-in module named for the component type to make the object, creates
// it, forwards the container's calls to it, and frees it through the component's
// own virtual members, so the object is destroyed by the code of the module that
// made it. Xe_ComponentWrapperList is a container's list of wrappers; it does
// not own them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElement;
class Xe_ExprObject;
class Xe_FontInfo;
class Xe_Object;
class Xe_NamedStrList;
class Xe_VariantList;

class XE_PLATFORM_API Xe_ComponentWrapper {
public:
    // Three empty strings, no container, no component, owns 0.
    Xe_ComponentWrapper() : m_pContainer(nullptr), m_bOwns(0), m_pComponent(nullptr) {}
    Xe_ComponentWrapper(const Xe_ComponentWrapper& other) = default;
    Xe_ComponentWrapper& operator=(const Xe_ComponentWrapper& other) = default;
    virtual ~Xe_ComponentWrapper();
    virtual LONG FreeComponent();

    // Has the platform manager's module for the module name make the component of
    // the type name, then links it to the container with the tag: the component's
    // InitObject result, 0x83b01014 when the module record is gone, 0x83b03009
    // when no module makes one.
    LONG CreateObject(Xe_Container* container, const Xe_WString& tag, const Xe_WString& id,
                      const Xe_WString& typeName, const Xe_WString& moduleName);
    // Applies UsePersistData and the persisted data, then the component's first
    // creation phase; -1 without a component.
    LONG CreateComponent(const Xe_WString& id, const Xe_NamedStrList* attributes,
                         const Xe_DOMElement* element, const Xe_WString* persistData, int sequence,
                         int flag);
    // Holds a component made elsewhere (owns 0), freeing a held one first.
    void SetComponent(Xe_Component* component);
    // Destroys the component and deletes it through its own destructor; -1 without one.
    LONG DestroyComponent();
    // Copies the other's fields but keeps this wrapper's owns value; 1.
    int Set(const Xe_ComponentWrapper& other);

    // ---- forwarders; each answers as noted when no component is held
    LONG OnDraw(HDC dc, int x, int y);                 // -1
    int GetComponentStyle();                           // -1
    int IsDefault();                                   // 0
    int IsEscape();                                    // 0
    HWND GetHandle();                                  // null
    RECT GetRect();                                    // four zeros
    int GetTabIndex();                                 // -1
    void SetTabIndex(int index);                       // nothing
    void SetFont(Xe_FontInfo& font);                   // nothing
    LONG FireEvent(int eventId);                       // 0
    Xe_ExprObject* GetContext(const Xe_WString& name); // null
    Xe_Object* GetContext();                           // null
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result);                                                   // -1
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args, Xe_Variant value); // -1
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result);                         // -1
    void Reload();                                               // nothing
    int MoveWindow(int x, int y, int width, int height);         // 1; 0
    LONG ReqCache(Xe_NamedStrList& attributes);                  // -1
    LONG GetWorkArea(SIZE& size);                                // 0; -1
    LONG SaveXML(Xe_DOMElement& parent, const Xe_WString& name); // -1
    // Design pictures only outside real mode; -1 in real mode too.
    LONG SetPIDBitmap(HBITMAP bitmap);
    LONG HasDesignBitmap();
    LONG SetComponentStyle(const Xe_WString& templateName);                        // -1
    Xe_WString GetEventFunction(const Xe_WString& eventName);                      // empty
    int SetEventFunction(const Xe_WString& eventName, const Xe_WString& function); // 0
    // The wrapper's id follows the component's new id. -1 without a component.
    LONG ResetProperty(const Xe_DOMElement* element);
    LONG GetContents(Xe_WString& text);                                            // -1
    LONG SetContents(Xe_WString text);                                             // -1
    LONG SetPersistData(const Xe_WString* data);                                   // -1
    Xe_WString GetPersistData();                                                   // empty
    LONG EditPersistData(HWND parent);                                             // -1
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* result); // 0
    LONG CallReservedMethod(const Xe_WString& name, void* first, void* second);    // 0x83b03044
    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason); // -1 for these nine
    LONG OnFail(const Xe_WString& datasetId, int code, const Xe_WString& message);
    LONG CanColumnChange(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row);
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row);
    LONG CanRowPosChange(const Xe_WString& datasetId, int oldRow, int newRow);
    LONG OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow);
    LONG OnRowInserted(const Xe_WString& datasetId, int row, int count);
    LONG OnRowDeleting(const Xe_WString& datasetId, int row, int count);
    LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count);

    Xe_Component* GetComponent() const { return m_pComponent; }
    int IsInited() const { return m_pComponent ? 1 : 0; }

    // Changes of a held wrapper's id go through here (or ResetProperty), so the
    // lists' id indexes see them.
    void SetID(const Xe_WString& id);
    // Advances on every id change of an indexed wrapper; the lists rebuild their index when it moved.
    static unsigned IdStamp();

    Xe_WString m_strModuleName;
    Xe_WString m_strID;
    Xe_WString m_strTypeName;
    Xe_Container* m_pContainer; // not owned
    int m_bOwns;                // 1 when made by CreateObject
    Xe_Component* m_pComponent;
    // Set once a list indexed the wrapper: only then can an id change make an index stale.
    bool m_bIndexed = false;
};

// Lookups by id go through an index of ids folded to ASCII lower case, giving the
// same first match as a case-insensitive scan. The list's own changes keep it (or
// mark it for rebuilding); a wrapper's id change through SetID or ResetProperty
// makes every list rebuild it at the next lookup. Ids with non-ASCII characters
// are compared one by one, as run-time case folding may match them to ASCII.
class XE_PLATFORM_API Xe_ComponentWrapperList : public Xe_PtrList {
public:
    Xe_ComponentWrapperList() {}
    Xe_ComponentWrapperList(const Xe_ComponentWrapperList& other) = default;
    Xe_ComponentWrapperList& operator=(const Xe_ComponentWrapperList& other) = default;

    // The list's changes, as those of the plain list, each keeping the index right.
    int Add(void* value);
    int Insert(int index, void* value);
    LONG Set(int index, void* value);
    LONG Delete(int index, int count);
    LONG Exchange(int a, int b);
    LONG Move(int from, int to);
    void Pack();
    void Clear();
    void** GetBufferList(int n);
    // For ids changed in place by other means: the next lookup rebuilds the index.
    void Reindex() { m_bIndexDirty = true; }

    Xe_ComponentWrapper* GetItem(int index) const {
        return static_cast<Xe_ComponentWrapper*>(Items(index));
    }
    Xe_ComponentWrapper* GetSafeItem(int index) const { return GetItem(index); }
    // The entry, or one shared empty wrapper that never holds a component.
    Xe_ComponentWrapper& operator[](int index) const;

    // An id asked of several lists in turn (along a chain of forms), folded and
    // hashed once; it refers to the id, which outlives it.
    class XE_PLATFORM_API Key {
    public:
        explicit Key(const Xe_WString& id);
        const Xe_WString& id;
        std::u16string_view text;
        bool ascii;
        size_t hash;
    };

    // Index of the first wrapper whose id equals the id (without regard to case);
    // -1 when none.
    int FindComponent(const Xe_WString& id) const { return FindComponent(Key(id)); }
    int FindComponent(const Key& key) const;
    // Index of the first wrapper whose component window is the window, or (for a
    // windowed component, style 0) an ancestor of it; 0x83b01010 when none.
    int FindComponent(HWND hwnd) const;
    // Index of the first wrapper holding the object; 0x83b01010 when none.
    int FindComponent(const Xe_Object* object) const;
    // The n-th wrapper (from 0) whose component's tag id equals the tag (without
    // regard to case); null when there are fewer.
    Xe_ComponentWrapper* GetSafeItem(const Xe_WString& tag, int n) const;
    using Xe_PtrList::Count;
    // How many wrappers match the tag that way.
    int Count(const Xe_WString& tag) const;
    // Every wrapper's OnStartEventForComponent in list order; 0.
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* result);

    // Sorting by tab index; order 1 ascending, any other value descending. A
    // missing entry sorts below every present one. Not stable.
    int CompareTabIndex(int i, int j, int order) const;
    int QSort(int first, int last, int order);
    int Sort(int order);

private:
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view id) const;
        size_t operator()(const Key& key) const { return key.hash; }
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const;
        bool operator()(const Key& a, std::u16string_view b) const { return (*this)(a.text, b); }
        bool operator()(std::u16string_view a, const Key& b) const { return (*this)(a, b.text); }
    };
    // Whether the index still describes the list; rebuilds it when not.
    void FreshIndex() const;
    void IndexEntry(int index) const;
    int ScanComponent(const Xe_WString& id) const;

    // First index of each ASCII id, by folded id.
    mutable std::unordered_map<std::u16string, int, FoldedHash, FoldedEqual> m_index;
    mutable std::vector<int> m_nonAscii; // indexes of ids with non-ASCII characters, ascending
    mutable void** m_pIndexedData = nullptr;
    mutable int m_nIndexedCount = 0;
    mutable unsigned m_nIndexedStamp = 0;
    mutable bool m_bIndexDirty = true;
};
