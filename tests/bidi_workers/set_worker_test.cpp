// The PrtSet worker: the text it builds for each code, command and type,
// its message box, the unload question, and the record of started workers.
#include "worker_fixture.h"

#include <string>
#include <vector>

namespace {

// Builds the text with the formatter under test, and checks on each call that the returned length
// leaves out the terminating zero. The worker tests below also use it to make their expected box
// texts.
std::string SetText(ULONG rc, PCSZ computer, PCSZ device, ULONG type, ULONG command, ULONG cbIn) {
    char buf[PRT_TEXT_CHARS];
    ULONG n = FormatPrtSetResult(buf, sizeof buf, rc, computer, device, type, command, cbIn);
    EXPECT_EQ(n, strlen(buf));
    return buf;
}

// The text of a box as the script face gives it back: lines joined by "\n",
// the final line end dropped.
std::string BoxForm(std::string text) {
    // Takes off one line end at most. The test for empty comes first because back() on an empty
    // string is undefined.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Runs every code through the same names, type and command, so that only the rc line and the line
// after it change. Code 0 gets no second line, and codes without a text of their own, such as 126
// and 2123, get {OTHER_ERRORS}. The decimal form is signed and the hex form is not: 0xFFFFFFFF
// shows as -1 and FFFFFFFF.
TEST(SetWorkerText, EveryCodeGetsItsLineRightAfterTheRcLine) {
    struct {
        ULONG rc;
        const char *rcLine;
        const char *errorLine; // null: none
    } cases[] = {
        {0, "PrtSet rc=0(decimal) 0(hex)\n", nullptr},
        {1, "PrtSet rc=1(decimal) 1(hex)\n", "{ERROR_INVALID_FUNCTION(not supported).}\n"},
        {2, "PrtSet rc=2(decimal) 2(hex)\n", "{ERROR_FILE_NOT_FOUND(port name not valid).}\n"},
        {5, "PrtSet rc=5(decimal) 5(hex)\n", "{ERROR_ACCESS_DENIED}\n"},
        {8, "PrtSet rc=8(decimal) 8(hex)\n", "{ERROR_NOT_ENOUGH_MEMORY}\n"},
        {29, "PrtSet rc=29(decimal) 1D(hex)\n", "{ERROR_WRITE_FAULT}\n"},
        {50, "PrtSet rc=50(decimal) 32(hex)\n", "{ERROR_NOT_SUPPORTED}\n"},
        {8230, "PrtSet rc=8230(decimal) 2026(hex)\n", "{VXERR_DRIVER_NOT_FOUND}\n"},
        {53, "PrtSet rc=53(decimal) 35(hex)\n", "{ERROR_BAD_NETPATH}\n"},
        {67, "PrtSet rc=67(decimal) 43(hex)\n", "{ERROR_BAD_NET_NAME}\n"},
        {87, "PrtSet rc=87(decimal) 57(hex)\n", "{ERROR_INVALID_PARAMETER}\n"},
        {182, "PrtSet rc=182(decimal) B6(hex)\n", "{ERROR_INVALID_ORDINAL (VXSPL.DLL does not export this API)}\n"},
        {211, "PrtSet rc=211(decimal) D3(hex)\n", "{ERROR_INFO_NOT_AVAIL}\n"},
        {640, "PrtSet rc=640(decimal) 280(hex)\n", "{ERROR_TIMEOUT}\n"},
        {683, "PrtSet rc=683(decimal) 2AB(hex)\n", "{ERROR_BIDI_NO_SUPPORT}\n"},
        {5697, "PrtSet rc=5697(decimal) 1641(hex)\n", "{VXERR_FUNCTION_NOT_SUPPORTED}\n"},
        {2152, "PrtSet rc=2152(decimal) 868(hex)\n", "{The Print Device can not be found.}\n"},
        {16389, "PrtSet rc=16389(decimal) 4005(hex)\n", "{VXERR_SPL_INV_HSPL(invalid alert session ID).}\n"},
        {16393, "PrtSet rc=16393(decimal) 4009(hex)\n", "{VXERR_SPL_SPOOLER_NOT_INSTALLED}\n"},
        {16401, "PrtSet rc=16401(decimal) 4011(hex)\n", "{VXERR_SPL_INV_JOB_ID}\n"},
        {126, "PrtSet rc=126(decimal) 7E(hex)\n", "{OTHER_ERRORS}\n"},
        {2123, "PrtSet rc=2123(decimal) 84B(hex)\n", "{OTHER_ERRORS}\n"},
        {0xFFFFFFFFu, "PrtSet rc=-1(decimal) FFFFFFFF(hex)\n", "{OTHER_ERRORS}\n"},
    };
    for (auto &c : cases) {
        // Adds the code to any failure message; without it the loop would not tell which row
        // failed.
        SCOPED_TRACE(c.rc);
        std::string expected = std::string(c.rcLine) + (c.errorLine ? c.errorLine : "") +
                               "ComputerName=SRV\nDeviceName=LPT1\nulType=0\nulCommand=B H\n{BIDI_INIT}\n"
                               "cbInData=0\n";
        // Type 0 is used because it brings no line of its own. The whole text is compared, which
        // also fixes the place of the error line: directly after the rc line and before
        // ComputerName.
        EXPECT_EQ(SetText(c.rc, "SRV", "LPT1", 0, BIDI_INIT, 0), expected);
    }
}

// Commands are printed in upper-case hex without leading zeros, so 25 appears as 19 and 10 as A. A
// command without a name gets no line at all, not even a general one as unknown codes do.
TEST(SetWorkerText, ListedCommandsGetTheirNameLineAndOthersNone) {
    struct {
        ULONG command;
        const char *commandLine;
        const char *nameLine; // null: none
    } cases[] = {
        {1, "ulCommand=1 H\n", "{BIDI_SEND_PASSTHRU}\n"},
        {2, "ulCommand=2 H\n", "{BIDI_STARTJOB}\n"},
        {3, "ulCommand=3 H\n", "{BIDI_ENDJOB}\n"},
        {4, "ulCommand=4 H\n", "{BIDI_HOLDJOB}\n"},
        {5, "ulCommand=5 H\n", "{BIDI_RELEASEJOB}\n"},
        {6, "ulCommand=6 H\n", "{BIDI_CANCELJOB}\n"},
        {7, "ulCommand=7 H\n", "{BIDI_SETALERT_LEVEL}\n"},
        {8, "ulCommand=8 H\n", "{BIDI_INIT_PORTDRV}\n"},
        {9, "ulCommand=9 H\n", "{BIDI_RESET}\n"},
        {10, "ulCommand=A H\n", "{BIDI_SHUTDOWN}\n"},
        {11, "ulCommand=B H\n", "{BIDI_INIT}\n"},
        {12, "ulCommand=C H\n", "{BIDI_TERM}\n"},
        {13, "ulCommand=D H\n", "{BIDI_RESPONSE_FMT}\n"},
        {14, "ulCommand=E H\n", "{BIDI_PACKET_SIZE}\n"},
        {25, "ulCommand=19 H\n", "{BIDI_SET_PORTDRV}\n"},
        {26, "ulCommand=1A H\n", "{BIDI_START_PASSTHRU}\n"},
        {27, "ulCommand=1B H\n", "{BIDI_END_PASSTHRU}\n"},
        {32, "ulCommand=20 H\n", "{BIDI_NOTIFY_ENDJOBCONNECT}\n"},
        {33, "ulCommand=21 H\n", "{BIDI_NOTIFY_PORT_SELECTED}\n"},
        {34, "ulCommand=22 H\n", "{BIDI_NOTIFY_PORT_RELEASED}\n"},
        {35, "ulCommand=23 H\n", "{BIDI_SET_DEVICE_ID}\n"},
        {36, "ulCommand=24 H\n", "{BIDI_ENABLE_ALERT}\n"},
        {37, "ulCommand=25 H\n", "{BIDI_DISABLE_ALERT}\n"},
        {38, "ulCommand=26 H\n", "{BIDI_ADD_VIRTUAL_PORT}\n"},
        {39, "ulCommand=27 H\n", "{BIDI_DEL_VIRTUAL_PORT}\n"},
        {40, "ulCommand=28 H\n", "{BIDI_DEL_PORT}\n"},
        {0xA002, "ulCommand=A002 H\n", "{BIDI_SET_PORTSTATUS}\n"},
        {0xA00D, "ulCommand=A00D H\n", "{BIDI_SET_IPC_TIMEOUT}\n"},
        {0xA016, "ulCommand=A016 H\n", "{BIDI_SET_DEST_Q}\n"},
        {0xA018, "ulCommand=A018 H\n", "{BIDI_SET_SEPTRAY_SUPPORT}\n"},
        {0xA01A, "ulCommand=A01A H\n", "{BIDI_SET_DRVSYNC_TIME}\n"},
        {0xA01B, "ulCommand=A01B H\n", "{BIDI_UNLOAD_PRINTDRIVER}\n"},
        {0xA101, "ulCommand=A101 H\n", "{SPLR_CREATE_QUEUE}\n"},
        {0xA103, "ulCommand=A103 H\n", "{SPLR_ADD_PRINT_DRIVER}\n"},
        {0xA104, "ulCommand=A104 H\n", "{SPLR_ADD_PORT}\n"},
        {0xA105, "ulCommand=A105 H\n", "{SPLR_DELETE_PORT_DRIVER}\n"},
        {0xA106, "ulCommand=A106 H\n", "{SPLR_DELETE_PRINT_DRIVER}\n"},
        {0xA107, "ulCommand=A107 H\n", "{SPLR_DELETE_PORT}\n"},
        // The set commands the dialogs send without a name line.
        {16, "ulCommand=10 H\n", nullptr},
        {0xA00B, "ulCommand=A00B H\n", nullptr},
        {0xA102, "ulCommand=A102 H\n", nullptr},
        {0xA108, "ulCommand=A108 H\n", nullptr},
        {0xA109, "ulCommand=A109 H\n", nullptr},
        {0xA10A, "ulCommand=A10A H\n", nullptr},
        {0xA10B, "ulCommand=A10B H\n", nullptr},
        {0x8001, "ulCommand=8001 H\n", nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.command);
        // Code 0 and type 3 add no decoded lines, so the name line is the only optional one in the
        // text.
        std::string expected = std::string("PrtSet rc=0(decimal) 0(hex)\nComputerName=\nDeviceName=\nulType=3\n") +
                               c.commandLine + (c.nameLine ? c.nameLine : "") + "cbInData=12\n";
        EXPECT_EQ(SetText(0, "", "", 3, c.command, 12), expected);
    }
}

// Types 0, 3 and 5 stand around the three that have a line, so a range check in place of single
// values would fail. The type and the input size are printed signed: 0xFFFFFFFF becomes -1 in
// both.
TEST(SetWorkerText, TypesOneTwoAndFourGetTheirLine) {
    struct {
        ULONG type;
        const char *lines;
    } cases[] = {
        {0, "ulType=0\n"},
        {1, "ulType=1\n{TYPE_SHORT_WAIT}\n"},
        {2, "ulType=2\n{TYPE_LONG_WAIT}\n"},
        {3, "ulType=3\n"},
        {4, "ulType=4\n{TYPE_WITHOUT_WRAPPER}\n"},
        {5, "ulType=5\n"},
        {0xFFFFFFFFu, "ulType=-1\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.type);
        std::string expected = std::string("PrtSet rc=0(decimal) 0(hex)\nComputerName=A\nDeviceName=B\n") + c.lines +
                               "ulCommand=28 H\n{BIDI_DEL_PORT}\ncbInData=-1\n";
        EXPECT_EQ(SetText(0, "A", "B", c.type, BIDI_DEL_PORT, 0xFFFFFFFFu), expected);
    }
}

TEST(SetWorkerText, ATooSmallBufferIsCutAndStaysTerminated) {
    char buf[20];
    // Filled with x, so that a terminator that was never written cannot be mistaken for one that
    // happened to be there.
    memset(buf, 'x', sizeof buf);
    ULONG n = FormatPrtSetResult(buf, sizeof buf, 87, "SRV", "LPT1", 1, BIDI_INIT, 0);
    // The result counts what was stored, not what the full text would have needed: 19 characters
    // and the zero fill the 20 bytes, and the text ends at "PrtSet rc=87(decima".
    EXPECT_EQ(n, sizeof buf - 1);
    EXPECT_EQ(std::string(buf), std::string("PrtSet rc=87(decimal) 57(hex)\n").substr(0, sizeof buf - 1));
    // Size 0 leaves no room even for the terminator: the formatter must return 0 without touching
    // the null buffer.
    EXPECT_EQ(FormatPrtSetResult(nullptr, 0, 0, "", "", 0, 0, 0), 0u);
}

// ---------------------------------------------------------------------------
// The worker itself, against the stand-in spooler.

TEST(SetWorker, CallsPrtSetWithTheBlockAndShowsItsBox) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // Both counts run on through the whole process, so the checks below compare with the values
    // before the call.
    ULONG cSet = host.spooler().cSet;
    ULONG cBoxes = WorkerHost::boxes();
    // The zero in the middle would end a string copy after the X, so the comparison of all three
    // bytes shows that the input is carried by its length.
    unsigned char input[] = {'X', 0, 0xFE};
    char computer[] = "SRV";
    char device[] = "RC=8230";
    ASSERT_EQ(PrtUtilSet(computer, device, 2, BIDI_STARTJOB, input, sizeof input), 0u);
    host.settle();

    FAKESPLRECORD r = host.spooler();
    ASSERT_EQ(r.cSet, cSet + 1);
    EXPECT_EQ(r.last.ordinal, static_cast<ULONG>(VXSPL_ORD_PRTSET));
    EXPECT_STREQ(r.last.szComputerName, "SRV");
    EXPECT_STREQ(r.last.szDeviceName, "RC=8230");
    EXPECT_EQ(r.last.ulType, 2u);
    EXPECT_EQ(r.last.ulCommand, static_cast<ULONG>(BIDI_STARTJOB));
    EXPECT_EQ(r.last.cbInData, 3u);
    EXPECT_EQ(memcmp(r.last.abInData, input, sizeof input), 0);
    // The worker handed over its own copy, and released the block after.
    EXPECT_NE(r.last.pInData, reinterpret_cast<uintptr_t>(input));
    // Fixes the layout of the worker's block: the input comes first and the computer name follows
    // directly, here 3 bytes further on.
    EXPECT_EQ(r.last.pComputerName, r.last.pInData + sizeof input);

    std::string title, text;
    // Exactly one box more. This also makes sure that title and text belong to this call and not
    // to an earlier box.
    ASSERT_EQ(WorkerHost::boxes(&title, &text), cBoxes + 1);
    EXPECT_EQ(title, "PrtSet/Query Results");
    EXPECT_EQ(text, BoxForm(SetText(8230, "SRV", "RC=8230", 2, BIDI_STARTJOB, 3)));
    // The comparison above uses the formatter on both sides; this literal piece makes the check
    // independent of it.
    EXPECT_NE(text.find("PrtSet rc=8230(decimal) 2026(hex)\n{VXERR_DRIVER_NOT_FOUND}\n"), std::string::npos);
}

// The names must arrive as pointers to empty strings, not as null. The box keeps their lines, with
// nothing after the equals signs.
TEST(SetWorker, EmptyNamesReachPrtSetAsEmptyStrings) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    char empty1[] = "", empty2[] = "";
    ASSERT_EQ(PrtUtilSet(empty1, empty2, 0, BIDI_TERM, nullptr, 0), 0u);
    host.settle();
    FAKESPLRECORD r = host.spooler();
    EXPECT_FALSE(r.last.fComputerNull);
    EXPECT_FALSE(r.last.fDeviceNull);
    EXPECT_STREQ(r.last.szComputerName, "");
    EXPECT_STREQ(r.last.szDeviceName, "");
    EXPECT_EQ(r.last.cbInData, 0u);
    // With no input, pInData points at the (empty) computer name.
    EXPECT_EQ(r.last.pInData, r.last.pComputerName);
    std::string text;
    WorkerHost::boxes(nullptr, &text);
    EXPECT_EQ(text, "PrtSet rc=0(decimal) 0(hex)\nComputerName=\nDeviceName=\nulType=0\nulCommand=C H\n"
                    "{BIDI_TERM}\ncbInData=0");
}

TEST(SetWorker, NamesOf259CharactersArriveWhole) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    std::string computer(259, 'C'), device = "RC=5" + std::string(255, 'D');
    ASSERT_EQ(device.size(), 259u);
    ASSERT_EQ(PrtUtilSet(computer.data(), device.data(), 1, BIDI_SHUTDOWN, nullptr, 0), 0u);
    host.settle();
    FAKESPLRECORD r = host.spooler();
    EXPECT_EQ(std::string(r.last.szComputerName), computer);
    EXPECT_EQ(std::string(r.last.szDeviceName), device);
    std::string text;
    WorkerHost::boxes(nullptr, &text);
    EXPECT_EQ(text, BoxForm(SetText(5, computer.c_str(), device.c_str(), 1, BIDI_SHUTDOWN, 0)));
    // Looks for the full name between its line ends, because the comparison above would also pass
    // if the formatter cut the name on both sides.
    EXPECT_NE(text.find("\nComputerName=" + computer + "\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The unload question.

struct UnloadCase {
    // Becomes part of the test's name as well, so it may hold only letters, digits and
    // underscores.
    const char *name;
    const char *answers;     // answers queued for the boxes
    const char *device;      // picks the code of PrtSet
    const char *driver;
    // Counts every box of the run: the question alone for No, the question and the engine's result
    // for Yes, and the plain result box for a failed command.
    ULONG boxesShown;
    ULONG engineCalls;
    const char *lastTitle;
    const char *lastText;
};

// googletest finds this by its name and the argument's type; without it a failing case would be
// printed as the raw bytes of the structure.
void PrintTo(const UnloadCase &c, std::ostream *os) { *os << c.name; }

class Unload : public ::testing::TestWithParam<UnloadCase> {};

// Sends one unload command per case, with the driver name as input data, and then looks from three
// sides: the boxes shown, the calls that reached the engine, and the transcript. The answers are
// queued before the command is sent, so they are ready when the worker's question comes up.
TEST_P(Unload, AsksOnlyAfterSuccessAndUnloadsOnlyOnYes) {
    REQUIRE_STAND_INS();
    const UnloadCase &c = GetParam();
    WorkerHost &host = WorkerHost::get();
    if (c.answers[0] != '\0')
        WorkerHost::queueAnswers(c.answers);
    ULONG cBoxes = WorkerHost::boxes();
    ULONG cEngine = host.engine().cCalls;
    size_t at = host.mark();

    std::string driver = c.driver;
    std::string device = c.device;
    // The size includes the terminating zero, so the engine can be given the name as a string:
    // XKENULL has 7 characters and is sent as 8 bytes, the cbInData=8 in the expected texts.
    ASSERT_EQ(PrtUtilSet(nullptr, device.data(), 1, BIDI_UNLOAD_PRINTDRIVER, driver.data(),
                         static_cast<ULONG>(driver.size() + 1)),
              0u);
    host.settle();

    std::string title, text;
    // Title and text are those of the last box. For Yes that is the engine's result, so the
    // question before it is checked through the transcript further down.
    EXPECT_EQ(WorkerHost::boxes(&title, &text), cBoxes + c.boxesShown);
    EXPECT_EQ(title, c.lastTitle);
    EXPECT_EQ(text, c.lastText);
    FAKEGRERECORD g = host.engine();
    // Fatal, because the engine's record describes this case only if the number of calls is right.
    // For No and for a failed command the count must not have moved.
    ASSERT_EQ(g.cCalls, cEngine + c.engineCalls);
    if (c.engineCalls) {
        // The driver unloaded must be the one sent as input data, whatever the device name was.
        EXPECT_STREQ(g.szDriver, c.driver);
        EXPECT_EQ(g.ulArg2Value, 1u);
        EXPECT_EQ(g.pArg3, 0u);
        EXPECT_EQ(g.ulFunction, 0x26Eu);
    }
    // Whenever the question is asked, it follows the whole result text.
    std::string shown = host.since(at);
    // One box alone does not tell the cases apart, since No and the failed command both show one.
    // So the title is tested too: for No the question is itself the last box.
    if (c.boxesShown == 2 || std::string(c.lastTitle) == "Should driver be unloaded globaly?") {
        std::string cbLine = "cbInData=" + std::to_string(driver.size() + 1);
        EXPECT_NE(shown.find("box \"Should driver be unloaded globaly?\" 0x4004\n"), std::string::npos) << shown;
        // The question has to stand directly under the cbInData line, in the same box as the
        // result. The size is worked out from the driver's name, which gives 8 for XKENULL and 7
        // for NOSUCH.
        EXPECT_NE(shown.find("  |{BIDI_UNLOAD_PRINTDRIVER}\n  |" + cbLine +
                             "\n  |Should driver be unloaded globaly?\n"),
                  std::string::npos)
            << shown;
    } else {
        EXPECT_EQ(shown.find("Should driver be unloaded globaly?"), std::string::npos) << shown;
    }
}

// The function at the end names each test after its case instead of its number, so a single one
// can be picked by filter. In the expected texts the engine's code is shown in decimal and in hex:
// 2166 is 876.
INSTANTIATE_TEST_SUITE_P(
    Answers, Unload,
    ::testing::Values(
        // No: no engine call and nothing more shown.
        UnloadCase{"AnsweredNo", "answer no\n", "LPT1", "XKENULL", 1, 0, "Should driver be unloaded globaly?",
                   "PrtSet rc=0(decimal) 0(hex)\nComputerName=\nDeviceName=LPT1\nulType=1\n{TYPE_SHORT_WAIT}\n"
                   "ulCommand=A01B H\n{BIDI_UNLOAD_PRINTDRIVER}\ncbInData=8\nShould driver be unloaded globaly?"},
        // Yes: the engine unloads the driver the dialog sent, and says so.
        UnloadCase{"AnsweredYes", "answer yes\n", "LPT1", "XKENULL", 2, 1, "PrtSet/Query Results",
                   "rc from global unload is =0 0HEX\ndriver=XKENULL"},
        UnloadCase{"YesForAnUnknownDriver", "answer yes\n", "LPT1", "NOSUCH", 2, 1, "PrtSet/Query Results",
                   "rc from global unload is =2166 876HEX\ndriver=NOSUCH"},
        // A failed unload command shows the plain box and asks nothing.
        UnloadCase{"FailedCommandAsksNothing", "", "RC=2", "XKENULL", 1, 0, "PrtSet/Query Results",
                   "PrtSet rc=2(decimal) 2(hex)\n{ERROR_FILE_NOT_FOUND(port name not valid).}\nComputerName=\n"
                   "DeviceName=RC=2\nulType=1\n{TYPE_SHORT_WAIT}\nulCommand=A01B H\n{BIDI_UNLOAD_PRINTDRIVER}\n"
                   "cbInData=8"}),
    [](const ::testing::TestParamInfo<UnloadCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The record of started workers.

TEST(WorkerRecord, MoreThan255WorkersReuseTheSlotsAndNeverWritePastTheTable) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // Lets workers left from earlier tests finish first, since their PrtSet calls would otherwise
    // be counted among the 300 below.
    host.settle();
    long start = prtthreads::index;
    ULONG cSet = host.spooler().cSet;
    const int kWorkers = 300;
    for (int i = 0; i < kWorkers; ++i) {
        // The program hands each worker its block through one of 256
        // slots, free again once the worker has begun: on a loaded machine
        // the workers are let run before the slots could all be taken, so
        // that the record, not the hand-over, is what wraps round here.
        if (i == PRT_THREAD_SLOTS / 2)
            host.settle();
        // The array ends with each pass of the loop while the worker may still be running, so this
        // also depends on PrtUtilSet having copied the name before it returns.
        char device[] = "LPT1";
        ASSERT_EQ(PrtUtilSet(nullptr, device, 0, BIDI_TERM, nullptr, 0), 0u) << i;
        // Checked after every start and not just at the end: an index that left the table for a
        // moment would be back in range by then.
        ASSERT_GE(prtthreads::index, 0);
        ASSERT_LT(prtthreads::index, PRT_THREAD_SLOTS);
        ASSERT_EQ(prtthreads::killindex, prtthreads::index);
        ASSERT_NE(prtthreads::tidThreadID[prtthreads::index], 0u);
    }
    // The index moves on by one per worker and wraps at the table size: with 256 slots, a start of
    // 0 ends at 44.
    EXPECT_EQ(prtthreads::index, (start + kWorkers) % PRT_THREAD_SLOTS);
    host.settle();
    // Reusing slots must not lose a worker: all 300 have to reach the spooler.
    EXPECT_EQ(host.spooler().cSet, cSet + kWorkers);
}

TEST(WorkerRecord, TheFirstWorkerGoesToSlotOne) {
    REQUIRE_STAND_INS();
    // The index alone cannot show that nothing was started, as it is 0 again after a full round.
    // killindex would be 0 as well then, but slot 1 would already hold a thread ID.
    if (prtthreads::killindex != 0 || prtthreads::tidThreadID[1] != 0)
        GTEST_SKIP() << "workers were started earlier in this process; the test needs a process of its own";
    ASSERT_EQ(prtthreads::index, 0);
    char device[] = "LPT1";
    ASSERT_EQ(PrtUtilSet(nullptr, device, 0, BIDI_TERM, nullptr, 0), 0u);
    // The index is moved before the slot is used, so slot 0 stays empty until the first wrap.
    EXPECT_EQ(prtthreads::index, 1);
    EXPECT_EQ(prtthreads::killindex, 1);
    EXPECT_NE(prtthreads::tidThreadID[1], 0u);
    WorkerHost::get().settle();
}

TEST(WorkerRecord, PrtUtilSetLeavesTheLogAsItIs) {
    REQUIRE_STAND_INS();
    // The two values differ on purpose: if PrtUtilSet set nlines to numlines, as PrtUtilQuery
    // does, nlines would come out as 3.
    numlines = 3;
    nlines = 1;
    char device[] = "LPT1";
    ASSERT_EQ(PrtUtilSet(nullptr, device, 0, BIDI_TERM, nullptr, 0), 0u);
    EXPECT_EQ(numlines, 3);
    EXPECT_EQ(nlines, 1);
    // The worker is allowed to finish before the shared counters go back to 0 for the tests that
    // follow.
    WorkerHost::get().settle();
    numlines = nlines = 0;
}

} // namespace
