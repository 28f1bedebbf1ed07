// Xe_ImeContext: the input-method helper of one text-entry window (edit, masked edit,
// spin edit, text area, combo and its edit, date edit). It turns the component's
// ImeMode text into a conversion mode, decides whether the window gets an input
// context of its own, leaves the window without one when the component does not use
// the input method (UseIME off, or a digits-only, password or read-only entry),
// applies the mode when the window gains the focus, keeps or restores the status
// when it loses it, and completes an open composition before any of these changes.
// On Japanese keyboards it switches the kana lock off for windows without one.
//
// Windows without a mode and without an own context hand the status the user left
// to each other: the pair they share belongs to the user-interface thread, so forms
// on other threads keep theirs apart.
#pragma once

#include <xeport/imm.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_ImeContext {
public:
    // Mode flags.
    enum : int {
        kNative = 0x01,
        kOpen = 0x02,
        kApplyAtFocus = 0x40,
        kKeep = 0x80,
    };

    Xe_ImeContext();
    // Gives back a context of its own that a window destroyed without Detach left.
    virtual ~Xe_ImeContext();
    Xe_ImeContext(const Xe_ImeContext&) = delete;
    Xe_ImeContext& operator=(const Xe_ImeContext&) = delete;

    void Attach(HWND hwnd, const Xe_WString& mode, int use);
    void Detach();
    void SetImeMode(const Xe_WString& mode);
    void SetUseIme(int use);
    void OnSetFocus();
    void OnKillFocus();
    // The context in use: none when the window does not use the input method, else
    // the own context, else the window's.
    HIMC GetContext() const;

    // What the helper holds, for the windows and their tests.
    HWND GetWindow() const { return m_hWnd; }
    HIMC GetOwnContext() const { return m_hOwn; }
    HIMC GetPreviousContext() const { return m_hPrevious; }
    int GetModeFlags() const { return m_nModeFlags; }
    int GetUseIme() const { return m_bUseIme; }
    const Xe_WString& GetImeMode() const { return m_strMode; }

    // The pair the mode-less windows of the calling thread share (-1 unset).
    static void GetSharedStatus(int& conversion, int& sentence);
    static void ResetSharedStatus();

protected:
    void ParseMode();
    void Associate();
    void Disassociate();
    void ApplyMode();
    int IsKanaLocked() const;
    void SetKanaLock(int on);

private:
    void CompleteComposition();
    static LANGID KeyboardLanguage();

    HIMC m_hPrevious = nullptr;
    HIMC m_hOwn = nullptr;
    HWND m_hWnd = nullptr;
    Xe_WString m_strMode;
    int m_nConversion = -1;
    int m_nSentence = -1;
    int m_nModeFlags = kOpen;
    int m_bUseIme = 1;
    int m_nSavedConversion = -1;
    int m_nSavedSentence = -1;
    int m_nKeptConversion = -1;
    int m_nKeptSentence = -1;
};
