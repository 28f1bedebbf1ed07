/*
 * Adds one operation, answering 0, to the inherited TCP adapter.
 */
#include "plugins/ComLinkTcp/ComLinkTcp.h"

LONG ComLinkTcp::ReservedOperation() {
    Xe_Variant unused;
    return 0;
}
