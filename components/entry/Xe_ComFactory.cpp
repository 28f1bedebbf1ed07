// The type-name table of the library, in the order the names are compared.
#include "XeComCtl/Xe_ComFactory.h"

#include <new>

#include "components/XeButton/Xe_Button.h"
#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCheckBox/Xe_CheckBox.h"
#include "components/XeColorDialog/Xe_ColorDialog.h"
#include "components/XeCombo/Xe_Combo.h"
#include "components/XeFile/Xe_ComFile.h"
#include "components/XeDiv/Xe_Div.h"
#include "components/XeEdit/Xe_Edit.h"
#include "components/XeImage/Xe_Image.h"
#include "components/XeFileDialog/Xe_FileDialog.h"
#include "components/XeListBox/Xe_ListBox.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XePie/Xe_Pie.h"
#include "components/XePopupDiv/Xe_PopupDiv.h"
#include "components/XeProgressBar/Xe_ProgressBar.h"
#include "components/XeRadio/Xe_Radio.h"
#include "components/XeShape/Xe_Shape.h"
#include "components/XeSign/Xe_Sign.h"
#include "components/XeSpin/Xe_Spin.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "components/XeStatic/Xe_Static.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTextArea/Xe_TextArea.h"

namespace {

// A type name and the constructor of its class; null while the class is not built.
struct Xe_ComTypeRow {
    const WCHAR* name;
    Xe_Component* (*make)();
};

template <class T> Xe_Component* Make() {
    return new (std::nothrow) T;
}

// Two names share a class where a row says so (XeFile and XeComFile, XeList and
// XeListBox); the tab pages have no name, their tabs make them. A class joins its
// row when it is built.
const Xe_ComTypeRow kRows[] = {
    {u"XeSpin", &Make<Xe_Spin>}, {u"XeMaskEdit", &Make<Xe_MaskEdit>}, {u"XeButton", &Make<Xe_Button>},
    {u"XeStatic", &Make<Xe_Static>},      {u"XeEdit", &Make<Xe_Edit>}, {u"XeShape", &Make<Xe_Shape>},
    {u"XePie", &Make<Xe_Pie>},         {u"XeCheckBox", &Make<Xe_CheckBox>},    {u"XeComFile", &Make<Xe_ComFile>},
    {u"XeFileDialog", &Make<Xe_FileDialog>},  {u"XeFile", &Make<Xe_ComFile>},        {u"XeListBox", &Make<Xe_ListBox>},
    {u"XeList", &Make<Xe_ListBox>},        {u"XeComboEx", &Make<Xe_Combo>},     {u"XeRadio", &Make<Xe_Radio>},
    {u"XeTextArea", &Make<Xe_TextArea>}, {u"XeProgressBar", &Make<Xe_ProgressBar>}, {u"XeImage", &Make<Xe_Image>},
    {u"XeTab", &Make<Xe_Tab>},   {u"XeDiv", &Make<Xe_Div>},   {u"XeCalendarEx", &Make<Xe_CalendarEx>},
    {u"XeSplit", &Make<Xe_Split>}, {u"XeSplitJoint", &Make<Xe_SplitJoint>},  {u"XeMultiLineTab", &Make<Xe_MultiLineTab>},
    {u"XeColorDialog", &Make<Xe_ColorDialog>}, {u"XeSign", &Make<Xe_Sign>}, {u"XePopupDiv", &Make<Xe_PopupDiv>},
};

} // namespace

Xe_Component* XeComCreateComponent(const WCHAR* typeName) {
    for (const Xe_ComTypeRow& row : kRows) {
        if (xe_stricmpW(typeName, row.name) != 0) continue;
        if (!row.make) return nullptr;
        try {
            return row.make();
        } catch (...) {
            // A constructor that cannot finish leaves no object behind.
            return nullptr;
        }
    }
    return nullptr;
}
