// HPPD: port management (enumeration, icon, install, remove, configuration).
#include "hppd.h"
#include "portconfig.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>

namespace hppd {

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
    return hppd::PackPortConfig(kv, port, pBuf, cb, pcbBuf);
}

} // namespace hppd
