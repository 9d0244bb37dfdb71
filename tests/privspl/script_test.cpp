// The port-administration and control-panel dialogs through prnprobe
// --script: against the host's spooler on a drive C of each test's own,
// against a reduced VXSPL that lacks the entry points (182 in every test)
// and against one that answers the codes a test names.
#include "script_run.h"

#include <calyx/splpriv.h>

#include <string>
#include <vector>

using namespace spltest;

namespace {

// Runs the program on the steps with env settings before it (and the
// module folder lib first on the module path, when given).
Transcript RunProgram(Root &root, const std::string &steps, const char *lib = nullptr, const std::string &env = "") {
    // The program runs as a process of its own on the same drive, so this process first closes its
    // store there.
    CalyxSplClose();
    std::string script = root.Dir() + "/.script.pps", out = root.Dir() + "/.out", err = root.Dir() + "/.err";
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the script before the command below reads it.
    std::ofstream(script) << steps;
    // Without lib the variable is removed rather than left alone, so a module path inherited from
    // the test run cannot change which spooler the program loads. The env text goes through the
    // shell as written, so values with semicolons have to bring their own quotes.
    std::string prefix = "env " + (lib ? std::string("CALYX_LIBPATH=") + lib : std::string("-u CALYX_LIBPATH")) +
                         " " + env + " ";
    std::string cmd = prefix + PRNPROBE_BIN + " --root " + root.Dir() + " --script " + script + " > " + out +
                      " 2> " + err;
    int rc = std::system(cmd.c_str());
    // A program that did not exit normally, for example one ended by a signal, is reported as
    // status -1, which no normal exit can give.
    return ParseTranscript(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(out), Slurp(err));
}

using Lines = std::vector<std::string>;

// The box of that title shown last.
const Box *LastBox(const Transcript &t, const std::string &title) {
    // Searches from the end because a script may show the same title several times. The result
    // points into the transcript, so it is valid only as long as t lives and is not assigned a new
    // run. A null result means that no box had the title.
    for (auto it = t.boxes.rbegin(); it != t.boxes.rend(); ++it)
        if (it->title == title)
            return &*it;
    return nullptr;
}

// Compares the whole box, so a missing, extra or reordered line fails, and the program's own
// spellings have to be copied exactly. The ASSERT returns from the calling function, so the macro
// can be used only where that function returns void. On failure the program's output is printed.
#define EXPECT_BOX(t, title, ...)                                                                                    \
    do {                                                                                                             \
        const Box *b_ = LastBox(t, title);                                                                           \
        ASSERT_NE(b_, nullptr) << (t).out;                                                                           \
        EXPECT_EQ(b_->lines, (Lines{__VA_ARGS__})) << (t).out;                                                       \
    } while (0)

TEST(PortScripts, CreateQueryAndDeleteAPort) {
    Root root;
    // The expected field values are the defaults the dialogs offer, so the port is created from
    // them without typing anything. The query that follows relies on that creation.
    Transcript t = RunProgram(root, "menu 297\n"
                             "expect field 9609 LPT5\n"
                             "expect field 9610 PARALLEL\n"
                             "expect field 9611 0\n"
                             "press 9606\n"
                             "wait\n"
                             "menu 9801\n"
                             "expect field 9904 LPT5\n"
                             "expect field 9906 2\n"
                             "press 9907\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_BOX(t, "SplCreatePort results", "Port Created Successfully", "pszComputerName = ",
               "pszPortName = LPT5", "pszPortDriver = PARALLEL", "ulVersion = 0", "cbBuf = 0");
    // The report contains the size of the answer, so the test asks the spooler for that number
    // instead of writing it down. The store is closed again at once, before other programs use the
    // drive.
    ULONG cb = 0;
    SplQueryPort(nullptr, "LPT5", 2, nullptr, 0, &cb);
    CalyxSplClose();
    EXPECT_BOX(t, "SplQueryPort results", F("SplQueryPort FirstCall rc=2123 cbNeeded=%lu", (unsigned long)cb),
               F("SplQueryPort 2ndCall rc=0 cbNeeded=%lu", (unsigned long)cb), "pszComputerName = ",
               "pszPortName = LPT5", "'PPRPORTINFO2=' pszPortName = LPT5", "pszPortDriver = PARALLEL",
               "pszProtocolConverter = No protocol converter", "ulReserved = 0", "ulMode = 1",
               "Auto detect mode. The port driver will tell the spooler if the printer is bidi capable",
               "ulPriority = 1");
    std::string ports;
    EXPECT_EQ(root.Tool("ports", &ports), 0);
    EXPECT_NE(ports.find("LPT5"), std::string::npos) << ports;

    // Defined already; then deleted, then unknown.
    t = RunProgram(root, "menu 297\npress 9606\nwait\n"
                  "menu 298\nset 9706 LPT5\npress 9703\n");
    EXPECT_BOX(t, "SplCreatePort results", "CALL UNSUCCESSFULL", "pszComputerName = ", "pszPortName = LPT5",
               "pszPortDriver = PARALLEL", "ulVersion = 0", "cbBuf = 0",
               "ERROR_DEVICE_IN_USE (Port name is already defined).");
    EXPECT_BOX(t, "SplDeletePort results", "Port Deleted Successfuly", "pszComputerName = ", "pszPortName = LPT5");
    t = RunProgram(root, "menu 298\nset 9706 LPT5\npress 9703\n"
                  "menu 298\nset 9706 LPT1\npress 9703\n"
                  "menu 9801\nset 9904 LPT5\npress 9907\n");
    // The boxes are addressed by position below, in the order of the steps, so a wrong number of
    // them ends the test here.
    ASSERT_EQ(t.boxes.size(), 3u) << t.out;
    // The delete dialog has no text for code 2152 and prints it as a number, whereas the query
    // dialog names the same code NERR_DestNotFound in the third box.
    EXPECT_EQ(t.boxes[0].lines, (Lines{"CALL UNSUCCESSFUL", "pszComputerName = ", "pszPortName = LPT5",
                                       "rc = 2152 {INVALID RETURN CODE}"}));
    EXPECT_EQ(t.boxes[1].lines, (Lines{"CALL UNSUCCESSFUL", "pszComputerName = ", "pszPortName = LPT1",
                                       "ERROR_DEVICE_IN_USE (Port name is connected to a print queue)."}));
    EXPECT_EQ(t.boxes[2].lines, (Lines{"SplQueryPort FirstCall rc=2152 cbNeeded=0",
                                       "NERR_DestNotFound (the port name does not exist).", "pszComputerName = ",
                                       "pszPortName = LPT5", "ulLevel = 2"}));
}

TEST(PortScripts, CreationReportsItsCodes) {
    Root root;
    // Each creation has one wrong value. The computer name is emptied before NOSUCH is tried, and
    // PARALLEL is put back before the version is set to 3.
    Transcript t = RunProgram(root, "menu 297\nset 9608 \\\\FARAWAY\nset 9609 LPT7\npress 9606\nwait\n"
                             "menu 297\nset 9608 \"\"\nset 9610 NOSUCH\npress 9606\nwait\n"
                             "menu 297\nset 9610 PARALLEL\nset 9611 3\npress 9606\nwait\n");
    ASSERT_EQ(t.boxes.size(), 3u) << t.out;
    EXPECT_EQ(t.boxes[0].lines.back(), "ERROR_NOT_SUPPORTED (pszComputerName is not supported, or the port driver "
                                       "does not support the virtual port).");
    EXPECT_EQ(t.boxes[0].lines[1], "pszComputerName = \\\\FARAWAY");
    EXPECT_EQ(t.boxes[1].lines.back(), "ERROR_FILE_NOT_FOUND (Port Drivername is not valid).");
    EXPECT_EQ(t.boxes[2].lines[4], "ulVersion = 3");
    // The spooler answers an unknown version with ERROR_INVALID_LEVEL, 124, for which the creation
    // report has no text, so the bare number appears.
    EXPECT_EQ(t.boxes[2].lines.back(), "rc = 124 {INVALID RETURN CODE}");
}

TEST(PortScripts, SetPortSendsANumberForModeAndPriorityAndTextOtherwise) {
    Root root;
    // Field 9928 picks the parameter and 9930 its value. The port is typed just once, yet the
    // second report still names LPT2, so this dialog keeps its fields between openings. The same
    // text 12 is refused as a priority, taken as a protocol converter name and refused as a port
    // driver name.
    Transcript t = RunProgram(root, "menu 9933\nset 9924 LPT2\nset 9928 4\nset 9930 12\npress 9931\n"
                             "menu 9933\nset 9928 4\nset 9930 5\npress 9931\n"
                             "menu 9933\nset 9928 2\nset 9930 12\npress 9931\n"
                             "menu 9933\nset 9928 3\nset 9930 3\npress 9931\n"
                             "menu 9933\nset 9928 1\nset 9930 12\npress 9931\n"
                             "menu 9933\nset 9924 LPT9\nset 9928 3\nset 9930 2\npress 9931\n"
                             "menu 9801\nset 9904 LPT2\npress 9907\n");
    ASSERT_EQ(t.boxes.size(), 7u) << t.out;
    // Priority 12 as a number is out of range; 5 is taken.
    EXPECT_EQ(t.boxes[0].lines,
              (Lines{"CALL UNSUCCESSFUL", "SplSetPort rc = 87",
                     "ERROR_INVALID_PARAMETER (An invalid parameter was specified, most likely an invalid pBuf or "
                     "invalid ulParamNum).",
                     "pszComputerName = ", "pszPortName = LPT2", "ulLevel = 2", "ulParamNum = 4", "Value = 12"}));
    EXPECT_EQ(t.boxes[1].lines, (Lines{"CALL SUCCESSFUL", "pszComputerName = ", "pszPortName = LPT2", "ulLevel = 2",
                                       "ulParamNum = 4", "Value = 5"}));
    EXPECT_EQ(t.boxes[2].lines[0], "CALL SUCCESSFUL");
    EXPECT_EQ(t.boxes[3].lines[0], "CALL SUCCESSFUL");
    // The text 12 names no port driver.
    EXPECT_EQ(t.boxes[4].lines[1], "SplSetPort rc = 2");
    EXPECT_EQ(t.boxes[4].lines[2], "rc = 2 {INVALID RETURN CODE}");
    EXPECT_EQ(t.boxes[5].lines[2], "NERR_DestNotFound (the port name does not exist).");
    // The last box shows what stuck: converter 12, mode 3 and priority 5. The refused calls in
    // between, among them priority 12 and the one for LPT9, must have changed nothing.
    const Lines &q = t.boxes[6].lines;
    // Find gives -1 when the line is absent. Single lines are looked up here because the rest of
    // the report is not the subject of this test.
    EXPECT_NE(Find(q, "pszProtocolConverter = 12"), -1) << Joined(q);
    EXPECT_NE(Find(q, "ulPriority = 5"), -1) << Joined(q);
    EXPECT_NE(Find(q, "ulMode = 3"), -1) << Joined(q);
    EXPECT_NE(Find(q, "Bidi enabled. This is only set when  an application knows a printer is capable of using a "
                      "protocol converter, but the port driver does not know which converter to use"),
              -1)
        << Joined(q);
}

TEST(PortScripts, TypedNegativeNumbersComeBackAsTyped) {
    // The numbers go to the spooler as 32-bit values with every bit set and
    // the reports show them as "%ld" shows a 32-bit value: signed.
    Root root;
    Transcript t = RunProgram(root, "menu 9933\nset 9926 -1\nset 9928 -2\nset 9930 x\npress 9931\n"
                             "menu 9801\nset 9906 -1\npress 9907\n"
                             "menu 297\nset 9609 LPT8\nset 9611 -1\npress 9606\nwait\n"
                             "menu 9942\nset 9870 -1\npress 9873\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.boxes.size(), 4u) << t.out;
    // Both the level -1 and the parameter number -2 are bad, and the answer is 124, the code for
    // the level. The level is thus judged ahead of the parameter number.
    EXPECT_EQ(t.boxes[0].lines, (Lines{"CALL UNSUCCESSFUL", "SplSetPort rc = 124", "rc = 124 {INVALID RETURN CODE}",
                                       "pszComputerName = ", "pszPortName = LPT1", "ulLevel = -1",
                                       "ulParamNum = -2", "Value = x"}));
    // The first call already fails with a code other than a size request, so the report has no
    // line for a second call and the needed size stays 0.
    EXPECT_EQ(t.boxes[1].lines, (Lines{"SplQueryPort FirstCall rc=124 cbNeeded=0",
                                       "ERROR_INVALID_LEVEL (ulLevel is not 2).", "pszComputerName = ",
                                       "pszPortName = LPT1", "ulLevel = -1"}));
    EXPECT_EQ(t.boxes[2].title, "SplCreatePort results");
    EXPECT_EQ(t.boxes[2].lines[4], "ulVersion = -1");
    EXPECT_EQ(t.boxes[3].title, "SplQueryControlPanel results");
    // Of this report just the line with the typed number is checked, at its fixed position after
    // the heading, the names and the panel.
    EXPECT_EQ(t.boxes[3].lines[5], "flCapabilities = -1");
}

TEST(PortScripts, PathAndPortsOfAQueue) {
    Root root;
    Transcript t = RunProgram(root, "menu 9800\nset 9806 VXQUEUE1\npress 9809\n"
                             "menu 9800\nset 9806 NOQUEUE\npress 9809\n"
                             "menu 9950\nset 9955 VXQUEUE1\npress 9958\n"
                             "menu 9950\nset 9955 NOQUEUE\npress 9958\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    // Four steps give five boxes, since the last one shows an allocation error and then its
    // report.
    ASSERT_EQ(t.boxes.size(), 5u) << t.out;
    EXPECT_EQ(t.boxes[0].title, "SplQueryPath results");
    // The size 13 is the 12 characters of C:\CALYX\DLL and the closing NUL.
    EXPECT_EQ(t.boxes[0].lines, (Lines{"SplQueryPath rc = 0", "pszComputerName = ", "pszRemoteQueueName = VXQUEUE1",
                                       "path = C:\\CALYX\\DLL", "ulLevel = 0", "cbBuf = 13", "cbNeeded = 13"}));
    // No size for an unknown queue: the allocation of 0 bytes fails.
    EXPECT_EQ(t.boxes[1].title, "DosAllocMem Error");
    EXPECT_EQ(t.boxes[1].lines, (Lines{"DosAllocMem/SplQueryPath unsuccessful", "SplQueryPath rc = 2150",
                                       "rc = 2150 {INVALID RETURN CODE}", "pszComputerName = ",
                                       "pszRemoteQueueName = NOQUEUE", "ulLevel = 0", "cbNeeded = 0", "", "",
                                       "DosAllocMem rc = 87"}));
    EXPECT_EQ(t.boxes[2].title, "SplGetPortFromQ results");
    const Lines &g = t.boxes[2].lines;
    ASSERT_GE(g.size(), 11u);
    EXPECT_EQ(Lines(g.begin(), g.begin() + 7),
              (Lines{"CALL SUCCESSFULL", "pszComputerName = ", "pszQueueName = VXQUEUE1", "ulLevel = 1", g[4],
                     "'GETPORTFROMQ'=", "ulPorts = 1"}));
    // rfind with position 0 can match at the start only, so this is a test for a prefix. The rest
    // of the line is left open.
    EXPECT_EQ(g[7].rfind("PortNumber = 0  pszComputerName=", 0), 0u) << g[7];
    EXPECT_EQ(g[8], " pszPortName = LPT1");
    EXPECT_EQ(g[9], " pszDeviceID = MFG:VXLABS;MDL:VXLASER 24;CMD:VXPL,XKEPS;CLS:PRINTER;");
    EXPECT_EQ(g[10].rfind(" flBidiCapabilities=", 0), 0u) << g[10];
    // The unknown queue: the allocation box, then the report that repeats it.
    EXPECT_EQ(t.boxes[3].title, "DosAllocMem Error");
    Lines failure = {"DosAllocMem/SplGetPortFromQ unsuccessful", "SplGetPortFromQ rc = 2150", "pszComputerName = ",
                     "pszQueueName = NOQUEUE", "ulLevel = 1", "cbNeeded = 0", "", "", "DosAllocMem rc = 87"};
    EXPECT_EQ(t.boxes[3].lines, failure);
    // The report starts with the nine lines of the allocation box and adds six of its own, 15 in
    // all.
    Lines final = failure;
    for (const char *l : {"CALL UNSUCCESSFULL", "pszComputerName = ", "pszQueueName = NOQUEUE", "ulLevel = 1",
                          "cbBuf = 0", "rc = 2150 {INVALID RETURN CODE}"})
        final.push_back(l);
    EXPECT_EQ(t.boxes[4].title, "SplGetPortFromQ results");
    EXPECT_EQ(t.boxes[4].lines, final);
}

TEST(PortScripts, ASpoolerWithoutTheEntryPointsGives182InEveryTest) {
    Root root;
    // The last argument puts the folder of the reduced library on the module path, so the calls of
    // this script go to that library and not to the host's spooler. Values are typed only where a
    // dialog needs them to get as far as its call.
    Transcript t = RunProgram(root,
                       "menu 297\npress 9606\nwait\n"
                       "menu 298\npress 9703\n"
                       "menu 9800\npress 9809\n"
                       "menu 9801\npress 9907\n"
                       "menu 9933\nset 9928 3\nset 9930 2\npress 9931\n"
                       "menu 9950\nset 9955 VXQUEUE1\npress 9958\n"
                       "menu 9940\nset 9822 VXPANEL\nset 9824 C:\\CALYX\\DLL\\VXPANEL.DLL\npress 9831\n"
                       "menu 9941\npress 9853\n"
                       "menu 9942\npress 9873\n"
                       "menu 9943\npress 9893\n",
                       PRIVSPL_REDUCED_DIR);
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    const std::string ordinal = "ERROR_INVALID_ORDINAL (VXSPL.DLL does not export this API)";
    // These six reports differ in their other lines, so just the presence of the line for 182 is
    // checked. The calls with their own form of report follow below.
    for (const char *title : {"SplCreatePort results", "SplDeletePort results", "SplSetPort results",
                              "SplRegisterControlPanel results", "SplQueryControlPanel results",
                              "SplDisplayControlPanel results"}) {
        const Box *b = LastBox(t, title);
        ASSERT_NE(b, nullptr) << title << t.out;
        EXPECT_NE(Find(b->lines, ordinal), -1) << title << Joined(b->lines);
    }
    // The path query: no size, so the allocation report, with the 182 line.
    EXPECT_BOX(t, "DosAllocMem Error", "DosAllocMem/SplGetPortFromQ unsuccessful", "SplGetPortFromQ rc = 182",
               "pszComputerName = ", "pszQueueName = VXQUEUE1", "ulLevel = 1", "cbNeeded = 0", "", "",
               "DosAllocMem rc = 87");
    // The path query and the ports of a queue both use the title DosAllocMem Error, and the latter
    // comes last. LastBox would miss this one, so it is found by its first line instead.
    const Box *path = nullptr;
    for (const Box &b : t.boxes)
        if (b.title == "DosAllocMem Error" && !b.lines.empty() && b.lines[0] == "DosAllocMem/SplQueryPath unsuccessful")
            path = &b;
    ASSERT_NE(path, nullptr) << t.out;
    EXPECT_EQ(path->lines[1], "SplQueryPath rc = 182");
    EXPECT_EQ(path->lines[2], ordinal);
    // The port query stops after its first call.
    EXPECT_BOX(t, "SplQueryPort results", "SplQueryPort FirstCall rc=182 cbNeeded=0", ordinal, "pszComputerName = ",
               "pszPortName = LPT5", "ulLevel = 2");
    // The ports of a queue: the 182 line after the second call.
    const Box *q = LastBox(t, "SplGetPortFromQ results");
    ASSERT_NE(q, nullptr);
    // The report repeats the allocation failure first and ends with the decoded code, so the first
    // and the last line together show that both parts are there.
    EXPECT_EQ(q->lines.back(), ordinal);
    EXPECT_EQ(q->lines[0], "DosAllocMem/SplGetPortFromQ unsuccessful");
    // The list goes straight to its error box.
    EXPECT_BOX(t, "SplGetControlPanelList Error", "SplGetControlPanelList First Call rc=182 cbNeeded=0",
               "SplGetControlPanelList unsuccessful", ordinal, "pszComputerName = ", "pszPortName = LPT5",
               "pszDeviceID = ", "flCapabilities = 0");
    const Box *reg = LastBox(t, "SplRegisterControlPanel results");
    ASSERT_NE(reg, nullptr);
    // The same code in decimal and hexadecimal: 182 is 11 * 16 + 6, or B6.
    EXPECT_EQ(reg->lines[0], "SplRegisterControlPanel rc=182 (0xB6)");
}

TEST(PortScripts, CodesOnlyAStandInSpoolerGives) {
    Root root;
    // Each entry gives the number of an entry point and the codes it returns, one per call in this
    // order. For 410 the first query uses up 234 and 0, the second 9, the third 2123 twice and the
    // fourth 123. The steps below must therefore keep their order and number. The single quotes
    // keep the shell from taking the semicolons as ends of commands.
    std::string codes = "VXTEST_CODES='413=8,16393;414=87;410=234,0,9,2123,2123,123;614=65623,66535;"
                        "618=234,0,2123,50;615=0,50;616=123'";
    // The 14 steps give one box each, so the index of a box below is the position of its step,
    // counted from 0.
    Transcript t = RunProgram(root,
                       "menu 297\npress 9606\nwait\n"
                       "menu 297\npress 9606\nwait\n"
                       "menu 298\npress 9703\n"
                       "menu 9801\npress 9907\n" // 234 then 0: a record of mode 7
                       "menu 9801\npress 9907\n" // 9: no number on the first call
                       "menu 9801\npress 9907\n" // 2123 then 2123
                       "menu 9801\npress 9907\n" // 123 on the first call
                       "menu 9940\nset 9822 A\nset 9824 B\npress 9831\n"
                       "menu 9940\nset 9822 A\nset 9824 B\npress 9831\n"
                       "menu 9941\nset 9848 0x00000001\npress 9853\n"
                       "menu 9941\npress 9853\n"
                       "menu 9942\nset 9870 0x00000001\npress 9873\n"
                       "menu 9942\nset 9870 1\npress 9873\n"
                       "menu 9943\nset 9892 1\npress 9893\n",
                       PRIVSPL_CODED_DIR, codes + " VXTEST_MODE=7 VXTEST_OPTIONS=1");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.boxes.size(), 14u) << t.out;
    // The first creation gets code 8 and the second 16393. The steps are identical, so the
    // different reports come from the codes alone.
    EXPECT_EQ(t.boxes[0].lines.back(), "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy request).");
    EXPECT_EQ(t.boxes[1].lines.back(), "VXERR_SPL_SPOOLER_NOT_INSTALLED (Spooler not enabled, and virtual ports "
                                       "require the spooler to be enabled).");
    EXPECT_EQ(t.boxes[2].lines.back(), "ERROR_INVALID_PARAMETER (Invalid buffer given).");
    // A first code of 234 goes on; a mode without an explanation.
    EXPECT_EQ(t.boxes[3].lines,
              (Lines{"SplQueryPort FirstCall rc=234 cbNeeded=64", "SplQueryPort 2ndCall rc=0 cbNeeded=64",
                     "pszComputerName = ", "pszPortName = LPT5", "'PPRPORTINFO2=' pszPortName = VXTEST",
                     "pszPortDriver = No port driver", "pszProtocolConverter = VXCNV", "ulReserved = 0",
                     "ulMode = 7", "ulPriority = 5"}));
    // Code 9 on the first call ends the query, and the line right after the call is the mark for
    // an unknown code. The code 123 two steps later is treated the same way.
    EXPECT_EQ(t.boxes[4].lines[1], "{INVALID RETURN CODE}");
    EXPECT_EQ(t.boxes[5].lines,
              (Lines{"SplQueryPort FirstCall rc=2123 cbNeeded=64", "SplQueryPort 2ndCall rc=2123 cbNeeded=64",
                     "CALL UNSUCCESSFUL", "SplQueryPort rc = 2123", "pszComputerName = ", "pszPortName = LPT5",
                     "ulLevel = 2", "cbBuf = 64", "cbNeeded = 64", "NERR_BufTooSmall (no data could fit in pBuf)."}));
    EXPECT_EQ(t.boxes[6].lines[1], "{INVALID RETURN CODE}");
    // Register: the first line shows the whole code, the decoding its low 16 bits.
    EXPECT_EQ(t.boxes[7].lines[0], "SplRegisterControlPanel rc=65623 (0x10057)");
    EXPECT_EQ(t.boxes[7].lines.back(), "ERROR_INVALID_PARAMETER (ulFlags not 0 or invalid parameter).");
    // 66535 is 65536 + 999. The low part has no text in the report, so it is shown as the number
    // 999 and not as the whole code.
    EXPECT_EQ(t.boxes[8].lines[0], "SplRegisterControlPanel rc=66535 (0x103E7)");
    EXPECT_EQ(t.boxes[8].lines.back(), "rc = 999 {INVALID RETURN CODE}");
    // List: 234 goes on to the second call; success shows the flags in
    // hexadecimal, failure in decimal.
    EXPECT_EQ(t.boxes[9].title, "SplGetControlPanelList results");
    EXPECT_EQ(t.boxes[9].lines,
              (Lines{"SplGetControlPanelList First Call rc=234 cbNeeded=64",
                     "SplGetControlPanelList 2nd Call rc=0 cbNeeded=64", "CALL SUCCESSFULL", "pszComputerName = ",
                     "pszPortName = LPT5", "pszDeviceID = ", "flCapabilities = 1", "cbBuf = 64",
                     "pszListOfPanels = VXTEST"}));
    // The flag text set one step earlier is no longer in effect: this opening of the list dialog
    // reports a capability of 0.
    EXPECT_EQ(t.boxes[10].lines,
              (Lines{"SplGetControlPanelList First Call rc=2123 cbNeeded=64",
                     "SplGetControlPanelList 2nd Call rc=50 cbNeeded=64", "CALL UNSUCCESSFULL", "pszComputerName = ",
                     "pszPortName = LPT5", "pszDeviceID = ", "flCapabilities = 0", "cbBuf = 64",
                     "ERROR_NOT_SUPPORTED (a control panel for this printer is not supported by any control panel "
                     "DLL)."}));
    // Query: the decimal value of the text ("0x00000001" gives 0).
    EXPECT_EQ(t.boxes[11].lines,
              (Lines{"CALL SUCCESSFUL", "pszComputerName = ", "pszPortName = LPT5", "pszDeviceID = ",
                     "pszControlPanel = ", "flCapabilities = 0", "ulOptions = 1",
                     "A generic control panel can be displayed for the printer"}));
    // With the text 1 the decimal reading gives 1, which the next check sees in the report. The
    // code 50 is the second one listed for entry point 615.
    EXPECT_EQ(t.boxes[12].lines.back(), "ERROR_NOT_SUPPORTED (a control panel for this printer is not supported by "
                                        "the called control panel DLL).");
    EXPECT_EQ(t.boxes[12].lines[5], "flCapabilities = 1");
    // Display: "1" is not the text of the flag.
    EXPECT_EQ(t.boxes[13].lines,
              (Lines{"CALL UNSUCCESSFULL", "pszComputerName = ", "pszPortName = LPT5", "pszDeviceID = ",
                     "pszControlPanel = ", "flCapabilities = 0",
                     "ERROR_INVALID_NAME (pszControlPanel is not the name of a control panel DLL or protocol "
                     "converter)."}));
}

TEST(PanelScripts, RegisterListQueryAndDisplayTheVirtualPrintersPanel) {
    Root root;
    // Registration comes first, as the steps after it name the panel or expect it in a list. LPT1
    // is queried without the flag for a panel of its own, COM1 with it for a generic one. Pressing
    // 110 raises the alert and 2 closes the panel, and the expect lines around them check the
    // panel's texts before and after.
    Transcript t = RunProgram(root, "menu 9940\nset 9822 VXPANEL\nset 9824 C:\\CALYX\\DLL\\VXPANEL.DLL\n"
                             "expect field 9826 0\nexpect field 9830 0\npress 9831\n"
                             "menu 9941\nset 9844 LPT1\npress 9853\n"
                             "menu 9942\nset 9868 VXPANEL\npress 9873\n"
                             "menu 9942\nset 9864 COM1\nset 9868 VXPANEL\nset 9870 1\npress 9873\n"
                             "menu 9941\nset 9844 COM1\nset 9848 1\npress 9853\n"
                             "menu 9943\nset 9884 LPT1\nset 9888 VXPANEL\npress 9893\n"
                             "expect window \"Status: on line\"\n"
                             "expect window \"Supply 1: level 4\"\n"
                             "expect window \"Alerts waiting: 0\"\n"
                             "press 110\n"
                             "expect window \"Alert raised: Operator call from the control panel\"\n"
                             "expect window \"Alerts waiting: 1\"\n"
                             "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_BOX(t, "SplRegisterControlPanel results", "SplRegisterControlPanel rc=0 (0x0)", "SUCCESS",
               "ControlPanel registered successfully", "pszName = VXPANEL", "pszDllPath = C:\\CALYX\\DLL\\VXPANEL.DLL",
               "ulFlags = 0", "ulVersion = 0");
    // The needed size 8 is VXPANEL with its closing NUL.
    EXPECT_BOX(t, "SplGetControlPanelList results", "SplGetControlPanelList First Call rc=2123 cbNeeded=8",
               "SplGetControlPanelList 2nd Call rc=0 cbNeeded=8", "CALL SUCCESSFULL", "pszComputerName = ",
               "pszPortName = LPT1", "pszDeviceID = ", "flCapabilities = 0", "cbBuf = 8", "pszListOfPanels = VXPANEL");
    // Field 9848 was set to 1, yet the report shows 0, because this dialog accepts only the exact
    // text of the flag. Asked without it, the panel does not offer itself for COM1.
    EXPECT_BOX(t, "SplGetControlPanelList Error", "SplGetControlPanelList First Call rc=50 cbNeeded=0",
               "SplGetControlPanelList unsuccessful",
               "ERROR_NOT_SUPPORTED (a control panel for this printer is not supported by any control panel DLL).",
               "pszComputerName = ", "pszPortName = COM1", "pszDeviceID = ", "flCapabilities = 0");
    // The panel is queried twice, so the first box of that title belongs to LPT1. The check after
    // this one uses LastBox and gets the one for COM1.
    const Box *own = nullptr;
    for (const Box &b : t.boxes)
        if (b.title == "SplQueryControlPanel results" && own == nullptr)
            own = &b;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->lines.back(), "A control panel for the specific device is available");
    EXPECT_BOX(t, "SplQueryControlPanel results", "CALL SUCCESSFUL", "pszComputerName = ", "pszPortName = COM1",
               "pszDeviceID = ", "pszControlPanel = VXPANEL", "flCapabilities = 1", "ulOptions = 1",
               "A generic control panel can be displayed for the printer");
    EXPECT_BOX(t, "SplDisplayControlPanel results", "CALL SUCCESSFULL", "pszComputerName = ", "pszPortName = LPT1",
               "pszDeviceID = ", "pszControlPanel = VXPANEL", "flCapabilities = 0");
    // The panel is a window and not a message box, so it is looked for in the raw output, once
    // when it opens and once when it ends.
    EXPECT_NE(t.out.find("window 100 \"VXLABS Printer Control Panel - LPT1\""), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("end 100 0"), std::string::npos) << t.out;
    // The alert is waiting at the printer.
    std::string state;
    // The program has ended by now, so the alert must have been stored on the drive and not just
    // in its memory.
    EXPECT_EQ(root.Tool("printer LPT1", &state), 0) << state;
    EXPECT_NE(state.find("Operator call from the control panel"), std::string::npos) << state;
}

TEST(PortScripts, EveryTestHandsTheEntryPointWhatItsPartSays) {
    Root root;
    std::string log = root.Dir() + "/calls.log";
    // Fields that have no place in the call are filled with striking values, such as ignored, 77
    // and 99, so that they would show up in the log if they were passed on.
    Transcript t = RunProgram(root,
                              "menu 297\nset 9612 ignored\npress 9606\nwait\n"
                              "menu 298\npress 9703\n"
                              "menu 9800\nset 9806 RQ\nset 9808 5\npress 9809\n"
                              "menu 9801\nset 9906 7\npress 9907\n"
                              "menu 9933\nset 9928 3\nset 9930 12\npress 9931\n"
                              "menu 9933\nset 9928 1\nset 9930 12\npress 9931\n"
                              "menu 9933\nset 9928 4\nset 9930 x\npress 9931\n"
                              "menu 9950\nset 9955 Q1\npress 9958\n"
                              "menu 9940\nset 9822 N\nset 9824 P\nset 9826 5\nset 9828 R\nset 9830 6\npress 9831\n"
                              "menu 9941\nset 9846 ID\nset 9848 1\nset 9850 77\npress 9853\n"
                              "menu 9942\nset 9866 ID\nset 9868 CP\nset 9870 0x00000001\npress 9873\n"
                              "menu 9942\nset 9870 \" 12abc\"\npress 9873\n"
                              "menu 9943\nset 9888 CP\nset 9890 99\nset 9892 0x00000001\npress 9893\n",
                              PRIVSPL_CODED_DIR, "VXTEST_LOG=" + log + " VXTEST_CODES='410=234,0'");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    // The whole log is compared, so an extra call fails as well. Thirteen tests give 17 lines,
    // because the path, port query, queue ports and panel list each call once for the size and
    // once for the data. The text 12 appears as the number 0c000000, low byte first, for parameter
    // 3 and as the characters 313200 for parameter 1. An x typed for a number becomes 0, and "
    // 12abc" becomes 12.
    EXPECT_EQ(SplitLines(Slurp(log)),
              (Lines{
                  // An empty computer name is an empty text; the creation buffer is empty.
                  "413 \"\" \"LPT5\" \"PARALLEL\" 0 buf 0",
                  "414 \"\" \"LPT5\"",
                  "412 \"\" \"RQ\" 5 nobuf 0",
                  "412 \"\" \"RQ\" 5 buf 64",
                  "410 \"\" \"LPT5\" 7 nobuf 0",
                  "410 \"\" \"LPT5\" 7 buf 64",
                  // Mode and priority as a 4-byte number; other parameters as text with its NUL.
                  "411 \"\" \"LPT5\" 2 4 0c000000 3",
                  "411 \"\" \"LPT5\" 2 3 313200 1",
                  "411 \"\" \"LPT5\" 2 4 00000000 4",
                  "617 \"\" \"Q1\" 1 nobuf 0",
                  "617 \"\" \"Q1\" 1 buf 64",
                  // The register fields beyond name and path are not read.
                  "614 \"N\" \"P\" 0 (null) 0",
                  // The list's capability is 1 only for the exact flag text.
                  "618 \"\" \"LPT5\" \"ID\" 0 buf 0",
                  "618 \"\" \"LPT5\" \"ID\" 0 buf 64",
                  // The query's is the decimal value of the text.
                  "615 \"\" \"LPT5\" \"ID\" \"CP\" 0 buf",
                  "615 \"\" \"LPT5\" \"\" \"\" 12 buf",
                  "616 \"\" \"LPT5\" \"\" \"CP\" hab 1",
              }));
}

TEST(PortScripts, CancelMakesNoCall) {
    Root root;
    // Presses the cancel buttons of the create, register and delete dialogs; in the other tests
    // the neighbouring numbers 9606, 9831 and 9703 make the call.
    Transcript t = RunProgram(root, "menu 297\npress 9607\nwait\nmenu 9940\npress 9832\nmenu 298\npress 9704\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(t.boxes.empty()) << t.out;
    std::string ports;
    root.Tool("ports", &ports);
    // LPT5 is the name the create dialog offers by default, so its absence shows that no port was
    // created behind the missing box.
    EXPECT_EQ(ports.find("LPT5"), std::string::npos) << ports;
}

} // namespace
