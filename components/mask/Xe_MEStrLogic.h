// Xe_MEStrLogic: the engine of a masked edit of type STRING and of the grid's
// masked cell editor.
//
// A mask describes a fixed-length entry: each position is a placeholder of a class
// or a literal. The engine keeps one cell per position (the character entered, 0x80
// for an empty placeholder, the literal's own character), shows empty placeholders
// with the display mask character, builds the value from the placeholder cells only
// and moves the caret over literals.
//
// Classes, with the ASCII letters and digits only: "#" digit, "*" letter, "9"
// letter or digit, "@" printable (0x20 to 0x7E), "A" letter (upper case), "Z"
// letter or digit (letters upper case), "a" and "z" the same in lower case. A value
// read back takes for "A" and "a" only letters already in that case, and for "@"
// any character from 1 to 0x7F.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "components/mask/Xe_MaskEditLogic.h"

class Xe_MEStrLogic : public Xe_MaskEditLogic {
public:
    static constexpr WCHAR kEmptyCell = 0x80;

    Xe_MEStrLogic();
    ~Xe_MEStrLogic() override;

    int OnChar(WCHAR ch) override;
    int InsertText(const Xe_WString& text) override;
    int OnKeyDown(int key, int ctrl, int alt, int shift) override;
    int DeleteSelection() override;
    // The value keeps the given text; the cells are read from it, the caret goes to
    // the first empty placeholder.
    void SetValue(const Xe_WString& value) override;
    Xe_WString GetSelText() const override;
    std::unique_ptr<Xe_MaskEditLogic> Clone() const override;
    int IsComplete() const override;
    // "Mask", "DisplayMaskChar", "FillMaskChar", "TrimType".
    void SetProperty(const WCHAR* name, const Xe_Variant& value) override;
    Xe_Variant GetProperty(const WCHAR* name) const override;
    int IsDisplayProperty(const WCHAR* name) const override;
    // Reads a mask text into classes and mask characters: outside quotes the eight
    // class characters are placeholders and all else literals; "'" quotes, and
    // inside quotes "\" takes the next character literally. Cells, value and display
    // stay as they are.
    virtual void SetMask(const Xe_WString& mask);

    // ---- the steps of the operations, on copies (cells indexed by mask position)
    std::u16string ParseValue(std::u16string_view text) const;
    std::u16string BuildDisplay(std::u16string_view cells) const;
    std::u16string BuildValue(std::u16string_view cells) const;
    int FirstEmptyPos(std::u16string_view cells) const;
    int NextPlaceholder(std::u16string_view cells, int p) const;
    int PrevPlaceholder(std::u16string_view cells, int p) const;
    // Empties the placeholders in [from, to) in both; the first cleared position,
    // else from.
    int ClearRange(std::u16string& display, std::u16string& cells, int from, int to) const;
    // The character typed at p: the next position when it was taken, else p.
    int PutChar(std::u16string& cells, WCHAR ch, int p) const;

    const std::u16string& GetCells() const { return m_cells; }
    const std::u16string& GetMaskChars() const { return m_maskChars; }

private:
    Xe_MEStrLogic(const Xe_MEStrLogic&) = default;

    int MaskLength() const { return (int)m_classes.size(); }
    bool IsPlaceholder(int p) const {
        return p >= 0 && p < MaskLength() && m_classes[(size_t)p] != 0;
    }
    bool HasPlaceholders() const { return m_nLastPlaceholder >= 0; }
    // The cell at p, an empty placeholder where the cells fall short of the mask.
    WCHAR CellAt(std::u16string_view cells, int p) const;
    // The cells as long as the mask (at least), for writing.
    std::u16string FitCells(std::u16string_view cells) const;
    // OnChar step 2: the position to type at, removing a selection from the copies.
    int TypingPosition(std::u16string& display, std::u16string& cells) const;
    // The copies taken unless nothing changed (caret, selection, display, cells);
    // to is the larger end of the selection the edit began with.
    int Commit(int to, int caret, std::u16string& display, std::u16string& cells);

    std::u16string m_cells;
    std::string m_classes; // one class character per position, 0 for a literal
    std::u16string m_maskChars;
    int m_nFirstPlaceholder = -1; // -1 when the mask has none
    int m_nLastPlaceholder = -1;
    WCHAR m_chDisplayMask = u'_';
    WCHAR m_chFillMask = 0;
    int m_nTrimType = 0;
};
