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

namespace {

// The form's control-id counter, as the form's own component creation takes it; the
// form publishes no member for it.
struct Xe_ComControlIds : Xe_Container {
    static int Xe_Container::*Counter() { return &Xe_ComControlIds::m_nNextComponentIndex; }
};

} // namespace

int XeComTakeControlId(Xe_Container* form) {
    return form ? (form->*Xe_ComControlIds::Counter())++ : 0;
}
