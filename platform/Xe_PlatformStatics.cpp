// Start-up order of the platform library's statics; shutdown runs it backwards.
// The item handlers come first, since the platform manager, built last, holds
// lists of their items and destroys its platform globals when it goes.
#include "Xe_AppGroup.h"
#include "Xe_BindInfo.h"
#include "Xe_FontInfo.h"
#include "Xe_ImageItem.h"
#include "Xe_PlatformGlobalMng.h"
#include "Xe_StyleInfo.h"

// ---- item handlers: pools of 128 objects a block

Xe_FontItemHandler::Xe_FontItemHandler()
    : Xe_ListObjHandler("Xe_FontItem", sizeof(Xe_FontItem), 128) {}

void* Xe_FontItemHandler::_InitItem(void* memory) {
    return Xe_FontItem::InitWithMemory(memory);
}

void Xe_FontItemHandler::_FreeItem(void* object) {
    static_cast<Xe_FontItem*>(object)->~Xe_FontItem();
}

Xe_StyleTemplateHandler::Xe_StyleTemplateHandler()
    : Xe_ListObjHandler("Xe_StyleTemplate", sizeof(Xe_StyleTemplate), 128) {}

void* Xe_StyleTemplateHandler::_InitItem(void* memory) {
    return Xe_StyleTemplate::InitWithMemory(memory);
}

void Xe_StyleTemplateHandler::_FreeItem(void* object) {
    static_cast<Xe_StyleTemplate*>(object)->~Xe_StyleTemplate();
}

Xe_ImageItemHandler::Xe_ImageItemHandler()
    : Xe_ListObjHandler("Xe_ImageItem", sizeof(Xe_ImageItem), 128) {}

void* Xe_ImageItemHandler::_InitItem(void* memory) {
    return Xe_ImageItem::InitWithMemory(memory);
}

void Xe_ImageItemHandler::_FreeItem(void* object) {
    static_cast<Xe_ImageItem*>(object)->~Xe_ImageItem();
}

Xe_BindInfoHandler::Xe_BindInfoHandler()
    : Xe_ListObjHandler("Xe_BindInfo", sizeof(Xe_BindInfo), 128) {}

void* Xe_BindInfoHandler::_InitItem(void* memory) {
    return Xe_BindInfo::InitWithMemory(static_cast<Xe_BindInfo*>(memory));
}

void Xe_BindInfoHandler::_FreeItem(void* object) {
    static_cast<Xe_BindInfo*>(object)->~Xe_BindInfo();
}

Xe_FontItemHandler Xe_FontItem::_XeFontItemHandler;
Xe_StyleTemplateHandler Xe_StyleTemplate::_XeStyleTemplateHandler;
Xe_ImageItemHandler Xe_ImageItem::_XeImageItemHandler;
Xe_BindInfoHandler Xe_BindInfo::_XeBindInfoHandler;

// ---- the process-wide flag and the one manager

namespace {
int g_realMode = 1;
Xe_PlatformGlobalMng g_platformGlobalMng;
} // namespace

Xe_PlatformGlobalMng* GetPlatformGlobalMng() {
    return &g_platformGlobalMng;
}

int IsRealMode() {
    return g_realMode;
}

int SetRealMode(int mode) {
    g_realMode = mode;
    return g_realMode;
}
