// The table of standard control classes the window manager registers.
#include <xeportui/controls.h>
#include <xeport/commctrl.h>
#include <xeport/sysparams.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"
#include "port/controls/listbox.h"

namespace xeport::controls {

// Hands out one shared table that lives as long as the program, so the caller must not free it.
// Count is written without a check and must not be null. ListBox and ComboLBox share a procedure
// and differ here in name and CS_SAVEBITS, while the tooltip row alone reserves 0 where the others
// give kStateBytes.
const SystemClass* SystemClasses(size_t* count) {
    // Being local, the table is filled on the first call, when the procedure getters run; its size
    // is computed below, so a new row needs no count changed.
    static const SystemClass table[] = {
        {u"Button", ButtonProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {u"Static", StaticProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {u"Edit", EditProcedure(), CS_DBLCLKS, kStateBytes, 32513, 0},
        {u"ListBox", ListBoxProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {u"ComboLBox", ListBoxProcedure(), CS_DBLCLKS | CS_SAVEBITS, kStateBytes, 32512, 0},
        {u"ComboBox", ComboBoxProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {TOOLTIPS_CLASSW, ToolTipProcedure(), CS_SAVEBITS, 0, 32512, 0},
        {UPDOWN_CLASSW, UpDownProcedure(), 0, kStateBytes, 32512, 0},
        {PROGRESS_CLASSW, ProgressProcedure(), 0, kStateBytes, 32512, 0},
        {WC_TABCONTROLW, TabProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {WC_HEADERW, HeaderProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {WC_LISTVIEWW, ListViewProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {STATUSCLASSNAMEW, StatusBarProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {WC_TREEVIEWW, TreeViewProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
        {TOOLBARCLASSNAMEW, ToolbarProcedure(), CS_DBLCLKS, kStateBytes, 32512, 0},
    };
    *count = sizeof table / sizeof table[0];
    return table;
}

} // namespace xeport::controls
