/* Calyx port drivers: the entry points a port-driver module (a .PDR file)
 * exports by name, their function types, the records they answer with and
 * the codes beyond calyx/types.h and calyx/bidi.h they may return.
 *
 * The spooler binds a port's driver by name (SPLPDOPEN, SPLPDQUERY, ...)
 * and calls it for the job stream of PrtOpen/PrtWrite/PrtClose and for
 * every BIDI command addressed to a port.  Programs may load a port driver
 * themselves and call the same entry points directly. */
#ifndef CALYX_PORTDRV_H
#define CALYX_PORTDRV_H

#include <calyx/bidi.h>
#include <calyx/types.h>

/* Codes of the port-driver entry points not defined elsewhere. */
#ifndef ERROR_OUT_OF_PAPER
#define ERROR_OUT_OF_PAPER 28
#endif
#ifndef ERROR_VC_DISCONNECTED
#define ERROR_VC_DISCONNECTED 240
#endif
#ifndef ERROR_INVALID_PATH
#define ERROR_INVALID_PATH 253
#endif
#ifndef VXERR_SPL_JOB_PRINTING
#define VXERR_SPL_JOB_PRINTING 0x4013 /* 16403 */
#endif
#ifndef VXERR_SPL_CNV_NOT_INIT
#define VXERR_SPL_CNV_NOT_INIT 0x403D /* 16445 */
#endif

/* Option flags of SplPdSendCmd (one channel bit at most). */
#define FLG_MUSTCOMPLETE 0x00000001
#define FLG_SYNCH 0x00000002
#define FLG_MORECMDS 0x00000004
#define FLG_DATACHANNEL 0x00000008
#define FLG_SNMPCHANNEL 0x00000010
#define FLG_RESERVEDCHANNEL 0x00000020

/* One port of SplPdEnumPort's answer: an array of these from the start of
 * the buffer, the strings after the array in the same buffer. */
typedef struct _PORTNAMES {
    PSZ pszPortName;
    PSZ pszPortDesc;
} PORTNAMES, *PPORTNAMES;

/* SplPdGetPortConfig's answer: a count, then ulItems items; the key names
 * and values lie after the items in the same buffer. */
typedef struct _CONFIGINFO {
    PSZ pszKeyName;
    ULONG cbBuf;
    PVOID pBuf;
} CONFIGINFO, *PCONFIGINFO;

typedef struct _CONFIGINFOLIST {
    ULONG ulItems;
    CONFIGINFO PortConfig[1];
} CONFIGINFOLIST, *PCONFIGINFOLIST;

/* The entry points, in the order of the export table of a port driver.
 * The ordinals are those of the port drivers this host builds; callers
 * look the entry points up by name. */
#define PDR_ORD_SPLPDOPEN 1
#define PDR_ORD_SPLPDCLOSE 2
#define PDR_ORD_SPLPDWRITE 3
#define PDR_ORD_SPLPDNEWPAGE 4
#define PDR_ORD_SPLPDABORTDOC 5
#define PDR_ORD_SPLPDRESETABORT 6
#define PDR_ORD_SPLPDQUERY 7
#define PDR_ORD_SPLPDSET 8
#define PDR_ORD_SPLPDSENDCMD 9
#define PDR_ORD_SPLPDENUMPORT 10
#define PDR_ORD_SPLPDGETPORTICON 11
#define PDR_ORD_SPLPDINSTALLPORT 12
#define PDR_ORD_SPLPDREMOVEPORT 13
#define PDR_ORD_SPLPDSETPORT 14
#define PDR_ORD_SPLPDREMOTESETPORT 15
#define PDR_ORD_SPLPDGETPORTCONFIG 16

typedef ULONG(APIENTRY FNSPLPDOPEN)(PSZ pszPortName, PHFILE phDevice, PULONG pflDevice, PVOID pPrtOpenStruct);
typedef ULONG(APIENTRY FNSPLPDCLOSE)(HFILE hDevice);
typedef ULONG(APIENTRY FNSPLPDWRITE)(HFILE hDevice, PVOID pchData, ULONG cbData, PULONG pcbWritten);
typedef ULONG(APIENTRY FNSPLPDNEWPAGE)(HFILE hDevice, ULONG ulPageNumber);
typedef ULONG(APIENTRY FNSPLPDABORTDOC)(HFILE hDevice, PVOID pchData, ULONG cbData, ULONG ulFlags);
typedef ULONG(APIENTRY FNSPLPDRESETABORT)(HFILE hDevice);
typedef ULONG(APIENTRY FNSPLPDQUERY)(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                                     ULONG cbInData, PVOID pOutData, PULONG pcbOutData);
typedef ULONG(APIENTRY FNSPLPDSET)(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                                   ULONG cbInData);
typedef ULONG(APIENTRY FNSPLPDSENDCMD)(PSZ pszPortName, ULONG flOptions, ULONG ulCommand, PVOID pInData,
                                       ULONG cbInData);
typedef ULONG(APIENTRY FNSPLPDENUMPORT)(HAB hab, PVOID pBuf, ULONG cbBuf, PULONG pulReturned, PULONG pulTotal,
                                        PULONG pcbRequired);
typedef ULONG(APIENTRY FNSPLPDGETPORTICON)(HAB hab, PULONG idIcon);
typedef ULONG(APIENTRY FNSPLPDINSTALLPORT)(HAB hab, PSZ pszPortName);
typedef ULONG(APIENTRY FNSPLPDREMOVEPORT)(HAB hab, PSZ pszPortName);
typedef ULONG(APIENTRY FNSPLPDSETPORT)(HAB hab, PSZ pszPortName, PULONG flModified);
typedef ULONG(APIENTRY FNSPLPDREMOTESETPORT)(HAB hab, PSZ pszComputerName, PSZ pszPortName, PULONG flModified);
typedef ULONG(APIENTRY FNSPLPDGETPORTCONFIG)(HAB hab, PSZ pszPortName, ULONG ulReserved, PVOID pReserved,
                                             PVOID pBuf, PULONG pcbBuf);

typedef FNSPLPDOPEN *PFNSPLPDOPEN;
typedef FNSPLPDCLOSE *PFNSPLPDCLOSE;
typedef FNSPLPDWRITE *PFNSPLPDWRITE;
typedef FNSPLPDNEWPAGE *PFNSPLPDNEWPAGE;
typedef FNSPLPDABORTDOC *PFNSPLPDABORTDOC;
typedef FNSPLPDRESETABORT *PFNSPLPDRESETABORT;
typedef FNSPLPDQUERY *PFNSPLPDQUERY;
typedef FNSPLPDSET *PFNSPLPDSET;
typedef FNSPLPDSENDCMD *PFNSPLPDSENDCMD;
typedef FNSPLPDENUMPORT *PFNSPLPDENUMPORT;
typedef FNSPLPDGETPORTICON *PFNSPLPDGETPORTICON;
typedef FNSPLPDINSTALLPORT *PFNSPLPDINSTALLPORT;
typedef FNSPLPDREMOVEPORT *PFNSPLPDREMOVEPORT;
typedef FNSPLPDSETPORT *PFNSPLPDSETPORT;
typedef FNSPLPDREMOTESETPORT *PFNSPLPDREMOTESETPORT;
typedef FNSPLPDGETPORTCONFIG *PFNSPLPDGETPORTCONFIG;

#endif
