// The BIDI commands the spooler answers itself, from its store and from its
// BIDI settings file (C:\SPOOL\BIDI.INI, keys "PORT.STATUS", "PORT.DESTQ",
// "PORT.DRVSYNC", "PORT.PROTCNV", "PORT.MODE", "PORT.PRIORITY",
// "QUEUE.SEPTRAY", "IPCTIMEOUT", "PORTDRIVER.NAME", "PROTCNV.NAME",
// "PANEL.NAME").  Where the answer needs what only the printer knows (the
// device id of a port, the trays of a queue's printer), the spooler asks
// the port's driver from its cache, as a spooler would.
#include "bidi_route.h"
#include "callermem.h"
#include "spooler.h"

#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace vxspl::bidi {

namespace {

// BIDI_Q_SPOOLER_VERSION answers with these two as 32-bit words, major first.
constexpr ULONG kSpoolerMajor = 1;
constexpr ULONG kSpoolerMinor = 0;
constexpr ULONG kGreVersion = 210; // the graphics engine's version, 2.10

// A copy taken under the store lock, so callers can go on using it after the lock is gone, for
// example while they ask a port driver.
struct QueueFacts {
    std::string name, driver;
    std::vector<std::string> ports;
};

// A queue's facts; NERR_QNotFound when there is none of that name.
APIRET queueFacts(const std::string &queue, QueueFacts &out) {
    // The lock is a plain std::mutex and covers this whole function, so a caller that already
    // holds Lock() must not call this one; the same goes for portFacts and driverKnown.
    std::lock_guard<std::mutex> g(Lock());
    Store &s = TheStore();
    APIRET rc = s.Enter();
    if (rc != NO_ERROR)
        return rc;
    // An empty name never reaches FindQueue and ends as "not found", like an unknown one.
    Queue *q = queue.empty() ? nullptr : s.FindQueue(queue);
    if (q == nullptr)
        return NERR_QNotFound;
    out.name = q->name;
    out.driver = q->driver;
    for (const auto &printer : SplitList(q->printers)) {
        Device *d = s.FindDevice(printer);
        // A printer that the queue still lists but the store does not have is passed over; the
        // queue's other printers still count.
        if (d == nullptr)
            continue;
        // Two printers on one port give that port once, in the order of the queue's printer list.
        // BIDI_GET_SEPTRAY_SUPPORT relies on that order, as it asks only the first port.
        if (std::find(out.ports.begin(), out.ports.end(), d->port) == out.ports.end())
            out.ports.push_back(d->port);
    }
    return NO_ERROR;
}

// The port's counterpart of QueueFacts, also a copy that outlives the lock. The driver is empty
// when the port has none.
struct PortFacts {
    std::string name, driver;
    std::vector<std::string> queues; // queues whose printers use the port
};

// Fills the facts of a port, or gives ERROR_FILE_NOT_FOUND for an empty or unknown name. The name
// put in out is the store's spelling, and the settings keys are built from that rather than from
// what the caller typed.
APIRET portFacts(const std::string &port, PortFacts &out) {
    std::lock_guard<std::mutex> g(Lock());
    Store &s = TheStore();
    APIRET rc = s.Enter();
    if (rc != NO_ERROR)
        return rc;
    Port *p = port.empty() ? nullptr : s.FindPort(port);
    if (p == nullptr)
        return ERROR_FILE_NOT_FOUND;
    out.name = p->name;
    out.driver = p->driver ? *p->driver : std::string();
    for (const auto &q : s.queues)
        for (const auto &printer : SplitList(q->printers))
            if (Device *d = s.FindDevice(printer); d != nullptr && SameName(d->port, p->name)) {
                // One matching printer is enough. The break keeps a queue with several printers on
                // this port from being listed twice, and queues stay in store order, so front() is
                // the first such queue in the store.
                out.queues.push_back(q->name);
                break;
            }
    return NO_ERROR;
}

// Tells whether the store has the driver and, when version is not null, gives its version as text.
// A store that cannot be entered counts as "not known", so callers report a missing driver then.
bool driverKnown(const std::string &driver, std::string *version) {
    std::lock_guard<std::mutex> g(Lock());
    Store &s = TheStore();
    if (s.Enter() != NO_ERROR)
        return false;
    Driver *d = s.FindDriver(DriverPart(driver));
    if (d == nullptr)
        return false;
    if (version != nullptr) {
        LONG v = 0;
        // The version is the 32-bit number at byte 4 of the driver data, after the length word.
        // Data shorter than 8 bytes has none and gives "0.0"; a stored 1 gives "1.0".
        if (d->drivdata.size() >= 8)
            memcpy(&v, d->drivdata.data() + 4, 4);
        *version = std::to_string(v) + ".0";
    }
    return true;
}

// Input text ends at the first zero byte or at the end of the buffer, so a caller need not send
// the closing zero. Empty input gives an empty string.
std::string text(const Bytes &in) {
    std::string s(reinterpret_cast<const char *>(in.data()), in.size());
    return s.substr(0, s.find('\0'));
}

// An answer that is just a text with its closing zero; the zero counts in the answer's size.
BidiAnswer rawText(const std::string &s) {
    BidiAnswer a;
    a.kind = BidiAnswer::Raw;
    a.raw.assign(s.begin(), s.end());
    a.raw.push_back(0);
    return a;
}

std::string computerName() {
    char host[256] = {0};
    // One byte of the zeroed buffer is held back, so a host name that is cut short still ends in a
    // zero.
    gethostname(host, sizeof host - 1);
    return host;
}

// What the port driver's cache knows of the port (the spooler does not
// wait for the printer here).
void portAbilities(const std::string &port, std::string &deviceId, uint32_t &caps, uint32_t &jobFlags) {
    // All three results are cleared first, so a port that has no driver or whose cache holds
    // nothing leaves an empty id and zero flags. The two queries below stand alone: one may fail
    // and the other still fill its part.
    deviceId.clear();
    caps = 0;
    jobFlags = 0;
    Bytes out;
    if (AskPort(port, BIDI_Q_PORT, TYPE_CACHE_ONLY, {}, out) == NO_ERROR && out.size() >= sizeof(PRTPORT)) {
        caps = InputWord(out, 0, 0);
        // InputWord counts in 32-bit words, hence the division of the byte offset by 4. The value
        // read is itself a byte offset from the start of the answer, with 0 for no text.
        uint32_t off = InputWord(out, offsetof(PRTPORT, ulpszDeviceID) / 4, 0);
        // An offset past the end is ignored, and strnlen stops at the end of the answer if the
        // text has no closing zero there.
        if (off != 0 && off < out.size())
            deviceId.assign(reinterpret_cast<const char *>(out.data() + off),
                            strnlen(reinterpret_cast<const char *>(out.data() + off), out.size() - off));
    }
    if (AskPort(port, BIDI_Q_SW, TYPE_CACHE_ONLY, {}, out) == NO_ERROR && out.size() >= sizeof(PRTSW))
        jobFlags = InputWord(out, 0, 0);
}

// Asks the port's driver to list its ports and takes the description of the one with this name.
// With no driver, no enumeration entry, a failed call or no match, it makes up a text: port LPT1
// with driver HPPD gives "LPT1 port of the HPPD port driver", without a driver "LPT1 port".
std::string portDescription(const std::string &port, const std::string &driverName) {
    std::string p;
    const PortDriver *pd = nullptr;
    if (PortDriverOf(port, p, &pd) == NO_ERROR && pd->enumPort != nullptr) {
        std::vector<uint8_t> buf(16384);
        ULONG returned = 0, total = 0, needed = 0;
        APIRET rc = pd->enumPort(0, buf.data(), static_cast<ULONG>(buf.size()), &returned, &total, &needed);
        // ERROR_MORE_DATA still leaves the entries that fitted, and the wanted port may be among
        // them.
        if (rc == NO_ERROR || rc == ERROR_MORE_DATA) {
            const PORTNAMES *names = reinterpret_cast<const PORTNAMES *>(buf.data());
            // The count comes from the driver, so the loop also checks that each whole entry lies
            // inside the buffer. The description is copied into the returned string before buf
            // goes away.
            for (ULONG i = 0; i < returned && (i + 1) * sizeof(PORTNAMES) <= buf.size(); ++i)
                if (names[i].pszPortName != nullptr && SameName(names[i].pszPortName, port) &&
                    names[i].pszPortDesc != nullptr)
                    return names[i].pszPortDesc;
        }
    }
    return port + (driverName.empty() ? " port" : " port of the " + driverName + " port driver");
}

// The port status the spooler reports when none was set: what the
// printer's status packet says, in the message module's numbering
// (1 printing, 2 off line, 3 out of paper, 4 jammed, 6 output bin full,
// 7 cover open, 8 toner low, 9 toner out, 11 no answer, 13 needs service).
uint32_t printerPortStatus(const std::string &port) {
    // The query takes a 32-bit input word, sent here as its four bytes in memory.
    uint32_t all = 0xFF;
    Bytes in(reinterpret_cast<uint8_t *>(&all), reinterpret_cast<uint8_t *>(&all) + 4), out;
    APIRET rc = AskPort(port, BIDI_Q_STATUS, TYPE_SHORT_WAIT, in, out);
    if (rc == ERROR_TIMEOUT)
        return 11;
    // The three status bytes read below must all be there; a shorter answer or another error gives
    // 0, no particular status.
    if (rc != NO_ERROR || out.size() < 3)
        return 0;
    uint8_t printer = out[0], alerts1 = out[1], alerts2 = out[2];
    // The order of these tests is the ranking, since several bits can be set at once. Off line
    // comes first, and printing comes last so that it never hides a fault. With alerts1 = 0x0A and
    // alerts2 = 0x08, jam, paper out and cover open are all set, and the result is 4, jammed. The
    // off-line and busy bits count only when PRTSTATUS_PROTCNV_KNOWS is set too.
    if ((printer & PRTSTATUS_PROTCNV_KNOWS) != 0 && (printer & PRTSTATUS_OFFLINE) != 0)
        return 2;
    if ((alerts1 & 0x02) != 0)
        return 4;
    if ((alerts1 & 0x08) != 0)
        return 3;
    if ((alerts2 & 0x08) != 0)
        return 7;
    if ((alerts1 & 0x04) != 0)
        return 6;
    if ((alerts1 & 0x01) != 0)
        return 9;
    if ((alerts2 & 0x04) != 0)
        return 13;
    if ((alerts2 & 0x02) != 0)
        return 8;
    if ((printer & PRTSTATUS_PROTCNV_KNOWS) != 0 && (printer & PRTSTATUS_BUSY) != 0)
        return 1;
    return 0;
}

// Packs name and version pairs as a list answer, shared by the two driver enumerations. The two
// zero words of each entry are the places of its strings: the name at byte 0, the version at byte
// 4.
BidiAnswer drvEnum(const std::vector<std::pair<std::string, std::string>> &list) {
    BidiAnswer a;
    a.kind = BidiAnswer::List;
    a.headCount = true;
    for (const auto &[name, version] : list) {
        Writer w;
        w.U32(0);
        w.U32(0);
        Piece p;
        p.fixed = w.b;
        p.strings = {{0, name}, {4, version}};
        a.entries.push_back(p);
    }
    a.cTotal = static_cast<uint32_t>(a.entries.size());
    return a;
}

// Gathers the port drivers from two sources, the ports in the store and the "PORTDRIVER."
// settings, each name once without regard to case. The store comes first, so its module path wins
// when both know a driver.
std::vector<std::pair<std::string, std::string>> portDriverList() {
    std::vector<std::pair<std::string, std::string>> names; // name, module path
    {
        // The lock covers only the copying of names and paths; the modules are bound after it is
        // released. If the store cannot be entered, the list comes from the settings alone.
        std::lock_guard<std::mutex> g(Lock());
        Store &s = TheStore();
        if (s.Enter() == NO_ERROR)
            for (const auto &p : s.ports)
                if (p->driver && !p->driver->empty()) {
                    bool seen = false;
                    for (const auto &n : names)
                        seen = seen || SameName(n.first, *p->driver);
                    // A port with a driver but no module path gets the usual place: HPPD becomes
                    // C:\CALYX\DLL\HPPD.PDR.
                    if (!seen)
                        names.emplace_back(*p->driver, p->path && !p->path->empty()
                                                           ? *p->path
                                                           : "C:\\CALYX\\DLL\\" + *p->driver + ".PDR");
                }
    }
    KeyValues kv;
    ReadKeyValuesLocked(SettingsPath(), kv);
    for (const auto &[k, v] : kv)
        if (k.rfind("PORTDRIVER.", 0) == 0) {
            // "PORTDRIVER." is 11 characters long, so what follows is the driver's name.
            std::string n = k.substr(11);
            bool seen = false;
            for (const auto &e : names)
                seen = seen || SameName(e.first, n);
            if (!seen)
                names.emplace_back(n, v);
        }
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &[n, path] : names)
        out.emplace_back(n, BindPortDriver(n, path) != nullptr ? "1.0" : "");
    return out;
}

// "KEY=value;KEY=value" texts of the administration commands.
std::map<std::string, std::string> keyedText(const std::string &t) {
    // Splits at ';' and then at the first '=', with keys made upper case.
    // "port=LPT1;DriverName=PSCRIPT" gives PORT and DRIVERNAME. A value may hold further '=' signs
    // but no ';', an item without '=' is dropped, and of a repeated key the last value stays.
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < t.size()) {
        size_t end = t.find(';', at);
        if (end == std::string::npos)
            end = t.size();
        std::string item = t.substr(at, end - at);
        size_t eq = item.find('=');
        if (eq != std::string::npos)
            out[Upper(item.substr(0, eq))] = item.substr(eq + 1);
        at = end + 1;
    }
    return out;
}

// Decides whether a name may become part of a settings key. Blanks, control characters and '=' are
// refused, as they would upset a key = value line; bytes of 0x80 and up pass.
bool settingName(const std::string &name) {
    if (name.empty() || name.size() > 259)
        return false;
    for (unsigned char c : name)
        if (c < 0x21 || c == '=' || c == 0x7F)
            return false;
    return true;
}

// An empty value removes the key, which is how the set and delete commands below clear a setting.
// "0" is not empty and is stored. The change runs inside ChangeSettings, on the values that it
// hands over.
APIRET setSetting(const std::string &key, const std::string &value) {
    return ChangeSettings([&](KeyValues &kv) {
        if (value.empty())
            kv.erase(key);
        else
            kv[key] = value;
        return APIRET(NO_ERROR);
    });
}

// Creates a queue from a keyed text such as "DRIVERNAME=PSCRIPT;PORT=LPT1". Both keys are
// optional: without a port the queue gets no printers, without a driver name no driver. A port
// that does not exist gives NERR_DestNotFound before anything is created.
APIRET createQueue(PCSZ computer, const std::string &queue, const std::string &definition) {
    auto keys = keyedText(definition);
    std::string driver = keys.count("DRIVERNAME") ? keys["DRIVERNAME"] : "";
    std::string port = keys.count("PORT") ? keys["PORT"] : "";
    std::string printer;
    if (!port.empty()) {
        // The queue prints to the printer on the port, or to a new one
        // named after the queue.
        {
            // This inner scope gives the store lock back before SplCreateDevice and SplCreateQueue
            // are called below.
            std::lock_guard<std::mutex> g(Lock());
            Store &s = TheStore();
            APIRET rc = s.Enter();
            if (rc != NO_ERROR)
                return rc;
            if (s.FindPort(port) == nullptr)
                return NERR_DestNotFound;
            // The first printer in the store on this port is taken; other printers on it are left
            // out of the new queue.
            for (const auto &d : s.devices)
                if (SameName(d->port, port)) {
                    printer = d->name;
                    break;
                }
        }
        if (printer.empty()) {
            printer = queue;
            // The structures take pointers to writable text, so they point into local strings,
            // which must live until the call returns. Level 3 fields not set here stay zero from
            // the memset.
            std::string drivers = driver;
            PRDINFO3 dev;
            memset(&dev, 0, sizeof dev);
            dev.pszPrinterName = printer.data();
            dev.pszLogAddr = port.data();
            dev.pszDrivers = drivers.empty() ? nullptr : drivers.data();
            APIRET rc = SplCreateDevice(computer, 3, &dev, sizeof dev);
            if (rc != NO_ERROR)
                return rc;
        }
    }
    PRQINFO3 q;
    memset(&q, 0, sizeof q);
    std::string name = queue;
    q.pszName = name.data();
    q.uPriority = PRQ_DEF_PRIORITY;
    q.pszPrinters = printer.empty() ? nullptr : printer.data();
    q.pszDriverName = driver.empty() ? nullptr : driver.data();
    return SplCreateQueue(computer, 3, &q, sizeof q);
}

} // namespace

// Must agree with the cases of SpoolerQuery: a query added there has to be named here too, and one
// named only here would end in ERROR_INVALID_FUNCTION.
bool IsSpoolerQuery(uint32_t c) {
    switch (c) {
    case BIDI_Q_SPOOLER_VERSION:
    case BIDI_GETPORTFROMQ:
    case BIDI_Q_PORTSTATUS:
    case BIDI_GET_PORT_DESCRIPTION:
    case BIDI_SPLQUERYPORT:
    case BIDI_GET_DRIVER_VERSION:
    case BIDI_GET_GRE_VERSION:
    case BIDI_GET_DEST_Q:
    case BIDI_GET_SEPTRAY_SUPPORT:
    case BIDI_GET_DRVSYNC_TIME:
    case BIDI_GET_COPYJOBDRIVER:
    case SPLR_ENUM_PRINT_DRIVERS:
    case SPLR_ENUM_PORT_DRIVERS:
        return true;
    default:
        return false;
    }
}

bool IsSpoolerSet(uint32_t c) {
    switch (c) {
    case BIDI_SET_PORTSTATUS:
    case BIDI_SPLSETPORT:
    case BIDI_SET_IPC_TIMEOUT:
    case BIDI_SET_DEST_Q:
    case BIDI_SET_SEPTRAY_SUPPORT:
    case BIDI_SET_DRVSYNC_TIME:
    case BIDI_UNLOAD_PRINTDRIVER:
        return true;
    default:
        // The administration commands are taken as one range of codes. A code inside it that has
        // no case in SpoolerSet ends there in ERROR_INVALID_FUNCTION.
        return c >= SPLR_CREATE_QUEUE && c <= SPLR_DELETE_PRINTERPANEL;
    }
}

// Answers one of the spooler's queries into a, which is emptied first so that nothing of an
// earlier answer remains. What device means depends on the command: a queue for those that call
// queueFacts, a port for those that call portFacts, and nothing for the version and enumeration
// queries. The store lock is not held while a port driver is asked.
APIRET SpoolerQuery(const std::string &device, uint32_t command, const Bytes &in, BidiAnswer &a) {
    a = BidiAnswer();
    APIRET rc;
    switch (command) {
    case BIDI_Q_SPOOLER_VERSION: {
        Writer w;
        w.U32(kSpoolerMajor);
        w.U32(kSpoolerMinor);
        a.kind = BidiAnswer::Single;
        a.single.fixed = w.b;
        return NO_ERROR;
    }
    case BIDI_GET_DRIVER_VERSION: {
        QueueFacts q;
        if ((rc = queueFacts(device, q)) != NO_ERROR)
            return rc;
        std::string version;
        // A queue without a driver and a queue whose driver the store no longer has give the same
        // error.
        if (q.driver.empty() || !driverKnown(q.driver, &version))
            return NERR_DriverNotFound;
        Writer w;
        // One character of each field is kept back for the zero byte that closes it.
        w.Chars(DriverPart(q.driver), PRT_DRV_VERSION_DRIVER_CHARS - 1);
        w.U8(0);
        w.Chars(version, PRT_DRV_VERSION_VERSION_CHARS - 1);
        w.U8(0);
        a.raw = w.b;
        return NO_ERROR;
    }
    case BIDI_GET_GRE_VERSION: {
        QueueFacts q;
        // The version is the same for every queue, yet the queue must exist for the query to
        // succeed.
        if ((rc = queueFacts(device, q)) != NO_ERROR)
            return rc;
        Writer w;
        w.U32(kGreVersion);
        a.raw = w.b;
        return NO_ERROR;
    }
    case BIDI_GETPORTFROMQ: {
        // Input too short to hold a level counts as level 1, so a caller may leave it out.
        if (InputWord(in, 0, 1) != 1)
            return ERROR_INVALID_LEVEL;
        QueueFacts q;
        if ((rc = queueFacts(device, q)) != NO_ERROR)
            return rc;
        a.kind = BidiAnswer::List;
        a.headCount = true;
        a.entryRelative = true;
        std::string computer = computerName();
        for (const auto &port : q.ports) {
            std::string id;
            uint32_t caps, jobs;
            // Both numbers are uninitialised up to here; portAbilities sets them to zero before it
            // asks the driver, so a port that does not answer is still listed, with an empty
            // device id.
            portAbilities(port, id, caps, jobs);
            Writer w;
            w.U32(0);
            w.U32(0);
            w.U32(0);
            w.U32(caps);
            w.U32(jobs);
            Piece p;
            p.fixed = w.b;
            p.strings = {{0, computer}, {4, port}, {8, id}};
            a.entries.push_back(p);
        }
        a.cTotal = static_cast<uint32_t>(a.entries.size());
        return NO_ERROR;
    }
    case BIDI_Q_PORTSTATUS: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        uint64_t status = 0;
        // A status set by BIDI_SET_PORTSTATUS wins over the printer's own, and the printer is
        // asked only when no number is stored. This query can therefore wait a short while on the
        // printer.
        if (!ParseNumber(Setting(Upper(p.name) + ".STATUS"), status))
            status = printerPortStatus(p.name);
        Writer w;
        w.U32(static_cast<uint32_t>(status));
        a.raw = w.b;
        return NO_ERROR;
    }
    case BIDI_GET_PORT_DESCRIPTION: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        a = rawText(portDescription(p.name, p.driver));
        return NO_ERROR;
    }
    case BIDI_SPLQUERYPORT: {
        // Only level 2 is answered here, and input without a level counts as level 2.
        if (InputWord(in, 0, 2) != 2)
            return ERROR_INVALID_LEVEL;
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        uint64_t mode = PRPORTINFO2_MODE_AUTODETECT, priority = 1;
        ParseNumber(Setting(Upper(p.name) + ".MODE", "1"), mode);
        ParseNumber(Setting(Upper(p.name) + ".PRIORITY", "1"), priority);
        Writer w;
        w.U32(0);
        w.U32(0);
        w.U32(0);
        w.U32(0);
        w.U32(static_cast<uint32_t>(mode));
        w.U32(static_cast<uint32_t>(priority));
        a.kind = BidiAnswer::Single;
        a.single.fixed = w.b;
        // The first three zero words are the places of these strings, at bytes 0, 4 and 8. The
        // fourth stays zero; mode and priority follow at bytes 16 and 20.
        a.single.strings = {{0, p.name}, {4, p.driver}, {8, Setting(Upper(p.name) + ".PROTCNV")}};
        return NO_ERROR;
    }
    case BIDI_GET_DEST_Q: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        std::string set = Setting(Upper(p.name) + ".DESTQ");
        uint32_t flags;
        std::string queue;
        // A queue set by command comes first, then the first queue that prints to the port. With
        // neither, the flags name the port itself and the queue field is empty.
        if (!set.empty()) {
            flags = PRTGETDESTQ_SET_IN_INIFILE | PRTGETDESTQ_SET_TO_QUEUE;
            queue = set;
        } else if (!p.queues.empty()) {
            flags = PRTGETDESTQ_SET_TO_QUEUE;
            queue = p.queues.front();
        } else {
            flags = PRTGETDESTQ_SET_TO_PORT;
        }
        Writer w;
        w.U32(flags);
        w.Chars(queue, PRTGETDESTQ_QUEUE_CHARS - 1);
        w.U8(0);
        a.raw = w.b;
        return NO_ERROR;
    }
    case BIDI_GET_SEPTRAY_SUPPORT: {
        QueueFacts q;
        if ((rc = queueFacts(device, q)) != NO_ERROR)
            return rc;
        // The trays are the input bins of the queue's printer.
        struct Tray {
            uint32_t id;
            std::string name, display;
        };
        std::vector<Tray> trays;
        if (!q.ports.empty()) {
            Bytes out;
            if (AskPort(q.ports.front(), BIDI_Q_INPUTBINS, TYPE_SHORT_WAIT, {}, out) == NO_ERROR &&
                out.size() >= BIDI_LIST_HEAD_SIZE) {
                // The second word of the list head holds the number of entries. It is checked
                // against the size of the answer on each round, so a count that is too large ends
                // the loop early.
                uint32_t n = InputWord(out, 1, 0);
                for (uint32_t i = 0; i < n && BIDI_LIST_HEAD_SIZE + (i + 1) * sizeof(PRTINPUTS) <= out.size(); ++i) {
                    const uint8_t *e = out.data() + BIDI_LIST_HEAD_SIZE + i * sizeof(PRTINPUTS);
                    auto str = [&](size_t field) {
                        // Puts the offset together from single bytes, lowest first, so the entry
                        // need not be aligned: 40 01 00 00 gives 0x140, 320 bytes from the start
                        // of the answer. The cast keeps the top byte from being shifted into the
                        // sign of an int.
                        uint32_t off = e[field] | e[field + 1] << 8 | e[field + 2] << 16 | uint32_t(e[field + 3]) << 24;
                        if (off == 0 || off >= out.size())
                            return std::string();
                        const char *s = reinterpret_cast<const char *>(out.data() + off);
                        return std::string(s, strnlen(s, out.size() - off));
                    };
                    std::string bin = str(offsetof(PRTINPUTS, ulpszInput)), form = str(offsetof(PRTINPUTS, ulpszForm));
                    // An input with id 2, bin "Upper" and form "A4" becomes "TRAY2" and "Upper
                    // (A4)"; without a form the display name is just the bin.
                    trays.push_back({e[offsetof(PRTINPUTS, inputID)],
                                     "TRAY" + std::to_string(e[offsetof(PRTINPUTS, inputID)]),
                                     form.empty() ? bin : bin + " (" + form + ")"});
                }
            }
        }
        uint64_t selected = 0;
        ParseNumber(Setting(Upper(q.name) + ".SEPTRAY", "0"), selected);
        uint32_t flags = 0;
        // 0 stands for no tray chosen and leaves the flags at 0. A chosen tray is valid only if
        // the printer just listed it, so when the printer gives no list, the choice is reported as
        // invalid.
        if (selected != 0) {
            bool valid = false;
            for (const auto &t : trays)
                valid = valid || t.id == selected;
            flags = valid ? GETSEPTRAY_INTRAY_SELECTED : GETSEPTRAY_INTRAY_INVALID;
        }
        Writer w;
        w.U32(flags);
        w.U32(static_cast<uint32_t>(trays.size()));
        for (const auto &t : trays) {
            // The null pointer is only an operand of sizeof, which is not evaluated; it gives the
            // width of the field, less one for the closing zero.
            w.Chars(t.name, sizeof(((SEPTRAY_NAME *)nullptr)->szTrayname) - 1);
            w.U8(0);
            w.Chars(t.display, sizeof(((SEPTRAY_NAME *)nullptr)->szDisplayTrayname) - 1);
            w.U8(0);
        }
        a.raw = w.b;
        return NO_ERROR;
    }
    case BIDI_GET_DRVSYNC_TIME: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        // Kept as "hours:minutes" by BIDI_SET_DRVSYNC_TIME: "7:30" gives the 16-bit words 7 and
        // 30. Without a setting the answer is 0 and 0.
        std::string t = Setting(Upper(p.name) + ".DRVSYNC", "0:0");
        uint64_t h = 0, m = 0;
        size_t colon = t.find(':');
        if (colon != std::string::npos) {
            ParseNumber(t.substr(0, colon), h);
            ParseNumber(t.substr(colon + 1), m);
        }
        Writer w;
        w.U16(static_cast<uint32_t>(h));
        w.U16(static_cast<uint32_t>(m));
        a.raw = w.b;
        return NO_ERROR;
    }
    case BIDI_GET_COPYJOBDRIVER: {
        QueueFacts q;
        if ((rc = queueFacts(device, q)) != NO_ERROR)
            return rc;
        std::string driver = text(in);
        if (driver.empty())
            return ERROR_INVALID_PARAMETER;
        // The driver of the job must be known to the store even when the answer turns out to be
        // the queue's own driver.
        if (!driverKnown(driver, nullptr))
            return NERR_DriverNotFound;
        // A job copied to this queue is printed with the queue's driver.
        std::string use = q.driver.empty() ? driver : q.driver;
        a = rawText(use);
        return NO_ERROR;
    }
    case SPLR_ENUM_PRINT_DRIVERS: {
        std::vector<std::pair<std::string, std::string>> list;
        {
            std::lock_guard<std::mutex> g(Lock());
            Store &s = TheStore();
            if ((rc = s.Enter()) != NO_ERROR)
                return rc;
            for (const auto &d : s.drivers) {
                LONG v = 0;
                // Reads the same version word as driverKnown. That function takes the lock itself,
                // so it cannot be called from inside this locked block.
                if (d->drivdata.size() >= 8)
                    memcpy(&v, d->drivdata.data() + 4, 4);
                list.emplace_back(d->name, std::to_string(v) + ".0");
            }
        }
        a = drvEnum(list);
        return NO_ERROR;
    }
    case SPLR_ENUM_PORT_DRIVERS:
        a = drvEnum(portDriverList());
        return NO_ERROR;
    }
    return ERROR_INVALID_FUNCTION;
}

// Carries out one of the spooler's set commands. As in SpoolerQuery, device is a port or a queue;
// for the administration commands it is the name of the thing to create, add or delete, and for
// the IPC timeout it is not used. Port and queue settings are kept under the upper-case name from
// the store, which is where the queries look them up.
APIRET SpoolerSet(PCSZ computer, const std::string &device, uint32_t command, const Bytes &in) {
    APIRET rc;
    switch (command) {
    case BIDI_SET_PORTSTATUS: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        if (in.size() < 4)
            return ERROR_INVALID_PARAMETER;
        // A status of 0 is stored as "0" and still counts as set, so from then on
        // BIDI_Q_PORTSTATUS no longer asks the printer.
        return setSetting(Upper(p.name) + ".STATUS", std::to_string(InputWord(in, 0, 0)));
    }
    case BIDI_SET_IPC_TIMEOUT:
        if (in.size() < 4)
            return ERROR_INVALID_PARAMETER;
        return setSetting("IPCTIMEOUT", std::to_string(InputWord(in, 0, 0)));
    case BIDI_SET_DEST_Q: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        std::string queue = text(in);
        // Empty text clears the setting, and BIDI_GET_DEST_Q goes back to the first queue on the
        // port. Otherwise the queue must exist, and its name is stored as the store spells it.
        if (!queue.empty()) {
            QueueFacts q;
            if ((rc = queueFacts(queue, q)) != NO_ERROR)
                return rc;
            queue = q.name;
        }
        return setSetting(Upper(p.name) + ".DESTQ", queue);
    }
    case BIDI_SET_SEPTRAY_SUPPORT: {
        QueueFacts q;
        if ((rc = queueFacts(device, q)) != NO_ERROR)
            return rc;
        if (in.size() < 4)
            return ERROR_INVALID_PARAMETER;
        // The tray number is stored without asking the printer; BIDI_GET_SEPTRAY_SUPPORT checks it
        // against the trays each time it is read.
        return setSetting(Upper(q.name) + ".SEPTRAY", std::to_string(InputWord(in, 0, 0)));
    }
    case BIDI_SET_DRVSYNC_TIME: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        if (in.size() < sizeof(DRVSYNC_TIME))
            return ERROR_INVALID_PARAMETER;
        // Two 16-bit numbers, low byte first: 07 00 1E 00 is hour 7, minute 30, stored as "7:30".
        uint32_t h = in[0] | in[1] << 8, m = in[2] | in[3] << 8;
        if (h > 23 || m > 59)
            return ERROR_INVALID_PARAMETER;
        return setSetting(Upper(p.name) + ".DRVSYNC", std::to_string(h) + ":" + std::to_string(m));
    }
    case BIDI_SPLSETPORT: {
        PortFacts p;
        if ((rc = portFacts(device, p)) != NO_ERROR)
            return rc;
        if (in.size() < sizeof(SPLSETPORTIN))
            return ERROR_INVALID_PARAMETER;
        SPLSETPORTIN sp;
        // Copied out because a byte vector promises no alignment for the structure.
        memcpy(&sp, in.data(), sizeof sp);
        if (sp.ulLevel != 2)
            return ERROR_INVALID_LEVEL;
        // The name field may be filled to its end without a closing zero, so its length is
        // bounded. For mode and priority the same bytes of the union hold a number, and name is
        // not used.
        std::string name(sp.u.driverName, strnlen(sp.u.driverName, SPLSETPORT_NAME_CHARS));
        switch (sp.ulParmNum) {
        case PRPO_PORT_DRIVER: {
            if (!ValidNewName(name, SPLSETPORT_NAME_CHARS - 1))
                return ERROR_INVALID_PARAMETER;
            // portFacts has already given the lock back; a std::mutex must not be locked twice by
            // one thread.
            std::lock_guard<std::mutex> g(Lock());
            Store &s = TheStore();
            if ((rc = s.Enter()) != NO_ERROR)
                return rc;
            rc = Change([&](Store &st) {
                // The port is looked up again because p is only a copy, and the port may have gone
                // since the lock was last held.
                Port *port = st.FindPort(p.name);
                // The cast gives each return of the lambda the same type, which its deduced return
                // type needs.
                if (port == nullptr)
                    return APIRET(ERROR_FILE_NOT_FOUND);
                port->driver = Upper(name);
                port->path = "C:\\CALYX\\DLL\\" + Upper(name) + ".PDR";
                return st.SavePort(*port);
            });
            return rc;
        }
        case PRPO_PROTOCOL_CNV:
            // An empty name is allowed and removes the converter setting.
            if (!name.empty() && !settingName(name))
                return ERROR_INVALID_PARAMETER;
            return setSetting(Upper(p.name) + ".PROTCNV", name);
        case PRPO_MODE:
            if (sp.u.ulMode < PRPORTINFO2_MODE_AUTODETECT || sp.u.ulMode > PRPORTINFO2_MODE_BIDI_ENABLED)
                return ERROR_INVALID_PARAMETER;
            return setSetting(Upper(p.name) + ".MODE", std::to_string(sp.u.ulMode));
        case PRPO_PRIORITY:
            // Checked before storing, so this command keeps only priorities 1 to 9; the mode above
            // is held to its range in the same way.
            if (sp.u.ulPriority < 1 || sp.u.ulPriority > 9)
                return ERROR_INVALID_PARAMETER;
            return setSetting(Upper(p.name) + ".PRIORITY", std::to_string(sp.u.ulPriority));
        default:
            return ERROR_INVALID_PARAMETER;
        }
    }
    case BIDI_UNLOAD_PRINTDRIVER: {
        std::string driver = text(in);
        if (driver.empty())
            return ERROR_INVALID_PARAMETER;
        // The spooler holds no printer driver loaded; a known driver is
        // unloaded as far as the spooler goes.
        return driverKnown(driver, nullptr) ? NO_ERROR : VXERR_DRIVER_NOT_FOUND;
    }
    case SPLR_CREATE_QUEUE:
        return createQueue(computer, device, text(in));
    case SPLR_ADD_PORT: {
        auto keys = keyedText(text(in));
        // A port added without PORTDRIVER gets HPPD.
        std::string driver = keys.count("PORTDRIVER") ? keys["PORTDRIVER"] : "HPPD";
        std::string address = keys.count("NETADDR") ? keys["NETADDR"] : "";
        // The address goes with its closing zero, so 12 characters count as 13 bytes; without an
        // address both pointer and size are zero.
        return SplCreatePort(computer, device.c_str(), driver.c_str(), 0,
                             address.empty() ? nullptr : const_cast<char *>(address.c_str()),
                             address.empty() ? 0 : static_cast<ULONG>(address.size() + 1));
    }
    case SPLR_DELETE_PORT:
        return SplDeletePort(computer, device.c_str());
    case SPLR_ADD_PORT_DRIVER: {
        if (!settingName(device))
            return ERROR_INVALID_PARAMETER;
        std::string path = device, name = device;
        // Takes a bare name or a full path. "hppd" gives the path C:\CALYX\DLL\HPPD.PDR; a path is
        // kept as given, and the name is its last part up to the first dot.
        if (device.find('\\') == std::string::npos) {
            path = "C:\\CALYX\\DLL\\" + Upper(device) + ".PDR";
        } else {
            name = device.substr(device.rfind('\\') + 1);
            name = name.substr(0, name.find('.'));
        }
        // The module must bind as a port driver before it is recorded, so one that cannot be
        // loaded never gets into the settings.
        if (BindPortDriver(Upper(name), path) == nullptr)
            return VXERR_DRIVER_NOT_FOUND;
        return setSetting("PORTDRIVER." + Upper(name), path);
    }
    case SPLR_DELETE_PORT_DRIVER: {
        std::string key = "PORTDRIVER." + Upper(device);
        // Only a driver recorded by SPLR_ADD_PORT_DRIVER can be deleted; one known just from a
        // port in the store gives the not-found error.
        if (Setting(key).empty())
            return VXERR_DRIVER_NOT_FOUND;
        {
            std::lock_guard<std::mutex> g(Lock());
            Store &s = TheStore();
            if ((rc = s.Enter()) != NO_ERROR)
                return rc;
            // A driver that some port still names is refused. Deleting removes the setting only;
            // the module is not released here.
            for (const auto &p : s.ports)
                if (p->driver && SameName(*p->driver, device))
                    return ERROR_ACCESS_DENIED;
        }
        return setSetting(key, "");
    }
    case SPLR_ADD_PRINT_DRIVER: {
        if (!ValidNewName(device, DRIVNLEN))
            return ERROR_INVALID_PARAMETER;
        std::lock_guard<std::mutex> g(Lock());
        Store &s = TheStore();
        if ((rc = s.Enter()) != NO_ERROR)
            return rc;
        // Adding a driver that is already there succeeds and leaves its stored data as it is.
        if (s.FindDriver(device) != nullptr)
            return NO_ERROR;
        return Change([&](Store &st) {
            auto d = std::make_unique<Driver>();
            d->name = Upper(device);
            d->seq = st.NextSeq();
            d->path = "C:\\CALYX\\DLL\\" + d->name + ".DRV";
            d->devices = d->name;
            // The driver's default job settings: the bare DRIVDATA header.
            d->drivdata.assign(DRIVDATA_HEADER_SIZE, 0);
            // The length goes to byte 0, the version to byte 4 and the name to byte 8. Version 1
            // is what the version queries later show as "1.0". At most 31 characters of the name
            // are copied, and the zero fill supplies its end.
            LONG cb = DRIVDATA_HEADER_SIZE, version = 1;
            memcpy(d->drivdata.data(), &cb, 4);
            memcpy(d->drivdata.data() + 4, &version, 4);
            strncpy(reinterpret_cast<char *>(d->drivdata.data() + 8), d->name.c_str(), 31);
            APIRET r = st.SaveDriver(*d);
            // The driver joins the list in memory only after it has been saved, so a failed save
            // leaves the list without it. The save must come before the move, which empties d.
            if (r == NO_ERROR)
                st.drivers.push_back(std::move(d));
            return r;
        });
    }
    case SPLR_DELETE_PRINT_DRIVER: {
        std::lock_guard<std::mutex> g(Lock());
        Store &s = TheStore();
        if ((rc = s.Enter()) != NO_ERROR)
            return rc;
        Driver *d = s.FindDriver(device);
        if (d == nullptr)
            return VXERR_DRIVER_NOT_FOUND;
        // A driver in use is not deleted. Queues name one driver and printers a list of them, so
        // both are searched, comparing just the driver part of each name.
        for (const auto &q : s.queues)
            if (SameName(DriverPart(q->driver), d->name))
                return ERROR_ACCESS_DENIED;
        for (const auto &dev : s.devices)
            for (const std::string &name : SplitList(dev->drivers))
                if (SameName(DriverPart(name), d->name))
                    return ERROR_ACCESS_DENIED;
        // Copied because d points into the store, and the entry it points to is the one DropDriver
        // takes out.
        std::string name = d->name;
        return Change([&](Store &st) { return st.DropDriver(name); });
    }
    case SPLR_ADD_PROTOCNV:
    case SPLR_ADD_PRINTERPANEL: {
        if (!settingName(device))
            return ERROR_INVALID_PARAMETER;
        std::string module = text(in);
        // The module is stored as one line of the settings file, so line breaks in it are refused.
        // Whether the module exists is not checked here.
        if (module.empty() || module.find_first_of("\r\n") != std::string::npos)
            return ERROR_INVALID_PARAMETER;
        return setSetting((command == SPLR_ADD_PROTOCNV ? "PROTCNV." : "PANEL.") + Upper(device), module);
    }
    case SPLR_DELETE_PROTOCNV:
    case SPLR_DELETE_PRINTERPANEL: {
        // The prefixes must match those used when adding, or the entry would not be found. A name
        // that was never added gives ERROR_FILE_NOT_FOUND.
        std::string key = (command == SPLR_DELETE_PROTOCNV ? "PROTCNV." : "PANEL.") + Upper(device);
        if (Setting(key).empty())
            return ERROR_FILE_NOT_FOUND;
        return setSetting(key, "");
    }
    }
    return ERROR_INVALID_FUNCTION;
}

} // namespace vxspl::bidi
