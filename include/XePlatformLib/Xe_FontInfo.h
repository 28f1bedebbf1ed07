// Font descriptions and the process-wide font cache.
//
// Xe_FontInfo is the value every font of the system is described by (face, size,
// four style flags) with its short text form "face,size[,Bold][,Italic]
// [,Underline][,StrikeOut]". Xe_FontItem pairs a description with a reference-
// counted GDI font; Xe_FontItemList is the sorted cache of them that the platform
// manager holds, guarded by its own mutex.
#pragma once

#include <new>

#include "XeBaseLib/Xe_ObjList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_FontItem;
struct LOGFONTW;

class XE_PLATFORM_API Xe_FontInfo {
public:
    // The unset description: face "Default", size -1, no style.
    Xe_FontInfo()
        : m_strFace(u"Default"), m_nSize(-1), m_bBold(0), m_bUnderline(0), m_bStrikeOut(0),
          m_bItalic(0) {}
    Xe_FontInfo(const Xe_FontInfo& other) = default;
    Xe_FontInfo& operator=(const Xe_FontInfo& other) = default;
    virtual ~Xe_FontInfo() {}

    void Set(const Xe_FontInfo& other);
    // Fills only what is unset here from the other; null does nothing.
    void ChangeSettedValue(const Xe_FontInfo* other);
    Xe_WString GetStr() const;
    // The text form documents keep: as GetStr, the underline written "UnderLine".
    Xe_WString GetSaveStr() const;
    // 1 when the text is a font, 0 when not; changed says whether the description
    // was replaced.
    int SetStr(const Xe_WString& text, int& changed);
    int Compare(const Xe_FontInfo& other) const;
    int IsDefault() const;
    int IsSetted() const;

    Xe_WString m_strFace;
    int m_nSize; // points; negative: minus the character height in pixels
    int m_bBold;
    int m_bUnderline;
    int m_bStrikeOut;
    int m_bItalic;
};

// The GDI side of one cached font.
class XE_PLATFORM_API Xe_FontWin32 {
public:
    explicit Xe_FontWin32(Xe_FontItem* item) : m_pItem(item), m_hFont(nullptr) {}
    virtual ~Xe_FontWin32() {}

    // Makes and keeps the GDI font of the item's description; null when none.
    HFONT CreateFontW();
    // Deletes the font when there is one; 0.
    int DeleteFont();
    HFONT GetHFont() const { return m_hFont; }

    // The GDI description of a font: the unset size (-1) is nine points, another
    // negative size a character height in pixels, points at 96 pixels per inch. 0 for
    // a face that does not fit the face field (32 characters or more).
    static int MakeLogFont(const Xe_FontInfo& info, LOGFONTW& out);

protected:
    Xe_FontItem* m_pItem; // not owned
    HFONT m_hFont;
};

class XE_PLATFORM_API Xe_FontItemHandler : public Xe_ItemHandler<Xe_FontItem> {
public:
    Xe_FontItemHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_PLATFORM_API Xe_FontItem {
public:
    Xe_FontItem() : m_nRefs(0), m_pFont(nullptr) {}
    virtual ~Xe_FontItem();
    Xe_FontItem(const Xe_FontItem&) = delete;
    Xe_FontItem& operator=(const Xe_FontItem&) = delete;

    static Xe_FontItem* InitWithMemory(void* memory) { return new (memory) Xe_FontItem; }
    static Xe_FontItemHandler _XeFontItemHandler;

    // Replaces the description; the count becomes 0 (an existing font stays).
    void Set(const Xe_FontInfo& info);
    // Copies the description only: the copy holds no font of its own.
    void Set(const Xe_FontItem& other);
    int SetStr(const Xe_WString& text, int& changed) { return m_info.SetStr(text, changed); }
    Xe_WString GetStr() const { return m_info.GetStr(); }
    const Xe_FontInfo& GetFontInfo() const { return m_info; }
    HFONT GetHFont() const;
    // One more reference on the font, made on first use; null when none can be made.
    HFONT CreateFontW();
    // One reference less; the font goes with the last. The new count.
    int DestroyFont();

    Xe_FontInfo m_info;
    int m_nRefs;
    Xe_FontWin32* m_pFont; // owned; null until a font is first made
};

class XE_PLATFORM_API Xe_FontItemList : public Xe_ObjList {
public:
    Xe_FontItemList() : Xe_ObjList(&Xe_FontItem::_XeFontItemHandler, 1) {}
    Xe_FontItemList(const Xe_FontItemList&) = delete;
    Xe_FontItemList& operator=(const Xe_FontItemList&) = delete;

    // A shared font for the description, made or referenced; null when GDI makes none.
    HFONT CreateFontW(const Xe_FontInfo& info);
    HFONT CreateFontW(const Xe_FontItem& item);
    // 1 when the handle was one of the cache's (one reference released), else 0.
    int DestroyFont(HFONT font);
    // The description of the item holding the handle, or null.
    const Xe_FontInfo* FindFontInfo(HFONT font);
    // The item at index, or a shared empty item.
    const Xe_FontItem& operator[](int index) const;

protected:
    Xe_FontItem* GetItem(const Xe_FontInfo& info);

    Xe_ThreadMutex m_lock;
};
