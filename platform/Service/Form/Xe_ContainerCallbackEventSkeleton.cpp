// Placeholder bodies of running the script handler named in an event message. Each answers
// the base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::FireCallbackEvent(XE_SENDMSG&) {
    return 0;
}
