// Run-time spooler binding: one wrapper per private entry point, named
// after it with My in front and taking its parameters in its order.  Each
// call loads the entry point's module by name, resolves the entry point by
// export ordinal, calls it and frees the module again; nothing is kept
// between calls.  The result is the loader's code when the module does not
// load, the lookup's code (182, ERROR_INVALID_ORDINAL, when the module does
// not export the ordinal), and otherwise exactly what the entry point
// returned.
#ifndef PRNPROBE_PRIVSPL_BINDING_H
#define PRNPROBE_PRIVSPL_BINDING_H

#include <calyx/splpriv.h>

// The entry-point types of the Prt calls, as calyx/bidi.h declares them.
typedef decltype(&PrtQuery) PFNPRTQUERY;
typedef decltype(&PrtSet) PFNPRTSET;
typedef decltype(&PrtAbortDoc) PFNPRTABORTDOC;
typedef decltype(&PrtNewPage) PFNPRTNEWPAGE;

ULONG MyPrtQuery(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                 ULONG cbInData, PVOID pOutData, PULONG pcbOutData);
ULONG MyPrtSet(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
               ULONG cbInData);
ULONG MyPrtAbortDoc(HFILE hFile, PVOID pchData, ULONG cbData, ULONG ulFlags);
ULONG MyPrtNewPage(HFILE hFile, ULONG ulPageNumber);

BOOL MySplQmNewPage(HSPL hspl, ULONG ulPageNumber);
ULONG MySplQmGetJobID(HSPL hspl, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded);
ULONG MySplEnable(PCSZ pszComputerName, PCSZ pszDirectory, PVOID pReserved);
ULONG MySplDisable(PCSZ pszComputerName, PVOID pReserved);

ULONG MySplCreatePort(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszPortDriver, ULONG ulVersion, PVOID pBuf,
                      ULONG cbBuf);
ULONG MySplDeletePort(PCSZ pszComputerName, PCSZ pszPortName);
ULONG MySplQueryPath(PCSZ pszComputerName, PCSZ pszRemoteQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                     PULONG pcbNeeded);
ULONG MySplQueryPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                     PULONG pcbNeeded);
ULONG MySplSetPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                   ULONG ulParmNum);
ULONG MySplGetPortFromQ(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                        PULONG pcbNeeded);

ULONG MySplRegisterControlPanel(PCSZ pszName, PCSZ pszDllPath, ULONG ulFlags, PCSZ pszReserved, ULONG ulVersion);
ULONG MySplGetControlPanelList(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID, ULONG flCapabilities,
                               PSZ pszListOfPanels, ULONG cbBuf, PULONG pcbNeeded);
ULONG MySplQueryControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID, PCSZ pszControlPanel,
                             ULONG flCapabilities, PULONG pulOptions);
ULONG MySplDisplayControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID, PCSZ pszControlPanel,
                               HAB hab, ULONG flCapabilities);

LONG MyDevPostEscape(PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszQueueName, PCSZ pszSplPrinterName,
                     ULONG ulFuncNum, ULONG cbParm1, PBYTE pbParm1, ULONG cbParm2, PBYTE pbParm2);

// The graphics engine's entry, bound the same way (VXGRE, ordinal 64); used
// for the global unload of a printer driver.
LONG MyGre32Entry4(PVOID pArg1, PVOID pArg2, PVOID pArg3, ULONG ulFunction);

// The text of a port-status number from the printer-object message module
// DPPRTMRI: the length copied into pszBuffer (at most lBufferMax - 1
// characters and a zero), or 0 when the module does not load, has no such
// string, or cannot be freed.
LONG MyDPPRTMRIloadString(HAB hab, ULONG idString, LONG lBufferMax, PSZ pszBuffer);

#endif
