// The input-method helper: mode words, the context a window gets, the status applied
// at focus gain and kept or shared at focus loss, and the kana lock.
#include "XeComCtl/Xe_ImeContext.h"

#include <xeport/userinput.h>

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

constexpr LANGID kJapanese = 0x0411;

// The status the mode-less windows of one user-interface thread hand to each other:
// a focus loss writes it and the next focus gain on the same thread reads it.
thread_local int t_sharedConversion = -1;
// In both variables -1 stands for no status handed over yet, and OnSetFocus then leaves its own
// numbers alone.
thread_local int t_sharedSentence = -1;

bool Is(const Xe_WString& word, const WCHAR* name) {
    return xe_stricmp2W(word, name) == 0;
}

// The context's status into the pair; unchanged when it cannot be read.
void ReadStatus(HIMC imc, int& conversion, int& sentence) {
    DWORD c = 0, s = 0;
    if (!imc || !ImmGetConversionStatus(imc, &c, &s)) return;
    conversion = (int)c;
    sentence = (int)s;
}

} // namespace

Xe_ImeContext::Xe_ImeContext() = default;

Xe_ImeContext::~Xe_ImeContext() {
    if (m_hOwn) ImmDestroyContext(m_hOwn);
}

LANGID Xe_ImeContext::KeyboardLanguage() {
    // Layout 0 means the calling thread's, and the low word of its handle is the language
    // identifier.
    return LOWORD((UINT_PTR)GetKeyboardLayout(0));
}

void Xe_ImeContext::GetSharedStatus(int& conversion, int& sentence) {
    conversion = t_sharedConversion;
    sentence = t_sharedSentence;
}

void Xe_ImeContext::ResetSharedStatus() {
    t_sharedConversion = t_sharedSentence = -1;
}

HIMC Xe_ImeContext::GetContext() const {
    if (!m_bUseIme) return nullptr;
    // The window works with its own context if it made one, else with the one it already had. With
    // input methods off the answer is null, even though m_hPrevious still holds the context to
    // give back.
    return m_hOwn ? m_hOwn : m_hPrevious;
}

void Xe_ImeContext::CompleteComposition() {
    if (HIMC imc = GetContext()) ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

void Xe_ImeContext::Attach(HWND hwnd, const Xe_WString& mode, int use) {
    m_hWnd = hwnd;
    m_strMode = mode;
    m_bUseIme = use ? 1 : 0;
    // ParseMode sets the flags by which Associate decides whether to create a context, so this
    // order matters.
    ParseMode();
    Associate();
}

void Xe_ImeContext::Detach() {
    // This needs the window handle and the contexts, so it runs before the fields are cleared.
    Disassociate();
    m_hWnd = nullptr;
    m_strMode.Empty();
    m_nModeFlags = 0;
    m_nConversion = m_nSentence = -1;
    m_nSavedConversion = m_nSavedSentence = -1;
    m_nKeptConversion = m_nKeptSentence = -1;
}

void Xe_ImeContext::ParseMode() {
    Xe_WStrList words;
    // The words are taken from left to right and add up: "native,full" gives both conversion bits,
    // the open and native flags, and application at focus gain. An unknown word changes nothing.
    words.Parse(m_strMode, u",", 0, 0, 0, 0, 1, 0);
    int conversion = 0, open = 0, native = 0, recognised = 0, keep = 0;
    for (int i = 0; i < words.Count(); ++i) {
        const Xe_WString& word = words[i];
        if (Is(word, u"native") || Is(word, u"hangul") || Is(word, u"hanguel") ||
            Is(word, u"chinese") || Is(word, u"japanese")) {
            conversion |= IME_CMODE_NATIVE;
            open = native = recognised = 1;
        } else if (Is(word, u"katakana")) {
            conversion |= IME_CMODE_KATAKANA;
            open = native = recognised = 1;
        } else if (Is(word, u"full")) {
            conversion |= IME_CMODE_FULLSHAPE;
            open = recognised = 1;
        } else if (Is(word, u"english")) {
            // This word cancels the conversion bits and flags of the words before it, but counts
            // as recognised, so the plain alphanumeric mode is still applied at focus gain.
            conversion = open = native = 0;
            recognised = 1;
        } else if (word.IsEmpty() || Is(word, u"none")) {
            conversion = recognised = 0;
        } else if (Is(word, u"keep")) {
            keep = 1;
        }
    }
    m_nConversion = conversion;
    m_nSentence = IME_SMODE_AUTOMATIC;
    if (m_hWnd) ReadStatus(ImmGetContext(m_hWnd), m_nSavedConversion, m_nSavedSentence);
    m_nModeFlags = (open ? kOpen : 0) | (native ? kNative : 0);
    // Keeping wins over applying: "native,keep" sets kKeep and not kApplyAtFocus, so a focus gain
    // restores the user's last status instead of the mode's.
    if (keep)
        m_nModeFlags |= kKeep;
    else if (recognised)
        m_nModeFlags |= kApplyAtFocus;
}

void Xe_ImeContext::Associate() {
    if (!m_hWnd) return;
    if (!m_bUseIme) {
        // Associating null switches the input method off for this window. The returned context is
        // held so that Disassociate can put it back.
        m_hPrevious = ImmAssociateContext(m_hWnd, nullptr);
        return;
    }
    if (m_nModeFlags & (kApplyAtFocus | kKeep)) {
        // A private context lets the mode change without touching the context the window shared
        // before.
        m_hOwn = ImmCreateContext();
        m_hPrevious = ImmAssociateContext(m_hWnd, m_hOwn);
        // A kept mode is applied once here as the starting status; the other kind waits for
        // OnSetFocus.
        if (m_nModeFlags & kKeep) ApplyMode();
        return;
    }
    // This context is only borrowed with ImmGetContext, so Disassociate must release it and not
    // associate it again.
    m_hPrevious = ImmGetContext(m_hWnd);
}

void Xe_ImeContext::Disassociate() {
    CompleteComposition();
    if (m_hPrevious && m_hWnd) {
        // The two branches mirror Associate: a borrowed context is released, a replaced one is
        // associated again. The test reads m_bUseIme as it was when Associate ran, so the field
        // may change only after this call.
        if (!m_hOwn && m_bUseIme)
            ImmReleaseContext(m_hWnd, m_hPrevious);
        else
            ImmAssociateContext(m_hWnd, m_hPrevious);
    }
    m_hPrevious = nullptr;
    if (m_hOwn) {
        // The own context is destroyed after the window has its former one back, so the window is
        // not left with a destroyed context.
        ImmDestroyContext(m_hOwn);
        m_hOwn = nullptr;
    }
}

void Xe_ImeContext::ApplyMode() {
    if (!m_hOwn) return;
    const BOOL open = (m_nModeFlags & kOpen) ? TRUE : FALSE;
    if (m_nConversion != -1 && m_nSentence != -1) {
        ImmSetConversionStatus(m_hOwn, (DWORD)m_nConversion, (DWORD)m_nSentence);
        // A Japanese input method keeps its open state for an alphanumeric mode.
        if (KeyboardLanguage() == kJapanese && !open && m_nConversion == 0) return;
    }
    ImmSetOpenStatus(m_hOwn, open);
}

void Xe_ImeContext::OnSetFocus() {
    if (!m_bUseIme) {
        if (KeyboardLanguage() == kJapanese) SetKanaLock(0);
        return;
    }
    if (!m_hOwn) {
        if (m_nModeFlags != 0) return;
        // The status left by the last mode-less window on this thread replaces this window's
        // numbers, so the user's choice follows the focus from field to field.
        if (t_sharedConversion != -1) m_nConversion = t_sharedConversion;
        if (t_sharedSentence != -1) m_nSentence = t_sharedSentence;
        if (m_hPrevious && m_nConversion != -1 && m_nSentence != -1)
            ImmSetConversionStatus(m_hPrevious, (DWORD)m_nConversion, (DWORD)m_nSentence);
        return;
    }
    if (m_nModeFlags & kKeep) {
        if (m_nKeptConversion != -1) m_nConversion = m_nKeptConversion;
        if (m_nKeptSentence != -1) m_nSentence = m_nKeptSentence;
        if (m_nConversion != -1 && m_nSentence != -1)
            ImmSetConversionStatus(m_hOwn, (DWORD)m_nConversion, (DWORD)m_nSentence);
    }
    if (m_nModeFlags & kApplyAtFocus) {
        // The status is read before ApplyMode overwrites it.
        ReadStatus(m_hOwn, m_nSavedConversion, m_nSavedSentence);
        ApplyMode();
    }
}

void Xe_ImeContext::OnKillFocus() {
    // The composition is finished first, so its text goes to the window that is losing the focus.
    CompleteComposition();
    if (m_hOwn) {
        if (m_nModeFlags & kKeep) ReadStatus(m_hOwn, m_nKeptConversion, m_nKeptSentence);
        if (m_nModeFlags == 0 && m_nSavedConversion != -1 && m_nSavedSentence != -1)
            ImmSetConversionStatus(m_hOwn, (DWORD)m_nSavedConversion, (DWORD)m_nSavedSentence);
        return;
    }
    // A window left without a context takes no part: its context's status is not
    // one the user chose.
    if (m_nModeFlags == 0 && m_bUseIme)
        ReadStatus(m_hPrevious, t_sharedConversion, t_sharedSentence);
}

void Xe_ImeContext::SetImeMode(const Xe_WString& mode) {
    if (xe_stricmp2W(mode, m_strMode) == 0) return;
    if (!m_bUseIme) {
        m_strMode = mode;
        ParseMode();
        return;
    }
    // This has to be read before ParseMode rewrites the flags.
    const bool hadOwn = (m_nModeFlags & (kApplyAtFocus | kKeep)) != 0;
    m_strMode = mode;
    ParseMode();
    const bool wantsOwn = (m_nModeFlags & (kApplyAtFocus | kKeep)) != 0;
    // A window that already has its own context keeps it when the new mode is a kept one. Other
    // changes that involve an own context rebuild the association below.
    if (wantsOwn && hadOwn && (m_nModeFlags & kKeep)) {
        ApplyMode();
        return;
    }
    if (!wantsOwn && !hadOwn) return;
    Disassociate();
    Associate();
}

void Xe_ImeContext::SetUseIme(int use) {
    use = use ? 1 : 0;
    if (use == m_bUseIme) return;
    // The old association is undone under the old setting and the new one is made under the new,
    // so the assignment stands between the two calls.
    Disassociate();
    m_bUseIme = use;
    Associate();
}

int Xe_ImeContext::IsKanaLocked() const {
    // The low bit of GetKeyState is the toggle state; the high bit would tell whether the key is
    // held down.
    return (GetKeyState(VK_KANA) & 1) ? 1 : 0;
}

void Xe_ImeContext::SetKanaLock(int on) {
    if (KeyboardLanguage() != kJapanese || IsKanaLocked() == (on ? 1 : 0)) return;
    const BYTE scan = (BYTE)MapVirtualKeyW(VK_KANA, MAPVK_VK_TO_VSC);
    // A press and release flips the lock and does not set it, which is why the method returns
    // early when the lock already stands as asked.
    keybd_event(VK_KANA, scan, 0, 0);
    keybd_event(VK_KANA, scan, KEYEVENTF_KEYUP, 0);
}
