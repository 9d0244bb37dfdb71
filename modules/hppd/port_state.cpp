// HPPD: what the driver keeps per port in this process (the cache of
// printer answers, pending answers, open handles), and asking the printer.
#include "hppd.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>

namespace hppd {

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
    std::vector<HFILE> devices;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (now != g_root) {
            g_root = now;
            g_ports.clear();
            for (const auto &[h, d] : g_handles)
                if (d.device != 0)
                    devices.push_back(d.device);
            g_handles.clear();
        }
    }
    // The devices of the old root's documents are let go (their jobs stay
    // with the old root).
    for (HFILE h : devices)
        deviceClose(h);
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
        BidiAnswer a;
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
APIRET portArg(PSZ psz, std::string &port, std::string *pTyped) {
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
                  bool toCache, BidiAnswer &answer) {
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
    if (!viaDevice(port))
        sleepMs(delay); // through the port's device the printer's reply comes after its delay
    for (;;) {
        rc = printerQuery(port, command, in, answer);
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
BidiAnswer ownAnswer(const std::string &port, ULONG command) {
    BidiAnswer a;
    if (command == BIDI_Q_CONVERTER_INFO) {
        vprn::Writer b;
        b.U32(0x00010000);
        b.U32(0);
        b.U32(0);
        b.U32(0);
        b.U32(0);
        b.U32(0);
        a.kind = BidiAnswer::Single;
        a.single.fixed = b.b;
        a.single.strings = {{4, PDR_NAME}, {8, "BIDI protocol of the " PDR_NAME " port driver"}};
    } else {
        std::string text = PDR_NAME " 1.0 " + port + " PORTDRV";
        a.kind = BidiAnswer::Raw;
        a.raw.assign(text.begin(), text.end());
        a.raw.push_back(0);
    }
    return a;
}

// The cache entries BIDI_INIT_PORTDRV fills.
void initPort(const std::string &port) {
    for (ULONG c : {BIDI_Q_PORT, BIDI_Q_SW, BIDI_Q_DEVICE}) {
        BidiAnswer a;
        if (printerQuery(port, c, {}, a) == NO_ERROR) {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports[port].cache[cacheKey(c, {})] = CacheEntry{a};
        }
    }
}

} // namespace hppd
