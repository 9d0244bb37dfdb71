// HPPD.PDR, the network port driver of the host's BIDI ports, and (built
// again from this source) PARALLEL.PDR for the parallel ports.
//
// The driver owns the ports listed in its settings file C:\CALYX\HPPD.INI
// (PARALLEL.INI): "PORT.KEY = value" lines, and "*.ICON", the driver's icon.
// A fresh root gets LPT1 to LPT3, COM1, COM2 and VXNET1 for HPPD (the
// factory ports come from the build), LPT1 to LPT3 for PARALLEL.  Ports a
// program installs or removes through the driver (with its anchor block)
// join or leave the spooler's port list too (calyx/splpdr.h); the spooler
// calls without an anchor block and keeps its list itself.  SplPdSetPort called with an anchor block shows the
// port's settings in a dialog of the driver's own.
// At the far end of each port sits a virtual printer (modules/vprinter).
// Until a protocol converter is installed for a port, HPPD speaks the BIDI
// protocol to the printer itself (PRTPORT_PROT_PORTDRV):
//
//  - the job stream (SplPdOpen ... SplPdClose) becomes a printer job whose
//    data reaches the printer;
//  - BIDI queries are answered from HPPD's cache of printer answers or by
//    asking the printer, as ulType says: TYPE_CACHE_ONLY reads the cache
//    only (ERROR_INFO_NOT_AVAIL when it holds nothing); TYPE_SHORT_WAIT and
//    TYPE_LONG_WAIT answer from the cache when it holds the answer (never
//    for status, jobs, alerts and pass-through data, which change) and
//    otherwise ask the printer and wait the port's short or long wait;
//    TYPE_CACHE_UPDATE always asks the printer and refreshes the cache;
//    TYPE_WITHOUT_WRAPPER asks the printer straight, bypassing the cache,
//    and is refused (ERROR_INFO_NOT_AVAIL) when the printer requires the
//    wrapper.  A printer slower than the wait gives ERROR_TIMEOUT, and its
//    answer lands in the cache when it arrives;
//  - set and raw commands reach the printer.
//
// Every pointer and length handed to an entry point is checked before it
// is used (safemem.h): a bad one answers ERROR_INVALID_PARAMETER.
//
// The sections live in files of their own (hppd.h names them); this one
// holds the export table.
#include "hppd.h"

namespace hppd {

const CALYXEXPORT kEntries[] = {
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDOPEN, "SPLPDOPEN", SplPdOpen),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDCLOSE, "SPLPDCLOSE", SplPdClose),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDWRITE, "SPLPDWRITE", SplPdWrite),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDNEWPAGE, "SPLPDNEWPAGE", SplPdNewPage),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDABORTDOC, "SPLPDABORTDOC", SplPdAbortDoc),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDRESETABORT, "SPLPDRESETABORT", SplPdResetAbort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDQUERY, "SPLPDQUERY", SplPdQuery),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDSET, "SPLPDSET", SplPdSet),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDSENDCMD, "SPLPDSENDCMD", SplPdSendCmd),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDENUMPORT, "SPLPDENUMPORT", SplPdEnumPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDGETPORTICON, "SPLPDGETPORTICON", SplPdGetPortIcon),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDINSTALLPORT, "SPLPDINSTALLPORT", SplPdInstallPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDREMOVEPORT, "SPLPDREMOVEPORT", SplPdRemovePort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDSETPORT, "SPLPDSETPORT", SplPdSetPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDREMOTESETPORT, "SPLPDREMOTESETPORT", SplPdRemoteSetPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDGETPORTCONFIG, "SPLPDGETPORTCONFIG", SplPdGetPortConfig),
};

PFN kEntriesSetPort() { return reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(SplPdSetPort)); }

} // namespace hppd

using hppd::kEntries;
CALYX_EXPORT_TABLE(kEntries);

// The driver's resources: the port settings dialog.
CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &hppd::kResources; }
