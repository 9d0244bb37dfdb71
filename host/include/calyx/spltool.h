/* The spooler's test and tool hooks, exported by VXSPL: who answered the
 * last Prt call, crafted BIDI answers, the vxspl tool's commands (printer,
 * bidi-answer, lpt, ipp), the URI of a port, and forgetting what the Prt
 * calls bound in this process.  None of these is part of the print
 * subsystem's interface: the vxspl tool and the tests use them. */
#ifndef CALYX_SPLTOOL_H
#define CALYX_SPLTOOL_H

#include <calyx/types.h>

/* Who answered the last PrtQuery or PrtSet of the calling thread. */
#define PRT_ROUTE_NONE 0       /* refused before any path was taken */
#define PRT_ROUTE_SPOOLER 1    /* the spooler, from its own store */
#define PRT_ROUTE_PORTDRIVER 2 /* the port driver of the port */
#define PRT_ROUTE_OVERRIDE 0x100 /* or-ed in: a crafted answer (bidi-answer) */
CALYX_EXTERN_C CALYX_EXPORT ULONG APIENTRY CalyxPrtLastRoute(void);

/* Crafted BIDI answers: from now on every query of ulCommand on the device
 * named pszDevice answers exactly cb bytes of pbAnswer, with the return
 * code rc when fRc, and *pcbOutData = cbNeeded when fNeeded.  A set command
 * with a crafted answer returns its code without being carried out. */
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY CalyxBidiAnswerSet(PCSZ pszDevice, ULONG ulCommand, const BYTE *pbAnswer,
                                                               ULONG cb, BOOL fRc, ULONG rc, BOOL fNeeded,
                                                               ULONG cbNeeded);
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY CalyxBidiAnswerClear(PCSZ pszDevice, ULONG ulCommand);

/* The vxspl tool's "printer" and "bidi-answer" commands: argv[0] is the
 * command word.  Answers the exit code, or -1 when argv[0] is neither. */
CALYX_EXTERN_C CALYX_EXPORT int APIENTRY CalyxPrtTool(int argc, char **argv);
/* The usage lines of those commands, for the tool's own usage text. */
CALYX_EXTERN_C CALYX_EXPORT const char *APIENTRY CalyxPrtToolUsage(void);

/* Forgets the job streams, the port drivers bound (releasing their modules)
 * and the ports initialised in this process (tests, after a new host root). */
CALYX_EXTERN_C CALYX_EXPORT VOID APIENTRY CalyxPrtReset(void);

/* The vxspl tool's commands for the parallel ports: argv[0] is "lpt";
 * answers the tool's exit status (2 for bad arguments). */
CALYX_EXTERN_C CALYX_EXPORT int APIENTRY CalyxLptTool(int argc, char **argv);
CALYX_EXTERN_C CALYX_EXPORT const char *APIENTRY CalyxLptToolUsage(void);

/* The vxspl tool's commands for the IPP ports of VXIPP.PDR: argv[0] is
 * "ipp"; answers the tool's exit status (2 for bad arguments). */
CALYX_EXTERN_C CALYX_EXPORT int APIENTRY CalyxIppTool(int argc, char **argv);
CALYX_EXTERN_C CALYX_EXPORT const char *APIENTRY CalyxIppToolUsage(void);
/* The URI of a port, as its port driver's configuration holds it ("" when
 * the port has none or its driver cannot be asked). */
CALYX_EXTERN_C CALYX_EXPORT int APIENTRY CalyxPortUri(PCSZ pszPort, PCSZ pszDriverPath, char *pszUri, ULONG cchUri);

#endif
