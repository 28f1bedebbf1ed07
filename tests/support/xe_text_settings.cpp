// The process's text settings go back after every case: LANG and the system locale
// read from it, the base library's locale code page and LCID, and the emulated
// run-time locale. Cases switch them to test conversions, collation and number
// text; a program runs many cases in one process (ctest runs a suite per process,
// and a program may run whole), so a case that forgot one would change what every
// later case reads. Linked into each test program that links the base library.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <xeport/codepage.h>
#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_CodePage.h"

namespace {

class TextSettings final : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest&) override {
        const char* lang = std::getenv("LANG");
        if (lang) m_lang = lang;
        m_crtC = xeport::CrtIsCLocale();
        m_crtLcid = xeport::CrtLocaleLCID();
        m_crtCodePage = xeport::CrtMultiByteCodePage();
        m_crtName = xeport::CrtLocaleName();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        const char* lang = std::getenv("LANG");
        if (lang ? !m_lang || *m_lang != lang : bool(m_lang)) {
            if (m_lang)
                setenv("LANG", m_lang->c_str(), 1);
            else
                unsetenv("LANG");
            xeport::ReloadSystemLocale();
        }
        // A setting never made reads as the system's code page and its LCID: put back
        // as that, which reads the same.
        if (XeGetLocaleCP() != GetACP()) XeSetLocaleCP(0);
        if (XeGetLCID() != XeCPtoLCID(XeGetLocaleCP())) XeSetLCID(0);
        // Last: the code page switches the run-time locale too.
        if (m_crtC) {
            if (!xeport::CrtIsCLocale()) xeport::CrtSetLocaleC();
        } else if (xeport::CrtIsCLocale() || xeport::CrtLocaleLCID() != m_crtLcid ||
                   xeport::CrtMultiByteCodePage() != m_crtCodePage) {
            xeport::CrtSetLocale(m_crtLcid, m_crtCodePage, m_crtName.c_str());
        }
    }

private:
    std::optional<std::string> m_lang;
    bool m_crtC = true;
    LCID m_crtLcid = 0;
    UINT m_crtCodePage = 0;
    std::string m_crtName;
};

// Before main: the listener is in place when the program's cases start.
const bool g_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TextSettings);
    return true;
}();

} // namespace
