// HPPD: the settings of a port, shown in the driver's own dialog or
// completed without one (SplPdSetPort, SplPdRemoteSetPort).
#include "hppd.h"
#include "portconfig.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>

namespace hppd {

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

using hppd::SettingsEdit;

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
    return hppd::EditPortSettings(hmod, SettingsDlgProc, IDD_PDR_SETTINGS, port, kSettingFields, readSettings,
                                  addDefaults, changeSettings, flModified);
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

} // namespace hppd
