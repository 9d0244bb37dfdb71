// The virtual printer's answers to BIDI queries (the BIDI wire library
// packs them into a caller's buffer).
#include "state_keys.h"
#include "vprinter.h"

#include <algorithm>
#include <cstring>

namespace vprn {

// ---------------------------------------------------------------------------
// Which answers change from one moment to the next (the queries the printer
// answers are the BIDI wire library's IsPrinterQuery).

bool IsVolatileQuery(uint32_t c) {
    // These answers depend on jobs, alerts, held responses or printer conditions that change while
    // the printer runs. BIDI_READ_PASSTHRU and BIDI_WAIT_ALERT even remove what they return, so
    // asking twice gives different results.
    switch (c) {
    case BIDI_READ_PASSTHRU:
    case BIDI_Q_JOBS_COMPLETE:
    case BIDI_Q_JOBS_QUEUED:
    case BIDI_Q_STATUS:
    case BIDI_WAIT_ALERT:
    case BIDI_Q_JOBID:
    case BIDI_READ_ALERT:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Answer builders.

namespace {

// Wraps the fixed bytes only. Builders then add strings as pairs of a byte offset and a text,
// where the offset is that of a 4-byte zero written as a placeholder. Adding or moving a field
// ahead of a placeholder means that its offset must change too.
Piece piece(const Writer &b) {
    Piece p;
    p.fixed = b.b;
    return p;
}

// The printer is busy when the state says so or when JobBegin has opened a job that is not
// finished yet. The port and status answers share this test, so they agree.
bool busy(const State &s) { return s.num("busy") != 0 || s.num("job.current") != 0; }

BidiAnswer portAnswer(const State &s) {
    uint32_t caps = s.num("port.caps");
    if (s.num("bidi") == 0)
        caps &= ~PRTPORT_CAPS_BIDI_ACTIVE;
    if (s.num("responding") == 0)
        caps |= PRTPORT_CAPS_NOT_RESPONDING;
    uint32_t status = 0;
    if (s.num("online") == 0)
        status |= PRTPORT_STAT_OFFLINE;
    if (busy(s))
        status |= PRTPORT_STAT_BUSY;
    Writer b;
    b.U32(caps);
    b.U32(s.num("port.protocol"));
    b.U32(s.num("port.type"));
    b.U32(0); // ulpszProtocol
    b.U32(0); // ulpszDeviceID
    b.U32(s.num("port.bidilevel"));
    b.U32(status);
    b.U32(s.num("port.adapterlevel"));
    b.U32(s.num("port.maxsend"));
    b.U32(s.num("port.maxreceive"));
    b.U32(s.num("port.maxheld"));
    BidiAnswer a;
    a.kind = BidiAnswer::Single;
    a.single = piece(b);
    a.single.strings = {{12, s.str("port.protocolname")}, {16, s.str("port.deviceid")}};
    return a;
}

BidiAnswer swAnswer(const State &s) {
    Writer b;
    b.U32(s.num("sw.job"));
    b.U32(s.num("sw.device"));
    BidiAnswer a;
    a.kind = BidiAnswer::Single;
    a.single = piece(b);
    return a;
}

BidiAnswer deviceAnswer(const State &s) {
    Writer b;
    b.U16(s.num("device.majorrev"));
    b.U16(s.num("device.minorrev"));
    b.U16(s.num("device.logical"));
    b.U16(s.num("device.physical"));
    b.U16(s.num("device.active"));
    b.U16(s.num("device.reserved"));
    b.U16(s.num("device.extensionrev"));
    b.U16(s.num("device.maxjobscomplete"));
    b.U8(s.num("device.marking"));
    b.U8(s.num("device.color"));
    b.U16(s.num("device.colorlevels"));
    b.U8(s.num("device.duplex"));
    b.U8(s.num("device.lengthunits"));
    b.U16(s.num("device.horizunits"));
    b.U16(s.num("device.vertunits"));
    b.U16(s.num("device.speed"));
    b.U8(s.num("device.speedunits"));
    b.U8(s.num("device.counterunits"));
    // These three counts come from the lists themselves. Each has a single byte, so 300 entries
    // are reported as 255 instead of wrapping to 44.
    b.U8(static_cast<uint32_t>(std::min<size_t>(s.indices("interp").size(), 255)));
    b.U8(static_cast<uint32_t>(std::min<size_t>(s.indices("inbin").size(), 255)));
    b.U8(static_cast<uint32_t>(std::min<size_t>(s.indices("outbin").size(), 255)));
    b.U8(s.num("device.options"));
    b.U8(s.num("device.language"));
    b.U8(0);
    b.U32(s.num("device.maxpacket"));
    b.U16(s.num("device.maxcmds"));
    b.U16(0);
    b.U32(s.num("device.memory"));
    b.U32(0);
    b.U32(0);
    b.U32(0);
    BidiAnswer a;
    a.kind = BidiAnswer::Single;
    a.single = piece(b);
    // The fields up to and including device.memory take 48 bytes, so the three zero words after it
    // sit at 48, 52 and 56. The lone zero U8 and U16 further up are part of that count and cannot
    // be dropped.
    a.single.strings = {{48, s.str("device.name")}, {52, s.str("device.revision")}, {56, s.str("device.serial")}};
    return a;
}

bool interpreterExists(const State &s, uint32_t id) {
    for (unsigned i : s.indices("interp"))
        if (s.num("interp", i, "lu") == id)
            return true;
    return false;
}

// A want of 0 selects every interpreter. cTotal is raised before the filter, so it tells how many
// the printer has: with three interpreters and a filter that matches one, cTotal is 3 and entries
// holds 1. The other list answers count the same way.
BidiAnswer interpreterAnswer(const State &s, const std::vector<uint8_t> &in) {
    uint32_t want = InputWord(in, 0, 0);
    BidiAnswer a;
    a.kind = BidiAnswer::List;
    for (unsigned i : s.indices("interp")) {
        ++a.cTotal;
        if (want != 0 && s.num("interp", i, "lu") != want)
            continue;
        Writer b;
        b.U8(s.num("interp", i, "lu"));
        b.U8(0);
        b.U16(0);
        b.U32(s.num("interp", i, "features"));
        b.U32(s.num("interp", i, "memory"));
        b.U16(s.num("interp", i, "fontcount"));
        b.U8(s.num("interp", i, "inputs"));
        b.U8(s.num("interp", i, "outputs"));
        b.U16(s.num("interp", i, "horizres"));
        b.U16(s.num("interp", i, "vertres"));
        b.U32(0);
        Piece p = piece(b);
        p.strings = {{20, s.str("interp", i, "name")}};
        a.entries.push_back(p);
    }
    return a;
}

// Bins are the physical printer's (logical unit 0xFF) or an interpreter's;
// interpreter 0 asks for every bin, bin 0 for every id.
bool binWanted(const State &s, const char *list, unsigned i, uint32_t interp, uint32_t bin) {
    // When interpreter 1 is asked for, a bin of unit 1 passes, and so does a 0xFF bin as long as
    // interpreter 1 exists. If no interpreter 7 is listed, asking for 7 leaves out the 0xFF bins
    // too, so an unknown interpreter is not given the shared ones.
    uint32_t lu = s.num(list, i, "lu");
    if (interp != 0 && lu != interp && !(lu == 0xFF && interpreterExists(s, interp)))
        return false;
    return bin == 0 || s.num(list, i, "id") == bin;
}

BidiAnswer inputBinsAnswer(const State &s, const std::vector<uint8_t> &in) {
    uint32_t interp = InputWord(in, 0, 0), bin = InputWord(in, 1, 0);
    BidiAnswer a;
    a.kind = BidiAnswer::List;
    for (unsigned i : s.indices("inbin")) {
        ++a.cTotal;
        if (!binWanted(s, "inbin", i, interp, bin))
            continue;
        Writer b;
        b.U8(s.num("inbin", i, "lu"));
        b.U8(0);
        b.U16(0);
        b.U8(s.num("inbin", i, "id"));
        b.U8(s.num("inbin", i, "feed"));
        b.U8(s.num("inbin", i, "formchar"));
        b.U8(s.num("inbin", i, "formsize"));
        b.U32(s.num("inbin", i, "capacity"));
        b.U16(s.num("inbin", i, "maxcross"));
        b.U16(s.num("inbin", i, "maxfeed"));
        b.U16(s.num("inbin", i, "curcross"));
        b.U16(s.num("inbin", i, "curfeed"));
        b.U16(s.num("inbin", i, "top"));
        b.U16(s.num("inbin", i, "bottom"));
        b.U16(s.num("inbin", i, "left"));
        b.U16(s.num("inbin", i, "right"));
        b.U32(0);
        b.U32(0);
        Piece p = piece(b);
        // The fields ahead of the names take 4 + 4 + 4 + 16 = 28 bytes: unit with padding, four
        // single bytes, the capacity and eight 16-bit sizes.
        p.strings = {{28, s.str("inbin", i, "name")}, {32, s.str("inbin", i, "form")}};
        a.entries.push_back(p);
    }
    return a;
}

BidiAnswer outputBinsAnswer(const State &s, const std::vector<uint8_t> &in) {
    uint32_t interp = InputWord(in, 0, 0), bin = InputWord(in, 1, 0);
    BidiAnswer a;
    a.kind = BidiAnswer::List;
    for (unsigned i : s.indices("outbin")) {
        ++a.cTotal;
        if (!binWanted(s, "outbin", i, interp, bin))
            continue;
        Writer b;
        b.U8(s.num("outbin", i, "lu"));
        b.U8(0);
        b.U16(0);
        b.U8(s.num("outbin", i, "id"));
        b.U8(s.num("outbin", i, "positions"));
        b.U8(s.num("outbin", i, "features1"));
        b.U8(s.num("outbin", i, "features2"));
        b.U32(s.num("outbin", i, "capacity"));
        b.U32(0);
        Piece p = piece(b);
        p.strings = {{12, s.str("outbin", i, "name")}};
        a.entries.push_back(p);
    }
    return a;
}

BidiAnswer fontsAnswer(const State &s, const std::vector<uint8_t> &in) {
    uint32_t interp = InputWord(in, 0, 0), font = InputWord(in, 1, 0);
    BidiAnswer a;
    a.kind = BidiAnswer::List;
    for (unsigned i : s.indices("font")) {
        ++a.cTotal;
        if (interp != 0 && s.num("font", i, "interp") != interp)
            continue;
        if (font != 0 && s.num("font", i, "id") != font)
            continue;
        Writer b;
        b.U8(s.num("font", i, "interp"));
        b.U8(s.num("font", i, "reserved"));
        b.U16(s.num("font", i, "storagetypeid"));
        b.U32(s.num("font", i, "storage"));
        b.U32(s.num("font", i, "id"));
        b.U32(s.num("font", i, "technology"));
        b.U32(0);
        b.U32(0);
        Piece p = piece(b);
        p.strings = {{16, s.str("font", i, "name")}, {20, s.str("font", i, "description")}};
        a.entries.push_back(p);
    }
    return a;
}

Piece jobPiece(uint32_t interp, uint32_t status, uint32_t id, uint32_t time, uint32_t sheets,
               uint32_t impressions) {
    Writer b;
    b.U8(interp);
    b.U8(0);
    b.U16(status);
    b.U32(id);
    b.U32(time);
    b.U32(sheets);
    b.U32(impressions);
    return piece(b);
}

// Both lists go through the lambda add, which counts a job in cTotal before it applies the filters
// and the limit. With five completed jobs and a max of 2, entries holds the two newest and cTotal
// is 5. A max of 0 means no limit.
BidiAnswer jobsAnswer(const State &s, const std::vector<uint8_t> &in, bool complete) {
    uint32_t interp = InputWord(in, 0, 0), job = InputWord(in, 1, 0), max = InputWord(in, 2, 0);
    BidiAnswer a;
    a.kind = BidiAnswer::List;
    auto add = [&](Piece p, uint32_t pinterp, uint32_t pid) {
        ++a.cTotal;
        if (interp != 0 && pinterp != interp)
            return;
        if (job != 0 && pid != job)
            return;
        if (max != 0 && a.entries.size() >= max)
            return;
        a.entries.push_back(std::move(p));
    };
    if (complete) {
        // Most recent first.
        auto idx = s.indices("jobdone");
        for (auto it = idx.rbegin(); it != idx.rend(); ++it) {
            unsigned i = *it;
            add(jobPiece(s.num("jobdone", i, "interp"), s.num("jobdone", i, "status"), s.num("jobdone", i, "id"),
                         s.num("jobdone", i, "time"), s.num("jobdone", i, "sheets"),
                         s.num("jobdone", i, "impressions")),
                s.num("jobdone", i, "interp"), s.num("jobdone", i, "id"));
        }
    } else {
        // The printing job is built from the job.* keys because JobBegin does not put it in
        // jobqueued. It comes ahead of the waiting jobs, and its page count serves as both sheets
        // and impressions. With an id of 0 there is no such job and the list starts with the
        // queued ones.
        if (uint32_t cur = s.num("job.current")) {
            uint32_t pages = s.num("job.pages");
            add(jobPiece(s.num("job.interpreter"), PRTJOBS_PRINTING, cur, 0xFFFFFFFF, pages, pages),
                s.num("job.interpreter"), cur);
        }
        for (unsigned i : s.indices("jobqueued"))
            add(jobPiece(s.num("jobqueued", i, "interp"), s.num("jobqueued", i, "status"),
                         s.num("jobqueued", i, "id"), s.num("jobqueued", i, "time"), s.num("jobqueued", i, "sheets"),
                         s.num("jobqueued", i, "impressions")),
                s.num("jobqueued", i, "interp"), s.num("jobqueued", i, "id"));
    }
    return a;
}

APIRET storageAnswer(const State &s, const std::vector<uint8_t> &in, BidiAnswer &a) {
    uint32_t type = InputWord(in, 0, 0);
    a.kind = BidiAnswer::List;
    for (unsigned i : s.indices("storage")) {
        ++a.cTotal;
        if (type != 0 && s.num("storage", i, "type") != type)
            continue;
        Writer b;
        b.U32(s.num("storage", i, "type"));
        b.U32(s.num("storage", i, "id"));
        b.U32(s.num("storage", i, "size"));
        b.U32(s.num("storage", i, "avail"));
        b.U32(0);
        b.U32(0);
        Piece p = piece(b);
        p.strings = {{16, s.str("storage", i, "name")}, {20, s.str("storage", i, "description")}};
        a.entries.push_back(p);
    }
    // Only a filter that finds nothing is an error. With type 0 and no storage entries the result
    // is an empty list and NO_ERROR. This is why the builder returns a code and fills the answer
    // through a reference, unlike the others.
    if (type != 0 && a.entries.empty())
        return VXERR_SPL_TYPE_NOT_AVAIL;
    return NO_ERROR;
}

// A status word of a bin or supply reports an alert when the printer marks
// it active or the bin is missing, broken or busy.
bool statusAlerting(uint32_t status) {
    return (status & (PRTSTATUS_ALERT_ACTIVE | PRTSTATUS_TRAY_MISSING | PRTSTATUS_UNAVAILABLE |
                      PRTSTATUS_TEMP_UNAVAILABLE)) != 0;
}

std::vector<unsigned> alertingBins(const State &s, const char *list) {
    std::vector<unsigned> out;
    for (unsigned i : s.indices(list))
        if (statusAlerting(s.num(list, i, "status")))
            out.push_back(i);
    return out;
}

// Writes a count byte, then the code, the length and the characters of each message, so a message
// of 9 characters takes 11 bytes. An unwanted or empty section still writes a count of 0, since a
// reader can find the next section only by walking past this one.
void messageSection(Writer &b, const State &s, const char *list, bool wanted) {
    auto idx = s.indices(list);
    if (!wanted || idx.empty()) {
        b.U8(0);
        return;
    }
    size_t n = std::min<size_t>(idx.size(), 255);
    b.U8(static_cast<uint32_t>(n));
    for (size_t k = 0; k < n; ++k) {
        std::string msg = s.str(list, idx[k], "message");
        // The length has one byte, so the text is cut to 255 characters first. Otherwise the
        // length written would not match the characters that follow it.
        if (msg.size() > 255)
            msg.resize(255);
        b.U8(s.num(list, idx[k], "code"));
        b.U8(static_cast<uint32_t>(msg.size()));
        b.Chars(msg, msg.size());
    }
}

// Builds one byte string of variable length: three summary bytes, then sections in a fixed order,
// each led by its count. A section missing from want shrinks to a count of 0, but the summary
// bytes ignore want, so a caller can learn that there is a jam without asking for the jam list.
BidiAnswer statusAnswer(const State &s, const std::vector<uint8_t> &in) {
    uint32_t want = InputWord(in, 0, 0xFF);
    auto inputs = alertingBins(s, "inbin");
    auto outputs = alertingBins(s, "outbin");
    // A supply alert has two sources: an entry in the supplyalert list or the active bit in a
    // supply's own status. Either one sets bit 0x01 in the second summary byte.
    bool supplyAlert = !s.indices("supplyalert").empty();
    for (unsigned i : s.indices("supply"))
        supplyAlert = supplyAlert || (s.num("supply", i, "status") & PRTSTATUS_ALERT_ACTIVE) != 0;

    Writer b;
    uint32_t printer = PRTSTATUS_PROTCNV_KNOWS;
    if (s.num("poweron") != 0)
        printer |= PRTSTATUS_POWER_ON_INIT;
    if (s.num("online") == 0)
        printer |= PRTSTATUS_OFFLINE;
    if (busy(s))
        printer |= PRTSTATUS_BUSY;
    b.U8(printer);
    // The bits are supplies 0x01, jams 0x02, output bins 0x04 and input bins 0x08, so a jam
    // together with an alerting input bin gives 0x0A. The next byte does the same for config,
    // warning, service and operator messages.
    b.U8((supplyAlert ? 0x01 : 0) | (!s.indices("jam").empty() ? 0x02 : 0) | (!outputs.empty() ? 0x04 : 0) |
         (!inputs.empty() ? 0x08 : 0));
    b.U8((!s.indices("config").empty() ? 0x01 : 0) | (!s.indices("warning").empty() ? 0x02 : 0) |
         (!s.indices("service").empty() ? 0x04 : 0) | (!s.indices("operator").empty() ? 0x08 : 0));

    // A bin takes three bytes, its id and its 16-bit status. Bins without an alert were already
    // left out by alertingBins, so a count of 0 means either that none is alerting or that the
    // section was not asked for.
    auto binSection = [&](const char *list, const std::vector<unsigned> &idx, bool wanted) {
        size_t n = wanted ? std::min<size_t>(idx.size(), 255) : 0;
        b.U8(static_cast<uint32_t>(n));
        for (size_t k = 0; k < n; ++k) {
            b.U8(s.num(list, idx[k], "id"));
            b.U16(s.num(list, idx[k], "status"));
        }
    };
    binSection("inbin", inputs, (want & PRTSTATUS_Q_INPUTS) != 0);
    binSection("outbin", outputs, (want & PRTSTATUS_Q_OUTPUTS) != 0);

    auto jams = s.indices("jam");
    size_t nj = (want & PRTSTATUS_Q_JAMS) != 0 ? std::min<size_t>(jams.size(), 255) : 0;
    b.U8(static_cast<uint32_t>(nj));
    for (size_t k = 0; k < nj; ++k) {
        b.U8(s.num("jam", jams[k], "location"));
        b.U8(s.num("jam", jams[k], "id"));
    }
    messageSection(b, s, "operator", (want & PRTSTATUS_Q_OPERATOR) != 0);
    messageSection(b, s, "warning", (want & PRTSTATUS_Q_WARNINGS) != 0);
    messageSection(b, s, "service", (want & PRTSTATUS_Q_SERVICE) != 0);
    messageSection(b, s, "config", (want & PRTSTATUS_Q_CONFIG) != 0);

    // Unlike the bins, supplies are listed whether they are alerting or not, at four bytes each.
    // Their messages follow under the same request bit.
    auto supplies = s.indices("supply");
    size_t ns = (want & PRTSTATUS_Q_SUPPLIES) != 0 ? std::min<size_t>(supplies.size(), 255) : 0;
    b.U8(static_cast<uint32_t>(ns));
    for (size_t k = 0; k < ns; ++k) {
        b.U8(s.num("supply", supplies[k], "location"));
        b.U8(s.num("supply", supplies[k], "id"));
        b.U16(s.num("supply", supplies[k], "status"));
    }
    messageSection(b, s, "supplyalert", (want & PRTSTATUS_Q_SUPPLIES) != 0);

    // The statistics have no request bit and are written for any value of want, five bytes per
    // entry.
    auto stats = s.indices("stat");
    size_t nt = std::min<size_t>(stats.size(), 255);
    b.U8(static_cast<uint32_t>(nt));
    for (size_t k = 0; k < nt; ++k) {
        b.U8(s.num("stat", stats[k], "code"));
        b.U32(s.num("stat", stats[k], "value"));
    }
    BidiAnswer a;
    a.kind = BidiAnswer::Raw;
    a.raw = b.b;
    return a;
}

// The oldest alert that the mask asks for, or -1.
int oldestAlert(const State &s, uint32_t mask) {
    // List order is taken as age. An alert carries its own mask, and one bit in common with the
    // caller's mask is enough to match; a caller's mask of 0 matches nothing.
    for (unsigned i : s.indices("alert"))
        if ((s.num("alert", i, "mask") & mask) != 0)
            return static_cast<int>(i);
    return -1;
}

// Reads the alert from the state, so Query has to call this before it erases the entry. The port
// name fills the zero word at offset 0 and the message the one at 24.
BidiAnswer alertAnswer(const State &s, unsigned i, const std::string &port) {
    Writer b;
    b.U32(0);
    b.U32(s.num("alert", i, "category"));
    b.U32(s.num("alert", i, "type"));
    b.U8(s.num("alert", i, "interp"));
    b.U8(0);
    b.U16(s.num("alert", i, "severity"));
    b.U32(s.num("alert", i, "value"));
    b.U32(s.num("alert", i, "job"));
    b.U32(0);
    BidiAnswer a;
    a.kind = BidiAnswer::Single;
    a.single = piece(b);
    a.single.strings = {{0, UpperName(port)}, {24, s.str("alert", i, "message")}};
    return a;
}

} // namespace

// Holds a response for BIDI_READ_PASSTHRU (at most port.maxheld, at least 1).
void HoldResponse(State &s, uint32_t command, const std::vector<uint8_t> &bytes) {
    // Room is made before the new response is added, hence the >= in the loop. With a limit of 3
    // and three held, the oldest is dropped and the new one becomes the third.
    auto idx = s.indices("held");
    size_t max = std::max<uint32_t>(1, s.num("port.maxheld"));
    while (idx.size() >= max) {
        s.eraseEntry("held", idx.front());
        idx.erase(idx.begin());
    }
    unsigned i = s.nextIndex("held");
    s.setNum("held", i, "command", command);
    // A response can hold any byte values, zeros and line breaks included, so it is stored as hex
    // text. Query turns it back into bytes when it is read.
    s.setStr("held", i, "hex", EncodeHex(bytes));
}

// There are two paths. BIDI_WAIT_ALERT and BIDI_READ_PASSTHRU remove what they return, so they run
// inside Modify, where the entry is copied to the answer and then erased. The other queries read a
// State filled by Load and change nothing. The answer is cleared first, so nothing from an earlier
// query is left in it after an error.
APIRET Query(const std::string &port, uint32_t command, const std::vector<uint8_t> &in, BidiAnswer &answer) {
    answer = BidiAnswer();
    if (!IsPrinterQuery(command))
        return ERROR_INVALID_FUNCTION;
    if (command == BIDI_WAIT_ALERT || command == BIDI_READ_PASSTHRU) {
        // These take their answer out of the printer.
        return Modify(port, [&](State &s) -> APIRET {
            if (s.num("bidi") == 0)
                return ERROR_BIDI_NO_SUPPORT;
            if (command == BIDI_WAIT_ALERT) {
                int i = oldestAlert(s, InputWord(in, 0, 0xFFFFFFFF));
                if (i < 0)
                    return ERROR_INFO_NOT_AVAIL;
                answer = alertAnswer(s, static_cast<unsigned>(i), port);
                s.eraseEntry("alert", static_cast<unsigned>(i));
                return NO_ERROR;
            }
            auto held = s.indices("held");
            // Held responses are handed out first, even when the session has already ended. Only
            // an empty list lets the session choose the error: 1 means that it is open with
            // nothing to read, 2 that it has ended, and any other value that there is none.
            if (held.empty()) {
                switch (s.num("passthru.session")) {
                case 1:
                    return ERROR_INFO_NOT_AVAIL;
                case 2:
                    return VXERR_SPL_SESSION_TERM;
                default:
                    return VXERR_SPL_INV_HSPL;
                }
            }
            answer.kind = BidiAnswer::Raw;
            DecodeHex(s.str("held", held.front(), "hex"), answer.raw);
            s.eraseEntry("held", held.front());
            return NO_ERROR;
        });
    }
    State s;
    APIRET rc = Load(port, s);
    if (rc != NO_ERROR)
        return rc;
    if (s.num("bidi") == 0)
        return ERROR_BIDI_NO_SUPPORT;
    switch (command) {
    case BIDI_Q_PORT:
        answer = portAnswer(s);
        return NO_ERROR;
    case BIDI_Q_SW:
        answer = swAnswer(s);
        return NO_ERROR;
    case BIDI_Q_DEVICE:
        answer = deviceAnswer(s);
        return NO_ERROR;
    case BIDI_Q_INTERPRETER:
        answer = interpreterAnswer(s, in);
        return NO_ERROR;
    case BIDI_Q_INPUTBINS:
        answer = inputBinsAnswer(s, in);
        return NO_ERROR;
    case BIDI_Q_OUTPUTBINS:
        answer = outputBinsAnswer(s, in);
        return NO_ERROR;
    case BIDI_Q_FONTS:
        answer = fontsAnswer(s, in);
        return NO_ERROR;
    case BIDI_Q_JOBS_COMPLETE:
    case BIDI_Q_JOBS_QUEUED:
        answer = jobsAnswer(s, in, command == BIDI_Q_JOBS_COMPLETE);
        return NO_ERROR;
    case BIDI_Q_STATUS:
        answer = statusAnswer(s, in);
        return NO_ERROR;
    case BIDI_Q_JOBID: {
        uint32_t cur = s.num("job.current");
        if (cur == 0)
            return VXERR_SPL_INV_JOB_ID;
        Writer b;
        b.U32(s.num("job.interpreter"));
        b.U32(cur);
        answer.kind = BidiAnswer::Single;
        answer.single = piece(b);
        return NO_ERROR;
    }
    case BIDI_Q_RESPONSE_FMT: {
        // Writes the same 12-byte layout that Set reads for BIDI_RESPONSE_FMT: the type at 0, two
        // single bytes at 4 and 5, then 16-bit values at 6, 8 and 10. A change on one side needs
        // the same change on the other.
        Writer b;
        b.U32(s.num("response.type"));
        b.U8(s.num("response.first"));
        b.U8(s.num("response.last"));
        b.U16(s.num("response.offset"));
        b.U16(s.num("response.width"));
        b.U16(s.num("response.reserved"));
        answer.kind = BidiAnswer::Single;
        answer.single = piece(b);
        return NO_ERROR;
    }
    case BIDI_Q_ALERT_LEVEL: {
        Writer b;
        b.U32(s.num("alertlevel.category"));
        b.U32(s.num("alertlevel.type"));
        answer.kind = BidiAnswer::Single;
        answer.single = piece(b);
        return NO_ERROR;
    }
    case BIDI_READ_ALERT: {
        // Unlike BIDI_WAIT_ALERT, this leaves the alert in the list and takes no mask from the
        // caller, so a second call reports the same one until something removes it.
        int i = oldestAlert(s, 0xFFFFFFFF);
        if (i < 0)
            return ERROR_INFO_NOT_AVAIL;
        Writer b;
        b.U32(s.num("alert", static_cast<unsigned>(i), "category"));
        b.U32(s.num("alert", static_cast<unsigned>(i), "type"));
        answer.kind = BidiAnswer::Single;
        answer.single = piece(b);
        return NO_ERROR;
    }
    case BIDI_Q_STORAGE:
        return storageAnswer(s, in, answer);
    default:
        // BIDI_Q_OPTIONS: the printer has no option answer.
        return ERROR_INVALID_FUNCTION;
    }
}

// Uses the same match as BIDI_WAIT_ALERT but takes nothing out. A state that cannot be loaded
// counts as no alert. The bidi setting is not looked at, so after a true result Query can still
// return ERROR_BIDI_NO_SUPPORT.
bool AlertWaiting(const std::string &port, uint32_t mask) {
    State s;
    if (Load(port, s) != NO_ERROR)
        return false;
    return oldestAlert(s, mask) >= 0;
}

} // namespace vprn
