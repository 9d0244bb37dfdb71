/* Device drivers and the parallel-port device.
 *
 * A device name that DosOpen knows ("LPT1" to "LPT3") belongs to a device
 * driver, a module the kernel loads by name the first time the device is
 * opened and keeps.  The driver exports the five entry points below by
 * name; the kernel hands them the caller's addresses as they came, and the
 * driver copies through CalyxCopyChecked, so a bad address answers
 * ERROR_INVALID_PARAMETER instead of a fault.
 *
 * The parallel-port driver (VXLPT.SYS) is an IEEE 1284 port with the
 * port's virtual printer on it; docs/parallel-port.md describes it. */
#ifndef CALYX_DEVDRV_H
#define CALYX_DEVDRV_H

#include <calyx/types.h>

/* Entry points of a device driver module. */
#define DEVDRV_OPEN "DEVOPEN"
#define DEVDRV_CLOSE "DEVCLOSE"
#define DEVDRV_READ "DEVREAD"
#define DEVDRV_WRITE "DEVWRITE"
#define DEVDRV_IOCTL "DEVIOCTL"

/* Opens the device (its name without "\DEV\" and ":", upper case) for the
 * access and sharing of fsOpenMode; *pulInstance names the opening in the
 * later calls. */
typedef APIRET(APIENTRY *PFNDEVOPEN)(PCSZ pszDevice, ULONG fsOpenMode, PULONG pulInstance);
typedef APIRET(APIENTRY *PFNDEVCLOSE)(ULONG ulInstance);
typedef APIRET(APIENTRY *PFNDEVREAD)(ULONG ulInstance, PVOID pb, ULONG cb, PULONG pcbActual);
typedef APIRET(APIENTRY *PFNDEVWRITE)(ULONG ulInstance, const VOID *pb, ULONG cb, PULONG pcbActual);
typedef APIRET(APIENTRY *PFNDEVIOCTL)(ULONG ulInstance, ULONG ulCategory, ULONG ulFunction, PVOID pParams,
                                      ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                                      PULONG pcbDataLen);

/* The parallel-port driver's module, and its entry points for the host's
 * tools: the port's settings as text, and one setting changed. */
#define LPT_DRIVER_MODULE "VXLPT.SYS"
#define LPTDRV_SHOW "LPTSHOW"
#define LPTDRV_SET "LPTSET"
typedef APIRET(APIENTRY *PFNLPTSHOW)(PCSZ pszPort, PSZ pszBuf, ULONG cbBuf, PULONG pcbNeeded);
typedef APIRET(APIENTRY *PFNLPTSET)(PCSZ pszPort, PCSZ pszKey, PCSZ pszValue);

/* Device I/O control of the printer category.  Every function takes a
 * one-byte parameter packet (the command byte, 0). */
#define IOCTL_PRINTER 0x0005
#define PRT_SETCOMMMODE 0x0052         /* data: USHORT mode, to the device */
#define PRT_SETIDLETIMEOUT 0x0053      /* data: PPTIMEOUTCHANNEL, to the device */
#define PRT_QUERYCOMMMODE 0x0072       /* data: USHORT mode, from the device */
#define PRT_QUERYIDLETIMEOUT 0x0073    /* data: PPTIMEOUTCHANNEL, from the device */
#define PRT_QUERYDEVICEID 0x0074       /* data: the IEEE 1284 device ID, from the device */

/* The printer job of an opening (the port driver's side of a job).
 * PRT_STARTJOB takes a PRTJOBSTART record: the two numbers, then up to four
 * strings each ended by a NUL (user, form, driver, interpreter), as many
 * bytes as the data length gives.  PRT_ENDJOB takes a ULONG of PRTJOB_*
 * flags, PRT_NEWPAGE the ULONG page number, PRT_QUERYJOB answers the ULONG
 * printer job id of the opening (0: none). */
#define PRT_STARTJOB 0x0054
#define PRT_ENDJOB 0x0055
#define PRT_NEWPAGE 0x0056
#define PRT_QUERYJOB 0x0075
#define PRTJOB_CANCELLED 0x0001

typedef struct _PRTJOBSTART {
    ULONG ulSpoolerJobID;
    ULONG ulInterpreter;
    CHAR achNames[4 * 260]; /* user, form, driver, interpreter: NUL-ended */
} PRTJOBSTART, *PPRTJOBSTART;

/* BIDI records on the port: a write that begins with the four bytes
 * PRTBIDI_MARK is a request to the printer, not job data; the printer's
 * reply comes back on the reverse channel.  Both have a 16-byte header
 * (mark, kind, flags, USHORT sequence, ULONG command or code, ULONG length,
 * little-endian) and then their data (docs/parallel-port.md). */
#define PRTBIDI_MARK "\x1BVXB"
#define PRTBIDI_HEADER 16
#define PRTBIDI_QUERY 'Q'   /* a query; the reply carries the answer */
#define PRTBIDI_SET 'S'     /* a set command */
#define PRTBIDI_COMMAND 'C' /* a raw command (SplPdSendCmd) */
#define PRTBIDI_REPLY 'R'

/* Communication modes of the port. */
#define PARPORT_MODE_COMPATIBILITY 1 /* forward only */
#define PARPORT_MODE_NIBBLE 2        /* reverse 4 bits at a time */
#define PARPORT_MODE_BYTE 3          /* reverse 8 bits at a time */
#define PARPORT_MODE_ECP 4           /* both ways, logical channels */
#define PARPORT_MODE_EPP 5           /* both ways */
#define PARPORT_MODE_LAST 5

/* Time-outs of a transfer (milliseconds) and the logical channel. */
typedef struct _PPTIMEOUTCHANNEL {
    ULONG ulIdleTimeOut;
    ULONG ulReqTimeOut;
    ULONG ulLogChannel;
} PPTIMEOUTCHANNEL, *PPPTIMEOUTCHANNEL;

#define PARPORT_MAX_CHANNEL 127

#endif
