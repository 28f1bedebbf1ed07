// Xe_ExprDataset: what a script sees of a dataset, as far as the expression engine
// needs it: the row position, the expression cursors, and the reads and writes of
// cells and totals that column names and aggregates make.
//
// The engine reaches the wrapped rows only through the dataset operations below.
// This base answers them as an unbound object does (no columns, no rows); the
// binding to the class library's datasets overrides them.
#pragma once

#include "Xe_ExprObject.h"

class Xe_Component;

class XE_SCRIPT_API Xe_ExprDataset : public Xe_ExprObject {
public:
    explicit Xe_ExprDataset(Xe_ExprObject* parent = nullptr) : Xe_ExprObject(parent) {}
    ~Xe_ExprDataset() override {}

    // ---- row position and expression cursors (view rows; -1 none)
    int GetRowPosition() const { return m_nRowPos; }
    virtual int SetRowPosition(int row) {
        m_nRowPos = row;
        return 1;
    }
    void SetCurRow(int current, int original, int rowIndex) {
        m_nCurRow = current;
        m_bOriginal = original;
        m_nRowIdx = rowIndex;
    }
    void SetRowIdx(int rowIndex) { m_nRowIdx = rowIndex; }
    int GetCurRow() const { return m_nCurRow; }
    int GetRowIdx() const { return m_nRowIdx; }
    int IsOriginalRow() const { return m_bOriginal; }
    void SetCurPivotCol(int current, int, int index) {
        m_nCurPivotCol = current;
        m_nPivotColIdx = index;
    }
    void SetPivotColIdx(int index) { m_nPivotColIdx = index; }
    int GetCurPivotCol() const { return m_nCurPivotCol; }
    int GetPivotColIdx() const { return m_nPivotColIdx; }

    // True when bound and the dataset has a column of that id.
    virtual int IsColumn(const Xe_WString& name);
    // Writes a cell; 1 when the cell holds the value afterwards, 0 when refused.
    virtual int SetColumn(int row, int column, const Xe_Variant* value,
                          const Xe_Component* component, int pivotIndex);

    // ---- the wrapped dataset's operations the engine calls
    virtual int HasDataset() const { return 0; }
    // -1 for an unknown column.
    virtual int DsGetColIndex(const Xe_WString& column) const;
    virtual int DsIsPivot() const { return 0; }
    // The cell at a view row; pivot index -1 for none.
    virtual void DsGetColumn(int row, int column, Xe_Variant& value, int pivotIndex) const;
    // The value in the original buffer of updated rows.
    virtual void DsGetOrgBuffColumn(int row, int column, Xe_Variant& value) const;
    // Subtotal level of a view row, 0 for a detail row.
    virtual int DsGetRowLevel(int row) const;
    // The stored row behind a view row (for a subtotal row the start of its range).
    virtual int DsGetRowIndex(int row) const;
    // 1 when subtotal rows stand before their group's rows.
    virtual int DsGetReverseSubSumStat() const { return 0; }
    // Totals over view rows [start, end).
    virtual int DsGetCount(int start, int end) const;
    virtual void DsGetSum(const Xe_WString& column, int start, int end, Xe_Variant& result,
                          int pivotIndex) const;
    virtual void DsGetMax(const Xe_WString& column, int start, int end, Xe_Variant& result,
                          int pivotIndex) const;
    virtual void DsGetMin(const Xe_WString& column, int start, int end, Xe_Variant& result,
                          int pivotIndex) const;
    virtual double DsGetAvg(const Xe_WString& column, int start, int end, int pivotIndex) const;

protected:
    int m_nRowPos = -1;
    int m_bOriginal = 0;
    int m_nCurRow = -1;
    int m_nRowIdx = -1;
    int m_nCurPivotCol = -1;
    int m_nPivotColIdx = -1;
};
