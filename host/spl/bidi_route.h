// The spooler's side of BIDI: how PrtQuery and PrtSet find who answers a
// command (the spooler from its own store, or the port driver of the port
// the device name leads to), the port drivers the spooler has bound, the
// answers it packs, and the small settings file the BIDI set commands of
// the spooler keep (C:\SPOOL\BIDI.INI).
#ifndef VXSPL_BIDI_ROUTE_H
#define VXSPL_BIDI_ROUTE_H

#include <bidiwire/answer.h>
#include <bidiwire/keyvalues.h>

#include <calyx/bidi.h>
#include <calyx/portdrv.h>
#include <calyx/protcnv.h>
#include <calyx/spltool.h>
#include <calyx/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vxspl::bidi {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Key = value files under the host root and the answers packed into the
// caller's buffer: the one copy in the BIDI wire library.

using bidiwire::BidiAnswer;
using bidiwire::ChangeKeyValues;
using bidiwire::DecodeHex;
using bidiwire::Fit;
using bidiwire::FullSize;
using bidiwire::HostPath;
using bidiwire::InputWord;
using bidiwire::KeyValues;
using bidiwire::Pack;
using bidiwire::ParseNumber;
using bidiwire::Piece;
using bidiwire::ReadKeyValues;
using bidiwire::ReadKeyValuesLocked;
using bidiwire::Writer;
using bidiwire::WriteKeyValues;
inline std::string Upper(const std::string &s) { return bidiwire::UpperName(s); }

// The spooler's BIDI settings (port status, destination queue, separator
// tray, synchronisation time, converters and panels added ...).
std::string SettingsPath();
std::string Setting(const std::string &key, const std::string &absent = std::string());
APIRET ChangeSettings(const std::function<APIRET(KeyValues &)> &fn);

// ---------------------------------------------------------------------------
// Crafted answers.

struct Crafted {
    Bytes bytes;
    bool hasRc = false;
    uint32_t rc = 0;
    bool hasNeeded = false;
    uint32_t needed = 0;
};
bool FindCrafted(const std::string &device, uint32_t command, Crafted &out);
std::string CraftedPath();

// ---------------------------------------------------------------------------
// Port drivers and the way from a device name to a port.

struct PortDriver {
    std::string name; // "HPPD"
    std::string path; // "C:\CALYX\DLL\HPPD.PDR"
    HMODULE hmod = 0;
    PFNSPLPDOPEN open = nullptr;
    PFNSPLPDCLOSE close = nullptr;
    PFNSPLPDWRITE write = nullptr;
    PFNSPLPDNEWPAGE newPage = nullptr;
    PFNSPLPDABORTDOC abortDoc = nullptr;
    PFNSPLPDRESETABORT resetAbort = nullptr;
    PFNSPLPDQUERY query = nullptr;
    PFNSPLPDSET set = nullptr;
    PFNSPLPDSENDCMD sendCmd = nullptr;
    PFNSPLPDENUMPORT enumPort = nullptr;
    PFNSPLPDINSTALLPORT installPort = nullptr;
};

// A device name (port, printer or queue) leads to a port: 0 with the port
// and its driver's name and module path; ERROR_FILE_NOT_FOUND when the name
// is none of them; ERROR_BIDI_NO_SUPPORT when the port has no port driver.
APIRET PortOf(const std::string &device, std::string &port, std::string &driverName, std::string &driverPath);
// The port driver bound at path (loaded on first use and kept); null when
// it cannot be loaded or is not a port driver.
const PortDriver *BindPortDriver(const std::string &name, const std::string &path);
// The port's driver, initialised for the port in this process (the first
// time, the spooler sends it BIDI_INIT_PORTDRV).
APIRET PortDriverOf(const std::string &device, std::string &port, const PortDriver **ppd);

// ---------------------------------------------------------------------------
// Protocol converters (bidi_converter.cpp).

struct Converter {
    std::string path; // "C:\CALYX\DLL\LEXNPA.CNV"
    HMODULE hmod = 0;
    PFNSPLPROTSENDCMD sendCmd = nullptr;
    PFNSPLPROTXLATECMD xlateCmd = nullptr;
};

// The converter the port's settings name (PORT.PROTCNV), bound and started
// on the port in this process (the first time, the spooler sends it
// BIDI_INIT_PROTCNV through the port driver); null when the port names
// none, or one that cannot be loaded or is no converter, or when the port
// driver has no send-command entry: the port driver then speaks its own
// protocol.
const Converter *ConverterOf(const std::string &port, const PortDriver *pd);
// A send-command entry as the converter takes it.
PFN AsPfn(PFNSPLPDSENDCMD pfn);
// Releases the converters bound (CalyxPrtReset).
void ForgetConverters();

// Asks the port driver of a port for a query on the spooler's own account.
APIRET AskPort(const std::string &port, uint32_t command, uint32_t type, const Bytes &in, Bytes &out);

// ---------------------------------------------------------------------------
// The spooler's own commands.

bool IsSpoolerQuery(uint32_t command);
bool IsSpoolerSet(uint32_t command);
APIRET SpoolerQuery(const std::string &device, uint32_t command, const Bytes &in, BidiAnswer &answer);
APIRET SpoolerSet(PCSZ pszComputer, const std::string &device, uint32_t command, const Bytes &in);

void SetLastRoute(ULONG route);
// Drops every job stream PrtOpen gave (CalyxPrtReset).
void ForgetStreams();

} // namespace vxspl::bidi

#endif
