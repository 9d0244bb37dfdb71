// Port administration: the private entry points that create, delete,
// query and set a port of the spooler, the path to a queue's printer
// drivers and the ports behind a queue.
//
// A port created here is a port of the spooler like the factory ones: it
// is in the port list (SplEnumPort, "vxspl ports"), printers can be put on
// it, and the port driver it names is told to install it, so that the
// driver answers the BIDI commands and the job stream for it.  The port's
// protocol converter, mode and priority live in the BIDI settings file
// (keys PORT.PROTCNV, PORT.MODE, PORT.PRIORITY), where the BIDI
// administration commands keep them too, so both ways read the same
// values.
#include "ports.h"

#include "bidi_route.h"
#include "callermem.h"
#include "spooler.h"

#include <calyx/kernel.h>
#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <mutex>

using namespace vxspl;
using namespace vxspl::bidi;

namespace {

constexpr size_t kDriverNameChars = 32; // a port driver's name
constexpr ULONG kMaxCreateBuffer = 4096; // the largest creation buffer taken

// The port settings this file and the BIDI commands keep, removed with the
// port.
const char *const kPortSettingKeys[] = {"STATUS", "DESTQ", "DRVSYNC", "PROTCNV", "MODE", "PRIORITY", "NETADDR"};

// Ports are administered on this machine only: another computer's name is
// a request the spooler does not support.
APIRET checkLocal(PCSZ pszComputer) {
    // Only the code for a foreign computer name is changed here. Every other answer of
    // CheckComputer, 0 included, goes back as it is, so callers can return it directly.
    APIRET rc = CheckComputer(pszComputer);
    return rc == ERROR_BAD_NETPATH ? ERROR_NOT_SUPPORTED : rc;
}

// The caller holds the spooler lock and has entered the store, since both lists are walked in
// place. A port counts as used when a printer is on it or when a queue names it in its own port
// list, even if no printer is there.
bool portInUse(Store &s, const std::string &port) {
    for (const auto &d : s.devices)
        if (SameName(d->port, port))
            return true;
    for (const auto &q : s.queues)
        for (const std::string &p : SplitList(q->ports))
            if (SameName(p, port))
                return true;
    return false;
}

// An empty value erases the key instead of storing an empty text, so a later read finds the key
// absent and takes its default. The lookup and the edit both happen inside ChangeSettings, on the
// map it hands over.
APIRET setSetting(const std::string &key, const std::string &value) {
    return ChangeSettings([&](KeyValues &kv) {
        if (value.empty())
            kv.erase(key);
        else
            kv[key] = value;
        return APIRET(NO_ERROR);
    });
}

void forgetPortSettings(const std::string &port) {
    // The dot belongs to the prefix: removing LPT1 erases LPT1.MODE but leaves LPT10.MODE alone.
    // Erasing a key that is not there does nothing, so a port without settings needs no check.
    std::string prefix = Upper(port) + ".";
    ChangeSettings([&](KeyValues &kv) {
        for (const char *k : kPortSettingKeys)
            kv.erase(prefix + k);
        return APIRET(NO_ERROR);
    });
}

// Answers null for a null driver, a failed look-up or an empty address, so callers have one test
// to make. T must be the entry point's real type, because the cast checks nothing.
template <class T> T entryOf(const PortDriver *pd, const char *name) {
    PFN pfn = nullptr;
    if (pd == nullptr || DosQueryProcAddr(pd->hmod, 0, name, &pfn) != NO_ERROR || pfn == nullptr)
        return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
}

// Tells the port driver to take the port (0 or the driver's code).
APIRET installAt(const PortDriver *pd, const std::string &port) {
    // The entry point takes a writable char pointer, so it gets a zero-terminated copy and the
    // caller's string stays untouched. The caller makes sure that pd and pd->installPort are not
    // null.
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    return pd->installPort(NULLHANDLE, name.data());
}

APIRET removeAt(const PortDriver *pd, const std::string &port) {
    // A driver without a removal entry point has nothing to be told, and that counts as success. A
    // null pd ends the same way, through entryOf. The callers here act only on
    // ERROR_DEVICE_IN_USE.
    auto remove = entryOf<PFNSPLPDREMOVEPORT>(pd, "SPLPDREMOVEPORT");
    if (remove == nullptr)
        return NO_ERROR;
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    return remove(NULLHANDLE, name.data());
}

// A text handed in a buffer of cb bytes: it must end inside them.
APIRET bufferText(PVOID pBuf, ULONG cbBuf, std::string &out) {
    if (pBuf == nullptr || cbBuf == 0)
        return ERROR_INVALID_PARAMETER;
    return ReadCallerStringIn(static_cast<const char *>(pBuf), cbBuf, SPL_TEXT_MAX, out) == NO_ERROR
               ? NO_ERROR
               : ERROR_INVALID_PARAMETER;
}

// A copy of a port's values, good after the lock is released. A Port pointer from the store is
// used only under the lock, while the entry points below call port drivers without it.
struct PortRecord {
    std::string name;
    std::optional<std::string> driver, path;
};

// The port of that name: 0, NERR_DestNotFound, or the store's code.
APIRET findPort(const std::string &name, PortRecord &out) {
    // The lock is taken here, so a caller must not hold it already: std::mutex cannot be locked
    // twice by one thread. The answer may be out of date once this returns, so changes look the
    // port up again.
    std::lock_guard<std::mutex> g(Lock());
    Store &s = TheStore();
    APIRET rc = s.Enter();
    if (rc != NO_ERROR)
        return rc;
    Port *p = s.FindPort(name);
    if (p == nullptr)
        return NERR_DestNotFound;
    out.name = p->name;
    out.driver = p->driver;
    out.path = p->path;
    return NO_ERROR;
}

} // namespace

namespace vxspl {

// Turns what a caller or a port record gives for a driver into a name and a module path. The
// outputs are written only on success, and an empty text is refused.
bool PortDriverModule(const std::string &nameOrPath, std::string &name, std::string &path) {
    if (nameOrPath.empty() || nameOrPath.size() > SPL_TEXT_MAX)
        return false;
    // Any of these four characters makes the text a path; without them it is a bare name. So
    // "parallel" gives PARALLEL and C:\CALYX\DLL\PARALLEL.PDR.
    if (nameOrPath.find_first_of("\\/:.") == std::string::npos) {
        if (!ValidNewName(nameOrPath, kDriverNameChars))
            return false;
        name = Upper(nameOrPath);
        path = "C:\\CALYX\\DLL\\" + name + ".PDR";
        return true;
    }
    size_t slash = nameOrPath.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? nameOrPath : nameOrPath.substr(slash + 1);
    // The name ends at the first dot, not the last: "D:\DRV\net.v2.pdr" gives the name NET, while
    // the path stays as it was given. A base without a dot is kept whole.
    base = base.substr(0, base.find('.'));
    if (!ValidNewName(base, kDriverNameChars))
        return false;
    name = Upper(base);
    path = nameOrPath;
    return true;
}

// Takes the lock itself, so it is called without it. With an empty driver the new port gets
// neither a driver nor a path.
APIRET AddPort(const std::string &portName, const std::string &driver, const std::string &driverPath) {
    std::string name = Upper(portName);
    if (!ValidNewName(name, PDLEN))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(Lock());
    APIRET rc = TheStore().Enter();
    if (rc != NO_ERROR)
        return rc;
    return Change([&](Store &s) {
        // A port that is there with the same driver is a success. SplCreatePort has the driver
        // install the port first, and the driver may already have reported it through
        // CalyxSplPdrPortInstalled, which adds it to the list. Another driver, or none, means the
        // name is taken.
        if (Port *p = s.FindPort(name))
            return p->driver && SameName(*p->driver, driver) ? APIRET(NO_ERROR) : APIRET(ERROR_DEVICE_IN_USE);
        auto p = std::make_unique<Port>();
        p->name = name;
        p->seq = s.NextSeq();
        if (!driver.empty()) {
            p->driver = Upper(driver);
            p->path = driverPath;
        }
        // The row is saved before the object joins the list, so a failed save leaves the list as
        // it was and the new object is simply freed.
        APIRET r = s.SavePort(*p);
        if (r == NO_ERROR)
            s.ports.push_back(std::move(p));
        return r;
    });
}

APIRET RemovePort(const std::string &portName) {
    std::string name;
    APIRET rc;
    {
        // This block ends before the settings are touched, so the store lock is not held while
        // ChangeSettings runs. The same holds for the other settings changes made here.
        std::lock_guard<std::mutex> g(Lock());
        if ((rc = TheStore().Enter()) != NO_ERROR)
            return rc;
        rc = Change([&](Store &s) {
            Port *p = s.FindPort(portName);
            if (p == nullptr)
                return APIRET(NERR_DestNotFound);
            if (portInUse(s, p->name))
                return APIRET(ERROR_DEVICE_IN_USE);
            // The name is copied out before the drop, because the port object may not outlive it,
            // and the settings are still to be removed under that name.
            name = p->name;
            return s.DropPort(name);
        });
    }
    if (rc != NO_ERROR)
        return rc;
    forgetPortSettings(name);
    return NO_ERROR;
}

// The two questions are independent: a port that answers only one still fills that part. A failed
// or short answer leaves its outputs at empty and 0, and no error is reported, so callers read
// these values as "not known".
void PortAbilities(const std::string &port, std::string &deviceId, uint32_t &caps, uint32_t &jobFlags) {
    deviceId.clear();
    caps = 0;
    jobFlags = 0;
    Bytes out;
    if (AskPort(port, BIDI_Q_PORT, TYPE_CACHE_ONLY, {}, out) == NO_ERROR && out.size() >= sizeof(PRTPORT)) {
        caps = InputWord(out, 0, 0);
        // InputWord counts in 32-bit words, hence the division by 4. The word holds the text's
        // offset from the start of the answer, with 0 for none. The length is bounded by the
        // answer's end: with 64 bytes and an offset of 40, at most 24 characters are read, even
        // without a closing zero.
        uint32_t off = InputWord(out, offsetof(PRTPORT, ulpszDeviceID) / 4, 0);
        if (off != 0 && off < out.size())
            deviceId.assign(reinterpret_cast<const char *>(out.data() + off),
                            strnlen(reinterpret_cast<const char *>(out.data() + off), out.size() - off));
    }
    if (AskPort(port, BIDI_Q_SW, TYPE_CACHE_ONLY, {}, out) == NO_ERROR && out.size() >= sizeof(PRTSW))
        jobFlags = InputWord(out, 0, 0);
}

// Works on settings already read, so a caller with several ports can read the file once and ask
// for each port in turn.
PortSettings PortSettingsIn(const std::map<std::string, std::string> &settings, const std::string &port) {
    PortSettings ps;
    std::string p = Upper(port) + ".";
    auto get = [&](const char *key, const char *absent) {
        auto it = settings.find(p + key);
        return it != settings.end() ? it->second : std::string(absent);
    };
    ps.converter = get("PROTCNV", "");
    uint64_t v = 0;
    // An absent key reads as 1. A text that is not a number leaves the member as PortSettings
    // initialises it.
    if (ParseNumber(get("MODE", "1"), v))
        ps.mode = static_cast<uint32_t>(v);
    if (ParseNumber(get("PRIORITY", "1"), v))
        ps.priority = static_cast<uint32_t>(v);
    return ps;
}

std::map<std::string, std::string> ReadAllSettings() {
    KeyValues kv;
    ReadKeyValuesLocked(SettingsPath(), kv);
    return kv;
}

PortSettings ReadPortSettings(const std::string &port) { return PortSettingsIn(ReadAllSettings(), port); }

} // namespace vxspl

// ---------------------------------------------------------------------------
// The entry points.

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplCreatePort(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszPortDriver,
                                                          ULONG ulVersion, PVOID pBuf, ULONG cbBuf) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string port, driverText;
    if (ReadName(pszPortName, port) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    port = Upper(port);
    if (!ValidNewName(port, PDLEN))
        return ERROR_INVALID_PARAMETER;
    // A null driver leaves the text empty, which PortDriverModule refuses below, so the caller
    // gets ERROR_FILE_NOT_FOUND and not a parameter error.
    if (pszPortDriver != nullptr && ReadCallerString(pszPortDriver, SPL_TEXT_MAX, driverText) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (ulVersion != SPLCREATEPORT_VERSION)
        return ERROR_INVALID_LEVEL;
    // The buffer carries the port's address (a text), or nothing.
    std::string address;
    if (cbBuf > 0) {
        if (pBuf == nullptr || cbBuf > kMaxCreateBuffer)
            return ERROR_INVALID_PARAMETER;
        // The bytes are copied before they are looked at, so the checks and the later use see the
        // same text.
        std::vector<char> bytes(cbBuf);
        if (ReadCaller(pBuf, bytes.data(), cbBuf) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        // The text ends at the first zero or at the buffer's end, so a closing zero is optional:
        // 12 bytes holding "printer1", a zero and three more bytes give "printer1".
        address.assign(bytes.data(), strnlen(bytes.data(), cbBuf));
        if (address.find_first_of("\r\n") != std::string::npos)
            return ERROR_INVALID_PARAMETER;
    }
    std::string driver, path;
    if (!PortDriverModule(driverText, driver, path))
        return ERROR_FILE_NOT_FOUND;
    PortRecord existing;
    // Here "not found" is the answer that lets the creation go on; success means the name is
    // taken.
    rc = findPort(port, existing);
    if (rc == NO_ERROR)
        return ERROR_DEVICE_IN_USE;
    // A port is created by the running spooler only.
    if (rc == NERR_SpoolerNotRunning)
        return VXERR_SPL_SPOOLER_NOT_INSTALLED;
    if (rc != NERR_DestNotFound)
        return rc;
    // The lock is free from here until AddPort. The driver may call CalyxSplPdrPortInstalled from
    // its install entry point, and with the lock held that call would wait out its patience and
    // drop the note.
    const PortDriver *pd = BindPortDriver(driver, path);
    if (pd == nullptr)
        return ERROR_FILE_NOT_FOUND;
    if (pd->installPort == nullptr)
        return ERROR_NOT_SUPPORTED; // the driver takes no ports beyond its own
    if ((rc = installAt(pd, port)) != NO_ERROR)
        return rc;
    // The driver has the port by now, so it is told to let go when the list cannot take it;
    // otherwise it would serve a port the spooler does not know.
    if ((rc = AddPort(port, driver, path)) != NO_ERROR) {
        removeAt(pd, port);
        return rc;
    }
    if (!address.empty())
        setSetting(port + ".NETADDR", address);
    return NO_ERROR;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplDeletePort(PCSZ pszComputerName, PCSZ pszPortName) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string name;
    if (ReadName(pszPortName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    PortRecord p;
    if ((rc = findPort(name, p)) != NO_ERROR)
        return rc;
    {
        // Checked before the driver is called, so that a port with printers or queues on it is not
        // taken from its driver. RemovePort checks again, since the lock is released in between.
        std::lock_guard<std::mutex> g(Lock());
        Store &s = TheStore();
        if ((rc = s.Enter()) != NO_ERROR)
            return rc;
        if (portInUse(s, p.name))
            return ERROR_DEVICE_IN_USE;
    }
    // The port driver lets the port go first: it refuses while a job
    // stream is open on the port.
    const PortDriver *pd = nullptr;
    // The stored path is preferred to the name, because a bare name resolves only to the standard
    // folder. A port without a driver leaves pd null and is just taken off the list.
    if (p.driver && !p.driver->empty()) {
        std::string driver, path;
        if (PortDriverModule(p.path && !p.path->empty() ? *p.path : *p.driver, driver, path))
            pd = BindPortDriver(*p.driver, path);
    }
    // Only "in use" stops the deletion. With any other code from the driver the port still leaves
    // the list.
    if (pd != nullptr && removeAt(pd, p.name) == ERROR_DEVICE_IN_USE)
        return ERROR_DEVICE_IN_USE;
    rc = RemovePort(p.name);
    if (rc == NERR_DestNotFound) {
        // The driver's removal took it off the list already.
        forgetPortSettings(p.name);
        return NO_ERROR;
    }
    // The port is still listed, so the driver is asked to take it back.
    if (rc != NO_ERROR && pd != nullptr && pd->installPort != nullptr)
        installAt(pd, p.name);
    return rc;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel,
                                                         PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    if (ulLevel != 2)
        return ERROR_INVALID_LEVEL;
    std::string name;
    if (ReadName(pszPortName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    PortRecord p;
    if ((rc = findPort(name, p)) != NO_ERROR)
        return rc;
    PortSettings ps = ReadPortSettings(p.name);
    // No converter is passed on as an absent value, in the same way as a port without a driver,
    // and not as an empty text.
    std::optional<std::string> converter;
    if (!ps.converter.empty())
        converter = ps.converter;
    return DeliverQuery(pBuf, cbBuf, pcbNeeded, [&](auto &v) {
        PRPORTINFO2 r{};
        r.pszPortName = v.Str(p.name);
        r.pszPortDriver = v.Str(p.driver);
        r.pszProtocolConverter = v.Str(converter);
        r.ulReserved = 0;
        r.ulMode = ps.mode;
        r.ulPriority = ps.priority;
        v.Put(&r, sizeof r);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplSetPort(PCSZ pszComputerName, PCSZ pszPortName, ULONG ulLevel,
                                                       PVOID pBuf, ULONG cbBuf, ULONG ulParmNum) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    if (ulLevel != 2)
        return ERROR_INVALID_LEVEL;
    std::string name;
    if (ReadName(pszPortName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    PortRecord p;
    if ((rc = findPort(name, p)) != NO_ERROR)
        return rc;
    std::string key = Upper(p.name) + ".";
    switch (ulParmNum) {
    case PRPO_PORT_DRIVER: {
        std::string text, driver, path;
        if (bufferText(pBuf, cbBuf, text) != NO_ERROR || !PortDriverModule(text, driver, path))
            return ERROR_INVALID_PARAMETER;
        // The new driver must be there and take the port; the old one lets
        // it go (it refuses while a job stream is open on the port).
        const PortDriver *pd = BindPortDriver(driver, path);
        if (pd == nullptr)
            return ERROR_FILE_NOT_FOUND;
        const PortDriver *old = nullptr;
        if (p.driver && !p.driver->empty()) {
            std::string oldName, oldPath;
            if (PortDriverModule(p.path && !p.path->empty() ? *p.path : *p.driver, oldName, oldPath))
                old = BindPortDriver(*p.driver, oldPath);
        }
        // When both names lead to the same binding there is nothing to let go. Removing the port
        // from the old driver would take away what the new one has just installed.
        if (old == pd)
            old = nullptr;
        // The new driver takes the port before the old one is asked to leave it, so a refusal here
        // changes nothing. A driver without an install entry point is accepted, unlike in
        // SplCreatePort.
        if (pd->installPort != nullptr && (rc = installAt(pd, p.name)) != NO_ERROR)
            return rc;
        if (old != nullptr && removeAt(old, p.name) == ERROR_DEVICE_IN_USE) {
            removeAt(pd, p.name);
            return ERROR_DEVICE_IN_USE;
        }
        {
            std::lock_guard<std::mutex> g(Lock());
            if ((rc = TheStore().Enter()) == NO_ERROR)
                rc = Change([&](Store &s) {
                    // The port is looked up afresh, because the lock was free while the drivers
                    // were called and the list may have changed.
                    Port *port = s.FindPort(p.name);
                    if (port == nullptr)
                        return APIRET(NERR_DestNotFound);
                    port->driver = driver;
                    port->path = path;
                    return s.SavePort(*port);
                });
        }
        // Undoes both driver steps in turn: the new driver lets the port go, then the old one
        // takes it back if it has an install entry point.
        if (rc != NO_ERROR) {
            removeAt(pd, p.name);
            if (old != nullptr && old->installPort != nullptr)
                installAt(old, p.name);
        }
        return rc;
    }
    // Control characters, blanks and '=' are refused because the name becomes a value in the key =
    // value settings file. The characters are compared as unsigned, so bytes from 0x80 up pass and
    // do not count as negative.
    case PRPO_PROTOCOL_CNV: {
        std::string text;
        if (bufferText(pBuf, cbBuf, text) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        // An empty name takes the converter away.
        for (unsigned char c : text)
            if (c < 0x21 || c == '=' || c == 0x7F)
                return ERROR_INVALID_PARAMETER;
        return setSetting(key + "PROTCNV", text);
    }
    case PRPO_MODE:
    case PRPO_PRIORITY: {
        ULONG value = 0;
        // The buffer may be larger than a ULONG; only the first sizeof value bytes are read. Both
        // parameters share this step and differ only in their ranges.
        if (pBuf == nullptr || cbBuf < sizeof value || ReadCaller(pBuf, &value, sizeof value) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        if (ulParmNum == PRPO_MODE) {
            if (value < PRPORTINFO2_MODE_AUTODETECT || value > PRPORTINFO2_MODE_BIDI_ENABLED)
                return ERROR_INVALID_PARAMETER;
            return setSetting(key + "MODE", std::to_string(value));
        }
        if (value < 1 || value > 9)
            return ERROR_INVALID_PARAMETER;
        return setSetting(key + "PRIORITY", std::to_string(value));
    }
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

// The folder of printer drivers for a queue: that of the queue's driver;
// with no queue named, the folder of this machine's printer drivers.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryPath(PCSZ pszComputerName, PCSZ pszRemoteQueueName, ULONG ulLevel,
                                                         PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    if (ulLevel != 0)
        return ERROR_INVALID_LEVEL;
    std::string queue;
    if (pszRemoteQueueName != nullptr && ReadCallerString(pszRemoteQueueName, SPL_TEXT_MAX, queue) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    std::string path = "C:\\CALYX\\DLL";
    // An empty queue name is treated like a null one and answers the standard folder without
    // entering the store.
    if (!queue.empty()) {
        std::lock_guard<std::mutex> g(Lock());
        Store &s = TheStore();
        if ((rc = s.Enter()) != NO_ERROR)
            return rc;
        Queue *q = s.FindQueue(queue);
        if (q == nullptr)
            return NERR_QNotFound;
        Driver *d = q->driver.empty() ? nullptr : s.FindDriver(DriverPart(q->driver));
        if (d == nullptr || d->path.empty())
            return ERROR_NOT_SUPPORTED; // no driver, so no path to one
        // Cuts the module's file name off: "C:\CALYX\DLL\LASER\LASER.DRV" gives
        // "C:\CALYX\DLL\LASER". A path without a backslash has no folder of its own and answers
        // the standard one.
        size_t slash = d->path.find_last_of('\\');
        path = slash == std::string::npos ? std::string("C:\\CALYX\\DLL") : d->path.substr(0, slash);
    }
    // The closing zero is part of the answer, so the standard folder's 12 characters need 13
    // bytes.
    return DeliverQuery(pBuf, cbBuf, pcbNeeded, [&](auto &v) { v.Put(path.c_str(), path.size() + 1); });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplGetPortFromQ(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel,
                                                            PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    static_assert(offsetof(GETPORTFROMQ, aPorts) == 8, "the entries follow the count at 8");
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    if (ulLevel != 1)
        return ERROR_INVALID_LEVEL;
    std::string queue;
    if (ReadName(pszQueueName, queue) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // Only names are gathered under the lock. The ports are asked for their abilities after it is
    // released, from these copies.
    std::vector<std::string> ports;
    {
        std::lock_guard<std::mutex> g(Lock());
        Store &s = TheStore();
        if ((rc = s.Enter()) != NO_ERROR)
            return rc;
        Queue *q = s.FindQueue(queue);
        if (q == nullptr)
            return NERR_QNotFound;
        // A printer that is not in the store, or whose port is not, is passed over, so a queue can
        // answer with no ports at all and still succeed.
        for (const std::string &printer : SplitList(q->printers)) {
            Device *d = s.FindDevice(printer);
            Port *p = d != nullptr ? s.FindPort(d->port) : nullptr;
            if (p == nullptr)
                continue;
            // Several printers may share a port, which is listed once, at its first appearance:
            // printers on LPT1, LPT1 and LPT2 give two entries.
            bool seen = false;
            for (const std::string &n : ports)
                seen = seen || SameName(n, p->name);
            if (!seen)
                ports.push_back(p->name);
        }
    }
    struct Entry {
        std::string port;
        std::optional<std::string> deviceId;
        uint32_t caps = 0, jobs = 0;
    };
    std::vector<Entry> entries;
    for (const std::string &port : ports) {
        Entry e;
        e.port = port;
        std::string id;
        PortAbilities(port, id, e.caps, e.jobs);
        if (!id.empty())
            e.deviceId = id;
        entries.push_back(e);
    }
    char host[256] = {0};
    // gethostname need not end a name it cuts short. The array starts as zeros and its last byte
    // is kept out of the call, so the text always ends.
    gethostname(host, sizeof host - 1);
    std::string computer = host;
    return DeliverQuery(pBuf, cbBuf, pcbNeeded, [&](auto &v) {
        // The count is followed by a zero word that fills the gap up to the entries at offset 8,
        // as asserted above. With no ports the answer is this head alone.
        ULONG head[2] = {static_cast<ULONG>(entries.size()), 0};
        v.Put(head, sizeof head);
        for (const Entry &e : entries) {
            PORTFROMQ r{};
            r.pszComputer = v.Str(computer);
            r.pszPort = v.Str(e.port);
            r.pszDeviceID = v.Str(e.deviceId);
            r.flBidiCapabilities = e.caps;
            r.flJobs = e.jobs;
            v.Put(&r, sizeof r);
        }
    });
}
