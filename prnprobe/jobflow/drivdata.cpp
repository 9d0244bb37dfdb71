// Driver data and device modes: the held DRIVDATA record, taken from a
// queue or a file, saved to a file, edited by the printer driver
// (DevPostDeviceModes), shown to the driver's job-property escapes
// (DevPostEscape) and used as the job properties of a document
// (DEVESC_STARTDOC_WPROP).
#include "jobflow/jobflow.h"
#include "jobflow/jobflow_ids.h"
#include "privspl/binding.h"
#include "shell/helpers.h"
#include "shell/prnprobe.h"

#include <calyx/dosfile.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Keeps one driver-data record between dialogs and passes it between queues, files and the printer
// driver. A record read from a queue or a file is allocated by AllocDrivData and then either held
// or freed by AdoptLoaded. The other actions work on a copy that MakeCopy builds from the held
// record and the typed fields, and of these only CallPostDev makes its copy the held record. The
// dialogs share DrivDlg, which runs an init function on opening and an action on OK. The pointer
// and cbDrivAlloc must change together, so set them through HoldDrivData.
PDRIVDATA pDrivData = nullptr;
ULONG cbDrivAlloc = 0;

// The largest record the tests allocate: a bigger cb (a negative one
// among them, read as a huge size) is reported as not allocatable.
constexpr ULONG kMaxDrivData = 16UL * 1024 * 1024;

// On failure the outputs stay null and 0. On success the caller owns the block until it frees it
// or passes it to HoldDrivData.
APIRET AllocDrivData(ULONG cb, PDRIVDATA *ppdd, ULONG *pcbAlloc) {
    *ppdd = nullptr;
    *pcbAlloc = 0;
    if (cb > kMaxDrivData)
        return ERROR_NOT_ENOUGH_MEMORY;
    // The block always has room for a whole DRIVDATA, so header fields can be read and written
    // even when cb is 10. The caller gets this larger size back, not the cb it asked for.
    ULONG cbAlloc = cb < sizeof(DRIVDATA) ? sizeof(DRIVDATA) : cb;
    PVOID p = nullptr;
    APIRET rc = DosAllocMem(&p, cbAlloc, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != NO_ERROR)
        return rc;
    // DosAllocMem gives zero-filled memory.
    *ppdd = static_cast<PDRIVDATA>(p);
    *pcbAlloc = cbAlloc;
    return NO_ERROR;
}

// Takes ownership of pdd, which must come from DosAllocMem, and frees the record held before.
// Pointers into the old record are invalid afterwards. A null pdd just drops the held record.
void HoldDrivData(PDRIVDATA pdd, ULONG cbAlloc) {
    // Holding the same block again must not free it, or pDrivData would point to released memory.
    if (pDrivData != nullptr && pDrivData != pdd)
        DosFreeMem(pDrivData);
    pDrivData = pdd;
    cbDrivAlloc = pdd != nullptr ? cbAlloc : 0;
}

// The number of bytes that may be copied out of the held record. Its cb can be wrong, as it comes
// from outside, so the allocation caps it: cb 500 in a block of 300 gives 300, and a negative cb
// gives 0.
ULONG HeldDrivBytes(void) {
    if (pDrivData == nullptr || pDrivData->cb <= 0)
        return 0;
    ULONG cb = static_cast<ULONG>(pDrivData->cb);
    return cb < cbDrivAlloc ? cb : cbDrivAlloc;
}

// Keeps at most 31 characters, so the 32-byte field always ends in a terminator. Bytes after the
// terminator keep their old content.
void SetDeviceName(PDRIVDATA pdd, PCSZ pszName) {
    size_t n = strnlen(pszName, sizeof pdd->szDeviceName - 1);
    memcpy(pdd->szDeviceName, pszName, n);
    pdd->szDeviceName[n] = '\0';
}

BOOL DrivDataHeld(void) { return pDrivData != nullptr; }

namespace {

constexpr LONG kGuardBytes = 1024;
constexpr BYTE kGuardFill = 0x46; // 'F'
constexpr ULONG kQueryBuffer = 8192;

// Entry limits of the record fields, one row each.
struct RecordField {
    ULONG id;
    USHORT limit;
};
// These limits only bound the typing: the name field takes 40 characters, but MakeCopy reads no
// more than 31 of them.
const RecordField kRecordFields[] = {
    {DID_DD_CB, 10},
    {DID_DD_VERSION, 10},
    {DID_DD_DEVNAME, 40},
};

void SetLimit(HWND hwnd, ULONG id, USHORT limit) {
    WinSendDlgItemMsg(hwnd, id, EM_SETTEXTLIMIT, MPFROMSHORT(limit), MPVOID);
}

void Box(PCSZ pszTitle, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats into 512 bytes; vsnprintf cuts a longer text at 511 characters and still terminates it.
// The format attribute on the declaration lets the compiler check the arguments.
void Box(PCSZ pszTitle, const char *fmt, ...) {
    char sz[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(sz, sizeof sz, fmt, ap);
    va_end(ap);
    WinMessageBox(HWND_DESKTOP, vhwnd, sz, pszTitle, 0, MB_OK | MB_MOVEABLE);
}

void Focus(HWND hwnd, ULONG id) { WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, id)); }

// The record's name as far as its 32 bytes reach.
std::string NameOf(const DRIVDATA *pdd) {
    // A name that fills all 32 bytes has no terminator, so the length is bounded by the field
    // instead of running on into the driver's bytes.
    return std::string(pdd->szDeviceName, strnlen(pdd->szDeviceName, sizeof pdd->szDeviceName));
}

void HeaderLine(const DRIVDATA *pdd) {
    LogPrintf("  DRIV->cb=%d ->lVersion=%d ->szDeviceName=%s", static_cast<int>(pdd->cb),
              static_cast<int>(pdd->lVersion), NameOf(pdd).c_str());
}

// The common end of an action that ran. The dialog result TRUE sets it apart from Cancel and from
// a missing record, which both end with FALSE.
void Done(HWND hwnd) {
    WinDismissDlg(hwnd, TRUE);
    LogPublish();
}

// The three record fields from the held record (empty when none is held).
void FillRecordFields(HWND hwnd) {
    // Set before the check below, so the fields are limited even when there is no record to show.
    for (const RecordField &f : kRecordFields)
        SetLimit(hwnd, f.id, f.limit);
    if (pDrivData == nullptr)
        return;
    // The longest value, -2147483648, takes 11 characters and a terminator.
    char sz[16];
    snprintf(sz, sizeof sz, "%d", static_cast<int>(pDrivData->cb));
    WinSetDlgItemText(hwnd, DID_DD_CB, sz);
    snprintf(sz, sizeof sz, "%d", static_cast<int>(pDrivData->lVersion));
    WinSetDlgItemText(hwnd, DID_DD_VERSION, sz);
    WinSetDlgItemText(hwnd, DID_DD_DEVNAME, NameOf(pDrivData).c_str());
}

LONG ReadLong(HWND hwnd, ULONG id) {
    // At most 15 characters are read. Callers that read cb with this turn a result of 0 down
    // before they build a copy.
    char sz[16];
    WinQueryDlgItemText(hwnd, id, sizeof sz, sz);
    return static_cast<LONG>(ReadNumber(sz));
}

// A working copy of cb bytes (and cbExtra more) made from the held record
// as the save dialog writes it: the held bytes as far as cb reaches, then
// cb, the version and the name typed.  With fGuard the cbExtra bytes after
// the record are filled with the guard before the version and the name are
// written (a cb below 40 puts the guard over the header).
struct WorkingCopy {
    // Owned by this object and freed by its destructor. Pass a WorkingCopy by reference only: a
    // second object with the same pointer would free the block twice.
    PDRIVDATA pdd = nullptr;
    ULONG cbAlloc = 0;
    // Tells why MakeCopy answered false, for the caller's message box.
    APIRET rc = NO_ERROR;
    ~WorkingCopy() {
        if (pdd)
            DosFreeMem(pdd);
    }
    // Hands the block over to the caller; the null left behind keeps the destructor from freeing
    // it.
    PDRIVDATA release() {
        PDRIVDATA p = pdd;
        pdd = nullptr;
        return p;
    }
};

bool MakeCopy(HWND hwnd, LONG cb, bool fGuard, WorkingCopy &w) {
    // Added in 64 bits: a cb of -1024 reads as 4294966272, and adding the 1024 guard bytes in 32
    // bits would wrap to 0 and pass the limit.
    unsigned long long total = static_cast<ULONG>(cb) + (fGuard ? static_cast<unsigned long long>(kGuardBytes) : 0);
    if (total > kMaxDrivData) {
        w.rc = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    w.rc = AllocDrivData(static_cast<ULONG>(total), &w.pdd, &w.cbAlloc);
    if (w.rc != NO_ERROR)
        return false;
    ULONG held = HeldDrivBytes();
    // With 100 bytes held and 300 typed, 100 are copied and the other 200 stay zero. With 60
    // typed, only the first 60 are taken.
    ULONG n = static_cast<ULONG>(cb) < held ? static_cast<ULONG>(cb) : held;
    if (n > 0)
        memcpy(w.pdd, pDrivData, n);
    // Has to follow the copy, which brings the held record's own cb along.
    w.pdd->cb = cb;
    // The guard begins right at byte cb, not at the end of the block: with a cb of 200 it covers
    // bytes 200 to 1223.
    if (fGuard)
        memset(reinterpret_cast<PBYTE>(w.pdd) + static_cast<ULONG>(cb), kGuardFill, kGuardBytes);
    w.pdd->lVersion = ReadLong(hwnd, DID_DD_VERSION);
    char szName[32];
    WinQueryDlgItemText(hwnd, DID_DD_DEVNAME, sizeof szName, szName);
    SetDeviceName(w.pdd, szName);
    return true;
}

// The guard check: the first byte after the record that is not the fill.
bool CheckGuard(const WorkingCopy &w, LONG cbRecord) {
    // Needs a copy made with fGuard and the same cb that MakeCopy was given. The cb inside the
    // record will not do, because the driver may have changed it.
    const BYTE *p = reinterpret_cast<const BYTE *>(w.pdd);
    ULONG start = static_cast<ULONG>(cbRecord);
    for (ULONG i = start; i < start + static_cast<ULONG>(kGuardBytes); ++i)
        if (p[i] != kGuardFill) {
            // Only the first damaged byte is logged, with its offset from the start of the record.
            // A driver that writes the fill value itself goes unnoticed.
            LogPrintf("DRIV WRITTEN PAST END OF BUFFER!!! at offset=%d value=%x", static_cast<int>(i),
                      static_cast<unsigned>(p[i]));
            return false;
        }
    return true;
}

// A record loaded whole (from a queue or a file) is held when its cb is at
// least 5 and not larger than the bytes it came with; the refusal shows
// cbShown (the queue's cb, or the file's size).
void AdoptLoaded(PDRIVDATA pdd, ULONG cbAlloc, ULONG cbData, LONG cbShown) {
    // Takes over pdd either way: it is held or freed, and the caller must not touch it again. With
    // 100 bytes of data, a cb of 80 is accepted, while 120 or 4 is refused and the record held
    // before stays.
    if (pdd->cb >= 5 && static_cast<ULONG>(pdd->cb) <= cbData) {
        HoldDrivData(pdd, cbAlloc);
    } else {
        LogPrintf("DRIV->cb not a valid length, not using it! cbDriv=%d", static_cast<int>(cbShown));
        DosFreeMem(pdd);
    }
}

// ---------------------------------------------------------------------------
// 12011: the record of a queue, through dialog 300.

void InitGetDrivDataQ(HWND hwnd) {
    SetLimit(hwnd, DID_IN_COMPUTER, NAME_CHARS);
    SetLimit(hwnd, DID_IN_NAME, NAME_CHARS);
    WinSetDlgItemText(hwnd, DID_IN_COMPUTER, vszComputerName);
    char szLabel[STRING_CHARS];
    WinLoadString(vhab, NULLHANDLE, IDS_QUEUE_NAME, STRING_CHARS, szLabel);
    WinSetDlgItemText(hwnd, DID_IN_NAME_LABEL, szLabel);
    WinSetDlgItemText(hwnd, DID_IN_NAME, vszQueueName);
    // The dialog has more fields than this query uses; the level is fixed at 3 and there is no
    // job, so those fields are disabled.
    for (ULONG id : {DID_IN_LEVEL_LABEL, DID_IN_LEVEL, DID_IN_JOBID_LABEL, DID_IN_JOBID})
        WinEnableWindow(WinWindowFromID(hwnd, id), FALSE);
    Focus(hwnd, DID_IN_NAME);
}

bool GetDrivDataQ(HWND hwnd) {
    numlines = 0;
    WinQueryDlgItemText(hwnd, DID_IN_COMPUTER, NAME_CHARS, vszComputerName);
    WinQueryDlgItemText(hwnd, DID_IN_NAME, NAME_CHARS, vszQueueName);
    PVOID pBuf = nullptr;
    // Without a buffer the query still runs with size 0, so its code and the size needed can be
    // reported.
    if (DosAllocMem(&pBuf, kQueryBuffer, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
        pBuf = nullptr;
    ULONG cbNeeded = 0;
    APIRET rc = SplQueryQueue(vszComputerName, vszQueueName, 3, pBuf, pBuf ? kQueryBuffer : 0, &cbNeeded);
    const char *base = static_cast<const char *>(pBuf);
    const DRIVDATA *pq = nullptr;
    ULONG avail = 0;
    if (rc == NO_ERROR && pBuf != nullptr) {
        const DRIVDATA *p = static_cast<PPRQINFO3>(pBuf)->pDriverData;
        const char *c = reinterpret_cast<const char *>(p);
        // The pointer is followed only if it lies in the query buffer with room for a whole header
        // after it.
        if (p != nullptr && c >= base && c + DRIVDATA_HEADER_SIZE <= base + kQueryBuffer) {
            pq = p;
            // The bytes from the record to the end of the buffer, the most that can be copied from
            // it.
            avail = static_cast<ULONG>(base + kQueryBuffer - c);
        }
    }
    // A 0 covers a missing pointer, one outside the buffer and a record that says 0. All of them
    // lead to the message below, even when rc is 0.
    LONG cbDriv = pq != nullptr ? pq->cb : 0;
    LogPrintf("GetDrivDataQ SplQueryQueue rc=%d cbBuf=%d cbNeeded=%d cbDriv=%d", static_cast<int>(rc),
              static_cast<int>(kQueryBuffer), static_cast<int>(cbNeeded), static_cast<int>(cbDriv));
    if (rc != NO_ERROR || cbDriv == 0) {
        Box("GetDrivDataQ dialog", "SplQueryQueue for %s(%s) failed rc=%d cbNeeded=%d cbDriv=%d", vszQueueName,
            vszComputerName, static_cast<int>(rc), static_cast<int>(cbNeeded), static_cast<int>(cbDriv));
        if (pBuf)
            DosFreeMem(pBuf);
        Focus(hwnd, DID_IN_NAME);
        return false;
    }
    PDRIVDATA copy = nullptr;
    ULONG cbAlloc = 0;
    // A negative cb turns into a huge size here and ends in the message box.
    APIRET arc = AllocDrivData(static_cast<ULONG>(cbDriv), &copy, &cbAlloc);
    if (arc != NO_ERROR) {
        Box("GetDrivDataQ dialog", "Unable to allocate memory cb=%d rc=%d", static_cast<int>(cbDriv),
            static_cast<int>(arc));
        DosFreeMem(pBuf);
        return false;
    }
    // If the record claims 9000 bytes but 8000 are left in the buffer, 8000 are copied.
    // AdoptLoaded then refuses it, since 9000 is more than it came with.
    ULONG cbCopy = static_cast<ULONG>(cbDriv) < avail ? static_cast<ULONG>(cbDriv) : avail;
    memcpy(copy, pq, cbCopy);
    // The copy is complete, and pq points into this buffer, so pq must not be used from here on.
    DosFreeMem(pBuf);
    HeaderLine(copy);
    AdoptLoaded(copy, cbAlloc, cbCopy, cbDriv);
    Done(hwnd);
    return true;
}

// ---------------------------------------------------------------------------
// 12010: save the held record to a file.

void InitSaveDrivDlg(HWND hwnd) {
    FillRecordFields(hwnd);
    SetLimit(hwnd, DID_DD_FILE, NAME_CHARS);
    Focus(hwnd, DID_DD_FILE);
}

bool SaveDrivData(HWND hwnd) {
    numlines = 0;
    static const char kTitle[] = "SaveDRIVDATA dialog";
    char szFile[NAME_CHARS];
    WinQueryDlgItemText(hwnd, DID_DD_FILE, sizeof szFile, szFile);
    if (szFile[0] == '\0') {
        Box(kTitle, "Enter FileName to save DRIVDATA");
        Focus(hwnd, DID_DD_FILE);
        return false;
    }
    HFILE hf = 0;
    ULONG ulAction = 0;
    APIRET rc = DosOpen(szFile, &hf, &ulAction, 0, FILE_NORMAL, 0x12, 0x42041, nullptr);
    if (rc != NO_ERROR) {
        Box(kTitle, "Unable to open file %s rc=%d", szFile, static_cast<int>(rc));
        Focus(hwnd, DID_DD_FILE);
        return false;
    }
    LONG cb = ReadLong(hwnd, DID_DD_CB);
    if (cb == 0) {
        DosClose(hf);
        Box(kTitle, "DRIV->cb cannot be zero!");
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    WorkingCopy w;
    if (!MakeCopy(hwnd, cb, false, w)) {
        // A cb that cannot be allocated (huge, or negative read as a huge
        // size): the file stays as opened, emptied.
        DosClose(hf);
        Box(kTitle, "Unable to allocate memory cb=%d rc=%d", static_cast<int>(cb), static_cast<int>(w.rc));
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    ULONG cbWritten = 0;
    // Writes the typed cb, not the size of the block: a cb of 10 gives a 10-byte file although the
    // block holds a whole DRIVDATA. A failed write shows up in the log and does not keep the
    // dialog open.
    APIRET wrc = DosWrite(hf, w.pdd, static_cast<ULONG>(cb), &cbWritten);
    DosClose(hf);
    LogPrintf("SaveDRIVdata to file %s", szFile);
    HeaderLine(w.pdd);
    LogPrintf("  DosWrite rc=%d cbWritten=%d", static_cast<int>(wrc), static_cast<int>(cbWritten));
    Done(hwnd);
    return true;
}

// ---------------------------------------------------------------------------
// 12012: load a record from a file.

void InitGetDrivDlg(HWND hwnd) {
    SetLimit(hwnd, DID_DD_FILE, NAME_CHARS);
    Focus(hwnd, DID_DD_FILE);
}

bool GetDrivData(HWND hwnd) {
    numlines = 0;
    static const char kTitle[] = "GetDRIVDATA dialog";
    char szFile[NAME_CHARS];
    WinQueryDlgItemText(hwnd, DID_DD_FILE, sizeof szFile, szFile);
    if (szFile[0] == '\0') {
        Box(kTitle, "Enter FileName to get DRIVDATA");
        Focus(hwnd, DID_DD_FILE);
        return false;
    }
    HFILE hf = 0;
    ULONG ulAction = 0;
    APIRET rc = DosOpen(szFile, &hf, &ulAction, 0, FILE_NORMAL, 0x01, 0x42040, nullptr);
    if (rc != NO_ERROR) {
        Box(kTitle, "Unable to open file %s rc=%d", szFile, static_cast<int>(rc));
        Focus(hwnd, DID_DD_FILE);
        return false;
    }
    FILESTATUS3 fs{};
    // If the size cannot be queried, 0xFC00 bytes are allocated and asked for instead.
    ULONG cbFile = DosQueryFileInfo(hf, FIL_STANDARD, &fs, sizeof fs) == NO_ERROR ? fs.cbFile : 0xFC00;
    PDRIVDATA pdd = nullptr;
    ULONG cbAlloc = 0;
    // An empty file still yields a zeroed record that can be logged; its cb of 0 then makes
    // AdoptLoaded refuse it.
    APIRET arc = AllocDrivData(cbFile, &pdd, &cbAlloc);
    if (arc != NO_ERROR) {
        DosClose(hf);
        Box(kTitle, "Unable to allocate memory cb=%d rc=%d", static_cast<int>(cbFile), static_cast<int>(arc));
        Focus(hwnd, DID_DD_FILE);
        return false;
    }
    ULONG cbRead = 0;
    APIRET rrc = DosRead(hf, pdd, cbFile, &cbRead);
    LogPrintf("GetDrivData  DosRead rc=%d cbRead=%d cbFile=%d File=%s", static_cast<int>(rrc),
              static_cast<int>(cbRead), static_cast<int>(cbFile), szFile);
    DosClose(hf);
    // The file may hold any bytes. If none of the 32 name bytes is a terminator, the last one is
    // replaced and 31 characters remain.
    if (memchr(pdd->szDeviceName, '\0', sizeof pdd->szDeviceName) == nullptr)
        pdd->szDeviceName[sizeof pdd->szDeviceName - 1] = '\0';
    HeaderLine(pdd);
    AdoptLoaded(pdd, cbAlloc, cbFile, static_cast<LONG>(cbFile));
    Done(hwnd);
    return true;
}

// ---------------------------------------------------------------------------
// 12013, 12014, 12002: the driver's dialogs and escapes.

// Without a held record these dialogs have nothing to copy from: the
// message is shown when they open and again on OK, which then closes the
// dialog without a call.
bool RefuseWithoutRecord(HWND hwnd) {
    // True means the dialog has already been dismissed, so callers must return at once.
    if (pDrivData != nullptr)
        return false;
    ErrorMessage(hwnd, IDS_NO_DRIVDATA, "87");
    WinDismissDlg(hwnd, FALSE);
    return true;
}

void InitDriverFields(HWND hwnd, bool fQueue) {
    for (ULONG id : {DID_DD_DRIVER, DID_DD_DEVICE, DID_DD_PRINTER})
        SetLimit(hwnd, id, NAME_CHARS);
    // The dialogs differ in one field: the escapes take a queue name, the device modes an options
    // number.
    if (fQueue)
        SetLimit(hwnd, DID_DD_QUEUE, NAME_CHARS);
    else
        SetLimit(hwnd, DID_DD_OPTIONS, 10);
    FillRecordFields(hwnd);
    if (pDrivData == nullptr) {
        ErrorMessage(hwnd, IDS_NO_DRIVDATA, "87");
        return;
    }
    WinSetDlgItemText(hwnd, DID_DD_DRIVER, vszDriverName);
    // The device name is proposed from the record itself, while the driver and printer come from
    // texts shared between dialogs.
    WinSetDlgItemText(hwnd, DID_DD_DEVICE, NameOf(pDrivData).c_str());
    WinSetDlgItemText(hwnd, DID_DD_PRINTER, vszPrntDevName);
    if (fQueue)
        WinSetDlgItemText(hwnd, DID_DD_QUEUE, vszQueueName);
    else
        WinSetDlgItemText(hwnd, DID_DD_OPTIONS, "0");
}

void InitPostDevDlg(HWND hwnd) {
    InitDriverFields(hwnd, false);
    Focus(hwnd, DID_DD_DRIVER);
}

bool CallPostDev(HWND hwnd) {
    numlines = 0;
    if (RefuseWithoutRecord(hwnd))
        return true;
    static const char kTitle[] = "CallPostDev dialog";
    char szDevice[NAME_CHARS], szOptions[20];
    // Driver and printer go into the shared texts and are proposed again next time. The device
    // name stays local.
    WinQueryDlgItemText(hwnd, DID_DD_DRIVER, NAME_CHARS, vszDriverName);
    WinQueryDlgItemText(hwnd, DID_DD_DEVICE, NAME_CHARS, szDevice);
    WinQueryDlgItemText(hwnd, DID_DD_PRINTER, NAME_CHARS, vszPrntDevName);
    WinQueryDlgItemText(hwnd, DID_DD_OPTIONS, sizeof szOptions, szOptions);
    ULONG flOptions = static_cast<ULONG>(ReadNumber(szOptions));
    LONG cb = ReadLong(hwnd, DID_DD_CB);
    if (cb == 0) {
        Box(kTitle, "DRIV->cb cannot be zero!");
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    WorkingCopy w;
    if (!MakeCopy(hwnd, cb, true, w)) {
        Box(kTitle, "Unable to allocate memory cb=%d rc=%d", static_cast<int>(cb), static_cast<int>(w.rc));
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    LogPrintf("CallPostDev before calling DevPostDeviceModes");
    HeaderLine(w.pdd);
    // The driver edits the copy in place, so the held record is unaffected until the guard check
    // has passed.
    LONG rc = DevPostDeviceModes(static_cast<HAB>(-1), w.pdd, vszDriverName, szDevice, vszPrntDevName, flOptions);
    LogPrintf("CallPostDev called DevPostDeviceModes rc=%lX", static_cast<unsigned long>(static_cast<ULONG>(rc)));
    HeaderLine(w.pdd);
    LogPrintf("  szDriver=%s szDevName=%s szPrinter=%s", vszDriverName, szDevice, vszPrntDevName);
    // The guard alone decides here; rc is just logged. If the driver wrote past cb, the copy is
    // freed when w goes out of scope and the former record stays held.
    if (CheckGuard(w, cb)) {
        ULONG cbAlloc = w.cbAlloc;
        HoldDrivData(w.release(), cbAlloc);
    }
    Done(hwnd);
    return true;
}

void InitPostEsc(HWND hwnd) {
    InitDriverFields(hwnd, true);
    Focus(hwnd, DID_DD_DRIVER);
}

bool CallPostEsc(HWND hwnd) {
    numlines = 0;
    if (RefuseWithoutRecord(hwnd))
        return true;
    static const char kTitle[] = "CallPostEsc dialog";
    char szDevice[NAME_CHARS], szQueue[20];
    WinQueryDlgItemText(hwnd, DID_DD_DRIVER, NAME_CHARS, vszDriverName);
    WinQueryDlgItemText(hwnd, DID_DD_DEVICE, NAME_CHARS, szDevice);
    WinQueryDlgItemText(hwnd, DID_DD_QUEUE, sizeof szQueue, szQueue);
    WinQueryDlgItemText(hwnd, DID_DD_PRINTER, NAME_CHARS, vszPrntDevName);
    LONG cb = ReadLong(hwnd, DID_DD_CB);
    if (cb == 0) {
        Box(kTitle, "DRIV->cb cannot be zero!");
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    WorkingCopy w;
    if (!MakeCopy(hwnd, cb, true, w)) {
        Box(kTitle, "Unable to allocate memory cb=%d rc=%d", static_cast<int>(cb), static_cast<int>(w.rc));
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    LogPrintf("CallPostEsc before calling DevPostEscape");
    HeaderLine(w.pdd);

    // The size query: cb, the size needed, the tuple 21/1 and the end 0/0.
    struct {
        ULONG cb;
        // Filled in by the size query and read back below to size the item list.
        ULONG ulSizeNeeded;
        QUERYTUPLE aTuples[2];
    } qs = {24, 0, {{DJP_ALL, DJP_CURRENT}, {0, 0}}};
    // 4 + 4 + 2 * 8 bytes. The driver gets the struct as plain bytes, so padding or another tuple
    // would make the stated size wrong.
    static_assert(sizeof qs == 24, "size query");
    LONG rc = MyDevPostEscape(vszDriverName, szDevice, szQueue, vszPrntDevName, DEVPE_QUERYSIZE, sizeof qs,
                              reinterpret_cast<PBYTE>(&qs), static_cast<ULONG>(cb), reinterpret_cast<PBYTE>(w.pdd));
    LogPrintf("DevPostEscape DEVPE_QUERYSIZE rc=%lX size=%d", static_cast<unsigned long>(static_cast<ULONG>(rc)),
              static_cast<int>(qs.ulSizeNeeded));
    HeaderLine(w.pdd);
    // The result is not used: damage is logged and the test goes on. It can therefore be reported
    // again after the second call.
    CheckGuard(w, cb);

    // The item list: one 20-byte item per tuple, the end included; the
    // buffer holds the whole list even when the driver asked for less.
    constexpr ULONG cbList = 2 * sizeof(QUERYRECORD);
    ULONG cbProp = qs.ulSizeNeeded;
    PVOID pbBuffer = nullptr;
    // A needed size of 0 counts as an error without allocating. For a size of 20 the block still
    // gets 40 bytes, since the loop below fills two items of 20, but the driver is told 20.
    APIRET arc = cbProp == 0 ? ERROR_INVALID_PARAMETER
                             : DosAllocMem(&pbBuffer, cbProp < cbList ? cbList : cbProp,
                                           PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (arc != NO_ERROR) {
        LogPrintf("Unable to allocate pbBuffer rc=%d size=%d", static_cast<int>(arc), static_cast<int>(cbProp));
    } else {
        PQUERYRECORD items = static_cast<PQUERYRECORD>(pbBuffer);
        // Turns the tuples of the size query into items with no values yet; the 0/0 tuple becomes
        // the item that ends the list.
        for (int i = 0; i < 2; ++i) {
            items[i].cb = sizeof(QUERYRECORD);
            items[i].ulProperty = qs.aTuples[i].ulProperty;
            items[i].lType = qs.aTuples[i].lType;
            items[i].ulNumReturned = 0;
            items[i].ulValue = 0;
        }
        // The typed cb again, not the record's field, which the first call may have changed.
        ULONG cbJobProp = static_cast<ULONG>(cb);
        rc = MyDevPostEscape(vszDriverName, szDevice, szQueue, vszPrntDevName, DEVPE_QUERYJOBPROPERTIES, cbProp,
                             static_cast<PBYTE>(pbBuffer), cbJobProp, reinterpret_cast<PBYTE>(w.pdd));
        LogPrintf("DevPostEscape DEVPE_QUERYJOBPROPERTIES rc=%lX cbJobProp=%d",
                  static_cast<unsigned long>(static_cast<ULONG>(rc)), static_cast<int>(cbJobProp));
        HeaderLine(w.pdd);
        CheckGuard(w, cb);
        DosFreeMem(pbBuffer);
    }
    // The working copy is freed on return, so changes the driver made to it during the escapes
    // never reach the held record.
    Done(hwnd);
    return true;
}

void InitStartDocWProps(HWND hwnd) {
    FillRecordFields(hwnd);
    SetLimit(hwnd, DID_DD_FILE, NAME_CHARS);
    SetLimit(hwnd, DID_DD_HDC, 20);
    if (pDrivData == nullptr) {
        ErrorMessage(hwnd, IDS_NO_DRIVDATA, "87");
    } else {
        char sz[24];
        // Shown for information: the action uses vhdc itself and does not read this field back.
        snprintf(sz, sizeof sz, "%lX", static_cast<unsigned long>(vhdc));
        WinSetDlgItemText(hwnd, DID_DD_HDC, sz);
    }
    Focus(hwnd, DID_DD_FILE);
}

bool CallStartDocWProps(HWND hwnd) {
    numlines = 0;
    if (RefuseWithoutRecord(hwnd))
        return true;
    static const char kTitle[] = "StartDocWProps dialog";
    char szTitle[NAME_CHARS];
    WinQueryDlgItemText(hwnd, DID_DD_FILE, sizeof szTitle, szTitle);
    LONG cb = ReadLong(hwnd, DID_DD_CB);
    if (cb == 0) {
        Box(kTitle, "DRIV->cb cannot be zero!");
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    WorkingCopy w;
    if (!MakeCopy(hwnd, cb, false, w)) {
        Box(kTitle, "Unable to allocate memory cb=%d rc=%d", static_cast<int>(cb), static_cast<int>(w.rc));
        Focus(hwnd, DID_DD_CB);
        return false;
    }
    // Passed by address as the size of the record, so the driver can change it without touching
    // cb.
    LONG lOut = cb;
    // The document title is the input, its length counted without the terminator. The record goes
    // in through the output parameter.
    LONG f = DevEscape(vhdc, DEVESC_STARTDOC_WPROP, static_cast<LONG>(strlen(szTitle)),
                       reinterpret_cast<PBYTE>(szTitle), &lOut, reinterpret_cast<PBYTE>(w.pdd));
    // Fetched straight after the escape, before another call can replace the error.
    ERRORID e = WinGetLastError(static_cast<HAB>(-1));
    LogPrintf("DEVESC_STARTDOC_WPROP fSuccess=%d LastError=%lX hDC=%lX", static_cast<int>(f),
              static_cast<unsigned long>(e), static_cast<unsigned long>(vhdc));
    LogPrintf("                      DRIV->cb=%d DRIV->lVersion=%d DRIV->szDeviceName=%s",
              static_cast<int>(w.pdd->cb), static_cast<int>(w.pdd->lVersion), NameOf(w.pdd).c_str());
    Done(hwnd);
    return true;
}

// Every procedure of the family has one shape: its init on WM_INITDLG, its
// action on OK (the dialog stays open when the action answers false).
MRESULT DrivDlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, void (*init)(HWND), bool (*action)(HWND)) {
    switch (msg) {
    case WM_INITDLG:
        init(hwnd);
        // TRUE tells the dialog manager that the focus has been set already; each init function
        // does so itself.
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_JF_OK:
            // An action that answers true has already dismissed the dialog. After false the dialog
            // stays open with its fields as typed, so the entry can be corrected.
            return MRFROMLONG(action(hwnd) ? TRUE : FALSE);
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
    // Reached by other messages and by commands other than OK and Cancel.
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

} // namespace

MRESULT EXPENTRY GetDrivDataQProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DrivDlg(hwnd, msg, mp1, mp2, InitGetDrivDataQ, GetDrivDataQ);
}
MRESULT EXPENTRY SaveDrivDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DrivDlg(hwnd, msg, mp1, mp2, InitSaveDrivDlg, SaveDrivData);
}
MRESULT EXPENTRY GetDrivDataDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DrivDlg(hwnd, msg, mp1, mp2, InitGetDrivDlg, GetDrivData);
}
MRESULT EXPENTRY DcPostDevModeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DrivDlg(hwnd, msg, mp1, mp2, InitPostDevDlg, CallPostDev);
}
MRESULT EXPENTRY DcPostEscapeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DrivDlg(hwnd, msg, mp1, mp2, InitPostEsc, CallPostEsc);
}
MRESULT EXPENTRY DcStartDocWPropDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DrivDlg(hwnd, msg, mp1, mp2, InitStartDocWProps, CallStartDocWProps);
}
