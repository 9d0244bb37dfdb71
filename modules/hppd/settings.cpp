// HPPD: the port list and the ports' settings (C:\CALYX\HPPD.INI).
#include "hppd.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>

namespace hppd {

// Keeps the driver's ports and their values in one key-value file, with no copy held in memory:
// each query reads the file again. There is no separate port list; a port counts as installed when
// a key carries its name before the first dot. Changes go through changeSettings, which hands a
// function the parsed map and writes the result back. Both the reading and the changing path fall
// back to the factory ports when the file cannot be read.
std::string settingsPath() { return vprn::HostPath("C:\\CALYX\\" PDR_NAME ".INI"); }

std::string defaultDescription(const std::string &port) { return "Virtual BIDI printer on " + port; }

#ifdef PDR_PARALLEL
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
    // In the PARALLEL build at least one digit must follow the prefix, so LPT12 passes while LPT
    // and lpt1 do not; callers upper-case the name first.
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

// emplace leaves an existing key alone, so installing a port again keeps its edited values and
// fills in only what is missing.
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
    // Drops whatever the map held, so that only factory entries reach the new file.
    kv.clear();
    addFactory(kv);
    vprn::WriteKeyValues(path, kv, settingsHeader());
    return true;
}

// One lock spans the read, fn and the write, so a change by another lock holder cannot slip in
// between and be lost. An error from fn leaves the file untouched.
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
        // The map is sorted, so keys sharing a "PORT." prefix are neighbours and comparing with
        // the last name found is enough to drop repeats.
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
    // Bounded while still 64 bits wide: 4294967297 gives kMaxWait, where a plain cast would give
    // 1. The caller's def is returned unbounded.
    return static_cast<ULONG>(std::min<uint64_t>(v, kMaxWait));
}

void removePortKeys(vprn::KeyValues &kv, const std::string &port) {
    // The dot belongs to the prefix, so removing LPT1 leaves the keys of LPT10 in place.
    std::string prefix = port + ".";
    for (auto it = kv.lower_bound(prefix); it != kv.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = kv.erase(it);
}

} // namespace hppd
