// HPPD: the document entry points (SplPdOpen ... SplPdResetAbort).
#include "hppd.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>

namespace hppd {

// Carries a document from open to close as one printer job, or as several if it is aborted and
// resumed. SplPdOpen starts the job and files a Handle in g_handles under g_lock; the later calls
// look it up with handleOf and work on a copy. A nonzero device in it sends them through the
// port's device, otherwise they go straight to the virtual printer. SplPdAbortDoc ends the job but
// keeps the handle, and writes are then dropped until SplPdResetAbort starts a new job.
ULONG APIENTRY SplPdOpen(PSZ pszPortName, PHFILE phDevice, PULONG pflDevice, PVOID pPrtOpenStruct) {
    std::string port;
    APIRET rc = portArg(pszPortName, port);
    if (rc != NO_ERROR)
        return rc;
    if (!hppd::Writable(phDevice, sizeof(HFILE)) || !hppd::Writable(pflDevice, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    vprn::JobStart start;
    // The open structure is optional: without it the job starts with the defaults of JobStart.
    if (pPrtOpenStruct != nullptr) {
        PRTOPENSTRUCT0 os;
        if (!hppd::ReadValue(pPrtOpenStruct, os))
            return ERROR_INVALID_PARAMETER;
        start.spoolerJobId = os.ulSpoolerJobID;
        start.interpreter = os.ulLogicalUnit;
        std::pair<PSZ, std::string *> names[] = {{os.pszUserName, &start.user},
                                                 {os.pszFormName, &start.form},
                                                 {os.pszDriverName, &start.driver},
                                                 {os.pszInterpreter, &start.interpreterName}};
        // A null name is skipped and leaves its field at the default, but a name that cannot be
        // read within 259 characters fails the whole open.
        for (auto &[p, s] : names)
            if (p != nullptr && !hppd::ReadString(p, 259, *s))
                return ERROR_INVALID_PARAMETER;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (portOpen(port))
            return ERROR_DEVICE_IN_USE;
        // Reserve the port while the printer starts the job.
        g_handles[0] = Handle{port, 0, false};
    }
    uint32_t job = 0;
    HFILE device = 0;
    if (viaDevice(port)) {
        // The document goes through the port's device, as its printer job.
        rc = deviceOpen(port, &device);
        if (rc == NO_ERROR && (rc = deviceStartJob(device, start, &job)) != NO_ERROR) {
            deviceClose(device);
            // Cleared so that the check after the state is loaded does not close the same device
            // twice.
            device = 0;
        }
    } else {
        rc = vprn::JobBegin(port, start, &job);
    }
    vprn::State st;
    if (rc == NO_ERROR)
        rc = vprn::Load(port, st);
    if (rc != NO_ERROR && device != 0)
        deviceClose(device);
    std::lock_guard<std::mutex> g(g_lock);
    // The reservation goes before rc is tested, so a failed open does not leave it behind.
    g_handles.erase(0);
    if (rc != NO_ERROR)
        return rc;
    HFILE h = g_nextHandle++;
    // After 0x7FFFFFFF the count starts again at 1. 0 is never given out, since it marks the
    // reservation and handleOf refuses it.
    if (g_nextHandle > 0x7FFFFFFF)
        g_nextHandle = 1;
    g_handles[h] = Handle{port, job, false, device};
    ULONG flags = st.num("port.caps");
    // The active bit stays only if the printer can do BIDI and the port has not been turned off by
    // BIDI_TERM or BIDI_SHUTDOWN.
    if (st.num("bidi") == 0 || !g_ports[port].bidiActive)
        flags &= ~PRTPORT_CAPS_BIDI_ACTIVE;
    hppd::WriteValue(phDevice, h);
    hppd::WriteValue(pflDevice, flags);
    return NO_ERROR;
}

// The handle's record, copied; false for a handle HPPD did not give.
bool handleOf(HFILE h, Handle &out) {
    syncRoot();
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_handles.find(h);
    if (h == 0 || it == g_handles.end())
        return false;
    // The copy lets callers do slow printer work without g_lock. It does not follow later changes,
    // so a new state has to be written to the entry in g_handles.
    out = it->second;
    return true;
}

ULONG APIENTRY SplPdClose(HFILE hDevice) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    if (d.device != 0) {
        // The device's close ends a job still open.
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_handles.erase(hDevice);
        }
        deviceClose(d.device);
        return NO_ERROR;
    }
    // An aborted document has no job left to end. For the others the handle is removed only after
    // JobEnd, so the port counts as open until then.
    if (!d.aborted)
        vprn::JobEnd(d.port, d.printerJob, false);
    std::lock_guard<std::mutex> g(g_lock);
    g_handles.erase(hDevice);
    return NO_ERROR;
}

ULONG APIENTRY SplPdWrite(HFILE hDevice, PVOID pchData, ULONG cbData, PULONG pcbWritten) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    if (!hppd::Writable(pcbWritten, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> data;
    if (!hppd::ReadIn(pchData, cbData, data))
        return ERROR_INVALID_PARAMETER;
    ULONG written = 0;
    APIRET rc = NO_ERROR;
    if (d.aborted) {
        // After an abort the data is dropped until SplPdResetAbort.
        written = cbData;
    } else {
        if (d.device != 0) {
            // The device may take part of the data before it fails, so written can be above 0
            // along with an error. On the direct path it is cbData on success and 0 on failure.
            rc = deviceWrite(d.device, d.port, data.data(), cbData, &written);
        } else {
            rc = vprn::JobWrite(d.port, d.printerJob, data.data(), cbData);
            if (rc == NO_ERROR)
                written = cbData;
        }
    }
    hppd::WriteValue(pcbWritten, written);
    return rc;
}

ULONG APIENTRY SplPdNewPage(HFILE hDevice, ULONG ulPageNumber) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    // Page marks after an abort are accepted and ignored, like the data.
    if (d.aborted)
        return NO_ERROR;
    if (d.device != 0)
        return deviceNewPage(d.device, ulPageNumber);
    return vprn::JobNewPage(d.port, d.printerJob, ulPageNumber);
}

ULONG APIENTRY SplPdAbortDoc(HFILE hDevice, PVOID pchData, ULONG cbData, ULONG ulFlags) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    std::vector<uint8_t> data;
    // Read before the aborted test, so a bad pointer is refused even when the document is already
    // aborted.
    if (!hppd::ReadIn(pchData, cbData, data))
        return ERROR_INVALID_PARAMETER;
    if (d.aborted)
        return NO_ERROR;
    if (!data.empty()) {
        // The reset sequence goes to the printer before the job ends.
        ULONG written = 0;
        APIRET rc = d.device != 0 ? deviceWrite(d.device, d.port, data.data(), cbData, &written)
                                  : vprn::JobWrite(d.port, d.printerJob, data.data(), cbData);
        // Only a write fault stops the abort, and it leaves the handle unaborted so the call can
        // be repeated. After other errors the job is still cancelled.
        if (rc == ERROR_WRITE_FAULT)
            return rc;
    }
    if (d.device != 0)
        deviceEndJob(d.device, true);
    else
        vprn::JobEnd(d.port, d.printerJob, true);
    std::lock_guard<std::mutex> g(g_lock);
    // Looked up again because the lock was free during the printer work and the handle may have
    // been closed meanwhile.
    auto it = g_handles.find(hDevice);
    if (it != g_handles.end())
        it->second.aborted = true;
    return NO_ERROR;
}

ULONG APIENTRY SplPdResetAbort(HFILE hDevice) {
    Handle d;
    if (!handleOf(hDevice, d))
        return ERROR_INVALID_HANDLE;
    if (!d.aborted)
        return NO_ERROR;
    // The data that follows is a new job at the printer.
    uint32_t job = 0;
    // The new job starts from an empty record: the user, form and driver names given to SplPdOpen
    // are not kept in the Handle.
    vprn::JobStart start;
    APIRET rc = d.device != 0 ? deviceStartJob(d.device, start, &job) : vprn::JobBegin(d.port, start, &job);
    // On failure the handle stays aborted, so later writes are still dropped.
    if (rc != NO_ERROR)
        return rc;
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_handles.find(hDevice);
    if (it != g_handles.end()) {
        it->second.aborted = false;
        // The old job has ended, so later writes, pages and the close must use the new job's id.
        it->second.printerJob = job;
    }
    return NO_ERROR;
}

} // namespace hppd
