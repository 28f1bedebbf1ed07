// The window procedures of the standard controls, for the class table.
#pragma once

#include <xeport/user.h>

namespace xeport::controls {

WNDPROC ButtonProcedure();
WNDPROC StaticProcedure();
WNDPROC EditProcedure();
WNDPROC ToolTipProcedure();
WNDPROC ComboBoxProcedure();
WNDPROC UpDownProcedure();
WNDPROC ProgressProcedure();
WNDPROC TabProcedure();
WNDPROC HeaderProcedure();
WNDPROC ListViewProcedure();
WNDPROC StatusBarProcedure();
WNDPROC TreeViewProcedure();
WNDPROC ToolbarProcedure();

} // namespace xeport::controls
