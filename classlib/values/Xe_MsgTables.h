// The catalogue's language tables, generated at build time from
// catalogue/messages-{en,ko,ja,zh}.txt (cmake/XeGenMsgTable.cmake).
#pragma once

#include "XeClassLib/Xe_ErrorMsg.h"

namespace xe_class {

extern const Xe_ErrorMsgRow g_msgTableEn[]; // code page 1252, the default
extern const Xe_ErrorMsgRow g_msgTableKo[]; // 949
extern const Xe_ErrorMsgRow g_msgTableJa[]; // 932
extern const Xe_ErrorMsgRow g_msgTableZh[]; // 936

} // namespace xe_class
