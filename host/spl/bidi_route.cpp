// PrtQuery and PrtSet: the spooler takes each BIDI command where a spooler
// takes it.  Spooler commands (versions, the port of a queue, port status
// and settings, destination queue, separator tray, synchronisation time,
// driver lists, queue and port administration) are answered from the
// spooler's own store; port commands go to the port driver of the port the
// device name leads to (a port, a printer on it or a queue printing to it),
// which answers from its cache or asks the printer.
//
// Every argument is the caller's and untrusted: the names, the input and
// the size are copied through the kernel's checked copy before use, and
// the answer is written the same way, never past *pcbOutData bytes.  The
// port driver gets the spooler's own copies only.
#include "bidi_route.h"
#include "callermem.h"
#include "spooler.h"

#include <calyx/kernel.h>
#include <calyx/spl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace vxspl::bidi {

namespace {

constexpr ULONG kMaxInput = 1u << 20;  // largest input a BIDI command is given
constexpr ULONG kMaxAnswer = 1u << 20; // largest answer the spooler stages
constexpr size_t kNameChars = 259;

thread_local ULONG t_lastRoute = PRT_ROUTE_NONE;

std::mutex g_bindLock;
std::map<std::string, std::unique_ptr<PortDriver>> g_drivers; // by upper-case module path
std::set<std::string> g_initialized;                         // "ROOT|PATH|PORT"

// A query the port's side answers: the printer's, and the port driver's own.
bool isPortQuery(uint32_t c) {
    return bidiwire::IsPrinterQuery(c) || c == BIDI_Q_PORTDRV || c == BIDI_Q_CONVERTER_INFO;
}

bool isPortSet(uint32_t c) {
    return (c >= BIDI_SEND_PASSTHRU && c <= BIDI_SET_SW) || (c >= BIDI_SET_PORTDRV && c <= BIDI_END_PASSTHRU) ||
           (c >= BIDI_NOTIFY_ENDJOBCONNECT && c <= BIDI_DEL_PORT);
}

// The names of a call: a computer (null, empty or this machine) and a
// device (null reads as empty).
APIRET readNames(PSZ pszComputer, PSZ pszDevice, std::string &device) {
    APIRET rc = CheckComputer(pszComputer);
    if (rc != NO_ERROR)
        return rc;
    device.clear();
    if (pszDevice != nullptr && ReadCallerString(pszDevice, kNameChars, device) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

APIRET readInput(PVOID pInData, ULONG cbInData, Bytes &in) {
    in.clear();
    if (cbInData == 0)
        return NO_ERROR;
    if (pInData == nullptr || cbInData > kMaxInput)
        return ERROR_INVALID_PARAMETER;
    in.resize(cbInData);
    return ReadCaller(pInData, in.data(), cbInData) == NO_ERROR ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

// The strings of a PRTALERT come back as offsets into the answer; the
// caller gets their addresses, in the low arena so that they fit the
// 32-bit fields.
void alertAddresses(Bytes &out, size_t len) {
    if (len < sizeof(PRTALERT))
        return;
    for (size_t field : {offsetof(PRTALERT, ulpszPortName), offsetof(PRTALERT, ulpszAlertMsg)}) {
        uint32_t off = InputWord(out, field / 4, 0);
        uint32_t addr = 0;
        if (off >= sizeof(PRTALERT) && off < len) {
            size_t n = strnlen(reinterpret_cast<const char *>(out.data() + off), len - off);
            if (void *p = CalyxLowAlloc(static_cast<ULONG>(n + 1))) {
                memcpy(p, out.data() + off, n);
                addr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
            }
        }
        for (int i = 0; i < 4; ++i)
            out[field + i] = static_cast<uint8_t>(addr >> (8 * i));
    }
}

template <class T> bool bindEntry(HMODULE hmod, const char *name, T &fn) {
    PFN pfn = nullptr;
    if (DosQueryProcAddr(hmod, 0, name, &pfn) != NO_ERROR || pfn == nullptr)
        return false;
    fn = reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
    return true;
}

// Answers a query from a crafted answer: its bytes as far as the buffer
// holds them, its code (or the size negotiation's), its needed length.
APIRET answerCrafted(const Crafted &c, PVOID pOutData, ULONG cbOut, PULONG pcbOutData) {
    ULONG needed = c.hasNeeded ? c.needed : static_cast<ULONG>(c.bytes.size());
    APIRET rc;
    size_t copy;
    if (c.hasRc) {
        rc = c.rc;
        copy = std::min<size_t>(c.bytes.size(), cbOut);
    } else if (c.bytes.size() <= cbOut) {
        rc = NO_ERROR;
        copy = c.bytes.size();
    } else {
        rc = NERR_BufTooSmall;
        copy = 0;
    }
    if (WriteCaller(pOutData, c.bytes.data(), copy) != NO_ERROR || WriteCallerUlong(pcbOutData, needed) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    return rc;
}

} // namespace

void SetLastRoute(ULONG route) { t_lastRoute = route; }

APIRET PortOf(const std::string &device, std::string &port, std::string &driverName, std::string &driverPath) {
    if (device.empty())
        return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> g(Lock());
    Store &s = TheStore();
    APIRET rc = s.Enter();
    if (rc != NO_ERROR)
        return rc;
    Port *p = s.FindPort(device);
    if (p == nullptr) {
        Device *d = s.FindDevice(device);
        if (d == nullptr) {
            if (Queue *q = s.FindQueue(device)) {
                for (const auto &name : SplitList(q->printers))
                    if ((d = s.FindDevice(name)) != nullptr)
                        break;
            }
        }
        if (d != nullptr)
            p = s.FindPort(d->port);
    }
    if (p == nullptr)
        return ERROR_FILE_NOT_FOUND;
    port = p->name;
    if (!p->driver || p->driver->empty())
        return ERROR_BIDI_NO_SUPPORT;
    driverName = *p->driver;
    driverPath = p->path && !p->path->empty() ? *p->path : "C:\\CALYX\\DLL\\" + driverName + ".PDR";
    return NO_ERROR;
}

const PortDriver *BindPortDriver(const std::string &name, const std::string &path) {
    std::lock_guard<std::mutex> g(g_bindLock);
    std::string key = Upper(path);
    auto it = g_drivers.find(key);
    if (it != g_drivers.end())
        return it->second.get();
    auto pd = std::make_unique<PortDriver>();
    pd->name = name;
    pd->path = path;
    char fail[128] = {0};
    if (DosLoadModule(fail, sizeof fail, path.c_str(), &pd->hmod) != NO_ERROR)
        return nullptr;
    // A port driver has at least the job stream and the BIDI query.
    bool ok = bindEntry(pd->hmod, "SPLPDOPEN", pd->open) && bindEntry(pd->hmod, "SPLPDCLOSE", pd->close) &&
              bindEntry(pd->hmod, "SPLPDWRITE", pd->write) && bindEntry(pd->hmod, "SPLPDQUERY", pd->query);
    if (!ok) {
        DosFreeModule(pd->hmod);
        return nullptr;
    }
    bindEntry(pd->hmod, "SPLPDNEWPAGE", pd->newPage);
    bindEntry(pd->hmod, "SPLPDABORTDOC", pd->abortDoc);
    bindEntry(pd->hmod, "SPLPDRESETABORT", pd->resetAbort);
    bindEntry(pd->hmod, "SPLPDSET", pd->set);
    bindEntry(pd->hmod, "SPLPDSENDCMD", pd->sendCmd);
    bindEntry(pd->hmod, "SPLPDENUMPORT", pd->enumPort);
    bindEntry(pd->hmod, "SPLPDINSTALLPORT", pd->installPort);
    const PortDriver *r = pd.get();
    g_drivers[key] = std::move(pd);
    return r;
}

APIRET PortDriverOf(const std::string &device, std::string &port, const PortDriver **ppd) {
    std::string name, path;
    APIRET rc = PortOf(device, port, name, path);
    if (rc != NO_ERROR)
        return rc;
    const PortDriver *pd = BindPortDriver(name, path);
    if (pd == nullptr)
        return ERROR_BIDI_NO_SUPPORT;
    bool first;
    {
        std::lock_guard<std::mutex> g(g_bindLock);
        const char *root = CalyxHostRoot();
        first = g_initialized.insert(std::string(root != nullptr ? root : "") + "|" + Upper(path) + "|" + Upper(port))
                    .second;
    }
    if (first && pd->set != nullptr) {
        // The spooler starts every port it uses: the port driver learns
        // the printer (and fills its cache) once per process.
        std::vector<char> name(port.begin(), port.end());
        name.push_back(0);
        pd->set(name.data(), TYPE_SHORT_WAIT, BIDI_INIT_PORTDRV, nullptr, 0);
    }
    *ppd = pd;
    return NO_ERROR;
}

APIRET AskPort(const std::string &portName, uint32_t command, uint32_t type, const Bytes &in, Bytes &out) {
    std::string port;
    const PortDriver *pd = nullptr;
    APIRET rc = PortDriverOf(portName, port, &pd);
    if (rc != NO_ERROR)
        return rc;
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    out.assign(BIDI_QUERY_BUFFER_SIZE, 0);
    ULONG cb = static_cast<ULONG>(out.size());
    rc = pd->query(name.data(), type, command, in.empty() ? nullptr : const_cast<uint8_t *>(in.data()),
                   static_cast<ULONG>(in.size()), out.data(), &cb);
    out.resize(rc == NO_ERROR ? std::min<size_t>(cb, out.size()) : 0);
    return rc;
}

} // namespace vxspl::bidi

using namespace vxspl;
using namespace vxspl::bidi;

CALYX_EXTERN_C ULONG APIENTRY CalyxPrtLastRoute(void) { return t_lastRoute; }

CALYX_EXTERN_C VOID APIENTRY CalyxPrtReset(void) {
    ForgetStreams();
    ForgetConverters();
    std::lock_guard<std::mutex> g(g_bindLock);
    g_initialized.clear();
    for (auto &[path, pd] : g_drivers)
        DosFreeModule(pd->hmod);
    g_drivers.clear();
}

CALYX_EXTERN_C APIRET APIENTRY PrtQuery(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand,
                                        PVOID pInData, ULONG cbInData, PVOID pOutData, PULONG pcbOutData) {
    SetLastRoute(PRT_ROUTE_NONE);
    ULONG cbOut = 0;
    if (pcbOutData == nullptr || ReadCaller(pcbOutData, &cbOut, sizeof cbOut) != NO_ERROR ||
        WriteCallerUlong(pcbOutData, cbOut) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (cbOut != 0) {
        // The whole stated buffer must be the caller's to write.
        if (pOutData == nullptr)
            return ERROR_INVALID_PARAMETER;
        Bytes keep(std::min<ULONG>(cbOut, kMaxAnswer));
        if (ReadCaller(pOutData, keep.data(), keep.size()) != NO_ERROR ||
            WriteCaller(pOutData, keep.data(), keep.size()) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        if (cbOut > kMaxAnswer) {
            uint8_t last = 0;
            void *end = static_cast<uint8_t *>(pOutData) + cbOut - 1;
            if (ReadCaller(end, &last, 1) != NO_ERROR || WriteCaller(end, &last, 1) != NO_ERROR)
                return ERROR_INVALID_PARAMETER;
        }
    }
    // From here on the caller's size word is known to be writable: a call
    // refused for its names, type or input answers nothing, as the later
    // refusals do.
    std::string device;
    APIRET rc = readNames(pszComputerName, pszDeviceName, device);
    if (rc == NO_ERROR && ulType > TYPE_WITHOUT_WRAPPER)
        rc = ERROR_INVALID_PARAMETER;
    Bytes in;
    if (rc == NO_ERROR)
        rc = readInput(pInData, cbInData, in);
    if (rc != NO_ERROR) {
        WriteCallerUlong(pcbOutData, 0);
        return rc;
    }
    bool spooler = IsSpoolerQuery(ulCommand);
    if (!spooler && !isPortQuery(ulCommand)) {
        WriteCallerUlong(pcbOutData, 0);
        return ERROR_INVALID_FUNCTION;
    }
    ULONG route = spooler ? PRT_ROUTE_SPOOLER : PRT_ROUTE_PORTDRIVER;
    Crafted crafted;
    if (FindCrafted(device, ulCommand, crafted)) {
        SetLastRoute(route | PRT_ROUTE_OVERRIDE);
        return answerCrafted(crafted, pOutData, cbOut, pcbOutData);
    }

    Bytes out;
    uint32_t needed = 0;
    if (spooler) {
        BidiAnswer a;
        rc = SpoolerQuery(device, ulCommand, in, a);
        SetLastRoute(route);
        if (rc != NO_ERROR) {
            WriteCallerUlong(pcbOutData, 0);
            return rc;
        }
        rc = Fit(a, cbOut, out, &needed);
    } else {
        std::string port;
        const PortDriver *pd = nullptr;
        rc = PortDriverOf(device, port, &pd);
        if (rc != NO_ERROR) {
            WriteCallerUlong(pcbOutData, 0);
            return rc;
        }
        SetLastRoute(route);
        std::vector<char> name(port.begin(), port.end());
        name.push_back(0);
        bool alert = ulCommand == BIDI_WAIT_ALERT;
        if (alert && cbOut < sizeof(PRTALERT)) {
            // The alert would be taken from the printer and lost.
            WriteCallerUlong(pcbOutData, sizeof(PRTALERT));
            return NERR_BufTooSmall;
        }
        // An alert comes with its strings, which the caller gets as
        // addresses in place of the structure's offsets.
        Bytes stage(alert ? BIDI_QUERY_BUFFER_SIZE : std::min<ULONG>(cbOut, kMaxAnswer));
        ULONG cb = static_cast<ULONG>(stage.size());
        if (const Converter *cv = ulCommand != BIDI_Q_PORTDRV ? ConverterOf(port, pd) : nullptr) {
            // The port's converter speaks to the printer through the port
            // driver's send entry.  Its answer area is always given, even
            // of size 0 (the first call of the size negotiation).
            uint8_t none = 0;
            rc = cv->sendCmd(name.data(), ulType, ulCommand, AsPfn(pd->sendCmd), nullptr,
                             in.empty() ? nullptr : in.data(), static_cast<ULONG>(in.size()),
                             stage.empty() ? &none : stage.data(), &cb);
        } else {
            rc = pd->query(name.data(), ulType, ulCommand, in.empty() ? nullptr : in.data(),
                           static_cast<ULONG>(in.size()), stage.empty() ? nullptr : stage.data(), &cb);
        }
        needed = cb;
        size_t len = (rc == NO_ERROR || rc == ERROR_MORE_DATA) ? std::min<size_t>(cb, stage.size()) : 0;
        stage.resize(len);
        if (rc == NO_ERROR && alert) {
            alertAddresses(stage, len);
            stage.resize(sizeof(PRTALERT));
            needed = sizeof(PRTALERT);
        }
        out = std::move(stage);
    }
    if (WriteCaller(pOutData, out.data(), out.size()) != NO_ERROR || WriteCallerUlong(pcbOutData, needed) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    return rc;
}

CALYX_EXTERN_C APIRET APIENTRY PrtSet(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand,
                                      PVOID pInData, ULONG cbInData) {
    SetLastRoute(PRT_ROUTE_NONE);
    std::string device;
    APIRET rc = readNames(pszComputerName, pszDeviceName, device);
    if (rc != NO_ERROR)
        return rc;
    if (ulType > TYPE_WITHOUT_WRAPPER)
        return ERROR_INVALID_PARAMETER;
    Bytes in;
    if ((rc = readInput(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    bool spooler = IsSpoolerSet(ulCommand);
    if (!spooler && !isPortSet(ulCommand))
        return ERROR_INVALID_FUNCTION;
    ULONG route = spooler ? PRT_ROUTE_SPOOLER : PRT_ROUTE_PORTDRIVER;
    Crafted crafted;
    if (FindCrafted(device, ulCommand, crafted)) {
        SetLastRoute(route | PRT_ROUTE_OVERRIDE);
        return crafted.hasRc ? crafted.rc : NO_ERROR;
    }
    if (spooler) {
        SetLastRoute(route);
        return SpoolerSet(pszComputerName, device, ulCommand, in);
    }
    std::string port;
    const PortDriver *pd = nullptr;
    if ((rc = PortDriverOf(device, port, &pd)) != NO_ERROR)
        return rc;
    SetLastRoute(route);
    if (pd->set == nullptr)
        return ERROR_BIDI_NO_SUPPORT;
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    return pd->set(name.data(), ulType, ulCommand, in.empty() ? nullptr : in.data(), static_cast<ULONG>(in.size()));
}
