// Styles: two fonts, seventeen colours and a scroll-bar width under a name.
// Xe_StyleInfo holds the values, Xe_StyleTemplate is a named style read from a
// style element of the start document, Xe_StyleTemplateList the platform global's
// list of them, kept sorted by ID without regard to case.
#pragma once

#include <new>

#include "XePlatformLib/Xe_FontInfo.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElement;

// Indexes of the style colours.
enum Xe_StyleColorKind : int {
    XE_STYLECOLOR_TEXT = 0,
    XE_STYLECOLOR_WINDOW = 1,
    XE_STYLECOLOR_BUTTON = 2,
    XE_STYLECOLOR_BACKGROUND = 3,
    XE_STYLECOLOR_EDIT = 4,
    XE_STYLECOLOR_DISABLED = 5,
    XE_STYLECOLOR_DISABLEDBK = 6,
    XE_STYLECOLOR_BORDER = 7,
    XE_STYLECOLOR_DKSHADOW = 8,
    XE_STYLECOLOR_HILIGHT3D = 9,
    XE_STYLECOLOR_HILIGHT = 10,
    XE_STYLECOLOR_HILIGHTTEXT = 11,
    XE_STYLECOLOR_SHADOW = 12,
    XE_STYLECOLOR_FACE3D = 13,
    XE_STYLECOLOR_LIGHT3D = 14,
    XE_STYLECOLOR_ARROW = 15,
    XE_STYLECOLOR_SCROLLBAR = 16,
    XE_STYLECOLOR_COUNT = 17,
};

// 0 the fixed font, any other value the font.
enum Xe_StyleFontKind : int {
    XE_STYLEFONT_FIXED = 0,
    XE_STYLEFONT_FONT = 1,
};

class XE_PLATFORM_API Xe_StyleInfo {
public:
    Xe_StyleInfo();
    Xe_StyleInfo(const Xe_StyleInfo& other) = default;
    Xe_StyleInfo& operator=(const Xe_StyleInfo& other) = default;
    virtual ~Xe_StyleInfo() {}
    virtual LONG ReservedMethod(Xe_WString name, void* first, void* second);

    // Merges the other's values into these.
    void Set(const Xe_StyleInfo& other);
    int Compare(const Xe_StyleInfo& other) const;
    Xe_WString GetID() const;
    void SetDefaultStyle();
    void SetDefaultFont();
    void SetDefaultFixedFont();

    Xe_FontInfo m_font;
    Xe_FontInfo m_fixedFont;
    DWORD m_colors[XE_STYLECOLOR_COUNT]; // -1 when unset
    int m_nScrollbarWidth;
    Xe_WString m_strID;
    Xe_VariableList m_values; // sorted

protected:
    Xe_FontInfo GetDefaultFont();
    Xe_FontInfo GetDefaultFixedFont();
};

class Xe_StyleTemplate;

class XE_PLATFORM_API Xe_StyleTemplateHandler : public Xe_ItemHandler<Xe_StyleTemplate> {
public:
    Xe_StyleTemplateHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_PLATFORM_API Xe_StyleTemplate {
public:
    Xe_StyleTemplate() {}
    virtual ~Xe_StyleTemplate() {}
    Xe_StyleTemplate(const Xe_StyleTemplate&) = delete;
    Xe_StyleTemplate& operator=(const Xe_StyleTemplate&) = delete;

    // Reads a style element: 0, or -1 without an ID.
    LONG Set(const Xe_DOMElement* element);
    int Set(const Xe_StyleTemplate* other);
    int Set(const Xe_StyleInfo& info);
    void SetDefaultStyle();
    // The colour of a kind 0 to 16, -1 for another kind or an unset colour.
    DWORD GetColor(Xe_StyleColorKind kind) const;
    const Xe_FontInfo* GetFont(Xe_StyleFontKind kind) const;

    static Xe_StyleTemplate* InitWithMemory(void* memory) { return new (memory) Xe_StyleTemplate; }
    static Xe_StyleTemplateHandler _XeStyleTemplateHandler;

    Xe_StyleInfo m_info;
};

class XE_PLATFORM_API Xe_StyleTemplateList : public Xe_ObjList {
public:
    Xe_StyleTemplateList() : Xe_ObjList(&Xe_StyleTemplate::_XeStyleTemplateHandler, 1) {}

    // The template whose ID equals id without regard to case, or null.
    const Xe_StyleTemplate* Find(const Xe_WString& id) const;
    // The template with the same ID as the values (sorted search), or null.
    Xe_StyleTemplate* GetItem(const Xe_StyleInfo& info);
    // Adds a template; one whose ID is present is merged into the stored one. Its index.
    int AddTemplate(const Xe_StyleTemplate& style);
    // The template at index, or a shared empty one.
    const Xe_StyleTemplate& operator[](int index) const;
};
