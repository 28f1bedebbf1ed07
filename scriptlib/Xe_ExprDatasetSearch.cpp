// The dataset object's searches, lookups, the two filter levels and the sort.
#include "Xe_ExprDatasetCalc.h"
