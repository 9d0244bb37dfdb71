// The mapping of VXIPP.PDR on responses built here: the printer states
// and reasons the test printer cannot be put in (stopped, jammed, out of
// paper, supplies low), sorted into the status packet and the alerts.
#include "ipp_map.h"

#include "bidi/bidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A Get-Printer-Attributes response with these state attributes.
ipp_t *Printer(int state, const std::vector<const char *> &reasons, const char *message = "Stopped by hand.") {
    ipp_t *p = ippNew();
    ippAddInteger(p, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", state);
    ippAddStrings(p, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", static_cast<int>(reasons.size()),
                  nullptr, reasons.data());
    ippAddString(p, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr, message);
    const char *names[] = {"Black Toner", "Waste Bin"};
    ippAddStrings(p, IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names", 2, nullptr, names);
    const int levels[] = {3, 60}, lows[] = {10, 10};
    ippAddIntegers(p, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", 2, levels);
    ippAddIntegers(p, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-low-levels", 2, lows);
    const char *types[] = {"toner", "waste-toner"};
    ippAddStrings(p, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "marker-types", 2, nullptr, types);
    return p;
}

std::vector<std::string> StatusLines(const std::vector<uint8_t> &packet) {
    std::vector<BYTE> buf(BIDI_QUERY_BUFFER_SIZE, 0);
    memcpy(buf.data(), packet.data(), std::min(packet.size(), buf.size()));
    struct Sink {
        std::vector<std::string> lines;
        static void add(void *pv, const char *l) { static_cast<Sink *>(pv)->lines.push_back(l); }
    } sink;
    BIDILINESINK s{Sink::add, &sink};
    DecodePrtQuery(&s, nullptr, BIDI_Q_STATUS, buf.data(), buf.size(), static_cast<ULONG>(packet.size()), 0, "",
                   "IPP1", TYPE_SHORT_WAIT);
    return sink.lines;
}

bool Has(const std::vector<std::string> &lines, const std::string &text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.find(text) != std::string::npos; });
}

TEST(IppMapping, TheStatusPacketSortsTheReasons) {
    ipp_t *p = Printer(IPP_PSTATE_STOPPED, {"media-jam-error", "media-empty-warning", "cover-open-report",
                                            "output-area-full-warning", "door-open-error"});
    vprn::BidiAnswer a = vxipp::StatusAnswer(p, {0xFF, 0, 0, 0});
    ASSERT_EQ(a.kind, vprn::BidiAnswer::Raw);
    const std::vector<uint8_t> &b = a.raw;
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[0], PRTSTATUS_PROTCNV_KNOWS | PRTSTATUS_OFFLINE);
    // Supplies (a marker below its low level), jam, output and input alerts.
    EXPECT_EQ(b[1], 0x0F);
    // Warnings (cover-open-report is a report, the lightest) and operator
    // intervention (door-open-error, and the stopped printer's message).
    EXPECT_EQ(b[2], 0x02 | 0x08);
    // Inputs: one, bin 0, alert active; outputs: one; jams: one.
    size_t at = 3;
    EXPECT_EQ(b[at], 1);
    EXPECT_EQ(b[at + 1], 0);
    EXPECT_EQ(b[at + 2] | b[at + 3] << 8, PRTSTATUS_ALERT_ACTIVE);
    at += 4;
    EXPECT_EQ(b[at], 1);
    at += 4;
    EXPECT_EQ(b[at], 1);
    at += 3;
    // Operator: the message, then the error reason.
    ASSERT_EQ(b[at], 2);
    std::string packet(b.begin(), b.end());
    EXPECT_NE(packet.find("Stopped by hand."), std::string::npos);
    EXPECT_NE(packet.find("door-open-error"), std::string::npos);
    EXPECT_NE(packet.find("cover-open-report"), std::string::npos);
    // The supply alert names the low toner only.
    EXPECT_NE(packet.find("Black Toner"), std::string::npos);
    EXPECT_EQ(packet.find("Waste Bin"), std::string::npos);
    // The program's decoder reads the whole packet.
    auto lines = StatusLines(b);
    EXPECT_TRUE(Has(lines, "Black Toner")) << lines.size();
    EXPECT_TRUE(Has(lines, "door-open-error"));
    ippDelete(p);

    // Asked for no section, the packet has the three status bytes and
    // every count 0.
    p = Printer(IPP_PSTATE_IDLE, {"none"});
    a = vxipp::StatusAnswer(p, {0, 0, 0, 0});
    EXPECT_EQ(a.raw, std::vector<uint8_t>({PRTSTATUS_PROTCNV_KNOWS, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ippDelete(p);
}

TEST(IppMapping, EachReasonIsOneAlertWhileItLasts) {
    vxipp::AlertMemory memory;
    vprn::BidiAnswer alert;
    ipp_t *p = Printer(IPP_PSTATE_STOPPED, {"media-jam-error", "toner-low-warning"});
    // Only what the mask asks for: supplies first (the jam is not wanted).
    ASSERT_TRUE(vxipp::NextAlert(p, "IPP1", PRTALERT_Q_SUPPLIES, memory, alert));
    ULONG type = 0, severity = 0;
    memcpy(&type, alert.single.fixed.data() + 8, 4);
    memcpy(&severity, alert.single.fixed.data() + 14, 2);
    EXPECT_EQ(type, static_cast<ULONG>(PRTALERT_TYPE_SUPPLIES));
    EXPECT_EQ(severity, 2u);
    EXPECT_EQ(alert.single.strings[1].second, "toner-low-warning: Stopped by hand.");
    // Reported once.
    EXPECT_FALSE(vxipp::NextAlert(p, "IPP1", PRTALERT_Q_SUPPLIES, memory, alert));
    ASSERT_TRUE(vxipp::NextAlert(p, "IPP1", 0xFFFFFFFF, memory, alert));
    memcpy(&type, alert.single.fixed.data() + 8, 4);
    EXPECT_EQ(type, static_cast<ULONG>(PRTALERT_TYPE_JAM));
    EXPECT_FALSE(vxipp::NextAlert(p, "IPP1", 0xFFFFFFFF, memory, alert));
    ippDelete(p);
    // The jam is cleared, then comes back: a new alert.
    p = Printer(IPP_PSTATE_IDLE, {"toner-low-warning"});
    EXPECT_FALSE(vxipp::NextAlert(p, "IPP1", 0xFFFFFFFF, memory, alert));
    ippDelete(p);
    p = Printer(IPP_PSTATE_STOPPED, {"media-jam-error", "toner-low-warning"});
    EXPECT_TRUE(vxipp::NextAlert(p, "IPP1", PRTALERT_Q_JAMS, memory, alert));
    ippDelete(p);
}

// A Get-Jobs response: one job group after another.
ipp_t *Jobs(const std::vector<std::pair<int, int>> &idStates) {
    ipp_t *r = ippNew();
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    bool first = true;
    for (const auto &[id, state] : idStates) {
        if (!first)
            ippAddSeparator(r);
        first = false;
        ippAddInteger(r, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
        ippAddInteger(r, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
        ippAddInteger(r, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions-completed", id * 2);
        ippAddInteger(r, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-processing", 1000);
        ippAddInteger(r, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-completed", 1000 + id);
    }
    return r;
}

struct Row {
    ULONG id, status, time, impressions;
};

std::vector<Row> Rows(const vprn::BidiAnswer &a) {
    std::vector<Row> out;
    for (const auto &e : a.entries) {
        Row r{};
        USHORT st = 0;
        memcpy(&st, e.fixed.data() + 2, 2);
        r.status = st;
        memcpy(&r.id, e.fixed.data() + 4, 4);
        memcpy(&r.time, e.fixed.data() + 8, 4);
        memcpy(&r.impressions, e.fixed.data() + 16, 4);
        out.push_back(r);
    }
    return out;
}

TEST(IppMapping, JobListsKeepEveryJobOfTheResponse) {
    ipp_t *r = Jobs({{5, IPP_JSTATE_COMPLETED}, {9, IPP_JSTATE_CANCELED}, {7, IPP_JSTATE_ABORTED}});
    // Completed jobs, newest first; the processing time from the two times.
    vprn::BidiAnswer a = vxipp::JobsAnswer(r, {}, true);
    EXPECT_EQ(a.cTotal, 3u);
    auto rows = Rows(a);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 9u);
    EXPECT_EQ(rows[1].id, 7u);
    EXPECT_EQ(rows[2].id, 5u);
    for (const Row &row : rows) {
        EXPECT_EQ(row.status, static_cast<ULONG>(PRTJOBS_COMPLETED));
        EXPECT_EQ(row.time, row.id);
        EXPECT_EQ(row.impressions, row.id * 2);
    }
    // At most one, and one job by its id.
    std::vector<uint8_t> in(12, 0);
    in[8] = 1;
    EXPECT_EQ(Rows(vxipp::JobsAnswer(r, in, true)).size(), 1u);
    std::vector<uint8_t> one(12, 0);
    one[4] = 7;
    rows = Rows(vxipp::JobsAnswer(r, one, true));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 7u);
    ippDelete(r);

    // Queued jobs, oldest first, with their states.
    r = Jobs({{12, IPP_JSTATE_HELD}, {11, IPP_JSTATE_PROCESSING}, {13, IPP_JSTATE_PENDING}});
    rows = Rows(vxipp::JobsAnswer(r, {}, false));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 11u);
    EXPECT_EQ(rows[0].status, static_cast<ULONG>(PRTJOBS_PRINTING));
    EXPECT_EQ(rows[1].status, static_cast<ULONG>(PRTJOBS_PAUSED));
    EXPECT_EQ(rows[2].status, 0u);
    ippDelete(r);
}

} // namespace
