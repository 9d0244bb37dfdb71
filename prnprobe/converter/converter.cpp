// The protocol-converter tests: loading and unloading a converter, the
// send and translate commands of the "Protocol Converter" menu, and their
// dialogs.  Results go to message boxes, never to the log.
#include "converter/converter.h"
#include "converter/converter_ids.h"

#include <cstdio>
#include <cstring>

// Loads a converter module, runs its two entry points from menu commands and shows each outcome in
// a result box. The load dialog sets hModCnv and both entry pointers together, CnvUnloadCommand
// clears them, and CnvCommand turns a request down while the pointer it needs is null. A request
// goes from its table row through the request dialog, which leaves the port and type in szPortName
// and ulType, to SendRequest or TranslateRequest. These call the converter on the window thread,
// save for the read with an answer area, which CreateCnvWaitThread takes over for the waiting
// types.
HMODULE hModCnv = 0;
PFNSPLPROTSENDCMD pfnSplProtSendCmd = nullptr;
PFNSPLPROTXLATECMD pfnSplProtXlateCmd = nullptr;
// The request dialog overwrites this on OK, and direct calls pass the buffer itself to the
// converter. The wait thread works on a copy in its block, so a later dialog cannot change its
// port.
char szPortName[NAME_CHARS] = "LPT1";
char vszConverterName[NAME_CHARS] = "C:\\CALYX\\DLL\\LEXNPA.CNV";

namespace {

constexpr char kDefaultConverter[] = "C:\\CALYX\\DLL\\LEXNPA.CNV";
constexpr char kDefaultPort[] = "LPT1";
constexpr char kNoConverter[] = "No converter loaded";
constexpr char kUnloaded[] = "Unload Converter";
constexpr char kPassthru[] = "This is send passthru data";
constexpr ULONG kCommandAll = 0xFFFFFFFF; // BIDI_UNKNOWN: every bit set
constexpr size_t kLoadTextChars = 400;
constexpr LONG kFileNameRead = 255; // at most 254 characters
// Counts the terminator, so 39 characters are kept; a buffer listed in kSettingsFields must hold
// at least 40 bytes.
constexpr LONG kSettingsRead = 40;

// What each command of the menu does once its guard and dialog 9210 let it.
enum class Kind { Send, Translate };
// Passthru hands over 27 bytes of text, terminator included, PortRecord a PRTPORT with
// flBidiProtocol set to 1, and None a null pointer with size 0.
enum class Input { None, Passthru, PortRecord };

struct CnvRow {
    ULONG id;
    Kind kind;
    BOOL fSends;      // send commands: FALSE for the two that send nothing
    ULONG ulCommand;  // the BIDI command sent or translated
    Input input;      // send commands: the input handed over
    BOOL fAnswer;     // send commands: with the 256-byte answer area
    const char *text; // translate commands: the answer text to translate
};

// Ids must be unique, since FindCnvRow takes the first match. Translate rows need TRUE in the
// third column, because CnvCommand tests fSends for both kinds, and a text of at most 255
// characters, because it is copied with its terminator into szData.
const CnvRow kCnvRows[] = {
    {8403, Kind::Send, TRUE, kCommandAll, Input::None, FALSE, nullptr},
    {8411, Kind::Send, TRUE, BIDI_READ_PASSTHRU, Input::None, TRUE, nullptr},
    {8424, Kind::Send, TRUE, BIDI_WAIT_ALERT, Input::None, FALSE, nullptr},
    {8427, Kind::Send, TRUE, BIDI_Q_PORTDRV, Input::None, FALSE, nullptr},
    {8441, Kind::Send, TRUE, BIDI_SEND_PASSTHRU, Input::Passthru, FALSE, nullptr},
    {8448, Kind::Send, TRUE, BIDI_INIT_PORTDRV, Input::None, FALSE, nullptr},
    {8450, Kind::Send, TRUE, BIDI_SHUTDOWN, Input::None, FALSE, nullptr},
    {8453, Kind::Send, TRUE, BIDI_RESPONSE_FMT, Input::None, FALSE, nullptr},
    {8455, Kind::Send, TRUE, BIDI_INIT_PROTCNV, Input::PortRecord, FALSE, nullptr},
    {8456, Kind::Send, TRUE, BIDI_SET_SW, Input::None, FALSE, nullptr},
    {8457, Kind::Send, TRUE, BIDI_SET_PORTDRV, Input::None, FALSE, nullptr},
    {8458, Kind::Send, TRUE, BIDI_START_PASSTHRU, Input::None, FALSE, nullptr},
    {8459, Kind::Send, TRUE, BIDI_END_PASSTHRU, Input::Passthru, FALSE, nullptr},
    {8430, Kind::Send, FALSE, 0, Input::None, FALSE, nullptr},
    {8460, Kind::Send, FALSE, 0, Input::None, FALSE, nullptr},
    {8471, Kind::Translate, TRUE, BIDI_READ_PASSTHRU, Input::None, FALSE,
     "This is the return from BIDI_READ_PASSTHRU"},
    // The host's code of BIDI_Q_ALERT_LEVEL (calyx/bidi.h).
    {8472, Kind::Translate, TRUE, BIDI_Q_ALERT_LEVEL, Input::None, FALSE,
     "This is the return from BIDI_Q_ALERT_LEVEL"},
    {8474, Kind::Translate, TRUE, BIDI_Q_SW, Input::None, FALSE, "This is the return from BIDI_Q_SW"},
    {8475, Kind::Translate, TRUE, BIDI_Q_DEVICE, Input::None, FALSE, "This is the return from BIDI_Q_DEVICE"},
    {8476, Kind::Translate, TRUE, BIDI_Q_INTERPRETER, Input::None, FALSE,
     "This is the return from BIDI_Q_INTERPRETER"},
    {8477, Kind::Translate, TRUE, BIDI_Q_INPUTBINS, Input::None, FALSE, "This is the return from BIDI_Q_INPUTBINS"},
    {8490, Kind::Translate, TRUE, BIDI_READ_ALERT, Input::None, FALSE, "This is the return from BIDI_READ_ALERT"},
    {8499, Kind::Translate, TRUE, kCommandAll, Input::None, FALSE, "This is the return from BIDI_UNKNOWN"},
};

const CnvRow *FindCnvRow(ULONG id) {
    for (const CnvRow &r : kCnvRows)
        if (r.id == id)
            return &r;
    return nullptr;
}

// The settings dialog's fields, each kept in a shared text.
struct SettingsField {
    ULONG id;
    char *buffer;
};

const SettingsField kSettingsFields[] = {
    {DID_CNV_SET_PORTNAME, vszPortName},
    {DID_CNV_SET_CONVERTER, vszConverterName},
    {DID_CNV_SET_DLLPATH, vszDllPath},
};

// The step through void (*)(void) avoids compiler warnings about casts between unlike function
// types. Whoever calls the result must cast it back to the real signature.
PFN AsPfn(ULONG(APIENTRY *pfn)(PSZ, ULONG, ULONG, PVOID, ULONG)) {
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(pfn));
}

// Dialog 9210: TRUE when it ended with OK.
BOOL AskRequest() {
    return WinDlgBox(HWND_DESKTOP, vhwnd, CnvSendCmdDlgProc, NULLHANDLE, DID_CNV_SEND, nullptr) == DID_OK;
}

// Builds the input and answer area the row asks for on the stack, so a direct call must be
// finished with them when it returns. A request handed to the wait thread uses none of them.
void SendRequest(const CnvRow &row) {
    // One set of working records per command, zero but for what is set.
    PRTPORT PrtPort;
    memset(&PrtPort, 0, sizeof PrtPort);
    PrtPort.flBidiProtocol = 1;
    char szPassthru[sizeof kPassthru];
    // A writable copy, since the converter receives a plain PVOID and the constant must not be
    // changed through it.
    memcpy(szPassthru, kPassthru, sizeof kPassthru);
    UCHAR szOutData[CNV_OUT_CHARS];
    memset(szOutData, 0, sizeof szOutData);
    // Goes in as the capacity and is read after the call as the answer's size. Without an answer
    // area it is 0, but its address is still passed.
    ULONG cbOutData = row.fAnswer ? CNV_OUT_CHARS : 0;

    PVOID pInData = nullptr;
    ULONG cbInData = 0;
    if (row.input == Input::Passthru) {
        pInData = szPassthru;
        cbInData = sizeof szPassthru;
    } else if (row.input == Input::PortRecord) {
        pInData = &PrtPort;
        cbInData = sizeof PrtPort;
    }
    PVOID pOutData = row.fAnswer ? szOutData : nullptr;

    // Types 0 and 3 are answered from here; with the dialog's preset type 2 the call may block, so
    // it moves to a thread. This row has no input, so passing null and 0 loses nothing.
    if (row.id == 8411 && ulType != TYPE_CACHE_ONLY && ulType != TYPE_CACHE_UPDATE) {
        // The window thread goes on; the wait thread shows the result.
        CreateCnvWaitThread(szPortName, ulType, row.ulCommand, AsPfn(CnvPdSendCmd), nullptr, 0);
        return;
    }
    // Runs on the window thread, which stands still until the converter returns. What the
    // converter sends through the callback ends up in the capture file.
    ULONG rc = pfnSplProtSendCmd(szPortName, ulType, row.ulCommand, AsPfn(CnvPdSendCmd), nullptr, pInData, cbInData,
                                 pOutData, &cbOutData);
    DisplayCnvResults(rc, pOutData, cbOutData);
}

// Plays the part of a device answer: the row's command and text form the record the converter is
// asked to translate. Only the port from the request dialog matters here; the type chosen there is
// not passed on.
void TranslateRequest(const CnvRow &row) {
    BIDISTRUCT BidiStruct;
    memset(&BidiStruct, 0, sizeof BidiStruct);
    PDALERTINFO PDAlertInfo;
    memset(&PDAlertInfo, 0, sizeof PDAlertInfo);
    UCHAR szOutData[CNV_OUT_CHARS];
    memset(szOutData, 0, sizeof szOutData);
    ULONG cbOutData = CNV_OUT_CHARS;

    size_t cbText = strlen(row.text) + 1; // with its terminator
    BidiStruct.ulCommand = row.ulCommand;
    memcpy(BidiStruct.szData, row.text, cbText);
    // Only the used part of the record counts: for BIDI_Q_SW the text has 33 characters, so the
    // size is 4 + 34 = 38, not 260.
    ULONG cbInData = static_cast<ULONG>(sizeof BidiStruct.ulCommand + cbText);

    ULONG rc = pfnSplProtXlateCmd(szPortName, 0, &BidiStruct, cbInData, &PDAlertInfo, szOutData, &cbOutData);
    DisplayCnvResults(rc, szOutData, cbOutData);
}

} // namespace

// The converter sees these records as raw bytes, so their layout must not drift. An 8-byte ULONG,
// for example, would make this one 264 bytes and stop the build.
static_assert(sizeof(BIDISTRUCT) == 260, "BIDISTRUCT is 260 bytes");
static_assert(sizeof(PDALERTINFO) == 12, "PDALERTINFO is 12 bytes");

// ---------------------------------------------------------------------------
// Commands.

void CnvUnloadCommand(void) {
    if (hModCnv == 0) {
        // The 1 is just the code shown in the box; no converter was called.
        DisplayCnvResults(1, const_cast<char *>(kNoConverter), sizeof kNoConverter);
        return;
    }
    // A wait thread still inside the converter holds a reference of its
    // own: the module stays until that thread has returned.
    APIRET rc = DosFreeModule(hModCnv);
    DisplayCnvResults(rc, const_cast<char *>(kUnloaded), sizeof kUnloaded);
    // Cleared whatever code DosFreeModule gave. From then on CnvCommand reports that no converter
    // is loaded.
    hModCnv = 0;
    pfnSplProtSendCmd = nullptr;
    pfnSplProtXlateCmd = nullptr;
}

void CnvCommand(ULONG id) {
    const CnvRow *row = FindCnvRow(id);
    if (row == nullptr)
        return;
    // Each kind checks the pointer it is about to call, before the dialog opens, so nobody fills
    // in a request that cannot run.
    BOOL fLoaded = row->kind == Kind::Send ? pfnSplProtSendCmd != nullptr : pfnSplProtXlateCmd != nullptr;
    if (!fLoaded) {
        DisplayCnvResults(1, const_cast<char *>(kNoConverter), sizeof kNoConverter);
        return;
    }
    // The dialog comes first even for the two rows that send nothing; they differ only in what
    // happens after OK.
    if (!AskRequest() || !row->fSends)
        return;
    if (row->kind == Kind::Send)
        SendRequest(*row);
    else
        TranslateRequest(*row);
}

// ---------------------------------------------------------------------------
// Dialogs.

MRESULT EXPENTRY CnvLoadDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // Each opening proposes the constant path, not the name typed last time.
        WinSetDlgItemText(hwnd, DID_CNV_FILENAME, kDefaultConverter);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            char szFile[kFileNameRead];
            WinQueryDlgItemText(hwnd, DID_CNV_FILENAME, sizeof szFile, szFile);
            char szFail[100];
            HMODULE hmod = 0;
            PFN pfnSend = nullptr, pfnXlate = nullptr;
            APIRET rc = DosLoadModule(szFail, sizeof szFail, szFile, &hmod);
            // Kept apart from rc, which the entry point lookups overwrite: a module that loaded
            // but lacks an entry point must still be freed below.
            BOOL fLoaded = rc == NO_ERROR;
            if (fLoaded)
                rc = DosQueryProcAddr(hmod, 0, "SPLPROTSENDCMD", &pfnSend);
            if (fLoaded && rc == NO_ERROR)
                rc = DosQueryProcAddr(hmod, 0, "SPLPROTXLATECMD", &pfnXlate);
            char szText[kLoadTextChars];
            if (rc == NO_ERROR) {
                // The converter loaded earlier stays loaded.
                hModCnv = hmod;
                // The three globals change only once both entry points are found, so the handle
                // and the pointers belong to the same module.
                pfnSplProtSendCmd = reinterpret_cast<PFNSPLPROTSENDCMD>(reinterpret_cast<void (*)(void)>(pfnSend));
                pfnSplProtXlateCmd =
                    reinterpret_cast<PFNSPLPROTXLATECMD>(reinterpret_cast<void (*)(void)>(pfnXlate));
                snprintf(szText, sizeof szText, "Protocol Converter loaded SUCCESSFULLY!\nCONVERTER = %s\n", szFile);
            } else {
                // A module without the entry points is not kept; the
                // converter in use (if any) stays.
                if (fLoaded)
                    DosFreeModule(hmod);
                // The longest text is 79 characters, a 254-character name and a line feed, 334 in
                // all, which fits the 400 bytes.
                snprintf(szText, sizeof szText,
                         "Protocol Converter not loaded\nCALL UNSUCCESSFULL\nTried to load the Converter = %s\n",
                         szFile);
            }
            WinMessageBox(HWND_DESKTOP, vhwnd, szText, "Converter Load Results", 0, MB_MOVEABLE);
            WinDismissDlg(hwnd, 0);
            return nullptr;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return nullptr;
        default:
            return nullptr;
        }
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY CnvSendCmdDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // Each opening starts from LPT1 again, whatever port was used last.
        WinSetDlgItemText(hwnd, DID_CNV_PORTNAME, kDefaultPort);
        // The click notification sets ulType to TYPE_LONG_WAIT.
        WinSendDlgItemMsg(hwnd, DID_CNV_TYPE_LONG_WAIT, BM_CLICK, MPVOID, MPVOID);
        return MRFROMLONG(FALSE);
    case WM_CONTROL: {
        ULONG id = SHORT1FROMMP(mp1);
        // Works because the five button ids are consecutive and in ulType order: 9217 - 9214 gives
        // 3. The type is stored at the click, so Cancel does not undo it, but the next opening
        // selects its preset again.
        if (SHORT2FROMMP(mp1) == BN_CLICKED && id >= DID_CNV_TYPE_CACHE_ONLY && id <= DID_CNV_TYPE_WITHOUT_WRAPPER)
            ulType = id - DID_CNV_TYPE_CACHE_ONLY;
        return nullptr;
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            // Read before the dismissal, while the entry field still exists.
            WinQueryDlgItemText(hwnd, DID_CNV_PORTNAME, sizeof szPortName, szPortName);
            WinDismissDlg(hwnd, DID_OK);
            // Posted rather than sent, so the main window handles it only after this procedure has
            // returned.
            WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
            return nullptr;
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return nullptr;
        default:
            return nullptr;
        }
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY SplProtSendCmd_DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        for (const SettingsField &f : kSettingsFields)
            WinSetDlgItemText(hwnd, f.id, f.buffer);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // The texts are fetched before the default procedure ends the dialog and its controls go
        // away. Any other command leaves the shared texts untouched.
        if (SHORT1FROMMP(mp1) == DID_CNV_SET_OK)
            for (const SettingsField &f : kSettingsFields)
                WinQueryDlgItemText(hwnd, f.id, kSettingsRead, f.buffer);
        // The default procedure ends the dialog.
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
