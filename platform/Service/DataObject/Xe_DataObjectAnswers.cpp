// Answers of a data object's Load and UpLoad: the bytes turned into text by their mark
// or declaration and attached as a new document of the target object.
#include <cstdlib>
#include <string>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Turns the bytes that answer a data object's request into text and hands the text to the data
// object the job names. SetDSList picks that target, then either reports a failed job through
// FireOnFail or has XeDataObjectAnswerText decode the bytes and passes the text on to SetValue and
// LoadDataset. Decoding looks for a byte-order mark first, then for the encoding in a declaration,
// then checks whether the bytes are UTF-8, so a later test counts only when the earlier ones found
// nothing.
constexpr int kLoadFailed = XE_MSG_DATA_OBJECT_LOAD;
constexpr int kUploadFailed = XE_MSG_DATA_OBJECT_UPLOAD;
constexpr int kParseFailed = XE_MSG_DATA_OBJECT_PARSE;
const char kSource[] = "Xe_DataObject";

using xe_text::W;

// Builds each character from its lead and continuation bytes and checks the value as well as the
// bit pattern: C0 80 has the right form but decodes to 0, below the two-byte minimum of 0x80, so
// it is refused. Zero bytes count as UTF-8.
bool IsUtf8(const unsigned char* s, size_t n) {
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        size_t more;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + more, so a sequence cut off by the end of the
        // bytes fails here before it is read.
        if (i + more >= n) return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        i += more + 1;
    }
    return true;
}

// The code page the declaration names: a number, else a character-set name; 0 for
// none, -1 when there is no declared encoding at all.
long DeclaredCodePage(const char* s, size_t n) {
    const std::string text(s, n);
    const size_t open = text.find("<?");
    if (open == std::string::npos) return -1;
    const size_t close = text.find("?>", open);
    if (close == std::string::npos) return -1;
    std::string decl = text.substr(open, close - open);
    for (char& c : decl)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    const size_t at = decl.find("encoding");
    if (at == std::string::npos) return -1;
    size_t q = decl.find('"', at);
    char quote = '"';
    if (q == std::string::npos) {
        q = decl.find('\'', at);
        quote = '\'';
    }
    if (q == std::string::npos) return -1;
    const size_t end = decl.find(quote, q + 1);
    const std::string value = decl.substr(q + 1, end == std::string::npos ? std::string::npos
                                                                           : end - q - 1);
    char* rest = nullptr;
    // A value is a number only when strtol uses it up: "936" gives 936, while "gb2312" stops at
    // the g with 0 and is looked up by name.
    const long number = std::strtol(value.c_str(), &rest, 10);
    if (number > 0 && rest && *rest == 0) return number;
    return (long)xe_findcodepageA(value.c_str());
}

} // namespace

Xe_WString XeDataObjectAnswerText(const Xe_Buffer& answer) {
    const auto* b = reinterpret_cast<const unsigned char*>((const char*)answer);
    const size_t n = b ? (size_t)answer.GetLength() : 0;
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool little = b[0] == 0xFF;
        std::u16string text;
        // Two bytes make a unit, so FF FE 41 00 gives 0x0041; an odd last byte is dropped.
        for (size_t i = 2; i + 1 < n; i += 2)
            text.push_back(little ? (char16_t)(b[i] | (b[i + 1] << 8))
                                  : (char16_t)((b[i] << 8) | b[i + 1]));
        return Xe_WString(text.c_str(), (int)text.size());
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return Xe_WString(reinterpret_cast<const char*>(b + 3), (int)(n - 3), 65001);
    const char* s = reinterpret_cast<const char*>(b);
    // Only -1 leads on to the UTF-8 check; a declared name whose lookup gave 0 keeps 0.
    long codePage = DeclaredCodePage(s, n);
    // Nothing declared: UTF-8 when the bytes are, else the locale's.
    if (codePage < 0) codePage = IsUtf8(b, n) ? 65001 : 0;
    return n ? Xe_WString(s, (int)n, (unsigned int)codePage) : Xe_WString();
}

LONG Xe_DataObject::SetDSList(Xe_CommParam* job) {
    if (!job) return 0;
    Xe_DataObject* target = this;
    const Xe_WString id = GetID();
    // A job that names another id fills that object of the same container; when there is none, the
    // answer is dropped without an event.
    if (xe_stricmp2W(W(job->m_strOutDatasets), W(id)) != 0) {
        Xe_Container* container = GetContainer();
        target = container ? container->FindDataObject(job->m_strOutDatasets) : nullptr;
    }
    if (!target) return 0;
    // The failure fires on this object even when another was to be filled, and the target alone
    // decides between the load and the upload message.
    if (job->m_result.GetCode() != 0) {
        const Xe_WString url = job->m_strScheme + u"://" + job->m_strAddress;
        job->m_result.AddMsg(target == this ? kLoadFailed : kUploadFailed, kSource, __LINE__,
                             W(id), W(url), (const WCHAR*)nullptr);
        Xe_WString line;
        Xe_MsgView().GetMsgStr(XeGetLocaleCP(), line, job->m_result.GetFirstErrorMsg(),
                               XE_MSGVIEW_DECCODE, u':', 0, 0);
        FireOnFail(job->m_result.GetCode(), line, 1);
        return 0;
    }
    const Xe_WString text = XeDataObjectAnswerText(job->m_answer);
    if (target->SetValue(text, nullptr, nullptr, 0) != 0) {
        // A bad answer keeps the target's document; its datasets have nothing new.
        Xe_Result result;
        const Xe_WString targetId = target->GetID();
        result.AddMsg(kParseFailed, kSource, __LINE__, W(targetId), (const WCHAR*)nullptr);
        Xe_WString message;
        Xe_MsgView().GetMsgStr(XeGetLocaleCP(), message, &result, XE_MSGVIEW_DECCODE, u':', 0, 0);
        FireOnFail(kParseFailed, message, 1);
        return 0;
    }
    target->LoadDataset();
    return 0;
}
