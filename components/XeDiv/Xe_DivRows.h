// The rows the div's member tables share with the popup div's, which is a div
// opened in a window of its own.
#pragma once

#include <vector>

#include "XeComCtl/Xe_ComTables.h"

// The property rows ID to TabStop.
std::vector<Xe_ComWrittenProp> XeDivHeadRows();
// The div's methods, the first of the popup div's.
std::vector<Xe_ComWrittenMethod> XeDivMethods();
// The event rows OnClick to OnMove.
std::vector<_EXPR_OBJEVENT_INFO> XeDivHeadEvents();
