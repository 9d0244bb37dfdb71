// Port management through the port driver: enumerate its ports, its icon,
// install, remove, set and remote set a port, and a port's configuration.
// Every dialog shows the program's anchor-block handle in its "HAB:" field
// and stores what the field holds back into vhab before the call.
#include "portdrv/portdrv.h"
#include "portdrv/portdrv_ids.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// This size sets the allocation, the byte count handed to the driver, the entry cap and the bound
// for AnswerText in RunEnumPort, so a change here moves all four together.
constexpr ULONG kEnumBufBytes = 4096;
// RunPortConfig takes its allocation, its entry cap and its AnswerText bound from this one number.
// They have to agree, or the walk could leave the buffer.
constexpr ULONG kConfigBufBytes = 65536;

// The text goes out through a "%s" format in ExplainPortCall, so a percent sign added here would
// be printed as it stands.
const char kInvalidPortLine[] =
    "{ERROR_INVALID_PARAMETER} An invalid parameter was specified most likely an invalid pszPortName was given\n";

// The handle makes a round trip through long: ShowHab casts it out to a number, and ReadHab casts
// the number back into HAB.
void ShowHab(HWND hwnd, long idHab) { PdShowNumber(hwnd, idHab, static_cast<long>(vhab)); }
// vhab is shared by all the tests in these dialogs, so a number edited in one of them is what the
// next dialog shows and passes on.
void ReadHab(HWND hwnd, long idHab) { vhab = static_cast<HAB>(PdReadNumber(hwnd, idHab)); }

// Callers come here only after a nonzero rc. Just one code has an explanation, and whatever else
// arrives gets the generic line, so the caller prints the number itself.
void ExplainPortCall(PPDTEXT pText, ULONG rc) {
    PdTextAppend(pText, "%s", rc == ERROR_INVALID_PARAMETER ? kInvalidPortLine : "{INVALID RETURN CODE}\n");
}

// ---------------------------------------------------------------------------
// Enumerate ports.

struct RcText {
    // RunEnumPort compares this with the driver's result. Codes must be unique in the table,
    // because the search does not stop at the first match and a later duplicate would win.
    ULONG rc;
    const char *pszLine;
};

// To explain a further result of SplPdEnumPort, add a row; the lookup runs over the whole array
// and needs no count. A code without a row is printed as a number.
const RcText kEnumRcs[] = {
    {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy the request).\n"},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER (An invalid parameter was specified, most likely an invalid "
                              "buffer pointer was given).\n"},
    {ERROR_MORE_DATA, "ERROR_MORE_DATA (Part of the information requested was returned, but there was not enough room "
                      "for all the data, pcbNeeded has the size of buffer needed to retrieve all the response data).\n"},
    {NERR_BufTooSmall, "NERR_BufTooSmall (No information was returned because the output buffer was too small. "
                       "pcbNeeded contains the size of buffer needed to retrieve the response data).\n"},
};

// The walk through the answer, one PORTNAMES at a time.
struct TEMPPORTNAME {
    // This has to stay the sole member. The walk steps by the size of this struct while the entry
    // cap divides by sizeof(PORTNAMES), so a second member would make the two disagree.
    PORTNAMES tempPortName;
};

// A text of the driver's answer: it lies in the answer's buffer, so one
// that points elsewhere, or runs past the buffer's end, is not read.
std::string AnswerText(PSZ psz, const void *pBuf, ULONG cbBuf) {
    // Null is tested first, since the range test below would otherwise report it as lying outside
    // the buffer.
    if (psz == nullptr)
        return "(Null)";
    const char *base = static_cast<const char *>(pBuf);
    // The end is exclusive. With a buffer at 0x1000 and cbBuf 4096, a text at 0x1FFF is accepted
    // with one byte of room, and one at 0x2000 is refused.
    if (psz < base || psz >= base + cbBuf)
        return "(not in the buffer)";
    // The range test leaves at least one byte here, so the subtraction cannot go negative before
    // the cast to size_t.
    size_t room = static_cast<size_t>(base + cbBuf - psz);
    // strnlen stops at room, so a text with no terminating zero is cut at the buffer's end. The
    // result is a copy and no longer depends on the buffer.
    return std::string(psz, strnlen(psz, room));
}

void InitEnumPort(HWND hwnd) {
    ShowHab(hwnd, DID_PDENUM_HAB);
    WinSetDlgItemText(hwnd, DID_PDENUM_DLLPATH, vszDllPath);
}

// One run reads the fields, binds the entry point, allocates the answer buffer, calls the driver,
// and turns the counts and entries into text. The buffer belongs to this function from DosAllocMem
// to DosFreeMem.
void RunEnumPort(HWND hwnd) {
    char szText[PD_ENUM_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHab(hwnd, DID_PDENUM_HAB);
    PdReadText(hwnd, DID_PDENUM_DLLPATH, PD_FIELD_CHARS, vszDllPath);
    PdBind(&text, PD_LOAD_BOXED, vszDllPath, "SPLPDENUMPORT", pfnSplPdEnumPort);
    // Nothing has been allocated yet, so leaving here needs no cleanup.
    if (pfnSplPdEnumPort == nullptr)
        return;

    PVOID pBuf = nullptr;
    APIRET rcAlloc = DosAllocMem(&pBuf, kEnumBufBytes, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rcAlloc != NO_ERROR) {
        PdTextAppend(&text, "DosAllocMem unsuccessful\n");
        PdTextAppend(&text, "DosAllocMem rc = %ld\n", PdLong(rcAlloc));
        PdShowText(&text, "DosAllocMem Error");
        return;
    }
    // The outputs have starting values so that the report prints defined numbers even if the
    // driver sets none of them; cbNeeded would then read 4096.
    ULONG cbBuf = kEnumBufBytes, ulReturned = 0, ulTotal = 0, cbNeeded = kEnumBufBytes;
    ULONG rc = pfnSplPdEnumPort(vhab, pBuf, cbBuf, &ulReturned, &ulTotal, &cbNeeded);

    PdTextRestart(&text);
    // Only NO_ERROR leads to the listing. ERROR_MORE_DATA takes the other branch, so entries
    // returned with it are not shown, just the counts.
    if (rc == NO_ERROR) {
        PdTextAppend(&text, "SplPdEnumPort CALL SUCCESSFULL\n");
        PdTextAppend(&text, "cbBuf = %ld\n", PdLong(cbBuf));
        PdTextAppend(&text, "ulReturned = %ld\n", PdLong(ulReturned));
        PdTextAppend(&text, "ulTotal = %ld\n", PdLong(ulTotal));
        PdTextAppend(&text, "cbNeeded = %ld\n", PdLong(cbNeeded));
        PdTextAppend(&text, "'PORTNAMES='\n");
        // No more entries than the block holds, whatever count came back.
        ULONG cShown = ulReturned;
        // The cap keeps pPort inside the block. If a PORTNAMES takes 8 bytes, 4096 / 8 allows 512
        // entries, and a returned count of 600 would be walked as 512, while the ulReturned line
        // above still prints 600.
        if (cShown > kEnumBufBytes / sizeof(PORTNAMES))
            cShown = kEnumBufBytes / sizeof(PORTNAMES);
        const TEMPPORTNAME *pPort = static_cast<const TEMPPORTNAME *>(pBuf);
        // The walk also ends once the text is full, since further entries could not be shown.
        for (ULONG i = 0; i < cShown && !PdTextFull(&text); ++i, ++pPort) {
            // The string AnswerText returns is a temporary that lives until the end of this
            // statement, so c_str() is valid during the append but must not be kept.
            PdTextAppend(&text, "pszPortName = %s\n",
                         AnswerText(pPort->tempPortName.pszPortName, pBuf, kEnumBufBytes).c_str());
            PdTextAppend(&text, "pszPortDesc = %s\n",
                         AnswerText(pPort->tempPortName.pszPortDesc, pBuf, kEnumBufBytes).c_str());
        }
    } else {
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
        const RcText *pRow = nullptr;
        // pRow stays null when no row matches, which selects the numeric line below.
        for (const RcText &row : kEnumRcs)
            if (row.rc == rc)
                pRow = &row;
        if (pRow != nullptr)
            PdTextAppend(&text, "%s", pRow->pszLine);
        else
            PdTextAppend(&text, "rc=%ld{INVALID RETURN CODE}\n", PdLong(rc));
        PdTextAppend(&text, "cbBuf = %ld\n", PdLong(cbBuf));
        PdTextAppend(&text, "ulReturned = %ld\n", PdLong(ulReturned));
        PdTextAppend(&text, "ulTotal = %ld\n", PdLong(ulTotal));
        PdTextAppend(&text, "cbNeeded = %ld\n", PdLong(cbNeeded));
    }
    PdShowText(&text, "SplPdEnumPort results");
    // Each path after a successful allocation comes through here. An early return added above
    // would have to free the block itself.
    DosFreeMem(pBuf);
}

// ---------------------------------------------------------------------------
// Port icon.

void InitPortIcon(HWND hwnd) {
    ShowHab(hwnd, DID_PDICON_HAB);
    WinSetDlgItemText(hwnd, DID_PDICON_DLLPATH, vszDllPath);
}

// Follows the same read, bind, call and show order as RunEnumPort, but the answer is a single
// number, so no buffer is needed.
void RunPortIcon(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHab(hwnd, DID_PDICON_HAB);
    PdReadText(hwnd, DID_PDICON_DLLPATH, PD_FIELD_CHARS, vszDllPath);
    PdBind(&text, PD_LOAD_BOXED, vszDllPath, "SPLPDGETPORTICON", pfnSplPdGetPortIcon);
    if (pfnSplPdGetPortIcon == nullptr)
        return;
    ULONG idIcon = 0;
    ULONG rc = pfnSplPdGetPortIcon(vhab, &idIcon);
    PdTextRestart(&text);
    PdTextAppend(&text, "rc = %ld\n", PdLong(rc));
    // Here rc is an answer and not an error code: 0 means no icon, 1 means there is one, and any
    // other value is reported as invalid. idIcon is printed for 1 alone.
    if (rc == 0) {
        PdTextAppend(&text, "No Icon available for this port driver\n");
    } else if (rc == 1) {
        PdTextAppend(&text, "Icon is available\n");
        PdTextAppend(&text, "ID of the Icon = %ld\n", PdLong(idIcon));
    } else {
        PdTextAppend(&text, "rc = %ld {INVALID RETURN CODE}\n", PdLong(rc));
    }
    PdShowText(&text, "SplPdGetPortIcon results");
}

// ---------------------------------------------------------------------------
// Install, remove, set and remote set: one row per test.

enum class PortCall { Install, Remove, Set, RemoteSet };

// A row holds what differs between the four tests, so InitPortTest and RunPortTest can serve them
// all. A new kind of call needs a PortCall value, a row, a case in both switches and a dialog
// procedure.
struct PortTest {
    PortCall call;
    // These are control ids in the test's own dialog template, and the rows fill them by position.
    // All four are long, so two swapped ids would still compile.
    long idHab, idComputer, idPort, idPath; // idComputer 0: no computer field
    const char *pszEntry;
    const char *pszTitle;
};

// The 0 stands in the idComputer place: only the remote test has that field.
const PortTest kInstall = {PortCall::Install, DID_PDINSTALL_HAB, 0, DID_PDINSTALL_PORTNAME, DID_PDINSTALL_DLLPATH,
                           "SPLPDINSTALLPORT", "SplPdInstallPort results"};
const PortTest kRemove = {PortCall::Remove, DID_PDREMOVE_HAB, 0, DID_PDREMOVE_PORTNAME, DID_PDREMOVE_DLLPATH,
                          "SPLPDREMOVEPORT", "SplPdRemovePort results"};
const PortTest kSetPort = {PortCall::Set, DID_PDSETPORT_HAB, 0, DID_PDSETPORT_PORTNAME, DID_PDSETPORT_DLLPATH,
                           "SPLPDSETPORT", "SplPdSetPort results"};
const PortTest kRemoteSet = {PortCall::RemoteSet, DID_PDREMOTE_HAB, DID_PDREMOTE_COMPUTER, DID_PDREMOTE_PORTNAME,
                             DID_PDREMOTE_DLLPATH, "SPLPDREMOTESETPORT", "SplPdRemoteSetPort results"};

void InitPortTest(HWND hwnd, const PortTest &t) {
    ShowHab(hwnd, t.idHab);
    // The guard keeps the id 0 of the three local tests from being used as a control.
    if (t.idComputer != 0)
        WinSetDlgItemText(hwnd, t.idComputer, vszComputerName);
    WinSetDlgItemText(hwnd, t.idPort, vszPortName);
    WinSetDlgItemText(hwnd, t.idPath, vszDllPath);
}

// Binds the test's entry point; answers whether it can be called.
BOOL BindPortTest(PPDTEXT pText, const PortTest &t) {
    // Each entry point has its own typed pointer, so a switch picks the one to bind. The pointer
    // is tested afterwards because it is what RunPortTest calls through.
    switch (t.call) {
    case PortCall::Install:
        PdBind(pText, PD_LOAD_BOXED, vszDllPath, t.pszEntry, pfnSplPdInstallPort);
        return pfnSplPdInstallPort != nullptr;
    case PortCall::Remove:
        PdBind(pText, PD_LOAD_BOXED, vszDllPath, t.pszEntry, pfnSplPdRemovePort);
        return pfnSplPdRemovePort != nullptr;
    case PortCall::Set:
        PdBind(pText, PD_LOAD_BOXED, vszDllPath, t.pszEntry, pfnSplPdSetPort);
        return pfnSplPdSetPort != nullptr;
    case PortCall::RemoteSet:
        PdBind(pText, PD_LOAD_BOXED, vszDllPath, t.pszEntry, pfnSplPdRemoteSetPort);
        return pfnSplPdRemoteSetPort != nullptr;
    }
    // Reached only if call holds a value outside the enumeration.
    return FALSE;
}

// BindPortTest and the switch below must choose the same pointer for a given t.call, since the
// null test made in the first is what the second relies on.
void RunPortTest(HWND hwnd, const PortTest &t) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHab(hwnd, t.idHab);
    if (t.idComputer != 0)
        PdReadText(hwnd, t.idComputer, PD_FIELD_CHARS, vszComputerName);
    PdReadText(hwnd, t.idPort, PD_FIELD_CHARS, vszPortName);
    PdReadText(hwnd, t.idPath, PD_FIELD_CHARS, vszDllPath);
    if (!BindPortTest(&text, t))
        return;

    // Only the Set and RemoteSet calls receive its address, and only they print it. It starts at
    // 0, so a driver that leaves it alone gives "flModified = 0".
    ULONG flModified = 0;
    ULONG rc = 0;
    switch (t.call) {
    case PortCall::Install:
        rc = pfnSplPdInstallPort(vhab, vszPortName);
        break;
    case PortCall::Remove:
        rc = pfnSplPdRemovePort(vhab, vszPortName);
        break;
    case PortCall::Set:
        rc = pfnSplPdSetPort(vhab, vszPortName, &flModified);
        break;
    case PortCall::RemoteSet:
        rc = pfnSplPdRemoteSetPort(vhab, vszComputerName, vszPortName, &flModified);
        break;
    }

    PdTextRestart(&text);
    PdTextAppend(&text, "rc = %ld\n", PdLong(rc));
    if (rc == NO_ERROR) {
        PdTextAppend(&text, "CALL SUCCESSFULL\n");
    } else {
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
        ExplainPortCall(&text, rc);
    }
    PdTextAppend(&text, "hab = %ld\n", static_cast<long>(vhab));
    if (t.call == PortCall::RemoteSet)
        PdTextAppend(&text, "ComputerName = %s\n", vszComputerName);
    // The success wording needs both rc == NO_ERROR and the matching call. A failed install, or a
    // set with any result, falls through to the plain name.
    if (rc == NO_ERROR && t.call == PortCall::Install)
        PdTextAppend(&text, "pszPortName = %s installed successfully\n", vszPortName);
    else if (rc == NO_ERROR && t.call == PortCall::Remove)
        PdTextAppend(&text, "pszPortName = %s removed successfully\n", vszPortName);
    else
        PdTextAppend(&text, "pszPortName = %s\n", vszPortName);
    if (t.call == PortCall::Set || t.call == PortCall::RemoteSet)
        PdTextAppend(&text, "flModified = %d\n", static_cast<int>(flModified));
    PdShowText(&text, t.pszTitle);
}

// ---------------------------------------------------------------------------
// Port configuration, on the install dialog's template.

constexpr char kConfigTitle[] = "SplPdGetPortConfig Dialog";

// Because the template is shared, the title is replaced here, and the DLLPATH field carries
// vszPortDriverName instead of the vszDllPath used by the install test.
void InitPortConfig(HWND hwnd) {
    WinSetDlgItemText(hwnd, FID_TITLEBAR, kConfigTitle);
    ShowHab(hwnd, DID_PDINSTALL_HAB);
    WinSetDlgItemText(hwnd, DID_PDINSTALL_PORTNAME, vszPortName);
    WinSetDlgItemText(hwnd, DID_PDINSTALL_DLLPATH, vszPortDriverName);
}

void RunPortConfig(HWND hwnd) {
    char szText[PD_CONFIG_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    ReadHab(hwnd, DID_PDINSTALL_HAB);
    PdReadText(hwnd, DID_PDINSTALL_PORTNAME, PD_FIELD_CHARS, vszPortName);
    // The limit is NAME_CHARS, unlike the PD_FIELD_CHARS of the other fields, because the target
    // is a different variable.
    PdReadText(hwnd, DID_PDINSTALL_DLLPATH, NAME_CHARS, vszPortDriverName);
    // The first failure box of the binding ends the test.
    if (PdBind(&text, PD_LOAD_BOXED, vszPortDriverName, "SPLPDGETPORTCONFIG", pfnSplPdGetPortConfig, TRUE) != 0 ||
        pfnSplPdGetPortConfig == nullptr)
        return;

    // Zero-filled, so that items the driver counts but did not write read
    // as empty.
    char *pBuf = static_cast<char *>(calloc(1, kConfigBufBytes));
    if (pBuf == nullptr)
        return;
    // The count goes in as the buffer's size and is passed by address, so the cbOutBuf line prints
    // whatever the driver left in it.
    ULONG cbBuf = kConfigBufBytes;
    ULONG rc = pfnSplPdGetPortConfig(vhab, vszPortName, 0, nullptr, pBuf, &cbBuf);

    PdTextRestart(&text);
    PdTextAppend(&text, "rc = %ld\n", PdLong(rc));
    if (rc == NO_ERROR) {
        const CONFIGINFOLIST *pList = reinterpret_cast<const CONFIGINFOLIST *>(pBuf);
        PdTextAppend(&text, "CALL SUCCESSFULL\n");
        PdTextAppend(&text, "hab = %ld\n", static_cast<long>(vhab));
        PdTextAppend(&text, "pszPortName = %s Configuration retrieved\n", vszPortName);
        PdTextAppend(&text, "cbOutBuf = %d\n", static_cast<int>(cbBuf));
        // This prints the driver's own count, before the cap below is applied.
        PdTextAppend(&text, "ConfigInfoList.ulItems = %d\n", static_cast<int>(pList->ulItems));
        PdTextAppend(&text, "KeyNames = ");
        // No more items than the buffer holds, whatever count came back.
        ULONG cItems = pList->ulItems;
        // The list header comes off before dividing. If PortConfig began at offset 4 and a
        // CONFIGINFO took 32 bytes, 65532 / 32 would allow 2047 whole items.
        const ULONG cFit = (kConfigBufBytes - offsetof(CONFIGINFOLIST, PortConfig)) / sizeof(CONFIGINFO);
        if (cItems > cFit)
            cItems = cFit;
        for (ULONG i = 0; i < cItems && !PdTextFull(&text); ++i) {
            // An item left zero-filled has a null key name, which AnswerText turns into "(Null)".
            PdTextAppend(&text, "%s,", AnswerText(pList->PortConfig[i].pszKeyName, pBuf, kConfigBufBytes).c_str());
            if (i % 5 == 0)
                PdTextAppend(&text, "\n");
        }
    } else {
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
        ExplainPortCall(&text, rc);
        PdTextAppend(&text, "hab = %ld\n", static_cast<long>(vhab));
        PdTextAppend(&text, "pszPortName = %s\n", vszPortName);
    }
    PdShowText(&text, "SplPdGetPortConfig results");
    // The names were copied into the text while the buffer was alive, so nothing refers to it any
    // more.
    free(pBuf);
}

} // namespace

// The dialog procedures hold no logic of their own: they give PdDialog the OK button's id, the
// function that fills the fields and the one that runs the test.
MRESULT EXPENTRY SplPdEnumPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(hwnd, msg, mp1, mp2, DID_PDENUM_OK, InitEnumPort, RunEnumPort);
}

MRESULT EXPENTRY SplPdGetPortIcon_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(hwnd, msg, mp1, mp2, DID_PDICON_OK, InitPortIcon, RunPortIcon);
}

// The lambdas tie the shared functions to one row. They capture nothing, as kInstall has namespace
// scope, so they can convert to plain function pointers.
MRESULT EXPENTRY SplPdInstallPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDINSTALL_OK, [](HWND h) { InitPortTest(h, kInstall); },
        [](HWND h) { RunPortTest(h, kInstall); });
}

MRESULT EXPENTRY SplPdRemovePort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDREMOVE_OK, [](HWND h) { InitPortTest(h, kRemove); },
        [](HWND h) { RunPortTest(h, kRemove); });
}

MRESULT EXPENTRY SplPdSetPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDSETPORT_OK, [](HWND h) { InitPortTest(h, kSetPort); },
        [](HWND h) { RunPortTest(h, kSetPort); });
}

// The row in both lambdas and the OK id have to belong to the same template, or the fields would
// be looked up by ids the dialog does not have.
MRESULT EXPENTRY SplPdRemoteSetPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(
        hwnd, msg, mp1, mp2, DID_PDREMOTE_OK, [](HWND h) { InitPortTest(h, kRemoteSet); },
        [](HWND h) { RunPortTest(h, kRemoteSet); });
}

// The OK id is the install dialog's, since this test runs on that template.
MRESULT EXPENTRY SplPdGetPortConfig_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdDialog(hwnd, msg, mp1, mp2, DID_PDINSTALL_OK, InitPortConfig, RunPortConfig);
}
