// The expression context and answer text the library's components share.
#include "Xe_ComParts.h"

#include "Xe_Container.h"
#include "Xe_DatasetComp.h"

void XeComPrepareExpression(Xe_DatasetCtx& context, Xe_Container* form,
                            const Xe_WString& datasetId) {
    context.SetParentCtx(form);
    if (!form) return;
    context.SetScript(form->GetScript());
    if (Xe_DatasetComp* dataset = form->GetDatasetComp(datasetId))
        context.SetDefaultDataset(dataset->GetDataset());
}

Xe_WString XeComAnswerText(const Xe_Variant& value) {
    if (value.vt == XE_VAR_NULL || value.vt == 1) return Xe_WString();
    if (value.vt == XE_VAR_STRING && value.ToString().IsEmpty()) return Xe_WString();
    return value.ToString();
}
