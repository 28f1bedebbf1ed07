// The expression context and answer text, the expression's dataset binding and the
// repaints of windowless components the library's components share.
#include "Xe_ComParts.h"

#include <xeport/userpaint.h>

#include "Xe_Container.h"
#include "Xe_DatasetComp.h"
#include "Xe_MessageList.h"
#include "Xe_StrFunc.h"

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

void Xe_ComExprBinding::Bind(Xe_Component& component, const Xe_WString& datasetId) {
    if (!m_datasetId.IsEmpty() && m_datasetId.CompareNoCase(datasetId) == 0) return;
    Unbind(component);
    if (component.AddBind(datasetId, Xe_WString(), Xe_WString(m_property)) == 0)
        m_datasetId = datasetId;
}

LONG Xe_ComExprBinding::Unbind(Xe_Component& component) {
    if (m_datasetId.IsEmpty()) return 0;
    const Xe_WString datasetId = m_datasetId;
    m_datasetId.Empty();
    return component.DeleteBind(datasetId, Xe_WString(), Xe_WString(m_property));
}

RECT XeComScrolled(RECT rect, HWND parent) {
    const int dx = GetScrollPos(parent, SB_HORZ);
    const int dy = GetScrollPos(parent, SB_VERT);
    rect.left -= dx;
    rect.right -= dx;
    rect.top -= dy;
    rect.bottom -= dy;
    return rect;
}

void XeComInvalidateMoved(HWND parent, const RECT& newRect, const RECT& oldRect) {
    if (!parent) return;
    for (const RECT& moved : {oldRect, newRect}) {
        RECT r = XeComScrolled(moved, parent);
        InflateRect(&r, 1, 1);
        InvalidateRect(parent, &r, TRUE);
    }
}

void XeComRedrawOutlined(HWND parent, const RECT& rect, int lineWidth, int erase) {
    if (!parent) return;
    RECT r = XeComScrolled(rect, parent);
    r.left -= lineWidth;
    r.top -= lineWidth;
    r.right += lineWidth - 1;
    r.bottom += lineWidth - 1;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    RedrawWindow(parent, &r, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME | (erase ? RDW_ERASE : 0));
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

void XeComReportInLogMode(Xe_Container* form, LONG code, const char* source, int line,
                          const WCHAR* first, const WCHAR* second) {
    if (!form || !form->IsSystemLogMode()) return;
    Xe_Result result;
    result.AddMsg(code, source, line, first, second, (const WCHAR*)nullptr);
    form->OnSystemError(result);
}

LONG XeComBoundText(Xe_Container* form, const Xe_WString& datasetId, const Xe_WString& column,
                    int noDataset, const char* source, Xe_WString& text, Xe_Result* result) {
    auto fail = [&](int code, const Xe_WString& first, const Xe_WString* second) {
        if (result)
            result->AddMsg(code, source, __LINE__, (const WCHAR*)first,
                           second ? (const WCHAR*)*second : nullptr, nullptr);
        return (LONG)code;
    };
    Xe_DatasetComp* dataset = form ? form->GetDatasetComp(datasetId) : nullptr;
    if (dataset) {
        if (dataset->GetRowCount() < 1 || dataset->ColCount() < 1) {
            text.Empty();
            return 0;
        }
        if (!dataset->IsColumn(column)) return fail((int)0x83b01109, datasetId, &column);
        Xe_Variant value;
        dataset->GetColumn(column, value, -1);
        text = value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString();
        return 0;
    }
    if (form && xe_stricmp2W(datasetId, u"__VARBIND__") == 0) {
        Xe_Variant value;
        if (form->GetCtxVar(column, nullptr, &value) != 0)
            return fail((int)0x83b03110, column, nullptr);
        text = value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString();
        return 0;
    }
    return fail(noDataset, datasetId, nullptr);
}
