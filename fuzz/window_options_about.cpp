// The window options of an Open or Dialog call and the About texts of a start
// document over any text (UTF-16LE): the options stay booleans where they are
// booleans, the about lines are at most one per line feed and no longer than the
// text, and the About form's text gives a URL no longer than the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeHostFrame/XeHostWindows.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Boolean(int v) {
    return v == 0 || v == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = (char16_t)(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    const int length = (int)text.size();

    Xe_PlatformDialog dialog;
    Check(dialog.ParseOptions(text.c_str()) == 1);
    for (int v : {dialog.m_bTitle, dialog.m_bStatusBar, dialog.m_bCloseFlag, dialog.m_bBorder,
                  dialog.m_bAutoSize, dialog.m_bResize, dialog.m_bSession, dialog.m_bScroll,
                  dialog.m_bTaskbar, dialog.m_bNoMove, dialog.m_bRestore})
        Check(Boolean(v));
    Check(dialog.m_strStartXMLOption.GetLength() <= length);

    CAboutDlg about;
    about.AddLines(text.c_str());
    int feeds = 0;
    for (char16_t c : text) feeds += c == u'\n';
    Check(about.m_lines.GetLineCount() <= feeds + 1);
    for (int i = 0; i < about.m_lines.GetLineCount(); ++i) {
        const Xe_StaticItem& line = about.m_lines.GetLine(i);
        Check(line.m_strText.GetLength() <= length && line.m_strLink.GetLength() <= length);
        Check(line.m_nFlags == 0);
    }

    Xe_WString url;
    int left = -1, top = -1;
    if (XeAboutFormPlace(text.c_str(), url, left, top)) Check(url.GetLength() <= length);
    return 0;
}
