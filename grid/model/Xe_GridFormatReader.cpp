// The grid's format reader: the contents taken from the form or from a script, the
// format chosen by its id, the column and row units and the three bands rebuilt from
// it, cells completed from the application's domain rules, the cells' bound columns
// checked against the dataset, and the script members that switch contents and
// formats.
#include <cstdint>

#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "grid/model/Xe_Grid.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"

namespace {

// Turns contents in XML into column units, row units and the head, body and summary bands. Both
// SetContents overloads store the document and call LoadContents, which picks a format's child
// list; LoadFormat then empties the grid's layout and fills it through LoadCols, LoadCells and
// LoadRows. m_FormatElems points into m_ContentsDOM, so the two are always reset together. Rows
// and expression indexes depend on the finished body band and therefore come after it.
const char kSource[] = "XeGrid\\Xe_GridFormatReader";

enum : int {
    XE_GRID_ERR_XML = XE_MSG_XML_LOAD,
    XE_GRID_ERR_CONTENTS = XE_MSG_CONTENTS_LOAD,
    XE_GRID_ERR_SETVALUE = XE_MSG_VALUE_NOT_SET,
    XE_GRID_ERR_ARGUMENT = XE_MSG_BAD_ARGUMENT,
    XE_GRID_EVENT_FORMATCHANGED = 610,
};

// Beyond these a band would have more sub-rows or column units than any screen or
// sheet shows; the reader drops such cells as it drops cells at negative places, so
// that a hostile format cannot make the grid allocate or count without bound.
constexpr int kMaxBandSubRows = 1024;
constexpr int kMaxBandColumns = 16384;

// Empty elements and elements holding only text or CDATA have kinds of their own and must be
// accepted too; other node kinds are not elements to this reader.
bool IsElementNode(const Xe_DOMElement* node) {
    if (!node) return false;
    switch (node->GetKind()) {
    case XE_DOM_ELEMENT:
    case XE_DOM_EMPTY:
    case XE_DOM_TEXTELEM:
    case XE_DOM_CDATAELEM:
        return true;
    default:
        return false;
    }
}

bool IsTag(const Xe_DOMElement* node, const WCHAR* tag) {
    return IsElementNode(node) && xe_stricmp2W(node->GetTag(), tag) == 0;
}

bool Is(const Xe_WString& text, const WCHAR* word) {
    return xe_stricmp2W(text, word) == 0;
}

} // namespace

// ---- contents

LONG Xe_Grid::SetContents(const Xe_DOMElement* element) {
    m_ContentsDOM.Clear();
    // Reset along with the document it points into, as it would dangle otherwise. For a null
    // element the method ends there, leaving the loaded units and bands in place.
    m_FormatElems = nullptr;
    if (!element) return 0;
    m_ContentsDOM.Add(element);
    // The child list is taken from the item m_ContentsDOM holds, not from the argument, because
    // m_FormatElems is used again by later format changes, when the caller's element may be gone.
    const Xe_DOMElement* held = m_ContentsDOM.GetItem(0);
    m_FormatElems = held ? held->GetChildList() : nullptr;
    LoadContents(m_FormatID);
    return 0;
}

LONG Xe_Grid::SetContents(const Xe_WString& text) {
    m_ContentsDOM.Clear();
    m_FormatElems = nullptr;
    if (!m_ContentsDOM.LoadXML(text)) {
        m_ContentsDOM.Clear();
        // The details are reported only in system log mode; the error code is returned in either
        // case, and the bands loaded earlier stay.
        if (m_pContainer && m_pContainer->IsSystemLogMode()) {
            Xe_Result result;
            result.AddMsg(XE_GRID_ERR_XML, kSource, __LINE__, (const WCHAR*)text, nullptr);
            const Xe_WString id = GetID();
            result.AddMsg(XE_GRID_ERR_CONTENTS, kSource, __LINE__, (const WCHAR*)id, nullptr);
            m_pContainer->OnSystemError(result);
        }
        return XE_GRID_ERR_CONTENTS;
    }
    // The first element among the top-level nodes is taken as the root, so nodes of other kinds
    // before it do no harm. If there is none, m_FormatElems stays null and LoadContents empties
    // the grid.
    for (int i = 0, n = m_ContentsDOM.Count(); i < n; ++i) {
        const Xe_DOMElement* node = m_ContentsDOM.GetItem(i);
        if (IsElementNode(node)) {
            m_FormatElems = node->GetChildList();
            break;
        }
    }
    LoadContents(m_FormatID);
    return 0;
}

// Finds the format by id, without regard to case, and loads it; the first match wins. An empty id
// looks for "default". An unknown id returns -1 before anything is changed, so the current format
// remains loaded.
LONG Xe_Grid::LoadContents(const Xe_WString& formatId) {
    if (!m_FormatElems) return LoadFormat(nullptr);
    const bool isDefault = formatId.IsEmpty() || Is(formatId, u"default");
    // The conditional yields a temporary string, which lives as long as this reference.
    const Xe_WString& wanted = isDefault ? Xe_WString(u"default") : formatId;
    const Xe_DOMElemList* chosen = nullptr;
    bool found = false;
    for (int i = 0, n = m_FormatElems->Count(); i < n && !found; ++i) {
        const Xe_DOMElement* node = m_FormatElems->GetItem(i);
        if (!IsTag(node, u"format")) continue;
        if (xe_stricmp2W(node->GetAttrItemNN(u"id")->Str(), wanted) == 0) {
            chosen = node->GetChildList();
            found = true;
        }
    }
    if (!found) {
        // Contents written without format elements are one format.
        if (!isDefault) return -1;
        chosen = m_FormatElems;
    }
    // Stores the id as given, so an empty id stays empty although "default" was searched for.
    m_FormatID = formatId;
    return LoadFormat(chosen);
}

LONG Xe_Grid::LoadFormat(const Xe_DOMElemList* elements) {
    // Comes before the bands are emptied, because the cells hold the font handles that CellOwnFont
    // left in them.
    DestroyCellFont();
    m_ColUnits.ClearAll();
    m_RowUnits.ClearAll();
    m_HeadCells.Clear();
    m_BodyCells.Clear();
    m_SummCells.Clear();
    if (!elements) return 0;

    for (int i = 0, n = elements->Count(); i < n; ++i) {
        const Xe_DOMElement* node = elements->GetItem(i);
        // Elements without children are skipped here, which makes the dereference in the next line
        // valid.
        if (!IsElementNode(node) || !node->GetChildList()) continue;
        const Xe_DOMElemList& children = *node->GetChildList();
        if (IsTag(node, u"columns"))
            LoadCols(children);
        else if (IsTag(node, u"head"))
            LoadCells(m_HeadCells, children, 1);
        else if (IsTag(node, u"body"))
            LoadCells(m_BodyCells, children, 0);
        else if (IsTag(node, u"summ") || IsTag(node, u"summary"))
            LoadCells(m_SummCells, children, 0);
    }
    // Runs after the loop because the number of row units comes from the body cells, wherever the
    // body element stands in the format.
    if (m_RowUnits.Count() == 0) LoadRows(*elements);

    // The new cells need cache indexes before an accessor evaluates them, and the old entries
    // belong to the cells just dropped.
    UpdateExprInfo();
    UpdateSizeInfo(3);
    m_ColUnits.m_State = -1;
    // During initialisation only the model is built; the scroll and window updates below are left
    // out.
    if (IsInit()) return 0;

    StartCellChange();
    AdjustScrollCols();
    ResetGrid(1, 1);
    m_Win.ResetScrollPos(1, 0);
    if (GetRedraw()) m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 1, 1);
    EndCellChange(-1);
    return 0;
}

LONG Xe_Grid::LoadCols(const Xe_DOMElemList& cols) {
    for (int i = 0, n = cols.Count(); i < n; ++i) {
        const Xe_DOMElement* node = cols.GetItem(i);
        if (!IsTag(node, u"col")) continue;
        Xe_GridUnit unit;
        // Attributes are applied in the order written, and style and fix both set m_Fix, so the
        // later one decides. For fix, left gives 1, right gives 2, and a text that is none of the
        // known words is read as a number.
        for (int a = 0, count = node->GetAttrCount(); a < count; ++a) {
            const Xe_NamedStr* attribute = node->GetAttrItem(a);
            if (!attribute) continue;
            const Xe_WString& value = attribute->Str();
            if (Is(attribute->Id(), u"style")) {
                unit.m_Fix = Is(value, u"fix") ? 1 : 0;
            } else if (Is(attribute->Id(), u"fix")) {
                if (Is(value, u"true") || Is(value, u"left"))
                    unit.m_Fix = 1;
                else if (Is(value, u"false") || Is(value, u"None"))
                    unit.m_Fix = 0;
                else if (Is(value, u"right"))
                    unit.m_Fix = 2;
                else
                    unit.m_Fix = value.ToInteger();
            } else if (Is(attribute->Id(), u"width")) {
                unit.m_Size = unit.m_OrgSize = value.ToInteger();
            }
        }
        m_ColUnits.Add(unit);
    }
    for (int i = 0, n = m_ColUnits.Count(); i < n; ++i)
        if (Xe_GridUnit* unit = m_ColUnits.GetSafeItem(i)) unit->m_BaseSize = unit->m_Size;
    return 0;
}

// Makes one unit per sub-row of the body, each at the grid's row height: a body spanning two
// sub-rows gives two units.
LONG Xe_Grid::LoadRows(const Xe_DOMElemList&) {
    for (int i = 0, n = GetBodyRowSpans(); i < n; ++i) {
        Xe_GridUnit unit;
        unit.m_Size = unit.m_OrgSize = m_RowHeight;
        m_RowUnits.Add(unit);
    }
    return 0;
}

namespace {

// A fresh cell of a band: head cells are centred.
void StartCell(Xe_GridCell& cell, int head) {
    // Set before the attributes are applied, so that an explicit alignment replaces them. The 2 is
    // the code for center in the horizontal alignment words.
    cell.m_Align = head ? 2 : 0;
    cell.m_VAlign = 0;
    cell.m_SuppressAlign = 0;
}

// The sums are taken in 64 bits, since row 2147483647 plus a span of 1 would overflow an int. The
// limit is inclusive: row 1023 with span 1 ends at 1024 and is kept, with span 2 it is dropped.
bool WithinBand(const Xe_GridCell& cell) {
    return (int64_t)cell.m_Row + cell.m_RowSpan <= kMaxBandSubRows &&
           (int64_t)cell.m_Col + cell.m_ColSpan <= kMaxBandColumns;
}

} // namespace

LONG Xe_Grid::LoadCells(Xe_GridCellList& band, const Xe_DOMElemList& cells, int head) {
    auto applyAttributes = [&](Xe_GridCell& cell, const Xe_DOMElement& node) {
        for (int a = 0, count = node.GetAttrCount(); a < count; ++a)
            if (const Xe_NamedStr* attribute = node.GetAttrItem(a)) {
                const Xe_Variant value(attribute->Str());
                SetCellProp(&cell, attribute->Id(), &value, 0);
            }
        // Follows the attributes because the domain id is one of the cell's properties, and
        // because the rule's text and mask are meant to replace those set before. For head cells
        // only the text is taken over.
        ApplyDomainInfo(&cell, head);
    };

    for (int i = 0, n = cells.Count(); i < n; ++i) {
        const Xe_DOMElement* node = cells.GetItem(i);
        if (!IsTag(node, u"cell")) continue;
        Xe_GridCell cell;
        StartCell(cell, head);
        applyAttributes(cell, *node);
        if (cell.m_Row < 0 || cell.m_Col < 0) continue;
        // Spans are raised to 1 before the band check and before sub-cells are placed, as both
        // calculate with them.
        if (cell.m_RowSpan < 1) cell.m_RowSpan = 1;
        if (cell.m_ColSpan < 1) cell.m_ColSpan = 1;
        if (!WithinBand(cell)) continue;

        if (node->IsHaveChild()) {
            // Having children outweighs whatever kind of value the attributes set. Sub-cells set
            // earlier are dropped, so only those read below remain.
            cell.m_ValueKind = XE_GRID_VALUE_COMPOUND;
            cell.m_SubCells.Clear();
            const Xe_DOMElemList& children = *node->GetChildList();
            for (int k = 0, count = children.Count(); k < count; ++k) {
                const Xe_DOMElement* child = children.GetItem(k);
                if (!IsTag(child, u"cell")) continue;
                Xe_GridCell sub;
                StartCell(sub, head);
                applyAttributes(sub, *child);
                // Places inside the parent: outside it the sub-cell is dropped, over
                // its edge it is cut.
                if (sub.m_Row < 0 || sub.m_Row >= cell.m_RowSpan || sub.m_Col < 0 ||
                    sub.m_Col >= cell.m_ColSpan)
                    continue;
                if (sub.m_RowSpan < 1) sub.m_RowSpan = 1;
                if (sub.m_ColSpan < 1) sub.m_ColSpan = 1;
                // In a parent three columns wide, a sub-cell at column 2 with a span of 4 is cut
                // to 3 - 2 = 1. The place check above guarantees that at least 1 is left.
                if (sub.m_RowSpan > cell.m_RowSpan - sub.m_Row)
                    sub.m_RowSpan = cell.m_RowSpan - sub.m_Row;
                if (sub.m_ColSpan > cell.m_ColSpan - sub.m_Col)
                    sub.m_ColSpan = cell.m_ColSpan - sub.m_Col;
                // A sub-cell holds no sub-cells of its own.
                sub.m_SubCells.Clear();
                cell.m_SubCells.Add(sub);
            }
        }
        // Added last, when the spans and sub-cells are final.
        band.Add(cell);
    }
    return 0;
}

// ---- domain rules and bound columns

int Xe_Grid::ApplyDomainInfo(Xe_GridCell* cell, int textOnly) {
    // A domain pointer that is already set, including the XE_GRID_NODOMAIN mark, ends the method,
    // so a rule is applied once. Returns 1 only when the full rule was applied; the text-only case
    // returns 0.
    if (!cell || cell->m_pDomain || cell->m_DomainID.IsEmpty()) return 0;
    const Xe_DomainElement* rule =
        m_pContainer ? m_pContainer->GetDomainElement(cell->m_DomainID) : nullptr;
    if (!rule) {
        // Not looked up again until the domain id is set anew.
        cell->m_pDomain = XE_GRID_NODOMAIN;
        return 0;
    }
    cell->m_pDomain = rule;
    if (!rule->GetText().IsEmpty()) cell->m_Text = rule->GetText();
    if (textOnly) return 0;

    if (!rule->GetFormat().IsEmpty()) cell->m_DispInfo.SetMaskStr(rule->GetFormat());
    const int type = rule->GetType();
    if (type == Xe_DomainElement::TYPE_DATE)
        cell->m_DispInfo.SetDisplayType(20);
    else if (type == Xe_DomainElement::TYPE_CURRENCY)
        cell->m_DispInfo.SetDisplayType(21);
    // The rule chooses the editor only where the cell's edit type is 1; a cell with any other type
    // keeps it. Listed types are passed on unchanged, currency becomes 4, and the rest end as 1.
    if (cell->m_EditInfo.m_EditType == 1) {
        switch (type) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 16:
        case 32:
        case 48:
        case 64:
        case 80:
        case 96:
        case 112:
        case 128:
            cell->m_EditInfo.SetEditType(type);
            break;
        case Xe_DomainElement::TYPE_CURRENCY:
            cell->m_EditInfo.SetEditType(4);
            break;
        default:
            cell->m_EditInfo.SetEditType(1);
            break;
        }
    }
    // A limit or decimal count of 0 or less means the rule gives none, and the cell's own setting
    // stays.
    if (rule->GetLimit() > 0) cell->m_EditInfo.m_Limit = rule->GetLimit();
    if (rule->GetDecimal() > 0) cell->m_DispInfo.m_MaskDecimals = rule->GetDecimal();
    return 1;
}

// Refreshes each body cell's mark for whether its column exists in the bound dataset. Without a
// dataset every mark becomes 0.
LONG Xe_Grid::UpdateEditBindInfo() {
    Xe_Dataset* dataset = GetBindDataset();
    for (int i = 0, n = m_BodyCells.Count(); i < n; ++i) {
        const Xe_GridCell* seen = m_BodyCells.GetItem(i);
        if (!seen) continue;
        const int isBound =
            dataset && !seen->m_ColID.IsEmpty() && dataset->GetColIndex(seen->m_ColID) >= 0;
        // Cells are read through GetItem and fetched for writing only when the mark really
        // changes, so unchanged cells are not made the band's own for nothing.
        if (seen->m_EditInfo.m_ColBound == isBound) continue;
        if (Xe_GridCell* cell = m_BodyCells.GetSafeItem(i)) cell->m_EditInfo.m_ColBound = isBound;
    }
    return 0;
}

void Xe_Grid::SetCellStyle(Xe_GridCell* cell, const Xe_WString& name) {
    // The comparison respects case. Setting the same name again does no lookup and no redraw.
    if (!cell || xe_strcmp2W(name, cell->m_DispInfo.m_CellStyle) == 0) return;
    cell->m_DispInfo.m_CellStyle = name;
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    // Without the platform's globals the name is still kept, but the style pointer stays as it
    // was.
    if (!global) return;
    cell->m_DispInfo.m_pCellStyle = global->m_styleTemplates.Find(name);
    OnRedraw(1);
}

// ---- script members

LONG Xe_Grid::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    // On failure the error is reported, and neither the created state nor the window is touched.
    if (SetContents(value.ToString()) != 0)
        return Report(XE_GRID_ERR_SETVALUE, GetID(), Xe_WString(u"Contents"));
    if (m_Created == 0) m_Created = 1;
    if (GetRedraw()) m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    return 0;
}

LONG Xe_Grid::set_Format(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    if (xe_stricmp2W(id, m_FormatID) == 0) return 0;
    // Copied before m_FormatID is overwritten; the event below needs the previous id.
    const Xe_WString old = m_FormatID;
    // The id is kept even when no format has it: later contents that do load it.
    m_FormatID = id;
    LoadContents(id);
    // Without a window the change is complete here, and no event is fired.
    if (!m_Win.IsCreated()) return 0;

    if (m_Editable == 1) {
        // If no body cell of the new format has an edit type other than 0, editing is switched
        // off, as there is nothing left to edit.
        bool anyEditable = false;
        for (int i = 0, n = m_BodyCells.Count(); i < n && !anyEditable; ++i)
            anyEditable = m_BodyCells[i].m_EditInfo.m_EditType != 0;
        if (!anyEditable) m_EditOn = 0;
    }
    m_Win.m_SizeMaxInit = 0;
    m_Win.m_SizeMaxDone = 0;
    AdjustScrollCols();
    ResetGrid(1, 1);
    m_Win.ResetScrollPos(1, 0);
    if (GetRedraw()) m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 1, 1);

    // The handler gets the number 10, the old id and the new id, in that order. It is called last,
    // so it finds the new format in place.
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)10));
    args.Add(Xe_Variant(old));
    args.Add(Xe_Variant(id));
    FireEvent(XE_GRID_EVENT_FORMATCHANGED, &args, nullptr);
    return 0;
}

LONG Xe_Grid::method_SetFormat(const Xe_VariantList* args, Xe_Variant&) {
    if (!args || args->Count() < 1)
        return Report(XE_GRID_ERR_ARGUMENT, GetID(), Xe_WString(u"SetFormat"));
    const Xe_WString id = args->GetItemNN(0)->ToString();
    // Unlike set_Format, an id no format has returns -1 and is not remembered, and no event is
    // fired. An empty id or the current one does nothing.
    if (!id.IsEmpty() && xe_stricmp2W(id, m_FormatID) != 0) return LoadContents(id);
    return 0;
}

LONG Xe_Grid::method_CreateFormat(const Xe_VariantList*, Xe_Variant&) {
    return CreateFormat();
}
