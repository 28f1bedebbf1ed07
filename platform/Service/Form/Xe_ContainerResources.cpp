// The form's resources: fonts, bitmaps, domain elements, its locale and its URL group.
// A form looks in its own, then its URL group's, then the application's.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::W;

// Finds a form's shared resources by falling back from the nearest owner to the widest. Bitmaps
// are tried in the form's own list, then the group's, then the application's, and fonts go
// straight to the platform global. InitAppGroup sets the two group pointers, and the bitmap
// methods read the image one. The global can be the very container that asks, so it is ruled out
// here, otherwise a forwarded call could come back to itself without end.
static Xe_PlatformGlobal* OtherGlobal(Xe_Container* self, Xe_PlatformGlobal* global) {
    return global && static_cast<Xe_Container*>(global) != self && Xe_Object::IsValid(global)
               ? global
               : nullptr;
}

HFONT Xe_Container::CreateFontW(const Xe_FontInfo& font) {
    Xe_PlatformGlobal* global = OtherGlobal(this, m_pPlatformGlobal);
    return global ? global->CreateFontW(font) : nullptr;
}

int Xe_Container::DestroyFont(HFONT font) {
    Xe_PlatformGlobal* global = OtherGlobal(this, m_pPlatformGlobal);
    return global ? global->DestroyFont(font) : 0;
}

HBITMAP Xe_Container::CreateBitmap(const Xe_WString& id) {
    Xe_ImageItemList* lists[] = {m_images.Count() ? &m_images : nullptr, m_pGroupImages,
                                 m_pPlatformGlobal ? m_pPlatformGlobal->GetImageList() : nullptr};
    for (Xe_ImageItemList* list : lists) {
        if (!list) continue;
        // The first list that yields a bitmap wins, so a form's image hides one of the same id in
        // its group or the application.
        if (HBITMAP bitmap = list->CreateBitmap(id)) return bitmap;
    }
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg(XE_MSG_IMAGE_GET, "Service\\Form\\Xe_Container", __LINE__, W(id),
                      (const WCHAR*)nullptr);
        FireOnError(Xe_WString(u"Kestrova"), report);
    }
    return nullptr;
}

void Xe_Container::DestroyBitmap(HBITMAP bitmap) {
    if (!bitmap) return;
    Xe_ImageItemList* lists[] = {m_images.Count() ? &m_images : nullptr, m_pGroupImages,
                                 m_pPlatformGlobal ? m_pPlatformGlobal->GetImageList() : nullptr};
    for (Xe_ImageItemList* list : lists) {
        // The handle does not tell which list made it, so each is asked in turn until one reports
        // that it released it.
        if (list && list->DestroyBitmap(bitmap)) return;
    }
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg(XE_MSG_IMAGE_DELETE, "Service\\Form\\Xe_Container", __LINE__, u"DestroyBitmap",
                      (const WCHAR*)nullptr);
        FireOnError(Xe_WString(u"Kestrova"), report);
    }
}

// The path's names are separated by "."; "\." is a dot inside a name.
const Xe_DomainElement* Xe_Container::GetDomainElement(const Xe_WString& path) {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (!global || !Xe_Object::IsValid(global)) return nullptr;
    Xe_WStrList names;
    Xe_WString name;
    for (int i = 0, n = path.GetLength(); i < n; ++i) {
        WCHAR c = path.GetAt(i);
        // The text a\.b.c gives the two names "a.b" and "c". A backslash before any other
        // character stays in the name.
        if (c == u'\\' && i + 1 < n && path.GetAt(i + 1) == u'.') {
            name += u'.';
            ++i;
        } else if (c == u'.') {
            names.Add(name);
            name.Empty();
        } else {
            name += c;
        }
    }
    // The last name has no dot after it, so it is added here. An empty path therefore looks up one
    // empty name, not an empty list.
    names.Add(name);
    return global->m_domain.GetDomains().GetDomainElement(names);
}

UINT Xe_Container::GetCurrentLcid() {
    // An LCID of 0 means the form has none of its own.
    if (m_nLCID) return m_nLCID;
    if (Xe_PlatformGlobal* global = OtherGlobal(this, m_pPlatformGlobal))
        return global->GetCurrentLcid();
    return XeGetLCID();
}

int Xe_Container::IsRtlLang(UINT lcid) {
    return xe_isrtllang(lcid ? lcid : GetCurrentLcid());
}

void Xe_Container::InitAppGroup(const Xe_WString& name) {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;
    Xe_AppGroup* group = global ? global->GetAppGroup(name) : nullptr;
    // A name without a group falls back to the cache manager's current group.
    if (!group && cache) group = cache->GetCurrentAppGroup();
    if (!group) {
        m_pGroupVars = nullptr;
        m_pGroupImages = nullptr;
        return;
    }
    // Both pointers are borrowed from the group, so they hold only as long as it does.
    m_pGroupVars = &group->m_variables;
    m_pGroupImages = group->GetImageList(cache ? cache->m_strDevice : Xe_WString());
    // Only a form that is not embedded changes the cache manager's current group.
    if (!m_bEmbedded && cache) cache->SetAppGroup(group);
}

void Xe_Container::InitAppGroup(const Xe_Container* other) {
    m_pGroupVars = other ? other->m_pGroupVars : nullptr;
    m_pGroupImages = other ? other->m_pGroupImages : nullptr;
}
