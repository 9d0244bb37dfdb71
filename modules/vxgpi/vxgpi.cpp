// VXGPI: device contexts on printers and the printer driver's escapes.
//
// A device context of type OD_QUEUED is a queue-manager session of the
// spooler (SplQmOpen with the caller's nine fields): the job escapes start,
// write, page, end and abort its documents, and the end-document escape
// answers the job's identifier.  OD_INFO opens the driver only.  The
// printer driver named by the open (C:\CALYX\DLL\<NAME>.DRV) stays loaded
// while the context is open; it checks the driver data the context and its
// documents carry, and answers DevPostDeviceModes and DevPostEscape.
//
// Handles are never given twice, so a closed context stays an error
// (PMERR_INV_HDC) for every later call.  Every failure sets the caller's
// last error (CalyxSetLastError), which WinGetLastError answers.
//
// This is the library programs link; the module VXGPI.DLL (module.cpp)
// publishes DevPostEscape by ordinal for programs that bind it at run time.
#include <calyx/gpi.h>
#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/splpriv.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Driver {
    HMODULE hmod = NULLHANDLE;
    PFNDRVPOSTDEVICEMODES postDeviceModes = nullptr;
    PFNDRVPOSTESCAPE postEscape = nullptr;
    PFNDRVCHECKDRIVDATA checkDrivData = nullptr;
};

struct Context {
    LONG type = 0;
    HSPL hspl = 0;
    Driver driver;
    bool docStarted = false;
    ULONG page = 0;
    bool closed = false;
};

std::mutex g_lock;
std::map<HDC, Context> g_contexts;
HDC g_nextHdc = 0x1001;

LONG fail(LONG err) {
    CalyxSetLastError(err);
    return 0;
}

// A text of the caller, at most cchMax characters; false when unreadable or
// longer.
bool readText(PCSZ psz, size_t cchMax, std::string &out) {
    out.clear();
    if (psz == nullptr)
        return true;
    for (size_t i = 0; i <= cchMax; ++i) {
        char c = 0;
        if (!CalyxCopyChecked(&c, psz + i, 1))
            return false;
        if (c == '\0')
            return true;
        out += c;
    }
    return false;
}

// A driver name: 1 to 32 letters, digits or "_$#-", optionally followed by
// ".device" (the device part is not part of the module name).
bool driverModule(PCSZ pszName, std::string &path) {
    std::string name;
    if (!readText(pszName, 259, name))
        return false;
    size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (name.empty() || name.size() > 32)
        return false;
    for (char c : name)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '-'))
            return false;
    path = "C:\\CALYX\\DLL\\" + name + ".DRV";
    return true;
}

APIRET loadDriver(PCSZ pszName, Driver &d) {
    std::string path;
    if (!driverModule(pszName, path))
        return ERROR_INVALID_NAME;
    char szFail[80];
    APIRET rc = DosLoadModule(szFail, sizeof szFail, path.c_str(), &d.hmod);
    if (rc != NO_ERROR)
        return rc;
    PFN a = nullptr, b = nullptr, c = nullptr;
    if (DosQueryProcAddr(d.hmod, 0, DRV_ENTRY_POSTDEVICEMODES, &a) != NO_ERROR ||
        DosQueryProcAddr(d.hmod, 0, DRV_ENTRY_POSTESCAPE, &b) != NO_ERROR ||
        DosQueryProcAddr(d.hmod, 0, DRV_ENTRY_CHECKDRIVDATA, &c) != NO_ERROR) {
        DosFreeModule(d.hmod);
        d.hmod = NULLHANDLE;
        return ERROR_PROC_NOT_FOUND;
    }
    d.postDeviceModes = reinterpret_cast<PFNDRVPOSTDEVICEMODES>(reinterpret_cast<void (*)()>(a));
    d.postEscape = reinterpret_cast<PFNDRVPOSTESCAPE>(reinterpret_cast<void (*)()>(b));
    d.checkDrivData = reinterpret_cast<PFNDRVCHECKDRIVDATA>(reinterpret_cast<void (*)()>(c));
    return NO_ERROR;
}

void freeDriver(Driver &d) {
    if (d.hmod != NULLHANDLE)
        DosFreeModule(d.hmod);
    d = Driver{};
}

// The open context of a handle (null, with PMERR_INV_HDC set, otherwise).
Context *contextOf(HDC hdc) {
    auto it = g_contexts.find(hdc);
    if (it == g_contexts.end() || it->second.closed) {
        CalyxSetLastError(PMERR_INV_HDC);
        return nullptr;
    }
    return &it->second;
}

// The spooler's own last error after a failed queue-manager call, or the
// given one when it set none.
LONG splError(LONG fallback) {
    LONG e = CalyxTakeLastError();
    return e != 0 ? e : fallback;
}

} // namespace


CALYX_EXTERN_C CALYX_EXPORT HDC APIENTRY DevOpenDC(HAB, LONG lType, PCSZ, LONG lCount, PDEVOPENDATA pdopData, HDC) {
    if (lType != OD_QUEUED && lType != OD_INFO)
        return fail(PMERR_INV_DC_TYPE);
    if (lCount < 2 || lCount > QMOPEN_MAX_COUNT || pdopData == nullptr)
        return fail(PMERR_INV_LENGTH_OR_COUNT);
    PSZ fields[QMOPEN_MAX_COUNT] = {};
    if (!CalyxCopyChecked(fields, pdopData, static_cast<size_t>(lCount) * sizeof(PSZ)))
        return fail(PMERR_INV_DC_DATA);
    Context ctx;
    ctx.type = lType;
    if (loadDriver(fields[1], ctx.driver) != NO_ERROR)
        return fail(PMERR_INV_DRIVER_NAME);
    PDRIVDATA pdd = lCount > 2 ? reinterpret_cast<PDRIVDATA>(fields[2]) : nullptr;
    LONG cb = 0;
    if (pdd != nullptr && (!CalyxCopyChecked(&cb, &pdd->cb, sizeof cb) || cb < 0 ||
                           ctx.driver.checkDrivData(pdd, static_cast<ULONG>(cb)) != NO_ERROR)) {
        freeDriver(ctx.driver);
        return fail(PMERR_INV_DC_DATA);
    }
    if (lType == OD_QUEUED) {
        CalyxTakeLastError();
        ctx.hspl = SplQmOpen("*", lCount, reinterpret_cast<PQMOPENDATA>(pdopData));
        if (ctx.hspl == NULLHANDLE) {
            LONG e = splError(PMERR_SPL_QUEUE_NOT_FOUND);
            freeDriver(ctx.driver);
            return fail(e);
        }
    }
    std::lock_guard<std::mutex> g(g_lock);
    HDC hdc = g_nextHdc++;
    g_contexts.emplace(hdc, ctx);
    return hdc;
}

CALYX_EXTERN_C CALYX_EXPORT HDC APIENTRY DevCloseDC(HDC hdc) {
    std::lock_guard<std::mutex> g(g_lock);
    Context *c = contextOf(hdc);
    if (c == nullptr)
        return DEV_ERROR;
    if (c->hspl != NULLHANDLE)
        SplQmClose(c->hspl);
    freeDriver(c->driver);
    c->hspl = NULLHANDLE;
    c->closed = true; // the handle is never given again
    return DEV_OK;
}

CALYX_EXTERN_C CALYX_EXPORT LONG APIENTRY DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData,
                                                    PLONG plOutCount, PBYTE pbOutData) {
    std::lock_guard<std::mutex> g(g_lock);
    Context *c = contextOf(hdc);
    if (c == nullptr)
        return DEVESC_ERROR;
    if (lInCount < 0) {
        CalyxSetLastError(PMERR_INV_LENGTH_OR_COUNT);
        return DEVESC_ERROR;
    }
    auto error = [](LONG e) {
        CalyxSetLastError(e);
        return DEVESC_ERROR;
    };
    bool jobEscape = lCode == DEVESC_STARTDOC || lCode == DEVESC_STARTDOC_WPROP || lCode == DEVESC_ENDDOC ||
                     lCode == DEVESC_ABORTDOC || lCode == DEVESC_NEWFRAME || lCode == DEVESC_RAWDATA ||
                     lCode == DEVESC_GETJOBID;
    if (lCode == DEVESC_QUERYESCSUPPORT) {
        LONG code = 0;
        if (lInCount < 4 || !CalyxCopyChecked(&code, pbInData, sizeof code))
            return error(PMERR_INV_IN_AREA);
        bool known = code == DEVESC_QUERYESCSUPPORT || code == DEVESC_STARTDOC || code == DEVESC_STARTDOC_WPROP ||
                     code == DEVESC_ENDDOC || code == DEVESC_ABORTDOC || code == DEVESC_NEWFRAME ||
                     code == DEVESC_RAWDATA || code == DEVESC_GETJOBID;
        return known && (c->type == OD_QUEUED || code == DEVESC_QUERYESCSUPPORT) ? DEV_OK : DEVESC_NOTIMPLEMENTED;
    }
    if (!jobEscape) {
        CalyxSetLastError(PMERR_ESC_CODE_NOT_SUPPORTED);
        return DEVESC_NOTIMPLEMENTED;
    }
    if (c->type != OD_QUEUED)
        return error(PMERR_ESC_CODE_NOT_SUPPORTED);

    switch (lCode) {
    case DEVESC_STARTDOC:
    case DEVESC_STARTDOC_WPROP: {
        if (c->docStarted)
            return error(PMERR_STARTDOC_ISSUED);
        std::string doc;
        if (lInCount > 0) {
            if (lInCount > 259)
                return error(PMERR_INV_LENGTH_OR_COUNT);
            doc.resize(static_cast<size_t>(lInCount));
            if (!CalyxCopyChecked(&doc[0], pbInData, doc.size()))
                return error(PMERR_INV_IN_AREA);
            doc.resize(strnlen(doc.c_str(), doc.size()));
        }
        if (lCode == DEVESC_STARTDOC_WPROP) {
            // The output area carries the document's job properties.
            LONG cbOut = 0;
            if (plOutCount == nullptr || !CalyxCopyChecked(&cbOut, plOutCount, sizeof cbOut) || pbOutData == nullptr)
                return error(PMERR_INV_DC_DATA);
            PDRIVDATA pdd = reinterpret_cast<PDRIVDATA>(pbOutData);
            LONG cb = 0;
            if (cbOut < static_cast<LONG>(DRIVDATA_HEADER_SIZE) || !CalyxCopyChecked(&cb, &pdd->cb, sizeof cb) ||
                cb > cbOut || c->driver.checkDrivData(pdd, static_cast<ULONG>(cbOut)) != NO_ERROR)
                return error(PMERR_INV_DC_DATA);
            CalyxTakeLastError();
            if (!CalyxSplQmSetJobProperties(c->hspl, pdd))
                return error(splError(PMERR_INV_DC_DATA));
        }
        CalyxTakeLastError();
        if (!SplQmStartDoc(c->hspl, doc.c_str()))
            return error(splError(PMERR_SPL_NOT_STARTED));
        c->docStarted = true;
        c->page = 0;
        return DEV_OK;
    }
    case DEVESC_ENDDOC: {
        if (!c->docStarted)
            return error(PMERR_STARTDOC_NOT_ISSUED);
        CalyxTakeLastError();
        ULONG id = SplQmEndDoc(c->hspl);
        c->docStarted = false;
        if (id == 0)
            return error(splError(PMERR_SPL_CANNOT_WRITE));
        if (plOutCount != nullptr && pbOutData != nullptr) {
            LONG cbOut = 0;
            if (!CalyxCopyChecked(&cbOut, plOutCount, sizeof cbOut))
                return error(PMERR_INV_LENGTH_OR_COUNT);
            LONG given = 0;
            if (cbOut >= 4) {
                LONG v = static_cast<LONG>(id);
                given = CalyxCopyChecked(pbOutData, &v, 4) ? 4 : 0;
            } else if (cbOut >= 2) {
                USHORT v = static_cast<USHORT>(id);
                given = CalyxCopyChecked(pbOutData, &v, 2) ? 2 : 0;
            }
            CalyxCopyChecked(plOutCount, &given, sizeof given);
        }
        return DEV_OK;
    }
    case DEVESC_ABORTDOC: {
        if (!c->docStarted)
            return error(PMERR_STARTDOC_NOT_ISSUED);
        CalyxTakeLastError();
        c->docStarted = false;
        return SplQmAbortDoc(c->hspl) ? DEV_OK : error(splError(PMERR_SPL_NOT_STARTED));
    }
    case DEVESC_NEWFRAME: {
        if (!c->docStarted)
            return error(PMERR_STARTDOC_NOT_ISSUED);
        CalyxTakeLastError();
        if (!SplQmNewPage(c->hspl, c->page + 1))
            return error(splError(PMERR_SPL_CANNOT_WRITE));
        ++c->page;
        return DEV_OK;
    }
    case DEVESC_RAWDATA: {
        if (!c->docStarted)
            return error(PMERR_STARTDOC_NOT_ISSUED);
        if (lInCount > 0 && pbInData == nullptr)
            return error(PMERR_INV_IN_AREA);
        CalyxTakeLastError();
        return SplQmWrite(c->hspl, lInCount, pbInData) ? DEV_OK : error(splError(PMERR_SPL_CANNOT_WRITE));
    }
    case DEVESC_GETJOBID: {
        LONG cbOut = 0;
        if (plOutCount == nullptr || !CalyxCopyChecked(&cbOut, plOutCount, sizeof cbOut) || cbOut < 0)
            return error(PMERR_INV_LENGTH_OR_COUNT);
        ULONG needed = 0;
        CalyxTakeLastError();
        APIRET rc = SplQmGetJobID(c->hspl, 0, cbOut > 0 ? pbOutData : nullptr, static_cast<ULONG>(cbOut), &needed);
        LONG n = static_cast<LONG>(needed);
        CalyxCopyChecked(plOutCount, &n, sizeof n);
        if (rc == NERR_BufTooSmall)
            return error(PMERR_INV_LENGTH_OR_COUNT);
        if (rc != NO_ERROR)
            return error(splError(PMERR_SPL_NO_DATA));
        return DEV_OK;
    }
    default:
        return error(PMERR_ESC_CODE_NOT_SUPPORTED);
    }
}

CALYX_EXTERN_C CALYX_EXPORT LONG APIENTRY DevPostDeviceModes(HAB hab, PDRIVDATA pdrivDriverData, PCSZ pszDriverName,
                                                             PCSZ pszDeviceName, PCSZ pszName, ULONG flOptions) {
    Driver d;
    if (loadDriver(pszDriverName, d) != NO_ERROR) {
        CalyxSetLastError(PMERR_INV_DRIVER_NAME);
        return DEVESC_ERROR;
    }
    LONG r = d.postDeviceModes(hab, pdrivDriverData, pszDriverName, pszDeviceName, pszName, flOptions);
    freeDriver(d);
    if (r == DEVESC_ERROR)
        CalyxSetLastError(PMERR_INV_DC_DATA);
    return r;
}

// DevPostEscape: the driver's job-property escapes, without a device
// context.  Answers 0 or an error code: ERROR_INVALID_PARAMETER for a
// missing driver name or an area with a length but no address,
// ERROR_MOD_NOT_FOUND for a driver that is not installed, ERROR_NOT_SUPPORTED
// for a function the driver does not offer.  Programs bind it by ordinal
// (module.cpp, the module VXGPI.DLL).
CALYX_EXTERN_C CALYX_EXPORT LONG APIENTRY DevPostEscape(PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszQueueName,
                                                        PCSZ pszSplPrinterName, ULONG ulFuncNum, ULONG cbParm1,
                                                        PBYTE pbParm1, ULONG cbParm2, PBYTE pbParm2) {
    if (pszDriverName == nullptr || *pszDriverName == '\0')
        return ERROR_INVALID_PARAMETER;
    if ((cbParm1 != 0 && pbParm1 == nullptr) || (cbParm2 != 0 && pbParm2 == nullptr))
        return ERROR_INVALID_PARAMETER;
    Driver d;
    APIRET rc = loadDriver(pszDriverName, d);
    if (rc != NO_ERROR)
        return rc == ERROR_INVALID_NAME ? ERROR_INVALID_PARAMETER : ERROR_MOD_NOT_FOUND;
    LONG r = d.postEscape(pszDriverName, pszDeviceName, pszQueueName, pszSplPrinterName, ulFuncNum, cbParm1,
                          pbParm1, cbParm2, pbParm2);
    freeDriver(d);
    return r;
}
