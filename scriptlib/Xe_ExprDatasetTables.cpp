// The dataset object's method and property tables, stored in the order of the
// case-insensitive name search, and the members that only read a dataset.
#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "scriptlib/Xe_ExprDatasetCalc.h"
#include "scriptlib/Xe_ExprPrivate.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeBaseLib/Xe_StrList.h"

#include <vector>

// Dispatches script calls by name to the handlers of a dataset object: CallMethod, GetProperty and
// SetProperty look the name up in two static tables and call the member pointer found there. A
// handler reads its arguments by position, puts its value in result and returns a status, so a
// status of 0 with result left alone is a possible outcome. The usual order inside a handler is to
// check m_pDataset and the argument count, then refuse logical datasets where the operation needs
// a physical one, then do the work. Handlers that change the dataset directly also set the current
// row where needed and raise the event that tells listeners.
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_ExprDataset::x)
// Getters share the handlers' signature, which lets one function serve as method and property
// alike: call_GetColCount stands behind the methods ColCount and GetColCount and behind the
// property colcount.
#define G(x) static_cast<Xe_Object::Xe_PropGetter>(&Xe_ExprDataset::x)
// Setters take the value as a const argument and have no result. In all three macros the
// static_cast makes the compiler reject a member whose signature does not fit the table's pointer
// type.
#define S(x) static_cast<Xe_Object::Xe_PropSetter>(&Xe_ExprDataset::x)

namespace {

// A new row belongs at its case-insensitive place, not at the end, because the name search relies
// on that order. Several names may share a handler: TotalSum and SumNF both run call_SumNF, and
// GetCurrow, GetRowPos and GetRowPosition all run call_GetRowPosition. The dispatch below uses
// only the handler pointer, so the numbers in a row do not stop a call with too few arguments; the
// handlers check their own counts.
const _EXPR_OBJMETHOD_INFO kMethods[] = {
    {u"AddColumn", M(call_AddColumn), 0, 1, 1, u"AddColumn(strColID[,strColType[,nColSize]])"},
    {u"AddConstColumn", M(call_AddConstColumn), 0, 2, 1, u"AddConstColumn(strColID,varVal)"},
    {u"AddLogicalColumn", M(call_addLogicalColumn), 0, 2, 1, u"AddLogicalColumn(strColID, strMapValue[,strColType[,nColSize]])"},
    {u"AddRow", M(call_AddRow), 0, 0, 1, u"AddRow()"},
    {u"AppendDataset", M(call_Append), 0, 1, 1, u"AppendDataset(objDataset)\nAppendDataset(strDataset)"},
    {u"AppendRow", M(call_AddRow), 0, 0, 1, u"AppendRow()"},
    {u"ApplyChange", M(call_ApplyChange), 0, 0, 0, u"ApplyChange()"},
    {u"Assign", M(call_Assign), 0, 0, 0, u"Assign(objDataset)\nAssign(strDataset)"},
    {u"Avg", M(call_Avg), 0, 1, 1, u"Avg(strColID[,nStart[,nCnt[,nPivotIndex]]]),Avg(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"AvgNF", M(call_AvgNF), 0, 1, 1, u"AvgNF(strColID[,nStart[,nCnt[,nPivotIndex]]]),AvgNF(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"CaseAvg", M(call_CaseAvg), 0, 2, 1, u"CaseAvg(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseAvgNF", M(call_CaseAvgNF), 0, 2, 1, u"CaseAvgNF(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseCount", M(call_CaseCount), 0, 1, 1, u"CaseCount(strCmpExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseCountNF", M(call_CaseCountNF), 0, 1, 1, u"CaseCountNF(strCmpExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseMax", M(call_CaseMax), 0, 2, 1, u"CaseMax(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseMaxNF", M(call_CaseMaxNF), 0, 2, 1, u"CaseMaxNF(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseMin", M(call_CaseMin), 0, 2, 1, u"CaseMin(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseMinNF", M(call_CaseMinNF), 0, 2, 1, u"CaseMinNF(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseSum", M(call_CaseSum), 0, 2, 1, u"CaseSum(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"CaseSumNF", M(call_CaseSumNF), 0, 2, 1, u"CaseSumNF(strCmpExpr,strValExpr[,nStart[,nCnt[,nPivotIndex[,bCountNull]]]])"},
    {u"Clear", M(call_Clear), 0, 0, 1, u"Clear()"},
    {u"ClearData", M(call_ClearData), 0, 0, 0, u"ClearData()"},
    {u"ClearSelect", M(call_ClearSelect), 0, 0, 1, u"ClearSelect()"},
    {u"ColCount", M(call_GetColCount), 0, 0, 1, u"ColCount()"},
    {u"ConstCount", M(call_GetConstCount), 0, 0, 1, u"ConstCount()"},
    {u"Copy", M(call_Copy), 0, 1, 1, u"Copy(objDataset)\nCopy(strDataset)"},
    {u"CopyColumn", M(call_CopyColumn), 0, 5, 1, u"CopyColumn(nRow,nCol,strDataset,nFromRow,nFromCol)"},
    {u"CopyF", M(call_CopyF), 0, 1, 1, u"CopyF(objDataset)\nCopyF(strDataset)"},
    {u"CopyRow", M(call_CopyRow), 0, 4, 1, u"CopyRow(nRow,strDataset,nFromRow,strColInfo)\nCopyRow(nRow,objDataset,nFromRow,strColInfo)"},
    {u"CopytoColumn", M(call_CopytoColumn), 0, 5, 1, u"CopyToColumn(nRow,nCol,strDataset,nToRow,nToCol)"},
    {u"CopytoRow", M(call_CopytoRow), 0, 4, 0, u"CopyToRow(nRow,strDataset,nToRow,strColInfo)\nCopyToRow(nRow,objDataset,nToRow,strColInfo)"},
    {u"Count", M(call_Count), 0, 0, 1, u"Count([nStart[,nCnt[,nPivotIndex]]])"},
    {u"CountNF", M(call_CountNF), 0, 0, 1, u"CountNF([nStart[,nCnt[,nPivotIndex]]])"},
    {u"DeleteAll", M(call_DeleteAll), 0, 0, 1, u"DeleteAll()"},
    {u"DeleteRow", M(call_DeleteRow), 0, 1, 1, u"DeleteRow(nRowIdx)"},
    {u"DeleteSelected", M(call_DeleteSelected), 0, 0, 1, u"DeleteSelected()"},
    {u"ExChangerow", M(call_ExChangeRow), 0, 2, 1, u"ExChangeRow(nRow1,nRow2)"},
    {u"Filter", M(call_Filter), 0, 1, 0, u"Filter(strFilterExpr)"},
    {u"FindRow", M(call_FindRow), 0, 2, 1, u"FindRow(strColID,strVal[,nStart[,nEnd]])"},
    {u"FindRowAs", M(call_FindRowAs), 0, 2, 1, u"FindRowAs(strColID,strVal[,nStart[,nEnd]])"},
    {u"FindRowNF", M(call_FindRowNF), 0, 2, 1, u"FindRowNF(strColID,strVal[,nStart[,nEnd]])"},
    {u"FindRowNFAs", M(call_FindRowNFAs), 0, 2, 1, u"FindRowNFAs(strColID,strVal[,nStart[,nEnd]])"},
    {u"GetColCount", M(call_GetColCount), 0, 0, 1, u"GetColCount()"},
    {u"GetColID", M(call_GetColID), 0, 1, 1, u"GetColID(nColIdx)"},
    {u"GetColIDxbyorder", M(call_GetColIdxbyOrder), 0, 1, 1, u"GetColIDXbyorder(nColIdx)"},
    {u"GetColIndex", M(call_GetColIndex), 0, 1, 1, u"GetColIndex(strColID)"},
    {u"GetColMapValue", M(call_GetColMapValue), 0, 1, 1, u"GetColMapValue(strColID)"},
    {u"GetColSize", M(call_GetColSize), 0, 1, 1, u"GetColSize(strColID)"},
    {u"GetColType", M(call_GetColType), 0, 1, 1, u"GetColType(strColID)"},
    {u"GetColumn", M(call_GetColumn), 0, 2, 1, u"GetColumn(nRow,nColIdx[,nPivotIndex])\nGetColumn(nRow,strColID[,nPivotIndex])"},
    {u"GetColumnNF", M(call_GetColumnNF), 0, 2, 1, u"GetColumnNF(nRow,nColIdx[,nPivotIndex])\nGetColumnNF(nRow,strColID[,nPivotIndex])"},
    {u"GetColumnSet", M(call_GetColumnSet), 0, 2, 1, u"GetColumnSet(nRow,nColIdx[,nPivotIndex])\nGetColumnSet(nRow,strColID[,nPivotIndex])"},
    {u"GetConstColID", M(call_GetConstColID), 0, 1, 1, u"GetConstColID(nConstIdx)"},
    {u"GetConstColumn", M(call_GetConstColumn), 0, 1, 1, u"GetConstColumn(nColIdx)\nGetConstColumn(strColID)"},
    {u"GetConstCount", M(call_GetConstCount), 0, 0, 1, u"GetConstCount()"},
    {u"GetCount", M(call_GetRowCount), 0, 0, 1, u"GetCount()"},
    {u"GetCountNF", M(call_GetRowCountNF), 0, 0, 1, u"GetCountNF()"},
    {u"GetCurrow", M(call_GetRowPosition), 0, 0, 1, u"GetCurrow()"},
    {u"GetDelColumn", M(call_GetDelColumn), 0, 2, 1, u"GetDelColumn(nRow,nColIdx)\nGetDelColumn(nRow,strColID)"},
    {u"GetDelRowCount", M(call_GetDelRowCount), 0, 0, 1, u"GetDelRowCount()"},
    {u"GetFirstrow", M(call_GetFirstRow), 0, 0, 1, u"GetFirstrow()"},
    {u"GetID", M(call_GetID), 0, 0, 1, u"GetID()"},
    {u"GetLastrow", M(call_GetLastRow), 0, 0, 1, u"GetLastRow()"},
    {u"GetNextrow", M(call_GetNextRow), 0, 0, 1, u"GetNextRow()"},
    {u"GetOrgBuffColumn", M(call_GetOrgBuffColumn), 0, 2, 1, u"GetOrgBuffColumn(nRow,nColIdx)\nGetOrgBuffColumn(nRow,strColID)"},
    {u"GetOrgBuffCount", M(call_GetOrgBuffCount), 0, 0, 1, u"GetOrgBuffCount()"},
    {u"GetOrgBuffType", M(call_GetOrgBuffType), 0, 1, 1, u"GetOrgBuffType(nRow)"},
    {u"GetOrgColumn", M(call_GetOrgColumn), 0, 2, 1, u"GetOrgColumn(nRow,nColIdx)\nGetOrgColumn(nRow,strColID)"},
    {u"GetOrgColumnNF", M(call_GetOrgColumnNF), 0, 2, 1, u"GetOrgColumnNF(nRow,nColIdx)\nGetOrgColumnNF(nRow,strColID)"},
    {u"GetPivotCount", M(call_GetPivotColCount), 0, 0, 1, u"GetPivotCount()"},
    {u"GetPivotIndex", M(call_GetPivotColPosition), 0, 0, 1, u"GetPivotIndex()"},
    {u"GetPrevrow", M(call_GetPrevRow), 0, 0, 1, u"GetPrevRow()"},
    {u"GetRangeCount", M(call_GetRangeCount), 0, 1, 1, u"GetRangeCount(nRow)"},
    {u"GetRangeStart", M(call_GetRangeStart), 0, 1, 1, u"GetRangeStart(nRow)"},
    {u"GetRowCount", M(call_GetRowCount), 0, 0, 1, u"GetRowCount()"},
    {u"GetRowCountNF", M(call_GetRowCountNF), 0, 0, 1, u"GetRowCountNF()"},
    {u"GetRowIndexNF", M(call_GetRowIndexNF), 0, 0, 1, u"GetRowIndexNF(nRow)"},
    {u"GetRowLevel", M(call_GetRowLevel), 0, 1, 1, u"GetRowlevel(nRow)"},
    {u"GetRowPos", M(call_GetRowPosition), 0, 0, 1, u"GetRowPos()"},
    {u"GetRowPosition", M(call_GetRowPosition), 0, 0, 1, u"GetRowPosition()"},
    {u"GetRowType", M(call_GetRowType), 0, 1, 1, u"GetRowType(nRow)"},
    {u"GetRowTypeNF", M(call_GetRowTypeNF), 0, 1, 1, u"GetRowTypeNF(nRow)"},
    {u"GetSelect", M(call_GetSelect), 0, 1, 1, u"GetSelect(nRow)"},
    {u"GetTotalRowCount", M(call_GetRowCountNF), 0, 0, 1, u"GetTotalRowCount()"},
    {u"GetTotalRowType", M(call_GetRowTypeNF), 0, 1, 1, u"GetTotalRowType(nRow)"},
    {u"GetUpdate", M(call_GetUpdateFlag), 0, 0, 1, u"GetUpdate()"},
    {u"ID", M(call_GetID), 0, 0, 1, u"ID()"},
    {u"InsertRow", M(call_InsertRow), 0, 1, 1, u"InsertRow(nRow)"},
    {u"LoadCSV", M(call_LoadCSV), 0, 1, 1, u"LoadCSV(csvData[,bClear])"},
    {u"LoadXML", M(call_LoadXML), 0, 1, 1, u"LoadXML(xmlData[,bClear[,bBinary]])"},
    {u"Lookup", M(call_Lookup), 0, 3, 1, u"LookUp(strColID,strCmpVal,strOutputColID)"},
    {u"Max", M(call_Max), 0, 1, 1, u"Max(strColID[,nStart[,nCnt[,nPivotIndex]]]),Max(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"MaxNF", M(call_MaxNF), 0, 1, 1, u"MaxNF(strColID[,nStart[,nCnt[,nPivotIndex]]]),MaxNF(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"Merge", M(call_Merge), 0, 1, 1, u"Merge(objDataset)\nMerge(strDataset)"},
    {u"Min", M(call_Min), 0, 1, 1, u"Min(strColID[,nStart[,nCnt[,nPivotIndex]]]),Min(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"MinNF", M(call_MinNF), 0, 1, 1, u"MinNF(strColID[,nStart[,nCnt[,nPivotIndex]]]),MinNF(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"ModifyKeyStat", M(call_ModifyKeyStat), 0, 3, 1, u"ModifyKeyStat(nCallType,nKeyType,strColID[,bAscending,nSubSumType])"},
    {u"MoveRow", M(call_MoveRow), 0, 1, 1, u"MoveRow(nOldRow,nNewRow)"},
    {u"OrgBuffCount", M(call_GetOrgBuffCount), 0, 0, 1, u"OrgBuffCount()"},
    {u"PivotAvg", M(call_PivotColAvgNN), 0, 2, 1, u"PivotAvg(strColID,nPivotRow[,nStart[,nCnt]])\nPivotAvg(nColIdx,nPivotRow[,nStart[,nCnt]])"},
    {u"PivotCount", M(call_PivotColCountNN), 0, 2, 1, u"PivotCount(strColID,nPivotRow[,nStart[,nCnt]])\nPivotCount(strColID,nPivotRow[,nStart[,nCnt]])"},
    {u"PivotMax", M(call_PivotColMax), 0, 2, 1, u"PivotMax(strColID,nPivotRow[,nStart[,nCnt]])\nPivotMax(nColIdx,nPivotRow[,nStart[,nCnt]])"},
    {u"PivotMin", M(call_PivotColMin), 0, 2, 1, u"PivotMin(strColID,nPivotRow[,nStart[,nCnt]])\nPivotMin(nColIdx,nPivotRow[,nStart[,nCnt]])"},
    {u"PivotSum", M(call_PivotColSum), 0, 2, 1, u"PivotSum(strColID,nPivotRow[,nStart[,nCnt]])\nPivotSum(nColIdx,nPivotRow[,nStart[,nCnt]])"},
    {u"RecalcFilter", M(call_RecalcFilter), 0, 0, 0, u"RecalcFilter()"},
    {u"RecalcGroup", M(call_RecalcGroup), 0, 0, 0, u"RecalcGroup()"},
    {u"RecalcPivot", M(call_RecalcPivot), 0, 0, 0, u"RecalcPivot()"},
    {u"Reset", M(call_Reset), 0, 0, 0, u"Reset()"},
    {u"RowCount", M(call_GetRowCount), 0, 0, 1, u"RowCount()"},
    {u"RowCountNF", M(call_GetRowCountNF), 0, 0, 1, u"RowCountNF()"},
    {u"SaveBIN", M(call_SaveBIN), 0, 0, 1, u"SaveBIN([strID[,strSaveType]])"},
    {u"SaveCSV", M(call_SaveCSV), 0, 0, 1, u"SaveCSV([strID[,strSaveType]])"},
    {u"SaveXML", M(call_SaveXML), 0, 0, 1, u"SaveXML([strID[,strSaveType[,bHeader]]])"},
    {u"SearchRow", M(call_SearchRow), 0, 1, 1, u"SearchRow(strCmpExpr[,nStart[,nEnd]])"},
    {u"SearchRowNF", M(call_SearchRowNF), 0, 1, 1, u"SearchRowNF(strCmpExpr[,nStart])"},
    {u"SelectRow", M(call_SelectRow), 0, 1, 1, u"SelectRow(nRow[,bCheck])"},
    {u"SetColumn", M(call_SetColumn), 0, 3, 1, u"SetColumn(nRow,nColIdx,varVal)\nSetColumn(nRow,strColID,varVal)"},
    {u"SetColumnNF", M(call_SetColumnNF), 0, 3, 1, u"SetColumnNF(nRow,nColIdx,varVal)\nSetColumnNF(nRow,strColID,varVal)"},
    {u"SetConstColumn", M(call_SetConstColumn), 0, 2, 1, u"SetConstColumn(nColIdx,varVal)\nSetConstColumn(strColID,varVal)"},
    {u"SetRowType", M(call_SetRowType), 0, 2, 1, u"SetRowType(nRow,strType)"},
    {u"SetTotalColumn", M(call_SetColumnNF), 0, 3, 1, u"SetTotalColumn(nRow,nColIdx,varVal)\nSetTotalColumn(nRow,strColID,varVal)"},
    {u"SetUpdate", M(call_SetUpdateMode), 0, 1, 1, u"SetUpdate(bFlag)"},
    {u"Sort", M(call_Sort), 0, 1, 1, u"Sort(strColList[,bFlag[,bBigNull[,bGroupKey]]])"},
    {u"Sum", M(call_Sum), 0, 1, 1, u"Sum(strColID[,nStart[,nCnt[,nPivotIndex]]]),Sum(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"SumNF", M(call_SumNF), 0, 1, 1, u"SumNF(strColID[,nStart[,nCnt[,nPivotIndex]]]),SumNF(strExpr[,nStart[,nCnt[,nPivotIndex]]])"},
    {u"TotalAvg", M(call_AvgNF), 0, 1, 1, u"TotalAvg(strColID[,nStart[,nCnt]]),TotalAvg(strExpr[,nStart[,nCnt]])"},
    {u"TotalCaseAvg", M(call_CaseAvgNF), 0, 2, 1, u"TotalCaseAvg(strCmpExpr,strValExpr[,nStart[,nCnt]])"},
    {u"TotalCaseCount", M(call_CaseCountNF), 0, 1, 1, u"TotalCaseCount(strCmpExpr[,nStart[,nCnt]])"},
    {u"TotalCaseMax", M(call_CaseMaxNF), 0, 2, 1, u"TotalCaseMax(strCmpExpr,strValExpr[,nStart[,nCnt]])"},
    {u"TotalCaseMin", M(call_CaseMinNF), 0, 2, 1, u"TotalCaseMin(strCmpExpr,strValExpr[,nStart[,nCnt]])"},
    {u"TotalCaseSum", M(call_CaseSumNF), 0, 2, 1, u"TotalCaseSum(strCmpExpr,strValExpr[,start[,cnt]])"},
    {u"TotalCount", M(call_CountNF), 0, 0, 1, u"TotalCount(strColID)"},
    {u"TotalMax", M(call_MaxNF), 0, 1, 1, u"TotalMax(strColID[,nStart[,nCnt]]),TotalMax(strExpr[,nStart[,nCnt]])"},
    {u"TotalMin", M(call_MinNF), 0, 1, 1, u"TotalMin(strColID[,nStart[,nCnt]]),TotalMin(strExpr[,nStart[,nCnt]])"},
    {u"TotalRowCount", M(call_GetRowCountNF), 0, 0, 1, u"TotalRowCount()"},
    {u"TotalSum", M(call_SumNF), 0, 1, 1, u"TotalSum(strColID[,nStart[,nCnt]]),TotalSum(strExpr[,nStart[,nCnt]])"},
    {u"UnFilter", M(call_UnFilter), 0, 0, 1, u"UnFilter()"},
};

// A null setter makes a property read-only: SetProperty then answers -1, just as it does for an
// unknown name. Only row, rowpos and rowposition can be written, and all three go to
// set_RowPosition. The names follow the same sorted order as the methods. Note that count runs
// call_Count while rowcount runs call_GetRowCount.
const _EXPR_SIMPLEPROP_INFO kProps[] = {
    {u"colcount", G(call_GetColCount), nullptr, 0, u"colcount"},
    {u"constcount", G(call_GetConstCount), nullptr, 0, u"constcount"},
    {u"count", G(call_Count), nullptr, 0, u"count"},
    {u"currow", G(call_GetRowPosition), nullptr, 0, u"currow"},
    {u"firstrow", G(call_GetFirstRow), nullptr, 0, u"firstrow"},
    {u"id", G(call_GetID), nullptr, 0, u"id"},
    {u"lastrow", G(call_GetLastRow), nullptr, 0, u"lastrow"},
    {u"nextrow", G(call_GetNextRow), nullptr, 0, u"nextrow"},
    {u"pivotindex", G(call_GetPivotColPosition), nullptr, 0, u"pivotindex"},
    {u"pivotindexcount", G(call_GetPivotColCount), nullptr, 0, u"pivotcount"},
    {u"prevrow", G(call_GetPrevRow), nullptr, 0, u"prevrow"},
    {u"row", G(call_GetRowPosition), S(set_RowPosition), 0, u"row"},
    {u"rowcount", G(call_GetRowCount), nullptr, 0, u"rowcount"},
    {u"rowlevel", G(call_GetCurRowLevel), nullptr, 0, u"rowlevel"},
    {u"rowpos", G(call_GetRowPosition), S(set_RowPosition), 0, u"rowpos"},
    {u"rowposition", G(call_GetRowPosition), S(set_RowPosition), 0, u"rowposition"},
};

// Both counts come from the arrays themselves, so the searches cannot run past the end when rows
// are added or removed.
constexpr int kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]);
constexpr int kPropCount = sizeof(kProps) / sizeof(kProps[0]);
// Adding or dropping a table row stops the build until the number here is changed too, which
// catches a row lost or doubled by accident.
static_assert(kMethodCount == 137 && kPropCount == 16);

// Short local names for the shared argument helpers; the handlers and macros below read their
// arguments through these two.
int ArgCount(const Xe_VariantList* args) { return XeDsArgCount(args); }
const Xe_Variant& Arg(const Xe_VariantList* args, int i) { return XeDsArg(args, i); }

// Decides how a column argument is read: a number is a column index, anything else is turned into
// text and taken as a column id. The number 2 therefore means index 2, while the string "2" means
// the column whose id is "2".
bool IsIndexArg(const Xe_Variant& v) { return v.vt == XE_VAR_INTEGER || v.vt == XE_VAR_DECIMAL; }

} // namespace

// ---------------------------------------------------------------- lookups

int Xe_ExprDataset::GetDSetMethodCount() { return kMethodCount; }
// Hands out the static array itself, to be read together with GetDSetMethodCount; it has no end
// marker to stop at.
const _EXPR_OBJMETHOD_INFO* Xe_ExprDataset::GetDSetMethodMap() { return kMethods; }
int Xe_ExprDataset::GetDSetPropCount() { return kPropCount; }
const _EXPR_SIMPLEPROP_INFO* Xe_ExprDataset::GetDSetPropMap() { return kProps; }

// Gives nullptr for an unknown name, which the callers turn into their own failure value. The
// pointer is only usable on an Xe_ExprDataset, since the table stores this class's members cast to
// the general handler type.
Xe_Object::Xe_MethodFunc Xe_ExprDataset::GetDSetMethodFunc(const WCHAR* name) {
    const int i = FindObjMethodFuncIdx(kMethods, kMethodCount, name);
    return i >= 0 ? kMethods[i].method : nullptr;
}

// Points into the static table, so the row stays valid for the whole run and must not be freed.
// The getter and setter lookups below both go through here, which keeps them in agreement on which
// names exist.
const _EXPR_SIMPLEPROP_INFO* Xe_ExprDataset::GetDSetPropFuncInfo(const WCHAR* name) {
    const int i = FindSimplePropFuncIdx(kProps, kPropCount, name);
    return i >= 0 ? &kProps[i] : nullptr;
}

Xe_Object::Xe_PropGetter Xe_ExprDataset::GetDSetGetPropFunc(const WCHAR* name) {
    const _EXPR_SIMPLEPROP_INFO* row = GetDSetPropFuncInfo(name);
    return row ? row->getter : nullptr;
}

// Null has two meanings here: the name is unknown, or the property exists but is read-only. A
// caller that must tell them apart needs GetDSetPropFuncInfo or GetPropertyInfo.
Xe_Object::Xe_PropSetter Xe_ExprDataset::GetDSetSetPropFunc(const WCHAR* name) {
    const _EXPR_SIMPLEPROP_INFO* row = GetDSetPropFuncInfo(name);
    return row ? row->setter : nullptr;
}

// Answers -1 both when no dataset is attached and when the name is unknown, and leaves result
// alone in both cases. Otherwise the getter's own status is passed on.
LONG Xe_ExprDataset::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                 Xe_Variant& result) {
    if (!m_pDataset) return -1;
    Xe_PropGetter g = GetDSetGetPropFunc(name);
    if (!g) return -1;
    return (this->*g)(args, result);
}

// A read-only property ends at the same -1 as an unknown one, because its table row carries a null
// setter.
LONG Xe_ExprDataset::SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                 const Xe_Variant& value) {
    if (!m_pDataset) return -1;
    Xe_PropSetter s = GetDSetSetPropFunc(name);
    if (!s) return -1;
    return (this->*s)(args, value);
}

// The dataset is tested before the name, so a call by name never reaches a handler without a
// dataset. Handlers still test m_pDataset themselves, because GetMethodInfo and GetPropertyInfo
// give out the pointers without that check.
LONG Xe_ExprDataset::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                Xe_Variant& result) {
    if (!m_pDataset) return -1;
    Xe_MethodFunc m = GetDSetMethodFunc(name);
    if (!m) return -1;
    return (this->*m)(args, result);
}

// Returns 1 when the name is found and 0 when not. On 0 the output arguments keep their old
// values; on 1 the setter may still be null, so a caller must test it before use. The int
// reference is never written.
int Xe_ExprDataset::GetPropertyInfo(const Xe_WString& name, int&, Xe_PropGetter& getter,
                                    Xe_PropSetter& setter) {
    const _EXPR_SIMPLEPROP_INFO* row = GetDSetPropFuncInfo(name);
    if (!row) return 0;
    getter = row->getter;
    setter = row->setter;
    return 1;
}

// Method is only assigned on success, so a caller can keep a default in it. No dataset needs to be
// attached for the lookup to work.
int Xe_ExprDataset::GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) {
    Xe_MethodFunc m = GetDSetMethodFunc(name);
    if (!m) return 0;
    method = m;
    return 1;
}

// Guards operations that a logical dataset cannot take. It gives 0 when the call may go on and
// otherwise reports the member as "AddRow()" through OnSystemError and returns the error code for
// the handler to pass on. A missing dataset also gives 0, so this check does not replace the test
// of m_pDataset, which has to come first.
LONG Xe_ExprDataset::RefuseLogical(const WCHAR* member) {
    if (!m_pDataset || !m_pDataset->IsLogical()) return 0;
    Xe_WString text(member);
    text += u"()";
    Xe_Result r;
    r.AddMsg(XE_ERR_DS_LOGICAL, __FILE__, __LINE__, (const WCHAR*)text, (const WCHAR*)nullptr);
    // The message goes out here once, so handlers only have to return the code and must not report
    // it again.
    OnSystemError(r);
    return XE_ERR_DS_LOGICAL;
}

// ---------------------------------------------------------------- identity, counts, positions

#define XE_DS_IMPL(name) LONG Xe_ExprDataset::name(const Xe_VariantList* args, Xe_Variant& result)
// Returns from the surrounding handler when the dataset is missing or fewer than n arguments came,
// before result is touched. It expands to a bare if and expects the names m_pDataset, args and
// ArgCount, so use it as a statement of its own and never directly in front of an else.
#define XE_DS_NEED(n) \
    if (!m_pDataset || ArgCount(args) < (n)) return XE_ERR_SCRIPT_ARGUMENT
// Leaves the handler with the error code when the dataset is logical. Place it after the null
// check, since the code following it dereferences m_pDataset and RefuseLogical lets a missing
// dataset pass.
#define XE_DS_PHYSICAL(text) \
    if (LONG refused = RefuseLogical(text)) return refused

// Clears result when there is no dataset, so the script sees an emptied value and not whatever the
// variable held before.
XE_DS_IMPL(call_GetID) {
    (void)args;
    if (!m_pDataset) result.Clear();
    else result = m_pDataset->m_strId;
    return 0;
}

// Without a dataset the count is 0 and the status is still success; the other plain counters
// follow the same rule.
XE_DS_IMPL(call_GetColCount) {
    (void)args;
    result = (LONG)(m_pDataset ? m_pDataset->GetColCount() : 0);
    return 0;
}

XE_DS_IMPL(call_GetConstCount) {
    (void)args;
    result = (LONG)(m_pDataset ? m_pDataset->GetConstCount() : 0);
    return 0;
}

// A pivoted dataset keeps its own position beside the ordinary one, and the script sees whichever
// applies now. Without a dataset the answer is -1.
XE_DS_IMPL(call_GetRowPosition) {
    (void)args;
    if (!m_pDataset) result = (LONG)-1;
    else result = (LONG)(m_pDataset->IsPivot() ? m_nPivotRowPos : m_nRowPos);
    return 0;
}

// On a pivoted dataset both positions are moved, the pivot one first, so the ordinary position
// follows along and is not stale once the pivot is gone. Without a dataset the write is ignored
// and still counts as success.
LONG Xe_ExprDataset::set_RowPosition(const Xe_VariantList*, const Xe_Variant& value) {
    if (!m_pDataset) return 0;
    const int row = value.ToInteger();
    if (m_pDataset->IsPivot()) SetPivotRowPosition(row);
    SetRowPosition(row);
    return 0;
}

// The method form of the property setter: it moves the same two positions but also hands back what
// SetRowPosition returned. A call without arguments moves nothing and answers 0.
XE_DS_IMPL(call_SetRowPosition) {
    if (!m_pDataset) return 0;
    if (ArgCount(args) < 1) {
        result = (LONG)0;
        return 0;
    }
    const int row = Arg(args, 0).ToInteger();
    if (m_pDataset->IsPivot()) SetPivotRowPosition(row);
    result = (LONG)SetRowPosition(row);
    return 0;
}

// A position of -1 means no current row, and its level is reported as 0 without asking the
// dataset. The ordinary position is used here even when the dataset is pivoted.
XE_DS_IMPL(call_GetCurRowLevel) {
    (void)args;
    result = (LONG)(m_pDataset && m_nRowPos != -1 ? m_pDataset->GetRowLevel(m_nRowPos) : 0);
    return 0;
}

// Only reports a row and does not move the position. From row 5 the answer is 4; row 0 stays at 0,
// and a position at or past the row count also gives 0.
XE_DS_IMPL(call_GetPrevRow) {
    (void)args;
    LONG v = 0;
    if (m_pDataset && m_nRowPos < m_pDataset->GetRowCount() && m_nRowPos != 0) v = m_nRowPos - 1;
    result = v;
    return 0;
}

// Reports the following row without moving there, and stops at the last one: with 5 rows, position
// 2 gives 3 and position 4 gives 4. An empty dataset gives -1, because n - 1 is then -1.
XE_DS_IMPL(call_GetNextRow) {
    (void)args;
    LONG v = 0;
    if (m_pDataset) {
        const int n = m_pDataset->GetRowCount();
        v = m_nRowPos < n - 1 ? m_nRowPos + 1 : n - 1;
    }
    result = v;
    return 0;
}

// An empty dataset gives -1, the mark for no row, so a script can test the answer before it reads.
// A missing dataset gives 0.
XE_DS_IMPL(call_GetFirstRow) {
    (void)args;
    result = (LONG)(m_pDataset && m_pDataset->GetRowCount() <= 0 ? -1 : 0);
    return 0;
}

// The row count less one, which turns into -1 by itself when there are no rows.
XE_DS_IMPL(call_GetLastRow) {
    (void)args;
    result = (LONG)(m_pDataset ? m_pDataset->GetRowCount() - 1 : 0);
    return 0;
}

XE_DS_IMPL(call_GetRowCount) {
    (void)args;
    result = (LONG)(m_pDataset ? m_pDataset->GetRowCount() : 0);
    return 0;
}

// Pivoting swaps the source of the number: the pivot table's row count is used then, and the
// dataset's own NF count otherwise.
XE_DS_IMPL(call_GetRowCountNF) {
    (void)args;
    LONG v = 0;
    if (m_pDataset)
        v = m_pDataset->IsPivot() ? m_pDataset->GetPivotTableRowCount() : m_pDataset->GetRowCountNF();
    result = v;
    return 0;
}

// Gives -1 without a dataset; otherwise the dataset's GetRowIndex answers for the row passed in.
XE_DS_IMPL(call_GetRowIndexNF) {
    result = (LONG)(m_pDataset ? m_pDataset->GetRowIndex(Arg(args, 0).ToInteger()) : -1);
    return 0;
}

// A missing dataset is answered with 0 and success, ahead of the logical check, while a logical
// dataset is an error. The two cases must stay in this order, as the last step dereferences the
// dataset.
XE_DS_IMPL(call_GetOrgBuffCount) {
    if (!m_pDataset) {
        result = (LONG)0;
        return 0;
    }
    (void)args;
    XE_DS_PHYSICAL(u"GetOrgBuffCount");
    result = (LONG)m_pDataset->GetOrgBuffCount();
    return 0;
}

XE_DS_IMPL(call_GetDelRowCount) {
    if (!m_pDataset) {
        result = (LONG)0;
        return 0;
    }
    (void)args;
    XE_DS_PHYSICAL(u"GetDelRowCount");
    result = (LONG)m_pDataset->GetDelRowCount();
    return 0;
}

// Tells whether there is anything to save: 1 when at least one row was deleted or updated, else 0.
// It does not return the mode that SetUpdate sets, although scripts call it GetUpdate. A null
// argument list is an error here, unlike in the counters above.
XE_DS_IMPL(call_GetUpdateFlag) {
    if (!m_pDataset || !args) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"GetUpdateFlag");
    result = (LONG)(m_pDataset->GetDelRowCount() > 0 || m_pDataset->GetUpdateRowCount() > 0);
    return 0;
}

// The pivot column position is kept by this object and not by the dataset, so it is read from the
// member; -1 stands for no dataset.
XE_DS_IMPL(call_GetPivotColPosition) {
    (void)args;
    result = (LONG)(m_pDataset ? m_nPivotColPos : -1);
    return 0;
}

XE_DS_IMPL(call_GetPivotColCount) {
    (void)args;
    result = (LONG)(m_pDataset ? m_pDataset->GetPivotTableColCount() : 0);
    return 0;
}

// ---------------------------------------------------------------- rows and columns

XE_DS_IMPL(call_GetRowType) {
    XE_DS_NEED(1);
    XE_DS_PHYSICAL(u"GetRowType");
    result = XeRowTypeWord(m_pDataset->GetRowType(Arg(args, 0).ToInteger()));
    return 0;
}

// Same answer form as GetRowType, but the row number counts in the NF numbering, so one number may
// name different rows in the two calls.
XE_DS_IMPL(call_GetRowTypeNF) {
    XE_DS_NEED(1);
    XE_DS_PHYSICAL(u"GetRowTypeNF");
    result = XeRowTypeWord(m_pDataset->GetRowTypeNF(Arg(args, 0).ToInteger()));
    return 0;
}

// Here the row number counts within the original buffer, so its valid range is given by
// GetOrgBuffCount and not by GetRowCount.
XE_DS_IMPL(call_GetOrgBuffType) {
    XE_DS_NEED(1);
    XE_DS_PHYSICAL(u"GetOrgBuffType");
    result = XeRowTypeWord(m_pDataset->GetOrgBuffType(Arg(args, 0).ToInteger()));
    return 0;
}

XE_DS_IMPL(call_GetRowLevel) {
    XE_DS_NEED(1);
    result = (LONG)m_pDataset->GetRowLevel(Arg(args, 0).ToInteger());
    return 0;
}

// Finds where the group of a row begins. A row of level 0 is its own start, so row 3 gives 3; a
// row with a higher level is a subtotal, and its GetRowIndex supplies the other end of the group.
// A row outside 0 to count - 1 gives -1.
XE_DS_IMPL(call_GetRangeStart) {
    XE_DS_NEED(1);
    const int row = Arg(args, 0).ToInteger();
    LONG v = -1;
    if (row >= 0 && row < m_pDataset->GetRowCount())
        v = m_pDataset->GetRowLevel(row) > 0 ? m_pDataset->GetRowIndex(row) : row;
    result = v;
    return 0;
}

// Counts the rows that a subtotal row covers. A plain row counts as 1 and a row out of range as 0;
// for a subtotal the span runs between the row and its GetRowIndex.
XE_DS_IMPL(call_GetRangeCount) {
    XE_DS_NEED(1);
    const int row = Arg(args, 0).ToInteger();
    LONG v = 0;
    if (row >= 0 && row < m_pDataset->GetRowCount()) {
        // The side on which the group lies depends on the subtotal order. In the usual order a
        // subtotal at row 5 with index 2 asks for GetCount(2, 5), the rows ahead of it. In reverse
        // order a subtotal at row 2 with index 5 asks for GetCount(3, 6), the rows after it; the
        // added ones step over the subtotal and take in the last row.
        if (m_pDataset->GetRowLevel(row) <= 0) v = 1;
        else if (m_pDataset->GetReverseSubSumStat() == 1)
            v = m_pDataset->GetCount(row + 1, m_pDataset->GetRowIndex(row) + 1);
        else v = m_pDataset->GetCount(m_pDataset->GetRowIndex(row), row);
    }
    result = v;
    return 0;
}

// Reading the mark is allowed on logical datasets as well, which matches SelectRow and
// ClearSelect.
XE_DS_IMPL(call_GetSelect) {
    XE_DS_NEED(1);
    result = (LONG)m_pDataset->GetSelect(Arg(args, 0).ToInteger());
    return 0;
}

// Negative indexes are answered here with a cleared result; an index past the last column is
// passed on for the dataset to decide.
XE_DS_IMPL(call_GetColID) {
    XE_DS_NEED(1);
    const int i = Arg(args, 0).ToInteger();
    if (i < 0) result.Clear();
    else result = m_pDataset->GetColID(i);
    return 0;
}

XE_DS_IMPL(call_GetConstColID) {
    XE_DS_NEED(1);
    const int i = Arg(args, 0).ToInteger();
    if (i < 0) result.Clear();
    else result = m_pDataset->GetConstColID(i);
    return 0;
}

// Translates a place in the column order into a column index. A negative place clears result and
// does not give -1, so a script should not test for -1 in that case.
XE_DS_IMPL(call_GetColIdxbyOrder) {
    XE_DS_NEED(1);
    const int i = Arg(args, 0).ToInteger();
    if (i < 0) result.Clear();
    else result = (LONG)m_pDataset->GetColIdxByOrder(i);
    return 0;
}

// An empty id is answered with -1 straight away and never reaches the column search.
XE_DS_IMPL(call_GetColIndex) {
    XE_DS_NEED(1);
    const Xe_WString id = Arg(args, 0).ToString();
    result = (LONG)(id.IsEmpty() ? -1 : m_pDataset->GetColIndex((const WCHAR*)id));
    return 0;
}

// Only normal columns have a size of their own. Their indexes lie below GetNormalCount, so a
// constant column or an unknown id leaves result as it came in, while an empty id gives -1.
XE_DS_IMPL(call_GetColSize) {
    XE_DS_NEED(1);
    const Xe_WString id = Arg(args, 0).ToString();
    if (id.IsEmpty()) {
        result = (LONG)-1;
        return 0;
    }
    const int i = m_pDataset->GetColIndex((const WCHAR*)id);
    if (i >= 0 && i < m_pDataset->GetNormalCount())
        if (const Xe_ColInfo* c = m_pDataset->GetColInfo(i)) result = (LONG)c->GetSize();
    return 0;
}

// Works for both kinds of column. With 4 normal columns, indexes 0 to 3 take the type from the
// column's definition, and an index of 4 or more is a constant column whose type is that of the
// value it holds. An unknown or empty id leaves result unset.
XE_DS_IMPL(call_GetColType) {
    XE_DS_NEED(1);
    const Xe_WString id = Arg(args, 0).ToString();
    if (id.IsEmpty()) return 0;
    const int i = m_pDataset->GetColIndex((const WCHAR*)id);
    if (i < 0) return 0;
    if (i < m_pDataset->GetNormalCount()) {
        if (const Xe_ColInfo* c = m_pDataset->GetColInfo(i))
            result = Xe_ColList::GetTypeStr(c->GetType());
    } else if (const Xe_Variant* v = m_pDataset->GetConstColumn((const WCHAR*)id)) {
        result = v->GetTypeString();
    }
    return 0;
}

// Constant columns and unknown ids clear result, but an empty id returns earlier and leaves it
// untouched.
XE_DS_IMPL(call_GetColMapValue) {
    XE_DS_NEED(1);
    XE_DS_PHYSICAL(u"GetColMapValue");
    const Xe_WString id = Arg(args, 0).ToString();
    if (id.IsEmpty()) return 0;
    const int i = m_pDataset->GetColIndex((const WCHAR*)id);
    // Two tests are needed before the definition is read: -1 means not found, and an index from
    // GetNormalCount upward belongs to a constant.
    const Xe_ColInfo* c =
        i >= 0 && i < m_pDataset->GetNormalCount() ? m_pDataset->GetColInfo(i) : nullptr;
    if (c) result = c->m_strMapValue;
    else result.Clear();
    return 0;
}

// ---------------------------------------------------------------- cells

XE_DS_IMPL(call_GetConstColumn) {
    // A numeric argument is first turned into the id of that column and then looked up like a
    // name, so both forms end in the same search among the constants. If nothing is found, result
    // keeps its old value and the status is still 0.
    XE_DS_NEED(1);
    const Xe_Variant& c = Arg(args, 0);
    const Xe_Variant* v = nullptr;
    if (IsIndexArg(c)) {
        const int i = c.ToInteger();
        const Xe_WString& id = m_pDataset->GetColID(i);
        if (!id.IsEmpty()) v = m_pDataset->GetConstColumn((const WCHAR*)id);
    } else {
        const Xe_WString id = c.ToString();
        if (!id.IsEmpty()) v = m_pDataset->GetConstColumn((const WCHAR*)id);
    }
    if (v) result = *v;
    return 0;
}

XE_DS_IMPL(call_GetColumn) {
    // The optional third argument picks the pivot column; -1 is passed when it is absent. The read
    // goes through this object's own GetColumn, one overload for an index and one for an id.
    XE_DS_NEED(2);
    const int row = Arg(args, 0).ToInteger();
    const Xe_Variant& c = Arg(args, 1);
    const int p = ArgCount(args) > 2 ? Arg(args, 2).ToInteger() : -1;
    if (IsIndexArg(c)) GetColumn(row, (int)c.ToInteger(), result, p);
    else GetColumn(row, c.ToString(), result, p);
    return 0;
}

// Resolves an id to an index first, so both argument forms share one read. A negative index,
// including the -1 of an unknown id, returns with result untouched.
XE_DS_IMPL(call_GetColumnNF) {
    XE_DS_NEED(2);
    const int row = Arg(args, 0).ToInteger();
    const Xe_Variant& c = Arg(args, 1);
    const int p = ArgCount(args) > 2 ? Arg(args, 2).ToInteger() : -1;
    const int column = IsIndexArg(c) ? (int)c.ToInteger() : m_pDataset->GetColIndex((const WCHAR*)c.ToString());
    if (column < 0) return 0;
    // PeekColumnNF may place its value in scratch and return a pointer to it, so scratch has to
    // live until the value is copied into result. A pivoted dataset uses GetColumnNF because only
    // that call takes the pivot column.
    Xe_Variant scratch;
    const Xe_Variant* v = m_pDataset->IsPivot() ? m_pDataset->GetColumnNF(row, column, p)
                                                : m_pDataset->PeekColumnNF(row, column, scratch);
    if (v) result = *v;
    return 0;
}

// Takes its arguments just as GetColumn does; the difference lies in the GetColumnSet overloads
// that it hands them to.
XE_DS_IMPL(call_GetColumnSet) {
    XE_DS_NEED(2);
    const int row = Arg(args, 0).ToInteger();
    const Xe_Variant& c = Arg(args, 1);
    const int p = ArgCount(args) > 2 ? Arg(args, 2).ToInteger() : -1;
    if (IsIndexArg(c)) GetColumnSet(row, (int)c.ToInteger(), result, p);
    else GetColumnSet(row, c.ToString(), result, p);
    return 0;
}

// Builds a handler that reads one cell of a buffer by row and column. The read argument must name
// a dataset member with overloads for an int index and for a text id, as the two branches choose
// between them. The text argument is the name shown when a logical dataset is refused.
#define XE_DS_CELL_READ(member, text, read)                                                  \
    XE_DS_IMPL(member) {                                                                     \
        XE_DS_NEED(2);                                                                       \
        XE_DS_PHYSICAL(text);                                                                \
        const int row = Arg(args, 0).ToInteger();                                            \
        const Xe_Variant& c = Arg(args, 1);                                                  \
        if (IsIndexArg(c)) result = m_pDataset->read(row, (int)c.ToInteger());               \
        else result = m_pDataset->read(row, (const WCHAR*)c.ToString());                     \
        return 0;                                                                            \
    }
// These four differ only in the buffer they read, and the row number counts within that buffer.
// For deleted rows it runs up to GetDelRowCount, for example, not up to the visible row count.
XE_DS_CELL_READ(call_GetOrgColumn, u"GetOrgColumn", GetOrgColumnNN)
XE_DS_CELL_READ(call_GetOrgColumnNF, u"GetOrgColumnNF", GetOrgColumnNFNN)
XE_DS_CELL_READ(call_GetDelColumn, u"GetDelColumn", GetDelColumnNN)
XE_DS_CELL_READ(call_GetOrgBuffColumn, u"GetOrgBuffColumn", GetOrgBuffColumnNN)

// ---------------------------------------------------------------- rows and cells that change

XE_DS_IMPL(call_AddRow) {
    (void)args;
    // A row needs at least one column, so adding one to a dataset without columns is an argument
    // error and not an empty row.
    if (!m_pDataset || m_pDataset->GetColCount() <= 0) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"AddRow");
    // Goes through this object's AppendRow and not straight to the dataset, unlike the column
    // handlers further down, which call the dataset and raise their event themselves.
    result = (LONG)AppendRow();
    return 0;
}

XE_DS_IMPL(call_InsertRow) {
    // The same rule as for AddRow: without columns there is nothing a row could hold.
    if (!m_pDataset || m_pDataset->GetColCount() <= 0) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"InsertRow");
    result = (LONG)InsertRow(Arg(args, 0).ToInteger());
    return 0;
}

XE_DS_IMPL(call_DeleteRow) {
    XE_DS_NEED(1);
    XE_DS_PHYSICAL(u"DeleteRow");
    // The value returned by this object's DeleteRow becomes the script's answer; the status stays
    // 0 whatever it is.
    result = (LONG)DeleteRow(Arg(args, 0).ToInteger());
    return 0;
}

XE_DS_IMPL(call_DeleteAll) {
    (void)args;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"DeleteAll");
    result = (LONG)DeleteAll();
    return 0;
}

// Works on the marks that SelectRow sets, so ClearSelect beforehand leaves it with nothing chosen.
XE_DS_IMPL(call_DeleteSelected) {
    (void)args;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"DeleteSelected");
    result = (LONG)DeleteSelected();
    return 0;
}

XE_DS_IMPL(call_Clear) {
    (void)args;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"Clear");
    result = (LONG)ClearAll();
    return 0;
}

// The mark defaults to 1, so SelectRow(3) selects row 3 and SelectRow(3, 0) passes 0 to take the
// mark away. Logical datasets are accepted, since only the selection is changed.
XE_DS_IMPL(call_SelectRow) {
    XE_DS_NEED(1);
    const int mark = ArgCount(args) > 1 ? Arg(args, 1).ToInteger() : 1;
    result = (LONG)SelectRow(Arg(args, 0).ToInteger(), mark);
    return 0;
}

XE_DS_IMPL(call_ClearSelect) {
    (void)args;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    result = (LONG)ClearSelect();
    return 0;
}

// Writes one cell through this object's own SetColumn, with -1 for the pivot column when the
// fourth argument is absent. Logical datasets are allowed here, with one exception checked below.
XE_DS_IMPL(call_SetColumn) {
    XE_DS_NEED(3);
    const int p = ArgCount(args) > 3 ? Arg(args, 3).ToInteger() : -1;
    // In a pivoted logical dataset a cell cannot be named without its pivot column, so the write
    // is skipped with success and result stays unset.
    if (m_pDataset->IsLogical() && m_pDataset->IsPivot() && p < 0) return 0;
    const int row = Arg(args, 0).ToInteger();
    const Xe_Variant& c = Arg(args, 1);
    const Xe_Variant* v = &Arg(args, 2);
    result = (LONG)(IsIndexArg(c) ? SetColumn(row, (int)c.ToInteger(), v, nullptr, p)
                                  : SetColumn(row, c.ToString(), v, nullptr, p));
    return 0;
}

// Same steps and same pivot exception as SetColumn, but the row counts in the NF numbering.
XE_DS_IMPL(call_SetColumnNF) {
    XE_DS_NEED(3);
    const int p = ArgCount(args) > 3 ? Arg(args, 3).ToInteger() : -1;
    if (m_pDataset->IsLogical() && m_pDataset->IsPivot() && p < 0) return 0;
    const int row = Arg(args, 0).ToInteger();
    const Xe_Variant& c = Arg(args, 1);
    // Points at the argument itself, without a copy, so it is valid only as long as the argument
    // list is.
    const Xe_Variant* v = &Arg(args, 2);
    result = (LONG)(IsIndexArg(c) ? SetColumnNF(row, (int)c.ToInteger(), v, nullptr, p)
                                  : SetColumnNF(row, c.ToString(), v, nullptr, p));
    return 0;
}

// Constants belong to the dataset as a whole, which is why no row is taken: the column comes first
// and the value second.
XE_DS_IMPL(call_SetConstColumn) {
    XE_DS_NEED(2);
    XE_DS_PHYSICAL(u"SetConstColumn");
    const Xe_Variant& c = Arg(args, 0);
    const Xe_Variant* v = &Arg(args, 1);
    result = (LONG)(IsIndexArg(c) ? SetConstColumn((int)c.ToInteger(), v, nullptr)
                                  : SetConstColumn(c.ToString(), v, nullptr));
    return 0;
}

// Sets the change tracking mode. SetRowType depends on it, as it only acts while the mode is 0.
XE_DS_IMPL(call_SetUpdateMode) {
    XE_DS_NEED(1);
    XE_DS_PHYSICAL(u"SetUpdateMode");
    result = (LONG)m_pDataset->SetUpdate(Arg(args, 0).ToInteger());
    return 0;
}

// Reports success, code 0, with an empty message, and stays silent while events are switched off.
// A failed load does not come through here, because it has to pass its own negative code.
void Xe_ExprDataset::RaiseLoadCompleted(int reason) {
    if (m_bFireEvent) OnLoadCompleted(0, Xe_WString(), reason);
}

namespace {
// Only the first letter counts, in either case: "Insert" and "i" give 2, "update" gives 4, "D"
// gives 8. Empty text and any other letter fall back to 1, so a misspelt type is not reported as
// an error.
int RowTypeOf(const Xe_Variant& text) {
    const Xe_WString t = text.ToString();
    switch (t.IsEmpty() ? 0 : t[0]) {
    case u'I': case u'i': return 2;
    case u'U': case u'u': return 4;
    case u'D': case u'd': return 8;
    default: return 1;
    }
}
} // namespace

XE_DS_IMPL(call_SetRowType) {
    XE_DS_NEED(2);
    XE_DS_PHYSICAL(u"SetRowType");
    // While changes are being tracked the row types are the dataset's own record, so a script may
    // not set them: the answer is 0 and nothing changes. A script that needs to set types calls
    // SetUpdate(0) first.
    if (m_pDataset->GetUpdate()) result = (LONG)0;
    else result = (LONG)m_pDataset->SetRowType(Arg(args, 0).ToInteger(), RowTypeOf(Arg(args, 1)));
    return 0;
}

XE_DS_IMPL(call_SetRowTypeNF) {
    XE_DS_NEED(2);
    XE_DS_PHYSICAL(u"SetRowTypeNF");
    // The same lock as in SetRowType, so the NF numbering offers no way around the tracking.
    if (m_pDataset->GetUpdate()) result = (LONG)0;
    else result = (LONG)m_pDataset->SetRowTypeNF(Arg(args, 0).ToInteger(), RowTypeOf(Arg(args, 1)));
    return 0;
}

// Both rows must exist: with 3 rows the valid numbers are 0 to 2, and a target of 3 does not mean
// the end. A number out of range returns success without moving and without setting result.
XE_DS_IMPL(call_MoveRow) {
    XE_DS_NEED(2);
    XE_DS_PHYSICAL(u"MoveRow");
    const int a = Arg(args, 0).ToInteger(), b = Arg(args, 1).ToInteger();
    const int n = m_pDataset->GetRowCount();
    if (a < 0 || a >= n || b < 0 || b >= n) return 0;
    const int r = m_pDataset->MoveRow(a, b);
    result = (LONG)r;
    // Checked before the event, so listeners only hear of a move that took place. Result already
    // holds the dataset's answer when the error is returned.
    if (r != 1) return XE_ERR_SCRIPT_ARGUMENT;
    RaiseLoadCompleted(XE_DSLOAD_MOVED);
    return 0;
}

// Follows the same range rule as MoveRow, but here only an answer of 0 counts as failure.
XE_DS_IMPL(call_ExChangeRow) {
    XE_DS_NEED(2);
    XE_DS_PHYSICAL(u"ExChangeRow");
    const int a = Arg(args, 0).ToInteger(), b = Arg(args, 1).ToInteger();
    const int n = m_pDataset->GetRowCount();
    if (a < 0 || a >= n || b < 0 || b >= n) return 0;
    const int r = m_pDataset->ExChangeRow(a, b);
    result = (LONG)r;
    if (r == 0) return XE_ERR_SCRIPT_ARGUMENT;
    RaiseLoadCompleted(XE_DSLOAD_EXCHANGED);
    return 0;
}

// Takes one to three arguments; more than three is an error as well. The type defaults to string
// and the size to 256, so AddColumn("A") makes a string column of size 256.
XE_DS_IMPL(call_AddColumn) {
    const int n = ArgCount(args);
    if (!m_pDataset || n < 1 || n > 3) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"AddColumn");
    const int type = n > 1 ? Xe_ColList::GetTypeNo(Arg(args, 1).ToString()) : XE_COL_STRING;
    const int size = n > 2 ? Arg(args, 2).ToInteger() : 256;
    // The dataset takes type and size as short, so a size has to stay within 32767.
    result = (LONG)m_pDataset->AddColumn(Arg(args, 0).ToString(), (short)type, (short)size, 1);
    // Raised without looking at result, so a listener should read the columns again and not assume
    // that one was added.
    RaiseLoadCompleted(XE_DSLOAD_COLUMN);
    return 0;
}

// Works like AddColumn with the map value put in as second argument, which moves type and size one
// place to the right: two to four arguments are accepted.
XE_DS_IMPL(call_addLogicalColumn) {
    const int n = ArgCount(args);
    if (!m_pDataset || n < 2 || n > 4) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"addLogicalColumn");
    const int type = n > 2 ? Xe_ColList::GetTypeNo(Arg(args, 2).ToString()) : XE_COL_STRING;
    const int size = n > 3 ? Arg(args, 3).ToInteger() : 256;
    result = (LONG)m_pDataset->AddColumn(Arg(args, 0).ToString(), (short)type, (short)size,
                                         Arg(args, 1).ToString(), 1);
    RaiseLoadCompleted(XE_DSLOAD_COLUMN);
    return 0;
}

// No type argument is needed, because a constant takes its type from the value, as GetColType
// shows.
XE_DS_IMPL(call_AddConstColumn) {
    XE_DS_NEED(2);
    XE_DS_PHYSICAL(u"AddConstColumn");
    result = (LONG)m_pDataset->AddConstColumn(Arg(args, 0).ToString(), Arg(args, 1));
    RaiseLoadCompleted(XE_DSLOAD_COLUMN);
    return 0;
}

XE_DS_IMPL(call_ClearData) {
    (void)args;
    (void)result;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"ClearData");
    // Emptied without leaving deleted rows behind, whatever the tracking mode.
    const int mode = m_pDataset->GetUpdate();
    // Tracking goes off before the delete, so that the rows are not recorded as deleted; the mode
    // saved above is put back once the changes are applied.
    m_pDataset->SetUpdate(0);
    m_pDataset->DeleteAll();
    // Settles what was still pending from earlier edits, which DeleteAll alone would not cover.
    m_pDataset->ApplyChange();
    m_pDataset->SetUpdate(mode);
    // The position is also written directly, so it is -1 whatever SetRowPosition makes of a row
    // that does not exist. This must be done before the event, or a listener would see a position
    // in rows that are gone.
    SetRowPosition(-1);
    m_nRowPos = -1;
    RaiseLoadCompleted(XE_DSLOAD_DELETE);
    return 0;
}

// Accepts logical datasets too, as there is no refusal here.
XE_DS_IMPL(call_ApplyChange) {
    (void)args;
    (void)result;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    m_pDataset->ApplyChange();
    // Listeners run inside RaiseLoadCompleted and can read the cause only during that call. It is
    // 3 here and 4 in Reset, which tells the two apart although both send XE_DSLOAD_STATE. Setting
    // it back to 0 keeps later events from carrying it.
    m_nNotifyCause = 3;
    RaiseLoadCompleted(XE_DSLOAD_STATE);
    m_nNotifyCause = 0;
    return 0;
}

XE_DS_IMPL(call_Reset) {
    (void)args;
    (void)result;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"Reset");
    // Remembered before the rows change, to be compared with the new last row afterwards.
    const int position = m_nRowPos;
    m_pDataset->Reset();
    // Rows put back must find their place among the subtotal rows again.
    m_pDataset->RecalcGroup();
    // Counted after RecalcGroup, since subtotal rows are part of the count. If the position was 9
    // and 6 rows remain, it moves to 5; with no rows left it becomes -1. A position that still
    // exists is kept.
    const int last = m_pDataset->GetRowCount() - 1;
    if (last < position) SetRowPosition(last);
    m_nNotifyCause = 4;
    RaiseLoadCompleted(XE_DSLOAD_STATE);
    // Cleared after the event for the same reason as in ApplyChange.
    m_nNotifyCause = 0;
    return 0;
}

// ---------------------------------------------------------------- between datasets

Xe_ExprDataset* Xe_ExprDataset::FindDatasetArg(const Xe_Variant& value) {
    // Accepts a dataset object, a reference to one, or a dataset's name, and gives nullptr for
    // everything else. The loop below follows references through to the value at the end of the
    // chain.
    Xe_ExprDataset* found = nullptr;
    const Xe_Variant* v = &value;
    while (v && v->vt == XE_VAR_REFERENCE) v = v->GetConstReference();
    // A chain of references can end in nothing, which counts as no dataset.
    if (!v) return nullptr;
    if (v->vt == XE_VAR_OBJECT) {
        const Xe_ObjectHolder* h = v->GetConstObject();
        // The holder may carry its object in either of two places, so the component is tried when
        // there is no plain object. The dynamic_cast then turns away objects of other classes.
        Xe_Object* o = h->GetObjectW() ? h->GetObjectW() : h->GetComponent();
        found = o ? dynamic_cast<Xe_ExprDataset*>(o) : nullptr;
    } else if (v->vt != XE_VAR_NULL) {
        const Xe_WString name = v->ToString();
        // Names are resolved in the parent context, so without a parent a name finds nothing,
        // while a dataset object still works.
        Xe_ExprObject* p = GetParentCtx();
        if (!name.IsEmpty() && p) {
            found = p->GetChildDataset(name);
            // A context that falls back on some dataset for an unknown name has not
            // found this one.
            if (found && found->GetID().CompareNoCase(name)) found = nullptr;
        }
    }
    // An object without an underlying dataset counts as not found, which is why callers may
    // dereference GetDataset() once this pointer is not null.
    return found && found->GetDataset() ? found : nullptr;
}

namespace {

// One column assignment of a row copy: the id to write and the id to read. Either may be empty
// after parsing, and the row copies skip such a pair.
struct ColumnPair {
    Xe_WString target, source;
};

// "a=b,c": b into a, c into c; "a=" copies a; runs of commas count as one.
std::vector<ColumnPair> ParseColumnPairs(const Xe_WString& text, const Xe_Dataset& source) {
    std::vector<ColumnPair> pairs;
    // An empty list means every normal column under its own id; constant columns are left out, as
    // the loop ends at GetNormalCount.
    if (text.IsEmpty()) {
        for (int i = 0; i < source.GetNormalCount(); ++i)
            pairs.push_back({source.GetColID(i), source.GetColID(i)});
        return pairs;
    }
    Xe_WStrList items;
    items.Parse(text, u",", 0, 1, 1, 1, 1, 0);
    for (int i = 0; i < items.Count(); ++i) {
        Xe_WString item = items[i];
        // Blanks around an item and around its two halves are dropped, so " x = y , z " gives x
        // from y and z from z.
        item.Trim();
        if (item.IsEmpty()) continue;
        // Splits at the first equals sign only, so "a=b=c" reads from a column called "b=c". An
        // item such as "=b" yields an empty target and is kept here.
        const int eq = item.Find(u'=');
        if (eq < 0) {
            pairs.push_back({item, item});
            continue;
        }
        Xe_WString target = item.Left(eq), from = item.Mid(eq + 1);
        target.Trim();
        from.Trim();
        if (from.IsEmpty()) from = target;
        pairs.push_back({target, from});
    }
    return pairs;
}

} // namespace

// Copies cells of one source row into an existing row of this dataset. A row out of range on
// either side, or a source that cannot be found, ends the call with success and no change. The
// column list is read as target=source, with its default columns taken from the source dataset.
XE_DS_IMPL(call_CopyRow) {
    (void)result;
    XE_DS_NEED(3);
    XE_DS_PHYSICAL(u"CopyRow");
    const int row = Arg(args, 0).ToInteger();
    const int from = Arg(args, 2).ToInteger();
    Xe_ExprDataset* src = FindDatasetArg(Arg(args, 1));
    if (row < 0 || row >= m_pDataset->GetRowCount() || !src) return 0;
    const Xe_Dataset& sd = *src->GetDataset();
    if (from < 0 || from >= sd.GetRowCount()) return 0;
    Xe_Variant scratch;
    for (const ColumnPair& c : ParseColumnPairs(Arg(args, 3).ToString(), sd)) {
        // Drops pairs such as the one from "=b", which name no column to write.
        if (c.target.IsEmpty() || c.source.IsEmpty()) continue;
        // Cell by cell, without asking: one notice for the whole row follows.
        const Xe_Variant* cell = sd.PeekColumn(from, sd.GetColIndex((const WCHAR*)c.source), scratch);
        m_pDataset->SetColumn(row, (const WCHAR*)c.target, cell ? cell : &Xe_Variant::_XeNullVariant, -1);
    }
    // One event stands for the whole row: the column name is empty and both values are null, so a
    // listener has to read the row again.
    if (m_bFireEvent)
        OnColumnChanged(Xe_WString(), Xe_Variant::_XeNullVariant, Xe_Variant::_XeNullVariant, row,
                        nullptr, -1);
    return 0;
}

// The mirror of CopyRow: this dataset is the source, and the list is still target=source, so "a=b"
// writes this dataset's b into the other one's a. The default columns come from this dataset.
XE_DS_IMPL(call_CopytoRow) {
    (void)result;
    XE_DS_NEED(3);
    XE_DS_PHYSICAL(u"CopytoRow");
    const int row = Arg(args, 0).ToInteger();
    const int to = Arg(args, 2).ToInteger();
    Xe_ExprDataset* target = FindDatasetArg(Arg(args, 1));
    if (row < 0 || row >= m_pDataset->GetRowCount() || !target) return 0;
    if (to < 0 || to >= target->GetRowCount()) return 0;
    for (const ColumnPair& c : ParseColumnPairs(Arg(args, 3).ToString(), *m_pDataset)) {
        if (c.target.IsEmpty() || c.source.IsEmpty()) continue;
        // Made anew for each pair, so that a source column that does not exist cannot pass on the
        // value of the pair before it.
        Xe_Variant value;
        const int column = m_pDataset->GetColIndex((const WCHAR*)c.source);
        if (column >= 0) m_pDataset->GetColumn(row, column, value, -1);
        // Written through the other object's SetColumn and not straight into its dataset, unlike
        // the cell writes in CopyRow.
        target->SetColumn(to, c.target, &value, nullptr, -1);
    }
    // The target's own switch decides about the event, since it is the target's row that changed.
    if (target->IsFireEvent())
        target->OnColumnChanged(Xe_WString(), Xe_Variant::_XeNullVariant,
                                Xe_Variant::_XeNullVariant, to, nullptr, -1);
    return 0;
}

// Arguments run row, column, source dataset, source row, source column, and the first two belong
// to this dataset. Each column may be an index or an id on its own, so the two forms can be mixed
// in one call.
XE_DS_IMPL(call_CopyColumn) {
    XE_DS_NEED(5);
    XE_DS_PHYSICAL(u"CopyColumn");
    const int row = Arg(args, 0).ToInteger();
    const int from = Arg(args, 3).ToInteger();
    Xe_ExprDataset* src = FindDatasetArg(Arg(args, 2));
    if (row < 0 || row >= m_pDataset->GetRowCount() || !src) return 0;
    const Xe_Dataset& sd = *src->GetDataset();
    if (from < 0 || from >= sd.GetRowCount()) return 0;
    const Xe_Variant& sc = Arg(args, 4);
    Xe_Variant scratch;
    const Xe_Variant* cell = sd.PeekColumn(
        from, IsIndexArg(sc) ? (int)sc.ToInteger() : sd.GetColIndex((const WCHAR*)sc.ToString()), scratch);
    // The value is copied before the write, because the source may be this very dataset and the
    // cell pointer could then refer to data that the write changes. A cell that is not there is
    // written as null.
    const Xe_Variant value(cell ? *cell : Xe_Variant::_XeNullVariant);
    const Xe_Variant& c = Arg(args, 1);
    result = (LONG)(IsIndexArg(c) ? SetColumn(row, (int)c.ToInteger(), &value, nullptr, -1)
                                  : SetColumn(row, c.ToString(), &value, nullptr, -1));
    return 0;
}

// The reverse of CopyColumn: the first two arguments name the cell to read here, the last two the
// cell to write in the other dataset. Both rows must exist already.
XE_DS_IMPL(call_CopytoColumn) {
    XE_DS_NEED(5);
    XE_DS_PHYSICAL(u"CopytoColumn");
    const int row = Arg(args, 0).ToInteger();
    const int to = Arg(args, 3).ToInteger();
    Xe_ExprDataset* target = FindDatasetArg(Arg(args, 2));
    if (row < 0 || row >= m_pDataset->GetRowCount() || !target) return 0;
    if (to < 0 || to >= target->GetRowCount()) return 0;
    const Xe_Variant& c = Arg(args, 1);
    Xe_Variant value;
    // Reads into a value of its own, so the write below does not depend on the source cell, even
    // when both datasets are the same.
    if (IsIndexArg(c)) GetColumn(row, (int)c.ToInteger(), value, -1);
    else GetColumn(row, c.ToString(), value, -1);
    const Xe_Variant& tc = Arg(args, 4);
    result = (LONG)(IsIndexArg(tc) ? target->SetColumn(to, (int)tc.ToInteger(), &value, nullptr, -1)
                                   : target->SetColumn(to, tc.ToString(), &value, nullptr, -1));
    return 0;
}

// Builds a handler that takes a whole dataset in. The call argument is an expression evaluated
// inside the handler after the checks, and it uses the local name source, which must keep that
// name. An unknown source ends the call before anything changes; after the call the event is
// raised whatever number came back.
#define XE_DS_WHOLE(member, text, call, reason, toFirstRow)                                   \
    XE_DS_IMPL(member) {                                                                      \
        XE_DS_NEED(1);                                                                        \
        XE_DS_PHYSICAL(text);                                                                 \
        Xe_ExprDataset* src = FindDatasetArg(Arg(args, 0));                                   \
        if (!src) return 0;                                                                   \
        const Xe_Dataset* source = src->GetDataset();                                         \
        result = (LONG)(call);                                                                \
        if (toFirstRow) SetRowPosition(0);                                                    \
        RaiseLoadCompleted(reason);                                                           \
        return 0;                                                                             \
    }
// Copy and CopyF replace the contents, so the old position means nothing and moves to row 0. Merge
// and Append bring rows in beside the existing ones and leave the position where it was.
XE_DS_WHOLE(call_Copy, u"Copy", m_pDataset->Copy(source, 0), XE_DSLOAD_COPY, true)
XE_DS_WHOLE(call_CopyF, u"CopyF", m_pDataset->CopyF(source, 0), XE_DSLOAD_COPY, true)
XE_DS_WHOLE(call_Merge, u"Merge", m_pDataset->Merge(source), XE_DSLOAD_MERGE, false)
XE_DS_WHOLE(call_Append, u"Append", m_pDataset->Append(source, 0, 0), XE_DSLOAD_APPEND, false)

XE_DS_IMPL(call_Assign) {
    // Exactly one argument is accepted, and this stricter count is why the handler is written out
    // and not built by the macro above.
    if (!m_pDataset || ArgCount(args) != 1) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"Assign");
    Xe_ExprDataset* src = FindDatasetArg(Arg(args, 0));
    if (!src) return 0;
    result = (LONG)m_pDataset->Assign(src->GetDataset());
    // Set before the event, so listeners already find the new contents with the first row as the
    // current one.
    SetRowPosition(0);
    RaiseLoadCompleted(XE_DSLOAD_ASSIGNED);
    return 0;
}

// ---------------------------------------------------------------- loading and saving

namespace {

// A missing argument gives -1, a string is looked up as a language name, and anything else is used
// as the number itself.
int LanguageArg(const Xe_VariantList* args, int i) {
    if (ArgCount(args) <= i) return -1;
    const Xe_Variant& v = Arg(args, i);
    if (v.vt == XE_VAR_STRING) return (int)XeLangToLCID(v.ToString());
    return v.ToInteger();
}

// Falls back on the locale's code page when the argument is missing; a string is looked up as a
// code page name and a number is taken as it is.
unsigned int CodePageArg(const Xe_VariantList* args, int i) {
    if (ArgCount(args) <= i) return XeGetLocaleCP();
    const Xe_Variant& v = Arg(args, i);
    if (v.vt == XE_VAR_STRING) return xe_findcodepageW(v.ToString());
    return (unsigned int)v.ToInteger();
}

// "A…" all rows and the deleted ones (1), "U…" the changes (2), else the rows (0).
int SaveTypeArg(const Xe_VariantList* args, int i) {
    // Only the first letter is looked at, so "all" and "A" mean the same; a missing or empty
    // argument gives 0.
    const Xe_WString t = ArgCount(args) > i ? Arg(args, i).ToString() : Xe_WString();
    const WCHAR c = t.IsEmpty() ? 0 : t[0];
    return c == u'A' || c == u'a' ? 1 : c == u'U' || c == u'u' ? 2 : 0;
}

// A copy to save from, under the id given (the dataset's own when none).
void SaveCopy(const Xe_Dataset& d, const Xe_VariantList* args, Xe_Dataset& copy) {
    // The new id is set on the copy alone, so saving under another name does not rename the live
    // dataset.
    copy.Assign(&d);
    const Xe_WString id = ArgCount(args) > 0 ? Arg(args, 0).ToString() : Xe_WString();
    if (!id.IsEmpty()) copy.SetId(id);
}

// Turns the saved bytes into script text. The code page must be the one the bytes were written
// with, so the callers pass the same variable to both steps. An empty buffer gives empty text
// without a conversion.
Xe_WString Decode(const Xe_Buffer& b, unsigned int codePage) {
    Xe_WString text;
    if (b.GetLength() > 0) text.Set((const char*)(const BYTE*)b, b.GetLength(), codePage);
    return text;
}

} // namespace

// Shared by LoadXML and LoadCSV. A load either succeeds, with the dataset under its old id and the
// position at row 0, or fails and leaves the former contents in place. The status is 0 both ways,
// so a script learns of a failure from a negative result or from the event's code.
LONG Xe_ExprDataset::LoadInto(const Xe_VariantList* args, Xe_Variant& result, bool csv) {
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(csv ? u"LoadCSV" : u"LoadXML");
    if (ArgCount(args) < 1) return 0;
    // Old rows are cleared unless the script passes 0 as second argument.
    const int clear = ArgCount(args) > 1 ? Arg(args, 1).ToInteger() : 1;
    const Xe_Variant& data = Arg(args, 0);
    // A load that fails must not leave half-read rows behind.
    Xe_Dataset saved(*m_pDataset);
    // Kept apart from the saved contents, because the id has to be put back after a successful
    // load too.
    const Xe_WString id = m_pDataset->m_strId;
    int read;
    if (csv) {
        // Binary data goes to the loader as bytes and anything else as text, which has already
        // been decoded.
        read = data.vt == XE_VAR_BLOB ? m_pDataset->LoadCSV(*data.GetConstBinary(), clear)
                                      : m_pDataset->LoadCSV(data.ToString(), 0, 0, clear);
    } else if (ArgCount(args) > 2 && Arg(args, 2).ToInteger()) {
        static const Xe_Buffer kEmpty;
        // The binary format needs a blob. Any other kind of value is replaced by an empty buffer
        // and not converted from text; the buffer is static so that the reference passed on stays
        // valid.
        read = m_pDataset->LoadDataBin(data.vt == XE_VAR_BLOB ? *data.GetConstBinary() : kEmpty,
                                       clear);
    } else {
        // Only the XML form looks at the fourth argument, the language, and passes -1 when it is
        // missing.
        read = m_pDataset->LoadDataXml2(data.ToString(), clear, LanguageArg(args, 3));
    }
    result = (LONG)read;
    // Tells listeners whether the rows replaced the old ones or were added to them; it is used for
    // the failed load as well.
    const int reason = clear ? XE_DSLOAD_LOADED : XE_DSLOAD_APPEND;
    if (read < 0) {
        *m_pDataset = saved;
        m_pDataset->SetId(id);
        // Calls OnLoadCompleted directly so the negative code reaches the listeners, and therefore
        // has to test m_bFireEvent itself. The position is left alone, as the old rows are back.
        if (m_bFireEvent) OnLoadCompleted(read, Xe_WString(), reason);
        return 0;
    }
    m_pDataset->SetId(id); // the dataset keeps its name whatever the data calls it
    // Also done when rows were only added, so a load without clearing still returns the script to
    // the first row.
    SetRowPosition(0);
    RaiseLoadCompleted(reason);
    return 0;
}

XE_DS_IMPL(call_LoadXML) { return LoadInto(args, result, false); }
XE_DS_IMPL(call_LoadCSV) { return LoadInto(args, result, true); }

// Arguments are id, save type, header flag, code page and language, all optional. With the header
// flag, which is on by default, the dataset is written as part of a full stream with a variable
// list; without it only the dataset itself is written.
XE_DS_IMPL(call_SaveXML) {
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"SaveXML");
    const int type = SaveTypeArg(args, 1);
    const int header = ArgCount(args) > 2 ? Arg(args, 2).ToInteger() : 1;
    const unsigned int codePage = CodePageArg(args, 3);
    const int lcid = LanguageArg(args, 4);
    Xe_Buffer out;
    if (header) {
        // The id is given to the list entry, so this branch needs no renamed copy. An empty id
        // falls back on the dataset's own.
        Xe_WString id = ArgCount(args) > 0 ? Arg(args, 0).ToString() : Xe_WString();
        if (id.IsEmpty()) id = m_pDataset->m_strId;
        Xe_DatasetList list;
        list.AddDataset(id, m_pDataset);
        // Stays empty, but the stream writer takes a variable list along with the datasets.
        Xe_VariableList vars;
        XeXmlStreamSave2(vars, list, out, codePage, nullptr, type, lcid);
    } else {
        // Nothing here takes an id beside the dataset, so the name has to be set on a copy.
        Xe_Dataset copy;
        SaveCopy(*m_pDataset, args, copy);
        copy.SaveDataXml2(out, 1, 0, type, codePage, lcid);
    }
    result = Decode(out, codePage);
    return 0;
}

// Gives the script a binary value and not text, so unlike the other two it takes no code page.
// LoadXML reads binary data back when its third argument is set.
XE_DS_IMPL(call_SaveBIN) {
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"SaveBIN");
    Xe_Dataset copy;
    SaveCopy(*m_pDataset, args, copy);
    Xe_Buffer out;
    copy.Save2(out, SaveTypeArg(args, 1), 4000);
    result.SetBinary(out);
    return 0;
}

// The code page is the third argument here, not the fourth as in SaveXML, because there is no
// header flag. The same value is used for writing and decoding, so the script receives text.
XE_DS_IMPL(call_SaveCSV) {
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    XE_DS_PHYSICAL(u"SaveCSV");
    const unsigned int codePage = CodePageArg(args, 2);
    Xe_Dataset copy;
    SaveCopy(*m_pDataset, args, copy);
    Xe_Buffer out;
    copy.SaveCSV(out, 1, SaveTypeArg(args, 1), codePage);
    result = Decode(out, codePage);
    return 0;
}
