// Helpers of the text area tests: the edit tests' form with text areas among its
// type names, and a text area element of a form document.
#pragma once

#include <string>

#include "edit_fixtures.h"

namespace areatest {

using namespace edittest;

const std::u16string kDataset =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='memo' type='STRING' size='200'/>"
    u"<record><memo>alpha</memo></record></Contents></Dataset></Datasets>";

inline std::u16string Area(const char16_t* id, int top, const std::u16string& extra = u"") {
    const std::string at = std::to_string(top);
    return u"<XeTextArea Id='" + std::u16string(id) + u"' Left='10' Top='" +
           std::u16string(at.begin(), at.end()) + u"' Width='200' Height='60' " + extra + u"/>";
}

inline std::u16string Bound(const char16_t* id, int top, const std::u16string& extra = u"") {
    return Area(id, top, u"BindDataset='ds' Column='memo' " + extra);
}

class AreaOnForm : public EditOnForm {
protected:
    AreaOnForm() { typeNames = {u"XeTextArea", u"XeEdit"}; }
    // A method of a component called as a script would.
    LONG Call(const WCHAR* id, const WCHAR* method, const Xe_VariantList* args,
              Xe_Variant& result) {
        Xe_Component* part = form->Part(id);
        return part ? part->CallMethod(Xe_WString(method), args, result) : -1;
    }
    std::string WholeText(const WCHAR* id) {
        HWND hwnd = form->Wnd(id);
        const int n = hwnd ? GetWindowTextLengthW(hwnd) : 0;
        std::u16string text((size_t)n + 1, u'\0');
        if (hwnd) GetWindowTextW(hwnd, text.data(), n + 1);
        text.resize((size_t)n);
        return U8(text.c_str());
    }
};

} // namespace areatest
