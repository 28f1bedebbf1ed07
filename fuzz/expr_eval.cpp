// Expression text from outside: checked, compiled and evaluated against the test
// doubles (variables, a form with components and a child form, a dataset), first
// with the stand-in built-ins, then with the library's own; then twice each in the
// interpreter's scopes of a script under that form and in the dataset-row context
// of a class-library dataset, a name being declared and a column added in between.
// Every failure must be a coded result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_ExprUtil.h"
#include "XeScriptLib/Xe_Script.h"
#include "script_doubles.h"

using namespace xetest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    TestContext::InstallBuiltins();
    // Bytes are code units; a byte 0xC0 or above takes the next one as a high part,
    // so text beyond ASCII is reached as well.
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        char16_t c = data[i];
        if (c >= 0xC0 && i + 1 < size) c = (char16_t)(((c & 0x3F) << 8) | data[++i]);
        text.push_back(c);
    }
    Xe_ExprUtil::IsValidExpr(text.c_str(), (int)text.size());

    TestForm form(u"form");
    form.logMode = size & 1;
    form.traceMode = (size >> 1) & 1;
    form.Set(u"a", Xe_Variant((LONG)3));
    form.Set(u"s", Xe_Variant(u"text"));
    Xe_VariantList items;
    items.Add(Xe_Variant((LONG)1));
    items.Add(Xe_Variant(u"two"));
    form.Set(u"arr", Xe_Variant(items));
    TestComponent* edt = form.AddComponent(u"edt");
    edt->text = Xe_Variant(u"t");
    TestForm* child = form.AddChild(u"frm");
    child->AddComponent(u"edt");
    child->hasClose = true;
    TestDataset ds(u"ds", &form);
    ds.AddColumn(u"amount");
    ds.AddColumn(u"name");
    ds.AddRow({Xe_Variant((LONG)5), Xe_Variant(u"x")});
    ds.AddRow({Xe_Variant((LONG)6), Xe_Variant(u"y")});
    ds.levels = {0, 1};
    ds.starts = {0, 0};
    ds.SetRowPosition(0);
    ds.SetCurRow(1, 0, 1);
    form.datasets[u"ds"] = &ds;
    form.defaultDataset = &ds;
    form.functions[u"f"] = [](const Xe_VariantList* args, Xe_Variant& r) {
        r = (LONG)(args ? args->Count() : 0);
        return 0;
    };
    TestContext inner(child);

    Xe_Expr e(text.c_str());
    Xe_Variant v;
    e.ExecExpr(&inner, v);
    e.ExecExpr(&inner, v); // a second run takes the compiled paths
    // The library's own built-ins on the same text, except those that make texts or
    // arrays of a size the script asks for (the engine does not bound what an
    // author requests; the table tests cover them).
    std::u16string lower;
    for (char16_t c : text) lower.push_back(c >= 'A' && c <= 'Z' ? (char16_t)(c + 32) : c);
    if (lower.find(u"space") == std::u16string::npos && lower.find(u"pad") == std::u16string::npos &&
        lower.find(u"array") == std::u16string::npos) {
        TestContext::UninstallBuiltins();
        Xe_Expr lib(text.c_str());
        lib.ExecExpr(&inner, v);
        lib.ExecExpr(&form, v);
        TestContext::InstallBuiltins();
    }
    Xe_ExprStackObj entry;
    if (Xe_Expr(text.c_str()).ExecExprObj(&form, entry) == 0) {
        Xe_Variant w((LONG)1);
        entry.SetObjValue(&form, w);
        entry.GetObjValue(&form, v, 1);
        entry.GetStaticValue(&form, v);
    }

    Xe_Script script;
    script.SetExternalContext(&form);
    script.AddVarValue(u"g", Xe_Variant((LONG)2));
    Xe_ScriptContext function(&script, &script);
    function.MarkPlainScope();
    function.AddCtxVar(u"a", Xe_Variant((LONG)4));
    function.AddCtxVar(u"t", Xe_Variant(u"xy"));
    Xe_ScriptContext block(&function, &script);
    block.MarkPlainScope();
    Xe_Expr scoped(text.c_str());
    scoped.ExecExpr(&block, v);
    block.AddCtxVar(u"s", Xe_Variant((LONG)8));
    scoped.ExecExpr(&block, v);

    Xe_Dataset table;
    table.AddColumn(u"amount", XE_COL_INT, 4, 1);
    table.AddColumn(u"name", XE_COL_STRING, 8, 1);
    const int row = table.AppendRow(0);
    Xe_Variant cell((LONG)7);
    table.UpdateColumn(row, table.GetColIndex(u"amount"), &cell);
    Xe_DatasetCtx rowCtx(&inner, nullptr, &table, nullptr, nullptr);
    rowCtx.SetCurRow(row, 0, row);
    Xe_Expr rowExpr(text.c_str());
    rowExpr.ExecExpr(&rowCtx, v);
    table.AddColumn(u"a", XE_COL_INT, 4, 1);
    rowExpr.ExecExpr(&rowCtx, v);

    // Under a script alone, whose answers keep a stamp: calls bound once are kept
    // row after row until the script gains functions of built-ins' names.
    Xe_Script parent;
    Xe_DatasetCtx cellCtx(&parent, nullptr, &table, nullptr, nullptr);
    cellCtx.SetCurRow(row, 0, row);
    Xe_Expr cellExpr(text.c_str());
    cellExpr.ExecExpr(&cellCtx, v);
    cellExpr.ExecExpr(&cellCtx, v);
    parent.Parse(u"p", u"function left(s, n) { return n; }\nfunction length(s) { return -1; }", nullptr,
                 nullptr);
    cellExpr.ExecExpr(&cellCtx, v);
    return 0;
}
