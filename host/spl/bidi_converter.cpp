// The protocol converter of a port.  A port whose settings name a converter
// (PORT.PROTCNV in C:\SPOOL\BIDI.INI, set with BIDI_SPLSETPORT and
// PRPO_PROTOCOL_CNV) has its printer queries carried by that converter:
// the spooler hands the converter the port driver's send-command entry, the
// converter sends the query in its own protocol and reads the printer's
// reply, and the spooler gets the BIDI answer back.  The converter's module
// is the one SPLR_ADD_PROTOCNV registered under that name (PROTCNV.NAME),
// or else C:\CALYX\DLL\<NAME>.CNV.
#include "bidi_route.h"

#include <calyx/kernel.h>

#include <memory>
#include <mutex>
#include <set>

namespace vxspl::bidi {

namespace {

std::mutex g_cnvLock;
std::map<std::string, std::unique_ptr<Converter>> g_converters; // by upper-case module path
std::set<std::string> g_started;                               // "ROOT|PATH|PORT"

std::string modulePath(const std::string &name) {
    std::string registered = Setting("PROTCNV." + Upper(name));
    if (!registered.empty())
        return registered;
    if (name.find_first_of("\\/:") != std::string::npos)
        return name;
    return "C:\\CALYX\\DLL\\" + name + (name.find('.') == std::string::npos ? ".CNV" : "");
}

template <class T> bool bindEntry(HMODULE hmod, const char *name, T &fn) {
    PFN pfn = nullptr;
    if (DosQueryProcAddr(hmod, 0, name, &pfn) != NO_ERROR || pfn == nullptr)
        return false;
    fn = reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
    return true;
}

// The converter at path (loaded on first use and kept); null when it
// cannot be loaded or is not a converter.  Call with g_cnvLock held.
const Converter *bindConverter(const std::string &path) {
    std::string key = Upper(path);
    auto it = g_converters.find(key);
    if (it != g_converters.end())
        return it->second.get();
    auto cv = std::make_unique<Converter>();
    cv->path = path;
    char fail[128] = {0};
    if (DosLoadModule(fail, sizeof fail, path.c_str(), &cv->hmod) != NO_ERROR)
        return nullptr;
    if (!bindEntry(cv->hmod, "SPLPROTSENDCMD", cv->sendCmd) || !bindEntry(cv->hmod, "SPLPROTXLATECMD", cv->xlateCmd)) {
        DosFreeModule(cv->hmod);
        return nullptr;
    }
    const Converter *r = cv.get();
    g_converters[key] = std::move(cv);
    return r;
}

} // namespace

PFN AsPfn(PFNSPLPDSENDCMD pfn) { return reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(pfn)); }

const Converter *ConverterOf(const std::string &port, const PortDriver *pd) {
    if (pd == nullptr || pd->sendCmd == nullptr)
        return nullptr;
    std::string name = Setting(Upper(port) + ".PROTCNV");
    if (name.empty())
        return nullptr;
    std::string path = modulePath(name);
    const Converter *cv;
    bool first;
    {
        std::lock_guard<std::mutex> g(g_cnvLock);
        if ((cv = bindConverter(path)) == nullptr)
            return nullptr;
        const char *root = CalyxHostRoot();
        first = g_started.insert(std::string(root != nullptr ? root : "") + "|" + Upper(path) + "|" + Upper(port))
                    .second;
    }
    if (first) {
        // The spooler starts the converter on the port with the port's
        // record: the port speaks the converter's packet protocol.
        PRTPORT rec = {};
        rec.flBidiProtocol = PRTPORT_PROT_NPAP;
        std::vector<char> n(port.begin(), port.end());
        n.push_back(0);
        cv->sendCmd(n.data(), TYPE_SHORT_WAIT, BIDI_INIT_PROTCNV, AsPfn(pd->sendCmd), nullptr, &rec,
                    sizeof rec, nullptr, nullptr);
    }
    return cv;
}

void ForgetConverters() {
    std::lock_guard<std::mutex> g(g_cnvLock);
    g_started.clear();
    for (auto &[path, cv] : g_converters)
        DosFreeModule(cv->hmod);
    g_converters.clear();
}

} // namespace vxspl::bidi
