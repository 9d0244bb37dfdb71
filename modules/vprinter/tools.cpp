// What the host's tools do to a printer beyond setting its keys: raise an
// alert of any kind the BIDI alert structure names (or drop every waiting
// alert), and lay out its job lists whole.
#include "state_keys.h"
#include "vprinter.h"

#include <cstdlib>

namespace vprn {

namespace {

// One row of the alert table: the name and number a caller may ask by, plus what is queued when
// that kind is raised.
struct AlertKind {
    const char *name;
    uint32_t type;
    uint32_t mask;     // the PRTALERT_Q_* waiters it is for
    uint32_t severity;
    const char *message;
};

// Rows with mask 0xFFFFFFFF match a waiter on any PRTALERT_Q_* bit, while OTHER joins three
// specific bits. A row added here also needs its name in AlertKindNames, which is a separate
// literal.
const AlertKind kAlertKinds[] = {
    {"INPUT", PRTALERT_TYPE_INPUT, PRTALERT_Q_INPUTS, 2, "Input tray empty"},
    {"OUTPUT", PRTALERT_TYPE_OUTPUT, PRTALERT_Q_OUTPUTS, 2, "Output bin full"},
    {"JAM", PRTALERT_TYPE_JAM, PRTALERT_Q_JAMS, 2, "Paper jam"},
    {"OPERATOR", PRTALERT_TYPE_OPERATOR, PRTALERT_Q_OPERATOR, 2, "Operator intervention required"},
    {"CONFIG", PRTALERT_TYPE_CONFIG, PRTALERT_Q_CONFIG, 0, "Configuration changed"},
    {"SUPPLIES", PRTALERT_TYPE_SUPPLIES, PRTALERT_Q_SUPPLIES, 2, "Toner out"},
    {"JOB_STARTED", PRTALERT_TYPE_JOB_STARTED, PRTALERT_Q_JOB, 0, "Job started printing"},
    {"JOB_STACKED", PRTALERT_TYPE_JOB_STACKED, PRTALERT_Q_JOB, 0, "Job completed and stacked"},
    {"PAGE_PRINTED", PRTALERT_TYPE_PAGE_PRINTED, PRTALERT_Q_PAGE_PRINTED, 0, "Page printed"},
    {"JOB_CANCELLED", PRTALERT_TYPE_JOB_CANCELLED, PRTALERT_Q_JOB, 1, "Job cancelled"},
    {"JOB_HELD", PRTALERT_TYPE_JOB_HELD, PRTALERT_Q_JOB, 0, "Job held"},
    {"COVER_OPEN", PRTALERT_TYPE_COVER_OPEN, PRTALERT_Q_OPERATOR, 2, "Cover open"},
    {"POWERED_ON", PRTALERT_TYPE_POWERED_ON, 0xFFFFFFFF, 0, "Printer powered on"},
    {"RESET", PRTALERT_TYPE_RESET, 0xFFFFFFFF, 0, "Printer reset"},
    {"ONLINE", PRTALERT_TYPE_ONLINE, 0xFFFFFFFF, 1, "Printer on line"},
    {"OFFLINE", PRTALERT_TYPE_OFFLINE, 0xFFFFFFFF, 1, "Printer off line"},
    {"TIMED", PRTALERT_TYPE_TIMED, 0xFFFFFFFF, 0, "Timed alert"},
    {"OTHER", PRTALERT_TYPE_OTHER, PRTALERT_Q_WARNING | PRTALERT_Q_SERVICE | PRTALERT_Q_INTERPRETER, 1,
     "Printer alert"},
};

// Matches a name in any letter case or a type number, taking the first row that fits. The result
// points into the static table, so it stays valid after the call; null means no row matched.
const AlertKind *findKind(const std::string &kind) {
    std::string up = UpperName(kind);
    uint64_t number = 0;
    bool isNumber = ParseNumber(kind, number);
    for (const AlertKind &k : kAlertKinds)
        if (up == k.name || (isNumber && number == k.type))
            return &k;
    return nullptr;
}

} // namespace

const char *AlertKindNames() {
    return "INPUT OUTPUT JAM OPERATOR CONFIG SUPPLIES JOB_STARTED JOB_STACKED PAGE_PRINTED JOB_CANCELLED "
           "JOB_HELD COVER_OPEN POWERED_ON RESET ONLINE OFFLINE TIMED OTHER";
}

// Line breaks are refused before anything else, even for "clear", because the state file holds one
// "key = value" per line and a break would split the entry.
APIRET RaiseAlert(const std::string &port, const std::string &kind, const std::string &message) {
    if (message.find_first_of("\r\n") != std::string::npos)
        return ERROR_INVALID_DATA;
    if (UpperName(kind) == "CLEAR") {
        return Modify(port, [&](State &s) {
            // indices() returns its own vector, so erasing entries does not disturb the loop.
            for (unsigned i : s.indices("alert"))
                s.eraseEntry("alert", i);
            return APIRET(NO_ERROR);
        });
    }
    const AlertKind *k = findKind(kind);
    if (k == nullptr)
        return ERROR_INVALID_NAME;
    // The enabled test runs inside Modify so that it sees the state under change; its non-zero
    // answer keeps the file from being written. Types of 32 and up skip the test, since they have
    // no bit in the 32-bit mask and such a shift would be undefined.
    return Modify(port, [&](State &s) -> APIRET {
        // A type disabled with BIDI_DISABLE_ALERT never reaches a waiter.
        if (k->type < 32 && (s.num("alerts.enabled") & (1u << k->type)) == 0)
            return ERROR_NOT_SUPPORTED;
        QueueAlert(s, k->type, k->severity, 0, k->mask, message.empty() ? k->message : message);
        return NO_ERROR;
    });
}

// The list name is matched exactly, in lower case.
APIRET SetJobList(const std::string &port, const std::string &which, const std::string &ids) {
    std::string list = which == "queued" ? "jobqueued" : which == "done" ? "jobdone" : "";
    if (list.empty())
        return ERROR_INVALID_NAME;
    std::vector<uint32_t> jobs;
    if (ids != "-") {
        size_t at = 0;
        // The bound includes ids.size() so that a trailing comma yields one last empty piece for
        // ParseNumber instead of being dropped: with "5," the second pass starts at 2, the size.
        while (at <= ids.size()) {
            size_t comma = ids.find(',', at);
            std::string one = ids.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            uint64_t v = 0;
            // Zero and values above 32 bits are refused, so the cast below loses nothing.
            if (!ParseNumber(one, v) || v == 0 || v > 0xFFFFFFFFu)
                return ERROR_INVALID_DATA;
            jobs.push_back(static_cast<uint32_t>(v));
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
    }
    // All ids are parsed by now, so a bad one leaves the old list untouched.
    return Modify(port, [&](State &s) {
        for (unsigned i : s.indices(list))
            s.eraseEntry(list, i);
        unsigned i = 0;
        uint32_t interp = 0;
        auto interps = s.indices("interp");
        // Every job is given the first interpreter's "lu", or 0 when the printer lists none.
        if (!interps.empty())
            interp = s.num("interp", interps.front(), "lu");
        // Entries are renumbered from 0 in the order given, duplicates kept: "7,9" for "queued"
        // sets jobqueued.0.id to 7 and jobqueued.1.id to 9.
        for (uint32_t id : jobs) {
            s.setNum(list, i, "id", id);
            s.setNum(list, i, "interp", interp);
            // Completed jobs count as one sheet and one impression; queued ones start with zeros.
            s.setNum(list, i, "status", list == "jobdone" ? PRTJOBS_COMPLETED : 0);
            s.setNum(list, i, "time", 0);
            s.setNum(list, i, "sheets", list == "jobdone" ? 1 : 0);
            s.setNum(list, i, "impressions", list == "jobdone" ? 1 : 0);
            ++i;
        }
        return APIRET(NO_ERROR);
    });
}

} // namespace vprn
