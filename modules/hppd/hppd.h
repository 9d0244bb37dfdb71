// HPPD.PDR's (and PARALLEL.PDR's) pieces, one file a section: the port
// list and the ports' settings (settings.cpp), what the driver keeps per
// port in this process (port_state.cpp), the document entry points
// (document.cpp), the BIDI entry points (bidi.cpp), port management
// (ports.cpp), a port's settings dialog (port_dialog.cpp) and the export
// table (hppd.cpp).
#ifndef HPPD_HPPD_H
#define HPPD_HPPD_H

#include "safemem.h"

#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/portdrv.h>
#include <calyx/res.h>
#include <calyx/spl.h>
#include <calyx/splpdr.h>
#include <calyx/win.h>
#include <vprinter.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The same driver is built twice: HPPD.PDR for the network port and the
// ports installed on it, PARALLEL.PDR (PDR_PARALLEL) for LPT1 to LPT3.
#ifndef PDR_NAME
#define PDR_NAME "HPPD"
#endif
#ifndef PDR_FACTORY_PORTS
#define PDR_FACTORY_PORTS "VXNET1"
#endif
#ifndef PDR_ICON
#define PDR_ICON 0
#endif

namespace hppd {

using Clock = std::chrono::steady_clock;
using vprn::BidiAnswer;

constexpr ULONG kMaxInput = 65536;       // largest BIDI input accepted
constexpr ULONG kDefaultShortWait = 500; // ms
constexpr ULONG kDefaultLongWait = 3000; // ms
constexpr ULONG kMaxWait = 10000;        // ms, the bound of any wait
constexpr ULONG kPortNameChars = 259;

constexpr const char *kFactoryPorts[] = {PDR_FACTORY_PORTS};
constexpr char kModulePath[] = "C:\\CALYX\\DLL\\" PDR_NAME ".PDR";

// The driver's own key: its icon identifier (absent or 0: no icon).
constexpr char kIconKey[] = "*.ICON";

#ifdef PDR_PARALLEL
// The parallel ports' own keys: the port's transfer mode, how long a write
// may stall (seconds) and its I/O address.
constexpr const char *kParallelModes[] = {"AUTODETECT", "COMPATIBILITY", "NIBBLE", "BYTE", "EPP", "ECP"};
#endif

// ---------------------------------------------------------------------------
// The port list and the ports' settings (settings.cpp).

std::string settingsPath();
std::string defaultDescription(const std::string &port);
#ifdef PDR_PARALLEL
std::string defaultIoAddress(const std::string &port);
#endif
bool ownsPortName(const std::string &port);
void addDefaults(vprn::KeyValues &kv, const std::string &port);
void addFactory(vprn::KeyValues &kv);
const std::vector<std::string> &settingsHeader();
bool readSettings(vprn::KeyValues &kv);
APIRET changeSettings(const std::function<APIRET(vprn::KeyValues &)> &fn);
std::vector<std::string> portsOf(const vprn::KeyValues &kv);
bool installed(const std::string &port);
ULONG setting(const std::string &port, const char *key, ULONG def);
void removePortKeys(vprn::KeyValues &kv, const std::string &port);

// ---------------------------------------------------------------------------
// What HPPD keeps per port in this process (port_state.cpp).

struct CacheEntry {
    BidiAnswer answer;
};

struct Pending {
    std::string key;
    ULONG command;
    std::vector<uint8_t> in;
    Clock::time_point due;
};

struct PortRuntime {
    bool bidiActive = true;  // until BIDI_TERM or BIDI_SHUTDOWN
    bool initialized = false; // BIDI_INIT_PORTDRV received
    std::map<std::string, CacheEntry> cache;
    std::vector<Pending> pending;
    ULONG settings = 0; // BIDI_SET_PORTDRV
};

struct Handle {
    std::string port;
    uint32_t printerJob = 0;
    bool aborted = false;
    HFILE device = 0; // PARALLEL: the port's device, opened for the document
};

extern std::mutex g_lock;
extern std::map<std::string, PortRuntime> g_ports;
extern std::map<HFILE, Handle> g_handles;
extern HFILE g_nextHandle;
extern std::string g_root;

void syncRoot();
std::string cacheKey(ULONG command, const std::vector<uint8_t> &in);
bool portOpen(const std::string &port);
void realizePending(const std::string &port, PortRuntime &rt);
bool sameComputer(const std::string &name);
std::string physicalOf(const std::string &port);
std::vector<std::string> virtualPortsOf(const vprn::KeyValues &kv, const std::string &physical);
APIRET portArg(PSZ psz, std::string &port, std::string *pTyped = nullptr);
APIRET addVirtualPort(const std::string &port, const std::vector<uint8_t> &in);
APIRET delVirtualPort(const std::string &port, const std::vector<uint8_t> &in);
APIRET inputArg(PVOID p, ULONG cb, std::vector<uint8_t> &in);
APIRET askPrinter(const std::string &port, ULONG command, const std::vector<uint8_t> &in, ULONG waitMs, bool toCache,
                  BidiAnswer &answer);
BidiAnswer ownAnswer(const std::string &port, ULONG command);
void initPort(const std::string &port);
void sleepMs(ULONG ms);
bool takesFromPrinter(ULONG command);

// ---------------------------------------------------------------------------
// The parallel port's device, VXLPT.SYS, through the kernel (lpt_device.cpp).

// Does the driver reach the port through its device?  PARALLEL does for
// LPT1 to LPT3; a port it was given under another name has no device, and
// HPPD keeps its own path to the printers, so both speak to the printer
// directly there.
bool viaDevice(const std::string &port);
// Opens the port for a document (read-write, shared); a port that another
// opening holds denying the others answers ERROR_DEVICE_IN_USE, as does
// the job start on a port whose printer job another opening holds.
APIRET deviceOpen(const std::string &port, HFILE *ph);
void deviceClose(HFILE h);
// The printer job of the opening: started with the job's record, ended
// (completed or cancelled), a page counted, its printer job id.
APIRET deviceStartJob(HFILE h, const vprn::JobStart &start, uint32_t *pulJob);
APIRET deviceEndJob(HFILE h, bool cancelled);
APIRET deviceNewPage(HFILE h, ULONG page);
// Writes the whole data in compatibility mode, the device's short writes
// taken up again; a printer that takes nothing for the port's TIMEOUT
// seconds ends it with ERROR_TIMEOUT.  *pcbWritten: the bytes that went.
APIRET deviceWrite(HFILE h, const std::string &port, const uint8_t *data, ULONG cb, ULONG *pcbWritten);
// A BIDI request (PRTBIDI_QUERY, PRTBIDI_SET or PRTBIDI_COMMAND) to the
// printer and its reply, read on the reverse channel in a reverse mode the
// port negotiates for it (the mode found is set again after).  Answers the
// printer's code, or the device's when the exchange failed.
APIRET deviceExchange(const std::string &port, char kind, ULONG command, const std::vector<uint8_t> &in,
                      BidiAnswer *answer);

// The printer's answer to a query: PARALLEL asks through the port's
// device, HPPD the printer itself.
APIRET printerQuery(const std::string &port, ULONG command, const std::vector<uint8_t> &in, BidiAnswer &answer);

// ---------------------------------------------------------------------------
// Document entry points (document.cpp).

ULONG APIENTRY SplPdOpen(PSZ pszPortName, PHFILE phDevice, PULONG pflDevice, PVOID pPrtOpenStruct);
bool handleOf(HFILE h, Handle &out);
ULONG APIENTRY SplPdClose(HFILE hDevice);
ULONG APIENTRY SplPdWrite(HFILE hDevice, PVOID pchData, ULONG cbData, PULONG pcbWritten);
ULONG APIENTRY SplPdNewPage(HFILE hDevice, ULONG ulPageNumber);
ULONG APIENTRY SplPdAbortDoc(HFILE hDevice, PVOID pchData, ULONG cbData, ULONG ulFlags);
ULONG APIENTRY SplPdResetAbort(HFILE hDevice);

// ---------------------------------------------------------------------------
// BIDI entry points (bidi.cpp).

ULONG APIENTRY SplPdQuery(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData,
                          PVOID pOutData, PULONG pcbOutData);
ULONG APIENTRY SplPdSet(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData);
ULONG APIENTRY SplPdSendCmd(PSZ pszPortName, ULONG flOptions, ULONG ulCommand, PVOID pInData, ULONG cbInData);

// ---------------------------------------------------------------------------
// Port management (ports.cpp).

ULONG APIENTRY SplPdEnumPort(HAB hab, PVOID pBuf, ULONG cbBuf, PULONG pulReturned, PULONG pulTotal,
                             PULONG pcbRequired);
ULONG APIENTRY SplPdGetPortIcon(HAB hab, PULONG idIcon);
bool managedPortArg(PSZ psz, std::string &port);
ULONG APIENTRY SplPdInstallPort(HAB hab, PSZ pszPortName);
ULONG APIENTRY SplPdRemovePort(HAB hab, PSZ pszPortName);
ULONG APIENTRY SplPdGetPortConfig(HAB hab, PSZ pszPortName, ULONG ulReserved, PVOID pReserved, PVOID pBuf,
                                  PULONG pcbBuf);

// ---------------------------------------------------------------------------
// A port's settings and its dialog (port_dialog.cpp).

extern const CALYXRESOURCES kResources;
ULONG APIENTRY SplPdSetPort(HAB hab, PSZ pszPortName, PULONG flModified);
ULONG APIENTRY SplPdRemoteSetPort(HAB hab, PSZ pszComputerName, PSZ pszPortName, PULONG flModified);

// ---------------------------------------------------------------------------
// The export table (hppd.cpp).

// SplPdSetPort as the export table holds it.
PFN kEntriesSetPort();

} // namespace hppd

#endif
