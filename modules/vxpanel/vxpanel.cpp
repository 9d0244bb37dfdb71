// VXPANEL.DLL, the control panel of the virtual printer.
//
// The spooler calls the two control-panel entry points of the module it
// was registered with:
//
//  - SplQueryControlPanel tells whether the module has a panel for the
//    printer: its own (options 2) for a printer whose device id names the
//    maker VXLABS, a generic one (options 1) for any other printer that
//    answers BIDI (flCapabilities bit 0); otherwise ERROR_NOT_SUPPORTED.
//  - SplDisplayControlPanel opens the panel of the printer on the port: a
//    window of the host window system listing the printer's state (on or
//    off line, busy, the paper of its trays, its supply levels, the alerts
//    waiting) with a button that raises an operator alert at the printer,
//    one that reads the state again and one that closes the panel.  The
//    call returns once the window is up; the window lives on until it is
//    closed (a script sees it as a modeless window and may press its
//    buttons).
#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/res.h>
#include <calyx/splpriv.h>
#include <calyx/win.h>
#include <vprinter.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The panel window and its controls.
constexpr ULONG DID_VXPANEL = 100;
constexpr ULONG DID_VXPANEL_STATE = 101;
constexpr ULONG DID_VXPANEL_ALERT = 110;
constexpr ULONG DID_VXPANEL_REFRESH = 111;
constexpr ULONG DID_VXPANEL_CLOSE = DID_CANCEL;

// A panel of its own for these printers.
constexpr ULONG kOptionsDevice = 2;
const char kMaker[] = "MFG:VXLABS;";
const char kAlertMessage[] = "Operator call from the control panel";

const DLGCONTROL kPanelControls[] = {
    {CTL_LISTBOX, DID_VXPANEL_STATE, nullptr, 0, CTLS_WIDE},
    {CTL_PUSHBUTTON, DID_VXPANEL_ALERT, "Raise alert", 0, 0},
    {CTL_PUSHBUTTON, DID_VXPANEL_REFRESH, "Refresh", 0, 0},
    {CTL_PUSHBUTTON, DID_VXPANEL_CLOSE, "Close", 0, CTLS_DEFAULT},
};

const DLGRESOURCE kDialogs[] = {
    {DID_VXPANEL, "VXLABS Printer Control Panel", 240, 160, kPanelControls,
     sizeof(kPanelControls) / sizeof(kPanelControls[0])},
};

const CALYXRESOURCES kResources = {nullptr, 0, kDialogs, sizeof(kDialogs) / sizeof(kDialogs[0]), nullptr, 0};

// A text argument: empty when null.
std::string text(PCSZ psz) { return psz != nullptr ? std::string(psz, strnlen(psz, 1024)) : std::string(); }

bool ownPrinter(const std::string &deviceId) { return deviceId.find(kMaker) != std::string::npos; }

std::string field(const std::string &deviceId, const char *key) {
    size_t at = deviceId.find(key);
    if (at == std::string::npos)
        return std::string();
    at += strlen(key);
    return deviceId.substr(at, deviceId.find(';', at) - at);
}

// The panel's lines for the printer on the port.
std::vector<std::string> describe(const std::string &port) {
    std::vector<std::string> lines;
    vprn::State s;
    if (vprn::Load(port, s) != NO_ERROR) {
        lines.push_back("Port: " + port);
        lines.push_back("Status: the printer does not answer");
        return lines;
    }
    std::string id = s.str("port.deviceid");
    std::string model = field(id, "MDL:");
    lines.push_back("Printer: " + (model.empty() ? id : model));
    lines.push_back("Port: " + port);
    std::string status = s.num("online") != 0 ? "on line" : "off line";
    if (s.num("busy") != 0)
        status += ", busy";
    lines.push_back("Status: " + status);
    char line[160];
    for (unsigned i : s.indices("inbin")) {
        uint32_t st = s.num("inbin", i, "status");
        snprintf(line, sizeof line, "Paper: %s (%s), level %u%s", s.str("inbin", i, "name").c_str(),
                 s.str("inbin", i, "form").c_str(), st & 7u, (st & 0x0018u) != 0 ? ", not available" : "");
        lines.push_back(line);
    }
    for (unsigned i : s.indices("supply")) {
        uint32_t st = s.num("supply", i, "status");
        snprintf(line, sizeof line, "Supply %u: level %u%s", s.num("supply", i, "id"), st & 7u,
                 (st & 0x8000u) != 0 ? ", alert" : "");
        lines.push_back(line);
    }
    snprintf(line, sizeof line, "Alerts waiting: %zu", s.indices("alert").size());
    lines.push_back(line);
    return lines;
}

void fill(HWND hwnd, const std::string &port) {
    WinSendDlgItemMsg(hwnd, DID_VXPANEL_STATE, LM_DELETEALL, MPVOID, MPVOID);
    for (const std::string &l : describe(port))
        WinSendDlgItemMsg(hwnd, DID_VXPANEL_STATE, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(l.c_str()));
}

// Raises an operator alert at the printer: a new operator message, which
// the printer reports as an alert of type OPERATOR.
APIRET raiseAlert(const std::string &port) {
    vprn::State s;
    APIRET rc = vprn::Load(port, s);
    if (rc != NO_ERROR)
        return rc;
    return vprn::SetKey(port, "operator." + std::to_string(s.nextIndex("operator")) + ".message", kAlertMessage);
}

MRESULT EXPENTRY PanelDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto *port = static_cast<std::string *>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_INITDLG:
        port = static_cast<std::string *>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, port);
        WinSetWindowText(hwnd, ("VXLABS Printer Control Panel - " + *port).c_str());
        fill(hwnd, *port);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_VXPANEL_ALERT:
            if (port != nullptr) {
                APIRET rc = raiseAlert(*port);
                fill(hwnd, *port);
                std::string done = rc == NO_ERROR ? std::string("Alert raised: ") + kAlertMessage
                                                  : "No alert raised: rc = " + std::to_string(rc);
                WinSendDlgItemMsg(hwnd, DID_VXPANEL_STATE, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                                  MPFROMP(done.c_str()));
            }
            return 0;
        case DID_VXPANEL_REFRESH:
            if (port != nullptr)
                fill(hwnd, *port);
            return 0;
        case DID_VXPANEL_CLOSE:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    case WM_DESTROY:
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        delete port;
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// This module's own handle, for its dialog template (kept for the life of
// the process: the panels' windows run this module's code).
HMODULE selfModule() {
    static HMODULE hmod = [] {
        HMODULE h = NULLHANDLE;
        char fail[128] = {0};
        DosLoadModule(fail, sizeof fail, "VXPANEL", &h);
        return h;
    }();
    return hmod;
}

APIRET supported(const std::string &deviceId, ULONG flCapabilities, ULONG *pulOptions) {
    if (ownPrinter(deviceId))
        *pulOptions = kOptionsDevice;
    else if ((flCapabilities & CPL_CAPS_BIDI) != 0)
        *pulOptions = CPL_OPTION_GENERIC;
    else
        return ERROR_NOT_SUPPORTED;
    return NO_ERROR;
}

APIRET APIENTRY QueryControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID, PCSZ pszControlPanel,
                                  ULONG flCapabilities, PULONG pulOptions) {
    (void)pszComputerName;
    (void)pszPortName;
    (void)pszControlPanel;
    if (pulOptions == nullptr)
        return ERROR_INVALID_PARAMETER;
    ULONG options = 0;
    APIRET rc = supported(text(pszDeviceID), flCapabilities, &options);
    if (rc == NO_ERROR)
        *pulOptions = options;
    return rc;
}

APIRET APIENTRY DisplayControlPanel(PCSZ pszComputerName, PCSZ pszPortName, PCSZ pszDeviceID,
                                    PCSZ pszControlPanel, HAB hab, ULONG flCapabilities) {
    (void)pszComputerName;
    (void)pszControlPanel;
    (void)hab;
    ULONG options = 0;
    APIRET rc = supported(text(pszDeviceID), flCapabilities, &options);
    if (rc != NO_ERROR)
        return rc;
    std::string port = vprn::UpperName(text(pszPortName));
    if (!vprn::ValidPortName(port))
        return ERROR_INVALID_PARAMETER; // the panel shows the printer of a port
    HMODULE hmod = selfModule();
    if (hmod == NULLHANDLE)
        return ERROR_MOD_NOT_FOUND;
    auto *state = new std::string(port);
    HWND hwnd = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, PanelDlgProc, hmod, DID_VXPANEL, state);
    if (hwnd == NULLHANDLE) {
        delete state;
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return NO_ERROR;
}

const CALYXEXPORT kExports[] = {
    CALYX_EXPORT_ENTRY(1, CPL_ENTRY_QUERY, QueryControlPanel),
    CALYX_EXPORT_ENTRY(2, CPL_ENTRY_DISPLAY, DisplayControlPanel),
};

} // namespace

CALYX_EXPORT_TABLE(kExports);

CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kResources; }
