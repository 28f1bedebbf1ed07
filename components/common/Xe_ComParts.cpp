// The expression context and answer text, the expression's dataset binding and the
// repaints of windowless components the library's components share.
#include "XeComCtl/Xe_ComParts.h"

#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <cstring>
#include <vector>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Without a form only the parent is set, to null. An unknown dataset id leaves the context's
// default dataset as it was.
void XeComPrepareExpression(Xe_DatasetCtx& context, Xe_Container* form,
                            const Xe_WString& datasetId) {
    context.SetParentCtx(form);
    if (!form) return;
    context.SetScript(form->GetScript());
    if (Xe_DatasetComp* dataset = form->GetDatasetComp(datasetId))
        context.SetDefaultDataset(dataset->GetDataset());
}

// Null values and those of type 1 become an empty text instead of going through ToString.
Xe_WString XeComAnswerText(const Xe_Variant& value) {
    if (value.vt == XE_VAR_NULL || value.vt == 1) return Xe_WString();
    if (value.vt == XE_VAR_STRING && value.ToString().IsEmpty()) return Xe_WString();
    return value.ToString();
}

// Binding to the same id again, whatever its case, does nothing. The id is kept only when AddBind
// returns 0, so a non-empty m_datasetId means a binding exists, and a failed attempt is tried
// again on the next call.
void Xe_ComExprBinding::Bind(Xe_Component& component, const Xe_WString& datasetId) {
    if (!m_datasetId.IsEmpty() && m_datasetId.CompareNoCase(datasetId) == 0) return;
    Unbind(component);
    if (component.AddBind(datasetId, Xe_WString(), Xe_WString(m_property)) == 0)
        m_datasetId = datasetId;
}

LONG Xe_ComExprBinding::Unbind(Xe_Component& component) {
    if (m_datasetId.IsEmpty()) return 0;
    // The member is emptied before DeleteBind runs, so the binding counts as gone whatever that
    // call returns; the copy supplies the id.
    const Xe_WString datasetId = m_datasetId;
    m_datasetId.Empty();
    return component.DeleteBind(datasetId, Xe_WString(), Xe_WString(m_property));
}

// Builds a region from the pixels that have exactly the given colour, after scaling the bitmap to
// width by height. Null means a failure on the way. The caller owns the region returned.
HRGN XeComColorRegion(HWND window, HBITMAP bitmap, COLORREF colour, int width, int height) {
    if (!bitmap) return nullptr;
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    // One missing dimension is enough to fall back to the bitmap's own size in both.
    if (width <= 0 || height <= 0) {
        width = info.bmWidth;
        height = info.bmHeight;
    }
    HWND owner = window ? window : ::GetDesktopWindow();
    HDC screen = ::GetDC(owner);
    if (!screen) return nullptr;
    HDC target = CreateCompatibleDC(screen);
    HDC source = CreateCompatibleDC(screen);
    HRGN region = nullptr;
    if (target && source) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height; // rows from the top
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(target, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (section && bits) {
            HGDIOBJ oldTarget = SelectObject(target, section);
            HGDIOBJ oldSource = SelectObject(source, bitmap);
            // This mode drops or repeats pixels instead of blending them. Blended pixels would
            // have new colours and miss the exact comparison below.
            SetStretchBltMode(target, COLORONCOLOR);
            StretchBlt(target, 0, 0, width, height, source, 0, 0, info.bmWidth, info.bmHeight,
                       SRCCOPY);
            SelectObject(source, oldSource);
            // GDI may still hold the copy in its batch; it has to be finished before the section's
            // memory is read directly.
            GdiFlush();
            // A pixel of the section holds red in its third byte, a COLORREF in its first.
            const DWORD wanted = ((DWORD)GetRValue(colour) << 16) |
                                 ((DWORD)GetGValue(colour) << 8) | GetBValue(colour);
            // The header, then the rectangles; room grows 32 rectangles at a time.
            const size_t kStep = 32;
            std::vector<RECT> rects;
            rects.reserve(kStep);
            const auto* pixels = static_cast<const DWORD*>(bits);
            for (int y = 0; y < height; ++y) {
                // Rows of 32-bit pixels need no padding, so row y starts exactly y * width pixels
                // in.
                const DWORD* row = pixels + (size_t)y * width;
                for (int x = 0; x < width;) {
                    if (row[x] != wanted) {
                        ++x;
                        continue;
                    }
                    // Each run of matching pixels in a row becomes one rectangle, one pixel high.
                    // Matches at x 3, 4 and 5 give left 3 and right 6, as the right edge is
                    // exclusive.
                    const int start = x;
                    while (x < width && row[x] == wanted) ++x;
                    if (rects.size() == rects.capacity()) rects.reserve(rects.size() + kStep);
                    rects.push_back(RECT{start, y, x, y + 1});
                }
            }
            // Without any match the block is the header alone, with a count of 0.
            std::vector<BYTE> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
            auto* data = reinterpret_cast<RGNDATA*>(block.data());
            data->rdh.dwSize = sizeof(RGNDATAHEADER);
            data->rdh.iType = RDH_RECTANGLES;
            data->rdh.nCount = (DWORD)rects.size();
            data->rdh.nRgnSize = 0;
            data->rdh.rcBound = RECT{0, 0, info.bmWidth, info.bmHeight};
            if (!rects.empty())
                std::memcpy(block.data() + sizeof(RGNDATAHEADER), rects.data(),
                            rects.size() * sizeof(RECT));
            region = ExtCreateRegion(nullptr, (DWORD)block.size(), data);
            // The section must be out of the DC before it is deleted below.
            SelectObject(target, oldTarget);
        }
        if (section) DeleteObject(section);
    }
    if (source) DeleteDC(source);
    if (target) DeleteDC(target);
    ::ReleaseDC(owner, screen);
    return region;
}

// Turns a rectangle in the parent's scrolled content into its client coordinates. At a horizontal
// position of 40, left 100 and right 150 become 60 and 110.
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
    // The old place is invalidated so that the parent paints over what was there, the new one so
    // that the component appears. One pixel is added on each side.
    for (const RECT& moved : {oldRect, newRect}) {
        RECT r = XeComScrolled(moved, parent);
        InflateRect(&r, 1, 1);
        InvalidateRect(parent, &r, TRUE);
    }
}

// With a line width of 3, a rectangle from 10 to 20 grows to 7 to 22. Child windows and the frame
// are included, and the painting waits for the next WM_PAINT.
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
    // Naming the member through the derived struct is what allows access to it. The pointer still
    // has the type of a member of Xe_Container, so it applies to any form.
    static int Xe_Container::*Counter() { return &Xe_ComControlIds::m_nNextComponentIndex; }
};

} // namespace

// Hands out the current number and advances the form's own counter, so that components the form
// creates later do not get the same id. Without a form the answer is 0.
int XeComTakeControlId(Xe_Container* form) {
    return form ? (form->*Xe_ComControlIds::Counter())++ : 0;
}

void XeComReportInLogMode(Xe_Container* form, LONG code, const char* source, int line,
                          const WCHAR* first, const WCHAR* second) {
    // Outside system-log mode no message is even put together.
    if (!form || !form->IsSystemLogMode()) return;
    Xe_Result result;
    result.AddMsg(code, source, line, first, second, (const WCHAR*)nullptr);
    form->OnSystemError(result);
}

// Looks for a dataset of that id first and only then treats __VARBIND__ as a request for the form
// variable named by column. Returns 0 with the text set, or an error code with the text untouched.
LONG XeComBoundText(Xe_Container* form, const Xe_WString& datasetId, const Xe_WString& column,
                    int noDataset, const char* source, Xe_WString& text, Xe_Result* result) {
    // The code is returned whether or not the caller passed a result to collect the message.
    auto fail = [&](int code, const Xe_WString& first, const Xe_WString* second) {
        if (result)
            result->AddMsg(code, source, __LINE__, (const WCHAR*)first,
                           second ? (const WCHAR*)*second : nullptr, nullptr);
        return (LONG)code;
    };
    Xe_DatasetComp* dataset = form ? form->GetDatasetComp(datasetId) : nullptr;
    if (dataset) {
        // A dataset without rows or columns succeeds with an empty text. This comes before the
        // column check, so an unknown column is not reported until there is data.
        if (dataset->GetRowCount() < 1 || dataset->ColCount() < 1) {
            text.Empty();
            return 0;
        }
        if (!dataset->IsColumn(column)) return fail(XE_MSG_NO_COLUMN, datasetId, &column);
        Xe_Variant value;
        dataset->GetColumn(column, value, -1);
        text = value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString();
        return 0;
    }
    if (form && xe_stricmp2W(datasetId, u"__VARBIND__") == 0) {
        Xe_Variant value;
        if (form->GetCtxVar(column, nullptr, &value) != 0)
            return fail(XE_MSG_NO_VARIABLE, column, nullptr);
        text = value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString();
        return 0;
    }
    return fail(noDataset, datasetId, nullptr);
}
