// Routing: which path answers each PrtQuery command, and the answer's bytes
// decoded at the offsets of the answer structures.
#include "prt_fixture.h"

#include <functional>

namespace prt {
namespace {

// One row of the routing table. The device, command and input bytes go to Query, the route it
// reports is compared with the expected one, and the check function then decodes the answer
// buffer. An empty input vector is sent as a null pointer with length 0, so it stands for a
// command called without input. The check runs after the loop has asserted NO_ERROR and a length
// from 1 to BIDI_QUERY_BUFFER_SIZE, and may rely on both.
struct RouteCase {
    const char *name;
    const char *device;
    ULONG command;
    std::vector<uint8_t> in;
    ULONG route;
    std::function<void(const Result &)> check;
};

// Packs 32-bit values low byte first whatever the host's byte order, which is the order
// Result::u32 reads them back in. For example, words({0, 2}) gives the eight bytes 00 00 00 00 02
// 00 00 00.
std::vector<uint8_t> words(std::initializer_list<uint32_t> w) {
    std::vector<uint8_t> b;
    for (uint32_t v : w)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}

// The terminating zero belongs to the input, so "XKETEXT" is sent as 8 bytes.
std::vector<uint8_t> text(const char *s) { return std::vector<uint8_t>(s, s + strlen(s) + 1); }

// The device ID of a virtual printer nobody has changed. Three rows expect it: the port by port
// name, the port by printer name and the port from the queue.
const char kDeviceId[] = "MFG:VXLABS;MDL:VXLASER 24;CMD:VXPL,XKEPS;CLS:PRINTER;";

// The offsets are written as plain numbers instead of going through the structures, so a field
// that moves makes its row fail rather than moving the test along with it. The rows run one after
// another on the same spooler and printer, so a new row must not change state that a later one
// reads.
std::vector<RouteCase> Cases() {
    const ULONG PD = PRT_ROUTE_PORTDRIVER, SP = PRT_ROUTE_SPOOLER;
    return {
        {"port by port name", "LPT1", BIDI_Q_PORT, {}, PD,
         [](const Result &r) {
             // The length counts the record plus both strings with their terminators: 44 + 7 + 54
             // = 105 bytes. The buffer itself is larger and zero-filled, so only cb tells where
             // the answer ends.
             EXPECT_EQ(r.cb, sizeof(PRTPORT) + strlen("VXBIDI") + 1 + strlen(kDeviceId) + 1);
             EXPECT_EQ(r.u32(0), PRTPORT_CAPS_BIDI_CAPABLE | PRTPORT_CAPS_BIDI_ACTIVE);
             EXPECT_EQ(r.u32(4), PRTPORT_PROT_PORTDRV);
             EXPECT_EQ(r.u32(8), ULONG(PRTPORT_TYPE_LPT));
             // The field at 12 holds an offset, not text; str() follows it from the start of the
             // buffer.
             EXPECT_EQ(r.str(12), "VXBIDI");
             EXPECT_EQ(r.str(16), kDeviceId);
             EXPECT_EQ(r.u32(24), 0u); // on line, idle
             EXPECT_EQ(r.u32(40), 8u);
         }},
        {"port by printer name", "PRINTER1", BIDI_Q_PORT, {}, PD,
         [](const Result &r) { EXPECT_EQ(r.str(16), kDeviceId); }},
        {"software by queue name", "VXQUEUE1", BIDI_Q_SW, {}, PD,
         [](const Result &r) {
             // This record carries no strings, so the answer is exactly the structure.
             EXPECT_EQ(r.cb, sizeof(PRTSW));
             EXPECT_EQ(r.u32(0), ULONG(PRTSW_JOB_TRUE_END | PRTSW_JOB_HOLD_RELEASE | PRTSW_JOB_CANCEL |
                                       PRTSW_JOB_STARTPAGE | PRTSW_JOB_ENDPAGE));
             EXPECT_EQ(r.u32(4), ULONG(PRTSW_DEV_PAGEPRINT_ALERT | PRTSW_DEV_JOBBEGIN_ALERT | PRTSW_DEV_JOBSTACK_ALERT));
         }},
        {"device", "VXNET1", BIDI_Q_DEVICE, {}, PD,
         [](const Result &r) {
             // The fields differ in width, and each accessor has to match its field; a wider read
             // would take in the neighbouring field as well.
             EXPECT_EQ(r.u16(0), 1u);
             EXPECT_EQ(r.u16(2), 2u);
             EXPECT_EQ(r.u16(14), 16u);
             EXPECT_EQ(r.u8(20), ULONG(PRTDEV_DUPLEX_SHORT_EDGE | PRTDEV_DUPLEX_LONG_EDGE));
             EXPECT_EQ(r.u16(22), 600u);
             EXPECT_EQ(r.u8(30), 2u);
             EXPECT_EQ(r.u8(31), 2u);
             EXPECT_EQ(r.u8(32), 1u);
             EXPECT_EQ(r.u32(36), 4096u);
             EXPECT_EQ(r.str(48), "VXLASER 24");
             EXPECT_EQ(r.str(52), "1.20");
             EXPECT_EQ(r.str(56), "VX24-000001");
         }},
        {"every interpreter", "LPT1", BIDI_Q_INTERPRETER, words({0}), PD,
         [](const Result &r) {
             // A list starts with two counts, the total at 0 and the number returned at 4, and its
             // entries follow from 8. Input 0 asks for every interpreter, so both counts are 2
             // here.
             EXPECT_EQ(r.u32(0), 2u);
             EXPECT_EQ(r.u32(4), 2u);
             EXPECT_EQ(r.u8(8), 1u);
             EXPECT_EQ(r.u32(8 + 4), 0x29u);
             EXPECT_EQ(r.str(8 + 20), "VXPL");
             // Entries are 24 bytes long, so the second starts at 8 + 24 = 32 and its name offset
             // is at 32 + 20 = 52.
             EXPECT_EQ(r.u8(8 + 24), 2u);
             EXPECT_EQ(r.str(8 + 24 + 20), "XKEPS");
         }},
        {"one interpreter", "LPT1", BIDI_Q_INTERPRETER, words({2}), PD,
         [](const Result &r) {
             // Choosing interpreter 2 leaves the total at 2 but returns one entry, which now comes
             // first in the list.
             EXPECT_EQ(r.u32(0), 2u);
             EXPECT_EQ(r.u32(4), 1u);
             EXPECT_EQ(r.str(8 + 20), "XKEPS");
         }},
        {"input bins", "LPT1", BIDI_Q_INPUTBINS, words({0, 0}), PD,
         [](const Result &r) {
             EXPECT_EQ(r.u32(4), 2u);
             EXPECT_EQ(r.u8(8), 0xFFu);
             EXPECT_EQ(r.u8(8 + 4), 1u);
             EXPECT_EQ(r.u8(8 + 7), 1u);
             EXPECT_EQ(r.u32(8 + 8), 250u);
             EXPECT_EQ(r.str(8 + 28), "Tray 1");
             EXPECT_EQ(r.str(8 + 32), "Letter");
             // An input bin entry takes 36 bytes, so this is byte 7 of the second one, at 8 + 36 +
             // 7 = 51.
             EXPECT_EQ(r.u8(8 + 36 + 7), 0x82u);
             EXPECT_EQ(r.str(8 + 36 + 28), "Manual feed");
         }},
        {"one input bin", "LPT1", BIDI_Q_INPUTBINS, words({0, 2}), PD,
         [](const Result &r) {
             // The second input word picks the bin. The total still counts both bins, while the
             // returned count drops to 1.
             EXPECT_EQ(r.u32(0), 2u);
             EXPECT_EQ(r.u32(4), 1u);
             EXPECT_EQ(r.str(8 + 28), "Manual feed");
         }},
        {"output bins", "LPT1", BIDI_Q_OUTPUTBINS, words({0, 0}), PD,
         [](const Result &r) {
             EXPECT_EQ(r.u32(4), 1u);
             EXPECT_EQ(r.u8(8 + 6), 0x20u);
             EXPECT_EQ(r.str(8 + 12), "Top bin");
         }},
        {"fonts of one interpreter", "LPT1", BIDI_Q_FONTS, words({1, 0}), PD,
         [](const Result &r) {
             // The first input word limits the list to interpreter 1. The total of 3 counts fonts
             // outside that choice too; 2 are returned.
             EXPECT_EQ(r.u32(0), 3u);
             EXPECT_EQ(r.u32(4), 2u);
             EXPECT_EQ(r.u32(8 + 8), 1u);
             EXPECT_EQ(r.str(8 + 16), "VX Courier");
             EXPECT_EQ(r.str(8 + 24 + 16), "VX Sans");
         }},
        {"no completed job yet", "LPT1", BIDI_Q_JOBS_COMPLETE, words({0, 0, 0}), PD,
         [](const Result &r) {
             // An empty list still has its head, so the length is not 0 and the common check that
             // cb is above 0 holds for this row too.
             EXPECT_EQ(r.cb, ULONG(BIDI_LIST_HEAD_SIZE));
             EXPECT_EQ(r.u32(0), 0u);
         }},
        {"status packet", "LPT1", BIDI_Q_STATUS, words({0xFF}), PD,
         [](const Result &r) {
             // Three status bytes, seven empty alert sections, one supply
             // level, no supply alert, two statistics.
             std::vector<uint8_t> want = {PRTSTATUS_PROTCNV_KNOWS, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 4, 0, 0,
                                          2, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0};
             // The whole packet of 27 bytes is compared, because its sections follow one another
             // without offsets and one extra byte would shift everything after it. The length is
             // asserted first so that a wrong size is reported as such.
             ASSERT_EQ(r.cb, want.size());
             EXPECT_EQ(std::vector<uint8_t>(r.buf.begin(), r.buf.begin() + r.cb), want);
         }},
        {"response format", "LPT1", BIDI_Q_RESPONSE_FMT, {}, PD,
         [](const Result &r) {
             EXPECT_EQ(r.cb, sizeof(PRTRESPONSE));
             EXPECT_EQ(r.u32(0), 7u);
             EXPECT_EQ(r.u8(4), 2u);
             EXPECT_EQ(r.u8(5), 3u);
             EXPECT_EQ(r.u16(6), 1u);
             EXPECT_EQ(r.u16(8), 2u);
         }},
        {"storage", "LPT1", BIDI_Q_STORAGE, {}, PD,
         [](const Result &r) {
             EXPECT_EQ(r.u32(4), 2u);
             EXPECT_EQ(r.u32(8), 4u);
             // A storage entry has string offsets at 16 and 20. The first entry is checked through
             // the one at 16, the second through the one at 20, which lies at 8 + 24 + 20 = 52.
             EXPECT_EQ(r.str(8 + 16), "Flash");
             EXPECT_EQ(r.str(8 + 24 + 20), "Internal disk");
         }},
        {"converter information", "LPT1", BIDI_Q_CONVERTER_INFO, {}, PD,
         [](const Result &r) {
             EXPECT_EQ(r.u32(0), 0x00010000u);
             EXPECT_EQ(r.str(4), "HPPD");
             EXPECT_EQ(r.u32(16), 0u);
         }},
        {"port-driver answer", "LPT1", BIDI_Q_PORTDRV, {}, PD,
         [](const Result &r) { EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data()), "HPPD 1.0 LPT1 PORTDRV"); }},
        {"spooler version", "LPT1", BIDI_Q_SPOOLER_VERSION, {}, SP,
         [](const Result &r) {
             EXPECT_EQ(r.cb, sizeof(PRTSPLRVER));
             EXPECT_EQ(r.u32(0), 1u);
         }},
        {"driver version", "VXQUEUE1", BIDI_GET_DRIVER_VERSION, {}, SP,
         [](const Result &r) {
             EXPECT_EQ(r.cb, sizeof(PRT_DRV_VERSION));
             // Both strings lie in place inside the structure, at 0 and at 44, so they are read
             // directly and not through an offset field.
             EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data()), "XKENULL");
             EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data() + 44), "1.0");
         }},
        {"graphics engine version", "VXQUEUE1", BIDI_GET_GRE_VERSION, {}, SP,
         [](const Result &r) { EXPECT_EQ(r.u32(0), 210u); }},
        {"port from queue", "VXQUEUE1", BIDI_GETPORTFROMQ, words({1}), SP,
         [](const Result &r) {
             // Asserted because the lines below decode the first entry, which starts at 4, right
             // after the count.
             ASSERT_EQ(r.u32(0), 1u);
             // String fields count from their own entry, in the low 16 bits.
             EXPECT_EQ(r.strAt(4 + (r.u32(4 + 4) & 0xFFFF)), "LPT1");
             // Adding 4 turns an offset relative to the entry into one relative to the buffer.
             EXPECT_EQ(r.strAt(4 + (r.u32(4 + 8) & 0xFFFF)), kDeviceId);
             // Only the capable bit is compared, so the other capability bits may vary without
             // failing this row.
             EXPECT_EQ(r.u32(4 + 12) & PRTPORT_CAPS_BIDI_CAPABLE, ULONG(PRTPORT_CAPS_BIDI_CAPABLE));
             EXPECT_EQ(r.u32(4 + 16), 0x19Cu);
         }},
        {"port status", "LPT1", BIDI_Q_PORTSTATUS, words({1}), SP,
         [](const Result &r) {
             EXPECT_EQ(r.cb, 4u);
             EXPECT_EQ(r.u32(0), 0u);
         }},
        {"port description", "LPT1", BIDI_GET_PORT_DESCRIPTION, words({1}), SP,
         [](const Result &r) { EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data()), "Test printer on LPT1"); }},
        {"port information", "LPT1", BIDI_SPLQUERYPORT, words({2}), SP,
         [](const Result &r) {
             // No count precedes this record, so its offsets need no correction beyond the mask to
             // 16 bits.
             EXPECT_EQ(r.strAt(r.u32(0) & 0xFFFF), "LPT1");
             EXPECT_EQ(r.strAt(r.u32(4) & 0xFFFF), "HPPD");
             // The field at 8 is the offset of the converter's name; 0 means the port has none.
             EXPECT_EQ(r.u32(8), 0u);
             EXPECT_EQ(r.u32(16), ULONG(PRPORTINFO2_MODE_AUTODETECT));
         }},
        {"destination queue", "LPT1", BIDI_GET_DEST_Q, {}, SP,
         [](const Result &r) {
             EXPECT_EQ(r.cb, sizeof(PRTGETDESTQ));
             EXPECT_EQ(r.u32(0), ULONG(PRTGETDESTQ_SET_TO_QUEUE));
             EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data() + 4), "VXQUEUE1");
         }},
        {"separator trays", "VXQUEUE1", BIDI_GET_SEPTRAY_SUPPORT, {}, SP,
         [](const Result &r) {
             EXPECT_EQ(r.u32(0), 0u);
             ASSERT_EQ(r.u32(4), 2u);
             // Each tray takes 96 bytes, with its name at 0 and its description at 32, so the
             // second tray starts at 8 + 96 = 104.
             EXPECT_EQ(r.cb, GETSEPTRAY_HEAD_SIZE + 2 * sizeof(SEPTRAY_NAME));
             EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data() + 8), "TRAY1");
             EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data() + 8 + 32), "Tray 1 (Letter)");
             EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data() + 8 + 96), "TRAY2");
         }},
        {"synchronisation time", "LPT1", BIDI_GET_DRVSYNC_TIME, {}, SP,
         [](const Result &r) {
             EXPECT_EQ(r.cb, 4u);
             EXPECT_EQ(r.u32(0), 0u);
         }},
        {"copy-job driver", "VXQUEUE1", BIDI_GET_COPYJOBDRIVER, text("XKETEXT"), SP,
         [](const Result &r) {
             // The input names XKETEXT and the answer names XKENULL, so the answer cannot be a
             // mere echo of the input.
             EXPECT_STREQ(reinterpret_cast<const char *>(r.buf.data()), "XKENULL.XKE Null Printer");
         }},
        {"printer drivers", "", SPLR_ENUM_PRINT_DRIVERS, {}, SP,
         [](const Result &r) {
             // After the count come pairs of string offsets, name then version, 8 bytes a pair.
             // Driver i has its name field at 4 + 8 * i, so field 12 is the second driver's name.
             ASSERT_EQ(r.u32(0), 2u);
             EXPECT_EQ(r.str(4), "XKENULL");
             EXPECT_EQ(r.str(8), "1.0");
             EXPECT_EQ(r.str(12), "XKETEXT");
         }},
        {"port drivers", "", SPLR_ENUM_PORT_DRIVERS, {}, SP,
         [](const Result &r) {
             ASSERT_EQ(r.u32(0), 2u);
             // LPT1 is HPPD's now; PARALLEL.PDR still serves LPT2 and LPT3.
             std::map<std::string, std::string> got;
             // Collecting the pairs in a map keeps the row independent of the order in which the
             // drivers are listed. For i = 1 the fields are at 12 and 16.
             for (uint32_t i = 0; i < r.u32(0); ++i)
                 got[r.str(4 + 8 * i)] = r.str(8 + 8 * i);
             // Indexing the map with a missing name yields an empty string, so an absent driver
             // fails the comparison instead of throwing.
             EXPECT_EQ(got["HPPD"], "1.0");
             EXPECT_EQ(got["PARALLEL"], "1.0");
         }},
    };
}

TEST_F(PrtTest, EachCommandTakesItsPathAndDecodesAtItsOffsets) {
    for (const auto &c : Cases()) {
        SCOPED_TRACE(c.name);
        Result r = Query(c.device, TYPE_SHORT_WAIT, c.command, c.in.empty() ? nullptr : c.in.data(),
                         static_cast<ULONG>(c.in.size()));
        // A failed assertion here ends the whole test and skips the remaining rows, whereas one
        // inside a check only leaves that lambda and the loop goes on.
        ASSERT_EQ(r.rc, NO_ERROR);
        EXPECT_EQ(r.route, c.route);
        ASSERT_GT(r.cb, 0u);
        // The status row builds an iterator range up to r.cb, which needs this upper bound.
        ASSERT_LE(r.cb, BIDI_QUERY_BUFFER_SIZE);
        c.check(r);
    }
}

// The port-driver path answers from the port's virtual printer: a change
// made with "vxspl printer" reaches the next query that asks the printer.
TEST_F(PrtTest, PortCommandsReadThePrinterOfThePort) {
    // The keys are set by port name and read back by queue name and by printer name, so all three
    // must lead to the same printer. A failed assertion inside SetPrinter leaves only the helper,
    // so the queries below still run.
    SetPrinter("LPT1", "device.name", "XKE PROOF 7");
    SetPrinter("LPT1", "inbin.0.form", "A4");
    Result dev = Query("VXQUEUE1", TYPE_CACHE_UPDATE, BIDI_Q_DEVICE);
    ASSERT_EQ(dev.rc, NO_ERROR);
    EXPECT_EQ(dev.str(48), "XKE PROOF 7");
    Result bins = Query("PRINTER1", TYPE_CACHE_UPDATE, BIDI_Q_INPUTBINS);
    ASSERT_EQ(bins.rc, NO_ERROR);
    EXPECT_EQ(bins.str(8 + 32), "A4");
    // Another port's printer is its own.
    Result other = Query("VXNET1", TYPE_CACHE_UPDATE, BIDI_Q_DEVICE);
    // The default model name shows that the change to LPT1 did not reach VXNET1.
    EXPECT_EQ(other.str(48), "VXLASER 24");
}

// A query that must fail. There is no input field because the loop passes none, and the route is
// not compared.
struct RefusedCase {
    const char *name;
    const char *device;
    ULONG command;
    APIRET rc;
};

TEST_F(PrtTest, NamesAndCommandsWithoutAnAnswer) {
    // LPT2 goes to a port driver whose module is nowhere on the module path.
    SPLSETPORTIN sp;
    memset(&sp, 0, sizeof sp);
    sp.ulLevel = 2;
    sp.ulParmNum = PRPO_PORT_DRIVER;
    strcpy(sp.u.driverName, "VXGONE");
    // Setting the port driver succeeds although its module cannot be found; the failure appears
    // only when a query needs the driver, as ERROR_BIDI_NO_SUPPORT in the table below.
    ASSERT_EQ(Set("LPT2", TYPE_SHORT_WAIT, BIDI_SPLSETPORT, &sp, sizeof sp), NO_ERROR);
    // The code depends on what the command looks up: an unknown port gives ERROR_FILE_NOT_FOUND,
    // an unknown queue NERR_QNotFound. LPT1 is a valid port, yet a queue command finds no queue of
    // that name.
    const RefusedCase cases[] = {
        {"unknown port", "LPT9", BIDI_Q_PORT, ERROR_FILE_NOT_FOUND},
        {"empty device name", "", BIDI_Q_PORT, ERROR_FILE_NOT_FOUND},
        {"port without port driver", "COM1", BIDI_Q_PORT, ERROR_BIDI_NO_SUPPORT},
        {"port driver that is not there", "LPT2", BIDI_Q_PORT, ERROR_BIDI_NO_SUPPORT},
        {"unknown queue", "NOQUEUE", BIDI_GET_DRIVER_VERSION, NERR_QNotFound},
        {"queue command on a port", "LPT1", BIDI_GET_GRE_VERSION, NERR_QNotFound},
        {"port command on an unknown port", "NOPORT", BIDI_SPLQUERYPORT, ERROR_FILE_NOT_FOUND},
        {"no such command", "LPT1", 0x8FFF, ERROR_INVALID_FUNCTION},
        {"a set command", "LPT1", BIDI_STARTJOB, ERROR_INVALID_FUNCTION},
        {"options have no answer", "LPT1", BIDI_Q_OPTIONS, ERROR_INVALID_FUNCTION},
        {"no job printing", "LPT1", BIDI_Q_JOBID, VXERR_SPL_INV_JOB_ID},
        {"no pass-through session", "LPT1", BIDI_READ_PASSTHRU, VXERR_SPL_INV_HSPL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Query(c.device, TYPE_SHORT_WAIT, c.command);
        EXPECT_EQ(r.rc, c.rc);
        // Query passes in the full buffer size, so 0 shows that the call itself cleared the length
        // on failure.
        EXPECT_EQ(r.cb, 0u);
    }
}

// Level 3 is refused by both commands, although the routing table gets answers from them with
// levels 1 and 2 respectively.
TEST_F(PrtTest, LevelsOfTheLevelCommands) {
    uint32_t three = 3;
    EXPECT_EQ(Query("VXQUEUE1", TYPE_SHORT_WAIT, BIDI_GETPORTFROMQ, &three, 4).rc, ERROR_INVALID_LEVEL);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_SPLQUERYPORT, &three, 4).rc, ERROR_INVALID_LEVEL);
    // Without input the commands take their own level.
    EXPECT_EQ(Query("VXQUEUE1", TYPE_SHORT_WAIT, BIDI_GETPORTFROMQ).rc, NO_ERROR);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_SPLQUERYPORT).rc, NO_ERROR);
}

} // namespace
} // namespace prt
