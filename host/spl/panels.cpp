// Printer control panels: modules that show a printer's own panel.  A
// control-panel module exports SPLQUERYCONTROLPANEL and
// SPLDISPLAYCONTROLPANEL (calyx/splpriv.h); it is registered under a name,
// kept in the BIDI settings file as PANEL.NAME = module path (where the
// BIDI administration command SPLR_ADD_PRINTERPANEL puts it too).  A
// protocol converter (PROTCNV.NAME) may offer a panel the same way.
//
// The spooler keeps every panel module it called loaded for the rest of
// the process: a panel's window lives on after the display call returns.
#include "ports.h"

#include "bidi_route.h"
#include "callermem.h"
#include "spooler.h"

#include <calyx/kernel.h>
#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <map>
#include <mutex>

using namespace vxspl;
using namespace vxspl::bidi;

namespace {

constexpr size_t kPanelNameChars = 32;

APIRET checkLocal(PCSZ pszComputer) {
    APIRET rc = CheckComputer(pszComputer);
    return rc == ERROR_BAD_NETPATH ? ERROR_NOT_SUPPORTED : rc;
}

struct PanelModule {
    HMODULE hmod = NULLHANDLE;
    PFNSPLQUERYCONTROLPANEL query = nullptr;
    PFNSPLDISPLAYCONTROLPANEL display = nullptr;
};

template <class T> T entry(HMODULE hmod, const char *name) {
    PFN pfn = nullptr;
    if (DosQueryProcAddr(hmod, 0, name, &pfn) != NO_ERROR || pfn == nullptr)
        return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
}

std::mutex g_panelLock;
std::map<std::string, PanelModule> g_panels; // by upper-case module path

// The module at path, loaded once and kept: 0, or the loader's code.
APIRET bindPanel(const std::string &path, PanelModule &out) {
    std::lock_guard<std::mutex> g(g_panelLock);
    std::string key = Upper(path);
    auto it = g_panels.find(key);
    if (it == g_panels.end()) {
        PanelModule m;
        char fail[128] = {0};
        APIRET rc = DosLoadModule(fail, sizeof fail, path.c_str(), &m.hmod);
        if (rc != NO_ERROR)
            return rc;
        m.query = entry<PFNSPLQUERYCONTROLPANEL>(m.hmod, CPL_ENTRY_QUERY);
        m.display = entry<PFNSPLDISPLAYCONTROLPANEL>(m.hmod, CPL_ENTRY_DISPLAY);
        it = g_panels.emplace(key, m).first;
    }
    out = it->second;
    return NO_ERROR;
}

bool panelName(const std::string &name) { return ValidNewName(name, kPanelNameChars); }

// The module registered under name: a control panel, else a protocol
// converter.  False when neither is.
bool registeredModule(const std::string &name, std::string &path) {
    std::string upper = Upper(name);
    path = Setting("PANEL." + upper);
    if (path.empty())
        path = Setting("PROTCNV." + upper);
    return !path.empty();
}

// The names of a panel call, copied: the computer and port as given, the
// device id as given or, when none is, the one the port's driver knows.
struct PanelCall {
    std::string computer, port, deviceId;
};

APIRET readPanelCall(PCSZ pszComputer, PCSZ pszPort, PCSZ pszDeviceID, PanelCall &c) {
    if (pszComputer != nullptr && ReadCallerString(pszComputer, SPL_TEXT_MAX, c.computer) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (pszPort != nullptr && ReadCallerString(pszPort, SPL_TEXT_MAX, c.port) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (pszDeviceID != nullptr && ReadCallerString(pszDeviceID, 1023, c.deviceId) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (!c.port.empty()) {
        std::lock_guard<std::mutex> g(Lock());
        Store &s = TheStore();
        APIRET rc = s.Enter();
        if (rc != NO_ERROR)
            return rc;
        Port *p = s.FindPort(c.port);
        if (p == nullptr)
            return NERR_DestNotFound;
        c.port = p->name;
    }
    if (c.deviceId.empty() && !c.port.empty()) {
        uint32_t caps, jobs;
        PortAbilities(c.port, c.deviceId, caps, jobs);
    }
    return NO_ERROR;
}

} // namespace

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplRegisterControlPanel(PCSZ pszName, PCSZ pszDllPath, ULONG ulFlags,
                                                                    PCSZ pszReserved, ULONG ulVersion) {
    (void)pszReserved;
    if (ulFlags != 0)
        return ERROR_INVALID_PARAMETER;
    if (ulVersion != 0)
        return ERROR_INVALID_LEVEL;
    std::string name, path;
    if (ReadName(pszName, name) != NO_ERROR || !panelName(name))
        return ERROR_INVALID_PARAMETER;
    if (pszDllPath == nullptr || ReadCallerString(pszDllPath, SPL_TEXT_MAX, path) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos)
        return ERROR_MOD_NOT_FOUND;
    name = Upper(name);
    std::string used;
    if (registeredModule(name, used))
        return ERROR_INVALID_NAME;
    // The module must be there and be a control panel; it is not kept
    // loaded for the registration.
    HMODULE hmod = NULLHANDLE;
    char fail[128] = {0};
    if (DosLoadModule(fail, sizeof fail, path.c_str(), &hmod) != NO_ERROR)
        return ERROR_MOD_NOT_FOUND;
    bool panel = entry<PFNSPLQUERYCONTROLPANEL>(hmod, CPL_ENTRY_QUERY) != nullptr &&
                 entry<PFNSPLDISPLAYCONTROLPANEL>(hmod, CPL_ENTRY_DISPLAY) != nullptr;
    DosFreeModule(hmod);
    if (!panel)
        return ERROR_PROC_NOT_FOUND;
    return ChangeSettings([&](KeyValues &kv) {
        if (kv.count("PANEL." + name) != 0 || kv.count("PROTCNV." + name) != 0)
            return APIRET(ERROR_INVALID_NAME);
        kv["PANEL." + name] = path;
        return APIRET(NO_ERROR);
    });
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplGetControlPanelList(PCSZ pszComputerName, PCSZ pszPortName,
                                                                   PCSZ pszDeviceID, ULONG flCapabilities,
                                                                   PSZ pszListOfPanels, ULONG cbBuf, PULONG pcbNeeded) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    if (WriteCallerUlong(pcbNeeded, 0) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    PanelCall c;
    if ((rc = readPanelCall(pszComputerName, pszPortName, pszDeviceID, c)) != NO_ERROR)
        return rc;
    KeyValues kv;
    ReadKeyValuesLocked(SettingsPath(), kv);
    // Every registered panel is asked whether it serves the printer.
    std::string list;
    for (const auto &[key, path] : kv) {
        if (key.rfind("PANEL.", 0) != 0)
            continue;
        std::string name = key.substr(6);
        PanelModule m;
        if (bindPanel(path, m) != NO_ERROR || m.query == nullptr)
            continue;
        ULONG options = 0;
        if (m.query(c.computer.c_str(), c.port.c_str(), c.deviceId.c_str(), name.c_str(), flCapabilities,
                    &options) == NO_ERROR)
            list += (list.empty() ? "" : ",") + name;
    }
    if (list.empty())
        return ERROR_NOT_SUPPORTED;
    ULONG need = static_cast<ULONG>(list.size() + 1);
    if (WriteCallerUlong(pcbNeeded, need) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (pszListOfPanels == nullptr || cbBuf < need)
        return NERR_BufTooSmall;
    return WriteCaller(pszListOfPanels, list.c_str(), need) == NO_ERROR ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryControlPanel(PCSZ pszComputerName, PCSZ pszPortName,
                                                                 PCSZ pszDeviceID, PCSZ pszControlPanel,
                                                                 ULONG flCapabilities, PULONG pulOptions) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    if (WriteCallerUlong(pulOptions, 0) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    std::string name, path;
    if (pszControlPanel == nullptr || ReadCallerString(pszControlPanel, SPL_TEXT_MAX, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (!panelName(name) || !registeredModule(name, path))
        return ERROR_INVALID_NAME;
    PanelCall c;
    if ((rc = readPanelCall(pszComputerName, pszPortName, pszDeviceID, c)) != NO_ERROR)
        return rc;
    PanelModule m;
    if ((rc = bindPanel(path, m)) != NO_ERROR)
        return ERROR_MOD_NOT_FOUND;
    if (m.query == nullptr)
        return ERROR_NOT_SUPPORTED; // a converter without a panel
    ULONG options = 0;
    name = Upper(name);
    rc = m.query(c.computer.c_str(), c.port.c_str(), c.deviceId.c_str(), name.c_str(), flCapabilities, &options);
    if (rc == NO_ERROR && WriteCallerUlong(pulOptions, options) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    return rc;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplDisplayControlPanel(PCSZ pszComputerName, PCSZ pszPortName,
                                                                   PCSZ pszDeviceID, PCSZ pszControlPanel, HAB hab,
                                                                   ULONG flCapabilities) {
    APIRET rc = checkLocal(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string name, path;
    if (pszControlPanel == nullptr || ReadCallerString(pszControlPanel, SPL_TEXT_MAX, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (!panelName(name) || !registeredModule(name, path))
        return ERROR_INVALID_NAME;
    PanelCall c;
    if ((rc = readPanelCall(pszComputerName, pszPortName, pszDeviceID, c)) != NO_ERROR)
        return rc;
    PanelModule m;
    if ((rc = bindPanel(path, m)) != NO_ERROR)
        return ERROR_MOD_NOT_FOUND;
    if (m.display == nullptr)
        return ERROR_NOT_SUPPORTED;
    name = Upper(name);
    return m.display(c.computer.c_str(), c.port.c_str(), c.deviceId.c_str(), name.c_str(), hab, flCapabilities);
}
