// Control-panel tests: register a control-panel module, list the panels
// for a printer, query one panel and display it.  Each calls its entry
// point through the run-time binding on the window thread and shows one
// report box.
#include "privspl/binding.h"
#include "privspl/privspl.h"
#include "privspl/privspl_ids.h"

#include <calyx/spl.h>

#include <cstring>

namespace {

constexpr ULONG kAllocFlags = PAG_COMMIT | PAG_READ | PAG_WRITE;
// Size of the local buffer behind the first list call. That call is told a length of 0, so this
// size is never passed on.
constexpr ULONG kListBufferBytes = 100;

// The inputs that live for one test.
char szName[NAME_CHARS];
char szDllPath[NAME_CHARS];
char szDeviceID[NAME_CHARS];
char szControlPanel[NAME_CHARS];
// The list, query and display dialogs all read into this buffer, but each test turns the text into
// a flag in its own way, so it is kept as typed.
char szCapabilities[NAME_CHARS];

const char kOrdinalLine[] = "ERROR_INVALID_ORDINAL (VXSPL.DLL does not export this API)\n";

// A 32-bit value as "%ld" shows it: signed (a level typed as -1 reads -1).
long L(ULONG v) { return static_cast<long>(static_cast<LONG>(v)); }

// The list and display tests send 1 only for exactly "0x00000001"; the
// query test sends the decimal value of the text.
ULONG CapabilityFlag(PCSZ pszText) { return strcmp(pszText, "0x00000001") == 0 ? 1 : 0; }

// Shared by the list, query and display reports. It prints the buffers ReadFields filled, so it
// shows what was typed and nothing the call answered.
void AddNameLines(std::string &r) {
    AddLine(r, "pszComputerName = %s\n", vszComputerName);
    AddLine(r, "pszPortName = %s\n", vszPortName);
    AddLine(r, "pszDeviceID = %s\n", szDeviceID);
}

// A dialog's rows, what its OK button is and the test it runs.
MRESULT RunPanelDialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const PRIVFIELD *pRows, ULONG cRows,
                       ULONG idOk, void (*pfnTest)()) {
    switch (msg) {
    case WM_INITDLG:
        // Rows marked TRUE show what an earlier dialog left in the shared name buffers; the rows
        // marked FALSE are not preset.
        FillFields(hwnd, pRows, cRows);
        // FALSE says that the focus was not moved here, so the dialog manager sets it to its
        // default control.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == idOk) {
            // The rows must be read before pfnTest runs, because the test takes no arguments and
            // finds its input in the buffers that the rows point to.
            ReadFields(hwnd, pRows, cRows);
            pfnTest();
            // The test shows its report box before it returns, so the dialog is dismissed only
            // after that box has been closed. Commands other than idOk skip all this and go to
            // WinDefDlgProc.
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Register

const PRIVFIELD kRegisterFields[] = {
    {DID_RCP_NAME, szName, PRIVSPL_NAME_READ, FALSE},
    {DID_RCP_DLLPATH, szDllPath, PRIVSPL_NAME_READ, FALSE},
};

// Makes one call with flags and version fixed at 0 and no reserved data, then reports the inputs
// in both outcomes. The explanation of the code is added only on failure.
void RegisterControlPanel() {
    const ULONG ulFlags = 0, ulVersion = 0;
    ULONG rc = MySplRegisterControlPanel(szName, szDllPath, ulFlags, nullptr, ulVersion);
    std::string r;
    AddLine(r, "SplRegisterControlPanel rc=%ld (0x%lX)\n", L(rc), static_cast<unsigned long>(rc));
    if (rc == NO_ERROR)
        r += "SUCCESS\nControlPanel registered successfully\n";
    else
        r += "CALL UNSUCCESSFULL\n";
    AddLine(r, "pszName = %s\n", szName);
    AddLine(r, "pszDllPath = %s\n", szDllPath);
    AddLine(r, "ulFlags = %ld\n", L(ulFlags));
    AddLine(r, "ulVersion = %ld\n", L(ulVersion));
    if (rc != NO_ERROR) {
        // Only the low 16 bits of the code are decoded.
        ULONG low = rc & 0xFFFF;
        // A code of 0x00020057 is explained as 0x57, for example. The first line of the report has
        // already shown the full value, so the high half is not lost to the reader.
        switch (low) {
        case ERROR_INVALID_PARAMETER:
            r += "ERROR_INVALID_PARAMETER (ulFlags not 0 or invalid parameter).\n";
            break;
        case ERROR_INVALID_NAME:
            r += "ERROR_INVALID_NAME (pszName is already used by a protocol converter or another control panel "
                 "DLL).\n";
            break;
        case ERROR_INVALID_LEVEL:
            r += "ERROR_INVALID_LEVEL (ulVersion not 0).\n";
            break;
        case ERROR_MOD_NOT_FOUND:
            r += "ERROR_MOD_NOT_FOUND (invalid path to DLL).\n";
            break;
        case ERROR_PROC_NOT_FOUND:
            r += "ERROR_PROC_NOT_FOUND (pszDllpath does not export the two API's for control panels"
                 "(SplQueryControlPanel and SplDisplayControlPanel)).\n";
            break;
        case ERROR_INVALID_ORDINAL:
            r += kOrdinalLine;
            break;
        default:
            AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(low));
            break;
        }
    }
    ShowReport(r, "SplRegisterControlPanel results");
}

// ---------------------------------------------------------------------------
// List

const PRIVFIELD kListFields[] = {
    {DID_LCP_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_LCP_PORTNAME, vszPortName, PRIVSPL_NAME_READ, TRUE},
    {DID_LCP_DEVICEID, szDeviceID, PRIVSPL_NAME_READ, FALSE},
    {DID_LCP_CAPS, szCapabilities, PRIVSPL_NAME_READ, FALSE},
};

// Used after the first and the second list call, so that both explain this code in the same words.
const char kListNotSupported[] =
    "ERROR_NOT_SUPPORTED (a control panel for this printer is not supported by any control panel DLL).\n";

// Asks twice: the first call learns the size, the second fills a buffer of that size. The two call
// lines go into one report, and each way out of the function shows exactly one box.
void GetControlPanelList() {
    ULONG flCapabilities = CapabilityFlag(szCapabilities);
    CHAR szList[kListBufferBytes] = {0};
    ULONG cbNeeded = 0;
    // The length given is 0 although szList is a real buffer, so this call is meant only to set
    // cbNeeded.
    ULONG rc = MySplGetControlPanelList(vszComputerName, vszPortName, szDeviceID, flCapabilities, szList, 0,
                                        &cbNeeded);
    std::string r;
    AddLine(r, "SplGetControlPanelList First Call rc=%d cbNeeded=%d\n", static_cast<int>(rc),
            static_cast<int>(cbNeeded));
    // Success and the two "buffer too small" codes all mean that cbNeeded can be used. Any other
    // code ends the test here, before anything is allocated.
    if (rc != NO_ERROR && rc != ERROR_MORE_DATA && rc != NERR_BufTooSmall) {
        r += "SplGetControlPanelList unsuccessful\n";
        if (rc == ERROR_NOT_SUPPORTED)
            r += kListNotSupported;
        else if (rc == ERROR_INVALID_ORDINAL)
            r += kOrdinalLine;
        else
            AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
        AddNameLines(r);
        AddLine(r, "flCapabilities = %ld\n", L(flCapabilities));
        ShowReport(r, "SplGetControlPanelList Error");
        return;
    }
    PVOID pBuf = nullptr;
    APIRET rcMem = DosAllocMem(&pBuf, cbNeeded, kAllocFlags);
    // Nothing was allocated on this path, so it returns without reaching DosFreeMem.
    if (rcMem != NO_ERROR) {
        AddLine(r, "DosAllocMem failed rc=%d\n", static_cast<int>(rcMem));
        ShowReport(r, "SplGetControlPanelList results");
        return;
    }
    // The second call gets &cbNeeded again and may change it. cbBuf keeps the size really
    // allocated, which the report prints and the strnlen below relies on.
    ULONG cbBuf = cbNeeded;
    rc = MySplGetControlPanelList(vszComputerName, vszPortName, szDeviceID, flCapabilities,
                                  static_cast<PSZ>(pBuf), cbBuf, &cbNeeded);
    AddLine(r, "SplGetControlPanelList 2nd Call rc=%d cbNeeded=%d\n", static_cast<int>(rc),
            static_cast<int>(cbNeeded));
    if (rc == NO_ERROR) {
        r += "CALL SUCCESSFULL\n";
        AddNameLines(r);
        AddLine(r, "flCapabilities = %lX\n", static_cast<unsigned long>(flCapabilities));
        AddLine(r, "cbBuf = %ld\n", L(cbBuf));
        // Copies up to the first zero byte or cbBuf bytes, whichever comes first, so an answer
        // without a terminator is not read past the allocation.
        std::string list(static_cast<const char *>(pBuf), strnlen(static_cast<const char *>(pBuf), cbBuf));
        AddLine(r, "pszListOfPanels = %s\n", list.c_str());
    } else {
        r += "CALL UNSUCCESSFULL\n";
        AddNameLines(r);
        AddLine(r, "flCapabilities = %ld\n", L(flCapabilities));
        AddLine(r, "cbBuf = %ld\n", L(cbBuf));
        if (rc == ERROR_NOT_SUPPORTED)
            r += kListNotSupported;
        else if (rc == NERR_BufTooSmall)
            r += "NERR_BufTooSmall (must call again with a bigger buffer).\n";
        else
            AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
    }
    // Both branches end here. The report holds its own copy of the list text, so the buffer can go
    // before the box is shown.
    DosFreeMem(pBuf);
    ShowReport(r, "SplGetControlPanelList results");
}

// ---------------------------------------------------------------------------
// Query and display

void AddPanelCodeLine(std::string &r, ULONG rc) {
    // Callers come here only when rc is not NO_ERROR, since 0 would be worded as an invalid code.
    // Unlike the register test, this compares the whole code and not its low 16 bits.
    switch (rc) {
    case ERROR_NOT_SUPPORTED:
        r += "ERROR_NOT_SUPPORTED (a control panel for this printer is not supported by the called control panel "
             "DLL).\n";
        break;
    case ERROR_INVALID_NAME:
        r += "ERROR_INVALID_NAME (pszControlPanel is not the name of a control panel DLL or protocol "
             "converter).\n";
        break;
    case ERROR_INVALID_ORDINAL:
        r += kOrdinalLine;
        break;
    default:
        AddLine(r, "rc = %ld {INVALID RETURN CODE}\n", L(rc));
        break;
    }
}

const PRIVFIELD kQueryFields[] = {
    {DID_QCP_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_QCP_PORTNAME, vszPortName, PRIVSPL_NAME_READ, TRUE},
    {DID_QCP_DEVICEID, szDeviceID, PRIVSPL_NAME_READ, FALSE},
    {DID_QCP_PANEL, szControlPanel, PRIVSPL_NAME_READ, FALSE},
    {DID_QCP_CAPS, szCapabilities, PRIVSPL_NAME_READ, FALSE},
};

void QueryControlPanel() {
    // The text is converted as a number here and not through CapabilityFlag, so values other than
    // 0 and 1 can reach the call.
    ULONG flCapabilities = static_cast<ULONG>(ReadNumber(szCapabilities));
    // Starts at 0 so that the report prints a defined value even when the call fails without
    // storing one.
    ULONG ulOptions = 0;
    ULONG rc = MySplQueryControlPanel(vszComputerName, vszPortName, szDeviceID, szControlPanel, flCapabilities,
                                      &ulOptions);
    std::string r;
    r += rc == NO_ERROR ? "CALL SUCCESSFUL\n" : "CALL UNSUCCESSFUL\n";
    AddNameLines(r);
    AddLine(r, "pszControlPanel = %s\n", szControlPanel);
    AddLine(r, "flCapabilities = %ld\n", L(flCapabilities));
    AddLine(r, "ulOptions = %ld\n", L(ulOptions));
    // Only the value 1 selects the generic wording; 0 and every other value are reported as a
    // device-specific panel.
    if (rc == NO_ERROR)
        r += ulOptions == 1 ? "A generic control panel can be displayed for the printer\n"
                            : "A control panel for the specific device is available\n";
    else
        AddPanelCodeLine(r, rc);
    ShowReport(r, "SplQueryControlPanel results");
}

const PRIVFIELD kDisplayFields[] = {
    {DID_DCP_COMPUTER, vszComputerName, PRIVSPL_NAME_READ, TRUE},
    {DID_DCP_PORTNAME, vszPortName, PRIVSPL_NAME_READ, TRUE},
    {DID_DCP_DEVICEID, szDeviceID, PRIVSPL_NAME_READ, FALSE},
    {DID_DCP_PANEL, szControlPanel, PRIVSPL_NAME_READ, FALSE},
    {DID_DCP_CAPS, szCapabilities, PRIVSPL_NAME_READ, FALSE},
};

void DisplayControlPanel() {
    // The exact comparison matters here: typing "1" gives 0, and only "0x00000001" gives 1. The
    // report prints the resulting flag, so the difference can be seen there.
    ULONG flCapabilities = CapabilityFlag(szCapabilities);
    // Passes the anchor block handle vhab along with the names. RunPanelDialog runs this on the
    // thread of the dialog, which stays up until the call and the report box are done.
    ULONG rc = MySplDisplayControlPanel(vszComputerName, vszPortName, szDeviceID, szControlPanel, vhab,
                                        flCapabilities);
    std::string r;
    r += rc == NO_ERROR ? "CALL SUCCESSFULL\n" : "CALL UNSUCCESSFULL\n";
    AddNameLines(r);
    AddLine(r, "pszControlPanel = %s\n", szControlPanel);
    AddLine(r, "flCapabilities = %ld\n", L(flCapabilities));
    if (rc != NO_ERROR)
        AddPanelCodeLine(r, rc);
    ShowReport(r, "SplDisplayControlPanel results");
}

} // namespace

// This and the three procedures below differ only in their rows, OK button and test; a change to
// the message handling belongs in RunPanelDialog.
MRESULT EXPENTRY SplRegisterControlPanel_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return RunPanelDialog(hwnd, msg, mp1, mp2, FIELD_ROWS(kRegisterFields), DID_RCP_OK, RegisterControlPanel);
}

MRESULT EXPENTRY SplGetControlPanelList_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return RunPanelDialog(hwnd, msg, mp1, mp2, FIELD_ROWS(kListFields), DID_LCP_OK, GetControlPanelList);
}

MRESULT EXPENTRY SplQueryControlPanel_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return RunPanelDialog(hwnd, msg, mp1, mp2, FIELD_ROWS(kQueryFields), DID_QCP_OK, QueryControlPanel);
}

MRESULT EXPENTRY SplDisplayControlPanel_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return RunPanelDialog(hwnd, msg, mp1, mp2, FIELD_ROWS(kDisplayFields), DID_DCP_OK, DisplayControlPanel);
}
