// Script source from outside through every statement scanner and the comment
// remover: answers stay inside the text or are coded failures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeScriptLib/Xe_ScriptText.h"

using namespace Xe_ScriptUtil;

namespace {

// Bounds the answer from above only; a negative one passes as a failure.
void Check(int r, int n) {
    if (r > n) abort();
}

// A code below -1 must come with an error position within 0 to n, while -1 needs none. Callers set
// the position to 0 first, so that one left by an earlier scanner is not judged.
void CheckErr(int r, int n, int errpos) {
    if (r > n) abort();
    if (r < -1 && (errpos < 0 || errpos > n)) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        char16_t c = data[i];
        // Two bytes make one wide character, so text beyond Latin-1 is reached: 0xC1 0x41 becomes
        // 0x0141. A lead byte at the very end stands for itself.
        if (c >= 0xC0 && i + 1 < size) c = (char16_t)(((c & 0x3F) << 8) | data[++i]);
        text.push_back(c);
    }
    const WCHAR* t = text.c_str();
    int n = (int)text.size();
    int e = 0, start = 0, length = 0;

    Check(CountCRLF(t, n), n);
    Check(FindCRLF(t, n), n);
    // This scanner is called only on text that opens with a comment mark.
    if (n >= 2 && t[0] == '/' && t[1] == '*') Check(FindCommentEnd(t, n), n);
    if (n > 0) {
        e = 0;
        // The closing character sought follows the first one; anything but "(" or "[" asks for
        // "}".
        CheckErr(FindBraceEnd(t, n, t[0] == '(' ? ')' : t[0] == '[' ? ']' : '}', e), n, e);
    }
    e = 0;
    CheckErr(FindNextToken(t, n, e), n, e);
    Check(FindSetOP(t, n), n);
    Xe_WStrList pieces;
    SplitLine(t, n, pieces);
    e = 0;
    CheckErr(FindLineEnd(t, n, e), n, e);
    e = 0;
    CheckErr(FindColonEnd(t, n, e), n, e);
    e = 0;
    int r = FindLineBlock(t, n, start, length, e);
    CheckErr(r, n, e);
    if (r >= 0 && (start < 0 || length < 0 || start + length > n)) abort();
    e = 0;
    r = FindBraceBlock(t, n, start, length, e);
    CheckErr(r, n, e);
    if (r >= 0 && (start < 0 || length < 0 || start + length > n)) abort();
    // Walk the text as a statement list, the way a function body is read.
    int at = 0;
    while (at < n) {
        e = 0;
        r = FindBlock(t + at, n - at, start, length, e);
        CheckErr(r, n - at, e);
        if (r <= 0) break;
        // start and length count from the current place, so they are held against what is left and
        // not against n.
        if (start < 0 || length < 0 || start + length > n - at) abort();
        at += r;
    }
    e = 0;
    CheckErr(FindIfBlock(t, n, e), n, e);
    e = 0;
    CheckErr(FindForBlock(t, n, e), n, e);
    e = 0;
    CheckErr(FindWhileBlock(t, n, e), n, e);
    e = 0;
    CheckErr(FindSwitchBlock(t, n, e), n, e);
    at = 0;
    while (at < n) {
        e = 0;
        r = FindCaseToken(t + at, n - at, e);
        CheckErr(r, n - at, e);
        if (r < 0 || r >= n - at) break;
        // The step goes one past the answer, so the walk moves on even when r is 0; from 0, an
        // answer of 5 leads to 6.
        at += r + 1;
    }
    Xe_WString copy(t, n);
    int before = copy.GetLength();
    RemoveComment(copy);
    if (copy.GetLength() > before) abort();
    Xe_WStrList errors;
    // r still holds the last scanner answer, so found positions as well as failure codes are
    // passed on as errors.
    SetSyntexError(&errors, r, t, t, n);
    GetSyntexError(&errors);
    return 0;
}
