// The PrtQuery worker: the call into a 4096-byte buffer, the result block
// posted with message 4900, the result window that takes the block over
// and releases it, and the block going back when the post cannot arrive.
#include "worker_fixture.h"

#include <string>

namespace {

// Asks by freeing: a block already given back answers kNotAllocated. A block still allocated is
// freed by this very call, so the question can be put only once for each address.
bool Released(uintptr_t p) { return DosFreeMem(reinterpret_cast<PVOID>(p)) == kNotAllocated; }

// The lines of the last result window in a piece of transcript, each
// "  |" line of the last "window 10001" event.
std::string LastWindow(const std::string &shown) {
    // The search runs from the end, so windows opened earlier in the same piece of transcript do
    // not matter. With no such window the result is an empty string, which fails the callers'
    // comparisons instead of throwing.
    size_t at = shown.rfind("window 10001 \"PrtQuery\"\n");
    if (at == std::string::npos)
        return std::string();
    std::string rest = shown.substr(at);
    std::string out;
    size_t pos = rest.find('\n') + 1;
    while (pos < rest.size() && rest.compare(pos, 3, "  |") == 0) {
        size_t nl = rest.find('\n', pos);
        // For "  |abc\n" at pos 0, nl is 6 and three characters are taken: "abc". If the last line
        // has no line end, nl is npos: substr stops at the end of the text, and pos wraps to 0,
        // where "window" does not match "  |", so the loop ends.
        out += rest.substr(pos + 3, nl - pos - 3) + "\n";
        pos = nl + 1;
    }
    return out;
}

TEST(QueryWorker, PostsTheResultThatTheResultWindowDisplaysAndReleases) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ULONG cQuery = host.spooler().cQuery;
    size_t at = host.mark();
    char computer[] = "SRV", device[] = "LPT1";
    ASSERT_EQ(PrtUtilQuery(computer, device, 2, BIDI_Q_JOBID, nullptr, 0), 0u);
    host.settle();

    FAKESPLRECORD r = host.spooler();
    // Fatal on purpose: r.last describes this query only if exactly one call has come in since the
    // count was taken.
    ASSERT_EQ(r.cQuery, cQuery + 1);
    EXPECT_EQ(r.last.ordinal, static_cast<ULONG>(VXSPL_ORD_PRTQUERY));
    EXPECT_STREQ(r.last.szComputerName, "SRV");
    EXPECT_STREQ(r.last.szDeviceName, "LPT1");
    EXPECT_EQ(r.last.ulType, 2u);
    EXPECT_EQ(r.last.ulCommand, static_cast<ULONG>(BIDI_Q_JOBID));
    EXPECT_EQ(r.last.cbInData, 0u);
    EXPECT_EQ(r.last.cbOutOnEntry, 4096u);
    // Compares the whole window, so an extra, missing or moved line fails too. The command appears
    // in hex and then in decimal: 0x8017 is 32791.
    EXPECT_EQ(LastWindow(host.since(at)), "PrtQuery rc=0\nComputerName=SRV\nDeviceName=LPT1\nulType =2\n"
                                          "{TYPE_LONG_WAIT}\nulCommand = 8017(32791)\ncbNeeded=8\nBIDI_Q_JOBID \n"
                                          "'JOB ' = \nInterpreterID  -7 \nJobID  -42 \n");
    // The window gave back the output buffer and the two name copies.
    EXPECT_TRUE(Released(r.last.pOutData));
    EXPECT_TRUE(Released(r.last.pComputerName));
    EXPECT_TRUE(Released(r.last.pDeviceName));
}

TEST(QueryWorker, AnswersLongerThanTheBufferAreReportedNotRetried) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ULONG cQuery = host.spooler().cQuery;
    size_t at = host.mark();
    char device[] = "RC=234 NEED=6000";
    ASSERT_EQ(PrtUtilQuery(nullptr, device, 1, BIDI_Q_DEVICE, nullptr, 0), 0u);
    host.settle();
    FAKESPLRECORD r = host.spooler();
    // One call more and no second one: the worker does not ask again with a larger buffer,
    // although 6000 bytes are needed and 4096 were offered.
    EXPECT_EQ(r.cQuery, cQuery + 1);
    EXPECT_EQ(r.last.cbOutOnEntry, 4096u);
    std::string lines = LastWindow(host.since(at));
    // rfind with position 0 matches only at the very start, so this is a test of the first lines;
    // the rest of the window is left open.
    EXPECT_EQ(lines.rfind("PrtQuery rc=234\n{ERROR_MORE_DATA}\nComputerName=\nDeviceName=RC=234 NEED=6000\n", 0), 0u)
        << lines;
    EXPECT_NE(lines.find("\ncbNeeded=6000\n"), std::string::npos) << lines;
}

TEST(QueryWorker, EmptyAndLongNamesArriveAsTheyWereGiven) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    struct {
        std::string computer, device;
    } cases[] = {
        {"", ""},
        {std::string(259, 'C'), std::string(259, 'D')},
    };
    for (auto &c : cases) {
        // Marked anew for each case, so that the window of the first case cannot satisfy the check
        // of the second.
        size_t at = host.mark();
        // The call takes writable strings, so it gets copies, and the originals stay as the values
        // to compare with.
        std::string computer = c.computer, device = c.device;
        ASSERT_EQ(PrtUtilQuery(computer.data(), device.data(), 0, BIDI_Q_SW, nullptr, 0), 0u);
        host.settle();
        FAKESPLRECORD r = host.spooler();
        EXPECT_FALSE(r.last.fComputerNull);
        EXPECT_FALSE(r.last.fDeviceNull);
        EXPECT_EQ(std::string(r.last.szComputerName), c.computer);
        EXPECT_EQ(std::string(r.last.szDeviceName), c.device);
        std::string lines = LastWindow(host.since(at));
        EXPECT_NE(lines.find("\nComputerName=" + c.computer + "\nDeviceName=" + c.device + "\n"), std::string::npos)
            << lines;
    }
}

TEST(QueryWorker, SetsNlinesToNumlines) {
    REQUIRE_STAND_INS();
    numlines = 4;
    nlines = 0;
    char device[] = "LPT1";
    ASSERT_EQ(PrtUtilQuery(nullptr, device, 0, BIDI_Q_SW, nullptr, 0), 0u);
    // Checked before settle: nlines must already be set when PrtUtilQuery returns, without waiting
    // for the worker to finish.
    EXPECT_EQ(nlines, 4);
    WorkerHost::get().settle();
    numlines = nlines = 0;
}

TEST(QueryWorker, ABlockThatCannotBePostedIsReleasedByTheWorker) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    size_t at = host.mark();
    HWND saved = vhwnd;
    vhwnd = 0xDEAD; // no such window: the post cannot arrive
    char device[] = "LPT1";
    APIRET rc = PrtUtilQuery(nullptr, device, 0, BIDI_Q_JOBID, nullptr, 0);
    // Put back before the first assertion, which could leave the test early and pass the bad
    // handle on to later tests. It is also back before settle, so the test relies on the call
    // itself having picked up the target window.
    vhwnd = saved;
    ASSERT_EQ(rc, 0u);
    host.settle();
    FAKESPLRECORD r = host.spooler();
    EXPECT_TRUE(Released(r.last.pOutData));
    EXPECT_TRUE(Released(r.last.pComputerName));
    EXPECT_TRUE(Released(r.last.pDeviceName));
    // No window took the block over, so the three releases above cannot be the window's doing.
    EXPECT_EQ(host.since(at).find("window 10001"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The job-stream calls append their lines to the log.

TEST(JobStream, AbortDocAndNewPageLogTheirCodes) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    numlines = 0;
    char data[] = "abc";
    EXPECT_EQ(PrtUtilAbortDoc(5, data, 3), 0u);
    FAKESPLRECORD r = host.spooler();
    EXPECT_EQ(r.hFile, 5u);
    // The very address of data is expected: this call passes the caller's buffer straight on,
    // whereas PrtUtilSet hands over a copy.
    EXPECT_EQ(r.pchData, reinterpret_cast<uintptr_t>(data));
    EXPECT_EQ(r.cbData, 3u);
    EXPECT_EQ(r.ulFlags, 0u);
    EXPECT_EQ(PrtUtilNewPage(0, 9), static_cast<APIRET>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(host.spooler().ulPageNumber, 9u);
    ASSERT_EQ(numlines, 2);
    EXPECT_STREQ(szLineBuf[0], "PrtAbortDoc rc=0 : Device=5, cbData=3");
    EXPECT_STREQ(szLineBuf[1], "PrtNewPage rc=6: Device=0,PageNumber=9 ");
    numlines = 0;
}

// Needs no particular outcome from the open: the code it returns is built into the expected text,
// and the line is compared only as far as "hDevice=", because the handle is not known beforehand.
// The second line shows the three flags in decimal: 0x20 is 32, 0x10 is 16 and 0x40 is 64.
TEST(JobStream, OpenLogsNullForAnEmptyDeviceName) {
    numlines = 0;
    char empty[] = "";
    APIRET rc = PrtUtilOpen(empty, 0x20, 0x10, 0x40, nullptr);
    ASSERT_EQ(numlines, 2);
    char expected[128];
    snprintf(expected, sizeof expected, "PrtOpen rc=%d :   DeviceName=NULL  hDevice=", static_cast<int>(rc));
    EXPECT_EQ(std::string(szLineBuf[0]).rfind(expected, 0), 0u) << szLineBuf[0];
    EXPECT_STREQ(szLineBuf[1], "                FileAttrib=32, OpenFlag=16,  OpenMode=64");
    numlines = 0;
}

} // namespace
