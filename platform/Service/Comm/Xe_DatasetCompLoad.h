// What the loading and the event sides of a dataset component share: its form, coded
// messages, the threshold of partial answers and the redraw pause of bound grids.
#pragma once

#include "platform/Xe_AnswerParts.h"
#include "XePlatformLib/Xe_DatasetComp.h"

// A further threshold of a partial answer was reached.
constexpr int XE_DSLOAD_NEXTPART = 20;

// The container the component belongs to; null when there is none.
Xe_Container* XeDatasetCompForm(const Xe_DatasetComp& dataset);
// The catalogue text of a coded message, decimal code and ":" as separator.
Xe_WString XeDatasetCompMessage(int code, const WCHAR* first, const WCHAR* second = nullptr);
// A coded message to the form, in system-log mode only.
void XeDatasetCompReport(const Xe_DatasetComp& dataset, int code, const WCHAR* first,
                         const WCHAR* second = nullptr);
// The threshold rule's first step: 1 when a threshold was crossed (the next one set),
// with reason 1 (first) or 20 (further).
int XeDatasetCompThreshold(Xe_DatasetComp& dataset, int& reason);
// Visible bound grids with a window stop redrawing until load-completed reaches them.
void XePauseBoundGrids(Xe_DatasetComp& dataset);
// The component's window when it is a grid's (its user data is the text "Grid").
HWND XeBoundGridWindow(Xe_Component* component);
