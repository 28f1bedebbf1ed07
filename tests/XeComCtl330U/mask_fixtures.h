// Helpers of the masked edit's tests: masked edits in form documents, their engine,
// the clipboard, and a process locale that writes numbers with a decimal comma.
#pragma once

#include <xeport/clipboard.h>
#include <xeport/globalmem.h>

#include <cstring>
#include <string>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/mask/Xe_MaskEditLogic.h"
#include "edit_fixtures.h"

namespace masktest {

using namespace edittest;

inline std::u16string At(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// A masked edit element of a form document.
inline std::u16string Mask(const char16_t* id, int top, const std::u16string& extra = u"") {
    return u"<XeMaskEdit Id='" + std::u16string(id) + u"' Left='10' Top='" + At(top) +
           u"' Width='200' Height='22' " + extra + u"/>";
}

// The clipboard holds one block of a format: a text as it is, bytes as they are.
inline void SetClipboard(UINT format, const void* data, size_t bytes) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes + 2)) {
        if (void* p = GlobalLock(h)) {
            std::memcpy(p, data, bytes);
            GlobalUnlock(h);
        }
        SetClipboardData(format, h);
    }
    CloseClipboard();
}

inline std::string ClipboardText() {
    if (!OpenClipboard(nullptr)) return "<busy>";
    std::string text = "<none>";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const WCHAR* p = (const WCHAR*)GlobalLock(h)) {
            text = U8(Xe_WString(p));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

class MaskOnForm : public EditOnForm {
protected:
    MaskOnForm() { typeNames = {u"XeMaskEdit", u"XeEdit"}; }
    void TearDown() override {
        XeSetLCID(m_lcid);
        EditOnForm::TearDown();
    }
    Xe_MaskEdit* MaskEdit(const WCHAR* id) { return dynamic_cast<Xe_MaskEdit*>(form->Part(id)); }
    std::string EngineValue(const WCHAR* id) {
        Xe_MaskEdit* m = MaskEdit(id);
        return m && m->GetEngine() ? U8(m->GetEngine()->GetValue()) : "<no engine>";
    }
    // The process writes numbers as German does, and the user's settings ask masked
    // numbers for that locale's format.
    void UseGermanNumbers() {
        XeSetLCID(1031);
        global->settings[u"UseLocaleFormat"] = u"maskeditnumber";
        global->settings[u"LocaleFormat"] = u"1031";
    }
    // The keyboard with these keys held, for messages sent without input.
    void Hold(std::initializer_list<int> keys) {
        BYTE state[256] = {};
        for (int k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }

private:
    unsigned int m_lcid = XeGetLCID();
};

} // namespace masktest
