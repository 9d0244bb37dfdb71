// The program in script mode against the real port drivers: documents
// written through HPPD.PDR and PARALLEL.PDR reach the virtual printers,
// ports installed and removed through a driver reach the spooler and
// survive a restart, the settings dialog and its Cancel, the parallel
// ports' seven configuration keys, BIDI codes of the real driver, and the
// example script.
#include "script_run.h"

#include <string>

using namespace spltest;

namespace {

// Answers whether some box with this title holds exactly this line. It does not tell which box it
// was or in what order they came, so where a command runs several times and its last answer
// matters, the tests use LastBox.
bool HasBoxLine(const Transcript &t, const std::string &title, const std::string &line) {
    for (const Box &b : t.boxes)
        if (b.title == title)
            for (const auto &l : b.lines)
                if (l == line)
                    return true;
    return false;
}

// Walks backwards, so the first match is the latest box. The condition compares i before lowering
// it, which lets the unsigned index reach 0 without wrapping and makes an empty transcript answer
// null. The pointer refers into t.boxes, so it must not be used once that transcript has been
// assigned again.
const Box *LastBox(const Transcript &t, const std::string &title) {
    for (size_t i = t.boxes.size(); i-- > 0;)
        if (t.boxes[i].title == title)
            return &t.boxes[i];
    return nullptr;
}

TEST(PortDriverScript, ADocumentThroughEachDriverReachesItsPrinter) {
    const struct {
        const char *path, *port;
    } drivers[] = {
        {"C:\\\\CALYX\\\\DLL\\\\HPPD.PDR", "VXNET1"},
        {"C:\\\\CALYX\\\\DLL\\\\PARALLEL.PDR", "LPT2"},
    };
    for (const auto &d : drivers) {
        SCOPED_TRACE(d.port);
        // Each driver gets a root of its own, so the output of one pass cannot be mistaken for
        // that of the other.
        Root root;
        // The order is the test: open, write, new page, write, close, and then a write and a close
        // on the handle that is no longer open. The port and path are typed once in the open
        // dialog, and the later commands work on the handle and driver it left behind.
        Transcript t = root.Script(std::string("menu 4989\nset 8502 ") + d.port + "\nset 8525 \"" + d.path +
                                   "\"\npress 8522\n"
                                   "menu 4992\npress 8573\n"
                                   "menu 4993\npress 8685\n"
                                   "menu 4992\npress 8573\n"
                                   "menu 4990\npress 8533\n"
                                   // The closed handle is proposed again: the driver refuses it.
                                   "menu 4992\nexpect field 8572 1\npress 8573\n"
                                   "menu 4990\npress 8533\n");
        ASSERT_EQ(t.status, 0) << t.err << t.out;
        EXPECT_TRUE(HasBoxLine(t, "SplPdOpen results", "SplPdOpen CALL SUCCESSFULL"));
        EXPECT_TRUE(HasBoxLine(t, "SplPdOpen results", std::string("pszPortName = ") + d.port));
        EXPECT_TRUE(HasBoxLine(t, "SplPdOpen results", "phDevice = 1"));
        // The one new page call follows the first write, so the page it starts is number 2.
        EXPECT_TRUE(HasBoxLine(t, "SplPdNewPage results", "ulPageNumber = 2"));
        // Three writes were made and the first two succeed, so the refusal has to be looked for in
        // the last box.
        const Box *write = LastBox(t, "SplPdWrite results");
        ASSERT_NE(write, nullptr);
        EXPECT_EQ(write->lines,
                  (std::vector<std::string>{"CALL UNSUCCESSFULL", "ERROR_INVALID_HANDLE (Invalid handle given)."}));
        const Box *close = LastBox(t, "SplPdClose results");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->lines[1], "ERROR_INVALID_HANDLE (Invalid handle given. For all error codes except this, the "
                                   "SplPdClose must be reissued).");
        // One write with the proposed data is 21 characters, 0 to 9 twice and a final 0. The file
        // holds that twice, 42 characters: the new page adds nothing of its own, and the write
        // after the close leaves no trace.
        EXPECT_EQ(Slurp(root.Dir() + "/SPOOL/PRINTERS/" + d.port + ".OUT"),
                  "012345678901234567890012345678901234567890");
    }
}

// The program's defaults (HPPD.PDR, port LPT1) open a real port: the open
// with every field left as proposed succeeds, and a write after the close
// shows the driver's answer to the stale handle.
TEST(PortDriverScript, OpenWithAllDefaultsReachesThePrinterOfLpt1) {
    Root root;
    Transcript t = root.Script("menu 4989\npress 8522\n"
                               "menu 4992\npress 8573\n"
                               "menu 4990\npress 8533\n"
                               "menu 4992\npress 8573\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(HasBoxLine(t, "SplPdOpen results", "SplPdOpen CALL SUCCESSFULL"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdOpen results", "pszPortName = LPT1"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdClose results", "SplPdClose CALL SUCCESSFULL"));
    // The write box before the close is a success, so LastBox is needed to reach the second one.
    const Box *stale = LastBox(t, "SplPdWrite results");
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(stale->lines[0], "CALL UNSUCCESSFULL");
    // One copy of the 21 characters: the write made before the close arrived, the one after it did
    // not.
    EXPECT_EQ(Slurp(root.Dir() + "/SPOOL/PRINTERS/LPT1.OUT"), "012345678901234567890");
}

TEST(PortDriverScript, AnAbortedDocumentDropsDataUntilTheReset) {
    Root root;
    // This run types a count of 5 in the abort dialog but gives no data to go with it. The abort
    // is refused, and the remaining commands still run to the close, so the port is free for the
    // second run.
    Transcript t = root.Script("menu 4989\nset 8502 VXNET1\npress 8522\n"
                               "menu 4992\npress 8573\n"
                               "menu 4991\nset 8546 5\npress 8549\n"
                               "menu 4992\npress 8573\n"
                               "menu 4998\npress 8563\n"
                               "menu 4992\npress 8573\n"
                               "menu 4990\npress 8533\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // A count without data is refused (87, which the abort test does not
    // explain); the abort with the defaults follows.
    const Box *abort = LastBox(t, "SplPdAbortDoc results");
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(abort->lines, (std::vector<std::string>{"CALL UNSUCCESSFULL", "rc=87{INVALID RETURN CODE}"}));
    // The second run uses the same root and port. It writes three times: before the abort, between
    // abort and reset, and after the reset. The output must be a single copy of the 21 characters,
    // so the first two writes and everything from the first run have to be absent from it.
    t = root.Script("menu 4989\nset 8502 VXNET1\npress 8522\n"
                    "menu 4992\npress 8573\n"
                    "menu 4991\npress 8549\n"
                    "menu 4992\npress 8573\n"
                    "menu 4998\npress 8563\n"
                    "menu 4992\npress 8573\n"
                    "menu 4990\npress 8533\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(HasBoxLine(t, "SplPdAbortDoc results", "SplPdAbortDoc CALL SUCCESSFULL"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdResetAbort results", "SplPdResetAbort CALL SUCCESSFULL"));
    // The printer job after the reset holds only what followed it.
    EXPECT_EQ(Slurp(root.Dir() + "/SPOOL/PRINTERS/VXNET1.OUT"), "012345678901234567890");
}

TEST(PortDriverScript, PortsInstalledThroughADriverReachTheSpoolerAndSurviveARestart) {
    Root root;
    // The settings command types no port, since the install dialog left vxnet7 as the proposed
    // name. In the driver's dialog abc is refused with a box, which "answer ok" closes. The dialog
    // stays open with the description already typed, so just field 102 is set again before the
    // second press.
    Transcript t = root.Script("menu 4948\nset 8644 vxnet7\npress 8645\n"
                               "menu 4978\npress 8665\n"
                               "expect field 102 500\n"
                               "set 101 \"Office printer\"\nset 102 abc\npress 1\n"
                               "answer ok\nset 102 250\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // The box repeats the name as it was typed, in lower case, while the spooler's list further
    // down has it as VXNET7.
    EXPECT_TRUE(HasBoxLine(t, "SplPdInstallPort results", "pszPortName = vxnet7 installed successfully"));
    EXPECT_TRUE(HasBoxLine(t, "HPPD port settings", "The short wait is a number of milliseconds from 0 to 10000."));
    EXPECT_TRUE(HasBoxLine(t, "SplPdSetPort results", "flModified = 1"));
    EXPECT_TRUE(t.Opened(100));
    std::string ports;
    ASSERT_EQ(root.Tool("ports", &ports), 0);
    EXPECT_NE(ports.find("VXNET7   HPPD       C:\\CALYX\\DLL\\HPPD.PDR"), std::string::npos) << ports;

    // A new run of the program: the port and its settings are there; the
    // settings dialog cancelled changes nothing.
    std::string ini = Slurp(root.Dir() + "/CALYX/HPPD.INI");
    // VXNET7 has to be typed this time, because a new run starts again from the program's default
    // port. The two expect steps read the stored settings back through the driver's own dialog
    // before Cancel drops the new description.
    t = root.Script("menu 4918\npress 8623\n"
                    "menu 4978\nset 8664 VXNET7\npress 8665\nexpect field 101 \"Office printer\"\n"
                    "expect field 102 250\nset 101 Changed\npress 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(HasBoxLine(t, "SplPdEnumPort results", "pszPortName = VXNET7"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdEnumPort results", "pszPortDesc = Office printer"));
    // The six ports of a fresh HPPD settings file and the one installed.
    EXPECT_TRUE(HasBoxLine(t, "SplPdEnumPort results", "ulTotal = 7"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdSetPort results", "flModified = 0"));
    EXPECT_EQ(Slurp(root.Dir() + "/CALYX/HPPD.INI"), ini);

    // The second removal types nothing: the name from the first is proposed again, although that
    // port is gone by then. The driver answers 87, which is read from the last box because the
    // first one reports success.
    t = root.Script("menu 4968\nset 8654 VXNET7\npress 8655\n"
                    "menu 4968\npress 8655\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(HasBoxLine(t, "SplPdRemovePort results", "pszPortName = VXNET7 removed successfully"));
    const Box *again = LastBox(t, "SplPdRemovePort results");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->lines[0], "rc = 87");
    ASSERT_EQ(root.Tool("ports", &ports), 0);
    EXPECT_EQ(ports.find("VXNET7"), std::string::npos) << ports;
}

TEST(PortDriverScript, AParallelPortAPrinterUsesStays) {
    Root root;
    // The removal names no port and so works on the default LPT1. The install that follows gives
    // no path either, yet PARALLEL.PDR answers it, since the driver bound by the first command
    // stays in use.
    Transcript t = root.Script("menu 4968\nset 8658 \"C:\\\\CALYX\\\\DLL\\\\PARALLEL.PDR\"\npress 8655\n"
                               "menu 4948\nset 8644 VXNET3\npress 8645\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    const Box *remove = LastBox(t, "SplPdRemovePort results");
    ASSERT_NE(remove, nullptr);
    // The driver answers 5, for which the removal test has no explanation, so the box calls the
    // code invalid. The inputs are still listed after it.
    EXPECT_EQ(remove->lines, (std::vector<std::string>{"rc = 5", "CALL UNSUCCESSFULL", "{INVALID RETURN CODE}",
                                                       "hab = 1", "pszPortName = LPT1"}));
    // PARALLEL.PDR owns parallel ports only.
    EXPECT_TRUE(HasBoxLine(t, "SplPdInstallPort results", "rc = 87"));
    std::string ports;
    ASSERT_EQ(root.Tool("ports", &ports), 0);
    // The refusal must leave the spooler's side alone as well: LPT1 is still listed under
    // PARALLEL.
    EXPECT_NE(ports.find("LPT1     PARALLEL"), std::string::npos) << ports;
}

TEST(PortDriverScript, TheParallelConfigurationHasSevenKeys) {
    Root root;
    // The path is checked and not typed, because the configuration dialog proposes PARALLEL.PDR by
    // itself. The icon command then runs in the same program, after that driver has been bound.
    Transcript t = root.Script("menu 4999\nexpect field 8648 \"C:\\\\CALYX\\\\DLL\\\\PARALLEL.PDR\"\npress 8645\n"
                               "menu 4928\npress 8633\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    const Box *config = LastBox(t, "SplPdGetPortConfig results");
    ASSERT_NE(config, nullptr);
    // The lines are read by index up to 8, so a shorter box must stop the test here. One key on
    // the label's line, five on the next and one on the last make up the seven.
    ASSERT_GE(config->lines.size(), 9u);
    EXPECT_EQ(config->lines[3], "pszPortName = LPT1 Configuration retrieved");
    EXPECT_EQ(config->lines[5], "ConfigInfoList.ulItems = 7");
    EXPECT_EQ(config->lines[6], "KeyNames = DESCRIPTION,");
    EXPECT_EQ(config->lines[7], "IOADDRESS,LONGWAIT,MODE,PROTOCOL,SHORTWAIT,");
    EXPECT_EQ(config->lines[8], "TIMEOUT,");
    // The first module bound serves the icon test too.
    EXPECT_TRUE(HasBoxLine(t, "SplPdGetPortIcon results", "ID of the Icon = 8802"));
}

TEST(PortDriverScript, TheParallelSettingsDialogChecksItsFields) {
    Root root;
    // Two entries are refused before the dialog closes: 378, which lacks the 0x, and a timeout of
    // 5000, which is above 3600. Each refusal shows a box and leaves the dialog open with its
    // fields, so ecp is typed once and is still there at the last press.
    Transcript t = root.Script("menu 4978\nset 8664 LPT2\nset 8668 \"C:\\\\CALYX\\\\DLL\\\\PARALLEL.PDR\"\n"
                               "press 8665\n"
                               "expect field 105 AUTODETECT\nexpect field 107 0x278\n"
                               "set 105 ecp\nset 107 378\npress 1\nanswer ok\n"
                               "set 107 0x3bc\nset 106 5000\npress 1\nanswer ok\n"
                               "set 106 30\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_TRUE(HasBoxLine(t, "PARALLEL port settings",
                           "The I/O address is a hexadecimal number from 0x000 to 0xFFFF."));
    EXPECT_TRUE(HasBoxLine(t, "PARALLEL port settings", "The timeout is a number of seconds from 0 to 3600."));
    EXPECT_TRUE(HasBoxLine(t, "SplPdSetPort results", "flModified = 1"));
    // The file shows what the driver made of the text: ecp and 0x3bc were typed in lower case and
    // are stored as ECP and 0x3BC. The LPT1 line checks that saving LPT2 left the other port's
    // mode as it was.
    std::string ini = Slurp(root.Dir() + "/CALYX/PARALLEL.INI");
    EXPECT_NE(ini.find("LPT2.MODE = ECP"), std::string::npos) << ini;
    EXPECT_NE(ini.find("LPT2.IOADDRESS = 0x3BC"), std::string::npos) << ini;
    EXPECT_NE(ini.find("LPT2.TIMEOUT = 30"), std::string::npos) << ini;
    EXPECT_NE(ini.find("LPT1.MODE = AUTODETECT"), std::string::npos) << ini;
}

TEST(PortDriverScript, TheFirstDriverBoundAnswersForTheOtherPath) {
    Root root;
    // HPPD is bound first; the configuration test's PARALLEL path is then
    // only kept, and HPPD answers for LPT1 with its own four keys (not
    // PARALLEL's seven, which add MODE, TIMEOUT and IOADDRESS).
    Transcript t = root.Script("menu 4918\npress 8623\n"
                               "menu 4999\npress 8645\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(HasBoxLine(t, "SplPdEnumPort results", "pszPortName = VXNET1"));
    // Six is the count for a fresh settings file, which shows that HPPD was the driver bound by
    // this first command.
    EXPECT_TRUE(HasBoxLine(t, "SplPdEnumPort results", "ulTotal = 6"));
    const Box *config = LastBox(t, "SplPdGetPortConfig results");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->lines[0], "rc = 0");
    EXPECT_TRUE(HasBoxLine(t, "SplPdGetPortConfig results", "ConfigInfoList.ulItems = 4"));
    // DESCRIPTION stands on the label's line, as the first key does, so the last line holds the
    // other three of HPPD's four.
    EXPECT_EQ(config->lines.back(), "LONGWAIT,PROTOCOL,SHORTWAIT,");
}

TEST(PortDriverScript, BidiCommandsGetTheRealDriversCodes) {
    Root root;
    // The steps depend on their order. The first command is sent before the port is initialized
    // and is refused, the set command then initializes it, and the same kind of command succeeds.
    // VXNET1 is typed once and proposed from there on, until the last query names LPT9, a port
    // this driver does not have.
    Transcript t = root.Script("menu 4996\nset 8732 VXNET1\npress 8741\n"
                               "menu 4995\nselect 8606 6\npress 8611\n"
                               "menu 4996\nselect 8736 3\npress 8741\n"
                               "menu 4994\npress 8591\n"
                               "menu 4994\nset 8582 LPT9\npress 8591\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // Two send boxes exist, one refused and one successful. HasBoxLine finds each by its text, so
    // the order in which they came is not checked here.
    EXPECT_TRUE(HasBoxLine(t, "SplPdSendCmd results",
                           "VXERR_SPL_CNV_NOT_INIT (The protocol converter or port driver has not been initialized "
                           "for this port )"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdSet results", "{BIDI_INIT_PORTDRV}"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdSendCmd results", "SplPdSendCmd CALL SUCCESSFULL"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdQuery results",
                           "ERROR_INFO_NOT_AVAIL (The requested information is not available in the protocol "
                           "converter cache, or the request cannot be sent with given ulType value,Send request with "
                           "different ulType value)"));
    EXPECT_TRUE(HasBoxLine(t, "SplPdQuery results",
                           "ERROR_FILE_NOT_FOUND (pszPortName given is not a port name configured for this port "
                           "driver)"));
}

TEST(PortDriverScript, TheExampleScriptHoldsEveryExpectation) {
    Root root;
    Transcript t = root.Script(Slurp(std::string(PRNPROBE_EXAMPLES) + "/portdrv.pps"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // An example that did nothing would also end with status 0 and no failures; the minimum number
    // of boxes makes sure that its commands really ran.
    EXPECT_GE(t.boxes.size(), 8u);
}

} // namespace
