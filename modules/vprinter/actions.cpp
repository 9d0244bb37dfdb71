// What the virtual printer does: set commands, raw commands, and the job
// stream.
#include "npap.h"
#include "state_keys.h"
#include "vprinter.h"

#include <calyx/portdrv.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace vprn {

namespace {

// Reads a 32-bit little-endian value; index counts words, so index 1 covers bytes 4 to 7, and the
// bytes 34 12 00 00 (hex) give 0x1234. The size is not checked here, so callers compare in.size()
// with what they need first.
uint32_t word(const std::vector<uint8_t> &in, size_t index) {
    size_t at = index * 4;
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

uint32_t half(const std::vector<uint8_t> &in, size_t at) {
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8;
}

uint32_t now() { return static_cast<uint32_t>(time(nullptr)); }

// The entry of a queued job with this printer id, or -1.
int queuedJob(const State &s, uint32_t id) {
    for (unsigned i : s.indices("jobqueued"))
        if (s.num("jobqueued", i, "id") == id)
            return static_cast<int>(i);
    return -1;
}

void addCompleted(State &s, uint32_t id, uint32_t interp, uint32_t seconds, uint32_t sheets) {
    unsigned i = s.nextIndex("jobdone");
    s.setNum("jobdone", i, "id", id);
    s.setNum("jobdone", i, "interp", interp);
    s.setNum("jobdone", i, "status", PRTJOBS_COMPLETED);
    s.setNum("jobdone", i, "time", seconds);
    s.setNum("jobdone", i, "sheets", sheets);
    s.setNum("jobdone", i, "impressions", sheets);
    // The printer remembers its last maxJobsComplete jobs.
    size_t keep = std::max<uint32_t>(1, s.num("device.maxjobscomplete"));
    // The indices are read after the new entry was added, so it counts towards the limit. With a
    // limit of 3 and four entries, one is erased from the front, the end treated as oldest. keep
    // is at least 1, so a limit of 0 still leaves the job just added.
    auto idx = s.indices("jobdone");
    while (idx.size() > keep) {
        s.eraseEntry("jobdone", idx.front());
        idx.erase(idx.begin());
    }
    for (unsigned k : s.indices("stat")) {
        uint32_t code = s.num("stat", k, "code");
        if (code == 1 || code == 2 || code == 4)
            s.setNum("stat", k, "value", s.num("stat", k, "value") + sheets);
    }
}

// True when there are input bins but none can feed. One bin with a nonzero level field that is
// neither missing nor unavailable is enough to go on. A printer with no bins listed counts as
// having paper.
bool outOfPaper(const State &s) {
    auto bins = s.indices("inbin");
    if (bins.empty())
        return false;
    for (unsigned i : bins) {
        uint32_t st = s.num("inbin", i, "status");
        if ((st & PRTSTATUS_LEVEL_MASK) != 0 && (st & (PRTSTATUS_TRAY_MISSING | PRTSTATUS_UNAVAILABLE)) == 0)
            return false;
    }
    return true;
}

void pagePrinted(State &s) {
    s.setNum("job.pages", s.num("job.pages") + 1);
    if ((s.num("sw.device") & PRTSW_DEV_PAGEPRINT_ALERT) != 0)
        QueueAlert(s, PRTALERT_TYPE_PAGE_PRINTED, 0, s.num("job.pages"), PRTALERT_Q_PAGE_PRINTED, "Page printed");
}

std::string outPath(const std::string &port) {
    return HostPath("C:\\SPOOL\\PRINTERS\\" + UpperName(port) + ".OUT");
}

// The current job moves to the completed list.
void finishJob(State &s, bool aborted) {
    // An id of 0 means that no job is open, and then nothing happens. JobBegin and the power-on
    // reset rely on that and call this without checking first.
    uint32_t id = s.num("job.current");
    if (id == 0)
        return;
    // Pages come from form feeds and JobNewPage calls. A job that sent 500 bytes but neither of
    // these still counts as 1 page; with no bytes and no pages it stays at 0.
    uint32_t pages = s.num("job.pages");
    if (pages == 0 && s.num("job.bytes") != 0)
        pages = 1;
    // The times are unsigned, so a start later than now (the clock was set back) would wrap to a
    // huge duration. That case and a start of 0 are recorded as 0 seconds.
    uint32_t started = s.num("job.started");
    addCompleted(s, id, s.num("job.interpreter"), started != 0 && now() >= started ? now() - started : 0, pages);
    if (aborted)
        QueueAlert(s, PRTALERT_TYPE_JOB_CANCELLED, 1, id, PRTALERT_Q_JOB, "Job cancelled");
    else if ((s.num("sw.device") & PRTSW_DEV_JOBSTACK_ALERT) != 0)
        QueueAlert(s, PRTALERT_TYPE_JOB_STACKED, 0, id, PRTALERT_Q_JOB, "Job completed and stacked");
    s.setNum("job.current", 0);
    s.setNum("job.pages", 0);
    s.setNum("job.bytes", 0);
    s.setNum("job.started", 0);
    s.setNum("job.spoolerid", 0);
}

// A job can be in the jobqueued list (q) or be the current one (current), and the commands decide
// by these two. Id 0 is refused first, because job.current is 0 when the printer is idle and the
// comparison would match. Hold, release and cancel also need their bit in sw.job.
APIRET setJob(State &s, uint32_t command, const std::vector<uint8_t> &in) {
    if (in.size() < sizeof(SETJOBIN))
        return ERROR_INVALID_PARAMETER;
    uint32_t id = word(in, 0), interp = word(in, 1);
    if (id == 0)
        return VXERR_SPL_INV_JOB_ID;
    int q = queuedJob(s, id);
    bool current = s.num("job.current") == id;
    uint32_t sw = s.num("sw.job");
    switch (command) {
    case BIDI_STARTJOB:
        if (q < 0 && !current) {
            unsigned i = s.nextIndex("jobqueued");
            s.setNum("jobqueued", i, "id", id);
            s.setNum("jobqueued", i, "interp", interp);
            s.setNum("jobqueued", i, "status", 0);
            s.setNum("jobqueued", i, "time", 0);
            s.setNum("jobqueued", i, "sheets", 0);
            s.setNum("jobqueued", i, "impressions", 0);
        }
        return NO_ERROR;
    case BIDI_ENDJOB:
        // The current job is closed through finishJob with its page count and elapsed time. A
        // queued job has no start time, so it moves to the completed list with 0 seconds and the
        // sheets stored in its entry.
        if (current) {
            finishJob(s, false);
            return NO_ERROR;
        }
        if (q < 0)
            return VXERR_SPL_INV_JOB_ID;
        addCompleted(s, id, s.num("jobqueued", q, "interp"), 0, s.num("jobqueued", q, "sheets"));
        s.eraseEntry("jobqueued", q);
        return NO_ERROR;
    case BIDI_HOLDJOB:
    case BIDI_RELEASEJOB:
        if ((sw & PRTSW_JOB_HOLD_RELEASE) == 0)
            return ERROR_NOT_SUPPORTED;
        if (q < 0)
            return current ? VXERR_SPL_JOB_PRINTING : VXERR_SPL_INV_JOB_ID;
        s.setNum("jobqueued", q, "status", command == BIDI_HOLDJOB ? PRTJOBS_PAUSED : 0);
        if (command == BIDI_HOLDJOB)
            QueueAlert(s, PRTALERT_TYPE_JOB_HELD, 0, id, PRTALERT_Q_JOB, "Job held");
        return NO_ERROR;
    case BIDI_CANCELJOB:
        if ((sw & PRTSW_JOB_CANCEL) == 0)
            return ERROR_NOT_SUPPORTED;
        // A cancelled current job goes through finishJob, so it still enters the completed list
        // and its pages are counted. A queued one is erased without a completed entry, and its
        // alert has to be queued here.
        if (current) {
            finishJob(s, true);
            return NO_ERROR;
        }
        if (q < 0)
            return VXERR_SPL_INV_JOB_ID;
        s.eraseEntry("jobqueued", q);
        QueueAlert(s, PRTALERT_TYPE_JOB_CANCELLED, 1, id, PRTALERT_Q_JOB, "Job cancelled");
        return NO_ERROR;
    }
    return ERROR_INVALID_FUNCTION;
}

APIRET setAlertEnable(State &s, bool enable, const std::vector<uint8_t> &in) {
    if (in.size() < sizeof(PRTSETALERT))
        return ERROR_INVALID_PARAMETER;
    uint32_t category = word(in, 0), type = word(in, 1);
    if (category != PRTALERT_CATEGORY_CORE &&
        !(category >= PRTALERT_CATEGORY_EXTENDED && category <= PRTALERT_CATEGORY_MAX_EXTENDED))
        return ERROR_INVALID_PARAMETER;
    // Type 0 selects all 32 bits and any other type its own bit, so type 5 gives 0x20. Types from
    // 32 up give 0 and are refused, since shifting a 32-bit value that far is undefined.
    uint32_t mask = type == 0 ? 0xFFFFFFFFu : (type < 32 ? 1u << type : 0);
    if (mask == 0)
        return ERROR_INVALID_PARAMETER;
    uint32_t enabled = s.num("alerts.enabled");
    s.setNum("alerts.enabled", enable ? (enabled | mask) : (enabled & ~mask));
    return NO_ERROR;
}

// The type is a set of bits that can be combined: 1 is power on, 2 restores the protocol settings
// and 4 sets bidi to 0. They are handled in that order, so type 5 clears the jobs and then
// switches BIDI off. A type of 0, or one with higher bits such as 8, is refused before anything
// changes.
APIRET reset(State &s, const std::vector<uint8_t> &in, const std::string &port) {
    if (in.size() < 4)
        return ERROR_INVALID_PARAMETER;
    uint32_t type = word(in, 0);
    if (type == 0 || (type & ~7u) != 0)
        return ERROR_INVALID_PARAMETER;
    if ((type & 1) != 0) {
        // Power on: the printer forgets its jobs, alerts and held responses.
        finishJob(s, true);
        // finishJob has to come before this loop, so that the cancel alert it queues is erased
        // with the rest. The power-on alert is queued afterwards and stays. The completed list is
        // not cleared.
        for (const char *list : {"jobqueued", "alert", "held", "jam"})
            for (unsigned i : s.indices(list))
                s.eraseEntry(list, i);
        for (unsigned k : s.indices("stat"))
            if (s.num("stat", k, "code") == 2)
                s.setNum("stat", k, "value", 0);
        s.setNum("passthru.session", 0);
        QueueAlert(s, PRTALERT_TYPE_POWERED_ON, 0, 0, 0xFFFFFFFF, "Printer powered on");
    }
    if ((type & 2) != 0) {
        // The BIDI protocol starts again from its defaults.
        for (const char *k : {"response.type", "response.first", "response.last", "response.offset",
                              "response.width", "response.reserved", "packetsize", "alerts.enabled"})
            s.setStr(k, FactoryValue(k));
        s.setNum("passthru.session", 0);
        QueueAlert(s, PRTALERT_TYPE_RESET, 0, 0, 0xFFFFFFFF, "Printer reset");
    }
    if ((type & 4) != 0)
        s.setNum("bidi", 0);
    return NO_ERROR;
}

} // namespace

// BIDI_INIT and BIDI_RESET are handled ahead of the bidi check, so they work while bidi is 0. The
// other commands get ERROR_BIDI_NO_SUPPORT until BIDI_INIT has set it to 1, also after a reset
// that included bit 4.
APIRET Set(const std::string &port, uint32_t command, const std::vector<uint8_t> &in) {
    return Modify(port, [&](State &s) -> APIRET {
        if (command == BIDI_INIT) {
            s.setNum("bidi", 1);
            return NO_ERROR;
        }
        if (command == BIDI_RESET)
            return reset(s, in, port);
        if (s.num("bidi") == 0)
            return ERROR_BIDI_NO_SUPPORT;
        switch (command) {
        case BIDI_SEND_PASSTHRU:
            // The printer echoes what it is sent; the echo waits for
            // BIDI_READ_PASSTHRU.
            if (in.empty())
                return ERROR_INVALID_PARAMETER;
            // After BIDI_END_PASSTHRU the session takes nothing more.
            if (s.num("passthru.session") == 2)
                return VXERR_SPL_SESSION_TERM;
            HoldResponse(s, command, in);
            return NO_ERROR;
        case BIDI_STARTJOB:
        case BIDI_ENDJOB:
        case BIDI_HOLDJOB:
        case BIDI_RELEASEJOB:
        case BIDI_CANCELJOB:
            return setJob(s, command, in);
        case BIDI_SETALERT_LEVEL:
            if (in.size() >= sizeof(PRTSETALERT)) {
                s.setNum("alertlevel.category", word(in, 0));
                s.setNum("alertlevel.type", word(in, 1));
            } else if (in.size() >= 4) {
                s.setNum("alertlevel.type", word(in, 0));
            } else {
                return ERROR_INVALID_PARAMETER;
            }
            return NO_ERROR;
        case BIDI_TERM:
        case BIDI_SHUTDOWN:
            return NO_ERROR;
        case BIDI_RESPONSE_FMT:
            if (in.size() < sizeof(PRTRESPONSE))
                return ERROR_INVALID_PARAMETER;
            s.setNum("response.type", word(in, 0));
            s.setNum("response.first", in[4]);
            s.setNum("response.last", in[5]);
            s.setNum("response.offset", half(in, 6));
            s.setNum("response.width", half(in, 8));
            s.setNum("response.reserved", half(in, 10));
            return NO_ERROR;
        case BIDI_PACKET_SIZE:
            if (in.size() < 4 || word(in, 0) == 0)
                return ERROR_INVALID_PARAMETER;
            s.setNum("packetsize", word(in, 0));
            return NO_ERROR;
        case BIDI_SET_SW:
            if (in.size() < sizeof(PRTSW))
                return ERROR_INVALID_PARAMETER;
            s.setNum("sw.job", word(in, 0));
            s.setNum("sw.device", word(in, 1));
            return NO_ERROR;
        case BIDI_START_PASSTHRU:
            // The session value is 1 while a session is open and 2 once it has ended; a reset puts
            // it back to 0. Starting again from 2 opens a new session. The wait word is optional
            // and stored as 0 when absent.
            s.setNum("passthru.session", 1);
            s.setNum("passthru.wait", in.size() >= 4 ? word(in, 0) : 0);
            return NO_ERROR;
        case BIDI_END_PASSTHRU:
            if (s.num("passthru.session") != 1)
                return VXERR_SPL_INV_HSPL;
            s.setNum("passthru.session", 2);
            return NO_ERROR;
        case BIDI_NOTIFY_ENDJOBCONNECT:
        case BIDI_NOTIFY_PORT_SELECTED:
        case BIDI_NOTIFY_PORT_RELEASED:
            s.setNum("notify.last", command);
            return NO_ERROR;
        case BIDI_SET_DEVICE_ID: {
            if (in.empty())
                return ERROR_INVALID_PARAMETER;
            std::string id(reinterpret_cast<const char *>(in.data()), in.size());
            // Without a zero byte, find returns npos and substr keeps the whole input. Line breaks
            // are looked for after the cut, so those behind the zero byte do not matter.
            id = id.substr(0, id.find('\0'));
            if (id.find_first_of("\r\n") != std::string::npos)
                return ERROR_INVALID_PARAMETER;
            s.setStr("port.deviceid", id);
            return NO_ERROR;
        }
        case BIDI_ENABLE_ALERT:
        case BIDI_DISABLE_ALERT:
            return setAlertEnable(s, command == BIDI_ENABLE_ALERT, in);
        default:
            return ERROR_INVALID_FUNCTION;
        }
    });
}

// The order of the tests decides: an NPAP packet that is not a reply goes to npap::Receive
// whatever the command says, and a command that is not a query goes to Set. A query is answered at
// once, but its packed bytes join the held list, where BIDI_READ_PASSTHRU picks them up.
APIRET Send(const std::string &port, uint32_t command, const std::vector<uint8_t> &in) {
    // A request packet of the converter's protocol (NPAP) is taken as such.
    npap::Packet packet;
    if (npap::Decode(in.data(), in.size(), packet) && packet.kind != npap::kReply)
        return npap::Receive(port, in);
    if (!IsPrinterQuery(command))
        return Set(port, command, in);
    BidiAnswer a;
    APIRET rc = Query(port, command, in, a);
    if (rc != NO_ERROR)
        return rc;
    std::vector<uint8_t> bytes = Pack(a);
    return Modify(port, [&](State &s) {
        HoldResponse(s, command, bytes);
        return APIRET(NO_ERROR);
    });
}

APIRET JobBegin(const std::string &port, const JobStart &start, uint32_t *pulJobId) {
    uint32_t id = 0;
    APIRET rc = Modify(port, [&](State &s) -> APIRET {
        // A job left open by a process that ended is finished first.
        finishJob(s, true);
        // Ids skip 0 because that means no job. After id 0xFFFFFFFF the sum wraps and job.next is
        // stored as 0; the next job then takes id 1 and stores 2.
        id = s.num("job.next");
        if (id == 0)
            id = 1;
        s.setNum("job.next", id + 1);
        uint32_t interp = start.interpreter;
        // The name is used only when no interpreter number was given. The last matching entry
        // wins, and without a match interp stays 0.
        if (interp == 0 && !start.interpreterName.empty())
            for (unsigned i : s.indices("interp"))
                if (UpperName(s.str("interp", i, "name")) == UpperName(start.interpreterName))
                    interp = s.num("interp", i, "lu");
        s.setNum("job.current", id);
        s.setNum("job.interpreter", interp);
        s.setNum("job.spoolerid", start.spoolerJobId);
        s.setNum("job.pages", 0);
        s.setNum("job.bytes", 0);
        s.setNum("job.started", now());
        s.setStr("job.user", start.user.find_first_of("\r\n") == std::string::npos ? start.user : "");
        if ((s.num("sw.device") & PRTSW_DEV_JOBBEGIN_ALERT) != 0)
            QueueAlert(s, PRTALERT_TYPE_JOB_STARTED, 0, id, PRTALERT_Q_JOB, "Job started printing");
        return NO_ERROR;
    });
    if (rc != NO_ERROR)
        return rc;
    // The printer's output holds the data of the current (or last) job.
    std::string out = outPath(port);
    if (!out.empty()) {
        std::ofstream f(out, std::ios::binary | std::ios::trunc);
    }
    *pulJobId = id;
    return NO_ERROR;
}

// The checks come before any count changes: the job must still be the current one, the printer
// online and responding, and paper present. Data goes to the output file only after Modify has
// succeeded.
APIRET JobWrite(const std::string &port, uint32_t jobId, const void *data, uint32_t cb) {
    APIRET rc = Modify(port, [&](State &s) -> APIRET {
        if (s.num("job.current") != jobId || jobId == 0)
            return ERROR_INVALID_HANDLE;
        if (s.num("online") == 0 || s.num("responding") == 0)
            return ERROR_WRITE_FAULT;
        if (outOfPaper(s))
            return ERROR_OUT_OF_PAPER;
        const uint8_t *p = static_cast<const uint8_t *>(data);
        // A form feed byte (0x0C) ends a page, so a buffer with two of them adds 2 to job.pages.
        // JobNewPage adds to the same count.
        for (uint32_t i = 0; i < cb; ++i)
            if (p[i] == 0x0C)
                pagePrinted(s);
        s.setNum("job.bytes", s.num("job.bytes") + cb);
        return NO_ERROR;
    });
    if (rc != NO_ERROR)
        return rc;
    std::string out = outPath(port);
    if (out.empty())
        return ERROR_WRITE_FAULT;
    std::ofstream f(out, std::ios::binary | std::ios::app);
    f.write(static_cast<const char *>(data), cb);
    return f ? NO_ERROR : ERROR_WRITE_FAULT;
}

APIRET JobNewPage(const std::string &port, uint32_t jobId, uint32_t page) {
    return Modify(port, [&](State &s) -> APIRET {
        if (s.num("job.current") != jobId || jobId == 0)
            return ERROR_INVALID_HANDLE;
        pagePrinted(s);
        return NO_ERROR;
    });
}

APIRET JobEnd(const std::string &port, uint32_t jobId, bool aborted) {
    return Modify(port, [&](State &s) -> APIRET {
        // JobBegin closes any open job before it starts its own, so the earlier caller's JobEnd
        // can arrive with an id that is no longer current. It must not close the newer job.
        if (s.num("job.current") != jobId || jobId == 0)
            return NO_ERROR; // already finished by a later job
        finishJob(s, aborted);
        return NO_ERROR;
    });
}

} // namespace vprn
