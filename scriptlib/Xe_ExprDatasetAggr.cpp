// The dataset object's totals of columns and expressions, and the conditional totals.
#include "Xe_ExprDatasetCalc.h"
