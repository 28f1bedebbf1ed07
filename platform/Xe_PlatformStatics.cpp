// Start-up order of the platform library's statics; shutdown runs it backwards.
// The item handlers come first, since the platform manager, built last, holds
// lists of their items and destroys its platform globals when it goes.
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_BindInfo.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_StyleInfo.h"

// ---- item handlers: pools of 128 objects a block

Xe_FontItemHandler::Xe_FontItemHandler() : Xe_ItemHandler("Xe_FontItem", 128) {}

Xe_StyleTemplateHandler::Xe_StyleTemplateHandler() : Xe_ItemHandler("Xe_StyleTemplate", 128) {}

Xe_ImageItemHandler::Xe_ImageItemHandler() : Xe_ItemHandler("Xe_ImageItem", 128) {}

Xe_BindInfoHandler::Xe_BindInfoHandler() : Xe_ItemHandler("Xe_BindInfo", 128) {}
Xe_BindDSInfoHandler::Xe_BindDSInfoHandler() : Xe_ItemHandler("Xe_BindDSInfo", 128) {}

Xe_FontItemHandler Xe_FontItem::_XeFontItemHandler;
Xe_StyleTemplateHandler Xe_StyleTemplate::_XeStyleTemplateHandler;
Xe_ImageItemHandler Xe_ImageItem::_XeImageItemHandler;
Xe_BindInfoHandler Xe_BindInfo::_XeBindInfoHandler;
Xe_BindDSInfoHandler Xe_BindDSInfo::_XeBindDSInfoHandler;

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
