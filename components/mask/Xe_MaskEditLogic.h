// Xe_MaskEditLogic: what a masked entry does with each keystroke, kept out of its
// window. An engine holds the value text (what the script and the bound column
// see), the display text (what the window shows), a selection in display positions
// and an undo text. The window copies its selection in, lets a clone apply the key,
// and puts the clone in the engine's place when the change may stand; so every
// operation leaves the engine whole, and positions always lie within the display.
//
// The number engine (Xe_MENumLogic.h) and the string engine (Xe_MEStrLogic.h)
// derive from it. Engines run on the thread of their owner's window; nothing is
// locked.
#pragma once

#include <memory>

#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

// Virtual-key codes an engine handles in OnKeyDown.
enum : int {
    XE_MASK_KEY_BACK = 0x08,
    XE_MASK_KEY_DELETE = 0x2E,
    XE_MASK_KEY_Z = 0x5A,
};

class Xe_MaskEditLogic {
public:
    Xe_MaskEditLogic() = default;
    virtual ~Xe_MaskEditLogic();

    // One typed character at the selection (replacing a selected range): 1 when it
    // was applied or consumed, 0 when refused or when it would change nothing, the
    // engine then left as it was. Backspace and other control keys go to OnKeyDown.
    virtual int OnChar(WCHAR ch) = 0;
    // A pasted text at the selection, character by character; the display text
    // becomes the undo text first.
    virtual int InsertText(const Xe_WString& text) = 0;
    // Backspace, Delete and Z (undo with Ctrl alone; any other modifiers: handled,
    // nothing changes). 1 when the key belongs to the engine, else 0.
    virtual int OnKeyDown(int key, int ctrl, int alt, int shift) = 0;
    // Removes the selected characters; the display text becomes the undo text.
    virtual int DeleteSelection() = 0;
    // A value from a script, the bound column or the undo text; the display text and
    // the caret follow.
    virtual void SetValue(const Xe_WString& value) = 0;
    // The selected part without decoration.
    virtual Xe_WString GetSelText() const = 0;
    // An engine of the same class with the same settings, texts and positions.
    virtual std::unique_ptr<Xe_MaskEditLogic> Clone() const = 0;
    // 1 when the entry is complete (drives the skip to the next component).
    virtual int IsComplete() const = 0;
    // Settings by name, without regard to case; unknown names are ignored, and
    // GetProperty answers them with a null value.
    virtual void SetProperty(const WCHAR* name, const Xe_Variant& value) = 0;
    virtual Xe_Variant GetProperty(const WCHAR* name) const = 0;
    // 1 for the settings that only shape the display.
    virtual int IsDisplayProperty(const WCHAR* name) const = 0;

    Xe_WString GetValue() const { return m_strValue; }
    Xe_WString GetDisplayText() const { return m_strDisplay; }
    // A position below 0 or past the display text becomes its length, so (0, -1)
    // selects everything. The end may lie before the start.
    void SetSel(int start, int end);
    int GetSelStart() const { return m_nSelStart; }
    int GetSelEnd() const { return m_nSelEnd; }
    // What undo brings back; the window stores the display text here before a key.
    Xe_WString GetUndoText() const { return m_strUndo; }
    void SetUndoText(const Xe_WString& text) { m_strUndo = text; }

protected:
    Xe_MaskEditLogic(const Xe_MaskEditLogic&) = default;
    Xe_MaskEditLogic& operator=(const Xe_MaskEditLogic&) = default;

    // Both positions set to one caret, kept within the display text.
    void SetCaret(int caret);

    Xe_WString m_strValue;
    Xe_WString m_strDisplay;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    Xe_WString m_strUndo;
};

// Names of settings compare without regard to the case of ASCII letters only, so
// that no locale changes which name is meant.
bool XeMaskNameIs(const WCHAR* name, const char16_t* expected);
