// The vxspl tool's commands for the parallel ports (lpt_tool.cpp).
#ifndef VXSPL_LPT_TOOL_H
#define VXSPL_LPT_TOOL_H

#include <calyx/types.h>

CALYX_BEGIN_DECLS
/* argv[0] is "lpt"; answers the tool's exit status (2 for bad arguments). */
CALYX_EXPORT int APIENTRY CalyxLptTool(int argc, char **argv);
CALYX_EXPORT const char *APIENTRY CalyxLptToolUsage(void);
CALYX_END_DECLS

#endif
