// Images: Xe_ImageItem holds one picture of an image package (id, bytes and, on
// demand, a reference-counted bitmap); Xe_ImageItemList the pictures of one
// package, and itself the receiver that parses the package when it arrives;
// Xe_ImageListGroup the named image lists of one URL group; Xe_ImgResource an
// image list paired with the resource group it was fetched from.
#pragma once

#include <new>

#include "Xe_Buffer.h"
#include "Xe_CommBase.h"
#include "Xe_ObjList.h"
#include "Xe_PlatformDefs.h"
#include "Xe_PtrList.h"
#include "Xe_ScriptLoader.h"
#include "Xe_StrList.h"
#include "Xe_WString.h"

class Xe_ImageWin32;

class XE_PLATFORM_API Xe_ImageItemHandler : public Xe_ListObjHandler {
public:
    Xe_ImageItemHandler();
    void* _InitItem(void* memory) override;
    void _FreeItem(void* object) override;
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

    Xe_Container* m_pContainer; // given to every list made here
};
