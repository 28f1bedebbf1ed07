// Helpers of the signature pad's tests on forms: the edit tests' form, whose library
// loaded by name makes the pads of its document, with strokes dragged through the
// layer's injected mouse input, values read and set through the members, and the
// pixels of a pad's window read after it painted.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Compress.h"
#include "edit_fixtures.h"
#include "sign_data.h"

namespace signtest {

using edittest::Pump;
using edittest::U8;

class SignOnForm : public edittest::EditOnForm {
protected:
    SignOnForm() { typeNames = {u"XeSign", u"XeEdit"}; }
    // A drag through the points (client coordinates of the pad): pressed at the first,
    // moved through the others, released at the last.
    void Drag(const WCHAR* id, std::initializer_list<POINT> points) {
        HWND hwnd = form->Wnd(id);
        bool first = true;
        for (POINT p : points) {
            ClientToScreen(hwnd, &p);
            xeport::InputMouseMove(p.x, p.y);
            if (first) xeport::InputMouseButton(VK_LBUTTON, false);
            first = false;
            Pump();
        }
        xeport::InputMouseButton(VK_LBUTTON, true);
        Pump();
        xeport::ClockAdvance(GetDoubleClickTime() + 1);
    }
    Xe_Variant Value(const WCHAR* id) {
        Xe_Variant v;
        if (Xe_Component* part = form->Part(id)) part->GetProperty(u"Value", nullptr, v);
        return v;
    }
    // The pad's value as plain signature data (a framed one decoded).
    std::string PadData(const WCHAR* id) {
        Xe_Variant v = Value(id);
        const Xe_Buffer* b = v.vt == XE_VAR_BLOB ? v.GetConstBinary() : nullptr;
        if (!b) return std::string();
        Xe_Buffer plain;
        Xe_Compress().Decode(*b, plain);
        return Bytes(plain);
    }
    LONG SetValue(const WCHAR* id, const Xe_Variant& value) {
        Xe_Component* part = form->Part(id);
        return part ? part->SetProperty(u"Value", nullptr, value) : -1;
    }
    // A method with the arguments; its script result in result.
    LONG Call(const WCHAR* id, const WCHAR* method, std::initializer_list<Xe_Variant> args,
              Xe_Variant& result) {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        Xe_Component* part = form->Part(id);
        return part ? part->CallMethod(method, &list, result) : -1;
    }
    // Runs a function of the form's script; its result.
    LONG Run(const WCHAR* function) {
        Xe_VariantList args;
        Xe_Variant value;
        return form->GetScriptFuncValue(Xe_WString(function), &args, value);
    }
    // The client pixels of the pad's window once it painted, as 0x00RRGGBB rows.
    std::vector<uint32_t> Snapshot(const WCHAR* id, int* width = nullptr, int* height = nullptr) {
        HWND hwnd = form->Wnd(id);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        RECT r{};
        GetClientRect(hwnd, &r);
        HDC dc = GetDC(hwnd);
        std::vector<uint32_t> px;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                px.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
            }
        ReleaseDC(hwnd, dc);
        if (width) *width = r.right;
        if (height) *height = r.bottom;
        return px;
    }
    uint32_t PixelAt(const WCHAR* id, int x, int y) {
        int w = 0;
        const std::vector<uint32_t> px = Snapshot(id, &w);
        return px[(size_t)y * w + x];
    }
    // How many pixels of the pad's window are not of the colour.
    int CountNot(const WCHAR* id, uint32_t colour) {
        int n = 0;
        for (uint32_t p : Snapshot(id)) n += p != colour;
        return n;
    }
    // Left, top, right, bottom (inclusive) of the pixels not of the colour; -1 when none.
    std::vector<int> WindowInkBox(const WCHAR* id, uint32_t background) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = Snapshot(id, &w, &h);
        std::vector<int> box{-1, -1, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (px[(size_t)y * w + x] == background) continue;
                if (box[0] < 0 || x < box[0]) box[0] = x;
                if (box[1] < 0 || y < box[1]) box[1] = y;
                if (x > box[2]) box[2] = x;
                if (y > box[3]) box[3] = y;
            }
        return box;
    }
};

// A pad of 200 x 80 in black on white, with the attributes given, at (10, top).
inline std::u16string Pad(const std::u16string& extra = u"", const char16_t* id = u"s1",
                          int top = 10) {
    const std::string at = std::to_string(top);
    return u"<XeSign Id='" + std::u16string(id) + u"' Left='10' Top='" +
           std::u16string(at.begin(), at.end()) +
           u"' Width='200' Height='80' Color='#000000' BkColor='#ffffff' " + extra + u"/>";
}

// An edit beside it, to move the focus to.
const std::u16string kEdit = u"<XeEdit Id='e2' Left='10' Top='300' Width='100' Height='22'/>";

} // namespace signtest
