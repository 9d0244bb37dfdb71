/* Private entry points of the print subsystem that programs bind at run
 * time by export ordinal: the spooler's port, path, control-panel, enable
 * and queue-manager page calls (module VXSPL), the graphics library's
 * DevPostEscape (module VXGPI) and the graphics engine's four-argument
 * entry (module VXGRE).  The Prt calls of VXSPL (PrtQuery, PrtSet,
 * PrtAbortDoc, PrtNewPage) are declared with the other BIDI definitions in
 * calyx/bidi.h; their ordinals are here. */
#ifndef CALYX_SPLPRIV_H
#define CALYX_SPLPRIV_H

#include <calyx/bidi.h>
#include <calyx/types.h>

/* Module names, for DosLoadModule. */
#define VXSPL_MODULE "VXSPL"
#define VXGPI_MODULE "VXGPI"
#define VXGRE_MODULE "VXGRE"
#define DPPRTMRI_MODULE "DPPRTMRI"

/* Export ordinals of VXSPL. */
#define VXSPL_ORD_SPLQUERYPORT 410
#define VXSPL_ORD_SPLSETPORT 411
#define VXSPL_ORD_SPLQUERYPATH 412
#define VXSPL_ORD_SPLCREATEPORT 413
#define VXSPL_ORD_SPLDELETEPORT 414
#define VXSPL_ORD_PRTABORTDOC 601
#define VXSPL_ORD_PRTNEWPAGE 602
#define VXSPL_ORD_PRTQUERY 603
#define VXSPL_ORD_PRTSET 604
#define VXSPL_ORD_SPLQMNEWPAGE 607
#define VXSPL_ORD_SPLQMGETJOBID 608
#define VXSPL_ORD_SPLDISABLE 610
#define VXSPL_ORD_SPLENABLE 611
#define VXSPL_ORD_SPLREGISTERCONTROLPANEL 614
#define VXSPL_ORD_SPLQUERYCONTROLPANEL 615
#define VXSPL_ORD_SPLDISPLAYCONTROLPANEL 616
#define VXSPL_ORD_SPLGETPORTFROMQ 617
#define VXSPL_ORD_SPLGETCONTROLPANELLIST 618

/* Export ordinals of VXGPI and VXGRE. */
#define VXGPI_ORD_DEVPOSTESCAPE 729
#define VXGRE_ORD_GRE32ENTRY4 64

/* Ports. */
CALYX_EXTERN_C APIRET APIENTRY SplCreatePort(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszPortDriver,
                                             ULONG ulVersion, PVOID pBuf, ULONG cbBuf);
CALYX_EXTERN_C APIRET APIENTRY SplDeletePort(PCSZ pszComputerName, PCSZ pszPortName);
CALYX_EXTERN_C APIRET APIENTRY SplQueryPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel, PVOID pBuf,
                                            ULONG cbBuf, PULONG pcbNeeded);
CALYX_EXTERN_C APIRET APIENTRY SplSetPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel, PVOID pBuf,
                                          ULONG cbBuf, ULONG ulParmNum);
CALYX_EXTERN_C APIRET APIENTRY SplQueryPath(PCSZ pszComputerName, PCSZ pszRemoteQueueName, ULONG ulLevel, PVOID pBuf,
                                            ULONG cbBuf, PULONG pcbNeeded);
CALYX_EXTERN_C APIRET APIENTRY SplGetPortFromQ(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf,
                                               ULONG cbBuf, PULONG pcbNeeded);

/* A port-creation request as a program hands it to a thread of its own:
 * the arguments of SplCreatePort. */
typedef struct _SPLCREATES {
    PSZ pszComputerName;
    PSZ pszPortName;
    PSZ pszPortDriver;
    ULONG ulVersion;
    PVOID pBuf;
    ULONG cbBuf;
} SPLCREATES, *PSPLCREATES;

/* SplGetPortFromQ level 1: the count, then one entry per port the queue's
 * printers use; the texts follow the entries in the same buffer. */
typedef struct _PORTFROMQ {
    PSZ pszComputer;
    PSZ pszPort;
    PSZ pszDeviceID; /* null when the port's driver knows no printer */
    ULONG flBidiCapabilities;
    ULONG flJobs;
} PORTFROMQ, *PPORTFROMQ;

typedef struct _GETPORTFROMQ {
    ULONG ulPorts;
    PORTFROMQ aPorts[1]; /* ulPorts entries */
} GETPORTFROMQ, *PGETPORTFROMQ;

/* SplCreatePort: the port-creation version the spooler knows. */
#define SPLCREATEPORT_VERSION 0

/* A control-panel module exports these two entry points by name, with the
 * parameters of the spooler's calls of the same names; pszControlPanel is
 * the name the module was registered under. */
#define CPL_ENTRY_QUERY "SPLQUERYCONTROLPANEL"
#define CPL_ENTRY_DISPLAY "SPLDISPLAYCONTROLPANEL"
/* *pulOptions of a control panel's query: 1, a generic panel can be shown
 * for the printer; otherwise a panel for the device itself. */
#define CPL_OPTION_GENERIC 1
/* flCapabilities of the control-panel calls: the printer answers BIDI. */
#define CPL_CAPS_BIDI 0x00000001

/* The spooler as a whole. */
CALYX_EXTERN_C APIRET APIENTRY SplEnable(PCSZ pszComputerName, PCSZ pszDirectory, PVOID pReserved);
CALYX_EXTERN_C APIRET APIENTRY SplDisable(PCSZ pszComputerName, PVOID pReserved);

/* Queue manager: page boundaries and the job of an open spooler handle. */
CALYX_EXTERN_C BOOL APIENTRY SplQmNewPage(HSPL hspl, ULONG ulPageNumber);
CALYX_EXTERN_C APIRET APIENTRY SplQmGetJobID(HSPL hspl, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded);

/* Printer control panels. */
CALYX_EXTERN_C APIRET APIENTRY SplRegisterControlPanel(PCSZ pszName, PCSZ pszDllPath, ULONG ulFlags, PCSZ pszReserved,
                                                       ULONG ulVersion);
CALYX_EXTERN_C APIRET APIENTRY SplGetControlPanelList(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID,
                                                      ULONG flCapabilities, PSZ pszListOfPanels, ULONG cbBuf,
                                                      PULONG pcbNeeded);
CALYX_EXTERN_C APIRET APIENTRY SplQueryControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID,
                                                    PCSZ pszControlPanel, ULONG flCapabilities, PULONG pulOptions);
CALYX_EXTERN_C APIRET APIENTRY SplDisplayControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID,
                                                      PCSZ pszControlPanel, HAB hab, ULONG flCapabilities);

/* DevPostEscape: printer-driver escapes without a device context. */
#ifndef DEVPE_QUERYSUPPORT
#define DEVPE_QUERYSUPPORT 1
#endif
#ifndef DEVPE_QUERYSIZE
#define DEVPE_QUERYSIZE 2
#endif
#ifndef DEVPE_QUERYJOBPROPERTIES
#define DEVPE_QUERYJOBPROPERTIES 3
#endif
CALYX_EXTERN_C LONG APIENTRY DevPostEscape(PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszQueueName,
                                           PCSZ pszSplPrinterName, ULONG ulFuncNum, ULONG cbParm1, PBYTE pbParm1,
                                           ULONG cbParm2, PBYTE pbParm2);

/* The graphics engine's four-argument entry.  Function GREF_UNLOADDRIVER
 * unloads a printer driver from every process: the first argument is the
 * driver name (PSZ), the second points at a ULONG of flags (1), the third
 * is 0.  The result is 0 when the driver was unloaded, else an error code. */
#define GREF_UNLOADDRIVER 0x026EUL
CALYX_EXTERN_C LONG APIENTRY Gre32Entry4(PVOID pArg1, PVOID pArg2, PVOID pArg3, ULONG ulFunction);

/* The entry-point types, named after the entry points. */
typedef APIRET(APIENTRY *PFNSPLCREATEPORT)(PCSZ, PCSZ, PCSZ, ULONG, PVOID, ULONG);
typedef APIRET(APIENTRY *PFNSPLDELETEPORT)(PCSZ, PCSZ);
typedef APIRET(APIENTRY *PFNSPLQUERYPORT)(PCSZ, PCSZ, ULONG, PVOID, ULONG, PULONG);
typedef APIRET(APIENTRY *PFNSPLSETPORT)(PCSZ, PCSZ, ULONG, PVOID, ULONG, ULONG);
typedef APIRET(APIENTRY *PFNSPLQUERYPATH)(PCSZ, PCSZ, ULONG, PVOID, ULONG, PULONG);
typedef APIRET(APIENTRY *PFNSPLGETPORTFROMQ)(PCSZ, PCSZ, ULONG, PVOID, ULONG, PULONG);
typedef APIRET(APIENTRY *PFNSPLENABLE)(PCSZ, PCSZ, PVOID);
typedef APIRET(APIENTRY *PFNSPLDISABLE)(PCSZ, PVOID);
typedef BOOL(APIENTRY *PFNSPLQMNEWPAGE)(HSPL, ULONG);
typedef APIRET(APIENTRY *PFNSPLQMGETJOBID)(HSPL, ULONG, PVOID, ULONG, PULONG);
typedef APIRET(APIENTRY *PFNSPLREGISTERCONTROLPANEL)(PCSZ, PCSZ, ULONG, PCSZ, ULONG);
typedef APIRET(APIENTRY *PFNSPLGETCONTROLPANELLIST)(PCSZ, PCSZ, PCSZ, ULONG, PSZ, ULONG, PULONG);
typedef APIRET(APIENTRY *PFNSPLQUERYCONTROLPANEL)(PCSZ, PCSZ, PCSZ, PCSZ, ULONG, PULONG);
typedef APIRET(APIENTRY *PFNSPLDISPLAYCONTROLPANEL)(PCSZ, PCSZ, PCSZ, PCSZ, HAB, ULONG);
typedef LONG(APIENTRY *PDEVPOSTESCAPE_FUNC)(PCSZ, PCSZ, PCSZ, PCSZ, ULONG, ULONG, PBYTE, ULONG, PBYTE);
typedef LONG(APIENTRY *PFNGRE32ENTRY4)(PVOID, PVOID, PVOID, ULONG);

#endif
