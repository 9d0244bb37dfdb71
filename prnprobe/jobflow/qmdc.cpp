// The queue-manager and device-context job flow: the open dialog (4500),
// the job-step dialogs (8302, 8309, 8315, 8320) and the three calls
// without a dialog (initialise, enable, disable).
#include "jobflow/jobflow.h"
#include "jobflow/jobflow_ids.h"
#include "privspl/binding.h"
#include "shell/helpers.h"
#include "shell/prnprobe.h"

#include <calyx/bidi.h>

#include <cstdio>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------
// Carried-over state.

HSPL vhspl = 0;
// Set by DevOpenDC in CompleteQmDcOpen. RunStep passes this variable itself to the 12001 to 12009
// calls, and InitSplQM only shows it as text.
HDC vhdc = 0;
// The text offered again by the next spooler step. A SplQmOpen writes the new handle here in
// decimal, and OkSplQM replaces it with what the field holds, so a typed handle carries over to
// later steps.
char szHandleGlobal[HANDLE_TEXT] = "";
ULONG ulHandleGlobal = 0;
// The file-handle text is shared with the PrtAbortDoc and PrtNewPage
// dialogs of the BIDI job stream, which may define it themselves.
__attribute__((weak)) char szFileHandle[HANDLE_TEXT] = "";
// Starting title for commands 452 and 12001. OkSplQM overwrites it with the typed one, which the
// next of these dialogs then proposes.
char vszDocName[260] = "SplQm test document title";
// One length shared by the write steps, which send this many bytes, and the job-id steps, which
// take it as the size of their answer buffer. A value typed for one is the proposal for the other.
ULONG ulWritelen = 1024;
char szLengthGlobal[HANDLE_TEXT] = "";

namespace {

// Copies a text, cut to the destination.
void CopyText(char *dst, size_t cb, const char *src) {
    // cb counts the terminating zero and must be at least 1, since cb - 1 would wrap for 0. A
    // 40-byte destination keeps 39 characters. The source is scanned no further than that, so a
    // longer text is simply cut.
    size_t n = strnlen(src, cb - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// The last error of the application's anchor block.
ERRORID LastError() { return WinGetLastError(static_cast<HAB>(-1)); }

// ---------------------------------------------------------------------------
// 4500: the open dialog.

// The text fields of the open record, one row each: the control, its
// limit at initialisation and the DEVOPENSTRUC member its text goes to on
// OK (null: the field goes to a shared name instead).
struct OpenField {
    ULONG id;
    USHORT limit;
    // CompleteQmDcOpen applies this pointer without testing it, so a row added to kOpenFields has
    // to name a member. Fields that go to a global belong in kNameFields.
    PSZ DEVOPENSTRUC::*member;
};

const OpenField kOpenFields[] = {
    {DID_QO_DATATYPE, 260, &DEVOPENSTRUC::pszDataType},
    {DID_QO_COMMENT, 260, &DEVOPENSTRUC::pszComment},
    {DID_QO_QPROC, 260, &DEVOPENSTRUC::pszQueueProcName},
    {DID_QO_QPROCPARMS, 260, &DEVOPENSTRUC::pszQueueProcParams},
    {DID_QO_SPLPARMS, 260, &DEVOPENSTRUC::pszSpoolerParams},
    {DID_QO_NETPARMS, 260, &DEVOPENSTRUC::pszNetworkParams},
};

// The shared names of the open: control, limit, the global it fills.
struct NameField {
    ULONG id;
    USHORT limit;
    // CompleteQmDcOpen reads up to NAME_CHARS bytes into it, so the array named here must be at
    // least that large.
    char *global;
};

const NameField kNameFields[] = {
    {DID_QO_LOGADDR, 260, vszQueueName},
    {DID_QO_DRIVER, 260, vszDriverName},
    {DID_QO_DEVNAME, 260, vszPrntDevName},
};

constexpr USHORT kDcTypeLimit = 10;

void SetLimit(HWND hwnd, ULONG id, USHORT limit) {
    WinSendDlgItemMsg(hwnd, id, EM_SETTEXTLIMIT, MPFROMSHORT(limit), MPVOID);
}

// A copy of a queue's driver data (cb bytes, of which avail lie inside the
// answer), held from now on; without one the empty record is held, so that
// the open has a record to carry the device name.
void HoldQueueDrivData(const DRIVDATA *pdd, ULONG avail, const DRIVDATA &empty) {
    // src points either into the caller's query buffer or at its empty record. Both belong to the
    // caller and need to live only until the copy below is made.
    const DRIVDATA *src = pdd != nullptr ? pdd : &empty;
    ULONG cb = pdd != nullptr ? static_cast<ULONG>(pdd->cb) : sizeof(DRIVDATA);
    if (pdd == nullptr)
        avail = sizeof(DRIVDATA);
    PDRIVDATA copy = nullptr;
    ULONG cbAlloc = 0;
    // The old record goes before the new one is allocated. If the allocation fails, none is held,
    // and a record left from another queue cannot be mistaken for this queue's.
    HoldDrivData(nullptr, 0);
    if (AllocDrivData(cb, &copy, &cbAlloc) != NO_ERROR)
        return; // pDrivData stays null
    // The block is sized by cb, but only bytes that lie inside the answer are copied. With cb 1000
    // and avail 600, the first 600 bytes come from the queue and the other 400 keep the zeros of
    // the allocation.
    memcpy(copy, src, cb < avail ? cb : avail);
    HoldDrivData(copy, cbAlloc);
}

// Fills the dialog from one level 3 query of the queue and makes a copy of its driver data the
// held record. That happens on opening, so OK finds the record ready in pDrivData.
void InitQmDcOpen(HWND hwnd) {
    numlines = 0;
    DRIVDATA drivEmpty{};
    drivEmpty.cb = sizeof(DRIVDATA);
    DEVOPENSTRUC dos{};
    // Starting with the empty record keeps dos.pdriv non-null, because the device name is read
    // through it below even when the queue has no driver data.
    dos.pdriv = &drivEmpty;

    constexpr ULONG cbBuf = 8192;
    PVOID pBuf = nullptr;
    if (DosAllocMem(&pBuf, cbBuf, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
        pBuf = nullptr;

    // The logical address is only proposed here: the queue name is taken
    // from the field on OK, so a cancelled open leaves it as typed.
    char szAddress[NAME_CHARS];
    if (vszComputerName[0] == '\0') {
        CopyText(szAddress, sizeof szAddress, vszNameEntry);
    } else {
        // With a computer name the address is that name, a backslash and the queue name: SERVER
        // and QUEUE1 give SERVER\QUEUE1. Without one it is the queue name alone.
        std::string address = std::string(vszComputerName) + "\\" + vszNameEntry;
        CopyText(szAddress, sizeof szAddress, address.c_str());
    }

    ULONG cbNeeded = 0;
    // If the allocation failed, the query gets a null buffer of size 0. The code below reads pBuf
    // on NO_ERROR, so it relies on such a call returning an error.
    APIRET rc = SplQueryQueue(vszComputerName, vszNameEntry, 3, pBuf, pBuf ? cbBuf : 0, &cbNeeded);
    if (rc != NO_ERROR) {
        char szRc[16];
        snprintf(szRc, sizeof szRc, "%u", rc);
        ErrorMessage(hwnd, IDS_QUERYQUEUE_FAILED, szRc);
        if (pBuf)
            DosFreeMem(pBuf);
        // Leaving here skips the limits, the proposed texts and the held record, which stays
        // whatever an earlier open left. The dialog remains up, and CompleteQmDcOpen copes with a
        // missing record.
        return;
    }
    PPRQINFO3 pq = static_cast<PPRQINFO3>(pBuf);
    const char *base = static_cast<const char *>(pBuf);
    // Names and driver data of the answer lie inside the buffer.
    auto inside = [&](const void *p) {
        // Tests only where p starts, not how far its data runs, which is why the driver data gets
        // a further test that its header fits.
        return p != nullptr && static_cast<const char *>(p) >= base && static_cast<const char *>(p) < base + cbBuf;
    };
    if (inside(pq->pszDriverName)) {
        // The name is cut at its first dot, inside the query buffer, so DRIVER.DEVICE is shown as
        // DRIVER. A name without a dot stays whole.
        char *dot = strchr(pq->pszDriverName, '.');
        if (dot)
            *dot = '\0';
        dos.pszDriverName = pq->pszDriverName;
    }
    ULONG avail = 0;
    if (inside(pq->pDriverData) &&
        reinterpret_cast<const char *>(pq->pDriverData) + DRIVDATA_HEADER_SIZE <= base + cbBuf) {
        dos.pdriv = pq->pDriverData;
        // The bytes from the start of the record to the end of the buffer. A record at offset 8000
        // of the 8192 has 192 available, whatever its cb claims.
        avail = static_cast<ULONG>(base + cbBuf - reinterpret_cast<const char *>(pq->pDriverData));
    }

    for (const NameField &f : kNameFields)
        SetLimit(hwnd, f.id, f.limit);
    for (const OpenField &f : kOpenFields)
        SetLimit(hwnd, f.id, f.limit);
    SetLimit(hwnd, DID_QO_DCTYPE, kDcTypeLimit);
    WinSetDlgItemText(hwnd, DID_QO_DCTYPE, "2");
    WinSetDlgItemText(hwnd, DID_QO_DATATYPE, "VX_Q_RAW");
    WinSetDlgItemText(hwnd, DID_QO_LOGADDR, szAddress);
    WinSetDlgItemText(hwnd, DID_QO_DRIVER, dos.pszDriverName ? dos.pszDriverName : "");
    char szDevice[33];
    // The precision stops the read after 32 characters even if the name has no terminating zero,
    // and the 33rd byte of szDevice takes the one snprintf adds.
    snprintf(szDevice, sizeof szDevice, "%.32s", dos.pdriv->szDeviceName);
    WinSetDlgItemText(hwnd, DID_QO_DEVNAME, szDevice);

    // A record whose cb leaves the answer, or is not positive, is taken as
    // far as the answer holds it.
    HoldQueueDrivData(dos.pdriv != &drivEmpty ? dos.pdriv : nullptr, avail, drivEmpty);
    // dos, its driver name and its record point into this buffer, so it can be released only once
    // the fields are set and the record has been copied.
    DosFreeMem(pBuf);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_QO_LOGADDR));
}

// Gathers the fields into an open record and passes it to the call that ulIndex selects. The
// resulting handle stays in vhspl or vhdc for the job steps.
void CompleteQmDcOpen(HWND hwnd) {
    PDEVOPENSTRUC pdos = nullptr;
    if (DosAllocMem(reinterpret_cast<PPVOID>(&pdos), sizeof(DEVOPENSTRUC), PAG_COMMIT | PAG_READ | PAG_WRITE) !=
        NO_ERROR)
        pdos = nullptr;
    DEVOPENSTRUC local{};
    // If the allocation fails, the structure on the stack takes its place, so the open is still
    // attempted. Only the allocated one is freed at the end.
    DEVOPENSTRUC &dos = pdos ? *pdos : local;

    // OK with no record held (the queue query failed and no open before it
    // succeeded): an empty record of this open carries the device name; it
    // is not held, so the driver-data tests still find none.
    DRIVDATA drivEmpty{};
    drivEmpty.cb = sizeof(DRIVDATA);
    PDRIVDATA pdriv = pDrivData != nullptr ? pDrivData : &drivEmpty;
    dos.pdriv = pdriv;

    // The record stores pointers into these rows, not copies, so the array must stay in scope
    // until the open call has returned.
    char szFields[sizeof kOpenFields / sizeof kOpenFields[0]][OPEN_FIELD_TEXT];
    for (size_t i = 0; i < sizeof kOpenFields / sizeof kOpenFields[0]; ++i) {
        WinQueryDlgItemText(hwnd, kOpenFields[i].id, OPEN_FIELD_TEXT, szFields[i]);
        dos.*kOpenFields[i].member = szFields[i];
    }
    // These texts go straight into the shared globals, and the record points at the globals
    // themselves. This is where a new queue, driver or device name takes effect, even if the open
    // then fails.
    for (const NameField &f : kNameFields)
        WinQueryDlgItemText(hwnd, f.id, NAME_CHARS, f.global);
    dos.pszLogAddress = vszQueueName;
    dos.pszDriverName = vszDriverName;
    // A device name longer than the record's 31 characters is cut.
    SetDeviceName(pdriv, vszPrntDevName);

    // Command 451 opens the spooler, and any other command that uses this dialog opens a device
    // context. The count of 9 passed to both calls equals the members filled above: six from
    // kOpenFields, plus pdriv, pszLogAddress and pszDriverName.
    if (ulIndex == 451) {
        vhspl = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dos));
        // Read straight after the call, before logging or closing the dialog can make another call
        // that changes it.
        ERRORID err = LastError();
        LogPrintf("SplQmOpen hSpl=%lX, WinGetLastError=%lX", static_cast<unsigned long>(vhspl),
                  static_cast<unsigned long>(err));
        // Kept as decimal text because the job steps take their handle from an editable field:
        // InitSplQM proposes this text and OkSplQM parses it.
        snprintf(szHandleGlobal, sizeof szHandleGlobal, "%d", static_cast<int>(vhspl));
    } else {
        char szType[10];
        WinQueryDlgItemText(hwnd, DID_QO_DCTYPE, sizeof szType, szType);
        LONG lType = static_cast<LONG>(ReadNumber(szType));
        vhdc = DevOpenDC(static_cast<HAB>(-1), lType, "*", 9, reinterpret_cast<PDEVOPENDATA>(&dos), 0);
        ERRORID err = LastError();
        LogPrintf("DevOpenDC hdc=%lX WinGetLastError=%lX DCType=%d", static_cast<unsigned long>(vhdc),
                  static_cast<unsigned long>(err), static_cast<int>(lType));
    }
    if (pdos)
        DosFreeMem(pdos);
    WinDismissDlg(hwnd, TRUE);
    LogPublish();
}

// ---------------------------------------------------------------------------
// The job steps.

enum class HandleGroup { File, Dc, Spooler };

// Decides the label and proposed handle in InitSplQM and, in OkSplQM, which text the field is read
// into. A command not listed counts as a spooler step, so a new file or device-context command has
// to be added here.
HandleGroup GroupOf(ULONG id) {
    switch (id) {
    case 8326:
    case 8327:
    case 8328:
        return HandleGroup::File;
    case 12001:
    case 12003:
    case 12004:
    case 12005:
    case 12006:
    case 12007:
    case 12009:
        return HandleGroup::Dc;
    default:
        return HandleGroup::Spooler;
    }
}

// For 457, 8328 and 12006 the length is the number of bytes to send; for 459 and 12009 it is the
// size of the buffer for the answer. Other commands leave ulWritelen as it was.
bool TakesLength(ULONG id) { return id == 457 || id == 8328 || id == 12006 || id == 459 || id == 12009; }
bool TakesDocName(ULONG id) { return id == 452 || id == 12001; }

bool TakesPage(ULONG id) { return id == 458; }

// The fields of the job-step dialogs: control, limit, and which commands'
// dialogs have it.
struct StepField {
    ULONG id;
    USHORT limit;
    // Called with the command in ulIndex, so that a limit is sent only to a control the dialog
    // has.
    bool (*present)(ULONG idCommand);
};

bool Always(ULONG) { return true; }

const StepField kStepFields[] = {
    {DID_QM_HANDLE, HANDLE_TEXT - 1, Always},
    {DID_QM_DOCNAME, 260, TakesDocName},
    {DID_QM_PAGE, 10, TakesPage},
    {DID_QM_LENGTH, 260, TakesLength},
};

// Prepares the dialog shared by the job steps. The command in ulIndex decides which fields are
// filled, and the values proposed are those left by the last open or step.
void InitSplQM(HWND hwnd) {
    numlines = 0;
    for (const StepField &f : kStepFields)
        if (f.present(ulIndex))
            SetLimit(hwnd, f.id, f.limit);

    HandleGroup g = GroupOf(ulIndex);
    USHORT ids = g == HandleGroup::File ? IDS_FILE_HANDLE : g == HandleGroup::Dc ? IDS_DC_HANDLE : IDS_SPOOLER_HANDLE;
    char szLabel[STRING_CHARS];
    WinLoadString(vhab, NULLHANDLE, ids, STRING_CHARS, szLabel);
    WinSetDlgItemText(hwnd, DID_QM_HANDLE_LABEL, szLabel);
    if (g == HandleGroup::File) {
        WinSetDlgItemText(hwnd, DID_QM_HANDLE, szFileHandle);
    } else if (g == HandleGroup::Dc) {
        char szHdc[HANDLE_TEXT];
        // A device context is shown in hexadecimal and taken fresh from vhdc each time, while the
        // file and spooler groups show the text last kept.
        snprintf(szHdc, sizeof szHdc, "%lX", static_cast<unsigned long>(vhdc));
        WinSetDlgItemText(hwnd, DID_QM_HANDLE, szHdc);
    } else {
        WinSetDlgItemText(hwnd, DID_QM_HANDLE, szHandleGlobal);
    }
    if (TakesDocName(ulIndex))
        WinSetDlgItemText(hwnd, DID_QM_DOCNAME, vszDocName);
    if (TakesLength(ulIndex)) {
        // The same decimal form as the lines show (a typed -1 reads -1).
        snprintf(szLengthGlobal, sizeof szLengthGlobal, "%d", static_cast<int>(ulWritelen));
        WinSetDlgItemText(hwnd, DID_QM_LENGTH, szLengthGlobal);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_QM_HANDLE));
}

// "[error line]": a false result is followed by the last error.
void ErrorLine(ULONG result) {
    if (result == 0)
        LogPrintf("WinGetLastError = %lX", static_cast<unsigned long>(LastError()));
}

// The largest data or job buffer allocated: a larger length is reported
// as an allocation failure (ERROR_NOT_ENOUGH_MEMORY) rather than filling
// gigabytes, and the call is made with a null buffer as for any failure.
constexpr ULONG kMaxBuffer = 256UL * 1024 * 1024;

// The data buffer: ulWritelen bytes of the length's last digit.
PBYTE DataBuffer(const char *failFormat) {
    PVOID p = nullptr;
    // The limit is tested first and the length is unsigned, so a typed -1 becomes 4294967295,
    // exceeds 268435456 and is refused without an allocation. The log line prints it as -1 again.
    APIRET rc = ulWritelen > kMaxBuffer ? ERROR_NOT_ENOUGH_MEMORY
                                        : DosAllocMem(&p, ulWritelen, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != NO_ERROR) {
        // failFormat must take a long and then an int, as the two arguments are passed in that
        // order.
        LogPrintf(failFormat, static_cast<long>(rc), static_cast<int>(ulWritelen));
        return nullptr;
    }
    // The default length of 1024 ends in 4, so the buffer is filled with the character 4. The
    // output of a write then hints at the length that was sent.
    memset(p, '0' + static_cast<int>(ulWritelen % 10), ulWritelen);
    return static_cast<PBYTE>(p);
}

// The job buffer: ulWritelen zero-filled bytes; the allocation always
// holds a whole QMJOBINFO, so the job lines read inside it.
PBYTE JobBuffer() {
    PVOID p = nullptr;
    // Zero is refused explicitly, because the rounding up below would otherwise turn it into a
    // valid allocation. A length of 10 gets a block of sizeof(QMJOBINFO), although the call is
    // still told 10.
    APIRET rc = ulWritelen == 0            ? ERROR_INVALID_PARAMETER
                : ulWritelen > kMaxBuffer ? ERROR_NOT_ENOUGH_MEMORY
                                          : DosAllocMem(&p, ulWritelen < sizeof(QMJOBINFO) ? sizeof(QMJOBINFO) : ulWritelen,
                                              PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != NO_ERROR) {
        LogPrintf("GetJobID DosAllocMem failed rc=%ld cbBuf=%d", static_cast<long>(rc), static_cast<int>(ulWritelen));
        return nullptr;
    }
    return static_cast<PBYTE>(p);
}

// Called whatever the job-id call returned. If the call wrote nothing, the zero-filled buffer
// gives job 0 and both names as null.
void JobLines(const PBYTE pBuf) {
    if (pBuf == nullptr)
        return;
    QMJOBINFO info;
    memcpy(&info, pBuf, sizeof info);
    LogPrintf("  ulJobID=%d, pszQueueName=%lX, pszComputerName=%lX", static_cast<int>(info.ulJobID),
              reinterpret_cast<unsigned long>(info.pszQueueName),
              reinterpret_cast<unsigned long>(info.pszComputerName));
    // The names are read only where they lie inside the buffer.
    auto name = [&](PSZ psz) -> std::string {
        if (psz == nullptr)
            return "null";
        PBYTE p = reinterpret_cast<PBYTE>(psz);
        // Must work out the same size as JobBuffer, and from the same ulWritelen, or the bounds
        // test below would not match the block.
        ULONG cbAlloc = ulWritelen < sizeof(QMJOBINFO) ? sizeof(QMJOBINFO) : ulWritelen;
        if (p < pBuf || p >= pBuf + cbAlloc)
            return "(outside the buffer)";
        // The scan is limited to the bytes left in the block, so a name without a terminating zero
        // ends at the edge of the buffer.
        return std::string(psz, strnlen(psz, static_cast<size_t>(pBuf + cbAlloc - p)));
    };
    LogPrintf("  QueueName=%s, ComputerName=%s", name(info.pszQueueName).c_str(), name(info.pszComputerName).c_str());
}

// Makes the one call that ulIndex selects and logs its result. Spooler commands use hspl, Prt
// commands use hFile and the 12001 to 12009 commands use vhdc. An unknown command does nothing.
void RunStep(HWND hwnd, HSPL hspl, HFILE hFile) {
    // Set only by the cases that need a buffer and freed once after the switch, so a case must
    // leave by break and not by return.
    PBYTE pData = nullptr;
    unsigned long hdc = static_cast<unsigned long>(vhdc);
    switch (ulIndex) {
    case 452: {
        BOOL f = SplQmStartDoc(hspl, vszDocName);
        LogPrintf("SplQmStartDoc fSuccess = %d", static_cast<int>(f));
        ErrorLine(f);
        break;
    }
    case 453: {
        ULONG r = SplQmEndDoc(hspl);
        LogPrintf("SplQmEndDoc fSuccess = %d", static_cast<int>(r));
        ErrorLine(r);
        break;
    }
    case 454: {
        BOOL f = SplQmAbortDoc(hspl);
        LogPrintf("SplQmAbortDoc fSuccess = %d", static_cast<int>(f));
        ErrorLine(f);
        break;
    }
    case 455: {
        BOOL f = SplQmAbort(hspl);
        LogPrintf("SplQmAbort fSuccess = %d", static_cast<int>(f));
        ErrorLine(f);
        break;
    }
    case 456: {
        BOOL f = SplQmClose(hspl);
        LogPrintf("SplQmClose fSuccess = %d", static_cast<int>(f));
        ErrorLine(f);
        break;
    }
    case 457: {
        pData = DataBuffer("SPLQmWrite DosAllocMem failed rc=%ld cbBuf=%d");
        BOOL f = SplQmWrite(hspl, static_cast<LONG>(ulWritelen), pData);
        ERRORID e = LastError();
        LogPrintf("SplQmWrite fSuccess=%d LastError=%lX ulWritelen=%d", static_cast<int>(f),
                  static_cast<unsigned long>(e), static_cast<int>(ulWritelen));
        break;
    }
    case 458: {
        char szPage[128];
        // The page number has no shared variable and is read from the field here, so the dialog
        // must still be open while the step runs.
        WinQueryDlgItemText(hwnd, DID_QM_PAGE, sizeof szPage, szPage);
        ULONG ulPage = static_cast<ULONG>(ReadNumber(szPage));
        BOOL f = MySplQmNewPage(hspl, ulPage);
        LogPrintf("SplQmNewPage fSuccess = %d", static_cast<int>(f));
        ErrorLine(f);
        break;
    }
    case 459: {
        pData = JobBuffer();
        ULONG cbNeeded = 0;
        ULONG r = MySplQmGetJobID(hspl, 0, pData, ulWritelen, &cbNeeded);
        LogPrintf("SplQmGetJobID Return Code=%d cbNeeded=%d pBuf=%lX", static_cast<int>(r),
                  static_cast<int>(cbNeeded), reinterpret_cast<unsigned long>(pData));
        JobLines(pData);
        break;
    }
    case 12001: {
        // The length leaves out the terminating zero: the default title is passed as 25 bytes.
        LONG f = DevEscape(vhdc, DEVESC_STARTDOC, static_cast<LONG>(strlen(vszDocName)),
                           reinterpret_cast<PBYTE>(vszDocName), nullptr, nullptr);
        ERRORID e = LastError();
        LogPrintf("DEVESC_STARTDOC fSuccess=%d LastError=%lX hDC=%lX", static_cast<int>(f),
                  static_cast<unsigned long>(e), hdc);
        break;
    }
    case 12003: {
        // Goes in as the room for the job id and is logged afterwards as the call left it. lJobId
        // starts at 0, so a call that returns no id is logged as job 0.
        LONG lLen = 4;
        LONG lJobId = 0;
        LONG f = DevEscape(vhdc, DEVESC_ENDDOC, 0, nullptr, &lLen, reinterpret_cast<PBYTE>(&lJobId));
        ERRORID e = LastError();
        LogPrintf("DEVESC_ENDDOC fSuccess=%d JobID=%d hDC=%lX LastError=%lX ulLen=%d", static_cast<int>(f),
                  static_cast<int>(lJobId), hdc, static_cast<unsigned long>(e), static_cast<int>(lLen));
        break;
    }
    case 12004: {
        LONG f = DevEscape(vhdc, DEVESC_ABORTDOC, 0, nullptr, nullptr, nullptr);
        ERRORID e = LastError();
        LogPrintf("DEVESC_AbortDoc fSuccess=%d LastError=%lX hDC=%lX", static_cast<int>(f),
                  static_cast<unsigned long>(e), hdc);
        break;
    }
    case 12005: {
        HDC r = DevCloseDC(vhdc);
        LogPrintf("DevCloseDC fSuccess = %lX", static_cast<unsigned long>(r));
        ErrorLine(r != 0);
        break;
    }
    case 12006: {
        pData = DataBuffer("DevEsc_RAWDATA DosAllocMem failed rc=%ld cbBuf=%d");
        LONG f = DevEscape(vhdc, DEVESC_RAWDATA, static_cast<LONG>(ulWritelen), pData, nullptr, nullptr);
        ERRORID e = LastError();
        LogPrintf("DevEscape RAWDATA fSuccess=%d LastError=%lX hDC=%lX ulWritelen=%d", static_cast<int>(f),
                  static_cast<unsigned long>(e), hdc, static_cast<int>(ulWritelen));
        break;
    }
    case 12007: {
        LONG f = DevEscape(vhdc, DEVESC_NEWFRAME, 0, nullptr, nullptr, nullptr);
        ERRORID e = LastError();
        LogPrintf("DEVESC_NEWFRAME fSuccess=%d LastError=%lX hDC=%lX", static_cast<int>(f),
                  static_cast<unsigned long>(e), hdc);
        break;
    }
    case 12009: {
        pData = JobBuffer();
        // A separate variable because the call may change it: it goes in as the buffer size and is
        // logged as cbNeeded. ulWritelen keeps the original size, which JobLines needs for its
        // bounds.
        LONG lCount = static_cast<LONG>(ulWritelen);
        LONG f = DevEscape(vhdc, DEVESC_GETJOBID, 0, nullptr, &lCount, pData);
        ERRORID e = LastError();
        LogPrintf("DevEsc_GETJOBID fSuccess=%d hDC=%lX LastError=%lX cbNeeded=%d pBuf=%lX cbBuf=%d",
                  static_cast<int>(f), hdc, static_cast<unsigned long>(e), static_cast<int>(lCount),
                  reinterpret_cast<unsigned long>(pData), static_cast<int>(ulWritelen));
        JobLines(pData);
        break;
    }
    case 8326:
        PrtAbort(hFile);
        LogPrintf("PrtAbort ");
        break;
    case 8327: {
        APIRET rc = PrtClose(hFile);
        LogPrintf("PrtClose rc = %d", static_cast<int>(rc));
        break;
    }
    case 8328: {
        pData = DataBuffer("PrtWrite DosAllocMem failed rc=%ld cbBuf=%d");
        ULONG cbWritten = 0;
        APIRET rc = PrtWrite(hFile, pData, ulWritelen, &cbWritten);
        LogPrintf("PrtWrite rc=%d, Writelen=%d cbWritten=%d", static_cast<int>(rc), static_cast<int>(ulWritelen),
                  static_cast<int>(cbWritten));
        break;
    }
    default:
        break;
    }
    if (pData)
        DosFreeMem(pData);
}

// Stores the fields in the shared state, runs the step and then closes the dialog. Cancel never
// gets here, so it leaves the handles, title and length as they were.
void OkSplQM(HWND hwnd) {
    bool file = GroupOf(ulIndex) == HandleGroup::File;
    // Only the text of the command's own group is replaced. Both texts are then turned into
    // numbers, but RunStep uses just the one its command needs.
    WinQueryDlgItemText(hwnd, DID_QM_HANDLE, HANDLE_TEXT, file ? szFileHandle : szHandleGlobal);
    ulHandleGlobal = static_cast<ULONG>(ReadNumber(szHandleGlobal));
    HSPL hspl = ulHandleGlobal;
    HFILE hFile = static_cast<HFILE>(static_cast<ULONG>(ReadNumber(szFileHandle)));
    if (TakesDocName(ulIndex)) {
        char szDoc[128];
        WinQueryDlgItemText(hwnd, DID_QM_DOCNAME, sizeof szDoc, szDoc);
        CopyText(vszDocName, sizeof vszDocName, szDoc);
    }
    if (TakesLength(ulIndex)) {
        char szLen[128];
        WinQueryDlgItemText(hwnd, DID_QM_LENGTH, sizeof szLen, szLen);
        CopyText(szLengthGlobal, sizeof szLengthGlobal, szLen);
        // Stored before RunStep, which sizes its buffers from it, and kept as the proposal for the
        // next step that takes a length.
        ulWritelen = static_cast<ULONG>(ReadNumber(szLen));
    }
    RunStep(hwnd, hspl, hFile);
    WinDismissDlg(hwnd, TRUE);
    LogPublish();
}

} // namespace

// OK runs the open whether or not the queue query succeeded. Cancel leaves the queue, driver and
// device names alone but does not bring back the driver-data record that InitQmDcOpen replaced.
MRESULT EXPENTRY SplQMSetQueDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        InitQmDcOpen(hwnd);
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_JF_OK:
            CompleteQmDcOpen(hwnd);
            return MRFROMLONG(TRUE);
        case DID_JF_CANCEL:
            WinDismissDlg(hwnd, FALSE);
            return MRFROMLONG(FALSE);
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY SplQMDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        InitSplQM(hwnd);
        // TRUE tells the dialog manager that the focus has already been set, which InitSplQM does
        // at its end, so the handle field keeps it.
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_JF_OK:
            OkSplQM(hwnd);
            return MRFROMLONG(TRUE);
        case DID_JF_CANCEL:
            WinDismissDlg(hwnd, FALSE);
            return MRFROMLONG(FALSE);
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// With no dialog to split the work, this clears numlines, makes the call and publishes in one go.
// Success here is a zero code, the reverse of the results given to ErrorLine, so it makes its own
// test.
void SplQmIni(void) {
    numlines = 0;
    ULONG ulReserved = 0;
    APIRET rc = SplQmInitialize(&ulReserved);
    LogPrintf("SplQmInitialize rc = %d", static_cast<int>(rc));
    if (rc != NO_ERROR)
        LogPrintf("WinGetLastError = %lX", static_cast<unsigned long>(WinGetLastError(vhab)));
    LogPublish();
}

void Spl_Enable(void) {
    numlines = 0;
    ULONG rc = MySplEnable(nullptr, nullptr, nullptr);
    // The code is printed in hexadecimal, as in Spl_Disable, while SplQmIni prints its own in
    // decimal: a code of 10 reads A here.
    LogPrintf("SplEnable rc = %X", rc);
    LogPublish();
}

void Spl_Disable(void) {
    numlines = 0;
    ULONG rc = MySplDisable(nullptr, nullptr);
    LogPrintf("SplDisable rc = %X", rc);
    LogPublish();
}
