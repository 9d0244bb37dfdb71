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
#include "safemem.h"

#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/portdrv.h>
#include <calyx/res.h>
#include <calyx/spl.h>
#include <calyx/splpdr.h>
#include <calyx/win.h>
#include <vprinter.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

PFN kEntriesSetPort();
using vprn::Answer;

constexpr ULONG kMaxInput = 65536;       // largest BIDI input accepted
constexpr ULONG kDefaultShortWait = 500; // ms
constexpr ULONG kDefaultLongWait = 3000; // ms
constexpr ULONG kMaxWait = 10000;        // ms, the bound of any wait
constexpr ULONG kPortNameChars = 259;

// ---------------------------------------------------------------------------
// The port list and the ports' settings.

// The same driver is built twice: HPPD.PDR for the network port and the
// ports installed on it, PARALLEL.PDR (PDR_PARALLEL) for the parallel ones;
// each keeps its own settings.
#ifndef PDR_NAME
#define PDR_NAME "HPPD"
#endif
#ifndef PDR_FACTORY_PORTS
#define PDR_FACTORY_PORTS "VXNET1"
#endif
#ifndef PDR_ICON
#define PDR_ICON 0
#endif

const char *const kFactoryPorts[] = {PDR_FACTORY_PORTS};
const char kModulePath[] = "C:\\CALYX\\DLL\\" PDR_NAME ".PDR";

// The driver's own key: its icon identifier (absent or 0: no icon).
const char kIconKey[] = "*.ICON";

std::string settingsPath() { return vprn::HostPath("C:\\CALYX\\" PDR_NAME ".INI"); }

std::string defaultDescription(const std::string &port) { return "Virtual BIDI printer on " + port; }

#ifdef PDR_PARALLEL
// The parallel ports' own keys: the port's transfer mode, how long a write
// may stall (seconds) and its I/O address.
const char *const kParallelModes[] = {"AUTODETECT", "COMPATIBILITY", "NIBBLE", "BYTE", "EPP", "ECP"};

std::string defaultIoAddress(const std::string &port) {
    if (port == "LPT1")
        return "0x378";
    if (port == "LPT2")
        return "0x278";
    if (port == "LPT3")
        return "0x3BC";
    return "0x000";
}
#endif

// A port this driver may own: any valid name for HPPD, LPTn for PARALLEL.
bool ownsPortName(const std::string &port) {
    if (!vprn::ValidPortName(port))
        return false;
#ifdef PDR_PARALLEL
    if (port.size() < 4 || port.compare(0, 3, "LPT") != 0)
        return false;
    for (size_t i = 3; i < port.size(); ++i)
        if (port[i] < '0' || port[i] > '9')
            return false;
#endif
    return true;
}

void addDefaults(vprn::KeyValues &kv, const std::string &port) {
    kv.emplace(port + ".DESCRIPTION", defaultDescription(port));
    kv.emplace(port + ".SHORTWAIT", std::to_string(kDefaultShortWait));
    kv.emplace(port + ".LONGWAIT", std::to_string(kDefaultLongWait));
    kv.emplace(port + ".PROTOCOL", "PORTDRV");
#ifdef PDR_PARALLEL
    kv.emplace(port + ".MODE", "AUTODETECT");
    kv.emplace(port + ".TIMEOUT", "45");
    kv.emplace(port + ".IOADDRESS", defaultIoAddress(port));
#endif
}

// A fresh settings file: the factory ports and the driver's icon.
void addFactory(vprn::KeyValues &kv) {
    for (const char *p : kFactoryPorts)
        addDefaults(kv, p);
    if (PDR_ICON != 0)
        kv.emplace(kIconKey, std::to_string(PDR_ICON));
}

const std::vector<std::string> &settingsHeader() {
    static const std::vector<std::string> h = {
        "Ports of the port driver " PDR_NAME ".PDR: PORT.KEY = value.  SHORTWAIT and LONGWAIT are",
        "the milliseconds TYPE_SHORT_WAIT and TYPE_LONG_WAIT wait for the printer.",
        "*.ICON is the driver's icon identifier (0: none).",
    };
    return h;
}

// Reads the settings (laying out the factory ports when the file is absent).
bool readSettings(vprn::KeyValues &kv) {
    std::string path = settingsPath();
    if (path.empty())
        return false;
    vprn::FileLock lock(path, true);
    if (vprn::ReadKeyValues(path, kv))
        return true;
    kv.clear();
    addFactory(kv);
    vprn::WriteKeyValues(path, kv, settingsHeader());
    return true;
}

APIRET changeSettings(const std::function<APIRET(vprn::KeyValues &)> &fn) {
    std::string path = settingsPath();
    if (path.empty())
        return ERROR_NOT_READY;
    vprn::FileLock lock(path, true);
    vprn::KeyValues kv;
    if (!vprn::ReadKeyValues(path, kv))
        addFactory(kv);
    APIRET rc = fn(kv);
    if (rc != NO_ERROR)
        return rc;
    return vprn::WriteKeyValues(path, kv, settingsHeader());
}

std::vector<std::string> portsOf(const vprn::KeyValues &kv) {
    std::vector<std::string> ports;
    for (const auto &[k, v] : kv) {
        size_t dot = k.find('.');
        std::string p = k.substr(0, dot);
        if (vprn::ValidPortName(p) && (ports.empty() || ports.back() != p))
            ports.push_back(p);
    }
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

bool installed(const std::string &port) {
    vprn::KeyValues kv;
    if (!readSettings(kv))
        return false;
    auto ports = portsOf(kv);
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

ULONG setting(const std::string &port, const char *key, ULONG def) {
    vprn::KeyValues kv;
    readSettings(kv);
    auto it = kv.find(port + "." + key);
    uint64_t v = 0;
    if (it == kv.end() || !vprn::ParseNumber(it->second, v))
        return def;
    return static_cast<ULONG>(std::min<uint64_t>(v, kMaxWait));
}

void removePortKeys(vprn::KeyValues &kv, const std::string &port) {
    std::string prefix = port + ".";
    for (auto it = kv.lower_bound(prefix); it != kv.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = kv.erase(it);
}

// ---------------------------------------------------------------------------
// What HPPD keeps per port in this process.

struct CacheEntry {
    Answer answer;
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
};

std::mutex g_lock;
std::map<std::string, PortRuntime> g_ports;
std::map<HFILE, Handle> g_handles;
HFILE g_nextHandle = 1;

// HPPD's ports, cache and handles belong to the host root they were made
// under: a new root (a test's fresh drive C) starts HPPD afresh.
std::string g_root;

void syncRoot() {
    const char *r = CalyxHostRoot();
    std::string now = r != nullptr ? r : "";
    std::lock_guard<std::mutex> g(g_lock);
    if (now != g_root) {
        g_root = now;
        g_ports.clear();
        g_handles.clear();
    }
}

std::string cacheKey(ULONG command, const std::vector<uint8_t> &in) {
    std::string k = std::to_string(command) + ":";
    k.append(reinterpret_cast<const char *>(in.data()), in.size());
    return k;
}

bool portOpen(const std::string &port) {
    for (const auto &[h, d] : g_handles)
        if (d.port == port)
            return true;
    return false;
}

// Answers of the printer that arrived after their query timed out go into
// the cache (call with g_lock held; asks the printer without waiting).
void realizePending(const std::string &port, PortRuntime &rt) {
    auto now = Clock::now();
    for (auto it = rt.pending.begin(); it != rt.pending.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        Answer a;
        if (vprn::Query(port, it->command, it->in, a) == NO_ERROR)
            rt.cache[it->key] = CacheEntry{a};
        it = rt.pending.erase(it);
    }
}

bool sameComputer(const std::string &name) {
    if (name.empty())
        return true;
    std::string n = name;
    while (!n.empty() && n[0] == '\\')
        n.erase(0, 1);
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    return strcasecmp(n.c_str(), host) == 0 || strcasecmp(n.c_str(), "LOCAL") == 0;
}

// A virtual port is a second name of a port of HPPD: its PORT.PHYSICAL key
// names the port whose printer it reaches.  The physical port of a name
// (the name itself for a port that is not virtual).
std::string physicalOf(const std::string &port) {
    vprn::KeyValues kv;
    readSettings(kv);
    auto it = kv.find(port + ".PHYSICAL");
    return it != kv.end() && !it->second.empty() ? it->second : port;
}

// The virtual ports of a physical port, in the order of their names.
std::vector<std::string> virtualPortsOf(const vprn::KeyValues &kv, const std::string &physical) {
    std::vector<std::string> out;
    for (const auto &p : portsOf(kv)) {
        auto it = kv.find(p + ".PHYSICAL");
        if (it != kv.end() && it->second == physical)
            out.push_back(p);
    }
    return out;
}

// The port name an entry point was handed: 87 for an unreadable one, 2 for
// one that names no port of HPPD.  A virtual port answers for its
// physical port.
APIRET portArg(PSZ psz, std::string &port, std::string *pTyped = nullptr) {
    syncRoot();
    if (!hppd::ReadString(psz, kPortNameChars, port))
        return ERROR_INVALID_PARAMETER;
    port = vprn::UpperName(port);
    if (!vprn::ValidPortName(port) || !installed(port))
        return ERROR_FILE_NOT_FOUND;
    if (pTyped != nullptr)
        *pTyped = port;
    port = physicalOf(port);
    return NO_ERROR;
}

// BIDI_ADD_VIRTUAL_PORT: a new name for the port, the input text or, without
// one, the port's name, "$" and the lowest number free.
APIRET addVirtualPort(const std::string &port, const std::vector<uint8_t> &in) {
    std::string name(in.begin(), in.end());
    name = vprn::UpperName(name.substr(0, name.find('\0')));
    return changeSettings([&](vprn::KeyValues &kv) -> APIRET {
        if (name.empty()) {
            auto ports = portsOf(kv);
            for (unsigned n = 1; n < 1000 && name.empty(); ++n) {
                std::string candidate = port + "$" + std::to_string(n);
                if (std::find(ports.begin(), ports.end(), candidate) == ports.end())
                    name = candidate;
            }
        }
        if (!vprn::ValidPortName(name))
            return ERROR_INVALID_PARAMETER;
        auto ports = portsOf(kv);
        if (std::find(ports.begin(), ports.end(), name) != ports.end())
            return ERROR_ACCESS_DENIED;
        kv[name + ".DESCRIPTION"] = "Virtual port of " + port;
        kv[name + ".PHYSICAL"] = port;
        auto copy = [&](const char *key) {
            auto it = kv.find(port + "." + key);
            if (it != kv.end())
                kv[name + "." + key] = it->second;
        };
        copy("SHORTWAIT");
        copy("LONGWAIT");
        copy("PROTOCOL");
        return NO_ERROR;
    });
}

// BIDI_DEL_VIRTUAL_PORT: the virtual port the input text names, or, without
// one, the port's last; ERROR_FILE_NOT_FOUND when there is none.
APIRET delVirtualPort(const std::string &port, const std::vector<uint8_t> &in) {
    std::string name(in.begin(), in.end());
    name = vprn::UpperName(name.substr(0, name.find('\0')));
    return changeSettings([&](vprn::KeyValues &kv) -> APIRET {
        auto virtuals = virtualPortsOf(kv, port);
        if (name.empty() && !virtuals.empty())
            name = virtuals.back();
        if (name.empty() || std::find(virtuals.begin(), virtuals.end(), name) == virtuals.end())
            return ERROR_FILE_NOT_FOUND;
        removePortKeys(kv, name);
        return NO_ERROR;
    });
}

APIRET inputArg(PVOID p, ULONG cb, std::vector<uint8_t> &in) {
    if (cb > kMaxInput)
        return ERROR_INVALID_PARAMETER;
    if (!hppd::ReadIn(p, cb, in))
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

void sleepMs(ULONG ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool takesFromPrinter(ULONG command) { return command == BIDI_WAIT_ALERT || command == BIDI_READ_PASSTHRU; }

// Asks the printer and waits at most waitMs for its answer.
APIRET askPrinter(const std::string &port, ULONG command, const std::vector<uint8_t> &in, ULONG waitMs,
                  bool toCache, Answer &answer) {
    vprn::State st;
    APIRET rc = vprn::Load(port, st);
    if (rc != NO_ERROR)
        return rc;
    auto start = Clock::now();
    auto deadline = start + std::chrono::milliseconds(waitMs);
    if (st.num("responding") == 0) {
        sleepMs(waitMs);
        return ERROR_TIMEOUT;
    }
    ULONG delay = st.num("delay");
    if (delay > waitMs) {
        sleepMs(waitMs);
        if (toCache && !takesFromPrinter(command)) {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports[port].pending.push_back(
                Pending{cacheKey(command, in), command, in, start + std::chrono::milliseconds(delay)});
        }
        return ERROR_TIMEOUT;
    }
    sleepMs(delay);
    for (;;) {
        rc = vprn::Query(port, command, in, answer);
        // An alert or pass-through answer may come while the wait lasts.
        if (rc != ERROR_INFO_NOT_AVAIL || !takesFromPrinter(command))
            break;
        if (Clock::now() >= deadline)
            return ERROR_TIMEOUT;
        sleepMs(25);
    }
    if (rc == NO_ERROR && toCache) {
        std::lock_guard<std::mutex> g(g_lock);
        g_ports[port].cache[cacheKey(command, in)] = CacheEntry{answer};
    }
    return rc;
}

// HPPD's own answers: the converter information (HPPD is its own protocol
// converter) and the port-driver answer.
Answer ownAnswer(const std::string &port, ULONG command) {
    Answer a;
    if (command == BIDI_Q_CONVERTER_INFO) {
        vprn::Bytes b;
        b.u32(0x00010000);
        b.u32(0);
        b.u32(0);
        b.u32(0);
        b.u32(0);
        b.u32(0);
        a.kind = Answer::Single;
        a.single.fixed = b.b;
        a.single.strings = {{4, PDR_NAME}, {8, "BIDI protocol of the " PDR_NAME " port driver"}};
    } else {
        std::string text = PDR_NAME " 1.0 " + port + " PORTDRV";
        a.kind = Answer::Raw;
        a.raw.assign(text.begin(), text.end());
        a.raw.push_back(0);
    }
    return a;
}

// The cache entries BIDI_INIT_PORTDRV fills.
void initPort(const std::string &port) {
    for (ULONG c : {BIDI_Q_PORT, BIDI_Q_SW, BIDI_Q_DEVICE}) {
        Answer a;
        if (vprn::Query(port, c, {}, a) == NO_ERROR) {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports[port].cache[cacheKey(c, {})] = CacheEntry{a};
        }
    }
}

// ---------------------------------------------------------------------------
// Document entry points.

ULONG APIENTRY SplPdOpen(PSZ pszPortName, PHFILE phDevice, PULONG pflDevice, PVOID pPrtOpenStruct) {
    std::string port;
    APIRET rc = portArg(pszPortName, port);
    if (rc != NO_ERROR)
        return rc;
    if (!hppd::Writable(phDevice, sizeof(HFILE)) || !hppd::Writable(pflDevice, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    vprn::JobStart start;
    if (pPrtOpenStruct != nullptr) {
        PRTOPENSTRUCT0 os;
        if (!hppd::ReadValue(pPrtOpenStruct, os))
            return ERROR_INVALID_PARAMETER;
        start.spoolerJobId = os.ulSpoolerJobID;
        start.interpreter = os.ulLogicalUnit;
        std::pair<PSZ, std::string *> names[] = {{os.pszUserName, &start.user},
                                                 {os.pszFormName, &start.form},
                                                 {os.pszDriverName, &start.driver},
                                                 {os.pszInterpreter, &start.interpreterName}};
        for (auto &[p, s] : names)
            if (p != nullptr && !hppd::ReadString(p, 259, *s))
                return ERROR_INVALID_PARAMETER;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (portOpen(port))
            return ERROR_DEVICE_IN_USE;
        // Reserve the port while the printer starts the job.
        g_handles[0] = Handle{port, 0, false};
    }
    uint32_t job = 0;
    rc = vprn::JobBegin(port, start, &job);
    vprn::State st;
    if (rc == NO_ERROR)
        rc = vprn::Load(port, st);
    std::lock_guard<std::mutex> g(g_lock);
    g_handles.erase(0);
    if (rc != NO_ERROR)
        return rc;
    HFILE h = g_nextHandle++;
    if (g_nextHandle > 0x7FFFFFFF)
        g_nextHandle = 1;
    g_handles[h] = Handle{port, job, false};
    ULONG flags = st.num("port.caps");
    if (st.num("bidi") == 0 || !g_ports[port].bidiActive)
        flags &= ~PRTPORT_CAPS_BIDI_ACTIVE;
    hppd::WriteValue(phDevice, h);
    hppd::WriteValue(pflDevice, flags);
    return NO_ERROR;
}

// The handle's record, copied; false for a handle HPPD did not give.
bool handleOf(HFILE h, Handle &out) {
    syncRoot();
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_handles.find(h);
    if (h == 0 || it == g_handles.end())
        return false;
    out = it->second;
    return true;
}

ULONG APIENTRY SplPdClose(HFILE hDevice) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    if (!d.aborted)
        vprn::JobEnd(d.port, d.printerJob, false);
    std::lock_guard<std::mutex> g(g_lock);
    g_handles.erase(hDevice);
    return NO_ERROR;
}

ULONG APIENTRY SplPdWrite(HFILE hDevice, PVOID pchData, ULONG cbData, PULONG pcbWritten) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    if (!hppd::Writable(pcbWritten, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> data;
    if (!hppd::ReadIn(pchData, cbData, data))
        return ERROR_INVALID_PARAMETER;
    ULONG written = 0;
    APIRET rc = NO_ERROR;
    if (d.aborted) {
        // After an abort the data is dropped until SplPdResetAbort.
        written = cbData;
    } else {
        rc = vprn::JobWrite(d.port, d.printerJob, data.data(), cbData);
        if (rc == NO_ERROR)
            written = cbData;
    }
    hppd::WriteValue(pcbWritten, written);
    return rc;
}

ULONG APIENTRY SplPdNewPage(HFILE hDevice, ULONG ulPageNumber) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    if (d.aborted)
        return NO_ERROR;
    return vprn::JobNewPage(d.port, d.printerJob, ulPageNumber);
}

ULONG APIENTRY SplPdAbortDoc(HFILE hDevice, PVOID pchData, ULONG cbData, ULONG ulFlags) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    std::vector<uint8_t> data;
    if (!hppd::ReadIn(pchData, cbData, data))
        return ERROR_INVALID_PARAMETER;
    if (d.aborted)
        return NO_ERROR;
    if (!data.empty()) {
        // The reset sequence goes to the printer before the job ends.
        APIRET rc = vprn::JobWrite(d.port, d.printerJob, data.data(), cbData);
        if (rc == ERROR_WRITE_FAULT)
            return rc;
    }
    vprn::JobEnd(d.port, d.printerJob, true);
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_handles.find(hDevice);
    if (it != g_handles.end())
        it->second.aborted = true;
    return NO_ERROR;
}

ULONG APIENTRY SplPdResetAbort(HFILE hDevice) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    if (!d.aborted)
        return NO_ERROR;
    // The data that follows is a new job at the printer.
    uint32_t job = 0;
    vprn::JobStart start;
    APIRET rc = vprn::JobBegin(d.port, start, &job);
    if (rc != NO_ERROR)
        return rc;
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_handles.find(hDevice);
    if (it != g_handles.end()) {
        it->second.aborted = false;
        it->second.printerJob = job;
    }
    return NO_ERROR;
}

// ---------------------------------------------------------------------------
// BIDI entry points.

bool ownQuery(ULONG command) { return command == BIDI_Q_CONVERTER_INFO || command == BIDI_Q_PORTDRV; }

ULONG APIENTRY SplPdQuery(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData,
                          PVOID pOutData, PULONG pcbOutData) {
    ULONG cbOut = 0;
    if (!hppd::ReadValue(pcbOutData, cbOut) || !hppd::Writable(pcbOutData, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if (cbOut != 0 && !hppd::Writable(pOutData, cbOut))
        return ERROR_INVALID_PARAMETER;
    std::string port;
    APIRET rc = portArg(pszPortName, port);
    if (rc != NO_ERROR)
        return rc;
    if (ulType > TYPE_WITHOUT_WRAPPER)
        return ERROR_INVALID_PARAMETER;
    if (!vprn::IsPrinterQuery(ulCommand) && !ownQuery(ulCommand))
        return ERROR_INVALID_FUNCTION;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    std::string key = cacheKey(ulCommand, in);
    Answer answer;
    bool have = false;
    {
        std::lock_guard<std::mutex> g(g_lock);
        PortRuntime &rt = g_ports[port];
        if (!rt.bidiActive)
            return ERROR_BIDI_NO_SUPPORT;
        realizePending(port, rt);
        if (ownQuery(ulCommand)) {
            answer = ownAnswer(port, ulCommand);
            have = true;
        } else {
            auto it = rt.cache.find(key);
            bool cached = it != rt.cache.end();
            bool fromCache = ulType == TYPE_CACHE_ONLY ||
                             ((ulType == TYPE_SHORT_WAIT || ulType == TYPE_LONG_WAIT) &&
                              !vprn::IsVolatileQuery(ulCommand));
            if (fromCache && cached) {
                answer = it->second.answer;
                have = true;
            } else if (ulType == TYPE_CACHE_ONLY) {
                hppd::WriteValue(pcbOutData, ULONG(0));
                return ERROR_INFO_NOT_AVAIL;
            }
        }
    }
    if (!have) {
        ULONG shortWait = setting(port, "SHORTWAIT", kDefaultShortWait);
        ULONG longWait = setting(port, "LONGWAIT", kDefaultLongWait);
        if (ulType == TYPE_WITHOUT_WRAPPER) {
            vprn::State st;
            if ((rc = vprn::Load(port, st)) != NO_ERROR)
                return rc;
            if ((st.num("sw.job") & PRTSW_JOB_WRAPPER_REQUIRED) != 0) {
                hppd::WriteValue(pcbOutData, ULONG(0));
                return ERROR_INFO_NOT_AVAIL;
            }
        }
        ULONG wait = ulType == TYPE_SHORT_WAIT ? shortWait : longWait;
        rc = askPrinter(port, ulCommand, in, wait, ulType != TYPE_WITHOUT_WRAPPER, answer);
        if (rc != NO_ERROR) {
            hppd::WriteValue(pcbOutData, ULONG(0));
            return rc;
        }
    }
    std::vector<uint8_t> out;
    uint32_t needed = 0;
    rc = vprn::Fit(answer, cbOut, out, &needed);
    if (!hppd::WriteOut(pOutData, out.data(), out.size()))
        return ERROR_INVALID_PARAMETER;
    hppd::WriteValue(pcbOutData, needed);
    return rc;
}

ULONG APIENTRY SplPdSet(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    std::string port, typed;
    APIRET rc = portArg(pszPortName, port, &typed);
    if (rc != NO_ERROR)
        return rc;
    if (ulType > TYPE_WITHOUT_WRAPPER)
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    switch (ulCommand) {
    case BIDI_INIT_PORTDRV: {
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports[port].initialized = true;
        }
        initPort(port);
        return NO_ERROR;
    }
    case BIDI_SET_PORTDRV: {
        std::lock_guard<std::mutex> g(g_lock);
        g_ports[port].settings = in.size() >= 4 ? in[0] | in[1] << 8 | in[2] << 16 | ULONG(in[3]) << 24 : 0;
        return NO_ERROR;
    }
    case BIDI_INIT_PROTCNV:
        // HPPD is the port's protocol converter; it takes the port record.
        return in.size() >= sizeof(PRTPORT) ? NO_ERROR : ERROR_INVALID_PARAMETER;
    case BIDI_TERM:
    case BIDI_SHUTDOWN: {
        std::lock_guard<std::mutex> g(g_lock);
        PortRuntime &rt = g_ports[port];
        rt.bidiActive = false;
        if (ulCommand == BIDI_SHUTDOWN) {
            rt.cache.clear();
            rt.pending.clear();
            rt.initialized = false;
        }
        return NO_ERROR;
    }
    case BIDI_INIT: {
        rc = vprn::Set(port, BIDI_INIT, in);
        std::lock_guard<std::mutex> g(g_lock);
        g_ports[port].bidiActive = true;
        return rc;
    }
    case BIDI_ADD_VIRTUAL_PORT:
        return addVirtualPort(port, in);
    case BIDI_DEL_VIRTUAL_PORT:
        return delVirtualPort(port, in);
    case BIDI_DEL_PORT: {
        // A virtual port goes alone; a port goes with its virtual ports.
        if (typed != port)
            return delVirtualPort(port, std::vector<uint8_t>(typed.begin(), typed.end()));
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (portOpen(port))
                return ERROR_ACCESS_DENIED;
        }
        // The port leaves the spooler's list with the driver's, unless a
        // printer still uses it.
        rc = CalyxSplPdrPortRemoved(port.c_str(), PDR_NAME);
        if (rc != NO_ERROR && rc != NERR_SpoolerNotRunning)
            return rc;
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports.erase(port);
        }
        return changeSettings([&](vprn::KeyValues &kv) {
            for (const auto &v : virtualPortsOf(kv, port))
                removePortKeys(kv, v);
            removePortKeys(kv, port);
            return APIRET(NO_ERROR);
        });
    }
    default:
        break;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_ports[port].bidiActive && ulCommand != BIDI_RESET)
            return ERROR_BIDI_NO_SUPPORT;
    }
    // Set commands reach the printer, which must answer within the wait.
    vprn::State st;
    if ((rc = vprn::Load(port, st)) != NO_ERROR)
        return rc;
    ULONG wait = ulType == TYPE_LONG_WAIT ? setting(port, "LONGWAIT", kDefaultLongWait)
                                          : setting(port, "SHORTWAIT", kDefaultShortWait);
    if (st.num("responding") == 0 || st.num("delay") > wait) {
        sleepMs(wait);
        return ERROR_TIMEOUT;
    }
    sleepMs(st.num("delay"));
    return vprn::Set(port, ulCommand, in);
}

ULONG APIENTRY SplPdSendCmd(PSZ pszPortName, ULONG flOptions, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    std::string port;
    APIRET rc = portArg(pszPortName, port);
    if (rc != NO_ERROR)
        return rc;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    const ULONG known = FLG_MUSTCOMPLETE | FLG_SYNCH | FLG_MORECMDS | FLG_DATACHANNEL | FLG_SNMPCHANNEL |
                        FLG_RESERVEDCHANNEL;
    if ((flOptions & ~known) != 0)
        return ERROR_INVALID_PARAMETER;
    ULONG channel = flOptions & (FLG_DATACHANNEL | FLG_SNMPCHANNEL | FLG_RESERVEDCHANNEL);
    if ((channel & FLG_RESERVEDCHANNEL) != 0 || channel == (FLG_DATACHANNEL | FLG_SNMPCHANNEL))
        return ERROR_INVALID_PATH;
    {
        std::lock_guard<std::mutex> g(g_lock);
        PortRuntime &rt = g_ports[port];
        if (!rt.bidiActive)
            return ERROR_BIDI_NO_SUPPORT;
        if (!rt.initialized)
            return VXERR_SPL_CNV_NOT_INIT;
        // Commands share the wire with a job's data only on the data channel.
        if (portOpen(port) && channel != FLG_DATACHANNEL)
            return VXERR_SPL_JOB_PRINTING;
    }
    vprn::State st;
    if ((rc = vprn::Load(port, st)) != NO_ERROR)
        return rc;
    if (st.num("responding") == 0 || st.num("online") == 0)
        return ERROR_WRITE_FAULT;
    return vprn::Send(port, ulCommand, in);
}

// ---------------------------------------------------------------------------
// Port management.

ULONG APIENTRY SplPdEnumPort(HAB hab, PVOID pBuf, ULONG cbBuf, PULONG pulReturned, PULONG pulTotal,
                             PULONG pcbRequired) {
    syncRoot();
    if (!hppd::Writable(pulReturned, sizeof(ULONG)) || !hppd::Writable(pulTotal, sizeof(ULONG)) ||
        !hppd::Writable(pcbRequired, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if ((pBuf == nullptr && cbBuf != 0) || !hppd::Writable(pBuf, cbBuf))
        return ERROR_INVALID_PARAMETER;
    vprn::KeyValues kv;
    if (!readSettings(kv))
        return ERROR_NOT_READY;
    auto ports = portsOf(kv);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto &p : ports) {
        auto it = kv.find(p + ".DESCRIPTION");
        entries.emplace_back(p, it != kv.end() ? it->second : defaultDescription(p));
    }
    auto sizeOf = [](const std::pair<std::string, std::string> &e) {
        return sizeof(PORTNAMES) + e.first.size() + 1 + e.second.size() + 1;
    };
    size_t required = 0, fit = 0, used = 0;
    for (const auto &e : entries) {
        required += sizeOf(e);
        if (used + sizeOf(e) <= cbBuf && fit == static_cast<size_t>(&e - entries.data())) {
            used += sizeOf(e);
            ++fit;
        }
    }
    // The array first, then the strings.
    std::vector<uint8_t> out(used);
    size_t strAt = fit * sizeof(PORTNAMES);
    char *base = static_cast<char *>(pBuf);
    for (size_t i = 0; i < fit; ++i) {
        PORTNAMES pn;
        pn.pszPortName = base + strAt;
        memcpy(out.data() + strAt, entries[i].first.c_str(), entries[i].first.size() + 1);
        strAt += entries[i].first.size() + 1;
        pn.pszPortDesc = base + strAt;
        memcpy(out.data() + strAt, entries[i].second.c_str(), entries[i].second.size() + 1);
        strAt += entries[i].second.size() + 1;
        memcpy(out.data() + i * sizeof(PORTNAMES), &pn, sizeof pn);
    }
    if (!hppd::WriteOut(pBuf, out.data(), out.size()))
        return ERROR_INVALID_PARAMETER;
    hppd::WriteValue(pulReturned, static_cast<ULONG>(fit));
    hppd::WriteValue(pulTotal, static_cast<ULONG>(entries.size()));
    hppd::WriteValue(pcbRequired, static_cast<ULONG>(required));
    if (fit == entries.size())
        return NO_ERROR;
    return fit > 0 ? ERROR_MORE_DATA : NERR_BufTooSmall;
}

// The driver's icon: TRUE with its identifier when the settings name one,
// FALSE with 0 otherwise.
ULONG APIENTRY SplPdGetPortIcon(HAB hab, PULONG idIcon) {
    syncRoot();
    if (!hppd::Writable(idIcon, sizeof(ULONG)))
        return FALSE;
    vprn::KeyValues kv;
    readSettings(kv);
    uint64_t id = 0;
    auto it = kv.find(kIconKey);
    if (it == kv.end() || !vprn::ParseNumber(it->second, id) || id == 0 || id > 0xFFFFFFFFu) {
        hppd::WriteValue(idIcon, ULONG(0));
        return FALSE;
    }
    hppd::WriteValue(idIcon, static_cast<ULONG>(id));
    return TRUE;
}

// The port name an install, remove or set was handed, upper-cased: false
// for an unreadable one or one this driver cannot own.
bool managedPortArg(PSZ psz, std::string &port) {
    if (!hppd::ReadString(psz, kPortNameChars, port))
        return false;
    port = vprn::UpperName(port);
    return ownsPortName(port);
}

ULONG APIENTRY SplPdInstallPort(HAB hab, PSZ pszPortName) {
    syncRoot();
    std::string port;
    if (!managedPortArg(pszPortName, port))
        return ERROR_INVALID_PARAMETER;
    bool wasInstalled = installed(port);
    APIRET rc = changeSettings([&](vprn::KeyValues &kv) {
        addDefaults(kv, port);
        return APIRET(NO_ERROR);
    });
    if (rc != NO_ERROR)
        return rc;
    // Called by a program (with its anchor block), the driver tells the
    // spooler of the port; the spooler itself calls without one and keeps
    // its list on its own.  Without a spooler store the port is the
    // driver's alone.
    if (hab == NULLHANDLE)
        return NO_ERROR;
    rc = CalyxSplPdrPortInstalled(port.c_str(), PDR_NAME, kModulePath);
    if (rc == NO_ERROR || rc == NERR_SpoolerNotRunning)
        return NO_ERROR;
    if (!wasInstalled)
        changeSettings([&](vprn::KeyValues &kv) {
            removePortKeys(kv, port);
            return APIRET(NO_ERROR);
        });
    return rc;
}

ULONG APIENTRY SplPdRemovePort(HAB hab, PSZ pszPortName) {
    syncRoot();
    std::string port;
    if (!managedPortArg(pszPortName, port) || !installed(port))
        return ERROR_INVALID_PARAMETER;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (portOpen(port))
            return ERROR_DEVICE_IN_USE;
    }
    // Called by a program, the port leaves the spooler's list too (a port
    // a printer of the spooler still prints to stays); the spooler calls
    // without an anchor block and keeps its list on its own.
    if (hab != NULLHANDLE) {
        APIRET rc = CalyxSplPdrPortRemoved(port.c_str(), PDR_NAME);
        if (rc != NO_ERROR && rc != NERR_SpoolerNotRunning)
            return rc;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_ports.erase(port);
    }
    // A port goes with its virtual ports.
    return changeSettings([&](vprn::KeyValues &kv) {
        for (const auto &v : virtualPortsOf(kv, port))
            removePortKeys(kv, v);
        removePortKeys(kv, port);
        return APIRET(NO_ERROR);
    });
}

// ---------------------------------------------------------------------------
// The settings of a port.

// The keys a port's settings hold, one row per dialog field.
enum class SettingKind { Text, Number, Address, Name, Choice };
struct SettingField {
    ULONG id;        // the dialog field
    const char *key; // the key after "PORT."
    SettingKind kind;
    ULONG max;             // Number: the largest value; Text, Name: the longest text
    const char *pszLabel;  // the dialog's label
    const char *pszProblem; // the box shown when the field is refused
};

// The settings dialog and its fields.
enum : ULONG {
    IDD_PDR_SETTINGS = 100,
    DID_PDR_DESCRIPTION = 101,
    DID_PDR_SHORTWAIT = 102,
    DID_PDR_LONGWAIT = 103,
    DID_PDR_PROTOCOL = 104,
    DID_PDR_MODE = 105,
    DID_PDR_TIMEOUT = 106,
    DID_PDR_IOADDRESS = 107,
};

const SettingField kSettingFields[] = {
    {DID_PDR_DESCRIPTION, "DESCRIPTION", SettingKind::Text, 259, "Description:", nullptr},
    {DID_PDR_SHORTWAIT, "SHORTWAIT", SettingKind::Number, kMaxWait, "Short wait (ms):",
     "The short wait is a number of milliseconds from 0 to 10000."},
    {DID_PDR_LONGWAIT, "LONGWAIT", SettingKind::Number, kMaxWait, "Long wait (ms):",
     "The long wait is a number of milliseconds from 0 to 10000."},
    {DID_PDR_PROTOCOL, "PROTOCOL", SettingKind::Name, 32, "Protocol:",
     "The protocol is PORTDRV or the name of a protocol converter (letters and digits)."},
#ifdef PDR_PARALLEL
    {DID_PDR_MODE, "MODE", SettingKind::Choice, 0, "Mode:",
     "The mode is AUTODETECT, COMPATIBILITY, NIBBLE, BYTE, EPP or ECP."},
    {DID_PDR_TIMEOUT, "TIMEOUT", SettingKind::Number, 3600, "Timeout (s):",
     "The timeout is a number of seconds from 0 to 3600."},
    {DID_PDR_IOADDRESS, "IOADDRESS", SettingKind::Address, 0xFFFF, "I/O address:",
     "The I/O address is a hexadecimal number from 0x000 to 0xFFFF."},
#endif
};

const DLGCONTROL kSettingsControls[] = {
    {CTL_LABEL, -1, "Description:", 0, 0},
    {CTL_ENTRY, DID_PDR_DESCRIPTION, nullptr, 259, 0},
    {CTL_LABEL, -1, "Short wait (ms):", 0, 0},
    {CTL_ENTRY, DID_PDR_SHORTWAIT, nullptr, 9, 0},
    {CTL_LABEL, -1, "Long wait (ms):", 0, 0},
    {CTL_ENTRY, DID_PDR_LONGWAIT, nullptr, 9, 0},
    {CTL_LABEL, -1, "Protocol:", 0, 0},
    {CTL_ENTRY, DID_PDR_PROTOCOL, nullptr, 32, 0},
#ifdef PDR_PARALLEL
    {CTL_LABEL, -1, "Mode:", 0, 0},
    {CTL_ENTRY, DID_PDR_MODE, nullptr, 16, 0},
    {CTL_LABEL, -1, "Timeout (s):", 0, 0},
    {CTL_ENTRY, DID_PDR_TIMEOUT, nullptr, 9, 0},
    {CTL_LABEL, -1, "I/O address:", 0, 0},
    {CTL_ENTRY, DID_PDR_IOADDRESS, nullptr, 9, 0},
#endif
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGRESOURCE kDialogs[] = {
    {IDD_PDR_SETTINGS, PDR_NAME " port settings", 240, 130, kSettingsControls,
     sizeof kSettingsControls / sizeof kSettingsControls[0]},
};

const CALYXRESOURCES kResources = {nullptr, 0, kDialogs, sizeof kDialogs / sizeof kDialogs[0], nullptr, 0};

// What the settings dialog edits: the port and its values by key.
struct SettingsEdit {
    std::string port;
    std::map<std::string, std::string> values;
};

bool allDigits(const std::string &t) {
    if (t.empty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A field's text as the value to keep, or false when it is refused.
bool acceptField(const SettingField &f, std::string text, std::string &value) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    switch (f.kind) {
    case SettingKind::Text:
        value = text.substr(0, f.max);
        return true;
    case SettingKind::Number: {
        if (!allDigits(text) || text.size() > 9 || std::stoul(text) > f.max)
            return false;
        value = std::to_string(std::stoul(text));
        return true;
    }
    case SettingKind::Address: {
        uint64_t v = 0;
        if (text.size() < 3 || (text.compare(0, 2, "0x") != 0 && text.compare(0, 2, "0X") != 0) ||
            !vprn::ParseNumber(text, v) || v > f.max)
            return false;
        char buf[16];
        snprintf(buf, sizeof buf, "0x%03llX", static_cast<unsigned long long>(v));
        value = buf;
        return true;
    }
    case SettingKind::Name: {
        std::string up = vprn::UpperName(text);
        if (!vprn::ValidPortName(up) || up.size() > f.max)
            return false;
        value = up;
        return true;
    }
    case SettingKind::Choice: {
#ifdef PDR_PARALLEL
        std::string up = vprn::UpperName(text);
        for (const char *m : kParallelModes)
            if (up == m) {
                value = up;
                return true;
            }
#endif
        return false;
    }
    }
    return false;
}

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        SettingsEdit *edit = static_cast<SettingsEdit *>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, edit);
        std::string title = edit->port + " - " PDR_NAME " port settings";
        WinSetWindowText(hwnd, title.c_str());
        for (const SettingField &f : kSettingFields)
            WinSetDlgItemText(hwnd, f.id, edit->values[f.key].c_str());
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            SettingsEdit *edit = static_cast<SettingsEdit *>(WinQueryWindowPtr(hwnd, QWL_USER));
            std::map<std::string, std::string> accepted;
            for (const SettingField &f : kSettingFields) {
                char buf[kPortNameChars + 1] = {0};
                WinQueryDlgItemText(hwnd, f.id, sizeof buf, buf);
                std::string value;
                if (!acceptField(f, buf, value)) {
                    // The dialog stays open on the refused field.
                    WinMessageBox(HWND_DESKTOP, hwnd, f.pszProblem, PDR_NAME " port settings", 0,
                                  MB_OK | MB_ERROR | MB_MOVEABLE);
                    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, f.id));
                    return 0;
                }
                accepted[f.key] = value;
            }
            edit->values = accepted;
            WinDismissDlg(hwnd, DID_OK);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// This module's own handle, for its dialog template: loading its own file
// by name gives it (and a reference, which the caller drops).
HMODULE ownModule() {
    char fail[64] = {0};
    HMODULE hmod = 0;
    if (DosLoadModule(fail, sizeof fail, PDR_NAME ".PDR", &hmod) != NO_ERROR)
        return 0;
    PFN pfn = nullptr;
    if (DosQueryProcAddr(hmod, PDR_ORD_SPLPDSETPORT, nullptr, &pfn) != NO_ERROR ||
        pfn != kEntriesSetPort()) {
        DosFreeModule(hmod);
        return 0;
    }
    return hmod;
}

// Without a settings window, setting a port completes its settings: every
// key missing from the settings file gets its default; *flModified tells
// whether any was missing.
ULONG completePort(const std::string &port, PULONG flModified) {
    ULONG modified = FALSE;
    APIRET rc = changeSettings([&](vprn::KeyValues &kv) {
        size_t before = kv.size();
        addDefaults(kv, port);
        modified = kv.size() != before ? TRUE : FALSE;
        return APIRET(NO_ERROR);
    });
    if (rc == NO_ERROR)
        hppd::WriteValue(flModified, modified);
    return rc;
}

// With the caller's anchor block the settings are shown in the driver's
// dialog: OK stores what changed (*flModified TRUE when anything did, or
// when a key was missing), Cancel changes nothing (*flModified FALSE).
ULONG setPort(HAB hab, const std::string &port, PULONG flModified) {
    if (hab == 0)
        return completePort(port, flModified);
    HMODULE hmod = ownModule();
    if (hmod == 0)
        return completePort(port, flModified);
    SettingsEdit edit;
    edit.port = port;
    {
        vprn::KeyValues kv;
        readSettings(kv);
        addDefaults(kv, port);
        for (const SettingField &f : kSettingFields)
            edit.values[f.key] = kv[port + "." + f.key];
    }
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, SettingsDlgProc, hmod, IDD_PDR_SETTINGS, &edit);
    DosFreeModule(hmod);
    if (result != DID_OK) {
        hppd::WriteValue(flModified, ULONG(FALSE));
        return NO_ERROR;
    }
    ULONG modified = FALSE;
    APIRET rc = changeSettings([&](vprn::KeyValues &kv) {
        size_t before = kv.size();
        addDefaults(kv, port);
        if (kv.size() != before)
            modified = TRUE;
        for (const auto &[key, value] : edit.values) {
            std::string &cur = kv[port + "." + key];
            if (cur != value) {
                cur = value;
                modified = TRUE;
            }
        }
        return APIRET(NO_ERROR);
    });
    if (rc == NO_ERROR)
        hppd::WriteValue(flModified, modified);
    return rc;
}

ULONG APIENTRY SplPdSetPort(HAB hab, PSZ pszPortName, PULONG flModified) {
    syncRoot();
    std::string port;
    if (!hppd::ReadString(pszPortName, kPortNameChars, port) || !hppd::Writable(flModified, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    port = vprn::UpperName(port);
    if (!vprn::ValidPortName(port) || !installed(port))
        return ERROR_INVALID_PARAMETER;
    return setPort(hab, port, flModified);
}

ULONG APIENTRY SplPdRemoteSetPort(HAB hab, PSZ pszComputerName, PSZ pszPortName, PULONG flModified) {
    syncRoot();
    std::string computer, port;
    if (pszComputerName != nullptr && !hppd::ReadString(pszComputerName, kPortNameChars, computer))
        return ERROR_INVALID_PARAMETER;
    if (!hppd::ReadString(pszPortName, kPortNameChars, port) || !hppd::Writable(flModified, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if (!sameComputer(computer))
        return ERROR_BAD_NETPATH;
    port = vprn::UpperName(port);
    if (!vprn::ValidPortName(port) || !installed(port))
        return ERROR_INVALID_PARAMETER;
    return setPort(hab, port, flModified);
}

ULONG APIENTRY SplPdGetPortConfig(HAB hab, PSZ pszPortName, ULONG ulReserved, PVOID pReserved, PVOID pBuf,
                                  PULONG pcbBuf) {
    syncRoot();
    std::string port;
    if (!hppd::ReadString(pszPortName, kPortNameChars, port))
        return ERROR_INVALID_PARAMETER;
    port = vprn::UpperName(port);
    ULONG cb = 0;
    if (!hppd::ReadValue(pcbBuf, cb) || !hppd::Writable(pcbBuf, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if ((pBuf == nullptr && cb != 0) || !hppd::Writable(pBuf, cb))
        return ERROR_INVALID_PARAMETER;
    if (!vprn::ValidPortName(port) || !installed(port))
        return ERROR_INVALID_PARAMETER;
    vprn::KeyValues kv;
    readSettings(kv);
    std::vector<std::pair<std::string, std::string>> items;
    std::string prefix = port + ".";
    for (auto it = kv.lower_bound(prefix); it != kv.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        items.emplace_back(it->first.substr(prefix.size()), it->second);
    size_t head = offsetof(CONFIGINFOLIST, PortConfig) + items.size() * sizeof(CONFIGINFO);
    size_t needed = head;
    for (const auto &[k, v] : items)
        needed += k.size() + 1 + v.size() + 1;
    hppd::WriteValue(pcbBuf, static_cast<ULONG>(needed));
    if (needed > cb)
        return NERR_BufTooSmall;
    std::vector<uint8_t> out(needed);
    char *base = static_cast<char *>(pBuf);
    ULONG count = static_cast<ULONG>(items.size());
    memcpy(out.data(), &count, sizeof count);
    size_t at = head;
    for (size_t i = 0; i < items.size(); ++i) {
        CONFIGINFO ci;
        memset(&ci, 0, sizeof ci);
        ci.pszKeyName = base + at;
        memcpy(out.data() + at, items[i].first.c_str(), items[i].first.size() + 1);
        at += items[i].first.size() + 1;
        ci.cbBuf = static_cast<ULONG>(items[i].second.size() + 1);
        ci.pBuf = base + at;
        memcpy(out.data() + at, items[i].second.c_str(), items[i].second.size() + 1);
        at += items[i].second.size() + 1;
        memcpy(out.data() + offsetof(CONFIGINFOLIST, PortConfig) + i * sizeof(CONFIGINFO), &ci, sizeof ci);
    }
    if (!hppd::WriteOut(pBuf, out.data(), out.size()))
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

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

} // namespace

CALYX_EXPORT_TABLE(kEntries);

// The driver's resources: the port settings dialog.
extern "C" CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kResources; }
