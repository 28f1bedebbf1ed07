// The dataset object's pivot-table shape, totals along and down the pivot table, and the view recalculations.
#include "Xe_ExprDatasetCalc.h"
