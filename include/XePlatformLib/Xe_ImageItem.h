// Images: Xe_ImageItem holds one picture of an image package (id, bytes and, on
// demand, a reference-counted bitmap); Xe_ImageItemList the pictures of one
// package, and itself the receiver that parses the package when it arrives;
// Xe_ImageListGroup the named image lists of one URL group; Xe_ImgResource an
// image list paired with the resource group it was fetched from.
#pragma once

#include <new>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XePlatformLib/Xe_ScriptLoader.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_ImageWin32;

class Xe_ImageItem;

class XE_PLATFORM_API Xe_ImageItemHandler : public Xe_ItemHandler<Xe_ImageItem> {
public:
    Xe_ImageItemHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_PLATFORM_API Xe_ImageItem {
public:
    Xe_ImageItem() : m_nBitmapRefs(0), m_nKind(1), m_hBitmap(nullptr), m_pDecoder(nullptr) {}
    // Frees the bitmap through the decoder when one is held.
    virtual ~Xe_ImageItem();
    Xe_ImageItem(const Xe_ImageItem&) = delete;
    Xe_ImageItem& operator=(const Xe_ImageItem&) = delete;

    static Xe_ImageItem* InitWithMemory(void* memory) { return new (memory) Xe_ImageItem; }
    static Xe_ImageItemHandler _XeImageItemHandler;

    // Copies id, bytes and kind (not the URL, not the bitmap); 1.
    int Set(const Xe_ImageItem* other);
    int Set(const Xe_ImageItem& other) { return Set(&other); }
    const WCHAR* GetID() const { return m_strID; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    // One more reference on the bitmap, made on first use; null when the bytes
    // make none.
    HBITMAP CreateBitmap();
    // One reference less on this item's bitmap; the bitmap goes with the last.
    void DestroyBitmap(HBITMAP bitmap);
    // The picture as a file: a packed bitmap gets a bitmap file header in front.
    void GetSaveBuffer(Xe_Buffer& out) const;

    Xe_WString m_strID;
    Xe_Buffer m_bytes;
    int m_nBitmapRefs;
    int m_nKind; // 0 a complete image file, 1 a packed bitmap
    HBITMAP m_hBitmap;
    Xe_WString m_strURL;
    Xe_ImageWin32* m_pDecoder; // owned; exists while a bitmap exists
};

class XE_PLATFORM_API Xe_ImageItemList : public Xe_ObjList,
                                         public Xe_CommBase,
                                         public Xe_ScriptLoaderExecutor {
public:
    Xe_ImageItemList()
        : Xe_ObjList(&Xe_ImageItem::_XeImageItemHandler, 0), m_nErrorCode(0), m_pContainer(nullptr),
          m_bCompleted(0), m_bResourceForm(0) {}
    ~Xe_ImageItemList() override {}
    Xe_ImageItemList(const Xe_ImageItemList&) = delete;
    Xe_ImageItemList& operator=(const Xe_ImageItemList&) = delete;

    LONG SetStream(Xe_CommParam* job) override;
    LONG SetDSList(Xe_CommParam* job) override;
    LONG SetNextData(Xe_CommParam* job) override;
    LONG OnLoadScript(Xe_CommParam* job) override;

    // Parses a package or a compiled resource file: 0, or -1 for a malformed
    // resource file.
    int SetStream(const BYTE* bytes, int length);
    HBITMAP CreateBitmap(const Xe_WString& id);
    // Non-zero when the handle was one of this list's.
    int DestroyBitmap(HBITMAP bitmap);

    const Xe_ImageItem* GetItem(int index) const {
        return static_cast<const Xe_ImageItem*>(Xe_ObjList::GetItem(index));
    }
    Xe_ImageItem* GetSafeItem(int index) {
        return static_cast<Xe_ImageItem*>(Xe_ObjList::GetItem(index));
    }
    // The item, or a shared empty one.
    const Xe_ImageItem& operator[](int index) const;
    Xe_ImageItem* GetItemFromID(const Xe_WString& id) const;
    Xe_ImageItem* GetItemFromBitmap(HBITMAP bitmap) const;
    // Appends every id; the list's count.
    int GetIDStrList(Xe_WStrList& ids) const;
    int IsLoadCompletedData() const { return m_bCompleted; }
    void SetContext(Xe_Container* container);
    // Starts the download of the package through the container.
    void LoadImageW(Xe_Container* container, const Xe_WString& url);

    Xe_WString m_strName;
    Xe_WString m_strError;
    int m_nErrorCode;
    Xe_Container* m_pContainer; // not owned
    int m_bCompleted;
    int m_bResourceForm;
};

// The named image lists of one URL group; owned.
class XE_PLATFORM_API Xe_ImageListGroup : public Xe_PtrList {
public:
    Xe_ImageListGroup() : m_pContainer(nullptr) {}
    virtual ~Xe_ImageListGroup() { Clear(); }
    Xe_ImageListGroup(const Xe_ImageListGroup&) = delete;
    Xe_ImageListGroup& operator=(const Xe_ImageListGroup&) = delete;

    void Clear();
    void SetContext(Xe_Container* container) { m_pContainer = container; }
    // Adds the list (a new one when null) under a name unless one of that name exists
    // (a list passed in is then destroyed); the index, or -1 when nothing was added.
    int Add(Xe_ImageItemList* list, const Xe_WString& name);
    Xe_ImageItemList* GetItem(int index) const {
        return static_cast<Xe_ImageItemList*>(Items(index));
    }
    Xe_ImageItemList* GetItem(const Xe_WString& name) const;
    // 0 when a list of that name exists and is not complete, else 1.
    int IsLoadCompletedData(const Xe_WString& name) const;
    Xe_ImageItemList* GetNotLoadImageList(const Xe_WString& name) const;

    Xe_Container* m_pContainer; // given to every list made here
};
