// XKENULL.DRV, the host's null printer driver.  It prints nothing itself
// (the spooler sends the job's bytes to the port as they are); what it
// owns is its job settings, the private bytes of its DRIVDATA
// (xkenull.h):
//
//  - DRVPOSTDEVICEMODES edits a record: flOptions 0 (the job's properties)
//    and 1 (the printer's) show the job-properties dialog through the host
//    window system (in script mode the script answers it like any dialog),
//    2 fills the record with the driver's defaults without a dialog; a
//    null record asks for the size of the driver's whole record;
//  - DRVPOSTESCAPE answers the job-property escapes: the size an item list
//    needs for a set of query tuples, and the values of the items;
//  - DRVCHECKDRIVDATA tells whether a record is one it can print with.
//
// Every record and buffer is the caller's and is read and written through
// the kernel's checked copy: a bad address is an error, never a fault.
// The flag XKE_FLAG_OVERRUN of a record makes the driver misbehave on
// purpose: each time it fills that record it also writes one byte past it.
#include "xkenull.h"

#include <calyx/gpi.h>
#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/res.h>
#include <calyx/win.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr ULONG kMaxRecord = 65536;
constexpr BYTE kOverrunByte = 0x00;

struct Settings {
    ULONG orientation = 0;
    ULONG copies = 1;
    ULONG resolution = 300;
    char form[32] = "A4";
    ULONG flags = 0;
};

bool readU32(const std::vector<BYTE> &rec, size_t off, ULONG &v) {
    if (off + 4 > rec.size())
        return false;
    memcpy(&v, rec.data() + off, 4);
    return true;
}

// The settings of a record (its bytes up to its cb): the fields it reaches,
// defaults for the others; a record without the signature has defaults.
Settings settingsOf(const std::vector<BYTE> &rec) {
    Settings s;
    if (rec.size() < XKE_OFF_SIGNATURE + 4 || memcmp(rec.data() + XKE_OFF_SIGNATURE, XKE_SIGNATURE, 4) != 0)
        return s;
    readU32(rec, XKE_OFF_ORIENTATION, s.orientation);
    readU32(rec, XKE_OFF_COPIES, s.copies);
    readU32(rec, XKE_OFF_RESOLUTION, s.resolution);
    if (rec.size() >= XKE_OFF_FORM + sizeof s.form) {
        memcpy(s.form, rec.data() + XKE_OFF_FORM, sizeof s.form);
        s.form[sizeof s.form - 1] = '\0';
    }
    readU32(rec, XKE_OFF_FLAGS, s.flags);
    return s;
}

// Writes the settings into the record's bytes, each field only where the
// record holds it whole.
void putSettings(std::vector<BYTE> &rec, const Settings &s) {
    auto put = [&](size_t off, const void *p, size_t n) {
        if (off + n <= rec.size())
            memcpy(rec.data() + off, p, n);
    };
    put(XKE_OFF_SIGNATURE, XKE_SIGNATURE, 4);
    put(XKE_OFF_ORIENTATION, &s.orientation, 4);
    put(XKE_OFF_COPIES, &s.copies, 4);
    put(XKE_OFF_RESOLUTION, &s.resolution, 4);
    put(XKE_OFF_FORM, s.form, sizeof s.form);
    put(XKE_OFF_FLAGS, &s.flags, 4);
}

// The caller's record: its cb (at least the header, at most kMaxRecord),
// then its bytes.  False for a bad address or length.
bool loadRecord(const DRIVDATA *pdd, std::vector<BYTE> &rec) {
    LONG cb = 0;
    if (pdd == nullptr || !CalyxCopyChecked(&cb, &pdd->cb, sizeof cb))
        return false;
    if (cb < static_cast<LONG>(DRIVDATA_HEADER_SIZE) || static_cast<ULONG>(cb) > kMaxRecord)
        return false;
    rec.resize(static_cast<size_t>(cb));
    return CalyxCopyChecked(rec.data(), pdd, rec.size()) != FALSE;
}

// Writes the record back; a record set to misbehave also gets one byte
// past its end.
bool storeRecord(PDRIVDATA pdd, const std::vector<BYTE> &rec) {
    if (!CalyxCopyChecked(pdd, rec.data(), rec.size()))
        return false;
    if ((settingsOf(rec).flags & XKE_FLAG_OVERRUN) != 0)
        CalyxCopyChecked(reinterpret_cast<PBYTE>(pdd) + rec.size(), &kOverrunByte, 1);
    return true;
}

// ---------------------------------------------------------------------------
// The job-properties dialog.

const DLGCONTROL kJobProps[] = {
    {CTL_LABEL, -1, "Orientation (0=Portrait 1=Landscape):", 0, 0},
    {CTL_ENTRY, XKE_DID_ORIENTATION, nullptr, 10, 0},
    {CTL_LABEL, -1, "Copies:", 0, 0},
    {CTL_ENTRY, XKE_DID_COPIES, nullptr, 10, 0},
    {CTL_LABEL, -1, "Form:", 0, 0},
    {CTL_ENTRY, XKE_DID_FORM, nullptr, 31, 0},
    {CTL_LABEL, -1, "Resolution (dpi):", 0, 0},
    {CTL_ENTRY, XKE_DID_RESOLUTION, nullptr, 10, 0},
    {CTL_CHECKBOX, XKE_DID_OVERRUN, "Test: write one byte past the record", 0, 0},
    {CTL_PUSHBUTTON, XKE_DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, XKE_DID_CANCEL, "Cancel", 0, 0},
};

const DLGRESOURCE kDialogs[] = {
    {XKE_DLG_JOBPROPS, "XKENULL Job Properties", 240, 120, kJobProps, sizeof kJobProps / sizeof kJobProps[0]},
};

const CALYXRESOURCES kResources = {nullptr, 0, kDialogs, sizeof kDialogs / sizeof kDialogs[0], nullptr, 0};

void setNumber(HWND hwnd, ULONG id, ULONG v) {
    char sz[16];
    snprintf(sz, sizeof sz, "%u", v);
    WinSetDlgItemText(hwnd, id, sz);
}

ULONG number(HWND hwnd, ULONG id) {
    char sz[16];
    WinQueryDlgItemText(hwnd, id, sizeof sz, sz);
    return static_cast<ULONG>(strtoul(sz, nullptr, 10));
}

MRESULT EXPENTRY JobPropsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        Settings *s = static_cast<Settings *>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, 0, s);
        setNumber(hwnd, XKE_DID_ORIENTATION, s->orientation);
        setNumber(hwnd, XKE_DID_COPIES, s->copies);
        WinSetDlgItemText(hwnd, XKE_DID_FORM, s->form);
        setNumber(hwnd, XKE_DID_RESOLUTION, s->resolution);
        WinSendDlgItemMsg(hwnd, XKE_DID_OVERRUN, BM_SETCHECK,
                          MPFROMSHORT((s->flags & XKE_FLAG_OVERRUN) != 0 ? 1 : 0), MPVOID);
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == XKE_DID_OK) {
            Settings *s = static_cast<Settings *>(WinQueryWindowPtr(hwnd, 0));
            if (s != nullptr) {
                s->orientation = number(hwnd, XKE_DID_ORIENTATION) != 0 ? 1 : 0;
                ULONG copies = number(hwnd, XKE_DID_COPIES);
                s->copies = copies < 1 ? 1 : copies > 999 ? 999 : copies;
                WinQueryDlgItemText(hwnd, XKE_DID_FORM, sizeof s->form, s->form);
                ULONG res = number(hwnd, XKE_DID_RESOLUTION);
                s->resolution = res == 0 ? 300 : res;
                bool overrun = LONGFROMMR(WinSendDlgItemMsg(hwnd, XKE_DID_OVERRUN, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
                s->flags = overrun ? (s->flags | XKE_FLAG_OVERRUN) : (s->flags & ~XKE_FLAG_OVERRUN);
            }
            WinDismissDlg(hwnd, XKE_DID_OK);
            return MRFROMLONG(0);
        }
        if (SHORT1FROMMP(mp1) == XKE_DID_CANCEL) {
            WinDismissDlg(hwnd, XKE_DID_CANCEL);
            return MRFROMLONG(0);
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Shows the dialog with the driver's own resources; true on OK.
bool showJobProps(Settings &s) {
    char szFail[80];
    HMODULE hmod = NULLHANDLE;
    if (DosLoadModule(szFail, sizeof szFail, "C:\\CALYX\\DLL\\XKENULL.DRV", &hmod) != NO_ERROR)
        return false;
    ULONG r = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, JobPropsDlgProc, hmod, XKE_DLG_JOBPROPS, &s);
    DosFreeModule(hmod);
    return r == XKE_DID_OK;
}

// ---------------------------------------------------------------------------
// Entry points.

LONG APIENTRY DrvPostDeviceModes(HAB, PDRIVDATA pdd, PCSZ, PCSZ, PCSZ, ULONG flOptions) {
    if (pdd == nullptr)
        return XKE_RECORD_SIZE;
    if (flOptions > DPDM_QUERYJOBPROP)
        return XKE_DPDM_ERROR;
    std::vector<BYTE> rec;
    if (!loadRecord(pdd, rec))
        return XKE_DPDM_ERROR;
    Settings s = settingsOf(rec);
    if (flOptions == DPDM_QUERYJOBPROP) {
        Settings defaults;
        defaults.flags = s.flags; // the test setting stays with the record
        s = defaults;
    } else if (!showJobProps(s)) {
        return XKE_DPDM_CANCEL;
    }
    putSettings(rec, s);
    return storeRecord(pdd, rec) ? XKE_DPDM_OK : XKE_DPDM_ERROR;
}

// The value of one job property in the settings.
bool propertyValue(const Settings &s, ULONG property, ULONG &value, ULONG &count) {
    count = 1;
    switch (property) {
    case DJP_SJ_ORIENTATION:
        value = s.orientation;
        return true;
    case DJP_SJ_COPIES:
        value = s.copies;
        return true;
    case DJP_CJ_RESOLUTION:
        value = s.resolution;
        return true;
    case DJP_SJ_FORM:
        value = strcmp(s.form, "A4") == 0 ? 0 : 1;
        return true;
    case DJP_ALL:
        value = 0;
        count = 4; // orientation, copies, resolution, form
        return true;
    default:
        count = 0;
        value = 0;
        return false;
    }
}

LONG APIENTRY DrvPostEscape(PCSZ, PCSZ, PCSZ, PCSZ, ULONG ulFuncNum, ULONG cbParm1, PBYTE pbParm1, ULONG cbParm2,
                            PBYTE pbParm2) {
    // The record the query is about (the driver's defaults without one).
    std::vector<BYTE> rec;
    Settings s;
    bool haveRecord = pbParm2 != nullptr && cbParm2 >= DRIVDATA_HEADER_SIZE;
    if (haveRecord) {
        rec.resize(cbParm2 > kMaxRecord ? kMaxRecord : cbParm2);
        if (!CalyxCopyChecked(rec.data(), pbParm2, rec.size()))
            return ERROR_INVALID_PARAMETER;
        s = settingsOf(rec);
    }
    auto overrun = [&]() {
        if (haveRecord && (s.flags & XKE_FLAG_OVERRUN) != 0)
            CalyxCopyChecked(pbParm2 + cbParm2, &kOverrunByte, 1);
    };
    switch (ulFuncNum) {
    case DEVPE_QUERYSUPPORT: {
        ULONG fn = 0;
        if (cbParm1 < sizeof fn || !CalyxCopyChecked(&fn, pbParm1, sizeof fn))
            return ERROR_INVALID_PARAMETER;
        return fn == DEVPE_QUERYSUPPORT || fn == DEVPE_QUERYSIZE || fn == DEVPE_QUERYJOBPROPERTIES
                   ? NO_ERROR
                   : ERROR_NOT_SUPPORTED;
    }
    case DEVPE_QUERYSIZE: {
        if (cbParm1 < 2 * sizeof(ULONG) || cbParm1 > kMaxRecord)
            return ERROR_INVALID_PARAMETER;
        std::vector<BYTE> q(cbParm1);
        if (!CalyxCopyChecked(q.data(), pbParm1, q.size()))
            return ERROR_INVALID_PARAMETER;
        // One item per tuple (DJP_ALL stands for every property), and the
        // terminating item.
        ULONG items = 1;
        for (size_t off = 8; off + sizeof(QUERYTUPLE) <= q.size(); off += sizeof(QUERYTUPLE)) {
            QUERYTUPLE t;
            memcpy(&t, q.data() + off, sizeof t);
            if (t.ulProperty == 0)
                break;
            ULONG value = 0, count = 0;
            propertyValue(s, t.ulProperty, value, count);
            items += t.ulProperty == DJP_ALL ? count : 1;
        }
        ULONG need = items * static_cast<ULONG>(sizeof(QUERYRECORD));
        if (!CalyxCopyChecked(pbParm1 + sizeof(ULONG), &need, sizeof need))
            return ERROR_INVALID_PARAMETER;
        overrun();
        return NO_ERROR;
    }
    case DEVPE_QUERYJOBPROPERTIES: {
        if (cbParm1 < sizeof(QUERYRECORD) || cbParm1 > kMaxRecord)
            return ERROR_INVALID_PARAMETER;
        std::vector<BYTE> list(cbParm1);
        if (!CalyxCopyChecked(list.data(), pbParm1, list.size()))
            return ERROR_INVALID_PARAMETER;
        for (size_t off = 0; off + sizeof(QUERYRECORD) <= list.size();) {
            QUERYRECORD r;
            memcpy(&r, list.data() + off, sizeof r);
            if (r.ulProperty == 0 || r.cb < sizeof(QUERYRECORD))
                break;
            ULONG value = 0, count = 0;
            propertyValue(s, r.ulProperty, value, count);
            r.ulNumReturned = count;
            r.ulValue = value;
            memcpy(list.data() + off, &r, sizeof r);
            off += r.cb;
        }
        if (!CalyxCopyChecked(pbParm1, list.data(), list.size()))
            return ERROR_INVALID_PARAMETER;
        overrun();
        return NO_ERROR;
    }
    default:
        return ERROR_NOT_SUPPORTED;
    }
}

ULONG APIENTRY DrvCheckDrivData(const DRIVDATA *pdd, ULONG cb) {
    if (pdd == nullptr)
        return NO_ERROR; // the driver's defaults
    std::vector<BYTE> rec;
    if (!loadRecord(pdd, rec) || rec.size() > cb)
        return ERROR_INVALID_DATA;
    return NO_ERROR;
}

const CALYXEXPORT kExports[] = {
    CALYX_EXPORT_ENTRY(1, DRV_ENTRY_POSTDEVICEMODES, DrvPostDeviceModes),
    CALYX_EXPORT_ENTRY(2, DRV_ENTRY_POSTESCAPE, DrvPostEscape),
    CALYX_EXPORT_ENTRY(3, DRV_ENTRY_CHECKDRIVDATA, DrvCheckDrivData),
};

} // namespace

CALYX_EXPORT_TABLE(kExports);

CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kResources; }
