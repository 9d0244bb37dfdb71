// PrtOpen, PrtWrite, PrtNewPage, PrtAbortDoc, PrtAbort, PrtClose: a job
// stream straight to a port, through the port's driver (SplPdOpen ...
// SplPdClose), without a queue.
//
// The handles PrtOpen gives are the spooler's own (from 0x1000 up, never
// the port driver's); each names the port driver and its device handle.
// Any thread of the process may use a handle; one that PrtOpen did not
// give, or that was closed, answers ERROR_INVALID_HANDLE.  Data, names and
// the open structure are copied from the caller through the checked copy,
// and the port driver is handed the spooler's copies.
#include "bidi_route.h"
#include "callermem.h"

#include <calyx/bidi.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using namespace vxspl;
using namespace vxspl::bidi;

constexpr HFILE kFirstHandle = 0x1000;
constexpr ULONG kChunk = 65536; // data goes to the port driver in pieces of this size
constexpr size_t kTextChars = 259;

struct Stream {
    const PortDriver *pd = nullptr;
    HFILE hDevice = 0;
    std::string port;
    std::mutex callLock; // one call at a time on a stream
};

std::mutex g_lock;
std::map<HFILE, std::shared_ptr<Stream>> g_streams;
HFILE g_next = kFirstHandle;

std::shared_ptr<Stream> streamOf(HFILE h) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_streams.find(h);
    return it == g_streams.end() ? nullptr : it->second;
}

void forget(HFILE h) {
    std::lock_guard<std::mutex> g(g_lock);
    g_streams.erase(h);
}

// The caller's PRTOPENSTRUCT0, with its strings copied into names.
struct OpenCopy {
    PRTOPENSTRUCT0 os;
    std::string names[4];
};

APIRET copyOpenStruct(PVOID p, OpenCopy &c) {
    memset(&c.os, 0, sizeof c.os);
    if (p == nullptr)
        return NO_ERROR;
    if (ReadCaller(p, &c.os, sizeof c.os) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    PSZ *fields[4] = {&c.os.pszUserName, &c.os.pszFormName, &c.os.pszDriverName, &c.os.pszInterpreter};
    for (int i = 0; i < 4; ++i) {
        if (*fields[i] == nullptr)
            continue;
        if (ReadCallerString(*fields[i], kTextChars, c.names[i]) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        *fields[i] = c.names[i].data();
    }
    return NO_ERROR;
}

// Copies cb bytes of the caller's data (87 when unreadable).
APIRET copyData(PVOID p, ULONG cb, std::vector<uint8_t> &out) {
    out.clear();
    if (cb == 0)
        return NO_ERROR;
    if (p == nullptr)
        return ERROR_INVALID_PARAMETER;
    out.resize(cb);
    return ReadCaller(p, out.data(), cb) == NO_ERROR ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

} // namespace

void vxspl::bidi::ForgetStreams() {
    std::lock_guard<std::mutex> g(g_lock);
    g_streams.clear();
}

CALYX_EXTERN_C APIRET APIENTRY PrtOpen(PSZ pszDeviceName, PHFILE phDevice, PULONG pulDeviceFlags, ULONG cbFileSize,
                                       ULONG ulFileAttribute, ULONG ulOpenFlag, ULONG ulOpenMode, PVOID pPrtOpenStruct) {
    std::string device;
    if (pszDeviceName == nullptr || ReadCallerString(pszDeviceName, kTextChars, device) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    HFILE none = 0;
    ULONG noFlags = 0;
    if (WriteCaller(phDevice, &none, sizeof none) != NO_ERROR || WriteCallerUlong(pulDeviceFlags, noFlags) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    OpenCopy open;
    if (copyOpenStruct(pPrtOpenStruct, open) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    std::string port;
    const PortDriver *pd = nullptr;
    APIRET rc = PortDriverOf(device, port, &pd);
    if (rc != NO_ERROR)
        return rc == ERROR_BIDI_NO_SUPPORT ? ERROR_NOT_SUPPORTED : rc;
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    HFILE hDevice = 0;
    ULONG flags = 0;
    rc = pd->open(name.data(), &hDevice, &flags, &open.os);
    if (rc != NO_ERROR)
        return rc;
    auto s = std::make_shared<Stream>();
    s->pd = pd;
    s->hDevice = hDevice;
    s->port = port;
    HFILE h;
    {
        std::lock_guard<std::mutex> g(g_lock);
        h = g_next++;
        if (g_next > 0x7FFFFFFF)
            g_next = kFirstHandle;
        g_streams[h] = s;
    }
    WriteCaller(phDevice, &h, sizeof h);
    WriteCallerUlong(pulDeviceFlags, flags);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY PrtWrite(HFILE hFile, PVOID pchData, ULONG cbData, PULONG pcbWritten) {
    auto s = streamOf(hFile);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (WriteCallerUlong(pcbWritten, 0) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (cbData != 0 && pchData == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(s->callLock);
    ULONG total = 0;
    std::vector<uint8_t> piece;
    while (total < cbData) {
        ULONG n = std::min(kChunk, cbData - total);
        if (copyData(static_cast<uint8_t *>(pchData) + total, n, piece) != NO_ERROR) {
            WriteCallerUlong(pcbWritten, total);
            return ERROR_INVALID_PARAMETER;
        }
        ULONG written = 0;
        APIRET rc = s->pd->write(s->hDevice, piece.data(), n, &written);
        total += std::min(written, n);
        if (rc != NO_ERROR) {
            WriteCallerUlong(pcbWritten, total);
            return rc;
        }
    }
    WriteCallerUlong(pcbWritten, total);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY PrtNewPage(HFILE hFile, ULONG ulPageNumber) {
    auto s = streamOf(hFile);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (s->pd->newPage == nullptr)
        return ERROR_NOT_SUPPORTED;
    std::lock_guard<std::mutex> g(s->callLock);
    return s->pd->newPage(s->hDevice, ulPageNumber);
}

CALYX_EXTERN_C APIRET APIENTRY PrtAbortDoc(HFILE hFile, PVOID pchData, ULONG cbData, ULONG ulFlags) {
    auto s = streamOf(hFile);
    if (!s)
        return ERROR_INVALID_HANDLE;
    std::vector<uint8_t> data;
    if (cbData > kChunk * 16 || copyData(pchData, cbData, data) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (s->pd->abortDoc == nullptr)
        return ERROR_NOT_SUPPORTED;
    std::lock_guard<std::mutex> g(s->callLock);
    return s->pd->abortDoc(s->hDevice, data.empty() ? nullptr : data.data(), cbData, ulFlags);
}

CALYX_EXTERN_C APIRET APIENTRY PrtAbort(HFILE hFile) {
    auto s = streamOf(hFile);
    if (!s)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(s->callLock);
    // The job is abandoned: the printer is told, the stream ends.
    if (s->pd->abortDoc != nullptr)
        s->pd->abortDoc(s->hDevice, nullptr, 0, 0);
    APIRET rc = s->pd->close(s->hDevice);
    if (rc == NO_ERROR || rc == ERROR_INVALID_HANDLE)
        forget(hFile);
    return rc == ERROR_INVALID_HANDLE ? NO_ERROR : rc;
}

CALYX_EXTERN_C APIRET APIENTRY PrtClose(HFILE hFile) {
    auto s = streamOf(hFile);
    if (!s)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(s->callLock);
    APIRET rc = s->pd->close(s->hDevice);
    // A close that failed for another reason than the handle may be
    // issued again; the handle stays.
    if (rc == NO_ERROR || rc == ERROR_INVALID_HANDLE)
        forget(hFile);
    return rc;
}
