// Statement records: the class each code makes, freeing, copying and the lists.
#include <gtest/gtest.h>

#include <string>

#include "XeScriptLib/Xe_ScriptStmt.h"

namespace {

using S = std::u16string;
// Turns library text into a standard string so the expectations can compare and print it. Empty
// text returns early, so the pointer conversion is left for strings that hold something.
S Str(const Xe_WString& s) { return s.IsEmpty() ? S() : S((const WCHAR*)s); }

// Walks the table below and compares three answers for a code: the record kind, the typed getter
// that returns non-null, and the printable name.
TEST(ScriptStmt, EachCodeMakesItsRecordClass) {
    using K = Xe_ScriptOp::RecordKind;
    struct Case {
        unsigned short code;
        K kind;
        // Null here means NameOf must also return null. That holds for the block code and for
        // 0x3FFF, which still gets a var record although it has no name.
        const char* name;
    } cases[] = {
        {XE_SOP_VAR, K::REC_VAR, "var"},         {XE_SOP_ARRAY, K::REC_VAR, "array"},
        {XE_SOP_VARINC, K::REC_VAR, "var++"},    {XE_SOP_VARDEC, K::REC_VAR, "var--"},
        {XE_SOP_VARSET, K::REC_VAR, "varset"},   {XE_SOP_VARMOD, K::REC_VAR, "varop"},
        {0x3FFF, K::REC_VAR, nullptr},           {XE_SOP_SIMPLE, K::REC_SET, "simple"},
        {XE_SOP_SET, K::REC_SET, "set"},         {XE_SOP_SETMUL, K::REC_SET, "setop"},
        {XE_SOP_BLOCK, K::REC_BLOCK, nullptr},   {XE_SOP_FOR, K::REC_FOR, "for"},
        {XE_SOP_WHILE, K::REC_WHILE, "while"},   {XE_SOP_CONTINUE, K::REC_SET, "continue"},
        {XE_SOP_BREAK, K::REC_SET, "break"},     {XE_SOP_IF, K::REC_IF, "if"},
        {XE_SOP_SWITCH, K::REC_SWITCH, "switch"}, {XE_SOP_RETURN, K::REC_SET, "return"},
    };
    for (const Case& c : cases) {
        // A fresh statement for each row, so a record left by the previous code cannot satisfy the
        // checks.
        Xe_ScriptOp op;
        op.SetOpCode(c.code);
        EXPECT_EQ(op.GetOpCode(), c.code);
        EXPECT_EQ(Xe_ScriptOp::KindOf(c.code), c.kind) << std::hex << c.code;
        ASSERT_NE(op.GetInfo(), nullptr) << std::hex << c.code;
        // exactly one typed view answers
        int views = !!op.GetVar() + !!op.GetSet() + !!op.GetFor() + !!op.GetWhile() + !!op.GetIf() +
                    !!op.GetSwitch() + !!op.GetBlock();
        EXPECT_EQ(views, 1) << std::hex << c.code;
        const char* name = Xe_ScriptOp::NameOf(c.code);
        if (c.name) EXPECT_STREQ(name, c.name);
        else EXPECT_EQ(name, nullptr);
    }
    // A statement that was never given a code reads as code 0, line -1 and no record.
    Xe_ScriptOp none;
    EXPECT_EQ(none.GetOpCode(), 0);
    EXPECT_EQ(none.GetLine(), -1);
    EXPECT_EQ(none.GetInfo(), nullptr);
}

TEST(ScriptStmt, CodeChangesKeepOrRemakeTheRecord) {
    Xe_ScriptOp op;
    op.SetOpCode(0x3000);
    // The name is the marker for the next step: if ChangeOpCode rebuilt the record, "x" would be
    // lost even though GetVar still answered.
    op.GetVar()->m_strName = u"x";
    op.ChangeOpCode(XE_SOP_VARADD); // same class: the record stays
    EXPECT_EQ(op.GetOpCode(), XE_SOP_VARADD);
    ASSERT_NE(op.GetVar(), nullptr);
    EXPECT_EQ(Str(op.GetVar()->m_strName), u"x");
    op.ChangeOpCode(XE_SOP_FOR); // another class: a fresh record of it
    EXPECT_EQ(op.GetVar(), nullptr);
    ASSERT_NE(op.GetFor(), nullptr);
    // Dropping the record makes the typed getter answer null too. Setting a code afterwards must
    // build a record again, which the break code checks through GetSet.
    op.ClearInfo();
    EXPECT_EQ(op.GetInfo(), nullptr);
    EXPECT_EQ(op.GetFor(), nullptr);
    op.SetOpCode(XE_SOP_BREAK);
    EXPECT_NE(op.GetSet(), nullptr);
}

// An if with three branches, each with a body statement.
Xe_ScriptOp MakeIf() {
    Xe_ScriptOp op;
    op.SetOpCode(XE_SOP_IF);
    // The null entry stands for the else branch, which gets KIND_ELSE and no condition text.
    const char16_t* conds[] = {u"a", u"b", nullptr};
    for (int i = 0; i < 3; ++i) {
        Xe_ScriptOpItem* item = op.GetIf()->GetSafeItem(i);
        item->m_nKind = conds[i] ? Xe_ScriptOpItem::KIND_COND : Xe_ScriptOpItem::KIND_ELSE;
        if (conds[i]) item->m_expr = Xe_WString(conds[i]);
        item->m_nLine = 10 + i;
        // The body list starts empty, and GetSafeItem grows it to hold index 0, so the returned
        // statement can be filled in directly.
        Xe_ScriptOp* body = item->m_body.GetSafeItem(0);
        body->SetOpCode(XE_SOP_VARINC);
        body->GetVar()->m_strName = u"n";
    }
    return op;
}

TEST(ScriptStmt, CopiesHoldTheSameParts) {
    Xe_ScriptOp original = MakeIf();
    original.SetLine(7);
    Xe_ScriptOp copy(original);
    EXPECT_EQ(copy.GetOpCode(), XE_SOP_IF);
    EXPECT_EQ(copy.GetLine(), 7);
    // Different addresses prove that the copied statement does not point at the source's record.
    // The checks after it then compare the contents.
    ASSERT_NE(copy.GetIf(), original.GetIf()) << "a record of its own";
    ASSERT_EQ(copy.GetIf()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const Xe_ScriptOpItem& item = (*copy.GetIf())[i];
        EXPECT_EQ(item.m_nLine, 10 + i);
        // Fixes the numeric kinds as well: branches 0 and 1 are conditions and read 0, branch 2 is
        // the else and reads 1.
        EXPECT_EQ(item.m_nKind, i < 2 ? 0u : 1u);
        EXPECT_EQ(item.m_body[0].GetOpCode(), XE_SOP_VARINC);
    }
    EXPECT_EQ(Str((*copy.GetIf())[1].m_expr.GetText()), u"b");

    // writing the copy's branch leaves the original alone
    copy.GetIf()->GetSafeItem(0)->m_nLine = 99;
    EXPECT_EQ((*original.GetIf())[0].m_nLine, 10);

    // every record class survives a copy and an assignment over another class
    Xe_ScriptOp forOp;
    forOp.SetOpCode(XE_SOP_FOR);
    forOp.GetFor()->m_cond = Xe_WString(u"i < 3");
    forOp.GetFor()->m_init.GetSafeItem(0)->SetOpCode(XE_SOP_VAR);
    forOp.GetFor()->m_step.GetSafeItem(0)->SetOpCode(XE_SOP_VARINC);
    // Asking for index 1 of an empty body also creates index 0, which stays without a code. That
    // is why the assigned copy must count 2 and hold the break at index 1.
    forOp.GetFor()->m_body.GetSafeItem(1)->SetOpCode(XE_SOP_BREAK);
    // The target starts with an if record, so the assignment has to replace a record of one class
    // with another. GetIf must then answer null.
    Xe_ScriptOp target = MakeIf();
    target = forOp;
    ASSERT_NE(target.GetFor(), nullptr);
    EXPECT_EQ(target.GetIf(), nullptr);
    EXPECT_EQ(Str(target.GetFor()->m_cond.GetText()), u"i < 3");
    EXPECT_EQ(target.GetFor()->m_init[0].GetOpCode(), XE_SOP_VAR);
    EXPECT_EQ(target.GetFor()->m_step[0].GetOpCode(), XE_SOP_VARINC);
    EXPECT_EQ(target.GetFor()->m_body.Count(), 2);
    EXPECT_EQ(target.GetFor()->m_body[1].GetOpCode(), XE_SOP_BREAK);

    Xe_ScriptOp sw;
    sw.SetOpCode(XE_SOP_SWITCH);
    sw.GetSwitch()->m_expr = Xe_WString(u"v");
    // The first item has a kind and no expression, the second an expression and the default kind.
    // Both fields must come through the assignment independently.
    sw.GetSwitch()->GetSafeItem(0)->m_nKind = Xe_ScriptOpItem::KIND_ELSE;
    sw.GetSwitch()->GetSafeItem(1)->m_expr = Xe_WString(u"2");
    Xe_ScriptOp swCopy;
    swCopy = sw;
    EXPECT_EQ(Str(swCopy.GetSwitch()->m_expr.GetText()), u"v");
    ASSERT_EQ(swCopy.GetSwitch()->Count(), 2);
    EXPECT_EQ((*swCopy.GetSwitch())[0].m_nKind, 1u);
    EXPECT_EQ(Str((*swCopy.GetSwitch())[1].m_expr.GetText()), u"2");

    Xe_ScriptOp block;
    block.SetOpCode(XE_SOP_BLOCK);
    block.GetBlock()->GetSafeItem(0)->SetOpCode(XE_SOP_RETURN);
    Xe_ScriptOp blockCopy(block);
    ASSERT_NE(blockCopy.GetBlock(), nullptr);
    EXPECT_EQ((*blockCopy.GetBlock())[0].GetOpCode(), XE_SOP_RETURN);

    Xe_ScriptOp set;
    // This record carries two expressions, the target "o.p" and the value "1". Using different
    // texts reveals a copy that swaps or drops one.
    set.SetOpCode(XE_SOP_SETADD);
    set.GetSet()->m_expr = Xe_WString(u"1");
    set.GetSet()->m_target = Xe_WString(u"o.p");
    Xe_ScriptOp setCopy(set);
    EXPECT_EQ(Str(setCopy.GetSet()->m_target.GetText()), u"o.p");
    EXPECT_EQ(Str(setCopy.GetSet()->m_expr.GetText()), u"1");

    Xe_ScriptOp whileOp;
    whileOp.SetOpCode(XE_SOP_WHILE);
    whileOp.GetWhile()->m_cond = Xe_WString(u"x");
    whileOp.GetWhile()->m_body.GetSafeItem(0)->SetOpCode(XE_SOP_CONTINUE);
    Xe_ScriptOp whileCopy(whileOp);
    EXPECT_EQ(Str(whileCopy.GetWhile()->m_cond.GetText()), u"x");
    EXPECT_EQ(whileCopy.GetWhile()->m_body[0].GetOpCode(), XE_SOP_CONTINUE);
}

TEST(ScriptStmt, AssigningAStatementItsOwnPart) {
    // the source lives inside the target's record: it must be copied before the
    // target frees that record
    Xe_ScriptOp op;
    op.SetOpCode(XE_SOP_BLOCK);
    Xe_ScriptOp* inner = op.GetBlock()->GetSafeItem(0);
    inner->SetOpCode(XE_SOP_VARSET);
    inner->GetVar()->m_strName = u"inner";
    // The block record that owned inner is replaced here, so inner must not be used after this
    // line.
    op = *inner;
    EXPECT_EQ(op.GetOpCode(), XE_SOP_VARSET);
    ASSERT_NE(op.GetVar(), nullptr);
    EXPECT_EQ(Str(op.GetVar()->m_strName), u"inner");
    // Plain self-assignment must leave the statement intact. Freeing the record before reading it
    // would lose the source.
    op = op;
    EXPECT_EQ(op.GetOpCode(), XE_SOP_VARSET);
}

TEST(ScriptStmt, ListsAndOutOfRange) {
    Xe_ScriptOpList empty;
    // Reading past the end through the index operator gives an empty statement and does not grow
    // the list, since GetItem(0) still answers null afterwards.
    EXPECT_EQ(empty[0].GetOpCode(), 0);
    EXPECT_EQ(empty[0].GetLine(), -1);
    EXPECT_EQ(empty.GetItem(0), nullptr);
    EXPECT_EQ(empty.FindVarOp(u"a"), -1);

    Xe_ScriptOpIf ifRec;
    // Assigning from null returns 0 and leaves no items. Reading index 3 then gives a default item
    // with line -1.
    EXPECT_EQ(ifRec.Assign(nullptr), 0);
    EXPECT_EQ(ifRec[3].m_nLine, -1);
    EXPECT_EQ(ifRec.GetItem(0), nullptr);
    Xe_ScriptOpSwitch swRec;
    EXPECT_EQ(swRec[0].m_nKind, 0u);
    EXPECT_EQ(swRec.GetSafeItem(2) != nullptr, true);
    EXPECT_EQ(swRec.Count(), 3) << "growing to the index";

    Xe_ScriptOpList params;
    const char16_t* names[] = {u"First", u"count", u"x"};
    for (int i = 0; i < 3; ++i) {
        Xe_ScriptOp* op = params.GetSafeItem(i);
        // Index 1 becomes an array and the others plain variables, so both declaring codes are
        // searched.
        op->SetOpCode(i == 1 ? XE_SOP_ARRAY : XE_SOP_VAR);
        op->GetVar()->m_strName = Xe_WString(names[i]);
    }
    Xe_ScriptOp set;
    // An assignment uses the same record class and also has a name, so FindVarOp must look at the
    // code and not just at the record.
    set.SetOpCode(XE_SOP_VARSET);
    set.GetVar()->m_strName = u"y";
    params.Add(set);
    // Names match without regard to case, but as a whole: "FIRST" finds "First" at index 0, while
    // "firs" finds nothing and gives -1.
    EXPECT_EQ(params.FindVarOp(u"first"), 0);
    EXPECT_EQ(params.FindVarOp(u"FIRST"), 0);
    EXPECT_EQ(params.FindVarOp(u"COUNT"), 1);
    EXPECT_EQ(params.FindVarOp(u"y"), -1) << "an assignment declares nothing";
    EXPECT_EQ(params.FindVarOp(u"firs"), -1);

    // copies share until written
    Xe_ScriptOpList copy(params);
    // Asking for a writable item must separate the two lists before the name changes. Otherwise
    // "first" would vanish from params as well.
    copy.GetSafeItem(0)->GetVar()->m_strName = u"changed";
    EXPECT_EQ(params.FindVarOp(u"first"), 0);
    EXPECT_EQ(copy.FindVarOp(u"first"), -1);
}

TEST(ScriptStmt, PooledStatementsAndItems) {
    // many statements and records through the pools, freed on scope end
    Xe_ScriptOpList list;
    for (int i = 0; i < 300; ++i) {
        Xe_ScriptOp* op = list.GetSafeItem(i);
        // Odd indexes become if statements and even ones variables. Index 299 is odd, so the check
        // after the loop can read its first branch.
        op->SetOpCode(i % 2 ? XE_SOP_IF : XE_SOP_VAR);
        op->SetLine(i);
        if (op->GetIf()) op->GetIf()->GetSafeItem(0)->m_nLine = i;
    }
    EXPECT_EQ(list.Count(), 300);
    EXPECT_EQ(list[299].GetLine(), 299);
    EXPECT_EQ((*list[299].GetIf())[0].m_nLine, 299);
    Xe_ScriptOp* loose = new Xe_ScriptOp();
    ASSERT_NE(loose, nullptr);
    loose->SetOpCode(XE_SOP_SWITCH);
    // Deleted while it still owns a switch record, so the destructor has a record to release.
    delete loose;
    Xe_ScriptOpItem* item = new Xe_ScriptOpItem();
    ASSERT_NE(item, nullptr);
    // The item holds a statement with its own record, so deleting it has to release two levels
    // below it.
    item->m_body.GetSafeItem(0)->SetOpCode(XE_SOP_RETURN);
    delete item;
}

} // namespace
