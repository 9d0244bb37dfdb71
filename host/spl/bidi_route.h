// The spooler's side of BIDI: how PrtQuery and PrtSet find who answers a
// command (the spooler from its own store, or the port driver of the port
// the device name leads to), the port drivers the spooler has bound, the
// answers it packs, and the small settings file the BIDI set commands of
// the spooler keep (C:\SPOOL\BIDI.INI).
#ifndef VXSPL_BIDI_ROUTE_H
#define VXSPL_BIDI_ROUTE_H

#include <calyx/bidi.h>
#include <calyx/portdrv.h>
#include <calyx/protcnv.h>
#include <calyx/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Test and tool hooks exported by VXSPL.
CALYX_BEGIN_DECLS

/* Who answered the last PrtQuery or PrtSet of the calling thread. */
#define PRT_ROUTE_NONE 0       /* refused before any path was taken */
#define PRT_ROUTE_SPOOLER 1    /* the spooler, from its own store */
#define PRT_ROUTE_PORTDRIVER 2 /* the port driver of the port */
#define PRT_ROUTE_OVERRIDE 0x100 /* or-ed in: a crafted answer (bidi-answer) */
CALYX_EXPORT ULONG APIENTRY CalyxPrtLastRoute(void);

/* Crafted BIDI answers: from now on every query of ulCommand on the device
 * named pszDevice answers exactly cb bytes of pbAnswer, with the return
 * code rc when fRc, and *pcbOutData = cbNeeded when fNeeded.  A set command
 * with a crafted answer returns its code without being carried out. */
CALYX_EXPORT APIRET APIENTRY CalyxBidiAnswerSet(PCSZ pszDevice, ULONG ulCommand, const BYTE *pbAnswer, ULONG cb,
                                                BOOL fRc, ULONG rc, BOOL fNeeded, ULONG cbNeeded);
CALYX_EXPORT APIRET APIENTRY CalyxBidiAnswerClear(PCSZ pszDevice, ULONG ulCommand);

/* The vxspl tool's "printer" and "bidi-answer" commands: argv[0] is the
 * command word.  Answers the exit code, or -1 when argv[0] is neither. */
CALYX_EXPORT int APIENTRY CalyxPrtTool(int argc, char **argv);
/* The usage lines of those commands, for the tool's own usage text. */
CALYX_EXPORT const char *APIENTRY CalyxPrtToolUsage(void);

/* Forgets the job streams, the port drivers bound (releasing their modules)
 * and the ports initialised in this process (tests, after a new host root). */
CALYX_EXPORT VOID APIENTRY CalyxPrtReset(void);

CALYX_END_DECLS

namespace vxspl::bidi {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Key = value files under the host root.

using KeyValues = std::map<std::string, std::string>;
std::string HostPath(const std::string &calyxPath);
bool ReadKeyValues(const std::string &hostPath, KeyValues &kv);
APIRET WriteKeyValues(const std::string &hostPath, const KeyValues &kv, const char *header);
// Reads, lets fn change and writes back (when fn answers 0), under a lock
// shared with every process of the host.
APIRET ChangeKeyValues(const std::string &hostPath, const char *header,
                       const std::function<APIRET(KeyValues &)> &fn);
bool ReadKeyValuesLocked(const std::string &hostPath, KeyValues &kv);
bool ParseNumber(const std::string &text, uint64_t &value);
std::string Upper(const std::string &s);

// The spooler's BIDI settings (port status, destination queue, separator
// tray, synchronisation time, converters and panels added ...).
std::string SettingsPath();
std::string Setting(const std::string &key, const std::string &absent = std::string());
APIRET ChangeSettings(const std::function<APIRET(KeyValues &)> &fn);

// ---------------------------------------------------------------------------
// Answers: fixed parts with open string fields, packed into the caller's
// buffer as far as it holds them.

struct Piece {
    Bytes fixed;
    std::vector<std::pair<size_t, std::string>> strings; // field offset, text ("" leaves 0)
};

struct Answer {
    enum Kind { Raw, Single, List } kind = Raw;
    Bytes raw;
    Piece single;
    // Lists: the head is cTotal and cReturned (8 bytes), or only the count
    // of entries packed (4 bytes, headCount).
    bool headCount = false;
    uint32_t cTotal = 0;
    std::vector<Piece> entries;
    // String offsets counted from the start of each entry, in the low 16
    // bits (GETPORTFROMQ), instead of from the start of the buffer.
    bool entryRelative = false;
};

Bytes Pack(const Answer &a, size_t maxEntries = SIZE_MAX);
size_t FullSize(const Answer &a);
// 0 (all), ERROR_MORE_DATA (part of a list) or NERR_BufTooSmall (nothing);
// *pcbNeeded the whole length.
APIRET Fit(const Answer &a, uint32_t cb, Bytes &out, uint32_t *pcbNeeded);

struct Writer {
    Bytes b;
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void chars(const std::string &s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
};

uint32_t InputWord(const Bytes &in, size_t index, uint32_t absent);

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
PFN asPfn(PFNSPLPDSENDCMD pfn);
// Releases the converters bound (CalyxPrtReset).
void ForgetConverters();

// Asks the port driver of a port for a query on the spooler's own account.
APIRET AskPort(const std::string &port, uint32_t command, uint32_t type, const Bytes &in, Bytes &out);

// ---------------------------------------------------------------------------
// The spooler's own commands.

bool IsSpoolerQuery(uint32_t command);
bool IsSpoolerSet(uint32_t command);
APIRET SpoolerQuery(const std::string &device, uint32_t command, const Bytes &in, Answer &answer);
APIRET SpoolerSet(PCSZ pszComputer, const std::string &device, uint32_t command, const Bytes &in);

void SetLastRoute(ULONG route);
// Drops every job stream PrtOpen gave (CalyxPrtReset).
void ForgetStreams();

} // namespace vxspl::bidi

#endif
