// What a dataset component and its form share when rows of a partial answer arrive.
#pragma once

#include "XePlatformLib/Xe_DatasetComp.h"

// The load-completed event of a component after a part's rows: reason 0 once its dataset
// is complete, else the threshold reason when one is due.
void XeAnswerNotifyRows(Xe_DatasetComp& component, bool complete);
