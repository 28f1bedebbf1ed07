// Xe_Tab: the tab component ("XeTab"), a form-type container that shows one row of
// buttons and, below them, one page per button. The pages are sub-forms it makes from
// the page elements of its contents, or at run time; the factory never makes them.
#pragma once

#include <memory>
#include <vector>

#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_Form.h"
#include "components/XeTab/Xe_TabRows.h"

class XeTabPage;
class Xe_TabWin32;

// The parsed TabButtonBorder: how each button's frame is drawn.
enum Xe_TabButtonBorderStyle {
    XE_TAB_BORDER_NONE = 0,
    XE_TAB_BORDER_FLAT = 1,
    XE_TAB_BORDER_RAISED = 2,
    XE_TAB_BORDER_SUNKEN = 3,
    XE_TAB_BORDER_DEFAULT = 4,
    XE_TAB_BORDER_SUNKENEDGE = 5,
    XE_TAB_BORDER_RAISEDEDGE = 6,
};

// The design commands the tab offers a designer.
enum Xe_TabCommand {
    XE_TAB_COMMAND_ADD = 0,
    XE_TAB_COMMAND_DELETE = 1,
    XE_TAB_COMMAND_NEXT = 2,
    XE_TAB_COMMAND_PREV = 3,
};

class Xe_Tab : public Xe_Form {
public:
    Xe_Tab();
    ~Xe_Tab() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    int IsValidComponent(Xe_Object* component) const override;
    LONG _MoveWindow(int left, int top, int width, int height) override;
    LONG OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                 const Xe_Variant& value) override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    using Xe_Form::OnCreateComponent;
    LONG OnDestroyComponent() override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG SetContents(const Xe_WString& text) override;
    LONG SetContents(const Xe_DOMElement* element) override;
    const Xe_XmlDOM* GetContents() override;
    LONG GetContents(Xe_WString& text) override;
    LONG SetCommand(const Xe_WString& command, const Xe_VariantList* args) override;
    LONG CanStartScript() override;
    LONG ChangeFont() override;
    LONG ChangeFixedFont() override;
    void GetExtraDropArgument(Xe_VariantList& args, POINT point) override;
    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnFail(const Xe_WString& datasetId, int code, const Xe_WString& message) override;
    Xe_Component* GetLastComponent(int deep) override;
    Xe_Component* GetFirstComponent(int deep) override;
    HWND GetFocusedHwnd() override;
    void SetFocuseHwnd(HWND hwnd) override;
    Xe_Component* GetNextComponent(int deep) override;
    Xe_Component* GetPrevComponent(int deep) override;
    Xe_Component* GetCurrentComponent(int deep) override;
    Xe_Object* FindCompObject(const Xe_WString& name) override;
    HWND GetNextTabComponent(HWND hwnd, int direction) override;
    void GetWindowRect(RECT& rect) override;
    using Xe_Form::GetCurrentComponent;
    using Xe_Form::GetFirstComponent;
    using Xe_Form::GetLastComponent;
    using Xe_Form::GetNextComponent;
    using Xe_Form::GetPrevComponent;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG GetCommandList(Xe_CodeStrList& commands) override;
    LONG CheckCanStartScript() override;
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* value) override;

    // Border and Font are read through the component base.
    XE_COM_TAB_MEMBERS;

    // The page whose ID equals the text (code units without regard to case), else null.
    XeTabPage* FindPage(const Xe_WString& id) const;
    // The page at the index, else null.
    XeTabPage* GetPage(int index) const;
    int GetPageCount() const { return (int)m_pages.size(); }
    // The page at the current index, else null.
    XeTabPage* GetCurrentPage() const { return GetPage(GetCurrentIndex()); }
    // The index the tab shows (the design index in design mode).
    int GetCurrentIndex() const;
    // Removes the page at the index with its button; 1 when there was one.
    int DeletePage(int index);
    // Adds a page of the attributes with its button at index (-1 appends); the index it
    // went to is written back. 0, or the code of the failure.
    LONG AddPage(const Xe_WString& id, int& index, const Xe_NamedStrList& attributes,
                 const Xe_WString& imageId);
    LONG InsertPage(const Xe_WString& id, const Xe_WString& url, const Xe_WString& text,
                    const Xe_WString& imageId, int& index);
    // Moves the page and its button; the selected page stays selected. 1 when moved.
    int MovePage(int from, int to);
    // Once every page loading a Url has it, the tab is complete: 0, else -1.
    LONG CheckCompleted();
    // The window's TabIndex and DesignIndex.
    LONG SetTabIndexValue(int index);
    LONG SetDesignIndexValue(int index);
    int GetDesignIndexValue() const;
    Xe_TabWin32* GetTabWindow() const { return m_pTabWindow; }
    int GetMaxImageWidth() const { return m_nMaxImageWidth; }
    int GetMaxImageHeight() const { return m_nMaxImageHeight; }
    HFONT GetSelectFontHandle() const { return m_hSelectFont; }
    // Expires when the tab is deleted: what its window checks after each event.
    std::weak_ptr<int> Life() const { return m_life; }
    // Writes the page's text into its button; 0 when the page has no button.
    int UpdatePageText(XeTabPage* page);
    // Writes the page's image into its button; 1 when the page is one of the tab's.
    virtual int UpdatePageImage(XeTabPage* page);
    // 1 while the pages of contents are being made.
    int IsLoadingPages() const { return m_bLoadingPages; }
    // The stem and the first number from the page count + 1 on that no page has as its ID.
    Xe_WString MakeUniqueTabID() const;

    int GetTabButtonBorderStyle() const { return m_nTabButtonBorderStyle; }
    int GetFixedImage() const { return m_bFixedImage; }
    int GetPreLoad() const { return m_bPreLoad; }
    DWORD GetBkSelColor() const { return m_bkSelColor; }
    DWORD GetSelColor() const { return m_selColor; }
    DWORD GetMouseOverColor() const { return m_mouseOverColor; }
    const Xe_FontInfo& GetSelectFont() const { return m_selectFont; }
    int GetSizeAdjust() const { return m_nSizeAdjust; }
    // The side of the buttons (0 top, 1 left, 2 right, 3 bottom) and whether they wrap.
    virtual int GetButtonSide() const { return 0; }
    virtual int GetMultiLine() const { return 0; }

protected:
    // What a tab of another kind changes: the page it makes, the stem of the IDs the
    // designer's AddTab gives, the source its reports name, whether a page element asks
    // for buttons less the edge, and its window.
    virtual XeTabPage* NewPage();
    virtual const WCHAR* UniqueIdStem() const { return u"tab"; }
    virtual const char* ReportSource() const { return "XeTab\\Xe_Tab"; }
    virtual bool HasNegativeEdge(const Xe_DOMElement* pageElement) const;
    // The window it shows its buttons in, and the style bits that window starts with.
    virtual Xe_TabWin32* NewWindow();
    virtual DWORD StripStyle() const { return 0; }
    // Every page of the contents is made.
    virtual void LoadedPages() {}

    // Loads the pages of the page elements among the children.
    LONG LoadPages(const Xe_DOMElemList* children);
    // Every page destroyed, with its wrapper; the buttons stay.
    void DestroyPages();
    // Pages, buttons, script and components gone before new contents come in.
    bool ClearForContents();
    // The widest frame and tallest image of a page image, into the maxima.
    void MeasureImage(const Xe_WString& imageId);
    // A new page initialised and placed below button 0; null on failure.
    XeTabPage* MakePage();
    // The page whose window the tab last saw focused, or null.
    XeTabPage* FocusedPage() const;
    // Wraps the page into the component list, and takes it out again.
    void WrapPage(XeTabPage* page);
    void UnwrapPage(XeTabPage* page);
    // The contents document read from the text, its pages loaded when asked.
    LONG ReplaceContents(const Xe_WString& text, bool takeLcid, bool load);
    // Reports the code with the texts to the container, in system-log mode unless always.
    LONG Tell(int code, std::initializer_list<Xe_WString> texts, bool always = false);
    // A method called with too few arguments.
    LONG TooFew(const WCHAR* usage);
    void ReleaseSelectFont();
    void MakeSelectFont();

    Xe_TabWin32* m_pTabWindow = nullptr; // owned
    HFONT m_hSelectFont = nullptr;       // from the container's font cache
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
    int m_nMaxImageWidth = 0;  // widest image frame seen (bitmap width / 4)
    int m_nMaxImageHeight = 0; // tallest image seen
    int m_nTabIndex = 0;       // TabIndex as stored before the window takes it
    std::vector<XeTabPage*> m_pages; // owned, in button order
    int m_nControlId = 0;
    int m_bPreLoad = 0;
    int m_bFixedImage = 1;
    DWORD m_bkSelColor = (DWORD)-1; // -1: unset
    DWORD m_selColor;
    DWORD m_mouseOverColor;
    Xe_WString m_strTabButtonBorder;
    int m_nTabButtonBorderStyle = XE_TAB_BORDER_DEFAULT;
    int m_nSizeAdjust; // 0 or minus the edge width, added to the minimum button width
    Xe_FontInfo m_selectFont;
    int m_bStartEventsDone = 0;
    int m_bLoadingPages = 0;
};
