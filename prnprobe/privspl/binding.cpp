// Run-time spooler binding.  Every wrapper runs the same sequence: load the
// module by name (an 80-byte failure-name buffer, never read), resolve the
// entry point by ordinal with no name, call it with the caller's arguments
// unchanged, free the module whatever happened, and hand back the load
// code, the lookup code or the entry point's own result.  No handle or
// address is kept, so the wrappers may run on any thread at the same time;
// the loader counts the references.
#include "privspl/binding.h"

#include <calyx/kernel.h>
#include <calyx/win.h>

namespace {

// Loads pszModule, resolves ordinal as the type Fn and calls it with args.
// R is the wrapper's result type; a binding failure becomes its code in R.
template <typename R, typename Fn, typename... Args>
R CallBound(PCSZ pszModule, ULONG ordinal, Args... args) {
    // The loader wants somewhere to put the name of a module it could not load. The return code
    // already tells the caller of the failure, so the text is dropped.
    CHAR szFailName[80];
    HMODULE hmod = NULLHANDLE;
    // When loading fails there is no handle to release, which is why the return below skips
    // DosFreeModule.
    APIRET rc = DosLoadModule(szFailName, sizeof szFailName, pszModule, &hmod);
    if (rc != NO_ERROR)
        return static_cast<R>(rc);
    // R and Fn are named by each wrapper, while Args is deduced from its typed parameters, so a
    // null pointer passed by a caller still arrives with its parameter's pointer type.
    PFN pfn = nullptr;
    // It has no starting value; both branches below assign it before it is returned.
    R result;
    // The null name makes the ordinal decide. On failure the module is loaded all the same, so
    // control must go on to DosFreeModule and not return here.
    rc = DosQueryProcAddr(hmod, ordinal, nullptr, &pfn);
    // A lookup code and the entry point's own result share one return value, so a caller cannot
    // tell from the number alone which step produced it.
    if (rc != NO_ERROR)
        result = static_cast<R>(rc);
    else
        result = static_cast<R>(reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(pfn))(args...));
    // This has to follow the call, because pfn points into the module and may be invalid once the
    // reference is given up. Its return code is ignored so that it cannot replace the result.
    DosFreeModule(hmod);
    return result;
}

} // namespace

// The output pointers go through untouched. If loading or lookup fails, the entry point never
// runs, and pOutData and *pcbOutData keep what the caller had in them.
ULONG MyPrtQuery(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
                 ULONG cbInData, PVOID pOutData, PULONG pcbOutData) {
    return CallBound<ULONG, PFNPRTQUERY>(VXSPL_MODULE, VXSPL_ORD_PRTQUERY, pszComputerName, pszDeviceName, ulType,
                                         ulCommand, pInData, cbInData, pOutData, pcbOutData);
}

// The template arguments, module and ordinal must describe the same entry point. The cast in
// CallBound accepts any function type, so a wrong pairing would compile and then call with the
// wrong parameters.
ULONG MyPrtSet(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand, PVOID pInData,
               ULONG cbInData) {
    return CallBound<ULONG, PFNPRTSET>(VXSPL_MODULE, VXSPL_ORD_PRTSET, pszComputerName, pszDeviceName, ulType,
                                       ulCommand, pInData, cbInData);
}

// The file handle is only passed along; it is neither opened nor closed here.
ULONG MyPrtAbortDoc(HFILE hFile, PVOID pchData, ULONG cbData, ULONG ulFlags) {
    return CallBound<ULONG, PFNPRTABORTDOC>(VXSPL_MODULE, VXSPL_ORD_PRTABORTDOC, hFile, pchData, cbData, ulFlags);
}

ULONG MyPrtNewPage(HFILE hFile, ULONG ulPageNumber) {
    return CallBound<ULONG, PFNPRTNEWPAGE>(VXSPL_MODULE, VXSPL_ORD_PRTNEWPAGE, hFile, ulPageNumber);
}

// R is BOOL here, so a load or lookup code is converted to BOOL and comes back in the same place
// as the entry point's own answer.
BOOL MySplQmNewPage(HSPL hspl, ULONG ulPageNumber) {
    return CallBound<BOOL, PFNSPLQMNEWPAGE>(VXSPL_MODULE, VXSPL_ORD_SPLQMNEWPAGE, hspl, ulPageNumber);
}

// As with the other size queries, pcbNeeded is written by the entry point alone, so initialise it
// if it will be read after a binding failure.
ULONG MySplQmGetJobID(HSPL hspl, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    return CallBound<ULONG, PFNSPLQMGETJOBID>(VXSPL_MODULE, VXSPL_ORD_SPLQMGETJOBID, hspl, ulLevel, pBuf, cbBuf,
                                              pcbNeeded);
}

// pReserved is forwarded as given, with no check or replacement here.
ULONG MySplEnable(PCSZ pszComputerName, PCSZ pszDirectory, PVOID pReserved) {
    return CallBound<ULONG, PFNSPLENABLE>(VXSPL_MODULE, VXSPL_ORD_SPLENABLE, pszComputerName, pszDirectory,
                                          pReserved);
}

ULONG MySplDisable(PCSZ pszComputerName, PVOID pReserved) {
    return CallBound<ULONG, PFNSPLDISABLE>(VXSPL_MODULE, VXSPL_ORD_SPLDISABLE, pszComputerName, pReserved);
}

// The order of arguments is the entry point's own. Three neighbouring PCSZ parameters can be
// swapped without a compile error, so keep it when editing.
ULONG MySplCreatePort(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszPortDriver, ULONG ulVersion, PVOID pBuf,
                      ULONG cbBuf) {
    return CallBound<ULONG, PFNSPLCREATEPORT>(VXSPL_MODULE, VXSPL_ORD_SPLCREATEPORT, pszComputerName, pszPortName,
                                              pszPortDriver, ulVersion, pBuf, cbBuf);
}

ULONG MySplDeletePort(PCSZ pszComputerName, PCSZ pszPortName) {
    return CallBound<ULONG, PFNSPLDELETEPORT>(VXSPL_MODULE, VXSPL_ORD_SPLDELETEPORT, pszComputerName, pszPortName);
}

// ulLevel is not interpreted here, so pBuf and cbBuf must suit the level the caller asks for.
ULONG MySplQueryPath(PCSZ pszComputerName, PCSZ pszRemoteQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                     PULONG pcbNeeded) {
    return CallBound<ULONG, PFNSPLQUERYPATH>(VXSPL_MODULE, VXSPL_ORD_SPLQUERYPATH, pszComputerName,
                                             pszRemoteQueueName, ulLevel, pBuf, cbBuf, pcbNeeded);
}

ULONG MySplQueryPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                     PULONG pcbNeeded) {
    return CallBound<ULONG, PFNSPLQUERYPORT>(VXSPL_MODULE, VXSPL_ORD_SPLQUERYPORT, pszComputerName, pszPortName,
                                             ulLevel, pBuf, cbBuf, pcbNeeded);
}

// Here the last argument is a plain number, where the query wrappers pass a pointer to a byte
// count.
ULONG MySplSetPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                   ULONG ulParmNum) {
    return CallBound<ULONG, PFNSPLSETPORT>(VXSPL_MODULE, VXSPL_ORD_SPLSETPORT, pszComputerName, pszPortName,
                                           ulLevel, pBuf, cbBuf, ulParmNum);
}

ULONG MySplGetPortFromQ(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                        PULONG pcbNeeded) {
    return CallBound<ULONG, PFNSPLGETPORTFROMQ>(VXSPL_MODULE, VXSPL_ORD_SPLGETPORTFROMQ, pszComputerName,
                                                pszQueueName, ulLevel, pBuf, cbBuf, pcbNeeded);
}

// pszReserved sits between ulFlags and ulVersion and is passed on like the rest.
ULONG MySplRegisterControlPanel(PCSZ pszName, PCSZ pszDllPath, ULONG ulFlags, PCSZ pszReserved, ULONG ulVersion) {
    return CallBound<ULONG, PFNSPLREGISTERCONTROLPANEL>(VXSPL_MODULE, VXSPL_ORD_SPLREGISTERCONTROLPANEL, pszName,
                                                        pszDllPath, ulFlags, pszReserved, ulVersion);
}

// The list is written straight into the caller's pszListOfPanels, with cbBuf as the only statement
// of its size.
ULONG MySplGetControlPanelList(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID, ULONG flCapabilities,
                               PSZ pszListOfPanels, ULONG cbBuf, PULONG pcbNeeded) {
    return CallBound<ULONG, PFNSPLGETCONTROLPANELLIST>(VXSPL_MODULE, VXSPL_ORD_SPLGETCONTROLPANELLIST,
                                                       pszComputerName, pszPortName, pszDeviceID, flCapabilities,
                                                       pszListOfPanels, cbBuf, pcbNeeded);
}

ULONG MySplQueryControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID, PCSZ pszControlPanel,
                             ULONG flCapabilities, PULONG pulOptions) {
    return CallBound<ULONG, PFNSPLQUERYCONTROLPANEL>(VXSPL_MODULE, VXSPL_ORD_SPLQUERYCONTROLPANEL, pszComputerName,
                                                     pszPortName, pszDeviceID, pszControlPanel, flCapabilities,
                                                     pulOptions);
}

// The module stays loaded until the entry point returns, as the free comes after the call.
ULONG MySplDisplayControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID, PCSZ pszControlPanel,
                               HAB hab, ULONG flCapabilities) {
    return CallBound<ULONG, PFNSPLDISPLAYCONTROLPANEL>(VXSPL_MODULE, VXSPL_ORD_SPLDISPLAYCONTROLPANEL,
                                                       pszComputerName, pszPortName, pszDeviceID, pszControlPanel,
                                                       hab, flCapabilities);
}

// This one binds from VXGPI_MODULE and not the spooler module, and its result is a signed LONG.
// Loader and lookup codes are cast to LONG as well, so they come back as positive numbers.
LONG MyDevPostEscape(PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszQueueName, PCSZ pszSplPrinterName,
                     ULONG ulFuncNum, ULONG cbParm1, PBYTE pbParm1, ULONG cbParm2, PBYTE pbParm2) {
    return CallBound<LONG, PDEVPOSTESCAPE_FUNC>(VXGPI_MODULE, VXGPI_ORD_DEVPOSTESCAPE, pszDriverName,
                                                pszDeviceName, pszQueueName, pszSplPrinterName, ulFuncNum, cbParm1,
                                                pbParm1, cbParm2, pbParm2);
}

LONG MyGre32Entry4(PVOID pArg1, PVOID pArg2, PVOID pArg3, ULONG ulFunction) {
    return CallBound<LONG, PFNGRE32ENTRY4>(VXGRE_MODULE, VXGRE_ORD_GRE32ENTRY4, pArg1, pArg2, pArg3, ulFunction);
}

// It does not go through CallBound because the module supplies a string resource and not an entry
// point: WinLoadString needs the handle itself. Failures become 0 and not a loader code, since the
// result is a length.
LONG MyDPPRTMRIloadString(HAB hab, ULONG idString, LONG lBufferMax, PSZ pszBuffer) {
    CHAR szFailName[256];
    HMODULE hmod = NULLHANDLE;
    // Nothing was loaded in this case, so there is nothing to free, and pszBuffer is left as it
    // was.
    if (DosLoadModule(szFailName, sizeof szFailName, DPPRTMRI_MODULE, &hmod) != NO_ERROR)
        return 0;
    // The text is copied into the caller's buffer, so it outlives the module freed next.
    LONG cch = WinLoadString(hab, hmod, idString, lBufferMax, pszBuffer);
    // A failed free turns the result into 0 even though pszBuffer may already hold the text, so go
    // by the returned length and not by the buffer.
    if (DosFreeModule(hmod) != NO_ERROR)
        return 0;
    return cch;
}
