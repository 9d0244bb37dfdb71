// VXLPT.SYS, the parallel-port device driver: the kernel's DosOpen of
// "LPT1" to "LPT3" lands here.
//
// The port follows the rules of an IEEE 1284 port:
//  - Communication modes (PARPORT_MODE_*): compatibility is forward only;
//    nibble, byte, ECP and EPP can also take data from the printer.  A mode
//    is set by negotiating it with the printer: the port must have it
//    ("modes", else ERROR_NOT_SUPPORTED), the printer must answer
//    ("responding" of the printer, else ERROR_NOT_READY) and accept it
//    ("printer.modes", else ERROR_GEN_FAILURE, the port staying as it was).
//    Going back to compatibility always works.
//  - Reads need a reverse mode (ERROR_NOT_SUPPORTED in compatibility).  A
//    printer with nothing to send says so at once: the read ends with 0
//    bytes.  A printer that has an answer on the way (or does not answer at
//    all) is waited for: the request time-out bounds the wait for the first
//    byte (ERROR_TIMEOUT, no bytes), the idle time-out the wait for the rest
//    once bytes have come (the read ends with what it has).
//  - Logical channels are ECP's: in ECP mode data goes and comes on the
//    port's channel; in every other mode on channel 1.
//  - Writes go to the printer, which takes "rate" bytes a second (0: as
//    fast as they come) and at most "shortwrite" bytes a write (0: no
//    limit); one read or write moves at most 64 KB.  What it has not taken when the request time-out ends is not
//    written: a short write (code 0), or ERROR_TIMEOUT when nothing went.
//    A printer that is busy or does not answer takes nothing.
//  - The device ID comes from the printer (its port.deviceid, or the port's
//    "deviceid"), behind a two-byte length, most significant byte first,
//    that counts itself ("deviceid.length" can claim another length).
//
// The printer understands three lines in the data it gets (a line ends in
// a line feed), and answers each on the channel it came on, after its own
// "delay":
//   @VXPL INFO ID       -> "@VXPL ID <device id>\r\n"
//   @VXPL INFO STATUS   -> "@VXPL STATUS ONLINE=<0|1> BUSY=<0|1>\r\n"
//   @VXPL ECHO <text>   -> "<text>\r\n"
//
// A port driver prints through the port: PRT_STARTJOB opens the opening's
// printer job with the job's record (user, form, driver ...), the writes
// are its data, PRT_NEWPAGE counts a page, PRT_ENDJOB ends it (completed or
// cancelled), and DosClose ends a job still open.  The printer takes one
// job at a time: while one opening (of this process or of another living
// one) holds the port's job, another opening's job start (or first write)
// answers ERROR_DEVICE_IN_USE instead of ending that job.
//
// A write that begins with PRTBIDI_MARK is a BIDI record for the printer,
// not job data: the printer carries it out (a query, a set, a raw command)
// and answers with a reply record on the reverse channel, after its delay.
// A record may come in several writes; a write takes no byte past the
// record's end.
#include "lptport.h"

#include <npap.h>
#include <vprinter.h>

#include <calyx/devdrv.h>
#include <calyx/kernel.h>
#include <calyx/module.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr ULONG kPollMs = 20;
// The most one read or write moves; a larger request is served in part.
constexpr ULONG kMaxTransfer = 65536;

// The largest BIDI input a record may carry.
constexpr uint32_t kMaxRecordData = 65536;

struct Instance {
    std::string port;
    std::string root;   // the host root the opening was made under
    ULONG openMode = 0;
    uint32_t job = 0;   // the printer job of this opening, from its start or first write
    std::string carry;  // a line of the printer language not yet ended
    std::vector<uint8_t> record; // a BIDI record not yet whole
    bool inRecord = false;
};

std::mutex g_lock;
std::map<ULONG, Instance> g_instances;
ULONG g_nextInstance = 1;
// Held from the check that the port's job is free to the job's start.
std::mutex g_jobLock;

std::string currentRoot() {
    const char *r = CalyxHostRoot();
    return r != nullptr ? r : "";
}

bool instance(ULONG id, Instance &copy) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_instances.find(id);
    if (it == g_instances.end())
        return false;
    copy = it->second;
    return true;
}

template <class T> bool put(T *dst, const T &v) { return dst != nullptr && CalyxCopyChecked(dst, &v, sizeof v); }

uint32_t modeBit(uint32_t mode) { return mode >= 1 && mode <= PARPORT_MODE_LAST ? 1u << (mode - 1) : 0; }

struct Printer {
    bool responding = true;
    bool busy = false;
    bool online = true;
    uint32_t delay = 0;
    std::string deviceId;
};

Printer printerOf(const std::string &port) {
    Printer p;
    vprn::State st;
    if (vprn::Load(port, st) == NO_ERROR) {
        p.responding = st.num("responding") != 0;
        p.busy = st.num("busy") != 0;
        p.online = st.num("online") != 0;
        p.delay = st.num("delay");
        p.deviceId = st.str("port.deviceid");
    }
    return p;
}

void sleepMs(uint64_t ms) {
    if (ms > 0)
        DosSleep(static_cast<ULONG>(std::min<uint64_t>(ms, kPollMs)));
}

// Waits while the printer does not answer (or, for writes, is busy), at
// most ms milliseconds; true when it answers.
bool waitPrinter(const std::string &port, uint64_t ms, bool forWrite, Printer &p) {
    uint64_t deadline = lpt::NowMs() + ms;
    for (;;) {
        p = printerOf(port);
        if (p.responding && !(forWrite && p.busy))
            return true;
        uint64_t now = lpt::NowMs();
        if (now >= deadline)
            return false;
        sleepMs(deadline - now);
    }
}

std::string pendingKey(uint32_t ch) { return "pending." + std::to_string(ch); }
std::string replyKey(uint32_t ch) { return "reply." + std::to_string(ch); }

// The printer's answers to the lines of the printer language in text.
std::string answersTo(const std::string &port, Instance &in, const uint8_t *data, size_t cb) {
    std::string out;
    in.carry.append(reinterpret_cast<const char *>(data), cb);
    size_t nl;
    while ((nl = in.carry.find('\n')) != std::string::npos) {
        std::string line = in.carry.substr(0, nl);
        in.carry.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t at = line.find("@VXPL ");
        if (at == std::string::npos)
            continue;
        std::string cmd = line.substr(at + 6);
        if (cmd == "INFO ID") {
            out += "@VXPL ID " + printerOf(port).deviceId + "\r\n";
        } else if (cmd == "INFO STATUS") {
            Printer p = printerOf(port);
            out += "@VXPL STATUS ONLINE=" + std::string(p.online ? "1" : "0") + " BUSY=" + (p.busy ? "1" : "0") +
                   "\r\n";
        } else if (cmd.rfind("ECHO ", 0) == 0) {
            out += cmd.substr(5) + "\r\n";
        }
    }
    // A line that never ends is not kept without bound.
    if (in.carry.size() > 4096)
        in.carry.erase(0, in.carry.size() - 4096);
    return out;
}

// ---------------------------------------------------------------------------
// The printer job of an opening.

constexpr char kOwnerKey[] = "job.owner"; // "<process id>:<printer job id>"

// The opening's BIDI record, kept for its next write.
void storeRecord(ULONG id, const Instance &in) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_instances.find(id);
    if (it != g_instances.end()) {
        it->second.record = in.record;
        it->second.inRecord = in.inRecord;
    }
}

// Does another opening hold the port's printer job: one of this process,
// or one of another process that still runs whose job the printer still
// prints?
bool jobHeldElsewhere(ULONG id, const Instance &self) {
    {
        std::lock_guard<std::mutex> g(g_lock);
        for (const auto &[other, in] : g_instances)
            if (other != id && in.port == self.port && in.root == self.root && in.job != 0)
                return true;
    }
    lpt::Settings s;
    if (lpt::Load(self.port, s) != NO_ERROR)
        return false;
    auto it = s.kv.find(kOwnerKey);
    if (it == s.kv.end())
        return false;
    unsigned long pid = 0, job = 0;
    if (sscanf(it->second.c_str(), "%lu:%lu", &pid, &job) != 2 || pid == 0 ||
        pid == static_cast<unsigned long>(getpid()))
        return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false; // the process ended; its job is finished by the next start
    vprn::State st;
    return vprn::Load(self.port, st) == NO_ERROR && st.num("job.current") == job;
}

void endJob(Instance &in, bool cancelled) {
    if (in.job == 0)
        return;
    if (in.root == currentRoot()) {
        vprn::JobEnd(in.port, in.job, cancelled);
        std::string mine = std::to_string(getpid()) + ":" + std::to_string(in.job);
        lpt::Modify(in.port, [&](lpt::Settings &st) -> uint32_t {
            auto it = st.kv.find(kOwnerKey);
            if (it != st.kv.end() && it->second == mine)
                st.kv.erase(it);
            return NO_ERROR;
        });
    }
    in.job = 0;
}

// Starts the opening's printer job (a job it still has ends first).
APIRET startJob(ULONG id, Instance &in, const vprn::JobStart &js) {
    if (in.job != 0) {
        endJob(in, false);
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_instances.find(id);
        if (it != g_instances.end())
            it->second.job = 0;
    }
    std::lock_guard<std::mutex> g(g_jobLock);
    if (jobHeldElsewhere(id, in))
        return ERROR_DEVICE_IN_USE;
    uint32_t job = 0;
    APIRET rc = vprn::JobBegin(in.port, js, &job);
    if (rc != NO_ERROR)
        return rc;
    in.job = job;
    lpt::Modify(in.port, [&](lpt::Settings &st) -> uint32_t {
        st.kv[kOwnerKey] = std::to_string(getpid()) + ":" + std::to_string(job);
        return NO_ERROR;
    });
    {
        std::lock_guard<std::mutex> gi(g_lock);
        auto it = g_instances.find(id);
        if (it != g_instances.end()) {
            it->second.job = job;
            return NO_ERROR;
        }
    }
    endJob(in, false); // closed while the job started
    return ERROR_INVALID_HANDLE;
}

// ---------------------------------------------------------------------------
// BIDI records.

using bidiwire::Le32;
using bidiwire::PutLe16;
using bidiwire::PutLe32;

bool beginsRecord(const uint8_t *data, size_t cb) { return cb >= 4 && memcmp(data, PRTBIDI_MARK, 4) == 0; }

// How many more bytes the record needs, seen with the data of this write
// (0: the record claims more data than any record may carry).
size_t recordNeeds(const std::vector<uint8_t> &have, const uint8_t *data, size_t cb) {
    size_t kept = std::min<size_t>(have.size(), PRTBIDI_HEADER);
    std::vector<uint8_t> head(have.begin(), have.begin() + static_cast<long>(kept));
    for (size_t i = 0; head.size() < PRTBIDI_HEADER && i < cb; ++i)
        head.push_back(data[i]);
    if (head.size() < PRTBIDI_HEADER)
        return PRTBIDI_HEADER - have.size();
    uint32_t len = Le32(head.data() + 12);
    if (len > kMaxRecordData)
        return 0;
    return PRTBIDI_HEADER + len - have.size();
}

// The printer's reply to a whole record.
std::vector<uint8_t> replyTo(const std::string &port, const std::vector<uint8_t> &rec) {
    uint8_t kind = rec[4];
    uint32_t seq = rec[6] | uint32_t(rec[7]) << 8;
    uint32_t command = Le32(rec.data() + 8);
    std::vector<uint8_t> in(rec.begin() + PRTBIDI_HEADER, rec.end());
    APIRET rc;
    std::vector<uint8_t> payload;
    if (kind == PRTBIDI_QUERY) {
        vprn::BidiAnswer a;
        rc = vprn::Query(port, command, in, a);
        if (rc == NO_ERROR)
            payload = vprn::npap::EncodeAnswer(a);
    } else if (kind == PRTBIDI_SET) {
        rc = vprn::Set(port, command, in);
    } else if (kind == PRTBIDI_COMMAND) {
        rc = vprn::Send(port, command, in);
    } else {
        rc = ERROR_INVALID_FUNCTION;
    }
    std::vector<uint8_t> out(PRTBIDI_MARK, PRTBIDI_MARK + 4);
    out.push_back(PRTBIDI_REPLY);
    out.push_back(0);
    PutLe16(out, seq);
    PutLe32(out, rc);
    PutLe32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// ---------------------------------------------------------------------------
// Entry points

APIRET APIENTRY DevOpen(PCSZ pszDevice, ULONG fsOpenMode, PULONG pulInstance) {
    if (pszDevice == nullptr || pulInstance == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::string port = pszDevice;
    if (!lpt::ValidPort(port))
        return ERROR_FILE_NOT_FOUND;
    lpt::Settings s;
    APIRET rc = lpt::Load(port, s);
    if (rc != NO_ERROR)
        return rc;
    std::lock_guard<std::mutex> g(g_lock);
    ULONG id = g_nextInstance++;
    Instance in;
    in.port = vprn::UpperName(port);
    in.root = currentRoot();
    in.openMode = fsOpenMode;
    g_instances[id] = in;
    *pulInstance = id;
    return NO_ERROR;
}

APIRET APIENTRY DevClose(ULONG ulInstance) {
    Instance in;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_instances.find(ulInstance);
        if (it == g_instances.end())
            return ERROR_INVALID_HANDLE;
        in = it->second;
        g_instances.erase(it);
    }
    endJob(in, false);
    return NO_ERROR;
}

APIRET APIENTRY DevRead(ULONG ulInstance, PVOID pb, ULONG cb, PULONG pcbActual) {
    Instance in;
    if (!instance(ulInstance, in))
        return ERROR_INVALID_HANDLE;
    if (!put(pcbActual, static_cast<ULONG>(0)))
        return ERROR_INVALID_PARAMETER;
    lpt::Settings s;
    APIRET rc = lpt::Load(in.port, s);
    if (rc != NO_ERROR)
        return rc;
    uint32_t mode = s.num("mode");
    if (mode == PARPORT_MODE_COMPATIBILITY || modeBit(mode) == 0)
        return ERROR_NOT_SUPPORTED;
    if (cb == 0)
        return NO_ERROR;
    if (cb > kMaxTransfer)
        cb = kMaxTransfer;
    // The buffer must be the caller's before anything is taken from the printer.
    {
        static const uint8_t kZero[kMaxTransfer] = {};
        if (pb == nullptr || !CalyxCopyChecked(pb, kZero, cb))
            return ERROR_INVALID_PARAMETER;
    }
    uint32_t channel = mode == PARPORT_MODE_ECP ? s.num("channel") : 1;
    uint64_t idle = s.num("idletimeout"), req = s.num("reqtimeout");
    uint64_t start = lpt::NowMs(), last = start;
    std::vector<uint8_t> got;
    for (;;) {
        uint64_t now = lpt::NowMs();
        Printer p = printerOf(in.port);
        uint64_t nextDue = 0;
        size_t before = got.size();
        if (p.responding) {
            rc = lpt::Modify(in.port, [&](lpt::Settings &st) -> uint32_t {
                std::vector<uint8_t> avail = st.bytes(replyKey(channel));
                std::vector<uint8_t> pend = st.bytes(pendingKey(channel));
                uint64_t due = st.num64(pendingKey(channel) + ".due");
                if (!pend.empty() && due <= now) {
                    avail.insert(avail.end(), pend.begin(), pend.end());
                    pend.clear();
                    st.kv.erase(pendingKey(channel));
                    st.kv.erase(pendingKey(channel) + ".due");
                }
                size_t n = std::min<size_t>(avail.size(), cb - got.size());
                got.insert(got.end(), avail.begin(), avail.begin() + static_cast<long>(n));
                avail.erase(avail.begin(), avail.begin() + static_cast<long>(n));
                st.setBytes(replyKey(channel), avail);
                if (n > 0)
                    st.setNum("read", st.num("read") + static_cast<uint32_t>(n));
                if (!pend.empty())
                    nextDue = due > now ? due : now;
                return NO_ERROR;
            });
            if (rc != NO_ERROR)
                break;
        }
        if (got.size() > before)
            last = now;
        if (got.size() >= cb)
            break;
        uint64_t deadline;
        if (got.empty()) {
            if (p.responding && nextDue == 0)
                break; // nothing to send: the printer says so at once
            deadline = start + req;
            if (now >= deadline) {
                rc = ERROR_TIMEOUT;
                break;
            }
        } else {
            if (nextDue == 0)
                break;
            deadline = last + idle;
            if (now >= deadline || nextDue > deadline)
                break;
        }
        sleepMs(std::min(deadline - now, nextDue > now ? nextDue - now : kPollMs));
    }
    if (!got.empty() && !CalyxCopyChecked(pb, got.data(), static_cast<ULONG_PTR>(got.size())))
        return ERROR_INVALID_PARAMETER;
    put(pcbActual, static_cast<ULONG>(got.size()));
    return rc;
}

APIRET APIENTRY DevWrite(ULONG ulInstance, const VOID *pb, ULONG cb, PULONG pcbActual) {
    Instance in;
    if (!instance(ulInstance, in))
        return ERROR_INVALID_HANDLE;
    if (!put(pcbActual, static_cast<ULONG>(0)))
        return ERROR_INVALID_PARAMETER;
    if (cb == 0)
        return NO_ERROR;
    if (cb > kMaxTransfer)
        cb = kMaxTransfer;
    std::vector<uint8_t> data(cb);
    if (pb == nullptr || !CalyxCopyChecked(data.data(), pb, cb))
        return ERROR_INVALID_PARAMETER;
    // A BIDI record: this write takes no byte past its end.
    bool record = in.inRecord || beginsRecord(data.data(), cb);
    if (record) {
        size_t needs = recordNeeds(in.record, data.data(), cb);
        if (needs == 0) {
            in.record.clear();
            in.inRecord = false;
            storeRecord(ulInstance, in);
            return ERROR_INVALID_DATA;
        }
        if (cb > needs)
            cb = static_cast<ULONG>(needs);
    }
    lpt::Settings s;
    APIRET rc = lpt::Load(in.port, s);
    if (rc != NO_ERROR)
        return rc;
    uint32_t mode = s.num("mode");
    uint32_t channel = mode == PARPORT_MODE_ECP ? s.num("channel") : 1;
    uint64_t req = s.num("reqtimeout"), rate = s.num("rate"), limit = s.num("shortwrite");
    // The request time-out is the time the printer is given: the part of it
    // spent waiting for the printer to answer is gone.
    Printer p = printerOf(in.port);
    uint64_t left = req;
    if (!p.responding || p.busy) {
        uint64_t start = lpt::NowMs();
        if (!waitPrinter(in.port, req, true, p))
            return ERROR_TIMEOUT;
        left = req - std::min(req, lpt::NowMs() - start);
    }
    uint64_t take = cb;
    if (limit != 0 && take > limit)
        take = limit;
    if (rate != 0) {
        uint64_t need = take * 1000 / rate;
        if (need > left) {
            take = rate * left / 1000;
            need = left;
        }
        for (uint64_t end = lpt::NowMs() + need, now; (now = lpt::NowMs()) < end;)
            sleepMs(end - now);
    }
    if (take == 0)
        return ERROR_TIMEOUT;
    std::string answer;
    bool atOnce = false; // a raw command is acknowledged at once, its effect follows
    if (record) {
        // The record's bytes reach the printer's BIDI side, not its job.
        in.inRecord = true;
        in.record.insert(in.record.end(), data.begin(), data.begin() + static_cast<long>(take));
        if (in.record.size() >= PRTBIDI_HEADER &&
            in.record.size() == PRTBIDI_HEADER + Le32(in.record.data() + 12)) {
            atOnce = in.record[4] == PRTBIDI_COMMAND;
            std::vector<uint8_t> reply = replyTo(in.port, in.record);
            answer.assign(reply.begin(), reply.end());
            in.record.clear();
            in.inRecord = false;
        }
        storeRecord(ulInstance, in);
    } else {
        if (in.job == 0) {
            vprn::JobStart js;
            if ((rc = startJob(ulInstance, in, js)) != NO_ERROR)
                return rc;
        }
        rc = vprn::JobWrite(in.port, in.job, data.data(), static_cast<uint32_t>(take));
        answer = rc == NO_ERROR ? answersTo(in.port, in, data.data(), take) : std::string();
        bool open;
        {
            std::lock_guard<std::mutex> g(g_lock);
            auto it = g_instances.find(ulInstance);
            open = it != g_instances.end();
            if (open)
                it->second.carry = in.carry;
        }
        if (!open)
            endJob(in, false); // closed while this write ran
        if (rc != NO_ERROR)
            return rc;
    }
    uint64_t due = lpt::NowMs() + (atOnce ? 0 : p.delay);
    lpt::Modify(in.port, [&](lpt::Settings &st) -> uint32_t {
        st.setNum("written", st.num("written") + static_cast<uint32_t>(take));
        if (!answer.empty()) {
            std::vector<uint8_t> pend = st.bytes(pendingKey(channel));
            pend.insert(pend.end(), answer.begin(), answer.end());
            st.setBytes(pendingKey(channel), pend);
            uint64_t was = st.num64(pendingKey(channel) + ".due");
            st.kv[pendingKey(channel) + ".due"] = std::to_string(std::max(was, due));
        }
        return NO_ERROR;
    });
    put(pcbActual, static_cast<ULONG>(take));
    return NO_ERROR;
}

APIRET setMode(const std::string &port, uint32_t mode) {
    if (modeBit(mode) == 0)
        return ERROR_INVALID_PARAMETER;
    return lpt::Modify(port, [&](lpt::Settings &st) -> uint32_t {
        if ((st.num("modes") & modeBit(mode)) == 0)
            return ERROR_NOT_SUPPORTED;
        if (mode != PARPORT_MODE_COMPATIBILITY) {
            Printer p = printerOf(port);
            if (!p.responding)
                return ERROR_NOT_READY;
            if ((st.num("printer.modes") & modeBit(mode)) == 0)
                return ERROR_GEN_FAILURE;
        }
        st.setNum("mode", mode);
        return NO_ERROR;
    });
}

APIRET deviceId(const std::string &port, std::vector<uint8_t> &out) {
    lpt::Settings s;
    APIRET rc = lpt::Load(port, s);
    if (rc != NO_ERROR)
        return rc;
    // The ID comes back in a reverse mode the driver negotiates for it.
    if ((s.num("modes") & (modeBit(PARPORT_MODE_NIBBLE) | modeBit(PARPORT_MODE_BYTE) |
                           modeBit(PARPORT_MODE_ECP))) == 0)
        return ERROR_NOT_SUPPORTED;
    Printer p;
    if (!waitPrinter(port, s.num("reqtimeout"), false, p))
        return ERROR_TIMEOUT;
    std::string id = s.kv.count("deviceid") ? s.kv.at("deviceid") : p.deviceId;
    if (id.size() > 0xFFFD)
        id.resize(0xFFFD);
    uint32_t len = s.kv.count("deviceid.length") ? s.num("deviceid.length") : static_cast<uint32_t>(id.size() + 2);
    out.clear();
    out.push_back(static_cast<uint8_t>(len >> 8));
    out.push_back(static_cast<uint8_t>(len));
    out.insert(out.end(), id.begin(), id.end());
    return NO_ERROR;
}

APIRET APIENTRY DevIOCtl(ULONG ulInstance, ULONG ulCategory, ULONG ulFunction, PVOID pParams, ULONG cbParmLenMax,
                         PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen) {
    Instance in;
    if (!instance(ulInstance, in))
        return ERROR_INVALID_HANDLE;
    if (ulCategory != IOCTL_PRINTER)
        return ERROR_INVALID_CATEGORY;
    // The command byte.
    BYTE command = 0;
    if (pParams == nullptr || cbParmLenMax < 1 || !CalyxCopyChecked(&command, pParams, 1))
        return ERROR_INVALID_PARAMETER;
    if (pcbParmLen != nullptr && !put(pcbParmLen, static_cast<ULONG>(1)))
        return ERROR_INVALID_PARAMETER;
    auto dataOut = [&](const void *src, ULONG cb) -> APIRET {
        if (pData == nullptr || cbDataLenMax < cb || !CalyxCopyChecked(pData, src, cb))
            return ERROR_INVALID_PARAMETER;
        if (pcbDataLen != nullptr && !put(pcbDataLen, cb))
            return ERROR_INVALID_PARAMETER;
        return NO_ERROR;
    };
    auto dataIn = [&](void *dst, ULONG cb) -> APIRET {
        if (pData == nullptr || cbDataLenMax < cb || !CalyxCopyChecked(dst, pData, cb))
            return ERROR_INVALID_PARAMETER;
        if (pcbDataLen != nullptr && !put(pcbDataLen, cb))
            return ERROR_INVALID_PARAMETER;
        return NO_ERROR;
    };
    APIRET rc;
    switch (ulFunction) {
    case PRT_SETCOMMMODE: {
        USHORT mode = 0;
        if ((rc = dataIn(&mode, sizeof mode)) != NO_ERROR)
            return rc;
        return setMode(in.port, mode);
    }
    case PRT_QUERYCOMMMODE: {
        lpt::Settings s;
        if ((rc = lpt::Load(in.port, s)) != NO_ERROR)
            return rc;
        USHORT mode = static_cast<USHORT>(s.num("mode"));
        return dataOut(&mode, sizeof mode);
    }
    case PRT_SETIDLETIMEOUT: {
        PPTIMEOUTCHANNEL tc;
        if ((rc = dataIn(&tc, sizeof tc)) != NO_ERROR)
            return rc;
        if (tc.ulLogChannel > PARPORT_MAX_CHANNEL)
            return ERROR_INVALID_PARAMETER;
        return lpt::Modify(in.port, [&](lpt::Settings &st) -> uint32_t {
            st.setNum("idletimeout", tc.ulIdleTimeOut);
            st.setNum("reqtimeout", tc.ulReqTimeOut);
            st.setNum("channel", tc.ulLogChannel);
            return NO_ERROR;
        });
    }
    case PRT_QUERYIDLETIMEOUT: {
        lpt::Settings s;
        if ((rc = lpt::Load(in.port, s)) != NO_ERROR)
            return rc;
        PPTIMEOUTCHANNEL tc = {s.num("idletimeout"), s.num("reqtimeout"), s.num("channel")};
        return dataOut(&tc, sizeof tc);
    }
    case PRT_QUERYDEVICEID: {
        if (pData == nullptr || cbDataLenMax < 2)
            return ERROR_INVALID_PARAMETER;
        std::vector<uint8_t> id;
        if ((rc = deviceId(in.port, id)) != NO_ERROR)
            return rc;
        // What does not fit the caller's buffer is cut; the length stays.
        ULONG n = static_cast<ULONG>(std::min<size_t>(id.size(), cbDataLenMax));
        return dataOut(id.data(), n);
    }
    case PRT_STARTJOB: {
        PRTJOBSTART rec;
        memset(&rec, 0, sizeof rec);
        ULONG n = std::min<ULONG>(cbDataLenMax, sizeof rec);
        if (pData == nullptr || n < 2 * sizeof(ULONG) || !CalyxCopyChecked(&rec, pData, n))
            return ERROR_INVALID_PARAMETER;
        if (pcbDataLen != nullptr && !put(pcbDataLen, n))
            return ERROR_INVALID_PARAMETER;
        vprn::JobStart js;
        js.spoolerJobId = rec.ulSpoolerJobID;
        js.interpreter = rec.ulInterpreter;
        // The names follow one another, each ended by a NUL or by the data's end.
        std::string *names[] = {&js.user, &js.form, &js.driver, &js.interpreterName};
        size_t at = 0, end = n - 2 * sizeof(ULONG);
        for (std::string *name : names) {
            size_t stop = at;
            while (stop < end && rec.achNames[stop] != '\0')
                ++stop;
            if (at < end)
                name->assign(rec.achNames + at, std::min<size_t>(stop - at, 259));
            at = stop + 1;
        }
        return startJob(ulInstance, in, js);
    }
    case PRT_ENDJOB: {
        ULONG flags = 0;
        if ((rc = dataIn(&flags, sizeof flags)) != NO_ERROR)
            return rc;
        if ((flags & ~static_cast<ULONG>(PRTJOB_CANCELLED)) != 0)
            return ERROR_INVALID_PARAMETER;
        endJob(in, (flags & PRTJOB_CANCELLED) != 0);
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_instances.find(ulInstance);
        if (it != g_instances.end())
            it->second.job = 0;
        return NO_ERROR;
    }
    case PRT_NEWPAGE: {
        ULONG page = 0;
        if ((rc = dataIn(&page, sizeof page)) != NO_ERROR)
            return rc;
        if (in.job == 0)
            return ERROR_INVALID_FUNCTION; // no job to count a page of
        return vprn::JobNewPage(in.port, in.job, page);
    }
    case PRT_QUERYJOB: {
        ULONG job = in.job;
        return dataOut(&job, sizeof job);
    }
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

// ---------------------------------------------------------------------------
// For the host's tools.

APIRET APIENTRY LptShow(PCSZ pszPort, PSZ pszBuf, ULONG cbBuf, PULONG pcbNeeded) {
    if (pszPort == nullptr || pcbNeeded == nullptr || (pszBuf == nullptr && cbBuf != 0))
        return ERROR_INVALID_PARAMETER;
    uint32_t rc = NO_ERROR;
    std::string text = lpt::Describe(pszPort, &rc);
    if (rc != NO_ERROR)
        return rc;
    *pcbNeeded = static_cast<ULONG>(text.size() + 1);
    if (cbBuf < text.size() + 1)
        return 2123; // NERR_BufTooSmall
    memcpy(pszBuf, text.c_str(), text.size() + 1);
    return NO_ERROR;
}

APIRET APIENTRY LptSet(PCSZ pszPort, PCSZ pszKey, PCSZ pszValue) {
    if (pszPort == nullptr || pszKey == nullptr || pszValue == nullptr)
        return ERROR_INVALID_PARAMETER;
    return lpt::SetKey(pszPort, pszKey, pszValue);
}

const CALYXEXPORT kEntries[] = {
    CALYX_EXPORT_ENTRY(1, DEVDRV_OPEN, DevOpen),   CALYX_EXPORT_ENTRY(2, DEVDRV_CLOSE, DevClose),
    CALYX_EXPORT_ENTRY(3, DEVDRV_READ, DevRead),   CALYX_EXPORT_ENTRY(4, DEVDRV_WRITE, DevWrite),
    CALYX_EXPORT_ENTRY(5, DEVDRV_IOCTL, DevIOCtl), CALYX_EXPORT_ENTRY(6, LPTDRV_SHOW, LptShow),
    CALYX_EXPORT_ENTRY(7, LPTDRV_SET, LptSet),
};

} // namespace

CALYX_EXPORT_TABLE(kEntries);
