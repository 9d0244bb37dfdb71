// The vxspl tool's commands for the IPP ports of VXIPP.PDR (ipp_tool.cpp).
#ifndef VXSPL_IPP_TOOL_H
#define VXSPL_IPP_TOOL_H

#include <calyx/types.h>

CALYX_BEGIN_DECLS
/* argv[0] is "ipp"; answers the tool's exit status (2 for bad arguments). */
CALYX_EXPORT int APIENTRY CalyxIppTool(int argc, char **argv);
CALYX_EXPORT const char *APIENTRY CalyxIppToolUsage(void);
/* The URI of a port, as its port driver's configuration holds it ("" when
 * the port has none or its driver cannot be asked). */
CALYX_EXPORT int APIENTRY CalyxPortUri(PCSZ pszPort, PCSZ pszDriverPath, char *pszUri, ULONG cchUri);
CALYX_END_DECLS

#endif
