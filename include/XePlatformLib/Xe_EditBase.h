// The system's own text-edit window (class "EditPell"), the base of the edit,
// masked edit, spin and date windows of the component library: the text with its
// selection and line index, the insertion engine and the input filter, layout and
// single-line drawing, keys, mouse, input method, clipboard, one-level undo and the
// EM_ message interface.
//
// Colours and the border style are not stored: the window asks itself with
// XEEM_CTLCOLOR (0x405), which derived windows answer from their component. The
// parent hears of changes through WM_COMMAND with EN_CHANGE, EN_UPDATE and
// EN_MAXTEXT.
#pragma once

#include <xeport/editctl.h>
#include <xeport/imm.h>
#include <xeport/mfc.h>

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

// Private messages (WM_USER + 1 .. + 7).
#define XEEM_SETALIGN (WM_USER + 1)
#define XEEM_GETALIGN (WM_USER + 2)
#define XEEM_SETIMEMODE (WM_USER + 3)
#define XEEM_GETIMEMODE (WM_USER + 4)
#define XEEM_CTLCOLOR (WM_USER + 5)
#define XEEM_SETRECTNP (WM_USER + 6)
#define XEEM_GETREMOVECRLF (WM_USER + 7)

// Colour and border codes of XEEM_CTLCOLOR.
#define XEEM_CC_TEXT 17
#define XEEM_CC_READONLYTEXT 18
#define XEEM_CC_DISABLEDTEXT 20
#define XEEM_CC_SELTEXT 24
#define XEEM_CC_BACK 33
#define XEEM_CC_READONLYBACK 34
#define XEEM_CC_DISABLEDBACK 36
#define XEEM_CC_SELBACK 40
#define XEEM_CC_BORDERSTYLE 48
#define XEEM_CC_BORDER 49
#define XEEM_CC_SHADOW 50
#define XEEM_CC_HIGHLIGHT 51
#define XEEM_CC_DKSHADOW 52
#define XEEM_CC_FACE 53

class Xe_EditBase;
class Xe_EditMeter;

// One character of a right-to-left window's display-order map.
struct XE_EDIT_ORDERITEM {
    int logical; // position in the text
    int display; // position on the screen
    WCHAR ch;
};

// The right-to-left record of a window made through the seven-argument CreateEx.
struct XE_EDIT_RTLINFO {
    const Xe_EditBase* wnd;
    int rtl;          // WS_EX_LAYOUTRTL
    Xe_WString text;  // copy of the window's text
    Xe_PtrList items; // XE_EDIT_ORDERITEM*, owned
    int stale = 0;    // items wait to be rebuilt from text
};

// The seven display runs of a focused right-to-left window: 0, 2, 4, 6 unselected,
// 1, 3, 5 selected.
struct XE_EDIT_DRAWRUNS {
    const Xe_EditBase* wnd;
    Xe_WString runs[7];
};

class XE_PLATFORM_API Xe_EditBase : public CWnd {
public:
    // One position of the text.
    struct XE_PLATFORM_API Xe_Index {
        int m_BuffIdx = 0;   // position in UTF-16 units
        int m_Line = 0;      // 0-based
        int m_Column = 0;    // within the line; after a vertical move the remembered one
        int m_LineBegin = 0; // first position of the line
        int m_LineEnd = 0;   // its line feed, or the text length on the last line

        bool operator==(const Xe_Index& o) const { return m_BuffIdx == o.m_BuffIdx; }
        bool operator<(const Xe_Index& o) const { return m_BuffIdx < o.m_BuffIdx; }
        operator int() const { return m_BuffIdx; }

        // Fill the record for a position, or for a line and column; answer m_BuffIdx.
        int SetBuffIdx(const WCHAR* text, int pos, int multiLine);
        int SetLineIdx(const WCHAR* text, int line, int column, int multiLine);

        static int LineFromBuffIdx(const WCHAR* text, int pos);
        static int ColumnFromBuffIdx(const WCHAR* text, int pos);
        // 1 when the position lies inside the text, 0 at or past its end.
        static int LineIdxFromBuffIdx(const WCHAR* text, int pos, int& line, int& column);
        static int BuffIdxFromLineIdx(const WCHAR* text, int line, int column);
    };

    // A text with its selection; the caret is the end that moves.
    struct XE_PLATFORM_API Xe_EditBuffer {
        Xe_WString m_Text;
        Xe_Index m_Anchor;
        Xe_Index m_Caret;

        Xe_EditBuffer() = default;
        Xe_EditBuffer(const Xe_EditBuffer&) = default;
        Xe_EditBuffer& operator=(const Xe_EditBuffer&) = default;
        bool operator==(const Xe_EditBuffer& o) const;
        operator const WCHAR*() const { return m_Text; }
        const Xe_Index& GetSelFront() const;
        const Xe_Index& GetSelBack() const;
        Xe_WString GetSelText() const;
    };

    struct XE_PLATFORM_API Xe_EditingStatus {
        int m_Composing = 0;
        Xe_WString m_CompStr;
        int m_Modified = 0;
        int m_Selecting = 0;
    };

    // The input rules.
    struct XE_PLATFORM_API Xe_EditingMode {
        int m_Number = 0;
        int m_Upper = 0;
        int m_Lower = 0;
        int m_MultiLine = 0;
        int m_Limit = 0; // 0: none
        int m_LimitInBytes = 1;
        int m_ReadOnly = 0;

        // 0 when refused, else the character after case conversion.
        WCHAR FilterString(WCHAR c) const;
        Xe_WString FilterString(const WCHAR* text) const;
        int ValidateText(Xe_WString& text) const;
        int UpdateStyle(DWORD style, DWORD exStyle);
    };

    struct XE_PLATFORM_API Xe_DrawingMode {
        int m_Password = 0;
        WCHAR m_PasswordChar = u'*';
        int m_Align = 0;
        int m_HideSel = 1;
        int UpdateStyle(DWORD style, DWORD exStyle);
    };

    // The virtual screen: formatting rectangle, content size, scroll positions.
    struct XE_PLATFORM_API Xe_VScreenMgr {
        CWnd* m_pWnd = nullptr;
        int m_HPos = 0;
        int m_VPos = 0;
        int m_Margin[4] = {0, 0, 0, 0}; // left, top, right, bottom
        int m_ScrollFlags = 0;          // 1 auto h, 2 auto v, 4 h bar, 8 v bar
        int m_Align = 0;
        int m_ViewWidth = 16;
        int m_ViewHeight = 12;
        int m_ContentWidth = 18;
        int m_ContentHeight = 10;
        bool m_InResetScroll = false; // a pass is setting the bars

        int UpdateStyle(DWORD style, DWORD exStyle);
        RECT GetEditArea() const;
        void ResetScroll();
        int GetScrHPos() const;
        int GetScrVPos() const;
        void SetScrHPos(int pos);
        void SetScrVPos(int pos);
        int GetTopLine() const;
        int GetbottomLine() const;
        POINT VPosToWPos(POINT pt) const;
        POINT WPosToVPos(POINT pt) const;

    private:
        Xe_EditBase* Owner() const;
        bool HBarInUse() const { return (m_ScrollFlags & 5) == 5; }
        bool VBarInUse() const { return (m_ScrollFlags & 10) == 10; }
    };

    Xe_EditBase();
    ~Xe_EditBase() override;

    static const WCHAR* const s_strClassName;
    // The records of all edit windows, under one lock (several user-interface
    // threads may make and destroy edit windows at once).
    static Xe_PtrList s_RtlInfos; // XE_EDIT_RTLINFO*
    static Xe_PtrList s_DrawRuns; // XE_EDIT_DRAWRUNS*
    static int InitXe_EditBase();

    // With a right-to-left record.
    BOOL CreateEx(DWORD exStyle, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, LPVOID param = nullptr);
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, LPVOID param = nullptr) override;

    // Called at the end of every Draw so that a derived window can draw over the text.
    virtual void OnOwnerDraw(HDC dc);

    // ---- Programming interface ----
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD packed, BOOL noScroll = FALSE);
    DWORD GetSel();
    void GetSel(int& start, int& end);
    void ReplaceSel(const WCHAR* text, BOOL canUndo = FALSE);
    void LimitText(int limit = 0);
    void SetLimitText(int limit, int inCharacters = 0);
    int GetLimitText();
    BOOL CanUndo();
    void EmptyUndoBuffer();
    BOOL Undo();
    BOOL GetModify();
    void SetModify(BOOL modified = TRUE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    WCHAR GetPasswordChar();
    void SetPasswordChar(WCHAR c);
    int GetFirstVisibleLine();
    BOOL FmtLines(BOOL addEol);
    HANDLE GetHandle();
    void SetHandle(HANDLE handle);
    int LineFromChar(int pos = -1);
    int LineIndex(int line = -1);
    int LineLength(int line = -1);
    DWORD GetMargins();
    void GetRect(LPRECT rect);
    void SetMargins(UINT left, UINT right);
    void SetRect(int left, int top, int right, int bottom);
    void SetRectNP(int left, int top, int right, int bottom);
    void LineScroll(int lines, int chars = 0);
    int GetLine(int line, LPWSTR buffer);
    int GetLine(int line, LPWSTR buffer, int size);
    POINT PosFromChar(UINT pos);
    int CharFromPos(POINT pt);
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    void SetAlign(int align);
    int GetAlign();
    BOOL SetImeMode(DWORD conversion, DWORD sentence);
    BOOL GetImeMode(DWORD* conversion, DWORD* sentence);
    COLORREF GetDrawColor(int code);
    int GetRemoveCRLF();
    void SetTabStops();
    BOOL SetTabStops(int cxEachStop);
    BOOL SetTabStops(int count, const int* stops);

    // Text model.
    Xe_WString GetText() const;
    int GetTextLength(int inBytes = 0) const;
    int GetExtraLength() const;
    int GetLineCount() const;
    Xe_WString GetLine(int line) const;
    Xe_WString GetSelText(int start = -1, int end = -1) const;
    static int CalcLength(const WCHAR* text, int inBytes);
    // The composition (GCS_COMPSTR) or result (GCS_RESULTSTR) string of a context;
    // empty when it has none.
    static Xe_WString GetCompositionString(HIMC imc, DWORD index);
    static int GetLineCount(const WCHAR* text);
    static int GetNextBreakIdx(const WCHAR* text, int pos);
    static int GetPrevBreakIdx(const WCHAR* text, int pos);

    // Character classes.
    static int isNumber(WCHAR c);
    static int isBlank(WCHAR c);
    static int isSymbol(WCHAR c);
    static int isArabic(WCHAR c, int withBlank = 0);
    static int isLTRLang(WCHAR c);
    static int isArabicBlank(const WCHAR* text, int index);

    // Insertion: out receives a copy of cur, edited; 1 done, 0 refused by the limit.
    static int _AfterText(Xe_EditBuffer& out, const Xe_EditBuffer& cur, const WCHAR* text,
                          int multiLine, int limit, int inBytes, const Xe_EditBase* wnd, int rtl);
    static int _AfterText(Xe_EditBuffer& out, const Xe_EditBuffer& cur, WCHAR c, int multiLine,
                          int limit, int inBytes, const Xe_EditBase* wnd, int rtl);

    // The display-order map of right-to-left windows.
    static int isRTL(const Xe_EditBase* wnd);
    static int MakeIndex(const Xe_EditBase* wnd, int caret);
    static int InsertIndex(const Xe_EditBase* wnd, int pos, WCHAR c);
    static int FindBuffIndex(const Xe_EditBase* wnd, int display, int unused = 0);
    static int DeleteIndex(const Xe_EditBase* wnd, int pos);
    static int MoveLeftIndex(const Xe_EditBase* wnd, int display);
    static int MoveRightIndex(const Xe_EditBase* wnd, int display);

    // Layout and drawing.
    SIZE GetTextExtent(HDC dc, const WCHAR* text, int n = -1) const;
    SIZE GetTextExtent(CWnd* wnd, const WCHAR* text, int n = -1) const;
    int GetMaxLineWidth() const;
    RECT GetEditArea() const;
    BOOL IsInArea(POINT pt) const;
    void Draw(HDC dc);
    void MakeDrawBuffer();
    int ResetCaretPos(int create); // 1 when the caret could be shown
    int GetHitTest(int x = -1, int y = -1);
    BOOL IsAboveSel(int x = -1, int y = -1);

    // Editing.
    int AfterText(Xe_EditBuffer& out, WCHAR c, int rtl = 0);
    int AfterText(Xe_EditBuffer& out, const WCHAR* text, int rtl = 0);
    int AfterKey(Xe_EditBuffer& out, UINT key, int shift, int alt, int ctrl, int& handled,
                 int rtl = 0);
    int InputText(WCHAR c);
    int InputText(const WCHAR* text);
    int InputKey(UINT key, int shift, int alt, int ctrl);
    int SetText(const WCHAR* text, int canUndo);

    // Read by the fuzz target and tests.
    const Xe_EditBuffer& Buffer() const { return m_Buffer; }
    const Xe_EditingStatus& Status() const { return m_Status; }

protected:
    Xe_EditingStatus m_Status;
    Xe_EditBuffer m_Buffer;
    int m_CanUndo = 0;
    Xe_EditBuffer m_UndoBuffer;
    Xe_EditingMode m_EditMode;
    Xe_DrawingMode m_DrawMode;
    Xe_VScreenMgr m_VScreen;
    HFONT m_hFont = nullptr;
    HIMC m_hIMC = nullptr;
    DWORD m_ImeConversion = 0;
    DWORD m_ImeSentence = IME_SMODE_AUTOMATIC;
    LANGID m_LangId = 0;

    // The saved input-context modes and the hanja flag, one set per thread.
    static thread_local DWORD s_SavedImeConversion;
    static thread_local DWORD s_SavedImeSentence;
    static thread_local int s_HanjaConvSet;

    // Window positions without the text argument.
    int SetBuffIdx(Xe_Index& idx, int pos) const;
    int SetLineIdx(Xe_Index& idx, int line, int column) const;
    int LineFromBuffIdx(int pos) const;
    int ColumnFromBuffIdx(int pos) const;
    int LineIdxFromBuffIdx(int pos, int& line, int& column) const;
    int BuffIdxFromLineIdx(int line, int column) const;
    int GetTopLine() const;

    LRESULT OnXeEm_CtlColor(WPARAM code, LPARAM);
    int LineHeight() const;
    // The text as displayed (password characters in password display).
    Xe_WString Displayed(const WCHAR* text, int n) const;
    void Notify(WORD code);
    void StyleUpdate();
    void Commit(const Xe_EditBuffer& b, bool scrollCaret);

    // Message handlers.
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnPaint();
    void OnNcPaint();
    void OnEnable(BOOL enable);
    BOOL OnEraseBkgnd(HDC dc);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnLButtonDblClk(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnRButtonUp(UINT flags, POINT pt);
    void OnCaptureChanged(HWND capture);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    UINT OnGetDlgCode();
    HBRUSH CtlColor(HDC dc, UINT ctlColor);
    void OnStyleChanged(int type, LPSTYLESTRUCT style);
    LRESULT OnWm_ImeChar(WPARAM, LPARAM);
    LRESULT OnWm_ImeSetContext(WPARAM, LPARAM);
    LRESULT OnWm_ImeComposition(WPARAM, LPARAM);
    LRESULT OnWm_ImeNotify(WPARAM, LPARAM);
    LRESULT OnWm_ImeStartComposition(WPARAM, LPARAM);
    LRESULT OnWm_ImeEndComposition(WPARAM, LPARAM);
    LRESULT OnWm_InputLanguageChange(WPARAM, LPARAM);
    LRESULT OnWm_SetText(WPARAM, LPARAM);
    LRESULT OnWm_GetText(WPARAM, LPARAM);
    LRESULT OnWm_GetTextLength(WPARAM, LPARAM);
    LRESULT OnWm_SetFont(WPARAM, LPARAM);
    LRESULT OnWm_GetFont(WPARAM, LPARAM);
    LRESULT OnWm_Cut(WPARAM, LPARAM);
    LRESULT OnWm_Copy(WPARAM, LPARAM);
    LRESULT OnWm_Paste(WPARAM, LPARAM);
    LRESULT OnWm_Clear(WPARAM, LPARAM);
    LRESULT OnWm_Undo(WPARAM, LPARAM);
    LRESULT OnEm_CanUndo(WPARAM, LPARAM);
    LRESULT OnEm_EmptyUndoBuffer(WPARAM, LPARAM);
    LRESULT OnEm_Undo(WPARAM, LPARAM);
    LRESULT OnEm_GetSel(WPARAM, LPARAM);
    LRESULT OnEm_SetSel(WPARAM, LPARAM);
    LRESULT OnEm_ReplaceSel(WPARAM, LPARAM);
    LRESULT OnEm_GetModify(WPARAM, LPARAM);
    LRESULT OnEm_SetModify(WPARAM, LPARAM);
    LRESULT OnEm_LimitText(WPARAM, LPARAM);
    LRESULT OnEm_GetLimitText(WPARAM, LPARAM);
    LRESULT OnEm_SetReadOnly(WPARAM, LPARAM);
    LRESULT OnEm_SetPasswordChar(WPARAM, LPARAM);
    LRESULT OnEm_GetPasswordChar(WPARAM, LPARAM);
    LRESULT OnEm_SetMargins(WPARAM, LPARAM);
    LRESULT OnEm_GetMargins(WPARAM, LPARAM);
    LRESULT OnEm_SetRect(WPARAM, LPARAM);
    LRESULT OnEm_SetRectNP(WPARAM, LPARAM);
    LRESULT OnEm_GetRect(WPARAM, LPARAM);
    LRESULT OnEm_GetLineCount(WPARAM, LPARAM);
    LRESULT OnEm_LineIndex(WPARAM, LPARAM);
    LRESULT OnEm_LineLength(WPARAM, LPARAM);
    LRESULT OnEm_LineFromChar(WPARAM, LPARAM);
    LRESULT OnEm_GetLine(WPARAM, LPARAM);
    LRESULT OnEm_GetFirstVisibleLine(WPARAM, LPARAM);
    LRESULT OnEm_GetThumb(WPARAM, LPARAM);
    LRESULT OnEm_LineScroll(WPARAM, LPARAM);
    LRESULT OnEm_Scroll(WPARAM, LPARAM);
    LRESULT OnEm_ScrollCaret(WPARAM, LPARAM);
    LRESULT OnEm_PosFromChar(WPARAM, LPARAM);
    LRESULT OnEm_CharFromPos(WPARAM, LPARAM);
    LRESULT OnEm_Nothing(WPARAM, LPARAM);
    LRESULT OnEm_FmtLines(WPARAM, LPARAM);
    LRESULT OnXeEm_SetAlign(WPARAM, LPARAM);
    LRESULT OnXeEm_GetAlign(WPARAM, LPARAM);
    LRESULT OnXeEm_SetImeMode(WPARAM, LPARAM);
    LRESULT OnXeEm_GetImeMode(WPARAM, LPARAM);
    void OnMenu_Cut();
    void OnMenu_Copy();
    void OnMenu_Paste();
    void OnMenu_Clear();
    void OnMenu_Undo();
    void OnMenu_SelectAll();

    DECLARE_MESSAGE_MAP()

private:
    friend struct Xe_VScreenMgr;
    // The window's measuring (one DC, widths learnt once per font, the line in
    // blocks); made with the object.
    Xe_EditMeter* m_pMeter = nullptr;
    // The width of [from, from + count) of the text as displayed.
    int DisplayedWidth(const Xe_WString& text, int from, int count) const;
    POINT PosFromChar(const Xe_Index& idx) const;
    Xe_Index GetCharFromPos(POINT textPt) const;
    int LineFromPos(POINT textPt) const;
    int ColumnFromPos(POINT textPt, int line) const;
    int CaretSampleWidth() const;
    void Deletion(Xe_EditBuffer& out, bool back, bool toLineEnd, int rtl) const;
    int _AfterKey(Xe_EditBuffer& out, UINT key, int shift, int alt, int ctrl, int& handled,
                  int rtl);
    void HanjaConversion();
    int PutSelectionOnClipboard();
    void RtlRefresh(const Xe_WString& text);
};
