// PARALLEL.PDR: the parallel port's device VXLPT.SYS, reached through the
// kernel as any program reaches it (DosOpen of LPTn, DosWrite, DosRead,
// DosDevIOCtl category 5), and the printer's answers (printerQuery) for
// both builds.
//
// A document opens the port as any program may (read-write, sharing it)
// and makes its printer job there: the device keeps one printer job per
// port, so while the document's job is open a program's write to the port
// answers ERROR_DEVICE_IN_USE, and a document that finds a program's job
// open answers ERROR_DEVICE_IN_USE too; neither ends the other's job.  A
// program that opened the port denying writers keeps the document out
// (the kernel's sharing violation, answered as ERROR_DEVICE_IN_USE).  The
// data goes in compatibility mode; a BIDI request is a record written to
// the port and its reply is read back in a reverse mode
// (docs/parallel-port.md).
#include "hppd.h"

#include <calyx/devdrv.h>

#include <npap.h>

#include <algorithm>
#include <cstring>

namespace hppd {

namespace {

// One exchange at a time in this process: the mode is the port's, and a
// document's device is not closed while an exchange uses it.
std::mutex g_deviceLock;
USHORT g_sequence = 0;

APIRET ioctl(HFILE h, ULONG fn, void *data, ULONG cb) {
    BYTE parm = 0;
    ULONG cbParm = 1, cbData = cb;
    return DosDevIOCtl(h, IOCTL_PRINTER, fn, &parm, 1, &cbParm, data, cb, &cbData);
}

APIRET setMode(HFILE h, USHORT mode) { return ioctl(h, PRT_SETCOMMMODE, &mode, sizeof mode); }

// Opens the device; an opening that denies the others answers
// ERROR_DEVICE_IN_USE.
APIRET openDevice(const std::string &port, ULONG share, HFILE *ph) {
    ULONG action = 0;
    APIRET rc = DosOpen(port.c_str(), ph, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | share, nullptr);
    return rc == ERROR_SHARING_VIOLATION ? ERROR_DEVICE_IN_USE : rc;
}

using bidiwire::Le32;
using bidiwire::PutLe16;
using bidiwire::PutLe32;

// Writes all of a record (the device may take it in parts).
APIRET writeAll(HFILE h, const std::vector<uint8_t> &b) {
    size_t done = 0;
    while (done < b.size()) {
        ULONG n = 0;
        APIRET rc = DosWrite(h, b.data() + done, static_cast<ULONG>(b.size() - done), &n);
        if (rc != NO_ERROR)
            return rc;
        if (n == 0)
            return ERROR_TIMEOUT;
        done += n;
    }
    return NO_ERROR;
}

// Reads the reply of request seq: bytes before a reply's mark and replies
// to earlier requests (that came after their wait ended) are passed over.
APIRET readReply(HFILE h, USHORT seq, std::vector<uint8_t> &payload, APIRET &printerRc) {
    std::vector<uint8_t> got;
    for (int reads = 0; reads < 4096; ++reads) {
        // Drop what cannot start a reply.
        size_t at = 0;
        while (at < got.size() && memcmp(got.data() + at, PRTBIDI_MARK, std::min<size_t>(4, got.size() - at)) != 0)
            ++at;
        got.erase(got.begin(), got.begin() + static_cast<long>(at));
        if (got.size() >= PRTBIDI_HEADER) {
            uint32_t len = Le32(got.data() + 12);
            if (got.size() >= PRTBIDI_HEADER + static_cast<size_t>(len)) {
                USHORT s = static_cast<USHORT>(got[6] | got[7] << 8);
                if (got[4] == PRTBIDI_REPLY && s == seq) {
                    printerRc = Le32(got.data() + 8);
                    payload.assign(got.begin() + PRTBIDI_HEADER, got.begin() + PRTBIDI_HEADER + len);
                    return NO_ERROR;
                }
                got.erase(got.begin(), got.begin() + PRTBIDI_HEADER + len);
                continue;
            }
        }
        std::vector<uint8_t> buf(65536);
        ULONG n = 0;
        APIRET rc = DosRead(h, buf.data(), static_cast<ULONG>(buf.size()), &n);
        if (rc != NO_ERROR)
            return rc;
        if (n == 0)
            return ERROR_TIMEOUT; // the printer has nothing (more) to send
        got.insert(got.end(), buf.begin(), buf.begin() + n);
    }
    return ERROR_TIMEOUT;
}

bool reverseMode(USHORT mode) { return mode != PARPORT_MODE_COMPATIBILITY; }

} // namespace

APIRET deviceOpen(const std::string &port, HFILE *ph) {
    APIRET rc = openDevice(port, OPEN_SHARE_DENYNONE, ph);
    if (rc != NO_ERROR)
        return rc;
    // The data goes in compatibility mode.
    if ((rc = setMode(*ph, PARPORT_MODE_COMPATIBILITY)) != NO_ERROR) {
        DosClose(*ph);
        return rc;
    }
    return NO_ERROR;
}

void deviceClose(HFILE h) {
    std::lock_guard<std::mutex> g(g_deviceLock);
    DosClose(h);
}

APIRET deviceStartJob(HFILE h, const vprn::JobStart &start, uint32_t *pulJob) {
    PRTJOBSTART rec;
    memset(&rec, 0, sizeof rec);
    rec.ulSpoolerJobID = start.spoolerJobId;
    rec.ulInterpreter = start.interpreter;
    size_t at = 0;
    for (const std::string *name : {&start.user, &start.form, &start.driver, &start.interpreterName}) {
        size_t n = std::min<size_t>(name->size(), 259);
        memcpy(rec.achNames + at, name->data(), n);
        at += n + 1;
    }
    APIRET rc = ioctl(h, PRT_STARTJOB, &rec, static_cast<ULONG>(2 * sizeof(ULONG) + at));
    if (rc != NO_ERROR)
        return rc;
    ULONG job = 0;
    rc = ioctl(h, PRT_QUERYJOB, &job, sizeof job);
    *pulJob = job;
    return rc;
}

APIRET deviceEndJob(HFILE h, bool cancelled) {
    ULONG flags = cancelled ? PRTJOB_CANCELLED : 0;
    return ioctl(h, PRT_ENDJOB, &flags, sizeof flags);
}

APIRET deviceNewPage(HFILE h, ULONG page) { return ioctl(h, PRT_NEWPAGE, &page, sizeof page); }

APIRET deviceWrite(HFILE h, const std::string &port, const uint8_t *data, ULONG cb, ULONG *pcbWritten) {
    auto stall = std::chrono::seconds(setting(port, "TIMEOUT", 45));
    auto lastProgress = Clock::now();
    ULONG done = 0;
    APIRET rc = NO_ERROR;
    while (done < cb) {
        ULONG n = 0;
        {
            // A BIDI exchange on the document's device goes between two writes.
            std::lock_guard<std::mutex> g(g_deviceLock);
            rc = DosWrite(h, data + done, cb - done, &n);
        }
        done += std::min(n, cb - done);
        if (n > 0)
            lastProgress = Clock::now();
        if (rc == ERROR_TIMEOUT && n == 0 && Clock::now() - lastProgress < stall) {
            rc = NO_ERROR; // the printer took nothing yet: it is given the port's time-out
            continue;
        }
        if (rc != NO_ERROR)
            break;
        if (n == 0) {
            rc = ERROR_TIMEOUT;
            break;
        }
    }
    *pcbWritten = done;
    return rc;
}

APIRET deviceExchange(const std::string &port, char kind, ULONG command, const std::vector<uint8_t> &in,
                      BidiAnswer *answer) {
    std::lock_guard<std::mutex> g(g_deviceLock);
    // A document's own device carries the exchange; else the port is
    // opened for it.
    HFILE h = 0;
    {
        std::lock_guard<std::mutex> gl(g_lock);
        for (const auto &[hd, d] : g_handles)
            if (d.port == port && d.device != 0)
                h = d.device;
    }
    bool opened = false;
    APIRET rc;
    if (h == 0) {
        if ((rc = openDevice(port, OPEN_SHARE_DENYNONE, &h)) != NO_ERROR)
            return rc;
        opened = true;
    }
    // A reverse mode for the reply: the one set, or the first the port and
    // the printer agree on.
    USHORT was = 0;
    rc = ioctl(h, PRT_QUERYCOMMMODE, &was, sizeof was);
    bool changed = false;
    if (rc == NO_ERROR && !reverseMode(was)) {
        rc = ERROR_NOT_SUPPORTED;
        for (USHORT m : {PARPORT_MODE_NIBBLE, PARPORT_MODE_BYTE, PARPORT_MODE_ECP, PARPORT_MODE_EPP})
            if ((rc = setMode(h, m)) == NO_ERROR) {
                changed = true;
                break;
            }
    }
    APIRET printerRc = NO_ERROR;
    if (rc == NO_ERROR) {
        USHORT seq = ++g_sequence;
        std::vector<uint8_t> rec(PRTBIDI_MARK, PRTBIDI_MARK + 4);
        rec.push_back(static_cast<uint8_t>(kind));
        rec.push_back(0);
        PutLe16(rec, seq);
        PutLe32(rec, command);
        PutLe32(rec, static_cast<uint32_t>(in.size()));
        rec.insert(rec.end(), in.begin(), in.end());
        std::vector<uint8_t> payload;
        if ((rc = writeAll(h, rec)) == NO_ERROR)
            rc = readReply(h, seq, payload, printerRc);
        if (rc == NO_ERROR && printerRc == NO_ERROR && answer != nullptr &&
            !vprn::npap::DecodeAnswer(payload, *answer))
            rc = ERROR_INVALID_DATA;
    }
    if (changed)
        setMode(h, was);
    if (opened)
        DosClose(h);
    return rc != NO_ERROR ? rc : printerRc;
}

bool viaDevice(const std::string &port) {
#ifdef PDR_PARALLEL
    return port == "LPT1" || port == "LPT2" || port == "LPT3";
#else
    (void)port;
    return false;
#endif
}

APIRET printerQuery(const std::string &port, ULONG command, const std::vector<uint8_t> &in, BidiAnswer &answer) {
    if (!viaDevice(port))
        return vprn::Query(port, command, in, answer);
    return deviceExchange(port, PRTBIDI_QUERY, command, in, &answer);
}

} // namespace hppd
