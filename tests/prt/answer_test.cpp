// Crafted answers (vxspl bidi-answer): exact bytes, code and needed length,
// answered by the path that serves the command, seen by every process.
#include "prt_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace prt {
namespace {

// Each test files canned bytes for one device and command, through CalyxBidiAnswerSet or the
// command-line tool, then asks through the fixture's Query or Set and checks code, length, bytes
// and route. The two flag-and-value pairs after the bytes override the return code and the needed
// length; with both flags FALSE the answer follows the normal size rules. These six bytes start
// with a little-endian 1, so tests that file the first four expect u32(0) to be 1. State-file
// tests close the file, using the same tool entry.
const BYTE kBytes[] = {0x01, 0x00, 0x00, 0x00, 0xFE, 0xCA};

TEST_F(PrtTest, ACraftedAnswerIsReturnedExactly) {
    ASSERT_EQ(CalyxBidiAnswerSet("LPT1", BIDI_Q_PORT, kBytes, sizeof kBytes, FALSE, 0, FALSE, 0), NO_ERROR);
    // The answer is filed once as LPT1 and must be found under either spelling, so device names
    // match without regard to case.
    for (const char *device : {"LPT1", "lpt1"}) {
        SCOPED_TRACE(device);
        Result r = Query(device, TYPE_CACHE_ONLY, BIDI_Q_PORT);
        ASSERT_EQ(r.rc, NO_ERROR);
        ASSERT_EQ(r.cb, sizeof kBytes);
        EXPECT_EQ(std::vector<uint8_t>(r.buf.begin(), r.buf.begin() + r.cb),
                  std::vector<uint8_t>(kBytes, kBytes + sizeof kBytes));
        // Exact equality matters: the override bit is added to the bit of the path that serves the
        // command and does not replace it.
        EXPECT_EQ(r.route, ULONG(PRT_ROUTE_PORTDRIVER | PRT_ROUTE_OVERRIDE));
    }
    // The size negotiation holds for a crafted answer too.
    Result shortBuf = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, 4);
    // Four bytes cannot hold the six filed, so the call fails, reports 6 as the needed length and
    // leaves the buffer zero; no partial copy is made.
    EXPECT_EQ(shortBuf.rc, NERR_BufTooSmall);
    EXPECT_EQ(shortBuf.cb, sizeof kBytes);
    EXPECT_EQ(shortBuf.buf, std::vector<uint8_t>(4, 0));
    // Other devices and commands answer as before.
    EXPECT_EQ(Query("VXNET1", TYPE_SHORT_WAIT, BIDI_Q_PORT).cb, Query("PRINTER1", TYPE_SHORT_WAIT, BIDI_Q_PORT).cb);
    // No override bit here, and the next check gets a full PRTSW from LPT1: an answer applies only
    // where both device and command match.
    EXPECT_EQ(Query("PRINTER1", TYPE_SHORT_WAIT, BIDI_Q_PORT).route, ULONG(PRT_ROUTE_PORTDRIVER));
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_SW).cb, sizeof(PRTSW));
}

TEST_F(PrtTest, ACraftedCodeAndNeededLengthComeWithTheBytes) {
    // With both flags TRUE the caller sees ERROR_MORE_DATA and 6000, although just six bytes are
    // filed.
    ASSERT_EQ(CalyxBidiAnswerSet("LPT1", BIDI_Q_DEVICE, kBytes, sizeof kBytes, TRUE, ERROR_MORE_DATA, TRUE, 6000),
              NO_ERROR);
    Result r = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_DEVICE);
    EXPECT_EQ(r.rc, ERROR_MORE_DATA);
    EXPECT_EQ(r.cb, 6000u);
    EXPECT_EQ(std::vector<uint8_t>(r.buf.begin(), r.buf.begin() + sizeof kBytes),
              std::vector<uint8_t>(kBytes, kBytes + sizeof kBytes));
    EXPECT_EQ(r.buf[sizeof kBytes], 0);
    // Only as much as the buffer holds is written.
    Result small = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_DEVICE, nullptr, 0, 2);
    // A crafted code switches off the size check: a two-byte buffer gets the first two bytes and
    // the crafted code, not NERR_BufTooSmall.
    EXPECT_EQ(small.rc, ERROR_MORE_DATA);
    EXPECT_EQ(small.buf, std::vector<uint8_t>(kBytes, kBytes + 2));
}

TEST_F(PrtTest, SpoolerCommandsAndSetsTakeCraftedAnswersToo) {
    ASSERT_EQ(CalyxBidiAnswerSet("VXQUEUE1", BIDI_GET_GRE_VERSION, kBytes, 4, FALSE, 0, FALSE, 0), NO_ERROR);
    Result r = Query("VXQUEUE1", TYPE_SHORT_WAIT, BIDI_GET_GRE_VERSION);
    EXPECT_EQ(r.route, ULONG(PRT_ROUTE_SPOOLER | PRT_ROUTE_OVERRIDE));
    EXPECT_EQ(r.u32(0), 1u);
    // A set command with a crafted code returns it without being carried out.
    ASSERT_EQ(CalyxBidiAnswerSet("LPT1", BIDI_STARTJOB, nullptr, 0, TRUE, VXERR_SPL_INV_JOB_ID, FALSE, 0), NO_ERROR);
    SETJOBIN job = {42, 1};
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_STARTJOB, &job, sizeof job), VXERR_SPL_INV_JOB_ID);
    // Set hands back only a code, so the route is read separately, before the next query is made.
    EXPECT_EQ(CalyxPrtLastRoute(), ULONG(PRT_ROUTE_PORTDRIVER | PRT_ROUTE_OVERRIDE));
    // A count of 0 proves that the job was not started; after the clear, the same Set raises it to
    // 1.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED).u32(0), 0u);
    ASSERT_EQ(CalyxBidiAnswerClear("LPT1", BIDI_STARTJOB), NO_ERROR);
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_STARTJOB, &job, sizeof job), NO_ERROR);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED).u32(0), 1u);
}

TEST_F(PrtTest, ClearingACraftedAnswerRestoresTheRealOne) {
    ASSERT_EQ(CalyxBidiAnswerSet("LPT1", BIDI_Q_SW, kBytes, 2, FALSE, 0, FALSE, 0), NO_ERROR);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_SW).cb, 2u);
    ASSERT_EQ(CalyxBidiAnswerClear("LPT1", BIDI_Q_SW), NO_ERROR);
    Result r = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_SW);
    EXPECT_EQ(r.cb, sizeof(PRTSW));
    EXPECT_EQ(r.route, ULONG(PRT_ROUTE_PORTDRIVER));
    // The first clear removed the entry, so a second one has nothing to remove and says so.
    EXPECT_EQ(CalyxBidiAnswerClear("LPT1", BIDI_Q_SW), ERROR_FILE_NOT_FOUND);
}

// What another process files is answered here from the next query on.
TEST_F(PrtTest, ACraftedAnswerFiledByAnotherProcessIsAnswered) {
    // Asking once before the fork lets this process look up its answers while none is filed for
    // this command, so a view kept from then would make the later query fail.
    Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBID);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        APIRET rc = CalyxBidiAnswerSet("LPT1", BIDI_Q_JOBID, kBytes, 4, TRUE, 0, FALSE, 0);
        // _exit ends the child without running the test framework's exit handlers or flushing
        // output buffers copied from the parent.
        _exit(rc == NO_ERROR ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child guarantees that the answer is filed before the parent asks again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Result r = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBID);
    EXPECT_EQ(r.rc, NO_ERROR);
    EXPECT_EQ(r.u32(0), 1u);
    // The key is the command in hex and the device. The code was given with its flag TRUE, so even
    // a zero is written out as rc=0.
    EXPECT_NE(readFile("SPOOL/BIDIANSW.INI").find("0x8017:LPT1 = hex=01000000;rc=0"), std::string::npos);
}

// Expected status: 0 for success, 1 for a well-formed request that fails, 2 for a malformed
// command line, and -1 for queues, which is neither of the two commands tested here.
struct ToolCase {
    std::vector<std::string> args;
    int status;
};

TEST_F(PrtTest, TheToolFilesAndClearsCraftedAnswers) {
    // Order matters. 0x800C and 32780 are the same number, so the second row clears what the first
    // filed and the third finds nothing. ABC is refused for its odd count of hex digits, and --rc
    // for its missing value.
    const ToolCase cases[] = {
        {{"bidi-answer", "LPT1", "0x800C", "01 02 03 04", "--rc", "50"}, 0},
        {{"bidi-answer", "LPT1", "32780", "--clear"}, 0},
        {{"bidi-answer", "LPT1", "32780", "--clear"}, 1},
        {{"bidi-answer", "LPT1", "0x800C", "ABC"}, 2},
        {{"bidi-answer", "LPT1", "port", "00"}, 2},
        {{"bidi-answer", "LPT1", "0x800C", "00", "--rc"}, 2},
        {{"bidi-answer", "LPT1", "0x800C", "00", "--colour", "red"}, 2},
        {{"bidi-answer", "LPT1"}, 2},
        {{"bidi-answer", "LPT1", "0x800D", "0A0B", "--needed", "0x100"}, 0},
        {{"printer", "LPT1", "set", "no.such.key", "1"}, 1},
        {{"printer", "LPT1", "set", "online", "maybe"}, 1},
        {{"printer", "LPT1", "set"}, 2},
        {{"printer", "LPT1"}, 0},
        {{"queues"}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : c.args[0]);
        EXPECT_EQ(Tool(c.args), c.status);
    }
    Result r = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_DEVICE);
    EXPECT_EQ(r.rc, NO_ERROR);
    // The --needed value of 0x100 wins over the two bytes filed; those bytes, 0A 0B, read back
    // little-endian as 0x0B0A.
    EXPECT_EQ(r.cb, 0x100u);
    EXPECT_EQ(r.u16(0), 0x0B0Au);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_SW).cb, sizeof(PRTSW));
}

TEST_F(PrtTest, ThePrinterToolShowsTheStateFile) {
    SetPrinter("VXNET1", "supply.0.status", "0x8001");
    // Capture starts after the state is set, so it holds what the tool prints. The newline in the
    // searched text pins the end of each value.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Tool({"printer", "VXNET1"}), 0);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("device.name = VXLASER 24\n"), std::string::npos);
    EXPECT_NE(shown.find("supply.0.status = 0x8001\n"), std::string::npos);
    EXPECT_NE(readFile("SPOOL/PRINTERS/VXNET1.TXT").find("supply.0.status = 0x8001"), std::string::npos);
    // The state reaches the status packet: the supply alert bit is set.
    uint32_t all = 0xFF;
    EXPECT_EQ(Query("VXNET1", TYPE_SHORT_WAIT, BIDI_Q_STATUS, &all, 4).u8(1) & 0x01, 0x01u);
    // A printer or queue name stands for its port.
    SetPrinter("VXQUEUE1", "device.serial", "Q-SERIAL");
    EXPECT_NE(readFile("SPOOL/PRINTERS/LPT1.TXT").find("device.serial = Q-SERIAL"), std::string::npos);
    // A list entry goes away whole.
    SetPrinter("LPT1", "inbin.1", "-");
    // LPT1 starts with two input bins, so removing entry 1 leaves a count of 1.
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_INPUTBINS).u32(0), 1u);
}

} // namespace
} // namespace prt
