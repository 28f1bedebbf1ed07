// Helpers of the button, check box and progress bar tests: forms of documents whose
// components the library loaded by name makes, picture strips carried in the
// document's image package, the saved attributes of a component, what a window draws,
// and a spy in place of the system's "Button" class that sees every message the
// control itself gets.
#pragma once

#include <xeport/gditools.h>
#include <xeport/userdraw.h>
#include <xeport/user.h>
#include <xeport/userpaint.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Compress.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "edit_fixtures.h"

namespace buttontest {

using namespace edittest;

inline std::u16string Num(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// An element of the type at a place, with more attributes.
inline std::u16string Element(const char16_t* type, const char16_t* id, int left, int top,
                              int width, int height, const std::u16string& extra = u"") {
    return u"<" + std::u16string(type) + u" Id='" + id + u"' Left='" + Num(left) + u"' Top='" +
           Num(top) + u"' Width='" + Num(width) + u"' Height='" + Num(height) + u"' " + extra +
           u"/>";
}

// A BMP file of 24-bit pixels; pixel(x, y) gives 0x00RRGGBB, y from the top.
inline std::vector<uint8_t> BmpFile(int width, int height,
                                    const std::function<uint32_t(int, int)>& pixel) {
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t bits = (uint32_t)(stride * height), size = 54 + bits;
    std::vector<uint8_t> file(size, 0);
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = (uint8_t)(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    u32(2, size);
    u32(10, 54);
    u32(14, 40);
    u32(18, (uint32_t)width);
    u32(22, (uint32_t)height);
    file[26] = 1;
    file[28] = 24;
    u32(34, bits);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + 54 + (size_t)(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            row[3 * x] = (uint8_t)rgb;
            row[3 * x + 1] = (uint8_t)(rgb >> 8);
            row[3 * x + 2] = (uint8_t)(rgb >> 16);
        }
    }
    return file;
}

// The document's Images element holding the pictures: an image package, compressed,
// in Base64.
inline std::u16string
ImagesElement(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& pictures) {
    std::vector<uint8_t> package{'Q', 'R'};
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) package.push_back((uint8_t)(v >> (8 * i)));
    };
    for (const auto& [name, bytes] : pictures) {
        u32((uint32_t)name.size());
        package.insert(package.end(), name.begin(), name.end());
        u32(0);
        u32((uint32_t)bytes.size());
        package.insert(package.end(), bytes.begin(), bytes.end());
    }
    u32((uint32_t)pictures.size());
    Xe_Buffer plain, packed;
    plain.Set(package.data(), (LONG)package.size());
    Xe_Compress().Encode(plain, packed, 2, -1);
    const std::string text = (const char*)packed.EncodeBase64();
    return u"<Images><Data>" + std::u16string(text.begin(), text.end()) + u"</Data></Images>";
}

// What a component saves, by attribute name (as the list holds it).
inline std::map<std::string, std::string> Saved(Xe_Component* part) {
    Xe_NamedStrList list;
    part->ReqCache(list);
    std::map<std::string, std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_NamedStr* pair = list.GetItem(i);
        out[U8(pair->Id())] = U8(pair->Str());
    }
    return out;
}

// The drawing calls of a window (and its children) while it repaints at once.
inline std::vector<std::string> Repainted(HWND hwnd) {
    xeport::RecordWindowDrawing(hwnd, true);
    xeport::TakeRecordedCalls(hwnd);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::vector<std::string> calls = xeport::TakeRecordedCalls(hwnd);
    xeport::RecordWindowDrawing(hwnd, false);
    return calls;
}

// The texts drawn among them, without the measuring calls.
inline std::vector<std::string> TextsDrawn(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
        if (c.rfind("DrawTextW ", 0) != 0) continue;
        const unsigned long format = std::stoul(c.substr(c.rfind(' ') + 1));
        if (!(format & DT_CALCRECT)) out.push_back(c);
    }
    return out;
}

// The calls of one name among them.
inline std::vector<std::string> Named(const std::vector<std::string>& calls,
                                      const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(name + " ", 0) == 0) out.push_back(c);
    return out;
}

// A window's pixel at a point of its client area, as 0x00RRGGBB.
inline uint32_t PixelOf(HWND hwnd, int x, int y) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!xeport::ReadWindowPixels(hwnd, &pixels, &width, &height)) return 0xFFFFFFFF;
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    return pixels[(size_t)y * width + x];
}

// Stands in for the system's "Button" class while it lives: every message the
// control's own procedure gets is logged, then handed to that procedure. It must
// outlive the windows made of it (a fixture member does: TearDown ends the forms).
class ButtonClassSpy {
public:
    struct Seen {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
    };
    ButtonClassSpy() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        GetClassInfoExW(nullptr, u"Button", &wc);
        s_real = wc.lpfnWndProc;
        wc.lpfnWndProc = &Spy;
        wc.style |= CS_GLOBALCLASS;
        wc.hInstance = nullptr;
        wc.lpszClassName = u"Button";
        m_atom = RegisterClassExW(&wc);
        s_seen.clear();
    }
    ~ButtonClassSpy() {
        if (m_atom) UnregisterClassW(u"Button", nullptr);
    }
    bool Ready() const { return m_atom != 0 && s_real != nullptr; }
    static std::vector<Seen>& Log() { return s_seen; }
    // The messages of the window seen since the log was last cleared.
    static std::vector<UINT> MessagesOf(HWND hwnd) {
        std::vector<UINT> out;
        for (const Seen& s : s_seen)
            if (s.hwnd == hwnd) out.push_back(s.message);
        return out;
    }
    static bool Saw(HWND hwnd, UINT message, WPARAM wParam) {
        for (const Seen& s : s_seen)
            if (s.hwnd == hwnd && s.message == message && s.wParam == wParam) return true;
        return false;
    }

private:
    static LRESULT CALLBACK Spy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        s_seen.push_back(Seen{hwnd, message, wParam});
        return CallWindowProcW(s_real, hwnd, message, wParam, lParam);
    }
    ATOM m_atom = 0;
    static inline WNDPROC s_real = nullptr;
    static inline std::vector<Seen> s_seen;
};

// Forms of the button, check box and progress bar.
class ButtonOnForm : public EditOnForm {
protected:
    ButtonOnForm() { typeNames = {u"XeButton", u"XeCheckBox", u"XeProgressBar", u"XeEdit"}; }
    // Puts the spy in place for the windows made from now on.
    bool Spy() {
        spy.emplace();
        return spy->Ready();
    }
    // The component's saved attribute; "<absent>" when it is not saved.
    std::string SavedAs(const WCHAR* id, const char* name) {
        Xe_Component* part = form->Part(id);
        if (!part) return "<no component>";
        const auto saved = Saved(part);
        const auto it = saved.find(name);
        return it == saved.end() ? "<absent>" : it->second;
    }

    std::optional<ButtonClassSpy> spy;
};

} // namespace buttontest
