// The combo's windows on forms of documents: the geometry of the closed combo and its
// list, the edit field's characters and events, the search popup in each mode driven
// by keys and the mouse, and the key and mouse routing of the window.
#include "combo_fixtures.h"

namespace {

using namespace combotest;

class ComboWindow : public ComboOnForm {};

} // namespace
